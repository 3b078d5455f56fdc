#include "states/AgilityArenaState.h"
#include "states/AgilityState.h"
#include "tests/states/StateTestSupport.h"

#include "framework/NDSSoundEngine.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/text/NDSTextManager.h"
#include "states/base/InfoBox.h"
#include "states/base/NDSHud.h"
#include "states/base/SceneXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace agilitystatetest
{
// The middle of the command gauge.
constexpr int kGaugeX = 512;
constexpr int kGaugeY = 712;
constexpr int kOwnCourseLevel = 9;
// Screen units a second of the run in the side view.
constexpr float kRunSpeed = 600.0f;

using Course = std::vector<CourseObstacle>;

bool SameCourse(const Course& a, const Course& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].type != b[i].type)
            return false;
    return true;
}

int Ability(int index)
{
    return PetBehaviour::Instance()->GetProperty(kPropertyAbility, index)->GetValue();
}

std::vector<int> Abilities()
{
    std::vector<int> values;
    for (int index = 0; index < kAbilityCount; ++index)
        values.push_back(Ability(index));
    return values;
}

bool Playing(int sound)
{
    return NDSSoundEngine::Instance()->GetSound(sound)->IsPlaying();
}

std::string Text(const char* key)
{
    return NDSTextManager::Instance()->GetText(key);
}

// One program for the whole suite: each test enters the course afresh from
// the developer screen, with the career set as it needs.
class AgilityStateTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        GameData::SetHooks(ProgramCareerHooks());
        s_harness = new ScreenHarness(HouseScreenOptions());
        if (s_harness->Start("AgilityState"))
            MakeHealthyPet();
    }

    static void TearDownTestSuite()
    {
        delete s_harness;
        s_harness = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_harness->IsStarted());
        s_harness->SetStylus(0, 0, false);
        s_harness->Step();
    }

    ScreenHarness& Harness() { return *s_harness; }

    bool SwitchTo(const char* name, int arg)
    {
        SwitchManager::Instance()->RequestSwitch(name, GameLoop::kRequestScreen, arg);
        return Harness().RunUntil(
            [&] { return Harness().PendingState().empty() && Harness().CurrentState() == name; }, 12, 0.5f);
    }

    // The state entered afresh at the arena level, over the career's own
    // course when one is given, with the walk index as the switch's argument.
    template <typename State = AgilityState>
    State* Enter(const char* name, int level, const Course& own = {}, int arg = 0)
    {
        MakeHealthyPet();
        GameData* career = GameData::Instance();
        career->SetArenaLevel(level);
        if (!own.empty())
            career->SetCourse(own.data(), static_cast<int>(own.size()));
        if (!SwitchTo(name, arg))
            return nullptr;
        return CurrentStateAs<State>();
    }

    // Charges the gauge for a second and lets go.
    void GiveCommand()
    {
        Harness().SetStylus(kGaugeX, kGaugeY, true);
        Harness().Step(1.0f);
        Harness().SetStylus(kGaugeX, kGaugeY, false);
        Harness().Step();
    }

    // Steps until the condition holds, in steps as long as the rules allow:
    // the step that reaches an obstacle's command distance lands just inside
    // it and the window runs in fifths of a second, so the gauge charges as
    // in play; elsewhere 0.3 s.
    bool RunUntil(const AgilityState& state, const std::function<bool()>& condition, int maxSteps)
    {
        for (int i = 0; i < maxSteps; ++i)
        {
            if (condition())
                return true;
            float step = 0.3f;
            const int current = state.GetCurrentObstacle();
            if (current < static_cast<int>(state.GetCourse().size()) && state.GetPhase() <= AgilityState::kTakeObstacle)
            {
                const int d = state.GetCourse()[static_cast<size_t>(current)].position - state.GetPetX();
                if (d >= AgilityState::kCommandDistance)
                    step = std::clamp(static_cast<float>(d - AgilityState::kCommandDistance) / kRunSpeed + 0.02f,
                                      ScreenHarness::kStep, 0.3f);
                else if (d > -AgilityState::kCommandDistance)
                    step = 0.2f;
            }
            Harness().Step(step);
        }
        return condition();
    }

    // Puts the standing pet at a screen x of the course.
    static void PlacePetAt(int screenX)
    {
        const Vector3 point = ParallaxState::ScreenToWorld(screenX, AgilityState::kGroundY, true);
        Pet::Instance()->SetPosition(point.x, point.y, point.z);
    }

    static ScreenHarness* s_harness;
};

