/*
 * Opens, slides and closes a FadeBox inside a running harness and checks its offset, parts, sound
 * and clicks. The box is held in a global that the fixture fills after the harness has started a
 * small game state; that state updates and draws the box and drops it when it exits. Tests act on
 * the box directly and then step the harness, which is what makes the panel move.
 */
#include "framework/gui/FadeBox.h"

#include "core/GameState.h"
#include "framework/NDSGameState.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageListener.h"
#include "framework/gui/NDSMessageServer.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "tests/harness/ScreenHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Global because the harness is given only the state's registered name, which leaves no way to
// hand the state a box.
std::unique_ptr<FadeBox> g_box;

// Shows the fade box of the test; the stylus reaches its button.
class FadeBoxTestState : public NDSGameState
{
public:
    void InitState() override {}
    void ExitState() override { g_box.reset(); }
    void UpdateState(float seconds) override
    {
        // The state is started before SetUp makes the box, so there may be none yet.
        if (g_box != nullptr)
            g_box->UpdateWithButton(seconds);
    }
    void RenderState() override
    {
        if (g_box != nullptr)
            g_box->Render();
    }
    const char* GetName() const override { return "FadeBoxTestState"; }
};

constexpr float kFadeStep = 1.0f / 30.0f;

class FadeBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const auto white = [](int, int) { return RwRGBA{255, 255, 255, 255}; };
        m_harness.WriteProjectImage("Iso/fadebox.tga", 128, 128, white);
        m_harness.WriteProjectImage("Iso/onebox.tga", 512, 64, white);
        ASSERT_TRUE(m_harness.Start("FadeBoxTestState"));
        g_box = std::make_unique<FadeBox>(100, 600, "Well done");
    }

    void TearDown() override { m_harness.Stop(); }

    ScreenHarness m_harness;
};
}

PW_REGISTER_CLASS(GameStateRegistry, GameState, FadeBoxTestState)

TEST_F(FadeBoxTest, ItStartsHiddenBelowTheScreenAndDrawsNothing)
{
    EXPECT_EQ(g_box->GetState(), FadeBox::kHidden);
    // Hidden is 184 units below the open place: 600 + 184 = 784, past the 768 of the screen. The
    // button's sprite sits 16 above the panel, at 768.
    EXPECT_FLOAT_EQ(g_box->GetOffset(), 184.0f);
    EXPECT_EQ(g_box->GetBox()->y, 784);
    EXPECT_EQ(g_box->GetBox()->alpha, 16);
    EXPECT_EQ(g_box->GetButton()->GetSprite()->x, 576);
    EXPECT_EQ(g_box->GetButton()->GetSprite()->y, 768);
    m_harness.Steps(3);
    EXPECT_EQ(g_box->GetState(), FadeBox::kHidden);
    EXPECT_FALSE(m_harness.TextDrawn("Well done"));
}

TEST_F(FadeBoxTest, ItSlidesInAt120UnitsASecondAndChimesOnArrival)
{
    g_box->Open("Level up");
    EXPECT_EQ(g_box->GetState(), FadeBox::kSlidingIn);
    // 184 units at 120 a second: about 1.53 s.
    m_harness.Steps(45, kFadeStep);
    EXPECT_EQ(g_box->GetState(), FadeBox::kSlidingIn);
    // 45 steps of 4 units make 180, so 4 units are left and the panel stands at about 604. The
    // tolerance covers the rounding of 45 steps.
    EXPECT_NEAR(g_box->GetOffset(), 184.0f - 45 * 4.0f, 1e-3f);
    EXPECT_EQ(g_box->GetBox()->y, 600 + static_cast<int>(g_box->GetOffset()));
    EXPECT_TRUE(m_harness.TextDrawn("Level up"));
    // The 46th step covers the last 4 units; the second leaves room for rounding.
    m_harness.Steps(2, kFadeStep);
    EXPECT_EQ(g_box->GetState(), FadeBox::kOpen);
    EXPECT_FLOAT_EQ(g_box->GetOffset(), 0.0f);
    EXPECT_TRUE(g_box->IsOpen());
    EXPECT_EQ(g_box->GetBox()->y, 600);
    EXPECT_EQ(g_box->GetButton()->GetSprite()->y, 584);
    // The text starts 8 units below the panel's top.
    EXPECT_EQ(g_box->GetText().clip.y, 608);
    SoundVoice* chime = NDSSoundEngine::Instance()->GetSound(FadeBox::kArrivalSound);
    ASSERT_NE(chime, nullptr);
    EXPECT_TRUE(chime->IsPlaying());
}

