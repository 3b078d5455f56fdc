#include "states/TricksState.h"
#include "tests/core/LogCapture.h"
#include "tests/states/StateTestSupport.h"

#include "framework/Animation.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "states/Gesture.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Named, not anonymous: the test files of this folder compile together.
namespace trickstest
{
constexpr float kPi = 3.14159265f;

enum Input
{
    kUp = 0,
    kDown = 1,
    kBark = 2,
    kRollOver = 3,
    kPaw = 4,
    kBeg = 5,
    kWag = 6,
};

std::string Text(const std::string& key)
{
    return NDSTextManager::Instance()->GetText(key.c_str());
}

struct Point
{
    int x;
    int y;
};

// A path drawn by hand: count points along a function of t from 0 to 1.
std::vector<Point> Trace(const std::function<Point(float)>& at, int count)
{
    std::vector<Point> points;
    for (int i = 0; i < count; ++i)
        points.push_back(at(static_cast<float>(i) / static_cast<float>(count - 1)));
    return points;
}

// Through the corners, at equal steps per corner.
std::vector<Point> Polyline(const std::vector<Point>& corners, int pointsPerSide)
{
    std::vector<Point> points;
    for (size_t c = 0; c + 1 < corners.size(); ++c)
        for (int i = 0; i < pointsPerSide; ++i)
        {
            const float t = static_cast<float>(i) / static_cast<float>(pointsPerSide);
            points.push_back({corners[c].x + static_cast<int>(t * static_cast<float>(corners[c + 1].x - corners[c].x)),
                              corners[c].y + static_cast<int>(t * static_cast<float>(corners[c + 1].y - corners[c].y))});
        }
    points.push_back(corners.back());
    return points;
}

// An arc round (cx, cy), angles in degrees, y down.
std::vector<Point> Arc(int cx, int cy, float radius, float from, float to, int count)
{
    return Trace(
        [=](float t) {
            const float a = (from + (to - from) * t) * kPi / 180.0f;
            return Point{cx + static_cast<int>(radius * std::cos(a)), cy + static_cast<int>(radius * std::sin(a))};
        },
        count);
}

class TricksStateTest : public testing::Test
{
protected:
    TricksStateTest() : TricksStateTest(HouseScreenOptions()) {}
    explicit TricksStateTest(const ScreenHarness::Options& options) : m_harness(options) {}

    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    TricksState* Start()
    {
        if (!m_harness.Start("TricksState"))
            return nullptr;
        MakeHealthyPet();
        ParkStylus();
        m_harness.Step();
        return CurrentStateAs<TricksState>();
    }

    // Leaves and comes back, as from the courtyard: the state reads the
    // breed and the trick level when it starts.
    TricksState* Reenter()
    {
        if (!EnterState(m_harness, "TricksState", 200))
            return nullptr;
        MakeHealthyPet();
        m_harness.Step();
        return CurrentStateAs<TricksState>();
    }

    // The rules read the trick level when a trick is tried; only the menu
    // and the kind of pet need a fresh start.
    TricksState* StartWith(int level, bool cat = false)
    {
        TricksState* state = Start();
        if (state == nullptr)
            return nullptr;
        PetBehaviour::Instance()->trickLevel = level;
        if (!cat)
            return state;
        Pet::Instance()->SetBreed(4);
        return Reenter();
    }

    // The stylus away from the menu and the boxes, not touching.
    void ParkStylus() { m_harness.SetStylus(600, 700, false); }

    // A menu pick, then the trick played to its end.
    bool Perform(TricksState* state, int input)
    {
        state->GetTrickMenu()->Send("Selected", input);
        return WaitForInput(state);
    }

    bool WaitForInput(TricksState* state)
    {
        return m_harness.RunUntil([&] { return state->GetPhase() == TricksState::kWaitingForInput; }, 600);
    }

    void Draw(const std::vector<Point>& points)
    {
        for (const Point& p : points)
        {
            m_harness.SetStylus(p.x, p.y, true);
            m_harness.Step();
        }
        m_harness.SetStylus(points.back().x, points.back().y, false);
        m_harness.Step();
        ParkStylus();
    }

    std::string LogSince(size_t from) const { return m_harness.Log().substr(from); }

