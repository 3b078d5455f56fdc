/*
 * Plays the beauty contest from the welcome through the drum roll and the ranking to the finish,
 * and on to the mini game menu. Enter starts the screen and then prepares the pet and the career;
 * a test changes their values after that and before RunToResult, because the ranking comes at the
 * end of the drum roll. Results are read from the screen, its boxes, the pet and the career, which
 * are singletons shared with the running game. Boxes are mostly answered by sending their click
 * message directly, with taps and keys used where the input itself is under test. Long waits use
 * coarse steps, while tests of exact timing choose their own.
 */
#include "states/BeautyState.h"
#include "tests/states/StateTestSupport.h"

#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace vk = platform::vk;

namespace
{
// The contest day (a Saturday) of week 0, for which the pet is entered; its
// theme asks for no outfit.
constexpr int kBeautyContestDay = 5;
constexpr int kContestFull = PetProperty::kFull;

// The result sounds may end within one frame of a loaded machine. Playing
// an effect sets its voice to the effects volume; a voice marked with an odd
// volume shows whether it was played since.
constexpr float kContestUnplayedVolume = 0.123f;
// Where no test counts frames, coarser ones keep the runs short.
constexpr float kContestCoarseStep = 0.1f;

// Puts the odd volume on the result sound and the three place sounds, 37 to 39. Sounds without a
// voice are passed over; ContestSoundPlayed counts those as not played.
void ContestMarkUnplayed()
{
    for (int id : {BeautyState::kResultSound, 37, 38, 39})
    {
        if (SoundVoice* voice = NDSSoundEngine::Instance()->GetSound(id))
            voice->SetVolume(kContestUnplayedVolume);
    }
}

// Means something only after ContestMarkUnplayed: a voice that was never marked has some other
// volume and would count as played.
bool ContestSoundPlayed(int id)
{
    const SoundEntry& entry = NDSSoundEngine::Instance()->GetEntry(id);
    return entry.voice != nullptr && entry.voice->GetVolume() != kContestUnplayedVolume;
}

int ContestPetValue(int type)
{
    return PetBehaviour::Instance()->GetProperty(type)->GetValue();
}

class BeautyStateTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    // Returns null when the screen does not start, and callers then print the harness log. The pet
    // and the career are set after the start, and the closing step runs one frame of the screen
    // with them in place.
    BeautyState* Enter()
    {
        if (!m_harness.Start("BeautyState"))
            return nullptr;
        MakeHealthyPet();
        // The ranking tests lower values the pet's warnings would otherwise
        // interrupt.
        PetBehaviour* pet = PetBehaviour::Instance();
        std::fill(std::begin(pet->emergencyThresholds), std::end(pet->emergencyThresholds), 0);
        GameData* career = GameData::Instance();
        // Day and week belong together: the pet counts as entered only on the contest day of the
        // stored week. Leaving the screen sets the week to -1, which the tests read as the entry
        // being used up.
        career->SetDay(kBeautyContestDay);
        career->SetContestWeek(0);
        m_harness.Step();
        return CurrentStateAs<BeautyState>();
    }

    // Confirms the welcome and runs the drum roll out.
    bool RunToResult(BeautyState& state)
    {
        // The sounds are marked right before the welcome is confirmed, so that whatever has lost
        // its mark afterwards was played by the contest.
        ContestMarkUnplayed();
        state.GetInfoBox()->Send("OkClicked");
        // Sixty steps of 0.1 are six seconds, well over the drum roll's third of ten. The
        // comparison relies on the order of the phases: without a ribbon the pose is skipped and
        // the finish comes at once, which also has to end the wait.
        return m_harness.RunUntil([&] { return state.GetPhase() >= BeautyState::kProudPose; }, 60, kContestCoarseStep);
    }

    ScreenHarness m_harness{HouseScreenOptions()};
};

