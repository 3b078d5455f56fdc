#include "platform/rw/RpStreamHelpers.h"

#include "platform/os/PlatformLog.h"

#include <cstdarg>
#include <cstdio>

namespace rwscene
{
void Error(const char* who, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    platform::Log(platform::LogLevel::Error, "%s: %s\n", who, text);
}

bool ReadChunk(RwStream* stream, RwUInt32 type, RwChunkHeaderInfo* info, const char* who)
{
    if (RwStreamReadChunkHeaderInfo(stream, info) == nullptr)
    {
        Error(who, "damaged or truncated chunk (expected 0x%x)", type);
        return false;
    }
    if (info->type != type)
    {
        Error(who, "expected chunk 0x%x, found 0x%x", type, info->type);
        return false;
    }
    return true;
}

bool ReadStruct(RwStream* stream, RwStreamBytes& payload, RwUInt32* version, const char* who)
{
    RwChunkHeaderInfo info;
    if (!ReadChunk(stream, rwID_STRUCT, &info, who))
        return false;
    if (!payload.Read(stream, info.length))
    {
        Error(who, "truncated struct (%u bytes)", info.length);
        return false;
    }
    if (version != nullptr)
        *version = info.version;
    return true;
}

bool EnterChunk(RwStream* stream, RwUInt32 type, RwUInt32* end, RwUInt32* version, const char* who)
{
    RwChunkHeaderInfo header;
    if (!RwStreamAtChunkPayload(stream, type, &header))
    {
        Error(who, "the stream does not stand just past a chunk 0x%x header (find it with RwStreamFindChunk)", type);
        return false;
    }
    *end = RwStreamTell(stream) + header.length;
    if (version != nullptr)
        *version = header.version;
    return true;
}

bool EnterChunkWithStruct(RwStream* stream, RwUInt32 type, RwStreamBytes& payload, RwUInt32* version,
                          RwUInt32* end, const char* who)
{
    return EnterChunk(stream, type, end, nullptr, who) && ReadStruct(stream, payload, version, who);
}

bool ReadChunkWithStruct(RwStream* stream, RwUInt32 type, RwStreamBytes& payload, RwUInt32* version,
                         RwUInt32* end, const char* who)
{
    RwChunkHeaderInfo header;
    return ReadChunk(stream, type, &header, who) && EnterChunkWithStruct(stream, type, payload, version, end, who);
}

bool FinishChunk(RwStream* stream, RwUInt32 end, const char* who)
{
    const RwUInt32 at = RwStreamTell(stream);
    if (at > end)
    {
        Error(who, "contents run past the chunk's size");
        return false;
    }
    if (at < end && RwStreamSkip(stream, end - at) == nullptr)
    {
        Error(who, "truncated chunk");
        return false;
    }
    return true;
}

bool WriteStruct(RwStream* stream, const ByteWriter& writer)
{
    return RwStreamWriteChunkHeader(stream, rwID_STRUCT, writer.Size()) != nullptr && WriteBytes(stream, writer);
}

bool WriteBytes(RwStream* stream, const ByteWriter& writer)
{
    return writer.Size() == 0 || RwStreamWrite(stream, writer.Data().data(), writer.Size()) != nullptr;
}

// A stored matrix is a general one: no identity or orthonormal flags.
void ReadFrameMatrix(ByteReader& reader, RwMatrix& m)
{
    RwV3d rows[4];
    if (!reader.Bytes(rows, sizeof(rows)))
    {
        RwMatrixSetIdentity(&m);
        return;
    }
    m = RwMatrix{rows[0], 0, rows[1], 0, rows[2], 0, rows[3], 0};
}

void WriteFrameMatrix(ByteWriter& writer, const RwMatrix& m)
{
    writer.V3d(m.right);
    writer.V3d(m.up);
    writer.V3d(m.at);
    writer.V3d(m.pos);
}

void ReadMatrix4x4(ByteReader& reader, RwMatrix& m)
{
    RwReal values[16];
    if (!reader.Bytes(values, sizeof(values)))
    {
        RwMatrixSetIdentity(&m);
        return;
    }
    // The last column (0, 0, 0, 1) is not kept.
    m = RwMatrix{{values[0], values[1], values[2]}, 0,          {values[4], values[5], values[6]}, 0,
                 {values[8], values[9], values[10]}, 0,         {values[12], values[13], values[14]}, 0};
}

void WriteMatrix4x4(ByteWriter& writer, const RwMatrix& m)
{
    writer.V3d(m.right);
    writer.F32(0.0f);
    writer.V3d(m.up);
    writer.F32(0.0f);
    writer.V3d(m.at);
    writer.F32(0.0f);
    writer.V3d(m.pos);
    writer.F32(1.0f);
}
}
