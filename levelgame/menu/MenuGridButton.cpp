/*
 * Steps a bound integer through a grid of columns and rows in answer to the menu's direction
 * messages. The value is looked up by name at each use, not stored here. HandleMessage passes a
 * direction to Move, which hands the step and the "OnChange" script to MenuValue::Change; Update
 * brings the value back onto the grid, and Render prints the text and takes the bounds from it.
 * Places count row by row from the minimum: place = row * width + column.
 */
#include "levelgame/menu/MenuGridButton.h"

#include "core/Debug.h"
#include "core/MessageServer.h"
#include "core/XmlNode.h"
#include "levelgame/menu/Menu.h"
#include "levelgame/menu/MenuText.h"
#include "levelgame/menu/MenuValue.h"

#include <algorithm>

PW_REGISTER_CLASS(MenuElementRegistry, MenuItem, MenuGridButton)

namespace
{
constexpr float kGridArrowGap = 30.0f;
constexpr float kGridArrowWidth = 25.0f;
constexpr float kGridArrowRightGap = 5.0f;
}

void MenuGridButton::Create(XmlNode* element)
{
    ReadCommonAttributes(element);
    if (element != nullptr)
    {
        MenuValue::ReadFace(*element, "MenuGridButton", m_face);
        m_gridWidth = MenuValue::ReadInt(*element, "gridWidth", 1);
        if (m_gridWidth < 1)
        {
            // The grid arithmetic divides by the width.
            DebugWarning("MenuGridButton::Create: gridWidth %d of <%s> taken as 1\n", m_gridWidth, m_name.c_str());
            m_gridWidth = 1;
        }
        m_wrap = MenuValue::ReadSwitch(*element, "wrap");
        m_target = element->GetAttribute("target");
    }
    m_bounds = Rect(m_face.position[0], m_face.position[1], 0.0f, 0.0f);
    Validate();
}

int* MenuGridButton::Value() const
{
    return MenuValue::Find(*this, m_face.valueName);
}

void MenuGridButton::KeepOnGrid(int& value) const
{
    if (!m_wrap)
    {
        MenuValue::KeepInRange(value, m_face.minimum, m_face.maximum, false);
        return;
    }
    // In 64 bits: the full int range has 2^32 places.
    const long long range = static_cast<long long>(m_face.maximum) - m_face.minimum + 1;
    if (range <= 0)
    {
        // An empty range has no place to wrap to.
        value = m_face.minimum;
        return;
    }
    // The remainder has the sign of the dividend, so a negative one is moved up by the range. With
    // 1 to 5 the range is 5: 6 gives offset 0 and becomes 1, while 0 gives -1, then 4, and becomes
    // 5.
    const long long offset = (static_cast<long long>(value) - m_face.minimum) % range;
    value = static_cast<int>(m_face.minimum + (offset < 0 ? offset + range : offset));
}

bool MenuGridButton::Validate()
{
    int* value = Value();
    if (!MenuValue::CheckBound(value, m_face.valueName))
        return false;
    KeepOnGrid(*value);
    return true;
}

bool MenuGridButton::AtMin() const
{
    return MenuValue::AtMin(Value(), m_face.minimum, m_wrap);
}

bool MenuGridButton::AtMax() const
{
    return MenuValue::AtMax(Value(), m_face.maximum, m_wrap);
}

