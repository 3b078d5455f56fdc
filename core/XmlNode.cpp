#include "core/XmlNode.h"

const XmlAttribute* XmlNode::FindAttribute(const char* name) const
{
    for (const XmlAttribute& attribute : m_attributes)
    {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

const std::string& XmlNode::GetAttribute(const char* name) const
{
    static const std::string kEmpty;
    const XmlAttribute* attribute = FindAttribute(name);
    return attribute != nullptr ? attribute->value : kEmpty;
}

std::string XmlNode::GetAttribute(const char* name, const std::string& defaultValue) const
{
    const XmlAttribute* attribute = FindAttribute(name);
    return attribute != nullptr ? attribute->value : defaultValue;
}

void XmlNode::AddAttribute(std::string name, std::string value)
{
    m_attributes.push_back(XmlAttribute{std::move(name), std::move(value)});
}

XmlNode* XmlNode::FindChild(const char* tag) const
{
    for (const auto& child : m_children)
    {
        if (child->m_tag == tag)
            return child.get();
    }
    return nullptr;
}

XmlNode* XmlNode::FindChildByName(const char* tag, const char* name) const
{
    for (const auto& child : m_children)
    {
        if (child->m_tag == tag && child->GetAttribute("name") == name)
            return child.get();
    }
    return nullptr;
}

XmlNode* XmlNode::AddChild(std::unique_ptr<XmlNode> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}
