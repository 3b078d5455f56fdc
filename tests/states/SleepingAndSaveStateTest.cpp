/*
 * Drives the nap screen and the night's save screen through ScreenHarness and checks the pet,
 * clock, texts and saved slot they leave. StartAt brings up the nap screen with a healthy pet at a
 * chosen time; a Selected message to its nap menu then leads back to the house or into the night.
 * NightOf builds on that to reach SaveState, which the later tests step from saving to
 * brightening. Screens and tests share the career and pet singletons, so the tests set their
 * values once a screen has started and before the message that uses them.
 */
#include "states/SaveState.h"
#include "states/SleepingState.h"
#include "tests/states/StateTestSupport.h"

#include "framework/NDSSoundEngine.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/text/NDSTextManager.h"
#include "pet/Pet.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Slack for the switch's fade-in, added to the upper bound on how long the saving phase may last.
constexpr float kFadeSeconds = 0.6f;

// Every value of the pet that a sleep changes, in one comparable record.
std::vector<int> SleepValues()
{
    PetBehaviour* pet = PetBehaviour::Instance();
    std::vector<int> values;
    // The order here is a contract with SetSleepValues: the properties below kPropertyAbility, the
    // abilities, the illness, then its counter.
    for (int type = 0; type < kPropertyAbility; ++type)
        values.push_back(pet->GetProperty(type)->GetValue());
    for (const PetProperty& ability : pet->abilities)
        values.push_back(ability.GetValue());
    values.push_back(pet->illness);
    values.push_back(pet->illnessCounter);
    return values;
}

// Puts a record from SleepValues back by walking it with one running index. A field added to one
// of the two functions must go at the same place in the other, or every later value lands in the
// wrong field. The record must hold all the values, as no length is checked.
void SetSleepValues(const std::vector<int>& values)
{
    PetBehaviour* pet = PetBehaviour::Instance();
    size_t at = 0;
    for (int type = 0; type < kPropertyAbility; ++type)
        pet->GetProperty(type)->SetValue(values[at++]);
    for (PetProperty& ability : pet->abilities)
        ability.SetValue(values[at++]);
    pet->illness = values[at++];
    pet->illnessCounter = values[at];
}

// An entry without a voice counts as silent, so this may be asked before the sound was ever
// started.
bool SoundPlaying(int sound)
{
    const SoundEntry& entry = NDSSoundEngine::Instance()->GetEntry(sound);
    return entry.voice != nullptr && entry.voice->IsPlaying();
}

class SleepingStateTest : public testing::Test
{
protected:
    // Runs before each test body, so the hooks are in place before any harness start.
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    // Takes minutes since midnight: 990 becomes 16:30 by 990 / 60 and 990 % 60. Returns null when
    // the screen does not start or another state is current, so callers assert on the result
    // first.
    SleepingState* StartAt(int time)
    {
        if (!m_harness.Start("SleepingState"))
            return nullptr;
        MakeHealthyPet();
        // Must follow MakeHealthyPet, which sets the clock to 14:00 itself.
        GameData::Instance()->SetTime(time / 60, time % 60);
        m_harness.Step();
        return CurrentStateAs<SleepingState>();
    }

    // GoogleTest builds a new fixture for each test, so no test inherits another's harness.
    ScreenHarness m_harness{HouseScreenOptions()};
};

TEST_F(SleepingStateTest, ThePetLiesInItsBedWithNeitherTreatsNorOk)
{
    SleepingState* state = StartAt(990);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Pet* pet = Pet::Instance();
    EXPECT_EQ(pet->GetCurrentAnimation(), SleepingState::kInBedAnimation);
    // The bed is wherever the scene puts it, so the test holds no coordinates of its own. Height
    // is left out of the comparison.
    const Vector3& bed = state->GetScene().worldPosition;
    EXPECT_EQ(pet->GetPosition().x, bed.x);
    EXPECT_EQ(pet->GetPosition().z, bed.z);
    EXPECT_FALSE(state->GetButtonHud()->treatBarShown);
    EXPECT_FALSE(state->GetInfoBox()->okShown);
}

