/*
 * Drives the language screen through a test harness, by keys and by stylus taps, and checks what
 * the choice leaves behind. The tests read the shown language from the screen itself while it is
 * up. Once the choice is confirmed they wait for the title screen, then check the language kept in
 * the career data, the text table and the title picture.
 */
#include "states/LanguageState.h"

#include "framework/text/NDSTextManager.h"
#include "graphics/TextureManager.h"
#include "platform/os/VirtualKeys.h"
#include "states/TitleState.h"
#include "tests/states/FrontEndHarness.h"

#include <gtest/gtest.h>

namespace vk = platform::vk;

namespace
{
// Inside each button: the arrows are 16 x 64 at their position, the OK
// button's hit area 52 x 53.
constexpr int kNextX = 760;
constexpr int kPreviousX = 264;
constexpr int kArrowY = 410;
constexpr int kLanguageOkX = 500;
constexpr int kLanguageOkY = 720;

class LanguageStateTest : public testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without a started
    // screen.
    void SetUp() override { ASSERT_TRUE(m_harness.Start("LanguageState")); }

    LanguageState* Screen() const { return CurrentStateAs<LanguageState>(); }

    // An empty pending state is required too, so the switch is over before the title is examined.
    bool ReachesTitle()
    {
        return m_harness.RunUntil(
            [&] { return m_harness.CurrentState() == "TitleState" && m_harness.PendingState().empty(); }, 120);
    }

    // Call only after ReachesTitle has passed, as the state pointer is used unchecked. Without a
    // texture the path is empty, and the callers' search for a name then fails.
    std::string TitlePicture() const
    {
        const Texture* picture = CurrentStateAs<TitleState>()->GetPicture().GetTexture();
        return picture != nullptr ? picture->GetFilePath() : std::string();
    }

    ScreenHarness m_harness{FrontEndOptions()};
};
}

TEST_F(LanguageStateTest, RightAndEnterStoreEnglishAndItsTableResolves)
{
    ASSERT_NE(Screen()->GetOkButton(), nullptr);
    ASSERT_NE(Screen()->GetNextButton(), nullptr);
    ASSERT_NE(Screen()->GetPreviousButton(), nullptr);
    EXPECT_EQ(Screen()->GetLanguage(), LanguageState::kGerman);

    m_harness.PressKey(vk::kRight);
    EXPECT_EQ(Screen()->GetLanguage(), LanguageState::kEnglish);
    m_harness.PressKey(vk::kReturn);
    // Enter may already have replaced the screen, so a null one counts as confirmed.
    EXPECT_TRUE(Screen() == nullptr || Screen()->IsConfirmed());
    ASSERT_TRUE(ReachesTitle());
    EXPECT_EQ(GameData::Instance()->GetLanguage(), LanguageState::kEnglish);
    EXPECT_EQ(NDSTextManager::Instance()->GetText("Continue"), "Continue");
    EXPECT_NE(TitlePicture().find("title_en"), std::string::npos) << TitlePicture();
}

TEST_F(LanguageStateTest, ConfirmingUntouchedChoosesGermanAndTheGermanTitle)
{
    m_harness.Tap(kLanguageOkX, kLanguageOkY);
    ASSERT_TRUE(ReachesTitle());
    EXPECT_EQ(GameData::Instance()->GetLanguage(), LanguageState::kGerman);
    EXPECT_EQ(NDSTextManager::Instance()->GetText("Continue"), "Weiter");
    EXPECT_NE(TitlePicture().find("title_de"), std::string::npos) << TitlePicture();
}

TEST_F(LanguageStateTest, TheArrowsToggleTheIconAndOkStoresTheLastOneShown)
{
    m_harness.Tap(kNextX, kArrowY);
    EXPECT_EQ(Screen()->GetLanguage(), LanguageState::kEnglish);
    m_harness.Tap(kPreviousX, kArrowY);
    EXPECT_EQ(Screen()->GetLanguage(), LanguageState::kGerman);
    // Ending on English, not the initial German, shows that OK stores the toggled choice.
    m_harness.Tap(kNextX, kArrowY);
    EXPECT_EQ(Screen()->GetLanguage(), LanguageState::kEnglish);
    // Beside the OK button's hit area, still on its picture.
    m_harness.Tap(kLanguageOkX + 40, kLanguageOkY);
    EXPECT_FALSE(Screen()->IsConfirmed());
    EXPECT_TRUE(m_harness.PendingState().empty());

    m_harness.Tap(kLanguageOkX, kLanguageOkY);
    // Checked before ReachesTitle, which waits until nothing is pending.
    EXPECT_EQ(m_harness.PendingState(), "TitleState");
    ASSERT_TRUE(ReachesTitle());
    EXPECT_EQ(GameData::Instance()->GetLanguage(), LanguageState::kEnglish);
}
