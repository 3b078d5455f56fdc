#pragma once

#include <cstdint>
#include <cstring>

// The layout of pack archives (".dat"), shared by the engine's reader and
// the pack writer. All integers are 32-bit little-endian; there is no magic
// number. A 64-byte header holds the entry count at offset 32; the directory
// of 128-byte entries follows it; entry data lies anywhere after that.
namespace pack
{
constexpr int kHeaderSize = 64;
constexpr int kCountOffset = 32;
constexpr int kEntrySize = 128;
constexpr int kNameSize = 104;
constexpr int kMaxNameLength = kNameSize - 1;
constexpr int kOffsetField = 104;
constexpr int kSizeField = 108;
constexpr int kHashField = 124;

inline int32_t ReadInt32(const unsigned char* bytes)
{
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return static_cast<int32_t>(value);
}

inline void WriteInt32(unsigned char* bytes, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    bytes[0] = static_cast<unsigned char>(bits);
    bytes[1] = static_cast<unsigned char>(bits >> 8);
    bytes[2] = static_cast<unsigned char>(bits >> 16);
    bytes[3] = static_cast<unsigned char>(bits >> 24);
}

// h = rotate-left(h, 7) XOR c for each character, c taken as a signed byte
// widened to 32 bits; "abc" gives 0x187163. Letter case matters, which is
// why names are stored and looked up in lower case.
inline uint32_t NameHash(const char* name)
{
    uint32_t hash = 0;
    for (; *name != '\0'; ++name)
    {
        hash = (hash << 7) | (hash >> 25);
        hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*name)));
    }
    return hash;
}
}

// One directory entry: the relative path in lower case with "\" separators.
struct DataFileEntry
{
    char name[pack::kNameSize] = {};
    int32_t offset = 0;
    int32_t size = 0;
    uint32_t hash = 0;
};

namespace pack
{
// Reads a 128-byte record; the name is cut at 103 characters and the hash
// is recomputed from it (the stored one is not trusted).
inline DataFileEntry DecodeEntry(const unsigned char* record)
{
    DataFileEntry entry;
    std::memcpy(entry.name, record, kNameSize);
    entry.name[kMaxNameLength] = '\0';
    entry.offset = ReadInt32(record + kOffsetField);
    entry.size = ReadInt32(record + kSizeField);
    entry.hash = NameHash(entry.name);
    return entry;
}

// Writes a 128-byte record; bytes the reader does not interpret are zero.
inline void EncodeEntry(const DataFileEntry& entry, unsigned char* record)
{
    std::memset(record, 0, kEntrySize);
    std::memcpy(record, entry.name, kNameSize);
    record[kMaxNameLength] = '\0';
    WriteInt32(record + kOffsetField, entry.offset);
    WriteInt32(record + kSizeField, entry.size);
    WriteInt32(record + kHashField, static_cast<int32_t>(NameHash(entry.name)));
}
}
