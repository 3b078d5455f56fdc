#include "states/PettingState.h"
#include "tests/states/StateTestSupport.h"

#include "core/Random.h"
#include "framework/Animation.h"
#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Sprite.h"
#include "platform/audio/AudioDevice.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
// ---------------------------------------------------------------------------
// Hit shapes

struct ContainsCase
{
    Circle<int> circle;
    int px;
    int py;
    bool inside;
};

TEST(PettingCircleTest, ContainsThePointsWithinTheRadiusAndNoOthers)
{
    const ContainsCase cases[] = {
        {{100, 100, 10}, 100, 100, true},  // centre
        {{100, 100, 10}, 110, 100, true},  // on the edge
        {{100, 100, 10}, 100, 90, true},   // on the edge, above
        {{100, 100, 10}, 111, 100, false}, // just beyond
        {{100, 100, 10}, 108, 106, true},  // 64 + 36 = 100: on the rim
        {{100, 100, 10}, 108, 107, false}, // inside the box, outside the circle
        {{100, 100, 10}, 92, 93, false},
        {{100, 100, 0}, 100, 100, true},
        {{100, 100, 0}, 101, 100, false},
        {{100, 100, -5}, 100, 100, false}, // a negative radius holds nothing
        // Far-away points and huge radii do not overflow.
        {{0, 0, 10}, 2000000000, -2000000000, false},
        {{0, 0, 2000000000}, 1500000000, 1000000000, true},
        {{0, 0, 2000000000}, 1500000000, 1500000000, false},
    };
    for (const ContainsCase& c : cases)
    {
        EXPECT_EQ(c.circle.Contains(c.px, c.py), c.inside)
            << "(" << c.circle.x << ", " << c.circle.y << ", r " << c.circle.r << ") and (" << c.px << ", " << c.py
            << ")";
    }
    // The hit shape's interface.
    const Circle<int> circle(5, 5, 2);
    const BoundingVolume<int>& volume = circle;
    EXPECT_TRUE(volume.Contains(6, 6));
    EXPECT_FALSE(volume.Contains(8, 5));
    EXPECT_EQ(Circle<int>().r, 10);
}

struct BlendCase
{
    float t;
    int x;
    int y;
    int r;
};

TEST(PettingZoneTest, TheZoneMovesFromCircleAToCircleBWithTheBlendTruncatingEachPart)
{
    PettingZone zone;
    zone.a = Circle<int>(3, 100, 10);
    zone.b = Circle<int>(4, 201, 21);
    const BlendCase cases[] = {
        {0.0f, 3, 100, 10},
        {1.0f, 4, 201, 21},
        // x: trunc(2.0) + trunc(1.5) = 3; y: trunc(100.5) + trunc(50) = 150;
        // r: trunc(5 + 10.5) = 15, the radius truncated once.
        {0.5f, 3, 150, 15},
        // x: trunc(1.0) + trunc(2.25) = 3; y: trunc(50.25) + trunc(75) = 125;
        // r: trunc(7.5 + 5.25) = 12.
        {0.25f, 3, 125, 12},
    };
    for (const BlendCase& c : cases)
    {
        const Circle<int> at = zone.At(c.t);
        EXPECT_EQ(at.x, c.x) << c.t;
        EXPECT_EQ(at.y, c.y) << c.t;
        EXPECT_EQ(at.r, c.r) << c.t;
    }
}

// ---------------------------------------------------------------------------
// The screen on the game's data

// The bond that gives the level: the level counts quarters of the bond.
int BondForLevel(int level)
{
    return (level - 1) * PetProperty::kFull / 4 + PetProperty::kFull / 8;
}

class PettingStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GameData::SetHooks(ProgramCareerHooks());
        RandomSeed(1234);
    }

    PettingState* Start()
    {
        if (!m_harness.Start("PettingState"))
            return nullptr;
        MakeHealthyPet();
        m_harness.Step();
        return CurrentStateAs<PettingState>();
    }

    // The screen again, for a new breed or pet values that the cycle reads
    // when it begins. The new screen's voices come from a sound engine on a
    // device that mixes only when told to: a voice that starts stays audible
    // until it is stopped, however slowly the frames run.
    PettingState* Reenter()
    {
        SwitchManager::Instance()->RequestSwitch("PettingState", GameLoop::kRequestScreen, 0);
        NDSSoundEngine* sound = NDSSoundEngine::Instance();
        sound->Shutdown();
        sound->Init(platform::audio::AudioDevice::OpenWithoutOutput(22050));
        if (!m_harness.RunUntil([&] { return m_harness.PendingState().empty(); }, 120))
            return nullptr;
        return CurrentStateAs<PettingState>();
    }

    PettingState* StartAs(int breed, int bond)
    {
        if (Start() == nullptr)
            return nullptr;
        Pet::Instance()->SetBreed(breed);
        PetBehaviour::Instance()->bond.SetValue(bond);
        PettingState* state = Reenter();
        if (state != nullptr)
            MakeHealthyPet();
        return state;
    }

    // One frame of rubbing: the stylus swept across the centre of the
    // state's present target, fast enough to count as a fast drag.
    void RubStep(PettingState* state)
    {
        const Circle<int> target = state->GetTarget();
        m_sweep = -m_sweep;
        m_harness.SetStylus(target.x + m_sweep, target.y, true);
        m_harness.Step();
    }

    bool RubUntil(PettingState* state, const std::function<bool()>& done, int maxSteps)
    {
        for (int i = 0; i < maxSteps; ++i)
        {
            if (done())
                return true;
            RubStep(state);
        }
        return done();
    }

    // Off the pet, untouched: every stage lets its pose sink back.
    bool WaitUntil(const std::function<bool()>& done, int maxSteps)
    {
        m_harness.SetStylus(40, 700, false);
        return m_harness.RunUntil(done, maxSteps);
    }

    bool ReachTickling(PettingState* state)
    {
        return RubUntil(state, [&] { return state->GetMode() != PettingState::kStroking; }, 400) &&
               WaitUntil([&] { return state->GetMode() == PettingState::kTickling; }, 300);
    }

    bool ReachBigRub(PettingState* state)
    {
        return ReachTickling(state) &&
               RubUntil(state, [&] { return state->GetMode() == PettingState::kPreparingBigRub; }, 1500) &&
               WaitUntil([&] { return state->GetMode() == PettingState::kBigRub; }, 300);
    }

    // How many frames pass until the condition holds, each one a rub of the
    // present target or a wait off the pet; maxSteps + 1 when it never does.
    int FramesUntil(PettingState* state, bool rubbing, const std::function<bool()>& done, int maxSteps)
    {
        if (!rubbing)
            m_harness.SetStylus(40, 700, false);
        for (int frames = 0; frames <= maxSteps; ++frames)
        {
            if (done())
                return frames;
            if (rubbing)
                RubStep(state);
            else
                m_harness.Step();
        }
        return maxSteps + 1;
    }

    // Frames a pose takes to fill or to empty at rate/4096 a frame.
    static int FramesAtRate(int rate) { return static_cast<int>(std::ceil(4096.0 / rate)); }

    static float Weight(int id)
    {
        const Animation* animation = AnimationManager::Instance()->GetPetAnimation(id);
        return animation != nullptr ? animation->GetWeight() : -1.0f;
    }

    static int Bond() { return PetBehaviour::Instance()->bond.GetValue(); }
    static int Confidence() { return PetBehaviour::Instance()->confidence.GetValue(); }

    ScreenHarness m_harness{HouseScreenOptions()};
    int m_sweep = 12;
};

