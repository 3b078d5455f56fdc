/*
 * Loads an XML tree once and answers questions about it: Find and FindIn walk down by tag, and
 * ReadPlacements turns an element's children into points through ReadPoint and ReadInt. Gaps are
 * logged and passed on as null or as a short count, so calls can be chained without checks between
 * them. The nodes handed out belong to the tree and last as long as the layout.
 */
#include "framework/gui/HudLayout.h"

#include "core/Debug.h"
#include "core/XmlParser.h"

#include <cstdlib>

HudLayout::HudLayout(const char* path) : m_path(path != nullptr ? path : "")
{
    XmlParser parser;
    // The tree moves into m_root and outlives the local parser.
    m_root = parser.Open(m_path.c_str());
    if (m_root == nullptr)
        DebugError("HUD layout %s cannot be read: the panel keeps its default places\n", m_path.c_str());
}

HudLayout::~HudLayout() = default;

const XmlNode* HudLayout::Find(const char* tag) const
{
    if (m_root == nullptr)
        return nullptr;
    const XmlNode* node = m_root->FindChild(tag);
    if (node == nullptr)
        DebugError("HUD layout %s has no \"%s\"\n", m_path.c_str(), tag);
    return node;
}

const XmlNode* HudLayout::FindIn(const XmlNode* list, const char* tag) const
{
    // A null list passes through quietly, so that FindIn on the result of a failed Find logs the
    // gap once.
    if (list == nullptr)
        return nullptr;
    const XmlNode* node = list->FindChild(tag);
    if (node == nullptr)
        DebugError("HUD layout %s: \"%s\" has no \"%s\"\n", m_path.c_str(), list->GetTag().c_str(), tag);
    return node;
}

int HudLayout::ReadPlacements(const XmlNode* list, NDSPoint3* out, int count) const
{
    if (list == nullptr || count <= 0)
        return 0;
    // With count 5 and three children, out[0] to out[2] are written, out[3] and out[4] keep the
    // caller's defaults and 3 is returned.
    const int read = list->GetChildCount() < count ? list->GetChildCount() : count;
    for (int i = 0; i < read; ++i)
        out[i] = ReadPoint(*list->GetChild(i));
    if (read < count)
        DebugError("HUD layout %s: \"%s\" gives %d of %d places\n", m_path.c_str(), list->GetTag().c_str(), read,
                   count);
    return read;
}

int HudLayout::ReadPlacements(const char* listTag, NDSPoint3* out, int count) const
{
    return ReadPlacements(Find(listTag), out, count);
}

NDSPoint3 HudLayout::ReadPoint(const XmlNode& node)
{
    return NDSPoint3{ReadInt(node, "x"), ReadInt(node, "y"), ReadInt(node, "z")};
}

int HudLayout::ReadInt(const XmlNode& node, const char* attribute)
{
    const std::string text = node.GetAttribute(attribute, "0");
    // strtoll saturates where atoi's result would be undefined.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // "12px" reads as 12, "abc" as 0, and "250000" is cut to 100000.
    if (value >= -kMaxValue && value <= kMaxValue)
        return static_cast<int>(value);
    const int cut = value < 0 ? -kMaxValue : kMaxValue;
    DebugError("HUD layout: \"%s\" of \"%s\" is %s, beyond any screen; %d is used\n", attribute,
               node.GetTag().c_str(), text.c_str(), cut);
    return cut;
}
