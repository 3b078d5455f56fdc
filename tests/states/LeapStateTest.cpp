#include "states/LeapState.h"
#include "tests/states/FrontEndHarness.h"
#include "tests/states/StateTestSupport.h"

#include "framework/NDSSoundEngine.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/text/NDSTextManager.h"
#include "states/base/InfoBox.h"
#include "states/base/NDSHud.h"
#include "states/base/SceneXml.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace leapstatetest
{
constexpr int kCatBreed = 4;
// The first course's barrels on the screen: the scene file's positions x 4.
const std::vector<int> kFirstCourse = {600, 840, 1080};

// A screen that does nothing, to set the career up before the game starts.
class LeapLobbyState : public BaseState
{
public:
    const char* GetName() const override { return "LeapTestLobby"; }
};

const bool kLobbyRegistered = [] {
    GameStateRegistry().Register("LeapTestLobby", []() -> GameState* { return new LeapLobbyState; });
    return true;
}();

Sprite::Point GaugeCentre(const NDSHud& hud)
{
    return SpriteCentre(hud.GetGauge().GetSprite());
}

int AbilityValue(int ability)
{
    return PetBehaviour::Instance()->abilities[ability].GetValue();
}

// One program run for the suite, with a cat: each test sets the career up
// and switches into the game afresh.
class LeapStateTest : public testing::Test
{
protected:
    // Long enough that a leap takes a handful of frames, short enough that
    // no phase is passed over.
    static constexpr float kGameStep = 0.2f;
    static constexpr float kSwitchStep = 0.3f;

    static void SetUpTestSuite()
    {
        (void)kLobbyRegistered;
        GameData::SetHooks(ProgramCareerHooks());
        s_harness = std::make_unique<ScreenHarness>(HouseScreenOptions());
        if (s_harness->Start("LeapTestLobby"))
            Pet::InstanceWithoutLoading()->SetBreed(kCatBreed);
    }

    static void TearDownTestSuite() { s_harness.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_harness->IsStarted());
        m_errors = s_harness->Errors();
    }

    // A healthy cat at the arena level enters the named state with the
    // switch's argument; the career may be changed before the switch.
    LeapState* Enter(const char* name, int level, int arg = 0, const std::function<void()>& prepare = {})
    {
        MakeHealthyPet();
        GameData* career = GameData::Instance();
        career->SetArenaLevel(level);
        career->SetDefaultCourse(kCatBreed);
        career->SetVisited(kLocationLeap);
        career->SetVisited(kLocationLeapArena);
        if (prepare)
            prepare();
        SwitchManager::Instance()->RequestSwitch(name, GameLoop::kRequestScreen, arg);
        // The switch's fade takes long steps: no test looks at it.
        if (!m_harness.RunUntil([&] { return m_harness.PendingState().empty() && m_harness.CurrentState() == name; },
                                20, kSwitchStep))
            return nullptr;
        // Leaving the last screen passed its visit's time and rolled for an
        // illness, which an ill pet's refusals would mix into every run.
        PetBehaviour::Instance()->illness = kIllnessNone;
        return CurrentStateAs<LeapState>();
    }

    // The stylus held on the gauge for the charge time, then let go.
    void GiveCommand(const LeapState* state, float chargeSeconds)
    {
        const Sprite::Point at = GaugeCentre(*state->GetCommandHud());
        m_harness.SetStylus(at.x, at.y, true);
        m_harness.Step(chargeSeconds);
        m_harness.SetStylus(at.x, at.y, false);
        m_harness.Step();
    }
    void PassCommand(const LeapState* state) { GiveCommand(state, 0.8f); }
    void FailCommand(const LeapState* state) { GiveCommand(state, 0.3f); }

    bool RunToPhase(const LeapState* state, int phase, float step = kGameStep)
    {
        return m_harness.RunUntil([&] { return state->GetPhase() == phase; }, 150, step);
    }

    // Every "Jump" passed as soon as it is asked for, up to the last barrel.
    bool LeapToTheEnd(const LeapState* state)
    {
        for (int frame = 0; frame < 400; ++frame)
        {
            if (state->GetCurrentBarrel() == state->GetBarrelCount() - 1)
                return true;
            if (state->GetPhase() == LeapState::kWaitingForJump)
                PassCommand(state);
            else
                m_harness.Step(kGameStep);
        }
        return false;
    }

    // Where the pet's animation stood on a frame a sound was heard to start.
    struct SoundStart
    {
        int animation;
        float time;
    };

    // Frame by frame on the harness's own step until the condition holds;
    // false when it never does. Each frame on which the voice has started
    // is kept with the pet's animation at that moment, and the sound is cut
    // off there: a sound shorter than its animation must not be heard again
    // for the same moment.
    bool RecordStarts(SoundVoice& voice, const std::function<bool()>& until, std::vector<SoundStart>& starts)
    {
        voice.Stop();
        return m_harness.RunUntil(
            [&] {
                if (voice.IsPlaying())
                {
                    const int current = Pet::Instance()->GetCurrentAnimation();
                    starts.push_back({current, PetAnimationTime(current)});
                    voice.Stop();
                }
                return until();
            },
            300);
    }

    int NewErrors() const { return m_harness.Errors() - m_errors; }

    static inline std::unique_ptr<ScreenHarness> s_harness;
    ScreenHarness& m_harness = *s_harness;
    int m_errors = 0;
};

