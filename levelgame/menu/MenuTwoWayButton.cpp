/*
 * Implements a button that edits two integers it does not own: it holds only names, limits and
 * steps, and looks the storage up through its menu on each use. Direction messages pass from
 * HandleMessage to Step, which lets the change loop of MenuValue alter the number and run the
 * screen's change script. Validate brings the numbers back into range on creation, after SetValue
 * and on every Update, so changes made elsewhere through the shared variables are caught too.
 */
#include "levelgame/menu/MenuTwoWayButton.h"

#include "core/MessageServer.h"
#include "core/XmlNode.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuValue.h"

PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuTwoWayButton)

void MenuTwoWayButton::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    if (element != nullptr)
    {
        ReadFloatPair(element, "position", m_position[0], m_position[1]);
        m_a.name = element->GetAttribute("valueA");
        m_a.minimum = MenuValue::ReadInt(*element, "minAValue", 0);
        m_a.maximum = MenuValue::ReadInt(*element, "maxAValue", 0);
        m_a.step = MenuValue::ReadInt(*element, "valueAStep", 1);
        m_a.wrap = MenuValue::ReadSwitch(*element, "wrapA");
        m_b.name = element->GetAttribute("valueB");
        m_b.minimum = MenuValue::ReadInt(*element, "minBValue", 0);
        m_b.maximum = MenuValue::ReadInt(*element, "maxBValue", 0);
        m_b.step = MenuValue::ReadInt(*element, "valueBStep", 1);
        m_b.wrap = MenuValue::ReadSwitch(*element, "wrapB");
        m_target = element->GetAttribute("target");
    }
    m_bounds = Rect(m_position[0], m_position[1], 0.0f, 0.0f);
    // Variables have to be bound to the menu before this point, or the lookup fails and a warning
    // is logged. Without limits in the element the range is 0 to 0, which pulls a bound value to
    // 0.
    Validate();
}

int* MenuTwoWayButton::Bound(bool first) const
{
    return MenuValue::Find(*this, Of(first).name);
}

bool MenuTwoWayButton::Validate()
{
    for (const bool first : {true, false})
    {
        // A comes first, and an unbound A ends the loop with B left unchecked.
        int* value = Bound(first);
        const Value& rule = Of(first);
        if (!MenuValue::CheckBound(value, rule.name))
            return false;
        MenuValue::KeepInRange(*value, rule.minimum, rule.maximum, rule.wrap);
    }
    return true;
}

int MenuTwoWayButton::GetValue(bool first) const
{
    const int* value = Bound(first);
    return value != nullptr ? *value : 0;
}

void MenuTwoWayButton::SetValue(bool first, int value)
{
    if (int* bound = Bound(first))
        *bound = value;
    // With both values bound and limits 0 to 10, a 12 becomes 10, or 0 with wrap.
    Validate();
}

void MenuTwoWayButton::ResetToMin(bool first)
{
    if (int* bound = Bound(first))
        *bound = Of(first).minimum;
}

// Moves only the limit. A value now above it is corrected by the next Validate.
void MenuTwoWayButton::SetMaxValue(bool first, int maximum)
{
    (first ? m_a : m_b).maximum = maximum;
}

bool MenuTwoWayButton::AtMin(bool first) const
{
    return MenuValue::AtMin(Bound(first), Of(first).minimum, Of(first).wrap);
}

bool MenuTwoWayButton::AtMax(bool first) const
{
    return MenuValue::AtMax(Bound(first), Of(first).maximum, Of(first).wrap);
}

void MenuTwoWayButton::Step(bool first, int direction)
{
    const Value& rule = Of(first);
    const int* value = Bound(first);
    // At a closed end neither script nor feedback runs. An unbound value passes as open, and
    // Change then turns it away.
    const bool open = value == nullptr || rule.wrap || (direction < 0 ? *value > rule.minimum : *value < rule.maximum);
    if (!open)
        return;
    // Change may call this repeatedly, each time from the value last reached. With limits 0 to 10
    // and step 3, 9 becomes 12 and is held at 10, or turns to 0 with wrap.
    const auto step = [&rule, direction](int& v) {
        v = MenuValue::Stepped(v, static_cast<long long>(direction) * rule.step);
        MenuValue::KeepInRange(v, rule.minimum, rule.maximum, rule.wrap);
    };
    const char* script = first ? "OnChangeA" : "OnChangeB";
    Menu* menu = m_menu;
    if (MenuValue::Change(Bound(first), step, [this, script] { return RunHandler(script); }))
        menu->Feedback("toggle");
}

void* MenuTwoWayButton::HandleMessage(int messageId, void* /*data*/)
{
    if (m_fadeState != kMenuFadeStill || m_menu == nullptr)
        return nullptr;
    MessageServer* server = MessageServer::Instance();
    if (messageId == server->GetMessageId("menu left"))
        Step(true, -1);
    else if (messageId == server->GetMessageId("menu right"))
        Step(true, 1);
    else if (messageId == server->GetMessageId("menu up"))
        Step(false, -1);
    else if (messageId == server->GetMessageId("menu down"))
        Step(false, 1);
    else if (messageId == server->GetMessageId("menu select"))
    {
        Menu* menu = m_menu;
        // Settled before the handler runs; without an "OnSelect" there is no feedback.
        const bool hasScript = m_element != nullptr && !m_element->GetAttribute("OnSelect").empty();
        RunHandler("OnSelect");
        if (hasScript)
            menu->Feedback("select");
    }
    return nullptr;
}

void MenuTwoWayButton::Update(float seconds)
{
    MenuItem::Update(seconds);
    Validate();
    UpdateFade(seconds);
}

void MenuTwoWayButton::Render()
{
    if (m_menu == nullptr || m_fadeState != kMenuFadeStill || !m_selected)
        return;
    if (const MenuItem* target = MenuValue::Target(*m_menu, m_target))
        MenuValue::DrawOffsetArrows(*target, AtMin(true), AtMax(true));
}
