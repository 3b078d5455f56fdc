/*
 * Drives the picture sequence states through a screen harness and checks when they hold, fade,
 * react to input and ask to close. A close hook counts the requests in a file-wide counter, which
 * the fixture resets before each test, so tests can assert both the moment of closing and that it
 * happens once. Time passes only as the tests step the harness, so the expected durations are sums
 * of step lengths.
 */
#include "states/CreditsState.h"
#include "states/DemoEndState.h"

#include "framework/gui/GraphicsManager.h"
#include "graphics/TextureManager.h"
#include "platform/os/VirtualKeys.h"
#include "tests/states/FrontEndHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vk = platform::vk;

namespace
{
// File-wide because the hook is a plain function without a context argument.
int g_closes = 0;

void CountClose()
{
    ++g_closes;
}

class CreditsStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_closes = 0;
        PictureSequenceState::SetCloseHook(&CountClose);
    }
    // Runs before the harness member is destroyed, so nothing done during its destruction reaches
    // the counter.
    void TearDown() override { PictureSequenceState::SetCloseHook(nullptr); }

    // Looked up on every call instead of being kept, since a switch can put another state in
    // place.
    PictureSequenceState* Pictures() const { return CurrentStateAs<PictureSequenceState>(); }

    // Steps until the program is asked to close; the seconds it took.
    float SecondsUntilClosed(float step, float limit)
    {
        float elapsed = 0.0f;
        // The result overshoots the close by up to one step. If nothing closes, it comes back at
        // about the limit, which the callers' expectations then reject.
        while (elapsed < limit && g_closes == 0)
        {
            m_harness.Step(step);
            elapsed += step;
        }
        return elapsed;
    }

    void Touch(float step)
    {
        // The stylus is down for exactly one step; the release is only set here and takes effect
        // with the next step.
        m_harness.SetStylus(512, 384, true);
        m_harness.Step(step);
        m_harness.SetStylus(512, 384, false);
    }

    static ScreenHarness::Options SmallWindow()
    {
        // Hundreds of frames: a small window keeps them quick.
        ScreenHarness::Options options = FrontEndOptions();
        options.width = 256;
        options.height = 192;
        return options;
    }

    ScreenHarness m_harness{SmallWindow()};
};
}

TEST_F(CreditsStateTest, WithoutInputFiveHoldsAndTheFadesPassThenTheProgramClosesOnce)
{
    ASSERT_TRUE(m_harness.Start("CreditsState"));
    for (int i = 0; i < CreditsState::kPictureCount; ++i)
        ASSERT_NE(Pictures()->GetPicture(i)->GetTexture(), nullptr) << i;
    // This step already uses up hold time, so kStep is added to the measured seconds below.
    m_harness.Step();
    EXPECT_EQ(Pictures()->GetFadePhase(), PictureSequenceState::kHolding);
    EXPECT_FLOAT_EQ(GraphicsManager::Instance()->GetBrightness(0), 0.0f);

    // 5 x 4 s held, five fade-outs and four fade-ins of 16/30 s.
    EXPECT_NEAR(SecondsUntilClosed(ScreenHarness::kStep, 40.0f) + ScreenHarness::kStep, 20.0f + 9.0f * 16.0f / 30.0f,
                0.25f);
    EXPECT_EQ(g_closes, 1);
    // At the end the index stands one past the last picture.
    EXPECT_EQ(Pictures()->GetPictureIndex(), CreditsState::kPictureCount);
    // Stepping on after the close shows that the request is not repeated.
    m_harness.Steps(5, 0.1f);
    EXPECT_EQ(g_closes, 1);
}

TEST_F(CreditsStateTest, ATouchIsIgnoredInTheFirstTwoSecondsAndEndsLaterHoldsAtOnce)
{
    ASSERT_TRUE(m_harness.Start("CreditsState"));
    m_harness.Steps(10, 0.1f);
    // The touch comes at 1.1 s and Enter at 1.2 s, both inside the first two seconds.
    Touch(0.1f);
    m_harness.KeyDown(vk::kReturn);
    m_harness.Step(0.1f);
    m_harness.KeyUp(vk::kReturn);
    EXPECT_EQ(Pictures()->GetFadePhase(), PictureSequenceState::kHolding);
    m_harness.Steps(8, 0.1f); // 2.1 s into the hold
    Touch(0.1f);
    EXPECT_EQ(Pictures()->GetFadePhase(), PictureSequenceState::kFadingOut);

    ASSERT_TRUE(m_harness.RunUntil([&] { return Pictures()->GetFadePhase() == PictureSequenceState::kHolding; }, 100,
                                   0.1f));
    EXPECT_EQ(Pictures()->GetPictureIndex(), 1);
    // The second picture has only just begun its hold, so the two-second wait applies to the first
    // one alone.
    Touch(0.1f);
    EXPECT_EQ(Pictures()->GetFadePhase(), PictureSequenceState::kFadingOut);
    EXPECT_EQ(g_closes, 0);
}

TEST_F(CreditsStateTest, TheDemoEndShowsTheLanguagesPictureAndClosesAfterAMinuteOrEnterAfterTwoSeconds)
{
    ASSERT_TRUE(m_harness.Start("DemoEndState"));
    const Texture* picture = Pictures()->GetPicture(0)->GetTexture();
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->GetFilePath().find("endscreen_en"), std::string::npos) << picture->GetFilePath();
    // The tolerance has to exceed the 0.5 s step, by which the measured time can overshoot 60.53
    // s.
    EXPECT_NEAR(SecondsUntilClosed(0.5f, 80.0f), 60.0f + 16.0f / 30.0f, 0.6f);
    EXPECT_EQ(g_closes, 1);
}

TEST_F(CreditsStateTest, TheDemoEndTakesEnterOnlyAfterTwoSeconds)
{
    ASSERT_TRUE(m_harness.Start("DemoEndState"));
    // 1.5 s have passed, so this Enter is too early; the next half second takes the hold past two.
    m_harness.Steps(3, 0.5f);
    m_harness.PressKey(vk::kReturn);
    EXPECT_EQ(Pictures()->GetFadePhase(), PictureSequenceState::kHolding);
    m_harness.Step(0.5f);
    m_harness.KeyDown(vk::kReturn);
    m_harness.Step(0.1f);
    m_harness.KeyUp(vk::kReturn);
    EXPECT_EQ(Pictures()->GetFadePhase(), PictureSequenceState::kFadingOut);
    // Only the fade of 16/30 s remains, whereas an unshortened hold would run into the 2 s limit
    // and fail.
    EXPECT_LT(SecondsUntilClosed(0.1f, 2.0f), 1.0f);
    EXPECT_EQ(g_closes, 1);
}

TEST_F(CreditsStateTest, TheDemoEndPictureIsGermanOnlyForLanguageZero)
{
    ASSERT_TRUE(m_harness.Start("DemoEndState"));
    for (const auto& [language, picture] : {std::pair{0, "endscreen_de"}, std::pair{1, "endscreen_en"}})
    {
        // Set before the switch, because the state picks its picture as it is entered anew.
        GameData::Instance()->SetLanguage(language);
        SwitchManager::Instance()->RequestSwitch("DemoEndState", GameLoop::kRequestScreen, 0);
        ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.PendingState().empty(); }, 20, 0.1f))
            << m_harness.Log();
        const Texture* shown = Pictures()->GetPicture(0)->GetTexture();
        ASSERT_NE(shown, nullptr) << language;
        EXPECT_NE(shown->GetFilePath().find(picture), std::string::npos) << shown->GetFilePath();
    }
    EXPECT_EQ(g_closes, 0);
}
