#pragma once

// A stream's state, for the kit's own readers and writers only. A small
// object's reader takes a chunk header or a payload from a memory block
// dozens of times, so the common case of each is inline here; every other
// case goes through RwStream.cpp.

#include "platform/rw/RwStream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace rwstream
{
// The in-place header limit of streams that take none in place: below every position.
constexpr int64_t kNoHeadersInPlace = INT64_MIN / 2;
}

struct RwStream
{
    RwStreamType type = rwNASTREAM;
    RwStreamAccessType access = rwNASTREAMACCESS;
    RwUInt32 position = 0;
    int64_t size = -1; // readable bytes at open, -1 unknown
    std::unique_ptr<RwFile> file;
    const RwUInt8* memoryRead = nullptr;
    std::vector<RwUInt8> memoryWrite;
    RwStreamCustom custom{};
    // Where the payload of the chunk header read last starts (-1: none yet),
    // and its type and length. A memory block being read still holds the
    // header just before that payload, so the headers taken in place record
    // only where it is. Its version is checkedVersion: every header read
    // makes its own stamp the checked one.
    int64_t lastPayloadStart = -1;
    RwUInt32 lastType = 0;
    RwUInt32 lastLength = 0;
    // The library stamp last unpacked and found readable.
    bool hasCheckedStamp = false;
    // A memory stream being read whose stamp is checked takes the next
    // headers with that stamp in place, from positions up to this one (the
    // block's size less a header); other streams keep a limit below every
    // position. Derived from the fields above, and kept because one test per
    // header instead of three measured 4 to 5 % of a small clump's read.
    int64_t inPlaceHeaderLimit = rwstream::kNoHeadersInPlace;
    RwUInt32 checkedStamp = 0;
    RwUInt32 checkedVersion = 0;
    RwUInt32 checkedBuild = 0;
};

namespace rwstream
{
inline bool IsMemoryRead(const RwStream* stream)
{
    return stream != nullptr && stream->type == rwSTREAMMEMORY && stream->access == rwSTREAMREAD;
}

// The whole header read: any stream, a new library stamp, the errors.
RwStream* ReadChunkHeaderChecked(RwStream* stream, RwChunkHeaderInfo* info);

// A header found good becomes the stream's last one (RwStreamAtChunkPayload).
inline void RecordLastHeader(RwStream* stream, RwUInt32 type, RwUInt32 length)
{
    stream->lastType = type;
    stream->lastLength = length;
    stream->lastPayloadStart = stream->position;
}

// The caller's copy of a header just read (its stamp is the checked one).
inline void FillHeaderInfo(const RwStream* stream, RwUInt32 type, RwUInt32 length, RwChunkHeaderInfo* info)
{
    info->type = type;
    info->length = length;
    info->version = stream->checkedVersion;
    info->buildNum = stream->checkedBuild;
    info->isComplex = type != rwID_STRUCT && type != rwID_STRING;
}

// Both: the stream's record and the caller's copy.
inline RwStream* RecordChunkHeader(RwStream* stream, RwUInt32 type, RwUInt32 length, RwChunkHeaderInfo* info)
{
    RecordLastHeader(stream, type, length);
    FillHeaderInfo(stream, type, length, info);
    return stream;
}

// The bytes from the stream's position to the end of its memory block when
// it takes headers in place; negative for every other stream.
inline int64_t InPlaceBytesLeft(const RwStream* stream)
{
    return stream->inPlaceHeaderLimit + int64_t(kRwChunkHeaderSize) - int64_t(stream->position);
}

// From a memory block, a header with the stamp already checked is taken in
// place; false sends the caller to the whole read.
inline bool TakeCheckedHeader(RwStream* stream, RwUInt32& type, RwUInt32& length)
{
    if (stream == nullptr)
        return false;
    // What follows the header.
    const int64_t left = InPlaceBytesLeft(stream) - int64_t(kRwChunkHeaderSize);
    if (left < 0)
        return false;
    const RwUInt8* at = stream->memoryRead + stream->position;
    RwUInt32 stamp = 0;
    std::memcpy(&type, at, sizeof(type));
    std::memcpy(&length, at + 4, sizeof(length));
    std::memcpy(&stamp, at + 8, sizeof(stamp));
    if (stamp != stream->checkedStamp || int64_t(length) > left)
        return false;
    stream->position += kRwChunkHeaderSize;
    stream->lastPayloadStart = stream->position;
    return true;
}

// RwStreamReadChunkHeaderInfo.
inline RwStream* ReadChunkHeader(RwStream* stream, RwChunkHeaderInfo* info)
{
    RwUInt32 type = 0;
    RwUInt32 length = 0;
    if (TakeCheckedHeader(stream, type, length))
    {
        FillHeaderInfo(stream, type, length, info);
        return stream;
    }
    return ReadChunkHeaderChecked(stream, info);
}

// The type and length of the next header only. The readers' hot paths take
// these: a header handed back through a struct in memory is stored as one
// wide write, and reading one field back from it at once waits for that
// store to retire instead of taking the value straight from it.
inline bool ReadChunkTypeAndLength(RwStream* stream, RwUInt32& type, RwUInt32& length)
{
    if (TakeCheckedHeader(stream, type, length))
        return true;
    RwChunkHeaderInfo info;
    if (ReadChunkHeaderChecked(stream, &info) == nullptr)
        return false;
    type = info.type;
    length = info.length;
    return true;
}

// RwStreamAtChunkPayload: the stream stands just past the last header read,
// of the given type; length is its payload's.
inline bool AtChunkPayload(const RwStream* stream, RwUInt32 type, RwUInt32& length)
{
    if (stream == nullptr || stream->lastPayloadStart != int64_t(stream->position))
        return false;
    RwUInt32 lastType = stream->lastType;
    length = stream->lastLength;
    if (IsMemoryRead(stream))
    {
        const RwUInt8* header = stream->memoryRead + stream->position - kRwChunkHeaderSize;
        std::memcpy(&lastType, header, sizeof(lastType));
        std::memcpy(&length, header + 4, sizeof(length));
    }
    return lastType == type;
}

// A memory stream's next length bytes, where they lie in its block; false
// (the stream left where it was) when the block ends first.
inline bool TakeBytesInPlace(RwStream* stream, RwUInt32 length, const RwUInt8*& data)
{
    if (int64_t(length) > stream->size - int64_t(stream->position))
        return false;
    data = stream->memoryRead + stream->position;
    stream->position += length;
    return true;
}

// RwStreamBytes::Read for a memory stream: the payload stays in the block.
inline bool ReadBytesInPlace(RwStream* stream, RwStreamBytes& bytes, RwUInt32 length)
{
    const RwUInt8* data = nullptr;
    if (!TakeBytesInPlace(stream, length, data))
    {
        bytes.Lend(nullptr, 0);
        return false;
    }
    bytes.Lend(length > 0 ? data : nullptr, length);
    return true;
}

inline bool ReadBytes(RwStream* stream, RwStreamBytes& bytes, RwUInt32 length)
{
    return IsMemoryRead(stream) ? ReadBytesInPlace(stream, bytes, length) : bytes.Read(stream, length);
}
}
