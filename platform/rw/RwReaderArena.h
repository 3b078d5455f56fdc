#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// While a reader arena scope lives on a thread, the objects that scene
// readers create, and the arrays those objects own, are carved from one
// arena: a small clump's frames, atomic, geometry, materials, skin and
// skeleton cost one allocation instead of dozens, and sit together in
// memory. Each object and array still lives and dies on its own (a geometry
// may outlive its clump, an array may grow onto the heap later); the arena's
// memory goes back when the last block carved from it is freed, or at the
// scope's end when none was made. Nested scopes join the outermost one. Not
// for objects shared across threads.
namespace rwarena
{
struct Arena;
}

class RwReaderArenaScope
{
public:
    RwReaderArenaScope();
    ~RwReaderArenaScope();
    RwReaderArenaScope(const RwReaderArenaScope&) = delete;
    RwReaderArenaScope& operator=(const RwReaderArenaScope&) = delete;

private:
    rwarena::Arena* m_arena = nullptr; // null when joining an outer scope
};

// Every block starts with hidden words saying where it came from, so it can
// be freed whenever and wherever. The block is aligned to
// kRwReaderBlockAlignment. fromArena: carve it from the open arena when there
// is one and the block is small enough; otherwise (or with false) it comes
// from the heap. Null only when the heap is exhausted.
constexpr size_t kRwReaderBlockAlignment = 16;
inline void* RwReaderBlockAllocate(size_t bytes, bool fromArena = true) noexcept;
inline void RwReaderBlockFree(void* block) noexcept;

// The arena's workings. Every object and array of a read passes through
// them, so carving from the current chunk and freeing are inline; the rest
// (new chunks, the heap, the sanitizer's bookkeeping) is in the source.
namespace rwarena
{
struct Chunk
{
    Chunk* next;
    size_t used;     // bytes from the chunk's start, header included
    size_t capacity; // likewise
};

// A list of chunks carved front to back, counted by the open scope and by
// every live block carved from it. The first chunk shares the arena's own
// allocation.
struct Arena
{
    size_t references = 1;
    Chunk* chunks = nullptr;
};

// The hidden words before every block: its arena (null: a block of its
// own) and its size, prefix included.
struct BlockPrefix
{
    Arena* arena;
    size_t bytes;
};
constexpr size_t kBlockPrefix = kRwReaderBlockAlignment;
static_assert(sizeof(BlockPrefix) <= kBlockPrefix);

constexpr size_t AlignUp(size_t value)
{
    return (value + kRwReaderBlockAlignment - 1) & ~(kRwReaderBlockAlignment - 1);
}

// Blocks larger than a quarter of a chunk are allocated on their own.
constexpr size_t kChunkBytes = 8192;
constexpr size_t kLargestBlock = kChunkBytes / 4;

// The sanitizer build poisons the gaps between blocks and freed blocks, all
// of it in the source.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kInlineCarving = false;
#else
constexpr bool kInlineCarving = true;
#endif

extern thread_local constinit Arena* t_openArena;

// The blocks the inline paths leave: a full chunk, a large block, the heap,
// the sanitizer build.
void* AllocateElsewhere(size_t bytes, bool fromArena) noexcept;
void FreeElsewhere(void* block) noexcept;
void Release(Arena* arena) noexcept;
}

inline void* RwReaderBlockAllocate(size_t bytes, bool fromArena) noexcept
{
    using namespace rwarena;
    if (bytes > kLargestBlock)
        return AllocateElsewhere(bytes, fromArena);
    const size_t total = kBlockPrefix + AlignUp(bytes);
    Arena* arena = t_openArena;
    if (kInlineCarving && fromArena && arena != nullptr)
    {
        Chunk* chunk = arena->chunks;
        if (chunk->capacity - chunk->used >= total)
        {
            auto* block = reinterpret_cast<unsigned char*>(chunk) + chunk->used;
            chunk->used += total;
            ++arena->references;
            *reinterpret_cast<BlockPrefix*>(block) = BlockPrefix{arena, total};
            return block + kBlockPrefix;
        }
    }
    return AllocateElsewhere(bytes, fromArena);
}

inline void RwReaderBlockFree(void* memory) noexcept
{
    using namespace rwarena;
    if (memory == nullptr)
        return;
    void* block = static_cast<unsigned char*>(memory) - kBlockPrefix;
    Arena* arena = static_cast<const BlockPrefix*>(block)->arena;
    if (kInlineCarving && arena != nullptr)
    {
        if (--arena->references == 0)
            Release(arena);
        return;
    }
    FreeElsewhere(block);
}

// What an element of an array made by RwArrayUninitialized is made from:
// nothing, the element keeps the bytes it was allocated with.
struct RwUninitialized
{
};

// The allocator of the arrays that read objects own: std::vector with it is
// the kit's RwArray.
template <class T>
struct RwReaderAllocator
{
    static_assert(alignof(T) <= kRwReaderBlockAlignment);
    using value_type = T;

    RwReaderAllocator() = default;
    template <class U>
    RwReaderAllocator(const RwReaderAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count)
    {
        if (count > size_t(-1) / 2 / sizeof(T))
            throw std::bad_array_new_length();
        void* block = RwReaderBlockAllocate(count * sizeof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { RwReaderBlockFree(block); }
    template <class U>
    void construct(U*, RwUninitialized) noexcept
    {
        static_assert(std::is_trivially_copyable_v<U>);
    }
    template <class U>
    bool operator==(const RwReaderAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using RwArray = std::vector<T, RwReaderAllocator<T>>;

// A range of count RwUninitialized values, for a vector's range constructor.
struct RwUninitializedCount
{
    using iterator_category = std::random_access_iterator_tag;
    using value_type = RwUninitialized;
    using difference_type = std::ptrdiff_t;
    using pointer = const RwUninitialized*;
    using reference = RwUninitialized;

    size_t at = 0;

    RwUninitialized operator*() const { return {}; }
    RwUninitialized operator[](difference_type) const { return {}; }
    RwUninitializedCount& operator++() { return ++at, *this; }
    RwUninitializedCount operator++(int) { return {at++}; }
    RwUninitializedCount& operator--() { return --at, *this; }
    RwUninitializedCount operator--(int) { return {at--}; }
    RwUninitializedCount& operator+=(difference_type n) { return at += size_t(n), *this; }
    RwUninitializedCount& operator-=(difference_type n) { return at -= size_t(n), *this; }
    RwUninitializedCount operator+(difference_type n) const { return {at + size_t(n)}; }
    RwUninitializedCount operator-(difference_type n) const { return {at - size_t(n)}; }
    difference_type operator-(RwUninitializedCount other) const { return difference_type(at - other.at); }
    auto operator<=>(const RwUninitializedCount&) const = default;
};

// An array of count elements left as allocated, for one about to be
// overwritten whole (a read copies its bytes over it): an array sized the
// usual way would clear them first, a loop or a memset call per array,
// which for a small object's arrays costs as much as the copy.
template <class T>
RwArray<T> RwArrayUninitialized(size_t count)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return RwArray<T>(RwUninitializedCount{0}, RwUninitializedCount{count});
}

// A single object from the open arena (or the heap), and its end.
template <class T, class... Args>
T* RwReaderNew(Args&&... args)
{
    static_assert(alignof(T) <= kRwReaderBlockAlignment);
    void* block = RwReaderBlockAllocate(sizeof(T));
    return block != nullptr ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void RwReaderDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    RwReaderBlockFree(object);
}
