#include "platform/rw/RwPlugin.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RwStream.h"

#include <cstring>
#include <new>

namespace
{
constexpr size_t kAlignment = 16;

constexpr size_t AlignUp(size_t value)
{
    return (value + kAlignment - 1) & ~(kAlignment - 1);
}
}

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

RwInt32 RwPluginRegistry::RegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                         RwPluginObjectDestructor destructor, RwPluginObjectCopy copy)
{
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
    m_totalSize = AlignUp(m_totalSize + static_cast<size_t>(size));
    return plugin.offset;
}

RwInt32 RwPluginRegistry::RegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                               RwPluginDataChunkWriteCallBack write,
                                               RwPluginDataChunkGetSizeCallBack getSize)
{
    for (Plugin& plugin : m_plugins)
    {
        if (plugin.id == pluginId)
        {
            plugin.read = read;
            plugin.write = write;
            plugin.getSize = getSize;
            return plugin.offset;
        }
    }
    platform::Log(platform::LogLevel::Error, "%s plug-in 0x%x: stream registered before the plug-in\n",
                  m_family.c_str(), pluginId);
    return -1;
}

RwInt32 RwPluginRegistry::GetPluginOffset(RwUInt32 pluginId) const
{
    const Plugin* plugin = Find(pluginId);
    return plugin != nullptr ? plugin->offset : -1;
}

// An arena is a list of chunks carved front to back, counted by the open
// scope and by every live object carved from it. The first chunk shares the
// arena's own allocation.
struct RwReaderArena
{
    struct Chunk
    {
        Chunk* next;
        size_t used;     // bytes from the chunk's start, header included
        size_t capacity; // likewise
    };
    size_t references = 1;
    Chunk* chunks = nullptr;
};

namespace
{
// A chunk holds a small clump whole; objects larger than a quarter of one are
// allocated on their own.
constexpr size_t kArenaChunkBytes = 4096;
constexpr size_t kArenaLargestObject = kArenaChunkBytes / 4;
constexpr size_t kArenaHeader = AlignUp(sizeof(RwReaderArena));
constexpr size_t kChunkHeader = AlignUp(sizeof(RwReaderArena::Chunk));

// Every object block starts with the arena it came from (null: its own
// allocation); the object follows, aligned.
constexpr size_t kObjectPrefix = kAlignment;
static_assert(sizeof(RwReaderArena*) <= kObjectPrefix);
// Plain operator new: its blocks are aligned enough for every family, and
// unlike aligned allocation or calloc, the C library serves small ones from
// its per-thread cache.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kAlignment);

thread_local RwReaderArena* t_openArena = nullptr;

RwReaderArena::Chunk* StartChunk(void* memory, size_t capacity, RwReaderArena::Chunk* next)
{
    return new (memory) RwReaderArena::Chunk{next, kChunkHeader, capacity};
}

RwReaderArena* ArenaCreate()
{
    void* memory = ::operator new(kArenaChunkBytes, std::nothrow);
    if (memory == nullptr)
        return nullptr;
    RwReaderArena* arena = new (memory) RwReaderArena();
    arena->chunks = StartChunk(static_cast<RwUInt8*>(memory) + kArenaHeader, kArenaChunkBytes - kArenaHeader, nullptr);
    return arena;
}

void* ArenaCarve(RwReaderArena* arena, size_t bytes)
{
    if (bytes > kArenaLargestObject)
        return nullptr;
    RwReaderArena::Chunk* chunk = arena->chunks;
    if (chunk->capacity - chunk->used < bytes)
    {
        void* memory = ::operator new(kArenaChunkBytes, std::nothrow);
        if (memory == nullptr)
            return nullptr;
        chunk = arena->chunks = StartChunk(memory, kArenaChunkBytes, arena->chunks);
    }
    void* block = reinterpret_cast<RwUInt8*>(chunk) + chunk->used;
    chunk->used += bytes;
    ++arena->references;
    return block;
}

void ArenaRelease(RwReaderArena* arena)
{
    if (--arena->references > 0)
        return;
    // Every chunk but the last in the list (the first made) has its own allocation.
    RwReaderArena::Chunk* chunk = arena->chunks;
    while (chunk->next != nullptr)
    {
        RwReaderArena::Chunk* next = chunk->next;
        ::operator delete(chunk);
        chunk = next;
    }
    arena->~RwReaderArena();
    ::operator delete(arena);
}
}

RwReaderArenaScope::RwReaderArenaScope()
{
    if (t_openArena != nullptr)
        return;
    m_arena = ArenaCreate();
    t_openArena = m_arena;
}

RwReaderArenaScope::~RwReaderArenaScope()
{
    if (m_arena == nullptr)
        return;
    t_openArena = nullptr;
    ArenaRelease(m_arena);
}

