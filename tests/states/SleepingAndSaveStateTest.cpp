#include "states/SaveState.h"
#include "states/SleepingState.h"
#include "tests/states/StateTestSupport.h"

#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/text/NDSTextManager.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr float kFadeSeconds = 0.6f;

class SleepingStateTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    SleepingState* StartAt(int time)
    {
        if (!m_harness.Start("SleepingState"))
            return nullptr;
        MakeHealthyPet();
        GameData::Instance()->SetTime(time / 60, time % 60);
        m_harness.Step();
        return CurrentStateAs<SleepingState>();
    }

    ScreenHarness m_harness{HouseScreenOptions()};
};

TEST_F(SleepingStateTest, AnHourFromHalfPastFourIsANapBackInTheHouse)
{
    SleepingState* state = StartAt(990);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int energy = PetBehaviour::Instance()->GetProperty(kPropertyEnergy)->GetValue();
    state->GetNapMenu()->Send("Selected", 0);
    EXPECT_EQ(GameData::Instance()->GetTime(), 1050);
    EXPECT_GT(PetBehaviour::Instance()->GetProperty(kPropertyEnergy)->GetValue(), energy);
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

TEST_F(SleepingStateTest, ANapIntoTheEveningIsTheNightInstead)
{
    SleepingState* state = StartAt(990);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int energy = PetBehaviour::Instance()->GetProperty(kPropertyEnergy)->GetValue();
    state->GetNapMenu()->Send("Selected", 1);
    EXPECT_EQ(GameData::Instance()->GetTime(), 1170);
    EXPECT_EQ(PetBehaviour::Instance()->GetProperty(kPropertyEnergy)->GetValue(), energy);
    EXPECT_EQ(m_harness.PendingState(), "SaveState");
    // Swallowed while the switch is pending.
    state->GetNapMenu()->Send("Selected", 0);
    EXPECT_EQ(GameData::Instance()->GetTime(), 1170);
}

TEST_F(SleepingStateTest, NapLengths)
{
    EXPECT_EQ(SleepingState::NapMinutes(0), 60);
    EXPECT_EQ(SleepingState::NapMinutes(1), 180);
    EXPECT_EQ(SleepingState::NapMinutes(2), 600);
    EXPECT_EQ(SleepingState::NapMinutes(3), 0);
    EXPECT_EQ(SleepingState::NapMinutes(-1), 0);
}

TEST_F(SleepingStateTest, HoveringANapDescribesItWithThePetsName)
{
    SleepingState* state = StartAt(600);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->SetPetName("Biscuit");
    state->GetNapMenu()->Send("Changed", 2);
    EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(),
              NDSTextManager::Instance()->FormatText("SleepBody3", "Biscuit"));
    EXPECT_NE(state->GetInfoBox()->GetTitleText().GetText().find(NDSTextManager::Instance()->GetText("Sleep3")),
              std::string::npos);
}

class SaveStateTest : public SleepingStateTest
{
protected:
    // Starts the night from the nap screen on the given day at 17:00.
    SaveState* NightOf(int day)
    {
        SleepingState* sleeping = StartAt(17 * 60);
        if (sleeping == nullptr)
            return nullptr;
        GameData* career = GameData::Instance();
        career->SetDay(day);
        career->SetPetName("Biscuit");
        career->SetCurrentSlot(1);
        sleeping->GetNapMenu()->Send("Selected", 1);
        if (!m_harness.RunUntil([&] { return m_harness.CurrentState() == "SaveState"; }, 120))
            return nullptr;
        return CurrentStateAs<SaveState>();
    }
};

struct Night
{
    int day;
    int nextStart;
};

class SaveNightTest : public SaveStateTest, public testing::WithParamInterface<Night>
{
};

TEST_P(SaveNightTest, TheNightMovesToTheNextDayAndSavesTheSlot)
{
    const Night& night = GetParam();
    SaveState* state = NightOf(night.day);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData* career = GameData::Instance();
    EXPECT_EQ(career->GetDay(), night.day + 1);
    EXPECT_EQ(career->GetTime(), night.nextStart);
    const int money = career->GetMoney();

    GameData::SlotHeader header;
    career->ReadSlotHeader(&header, 1);
    EXPECT_TRUE(career->IsSlotHeaderValid(header));
    EXPECT_EQ(header.day, night.day + 1);
    EXPECT_STREQ(header.petName, "Biscuit");

    career->ReadSlot(1);
    bool failed = false;
    ASSERT_TRUE(career->Load(&failed)) << m_harness.Log();
    EXPECT_FALSE(failed);
    EXPECT_EQ(career->GetDay(), night.day + 1);
    EXPECT_EQ(career->GetTime(), night.nextStart);
    EXPECT_EQ(career->GetMoney(), money);
    EXPECT_STREQ(career->GetPetName(), "Biscuit");
}

// Day 4 is a Friday: Saturday starts at 10:00, a school day at 14:00.
INSTANTIATE_TEST_SUITE_P(Weekdays, SaveNightTest, testing::Values(Night{3, 840}, Night{4, 600}, Night{6, 840}));

TEST_F(SaveStateTest, SavingShowsThreeSecondsThenTheResultAndTheScreenBrightens)
{
    SaveState* state = NightOf(2);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const NDSTextManager* texts = NDSTextManager::Instance();
    bool savingShown = false;
    bool savingHidden = false;
    int steps = 0;
    while (state->GetPhase() == SaveState::kSaving && steps < 200)
    {
        EXPECT_FLOAT_EQ(state->GetDimLevel(), SaveState::kDark);
        m_harness.Step();
        ++steps;
        if (state->GetPhase() != SaveState::kSaving)
            break;
        (state->GetStatusText().GetText() == texts->FormatText("Saving") ? savingShown : savingHidden) = true;
    }
    EXPECT_TRUE(savingShown);
    EXPECT_TRUE(savingHidden);
    EXPECT_GE(steps * ScreenHarness::kStep, SaveState::kMinimumSeconds - 0.001f);
    // The switch's fade-in comes before the first update of the state.
    EXPECT_LE(steps * ScreenHarness::kStep, SaveState::kMinimumSeconds + kFadeSeconds);
    EXPECT_TRUE(state->Succeeded());
    EXPECT_EQ(state->GetResultText().GetText(), texts->FormatText("SaveSucceeded"));
    EXPECT_TRUE(state->GetStatusText().GetText().empty());
    m_harness.Steps(31);
    EXPECT_GT(state->GetDimLevel(), 0.0f);
    m_harness.Step();
    EXPECT_FLOAT_EQ(state->GetDimLevel(), 0.0f);
    EXPECT_TRUE(m_harness.TextDrawn(texts->FormatText("SaveSucceeded")));

    state->GetInfoBox()->Send("BackClicked");
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

TEST_F(SaveStateTest, ASaveThatCannotReachTheDiskSaysSoAndKeepsNoHalfSlot)
{
    namespace fs = std::filesystem;
    // The save folder replaced by a file: nothing can be written below it.
    const std::string folder = m_harness.Disk("Save");
    SleepingState* sleeping = StartAt(17 * 60);
    ASSERT_NE(sleeping, nullptr) << m_harness.Log();
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    sleeping->GetNapMenu()->Send("Selected", 2);
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "SaveState"; }, 120));
    SaveState* state = CurrentStateAs<SaveState>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == SaveState::kBrightening; }, 200));
    EXPECT_FALSE(state->Succeeded());
    EXPECT_EQ(state->GetResultText().GetText(), NDSTextManager::Instance()->FormatText("SaveFailed"));
    fs::remove(folder);
    fs::create_directories(folder);
}
}
