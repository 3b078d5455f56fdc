#pragma once

#include "levelgame/menu/MenuItem.h"

// Moves the images drawn after it ("Origin"), until the next origin: the
// screen puts its drawing offset back to (0, 0) before every render.
class MenuOrigin : public MenuItem
{
public:
    MenuOrigin() = default;

    void* HandleMessage(int, void*) override { return nullptr; }
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    void Render() override;
    Rect GetBounds() const override { return Rect(); }

    float GetX() const { return m_offset[0]; }
    float GetY() const { return m_offset[1]; }

private:
    float m_offset[2] = {0.0f, 0.0f};
};
