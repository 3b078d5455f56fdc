/*
 * Holds the failure reports of the inline chunk readers and the writing of Structs and matrices.
 * The chunk failure functions log through Error and return false, so a reader can report and leave
 * in one return statement. Output is gathered in a ByteWriter first, because a Struct's header
 * needs the payload size before the payload.
 */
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
    // Cuts a message longer than 511 characters to fit.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    platform::Log(platform::LogLevel::Error, "%s: %s\n", who, text);
}

bool ChunkUnreadable(RwUInt32 type, const char* who)
{
    Error(who, "damaged or truncated chunk (expected 0x%x)", type);
    return false;
}

bool ChunkOfOtherType(RwUInt32 type, RwUInt32 found, const char* who)
{
    Error(who, "expected chunk 0x%x, found 0x%x", type, found);
    return false;
}

bool StructTruncated(RwUInt32 length, const char* who)
{
    Error(who, "truncated struct (%u bytes)", length);
    return false;
}

bool NotAtChunk(RwUInt32 type, const char* who)
{
    Error(who, "the stream does not stand just past a chunk 0x%x header (find it with RwStreamFindChunk)", type);
    return false;
}

bool SkipToChunkEnd(RwStream* stream, RwUInt32 end, const char* who)
{
    const RwUInt32 at = RwStreamTell(stream);
    // Must precede the subtraction below: positions are unsigned, so end - at would wrap to a huge
    // skip.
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
    // An empty writer succeeds without touching the stream.
    return writer.Size() == 0 || RwStreamWrite(stream, writer.Data().data(), writer.Size()) != nullptr;
}

void WriteFrameMatrix(ByteWriter& writer, const RwMatrix& m)
{
    writer.V3d(m.right);
    writer.V3d(m.up);
    writer.V3d(m.at);
    writer.V3d(m.pos);
}

// Takes 64 bytes against WriteFrameMatrix's 48; the fourth column adds the other 16.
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