TEST(LeapGapTest, TheGapToTheNextBarrelDecidesTheTrainedJump)
{
    const struct
    {
        int gap;
        int ability;
    } cases[] = {{0, kAbilityObstacle0},   {279, kAbilityObstacle0}, {280, kAbilityObstacle1}, {439, kAbilityObstacle1},
                 {440, kAbilityObstacle2}, {599, kAbilityObstacle2}, {600, kAbilityObstacle3}, {2000, kAbilityObstacle3}};
    for (const auto& c : cases)
        EXPECT_EQ(LeapState::AbilityForGap(c.gap), c.ability) << "gap " << c.gap;
}

TEST(LeapArenaCourseTest, TheArenaLevelChoosesTheCourseWithinTheWalksCap)
{
    const struct
    {
        int level;
        int walk;
        int course;
    } cases[] = {{5, 0, 2}, {1, 0, 1}, {5, 1, 5}, {8, 1, 5}, {8, 2, 8}, {9, 2, 8}, {9, 3, 9}, {0, 3, 0}, {4, -1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LeapArenaState::CourseForWalk(c.level, c.walk), c.course) << c.level << " " << c.walk;
    EXPECT_STREQ(LeapArenaState::WalkState(0), "WalkiesState1");
    EXPECT_STREQ(LeapArenaState::WalkState(3), "WalkiesState4");
    EXPECT_EQ(LeapArenaState::WalkState(4), nullptr);
    EXPECT_EQ(LeapArenaState::WalkState(-1), nullptr);
}

TEST_F(LeapStateTest, TheTrainingWaitsForGoAndEachPassedJumpLandsOnTheNextBarrelUntilTheLast)
{
    LeapState* state = Enter("LeapState", 0);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetCourseIndex(), 0);
    EXPECT_FALSE(state->IsArenaMode());
    ASSERT_EQ(state->GetBarrelCount(), static_cast<int>(kFirstCourse.size()));
    for (int i = 0; i < state->GetBarrelCount(); ++i)
        EXPECT_EQ(state->GetBarrelPosition(i), kFirstCourse[static_cast<size_t>(i)]);
    // No barrel stands before the first or after the last.
    EXPECT_EQ(state->GetBarrelPosition(-1), 0);
    EXPECT_EQ(state->GetBarrelPosition(state->GetBarrelCount()), 0);
    EXPECT_STREQ(state->GetBackState(), "MainMenuState");
    EXPECT_EQ(state->GetPhase(), LeapState::kWaitingForGo);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kGo);
    EXPECT_EQ(state->GetPetScreenX(), LeapState::kPetScreenX);
    EXPECT_EQ(state->GetCourseLength(), LeapState::kCourseLength);
    EXPECT_EQ(state->GetView().GetLayerCount(), 5);

    int anchor[2] = {};
    state->GetBarrelSprite()->GetAnchor(anchor);
    EXPECT_EQ(anchor[0], LeapState::kBarrelAnchorX);
    EXPECT_EQ(anchor[1], LeapState::kBarrelAnchorY);
    EXPECT_EQ(state->GetBarrelSprite()->frameWidth, 168);

    // Standing still: nothing moves until "Go" passes.
    const int x = LeapState::PetCourseX();
    m_harness.Steps(3, kGameStep);
    EXPECT_EQ(LeapState::PetCourseX(), x);
    EXPECT_EQ(state->GetPhase(), LeapState::kWaitingForGo);

    PassCommand(state);
    EXPECT_EQ(state->GetPhase(), LeapState::kRunningToBarrel);
    EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), LeapState::kStartTrotAnimation);

    ASSERT_TRUE(RunToPhase(state, LeapState::kJumpingOnBarrel, ScreenHarness::kStep)) << m_harness.Log();
    // The jump up starts 200 before the barrel, give or take a frame's run.
    EXPECT_LE(kFirstCourse[0] - LeapState::PetCourseX(), LeapState::kJumpUpDistance);
    EXPECT_GT(kFirstCourse[0] - LeapState::PetCourseX(), LeapState::kJumpUpDistance - 80);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), LeapState::kJumpUpAnimation);

    ASSERT_TRUE(RunToPhase(state, LeapState::kWaitingForJump)) << m_harness.Log();
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kJump);
    EXPECT_EQ(state->GetCurrentBarrel(), 0);

    // The first gap (240) trains the shortest jump and no other.
    const std::array<int, 4> before = {AbilityValue(kAbilityObstacle0), AbilityValue(kAbilityObstacle1),
                                       AbilityValue(kAbilityObstacle2), AbilityValue(kAbilityObstacle3)};
    const float takeOffX = static_cast<float>(LeapState::PetCourseX());
    PassCommand(state);
    EXPECT_GT(AbilityValue(kAbilityObstacle0), before[0]);
    EXPECT_EQ(AbilityValue(kAbilityObstacle1), before[1]);
    EXPECT_EQ(AbilityValue(kAbilityObstacle2), before[2]);
    EXPECT_EQ(AbilityValue(kAbilityObstacle3), before[3]);

    EXPECT_EQ(state->GetPhase(), LeapState::kLeaping);
    EXPECT_FALSE(state->HasLanded());
    const float scale = (static_cast<float>(kFirstCourse[1]) - takeOffX) / LeapState::kLeapLength;
    EXPECT_NEAR(Pet::Instance()->GetMotionScale().x, scale, 0.02f);

    ASSERT_TRUE(RunToPhase(state, LeapState::kWaitingForJump)) << m_harness.Log();
    EXPECT_TRUE(state->HasLanded());
    EXPECT_EQ(state->GetCurrentBarrel(), 1);
    EXPECT_NEAR(LeapState::PetCourseX(), kFirstCourse[1], 12);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kJump);

    PassCommand(state);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetCurrentBarrel() == 2; }, 100, kGameStep));
    EXPECT_NEAR(LeapState::PetCourseX(), kFirstCourse[2], 12);
    m_harness.Step();
    EXPECT_EQ(m_harness.PendingState(), "MainMenuState");
    EXPECT_EQ(state->GetBalks(), 0);
    EXPECT_FALSE(state->IsResultShown());
    EXPECT_EQ(NewErrors(), 0) << m_harness.Log();
}

