#pragma once

// Helpers shared by the scene readers and writers (clumps, geometry, worlds,
// animations, splines). Struct payloads are read whole into a buffer first,
// so every count found in them is checked against bytes that really exist.

#include "platform/rw/RwMatrix.h"
#include "platform/rw/RwReaderArena.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwStreamState.h"

#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

class RwPluginRegistry;

namespace rwscene
{
void Error(const char* who, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The logged failures of the readers below, each returning false.
bool ChunkUnreadable(RwUInt32 type, const char* who);
bool ChunkOfOtherType(RwUInt32 type, RwUInt32 found, const char* who);
bool StructTruncated(RwUInt32 length, const char* who);
bool NotAtChunk(RwUInt32 type, const char* who);
// FinishChunk's skip, or its failure.
bool SkipToChunkEnd(RwStream* stream, RwUInt32 end, const char* who);

// Reads a chunk header and checks its type; logs "who: ..." on failure.
inline bool ReadChunk(RwStream* stream, RwUInt32 type, RwChunkHeaderInfo* info, const char* who)
{
    if (rwstream::ReadChunkHeader(stream, info) == nullptr)
        return ChunkUnreadable(type, who);
    if (info->type != type)
        return ChunkOfOtherType(type, info->type, who);
    return true;
}

// The same when only the payload's length is wanted.
inline bool ReadChunkLength(RwStream* stream, RwUInt32 type, RwUInt32& length, const char* who)
{
    RwUInt32 found = 0;
    if (!rwstream::ReadChunkTypeAndLength(stream, found, length))
        return ChunkUnreadable(type, who);
    if (found != type)
        return ChunkOfOtherType(type, found, who);
    return true;
}

// Reads a Struct chunk's payload whole.
inline bool ReadStruct(RwStream* stream, RwStreamBytes& payload, RwUInt32* version, const char* who)
{
    RwUInt32 length = 0;
    if (!ReadChunkLength(stream, rwID_STRUCT, length, who))
        return false;
    if (!rwstream::ReadBytes(stream, payload, length))
        return StructTruncated(length, who);
    if (version != nullptr)
        *version = stream->checkedVersion; // the header's: every header read checks its own stamp
    return true;
}

// A reader of a whole object starts just past its chunk's header, which the
// caller found (RwStreamFindChunk) or read; anywhere else it refuses with a
// logged error. end is where the chunk ends (for FinishChunk); version is the
// chunk's.
inline bool EnterChunk(RwStream* stream, RwUInt32 type, RwUInt32* end, RwUInt32* version, const char* who)
{
    RwUInt32 length = 0;
    if (!rwstream::AtChunkPayload(stream, type, length))
        return NotAtChunk(type, who);
    *end = stream->position + length;
    if (version != nullptr)
        *version = stream->checkedVersion;
    return true;
}

// EnterChunk, then the Struct chunk that opens the payload (version: the Struct's).
inline bool EnterChunkWithStruct(RwStream* stream, RwUInt32 type, RwStreamBytes& payload, RwUInt32* version,
                                 RwUInt32* end, const char* who)
{
    return EnterChunk(stream, type, end, nullptr, who) && ReadStruct(stream, payload, version, who);
}

// Reads a chunk header of the given type, then as EnterChunkWithStruct.
inline bool ReadChunkWithStruct(RwStream* stream, RwUInt32 type, RwStreamBytes& payload, RwUInt32* version,
                                RwUInt32* end, const char* who)
{
    RwUInt32 length = 0;
    if (!ReadChunkLength(stream, type, length, who))
        return false;
    *end = stream->position + length;
    return ReadStruct(stream, payload, version, who);
}

// Skips what is left of a chunk that ends at end (stream position); false when past it.
inline bool FinishChunk(RwStream* stream, RwUInt32 end, const char* who)
{
    return (stream != nullptr && stream->position == end) || SkipToChunkEnd(stream, end, who);
}

class ByteReader
{
public:
    explicit ByteReader(const std::vector<RwUInt8>& data) : m_data(data.data()), m_size(data.size()) {}
    explicit ByteReader(const RwStreamBytes& data) : m_data(data.Data()), m_size(data.Size()) {}
    ByteReader(const RwUInt8* data, size_t size) : m_data(data), m_size(size) {}

    bool Has(size_t bytes) const { return bytes <= m_size - m_pos; }
    size_t Left() const { return m_size - m_pos; }
    bool Bytes(void* out, size_t bytes)
    {
        if (bytes == 0)
            return true;
        if (!Has(bytes))
            return Fail();
        std::memcpy(out, m_data + m_pos, bytes);
        m_pos += bytes;
        return true;
    }
    // Where the reader stands in its bytes.
    const RwUInt8* Here() const { return m_data + m_pos; }
    // The next bytes in place (null, and the reader failed, when too few are left).
    const RwUInt8* Take(size_t bytes)
    {
        if (!Has(bytes))
        {
            Fail();
            return nullptr;
        }
        const RwUInt8* at = m_data + m_pos;
        m_pos += bytes;
        return at;
    }
    bool U32(RwUInt32& v) { return Bytes(&v, 4); }
    bool I32(RwInt32& v) { return Bytes(&v, 4); }
    bool F32(RwReal& v) { return Bytes(&v, 4); }
    bool U16(RwUInt16& v) { return Bytes(&v, 2); }
    bool U8(RwUInt8& v) { return Bytes(&v, 1); }
    bool V3d(RwV3d& v) { return Bytes(&v, 12); }
    bool Skip(size_t bytes)
    {
        if (!Has(bytes))
            return Fail();
        m_pos += bytes;
        return true;
    }
    // A count of items of itemSize bytes each that must fit in what is left.
    bool Count(RwInt32 count, size_t itemSize) const { return count >= 0 && Has(size_t(count) * itemSize); }
    bool Ok() const { return m_ok; }

private:
    bool Fail()
    {
        m_ok = false;
        return false;
    }
    const RwUInt8* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

class ByteWriter
{
public:
    void Bytes(const void* data, size_t bytes)
    {
        if (bytes == 0)
            return;
        const size_t at = m_data.size();
        m_data.resize(at + bytes);
        std::memcpy(m_data.data() + at, data, bytes);
    }
    void U32(RwUInt32 v) { Bytes(&v, 4); }
    void I32(RwInt32 v) { Bytes(&v, 4); }
    void F32(RwReal v) { Bytes(&v, 4); }
    void U16(RwUInt16 v) { Bytes(&v, 2); }
    void U8(RwUInt8 v) { Bytes(&v, 1); }
    void V3d(const RwV3d& v) { Bytes(&v, 12); }
    const std::vector<RwUInt8>& Data() const { return m_data; }
    RwUInt32 Size() const { return static_cast<RwUInt32>(m_data.size()); }

private:
    std::vector<RwUInt8> m_data;
};

// Writes a Struct chunk holding the writer's bytes.
bool WriteStruct(RwStream* stream, const ByteWriter& writer);
bool WriteBytes(RwStream* stream, const ByteWriter& writer);

// The stored form of a matrix in frame lists: rotation rows, then position.
// Inline: a clump reads one per frame.
inline void ReadFrameMatrix(ByteReader& reader, RwMatrix& m)
{
    // Row by row into place: rows copied to a local first and read back as
    // a matrix wait for the copy's stores to retire. A stored matrix is a
    // general one: no identity or orthonormal flags.
    const RwUInt8* rows = reader.Take(4 * sizeof(RwV3d));
    if (rows == nullptr)
    {
        RwMatrixSetIdentity(&m);
        return;
    }
    std::memcpy(&m.right, rows, sizeof(RwV3d));
    std::memcpy(&m.up, rows + 12, sizeof(RwV3d));
    std::memcpy(&m.at, rows + 24, sizeof(RwV3d));
    std::memcpy(&m.pos, rows + 36, sizeof(RwV3d));
    m.flags = 0;
    m.pad1 = 0;
    m.pad2 = 0;
    m.pad3 = 0;
}

void WriteFrameMatrix(ByteWriter& writer, const RwMatrix& m);

// Replaces array with the next count items of the reader (which must hold
// them), stored as they are kept: the array is made at its size once,
// uninitialised, and the bytes copied over it in one piece. Inline
// everywhere: a small object's arrays are a few dozen bytes, and the call
// cost about as much as the copy.
template <class T>
inline __attribute__((always_inline)) void TakeItems(ByteReader& reader, RwArray<T>& array, size_t count)
{
    static_assert(std::is_trivially_copyable_v<T>);
    array = RwArrayUninitialized<T>(count);
    reader.Bytes(array.data(), count * sizeof(T));
}
// 4 x 4 float form (skin-to-bone matrices): rows right, up, at, pos with a last column 0, 0, 0, 1.
void WriteMatrix4x4(ByteWriter& writer, const RwMatrix& m);

// Objects with plug-in data live in their registry's memory. T's members
// must all have initialisers (CreateObject does not clear its own part).
template <class T>
T* CreateObject(RwPluginRegistry& registry);
template <class T>
void DestroyObject(RwPluginRegistry& registry, T* object);
}

#include "platform/rw/RwPlugin.h"

template <class T>
T* rwscene::CreateObject(RwPluginRegistry& registry)
{
    // Every member of the families made here has its initialiser, so the
    // object is made whole without clearing it first (value-initialising
    // would clear the larger ones with a slow string store).
    void* memory = registry.AllocateObject();
    if (memory == nullptr)
        return nullptr;
    T* object = new (memory) T;
    registry.InitObject(object);
    return object;
}

template <class T>
void rwscene::DestroyObject(RwPluginRegistry& registry, T* object)
{
    if (object == nullptr)
        return;
    registry.DeInitObject(object);
    object->~T();
    registry.Free(object);
}
