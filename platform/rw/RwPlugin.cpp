/*
 * Lets plug-ins reserve blocks of extra memory behind a base object and hook into its
 * construction, destruction, copying and streaming. Registration fixes each block's offset and
 * must be finished before the first object is allocated, because all objects share one layout.
 * After that an object goes through allocation, RunConstructors, use, DeInitObject and Free, each
 * a separate call. Plug-in data is streamed as an extension chunk holding one sub-chunk per
 * plug-in, found again by id when read.
 */
#include "platform/rw/RwPlugin.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwStreamState.h"

#include <cstring>

using rwarena::AlignUp;

// Both sizes start at the aligned object size, so the first plug-in block begins aligned, right
// behind the object.
RwPluginRegistry::RwPluginRegistry(const char* familyName, size_t objectSize, RwArenaUse arenaUse)
    : m_family(familyName), m_arenaUse(arenaUse), m_baseSize(AlignUp(objectSize)), m_totalSize(AlignUp(objectSize))
{
}

const RwPluginRegistry::Plugin* RwPluginRegistry::Find(RwUInt32 id) const
{
    for (const Plugin& plugin : m_plugins)
        if (plugin.id == id)
            return &plugin;
    return nullptr;
}

// Returns the byte offset of the plug-in's block from the start of the object, or -1. If AlignUp
// rounded to 16, a 40-byte object would give the first plug-in offset 48, and a size of 20 would
// put the next one at 80.
RwInt32 RwPluginRegistry::RegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                         RwPluginObjectDestructor destructor, RwPluginObjectCopy copy)
{
    // Size 0 is allowed for plug-ins that need callbacks but no memory; the next plug-in then gets
    // the same offset.
    if (size < 0 || size > (1 << 20))
    {
        platform::Log(platform::LogLevel::Error, "%s plug-in 0x%x: bad size %d\n", m_family.c_str(), pluginId, size);
        return -1;
    }
    if (Find(pluginId) != nullptr)
    {
        platform::Log(platform::LogLevel::Error, "%s plug-in 0x%x is already registered\n", m_family.c_str(),
                      pluginId);
        return -1;
    }
    // Objects already allocated have no room for the new block, and their callbacks would reach
    // past the end of their memory.
    if (m_liveObjects > 0)
    {
        platform::Log(platform::LogLevel::Error, "%s plug-in 0x%x: registered while %d objects exist\n",
                      m_family.c_str(), pluginId, m_liveObjects);
        return -1;
    }
    Plugin plugin{};
    plugin.id = pluginId;
    plugin.offset = static_cast<RwInt32>(m_totalSize);
    plugin.size = size;
    plugin.constructor = constructor;
    plugin.destructor = destructor;
    plugin.copy = copy;
    m_plugins.push_back(plugin);
    if (constructor != nullptr)
        m_constructors.push_back({constructor, plugin.offset, size, pluginId});
    // Inserted at the front, so destructors run in the reverse of registration order while
    // constructors run forwards.
    if (destructor != nullptr)
        m_destructors.insert(m_destructors.begin(), Hook{destructor, plugin.offset, size, pluginId});
    m_totalSize = AlignUp(m_totalSize + static_cast<size_t>(size));
    return plugin.offset;
}

// Clears both kinds of reader, so the caller sets the one it wants and a repeated registration
// cannot leave the other behind. The pointer returned goes into m_plugins and is good until that
// vector changes.
RwPluginRegistry::Plugin* RwPluginRegistry::SetStream(RwUInt32 pluginId, RwPluginDataChunkWriteCallBack write,
                                                      RwPluginDataChunkGetSizeCallBack getSize)
{
    for (Plugin& plugin : m_plugins)
    {
        if (plugin.id == pluginId)
        {
            plugin.read = nullptr;
            plugin.readBytes = nullptr;
            plugin.write = write;
            plugin.getSize = getSize;
            return &plugin;
        }
    }
    platform::Log(platform::LogLevel::Error, "%s plug-in 0x%x: stream registered before the plug-in\n",
                  m_family.c_str(), pluginId);
    return nullptr;
}

RwInt32 RwPluginRegistry::RegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                               RwPluginDataChunkWriteCallBack write,
                                               RwPluginDataChunkGetSizeCallBack getSize)
{
    Plugin* plugin = SetStream(pluginId, write, getSize);
    if (plugin == nullptr)
        return -1;
    plugin->read = read;
    return plugin->offset;
}

// For a reader that takes its payload as one run of bytes instead of reading the stream itself.
// ReadExtension looks for this kind first.
RwInt32 RwPluginRegistry::RegisterPluginStreamBytes(RwUInt32 pluginId, RwPluginDataChunkReadBytesCallBack read,
                                                    RwPluginDataChunkWriteCallBack write,
                                                    RwPluginDataChunkGetSizeCallBack getSize)
{
    Plugin* plugin = SetStream(pluginId, write, getSize);
    if (plugin == nullptr)
        return -1;
    plugin->readBytes = read;
    return plugin->offset;
}

