/*
 * Runs the title screen in steps of 0.1 s and checks which state it asks for next, and when.
 * Without a usable save it waits about two seconds and leads to the avatar choice; with a valid
 * slot a touch leads to the career slots. Save files are put in place, or damaged, before the
 * state starts.
 */
#include "states/TitleState.h"

#include "graphics/TextureManager.h"
#include "tests/states/FrontEndHarness.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kTitleTenth = 0.1f;

class TitleStateTest : public testing::Test
{
protected:
    // Steps of 0.1 s until a switch is asked for; the seconds it took.
    float SecondsUntilSwitch()
    {
        float elapsed = 0.0f;
        // The five second limit ends the loop when no switch comes, and the elapsed time then
        // fails the caller's check.
        while (elapsed < 5.0f && m_harness.PendingState().empty())
        {
            m_harness.Step(kTitleTenth);
            elapsed += kTitleTenth;
        }
        return elapsed;
    }

    ScreenHarness m_harness{FrontEndOptions()};
};
}

TEST_F(TitleStateTest, WithoutASavedCareerTheTitleLeadsToTheAvatarChoiceAfterTwoSeconds)
{
    ASSERT_TRUE(m_harness.Start("TitleState"));
    const Texture* picture = CurrentStateAs<TitleState>()->GetPicture().GetTexture();
    ASSERT_NE(picture, nullptr);
    // The career's language starts as English.
    EXPECT_NE(picture->GetFilePath().find("title_en"), std::string::npos) << picture->GetFilePath();

    // The tolerance allows one extra step: 2.0 and 2.1 pass, 2.2 does not.
    EXPECT_NEAR(SecondsUntilSwitch(), 2.0f, 0.15f);
    EXPECT_EQ(m_harness.PendingState(), "AvatarChooseState");
    EXPECT_EQ(CurrentStateAs<TitleState>()->GetPhase(), TitleState::kLeaving);
}

TEST_F(TitleStateTest, WithAValidSlotATouchLeadsToTheCareerSlotsAtOnce)
{
    ASSERT_TRUE(CopySlotFixture(m_harness));
    ASSERT_TRUE(m_harness.Start("TitleState"));
    m_harness.Step(kTitleTenth);
    m_harness.Step(kTitleTenth);
    // Only 0.2 s have passed, so the switch below comes from the touch and not from the wait.
    EXPECT_TRUE(m_harness.PendingState().empty());
    m_harness.SetStylus(512, 384, true);
    m_harness.Step(kTitleTenth);
    EXPECT_EQ(m_harness.PendingState(), "CareerState");
}

TEST_F(TitleStateTest, ACorruptSlotCountsAsNoCareer)
{
    ASSERT_TRUE(CopySlotFixture(m_harness));
    for (const std::string& name : m_harness.SaveFiles())
    {
        // Opened without truncating: the six letters overwrite the start of the file and whatever
        // follows stays.
        std::FILE* file = std::fopen(m_harness.Disk("Save/" + name).c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        std::fputs("broken", file);
        std::fclose(file);
    }
    ASSERT_TRUE(m_harness.Start("TitleState"));
    SecondsUntilSwitch();
    EXPECT_EQ(m_harness.PendingState(), "AvatarChooseState");
}