TEST_F(PettingStateTest, StartsAStrokingCycleWithTheSceneFilesRates)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();

    // Rates in 1/4096 per frame at 30 frames a second; limits in frames.
    EXPECT_FLOAT_EQ(state->strokingIncrease, 45 * 30.0f / 4096.0f);
    EXPECT_FLOAT_EQ(state->strokingDecrease, 34 * 30.0f / 4096.0f);
    EXPECT_FLOAT_EQ(state->animSpeed, 68 * 30.0f / 4096.0f);
    EXPECT_FLOAT_EQ(state->ticklingIncrease, 68 * 30.0f / 4096.0f);
    EXPECT_FLOAT_EQ(state->ticklingDecrease, 23 * 30.0f / 4096.0f);
    EXPECT_FLOAT_EQ(state->bigRubIncrease, 34 * 30.0f / 4096.0f);
    EXPECT_FLOAT_EQ(state->bigRubDecrease, 68 * 30.0f / 4096.0f);
    EXPECT_FLOAT_EQ(state->bigRubIdleTime, 90.0f);
    EXPECT_FLOAT_EQ(state->bigRubMinStrokeTime, 60.0f);
    EXPECT_FLOAT_EQ(state->bigRubMaxStrokeTime, 240.0f);
    EXPECT_TRUE(m_harness.LogContains("\nStroke: 60 240"));

    EXPECT_STREQ(state->GetBackState(), "MiniGameMenuState");
    EXPECT_FALSE(state->GetButtonHud()->treatBarShown);
    EXPECT_EQ(state->GetMode(), PettingState::kStroking);
    EXPECT_GE(state->GetSide(), 0);
    EXPECT_LE(state->GetSide(), 2);
    EXPECT_EQ(state->GetAnimationA(), PettingState::kSitAnimation);
    EXPECT_EQ(state->GetAnimationB(), PettingState::kStrokeAnimation + state->GetSide());
    EXPECT_EQ(state->GetBlend(), 0.0f);
    // The target the screen reports while stroking is the side's first zone.
    const Circle<int> target = state->GetTarget();
    const Circle<int> first = state->GetStrokeZone(state->GetSide(), 0).At(0.0f);
    EXPECT_EQ(target.x, first.x);
    EXPECT_EQ(target.y, first.y);
    EXPECT_EQ(target.r, first.r);
    EXPECT_FLOAT_EQ(Weight(PettingState::kSitAnimation), 1.0f);
    EXPECT_FLOAT_EQ(Weight(state->GetAnimationB()), 0.0f);
    for (int id = PettingState::kFirstPettingAnimation; id <= PettingState::kLastPettingAnimation; ++id)
        EXPECT_TRUE(Pet::Instance()->HasAnimation(AnimationManager::Instance()->GetPetAnimation(id))) << id;
    ASSERT_NE(state->GetStrokeVoice(), nullptr);
    EXPECT_EQ(state->GetStrokeVoice()->GetId(), PettingState::kStrokeSound);
    ASSERT_NE(state->GetContentmentVoice(), nullptr);
    EXPECT_EQ(state->GetContentmentVoice()->GetId(), PettingState::kDogContentSound);
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicIndoor);

    // The husky's zones lie on the pet, around the middle of the screen.
    for (int side = 0; side < PettingState::kSideCount; ++side)
    {
        for (int i = 0; i < PettingState::kStrokeZoneCount; ++i)
        {
            const PettingZone& zone = state->GetStrokeZone(side, i);
            EXPECT_GT(zone.a.r, 10);
            EXPECT_TRUE(zone.a.x > 256 && zone.a.x < 768 && zone.a.y > 192 && zone.a.y < 576) << side << " " << i;
        }
        EXPECT_GT(state->GetHotSpot(side, 8).time, 0.0f);
    }
    EXPECT_GT(state->GetBigRubZone().b.r, state->GetBigRubZone().a.r);
}

TEST_F(PettingStateTest, ThePetIsTurnedAsTheSceneFileSays)
{
    // The zones are drawn around the pet as the scene file turns it,
    // whichever way another screen left it.
    ASSERT_NE(Start(), nullptr) << m_harness.Log();
    Pet::Instance()->SetOrientation(Quaternion());
    PettingState* state = Reenter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const SceneDescription& scene = state->GetScene();
    // Turned by 20 degrees about the vertical.
    EXPECT_NEAR(std::abs(scene.worldRotation.y), std::sin(10.0f * 3.14159265f / 180.0f), 1e-4f);
    const Quaternion& turn = Pet::Instance()->GetOrientation();
    EXPECT_FLOAT_EQ(turn.w, scene.worldRotation.w);
    EXPECT_FLOAT_EQ(turn.y, scene.worldRotation.y);
}

TEST_F(PettingStateTest, TheHandFollowsTheStylus)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    for (const auto& [x, y] : {std::pair{300, 200}, std::pair{800, 640}, std::pair{4, 760}})
    {
        m_harness.SetStylus(x, y, false);
        m_harness.Step();
        EXPECT_EQ(state->GetHand()->x, x);
        EXPECT_EQ(state->GetHand()->y, y);
    }
    EXPECT_EQ(state->GetHand()->frameWidth, 64);
    EXPECT_FALSE(state->IsMouseIconShown());
}

struct Gesture
{
    const char* what;
    bool onTarget;
    bool touching;
    bool moving;
    bool rises;
};

