#pragma once

#include "app/input/InputController.h"
#include "app/input/InputMapperDefault.h"
#include "app/input/KeyboardInput.h"
#include "app/input/MouseInput.h"
#include "platform/os/VirtualKeys.h"

#include <vector>

// One frame of input as the window would deliver it: the keys down, the
// mouse position in pixels with its movement since the last frame, and the
// mouse buttons down (1 left, 2 right).
struct EditorFrame
{
    std::vector<int> keys;
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    int buttons = 0;
};

constexpr int kCtrlKey = platform::vk::kControl;
constexpr int kLeftMouse = 1;
constexpr int kRightMouse = 2;

// Fresh input devices and controller with the default mapper, which serves
// the mouse and single keys; frames run through the controller's listener
// chain as in the game.
class EditorInput
{
public:
    EditorInput()
    {
        Reset();
        InputController::Instance()->RegisterInputMapper(&m_mapper);
    }
    ~EditorInput()
    {
        InputController::Instance()->UnregisterInputMapper(&m_mapper);
        Reset();
    }
    EditorInput(const EditorInput&) = delete;
    EditorInput& operator=(const EditorInput&) = delete;

    void Step(const EditorFrame& frame, float seconds)
    {
        KeyboardInput* keyboard = KeyboardInput::Instance();
        for (int code = 1; code < KeyboardInput::kKeyCount; ++code)
            keyboard->OnKeyUp(code);
        for (int code : frame.keys)
            keyboard->OnKeyDown(code);
        keyboard->Update(seconds);
        MouseInput* mouse = MouseInput::Instance();
        mouse->Recenter(frame.x - frame.dx, frame.y - frame.dy);
        mouse->SetFromWindow(frame.x, frame.y, frame.buttons);
        mouse->Update(seconds);
        InputController::Instance()->Update(seconds);
    }

private:
    static void Reset()
    {
        InputController::DestroyInstance();
        KeyboardInput::DestroyInstance();
        MouseInput::DestroyInstance();
    }

    InputMapperDefault m_mapper;
};