void* RwPluginRegistry::Allocate()
{
    const size_t bytes = kObjectPrefix + m_totalSize;
    RwReaderArena* arena = m_arenaUse == RwArenaUse::whileReading ? t_openArena : nullptr;
    void* block = arena != nullptr ? ArenaCarve(arena, bytes) : nullptr;
    if (block == nullptr)
    {
        arena = nullptr;
        block = ::operator new(bytes, std::nothrow);
        if (block == nullptr)
            return nullptr;
    }
    *static_cast<RwReaderArena**>(block) = arena;
    void* memory = static_cast<RwUInt8*>(block) + kObjectPrefix;
    std::memset(memory, 0, m_totalSize);
    ++m_liveObjects;
    return memory;
}

void RwPluginRegistry::Free(void* object)
{
    if (object == nullptr)
        return;
    --m_liveObjects;
    void* block = static_cast<RwUInt8*>(object) - kObjectPrefix;
    if (RwReaderArena* arena = *static_cast<RwReaderArena**>(block))
        ArenaRelease(arena);
    else
        ::operator delete(block);
}

void RwPluginRegistry::InitObject(void* object)
{
    for (const Plugin& plugin : m_plugins)
        if (plugin.constructor != nullptr)
            plugin.constructor(object, plugin.offset, plugin.size);
}

void RwPluginRegistry::DeInitObject(void* object)
{
    for (auto it = m_plugins.rbegin(); it != m_plugins.rend(); ++it)
        if (it->destructor != nullptr)
            it->destructor(object, it->offset, it->size);
}

void RwPluginRegistry::CopyObject(void* dst, const void* src)
{
    for (const Plugin& plugin : m_plugins)
        if (plugin.copy != nullptr)
            plugin.copy(dst, src, plugin.offset, plugin.size);
}

bool RwPluginRegistry::Reset()
{
    if (m_liveObjects > 0)
        return false;
    m_plugins.clear();
    m_totalSize = m_baseSize;
    return true;
}

bool RwPluginRegistry::ReadExtension(RwStream* stream, void* object) const
{
    RwChunkHeaderInfo extension;
    if (RwStreamReadChunkHeaderInfo(stream, &extension) == nullptr)
        return false;
    if (extension.type != rwID_EXTENSION)
    {
        platform::Log(platform::LogLevel::Error, "%s: expected an extension chunk, found 0x%x\n", m_family.c_str(),
                      extension.type);
        return false;
    }
    RwUInt32 left = extension.length;
    while (left > 0)
    {
        RwChunkHeaderInfo sub;
        if (left < kRwChunkHeaderSize || RwStreamReadChunkHeaderInfo(stream, &sub) == nullptr)
        {
            platform::Log(platform::LogLevel::Error, "%s: damaged extension chunk\n", m_family.c_str());
            return false;
        }
        left -= kRwChunkHeaderSize;
        if (sub.length > left)
        {
            platform::Log(platform::LogLevel::Error, "%s: extension 0x%x overruns its parent (%u > %u)\n",
                          m_family.c_str(), sub.type, sub.length, left);
            return false;
        }
        left -= sub.length;
        const Plugin* plugin = Find(sub.type);
        if (plugin == nullptr || plugin->read == nullptr)
        {
            if (RwStreamSkip(stream, sub.length) == nullptr)
                return false;
            continue;
        }
        const RwUInt32 start = RwStreamTell(stream);
        if (plugin->read(stream, static_cast<RwInt32>(sub.length), object, plugin->offset, plugin->size) == nullptr)
        {
            platform::Log(platform::LogLevel::Error, "%s: plug-in 0x%x failed to read its data\n", m_family.c_str(),
                          sub.type);
            return false;
        }
        const RwUInt32 used = RwStreamTell(stream) - start;
        if (used > sub.length)
        {
            platform::Log(platform::LogLevel::Error, "%s: plug-in 0x%x read past its data\n", m_family.c_str(),
                          sub.type);
            return false;
        }
        if (used < sub.length && RwStreamSkip(stream, sub.length - used) == nullptr)
            return false;
    }
    return true;
}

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
        const RwInt32 size = plugin.getSize(object, plugin.offset, plugin.size);
        if (size <= 0)
            continue;
        if (RwStreamWriteChunkHeader(stream, plugin.id, static_cast<RwUInt32>(size)) == nullptr)
            return false;
        const RwUInt32 start = RwStreamTell(stream);
        if (plugin.write(stream, size, object, plugin.offset, plugin.size) == nullptr)
            return false;
        if (RwStreamTell(stream) - start != static_cast<RwUInt32>(size))
        {
            platform::Log(platform::LogLevel::Error, "%s: plug-in 0x%x wrote %u bytes, announced %d\n",
                          m_family.c_str(), plugin.id, RwStreamTell(stream) - start, size);
            return false;
        }
    }
    return true;
}