class PettingGestureTest : public PettingStateTest, public testing::WithParamInterface<Gesture>
{
};

TEST_P(PettingGestureTest, OnlyAFastDragInsideTheZoneStrokes)
{
    const Gesture& gesture = GetParam();
    PettingState* state = StartAs(0, BondForLevel(2));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const Circle<int> zone = state->GetTarget();
    const int x = gesture.onTarget ? zone.x : 40;
    const int y = gesture.onTarget ? zone.y : 700;
    // The stylus waits there first: the jump to the spot is a drag of its own.
    m_harness.SetStylus(x, y, false);
    m_harness.Steps(8);
    const int bondBefore = Bond();
    for (int i = 0; i < 30; ++i)
    {
        const int sweep = gesture.moving ? (i % 2 == 0 ? 12 : -12) : 0;
        m_harness.SetStylus(x + sweep, y, gesture.touching);
        m_harness.Step();
    }
    EXPECT_EQ(state->GetBlend() > 0.0f, gesture.rises) << gesture.what;
    EXPECT_EQ(Bond() > bondBefore, gesture.rises) << gesture.what;
    EXPECT_EQ(state->GetStrokeVoice()->IsPlaying(), gesture.rises) << gesture.what;
    EXPECT_EQ(state->GetMode(), PettingState::kStroking);
}

INSTANTIATE_TEST_SUITE_P(Gestures, PettingGestureTest,
                         testing::Values(Gesture{"fast drag on the zone", true, true, true, true},
                                         Gesture{"stylus held still on the zone", true, true, false, false},
                                         Gesture{"mouse moved over the zone untouched", true, false, true, false},
                                         Gesture{"fast drag off the pet", false, true, true, false}));

TEST_F(PettingStateTest, RubbingLetsTheStrokeSoundPlayOn)
{
    // Started once, the sound plays on while the rubbing goes on; started
    // again each frame it would stay at its first moment.
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    SoundVoice* stroke = state->GetStrokeVoice();
    ASSERT_NE(stroke, nullptr);
    ASSERT_TRUE(RubUntil(state, [&] { return stroke->IsPlaying(); }, 20));
    const auto cursor = [&] { return PlayCursor(stroke); };
    RubStep(state);
    const uint32_t early = cursor();
    RubStep(state);
    RubStep(state);
    EXPECT_TRUE(stroke->IsPlaying());
    EXPECT_GT(cursor(), early);
}

TEST_F(PettingStateTest, HoldingStillLetsTheStrokeSinkBack)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetBlend() > 0.3f; }, 200));
    const Circle<int> zone = state->GetTarget();
    m_harness.SetStylus(zone.x, zone.y, true);
    m_harness.Steps(6);
    const float held = state->GetBlend();
    m_harness.Steps(30);
    // One second at 34/4096 per frame.
    EXPECT_NEAR(state->GetBlend(), held - 34 * 30.0f / 4096.0f, 0.01f);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetBlend() == 0.0f; }, 200));
    m_harness.Steps(5);
    EXPECT_EQ(state->GetBlend(), 0.0f);
    EXPECT_EQ(state->GetMode(), PettingState::kStroking);
}

TEST_F(PettingStateTest, FullStrokesLeadThroughTheReactionToTheHotSpots)
{
    PettingState* state = StartAs(0, BondForLevel(2));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int side = state->GetSide();
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetMode() != PettingState::kStroking; }, 400));

    EXPECT_EQ(state->GetMode(), PettingState::kStrokeReaction);
    EXPECT_EQ(state->GetAnimationA(), PettingState::kStrokeAnimation + side);
    EXPECT_EQ(state->GetAnimationB(), PettingState::kTickleAnimation + side);
    EXPECT_TRUE(state->IsRising());
    EXPECT_EQ(state->GetBlend(), 0.0f);
    // A dog shows its contentment only at the big rub.
    EXPECT_FALSE(state->GetContentmentVoice()->IsPlaying());

    // The reaction runs by itself, whatever the player does: up, then down.
    ASSERT_TRUE(WaitUntil([&] { return !state->IsRising(); }, 120));
    EXPECT_EQ(state->GetMode(), PettingState::kStrokeReaction);
    EXPECT_FLOAT_EQ(state->GetBlend(), 1.0f);
    EXPECT_FLOAT_EQ(Weight(PettingState::kTickleAnimation + side), 1.0f);
    EXPECT_FLOAT_EQ(Weight(PettingState::kStrokeAnimation + side), 0.0f);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetMode() == PettingState::kTickling; }, 120));

    EXPECT_EQ(state->GetAnimationA(), PettingState::kSitAnimation);
    EXPECT_EQ(state->GetAnimationB(), PettingState::kStrokeAnimation + side);
    EXPECT_FLOAT_EQ(state->GetBlend(), 1.0f);
    EXPECT_EQ(state->GetHotSpotIndex(), 0);
    EXPECT_EQ(state->GetStrokeTime(), 0.0f);
    EXPECT_FLOAT_EQ(Weight(PettingState::kTickleAnimation + side), 0.0f);
}

TEST_F(PettingStateTest, EachStageLastsAsLongAsTheSceneFilesRatesGive)
{
    // A whole cycle at bond level one, frame by frame: the scene file's rates
    // (in 1/4096 a frame) set how long each pose takes to fill or to empty,
    // whether the player drives it or it runs by itself. Only the stages the
    // player drives give a target.
    PettingState* state = StartAs(0, BondForLevel(1));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int side = state->GetSide();
    const auto mode = [&](int wanted) { return [&, wanted] { return state->GetMode() == wanted; }; };
    const int most = 400;

    EXPECT_TRUE(state->HasTarget());
    EXPECT_NEAR(FramesUntil(state, true, mode(PettingState::kStrokeReaction), most), FramesAtRate(45), 1);
    EXPECT_FALSE(state->HasTarget());
    EXPECT_EQ(FramesUntil(state, false, [&] { return !state->IsRising(); }, most), FramesAtRate(68));
    EXPECT_EQ(FramesUntil(state, false, mode(PettingState::kTickling), most), FramesAtRate(68));
    EXPECT_TRUE(state->HasTarget());
    // Once the drag is seen, the hot spot asks for its time in frames of
    // rubbing, and the frame after.
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetStrokeTime() > 0.0f; }, 10));
    EXPECT_EQ(FramesUntil(state, true, mode(PettingState::kPreparingBigRub), most),
              static_cast<int>(state->GetHotSpot(side, 0).time));
    EXPECT_FALSE(state->HasTarget());
    EXPECT_EQ(FramesUntil(state, false, [&] { return state->IsRising(); }, most), FramesAtRate(68));
    EXPECT_EQ(FramesUntil(state, false, mode(PettingState::kBigRub), most), FramesAtRate(68));
    EXPECT_TRUE(state->HasTarget());
    EXPECT_NEAR(FramesUntil(state, true, [&] { return state->GetBlend() >= 1.0f; }, most), FramesAtRate(34), 1);
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetMode() != PettingState::kBigRub; }, most));
    ASSERT_EQ(state->GetMode(), PettingState::kBigRubEnding);
    EXPECT_FALSE(state->HasTarget());
    EXPECT_EQ(FramesUntil(state, false, mode(PettingState::kStroking), most), FramesAtRate(68));
}

