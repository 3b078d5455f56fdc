/*
 * Reads a rectangle and, on each render, sets it in pixels as the viewport of the shared text
 * display, whatever the item's visible flag says.
 */
#include "levelgame/menu/MenuTextArea.h"

#include "graphics/TextDisplay.h"
#include "levelgame/menu/Menu.h"

PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuTextArea)

void* MenuTextArea::HandleMessage(int /*messageId*/, void* /*data*/)
{
    return nullptr;
}

void MenuTextArea::Update(float seconds)
{
    MenuItem::Update(seconds);
    UpdateFade(seconds);
}

void MenuTextArea::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    ReadFloatPair(element, "position", m_rect.x, m_rect.y);
    ReadFloatPair(element, "size", m_rect.width, m_rect.height);
}

void MenuTextArea::Render()
{
    if (m_menu == nullptr)
        return;
    // Scaled in a copy, because m_rect must stay in virtual-screen units for the next frame.
    Rect box = m_rect;
    m_menu->ScaleRect(box);
    TextDisplay::Instance()->SetViewport(box);
}
