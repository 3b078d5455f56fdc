#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A career slot as its file on disk holds it, read and checked here byte by
// byte against the slot layout, apart from the game's own slot code, so that
// a fault shared by the game's writer and reader still shows.
struct ExpectedSlot
{
    int slot = 0;
    std::string name;
    int day = 0;
    int character = 0;
    int breed = 0;
    int money = 0;
    int timeOfDay = 0;
    // Location ids that must be marked visited.
    std::vector<int> visited;
    // The avatar's looks, when the road chose them (-1: not checked).
    int clothColour = -1;
    int hat = -1;
    int hairColour = -1;
};

namespace slot_layout
{
constexpr int kReserved = 128;
constexpr int kSlotSize = 2688;
constexpr uint32_t kMagic = 0xF0E1C2D3u;
constexpr int kChecksummedFrom = 12;
constexpr int kPetBlockSize = 168;
}

// CRC-16/X-25: reflected polynomial 0x1021, start and final xor 0xFFFF.
uint16_t Crc16X25(const unsigned char* bytes, size_t count);

// The bytes of the slot's file in the save folder ("PWSaveGame" and the
// slot's offset in 4 hex digits); empty when there is none.
std::vector<unsigned char> ReadSlotFile(const std::string& saveFolder, int slot);

// Checks every field of the expectation with gtest assertions.
void CheckSlot(const std::vector<unsigned char>& slot, const ExpectedSlot& expected);