    ScreenHarness m_harness;
};

TEST_F(TricksStateTest, StartsInTheGardenWithTheSceneAndTheSigns)
{
    TricksState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_STREQ(state->GetBackState(), "MainMenuState");
    EXPECT_EQ(state->GetPhase(), TricksState::kWaitingForInput);
    EXPECT_EQ(state->GetPosture(), TricksState::kPostureStand);
    EXPECT_EQ(state->GetAnnouncement(), TricksState::kAnnounceNothing);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), TricksState::kStandAnimation);
    // The pet stands on the lawn where the scene file puts it.
    const Vector3& at = Pet::Instance()->GetPosition();
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    // Turned 25 degrees about the vertical, as the scene file says, whatever
    // way the pet faced before.
    const float halfTurn = 12.5f * kPi / 180.0f;
    const Quaternion& turn = Pet::Instance()->GetOrientation();
    EXPECT_NEAR(turn.x, 0.0f, 1e-4f);
    EXPECT_NEAR(turn.y, -std::sin(halfTurn), 1e-4f);
    EXPECT_NEAR(turn.z, 0.0f, 1e-4f);
    EXPECT_NEAR(turn.w, std::cos(halfTurn), 1e-4f);
    // The delays of "Timer" in the scene file, dog then cat, standing, sitting, lying.
    const float delays[] = {0.3f, 0.35f, 0.4f, 0.5f, 0.45f, 0.55f};
    for (int i = 0; i < TricksState::kBarkDelayCount; ++i)
        EXPECT_FLOAT_EQ(state->GetBarkDelay(i), delays[i]) << i;
    // Every sign of the garden has a template of 20 directions.
    const GestureSet* gestures = state->GetGestureSet();
    ASSERT_EQ(gestures->GetCount(), 9);
    for (int i = 0; i < gestures->GetCount(); ++i)
    {
        EXPECT_EQ(gestures->GetTemplate(i).GetPointCount(), TricksState::kStrokeDirections);
        EXPECT_GE(TricksState::InputForGesture(gestures->GetTemplate(i).GetName()), 0)
            << gestures->GetTemplate(i).GetName();
    }
    for (int id : {0, 1, 2, 15, 16, 24, 26, 30, 34, 52, 59})
        EXPECT_NE(AnimationManager::Instance()->GetPetAnimation(id), nullptr) << id;
    const ImageSprite* garden = state->GetGardenSprite();
    EXPECT_EQ(garden->x, 0);
    EXPECT_EQ(garden->y, 512);
    EXPECT_EQ(garden->depth, 8);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
    // The garden plays the outdoor music, whatever played before.
    NDSSoundEngine::Instance()->PlayMusic(BaseState::kMusicMenu);
    m_harness.Step();
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicOutdoor);

    state->GetInfoBox()->Send("BackClicked", 0);
    EXPECT_EQ(m_harness.PendingState(), "MainMenuState");
}

// The menu's entries follow the trick level; the two directions are always
// on, and a level out of range (a damaged save) counts as the nearest one.
TEST_F(TricksStateTest, MenuEntriesOpenWithTheTrickLevel)
{
    const struct
    {
        int level;
        int enabled;
    } cases[] = {{-3, 2}, {99, 7}, {0, 2}, {8, 7}, {1, 2}, {2, 3}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    for (const auto& c : cases)
    {
        PetBehaviour::Instance()->trickLevel = c.level;
        TricksState* state = Reenter();
        ASSERT_NE(state, nullptr) << c.level;
        for (int entry = 0; entry < TricksState::kMenuEntries; ++entry)
            EXPECT_EQ(state->GetTrickMenu()->GetEntry(entry)->IsEnabled(), entry < c.enabled)
                << "level " << c.level << " entry " << entry;
    }
}

struct Performance
{
    int input;
    int animation;  // queued, not started at once
    int posture;
};

// Every possible trick from every posture it may follow, one after another
// as a player would ask for them.
TEST_F(TricksStateTest, APossibleTrickIsCountedAndPlayedFromThePosture)
{
    const Performance cases[] = {
        {kDown, 1, TricksState::kPostureSit},        {kDown, 25, TricksState::kPostureLay},
        {kRollOver, 26, TricksState::kPostureLay},   {kBark, 30, TricksState::kPostureLay},
        {kUp, 33, TricksState::kPostureSit},         {kBark, 29, TricksState::kPostureSit},
        {kBeg, 28, TricksState::kPostureSit},        {kUp, 32, TricksState::kPostureStand},
        {kPaw, 27, TricksState::kPostureStand},      {kBark, 16, TricksState::kPostureStand},
    };
    TricksState* state = StartWith(7);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour* behaviour = PetBehaviour::Instance();
    for (const Performance& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "input " << c.input << " animation " << c.animation);
        const int count = behaviour->trickCount;
        const int tricks = behaviour->GetProperty(kPropertyAbility, kAbilityTricks)->GetValue();
        const int energy = behaviour->GetProperty(kPropertyEnergy)->GetValue();
        const size_t logStart = m_harness.Log().size();
        // A performed trick logs the same line as a locked one.
        const std::string logged = "\nLocked Current:" + std::to_string(state->GetPosture()) +
                                   " Next:" + std::to_string(TricksState::TrickForInput(c.input, state->GetPosture()));

        state->GetTrickMenu()->Send("Selected", c.input);
        EXPECT_EQ(state->GetPhase(), TricksState::kPerforming);
        EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), c.animation);
        EXPECT_EQ(state->GetPosture(), c.posture);
        // At the highest level the count stays; the trick still trains the pet.
        EXPECT_EQ(behaviour->trickCount, count);
        EXPECT_GT(behaviour->GetProperty(kPropertyAbility, kAbilityTricks)->GetValue(), tricks);
        EXPECT_EQ(behaviour->GetProperty(kPropertyEnergy)->GetValue(), energy - 350);
        EXPECT_NE(LogSince(logStart).find(logged), std::string::npos) << LogSince(logStart);

        // Menu picks wait while the trick plays.
        state->GetTrickMenu()->Send("Selected", kWag);
        EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), c.animation);
        ASSERT_TRUE(m_harness.RunUntil([&] { return Pet::Instance()->GetCurrentAnimation() == c.animation; }, 200));
        // The end of the idle loop the trick waited for does not end the trick.
        EXPECT_EQ(state->GetPhase(), TricksState::kPerforming);
        // Only a cat's tail runs fast: a trick plays at its own speed.
        const Animation* played = AnimationManager::Instance()->GetPetAnimation(c.animation);
        const float time = played->GetTime();
        m_harness.Step();
        if (Pet::Instance()->GetCurrentAnimation() == c.animation && !played->IsAtEnd())
        {
            EXPECT_NEAR(played->GetTime() - time, ScreenHarness::kStep, 1e-4f);
        }
        ASSERT_TRUE(WaitForInput(state));
    }
    EXPECT_FALSE(state->IsTailWagging());
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

