/*
 * Visits each screen in turn, pauses it with Escape, then switches to a probe state that records
 * what the old screen left behind. The probe is registered under its own name like any other state
 * and writes to g_found, which the test reads once the switch is complete. Each case builds its
 * own harness, but g_found is shared by all of them and is cleared before every switch.
 */
#include "tests/states/StateTestSupport.h"

#include "core/GameState.h"
#include "framework/GameLoop.h"
#include "framework/NDSCamera.h"
#include "framework/NDSCameraManager.h"
#include "framework/gui/GraphicsManager.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/BaseState.h"

#include <gtest/gtest.h>

#include <string>

namespace stateexittest
{
// What a screen coming in finds of the one that left: its camera, lights,
// pet and animations must be gone, or the next screen draws with two sets
// of lights and a camera it never placed.
struct LeftBehind
{
    // Tells a probe that ran and found nothing from one that never ran, since the other defaults
    // all look like a clean stage.
    bool seen = false;
    bool camera = false;
    int lights = 0;
    bool pet = false;
    bool animations = false;
    int minutes = 0;
};

LeftBehind g_found;

class ExitProbeState : public BaseState
{
public:
    const char* GetName() const override { return "StateExitProbe"; }

    // The stage is recorded before BaseState::InitState runs, so that nothing the probe's own
    // setup creates can be taken for a leftover.
    void InitState() override
    {
        g_found.seen = true;
        g_found.camera = NDSCameraManager::Instance()->GetCamera() != nullptr;
        g_found.lights = GraphicsManager::Instance()->GetLightCount();
        g_found.pet = Pet::InstanceWithoutLoading()->IsLoaded();
        g_found.animations = AnimationManager::Instance()->IsLoaded();
        g_found.minutes = GameData::Instance()->GetTime();
        BaseState::InitState();
    }
};

// Registers the probe while the program's globals are initialised, before any test runs. The name
// has to equal the one GetName returns.
const bool kProbeRegistered = [] {
    GameStateRegistry().Register("StateExitProbe", []() -> GameState* { return new ExitProbeState; });
    return true;
}();

class StateExitTest : public testing::TestWithParam<const char*>
{
};

TEST_P(StateExitTest, EscapePausesWhereAllowedAndLeavingHandsTheNextScreenAnEmptyStage)
{
    (void)kProbeRegistered;
    const char* name = GetParam();
    GameData::SetHooks(ProgramCareerHooks());
    ScreenHarness harness(HouseScreenOptions());
    ASSERT_TRUE(harness.Start(name)) << harness.Log();
    MakeHealthyPet();
    harness.Steps(3);
    ASSERT_EQ(harness.CurrentState(), name) << harness.Log();
    // These two values serve the failure messages alone: they show whether the screen had lights
    // or a pet to clean up.
    const bool lit = GraphicsManager::Instance()->GetLightCount() > 0;
    const bool posed = Pet::InstanceWithoutLoading()->IsLoaded();

    // Escape pauses wherever the game may stop; play then goes on.
    harness.PressKey(platform::vk::kEscape);
    GameLoop* loop = GameLoop::Instance();
    // Checks both directions: a screen that may not pause must ignore the key.
    EXPECT_EQ(loop->IsPaused(GameLoop::kMainScreen), BaseState::CanPause(name));
    // Both screens are released before the switch, so the rest of the test runs with the game
    // going on.
    loop->SetPaused(false, GameLoop::kSubScreen, false, false);
    loop->SetPaused(false, GameLoop::kMainScreen, false, false);
    harness.Step();
    ASSERT_EQ(harness.CurrentState(), name) << harness.Log();

    // Drops the previous case's findings, so that they cannot stand in for this one's.
    g_found = LeftBehind();
    // MakeHealthyPet left the clock at 14:00; a known 10:00 just before the switch makes the
    // expected time 600 plus the visit's minutes.
    GameData::Instance()->SetTime(10, 0);
    ASSERT_TRUE(EnterState(harness, "StateExitProbe")) << harness.Log();
    ASSERT_TRUE(g_found.seen);
    EXPECT_FALSE(g_found.camera);
    EXPECT_EQ(g_found.lights, 0) << "lit before: " << lit;
    EXPECT_FALSE(g_found.pet) << "pet loaded before: " << posed;
    EXPECT_FALSE(g_found.animations);
    // The switch's fade holds every update back: only the visit's own
    // minutes passed.
    EXPECT_EQ(g_found.minutes, 10 * 60 + GameData::GetVisitMinutes(name));
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, StateExitTest,
    testing::Values("AccessoriseState", "AgilityArenaState", "AgilityState", "AvatarChooseState",
                    "AvatarCustomizationState", "BeautyState", "CareerState", "CheckUpState", "CreditsState",
                    "DemoEndState", "EditorState", "FeedingState", "FetchState", "HuntState", "KeyboardState",
                    "LanguageState", "LeapArenaState", "LeapState", "MainMenuState", "MaintenanceState",
                    "MiniGameMenuState", "PetChooseState", "PettingState", "SaveState", "ShopState1", "ShopState2",
                    "ShopState3", "ShopState4", "SleepingState", "StartUpState", "TestState", "TitleState",
                    "TricksState", "TugOfWarState", "WalkiesState1", "WalkiesState2", "WalkiesState3",
                    "WalkiesState4", "WashState"),
    [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}
