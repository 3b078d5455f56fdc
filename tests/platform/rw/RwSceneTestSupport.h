#pragma once

#include "platform/os/PlatformLog.h"
#include "platform/rw/RwStream.h"

#include <cstring>
#include <string>
#include <vector>

// Builds stream bytes by hand, field by field, the way the public format
// describes them, so a reader is checked against the format itself.
class FixtureBytes
{
public:
    FixtureBytes& U32(RwUInt32 v) { return Raw(&v, 4); }
    FixtureBytes& I32(RwInt32 v) { return Raw(&v, 4); }
    FixtureBytes& F32(float v) { return Raw(&v, 4); }
    FixtureBytes& U16(RwUInt16 v) { return Raw(&v, 2); }
    FixtureBytes& U8(RwUInt8 v) { return Raw(&v, 1); }
    FixtureBytes& Raw(const void* data, size_t size)
    {
        const RwUInt8* p = static_cast<const RwUInt8*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    // A chunk around what the body adds.
    template <class Body>
    FixtureBytes& Chunk(RwUInt32 type, Body body)
    {
        U32(type);
        const size_t sizeAt = bytes.size();
        U32(0);
        U32(RwLibraryStampFromVersion(0x37002, 0xFFFF));
        const size_t start = bytes.size();
        body(*this);
        const RwUInt32 size = static_cast<RwUInt32>(bytes.size() - start);
        std::memcpy(&bytes[sizeAt], &size, 4);
        return *this;
    }
    FixtureBytes& String(const char* text)
    {
        return Chunk(rwID_STRING, [text](FixtureBytes& b) {
            const size_t length = std::strlen(text) + 1;
            b.Raw(text, length);
            for (size_t i = length; i % 4 != 0; ++i)
                b.U8(0);
        });
    }
    std::vector<RwUInt8> bytes;
};

// Gives every chunk that FixtureBytes made the stamp of another library
// version (the stamp's bytes do not turn up in the fixtures' data).
inline void RestampChunks(std::vector<RwUInt8>& bytes, RwUInt32 version)
{
    const RwUInt32 from = RwLibraryStampFromVersion(0x37002, 0xFFFF);
    const RwUInt32 to = RwLibraryStampFromVersion(version, 0xFFFF);
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        if (std::memcmp(&bytes[i], &from, 4) == 0)
            std::memcpy(&bytes[i], &to, 4);
}

// A read stream over bytes (kept alive by the caller).
inline RwStream* OpenBytes(std::vector<RwUInt8>& bytes, RwMemory& memory)
{
    memory = {bytes.data(), static_cast<RwUInt32>(bytes.size())};
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
}

// Reads an object the way callers of the kit's readers do: open a stream
// over bytes, find the object's chunk, hand the stream to the reader.
template <class T>
T* ReadFoundChunk(std::vector<RwUInt8>& bytes, RwUInt32 type, T* (*read)(RwStream*))
{
    RwMemory memory;
    RwStream* stream = OpenBytes(bytes, memory);
    T* object = RwStreamFindChunk(stream, type, nullptr, nullptr) ? read(stream) : nullptr;
    RwStreamClose(stream, nullptr);
    return object;
}

// The same from a file, through the stream's file reads.
template <class T>
T* ReadFoundChunkFromFile(const std::string& path, RwUInt32 type, T* (*read)(RwStream*))
{
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.c_str());
    if (stream == nullptr)
        return nullptr;
    T* object = RwStreamFindChunk(stream, type, nullptr, nullptr) ? read(stream) : nullptr;
    RwStreamClose(stream, nullptr);
    return object;
}

// Writes with the given writer into memory and returns the bytes.
template <class Write>
std::vector<RwUInt8> WriteToBytes(Write write)
{
    RwMemory memory{nullptr, 0};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    const bool ok = write(stream);
    RwStreamClose(stream, &memory);
    std::vector<RwUInt8> bytes;
    if (ok && memory.start != nullptr)
        bytes.assign(memory.start, memory.start + memory.length);
    RwFree(memory.start);
    return bytes;
}

// The kit's error lines, caught while one of these lives (one at a time).
class KitErrorLog
{
public:
    KitErrorLog()
    {
        Clear();
        platform::SetLogHook(&Capture);
    }
    ~KitErrorLog() { platform::SetLogHook(nullptr); }
    KitErrorLog(const KitErrorLog&) = delete;
    KitErrorLog& operator=(const KitErrorLog&) = delete;

    const std::string& Text() const { return Lines(); }
    void Clear() { Lines().clear(); }

private:
    static std::string& Lines()
    {
        static std::string lines;
        return lines;
    }
    static void Capture(platform::LogLevel level, const char* text)
    {
        if (level == platform::LogLevel::Error)
            Lines() += text;
    }
};
