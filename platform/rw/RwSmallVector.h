#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

// A growing array of plain values that keeps its first N in place and goes to
// the heap only beyond them. The scene readers and destroy functions keep
// short lists (a clump's frames, its root frames) for the length of one call;
// with this they cost no allocation at all, and so does the list of objects
// on a frame (rarely more than an atomic or two).
template <class T, size_t N>
class RwSmallVector
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    RwSmallVector() = default;
    RwSmallVector(const RwSmallVector&) = delete;
    RwSmallVector& operator=(const RwSmallVector&) = delete;

    void push_back(const T& value)
    {
        if (m_size == m_capacity)
            Grow(m_capacity * 2);
        m_data[m_size++] = value;
    }
    // Room for count values without further allocation.
    void reserve(size_t count)
    {
        if (count > m_capacity)
            Grow(count);
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    bool contains(const T& value) const { return std::find(begin(), end(), value) != end(); }
    // Drops every value equal to value; the rest keep their order.
    void remove(const T& value) { m_size = static_cast<size_t>(std::remove(begin(), end(), value) - begin()); }

private:
    void Grow(size_t capacity)
    {
        auto grown = std::make_unique_for_overwrite<T[]>(capacity);
        std::copy(m_data, m_data + m_size, grown.get());
        m_heap = std::move(grown);
        m_data = m_heap.get();
        m_capacity = capacity;
    }

    T m_inline[N];
    std::unique_ptr<T[]> m_heap;
    T* m_data = m_inline;
    size_t m_size = 0;
    size_t m_capacity = N;
};
