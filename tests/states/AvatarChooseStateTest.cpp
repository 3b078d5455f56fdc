#include "states/AvatarChooseState.h"

#include "framework/gui/Button.h"
#include "framework/gui/Sprite.h"
#include "platform/os/VirtualKeys.h"
#include "states/AvatarCustomizationState.h"
#include "tests/states/FrontEndHarness.h"

#include <gtest/gtest.h>

namespace vk = platform::vk;

namespace
{
// On each picture, clear of its label, the bands and the OK button.
constexpr int kBoyX = 100;
constexpr int kGirlX = 920;
constexpr int kPictureY = 300;
// Inside the OK button's hit area, on the boy's half of the screen.
constexpr int kOkX = 500;
constexpr int kOkY = 720;
// The generated pictures: the highlighted look is the darker one.
const RwRGBA kBoyPlain{64, 112, 192, 255};
const RwRGBA kBoyHighlighted{45, 78, 134, 255};
const RwRGBA kGirlPlain{192, 80, 128, 255};
const RwRGBA kGirlHighlighted{134, 56, 89, 255};

class AvatarChooseStateTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_harness.Start("AvatarChooseState")); }

    AvatarChooseState* Screen() const { return CurrentStateAs<AvatarChooseState>(); }

    // The choice and the pictures' frames agree: the chosen one highlighted.
    void ExpectChosen(int choice) const
    {
        ASSERT_NE(Screen(), nullptr);
        EXPECT_EQ(Screen()->GetChoice(), choice);
        const bool girl = choice == AvatarChooseState::kGirl;
        EXPECT_EQ(Screen()->GetBoyPicture()->currentFrame,
                  girl ? AvatarChooseState::kPlainFrame : AvatarChooseState::kHighlightedFrame);
        EXPECT_EQ(Screen()->GetGirlPicture()->currentFrame,
                  girl ? AvatarChooseState::kHighlightedFrame : AvatarChooseState::kPlainFrame);
    }

    bool ReachesDressing()
    {
        return m_harness.RunUntil(
            [&] { return m_harness.CurrentState() == "AvatarCustomizationState" && m_harness.PendingState().empty(); },
            120);
    }

    ScreenHarness m_harness{FrontEndOptions()};
};
}

TEST_F(AvatarChooseStateTest, EnterWithoutTouchingChoosesTheBoyAndLeadsToTheDressing)
{
    ASSERT_NE(Screen()->GetBoyPicture(), nullptr);
    ASSERT_NE(Screen()->GetGirlPicture(), nullptr);
    ASSERT_NE(Screen()->GetOkButton(), nullptr);
    ExpectChosen(AvatarChooseState::kBoy);
    m_harness.Step();
    EXPECT_TRUE(m_harness.TextDrawn("Who are you?"));
    // The boy is drawn highlighted (the darker frame) beside the plain girl.
    EXPECT_TRUE(PixelNear(m_harness.Pixel(kBoyX, kPictureY), kBoyHighlighted));
    EXPECT_TRUE(PixelNear(m_harness.Pixel(kGirlX, kPictureY), kGirlPlain));

    // Whatever the career held before, the choice is written.
    GameData::Instance()->SetCharacter(AvatarChooseState::kGirl);
    m_harness.PressKey(vk::kReturn);
    EXPECT_EQ(m_harness.PendingState(), "AvatarCustomizationState");
    EXPECT_EQ(GameData::Instance()->GetCharacter(), AvatarChooseState::kBoy);
    ASSERT_TRUE(ReachesDressing());
    EXPECT_EQ(GameData::Instance()->GetCharacter(), AvatarChooseState::kBoy);
}

TEST_F(AvatarChooseStateTest, RightAndEnterGiveCharacterOne)
{
    m_harness.PressKey(vk::kRight);
    ExpectChosen(AvatarChooseState::kGirl);
    m_harness.Step();
    EXPECT_TRUE(PixelNear(m_harness.Pixel(kGirlX, kPictureY), kGirlHighlighted));
    EXPECT_TRUE(PixelNear(m_harness.Pixel(kBoyX, kPictureY), kBoyPlain));
    m_harness.PressKey(vk::kLeft);
    ExpectChosen(AvatarChooseState::kBoy);
    m_harness.PressKey(vk::kRight);
    m_harness.PressKey(vk::kRight);
    ExpectChosen(AvatarChooseState::kGirl);

    m_harness.PressKey(vk::kReturn);
    EXPECT_EQ(GameData::Instance()->GetCharacter(), AvatarChooseState::kGirl);
    EXPECT_EQ(m_harness.PendingState(), "AvatarCustomizationState");
    // A second confirmation while the switch runs changes nothing.
    m_harness.PressKey(vk::kLeft);
    m_harness.PressKey(vk::kReturn);
    EXPECT_EQ(GameData::Instance()->GetCharacter(), AvatarChooseState::kGirl);
    ASSERT_TRUE(ReachesDressing());
}

TEST_F(AvatarChooseStateTest, TouchesSelectThePictureUnderTheStylusAndOkConfirmsIt)
{
    m_harness.Tap(kGirlX, kPictureY);
    ExpectChosen(AvatarChooseState::kGirl);
    m_harness.Tap(kBoyX, kPictureY);
    ExpectChosen(AvatarChooseState::kBoy);
    m_harness.Tap(kGirlX, kPictureY);

    // Held on the OK button (over the boy's half) the choice stays; the
    // release confirms it.
    m_harness.SetStylus(kOkX, kOkY, true);
    m_harness.Steps(3);
    ExpectChosen(AvatarChooseState::kGirl);
    EXPECT_EQ(Screen()->GetOkButton()->GetState(), Button::kPressed);
    EXPECT_TRUE(m_harness.PendingState().empty());
    m_harness.SetStylus(kOkX, kOkY, false);
    m_harness.Step();
    EXPECT_EQ(m_harness.PendingState(), "AvatarCustomizationState");
    EXPECT_EQ(GameData::Instance()->GetCharacter(), AvatarChooseState::kGirl);
}
