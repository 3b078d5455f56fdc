/*
 * Shows one title picture, then requests the career slots or the avatar choice. UpdateState first
 * counts down in kShowing and then, in kLeaving, waits until a switch is possible.
 */
#include "states/TitleState.h"

#include "app/input/Input.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/SwitchManager.h"
#include "pet/GameData.h"

PW_REGISTER_CLASS(GameStateRegistry, GameState, TitleState)

namespace
{
constexpr int kTitleGerman = 0;
constexpr int kTitleRequestScreen = 2;
}

void TitleState::InitState()
{
    BaseState::InitState();
    HideHud(kHudAll);
    // Any language other than 0 gets the English picture.
    m_picture.Load(GameData::Instance()->GetLanguage() == kTitleGerman ? kGermanTitle : kEnglishTitle);
}

void TitleState::ExitState()
{
    BaseState::ExitState();
    m_picture.Release();
}

void TitleState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    if (m_phase == kShowing)
    {
        m_timer -= seconds;
        if (Input::GetValue(NDSInputMapperPW::kTouchBegan) != 0.0f || m_timer <= 0.0f)
            m_phase = kLeaving;
    }
    // A separate test, not an else, so a touch can lead to the switch within the same frame.
    if (m_phase == kLeaving && SwitchManager::Instance()->CanSwitch())
    {
        const bool saved = GameData::Instance()->HasSaveGame();
        SwitchManager::Instance()->RequestSwitch(saved ? kCareerState : kNewCareerState, kTitleRequestScreen, 0);
    }
}

void TitleState::RenderState()
{
    BaseState::RenderState();
    m_picture.Render();
}