struct Refusal
{
    int level;
    std::vector<int> before;  // menu picks performed first, at level 7
    int input;
    const char* key;          // the info box's title, empty for a trick that is the posture already
    const char* logLine;
};

TEST_F(TricksStateTest, ARefusedTrickChangesNothing)
{
    const Refusal cases[] = {
        {1, {}, kBark, "BarkLocked", "\nLocked Current:0 Next:2"},
        {6, {}, kWag, "WagTailLocked", "\nLocked Current:0 Next:7"},
        {7, {}, kBeg, "BegImpossible", "\nImpossible Current:0 Next:6"},
        {7, {}, kRollOver, "LayOnBackImpossible", "\nImpossible Current:0 Next:4"},
        {7, {}, kUp, "", "\nSame Current:0 Next:-1"},
        {1, {kDown}, kBark, "BarkLocked", "\nLocked Current:1 Next:2"},
        {7, {}, kPaw, "GivePawImpossible", "\nImpossible Current:1 Next:5"},
        {2, {}, kDown, "LayLocked", "\nLocked Current:1 Next:3"},
        {7, {kDown}, kDown, "", "\nSame Current:3 Next:-1"},
    };
    TricksState* state = StartWith(7);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour* behaviour = PetBehaviour::Instance();
    SoundVoice* refusal = NDSSoundEngine::Instance()->GetSound(TricksState::kRefusalSound);
    ASSERT_NE(refusal, nullptr);
    for (const Refusal& c : cases)
    {
        SCOPED_TRACE(c.logLine + 1);
        behaviour->trickLevel = 7;
        for (int input : c.before)
            ASSERT_TRUE(Perform(state, input)) << input;
        behaviour->trickLevel = c.level;
        const int count = behaviour->trickCount;
        const int energy = behaviour->GetProperty(kPropertyEnergy)->GetValue();
        const int posture = state->GetPosture();
        const size_t logStart = m_harness.Log().size();
        refusal->Stop();

        state->GetTrickMenu()->Send("Selected", c.input);
        EXPECT_EQ(state->GetPhase(), TricksState::kWaitingForInput);
        EXPECT_EQ(state->GetPosture(), posture);
        EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), Pet::kNoAnimation);
        EXPECT_EQ(behaviour->trickCount, count);
        EXPECT_EQ(behaviour->GetProperty(kPropertyEnergy)->GetValue(), energy);
        EXPECT_NE(LogSince(logStart).find(c.logLine), std::string::npos) << LogSince(logStart);
        if (c.key[0] != '\0')
        {
            EXPECT_TRUE(refusal->IsPlaying());
            EXPECT_FALSE(state->GetInfoBox()->okShown);
            m_harness.Steps(20);
            EXPECT_TRUE(m_harness.TextDrawn(Text(c.key))) << c.key;
        }
        else
        {
            EXPECT_FALSE(refusal->IsPlaying());
        }
    }
}

TEST_F(TricksStateTest, ADogWagsItsTailOnceUntilAnotherTrick)
{
    TricksState* state = StartWith(7);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Animation* breathing = AnimationManager::Instance()->GetPetAnimation(TricksState::kTailAnimation);
    Animation* wag = AnimationManager::Instance()->GetPetAnimation(TricksState::kDogTailWagAnimation);
    ASSERT_NE(breathing, nullptr);
    ASSERT_NE(wag, nullptr);
    m_harness.Step();
    EXPECT_EQ(breathing->GetWeight(), 1.0f);

    const int count = PetBehaviour::Instance()->trickCount;
    ASSERT_TRUE(Perform(state, kWag));
    EXPECT_TRUE(state->IsTailWagging());
    m_harness.Step();
    EXPECT_EQ(wag->GetWeight(), 1.0f);
    EXPECT_EQ(breathing->GetWeight(), 0.0f);
    // The wag plays on, frame by frame (a loop may wrap round).
    const float wagged = wag->GetTime();
    m_harness.Step();
    EXPECT_NE(wag->GetTime(), wagged);

    const size_t logStart = m_harness.Log().size();
    state->GetTrickMenu()->Send("Selected", kWag);
    EXPECT_EQ(state->GetPhase(), TricksState::kWaitingForInput);
    EXPECT_NE(LogSince(logStart).find("\nSame Current:0 Next:7"), std::string::npos);
    EXPECT_EQ(PetBehaviour::Instance()->trickCount, count);

    state->GetTrickMenu()->Send("Selected", kDown);
    EXPECT_FALSE(state->IsTailWagging());
    m_harness.Step();
    EXPECT_EQ(wag->GetWeight(), 0.0f);
}