TEST_F(LeapStateTest, AboveTheSceneCoursesThePlayersOwnCourseIsRunAndOneBarrelEndsAtOnce)
{
    LeapState* state = Enter("LeapState", GameData::kMaxArenaLevel, 0, [] {
        const CourseObstacle single[] = {{700, 0}};
        GameData::Instance()->SetCourse(single, 1);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetCourseIndex(), LeapState::kOwnCourse);
    ASSERT_EQ(state->GetBarrelCount(), 1);
    EXPECT_EQ(state->GetBarrelPosition(0), 700);
    // The camera's limit does not follow the course.
    EXPECT_EQ(state->GetCourseLength(), LeapState::kCourseLength);
    m_harness.Step();
    EXPECT_EQ(m_harness.PendingState(), "MainMenuState");
}

TEST_F(LeapStateTest, ABarrelFarOffAnyScreenIsHeldWhereItsDistancesCannotOverflow)
{
    LeapState* state = Enter("LeapState", 0);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const std::string scene = "<Leap><Courses><C0><B pos=\"100\"/><B pos=\"999999999\"/>"
                              "<B pos=\"-99999999999\"/></C0></Courses></Leap>";
    ASSERT_TRUE(LoadSceneText(*state, scene));
    ASSERT_EQ(state->GetBarrelCount(), 3);
    EXPECT_EQ(state->GetBarrelPosition(0), 400);
    EXPECT_EQ(state->GetBarrelPosition(1), SceneXml::kFarOff * LeapState::kCourseScale);
    EXPECT_EQ(state->GetBarrelPosition(2), -SceneXml::kFarOff * LeapState::kCourseScale);
    EXPECT_TRUE(m_harness.LogContains("LeapState: pos=\"999999999\" of B lies far off any screen")) << m_harness.Log();
    EXPECT_EQ(state->JumpAbility(0), kAbilityObstacle3);
    EXPECT_EQ(state->JumpAbility(1), kAbilityObstacle0);
    m_harness.Step();
    EXPECT_EQ(m_harness.CurrentState(), "LeapState");
}

TEST_F(LeapStateTest, AnEmptyOwnCourseIsLoggedAndLeavesWithoutAResult)
{
    LeapState* state = Enter("LeapState", GameData::kMaxArenaLevel, 0,
                             [] { GameData::Instance()->SetCourse(nullptr, 0); });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetBarrelCount(), 0);
    EXPECT_TRUE(m_harness.LogContains("the course has no barrels")) << m_harness.Log();
    m_harness.Step();
    EXPECT_EQ(m_harness.PendingState(), "MainMenuState");
    EXPECT_FALSE(state->IsResultShown());
}

