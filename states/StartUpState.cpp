/*
 * Plays two logos in turn and then requests the next state. UpdateState is a small state machine:
 * m_fadePhase says what the current logo is doing, m_logoIndex which logo it is, and kDone that
 * only the switch remains. The brightness it computes goes to the GraphicsManager each frame until
 * then.
 */
#include "states/StartUpState.h"

#include "app/input/Input.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/SwitchManager.h"
#include "framework/gui/GraphicsManager.h"

#include <algorithm>

PW_REGISTER_CLASS(GameStateRegistry, GameState, StartUpState)

namespace
{
constexpr int kStartUpMainScreen = 0;
constexpr int kRequestScreen = 2;
}

void StartUpState::InitState()
{
    BaseState::InitState();
    m_firstLogo.Load(kFirstLogo);
    m_secondLogo.Load(kSecondLogo);
    HideHud(kHudAll);
}

void StartUpState::ExitState()
{
    BaseState::ExitState();
    m_firstLogo.Release();
    m_secondLogo.Release();
}

void StartUpState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    // The index stays at kDone, so a request that cannot be made now is tried again next frame.
    if (m_logoIndex == kDone)
    {
        // The game loop's own fade takes the screen from here.
        if (SwitchManager::Instance()->CanSwitch())
            SwitchManager::Instance()->RequestSwitch(kNextState, kRequestScreen, 0);
        return;
    }

    // From -16 to 0 at 30 units per second, a fade takes about 0.53 seconds.
    const float fade = kFadeSpeed * seconds;
    switch (m_fadePhase)
    {
    case kFadingIn:
        m_brightness += fade;
        if (m_brightness >= kFull)
            m_fadePhase = kHolding;
        break;
    case kFadingOut:
        m_brightness -= fade;
        if (m_brightness <= kBlack)
        {
            // The picture changes only at full black, and the spent hold timer is refilled for the
            // next logo.
            m_fadePhase = kFadingIn;
            ++m_logoIndex;
            m_holdTimer = kHoldSeconds;
        }
        break;
    case kHolding:
    default:
        m_holdTimer -= seconds;
        if (m_holdTimer <= 0.0f)
            EndLogo();
        else if (m_holdTimer < kHoldSeconds &&
                 (Input::GetValue(NDSInputMapperPW::kTouching) != 0.0f || Input::WasPressed(NDSInputMapperPW::kConfirm)))
            EndLogo();
        break;
    }

    // A long frame can overshoot: one second adds 30 to -16, and the resulting 14 is cut to 0.
    m_brightness = std::clamp(m_brightness, kBlack, kFull);
    GraphicsManager::Instance()->SetBrightness(m_brightness, kStartUpMainScreen);
}

void StartUpState::EndLogo()
{
    // The second logo is not faded out: the switch's own fade follows.
    if (m_logoIndex == 1)
        m_logoIndex = kDone;
    else
        m_fadePhase = kFadingOut;
}

void StartUpState::RenderState()
{
    BaseState::RenderState();
    if (m_logoIndex == 0)
        m_firstLogo.Render();
    else
        m_secondLogo.Render();
}