TEST_F(TricksStateTest, ACatWagsItsTailByAnimationInEveryPosture)
{
    TricksState* state = StartWith(7, true);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_FALSE(GameData::Instance()->IsDog());
    const struct
    {
        std::vector<int> before;
        int animation;
    } cases[] = {{{}, 82}, {{kDown}, 83}, {{kDown}, 84}};
    for (const auto& c : cases)
    {
        for (int input : c.before)
            ASSERT_TRUE(Perform(state, input));
        state->GetTrickMenu()->Send("Selected", kWag);
        EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), c.animation);
        EXPECT_FALSE(state->IsTailWagging());
        ASSERT_TRUE(m_harness.RunUntil([&] { return Pet::Instance()->GetCurrentAnimation() == c.animation; }, 200));
        // The cat's tail animations run a fifth fast.
        Animation* tail = AnimationManager::Instance()->GetPetAnimation(c.animation);
        const float before = tail->GetTime();
        m_harness.Step();
        if (tail->GetTime() > before)
        {
            EXPECT_NEAR(tail->GetTime() - before, ScreenHarness::kStep * 1.2f, 1e-4f);
        }
        ASSERT_TRUE(WaitForInput(state));
        // A cat may wag again at once: only a dog's wagging tail is a posture.
        state->GetTrickMenu()->Send("Selected", kWag);
        EXPECT_EQ(state->GetPhase(), TricksState::kPerforming);
        ASSERT_TRUE(WaitForInput(state));
    }
}

struct Bark
{
    int animation;
    float delay;
};

class TricksBarkTest : public TricksStateTest, public testing::WithParamInterface<bool>
{
};

// The bark is heard the delay of the pet's kind and posture after the bark
// animation begins, not when it is picked: standing, sitting, lying.
TEST_P(TricksBarkTest, TheBarkSoundFollowsTheAnimationByTheSceneDelay)
{
    const bool cat = GetParam();
    const Bark dog[] = {{16, 0.3f}, {29, 0.35f}, {30, 0.4f}};
    const Bark kitten[] = {{16, 0.5f}, {29, 0.45f}, {30, 0.55f}};
    TricksState* state = StartWith(7, cat);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    SoundVoice* bark = NDSSoundEngine::Instance()->GetSound(cat ? TricksState::kCatBarkSound : TricksState::kDogBarkSound);
    ASSERT_NE(bark, nullptr);
    for (const Bark& c : cat ? kitten : dog)
    {
        SCOPED_TRACE(c.animation);
        bark->Stop();
        state->GetTrickMenu()->Send("Selected", kBark);
        EXPECT_EQ(state->GetAwaitedAnimation(), c.animation);
        EXPECT_FLOAT_EQ(state->GetBarkTimer(), c.delay);
        ASSERT_TRUE(m_harness.RunUntil([&] { return state->IsBarkCountdownRunning(); }, 200));
        EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), c.animation);
        EXPECT_FALSE(bark->IsPlaying());
        int frames = 0;
        while (state->IsBarkCountdownRunning() && frames < 100)
        {
            EXPECT_FALSE(bark->IsPlaying()) << frames;
            m_harness.Step();
            ++frames;
        }
        EXPECT_TRUE(bark->IsPlaying());
        EXPECT_EQ(state->GetAwaitedAnimation(), -1);
        // The delay in whole frames; the timer's float sum may take one more.
        const int delayFrames = static_cast<int>(std::lround(c.delay / ScreenHarness::kStep));
        EXPECT_GE(frames, delayFrames);
        EXPECT_LE(frames, delayFrames + 1);
        ASSERT_TRUE(WaitForInput(state));
        ASSERT_TRUE(Perform(state, kDown));
    }
}

