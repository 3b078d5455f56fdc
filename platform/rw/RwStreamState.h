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
    // The chunk header read last and where its payload starts.
    RwChunkHeaderInfo lastHeader{};
    RwUInt32 lastPayloadStart = 0;
    bool hasLastHeader = false;
    // The library stamp last unpacked and found readable.
    bool hasCheckedStamp = false;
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

// A header found good becomes the stream's last one (RwStreamAtChunkPayload)
// and the caller's.
inline RwStream* RecordChunkHeader(RwStream* stream, RwUInt32 type, RwUInt32 length, RwChunkHeaderInfo* info)
{
    const RwChunkHeaderInfo header{type, length, stream->checkedVersion, stream->checkedBuild,
                                   type != rwID_STRUCT && type != rwID_STRING};
    stream->lastHeader = header;
    stream->lastPayloadStart = stream->position;
    stream->hasLastHeader = true;
    *info = header;
    return stream;
}

// RwStreamReadChunkHeaderInfo: from a memory block, a header with the stamp
// already checked is taken in place.
inline RwStream* ReadChunkHeader(RwStream* stream, RwChunkHeaderInfo* info)
{
    if (IsMemoryRead(stream) && stream->hasCheckedStamp)
    {
        const int64_t left = stream->size - int64_t(stream->position) - int64_t(kRwChunkHeaderSize);
        if (left >= 0)
        {
            RwUInt32 words[3];
            std::memcpy(words, stream->memoryRead + stream->position, sizeof(words));
            if (words[2] == stream->checkedStamp && int64_t(words[1]) <= left)
            {
                stream->position += kRwChunkHeaderSize;
                return RecordChunkHeader(stream, words[0], words[1], info);
            }
        }
    }
    return ReadChunkHeaderChecked(stream, info);
}

// RwStreamAtChunkPayload: the stream stands just past the last header read,
// of the given type.
inline const RwChunkHeaderInfo* AtChunkPayload(const RwStream* stream, RwUInt32 type)
{
    if (stream == nullptr || !stream->hasLastHeader || stream->lastHeader.type != type ||
        stream->lastPayloadStart != stream->position)
        return nullptr;
    return &stream->lastHeader;
}

// RwStreamBytes::Read for a memory stream: the payload stays in the block.
inline bool ReadBytesInPlace(RwStream* stream, RwStreamBytes& bytes, RwUInt32 length)
{
    if (int64_t(length) > stream->size - int64_t(stream->position))
    {
        bytes.Lend(nullptr, 0);
        return false;
    }
    bytes.Lend(length > 0 ? stream->memoryRead + stream->position : nullptr, length);
    stream->position += length;
    return true;
}

inline bool ReadBytes(RwStream* stream, RwStreamBytes& bytes, RwUInt32 length)
{
    return IsMemoryRead(stream) ? ReadBytesInPlace(stream, bytes, length) : bytes.Read(stream, length);
}
}
