/*
 * Drives the loading screen through its language pictures, step pips and timed bar, and reads
 * pixels back from the window. The fixture feeds the screen a language and a clock from two
 * globals, so a test sets g_language or g_now and then calls the screen. Begin has to come first:
 * without it ShowStep returns 0 and nothing is shown. The pictures are solid red, blue and green,
 * so a pixel's colour tells which of them drew it.
 */
#include "framework/LoadingScreen.h"

#include "core/GameState.h"
#include "framework/NDSGameState.h"
#include "tests/harness/ScreenHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{
// An empty state, there because the harness starts the program on a registered state by name.
class LoadingTestState : public NDSGameState
{
public:
    void InitState() override {}
    void ExitState() override {}
    void UpdateState(float) override {}
    void RenderState() override {}
    const char* GetName() const override { return "LoadingTestState"; }
};

// Globals, because the captureless lambdas installed in SetUp read them; g_now counts ticks,
// kFrequency of them to the second.
int g_language = 0;
int64_t g_now = 0;
constexpr int64_t kFrequency = 1000;

// Each channel may be off by 8, so 247, 8, 8 still passes as red; alpha is not compared.
bool Is(const RwRGBA& got, int r, int g, int b)
{
    constexpr int kTolerance = 8;
    return std::abs(got.red - r) <= kTolerance && std::abs(got.green - g) <= kTolerance &&
           std::abs(got.blue - b) <= kTolerance;
}

// An 800 x 600 window: the loading screen's layout unscaled.
ScreenHarness::Options DesignSize()
{
    ScreenHarness::Options options;
    options.width = 800;
    options.height = 600;
    // Matches the Menu/tex folder that SetUp writes the pictures to.
    options.configLines.push_back("TextureSet tex");
    return options;
}

class LoadingScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_language = 0;
        g_now = 0;
        LoadingScreen::SetLanguageSource([] { return g_language; });
        LoadingScreen::SetCounterSource([] { return g_now; }, kFrequency);
        const auto solid = [](RwUInt8 r, RwUInt8 g, RwUInt8 b) {
            return [r, g, b](int, int) { return RwRGBA{r, g, b, 255}; };
        };
        m_harness.WriteProjectImage("Menu/tex/generic_english.tga", 64, 64, solid(255, 0, 0));
        m_harness.WriteProjectImage("Menu/tex/generic_german.tga", 64, 64, solid(0, 0, 255));
        m_harness.WriteProjectImage("Menu/tex/loading_bar.tga", 64, 8, solid(0, 255, 0));
        // Drops an instance left over from before, so the next Instance call starts afresh.
        LoadingScreen::DestroyInstance();
        ASSERT_TRUE(m_harness.Start("LoadingTestState"));
    }

    void TearDown() override
    {
        LoadingScreen::DestroyInstance();
        m_harness.Stop();
        // The sources are set on the class and not on the instance, so destroying the screen is
        // not enough to take them out.
        LoadingScreen::SetLanguageSource(nullptr);
        LoadingScreen::SetCounterSource(nullptr, 0);
    }

    static LoadingScreen* Screen() { return LoadingScreen::Instance(); }

    ScreenHarness m_harness{DesignSize()};
};
}

PW_REGISTER_CLASS(GameStateRegistry, GameState, LoadingTestState)

TEST_F(LoadingScreenTest, ThePictureOfTheLanguageFillsTheMiddleHalf)
{
    struct Case
    {
        int language;
        int r, g, b;
    };
    // Language 9 falls back to the English picture, as -1 does in the name checks below.
    for (const Case& c : {Case{0, 255, 0, 0}, Case{1, 0, 0, 255}, Case{9, 255, 0, 0}})
    {
        g_language = c.language;
        Screen()->Begin(15.0f, false);
        ASSERT_TRUE(Screen()->IsShown()) << c.language;
        EXPECT_TRUE(Is(m_harness.WindowPixel(400, 300), c.r, c.g, c.b)) << c.language;
        // The middle half of 600 rows runs from 150 to 450, so 160 lies inside the picture, and
        // 140 and 460 lie in the black bands.
        EXPECT_TRUE(Is(m_harness.WindowPixel(400, 160), c.r, c.g, c.b)) << c.language;
        EXPECT_TRUE(Is(m_harness.WindowPixel(400, 140), 0, 0, 0)) << c.language;
        EXPECT_TRUE(Is(m_harness.WindowPixel(400, 460), 0, 0, 0)) << c.language;
        Screen()->End(true);
        EXPECT_FALSE(Screen()->IsShown());
        EXPECT_TRUE(Is(m_harness.WindowPixel(400, 300), 0, 0, 0)) << c.language;
    }
    EXPECT_STREQ(LoadingScreen::PictureName(2), "generic_french.tga");
    EXPECT_STREQ(LoadingScreen::PictureName(4), "generic_italian.tga");
    EXPECT_STREQ(LoadingScreen::PictureName(-1), "generic_english.tga");
    EXPECT_TRUE(m_harness.LogContains("loading screen done"));
}

