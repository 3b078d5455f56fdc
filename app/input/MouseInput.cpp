/*
 * Keeps two sets of mouse values: raw ones written whenever window messages arrive, and frame ones
 * that stay fixed between calls to Update.
 */
#include "app/input/MouseInput.h"

#include "platform/os/Cursor.h"

void MouseInput::SetFromWindow(int x, int y, int flags)
{
    if (x != -1)
        m_rawX = x;
    if (y != -1)
        m_rawY = y;
    if (flags != -1)
        m_rawButtons = flags;
}

void MouseInput::SetWheel(int notches)
{
    m_rawWheel = notches;
}

void MouseInput::Update(float /*seconds*/)
{
    // The -1 start value survives until the first Update. With a raw x of 300 that call gives m_dx
    // 0, not 300; the second call measures normally.
    const int oldPreviousX = m_previousX;
    m_previousX = m_x;
    m_previousY = m_y;
    m_previousButtons = m_buttons;
    m_buttons = m_rawButtons;
    m_x = m_rawX;
    m_y = m_rawY;
    m_wheel = m_rawWheel;
    // The wheel is a movement, not a position, so it is consumed once.
    m_rawWheel = 0;
    if (oldPreviousX == -1)
    {
        // No previous position to measure from yet.
        m_dx = 0;
        m_dy = 0;
    }
    else
    {
        m_dx = m_x - m_previousX;
        m_dy = m_y - m_previousY;
    }
}

void MouseInput::GetPosition(int& x, int& y) const
{
    x = m_x;
    y = m_y;
}

void MouseInput::GetDelta(int& dx, int& dy) const
{
    dx = m_dx;
    dy = m_dy;
}

void MouseInput::GetButtons(int& flags) const
{
    flags = m_buttons;
}

void MouseInput::GetPressedButtons(int& flags) const
{
    flags = m_buttons & ~m_previousButtons;
}

void MouseInput::Recenter(int x, int y)
{
    // The raw position changes too, otherwise the next Update would bring the old position back as
    // movement.
    m_rawX = x;
    m_x = x;
    m_previousX = x;
    m_rawY = y;
    m_y = y;
    m_previousY = y;
}

void MouseInput::SetCaptured(bool captured)
{
    m_captured = captured;
    platform::ShowSystemCursor(!captured);
}
