#include "app/input/InputController.h"

#include "app/input/InputListener.h"
#include "app/input/InputMapper.h"
#include "core/Debug.h"

#include <algorithm>

InputController::InputController()
{
    m_listeners.reserve(5);
    m_mappers.reserve(5);
}

bool InputController::Init()
{
    return true;
}

bool InputController::Exit()
{
    return false;
}

void InputController::RegisterInputListener(InputListener* listener)
{
    m_listeners.insert(m_listeners.begin(), listener);
    // Everyone shifts up by one, the listener a running walk calls next too.
    if (m_walking)
        ++m_walkNext;
}

void InputController::PushInputListener(InputListener* listener)
{
    m_listeners.push_back(listener);
}

void InputController::UnregisterInputListener(InputListener* listener)
{
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
    {
        DebugWarning("InputController::UnregisterInputListener: could not find listener");
        return;
    }
    const size_t removed = static_cast<size_t>(it - m_listeners.begin());
    m_listeners.erase(it);
    // A running walk counts down: a removal below its next place moves that
    // listener down by one, so it is neither skipped nor is the one above it
    // called twice.
    if (m_walking && removed < m_walkNext)
        --m_walkNext;
}

void InputController::RegisterInputMapper(InputMapper* mapper)
{
    m_mappers.push_back(mapper);
}

void InputController::UnregisterInputMapper(InputMapper* mapper)
{
    const auto it = std::find(m_mappers.begin(), m_mappers.end(), mapper);
    if (it == m_mappers.end())
    {
        DebugWarning("InputController::UnregisterInputMapper: could not find Mapper");
        return;
    }
    m_mappers.erase(it);
}

void InputController::Update(float seconds)
{
    for (auto it = m_mappers.rbegin(); it != m_mappers.rend(); ++it)
        (*it)->Update(seconds);
    // Indices, not iterators: a listener may add or remove listeners while it
    // runs; m_walkNext (one past the next to call) follows those changes.
    m_walking = true;
    m_walkNext = m_listeners.size();
    while (m_walkNext > 0)
    {
        InputListener* listener = m_listeners[--m_walkNext];
        if (!listener->OnInput(seconds))
            break;
    }
    m_walking = false;
}

float InputController::GetValue(int action, int player)
{
    // Every mapper is asked, so each sees every query; the earliest one that
    // serves the action has the last word.
    float result = 0.0f;
    for (auto it = m_mappers.rbegin(); it != m_mappers.rend(); ++it)
    {
        const float value = (*it)->GetValue(action, player);
        if (value != kActionNotServed)
            result = value;
    }
    return result;
}

bool InputController::StartMapping(const char* name)
{
    for (auto it = m_mappers.rbegin(); it != m_mappers.rend(); ++it)
    {
        if ((*it)->StartMapping(name))
            return true;
    }
    DebugWarning("InputController: could not start mapping for %s\n", name);
    return false;
}

bool InputController::StopMapping(const char* name)
{
    for (auto it = m_mappers.rbegin(); it != m_mappers.rend(); ++it)
    {
        if ((*it)->StopMapping(name))
            return true;
    }
    DebugWarning("InputController: could not stop mapping for %s\n", name);
    return false;
}

char InputController::GetTypedChar()
{
    for (auto it = m_mappers.rbegin(); it != m_mappers.rend(); ++it)
    {
        const char typed = (*it)->GetTypedChar();
        if (typed != 0)
            return typed;
    }
    return 0;
}

bool InputController::AnyMapperActive()
{
    for (auto it = m_mappers.rbegin(); it != m_mappers.rend(); ++it)
    {
        if ((*it)->AnyActive())
            return true;
    }
    return false;
}
