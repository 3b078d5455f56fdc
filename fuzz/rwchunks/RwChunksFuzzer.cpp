/*
 * Runs three passes over one block of memory: a recursive walk of the chunks, a read of the bytes
 * as plugin extension data for a small registered object, and a search for a texture dictionary.
 * Each pass opens its own stream, so each starts at the first byte whatever the one before
 * consumed. What a reader builds is destroyed within the same pass.
 */
#include "platform/rw/RwPlugin.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"

#include <cstddef>
#include <cstdint>

// Walks arbitrary bytes as a stream of chunks: dictionaries, texture
// references and extension chunks are read by their readers, everything else
// is descended into (when it may hold chunks) or skipped by its size.
namespace
{
struct Object
{
    int unused;
};

// Reads eight bytes whatever length the chunk gives, matching the eight registered for the plugin
// in Registry; the two sizes must change together.
RwStream* ReadEight(RwStream* stream, RwInt32, void* object, RwInt32 offset, RwInt32)
{
    return RwStreamReadInt32(stream, RWPLUGINOFFSET(RwInt32, object, offset), 8);
}

RwPluginRegistry& Registry()
{
    // Built on first use and kept for the process, so the plugin is registered once, before any
    // object is allocated.
    static RwPluginRegistry registry = [] {
        RwPluginRegistry r("FuzzObject", sizeof(Object));
        r.RegisterPlugin(8, 0xBABEFACE, nullptr, nullptr, nullptr);
        r.RegisterPluginStream(0xBABEFACE, ReadEight, nullptr, nullptr);
        return r;
    }();
    return registry;
}

void Walk(RwStream* stream, RwUInt32 length, int depth)
{
    const RwUInt32 end = RwStreamTell(stream) + length;
    while (RwStreamTell(stream) + kRwChunkHeaderSize <= end)
    {
        RwChunkHeaderInfo info;
        if (RwStreamReadChunkHeaderInfo(stream, &info) == nullptr)
            return;
        // Taken after the header, so the count below covers the payload alone, as info.length
        // does.
        const RwUInt32 start = RwStreamTell(stream);
        if (info.type == rwID_PITEXDICTIONARY)
        {
            if (RwTexDictionary* dict = RtPITexDictionaryStreamRead(stream))
                RwTexDictionaryDestroy(dict);
            // Ends this level whether or not the read succeeded; the caller's Walk, if any, skips
            // what remains of the enclosing chunk.
            return;
        }
        if (info.type == rwID_TEXTURE)
        {
            if (RwTexture* texture = RwTextureStreamRead(stream))
                RwTextureDestroy(texture);
            return;
        }
        if (info.type == rwID_EXTENSION)
        {
            // Re-read as a whole Extension chunk by the registry.
            return;
        }
        // The top level is depth 0, so recursion reaches depth 16 at most; complex chunks found
        // there are skipped by size.
        if (info.isComplex && depth < 16)
            Walk(stream, info.length, depth + 1);
        // With a length of 100 and 88 bytes used by the nested walk, 12 are skipped. Using more
        // than the length stops the walk, as the unsigned subtraction would wrap.
        const RwUInt32 used = RwStreamTell(stream) - start;
        if (used > info.length || RwStreamSkip(stream, info.length - used) == nullptr)
            return;
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RwMemory memory = {const_cast<RwUInt8*>(data), static_cast<RwUInt32>(size)};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    Walk(stream, static_cast<RwUInt32>(size), 0);
    RwStreamClose(stream, nullptr);

    stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    void* object = Registry().Allocate();
    Registry().ReadExtension(stream, object);
    Registry().Free(object);
    RwStreamClose(stream, nullptr);

    stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (RwStreamFindChunk(stream, rwID_PITEXDICTIONARY, nullptr, nullptr))
        if (RwTexDictionary* dict = RtPITexDictionaryStreamRead(stream))
            RwTexDictionaryDestroy(dict);
    RwStreamClose(stream, nullptr);
    return 0;
}