// Lets DeInitObject skip the destructor while the pointer at the start of the plug-in's block is
// null. The plug-in must keep a pointer there and have nothing to release while it is null; the
// size test ensures that a whole pointer fits.
bool RwPluginRegistry::SetDestructorIdleWhileNull(RwUInt32 pluginId)
{
    const Plugin* plugin = Find(pluginId);
    if (plugin == nullptr || plugin->destructor == nullptr || plugin->size < RwInt32(sizeof(void*)))
        return false;
    for (Hook& hook : m_destructors)
        if (hook.pluginId == pluginId)
            hook.idleWhileNull = true;
    return true;
}

RwInt32 RwPluginRegistry::GetPluginOffset(RwUInt32 pluginId) const
{
    const Plugin* plugin = Find(pluginId);
    return plugin != nullptr ? plugin->offset : -1;
}

// Clears the base object as well; AllocateObject clears the plug-in blocks alone and leaves the
// base to its caller. Neither runs the constructors.
void* RwPluginRegistry::Allocate()
{
    void* memory = AllocateObject();
    if (memory != nullptr)
        std::memset(memory, 0, m_baseSize);
    return memory;
}

void* RwPluginRegistry::AllocateObject()
{
    auto* memory = static_cast<RwUInt8*>(RwReaderBlockAllocate(m_totalSize, m_arenaUse == RwArenaUse::whileReading));
    if (memory == nullptr)
        return nullptr;
    // Plug-in blocks are a few dozen bytes, a multiple of the alignment:
    // two overlapping fixed-size clears cost less than a call to memset.
    RwUInt8* blocks = memory + m_baseSize;
    const size_t bytes = m_totalSize - m_baseSize;
    // The two clears overlap or meet for every size in this range: 48 bytes are covered as 0 to 31
    // and 16 to 47. Below 32 the second would start before the blocks, and above 64 a gap would
    // stay between them.
    if (bytes >= 32 && bytes <= 64)
    {
        std::memset(blocks, 0, 32);
        std::memset(blocks + bytes - 32, 0, 32);
    }
    else if (bytes == 16)
        std::memset(blocks, 0, 16);
    else
        std::memset(blocks, 0, bytes);
    // Counted so that RegisterPlugin and Reset can refuse to change the layout under existing
    // objects.
    ++m_liveObjects;
    return memory;
}

// Releases memory without running destructors, so DeInitObject has to come first. Null is ignored
// and not counted.
void RwPluginRegistry::Free(void* object)
{
    if (object == nullptr)
        return;
    --m_liveObjects;
    RwReaderBlockFree(object);
}

// The constructors' results are not looked at, so one that fails does not stop the rest.
void RwPluginRegistry::RunConstructors(void* object)
{
    for (const Hook& hook : m_constructors)
        hook.function(object, hook.offset, hook.size);
}

void RwPluginRegistry::DeInitObject(void* object)
{
    for (const Hook& hook : m_destructors)
    {
        if (hook.idleWhileNull)
        {
            void* pointer = nullptr;
            // Copied out as bytes, since the block is raw memory here and its type belongs to the
            // plug-in.
            std::memcpy(&pointer, static_cast<const RwUInt8*>(object) + hook.offset, sizeof(pointer));
            if (pointer == nullptr)
                continue;
        }
        hook.function(object, hook.offset, hook.size);
    }
}

// A plug-in without a copy callback leaves its block in dst as it was.
void RwPluginRegistry::CopyObject(void* dst, const void* src)
{
    for (const Plugin& plugin : m_plugins)
        if (plugin.copy != nullptr)
            plugin.copy(dst, src, plugin.offset, plugin.size);
}

// Forgets all plug-ins, so the next one registered starts right behind the base object again.
// Offsets handed out earlier are void afterwards.
bool RwPluginRegistry::Reset()
{
    if (m_liveObjects > 0)
        return false;
    m_plugins.clear();
    m_constructors.clear();
    m_destructors.clear();
    m_totalSize = m_baseSize;
    return true;
}

// Two results: the return value tells whether the payload could be read from the stream, and read
// whether the plug-in accepted it. read is left untouched when the stream fails.
bool RwPluginRegistry::ReadBytesCopied(RwStream* stream, const Plugin& plugin, RwUInt32 length, void* object,
                                       bool& read) const
{
    RwStreamBytes payload;
    if (!rwstream::ReadBytes(stream, payload, length))
    {
        platform::Log(platform::LogLevel::Error, "%s: plug-in 0x%x data cut short\n", m_family.c_str(), plugin.id);
        return false;
    }
    read = plugin.readBytes(payload.Data(), length, object, plugin.offset, plugin.size);
    return true;
}