ScreenHarness* AgilityStateTest::s_harness = nullptr;

// The scene file's courses, in screen units (four to a grid step).
const Course kSceneCourse2 = {{2400, 0}, {4800, 2}, {7200, 1}, {9600, 0}};
const Course kSceneCourse0 = {{2400, 0}, {4800, 0}, {7200, 2}};

// Up to arena level 8 the training runs the scene file's course of that
// level; from 9 on, when the editor is open, the player's own course. The
// pet stands at the start until the first "Go". A command not given in time
// makes it stop; only sending it on with "Go" counts the refusal, and it
// runs back, turns and tries the same obstacle again. With the gauge held,
// every command passes where the course evaluates it: the pet takes each
// kind of obstacle with its own command, trains that obstacle's ability and
// runs on by itself, and past the finish the training is over.
TEST_F(AgilityStateTest, TheOwnCourseIsRunWithARefusalAndEveryKindOfObstacle)
{
    EXPECT_EQ(AgilityState::CourseIndexForLevel(0), 0);
    EXPECT_EQ(AgilityState::CourseIndexForLevel(8), 8);
    EXPECT_EQ(AgilityState::CourseIndexForLevel(kOwnCourseLevel), AgilityState::kOwnCourse);

    const Course course = {{1600, AgilityState::kHurdle},
                           {3400, AgilityState::kTable},
                           {5200, AgilityState::kTunnel},
                           {7000, AgilityState::kPoles}};
    const int errors = Harness().Errors();
    // A streak of obstacles from an earlier run does not carry over.
    PetBehaviour::Instance()->commandStreak = 3;
    AgilityState* state = Enter("AgilityState", kOwnCourseLevel, course);
    ASSERT_NE(state, nullptr) << Harness().Log();
    EXPECT_EQ(PetBehaviour::Instance()->commandStreak, 0);
    EXPECT_EQ(state->GetCourseIndex(), AgilityState::kOwnCourse);
    EXPECT_FALSE(state->IsArenaMode());
    EXPECT_TRUE(SameCourse(state->GetCourse(), course));
    EXPECT_EQ(state->GetCourseLength(), 7000 + 1000);
    EXPECT_EQ(state->GetFinishX(), 7000 + 2160);
    EXPECT_EQ(state->GetBackState(), std::string("MainMenuState"));
    EXPECT_EQ(state->GetView().GetLayerCount(), 5);
    // The scene file's two lights.
    EXPECT_EQ(GraphicsManager::Instance()->GetLightCount(), 2);
    for (int sprite = 0; sprite < AgilityState::kObstacleSpriteCount; ++sprite)
        EXPECT_NE(state->GetObstacleSprite(sprite), nullptr);
    EXPECT_EQ(state->GetObstacleSprite(-1), nullptr);
    EXPECT_EQ(state->GetObstacleSprite(AgilityState::kObstacleSpriteCount), nullptr);
    EXPECT_TRUE(state->GetObstacleSprite(AgilityState::kTunnelFrontSprite)->owns);
    EXPECT_FALSE(state->GetObstacleSprite(AgilityState::kHurdleSprite)->owns);

    // Whatever music was left on, the yard starts its own.
    NDSSoundEngine::Instance()->StopMusic();
    Harness().Step(1.0f);
    EXPECT_EQ(state->GetPhase(), AgilityState::kApproach);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kGo);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), AgilityState::kStandAnimation);
    EXPECT_NEAR(state->GetPetX(), AgilityState::kPetStartX, 1);
    EXPECT_EQ(Harness().Errors(), errors) << Harness().Log();
    // The standing pet makes no running sound.
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicOutdoor);
    EXPECT_TRUE(NDSSoundEngine::Instance()->IsMusicPlaying());
    EXPECT_FALSE(Playing(AgilityState::kRunSound));
    GiveCommand();
    EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), AgilityState::kRunAnimation);
    const float heading = Pet::Instance()->GetHeading();

    // No command at the hurdle: a stop and "Go".
    ASSERT_TRUE(RunUntil(*state, [&] { return state->GetPhase() == AgilityState::kRefusing; }, 40));
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), AgilityState::kStopAnimation);
    EXPECT_LT(1600 - state->GetPetX(), 400);
    EXPECT_FALSE(state->GetCommandHud()->IsVisible());
    ASSERT_TRUE(RunUntil(*state, [&] { return state->GetPhase() == AgilityState::kWaitForGo; }, 20));
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kGo);
    EXPECT_EQ(state->GetRefusals(), 0);
    EXPECT_EQ(state->GetCurrentObstacle(), 0);

    // The "Go" that sends it on trains no ability.
    const std::vector<int> abilities = Abilities();
    GiveCommand();
    EXPECT_EQ(Abilities(), abilities);
    EXPECT_EQ(state->GetRefusals(), 1);
    EXPECT_EQ(state->GetPhase(), AgilityState::kRunUp);
    EXPECT_FLOAT_EQ(std::fmod(Pet::Instance()->GetHeading() - heading, 360.0f), 180.0f);

    // Back beyond the command distance, a sliding stop, the turn, and the
    // same obstacle again.
    bool slid = false;
    ASSERT_TRUE(RunUntil(*state,
                         [&] {
                             slid = slid || Pet::Instance()->GetCurrentAnimation() == AgilityState::kSlideStopAnimation;
                             return state->GetPhase() == AgilityState::kApproach;
                         },
                         40));
    EXPECT_TRUE(slid);
    EXPECT_GT(1600 - state->GetPetX(), 1040);
    EXPECT_FLOAT_EQ(std::fmod(Pet::Instance()->GetHeading() - heading, 360.0f), 0.0f);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), AgilityState::kRunAnimation);
    EXPECT_TRUE(Playing(AgilityState::kRunSound));
    // The running sound goes on from frame to frame, not started afresh.
    Harness().Step();
    EXPECT_GT(PlayCursor(NDSSoundEngine::Instance()->GetSound(AgilityState::kRunSound)), 0u);
    EXPECT_EQ(state->GetCurrentObstacle(), 0);

    const struct
    {
        int command;
        int ability;
        std::vector<int> animations;
        int evaluatedBelow;
        int takenBelow;
        std::set<int> sounds;
    } expected[] = {
        {NDSHud::kJump, kAbilityObstacle0, {AgilityState::kHurdleAnimation}, 400, 400, {AgilityState::kLandSound}},
        {NDSHud::kJump,
         kAbilityObstacle1,
         {AgilityState::kTableAnimation, AgilityState::kLandAnimation},
         400,
         400,
         {AgilityState::kTableSound, AgilityState::kLandSound}},
        {NDSHud::kTunnel, kAbilityObstacle2, {AgilityState::kTunnelAnimation}, 400, 400, {AgilityState::kTunnelSound}},
        // The slalom is evaluated 300 before the poles but starts only at 200.
        {NDSHud::kPole, kAbilityObstacle3, {AgilityState::kSlalomAnimation}, 300, 200, {AgilityState::kPoleSound}},
    };
    Harness().SetStylus(kGaugeX, kGaugeY, true);
    for (size_t i = 0; i < course.size(); ++i)
    {
        SCOPED_TRACE(i);
        const int position = course[i].position;
        ASSERT_TRUE(RunUntil(*state, [&] { return state->GetPhase() == AgilityState::kCommandWindow; }, 60));
        EXPECT_EQ(state->GetCommandHud()->GetCommand(), expected[i].command);
        EXPECT_LT(position - state->GetPetX(), 1040);
        const int before = Ability(expected[i].ability);

        ASSERT_TRUE(RunUntil(*state, [&] { return state->GetPhase() == AgilityState::kPassed; }, 60));
        const int evaluated = position - state->GetPetX();
        EXPECT_LT(evaluated, expected[i].evaluatedBelow);
        EXPECT_GT(evaluated, expected[i].evaluatedBelow - 130);
        EXPECT_GT(Ability(expected[i].ability), before);
        // The view follows the running pet and keeps it on the screen.
        const float scroll = state->GetView().GetScrollPos();
        EXPECT_GT(scroll, 0.0f);
        EXPECT_GT(static_cast<float>(state->GetPetX()) - scroll, 0.0f);
        EXPECT_LT(static_cast<float>(state->GetPetX()) - scroll, 1024.0f);

        std::set<int> played;
        // Each sound with how far the pet's animation had played when it was
        // first heard.
        std::map<int, float> heard;
        int taken = 0;
        int left = 0;
        ASSERT_TRUE(RunUntil(*state,
                             [&] {
                                 if (state->GetPhase() >= AgilityState::kTableFirstPart && taken == 0)
                                     taken = position - state->GetPetX();
                                 if (state->GetPhase() >= AgilityState::kTakeObstacle)
                                     played.insert(Pet::Instance()->GetCurrentAnimation());
                                 for (int sound : {AgilityState::kTunnelSound, AgilityState::kLandSound,
                                                   AgilityState::kTableSound, AgilityState::kPoleSound})
                                     if (Playing(sound) && heard.count(sound) == 0)
                                         heard[sound] = PetAnimationTime(Pet::Instance()->GetCurrentAnimation());
                                 left = position - state->GetPetX();
                                 return state->GetCurrentObstacle() == static_cast<int>(i) + 1;
                             },
                             60));
        EXPECT_LT(taken, expected[i].takenBelow);
        for (int animation : expected[i].animations)
            EXPECT_EQ(played.count(animation), 1u) << animation;
        // The tunnel and the poles sound while the pet is in them; a jump
        // sounds as the pet comes down, on the table and on the ground, and
        // nothing else does.
        std::set<int> sounds;
        for (const auto& [sound, time] : heard)
        {
            sounds.insert(sound);
            if (sound == AgilityState::kLandSound || sound == AgilityState::kTableSound)
            {
                EXPECT_GE(time, AgilityState::kJumpSoundTime) << sound;
            }
        }
        EXPECT_EQ(sounds, expected[i].sounds);
        if (course[i].type == AgilityState::kHurdle || course[i].type == AgilityState::kTable)
        {
            EXPECT_TRUE(state->IsJumpSoundPlayed());
        }
        // It runs on out of the tunnel only once it is clear of it.
        if (course[i].type == AgilityState::kTunnel)
        {
            EXPECT_LT(left, AgilityState::kTunnelExit);
        }
        EXPECT_EQ(state->GetPhase(), AgilityState::kApproach);
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), AgilityState::kRunAnimation);
    }
    EXPECT_EQ(state->GetRefusals(), 1);
    Harness().SetStylus(kGaugeX, kGaugeY, false);

    // The run is over 1160 beyond the course length (the last obstacle and
    // 1000 more) and goes back to the courtyard.
    Pet::Instance()->PlayAnimation(AgilityState::kStandAnimation, true, 0.0f);
    PlacePetAt(state->GetFinishX() - 5);
    Harness().Step();
    EXPECT_TRUE(Harness().PendingState().empty());
    // On the line itself it is not over yet.
    PlacePetAt(state->GetFinishX());
    Harness().Step();
    ASSERT_EQ(state->GetPetX(), state->GetFinishX());
    EXPECT_TRUE(Harness().PendingState().empty());
    PlacePetAt(state->GetFinishX() + 5);
    Harness().Step();
    EXPECT_EQ(Harness().PendingState(), "MainMenuState");
    EXPECT_FALSE(state->IsResultShown());
}