TEST_F(LeapStateTest, AClearRoundInTheArenaWinsTheCupAndLeadsBackToTheWalk)
{
    LeapState* state = Enter("LeapArenaState", 5, 0);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int money = GameData::Instance()->GetMoney();
    auto* arena = dynamic_cast<LeapArenaState*>(state);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->GetWalkIndex(), 0);
    EXPECT_EQ(state->GetCourseIndex(), 2);
    EXPECT_TRUE(state->IsArenaMode());
    EXPECT_STREQ(state->GetBackState(), "WalkiesState1");
    EXPECT_EQ(state->GetView().GetLayerCount(), 4);
    ASSERT_EQ(state->GetBarrelCount(), 4);

    PassCommand(state);
    ASSERT_TRUE(LeapToTheEnd(state)) << m_harness.Log();
    m_harness.Step();
    EXPECT_EQ(state->GetBalks(), 0);
    EXPECT_TRUE(state->IsResultShown());
    // The last barrel asks for no further jump over the result.
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kNone);
    EXPECT_EQ(GameData::Instance()->GetMoney(), money + 50);
    EXPECT_EQ(GameData::Instance()->GetArenaLevel(), 6);
    EXPECT_EQ(state->GetNextState(), "WalkiesState1");
    const std::string won = NDSTextManager::Instance()->GetText("Arena3WonBody");
    EXPECT_NE(state->GetInfoBox()->GetBodyText().GetText().find(won), std::string::npos)
        << state->GetInfoBox()->GetBodyText().GetText();

    // The result is shown once, however long the box stays open.
    m_harness.Steps(3);
    EXPECT_EQ(GameData::Instance()->GetMoney(), money + 50);
    EXPECT_EQ(m_harness.PendingState(), "");
}