TEST_F(PettingStateTest, ThePetsAnimationsRunWithTheFrames)
{
    // The pose the blend starts from plays on; in the big rub so do the rub's
    // idle and its reaction. A clock that stood still would freeze the pet.
    PettingState* state = StartAs(0, BondForLevel(1));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const float sit = PetAnimationTime(PettingState::kSitAnimation);
    m_harness.Step();
    EXPECT_NE(PetAnimationTime(PettingState::kSitAnimation), sit);

    ASSERT_TRUE(ReachBigRub(state)) << m_harness.Log();
    const float pose = PetAnimationTime(PettingState::kRubPoseAnimation);
    const float idle = PetAnimationTime(PettingState::kRubIdleAnimation);
    const float reaction = PetAnimationTime(PettingState::kRubReactionAnimation);
    m_harness.Step();
    EXPECT_NE(PetAnimationTime(PettingState::kRubPoseAnimation), pose);
    EXPECT_NE(PetAnimationTime(PettingState::kRubIdleAnimation), idle);
    EXPECT_NE(PetAnimationTime(PettingState::kRubReactionAnimation), reaction);
}

TEST_F(PettingStateTest, TheStrokeSoundPlaysWhileTheHotSpotsAndTheBigRubAreRubbed)
{
    PettingState* state = StartAs(0, BondForLevel(1));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    SoundVoice* stroke = state->GetStrokeVoice();
    ASSERT_NE(stroke, nullptr);
    ASSERT_TRUE(ReachTickling(state)) << m_harness.Log();
    // Silenced at each stage's start, the sound comes back with the rubbing.
    stroke->Stop();
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetStrokeTime() > 0.0f; }, 10));
    EXPECT_TRUE(stroke->IsPlaying());
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetMode() == PettingState::kPreparingBigRub; }, 600));
    ASSERT_TRUE(WaitUntil([&] { return state->GetMode() == PettingState::kBigRub; }, 300));
    stroke->Stop();
    m_harness.Steps(5);
    EXPECT_FALSE(stroke->IsPlaying());
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetStrokeTime() > 0.0f; }, 10));
    EXPECT_TRUE(stroke->IsPlaying());
}

TEST_F(PettingStateTest, TheMarkerPulsesOnTheHotSpotWhereItAnswers)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(ReachTickling(state)) << m_harness.Log();
    m_harness.Steps(7);
    const Circle<int> spot = state->GetHotSpot(state->GetSide(), 0).At(state->GetBlend());
    const Circle<int> target = state->GetTarget();
    EXPECT_EQ(target.x, spot.x);
    EXPECT_EQ(target.y, spot.y);
    const Sprite* marker = state->GetHotSpotMarker();
    EXPECT_EQ(marker->x, spot.x);
    EXPECT_EQ(marker->y, spot.y);
    EXPECT_EQ(marker->depth, 6);
    const float pulse = state->GetPulseAngle();
    EXPECT_GE(pulse, 0.0f);
    EXPECT_LT(pulse, 360.0f);
    const float scale = (1.0f + 0.125f * std::sin(pulse * 3.14159265f / 180.0f)) * static_cast<float>(spot.r) / 32.0f;
    EXPECT_NEAR(marker->scaleX, scale, 1e-4f);
    EXPECT_NEAR(marker->scaleY, scale, 1e-4f);
    // The angle runs on at 494.38 degrees a second, wrapped.
    m_harness.Step();
    EXPECT_NEAR(std::fmod(pulse + 494.384765625f / 30.0f, 360.0f), state->GetPulseAngle(), 1e-3f);
}

struct TickleCase
{
    int bondLevel;
};

class PettingTickleTest : public PettingStateTest, public testing::WithParamInterface<TickleCase>
{
};

TEST_P(PettingTickleTest, TheSequenceIsAsLongAsTheBondLevel)
{
    const int level = GetParam().bondLevel;
    PettingState* state = StartAs(0, BondForLevel(level));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(state->GetBondLevel(), level);
    ASSERT_TRUE(ReachTickling(state)) << m_harness.Log();

    for (int spot = 0; spot < level; ++spot)
    {
        ASSERT_EQ(state->GetMode(), PettingState::kTickling);
        ASSERT_EQ(state->GetHotSpotIndex(), spot);
        const int bondBefore = Bond();
        ASSERT_TRUE(RubUntil(state,
                             [&] {
                                 return state->GetHotSpotIndex() != spot ||
                                        state->GetMode() != PettingState::kTickling;
                             },
                             600))
            << "spot " << spot;
        EXPECT_GT(Bond(), bondBefore) << "spot " << spot;
        if (spot < level - 1)
        {
            EXPECT_EQ(state->GetStrokeTime(), 0.0f);
            continue;
        }
        // The last spot finishes the sequence: the pose sinks back before the big rub.
        EXPECT_EQ(state->GetMode(), PettingState::kPreparingBigRub);
        EXPECT_FALSE(state->IsRising());
        EXPECT_EQ(state->GetHotSpotIndex(), 0);
        EXPECT_EQ(state->GetStrokeTime(), 0.0f);
    }
    ASSERT_TRUE(WaitUntil([&] { return state->IsRising(); }, 200));
    EXPECT_EQ(state->GetAnimationA(), PettingState::kSitAnimation);
    EXPECT_EQ(state->GetAnimationB(), PettingState::kRubPoseAnimation);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetMode() == PettingState::kBigRub; }, 200));
    EXPECT_EQ(state->GetAnimationA(), PettingState::kRubPoseAnimation);
    EXPECT_EQ(state->GetAnimationB(), PettingState::kRubIdleAnimation);
    EXPECT_EQ(state->GetBlend(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(BondLevels, PettingTickleTest,
                         testing::Values(TickleCase{1}, TickleCase{2}, TickleCase{4}));

TEST_F(PettingStateTest, WithBondLevelOneTheFirstSpotCompletesTheSequenceWithOneSpotsReward)
{
    PettingState* state = StartAs(0, BondForLevel(1));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(state->GetBondLevel(), 1);
    ASSERT_TRUE(ReachTickling(state)) << m_harness.Log();

    // What the finished sequence of one spot gives, on a copy of the pet as
    // it stands when the spot is done.
    PetBehaviour expected;
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetStrokeTime() + 1.5f > state->GetHotSpot(state->GetSide(), 0).time; },
                         600));
    ASSERT_EQ(state->GetMode(), PettingState::kTickling);
    expected.bond.SetValue(Bond());
    expected.repletion.SetValue(PetBehaviour::Instance()->repletion.GetValue());
    expected.TickleSequenceDone(1);
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetMode() != PettingState::kTickling; }, 10));
    EXPECT_EQ(state->GetMode(), PettingState::kPreparingBigRub);
    EXPECT_EQ(Bond(), expected.bond.GetValue());
}