void MenuGridButton::Move(bool horizontal, bool forward)
{
    const int delta = forward ? 1 : -1;
    const auto step = [this, horizontal, forward, delta](int& value) {
        // In 64 bits, as the grid may span the whole int range.
        const long long w = m_gridWidth;
        const long long place = static_cast<long long>(value) - m_face.minimum;
        long long column = place % w;
        long long row = place / w;
        if (horizontal)
        {
            column += delta;
            // The column never leaves its row: at width 3, right from column 2 gives 3, which
            // wraps to 0 or is held at 2. Adding w first keeps -1 from giving a negative
            // remainder.
            column = m_wrap ? (w + column) % w : std::clamp(column, 0LL, w - 1);
        }
        else
        {
            const long long rows = (static_cast<long long>(m_face.maximum) - m_face.minimum) / w + 1;
            row += delta;
            // A maximum below the minimum can make rows zero or negative: the test prevents a
            // division by zero, and std::clamp needs an upper bound no lower than 0.
            row = m_wrap && rows > 0 ? (rows + row) % rows : std::clamp(row, 0LL, std::max(rows - 1, 0LL));
        }
        value = MenuValue::Stepped(m_face.minimum, row * w + column);
        // The last row may be short: with 0 to 4, width 3 and wrap on, down from 2 gives place 5,
        // which becomes 0.
        KeepOnGrid(value);
        m_flashTime = kFlashSeconds;
        m_flashDirection = forward ? 1 : 0;
    };
    if (MenuValue::Change(Value(), step, [this] { return RunHandler("OnChange"); }) && m_menu != nullptr)
        m_menu->Feedback("toggle");
}

void* MenuGridButton::HandleMessage(int messageId, void* /*data*/)
{
    if (m_fadeState != kMenuFadeStill || m_menu == nullptr)
        return nullptr;
    MessageServer* server = MessageServer::Instance();
    if (messageId == server->GetMessageId("menu left"))
    {
        if (!AtMin())
            Move(true, false);
    }
    else if (messageId == server->GetMessageId("menu right"))
    {
        if (!AtMax())
            Move(true, true);
    }
    else if (messageId == server->GetMessageId("menu up"))
    {
        if (!AtMin())
            Move(false, false);
    }
    else if (messageId == server->GetMessageId("menu down"))
    {
        if (!AtMax())
            Move(false, true);
    }
    else if (messageId == server->GetMessageId("menu select"))
    {
        // Fetched before the script runs: its listener may remove this item, so no member may be
        // read afterwards.
        Menu* menu = m_menu;
        RunHandler("OnSelect");
        menu->Feedback("select");
    }
    return nullptr;
}

void MenuGridButton::Update(float seconds)
{
    MenuItem::Update(seconds);
    // Comes after the "OnUpdate" script, which may have changed the value, and runs each frame
    // because the integer can also be written from outside.
    Validate();
    if (m_flashTime > 0.0f)
        m_flashTime -= seconds;
    UpdateFade(seconds);
}

std::string MenuGridButton::ComposeText() const
{
    return m_menu->ExpandText(m_selected ? m_face.selectedText : m_face.text);
}

void MenuGridButton::Render()
{
    if (m_menu == nullptr)
        return;
    // The value buttons draw their text whatever the visible flag says.
    m_bounds = MenuText::Print(*m_menu, ComposeText(), m_face.position[0] + GetFadeOffset(), m_face.position[1], m_face.hasAlignment,
                               m_face.alignment);
    if (m_fadeState == kMenuFadeStill && m_selected)
        DrawArrows();
}

void MenuGridButton::DrawArrows() const
{
    const MenuItem* target = MenuValue::Target(*m_menu, m_target);
    if (target == nullptr)
        return;
    const Rect t = target->GetBounds();
    std::string left = "&lt;";
    std::string right = "&gt;";
    if (m_flashTime > 0.0f)
    {
        // During the flash neither arrow gets the end-of-range wrapping below.
        std::string& lit = m_flashDirection == 0 ? left : right;
        lit = "<font selected>" + lit + "</font>";
    }
    else
    {
        if (AtMin())
            left = MenuText::Wrap(left, 0, 0, 0, 0);
        if (AtMax())
            right = MenuText::Wrap(right, 0, 0, 0, 0);
    }
    const float kx = MenuValue::ScaleX();
    // Gaps are scaled, the target's bounds are taken as they are. With kx 1 and a target from 200
    // to 300, the arrows cover 170 to 195 and 305 to 330, each 5 away from it.
    MenuValue::DrawArrows(left, Rect(t.x - kGridArrowGap * kx, t.y, kGridArrowWidth * kx, t.height), right,
                          Rect(t.x + t.width + kGridArrowRightGap * kx, t.y, kGridArrowWidth * kx, t.height));
}
