#pragma once

#include "platform/gui/GuiControls.h"

// How the resizable developer windows follow a new size: the list grows by
// the change, the buttons below it move with the bottom edge.
struct SizeChange
{
    int dx = 0;
    int dy = 0;
};

// The change from the last size (a height below 50 counts as 100, as a
// window rolled up to its title bar); the new size becomes the last.
SizeChange TakeSizeChange(int width, int height, int& lastWidth, int& lastHeight);
void GrowControl(platform::gui::Control& control, int dx, int dy);
void MoveControl(platform::gui::Control& control, int dx, int dy);