TEST_F(BeautyStateTest, TheWelcomeWaitsForOkWhileTheCrowdMurmurs)
{
    BeautyState* state = Enter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetBackState(), std::string("MiniGameMenuState"));
    EXPECT_EQ(state->GetPlace(), BeautyState::kNoPlace);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), BeautyState::kStandAnimation);
    EXPECT_FALSE(state->GetResultBox()->visible);
    EXPECT_EQ(state->GetResultBox()->GetType(), NDSMessageBox::kRibbonIcon);
    EXPECT_EQ(state->GetResultBox()->GetLineCount(), BeautyState::kResultBoxStrips);

    ASSERT_NE(state->GetCrowdVoice(), nullptr);
    // The engine keeps volumes as fractions, so the constant on the scale to 127 is scaled down
    // before the two are compared.
    EXPECT_FLOAT_EQ(NDSSoundEngine::Instance()->GetEntry(BeautyState::kCrowdSound).volume,
                    BeautyState::kCrowdVolume * NDSSoundEngine::kOneOver127);
    EXPECT_TRUE(state->GetCrowdVoice()->IsPlaying());
    // The murmur never stops for long.
    state->GetCrowdVoice()->Stop();
    m_harness.Step();
    EXPECT_TRUE(state->GetCrowdVoice()->IsPlaying());

    const std::string welcome = NDSTextManager::Instance()->GetText("BeautyContestWelcome");
    // Three seconds without an answer: long enough for the box to slide into place and show its
    // OK, while the phase stays the same. The drum roll's time must still be full, as its
    // countdown begins only with the OK.
    m_harness.Steps(30, kContestCoarseStep);
    EXPECT_EQ(state->GetPhase(), BeautyState::kWelcome);
    EXPECT_TRUE(m_harness.TextDrawn(welcome));
    EXPECT_EQ(state->GetInfoBox()->GetCurrentHeight(), BeautyState::kWelcomePosition);
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    EXPECT_FLOAT_EQ(state->GetDrumRollTime(), BeautyState::kDrumRollSeconds);

    // Enter confirms the welcome like its OK button.
    m_harness.PressKey(vk::kReturn);
    EXPECT_EQ(state->GetPhase(), BeautyState::kDrumRoll);
    EXPECT_TRUE(state->GetDrumRollVoice()->IsPlaying());
    // The target is tested and not the current height, because the box has only begun to slide
    // away on this frame.
    EXPECT_EQ(state->GetInfoBox()->GetTargetHeight(), InfoBox::kHidden);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

TEST_F(BeautyStateTest, TheDrumRollLastsAThirdOfTenSecondsThenTheResultSounds)
{
    BeautyState* state = Enter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ContestMarkUnplayed();
    state->GetInfoBox()->Send("OkClicked");
    ASSERT_EQ(state->GetPhase(), BeautyState::kDrumRoll);
    // Brackets the length at the normal frame step: after 99 frames the roll must still be going,
    // and at most 3 more may pass before it ends.
    m_harness.Steps(99);
    EXPECT_EQ(state->GetPhase(), BeautyState::kDrumRoll);
    EXPECT_TRUE(state->GetDrumRollVoice()->IsPlaying());
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() != BeautyState::kDrumRoll; }, 3));
    EXPECT_LE(state->GetDrumRollTime(), 0.0f);
    // The overshoot is smaller than one step, so the roll ended on the first frame that found its
    // time used up and not on a later one.
    EXPECT_GT(state->GetDrumRollTime(), -ScreenHarness::kStep);
    EXPECT_FALSE(state->GetDrumRollVoice()->IsPlaying());
    EXPECT_TRUE(ContestSoundPlayed(BeautyState::kResultSound));
}

// Pet values going in and the outcome expected. Places count from 0 and ribbons from 1, with 0 for
// none, so place 2 wins ribbon 3. The prizes of 50, 25 and 16 match 50 divided by place + 1,
// rounded down.
struct ContestRanking
{
    const char* name;
    int hygiene;
    int confidence;
    int health;
    bool trainers;
    int place;
    int ribbon;
    int moneyWon;
};

class BeautyRankingTest : public BeautyStateTest, public testing::WithParamInterface<ContestRanking>
{
};

