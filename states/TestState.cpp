/*
 * Puts the HUD elements on one screen so that they can be tried by hand. InitState builds a menu,
 * a command gauge, a hidden message box and a statistics HUD, and UpdateState turns key presses
 * and the stylus into calls on them. The info box and the other HUD parts come from the base class
 * and are reached through its getters.
 */
#include "states/TestState.h"

#include "app/input/Input.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/PcMenuBar.h"
#include "pet/GameData.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/NDSHud.h"
#include "states/base/PetEmotionHud.h"
#include "states/base/StatisticsHud.h"

#include <algorithm>

PW_REGISTER_CLASS(GameStateRegistry, GameState, TestState)

const char* const TestState::kEntryKeys[kEntryCount] = {"CheckUpState", "FeedingState", "WashState",
                                                        "MaintenanceState", "PettingState", "OptionsState",
                                                        "SleepingState"};

namespace
{
constexpr int kNoAbility = -1;
constexpr int kNoDistance = -1;
}

TestState::TestState() = default;

TestState::~TestState()
{
    m_background.Release();
}

// Gives 9 characters plus 66 times 4, 273 in all, to fill the box with a long text.
std::string TestState::InfoText()
{
    std::string body = kInfoBody;
    for (int i = 0; i < kInfoBodyRepeats; ++i)
        body += kInfoBodyRepeat;
    return body;
}

void TestState::InitState()
{
    GameData::Instance()->SetPetName(kTestPetName);
    BaseState::InitState();
    GetInfoBox()->autoFadeOut = false;
    GetInfoBox()->okShown = true;
    m_background.Load(kBackground);

    // The menu takes std::string keys, so the table is copied into a local array. A new entry
    // needs kEntryCount, the table and this list extended together, or its key here stays empty.
    const std::string keys[kEntryCount] = {kEntryKeys[0], kEntryKeys[1], kEntryKeys[2], kEntryKeys[3],
                                           kEntryKeys[4], kEntryKeys[5], kEntryKeys[6]};
    m_testMenu = std::make_unique<PcMenuBar>(kMenuIcons, kEntryCount, keys, kMenuDepth, true);
    m_testMenu->RegisterListener(this);

    m_commandHud = std::make_unique<NDSHud>(this, kHudDepth);
    m_commandHud->RegisterListener(this);
    m_commandHud->BeginCommand(NDSHud::kGo, kNoAbility);

    m_testBox = std::make_unique<NDSMessageBox>(kBoxTitle, kBoxBody, NDSMessageBox::kPlain, kMessageBoxLines);
    m_testBox->visible = false;

    m_statisticsHud = std::make_unique<StatisticsHud>(kHudDepth);
}

void TestState::ExitState()
{
    m_testMenu.reset();
    m_commandHud.reset();
    m_testBox.reset();
    BaseState::ExitState();
    // The destructor releases the picture too, which covers a state destroyed without this exit.
    m_background.Release();
}

void TestState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    // Up wins over Down, and Right over Left, when both are pressed in one frame; the two pairs do
    // not affect each other.
    if (Input::WasPressed(NDSInputMapperPW::kUp))
        SlideInfoBox();
    else if (Input::WasPressed(NDSInputMapperPW::kDown))
        GetInfoBox()->Hide();

    if (Input::WasPressed(NDSInputMapperPW::kRight))
        ReloadLayouts();
    else if (Input::WasPressed(NDSInputMapperPW::kLeft))
        m_testBox->visible = !m_testBox->visible;

    m_testMenu->Update(seconds);
    UpdateCommandHud(seconds);
}

void TestState::SlideInfoBox()
{
    InfoBox* box = GetInfoBox();
    box->okShown = true;
    // The height the box is at or sliding to: while it slides, its current
    // height is no height at all.
    const int next = std::min(box->GetTargetHeight() + 1, InfoBox::kHighest);
    // At kHighest the minimum holds the height, so another press only shows the text again.
    box->ShowText(kInfoTitle, InfoText(), next);
}

// Calls the elements without null tests, so it is valid only between InitState and ExitState.
void TestState::ReloadLayouts()
{
    m_testMenu->ReloadLayout();
    m_commandHud->ReloadLayout();
    GetInfoBox()->ReloadLayout();
    GetButtonHud()->ReloadLayout();
    GetStatisticsHud()->ReloadLayout();
    GetPetEmotionHud()->ReloadLayout();
}

void TestState::UpdateCommandHud(float seconds)
{
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    // Charging needs the stylus down and on the gauge, whereas a release is reported wherever the
    // stylus is lifted, so sliding off before letting go still reaches the gauge.
    const bool charging =
        Input::GetValue(NDSInputMapperPW::kTouching) != 0.0f && m_commandHud->HitTest(x, y);
    const bool released = Input::GetValue(NDSInputMapperPW::kTouchEnded) != 0.0f;
    m_commandHud->Update(seconds, charging, released, kNoDistance);
}

void TestState::RenderState()
{
    BaseState::RenderState();
    m_background.Render();
    m_commandHud->Render();
    m_testBox->Render();
    RenderOverlay();
    // The menu is drawn last, after the base's overlay.
    m_testMenu->Render();
}
