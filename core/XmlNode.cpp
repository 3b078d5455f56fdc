/*
 * Keeps an element as views and table pointers, and makes real strings only when an accessor has
 * to return one. Lookups work on the views, so a search that fails makes no strings. Each change
 * made by hand first copies its text into the document this node owns, then updates the view or
 * table, and last discards the strings made from the old contents. A list that began in another
 * document is copied to the node's own when it grows, though its older views still point into the
 * first.
 */
#include "core/XmlNode.h"

#include "core/XmlDocument.h"

// Strings made from the views on demand. The flags tell a string not made yet from one that is
// really empty; for the attributes a null array does that.
struct XmlNode::Strings
{
    std::string tag;
    std::string text;
    std::unique_ptr<XmlAttribute[]> attributes;
    bool tagMade = false;
    bool textMade = false;
};

XmlNode::XmlNode() = default;

XmlNode::XmlNode(std::string_view tag)
{
    SetTag(tag);
}

XmlNode::XmlNode(InDocument, std::string_view tag) : m_tag(tag)
{
}

// Defined here, where Strings and XmlDocument are complete types, as deleting the two owned
// objects requires.
XmlNode::~XmlNode() = default;

// The document changes owner without moving in memory, so the copied views and table pointers stay
// valid.
XmlNode::XmlNode(XmlNode&& other) noexcept
    : m_tag(other.m_tag),
      m_textPieces(other.m_textPieces),
      m_attributes(other.m_attributes),
      m_children(other.m_children),
      m_textPieceCount(other.m_textPieceCount),
      m_attributeCount(other.m_attributeCount),
      m_childCount(other.m_childCount),
      m_strings(std::move(other.m_strings)),
      m_document(std::move(other.m_document))
{
    // The source no longer owns the storage, so it must not keep views into it. Its document
    // pointer is null after the move, so destroying it later does not free the tree.
    other.m_tag = {};
    other.m_textPieces = nullptr;
    other.m_attributes = nullptr;
    other.m_children = nullptr;
    other.m_textPieceCount = 0;
    other.m_attributeCount = 0;
    other.m_childCount = 0;
}

// Created on the first change by hand, so a parsed node below the root that is never changed needs
// no document of its own.
XmlDocument& XmlNode::OwnDocument()
{
    if (m_document == nullptr)
        m_document = std::make_unique<XmlDocument>();
    return *m_document;
}

void XmlNode::SetTag(std::string_view tag)
{
    // Earlier tags stay in the document until it goes, so frequent changes add up in memory.
    m_tag = OwnDocument().NewToken(tag);
    if (m_strings != nullptr)
        m_strings->tagMade = false;
}

void XmlNode::AppendText(std::string_view text)
{
    if (text.empty())
        return;
    m_textPieces = OwnDocument().AddTextPiece(m_textPieces, static_cast<size_t>(m_textPieceCount),
                                              OwnDocument().NewToken(text));
    ++m_textPieceCount;
    if (m_strings != nullptr)
    {
        // GetText appends to this string, so old contents would appear twice: "ab" followed by
        // "cd" would give "ababcd".
        m_strings->text.clear();
        m_strings->textMade = false;
    }
}

void XmlNode::AddAttribute(std::string_view name, std::string_view value)
{
    XmlDocument& document = OwnDocument();
    const std::string_view storedName = document.NewToken(name);
    const std::string_view storedValue = document.NewToken(value);
    // The list may have moved, so the returned start replaces the old one. The count passed is the
    // length before this attribute.
    m_attributes =
        document.AddAttribute(const_cast<XmlAttributeView*>(m_attributes), static_cast<size_t>(m_attributeCount),
                              storedName, storedValue);
    // The made array has the old length, so it has to go before GetAttributeAt is asked for the
    // new index.
    ++m_attributeCount;
    if (m_strings != nullptr)
        m_strings->attributes.reset();
}

void XmlNode::SetAttributeValue(int index, std::string_view value)
{
    if (index < 0 || index >= m_attributeCount)
        return;
    // The list is this node's own run in the document's storage; only the
    // view of the value changes, to text kept by the node's storage.
    const std::string_view storedValue = OwnDocument().NewToken(value);
    const_cast<XmlAttributeView*>(m_attributes)[index].value = storedValue;
    if (m_strings != nullptr)
        m_strings->attributes.reset();
}