TEST_P(BeautyRankingTest, ThePlaceDecidesRibbonSoundPoseMoneyAndPodiums)
{
    const ContestRanking& ranking = GetParam();
    BeautyState* state = Enter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Set on the stage itself, where no game time wears them down.
    PetBehaviour* pet = PetBehaviour::Instance();
    // These have to follow Enter, which makes the pet healthy and would overwrite them.
    pet->GetProperty(kPropertyHygiene)->SetValue(ranking.hygiene);
    pet->GetProperty(kPropertyConfidence)->SetValue(ranking.confidence);
    pet->GetProperty(kPropertyHealth)->SetValue(ranking.health);
    pet->GetProperty(kPropertyBond)->SetValue(20000);
    GameData* career = GameData::Instance();
    if (ranking.trainers)
    {
        // The shoes are first put among the career's items and then onto the feet, where the index
        // of the accessory is wanted instead of its name.
        career->SetItemCount("Trainers", 1);
        career->SetFeetItem(GameData::GetAccessoryIndex("Trainers"));
    }
    career->SetContestPodiums(2);
    // Money and bond are read before the contest, so the checks below compare changes and do not
    // depend on what a new career starts with.
    const int money = GameData::Instance()->GetMoney();
    const int bond = ContestPetValue(kPropertyBond);
    ASSERT_TRUE(RunToResult(*state)) << m_harness.Log();

    EXPECT_EQ(state->GetPlace(), ranking.place);
    EXPECT_EQ(state->GetRibbon(), ranking.ribbon);
    EXPECT_EQ(GameData::Instance()->GetMoney(), money + ranking.moneyWon);
    // From the 2 set above, a ribbon makes 3 and a place without one leaves the count alone.
    EXPECT_EQ(GameData::Instance()->GetContestPodiums(), ranking.ribbon != BeautyState::kNoRibbon ? 3 : 2);
    if (ranking.ribbon != BeautyState::kNoRibbon)
    {
        EXPECT_GT(ContestPetValue(kPropertyBond), bond);
    }
    NDSMessageBox* box = state->GetResultBox();
    EXPECT_TRUE(box->visible);
    // The placing is only ever told by the box, so it is on the screen from
    // the frame that ranked the pet.
    EXPECT_TRUE(m_harness.TextDrawn(box->GetBodyText().GetText()));
    // The icon's frame is the ribbon number itself, with frame 0 for no ribbon.
    EXPECT_EQ(box->GetIcon()->currentFrame, ranking.ribbon);
    const NDSTextManager* texts = NDSTextManager::Instance();
    const char* const fanfareKeys[] = {"FirstPlacement", "SecondPlacement", "ThirdPlacement"};
    if (ranking.ribbon == BeautyState::kNoRibbon)
    {
        EXPECT_EQ(state->GetPhase(), BeautyState::kFinishing);
        EXPECT_EQ(box->GetBodyText().GetText(), texts->FormatText("NoPlacement", ranking.place));
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), BeautyState::kStandAnimation);
        for (int sound = 37; sound <= 39; ++sound)
            EXPECT_FALSE(ContestSoundPlayed(sound)) << sound;
    }
    else
    {
        EXPECT_EQ(state->GetPhase(), BeautyState::kProudPose);
        EXPECT_EQ(box->GetBodyText().GetText(), texts->GetText(fanfareKeys[ranking.ribbon - 1]));
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), BeautyState::kProudAnimation);
        // Exactly one of the three may sound: for ribbon 2 it is the one after kFirstPlaceSound,
        // and the other two must still carry their mark.
        for (int sound = 37; sound <= 39; ++sound)
            EXPECT_EQ(ContestSoundPlayed(sound), sound == BeautyState::kFirstPlaceSound + ranking.ribbon - 1) << sound;
        // The pose lasts as long as its animation needs, so this waits for the phase, for ten
        // seconds at most, and does not count frames.
        ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == BeautyState::kFinishing; }, 100,
                                       kContestCoarseStep));
    }

    // Four seconds after the finish began, the house; the entry is used up.
    m_harness.Steps(38, kContestCoarseStep);
    // 38 steps of 0.1 are 3.8 of the four seconds, so nothing may be pending yet. The next line
    // allows up to 4 more steps, which leaves room for the rounding that sums of 0.1 bring.
    EXPECT_EQ(m_harness.PendingState(), "");
    ASSERT_TRUE(m_harness.RunUntil([&] { return !m_harness.PendingState().empty(); }, 4, kContestCoarseStep));
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 100,
                                   kContestCoarseStep));
    EXPECT_EQ(GameData::Instance()->GetContestWeek(), -1);
    EXPECT_FALSE(GameData::Instance()->IsContestDay());
}

