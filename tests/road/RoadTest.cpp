// The road a new player takes, played end to end on the built game root with
// mouse clicks and keys only: the first evening of a career ends with the
// night's save, and a second start of the program finds that career again.
#include "tests/road/RoadPlayer.h"
#include "tests/road/SlotBytes.h"
#include "tests/states/StateTestSupport.h"

#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "pet/GameData.h"
#include "pet/ProgramStartup.h"
#include "platform/os/VirtualKeys.h"
#include "states/AvatarChooseState.h"
#include "states/AvatarCustomizationState.h"
#include "states/CareerState.h"
#include "states/FeedingState.h"
#include "states/MiniGameMenuState.h"
#include "states/PetChooseState.h"
#include "states/SaveState.h"
#include "states/SleepingState.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
namespace vk = platform::vk;

// The player's choices: the girl in the third clothing colour with the second
// hat, the second cat and its name; the first career slot.
constexpr int kClothColour = 2;
constexpr int kHat = 1;
constexpr int kSecondCatEntry = 6;
constexpr int kSecondCatBreed = 5;
constexpr const char* kPetName = "PIXEL";
constexpr int kFirstSlot = 0;
// The house menu's entries the road takes, and the food and nap it picks.
constexpr int kFeedingEntry = 1;
constexpr int kSleepingEntry = 5;
constexpr int kCheapestFood = 0;
constexpr int kTenHourNap = 2;
// A new day's pocket money.
constexpr int kDailyMoney = 5;
// A school day starts at 14:00.
constexpr int kSchoolDayStart = 14 * 60;

// Half the game's window: the screenshots show every screen whole, and a
// stylus unit is half a pixel.
ScreenHarness::Options RoadOptions(const std::string& existingRoot = std::string())
{
    return ProgramStartOptions(512, 384, existingRoot);
}

std::string Text(const char* key)
{
    return NDSTextManager::Instance()->GetText(key);
}

class RoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The career loads the text table of the language it is given.
        GameData::SetHooks(ProgramCareerHooks());
        // Only this run's pictures.
        std::error_code error;
        std::filesystem::remove_all(PW_ROAD_SCREENSHOTS, error);
        m_started = std::chrono::steady_clock::now();
    }
    void TearDown() override
    {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
        std::printf("road: %.2f s of wall time; screenshots in %s\n", seconds, PW_ROAD_SCREENSHOTS);
    }

    // The logos, each cut short with Enter as soon as it is held, then the
    // title, which a click leaves for the screen it names.
    void LogosAndTitle(RoadPlayer& player, const char* next)
    {
        ScreenHarness& harness = player.Harness();
        player.Wait(1.0f);
        ASSERT_TRUE(player.Shoot("logos"));
        ASSERT_TRUE(player.WaitUntil(
            [&] {
                if (harness.CurrentState() != "StartUpState")
                    return true;
                player.PressKey(vk::kReturn);
                return false;
            },
            10.0f));
        ASSERT_TRUE(player.Reach("TitleState")) << harness.Log();
        ASSERT_TRUE(player.Shoot("title"));
        harness.Tap(512, 384);
        EXPECT_EQ(harness.PendingState(), next);
    }

    // A new career: the girl, dressed; the second cat, named by typing.
    void NewCareer(RoadPlayer& player, ExpectedSlot& expected)
    {
        ScreenHarness& harness = player.Harness();
        ASSERT_TRUE(player.Reach("AvatarChooseState")) << harness.Log();
        AvatarChooseState* choice = CurrentStateAs<AvatarChooseState>();
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(player.Click(choice->GetGirlPicture()));
        ASSERT_TRUE(player.Shoot("avatar-choice"));
        ASSERT_TRUE(player.Click(choice->GetOkButton()));
        expected.character = AvatarChooseState::kGirl;

        ASSERT_TRUE(player.Reach("AvatarCustomizationState")) << harness.Log();
        AvatarCustomizationState* dressing = CurrentStateAs<AvatarCustomizationState>();
        ASSERT_NE(dressing, nullptr);
        ASSERT_TRUE(player.ChooseEntry(dressing->GetMenu(), AvatarCustomizationState::kFirstClothEntry + kClothColour));
        ASSERT_TRUE(player.ChooseEntry(dressing->GetMenu(), AvatarCustomizationState::kFirstHatEntry + kHat));
        expected.clothColour = kClothColour;
        expected.hat = kHat;
        expected.hairColour = GameData::Instance()->GetAvatarHairColour();
        ASSERT_TRUE(player.Shoot("avatar-dressing"));
        ASSERT_TRUE(player.Click(dressing->GetOkButton()));

        ASSERT_TRUE(player.Reach("PetChooseState")) << harness.Log();
        PetChooseState* pets = CurrentStateAs<PetChooseState>();
        ASSERT_NE(pets, nullptr);
        const auto choosing = [pets] { return pets->GetPhase() == PetChooseState::kChoosing; };
        ASSERT_TRUE(player.WaitUntil(choosing, 10.0f)) << "phase " << pets->GetPhase();
        ASSERT_TRUE(player.ChooseEntry(pets->GetPetMenu(), kSecondCatEntry));
        ASSERT_TRUE(player.WaitUntil([pets] { return pets->GetPhase() == PetChooseState::kSwitching; }, 1.0f));
        ASSERT_TRUE(player.WaitUntil(choosing, 10.0f)) << "phase " << pets->GetPhase();
        ASSERT_TRUE(player.Shoot("pet-choice"));
        ASSERT_TRUE(player.WaitForOk(pets->GetInfoBox()));
        ASSERT_TRUE(player.Click(pets->GetInfoBox()->GetOkButton()));
        ASSERT_EQ(pets->GetPhase(), PetChooseState::kNaming);
        player.Type(kPetName);
        player.Step();
        ASSERT_TRUE(player.Shoot("pet-name"));
        player.PressKey(vk::kReturn);
        expected.breed = kSecondCatBreed;
        expected.name = kPetName;
    }

    // From the house: a first visit to the kitchen, the cheapest food, back
    // in the house, a first visit to the bedroom and the long nap that runs
    // into the night. What the career should save is noted on the way.
    void FirstEvening(RoadPlayer& player, ExpectedSlot& expected)
    {
        ASSERT_TRUE(player.Reach("MiniGameMenuState")) << player.Harness().Log();
        ASSERT_TRUE(player.Shoot("house"));
        MiniGameMenuState* house = CurrentStateAs<MiniGameMenuState>();
        ASSERT_NE(house, nullptr);
        const int startMoney = GameData::Instance()->GetMoney();

        // The kitchen is new: its first-visit text comes first, its OK goes in.
        ASSERT_TRUE(player.ChooseEntry(house->GetActivityMenu(), kFeedingEntry));
        ASSERT_TRUE(player.WaitForOk(house->GetInfoBox()));
        ASSERT_TRUE(player.Shoot("house-first-visit"));
        ASSERT_TRUE(player.Click(house->GetInfoBox()->GetOkButton()));
        ASSERT_TRUE(player.Reach("FeedingState")) << player.Harness().Log();

        FeedingState* kitchen = CurrentStateAs<FeedingState>();
        ASSERT_NE(kitchen, nullptr);
        ASSERT_TRUE(player.HoverEntry(kitchen->GetFoodMenu(), kCheapestFood));
        ASSERT_TRUE(player.WaitUntil([&] { return !kitchen->GetInfoBox()->IsSliding(); }, 1.0f));
        EXPECT_NE(kitchen->GetInfoBox()->GetTitleText().GetText().find(Text("Food1")), std::string::npos);
        ASSERT_TRUE(player.Shoot("feeding"));
        const int price = kitchen->GetPrice(kCheapestFood);
        ASSERT_TRUE(player.ChooseEntry(kitchen->GetFoodMenu(), kCheapestFood));
        EXPECT_EQ(GameData::Instance()->GetMoney(), startMoney - price);
        // The player clicks once the meal may be cut short.
        ASSERT_TRUE(player.WaitUntil([&] { return kitchen->GetEatTimer() >= FeedingState::kClickableSeconds; },
                                     FeedingState::kMealSeconds))
            << "phase " << kitchen->GetPhase();
        ASSERT_TRUE(player.Shoot("feeding-meal"));
        player.Harness().Tap(512, 300);
        ASSERT_TRUE(player.Reach("MiniGameMenuState")) << player.Harness().Log();
        ASSERT_TRUE(player.Shoot("house-after-meal"));

        // The bedroom is new as well; this time Enter takes its OK.
        house = CurrentStateAs<MiniGameMenuState>();
        ASSERT_TRUE(player.ChooseEntry(house->GetActivityMenu(), kSleepingEntry));
        ASSERT_TRUE(player.WaitForOk(house->GetInfoBox()));
        player.PressKey(vk::kReturn);
        ASSERT_TRUE(player.Reach("SleepingState")) << player.Harness().Log();
        SleepingState* bedroom = CurrentStateAs<SleepingState>();
        ASSERT_NE(bedroom, nullptr);
        ASSERT_TRUE(player.HoverEntry(bedroom->GetNapMenu(), kTenHourNap));
        ASSERT_TRUE(player.WaitUntil([&] { return !bedroom->GetInfoBox()->IsSliding(); }, 1.0f));
        ASSERT_TRUE(player.Shoot("sleeping"));
        ASSERT_TRUE(player.ChooseEntry(bedroom->GetNapMenu(), kTenHourNap));

        ASSERT_TRUE(player.Reach("SaveState")) << player.Harness().Log();
        SaveState* night = CurrentStateAs<SaveState>();
        ASSERT_NE(night, nullptr);
        ASSERT_TRUE(player.WaitUntil([&] { return night->GetStatusText().GetText() == Text("Saving"); }, 1.0f));
        ASSERT_TRUE(player.Shoot("saving"));
        ASSERT_TRUE(player.WaitUntil([&] { return night->GetPhase() == SaveState::kBrightening; },
                                     SaveState::kMinimumSeconds + 1.0f));
        ASSERT_TRUE(player.WaitUntil([&] { return night->GetDimLevel() <= 0.0f; }, 5.0f));
        EXPECT_TRUE(player.Harness().TextDrawn(Text("SaveSucceeded")));
        ASSERT_TRUE(player.Shoot("saved"));

        expected.day = 1;
        expected.timeOfDay = kSchoolDayStart;
        expected.money = startMoney - price + kDailyMoney;
        expected.visited = {kLocationFeeding, kLocationSleeping};
    }

    std::chrono::steady_clock::time_point m_started;
};
}

