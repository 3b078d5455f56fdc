/*
 * Loads a label and rebuilds its markup from the current flags whenever it is drawn. Render passes
 * the result of ComposeText to MenuText::Print and keeps the returned rectangle, so the bounds
 * stay at the last drawn place while the label is hidden.
 */
#include "levelgame/menu/MenuStaticText.h"

#include "core/XmlNode.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuText.h"

PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuStaticText)

void* MenuStaticText::HandleMessage(int /*messageId*/, void* /*data*/)
{
    return nullptr;
}

void MenuStaticText::Update(float seconds)
{
    MenuItem::Update(seconds);
    UpdateFade(seconds);
}

void MenuStaticText::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    if (element == nullptr)
        return;
    ReadFloatPair(element, "minArea", m_minArea[0], m_minArea[1]);
    m_text = element->GetAttribute("text");
    // An "alter" that is present but empty still counts. The fallback loses its colour tags so
    // that the white wrapped around it shows.
    if (const XmlAttribute* alter = element->FindAttribute("alter"))
        m_alternativeText = alter->value;
    else
        m_alternativeText = MenuText::SwitchColoursOff(m_text);
    m_noGlow = element->GetAttribute("noglow") == "true";
    ReadFloatPair(element, "position", m_position[0], m_position[1]);
    MenuText::ReadHAlign(element, m_hasAlignment, m_alignment);
}

std::string MenuStaticText::ComposeText() const
{
    // m_menu must be set by now; Render checks it before calling.
    constexpr int kOpaque = 255;
    std::string text;
    if (m_highlight)
        text = MenuText::Wrap(m_menu->ExpandText(m_alternativeText), 255, 255, 255,
                              m_noGlow ? kOpaque : MenuText::PulseAlpha());
    else
        text = m_menu->ExpandText(m_text);
    if (m_glow)
        text = MenuText::Pulsing(text);
    // Inner tags would beat an outer colour, so tagged text has them switched off before it turns
    // dark. A glowing label already carries the pulse's tag and takes that branch too.
    if (!m_enabled && !m_highlight)
    {
        if (text.find("<color") != std::string::npos)
            text = MenuText::Wrap(MenuText::SwitchColoursOff(text), 101, 38, 0);
        else
            text = MenuText::Wrap(text, 128, 128, 128, 128);
    }
    return text;
}

void MenuStaticText::Render()
{
    if (!m_visible || m_menu == nullptr)
        return;
    m_bounds = MenuText::Print(*m_menu, ComposeText(), m_position[0] + GetFadeOffset(), m_position[1], m_hasAlignment,
                               m_alignment, m_minArea[0], m_minArea[1]);
}