TEST_F(FadeBoxTest, TheWholePanelIsItsButtonWhileOpen)
{
    g_box->Show();
    m_harness.Steps(50);
    ASSERT_TRUE(g_box->IsOpen());
    // The hit rectangle runs from the panel's left edge over 672 units.
    EXPECT_TRUE(g_box->HitTest(110, 600));
    EXPECT_TRUE(g_box->HitTest(760, 700));
    EXPECT_FALSE(g_box->HitTest(90, 600));
    EXPECT_FALSE(g_box->HitTest(300, 560));
    EXPECT_TRUE(g_box->IsEnabled());

    int clicks = 0;
    // A local struct cannot reach the test's variables, so it gets a pointer to the count.
    struct Counter : NDSMessageListener
    {
        int* clicks;
        bool OnMessage(NDSMessageServer* sender, int id, int) override
        {
            *clicks += id == sender->GetMessageId("Clicked") ? 1 : 0;
            return false;
        }
    } counter;
    counter.clicks = &clicks;
    g_box->GetButtonServer()->RegisterListener(&counter);
    m_harness.Tap(200, 620);
    EXPECT_EQ(clicks, 1);

    // Closing lets go of a pressed button and slides the panel away.
    m_harness.SetStylus(200, 620, true);
    m_harness.Step();
    ASSERT_EQ(g_box->GetButton()->GetState(), Button::kPressed);
    g_box->Close();
    // Closing resets the button without a click, which is why the count is still 1 at the end
    // although the stylus was down.
    EXPECT_EQ(g_box->GetButton()->GetState(), Button::kUp);
    m_harness.SetStylus(0, 0, false);
    m_harness.Steps(46);
    EXPECT_EQ(g_box->GetState(), FadeBox::kSlidingOut);
    m_harness.Steps(2);
    EXPECT_EQ(g_box->GetState(), FadeBox::kHidden);
    EXPECT_EQ(clicks, 1);
    // The listener lives on this test's stack and the box lives on until TearDown, so it must be
    // taken off here.
    g_box->GetButtonServer()->UnregisterListener(&counter);
}

TEST_F(FadeBoxTest, CloseIfOpenOnlyClosesAPanelThatIsComingOrThere)
{
    struct Case
    {
        int state;
        int expected;
    };
    for (const Case& c : {Case{FadeBox::kHidden, FadeBox::kHidden}, Case{FadeBox::kSlidingIn, FadeBox::kSlidingOut},
                          Case{FadeBox::kOpen, FadeBox::kSlidingOut}, Case{FadeBox::kSlidingOut, FadeBox::kSlidingOut}})
    {
        // Sets the state directly, so each case starts where it needs to without sliding there.
        g_box->SetState(c.state);
        g_box->CloseIfOpen();
        EXPECT_EQ(g_box->GetState(), c.expected) << c.state;
    }
    // Opening while sliding out turns it round; an open panel only takes the text.
    g_box->SetState(FadeBox::kSlidingOut);
    g_box->Open("Again");
    EXPECT_EQ(g_box->GetState(), FadeBox::kSlidingIn);
    g_box->SetState(FadeBox::kOpen);
    g_box->Open("Other");
    EXPECT_EQ(g_box->GetState(), FadeBox::kOpen);
    EXPECT_EQ(g_box->GetText().GetText(), "Other");

    // Moving an open panel takes the text along: 400 + 8 = 408.
    g_box->SetPosition(50, 400);
    EXPECT_EQ(g_box->GetText().clip.x, 50);
    EXPECT_EQ(g_box->GetText().clip.y, 408);
}