// A walk's arena runs the scene course of the arena level, but no further
// than its own three: courses 0 to 2 from the first walk, up to 5, 8 and 11.
TEST_F(AgilityStateTest, TheWalkCapsTheArenasCourse)
{
    const struct
    {
        int level;
        int walk;
        int course;
    } cases[] = {{5, 0, 2}, {1, 0, 1}, {5, 1, 5}, {9, 2, 8}, {9, 3, 9}, {0, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AgilityArenaState::CourseIndexFor(c.level, c.walk), c.course) << c.level << " " << c.walk;
    EXPECT_STREQ(AgilityArenaState::WalkStateFor(2), "WalkiesState3");
    EXPECT_EQ(AgilityArenaState::WalkStateFor(4), nullptr);
}

// The first "Go" starts the run only once the gauge passes, and like every
// "Go" it trains no ability.
TEST_F(AgilityStateTest, OnlyAPassedGoStartsTheRunAndItTrainsNoAbility)
{
    AgilityState* state = Enter("AgilityState", kOwnCourseLevel, {{2400, AgilityState::kHurdle}});
    ASSERT_NE(state, nullptr) << Harness().Log();
    Harness().Step(1.0f);
    Harness().SetStylus(kGaugeX, kGaugeY, true);
    Harness().Step(0.2f);
    Harness().SetStylus(kGaugeX, kGaugeY, false);
    Harness().Step();
    Harness().Step(0.5f);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), AgilityState::kStandAnimation);
    EXPECT_NEAR(state->GetPetX(), AgilityState::kPetStartX, 1);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kGo);

    const std::vector<int> abilities = Abilities();
    GiveCommand();
    EXPECT_EQ(Abilities(), abilities);
    EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), AgilityState::kRunAnimation);
}