bool RwPluginRegistry::ReadExtension(RwStream* stream, void* object) const
{
    RwUInt32 type = 0;
    RwUInt32 left = 0;
    if (!rwstream::ReadChunkTypeAndLength(stream, type, left))
        return false;
    if (type != rwID_EXTENSION)
    {
        platform::Log(platform::LogLevel::Error, "%s: expected an extension chunk, found 0x%x\n", m_family.c_str(),
                      type);
        return false;
    }
    // left counts the bytes of the extension not yet accounted for. Header and payload are each
    // checked against it before being subtracted, so it cannot wrap below zero.
    while (left > 0)
    {
        RwUInt32 subType = 0;
        RwUInt32 subLength = 0;
        if (left < kRwChunkHeaderSize || !rwstream::ReadChunkTypeAndLength(stream, subType, subLength))
        {
            platform::Log(platform::LogLevel::Error, "%s: damaged extension chunk\n", m_family.c_str());
            return false;
        }
        left -= kRwChunkHeaderSize;
        if (subLength > left)
        {
            platform::Log(platform::LogLevel::Error, "%s: extension 0x%x overruns its parent (%u > %u)\n",
                          m_family.c_str(), subType, subLength, left);
            return false;
        }
        left -= subLength;
        const Plugin* plugin = Find(subType);
        if (plugin != nullptr && plugin->readBytes != nullptr)
        {
            // A memory block's payload is handed over where it lies.
            bool read = false;
            const RwUInt8* data = nullptr;
            // Bytes that cannot be lent from memory are read into a temporary buffer, which is
            // gone once the callback returns; a plug-in must therefore copy what it wants to keep.
            if (rwstream::IsMemoryRead(stream) && rwstream::TakeBytesInPlace(stream, subLength, data))
                read = plugin->readBytes(data, subLength, object, plugin->offset, plugin->size);
            else if (!ReadBytesCopied(stream, *plugin, subLength, object, read))
                return false;
            if (!read)
            {
                platform::Log(platform::LogLevel::Error, "%s: plug-in 0x%x failed to read its data\n",
                              m_family.c_str(), subType);
                return false;
            }
            continue;
        }
        // Data of an unknown plug-in, or of one without a reader, is stepped over, so files with
        // foreign extensions still load.
        if (plugin == nullptr || plugin->read == nullptr)
        {
            if (RwStreamSkip(stream, subLength) == nullptr)
                return false;
            continue;
        }
        const RwUInt32 start = stream->position;
        if (plugin->read(stream, static_cast<RwInt32>(subLength), object, plugin->offset, plugin->size) == nullptr)
        {
            platform::Log(platform::LogLevel::Error, "%s: plug-in 0x%x failed to read its data\n", m_family.c_str(),
                          subType);
            return false;
        }
        const RwUInt32 used = stream->position - start;
        if (used > subLength)
        {
            platform::Log(platform::LogLevel::Error, "%s: plug-in 0x%x read past its data\n", m_family.c_str(),
                          subType);
            return false;
        }
        // A reader may stop early: if it uses 12 of 20 bytes, the other 8 are skipped so that the
        // next header is read from the right place.
        if (used < subLength && RwStreamSkip(stream, subLength - used) == nullptr)
            return false;
    }
    return true;
}

// Must count the same plug-ins as WriteExtension does, because the total goes into the parent
// header before any data. A plug-in reporting zero or less adds nothing, not even a header.
RwInt32 RwPluginRegistry::ExtensionPayloadSize(const void* object) const
{
    RwInt32 total = 0;
    for (const Plugin& plugin : m_plugins)
    {
        if (plugin.write == nullptr || plugin.getSize == nullptr)
            continue;
        const RwInt32 size = plugin.getSize(object, plugin.offset, plugin.size);
        if (size > 0)
            total += static_cast<RwInt32>(kRwChunkHeaderSize) + size;
    }
    return total;
}

bool RwPluginRegistry::WriteExtension(RwStream* stream, const void* object) const
{
    if (RwStreamWriteChunkHeader(stream, rwID_EXTENSION, static_cast<RwUInt32>(ExtensionPayloadSize(object))) ==
        nullptr)
        return false;
    for (const Plugin& plugin : m_plugins)
    {
        if (plugin.write == nullptr || plugin.getSize == nullptr)
            continue;
        // Asked a second time after ExtensionPayloadSize, so getSize must give the same answer for
        // an unchanged object.
        const RwInt32 size = plugin.getSize(object, plugin.offset, plugin.size);
        if (size <= 0)
            continue;
        if (RwStreamWriteChunkHeader(stream, plugin.id, static_cast<RwUInt32>(size)) == nullptr)
            return false;
        const RwUInt32 start = RwStreamTell(stream);
        if (plugin.write(stream, size, object, plugin.offset, plugin.size) == nullptr)
            return false;
        // The length is already in the stream by now, and a mismatch would make a reader look for
        // the next chunk in the wrong place. What was written before a failure stays in the
        // stream.
        if (RwStreamTell(stream) - start != static_cast<RwUInt32>(size))
        {
            platform::Log(platform::LogLevel::Error, "%s: plug-in 0x%x wrote %u bytes, announced %d\n",
                          m_family.c_str(), plugin.id, RwStreamTell(stream) - start, size);
            return false;
        }
    }
    return true;
}
