#include "platform/rw/RwReaderArena.h"

#include "platform/rw/RwTypes.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace rwarena
{
constinit thread_local Arena* t_openArena = nullptr;
}

namespace
{
using rwarena::Arena;
using rwarena::AlignUp;
using rwarena::BlockPrefix;
using rwarena::Chunk;
using rwarena::kBlockPrefix;
using rwarena::kChunkBytes;
using rwarena::kLargestBlock;

constexpr size_t kArenaHeader = AlignUp(sizeof(Arena));
constexpr size_t kChunkHeader = AlignUp(sizeof(Chunk));
// A chunk holds a small skinned clump whole, arrays included.
static_assert(kChunkBytes >= 8192);

// Plain operator new: its blocks are aligned enough, and unlike aligned
// allocation the C library serves small ones from its per-thread cache.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kRwReaderBlockAlignment);

// Under the address sanitizer an arena keeps what separate allocations would
// give: the free part of a chunk, a gap after every block and every freed
// block are poisoned, so overruns and late uses are still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kRedZone = kRwReaderBlockAlignment;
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

Chunk* StartChunk(void* memory, size_t capacity, Chunk* next)
{
    auto* chunk = new (memory) Chunk{next, kChunkHeader, capacity};
    Poison(reinterpret_cast<RwUInt8*>(chunk) + kChunkHeader, capacity - kChunkHeader);
    return chunk;
}

// The last released arena's block, kept for the next read on the thread:
// reading one small object after another then costs no heap call at all.
// Freed when the thread ends.
struct SpareBlock
{
    void* memory = nullptr;
    ~SpareBlock()
    {
        if (memory == nullptr)
            return;
        Unpoison(memory, kChunkBytes);
        ::operator delete(memory);
    }
};
thread_local SpareBlock t_spare;

void* TakeArenaBlock()
{
    void* memory = t_spare.memory;
    if (memory == nullptr)
        return ::operator new(kChunkBytes, std::nothrow);
    t_spare.memory = nullptr;
    Unpoison(memory, kChunkBytes);
    return memory;
}

// The block goes back poisoned whole: a pointer kept into a freed read is
// still caught until the next read carves it again.
void GiveBackArenaBlock(void* memory)
{
    if (t_spare.memory != nullptr)
    {
        Unpoison(memory, kChunkBytes);
        ::operator delete(memory);
        return;
    }
    Poison(memory, kChunkBytes);
    t_spare.memory = memory;
}

Arena* ArenaCreate()
{
    void* memory = TakeArenaBlock();
    if (memory == nullptr)
        return nullptr;
    Arena* arena = new (memory) Arena();
    arena->chunks = StartChunk(static_cast<RwUInt8*>(memory) + kArenaHeader, kChunkBytes - kArenaHeader, nullptr);
    return arena;
}

// total: prefix included, a multiple of the alignment.
void* ArenaCarve(Arena* arena, size_t total)
{
    if (total > kLargestBlock)
        return nullptr;
    Chunk* chunk = arena->chunks;
    if (chunk->capacity - chunk->used < total + kRedZone)
    {
        void* memory = ::operator new(kChunkBytes, std::nothrow);
        if (memory == nullptr)
            return nullptr;
        chunk = arena->chunks = StartChunk(memory, kChunkBytes, arena->chunks);
    }
    void* block = reinterpret_cast<RwUInt8*>(chunk) + chunk->used;
    chunk->used += total + kRedZone;
    Unpoison(block, total);
    ++arena->references;
    return block;
}
}

void rwarena::Release(Arena* arena) noexcept
{
    // Every chunk but the last in the list (the first made) has its own allocation.
    Chunk* chunk = arena->chunks;
    while (chunk->next != nullptr)
    {
        Chunk* next = chunk->next;
        Unpoison(chunk, chunk->capacity);
        ::operator delete(chunk);
        chunk = next;
    }
    arena->~Arena();
    GiveBackArenaBlock(arena);
}

void* rwarena::AllocateElsewhere(size_t bytes, bool fromArena) noexcept
{
    if (bytes > size_t(-1) - 2 * kRwReaderBlockAlignment)
        return nullptr;
    const size_t total = kBlockPrefix + AlignUp(bytes);
    Arena* arena = fromArena ? t_openArena : nullptr;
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

void rwarena::FreeElsewhere(void* block) noexcept
{
    const BlockPrefix prefix = *static_cast<const BlockPrefix*>(block);
    if (prefix.arena == nullptr)
    {
        ::operator delete(block);
        return;
    }
    Poison(block, prefix.bytes);
    if (--prefix.arena->references == 0)
        Release(prefix.arena);
}

RwReaderArenaScope::RwReaderArenaScope()
{
    if (rwarena::t_openArena != nullptr)
        return;
    m_arena = ArenaCreate();
    rwarena::t_openArena = m_arena;
}

RwReaderArenaScope::~RwReaderArenaScope()
{
    if (m_arena == nullptr)
        return;
    rwarena::t_openArena = nullptr;
    if (--m_arena->references == 0)
        rwarena::Release(m_arena);
}