TEST_F(LeapStateTest, AFailedJumpIsABalkOnceTheCatHasJumpedDownAndABalkInTheArenaCostsThePlace)
{
    LeapState* state = Enter("LeapArenaState", 0, 1);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int money = GameData::Instance()->GetMoney();
    EXPECT_EQ(state->GetCourseIndex(), 0);
    EXPECT_STREQ(state->GetBackState(), "WalkiesState2");

    PassCommand(state);
    ASSERT_TRUE(RunToPhase(state, LeapState::kWaitingForJump)) << m_harness.Log();
    const int barrelX = LeapState::PetCourseX();
    FailCommand(state);
    EXPECT_EQ(state->GetPhase(), LeapState::kBalking);
    EXPECT_EQ(state->GetBalks(), 0);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kNone);
    EXPECT_FLOAT_EQ(Pet::Instance()->GetMotionScale().x, ParallaxView::kPetScale);

    // The jump down plays first; the balk counts when the cat stands.
    ASSERT_TRUE(m_harness.RunUntil(
        [&] { return Pet::Instance()->GetCurrentAnimation() == LeapState::kJumpDownAnimation; }, 30, kGameStep));
    EXPECT_EQ(state->GetBalks(), 0);
    ASSERT_TRUE(RunToPhase(state, LeapState::kRunningBack)) << m_harness.Log();
    EXPECT_EQ(state->GetBalks(), 1);

    // It runs back behind the barrel, turns and jumps up the same barrel.
    ASSERT_TRUE(RunToPhase(state, LeapState::kRunningToBarrel)) << m_harness.Log();
    EXPECT_GT(barrelX - LeapState::PetCourseX(), LeapState::kRunBackDistance);
    ASSERT_TRUE(RunToPhase(state, LeapState::kWaitingForJump)) << m_harness.Log();
    EXPECT_EQ(state->GetCurrentBarrel(), 0);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kJump);

    PassCommand(state);
    ASSERT_TRUE(LeapToTheEnd(state)) << m_harness.Log();
    m_harness.Step();
    EXPECT_EQ(state->GetBalks(), 1);
    EXPECT_TRUE(state->IsResultShown());
    EXPECT_EQ(GameData::Instance()->GetMoney(), money + 25);
    EXPECT_EQ(GameData::Instance()->GetArenaLevel(), 0);
    const std::string good = NDSTextManager::Instance()->FormatText("ArenaGoodBody", 2);
    EXPECT_NE(state->GetInfoBox()->GetBodyText().GetText().find(good), std::string::npos)
        << state->GetInfoBox()->GetBodyText().GetText();
    EXPECT_EQ(NewErrors(), 0) << m_harness.Log();
}

TEST_F(LeapStateTest, GoSetsTheCatRunningToOutdoorMusicButTrainsNoJumpAndNoEarlierStreakCarriesOver)
{
    // A streak of jumps from an earlier run would raise this run's training.
    LeapState* state = Enter("LeapState", 0, 0, [] { PetBehaviour::Instance()->commandStreak = 3; });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(PetBehaviour::Instance()->commandStreak, 0);

    // Whatever music was left on, the garden starts its own.
    NDSSoundEngine::Instance()->StopMusic();
    m_harness.Step();
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicOutdoor);
    EXPECT_TRUE(NDSSoundEngine::Instance()->IsMusicPlaying());

    std::array<int, kAbilityCount> before = {};
    for (int ability = 0; ability < kAbilityCount; ++ability)
        before[static_cast<size_t>(ability)] = AbilityValue(ability);
    PassCommand(state);
    ASSERT_EQ(state->GetPhase(), LeapState::kRunningToBarrel);
    for (int ability = 0; ability < kAbilityCount; ++ability)
        EXPECT_EQ(AbilityValue(ability), before[static_cast<size_t>(ability)]) << "ability " << ability;
    EXPECT_EQ(PetBehaviour::Instance()->lastCommandAbility, -1);
}

