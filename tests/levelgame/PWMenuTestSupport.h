#pragma once

#include "MenuTestSupport.h"

#include "app/input/DXInput.h"
#include "app/input/InputController.h"
#include "app/input/InputMapperDefault.h"
#include "app/input/InputMapperGamePW.h"
#include "app/input/KeyboardInput.h"
#include "core/MainProgram.h"
#include "levelgame/GameParameters.h"
#include "levelgame/SaveGameMenu.h"
#include "levelgame/menu/PWMenu.h"
#include "platform/os/Keyboard.h"
#include "platform/os/VirtualKeys.h"

#include <algorithm>

#include <vector>

namespace vk = platform::vk;

// The menu controller over the fixture screens, fed by key messages through
// the keyboard and the game's input mappers as the frame tick feeds it.
class PWMenuFixture : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        KeyboardInput::DestroyInstance();
        DXInput::DestroyInstance();
        platform::SetKeyModifiers(0);
        InputController::DestroyInstance();
        InputController::Instance()->RegisterInputMapper(&m_defaultMapper);
        InputController::Instance()->RegisterInputMapper(&m_gameMapper);
        GameParameters::DestroyInstance();
        SaveGameMenu::DestroyInstance();
        MainProgram::DestroyInstance();
        PWMenu::DestroyInstance();
        m_controller = PWMenu::Instance();
        m_controller->Init(false);
    }

    void TearDown() override
    {
        if (m_controller != nullptr)
            m_controller->Exit();
        PWMenu::DestroyInstance();
        SaveGameMenu::DestroyInstance();
        MainProgram::DestroyInstance();
        GameParameters::DestroyInstance();
        InputController::Instance()->UnregisterInputMapper(&m_gameMapper);
        InputController::Instance()->UnregisterInputMapper(&m_defaultMapper);
        InputController::DestroyInstance();
        DXInput::DestroyInstance();
        KeyboardInput::DestroyInstance();
        platform::SetKeyModifiers(0);
        MenuFixture::TearDown();
    }

    // One frame: the keys held in it (every other key up), the devices and
    // the controller's update. Returns the update's answer.
    int Frame(const std::vector<int>& held = {}, float seconds = 0.0f)
    {
        KeyboardInput* keyboard = KeyboardInput::Instance();
        for (int code : m_held)
            keyboard->OnKeyUp(code);
        for (int code : held)
            keyboard->OnKeyDown(code);
        m_held = held;
        // The left Shift is the system's to report, as the window's key
        // messages carry only the generic Shift.
        const bool shift = std::find(held.begin(), held.end(), vk::kLeftShift) != held.end();
        platform::SetKeyModifiers(shift ? unsigned{platform::kModLeftShift} : 0u);
        keyboard->Update(seconds);
        DXInput::Instance()->Update(seconds);
        InputController::Instance()->Update(seconds);
        return m_controller->Update(seconds);
    }

    // A key pressed for one frame and released in the next; the first
    // frame's answer.
    int Tap(int key)
    {
        const int answer = Frame({key});
        Frame();
        return answer;
    }

    // Loads a screen and lets it slide in: no wait is longer than 0.3 s and
    // no slide longer than 1/3 s.
    void Show(const char* name)
    {
        m_controller->SetMenu(name);
        Frame({}, 0.5f);
        Frame({}, 0.5f);
        ASSERT_EQ(Screen()->GetTransitionState(), kMenuShown) << name;
    }

    Menu* Screen() const { return m_controller->GetMenu(); }

    InputMapperDefault m_defaultMapper;
    InputMapperGamePW m_gameMapper;
    PWMenu* m_controller = nullptr;
    std::vector<int> m_held;
};