TEST_F(SleepingStateTest, AnHourFromHalfPastFourIsANapBackInTheHouse)
{
    SleepingState* state = StartAt(990);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Read after StartAt, which has set the property to 40000, so the later comparison sees just
    // the effect of the nap.
    const int energy = PetBehaviour::Instance()->GetProperty(kPropertyEnergy)->GetValue();
    state->GetNapMenu()->Send("Selected", 0);
    // Choice 0 is 60 minutes: 990 + 60 = 1050, which is 17:30 and still counts as a nap.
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
    // Choice 1 is 180 minutes: 990 + 180 = 1170, which is 19:30 and turns the nap into the night.
    EXPECT_EQ(GameData::Instance()->GetTime(), 1170);
    // The clock has moved but the pet has not rested yet: on this path the sleep is left to the
    // night, so energy gained here would be counted twice.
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
    // Choices outside 0 to 2 give no minutes, on either side of the range.
    EXPECT_EQ(SleepingState::NapMinutes(3), 0);
    EXPECT_EQ(SleepingState::NapMinutes(-1), 0);
}

TEST_F(SleepingStateTest, HoveringANapDescribesItWithThePetsName)
{
    SleepingState* state = StartAt(600);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Set before the hover, because the expected body has the name already filled in.
    GameData::Instance()->SetPetName("Biscuit");
    state->GetNapMenu()->Send("Changed", 2);
    // Menu choices count from 0 and the text keys from 1, so choice 2 reads SleepBody3 and Sleep3.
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
        // Copied while the nap screen is still current, since the switch to SaveState replaces
        // that state.
        m_bed = sleeping->GetScene().worldPosition;
        GameData* career = GameData::Instance();
        career->SetDay(day);
        career->SetPetName("Biscuit");
        career->SetCurrentSlot(1);
        // 17:00 plus 180 minutes is 20:00, late enough to be the night. Day, name and slot have to
        // be set by now, as this message starts the way to the save.
        sleeping->GetNapMenu()->Send("Selected", 1);
        // The message merely requests the switch; the new state takes over some steps later. The
        // limit of 120 steps turns a switch that never comes into a null result.
        if (!m_harness.RunUntil([&] { return m_harness.CurrentState() == "SaveState"; }, 120))
            return nullptr;
        return CurrentStateAs<SaveState>();
    }

    // Where the nap screen's scene puts the bed.
    Vector3 m_bed{};
};

// One case of the weekday test: the day that ends, and the minute after midnight at which the next
// one starts.
struct Night
{
    int day;
    int nextStart;
};

class SaveNightTest : public SaveStateTest, public testing::WithParamInterface<Night>
{
};