TEST_F(PettingStateTest, RubbingOnHoldsThePoseAtItsFullest)
{
    // Rubbing a full pose holds it there. A blend past its end would carry
    // the target beyond its second circle and give the first animation a
    // weight below nothing.
    PettingState* state = StartAs(0, BondForLevel(1));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const int side = state->GetSide();
    const auto expectAtTheEnd = [&](const Circle<int>& end, int from, int to, const char* stage) {
        EXPECT_EQ(state->GetBlend(), 1.0f) << stage;
        EXPECT_FLOAT_EQ(Weight(from), 0.0f) << stage;
        EXPECT_FLOAT_EQ(Weight(to), 1.0f) << stage;
        const Circle<int> target = state->GetTarget();
        EXPECT_EQ(target.x, end.x) << stage;
        EXPECT_EQ(target.y, end.y) << stage;
        EXPECT_EQ(target.r, end.r) << stage;
    };

    // The tickling starts with the pose full.
    ASSERT_TRUE(ReachTickling(state)) << m_harness.Log();
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetStrokeTime() > 0.0f; }, 10));
    for (int i = 0; i < 6; ++i)
        RubStep(state);
    ASSERT_EQ(state->GetMode(), PettingState::kTickling);
    expectAtTheEnd(state->GetHotSpot(side, 0).b, PettingState::kSitAnimation, PettingState::kStrokeAnimation + side,
                   "tickling");

    // In the big rub the pet reacts, and is heard to be content, only once
    // the pose is full; rubbed on, it stays full until the reward.
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetMode() == PettingState::kPreparingBigRub; }, 600));
    ASSERT_TRUE(WaitUntil([&] { return state->GetMode() == PettingState::kBigRub; }, 300));
    SoundVoice* content = state->GetContentmentVoice();
    ASSERT_NE(content, nullptr);
    content->Stop();
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetBlend() > 0.5f; }, 200));
    ASSERT_LT(state->GetBlend(), 1.0f);
    EXPECT_FLOAT_EQ(Weight(PettingState::kRubReactionAnimation), 0.0f);
    EXPECT_FALSE(content->IsPlaying());
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetBlend() >= 1.0f; }, 200));
    for (int i = 0; i < 6; ++i)
        RubStep(state);
    ASSERT_EQ(state->GetMode(), PettingState::kBigRub);
    expectAtTheEnd(state->GetBigRubZone().b, PettingState::kRubPoseAnimation, PettingState::kRubIdleAnimation,
                   "big rub");
    EXPECT_FLOAT_EQ(Weight(PettingState::kRubReactionAnimation), 1.0f);
    EXPECT_TRUE(content->IsPlaying());
}

TEST_F(PettingStateTest, LeavingThePetDuringTheTicklingStartsANewCycle)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(ReachTickling(state)) << m_harness.Log();
    const float before = state->GetBlend();
    m_harness.SetStylus(40, 700, false);
    m_harness.Steps(30);
    EXPECT_NEAR(state->GetBlend(), before - 23 * 30.0f / 4096.0f, 0.01f);
    EXPECT_EQ(state->GetMode(), PettingState::kTickling);
    // Back on the spot, once the drag is seen, the pose returns at 68/4096
    // a frame.
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetStrokeTime() > 0.0f; }, 10));
    const float back = state->GetBlend();
    for (int i = 0; i < 5; ++i)
        RubStep(state);
    EXPECT_NEAR(state->GetBlend(), back + 5 * 68.0f / 4096.0f, 0.005f);
    EXPECT_EQ(state->GetHotSpotIndex(), 0);
    m_harness.SetStylus(40, 700, false);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetMode() != PettingState::kTickling; }, 400));

    EXPECT_EQ(state->GetMode(), PettingState::kStroking);
    EXPECT_EQ(state->GetBlend(), 0.0f);
    EXPECT_EQ(state->GetAnimationA(), PettingState::kSitAnimation);
    EXPECT_EQ(state->GetAnimationB(), PettingState::kStrokeAnimation + state->GetSide());
    EXPECT_FLOAT_EQ(Weight(PettingState::kSitAnimation), 1.0f);
}

TEST_F(PettingStateTest, EachNewCycleDrawsItsSide)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // The cycle after an abandoned tickle may sit on any side; over a few
    // cycles the sides differ. Quick rates keep the cycles short.
    state->strokingIncrease = 3.0f;
    state->animSpeed = 3.0f;
    state->ticklingDecrease = 3.0f;
    bool seen[PettingState::kSideCount] = {};
    seen[state->GetSide()] = true;
    for (int cycle = 0; cycle < 6; ++cycle)
    {
        // Every cycle, not only the first, answers the full strokes with the
        // reaction of its own side, rising first.
        const int side = state->GetSide();
        ASSERT_TRUE(RubUntil(state, [&] { return state->GetMode() != PettingState::kStroking; }, 400));
        EXPECT_EQ(state->GetMode(), PettingState::kStrokeReaction) << "cycle " << cycle;
        EXPECT_TRUE(state->IsRising()) << "cycle " << cycle;
        EXPECT_EQ(state->GetAnimationA(), PettingState::kStrokeAnimation + side) << "cycle " << cycle;
        EXPECT_EQ(state->GetAnimationB(), PettingState::kTickleAnimation + side) << "cycle " << cycle;
        ASSERT_TRUE(WaitUntil([&] { return state->GetMode() == PettingState::kTickling; }, 300)) << m_harness.Log();
        EXPECT_EQ(state->GetAnimationB(), PettingState::kStrokeAnimation + side) << "cycle " << cycle;
        ASSERT_TRUE(WaitUntil([&] { return state->GetMode() == PettingState::kStroking; }, 400));
        seen[state->GetSide()] = true;
    }
    EXPECT_GE(seen[0] + seen[1] + seen[2], 2);
}

