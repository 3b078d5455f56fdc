#pragma once

// Anything on the 1024 x 768 virtual screen that the stylus can touch.
class GuiElement
{
public:
    virtual ~GuiElement() = default;
    // The virtual point lies on the element.
    virtual bool HitTest(int x, int y) = 0;
    virtual bool IsEnabled() = 0;
};