TEST_F(LeapStateTest, TheClimbOntoABarrelAndTheLandingOnTheNextAreHeardOnceEachAndTheCatLandsAtItsTakeOffHeight)
{
    LeapState* state = Enter("LeapState", 0);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    SoundVoice* thud = NDSSoundEngine::Instance()->GetSound(LeapState::kJumpUpSound);
    ASSERT_NE(thud, nullptr);

    // The climb is heard on the first frame the jump up has played to its
    // moment, and only then.
    PassCommand(state);
    std::vector<SoundStart> starts;
    ASSERT_TRUE(RecordStarts(*thud, [&] { return state->GetPhase() == LeapState::kWaitingForJump; }, starts))
        << m_harness.Log();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].animation, LeapState::kJumpUpAnimation);
    EXPECT_GE(starts[0].time, LeapState::kJumpUpSoundTime);
    EXPECT_LT(starts[0].time, LeapState::kJumpUpSoundTime + ScreenHarness::kStep + 1e-4f);
    ASSERT_EQ(state->GetPhase(), LeapState::kWaitingForJump);

    // The leap: silent in the air, heard as the landing begins.
    const float barrelTop = Pet::Instance()->GetPosition().y;
    PassCommand(state);
    ASSERT_EQ(state->GetPhase(), LeapState::kLeaping);
    EXPECT_FLOAT_EQ(state->GetTakeOffHeight(), barrelTop);
    starts.clear();
    ASSERT_TRUE(RecordStarts(*thud, [&] { return state->GetPhase() == LeapState::kWaitingForJump; }, starts))
        << m_harness.Log();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].animation, LeapState::kLeapLandAnimation);
    EXPECT_LT(starts[0].time, 2 * ScreenHarness::kStep);
    EXPECT_EQ(state->GetCurrentBarrel(), 1);
    // The barrels stand alike: the cat sits on the next at the height it left from.
    EXPECT_NEAR(Pet::Instance()->GetPosition().y, barrelTop, 1e-3f);
}

TEST_F(LeapStateTest, AFailedJumpIsHeardOnceAsTheCatMeetsTheGroundAndItStandsBeforeTrottingBack)
{
    LeapState* state = Enter("LeapState", 0);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    SoundVoice* land = NDSSoundEngine::Instance()->GetSound(LeapState::kLandSound);
    ASSERT_NE(land, nullptr);
    PassCommand(state);
    ASSERT_TRUE(RunToPhase(state, LeapState::kWaitingForJump)) << m_harness.Log();

    // The jump down waits for the sitting loop to end.
    FailCommand(state);
    ASSERT_EQ(state->GetPhase(), LeapState::kBalking);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), LeapState::kSitAnimation);
    EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), LeapState::kJumpDownAnimation);

    std::vector<SoundStart> starts;
    ASSERT_TRUE(RecordStarts(*land, [&] { return state->GetPhase() == LeapState::kRunningBack; }, starts))
        << m_harness.Log();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].animation, LeapState::kJumpDownAnimation);
    EXPECT_GE(starts[0].time, LeapState::kBalkSoundTime);
    EXPECT_LT(starts[0].time, LeapState::kBalkSoundTime + ScreenHarness::kStep + 1e-4f);

    // Turned round, it finishes standing before it trots back.
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), LeapState::kStandAnimation);
    EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), LeapState::kStartTrotAnimation);
    EXPECT_EQ(state->GetBalks(), 1);
}

// The day's end holds the run where it is: its box opens and the cat goes
// no further.
TEST_F(LeapStateTest, TheEndOfTheDayHoldsTheRun)
{
    LeapState* state = Enter("LeapState", 0);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PassCommand(state);
    m_harness.Steps(3, kGameStep);
    GameData::Instance()->SetTime(18, 0);
    m_harness.Step();
    const bool boxed = state->GetMessageBox() != nullptr && state->GetMessageBox()->visible;
    const std::string title = boxed ? state->GetMessageBox()->GetTitleText().GetText() : "";
    const int held = LeapState::PetCourseX();
    m_harness.Steps(5, kGameStep);
    const int later = LeapState::PetCourseX();

    // Put away for the next test.
    if (state->GetMessageBox() != nullptr)
        state->GetMessageBox()->visible = false;
    GameLoop::Instance()->SetPaused(false, GameLoop::kMainScreen, false, false);
    GameData::Instance()->SetTime(14, 0);
    EXPECT_TRUE(boxed);
    EXPECT_EQ(title, NDSTextManager::Instance()->GetText("EndOfDayBox"));
    EXPECT_EQ(later, held);
    EXPECT_EQ(state->GetPhase(), LeapState::kRunningToBarrel);
}