// The second and third rows differ only in the trainers, which lift the pet from place 2 to place
// 1. The fourth shows that hygiene at 0 alone costs the ribbon even with the other two values
// full. The names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Places, BeautyRankingTest,
    testing::Values(ContestRanking{"First", kContestFull, kContestFull, kContestFull, false, 0, 1, 50},
                    ContestRanking{"Second", kContestFull, kContestFull, 0, true, 1, 2, 25},
                    ContestRanking{"Third", kContestFull, kContestFull, 0, false, 2, 3, 16},
                    ContestRanking{"Fourth", 0, kContestFull, kContestFull, false, 3, 0, 0},
                    ContestRanking{"Eighth", 0, 0, 0, false, 7, 0, 0}),
    [](const testing::TestParamInfo<ContestRanking>& info) { return std::string(info.param.name); });

TEST_F(BeautyStateTest, TheResultBoxOkOnlyHidesTheBox)
{
    BeautyState* state = Enter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Without hygiene the pet wins no ribbon, so the contest goes to its finish without a pose.
    // Other tests here use the same short way.
    PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->SetValue(0);
    ASSERT_TRUE(RunToResult(*state)) << m_harness.Log();
    ASSERT_EQ(state->GetPhase(), BeautyState::kFinishing);
    const float left = state->GetFinishingTime();
    state->GetResultBox()->Send("OkClicked");
    EXPECT_FALSE(state->GetResultBox()->visible);
    m_harness.Step();
    EXPECT_EQ(state->GetPhase(), BeautyState::kFinishing);
    // The countdown goes on after the box is gone: its OK neither stops the finish nor cuts it
    // short, and no switch is asked for yet.
    EXPECT_LT(state->GetFinishingTime(), left);
    EXPECT_EQ(m_harness.PendingState(), "");
}

// The hygiene decides the phase in which the box is tapped, as the other two values are held at
// full: full hygiene wins and leads to the pose, 0 leads to the finish.
struct ContestResultClick
{
    const char* name;
    int hygiene;
    int phase;
};

class BeautyResultClickTest : public BeautyStateTest, public testing::WithParamInterface<ContestResultClick>
{
};

// A ribbon holds the box through the pose; no ribbon goes straight to the
// finish. Either way the box's OK answers the stylus.
TEST_P(BeautyResultClickTest, TheResultBoxOkButtonAnswersATap)
{
    const ContestResultClick& click = GetParam();
    BeautyState* state = Enter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour* pet = PetBehaviour::Instance();
    pet->GetProperty(kPropertyHygiene)->SetValue(click.hygiene);
    pet->GetProperty(kPropertyConfidence)->SetValue(kContestFull);
    pet->GetProperty(kPropertyHealth)->SetValue(kContestFull);
    ASSERT_TRUE(RunToResult(*state)) << m_harness.Log();
    ASSERT_EQ(state->GetPhase(), click.phase);
    NDSMessageBox* box = state->GetResultBox();
    ASSERT_TRUE(box->visible);

    // A real tap on the button, unlike the messages sent elsewhere, so it also shows that the
    // stylus reaches the box in this phase.
    ClickButton(m_harness, box->GetOkButton());
    EXPECT_FALSE(box->visible);
    EXPECT_EQ(state->GetPhase(), click.phase);
    EXPECT_EQ(m_harness.PendingState(), "");
}

INSTANTIATE_TEST_SUITE_P(Phases, BeautyResultClickTest,
                         testing::Values(ContestResultClick{"Pose", kContestFull, BeautyState::kProudPose},
                                         ContestResultClick{"Finish", 0, BeautyState::kFinishing}),
                         [](const testing::TestParamInfo<ContestResultClick>& info) {
                             return std::string(info.param.name);
                         });

// Only the welcome's OK starts the contest: an OK of the info box once the
// result is out neither runs the judging again (a second prize and podium)
// nor puts the result away.
TEST_F(BeautyStateTest, ALateInfoBoxOkNeitherRejudgesNorHidesTheResult)
{
    BeautyState* state = Enter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour* pet = PetBehaviour::Instance();
    // All three at full win first place, the case with a prize and a podium that a second judging
    // would visibly add to.
    for (int type : {kPropertyHygiene, kPropertyConfidence, kPropertyHealth})
        pet->GetProperty(type)->SetValue(kContestFull);
    ASSERT_TRUE(RunToResult(*state)) << m_harness.Log();
    ASSERT_EQ(state->GetPhase(), BeautyState::kProudPose);
    GameData* career = GameData::Instance();
    const int money = career->GetMoney();
    const int podiums = career->GetContestPodiums();

    state->GetInfoBox()->Send("OkClicked");
    // A few frames give a restarted drum roll or a second judging the chance to show before the
    // values are compared.
    m_harness.Steps(3);
    EXPECT_EQ(state->GetPhase(), BeautyState::kProudPose);
    EXPECT_TRUE(state->GetResultBox()->visible);
    EXPECT_EQ(career->GetMoney(), money);
    EXPECT_EQ(career->GetContestPodiums(), podiums);
}

