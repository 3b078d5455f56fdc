#pragma once

#include "framework/NDSIntRect.h"

#include <memory>
#include <string>

class XmlNode;

// The layout file of a HUD panel ("<PP>\HUD\<Panel>.xml"): placements listed
// by order under an element of the root, each by its attributes "x", "y" and
// "z" (decimal, absent = 0), and constants by name. The panels keep their
// defaults for whatever the file does not give, and every gap is logged with
// the file's name, so a panel drawn in the corner says why.
class HudLayout
{
public:
    // Far beyond any screen: a panel adds screen sizes, offsets and its base
    // depth to what it reads, and that arithmetic must stay inside int.
    static constexpr int kMaxValue = 100000;

    // Reads the file; one that cannot be read is logged.
    explicit HudLayout(const char* path);
    ~HudLayout();
    HudLayout(const HudLayout&) = delete;
    HudLayout& operator=(const HudLayout&) = delete;

    bool IsLoaded() const { return m_root != nullptr; }
    const char* GetPath() const { return m_path.c_str(); }

    // The root's child of that tag; null (logged when the file was read)
    // when it has none.
    const XmlNode* Find(const char* tag) const;
    // The list's child of that tag; null (logged) when missing.
    const XmlNode* FindIn(const XmlNode* list, const char* tag) const;

    // Placements 0..count-1 from the first children of the list, whatever
    // their tags; placements without an element keep their values and are
    // logged, children beyond count are ignored. Answers how many were read.
    int ReadPlacements(const XmlNode* list, NDSPoint3* out, int count) const;
    // The same from the root's child of that tag.
    int ReadPlacements(const char* listTag, NDSPoint3* out, int count) const;

    // "x", "y", "z" of one element.
    static NDSPoint3 ReadPoint(const XmlNode& node);
    // A decimal attribute: the number its text starts with, 0 for none or
    // when absent; one beyond +-kMaxValue is cut to it (logged).
    static int ReadInt(const XmlNode& node, const char* attribute);

private:
    std::string m_path;
    std::unique_ptr<XmlNode> m_root;
};