// The child must not be null, because the searches read the tag of each child without a test.
XmlNode* XmlNode::AddChild(std::unique_ptr<XmlNode> child)
{
    XmlDocument& document = OwnDocument();
    XmlNode* adopted = document.Adopt(std::move(child));
    m_children = document.AddChild(m_children, static_cast<size_t>(m_childCount), adopted);
    ++m_childCount;
    return adopted;
}

// The const accessors write here, so threads that read the same node at once need a lock around
// them.
XmlNode::Strings& XmlNode::MadeStrings() const
{
    if (m_strings == nullptr)
        m_strings = std::make_unique<Strings>();
    return *m_strings;
}

const std::string& XmlNode::GetTag() const
{
    Strings& strings = MadeStrings();
    if (!strings.tagMade)
    {
        strings.tag.assign(m_tag);
        strings.tagMade = true;
    }
    return strings.tag;
}

const std::string& XmlNode::GetText() const
{
    Strings& strings = MadeStrings();
    if (!strings.textMade)
    {
        for (int i = 0; i < m_textPieceCount; ++i)
            strings.text.append(m_textPieces[i]);
        strings.textMade = true;
    }
    return strings.text;
}

// The index is not checked and must lie in 0 .. count - 1. The first call makes the strings of the
// whole list, so references to other attributes survive later calls.
const XmlAttribute& XmlNode::GetAttributeAt(int index) const
{
    Strings& strings = MadeStrings();
    if (strings.attributes == nullptr)
    {
        strings.attributes = std::make_unique<XmlAttribute[]>(static_cast<size_t>(m_attributeCount));
        for (int i = 0; i < m_attributeCount; ++i)
        {
            strings.attributes[i].name = m_attributes[i].name;
            strings.attributes[i].value = m_attributes[i].value;
        }
    }
    return strings.attributes[index];
}

int XmlNode::FindAttributeIndex(std::string_view name) const
{
    for (int i = 0; i < m_attributeCount; ++i)
    {
        if (m_attributes[i].name == name)
            return i;
    }
    return -1;
}

// The result points into the made strings and lasts until an attribute is added or changed, or the
// node goes.
const XmlAttribute* XmlNode::FindAttribute(const char* name) const
{
    const int index = FindAttributeIndex(name);
    return index >= 0 ? &GetAttributeAt(index) : nullptr;
}

bool XmlNode::HasAttribute(const char* name) const
{
    return FindAttributeIndex(name) >= 0;
}

const std::string& XmlNode::GetAttribute(const char* name) const
{
    // Static, so that the returned reference outlives the call.
    static const std::string kEmpty;
    const XmlAttribute* attribute = FindAttribute(name);
    return attribute != nullptr ? attribute->value : kEmpty;
}

std::string XmlNode::GetAttribute(const char* name, const std::string& defaultValue) const
{
    const int index = FindAttributeIndex(name);
    // Copies straight from the view and so leaves the made strings alone, unlike the overload that
    // returns a reference.
    return index >= 0 ? std::string(m_attributes[index].value) : defaultValue;
}

// Looks at direct children only and returns the first match in document order.
XmlNode* XmlNode::FindChild(const char* tag) const
{
    const std::string_view wanted(tag);
    for (int i = 0; i < m_childCount; ++i)
    {
        if (m_children[i]->m_tag == wanted)
            return m_children[i];
    }
    return nullptr;
}

XmlNode* XmlNode::FindChildByName(const char* tag, const char* name) const
{
    const std::string_view wantedTag(tag);
    const std::string_view wantedName(name);
    for (int i = 0; i < m_childCount; ++i)
    {
        const XmlNode* child = m_children[i];
        if (child->m_tag != wantedTag)
            continue;
        const int index = child->FindAttributeIndex("name");
        // A child without the attribute counts as having an empty name, so a search for an empty
        // name finds it.
        const std::string_view value = index >= 0 ? child->m_attributes[index].value : std::string_view();
        if (value == wantedName)
            return m_children[i];
    }
    return nullptr;
}