TEST_F(RoadTest, ANewCareersFirstEveningEndsInTheNightsSaveAndTheNextStartContinuesIt)
{
    ScreenHarness first(RoadOptions());
    RoadPlayer player(first, PW_ROAD_SCREENSHOTS);
    ExpectedSlot expected;
    expected.slot = kFirstSlot;

    // No career is saved yet: the title leads to a new one.
    ASSERT_TRUE(first.Start("StartUpState")) << first.Log();
    LogosAndTitle(player, "AvatarChooseState");
    if (HasFatalFailure())
        return;
    NewCareer(player, expected);
    if (HasFatalFailure())
        return;
    FirstEvening(player, expected);
    if (HasFatalFailure())
        return;

    // The player leaves the night's screen by its back button, into the
    // house of the new day.
    SaveState* night = CurrentStateAs<SaveState>();
    ASSERT_TRUE(player.Click(night->GetInfoBox()->GetBackButton()));
    ASSERT_TRUE(player.Reach("MiniGameMenuState")) << first.Log();
    EXPECT_EQ(GameData::Instance()->GetDay(), 1);
    EXPECT_EQ(first.Errors(), 0) << first.Log();
    first.Stop();

    // The slot on disk, byte by byte.
    const std::vector<unsigned char> slot = ReadSlotFile(first.Disk("Save"), expected.slot);
    CheckSlot(slot, expected);

    // The program again, in the same game root: the title finds the career
    // and offers the slots; the first one, continued, opens the house.
    ScreenHarness second(RoadOptions(first.RootFolder()));
    RoadPlayer again(second, PW_ROAD_SCREENSHOTS, player.NextShot());
    ASSERT_TRUE(second.Start("StartUpState")) << second.Log();
    LogosAndTitle(again, "CareerState");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(again.Reach("CareerState")) << second.Log();
    CareerState* slots = CurrentStateAs<CareerState>();
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->GetSlotMenu()->GetEntryText(kFirstSlot), kPetName);
    ASSERT_TRUE(again.Shoot("career-slots"));
    ASSERT_TRUE(again.ChooseEntry(slots->GetSlotMenu(), kFirstSlot));
    ASSERT_EQ(slots->GetPhase(), CareerState::kQuestion);
    second.Step();
    ASSERT_TRUE(again.Shoot("career-question"));
    ASSERT_TRUE(again.Click(slots->GetQuestionBox()->GetOkButton()));

    ASSERT_TRUE(again.Reach("MiniGameMenuState")) << second.Log();
    const GameData* career = GameData::Instance();
    EXPECT_STREQ(career->GetPetName(), kPetName);
    EXPECT_EQ(career->GetDay(), expected.day);
    EXPECT_EQ(career->GetBreed(), expected.breed);
    EXPECT_EQ(career->GetCharacter(), expected.character);
    EXPECT_EQ(career->GetMoney(), expected.money);
    EXPECT_EQ(career->GetTime(), expected.timeOfDay);
    ASSERT_TRUE(again.Shoot("house-next-day"));
    EXPECT_EQ(second.Errors(), 0) << second.Log();
}

// The slot check computes the checksum on its own; its check value.
TEST(SlotBytesTest, TheChecksumIsCrc16X25)
{
    const std::string check = "123456789";
    EXPECT_EQ(Crc16X25(reinterpret_cast<const unsigned char*>(check.data()), check.size()), 0x906E);
}
