#pragma once

#include "platform/rw/RwReaderArena.h"
#include "platform/rw/RwTypes.h"

#include <cstddef>
#include <string>
#include <vector>

struct RwStream;

// Plug-in data: each object family (frames, textures, world sectors, ...) owns
// one registry. A plug-in registers a block of bytes that every object of the
// family carries after its own fields; the plug-in reaches it at
// (RwUInt8*)object + offset. Optional stream callbacks read and write the block
// as a sub-chunk (id = the plug-in id) of the object's Extension chunk.
using RwPluginObjectConstructor = void* (*)(void* object, RwInt32 offset, RwInt32 size);
using RwPluginObjectDestructor = void* (*)(void* object, RwInt32 offset, RwInt32 size);
using RwPluginObjectCopy = void* (*)(void* dst, const void* src, RwInt32 offset, RwInt32 size);
// read: length is the sub-chunk's payload size; return the stream, or null on failure.
using RwPluginDataChunkReadCallBack = RwStream* (*)(RwStream* stream, RwInt32 length, void* object, RwInt32 offset,
                                                    RwInt32 size);
using RwPluginDataChunkWriteCallBack = RwStream* (*)(RwStream* stream, RwInt32 length, const void* object,
                                                     RwInt32 offset, RwInt32 size);
// A reader of a plug-in whose data is read whole: it gets the sub-chunk's
// payload (in place when the stream reads a memory block) and returns false,
// having logged why, when the data is bad. Most frames carry two or three
// such sub-chunks; this spares each the stream handling.
using RwPluginDataChunkReadBytesCallBack = bool (*)(const RwUInt8* data, RwUInt32 length, void* object,
                                                    RwInt32 offset, RwInt32 size);
// size: payload bytes the plug-in writes for this object; 0 or less writes no sub-chunk.
using RwPluginDataChunkGetSizeCallBack = RwInt32 (*)(const void* object, RwInt32 offset, RwInt32 size);

#define RWPLUGINOFFSET(type, object, offset) ((type*)(((RwUInt8*)(object)) + (offset)))
#define RWPLUGINOFFSETCONST(type, object, offset) ((const type*)(((const RwUInt8*)(object)) + (offset)))

// Whether a family's objects made while a reader's arena is open come from
// it (RwReaderArenaScope). Families kept in shared tables (textures in their
// dictionaries) stay out: one of them would hold a whole read's block.
enum class RwArenaUse
{
    never,
    whileReading,
};

class RwPluginRegistry
{
public:
    // objectSize: sizeof the family's own struct; plug-in blocks follow it.
    RwPluginRegistry(const char* familyName, size_t objectSize, RwArenaUse arenaUse = RwArenaUse::never);

    // Returns the block's offset from the object, or -1 (id taken, objects of
    // the family alive, bad size).
    RwInt32 RegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                           RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
    RwInt32 RegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                 RwPluginDataChunkWriteCallBack write, RwPluginDataChunkGetSizeCallBack getSize);
    // The same with a reader of the whole payload (either reader replaces the other).
    RwInt32 RegisterPluginStreamBytes(RwUInt32 pluginId, RwPluginDataChunkReadBytesCallBack read,
                                      RwPluginDataChunkWriteCallBack write, RwPluginDataChunkGetSizeCallBack getSize);
    // A plug-in whose block starts with a pointer, and whose destructor has
    // nothing to do while that pointer is null, says so here: objects that
    // never got one skip the call (most frames, atomics and materials carry
    // no user data, for one). False for an unknown plug-in, one without a
    // destructor, or a block too small for a pointer.
    bool SetDestructorIdleWhileNull(RwUInt32 pluginId);
    RwInt32 GetPluginOffset(RwUInt32 pluginId) const;
    bool IsPluginAttached(RwUInt32 pluginId) const { return GetPluginOffset(pluginId) >= 0; }

    // Raw memory for one object with every registered block (zeroed), and
    // its release. Construct the family's struct in it with placement new.
    void* Allocate();
    // The same with only the plug-in blocks zeroed, for a caller that
    // constructs the family's struct whole in it (every member with its
    // initialiser): zeroing it here too would write it twice.
    void* AllocateObject();
    void Free(void* object);
    // Runs the plug-in constructors in registration order (most families have none).
    void InitObject(void* object)
    {
        if (!m_constructors.empty())
            RunConstructors(object);
    }
    void DeInitObject(void* object); // destructors in reverse order
    void CopyObject(void* dst, const void* src);

    // The object's Extension chunk (header included): every sub-chunk of a
    // plug-in with a reader is handed to it; unknown ones are skipped.
    bool ReadExtension(RwStream* stream, void* object) const;
    bool WriteExtension(RwStream* stream, const void* object) const;
    // Payload size of the Extension chunk (without its header).
    RwInt32 ExtensionPayloadSize(const void* object) const;
    // Bytes of the whole Extension chunk including its header.
    RwInt32 ExtensionChunkSize(const void* object) const { return 12 + ExtensionPayloadSize(object); }

    size_t ObjectSize() const { return m_totalSize; }
    int LiveObjects() const { return m_liveObjects; }
    // Drops every plug-in (engine shutdown); refused while objects live.
    bool Reset();

private:
    struct Plugin
    {
        RwUInt32 id;
        RwInt32 offset;
        RwInt32 size;
        RwPluginObjectConstructor constructor;
        RwPluginObjectDestructor destructor;
        RwPluginObjectCopy copy;
        RwPluginDataChunkReadCallBack read;
        RwPluginDataChunkReadBytesCallBack readBytes;
        RwPluginDataChunkWriteCallBack write;
        RwPluginDataChunkGetSizeCallBack getSize;
    };
    // A constructor or destructor with its block, kept apart so that making
    // and freeing an object walks only the plug-ins that have one.
    struct Hook
    {
        RwPluginObjectConstructor function;
        RwInt32 offset;
        RwInt32 size;
        RwUInt32 pluginId; // blocks of size 0 share their offset with the next one
        bool idleWhileNull = false; // destructors only
    };

    const Plugin* Find(RwUInt32 id) const;
    Plugin* SetStream(RwUInt32 pluginId, RwPluginDataChunkWriteCallBack write, RwPluginDataChunkGetSizeCallBack getSize);
    void RunConstructors(void* object);
    // A whole-payload reader's data from a stream other than a memory block
    // (copied); false when the stream is short, read: the reader's answer.
    [[gnu::noinline]] bool ReadBytesCopied(RwStream* stream, const Plugin& plugin, RwUInt32 length, void* object,
                                           bool& read) const;

    std::string m_family;
    RwArenaUse m_arenaUse;
    size_t m_baseSize;
    size_t m_totalSize;
    int m_liveObjects = 0;
    std::vector<Plugin> m_plugins;
    std::vector<Hook> m_constructors; // in registration order
    std::vector<Hook> m_destructors;  // in reverse registration order
};