// Checks the night three times over: in the running career, in the slot's header, and in the
// career after loading the slot. For Night{4, 600}, day 4 must become day 5 at minute 600 in the
// career and after the load, while the header is asked for the day and the pet's name.
TEST_P(SaveNightTest, TheNightMovesToTheNextDayAndSavesTheSlot)
{
    const Night& night = GetParam();
    SaveState* state = NightOf(night.day);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData* career = GameData::Instance();
    EXPECT_EQ(career->GetDay(), night.day + 1);
    EXPECT_EQ(career->GetTime(), night.nextStart);
    // Kept from before the load, as the amount has no fixed expected value here.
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
    // Every step that stays in the saving phase sets one of these two flags, depending on whether
    // the status line shows the text. Both true at the end means that the text was seen both on
    // and off.
    bool savingShown = false;
    bool savingHidden = false;
    // Silence beforehand gives the later check its meaning: the sound must have started with the
    // result.
    EXPECT_FALSE(SoundPlaying(SaveState::kResultSound));
    int steps = 0;
    // The cap of 200 steps ends the test if the phase never changes.
    while (state->GetPhase() == SaveState::kSaving && steps < 200)
    {
        EXPECT_FLOAT_EQ(state->GetDimLevel(), SaveState::kDark);
        m_harness.Step();
        ++steps;
        // The step may just have ended the phase. Its status line then belongs to the result and
        // would wrongly count as a hidden moment.
        if (state->GetPhase() != SaveState::kSaving)
            break;
        (state->GetStatusText().GetText() == texts->FormatText("Saving") ? savingShown : savingHidden) = true;
    }
    EXPECT_TRUE(savingShown);
    EXPECT_TRUE(savingHidden);
    // The result comes with its sound.
    EXPECT_TRUE(SoundPlaying(SaveState::kResultSound));
    // The thousandth allows for rounding when steps are multiplied by the step length.
    EXPECT_GE(steps * ScreenHarness::kStep, SaveState::kMinimumSeconds - 0.001f);
    // The switch's fade-in comes before the first update of the state.
    EXPECT_LE(steps * ScreenHarness::kStep, SaveState::kMinimumSeconds + kFadeSeconds);
    EXPECT_TRUE(state->Succeeded());
    EXPECT_EQ(state->GetResultText().GetText(), texts->FormatText("SaveSucceeded"));
    EXPECT_TRUE(state->GetStatusText().GetText().empty());
    // Pins the length of the brightening: still dimmed after 31 steps, fully bright on the 32nd.
    m_harness.Steps(31);
    EXPECT_GT(state->GetDimLevel(), 0.0f);
    m_harness.Step();
    EXPECT_FLOAT_EQ(state->GetDimLevel(), 0.0f);
    EXPECT_TRUE(m_harness.TextDrawn(texts->FormatText("SaveSucceeded")));

    state->GetInfoBox()->Send("BackClicked");
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

TEST_F(SaveStateTest, ThePetSpendsTheNightInItsBedWithoutTreats)
{
    SaveState* state = NightOf(2);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Guards the comparisons below: with a bed at the origin, a position that was never set could
    // match it.
    ASSERT_FALSE(m_bed.x == 0.0f && m_bed.z == 0.0f);
    const Pet* pet = Pet::Instance();
    EXPECT_EQ(pet->GetCurrentAnimation(), SleepingState::kInBedAnimation);
    EXPECT_EQ(pet->GetPosition().x, m_bed.x);
    EXPECT_EQ(pet->GetPosition().z, m_bed.z);
    EXPECT_FALSE(state->GetButtonHud()->treatBarShown);
    EXPECT_TRUE(TextureLoadedFrom("Sleeping\\bed_BKG"));
    // It breathes on in its sleep while the slot is written.
    ASSERT_TRUE(m_harness.RunUntil([] { return SwitchManager::Instance()->CanSwitch(); }, 60));
    // PetAnimationTime gives -1 for an animation that is not loaded, so a missing one fails the
    // strict comparison instead of passing.
    const float asleep = PetAnimationTime(SleepingState::kInBedAnimation);
    m_harness.Steps(3);
    EXPECT_GT(PetAnimationTime(SleepingState::kInBedAnimation), asleep);
}

// The end of the day called in the house goes straight to the night.
TEST_F(SaveStateTest, TheNightCalledInTheHouseLaysThePetInItsBed)
{
    // Skips NightOf on purpose, as that would pass through the nap screen and leave the pet in bed
    // already.
    ASSERT_TRUE(m_harness.Start("MiniGameMenuState"));
    MakeHealthyPet();
    GameData::Instance()->SetCurrentSlot(1);
    ASSERT_TRUE(EnterState(m_harness, "SaveState", 120)) << m_harness.Log();
    SaveState* state = CurrentStateAs<SaveState>();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const Vector3& bed = state->GetScene().worldPosition;
    const Pet* pet = Pet::Instance();
    EXPECT_EQ(pet->GetCurrentAnimation(), SleepingState::kInBedAnimation);
    EXPECT_EQ(pet->GetPosition().x, bed.x);
    EXPECT_EQ(pet->GetPosition().z, bed.z);
}

TEST_F(SaveStateTest, TheNightSleepsThePetTenHoursOnTheDayThatEnds)
{
    SleepingState* sleeping = StartAt(17 * 60);
    ASSERT_NE(sleeping, nullptr) << m_harness.Log();
    // A pet in its second month with a cold: the pet's age and its illness
    // both shape what a sleep does, so a sleep of any other length, a second
    // one or one on the next day gives other values.
    GameData* career = GameData::Instance();
    career->SetDay(40);
    PetBehaviour* pet = PetBehaviour::Instance();
    pet->GetProperty(kPropertyEnergy)->SetValue(5000);
    pet->abilities[2].SetValue(30000);
    pet->illness = kIllnessCold;
    pet->illnessCounter = 1000;
    // Taken after the pet is made ill and tired, so that the second sleep starts from exactly the
    // same values.
    const std::vector<int> before = SleepValues();

    sleeping->GetNapMenu()->Send("Selected", 1);
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "SaveState"; }, 120)) << m_harness.Log();
    const std::vector<int> night = SleepValues();
    EXPECT_EQ(career->GetDay(), 41);

    // The same pet put to sleep for the night by hand, on the day that ended.
    SetSleepValues(before);
    // The night has moved the career to day 41. It goes back to 40 because the pet's age shapes
    // the sleep.
    career->SetDay(40);
    pet->Sleep(SaveState::kNightMinutes);
    EXPECT_EQ(night, SleepValues());
    // Without this, a sleep that changes nothing at all would satisfy the comparison above.
    EXPECT_NE(night, before);
}

