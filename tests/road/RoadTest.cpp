// The road a new player takes, played end to end on the built game root with
// mouse clicks and keys only: the first evening of a career ends with the
// night's save, and a second start of the program finds that career again.
#include "tests/road/RoadPlayer.h"
#include "tests/road/SlotBytes.h"

#include "core/MainProgram.h"
#include "framework/Card.h"
#include "framework/NDSCameraManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/text/NDSTextManager.h"
#include "pet/AnimationManager.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "pet/ProgramStartup.h"
#include "platform/os/VirtualKeys.h"
#include "states/FeedingState.h"
#include "states/MiniGameMenuState.h"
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

// The house menu's entries the road takes, and the food and nap it picks.
constexpr int kFeedingEntry = 1;
constexpr int kSleepingEntry = 5;
constexpr int kCheapestFood = 0;
constexpr int kTenHourNap = 2;
// A new day's pocket money.
constexpr int kDailyMoney = 5;
// A school day starts at 14:00.
constexpr int kSchoolDayStart = 14 * 60;

// Singletons of the game that a new start of the program makes afresh.
ScreenHarness::Options RoadOptions(const std::string& existingRoot = std::string())
{
    ScreenHarness::Options options;
    options.root = ScreenHarness::Root::Game;
    // Half the game's window: the screenshots show every screen whole, and
    // a stylus unit is half a pixel.
    options.width = 512;
    options.height = 384;
    options.existingRoot = existingRoot;
    options.resets = {[] { GameData::DestroyInstance(); },      [] { PetBehaviour::DestroyInstance(); },
                      [] { Pet::DestroyInstance(); },           [] { Avatar::DestroyInstance(); },
                      [] { AnimationManager::DestroyInstance(); }, [] { NDSCameraManager::DestroyInstance(); },
                      [] { Card::DestroyInstance(); }};
    return options;
}

template <typename State>
State* Screen()
{
    return dynamic_cast<State*>(MainProgram::Instance()->GetCurrentState());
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

    // From the house: a first visit to the kitchen, the cheapest food, back
    // in the house, a first visit to the bedroom and the long nap that runs
    // into the night. What the career should save is noted on the way.
    void FirstEvening(RoadPlayer& player, ExpectedSlot& expected)
    {
        ASSERT_TRUE(player.Reach("MiniGameMenuState")) << player.Harness().Log();
        ASSERT_TRUE(player.Shoot("house"));
        MiniGameMenuState* house = Screen<MiniGameMenuState>();
        ASSERT_NE(house, nullptr);
        const int startMoney = GameData::Instance()->GetMoney();

        // The kitchen is new: its first-visit text comes first, its OK goes in.
        ASSERT_TRUE(player.ChooseEntry(house->GetActivityMenu(), kFeedingEntry));
        ASSERT_TRUE(player.WaitForOk(house->GetInfoBox()));
        ASSERT_TRUE(player.Shoot("house-first-visit"));
        ASSERT_TRUE(player.Click(house->GetInfoBox()->GetOkButton()));
        ASSERT_TRUE(player.Reach("FeedingState")) << player.Harness().Log();

        FeedingState* kitchen = Screen<FeedingState>();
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
        house = Screen<MiniGameMenuState>();
        ASSERT_TRUE(player.ChooseEntry(house->GetActivityMenu(), kSleepingEntry));
        ASSERT_TRUE(player.WaitForOk(house->GetInfoBox()));
        player.PressKey(vk::kReturn);
        ASSERT_TRUE(player.Reach("SleepingState")) << player.Harness().Log();
        SleepingState* bedroom = Screen<SleepingState>();
        ASSERT_NE(bedroom, nullptr);
        ASSERT_TRUE(player.HoverEntry(bedroom->GetNapMenu(), kTenHourNap));
        ASSERT_TRUE(player.WaitUntil([&] { return !bedroom->GetInfoBox()->IsSliding(); }, 1.0f));
        ASSERT_TRUE(player.Shoot("sleeping"));
        ASSERT_TRUE(player.ChooseEntry(bedroom->GetNapMenu(), kTenHourNap));

        ASSERT_TRUE(player.Reach("SaveState")) << player.Harness().Log();
        SaveState* night = Screen<SaveState>();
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

TEST_F(RoadTest, TheFirstEveningEndsInTheNightsSaveAndTheNextStartFindsIt)
{
    ScreenHarness first(RoadOptions());
    RoadPlayer player(first, PW_ROAD_SCREENSHOTS);
    ExpectedSlot expected;

    ASSERT_TRUE(first.Start("MiniGameMenuState")) << first.Log();
    expected.name = GameData::Instance()->GetPetName();
    expected.breed = GameData::Instance()->GetBreed();
    expected.character = GameData::Instance()->GetCharacter();
    FirstEvening(player, expected);
    if (HasFatalFailure())
        return;

    // The player leaves the night's screen by its back button, into the
    // house of the new day.
    SaveState* night = Screen<SaveState>();
    ASSERT_TRUE(player.Click(night->GetInfoBox()->GetBackButton()));
    ASSERT_TRUE(player.Reach("MiniGameMenuState")) << first.Log();
    EXPECT_EQ(GameData::Instance()->GetDay(), 1);
    EXPECT_EQ(first.Errors(), 0) << first.Log();
    first.Stop();

    // The slot on disk, byte by byte.
    const std::vector<unsigned char> slot = ReadSlotFile(first.Disk("Save"), expected.slot);
    CheckSlot(slot, expected);

    // The program again, in the same game root: the logos, skipped with
    // Enter, and the title, which finds the career and offers the slots.
    ScreenHarness second(RoadOptions(first.RootFolder()));
    RoadPlayer again(second, PW_ROAD_SCREENSHOTS, player.NextShot());
    ASSERT_TRUE(second.Start("StartUpState")) << second.Log();
    again.Wait(1.0f);
    ASSERT_TRUE(again.Shoot("logos"));
    ASSERT_TRUE(again.WaitUntil(
        [&] {
            if (second.CurrentState() != "StartUpState")
                return true;
            again.PressKey(vk::kReturn);
            return false;
        },
        10.0f));
    ASSERT_TRUE(again.Reach("TitleState")) << second.Log();
    ASSERT_TRUE(again.Shoot("title"));
    second.Tap(512, 384);
    EXPECT_EQ(second.PendingState(), "CareerState");
    EXPECT_EQ(second.Errors(), 0) << second.Log();
}

// The slot check computes the checksum on its own; its check value.
TEST(SlotBytesTest, TheChecksumIsCrc16X25)
{
    const std::string check = "123456789";
    EXPECT_EQ(Crc16X25(reinterpret_cast<const unsigned char*>(check.data()), check.size()), 0x906E);
}
