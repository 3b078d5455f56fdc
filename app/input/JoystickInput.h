#pragma once

#include "platform/os/Joystick.h"

#include <cstdint>
#include <memory>

// One attached game controller: four axes scaled to -1..1 (X, Y, Z rotation
// and the slider, see platform/os/Joystick.h for which SDL axes they are),
// buttons 0-31 as a mask, direction bits for the axes and the first hat.
class JoystickInput
{
public:
    // Direction bits: an axis beyond half deflection one way or the other.
    static constexpr uint32_t kXBelow = 0x10000;
    static constexpr uint32_t kXAbove = 0x20000;
    static constexpr uint32_t kYBelow = 0x40000;
    static constexpr uint32_t kYAbove = 0x80000;
    static constexpr uint32_t kRotationZBelow = 0x100000;
    static constexpr uint32_t kRotationZAbove = 0x200000;
    static constexpr uint32_t kSliderBelow = 0x400000;
    static constexpr uint32_t kSliderAbove = 0x800000;

    static constexpr int kAxisCount = 4;
    static constexpr int kAxisRange = 127;

    explicit JoystickInput(int index);
    virtual ~JoystickInput();

    JoystickInput(const JoystickInput&) = delete;
    JoystickInput& operator=(const JoystickInput&) = delete;

    // Takes the device and sets it up; false (logged) when a step fails, in
    // which case the joystick still updates and reads a neutral state.
    bool Init(std::unique_ptr<platform::Joystick> device);
    // Once per frame: polls, re-acquires a lost device (one attempt), reads.
    void Update();

    int GetIndex() const { return m_index; }
    const platform::JoystickCapabilities& GetCapabilities() const { return m_capabilities; }

    // Axis 0 X, 1 Y, 2 Z rotation, 3 slider; -1..1.
    float GetAxis(int axis) const;
    float GetPreviousAxis(int axis) const;
    uint32_t GetButtons() const { return m_buttons; }
    uint32_t GetPreviousButtons() const { return m_previousButtons; }
    uint32_t GetPressedButtons() const { return m_buttons & ~m_previousButtons; }
    uint32_t GetReleasedButtons() const { return m_previousButtons & ~m_buttons; }
    // Any of the 128 buttons the state record holds.
    bool IsButtonDown(int button) const;
    uint32_t GetDirectionBits() const { return m_directionBits; }
    uint32_t GetPreviousDirectionBits() const { return m_previousDirectionBits; }
    // The first hat, in hundredths of a degree or platform::kHatCentred.
    uint32_t GetHat() const { return m_state.hats[0]; }
    uint32_t GetPreviousHat() const { return m_previousState.hats[0]; }

private:
    int m_index;
    std::unique_ptr<platform::Joystick> m_device;
    platform::JoystickCapabilities m_capabilities;
    platform::JoystickState m_state;
    platform::JoystickState m_previousState;
    uint32_t m_buttons = 0;
    uint32_t m_previousButtons = 0;
    uint32_t m_directionBits = 0;
    uint32_t m_previousDirectionBits = 0;
    float m_axes[kAxisCount] = {};
    float m_previousAxes[kAxisCount] = {};
};