TEST_F(SaveStateTest, LeavingWhileSavingStillFinishesTheSave)
{
    SaveState* state = NightOf(2);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // The back button answers once the switch into the night has faded in.
    ASSERT_TRUE(m_harness.RunUntil([] { return SwitchManager::Instance()->CanSwitch(); }, 60));
    // If the save were already over, leaving now would prove nothing about an unfinished one.
    ASSERT_EQ(state->GetPhase(), SaveState::kSaving);
    EXPECT_TRUE(GameLoop::Instance()->IsSaving());
    state->GetInfoBox()->Send("BackClicked");
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 120))
        << m_harness.Log();
    EXPECT_FALSE(GameLoop::Instance()->IsSaving());
    GameData::SlotHeader header;
    GameData::Instance()->ReadSlotHeader(&header, 1);
    EXPECT_TRUE(GameData::Instance()->IsSlotHeaderValid(header));
    // Day 2 ended, so the finished slot carries day 3.
    EXPECT_EQ(header.day, 3);
}

TEST_F(SaveStateTest, ASaveThatCannotReachTheDiskSaysSoAndKeepsNoHalfSlot)
{
    namespace fs = std::filesystem;
    // The save folder replaced by a file: nothing can be written below it.
    const std::string folder = m_harness.Disk("Save");
    SleepingState* sleeping = StartAt(17 * 60);
    ASSERT_NE(sleeping, nullptr) << m_harness.Log();
    // Done after the screen is up, so the start itself still finds a normal folder.
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    // Choice 2 is 600 minutes: from 17:00 it runs past midnight, so it is a night as well.
    sleeping->GetNapMenu()->Send("Selected", 2);
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "SaveState"; }, 120));
    SaveState* state = CurrentStateAs<SaveState>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == SaveState::kBrightening; }, 200));
    EXPECT_FALSE(state->Succeeded());
    EXPECT_EQ(state->GetResultText().GetText(), NDSTextManager::Instance()->FormatText("SaveFailed"));
    // Gives the harness's disk its folder back in place of the file.
    fs::remove(folder);
    fs::create_directories(folder);
}
}