TEST_F(PettingStateTest, ALongFullBigRubRewardsBondAndConfidenceAndEndsTheCycle)
{
    PettingState* state = StartAs(0, BondForLevel(1));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(ReachBigRub(state)) << m_harness.Log();
    // Each rubbed frame strokes the pet: the bond grows before any reward.
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetStrokeTime() > 0.0f; }, 10));
    const int bond = Bond();
    RubStep(state);
    EXPECT_GT(Bond(), bond);
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetBlend() >= 1.0f; }, 400));
    // Full, but not yet long enough: the reaction lies over the pose and the pet is content.
    EXPECT_EQ(state->GetMode(), PettingState::kBigRub);
    EXPECT_LE(state->GetStrokeTime(), state->bigRubMaxStrokeTime);
    EXPECT_FLOAT_EQ(Weight(PettingState::kRubReactionAnimation), 1.0f);
    EXPECT_TRUE(state->GetContentmentVoice()->IsPlaying());
    // A frame without rubbing takes the reaction off at once.
    m_harness.SetStylus(40, 700, false);
    m_harness.Step();
    EXPECT_EQ(state->GetMode(), PettingState::kBigRub);
    EXPECT_FLOAT_EQ(Weight(PettingState::kRubReactionAnimation), 0.0f);

    // The reward, on a copy of the pet as it stands in the last frame: the
    // frame's rub has moved the repletion that the reward reads, nothing has
    // touched the confidence yet.
    int confidence = Confidence();
    float rubbed = 0.0f;
    for (int i = 0; i < 400 && state->GetMode() == PettingState::kBigRub; ++i)
    {
        confidence = Confidence();
        rubbed = state->GetStrokeTime();
        RubStep(state);
    }
    ASSERT_EQ(state->GetMode(), PettingState::kBigRubEnding);
    // The reward comes in the first full frame after the 240 frames of rubbing.
    EXPECT_EQ(rubbed, state->bigRubMaxStrokeTime);
    EXPECT_EQ(state->GetAnimationA(), PettingState::kRubIdleAnimation);
    EXPECT_EQ(state->GetAnimationB(), PettingState::kSitAnimation);
    PetBehaviour expected;
    expected.confidence.SetValue(confidence);
    expected.repletion.SetValue(PetBehaviour::Instance()->repletion.GetValue());
    expected.BigRubDone();
    EXPECT_GT(expected.confidence.GetValue(), confidence);
    EXPECT_EQ(Confidence(), expected.confidence.GetValue());
    EXPECT_FLOAT_EQ(Weight(PettingState::kRubReactionAnimation), 0.0f);

    // The ending runs by itself into a new cycle, and the pet sits again
    // rather than staying in the pose the rub left it in.
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetMode() == PettingState::kStroking; }, 120));
    EXPECT_EQ(state->GetBlend(), 0.0f);
    EXPECT_EQ(state->GetAnimationA(), PettingState::kSitAnimation);
    EXPECT_FLOAT_EQ(Weight(PettingState::kSitAnimation), 1.0f);
    EXPECT_FLOAT_EQ(Weight(PettingState::kRubIdleAnimation), 0.0f);
}

TEST_F(PettingStateTest, StoppingAfterAFairTryEndsTheBigRubWithoutReward)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(ReachBigRub(state)) << m_harness.Log();
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetStrokeTime() > state->bigRubMinStrokeTime; }, 200));
    ASSERT_LT(state->GetBlend(), 1.0f);
    const int confidence = Confidence();
    // The pose sinks back first, at 68/4096 a frame; the end comes when it
    // is gone, at once.
    const float blend = state->GetBlend();
    const int frames = FramesUntil(state, false, [&] { return state->GetMode() != PettingState::kBigRub; }, 200);
    EXPECT_NEAR(frames, std::ceil(blend * 4096.0f / 68.0f), 1.0f);
    EXPECT_EQ(state->GetMode(), PettingState::kBigRubEnding);
    EXPECT_EQ(state->GetAnimationA(), PettingState::kRubPoseAnimation);
    EXPECT_EQ(state->GetAnimationB(), PettingState::kSitAnimation);
    EXPECT_LE(Confidence(), confidence);
    // The pet then turns from the rub's pose back to sitting at the
    // animation speed, as after a rewarded rub, rather than in one frame.
    EXPECT_EQ(state->GetBlend(), 0.0f);
    EXPECT_EQ(FramesUntil(state, false, [&] { return state->GetMode() == PettingState::kStroking; }, 200),
              FramesAtRate(68));
}

TEST_F(PettingStateTest, WaitingWithoutRubbingEndsTheBigRubAfterTheIdleTime)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(ReachBigRub(state)) << m_harness.Log();
    m_harness.SetStylus(40, 700, false);
    // 90 frames at 30 a second; it gives up in the frame after them.
    m_harness.Steps(90);
    EXPECT_EQ(state->GetMode(), PettingState::kBigRub);
    EXPECT_EQ(state->GetIdleTime(), 90.0f);
    m_harness.Step();
    EXPECT_EQ(state->GetMode(), PettingState::kBigRubEnding);
    EXPECT_EQ(state->GetAnimationA(), PettingState::kRubPoseAnimation);

    // The next big rub waits its own idle time: the wait given up on
    // before does not carry over.
    ASSERT_TRUE(WaitUntil([&] { return state->GetMode() == PettingState::kStroking; }, 120));
    ASSERT_TRUE(ReachBigRub(state)) << m_harness.Log();
    EXPECT_EQ(state->GetIdleTime(), 0.0f);
    m_harness.SetStylus(40, 700, false);
    m_harness.Steps(90);
    EXPECT_EQ(state->GetMode(), PettingState::kBigRub);
    EXPECT_EQ(state->GetIdleTime(), 90.0f);
}