// The career's own course with nothing on it (a fresh or damaged career) is
// logged and the training ends at once, back to the courtyard.
TEST_F(AgilityStateTest, AnEmptyOwnCourseIsLoggedAndEndsTheTrainingAtOnce)
{
    ASSERT_TRUE(SwitchTo("TestState", 0)) << Harness().Log();
    MakeHealthyPet();
    GameData::Instance()->SetArenaLevel(kOwnCourseLevel);
    GameData::Instance()->SetCourse(nullptr, 0);
    SwitchManager::Instance()->RequestSwitch("AgilityState", GameLoop::kRequestScreen, 0);
    ASSERT_TRUE(Harness().RunUntil([&] { return Harness().CurrentState() == "AgilityState"; }, 300));
    auto* state = CurrentStateAs<AgilityState>();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->GetCourse().empty());
    EXPECT_TRUE(Harness().LogContains("AgilityState: course -1 has no obstacles; the run ends at once"))
        << Harness().Log();
    EXPECT_TRUE(Harness().RunUntil([&] { return Harness().PendingState() == "MainMenuState"; }, 60));
}

// An obstacle of a type the rules do not know is taken as a hurdle.
TEST_F(AgilityStateTest, AnUnknownObstacleTypeFollowsTheHurdlesRule)
{
    const AgilityState::ObstacleRule* hurdle = &AgilityState::RuleFor(AgilityState::kHurdle);
    for (int type : {-1, static_cast<int>(AgilityState::kObstacleTypeCount), 99})
        EXPECT_EQ(&AgilityState::RuleFor(type), hurdle) << type;
}