INSTANTIATE_TEST_SUITE_P(Tricks, TricksBarkTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Cat" : "Dog"; });

TEST_F(TricksStateTest, ANewLevelIsAnnouncedAfterTheTrickAndOpensItsEntry)
{
    TricksState* state = StartWith(1);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PcMenuBar* menu = state->GetTrickMenu();
    EXPECT_FALSE(menu->GetEntry(kBark)->IsEnabled());
    PetBehaviour::Instance()->trickCount = 4;

    state->GetTrickMenu()->Send("Selected", kDown);
    EXPECT_EQ(PetBehaviour::Instance()->trickLevel, 2);
    EXPECT_EQ(state->GetAnnouncement(), TricksState::kAnnounceNewLevel);
    // Nothing is said while the pet sits down.
    m_harness.Steps(5);
    EXPECT_EQ(state->GetPhase(), TricksState::kPerforming);
    EXPECT_FALSE(m_harness.TextDrawn(Text("BarkUnlockedBox")));
    EXPECT_FALSE(menu->GetEntry(kBark)->IsEnabled());

    ASSERT_TRUE(WaitForInput(state));
    EXPECT_TRUE(m_harness.LogContains("\nNew Trick!"));
    EXPECT_EQ(state->GetAnnouncement(), TricksState::kAnnounceNothing);
    EXPECT_TRUE(menu->GetEntry(kBark)->IsEnabled());
    EXPECT_FALSE(menu->GetEntry(kRollOver)->IsEnabled());
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    m_harness.Steps(20);
    EXPECT_TRUE(m_harness.TextDrawn(Text("BarkUnlockedBox")));
    EXPECT_TRUE(m_harness.TextDrawn(Text("BarkUnlockedBody")));

    // The box's OK button, off in other boxes, takes the click and closes it.
    ClickButton(m_harness, state->GetInfoBox()->GetOkButton());
    EXPECT_FALSE(state->GetInfoBox()->okShown);
    EXPECT_EQ(state->GetPhase(), TricksState::kWaitingForInput);
    // The new trick works at once.
    state->GetTrickMenu()->Send("Selected", kBark);
    EXPECT_EQ(state->GetPhase(), TricksState::kPerforming);
}

// Confirming an older box while a trick plays closes that box only: the
// trick's own announcement and the new entry still come.
TEST_F(TricksStateTest, ConfirmingABoxDuringATrickKeepsItsAnnouncement)
{
    TricksState* state = StartWith(3);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour::Instance()->trickCount = 19;
    state->GetTrickMenu()->Send("Selected", kDown);
    ASSERT_EQ(state->GetAnnouncement(), TricksState::kAnnounceNewLevel);
    state->GetInfoBox()->Send("OkClicked", 0);
    EXPECT_EQ(state->GetPhase(), TricksState::kPerforming);
    EXPECT_EQ(state->GetAnnouncement(), TricksState::kAnnounceNewLevel);
    ASSERT_TRUE(WaitForInput(state));
    EXPECT_TRUE(state->GetTrickMenu()->GetEntry(kRollOver)->IsEnabled());
    m_harness.Steps(20);
    EXPECT_TRUE(m_harness.TextDrawn(Text("LayOnBackUnlockedBox")));
}

// A trick that counts but reaches no new level is not followed by a box.
TEST_F(TricksStateTest, ATrickThatReachesNoNewLevelIsNotAnnounced)
{
    TricksState* state = StartWith(2);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour::Instance()->trickCount = 0;
    const size_t logStart = m_harness.Log().size();

    state->GetTrickMenu()->Send("Selected", kDown);
    EXPECT_EQ(PetBehaviour::Instance()->trickCount, 1);
    EXPECT_EQ(PetBehaviour::Instance()->trickLevel, 2);
    EXPECT_EQ(state->GetAnnouncement(), TricksState::kAnnounceNothing);
    ASSERT_TRUE(WaitForInput(state));
    m_harness.Steps(20);
    EXPECT_EQ(LogSince(logStart).find("\nNew Trick!"), std::string::npos) << LogSince(logStart);
    EXPECT_FALSE(m_harness.TextDrawn(Text("BarkUnlockedBox")));
}

// The tail layer breathes with the standing pose: standing up and a bark
// while standing start it over, a bark sitting leaves it where it stopped.
TEST_F(TricksStateTest, StandingUpOrBarkingStandingStartsTheTailOver)
{
    TricksState* state = StartWith(7);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Animation* tail = AnimationManager::Instance()->GetPetAnimation(TricksState::kTailAnimation);
    ASSERT_NE(tail, nullptr);
    ASSERT_TRUE(m_harness.RunUntil([&] { return tail->GetTime() > 0.0f; }, 60));
    ASSERT_TRUE(Perform(state, kDown));
    const float sitting = tail->GetTime();
    ASSERT_GT(sitting, 0.0f);

    state->GetTrickMenu()->Send("Selected", kBark);
    EXPECT_EQ(tail->GetTime(), sitting);
    ASSERT_TRUE(WaitForInput(state));
    state->GetTrickMenu()->Send("Selected", kUp);
    EXPECT_EQ(tail->GetTime(), 0.0f);
    ASSERT_TRUE(WaitForInput(state));

    ASSERT_TRUE(m_harness.RunUntil([&] { return tail->GetTime() > 0.0f; }, 60));
    state->GetTrickMenu()->Send("Selected", kBark);
    EXPECT_EQ(tail->GetTime(), 0.0f);
}

// Numbers outside the eight tricks ask for nothing, and have no name to
// build a note's text from.
TEST_F(TricksStateTest, ANumberOutsideTheTricksIsNoTrick)
{
    TricksState* state = StartWith(7);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    for (int trick : {TricksState::kNoTrick, TricksState::kTrickCount})
    {
        EXPECT_EQ(state->Classify(trick), TricksState::kSame) << trick;
        EXPECT_EQ(TricksState::TrickName(trick), nullptr) << trick;
    }
    EXPECT_STREQ(TricksState::TrickName(TricksState::kTrickStand), "Stand");
    EXPECT_STREQ(TricksState::TrickName(TricksState::kTrickWagTail), "WagTail");
}

struct Unlocking
{
    bool cat;
    const char* title;
    const char* body;
};

class TricksUnlockTest : public TricksStateTest, public testing::WithParamInterface<Unlocking>
{
};

TEST_P(TricksUnlockTest, TheTwentySecondTrickOpensTheGameOfTheKind)
{
    const Unlocking& c = GetParam();
    TricksState* state = StartWith(4, c.cat);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour::Instance()->trickCount = 21;
    EXPECT_TRUE(GameData::Instance()->IsLocked(kLocationFetch));
    EXPECT_TRUE(GameData::Instance()->IsLocked(kLocationHunt));
    state->GetTrickMenu()->Send("Selected", kDown);
    EXPECT_EQ(state->GetAnnouncement(), TricksState::kAnnounceGamesUnlocked);
    EXPECT_EQ(PetBehaviour::Instance()->trickLevel, 4);
    EXPECT_FALSE(GameData::Instance()->IsLocked(kLocationFetch));
    EXPECT_FALSE(GameData::Instance()->IsLocked(kLocationHunt));
    ASSERT_TRUE(WaitForInput(state));
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    m_harness.Steps(20);
    EXPECT_TRUE(m_harness.TextDrawn(Text(c.title))) << c.title;
    EXPECT_TRUE(m_harness.TextDrawn(Text(c.body))) << c.body;
    EXPECT_FALSE(m_harness.LogContains("\nNew Trick!"));
}

INSTANTIATE_TEST_SUITE_P(Tricks, TricksUnlockTest,
                         testing::Values(Unlocking{false, "FetchUnlockBox", "FetchUnlockBody"},
                                         Unlocking{true, "HuntUnlockBox", "HuntUnlockBody"}));

// Rolling over ends in the roll back; the announcement waits until the pet
// has left the roll over, whatever the end of that animation says.
TEST_F(TricksStateTest, AnAnnouncementWaitsUntilThePetHasRolledOver)
{
    TricksState* state = StartWith(5);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(Perform(state, kDown));
    ASSERT_TRUE(Perform(state, kDown));
    PetBehaviour::Instance()->trickCount = 21;
    state->GetTrickMenu()->Send("Selected", kRollOver);
    ASSERT_EQ(state->GetAnnouncement(), TricksState::kAnnounceGamesUnlocked);
    bool rolled = false;
    for (int frame = 0; frame < 600 && state->GetPhase() == TricksState::kPerforming; ++frame)
    {
        m_harness.Step();
        if (Pet::Instance()->GetCurrentAnimation() == TricksState::kRollOverAnimation)
        {
            rolled = true;
            EXPECT_EQ(state->GetPhase(), TricksState::kPerforming) << frame;
            EXPECT_EQ(state->GetAnnouncement(), TricksState::kAnnounceGamesUnlocked) << frame;
        }
    }
    EXPECT_TRUE(rolled);
    EXPECT_EQ(state->GetPhase(), TricksState::kWaitingForInput);
    // The roll back that follows the roll over has played to its end, not
    // just begun when the roll over ended.
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), TricksState::kRollBackAnimation);
    EXPECT_TRUE(AnimationManager::Instance()->GetPetAnimation(TricksState::kRollBackAnimation)->IsAtEnd());
    EXPECT_EQ(state->GetAnnouncement(), TricksState::kAnnounceNothing);
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    m_harness.Steps(20);
    EXPECT_TRUE(m_harness.TextDrawn(Text("FetchUnlockBox")));
}

