/*
 * Reads a map's scenery pieces from XML and decides whether a piece is drawn again over the avatar
 * and the pet, and how deep. LoadList builds the entries through Read; GetOverlayDepth then joins
 * the box, bottom-edge and screen tests into one depth or -1. The box and bottom tests work in map
 * pixels, the screen test in scrolled ones. An entry holds a bare texture pointer and has no
 * destructor, so dropping a list releases nothing: UnloadTextures does that.
 */
#include "states/base/SpriteListEntry.h"

#include "core/Debug.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "framework/gui/GraphicsManager.h"
#include "graphics/TextureManager.h"
#include "states/base/SceneXml.h"

#include <algorithm>
#include <climits>

namespace
{

// The part of a character's picture that scenery can cover, around the
// point it stands on.
struct CharacterBox
{
    // Offsets from the character's point, y growing downwards: a pet at (100, 200) fills x 70..130
    // and y 130..210.
    int left, right, top, bottom;
};
constexpr CharacterBox kPetBox{-30, 30, -70, 10};
constexpr CharacterBox kAvatarBox{-32, 32, -170, 4};

int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool Overlaps(const SpriteListEntry& entry, const CharacterBox& box, int x, int y)
{
    // 64-bit sums: the values come from a file.
    const long long left = static_cast<long long>(entry.xpos) + entry.clipx;
    const long long top = static_cast<long long>(entry.ypos) + entry.clipy;
    // Strict comparisons, so boxes that only touch do not overlap: for a pet at x 100, a clip
    // rectangle starting at x 130 misses and one starting at 129 can hit.
    return left < x + box.right && left + entry.clipw > x + box.left && top < y + box.bottom &&
           top + entry.cliph > y + box.top;
}
}

bool SpriteListEntry::IsOnScreen(int x, int y) const
{
    // The edges still count as on screen: x = 1024 passes, and so does x + width = 0.
    return !(static_cast<long long>(x) + width < 0 || static_cast<long long>(y) + height < 0 ||
             x > GraphicsManager::kScreenWidth || y > GraphicsManager::kScreenHeight);
}

bool SpriteListEntry::HidesPet(int x, int y) const
{
    return Overlaps(*this, kPetBox, x, y);
}

bool SpriteListEntry::HidesAvatar(int x, int y) const
{
    return Overlaps(*this, kAvatarBox, x, y);
}

bool SpriteListEntry::ReachesBelow(int y) const
{
    return static_cast<long long>(ypos) + clipy + cliph >= y;
}

int SpriteListEntry::GetOverlayDepth(int scrollX, int scrollY, const Characters& characters) const
{
    const bool hidesPet = HidesPet(characters.petX, characters.petY);
    const bool hidesAvatar = HidesAvatar(characters.avatarX, characters.avatarY);
    const bool beforePet = hidesPet && ReachesBelow(characters.petY);
    const bool beforeAvatar = hidesAvatar && ReachesBelow(characters.avatarY);
    // Subtracted in 64 bits and then clamped, because the difference of two ints may not fit an
    // int.
    const int x = ClampToInt(static_cast<long long>(xpos) - scrollX);
    const int y = ClampToInt(static_cast<long long>(ypos) - scrollY);
    if (!IsOnScreen(x, y) || (!beforePet && !beforeAvatar))
        return -1;
    // The piece overlaps both characters but reaches the standing point of only one. With its
    // bottom at 100, a pet at y 90 and an avatar at y 120, it is before the pet alone and takes
    // the lesser of their depths.
    if (hidesPet && hidesAvatar && beforePet != beforeAvatar)
        return std::min(characters.avatarDepth, characters.petDepth);
    return kBaseDepth;
}

SpriteListEntry SpriteListEntry::Read(const XmlNode& node, const std::string& textureFolder)
{
    SpriteListEntry entry;
    entry.width = SceneXml::ReadInt(node, "width");
    entry.height = SceneXml::ReadInt(node, "height");
    entry.xpos = SceneXml::ReadInt(node, "xpos");
    entry.ypos = SceneXml::ReadInt(node, "ypos");
    entry.anchorx = SceneXml::ReadInt(node, "anchorx");
    entry.anchory = SceneXml::ReadInt(node, "anchory");
    entry.clipx = SceneXml::ReadInt(node, "clipx");
    entry.clipy = SceneXml::ReadInt(node, "clipy");
    // Width and height have to be read before this: without a clip size the whole picture's size
    // is used.
    entry.clipw = SceneXml::ReadInt(node, "clipw", entry.width);
    entry.cliph = SceneXml::ReadInt(node, "cliph", entry.height);
    const std::string& file = node.GetAttribute("texture");
    if (!file.empty())
        entry.texture = TextureManager::Instance()->GetTexture((textureFolder + file).c_str(), nullptr, false);
    return entry;
}

std::vector<SpriteListEntry> SpriteListEntry::LoadList(const char* xmlPath, const char* textureFolder)
{
    std::vector<SpriteListEntry> entries;
    XmlParser parser;
    std::unique_ptr<XmlNode> root = parser.Open(xmlPath);
    const XmlNode* list = root != nullptr ? root->FindChild("SpriteList") : nullptr;
    if (list == nullptr)
    {
        DebugError("SpriteListEntry::LoadList: %s cannot be read or holds no \"SpriteList\"\n", xmlPath);
        return entries;
    }
    int count = list->GetChildCount();
    if (count > kMaxEntries)
    {
        DebugError("SpriteListEntry::LoadList: %s lists %d entries, only the first %d are read\n", xmlPath, count,
                   kMaxEntries);
        count = kMaxEntries;
    }
    // A std::string must not be built from a null pointer.
    const std::string folder = textureFolder != nullptr ? textureFolder : "";
    entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        entries.push_back(Read(*list->GetChild(i), folder));
    return entries;
}

void SpriteListEntry::UnloadTextures(std::vector<SpriteListEntry>& entries)
{
    for (SpriteListEntry& entry : entries)
    {
        if (entry.texture != nullptr)
            entry.texture->Unload();
        // Cleared so that a second call does not unload the picture again.
        entry.texture = nullptr;
    }
}
