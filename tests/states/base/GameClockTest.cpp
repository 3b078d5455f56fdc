/*
 * Tests how GameClock turns frame time into game minutes and which box FindBox then chooses.
 * Advance gets the state's name as an argument and moves the time in GameData and the pet's
 * values; FindBox takes none and learns the state through the GameData hook, which the fixture
 * points at g_currentState. Tests of the boxes must therefore set that global, the time and the
 * pet before they call it.
 */
#include "tests/pet/PetTestSupport.h"

#include "states/base/GameClock.h"

#include <cstring>

namespace
{
// The hook's function takes no arguments, so tests pass the state through this variable. SetUp
// sets it back, as it outlives a single test.
const char* g_currentState = "FetchState";

const char* CurrentState()
{
    return g_currentState;
}

class GameClockTest : public PetRulesTest
{
protected:
    void SetUp() override
    {
        PetRulesTest::SetUp();
        GameData::Hooks hooks;
        hooks.currentStateName = CurrentState;
        GameData::SetHooks(hooks);
        g_currentState = "FetchState";
        SetAll(40000);
        // With every value at 40000 and the thresholds at 10000 the pet starts with no low need; a
        // test lowers a value to 500 to cause one.
        std::fill(std::begin(pet->emergencyThresholds), std::end(pet->emergencyThresholds), 10000);
        data->SetTime(14, 0);
    }

    // The clock over `frames` frames of `step` seconds; the minutes passed.
    int Run(GameClock& clock, const char* state, int frames, float step)
    {
        int minutes = 0;
        for (int i = 0; i < frames; ++i)
            minutes += clock.Advance(step, state);
        return minutes;
    }

    // The pet's values after `minutes` single minutes of decay from the
    // start values.
    std::vector<int> DecayedValues(int minutes)
    {
        // Changes the pet itself and leaves it decayed, so a caller must set the start values
        // again before it runs the clock.
        SetAll(40000);
        for (int i = 0; i < minutes; ++i)
            pet->PassTime(1);
        return Values();
    }

    std::vector<int> Values() const
    {
        std::vector<int> values;
        for (int type = 0; type < kPropertyAbility; ++type)
            values.push_back(pet->GetProperty(type)->GetValue());
        return values;
    }
};
}

TEST_F(GameClockTest, OneGameMinutePerFourThirdsOfASecondWhereTimeRuns)
{
    const std::vector<int> expected = DecayedValues(6);
    SetAll(40000);
    GameClock clock;
    // 30 frames of 0.3 s: a minute at 1.5, 2.7, 4.2, 5.4, 6.9 and 8.1 s.
    EXPECT_EQ(Run(clock, "FeedingState", 4, 0.3f), 0);
    EXPECT_EQ(Run(clock, "FeedingState", 1, 0.3f), 1);
    EXPECT_EQ(Run(clock, "FeedingState", 25, 0.3f), 5);
    EXPECT_EQ(data->GetTime(), 14 * 60 + 6);
    EXPECT_NEAR(data->GetPlayTime(), 9.0f, 1e-3f);
    // The unused rest: six minutes take 8 of the 9 seconds, so 1 second remains.
    EXPECT_NEAR(clock.GetClockTime(), 9.0f - 6.0f * 4.0f / 3.0f, 1e-3f);
    EXPECT_EQ(Values(), expected);
    // Guards the comparison above, which would prove nothing if six minutes of decay changed no
    // value.
    EXPECT_NE(expected, DecayedValues(0));
}

TEST_F(GameClockTest, NoGameTimeOutsideTheActivities)
{
    const std::vector<int> before = Values();
    GameClock clock;
    // Four states of 10 frames at 0.3 s make the 12 s of play time below. An unknown state name
    // counts as one where time stands still.
    for (const char* state : {"ShopState1", "OptionsState", "TitleState", "NoSuchState"})
        EXPECT_EQ(Run(clock, state, 10, 0.3f), 0) << state;
    EXPECT_EQ(data->GetTime(), 14 * 60);
    EXPECT_NEAR(data->GetPlayTime(), 12.0f, 1e-3f); // play time still counts
    EXPECT_EQ(Values(), before);
}

