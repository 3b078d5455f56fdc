/*
 * Runs a side-view state inside the whole program through ScreenHarness, with a small state class
 * registered under names the program can start. The tests place the pet, let the view scroll after
 * it and show arena results, then read the outcome from the state, the Pet and GameData
 * singletons, the log and the rendered frame. Files have to be written before Start, because the
 * state loads its layers as it starts.
 */
#include "tests/states/base/PlayfieldHarness.h"

#include "core/GameState.h"
#include "core/MainProgram.h"
#include "framework/gui/Button.h"
#include "framework/gui/ParallaxLayer.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/InfoBox.h"
#include "states/base/ParallaxState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// File-wide because the registry builds the state without arguments for a test to set. SetUp
// clears it, so following is off until a test turns it on.
bool g_follow = false;

// A side-view activity: the layers around the pet, the view following it.
class ParallaxTestState : public ParallaxState
{
public:
    explicit ParallaxTestState(const char* layers) : ParallaxState(layers) {}

    void UpdateState(float seconds) override
    {
        // The base state is updated first, so the view follows the pet from where this frame has
        // left it.
        ParallaxState::UpdateState(seconds);
        if (g_follow)
            FollowPet(seconds);
    }
    void RenderState() override
    {
        // The order is the picture's order: back layers, the pet over them, the front layer over
        // the pet, and the overlay on top.
        BaseState::RenderState();
        RenderBackLayers();
        RenderPet();
        RenderFrontLayer();
        RenderOverlay();
    }
    const char* GetName() const override { return "LeapState"; }
};

// The initialiser runs when the test program loads, so both names are registered before any test
// starts one. A registered function returns a new state for the program to hold.
const bool kParallaxRegistered = [] {
    GameStateRegistry().Register("LeapState", []() -> GameState* {
        return new ParallaxTestState("<PP>\\Parallax\\Layers.xml");
    });
    // Nothing writes this layer file, so the state stands for an activity whose layers are
    // missing.
    GameStateRegistry().Register("AgilityState", []() -> GameState* {
        return new ParallaxTestState("<PP>\\Parallax\\Missing.xml");
    });
    return true;
}();

class ParallaxStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        (void)kParallaxRegistered;
        g_follow = false;
        m_harness.WriteProjectImage("Parallax/sky.tga", 64, 32, [](int, int) { return RwRGBA{0, 0, 200, 255}; });
        m_harness.WriteProjectImage("Parallax/grass.tga", 64, 32, [](int, int) { return RwRGBA{0, 200, 0, 255}; });
        m_harness.WriteProjectFile("Parallax/Layers.xml",
                                   "<Root><Layers><L texture=\"<PP>\\Parallax\\sky.tga\" z=\"8000\" scrollSpeed=\"0.25\"/>"
                                   "<L texture=\"<PP>\\Parallax\\grass.tga\" y=\"700\" z=\"10\"/></Layers></Root>");
    }

    // Null means either that the harness could not start the state or that the current state is no
    // ParallaxState. Callers assert on the result before using it.
    ParallaxState* Start(const char* name)
    {
        if (!m_harness.Start(name))
            return nullptr;
        return dynamic_cast<ParallaxState*>(MainProgram::Instance()->GetCurrentState());
    }

    // Built together with the fixture, before SetUp, which already writes files through it.
    ScreenHarness m_harness{PlayfieldHarnessOptions()};
};
}

TEST_F(ParallaxStateTest, StartsWithItsLayersAndTheOkButton)
{
    ParallaxState* state = Start("LeapState");
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(state->GetView().GetLayerCount(), 2);
    EXPECT_FLOAT_EQ(state->GetView().GetLayer(0).scrollSpeed, 0.25f);
    EXPECT_EQ(state->GetView().GetLayer(1).y, 700);
    EXPECT_STREQ(state->GetBackState(), "MainMenuState");
    EXPECT_TRUE(state->GetInfoBox()->GetOkButton()->IsEnabled());
    EXPECT_EQ(state->GetPetScreenX(), 512);
    EXPECT_EQ(state->GetCourseLength(), 40000);
    m_harness.Step();
    // The grass is 32 high from y 700, so row 710 lies in it. Column 100 is beyond the picture's
    // own 64 texels, so the layer has to cover more than one picture width.
    const RwRGBA grass = m_harness.Pixel(100, 710);
    EXPECT_GT(grass.green, 150);
    // The first state is stopped before the other one is started; its pointer is not used after
    // this.
    m_harness.Stop();

    ParallaxState* bare = Start("AgilityState");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetView().GetLayerCount(), 0);
    EXPECT_TRUE(m_harness.LogContains("the layer file <PP>\\Parallax\\Missing.xml cannot be read"));
}