// A clean run wins the arena: the cup of the course, 50 coins, the next
// arena level and a podium; the box's OK leads back to the walk.
TEST_F(AgilityStateTest, ACleanArenaRunWinsTheCourseAndReturnsToTheWalk)
{
    auto* state = Enter<AgilityArenaState>("AgilityArenaState", 5, {}, 0);
    ASSERT_NE(state, nullptr) << Harness().Log();
    EXPECT_TRUE(state->IsArenaMode());
    EXPECT_EQ(state->GetWalkIndex(), 0);
    EXPECT_EQ(state->GetCourseIndex(), 2);
    EXPECT_TRUE(SameCourse(state->GetCourse(), kSceneCourse2));
    EXPECT_EQ(state->GetBackState(), std::string("WalkiesState1"));
    // The arena's own backdrop.
    EXPECT_EQ(state->GetView().GetLayerCount(), 4);

    GameData* career = GameData::Instance();
    const int money = career->GetMoney();
    const int podiums = career->GetArenaResults();
    PlacePetAt(state->GetFinishX() + 5);
    Harness().Step();
    ASSERT_TRUE(state->IsResultShown());
    EXPECT_EQ(career->GetMoney(), money + 50);
    EXPECT_EQ(career->GetArenaLevel(), 6);
    EXPECT_EQ(career->GetArenaResults(), podiums + 1);
    EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(), Text("Arena3WonBody"));
    EXPECT_EQ(state->GetNextState(), "WalkiesState1");
    // Shown once: the run past the line pays nothing more.
    Harness().Steps(2, 0.3f);
    EXPECT_EQ(career->GetMoney(), money + 50);
    EXPECT_EQ(career->GetArenaLevel(), 6);
}