// The finish is timed to the frame: at steps that add up to exactly four
// seconds the way back is asked for on the last of them, not a frame later.
TEST_F(BeautyStateTest, TheFinishEndsOnTheFrameItsFourSecondsAreUp)
{
    BeautyState* state = Enter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->SetValue(0);
    ASSERT_TRUE(RunToResult(*state)) << m_harness.Log();
    ASSERT_EQ(state->GetPhase(), BeautyState::kFinishing);
    // RunToResult stops on the very frame that began the finish, so none of its time has been used
    // yet. The count of steps below depends on that.
    ASSERT_FLOAT_EQ(state->GetFinishingTime(), BeautyState::kFinishingSeconds);
    constexpr float kHalfSecond = 0.5f;
    // Halves are exact in binary, so 4 - 7 * 0.5 is exactly 0.5 and can be compared without
    // tolerance. Steps of 0.1 would gather rounding errors and could move the end by a frame.
    m_harness.Steps(7, kHalfSecond);
    EXPECT_EQ(state->GetFinishingTime(), kHalfSecond);
    EXPECT_EQ(m_harness.PendingState(), "");
    m_harness.Step(kHalfSecond);
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

// The stage is no place of game time: only a clock already at the day's end
// opens the box.
TEST_F(BeautyStateTest, TheEndOfTheDayFreezesTheDrumRoll)
{
    BeautyState* state = Enter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetInfoBox()->Send("OkClicked");
    m_harness.Steps(30);
    // Sets the clock to the end of the day in the middle of the roll. The next step opens the
    // screen's message box, which is a different one from the result box.
    GameData::Instance()->SetTime(18, 0);
    m_harness.Step();
    ASSERT_TRUE(state->GetMessageBox()->visible);
    const float frozen = state->GetDrumRollTime();
    // Three more seconds pass on the stage. The remaining time must be equal to the last bit,
    // which shows that nothing was taken off it while the box was open.
    m_harness.Steps(30, kContestCoarseStep);
    EXPECT_EQ(state->GetDrumRollTime(), frozen);
    EXPECT_EQ(state->GetPhase(), BeautyState::kDrumRoll);
    EXPECT_EQ(state->GetPlace(), BeautyState::kNoPlace);
}

TEST_F(BeautyStateTest, WhileTheResultIsShownTheDayEndsQuietly)
{
    BeautyState* state = Enter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->SetValue(0);
    ASSERT_TRUE(RunToResult(*state)) << m_harness.Log();
    ASSERT_TRUE(state->GetResultBox()->visible);
    // The clock is moved only once the result box is open, as that box is what holds the day's end
    // back. The finish goes on counting in the meantime.
    GameData::Instance()->SetTime(18, 0);
    const float left = state->GetFinishingTime();
    m_harness.Steps(3);
    EXPECT_FALSE(state->GetMessageBox()->visible);
    EXPECT_LT(state->GetFinishingTime(), left);

    // Once the result is put away, the day's end is told.
    state->GetResultBox()->Send("OkClicked");
    m_harness.Step();
    EXPECT_TRUE(state->GetMessageBox()->visible);
}

// Leaves in the middle of the drum roll, before a place is given. Money and podiums stay as they
// were, but the entry is gone all the same, so the contest cannot be tried again that day.
TEST_F(BeautyStateTest, LeavingBeforeTheRankingGivesNothingAndUsesUpTheEntry)
{
    BeautyState* state = Enter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int money = GameData::Instance()->GetMoney();
    state->GetInfoBox()->Send("OkClicked");
    m_harness.Steps(30);
    state->GetInfoBox()->Send("BackClicked");
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 100,
                                   kContestCoarseStep));
    EXPECT_EQ(GameData::Instance()->GetMoney(), money);
    // Compared with 0 and not with an earlier reading, since this test sets no podiums beforehand.
    EXPECT_EQ(GameData::Instance()->GetContestPodiums(), 0);
    EXPECT_EQ(GameData::Instance()->GetContestWeek(), -1);
    EXPECT_FALSE(m_harness.LogContains("Beauty: Points"));
}
}
