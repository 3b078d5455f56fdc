/*
 * Plays the two start-up logos in steps of a tenth of a second and checks their fades, their holds
 * and the request for the title screen. The fixture starts StartUpState before each test, and
 * Logos fetches the running state anew on each call. One test lets the sequence run by itself and
 * times it; the other cuts both holds short with the return key and the stylus.
 */
#include "states/StartUpState.h"

#include "framework/gui/GraphicsManager.h"
#include "platform/os/VirtualKeys.h"
#include "tests/states/FrontEndHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vk = platform::vk;

namespace
{
constexpr float kStartUpTenth = 0.1f;

// Compares each colour channel within 10 and ignores alpha. Blue keeps the two logo backgrounds
// apart: 0x20 and 0x10 differ by 16, while their reds and greens differ by just 8.
bool Near(const RwRGBA& pixel, int r, int g, int b)
{
    constexpr int kTolerance = 10;
    return std::abs(pixel.red - r) <= kTolerance && std::abs(pixel.green - g) <= kTolerance &&
           std::abs(pixel.blue - b) <= kTolerance;
}

class StartUpStateTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_harness.Start("StartUpState")); }

    StartUpState* Logos() const { return CurrentStateAs<StartUpState>(); }

    // Gives up after 100 steps, ten seconds of play, and returns false if the phase was not
    // reached.
    bool RunUntilPhase(int logo, int phase)
    {
        return m_harness.RunUntil(
            [&] { return Logos()->GetLogoIndex() == logo && Logos()->GetFadePhase() == phase; }, 100, kStartUpTenth);
    }

    ScreenHarness m_harness{FrontEndOptions()};
};
}

TEST_F(StartUpStateTest, BothLogosFadeInHoldAndTheFirstFadesOutBeforeTheTitle)
{
    m_harness.Step(kStartUpTenth);
    EXPECT_EQ(Logos()->GetFadePhase(), StartUpState::kFadingIn);
    // One tenth into the fade the screen is still well below the 0 of a full picture, and the
    // state and the graphics manager must agree on the value.
    EXPECT_FLOAT_EQ(Logos()->GetBrightness(), -13.0f);
    EXPECT_FLOAT_EQ(GraphicsManager::Instance()->GetBrightness(0), -13.0f);

    float elapsed = kStartUpTenth;
    float firstLogoEnded = 0.0f;
    bool firstLogoShown = false;
    bool secondLogoShown = false;
    // Ends as soon as the title is requested, so elapsed measures the time up to the request; 12
    // seconds is the cap.
    while (elapsed < 12.0f && m_harness.PendingState().empty() && m_harness.CurrentState() == "StartUpState")
    {
        m_harness.Step(kStartUpTenth);
        elapsed += kStartUpTenth;
        const StartUpState* logos = Logos();
        // Once done, the game loop's switch fade takes the brightness over.
        if (logos->GetFadePhase() != StartUpState::kHolding || logos->GetLogoIndex() == StartUpState::kDone)
            continue;
        EXPECT_FLOAT_EQ(GraphicsManager::Instance()->GetBrightness(0), 0.0f);
        // The generated logos differ in their background colour.
        const RwRGBA centre = m_harness.Pixel(512, 600);
        if (logos->GetLogoIndex() == 0)
            firstLogoShown = firstLogoShown || Near(centre, 0x10, 0x18, 0x20);
        else if (logos->GetLogoIndex() == 1)
        {
            secondLogoShown = secondLogoShown || Near(centre, 0x18, 0x10, 0x10);
            // Zero means not yet noted, so only the first sight of the second logo's hold is kept.
            // The time therefore includes that logo's fade-in: 0.6 + 3 + 0.6 + 0.6 = 4.8.
            if (firstLogoEnded == 0.0f)
                firstLogoEnded = elapsed;
        }
    }
    EXPECT_TRUE(firstLogoShown);
    EXPECT_TRUE(secondLogoShown);
    EXPECT_EQ(m_harness.PendingState(), "TitleState");
    // In 0.6 s, held 3 s, out 0.6 s; in 0.6 s, held 3 s; then the request.
    EXPECT_NEAR(firstLogoEnded, 4.8f, 0.25f);
    // 4.8 plus the 3 seconds of the second hold is 7.8, and the request follows one step later.
    EXPECT_NEAR(elapsed, 7.9f, 0.25f);
    EXPECT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "TitleState"; }, 60));
}

TEST_F(StartUpStateTest, EnterAndTouchDoNothingWhileFadingInAndEndTheHoldAtOnce)
{
    m_harness.Step(kStartUpTenth);
    // Key and stylus both come within the first 0.3 seconds, inside the 0.6 seconds of the fade.
    m_harness.KeyDown(vk::kReturn);
    m_harness.Step(kStartUpTenth);
    m_harness.KeyUp(vk::kReturn);
    m_harness.SetStylus(512, 384, true);
    m_harness.Step(kStartUpTenth);
    m_harness.SetStylus(512, 384, false);
    EXPECT_EQ(Logos()->GetFadePhase(), StartUpState::kFadingIn);
    EXPECT_EQ(Logos()->GetLogoIndex(), 0);

    // The first update of the hold already listens.
    ASSERT_TRUE(RunUntilPhase(0, StartUpState::kHolding));
    m_harness.KeyDown(vk::kReturn);
    m_harness.Step(kStartUpTenth);
    m_harness.KeyUp(vk::kReturn);
    EXPECT_EQ(Logos()->GetFadePhase(), StartUpState::kFadingOut);
    EXPECT_EQ(Logos()->GetLogoIndex(), 0);

    // A stylus held down ends the second logo without its fade-out.
    ASSERT_TRUE(RunUntilPhase(1, StartUpState::kHolding));
    m_harness.Step(kStartUpTenth);
    m_harness.SetStylus(300, 300, true);
    m_harness.Step(kStartUpTenth);
    // The state is done on this step, but the request for the title comes with the next one.
    EXPECT_EQ(Logos()->GetLogoIndex(), StartUpState::kDone);
    EXPECT_FLOAT_EQ(Logos()->GetBrightness(), 0.0f);
    m_harness.SetStylus(300, 300, false);
    m_harness.Step(kStartUpTenth);
    EXPECT_EQ(m_harness.PendingState(), "TitleState");
}
