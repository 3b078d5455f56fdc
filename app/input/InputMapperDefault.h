#pragma once

#include "app/input/InputMapper.h"

// Mouse and single keys: actions 52-65. The "mouse" mapping captures the
// mouse. Registered first at start-up, so it has the first word.
class InputMapperDefault : public InputMapper
{
public:
    // Action numbers served.
    static constexpr int kMouseX = 52;
    static constexpr int kMouseY = 53;
    static constexpr int kMouseDeltaX = 54;
    static constexpr int kMouseDeltaY = 55;
    static constexpr int kLeftHeld = 56;
    static constexpr int kMiddleHeld = 57;
    static constexpr int kRightHeld = 58;
    static constexpr int kButtonsHeld = 59;
    static constexpr int kLeftPressed = 60;
    static constexpr int kMiddlePressed = 61;
    static constexpr int kRightPressed = 62;
    static constexpr int kButtonsPressed = 63;
    // The player argument carries the virtual-key code.
    static constexpr int kKeyPressed = 64;
    static constexpr int kKeyHeld = 65;

    bool StartMapping(const char* name) override;
    bool StopMapping(const char* name) override;
    float GetValue(int action, int player) override;
    void Update(float seconds) override;
    bool AnyActive() override;
};
