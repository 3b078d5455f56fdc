#include "platform/rw/RwReaderArena.h"

#include "platform/rw/RwTypes.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// An arena is a list of chunks carved front to back, counted by the open
// scope and by every live block carved from it. The first chunk shares the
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
constexpr size_t kAlignment = kRwReaderBlockAlignment;

constexpr size_t AlignUp(size_t value)
{
    return (value + kAlignment - 1) & ~(kAlignment - 1);
}

// A chunk holds a small skinned clump whole, arrays included; blocks larger
// than a quarter of one are allocated on their own.
constexpr size_t kArenaChunkBytes = 8192;
constexpr size_t kArenaLargestBlock = kArenaChunkBytes / 4;
constexpr size_t kArenaHeader = AlignUp(sizeof(RwReaderArena));
constexpr size_t kChunkHeader = AlignUp(sizeof(RwReaderArena::Chunk));

// The hidden words before every block.
constexpr size_t kBlockPrefix = kAlignment;
// Plain operator new: its blocks are aligned enough, and unlike aligned
// allocation the C library serves small ones from its per-thread cache.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kAlignment);

thread_local RwReaderArena* t_openArena = nullptr;

// Under the address sanitizer an arena keeps what separate allocations would
// give: the free part of a chunk, a gap after every block and every freed
// block are poisoned, so overruns and late uses are still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kRedZone = kAlignment;
void Poison(void* memory, size_t bytes)
{
    ASAN_POISON_MEMORY_REGION(memory, bytes);
}
void Unpoison(void* memory, size_t bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
}
#else
constexpr size_t kRedZone = 0;
void Poison(void*, size_t)
{
}
void Unpoison(void*, size_t)
{
}
#endif

// The hidden words of a block: where it came from, and its size (used
// only to poison it again when freed).
struct BlockPrefix
{
    RwReaderArena* arena;
    size_t bytes;
};
static_assert(sizeof(BlockPrefix) <= kBlockPrefix);

RwReaderArena::Chunk* StartChunk(void* memory, size_t capacity, RwReaderArena::Chunk* next)
{
    auto* chunk = new (memory) RwReaderArena::Chunk{next, kChunkHeader, capacity};
    Poison(reinterpret_cast<RwUInt8*>(chunk) + kChunkHeader, capacity - kChunkHeader);
    return chunk;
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

// bytes: prefix included, a multiple of the alignment.
void* ArenaCarve(RwReaderArena* arena, size_t bytes)
{
    if (bytes > kArenaLargestBlock)
        return nullptr;
    RwReaderArena::Chunk* chunk = arena->chunks;
    if (chunk->capacity - chunk->used < bytes + kRedZone)
    {
        void* memory = ::operator new(kArenaChunkBytes, std::nothrow);
        if (memory == nullptr)
            return nullptr;
        chunk = arena->chunks = StartChunk(memory, kArenaChunkBytes, arena->chunks);
    }
    void* block = reinterpret_cast<RwUInt8*>(chunk) + chunk->used;
    chunk->used += bytes + kRedZone;
    Unpoison(block, bytes);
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
        Unpoison(chunk, chunk->capacity);
        ::operator delete(chunk);
        chunk = next;
    }
    Unpoison(chunk, chunk->capacity);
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

void* RwReaderBlockAllocate(size_t bytes, bool fromArena) noexcept
{
    if (bytes > size_t(-1) - 2 * kAlignment)
        return nullptr;
    const size_t total = kBlockPrefix + AlignUp(bytes);
    RwReaderArena* arena = fromArena ? t_openArena : nullptr;
    void* block = arena != nullptr ? ArenaCarve(arena, total) : nullptr;
    if (block == nullptr)
    {
        arena = nullptr;
        block = ::operator new(total, std::nothrow);
        if (block == nullptr)
            return nullptr;
    }
    *static_cast<BlockPrefix*>(block) = BlockPrefix{arena, total};
    return static_cast<RwUInt8*>(block) + kBlockPrefix;
}

void RwReaderBlockFree(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    void* block = static_cast<RwUInt8*>(memory) - kBlockPrefix;
    const BlockPrefix prefix = *static_cast<const BlockPrefix*>(block);
    if (prefix.arena == nullptr)
    {
        ::operator delete(block);
        return;
    }
    Poison(block, prefix.bytes);
    ArenaRelease(prefix.arena);
}
