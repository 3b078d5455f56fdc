#include "devtools/WindowLayout.h"

namespace
{
constexpr int kMinimumHeight = 50;
constexpr int kRolledUpHeight = 100;
}

SizeChange TakeSizeChange(int width, int height, int& lastWidth, int& lastHeight)
{
    if (height < kMinimumHeight)
        height = kRolledUpHeight;
    const SizeChange change{width - lastWidth, height - lastHeight};
    lastWidth = width;
    lastHeight = height;
    return change;
}

void GrowControl(platform::gui::Control& control, int dx, int dy)
{
    platform::gui::Rect rect = control.GetRect();
    rect.right += dx;
    rect.bottom += dy;
    control.Move(rect);
}

void MoveControl(platform::gui::Control& control, int dx, int dy)
{
    platform::gui::Rect rect = control.GetRect();
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
    control.Move(rect);
}
