/*
 * Loads a selectable line, composes its markup from the selected and enabled flags at draw time,
 * and answers menu messages. Input goes on to the Menu, which moves the selection or gives
 * feedback, while the base class runs the select script from the XML element.
 */
#include "levelgame/menu/MenuTextButton.h"

#include "core/Debug.h"
#include "core/MessageServer.h"
#include "core/XmlNode.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuText.h"

PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuTextButton)

void* MenuTextButton::HandleMessage(int messageId, void* /*data*/)
{
    if (m_fadeState != kMenuFadeStill || !m_selected || m_menu == nullptr)
        return nullptr;
    MessageServer* server = MessageServer::Instance();
    if (messageId == server->GetMessageId("menu select"))
    {
        DebugPrintf("Text Button selected.\n");
        // The script may switch screens; the screen itself lives until its
        // owner's next update.
        Menu* menu = m_menu;
        RunHandler("OnSelect");
        menu->Feedback("select");
    }
    else if (messageId == server->GetMessageId("menu up"))
        m_menu->SelectPrevious();
    else if (messageId == server->GetMessageId("menu down"))
        m_menu->SelectNext();
    return nullptr;
}

void MenuTextButton::Update(float seconds)
{
    MenuItem::Update(seconds);
    UpdateFade(seconds);
}

void MenuTextButton::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    if (element == nullptr)
        return;
    if (const XmlAttribute* text = element->FindAttribute("text"))
    {
        // A text of "Play" is kept as "<color 205 77 0>Play</color>", while the selected text
        // stays bare because ComposeText gives it the pulse. A "selectedText" of its own replaces
        // it below.
        m_text = MenuText::Wrap(text->value, kTextRed, kTextGreen, kTextBlue);
        m_selectedText = text->value;
    }
    if (const XmlAttribute* selected = element->FindAttribute("selectedText"))
        m_selectedText = selected->value;
    ReadFloatPair(element, "position", m_position[0], m_position[1]);
    MenuText::ReadHAlign(element, m_hasAlignment, m_alignment);
    // RunHandler looks the script up in the element by itself; this copy is for GetSelectScript.
    m_selectScript = element->GetAttribute("OnSelect");
}

std::string MenuTextButton::ComposeText() const
{
    std::string text = m_selected ? MenuText::Pulsing(m_menu->ExpandText(m_selectedText)) : m_menu->ExpandText(m_text);
    // Applied last, so a disabled button is dark even while selected: the pulse's tags are
    // switched off as well.
    if (!m_enabled)
        text = MenuText::Wrap(MenuText::SwitchColoursOff(text), 101, 38, 0);
    return text;
}

void MenuTextButton::Render()
{
    if (!m_visible || m_menu == nullptr)
        return;
    m_bounds = MenuText::Print(*m_menu, ComposeText(), m_position[0] + GetFadeOffset(), m_position[1], m_hasAlignment,
                               m_alignment);
}
