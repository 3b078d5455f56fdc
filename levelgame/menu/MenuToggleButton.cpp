/*
 * Steps one named integer up and down from menu messages and draws the button's text and arrows.
 * The button keeps only the value's name: Value looks it up on each use, and Validate brings it
 * back in range after loading and on every update. HandleMessage picks the keys' meaning and
 * checks the limits, then Step changes the value, runs "OnChange" and gives feedback.
 */
#include "levelgame/menu/MenuToggleButton.h"

#include "core/MessageServer.h"
#include "core/XmlNode.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuText.h"
#include "levelgame/menu/MenuValue.h"

#include <utility>

PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuToggleButton)

void MenuToggleButton::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    if (element != nullptr)
    {
        MenuValue::ReadFace(*element, "MenuToggleButton", m_face);
        m_step = MenuValue::ReadInt(*element, "valueStep", 1);
        m_wrap = MenuValue::ReadSwitch(*element, "wrap");
        m_lockSelector = MenuValue::ReadTrue(*element, "lockSelector");
        m_invertDirection = MenuValue::ReadTrue(*element, "invertDirection");
        m_tiltControls = MenuValue::ReadTrue(*element, "tiltControls");
        m_noSound = MenuValue::ReadTrue(*element, "noSound");
        m_target = element->GetAttribute("target");
    }
    // A point without size until the first Render measures the text.
    m_bounds = Rect(m_face.position[0], m_face.position[1], 0.0f, 0.0f);
    Validate();
}

int* MenuToggleButton::Value() const
{
    return MenuValue::Find(*this, m_face.valueName);
}

bool MenuToggleButton::Validate()
{
    int* value = Value();
    if (!MenuValue::CheckBound(value, m_face.valueName))
        return false;
    // Writes through the pointer, so the bound value itself changes, not a copy.
    MenuValue::KeepInRange(*value, m_face.minimum, m_face.maximum, m_wrap);
    return true;
}

bool MenuToggleButton::AtMin() const
{
    return MenuValue::AtMin(Value(), m_face.minimum, m_wrap);
}

bool MenuToggleButton::AtMax() const
{
    return MenuValue::AtMax(Value(), m_face.maximum, m_wrap);
}

void MenuToggleButton::Step(long long delta)
{
    // Stepping may overshoot: from 9 with a step of 3 and a maximum of 10 it reaches 12, and
    // KeepInRange brings that back.
    const auto step = [this, delta](int& value) {
        value = MenuValue::Stepped(value, delta);
        MenuValue::KeepInRange(value, m_face.minimum, m_face.maximum, m_wrap);
    };
    // Taken before the script can run, so the feedback goes to the screen the press came from.
    Menu* menu = m_menu;
    if (MenuValue::Change(Value(), step, [this] { return RunHandler("OnChange"); }) && !m_noSound)
        menu->Feedback("toggle");
}

void* MenuToggleButton::HandleMessage(int messageId, void* /*data*/)
{
    if (m_fadeState != kMenuFadeStill || m_menu == nullptr)
        return nullptr;
    const char* decrease = "menu left";
    const char* increase = "menu right";
    // Inverted, "menu right" decreases and "menu left" increases.
    if (m_invertDirection)
        std::swap(decrease, increase);
    const char* previous = "menu up";
    const char* next = "menu down";
    // The change keys become up and down, and left and right move the selection. This comes after
    // the inversion, so the pair handed over is already swapped.
    if (m_tiltControls)
    {
        previous = decrease;
        next = increase;
        decrease = "menu up";
        increase = "menu down";
    }

    MessageServer* server = MessageServer::Instance();
    const int* value = Value();
    if (messageId == server->GetMessageId(decrease))
    {
        // At the limit without wrapping the press ends here: no "OnChange", no feedback. An
        // unbound value still goes to Step, which passes the null on to MenuValue::Change.
        if (value == nullptr || m_wrap || *value > m_face.minimum)
            Step(-static_cast<long long>(m_step));
    }
    else if (messageId == server->GetMessageId(increase))
    {
        if (value == nullptr || m_wrap || *value < m_face.maximum)
            Step(m_step);
    }
    else if (messageId == server->GetMessageId("menu select"))
    {
        Menu* menu = m_menu;
        const bool hasScript = m_element != nullptr && !m_element->GetAttribute("OnSelect").empty();
        RunHandler("OnSelect");
        if (hasScript)
            menu->Feedback("select");
    }
    else if (messageId == server->GetMessageId(previous))
    {
        if (!m_lockSelector)
            m_menu->SelectPrevious();
    }
    else if (messageId == server->GetMessageId(next))
    {
        if (!m_lockSelector)
            m_menu->SelectNext();
    }
    return nullptr;
}

void MenuToggleButton::Update(float seconds)
{
    MenuItem::Update(seconds);
    // Follows the script, so a value it has pushed out of range is corrected in the same update.
    Validate();
    UpdateFade(seconds);
}

std::string MenuToggleButton::ComposeText() const
{
    std::string text = m_menu->ExpandText(m_selected ? m_face.selectedText : m_face.text);
    if (!m_enabled)
        text = MenuText::Wrap(MenuText::SwitchColoursOff(text), 101, 38, 0);
    return text;
}

void MenuToggleButton::Render()
{
    if (m_menu == nullptr)
        return;
    // The value buttons draw their text whatever the visible flag says.
    m_bounds = MenuText::Print(*m_menu, ComposeText(), m_face.position[0] + GetFadeOffset(), m_face.position[1], m_face.hasAlignment,
                               m_face.alignment);
    if (m_fadeState != kMenuFadeStill || !m_selected)
        return;
    const MenuItem* target = MenuValue::Target(*m_menu, m_target);
    if (target == nullptr)
        return;
    const bool minimumClosed = AtMin();
    const bool maximumClosed = AtMax();
    // Inverted, the first arrow stands for the increase, so at the maximum it is the first one
    // that is closed.
    MenuValue::DrawOffsetArrows(*target, m_invertDirection ? maximumClosed : minimumClosed,
                                m_invertDirection ? minimumClosed : maximumClosed);
}
