#pragma once

#include "core/Singleton.h"

#include <memory>
#include <vector>

class JoystickInput;

// The game controllers, enumerated once at start-up in a stable order.
class DXInput : public Singleton<DXInput>
{
public:
    DXInput();
    ~DXInput() override;

    // Starts the joystick system and opens every attached controller; false
    // (logged) when the system cannot start, leaving no joysticks. Calling it
    // again starts over.
    bool Init();
    void Update(float seconds);
    // Closes every joystick and stops the joystick system; always true.
    bool Shutdown();

    int GetJoystickCount() const { return static_cast<int>(m_joysticks.size()); }
    // Null for an index outside the list.
    JoystickInput* GetJoystick(int index) const;

private:
    bool m_started = false;
    std::vector<std::unique_ptr<JoystickInput>> m_joysticks;
};
