#pragma once

#include <memory>
#include <string>
#include <string_view>

class XmlDocument;

struct XmlAttribute
{
    std::string name;
    std::string value;
};

// An attribute as parsed: views into the text that the tree's storage keeps.
struct XmlAttributeView
{
    std::string_view name;
    std::string_view value;
};

// One element of a parsed XML data file: its tag, its attributes and child
// elements in document order, and the character data directly inside it.
// All lookups compare exactly (letter case matters); attribute names need not
// be unique and lookups take the first.
//
// Nodes are built by XmlParser. The root that the parser hands out owns the
// storage of the whole tree, the file's text included; every other node lives
// as long as its root. A node keeps views into that text; the accessors that
// return strings make them on first use and keep them. Nodes can also be
// built by hand; what is added then is copied into the node's own storage.
class XmlNode
{
public:
    XmlNode();
    explicit XmlNode(std::string_view tag);
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    const std::string& GetTag() const;

    // Concatenated in document order, whitespace between children included.
    const std::string& GetText() const;

    const XmlAttribute* FindAttribute(const char* name) const;
    bool HasAttribute(const char* name) const;
    // The value, or a shared empty string when the attribute is absent.
    const std::string& GetAttribute(const char* name) const;
    std::string GetAttribute(const char* name, const std::string& defaultValue) const;
    int GetAttributeCount() const { return m_attributeCount; }
    const XmlAttribute& GetAttributeAt(int index) const;

    XmlNode* FindChild(const char* tag) const;
    bool HasChild(const char* tag) const { return FindChild(tag) != nullptr; }
    // The first child with the tag whose attribute "name" equals name.
    XmlNode* FindChildByName(const char* tag, const char* name) const;
    int GetChildCount() const { return m_childCount; }
    XmlNode* GetChild(int index) const { return m_children[index]; }

    // Building by hand. References that the string accessors returned for
    // what changes are no longer valid.
    void SetTag(std::string_view tag);
    void AppendText(std::string_view text);
    void AddAttribute(std::string_view name, std::string_view value);
    // Replaces the value of the attribute at index (0 .. count - 1); any
    // other index changes nothing.
    void SetAttributeValue(int index, std::string_view value);
    // Takes ownership and returns the child.
    XmlNode* AddChild(std::unique_ptr<XmlNode> child);

private:
    friend class XmlDocument;
    friend class XmlParser;

    struct Strings;

    // A node of a parsed document: the tag views the document's text.
    struct InDocument
    {
    };
    XmlNode(InDocument, std::string_view tag);
    // Takes over another node's contents (the parser moves the root out of
    // the document's storage so that the caller can own it).
    XmlNode(XmlNode&& other) noexcept;

    // The index of the first attribute with the name, or -1.
    int FindAttributeIndex(std::string_view name) const;
    Strings& MadeStrings() const;
    // The storage for what is added by hand: the document a root owns, or
    // one of the node's own.
    XmlDocument& OwnDocument();

    // Views into the document's text and tables in its storage.
    std::string_view m_tag;
    const std::string_view* m_textPieces = nullptr;
    const XmlAttributeView* m_attributes = nullptr;
    XmlNode* const* m_children = nullptr;
    int m_textPieceCount = 0;
    int m_attributeCount = 0;
    int m_childCount = 0;
    // What the string accessors have made so far.
    mutable std::unique_ptr<Strings> m_strings;
    // Set on a root (the storage of the text and of every node and table
    // below it) and on a node built or extended by hand.
    std::unique_ptr<XmlDocument> m_document;
};