struct Sign
{
    const char* gesture;
    std::vector<Point> points;
};

// Each sign, drawn by hand somewhere in the garden at its own size, is read
// as its template.
TEST_F(TricksStateTest, ADrawnSignIsReadAsItsGesture)
{
    const Sign cases[] = {
        {"goup", Polyline({{520, 560}, {525, 300}}, 20)},
        {"godown", Polyline({{610, 200}, {600, 520}}, 24)},
        {"bark", Polyline({{400, 250}, {620, 260}, {410, 470}, {640, 460}}, 12)},
        {"uc_right", Arc(600, 450, 160.0f, 185.0f, 355.0f, 40)},
        {"uc_left", Arc(560, 420, 130.0f, 355.0f, 185.0f, 36)},
        {"lc_right", Arc(560, 250, 170.0f, 175.0f, 5.0f, 40)},
        {"lc_left", Arc(600, 260, 140.0f, 5.0f, 175.0f, 36)},
        {"beg", Arc(600, 380, 130.0f, 270.0f, 630.0f, 60)},
        {"wagtail", Polyline({{450, 400}, {700, 410}, {460, 400}, {690, 395}, {455, 405}}, 10)},
    };
    TricksState* state = StartWith(7);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    for (const Sign& c : cases)
    {
        ASSERT_TRUE(WaitForInput(state));
        const size_t logStart = m_harness.Log().size();
        Draw(c.points);
        const std::string log = LogSince(logStart);
        EXPECT_NE(log.find(std::string("\nPathlength: ")), std::string::npos) << c.gesture;
        EXPECT_NE(log.find(std::string(", Gesture: ") + c.gesture + "\n"), std::string::npos) << c.gesture << log;
        EXPECT_EQ(state->GetStroke()->GetCount(), 0);
    }
}

TEST_F(TricksStateTest, ASignLeadsToTheTrickOfThePosture)
{
    TricksState* state = StartWith(7);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Down from standing sits, down again lies, up from lying sits.
    Draw(Polyline({{600, 200}, {600, 500}}, 20));
    EXPECT_EQ(state->GetPosture(), TricksState::kPostureSit);
    ASSERT_TRUE(WaitForInput(state));
    Draw(Polyline({{600, 200}, {600, 500}}, 20));
    EXPECT_EQ(state->GetPosture(), TricksState::kPostureLay);
    EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), TricksState::kLayDownAnimation);
    ASSERT_TRUE(WaitForInput(state));
    // A sign drawn while the trick plays is not read.
    Draw(Polyline({{600, 500}, {600, 200}}, 20));
    EXPECT_EQ(state->GetPosture(), TricksState::kPostureSit);
    EXPECT_EQ(state->GetPhase(), TricksState::kPerforming);
    const size_t logStart = m_harness.Log().size();
    Draw(Polyline({{600, 500}, {600, 200}}, 20));
    EXPECT_EQ(LogSince(logStart).find("Pathlength"), std::string::npos);
    EXPECT_EQ(state->GetPosture(), TricksState::kPostureSit);
}

