#include "app/input/KeyboardInput.h"

#include "platform/os/Keyboard.h"
#include "platform/os/VirtualKeys.h"

#include <cctype>
#include <cstring>

namespace
{
bool InRange(int code)
{
    return code >= 0 && code < KeyboardInput::kKeyCount;
}

// Code 0 stands for a key the platform has no code for: it is never held.
bool IsKey(int code)
{
    return code > 0 && code < KeyboardInput::kKeyCount;
}
}

void KeyboardInput::OnKeyDown(int code)
{
    m_lastKey = code;
    if (IsKey(code))
        m_messageState.set(code);
}

void KeyboardInput::OnKeyUp(int code)
{
    if (InRange(code))
        m_messageState.reset(code);
}

void KeyboardInput::Update(float /*seconds*/)
{
    m_current = m_messageState;
    // The key messages carry only the generic Shift and Control codes; the
    // left and right keys are asked of the system.
    for (int code : {platform::vk::kLeftControl, platform::vk::kRightControl, platform::vk::kLeftShift,
                     platform::vk::kRightShift})
    {
        m_current.set(code, platform::IsVirtualKeyHeld(code));
    }

    m_pressed = m_current & ~m_previous;
    m_released = m_previous & ~m_current;
    m_lastReleased = 0;
    for (int code = kKeyCount - 1; code > 0; --code)
    {
        if (m_released.test(code))
        {
            m_lastReleased = code;
            break;
        }
    }
    m_previous = m_current;

    if (m_lastReleased != 0)
    {
        std::memmove(m_history + 1, m_history, kHistoryLength - 2);
        m_history[0] = static_cast<uint8_t>(m_lastReleased);
    }
}

bool KeyboardInput::IsDown(int code) const
{
    return InRange(code) && m_current.test(code);
}

bool KeyboardInput::WasPressed(int code) const
{
    return InRange(code) && m_pressed.test(code);
}

bool KeyboardInput::WasReleased(int code) const
{
    return InRange(code) && m_released.test(code);
}

bool KeyboardInput::TypedSequenceMatches(const char* text) const
{
    if (text == nullptr)
        return false;
    const size_t length = std::strlen(text);
    // The history holds kHistoryLength - 1 codes.
    if (length >= static_cast<size_t>(kHistoryLength))
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const int wanted = std::toupper(static_cast<unsigned char>(text[i]));
        if (m_history[length - 1 - i] != wanted)
            return false;
    }
    return true;
}
