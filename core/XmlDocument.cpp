/*
 * Hands out storage for a tree's nodes and lists from pools of growing blocks, and keeps text and
 * adopted nodes beside them. Blocks are never resized or freed before the document goes, so
 * pointers into them stay valid. Lists grow through Extend, which may move them, so a caller must
 * keep the returned start and its own count.
 */
#include "core/XmlDocument.h"

#include <algorithm>
#include <new>
#include <type_traits>

template <class T>
XmlDocument::Pool<T>::~Pool()
{
    for (Block& block : m_blocks)
    {
        // Only the used slots hold objects; the rest of the block is raw memory.
        std::destroy_n(block.items, block.used);
        std::allocator<T>().deallocate(block.items, block.capacity);
    }
}

template <class T>
void XmlDocument::Pool<T>::Reserve(size_t count)
{
    // Only the last block is looked at, so free slots in earlier blocks are given up.
    if (!m_blocks.empty() && m_blocks.back().capacity - m_blocks.back().used >= count)
        return;
    Block block;
    // Blocks grow 64, 128, 256 and so on up to 8192. A larger request gets a block of its own
    // size: 200 slots from a new pool make a block of 200, and the next one is at least 128.
    block.capacity = std::max(count, m_nextCapacity);
    block.items = std::allocator<T>().allocate(block.capacity);
    m_blocks.push_back(block);
    m_nextCapacity = std::min(m_nextCapacity * 2, kLargestBlock);
}

template <class T>
void* XmlDocument::Pool<T>::Allocate()
{
    Reserve(1);
    Block& block = m_blocks.back();
    return block.items + block.used++;
}

template <class T>
T* XmlDocument::Pool<T>::Append(std::span<const T> items)
{
    if (items.empty())
        return nullptr;
    Reserve(items.size());
    Block& block = m_blocks.back();
    T* first = block.items + block.used;
    std::uninitialized_copy(items.begin(), items.end(), first);
    block.used += items.size();
    return first;
}

template <class T>
T* XmlDocument::Pool<T>::Extend(T* first, size_t count, const T& item)
{
    // The old copy of a moved run still counts as used and is destroyed with its block, so an
    // element must not own anything.
    static_assert(std::is_trivially_copyable_v<T>, "runs move by copying");
    const Block* last = m_blocks.empty() ? nullptr : &m_blocks.back();
    // A new run has count 0 and takes the branch below, where nothing is copied and it starts at
    // the first free slot.
    const bool runEndsLastBlock = count > 0 && last != nullptr && first + count == last->items + last->used;
    if (!runEndsLastBlock || last->used == last->capacity)
    {
        // The run moves to fresh room; its old place stays unused.
        Reserve(count + 1);
        Block& block = m_blocks.back();
        T* moved = block.items + block.used;
        std::uninitialized_copy_n(first, count, moved);
        block.used += count;
        first = moved;
    }
    Block& block = m_blocks.back();
    ::new (static_cast<void*>(block.items + block.used)) T(item);
    ++block.used;
    return first;
}

XmlDocument::XmlDocument() = default;

// Defined here because destroying the pools needs the body of ~Pool, which other sources do not
// see.
XmlDocument::~XmlDocument() = default;

char* XmlDocument::NewText(size_t size)
{
    // There is one buffer per document: a second call frees the first and leaves the views into it
    // dangling. The bytes start uninitialised.
    m_text = std::make_unique_for_overwrite<char[]>(size);
    return m_text.get();
}

std::string& XmlDocument::NewToken(std::string_view start)
{
    // List elements never move, so views of a token stay valid as more are added, even for short
    // strings stored inside the string object.
    return m_tokens.emplace_front(start);
}

XmlNode* XmlDocument::NewNode(std::string_view tag)
{
    // The slot already counts as used, so the constructor must not throw; this one only stores the
    // view of the tag.
    return ::new (m_nodes.Allocate()) XmlNode(XmlNode::InDocument{}, tag);
}

const std::string_view* XmlDocument::AddTextPiece(const std::string_view* first, size_t count,
                                                  std::string_view piece)
{
    return m_textPieces.Extend(const_cast<std::string_view*>(first), count, piece);
}

XmlNode* const* XmlDocument::AddChild(XmlNode* const* first, size_t count, XmlNode* child)
{
    return m_childTables.Extend(const_cast<XmlNode**>(first), count, child);
}

XmlNode* XmlDocument::Adopt(std::unique_ptr<XmlNode> node)
{
    // The vector may move its pointers as it grows, but the nodes themselves stay in place.
    m_adopted.push_back(std::move(node));
    return m_adopted.back().get();
}

XmlAttributeView* XmlDocument::AddAttributeToNewRun(XmlAttributeView* first, size_t count, std::string_view name,
                                                    std::string_view value)
{
    return m_attributes.Extend(first, count, XmlAttributeView{name, value});
}

const std::string_view* XmlDocument::NewTextPieces(std::span<const std::string_view> pieces)
{
    return m_textPieces.Append(pieces);
}

XmlNode* const* XmlDocument::NewChildTable(std::span<XmlNode* const> children)
{
    return m_childTables.Append(children);
}
