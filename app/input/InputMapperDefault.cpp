/*
 * Answers mouse and single-key actions straight from the MouseInput and KeyboardInput singletons.
 * It keeps no state of its own, so Update has nothing to do and each query reads what the devices
 * hold at that moment. Named mappings only switch the mouse capture.
 */
#include "app/input/InputMapperDefault.h"

#include "app/input/KeyboardInput.h"
#include "app/input/MouseInput.h"
#include "platform/os/Cursor.h"

#include <cstring>

bool InputMapperDefault::StartMapping(const char* name)
{
    // False for other names lets InputController go on to offer the name to the next mapper.
    if (name == nullptr || std::strcmp(name, "mouse") != 0)
        return false;
    MouseInput::Instance()->SetCaptured(true);
    return true;
}

bool InputMapperDefault::StopMapping(const char* name)
{
    if (name == nullptr || std::strcmp(name, "mouse") != 0)
        return false;
    MouseInput::Instance()->SetCaptured(false);
    return true;
}

float InputMapperDefault::GetValue(int action, int player)
{
    const MouseInput* mouse = MouseInput::Instance();
    int x = 0;
    int y = 0;
    int buttons = 0;
    int pressed = 0;
    switch (action)
    {
    case kMouseX:
        mouse->GetPosition(x, y);
        return static_cast<float>(x);
    case kMouseY:
        mouse->GetPosition(x, y);
        return static_cast<float>(y);
    case kMouseDeltaX:
        mouse->GetDelta(x, y);
        return static_cast<float>(x);
    case kMouseDeltaY:
        mouse->GetDelta(x, y);
        return static_cast<float>(y);
    // The button cases return the masked bit itself as a float, not 1.0, so callers should compare
    // with 0.
    case kLeftHeld:
        mouse->GetButtons(buttons);
        return static_cast<float>(buttons & platform::kMouseLeft);
    case kMiddleHeld:
        mouse->GetButtons(buttons);
        return static_cast<float>(buttons & platform::kMouseMiddle);
    case kRightHeld:
        mouse->GetButtons(buttons);
        return static_cast<float>(buttons & platform::kMouseRight);
    // The whole button mask as a number; a caller converts it back to an integer to test single
    // buttons.
    case kButtonsHeld:
        mouse->GetButtons(buttons);
        return static_cast<float>(buttons);
    case kLeftPressed:
        mouse->GetPressedButtons(pressed);
        return static_cast<float>(pressed & platform::kMouseLeft);
    case kMiddlePressed:
        mouse->GetPressedButtons(pressed);
        return static_cast<float>(pressed & platform::kMouseMiddle);
    case kRightPressed:
        mouse->GetPressedButtons(pressed);
        return static_cast<float>(pressed & platform::kMouseRight);
    case kButtonsPressed:
        mouse->GetPressedButtons(pressed);
        return static_cast<float>(pressed);
    case kKeyPressed:
        // A player argument outside 0..255 names no key: 0.
        return KeyboardInput::Instance()->WasPressed(player) ? 1.0f : 0.0f;
    case kKeyHeld:
        return KeyboardInput::Instance()->IsDown(player) ? 1.0f : 0.0f;
    // The marker differs from 0, which would count as an answer and could replace the value of
    // another mapper.
    default:
        return kActionNotServed;
    }
}

void InputMapperDefault::Update(float /*seconds*/)
{
}

bool InputMapperDefault::AnyActive()
{
    for (int player = 0; player < 2; ++player)
    {
        for (int action = 0; action <= 74; ++action)
        {
            const float value = GetValue(action, player);
            // kActionNotServed lies far below -100, so unserved numbers in the range do not count
            // as active, while small negative values such as a mouse delta of -3 do.
            if (value > -100.0f && value != 0.0f)
                return true;
        }
    }
    return false;
}
