#pragma once

#include <memory>
#include <string>
#include <vector>

struct XmlAttribute
{
    std::string name;
    std::string value;
};

// One element of a parsed XML data file: its tag, its attributes and child
// elements in document order, and the character data directly inside it.
// All lookups compare exactly (letter case matters); attribute names need not
// be unique and lookups take the first.
class XmlNode
{
public:
    XmlNode() = default;
    explicit XmlNode(std::string tag) : m_tag(std::move(tag)) {}
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    const std::string& GetTag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }

    // Concatenated in document order, whitespace between children included.
    const std::string& GetText() const { return m_text; }
    void AppendText(const std::string& text) { m_text += text; }

    const XmlAttribute* FindAttribute(const char* name) const;
    bool HasAttribute(const char* name) const { return FindAttribute(name) != nullptr; }
    // The value, or a shared empty string when the attribute is absent.
    const std::string& GetAttribute(const char* name) const;
    std::string GetAttribute(const char* name, const std::string& defaultValue) const;
    int GetAttributeCount() const { return static_cast<int>(m_attributes.size()); }
    const XmlAttribute& GetAttributeAt(int index) const { return m_attributes[index]; }
    void AddAttribute(std::string name, std::string value);

    XmlNode* FindChild(const char* tag) const;
    bool HasChild(const char* tag) const { return FindChild(tag) != nullptr; }
    // The first child with the tag whose attribute "name" equals name.
    XmlNode* FindChildByName(const char* tag, const char* name) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    XmlNode* GetChild(int index) const { return m_children[index].get(); }
    // Takes ownership and returns the child.
    XmlNode* AddChild(std::unique_ptr<XmlNode> child);

private:
    std::string m_tag;
    std::vector<std::unique_ptr<XmlNode>> m_children;
    std::vector<XmlAttribute> m_attributes;
    std::string m_text;
};
