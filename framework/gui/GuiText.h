#pragma once

#include "framework/NDSIntRect.h"

#include <string>

// One text of a GUI element on the 1024 x 768 virtual screen: laid out in
// its clip rectangle (whose x and y are its origin) with an alignment and a
// scale, and printed through the text display in pixels of the current
// camera raster. Render is the one place the GUI elements print.
struct GuiText
{
    std::string text;
    NDSIntRect clip;
    int depth = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // The text display's alignment codes: left, and top.
    int horizontalAlign = 0;
    int verticalAlign = 3;
    // A font registered with the text display, or "" for the current one.
    std::string font;

    void SetPosition(int x, int y, int z)
    {
        clip.x = x;
        clip.y = y;
        depth = z;
    }
    // Nothing without a current camera; an unknown font leaves the current.
    void Render() const;
};