// Each refusal costs a place: one gives second place and 25 coins, and the
// arena level stays.
TEST_F(AgilityStateTest, ARefusalInTheArenaCostsAPlace)
{
    auto* state = Enter<AgilityArenaState>("AgilityArenaState", 0, {}, 3);
    ASSERT_NE(state, nullptr) << Harness().Log();
    EXPECT_EQ(state->GetCourseIndex(), 0);
    EXPECT_TRUE(SameCourse(state->GetCourse(), kSceneCourse0));
    EXPECT_EQ(state->GetBackState(), std::string("WalkiesState4"));
    GiveCommand();
    ASSERT_TRUE(RunUntil(*state, [&] { return state->GetPhase() == AgilityState::kWaitForGo; }, 40));
    GiveCommand();
    ASSERT_EQ(state->GetRefusals(), 1);

    GameData* career = GameData::Instance();
    const int money = career->GetMoney();
    PlacePetAt(state->GetFinishX() + 5);
    Harness().Step();
    ASSERT_TRUE(state->IsResultShown());
    EXPECT_EQ(career->GetMoney(), money + 25);
    EXPECT_EQ(career->GetArenaLevel(), 0);
    EXPECT_EQ(state->GetInfoBox()->GetBodyText().GetText(), NDSTextManager::Instance()->FormatText("ArenaGoodBody", 2));
}

// An arena entered with no walk's index runs the first walk's courses and
// returns to the courtyard. A scene course's obstacle without "pos" or
// "type" reads 0 for it and an unknown type is logged and run as a hurdle;
// a course index the file lacks gives an empty course, which ends the run
// at once and pays nothing.
TEST_F(AgilityStateTest, BadArgumentsAndCoursesEndSafely)
{
    auto* state = Enter<AgilityArenaState>("AgilityArenaState", 7, {}, 6);
    ASSERT_NE(state, nullptr) << Harness().Log();
    EXPECT_EQ(state->GetCourseIndex(), 2);
    EXPECT_EQ(state->GetBackState(), std::string("MainMenuState"));
    EXPECT_TRUE(Harness().LogContains("AgilityArenaState: walk 6 has no arena")) << Harness().Log();

    const std::string scene = "<Agility><Courses><C0/><C1/><C2><O type=\"2\"/><O pos=\"700\"/>"
                              "<O pos=\"900\" type=\"9\"/><O pos=\"999999999\" type=\"1\"/>"
                              "<O pos=\"1000\" type=\"4\"/></C2></Courses></Agility>";
    ASSERT_TRUE(LoadSceneText(*state, scene));
    // A position far off any screen is held where scaling it cannot overflow.
    EXPECT_TRUE(
        SameCourse(state->GetCourse(), {{0, 2}, {2800, 0}, {3600, 0}, {SceneXml::kFarOff * 4, 1}, {4000, 0}}));
    EXPECT_TRUE(Harness().LogContains("obstacle 2 of course 2 has the type 9; it is taken as a hurdle"))
        << Harness().Log();
    EXPECT_TRUE(Harness().LogContains("obstacle 4 of course 2 has the type 4; it is taken as a hurdle"))
        << Harness().Log();
    // A hurdle is a known type.
    EXPECT_FALSE(Harness().LogContains("has the type 0;")) << Harness().Log();
    EXPECT_TRUE(Harness().LogContains("AgilityState: pos=\"999999999\" of O lies far off any screen"))
        << Harness().Log();

    // Course 2 of a file with one course, and of one with two: just past them.
    for (const auto& [courses, count] : {std::pair<std::string, int>{"<C0/>", 1}, {"<C0/><C1/>", 2}})
    {
        SCOPED_TRACE(count);
        ASSERT_TRUE(LoadSceneText(*state, "<Agility><Courses>" + courses + "</Courses></Agility>"));
        EXPECT_TRUE(state->GetCourse().empty());
        EXPECT_TRUE(Harness().LogContains("the scene file has " + std::to_string(count) +
                                          " courses, course 2 is not among them"))
            << Harness().Log();
    }
    const int money = GameData::Instance()->GetMoney();
    Harness().Step();
    EXPECT_EQ(Harness().PendingState(), "MainMenuState");
    EXPECT_FALSE(state->IsResultShown());
    EXPECT_EQ(GameData::Instance()->GetMoney(), money);
}