// A sign begun while a trick plays is not read, not even when the pet is
// ready again before it is released.
TEST_F(TricksStateTest, ASignBegunDuringATrickIsNotRead)
{
    TricksState* state = StartWith(7);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Draw(Polyline({{600, 200}, {600, 500}}, 20));
    ASSERT_EQ(state->GetPhase(), TricksState::kPerforming);
    m_harness.SetStylus(600, 200, true);
    m_harness.Step();
    ASSERT_TRUE(WaitForInput(state));
    const size_t logStart = m_harness.Log().size();
    Draw(Polyline({{600, 200}, {600, 500}}, 20));
    EXPECT_EQ(LogSince(logStart).find("Pathlength"), std::string::npos) << LogSince(logStart);
    EXPECT_EQ(state->GetPosture(), TricksState::kPostureSit);
}

// One window pixel a virtual unit: strokes land exactly where drawn.
class TricksExactStrokeTest : public TricksStateTest
{
protected:
    TricksExactStrokeTest() : TricksStateTest(Options()) {}

    static ScreenHarness::Options Options()
    {
        ScreenHarness::Options options = HouseScreenOptions();
        options.width = 1024;
        options.height = 768;
        return options;
    }
};

// A stroke no longer than 160 units is a click.
TEST_F(TricksExactStrokeTest, OnlyAStrokeLongerThan160IsASign)
{
    TricksState* state = StartWith(7);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const struct
    {
        std::vector<Point> points;
        bool read;
    } cases[] = {
        {Polyline({{500, 400}, {660, 400}}, 16), false},
        {Polyline({{500, 400}, {661, 400}}, 16), true},
        // Truncated per segment: three segments of 53.99 and one of 0.
        {{{500, 400}, {531, 444}, {562, 488}, {593, 532}, {593, 532}}, false},
        {{{500, 400}, {500, 400}}, false},
    };
    for (const auto& c : cases)
    {
        const size_t logStart = m_harness.Log().size();
        Draw(c.points);
        const std::string log = LogSince(logStart);
        // A sign is measured once, at 161; a click is not measured at all.
        const size_t measured = log.find("\nPathlength: ");
        if (c.read)
        {
            ASSERT_NE(measured, std::string::npos) << log;
            EXPECT_EQ(measured, log.find("\nPathlength: 161,")) << log;
        }
        else
        {
            EXPECT_EQ(measured, std::string::npos) << log;
        }
        ASSERT_TRUE(WaitForInput(state));
    }
}

// Picking from the menu with the stylus never also draws a sign, not even
// when the press begins on an icon and is dragged across the garden.
TEST_F(TricksStateTest, AMenuClickIsNeverASign)
{
    // The menu's bark entry opens with the level the state starts with.
    ASSERT_NE(StartWith(7), nullptr) << m_harness.Log();
    TricksState* state = Reenter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const PcMenuBar* menu = state->GetTrickMenu();
    const NDSPoint3& first = menu->GetPlacement(PcMenuBar::kFirstEntry);
    const int barkY = first.y + PcMenuBar::kEntrySize * (kBark - menu->GetFirstVisible());
    ASSERT_EQ(menu->GetEntryInSlot(kBark - menu->GetFirstVisible()), kBark);

    size_t logStart = m_harness.Log().size();
    m_harness.Tap(first.x, barkY);
    ParkStylus();
    m_harness.Step();
    EXPECT_EQ(state->GetAwaitedAnimation(), TricksState::kStandBarkAnimation) << LogSince(logStart);
    EXPECT_EQ(LogSince(logStart).find("Pathlength"), std::string::npos);
    ASSERT_TRUE(WaitForInput(state));

    logStart = m_harness.Log().size();
    std::vector<Point> drag = Polyline({{first.x, barkY}, {first.x + 500, barkY + 250}}, 20);
    Draw(drag);
    EXPECT_EQ(LogSince(logStart).find("Pathlength"), std::string::npos) << LogSince(logStart);
    EXPECT_EQ(state->GetPhase(), TricksState::kWaitingForInput);

    // A sign begun in the garden that passes over the menu is still read.
    logStart = m_harness.Log().size();
    Draw(Polyline({{600, barkY}, {first.x, barkY}, {600, barkY + 120}}, 20));
    EXPECT_NE(LogSince(logStart).find("\nPathlength: "), std::string::npos) << LogSince(logStart);
    ASSERT_TRUE(WaitForInput(state));

    // One released over the menu ends there unread, and the next press on
    // the menu, dragged into the garden, does not carry it on.
    logStart = m_harness.Log().size();
    Draw(Polyline({{600, barkY + 120}, {first.x, barkY}}, 20));
    ASSERT_TRUE(WaitForInput(state));
    Draw(drag);
    EXPECT_EQ(LogSince(logStart).find("Pathlength"), std::string::npos) << LogSince(logStart);
    EXPECT_EQ(state->GetPhase(), TricksState::kWaitingForInput);
}