TEST_F(PettingStateTest, RubbingNoLongerThanTheMinimumIsNoFairTry)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(ReachBigRub(state)) << m_harness.Log();
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetStrokeTime() >= state->bigRubMinStrokeTime; }, 200));
    ASSERT_EQ(state->GetStrokeTime(), 60.0f);
    // Stopped now, the pose sinks back and the big rub then waits out its
    // idle time: the frame the pose is gone counts as the first of the 90.
    const float blend = state->GetBlend();
    const int frames = FramesUntil(state, false, [&] { return state->GetMode() != PettingState::kBigRub; }, 400);
    EXPECT_NEAR(frames, std::ceil(blend * 4096.0f / 68.0f) + 90.0f, 1.0f);
    EXPECT_EQ(state->GetMode(), PettingState::kBigRubEnding);
}

TEST_F(PettingStateTest, ACatPursAtTheEndOfTheStrokesAndAtEachHotSpotButTheLast)
{
    PettingState* state = StartAs(5, BondForLevel(2));
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_FALSE(GameData::Instance()->IsDog());
    ASSERT_EQ(state->GetBondLevel(), 2);
    SoundVoice* purr = state->GetContentmentVoice();
    ASSERT_NE(purr, nullptr);
    EXPECT_EQ(purr->GetId(), PettingState::kCatContentSound);

    ASSERT_TRUE(RubUntil(state, [&] { return state->GetMode() != PettingState::kStroking; }, 400));
    EXPECT_TRUE(purr->IsPlaying());
    ASSERT_TRUE(WaitUntil([&] { return state->GetMode() == PettingState::kTickling; }, 300));
    purr->Stop();
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetHotSpotIndex() == 1; }, 600));
    EXPECT_TRUE(purr->IsPlaying());
    purr->Stop();
    ASSERT_TRUE(RubUntil(state, [&] { return state->GetMode() != PettingState::kTickling; }, 600));
    EXPECT_FALSE(purr->IsPlaying());
}

TEST_F(PettingStateTest, TheBackButtonLeavesForTheHouse)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetInfoBox()->Send("BackClicked");
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

TEST_F(PettingStateTest, TheEndOfTheDayBoxStopsThePetting)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    GameData::Instance()->SetTime(17, 59);
    ASSERT_TRUE(RubUntil(state, [&] { return GameData::Instance()->GetTime() >= 18 * 60; }, 200));
    m_harness.Steps(5);
    const float frozen = state->GetBlend();
    EXPECT_GT(frozen, 0.0f);
    for (int i = 0; i < 20; ++i)
        RubStep(state);
    EXPECT_EQ(state->GetBlend(), frozen);
}

// ---------------------------------------------------------------------------
// Damaged and missing data, on a root that holds only what the test writes

class PettingDataTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    PettingState* Start()
    {
        if (!m_harness.Start("PettingState"))
            return nullptr;
        return CurrentStateAs<PettingState>();
    }

    ScreenHarness::Options Options() const
    {
        ScreenHarness::Options options = HouseScreenOptions();
        options.root = ScreenHarness::Root::Temporary;
        return options;
    }

    ScreenHarness m_harness{Options()};
};

TEST_F(PettingDataTest, MissingFilesLeaveTheDefaultsAndSayWhy)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_TRUE(m_harness.LogContains("PettingHusky.xml; every zone stays")) << m_harness.Log();
    EXPECT_FLOAT_EQ(state->animSpeed, 0.5f);
    EXPECT_EQ(state->strokingIncrease, 0.0f);
    const PettingZone& zone = state->GetStrokeZone(0, 0);
    EXPECT_EQ(zone.a.x, 0);
    EXPECT_EQ(zone.a.y, 0);
    EXPECT_EQ(zone.a.r, 10);
    EXPECT_EQ(state->GetBigRubZone().b.r, 10);
    // The screen keeps running; nothing moves.
    for (int i = 0; i < 20; ++i)
    {
        m_harness.SetStylus(i % 2 == 0 ? 4 : 16, 4, true);
        m_harness.Step();
    }
    EXPECT_EQ(state->GetMode(), PettingState::kStroking);
    EXPECT_EQ(state->GetBlend(), 0.0f);
}

TEST_F(PettingDataTest, ConstantsWithoutRatesKeepThePetStill)
{
    m_harness.WriteProjectFile("Petting/Petting.xml", "<Petting><Constants bigRubMaxStrokeTime=\"300\"/></Petting>");
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // A missing attribute reads 0, animSpeed too.
    EXPECT_EQ(state->animSpeed, 0.0f);
    EXPECT_EQ(state->strokingIncrease, 0.0f);
    EXPECT_EQ(state->bigRubMaxStrokeTime, 300.0f);
    EXPECT_TRUE(m_harness.LogContains("\nStroke: 0 300"));
}

