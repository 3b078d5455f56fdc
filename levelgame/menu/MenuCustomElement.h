#pragma once

#include "levelgame/menu/MenuItem.h"

// An invisible rectangle ("CustomElement") that turns the five input
// messages into its "OnSelect", "OnUp", "OnDown", "OnLeft" and "OnRight"
// scripts, in any fade state and whether selected or not.
class MenuCustomElement : public MenuItem
{
public:
    MenuCustomElement() = default;

    void* HandleMessage(int messageId, void* data) override;
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    Rect GetBounds() const override { return m_bounds; }

    const Rect& GetRect() const { return m_rect; }

private:
    Rect m_rect{0.0f, 0.0f, 800.0f, 600.0f};
    // The rectangle where it is drawn this frame: x carries the fade offset.
    Rect m_bounds{0.0f, 0.0f, 800.0f, 600.0f};
};