TEST_F(GameClockTest, TheDayEndsAt1080)
{
    // 17:59 is minute 1079, one short of the end, so no box is open yet. The 1.5 s run below adds
    // exactly one minute.
    data->SetTime(17, 59);
    GameClock clock;
    EXPECT_FALSE(GameClock::FindBox().IsOpen());
    Run(clock, "WalkiesState1", 5, 0.3f);
    EXPECT_EQ(data->GetTime(), GameClock::kDayEndMinutes);
    const GameClock::Box box = GameClock::FindBox();
    ASSERT_TRUE(box.IsOpen());
    EXPECT_STREQ(box.title, "EndOfDayBox");
    EXPECT_STREQ(box.body, "EndOfDayBody");
    EXPECT_STREQ(box.nextState, "SaveState");
    EXPECT_FALSE(box.IsPetWarning());
}

TEST_F(GameClockTest, BoxesByTheTimeAndThePetsState)
{
    struct Case
    {
        const char* what;
        const char* where;
        // Minutes since midnight, so 900 is 15:00.
        int time;
        int illness;
        std::vector<int> lowTypes;
        // Null when no box may open; the fields after it are then not compared.
        const char* title;
        const char* nextState;
        // The location the warning sends the player to, or -1 for a box that is no pet warning.
        int warningLocation;
    };
    // Rows with several causes at once fix the order: the end of the day, then illness, health,
    // energy and repletion.
    const Case cases[] = {
        {"a healthy pet", "FetchState", 900, kIllnessNone, {}, nullptr, nullptr, -1},
        {"ill", "FetchState", 900, kIllnessGeneral, {}, "PetIsIllBox", "CheckUpState", kLocationCheckUp},
        {"ill with the last illness", "FetchState", 900, kIllnessLast, {}, "PetIsIllBox", "CheckUpState", 0},
        {"a cold is no warning", "FetchState", 900, kIllnessCold, {}, nullptr, nullptr, -1},
        {"ill wins over low needs", "FetchState", 900, kIllnessGeneral,
         {kPropertyHealth, kPropertyEnergy}, "PetIsIllBox", "CheckUpState", 0},
        {"low health", "FetchState", 900, kIllnessNone, {kPropertyHealth, kPropertyEnergy}, "PetLowHealthBox",
         "CheckUpState", kLocationCheckUp},
        {"low energy", "FetchState", 900, kIllnessNone, {kPropertyEnergy, kPropertyRepletion}, "PetLowEnergyBox",
         "SleepingState", kLocationSleeping},
        {"low repletion", "FetchState", 900, kIllnessNone, {kPropertyRepletion}, "PetLowRepletionBox",
         "FeedingState", kLocationFeeding},
        {"low confidence alone", "FetchState", 900, kIllnessNone, {kPropertyConfidence}, nullptr, nullptr, -1},
        {"low bond and hygiene", "FetchState", 900, kIllnessNone, {kPropertyBond, kPropertyHygiene}, nullptr,
         nullptr, -1},
        {"petting allows warnings", "PettingState", 900, kIllnessNone, {kPropertyEnergy}, "PetLowEnergyBox",
         "SleepingState", 6},
        {"feeding allows none", "FeedingState", 900, kIllnessGeneral, {kPropertyEnergy}, nullptr, nullptr, -1},
        {"the end of the day wins", "FetchState", 1100, kIllnessGeneral, {}, "EndOfDayBox", "SaveState", -1},
        {"the day ends everywhere", "FeedingState", 1080, kIllnessNone, {}, "EndOfDayBox", "SaveState", -1},
    };
    for (const Case& c : cases)
    {
        // Undoes the values the previous case lowered, as all cases share one pet.
        SetAll(40000);
        g_currentState = c.where;
        // The whole time goes in as minutes with hour 0, so 1080 needs no split into hours.
        data->SetTime(0, c.time);
        pet->illness = c.illness;
        for (int type : c.lowTypes)
            pet->GetProperty(type)->SetValue(500);
        const GameClock::Box box = GameClock::FindBox();
        if (c.title == nullptr)
        {
            EXPECT_FALSE(box.IsOpen()) << c.what;
            continue;
        }
        ASSERT_TRUE(box.IsOpen()) << c.what;
        EXPECT_STREQ(box.title, c.title) << c.what;
        // The body's key must begin with the title's key less its final "Box", as in "EndOfDayBox"
        // and "EndOfDayBody".
        EXPECT_EQ(std::strncmp(box.body, box.title, std::strlen(box.title) - 3), 0) << c.what;
        EXPECT_STREQ(box.nextState, c.nextState) << c.what;
        EXPECT_EQ(box.warningLocation, c.warningLocation) << c.what;
    }
}