TEST_F(PettingDataTest, ZoneFilesArePlacedOnTheScreenAndGapsAreReported)
{
    // Left is whole; Right has one stroke zone with one circle and no hot
    // spots; an unknown side is skipped, so is Left given again; Center is
    // missing and the big rub is empty.
    m_harness.WriteProjectFile(
        "Petting/PettingHusky.xml",
        "<Petting>\n"
        "  <Dir name=\"Left\">\n"
        "    <StrokeZones>\n"
        "      <Z time=\"5\"><C x=\"128\" y=\"96\" r=\"10\"/><C x=\"100\" y=\"120\" r=\"12\"/></Z>\n"
        "      <Z time=\"6\"><C x=\"0\" y=\"0\" r=\"1\"/><C x=\"256\" y=\"192\" r=\"2\"/></Z>\n"
        "      <Z time=\"7\"><C x=\"130\" y=\"90\" r=\"3\"/><C x=\"131\" y=\"91\" r=\"4\"/></Z>\n"
        "    </StrokeZones>\n"
        "    <HotSpots>\n"
        "      <S time=\"21\"><C x=\"120\" y=\"80\" r=\"6\"/><C x=\"122\" y=\"78\" r=\"7\"/></S>\n"
        "      <S time=\"22\"><C/><C/></S><S time=\"23\"><C/><C/></S><S time=\"24\"><C/><C/></S>\n"
        "      <S time=\"25\"><C/><C/></S><S time=\"26\"><C/><C/></S><S time=\"27\"><C/><C/></S>\n"
        "      <S time=\"28\"><C/><C/></S><S time=\"29\"><C x=\"-99999999\" y=\"99999999\" r=\"99999999\"/><C/></S>\n"
        "    </HotSpots>\n"
        "  </Dir>\n"
        "  <Dir name=\"Right\"><StrokeZones><Z><C x=\"140\" y=\"100\" r=\"9\"/></Z></StrokeZones></Dir>\n"
        "  <Dir name=\"Up\"><StrokeZones><Z time=\"1\"><C/><C/></Z></StrokeZones></Dir>\n"
        "  <Dir name=\"Left\"><StrokeZones><Z time=\"99\"><C x=\"0\" y=\"0\" r=\"50\"/><C/></Z></StrokeZones></Dir>\n"
        "  <BigRub/>\n"
        "</Petting>\n");
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();

    const PettingZone& first = state->GetStrokeZone(PettingState::kLeft, 0);
    EXPECT_EQ(first.time, 5.0f);
    EXPECT_EQ(first.a.x, 512);
    EXPECT_EQ(first.a.y, 384);
    EXPECT_EQ(first.a.r, 40);
    EXPECT_EQ(first.b.x, 512 + 3 * (100 - 128));
    EXPECT_EQ(first.b.y, 384 + 3 * (120 - 96));
    EXPECT_EQ(first.b.r, 48);
    const PettingZone& corners = state->GetStrokeZone(PettingState::kLeft, 1);
    EXPECT_EQ(corners.a.x, 512 - 3 * 128);
    EXPECT_EQ(corners.a.y, 384 - 3 * 96);
    EXPECT_EQ(corners.b.x, 512 + 3 * 128);
    EXPECT_EQ(corners.b.y, 384 + 3 * 96);
    const PettingZone& spot = state->GetHotSpot(PettingState::kLeft, 0);
    EXPECT_EQ(spot.time, 21.0f);
    EXPECT_EQ(spot.b.x, 512 + 3 * (122 - 128));
    EXPECT_EQ(spot.b.r, 28);
    EXPECT_EQ(state->GetHotSpot(PettingState::kLeft, 8).time, 29.0f);
    // Absurd numbers are held to a bound far off the screen, not overflowed.
    EXPECT_LT(state->GetHotSpot(PettingState::kLeft, 8).a.x, -100000);
    EXPECT_GT(state->GetHotSpot(PettingState::kLeft, 8).a.r, 100000);

    // The right side's one circle is read; what it lacks keeps the default.
    const PettingZone& right = state->GetStrokeZone(PettingState::kRight, 0);
    EXPECT_EQ(right.a.x, 512 + 3 * 12);
    EXPECT_EQ(right.a.r, 36);
    EXPECT_EQ(right.time, 0.0f);
    EXPECT_EQ(right.b.x, 0);
    EXPECT_EQ(right.b.r, 10);
    EXPECT_EQ(state->GetHotSpot(PettingState::kRight, 0).a.r, 10);
    EXPECT_EQ(state->GetStrokeZone(PettingState::kCentre, 0).a.r, 10);
    EXPECT_EQ(state->GetBigRubZone().a.r, 10);

    EXPECT_TRUE(m_harness.LogContains("unknown side \"Up\"")) << m_harness.Log();
    // Right: a time and a circle, two stroke zones (3 each) and nine hot
    // spots; Center: twelve zones; the big rub: one zone.
    EXPECT_TRUE(m_harness.LogContains("PettingHusky.xml lacks 74 zone entries")) << m_harness.Log();
}

// A whole zone file: each side with its three stroke zones and nine hot
// spots, and the big rub, every zone with its time and both circles.
std::string WholeZoneFile()
{
    std::string xml = "<Petting>\n";
    for (const char* side : {"Left", "Right", "Center"})
    {
        xml += std::string("  <Dir name=\"") + side + "\"><StrokeZones>";
        for (int i = 0; i < PettingState::kStrokeZoneCount; ++i)
            xml += "<Z time=\"4\"><C/><C/></Z>";
        xml += "</StrokeZones><HotSpots>";
        for (int i = 0; i < PettingState::kHotSpotCount; ++i)
            xml += "<S time=\"9\"><C/><C/></S>";
        xml += "</HotSpots></Dir>\n";
    }
    return xml + "  <BigRub><R time=\"2\"><C/><C/></R></BigRub>\n</Petting>\n";
}

struct ZoneGapCase
{
    const char* what;
    const char* from; // replaced once in the whole file; "" leaves it whole
    const char* to;
    int missing; // what the report counts; 0: no report
};

TEST_F(PettingDataTest, EachEntryAZoneFileLacksIsCountedOnce)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const ZoneGapCase cases[] = {
        {"the whole file", "", "", 0},
        {"a hot spot without its time", "<S time=\"9\">", "<S>", 1},
        {"a stroke zone with one circle", "<C/><C/></Z>", "<C/></Z>", 1},
        {"a stroke zone without circles", "<C/><C/></Z>", "</Z>", 2},
        {"a list one hot spot short", "<S time=\"9\"><C/><C/></S>", "", 3},
        {"an empty big rub", "<R time=\"2\"><C/><C/></R>", "", 3},
        {"a side without its group", "<Dir name=\"Right\">", "<Dir name=\"Center\">", 36},
        {"the first side without its group", "<Dir name=\"Left\">", "<Dir name=\"Right\">", 36},
        {"a side given twice", "</Petting>", "<Dir name=\"Left\"><StrokeZones/></Dir></Petting>", 0},
    };
    for (const ZoneGapCase& c : cases)
    {
        std::string xml = WholeZoneFile();
        if (*c.from != '\0')
        {
            const size_t at = xml.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.what;
            xml.replace(at, std::string(c.from).size(), c.to);
        }
        m_harness.WriteProjectFile("Petting/PettingHusky.xml", xml);
        const size_t logged = m_harness.Log().size();
        const int errors = m_harness.Errors();
        state->LoadZones(0);
        const std::string said = m_harness.Log().substr(logged);
        if (c.missing == 0)
        {
            EXPECT_EQ(m_harness.Errors(), errors) << c.what << "\n" << said;
            continue;
        }
        EXPECT_EQ(m_harness.Errors(), errors + 1) << c.what << "\n" << said;
        EXPECT_NE(said.find("PettingHusky.xml lacks " + std::to_string(c.missing) + " zone entries"), std::string::npos)
            << c.what << "\n" << said;
    }
}

TEST_F(PettingDataTest, AnUnknownBreedHasNoZonesAndSaysSo)
{
    PettingState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->LoadZones(8);
    state->LoadZones(-1);
    EXPECT_TRUE(m_harness.LogContains("breed 8 has no zone file")) << m_harness.Log();
    EXPECT_TRUE(m_harness.LogContains("breed -1 has no zone file"));
    EXPECT_EQ(state->GetStrokeZone(0, 0).a.r, 10);
}
}