TEST_F(ParallaxStateTest, ThePetIsPlacedOnItsPlaneFacingTheCourse)
{
    ParallaxState* state = Start("LeapState");
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Sizes other than kPetScale are set on purpose, so the checks at the end prove that PlacePet
    // replaces both scales.
    Pet::Instance()->SetScale(3.0f, 3.0f, 3.0f);
    Pet::Instance()->SetMotionScale(2.0f, 2.0f, 2.0f);
    state->PlacePet(200, 500, 3000);
    EXPECT_EQ(state->GetPetScreenX(), 200);
    EXPECT_EQ(state->GetCourseLength(), 3000);
    Pet* pet = Pet::Instance();
    const float k = ParallaxView::PlaneScale();
    // Screen points are measured from the centre (512, 384), and world y points up. With k about
    // 0.0331, x is -312k, about -10.3, and y is -116k, about -3.8.
    EXPECT_FLOAT_EQ(pet->GetPosition().x, k * (200 - 512));
    EXPECT_FLOAT_EQ(pet->GetPosition().y, k * (384 - 500));
    EXPECT_FLOAT_EQ(pet->GetSideHeight(), k * (384 - 500));
    // A turn of 90 degrees about the y axis: a quaternion holds the cosine and sine of half the
    // angle, hence pi / 4.
    EXPECT_NEAR(pet->GetOrientation().w, std::cos(3.1415926f / 4.0f), 1e-6f);
    EXPECT_NEAR(pet->GetOrientation().y, std::sin(3.1415926f / 4.0f), 1e-6f);
    EXPECT_FLOAT_EQ(pet->GetHeading(), 90.0f);
    EXPECT_TRUE(pet->IsAnimationDone());
    // Every side-view game shows the pet at the one size, whatever it had.
    EXPECT_EQ(pet->GetScale(), Vector3(ParallaxView::kPetScale, ParallaxView::kPetScale, ParallaxView::kPetScale));
    EXPECT_EQ(pet->GetMotionScale(),
              Vector3(ParallaxView::kPetScale, ParallaxView::kPetScale, ParallaxView::kPetScale));
}

TEST_F(ParallaxStateTest, TheViewFollowsThePetAlongTheCourse)
{
    ParallaxState* state = Start("LeapState");
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->PlacePet(300, 500, 3000);
    g_follow = true;
    // The pet left of where the camera holds it: the course stays at 0.
    m_harness.Steps(20);
    EXPECT_EQ(state->GetView().GetScrollPos(), 0.0f);

    const float k = ParallaxView::PlaneScale();
    // Course x 1500 expressed in world units. The view settles at 1200, which leaves the pet 300
    // from its left edge, where it was placed.
    Pet::Instance()->SetPosition(k * (1500 - 512), 0.0f, 0.0f);
    // The view approaches its target over many frames, so enough steps are run for it to settle
    // within 2.
    m_harness.Steps(150);
    EXPECT_NEAR(state->GetView().GetScrollPos(), 1200.0f, 2.0f);
    EXPECT_NEAR(state->GetView().GetLayer(0).GetOffset(), state->GetView().GetScrollPos() * 0.25f, 0.01f);

    // Never past the course's end.
    Pet::Instance()->SetPosition(k * (90000 - 512), 0.0f, 0.0f);
    m_harness.Steps(150);
    EXPECT_NEAR(state->GetView().GetScrollPos(), 3000.0f, 2.0f);
}

TEST_F(ParallaxStateTest, ArenaResultsShowTheirBoxAndPay)
{
    ParallaxState* state = Start("LeapState");
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData* career = GameData::Instance();
    // Adding the difference makes the balance exactly 100, whatever the career started with.
    career->AddMoney(100 - career->GetMoney());
    career->SetArenaResults(0);

    const int errors = m_harness.Errors();
    // A place of 0 is refused: one error, no box and no money.
    state->ShowArenaResult(0, 3);
    EXPECT_EQ(m_harness.Errors(), errors + 1);
    EXPECT_FALSE(state->IsResultShown());
    EXPECT_EQ(career->GetMoney(), 100);

    state->ShowArenaResult(2, 3);
    EXPECT_TRUE(state->IsResultShown());
    // Second place pays 25 and counts as one arena result.
    EXPECT_EQ(career->GetMoney(), 125);
    EXPECT_EQ(career->GetArenaResults(), 1);
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), ParallaxState::kResultBoxPosition);
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    EXPECT_EQ(state->GetNextState(), "MainMenuState");
    m_harness.Steps(2);
    EXPECT_TRUE(m_harness.TextDrawn("<ArenaBox>"));
    EXPECT_TRUE(m_harness.TextDrawn("<ArenaGoodBody>"));

    career->SetArenaLevel(3);
    // A win raises the arena level from 3 to 4 and pays 50, so 125 becomes 175. The body text
    // drawn below names the new level, not the one just played.
    state->ShowArenaResult(1, 3);
    EXPECT_EQ(career->GetArenaLevel(), 4);
    EXPECT_EQ(career->GetMoney(), 175);
    m_harness.Steps(2);
    EXPECT_TRUE(m_harness.TextDrawn("<Arena4WonBody>"));
}
