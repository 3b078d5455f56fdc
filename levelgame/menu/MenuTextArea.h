#pragma once

#include "levelgame/menu/MenuItem.h"

// An invisible rectangle ("TextArea") that becomes the text display's text
// box for the items drawn after it in the same frame. It neither fades nor
// hides.
class MenuTextArea : public MenuItem
{
public:
    MenuTextArea() = default;

    void* HandleMessage(int messageId, void* data) override;
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    void Render() override;
    Rect GetBounds() const override { return m_rect; }

private:
    Rect m_rect{0.0f, 0.0f, 800.0f, 600.0f};
};
