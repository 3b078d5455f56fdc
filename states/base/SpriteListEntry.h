#pragma once

#include <string>
#include <vector>

class Texture;
class XmlNode;

// One piece of scenery of a top-down map that is drawn again over the avatar
// and the pet where they walk behind it. The clip rectangle (xpos + clipx,
// ypos + clipy, clipw, cliph) is the part that can stand in front of a
// character; the anchor is kept as the file gives it and not used in drawing.
struct SpriteListEntry
{
    // Far beyond any map of the game; a longer list is cut (logged).
    static constexpr int kMaxEntries = 4096;
    static constexpr int kBaseDepth = 101;

    // Where the two characters stand (map pixels) and how deep they draw.
    struct Characters
    {
        int avatarX = 0;
        int avatarY = 0;
        int petX = 0;
        int petY = 0;
        int avatarDepth = 0;
        int petDepth = 0;
    };

    int width = 0;
    int height = 0;
    int xpos = 0;
    int ypos = 0;
    int anchorx = 0;
    int anchory = 0;
    Texture* texture = nullptr;
    int clipx = 0;
    int clipy = 0;
    int clipw = 0;
    int cliph = 0;

    // False when the picture at (x, y) lies wholly off the 1024 x 768 screen.
    bool IsOnScreen(int x, int y) const;
    // The clip rectangle overlaps the box of a character standing at (x, y).
    bool HidesPet(int x, int y) const;
    bool HidesAvatar(int x, int y) const;
    // The clip rectangle's bottom is at or below y.
    bool ReachesBelow(int y) const;
    // The depth to draw the entry at for that scroll position, or -1 when it
    // is off the screen or stands in front of neither character.
    int GetOverlayDepth(int scrollX, int scrollY, const Characters& characters) const;

    // The entries of the file's "SpriteList", each texture loaded from
    // textureFolder + its "texture" attribute. A file that cannot be read
    // gives none (logged).
    static std::vector<SpriteListEntry> LoadList(const char* xmlPath, const char* textureFolder);
    static SpriteListEntry Read(const XmlNode& node, const std::string& textureFolder);
    // Gives each entry's picture back.
    static void UnloadTextures(std::vector<SpriteListEntry>& entries);
};