TEST_F(TricksStateTest, TheEndOfTheDayStopsTheGarden)
{
    TricksState* state = StartWith(7);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->SetTime(17, 59);
    ASSERT_TRUE(m_harness.RunUntil([&] { return GameData::Instance()->GetTime() >= 18 * 60; }, 200));
    m_harness.Steps(5);
    // The night's box is up: signs go unread.
    const size_t logStart = m_harness.Log().size();
    Draw(Polyline({{600, 200}, {600, 500}}, 20));
    EXPECT_EQ(LogSince(logStart).find("Pathlength"), std::string::npos);
    EXPECT_EQ(state->GetPosture(), TricksState::kPostureStand);
}

// A delay the pet would never bark after (no finite number) keeps the
// default and says so, as text that is no number does.
TEST(TricksSceneTest, BarkDelaysThatAreNoFiniteNumberKeepTheDefault)
{
    const std::string text = "<Tricks><Timer><A value=\"nan\"/><B value=\"inf\"/><C value=\"-infinity\"/>"
                             "<D value=\"0.25\"/><E value=\"1e999\"/><F value=\"NAN\"/></Timer></Tricks>";
    LogCapture log;
    TricksState state;
    ASSERT_TRUE(LoadSceneText(state, text));
    const float expected[TricksState::kBarkDelayCount] = {
        TricksState::kDefaultBarkDelay, TricksState::kDefaultBarkDelay, TricksState::kDefaultBarkDelay,
        0.25f,                          TricksState::kDefaultBarkDelay, TricksState::kDefaultBarkDelay};
    for (int i = 0; i < TricksState::kBarkDelayCount; ++i)
        EXPECT_FLOAT_EQ(state.GetBarkDelay(i), expected[i]) << i;
    EXPECT_TRUE(log.Contains("the bark delay \"nan\" of A is not a number")) << log.Text();
    EXPECT_TRUE(log.Contains("the bark delay \"inf\" of B is not a number")) << log.Text();
}

// A number followed by anything else is no number either; a scene without
// its "Timer" keeps every default.
TEST(TricksSceneTest, BarkDelaysWithTrailingTextOrMissingKeepTheDefault)
{
    LogCapture log;
    TricksState trailing;
    ASSERT_TRUE(LoadSceneText(trailing, "<Tricks><Timer><A value=\"0.5s\"/><B value=\"0.25\"/></Timer></Tricks>"));
    EXPECT_FLOAT_EQ(trailing.GetBarkDelay(0), TricksState::kDefaultBarkDelay);
    EXPECT_FLOAT_EQ(trailing.GetBarkDelay(1), 0.25f);
    EXPECT_TRUE(log.Contains("the bark delay \"0.5s\" of A is not a number")) << log.Text();

    const auto untimedState = std::make_unique<TricksState>();
    ASSERT_TRUE(LoadSceneText(*untimedState, "<Tricks><Lights/></Tricks>"));
    for (int i = 0; i < TricksState::kBarkDelayCount; ++i)
        EXPECT_FLOAT_EQ(untimedState->GetBarkDelay(i), TricksState::kDefaultBarkDelay) << i;
}

// Without its files the garden still opens: it says what is missing, the
// menu works and a drawn sign is only logged.
TEST(TricksStateDataTest, MissingOrDamagedFilesAreReportedAndTheGardenRuns)
{
    ScreenHarness::Options options;
    options.resets = HouseScreenOptions().resets;
    ScreenHarness harness(options);
    harness.WriteProjectFile("Tricks/Tricks.xml",
                             "<Tricks><Timer><A value=\"0.7\"/><B value=\"soon\"/><C/></Timer></Tricks>");
    GameData::SetHooks(ProgramCareerHooks());
    ASSERT_TRUE(harness.Start("TricksState"));
    MakeHealthyPet();
    harness.Step();
    TricksState* state = CurrentStateAs<TricksState>();
    ASSERT_NE(state, nullptr) << harness.Log();
    EXPECT_GT(harness.Errors(), 0);
    EXPECT_TRUE(harness.LogContains("tricks.gestures")) << harness.Log();
    EXPECT_TRUE(harness.LogContains("TricksState: no gesture templates were loaded; drawn signs are not recognised"))
        << harness.Log();
    EXPECT_TRUE(harness.LogContains("soon")) << harness.Log();
    EXPECT_FLOAT_EQ(state->GetBarkDelay(0), 0.7f);
    for (int i = 1; i < TricksState::kBarkDelayCount; ++i)
        EXPECT_FLOAT_EQ(state->GetBarkDelay(i), TricksState::kDefaultBarkDelay) << i;
    EXPECT_EQ(state->GetGestureSet()->GetCount(), 0);

    for (const Point& p : Polyline({{600, 200}, {600, 500}}, 20))
    {
        harness.SetStylus(p.x, p.y, true);
        harness.Step();
    }
    harness.SetStylus(600, 500, false);
    harness.Steps(2);
    EXPECT_TRUE(harness.LogContains("Gesture: none"));
    EXPECT_EQ(state->GetPhase(), TricksState::kWaitingForInput);

    state->GetTrickMenu()->Send("Selected", kDown);
    EXPECT_EQ(state->GetPosture(), TricksState::kPostureSit);
    harness.Steps(10);
}
}
