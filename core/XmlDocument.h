#pragma once

#include "core/XmlNode.h"

#include <cstddef>
#include <forward_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The storage of one parsed tree: the file's text, which the nodes view, and
// the nodes, attribute lists, text pieces and child tables, carved from a few
// large blocks that live as long as the tree's root. A file of thousands of
// elements costs a handful of allocations rather than several per element.
class XmlDocument
{
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Room for the text that views point into, size bytes; the text lives
    // as long as the document.
    char* NewText(size_t size);
    // Storage for a token that is not a run of the text.
    std::string& NewToken(std::string_view start);

    XmlNode* NewNode(std::string_view tag);
    // Adds an attribute to the list that begins at first (null for a new
    // list, which then begins at the result); count is the list's length so
    // far. The list stays contiguous: it moves when its block is full.
    XmlAttributeView* AddAttribute(XmlAttributeView* first, size_t count, std::string_view name,
                                   std::string_view value)
    {
        XmlAttributeView* next = m_attributes.NextInLastBlock();
        if (next == nullptr || (count > 0 && first + count != next))
            return AddAttributeToNewRun(first, count, name, value);
        next->name = name;
        next->value = value;
        m_attributes.Commit(1);
        return count == 0 ? next : first;
    }
    // Adds to a list of text pieces or children (null and 0 for a new one);
    // returns where the list now begins.
    const std::string_view* AddTextPiece(const std::string_view* first, size_t count, std::string_view piece);
    XmlNode* const* AddChild(XmlNode* const* first, size_t count, XmlNode* child);
    // Keeps a node built by hand for as long as the document lives.
    XmlNode* Adopt(std::unique_ptr<XmlNode> node);

    // Copies in order; empty input gives no table.
    const std::string_view* NewTextPieces(std::span<const std::string_view> pieces);
    XmlNode* const* NewChildTable(std::span<XmlNode* const> children);

private:
    XmlAttributeView* AddAttributeToNewRun(XmlAttributeView* first, size_t count, std::string_view name,
                                           std::string_view value);

    // Objects of one type in blocks; each block's objects are destroyed in
    // order with the pool.
    template <class T>
    class Pool
    {
    public:
        Pool() = default;
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;
        ~Pool();
        // Room for one object, counted as made: the caller constructs it
        // there at once.
        void* Allocate();
        // Copies of the items side by side; the first, or null when empty.
        T* Append(std::span<const T> items);
        // Adds item after the run of count items at first (or starts a
        // run), copying the run to fresh room unless it ends the last block
        // and there is room; returns where the run now begins.
        T* Extend(T* first, size_t count, const T& item);
        // The free slot after the last block's objects, or null when full;
        // Commit counts slots filled there.
        T* NextInLastBlock()
        {
            if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().capacity)
                return nullptr;
            return m_blocks.back().items + m_blocks.back().used;
        }
        void Commit(size_t count) { m_blocks.back().used += count; }

    private:
        // Makes room for count objects side by side in the last block.
        void Reserve(size_t count);

        struct Block
        {
            T* items = nullptr;
            size_t used = 0;
            size_t capacity = 0;
        };
        std::vector<Block> m_blocks;
        size_t m_nextCapacity = kFirstBlock;
    };

    static constexpr size_t kFirstBlock = 64;
    static constexpr size_t kLargestBlock = 8192;

    std::unique_ptr<char[]> m_text;
    std::forward_list<std::string> m_tokens;
    std::vector<std::unique_ptr<XmlNode>> m_adopted;
    Pool<XmlNode*> m_childTables;
    Pool<std::string_view> m_textPieces;
    Pool<XmlAttributeView> m_attributes;
    Pool<XmlNode> m_nodes;
};
