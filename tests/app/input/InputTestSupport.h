/*
 * Gives the input tests a shared fixture over the process-wide device and controller instances.
 * SetUp destroys them so that the next Instance() call starts from nothing, and tests then feed
 * events and call Frame before they query the controller.
 */
#pragma once

#include "app/input/DXInput.h"
#include "app/input/InputController.h"
#include "app/input/KeyboardInput.h"
#include "app/input/MouseInput.h"
#include "core/Debug.h"
#include "platform/os/Keyboard.h"

#include <gtest/gtest.h>

// Fresh devices and controller for every test, and one frame as the frame
// tick runs it: keyboard, mouse, joysticks, then the controller.
class InputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        KeyboardInput::DestroyInstance();
        MouseInput::DestroyInstance();
        InputController::DestroyInstance();
        DXInput::DestroyInstance();
        // Key modifiers live in the platform layer, outside the instances destroyed above, so they
        // need their own reset.
        platform::SetKeyModifiers(0);
    }

    void TearDown() override
    {
        DXInput::DestroyInstance();
        platform::SetKeyModifiers(0);
    }

public:
    // Public and static so that free helpers outside the fixture can run a frame too.
    static void Frame(float seconds = 1.0f / 60.0f)
    {
        KeyboardInput::Instance()->Update(seconds);
        MouseInput::Instance()->Update(seconds);
        DXInput::Instance()->Update(seconds);
        InputController::Instance()->Update(seconds);
    }

protected:
    static KeyboardInput* Keyboard() { return KeyboardInput::Instance(); }
    static MouseInput* Mouse() { return MouseInput::Instance(); }
    static InputController* Controller() { return InputController::Instance(); }
    static int Warnings() { return Debug::Instance()->GetWarningCount(); }
};
