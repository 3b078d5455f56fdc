/*
 * Keeps the attached controllers as a list of JoystickInput objects. Init fills the list, Update
 * refreshes each entry, and Shutdown, also run by the destructor, empties it.
 */
#include "app/input/DXInput.h"

#include "app/input/JoystickInput.h"
#include "core/Debug.h"
#include "platform/os/Joystick.h"

DXInput::DXInput() = default;

DXInput::~DXInput()
{
    Shutdown();
}

bool DXInput::Init()
{
    Shutdown();
    if (!platform::StartJoysticks())
    {
        DebugError("DirectInput8Create failed\n");
        return false;
    }
    m_started = true;
    for (int id : platform::EnumerateJoysticks())
    {
        std::unique_ptr<platform::Joystick> device = platform::Joystick::Open(id);
        if (device == nullptr)
            continue;
        // The index is the count so far, so a device that fails to open leaves no gap: if the
        // second of three fails, the others get 0 and 1.
        auto joystick = std::make_unique<JoystickInput>(GetJoystickCount());
        // Kept whatever Init says: a joystick that could not be set up reads neutral.
        joystick->Init(std::move(device));
        m_joysticks.push_back(std::move(joystick));
    }
    return true;
}

void DXInput::Update(float /*seconds*/)
{
    for (auto& joystick : m_joysticks)
        joystick->Update();
}

bool DXInput::Shutdown()
{
    // The joysticks hold open devices, so they go before the system that opened them stops.
    m_joysticks.clear();
    if (m_started)
    {
        platform::StopJoysticks();
        m_started = false;
    }
    return true;
}

JoystickInput* DXInput::GetJoystick(int index) const
{
    if (index < 0 || index >= GetJoystickCount())
        return nullptr;
    return m_joysticks[index].get();
}
