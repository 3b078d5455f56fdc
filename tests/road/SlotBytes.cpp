/*
 * Reads a career slot's file into memory and compares it with an expectation, decoding the
 * little-endian fields and computing the checksum independently. ReadSlotFile supplies the bytes
 * and CheckSlot walks them: first the size, then the variable-length stream, the checksum and the
 * fields at fixed offsets.
 */
#include "tests/road/SlotBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{
uint32_t U32(const std::vector<unsigned char>& b, size_t at)
{
    // Each byte is widened before its shift, so a high top byte cannot reach a sign bit. The bytes
    // D3 C2 E1 F0 read as 0xF0E1C2D3.
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t U16(const std::vector<unsigned char>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

size_t RoundUp(size_t value, size_t multiple)
{
    // A value already on a multiple stays as it is: with 2, 147 becomes 148 and 148 remains 148.
    // The multiple must not be zero.
    return (value + multiple - 1) / multiple * multiple;
}
}

uint16_t Crc16X25(const unsigned char* bytes, size_t count)
{
    // Bits are taken lowest first, so the polynomial 0x1021 appears bit-reversed as 0x8408. An
    // empty input gives 0.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0x8408u) : static_cast<uint16_t>(crc >> 1);
    }
    return static_cast<uint16_t>(~crc);
}

std::vector<unsigned char> ReadSlotFile(const std::string& saveFolder, int slot)
{
    char name[32];
    // Slot 0 lies at 128, hence "PWSaveGame0080.bin"; slot 1 lies at 2816, hence
    // "PWSaveGame0b00.bin".
    const int offset = slot_layout::kReserved + slot * slot_layout::kSlotSize;
    std::snprintf(name, sizeof name, "PWSaveGame%04x.bin", static_cast<unsigned>(offset));
    std::ifstream in(saveFolder + "/" + name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckSlot(const std::vector<unsigned char>& slot, const ExpectedSlot& expected)
{
    // The fixed offsets below need a full-sized slot, so a missing file, read as an empty vector,
    // ends the check here.
    ASSERT_EQ(slot.size(), static_cast<size_t>(slot_layout::kSlotSize));
    EXPECT_EQ(U32(slot, 0), slot_layout::kMagic);

    // The stream ends with the pet block, after the inventory counts and the
    // course, each aligned as the layout says.
    const size_t itemCount = U16(slot, 140);
    // With 5 items the counts end at 147, the course starts at 148 and ends at 198, and the pet
    // block starts at 200, so the length must be 368.
    const size_t courseAt = RoundUp(142 + itemCount, 2);
    const size_t petBlockAt = RoundUp(courseAt + 50, 4);
    const size_t length = U32(slot, 4);
    EXPECT_EQ(length, petBlockAt + slot_layout::kPetBlockSize);
    // This has to stop the check, because the length is used as an iterator offset next.
    ASSERT_LT(length, slot.size());
    const auto zero = [](unsigned char b) { return b == 0; };
    EXPECT_TRUE(std::all_of(slot.begin() + static_cast<long>(length), slot.end(), zero)) << "bytes after the stream";
    EXPECT_LE(U16(slot, courseAt), 11) << "obstacles";

    const uint32_t checksum = U32(slot, 8);
    EXPECT_EQ(checksum >> 16, 0u);
    const size_t from = slot_layout::kChecksummedFrom;
    // The sum starts after its own field at bytes 8 to 11 and runs to the end of the slot,
    // including the zeros behind the stream.
    EXPECT_EQ(checksum & 0xFFFFu, Crc16X25(slot.data() + from, slot.size() - from));

    // The name: at most nine characters, terminated and padded with zeros.
    const std::string name(reinterpret_cast<const char*>(slot.data()) + 12);
    EXPECT_EQ(name, expected.name);
    EXPECT_TRUE(std::all_of(slot.begin() + 12 + static_cast<long>(name.size()), slot.begin() + 24, zero))
        << "name padding";
    EXPECT_EQ(U32(slot, 24), static_cast<uint32_t>(expected.day));
    EXPECT_EQ(U32(slot, 28), static_cast<uint32_t>(expected.character));
    // Bit 0x40 is masked out, so breed 5 matches a stored 0x05 as well as 0x45.
    EXPECT_EQ(U32(slot, 32) & ~0x40u, static_cast<uint32_t>(expected.breed));
    if (expected.clothColour >= 0)
    {
        EXPECT_EQ(slot[38], expected.clothColour);
    }
    if (expected.hat >= 0)
    {
        EXPECT_EQ(slot[39], expected.hat);
    }
    if (expected.hairColour >= 0)
    {
        EXPECT_EQ(slot[40], expected.hairColour);
    }
    EXPECT_EQ(U32(slot, 52), static_cast<uint32_t>(expected.money));
    EXPECT_EQ(U32(slot, 76), static_cast<uint32_t>(expected.timeOfDay));
    for (int location : expected.visited)
        EXPECT_EQ(slot[80 + static_cast<size_t>(location)], 1) << "visited flag of location " << location;
}