TEST_F(LoadingScreenTest, EachStepDrawsItsPipsTwentyFivePixelsApart)
{
    Screen()->Begin(15.0f, false);
    EXPECT_EQ(Screen()->GetBarX(), 275);
    EXPECT_EQ(Screen()->GetBarY(), 205);
    EXPECT_EQ(Screen()->GetBarWidth(), 468);
    EXPECT_EQ(Screen()->GetBarHeight(), 4);

    EXPECT_EQ(Screen()->ShowStep(0, true), 3);
    EXPECT_TRUE(Is(m_harness.WindowPixel(285, 207), 255, 0, 0));
    // Step 4 gives four pips, starting at x 275, 300, 325 and 350; the place of a fifth, at 375,
    // still shows the picture.
    EXPECT_EQ(Screen()->ShowStep(4, true), 3);
    for (int pip = 0; pip < 4; ++pip)
    {
        EXPECT_TRUE(Is(m_harness.WindowPixel(275 + 25 * pip + 10, 207), 0, 255, 0)) << pip;
        // The gap between two pips keeps the picture.
        EXPECT_TRUE(Is(m_harness.WindowPixel(275 + 25 * pip + 22, 207), 255, 0, 0)) << pip;
    }
    EXPECT_TRUE(Is(m_harness.WindowPixel(275 + 25 * 4 + 10, 207), 255, 0, 0));
    // The bar starts at row 205 and is 4 high, so row 210 is below it.
    EXPECT_TRUE(Is(m_harness.WindowPixel(285, 210), 255, 0, 0));
    // The last row of pips is held on the screen before the end clears it.
    const auto ending = std::chrono::steady_clock::now();
    Screen()->End(false);
    EXPECT_GE(std::chrono::steady_clock::now() - ending, std::chrono::milliseconds(30));
    EXPECT_EQ(Screen()->ShowStep(4, true), 0);
}

TEST_F(LoadingScreenTest, WithoutBeginNothingIsDrawnOrReleased)
{
    m_harness.Step();
    Screen()->End(true);
    EXPECT_EQ(Screen()->ShowStep(12, true), 0);
    EXPECT_FALSE(Screen()->IsShown());
    EXPECT_FALSE(m_harness.LogContains("Rendering END"));
}

TEST_F(LoadingScreenTest, TheTimedBarGrowsWithTheClockUpToFull)
{
    Screen()->Begin(10.0f, true);
    // Begin ran with the clock at 0, so five of its ten seconds have passed and progress is half.
    g_now = 5 * kFrequency;
    Screen()->UpdateProgress();
    EXPECT_EQ(Screen()->GetProgress(), LoadingScreen::kFull / 2);
    Screen()->DrawProgress();
    // Half of the 468 pixel bar is 234, so the green ends near 275 + 234 = 509, between the
    // sampled points 475 and 535.
    EXPECT_TRUE(Is(m_harness.WindowPixel(275 + 200, 206), 0, 255, 0));
    EXPECT_TRUE(Is(m_harness.WindowPixel(275 + 260, 206), 255, 0, 0));
    // Forty seconds is four times the duration, yet progress stops at kFull.
    g_now = 40 * kFrequency;
    Screen()->UpdateProgress();
    EXPECT_EQ(Screen()->GetProgress(), LoadingScreen::kFull);
    Screen()->End(true);
    Screen()->UpdateProgress();
    EXPECT_EQ(Screen()->GetProgress(), LoadingScreen::kFull);
}