TEST_F(LeapStateTest, ASceneFileWithoutTheLevelsCourseIsLoggedAndTheGameLeavesAtOnce)
{
    LeapState* state = Enter("LeapState", 2);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(state->GetCourseIndex(), 2);
    const std::string scene = "<Leap><Courses><C0><B pos=\"150\"/></C0><C1><B pos=\"150\"/></C1></Courses></Leap>";
    ASSERT_TRUE(LoadSceneText(*state, scene));
    EXPECT_EQ(state->GetBarrelCount(), 0);
    EXPECT_TRUE(m_harness.LogContains("LeapState: the scene file has 2 courses, there is no course 2"))
        << m_harness.Log();
    m_harness.Step();
    EXPECT_EQ(m_harness.PendingState(), "MainMenuState");
    EXPECT_FALSE(state->IsResultShown());
}

TEST_F(LeapStateTest, AnArenaEnteredFromNoWalkIsLoggedAndLeadsBackToTheMainMenu)
{
    LeapState* state = Enter("LeapArenaState", 2, LeapArenaState::kWalkCount);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    auto* arena = dynamic_cast<LeapArenaState*>(state);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->GetWalkIndex(), LeapArenaState::kWalkCount);
    EXPECT_EQ(state->GetCourseIndex(), 2);
    EXPECT_STREQ(state->GetBackState(), "MainMenuState");
    EXPECT_TRUE(m_harness.LogContains("LeapArenaState: there is no walk 4 to go back to")) << m_harness.Log();
    EXPECT_EQ(NewErrors(), 1) << m_harness.Log();
}

TEST_F(LeapStateTest, TheCameraFollowsTheCatAndEachBarrelIsDrawnWhereItStandsOnTheScrolledCourse)
{
    LeapState* state = Enter("LeapState", 0);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PassCommand(state);
    ASSERT_TRUE(RunToPhase(state, LeapState::kWaitingForJump)) << m_harness.Log();
    PassCommand(state);
    ASSERT_TRUE(RunToPhase(state, LeapState::kWaitingForJump)) << m_harness.Log();
    ASSERT_EQ(state->GetCurrentBarrel(), 1);
    // The camera follows the cat and settles with it on the second barrel.
    const float settled = static_cast<float>(LeapState::PetCourseX() - LeapState::kPetScreenX);
    ASSERT_TRUE(
        m_harness.RunUntil([&] { return std::abs(state->GetView().GetScrollPos() - settled) < 0.5f; }, 100));
    ASSERT_GT(settled, 0.0f);

    // The upper part of the last barrel, clear of the cat: it shows the
    // barrel's picture, and the garden once that picture is faded out.
    const int x = kFirstCourse[2] - static_cast<int>(std::trunc(state->GetView().GetScrollPos()));
    const int y = LeapState::kBarrelY - LeapState::kBarrelAnchorY * 3 / 4;
    const RwRGBA withBarrel = m_harness.Pixel(x, y);
    state->GetBarrelSprite()->alpha = 0;
    m_harness.Step();
    const RwRGBA without = m_harness.Pixel(x, y);
    state->GetBarrelSprite()->alpha = Sprite::kOpaque;
    EXPECT_FALSE(PixelNear(withBarrel, without, 24));
}

// Without the barrel picture the game still runs, and the log names it.
TEST_F(LeapStateTest, AMissingBarrelPictureIsLoggedAndTheGameStillRuns)
{
    ASSERT_TRUE(m_harness.RemoveProjectFile("Leap/barrel.tga"));
    LeapState* state = Enter("LeapState", 0);
    // Back for the other tests.
    ASSERT_TRUE(m_harness.CopyToProject(ScreenHarness::BuiltGameData() + "/pc/Leap/barrel.tga", "Leap/barrel.tga"));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_TRUE(m_harness.LogContains("LeapState: the barrel picture <PP>\\Leap\\barrel.tga cannot be read"))
        << m_harness.Log();
    EXPECT_EQ(NewErrors(), 1) << m_harness.Log();
    m_harness.Steps(3);
    EXPECT_EQ(m_harness.CurrentState(), "LeapState");
    EXPECT_EQ(state->GetPhase(), LeapState::kWaitingForGo);
}
}
