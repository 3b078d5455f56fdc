#pragma once

#include <cstddef>
#include <new>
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
class RwReaderArenaScope
{
public:
    RwReaderArenaScope();
    ~RwReaderArenaScope();
    RwReaderArenaScope(const RwReaderArenaScope&) = delete;
    RwReaderArenaScope& operator=(const RwReaderArenaScope&) = delete;

private:
    struct RwReaderArena* m_arena = nullptr; // null when joining an outer scope
};

// Every block starts with a hidden word saying where it came from, so it can
// be freed whenever and wherever. The block is aligned to
// kRwReaderBlockAlignment. fromArena: carve it from the open arena when there
// is one and the block is small enough; otherwise (or with false) it comes
// from the heap. Null only when the heap is exhausted.
constexpr size_t kRwReaderBlockAlignment = 16;
void* RwReaderBlockAllocate(size_t bytes, bool fromArena = true) noexcept;
void RwReaderBlockFree(void* block) noexcept;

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
    bool operator==(const RwReaderAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using RwArray = std::vector<T, RwReaderAllocator<T>>;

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