// The obstacle sprites are cut from the props picture, which the tunnel's
// front part owns; deleting them leaves none behind. Without the picture
// they are still made, own nothing, and the picture is named in the log.
TEST_F(AgilityStateTest, ObstacleSpritesAreAllDeletedAndAMissingPictureIsLogged)
{
    // No running course holds the picture meanwhile.
    ASSERT_TRUE(SwitchTo("TestState", 0)) << Harness().Log();
    for (bool pictured : {true, false})
    {
        SCOPED_TRACE(pictured);
        if (!pictured)
        {
            ASSERT_TRUE(Harness().RemoveProjectFile("Agility/yard_props.tga"));
        }
        AgilityState::ObstacleSprites sprites;
        AgilityState::CreateObstacleSprites(sprites);
        if (!pictured)
        {
            // Back for the courses of the other tests.
            ASSERT_TRUE(Harness().CopyToProject(ScreenHarness::BuiltGameData() + "/pc/Agility/yard_props.tga",
                                                "Agility/yard_props.tga"));
        }
        for (const auto& sprite : sprites)
            ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprites[AgilityState::kTunnelFrontSprite]->owns, pictured);
        EXPECT_EQ(Harness().LogContains("AgilityState: <PP>\\Agility\\yard_props.tga cannot be read"), !pictured)
            << Harness().Log();
        AgilityState::DeleteObstacleSprites(sprites);
        for (size_t i = 0; i < sprites.size(); ++i)
            EXPECT_EQ(sprites[i], nullptr) << i;
    }
}

// The day's end holds the run where it is: its box opens and the pet goes
// no further.
TEST_F(AgilityStateTest, TheEndOfTheDayHoldsTheRun)
{
    AgilityState* state = Enter("AgilityState", kOwnCourseLevel, {{2400, AgilityState::kHurdle}});
    ASSERT_NE(state, nullptr) << Harness().Log();
    Harness().Step(1.0f);
    GiveCommand();
    Harness().Step(0.3f);
    GameData::Instance()->SetTime(18, 0);
    Harness().Step();
    const bool boxed = state->GetMessageBox()->visible;
    const int held = state->GetPetX();
    Harness().Steps(5, 0.3f);
    const int later = state->GetPetX();

    // Put away for the next test.
    state->GetMessageBox()->visible = false;
    GameLoop::Instance()->SetPaused(false, GameLoop::kMainScreen, false, false);
    GameData::Instance()->SetTime(14, 0);
    EXPECT_TRUE(boxed);
    EXPECT_EQ(later, held);
    EXPECT_GT(held, AgilityState::kPetStartX);
}
}
