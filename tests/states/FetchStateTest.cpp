#include "states/FetchState.h"
#include "tests/states/FrontEndHarness.h"
#include "tests/states/StateTestSupport.h"

#include "core/Random.h"
#include "framework/Animation.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/NDSMessageServer.h"
#include "framework/gui/ParallaxLayer.h"
#include "framework/gui/Sprite.h"
#include "states/MainMenuState.h"
#include "states/base/InfoBox.h"
#include "states/base/NDSHud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Named, not anonymous: the test files of this folder compile together.
namespace fetchtest
{
constexpr float kBigStep = 0.1f;

// Every value of the pet, to set it back after a reference run of a rule.
struct PetValues
{
    std::vector<int> values;

    static PetValues Take()
    {
        PetBehaviour* pet = PetBehaviour::Instance();
        PetValues taken;
        for (int type = 0; type < kPropertyAbility; ++type)
            taken.values.push_back(pet->GetProperty(type)->GetValue());
        for (const PetProperty& ability : pet->abilities)
            taken.values.push_back(ability.GetValue());
        return taken;
    }

    void Restore() const
    {
        PetBehaviour* pet = PetBehaviour::Instance();
        size_t next = 0;
        for (int type = 0; type < kPropertyAbility; ++type)
            pet->GetProperty(type)->SetValue(values[next++]);
        for (PetProperty& ability : pet->abilities)
            ability.SetValue(values[next++]);
    }
};

int FetchAbility()
{
    return PetBehaviour::Instance()->abilities[kAbilityFetch].GetValue();
}

// What the pet's rules make of one reported fetch from the present values;
// the values stay as they were.
int FetchAbilityAfter(bool autoReturn, bool catchInAir, bool item)
{
    const PetValues before = PetValues::Take();
    PetBehaviour::Instance()->FetchDone(true, autoReturn, catchInAir, item);
    const int after = FetchAbility();
    before.Restore();
    return after;
}

// A seed whose next roll of the catch rule comes out high (the rule's roll
// never passes 32767), so a throw of moderate length is caught in the air;
// 0 when none is found.
unsigned int HighRollSeed()
{
    for (unsigned int seed = 1; seed < 100000; ++seed)
    {
        RandomSeed(seed);
        if (RandomInt(50000) > 30000)
            return seed;
    }
    return 0;
}

class FetchStateTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    FetchState* Start()
    {
        if (!m_harness.Start("FetchState"))
            return nullptr;
        MakeHealthyPet();
        ParkStylus();
        m_harness.Step();
        return CurrentStateAs<FetchState>();
    }

    // Leaves and comes back: the ball is chosen and the dog placed anew.
    FetchState* Reenter()
    {
        SwitchManager::Instance()->RequestSwitch("FetchState", GameLoop::kRequestScreen, 0);
        if (!m_harness.RunUntil([&] { return m_harness.PendingState().empty(); }, 60, kBigStep))
            return nullptr;
        return CurrentStateAs<FetchState>();
    }

    void ParkStylus() { m_harness.SetStylus(900, 120, false); }

    static Sprite::Point Grab(const FetchState& state)
    {
        int grab[2];
        state.GetGrabPoint(grab);
        return {grab[0], grab[1]};
    }

    // The stylus down on the ball and dragged by (dx, dy) from the grab point.
    bool Aim(FetchState* state, int dx, int dy, float seconds = ScreenHarness::kStep)
    {
        const Sprite::Point grab = Grab(*state);
        m_harness.SetStylus(grab.x, grab.y, true);
        m_harness.Step();
        if (state->GetPhase() != FetchState::kAiming)
            return false;
        m_harness.SetStylus(grab.x + dx, grab.y + dy, true);
        m_harness.Step(seconds);
        return true;
    }

    bool Throw(FetchState* state, int dx, int dy)
    {
        if (!Aim(state, dx, dy))
            return false;
        const Sprite::Point grab = Grab(*state);
        m_harness.SetStylus(grab.x + dx, grab.y + dy, false);
        m_harness.Step();
        ParkStylus();
        return state->GetPhase() == FetchState::kFlying;
    }

    bool RunToPhase(FetchState* state, int phase, int maxSteps = 400, float seconds = kBigStep)
    {
        return m_harness.RunUntil([&] { return state->GetPhase() == phase; }, maxSteps, seconds);
    }

    // A pet that neither brings the ball back by itself nor catches well.
    static void MakeUntrainedPet()
    {
        PetBehaviour* pet = PetBehaviour::Instance();
        pet->abilities[kAbilityFetch].SetValue(0);
        pet->GetProperty(kPropertyBond)->SetValue(10000);
    }

    // Brings the ball back by itself and catches well, yet still has room to
    // learn, so each reported fetch shows in the ability.
    static void MakeTrainedPet()
    {
        PetBehaviour* pet = PetBehaviour::Instance();
        pet->abilities[kAbilityFetch].SetValue(40000);
        pet->GetProperty(kPropertyBond)->SetValue(65536);
        pet->GetProperty(kPropertyConfidence)->SetValue(65536);
    }

    static void SetBalls(int baseBalls, int soccerBalls)
    {
        GameData::Instance()->SetItemCount(FetchState::kBaseBall, baseBalls);
        GameData::Instance()->SetItemCount(FetchState::kSoccerBall, soccerBalls);
    }

    // The stylus held on the command gauge for the steps, then let go.
    void ChargeGauge(FetchState* state, int steps)
    {
        const Sprite::Point gauge = SpriteCentre(state->GetCommandHud()->GetGauge().GetSprite());
        m_harness.SetStylus(gauge.x, gauge.y, true);
        m_harness.Steps(steps);
        m_harness.SetStylus(gauge.x, gauge.y, false);
        m_harness.Step();
        ParkStylus();
    }

    ScreenHarness m_harness{HouseScreenOptions()};
};

TEST_F(FetchStateTest, StartsReadyInTheGardenAndAPressOnTheBallBeginsTheAim)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();

    // The shared garden: every layer of the layer file has its picture.
    ASSERT_EQ(state->GetView().GetLayerCount(), 5);
    for (int i = 0; i < state->GetView().GetLayerCount(); ++i)
        EXPECT_NE(state->GetView().GetLayer(i).GetTexture(), nullptr) << "layer " << i;
    EXPECT_EQ(state->GetView().GetLayer(4).depth, 6);

    EXPECT_EQ(state->GetPhase(), FetchState::kReady);
    EXPECT_STREQ(state->GetBackState(), "MainMenuState");
    EXPECT_EQ(state->GetCourseLength(), FetchState::kStartScrollLimit);
    EXPECT_EQ(state->GetPetAnchor(), FetchState::kStartX);
    EXPECT_FLOAT_EQ(state->GetAnimationSpeed(), 0.5f);
    EXPECT_NE(state->GetImage(FetchState::kBallImageName), nullptr);

    const ImageSprite* ball = state->GetBallSprite();
    EXPECT_EQ(ball->currentFrame, FetchState::kPlainBall);
    EXPECT_NEAR(ball->x, FetchState::kStartX - 16, 1);
    EXPECT_NEAR(ball->y, FetchState::kBallStartY - 16, 1);
    EXPECT_EQ(ball->depth, FetchState::kBallDepth);
    EXPECT_FLOAT_EQ(state->GetArrowSprite()->scaleX, 1.0f / 4096.0f);
    EXPECT_EQ(state->GetArrowSprite()->x, FetchState::kStartX);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kNone);
    EXPECT_FALSE(state->GetCommandHud()->chargeSoundEnabled);

    const Pet* pet = Pet::Instance();
    const Vector3 start = ParallaxState::ScreenToWorld(FetchState::kStartX, FetchState::kGroundY, true);
    EXPECT_NEAR(pet->GetPosition().x, start.x, 0.01f);
    EXPECT_NEAR(pet->GetPosition().y, start.y, 0.01f);
    EXPECT_EQ(pet->GetCurrentAnimation(), ParallaxState::kStandAnimation);
    // The dog has the side view's size and stride.
    EXPECT_FLOAT_EQ(pet->GetScale().x, ParallaxView::kPetScale);
    EXPECT_FLOAT_EQ(pet->GetMotionScale().x, ParallaxView::kPetScale);

    // Only a press near the ball picks it up.
    const Sprite::Point grab = Grab(*state);
    // The reach is 32 either way, the far edges outside.
    struct Press
    {
        int dx;
        int dy;
        bool hits;
    };
    for (const Press& press : {Press{0, 0, true}, Press{-32, -32, true}, Press{31, 31, true}, Press{32, 0, false},
                               Press{0, 32, false}, Press{-33, 0, false}, Press{0, -33, false}})
        EXPECT_EQ(state->HitsBall(grab.x + press.dx, grab.y + press.dy), press.hits) << press.dx << "," << press.dy;

    // Touching beside the ball does nothing.
    m_harness.SetStylus(grab.x + 200, grab.y, true);
    m_harness.Steps(2);
    EXPECT_EQ(state->GetPhase(), FetchState::kReady);
    ParkStylus();
    m_harness.Step();

    // The ball itself: aiming begins with the ball's sound and the charging sound.
    m_harness.SetStylus(grab.x - 16, grab.y - 16, true);
    m_harness.Step();
    EXPECT_EQ(state->GetPhase(), FetchState::kAiming);
    EXPECT_TRUE(NDSSoundEngine::Instance()->GetSound(FetchState::kBallSound)->IsPlaying());
    ASSERT_NE(state->GetThrowSound(), nullptr);
    EXPECT_TRUE(state->GetThrowSound()->IsPlaying());
    EXPECT_GE(state->GetPower(), FetchState::kStartPower);
}

TEST_F(FetchStateTest, TheDragSetsAngleAndPower)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const Sprite::Point grab = Grab(*state);
    m_harness.SetStylus(grab.x, grab.y, true);
    m_harness.Step();
    ASSERT_EQ(state->GetPhase(), FetchState::kAiming);
    EXPECT_FLOAT_EQ(state->GetPower(), FetchState::kStartPower);

    // One drag moved about: the angle follows the stylus; the power takes a
    // quarter of the drag's length but never rises slower than 30 times the
    // charge step a second.
    struct Drag
    {
        int dx;
        int dy;
        float angle;
        int quarterLength;
    };
    const std::vector<Drag> drags = {
        {0, -100, -45.0f, 0},                                     // straight up
        {-80, -40, -45.0f, 0},                                    // backwards
        {40, 0, 0.0f, 10},                                        // a short drag keeps the rise
        {200, 60, 0.0f, 50},                                      // downwards counts as level
        {200, 0, 0.0f, 50},                                       // level
        {300, -100, std::atan2(-100.0f, 300.0f) * 57.29578f, 79}, // upward
        {200, -400, -45.0f, 70},                                  // steeper than 45 degrees
    };
    float power = state->GetPower();
    for (const Drag& drag : drags)
    {
        const float rise = ScreenHarness::kStep * state->GetChargeStep() * 30.0f;
        m_harness.SetStylus(grab.x + drag.dx, grab.y + drag.dy, true);
        m_harness.Step();
        ASSERT_EQ(state->GetPhase(), FetchState::kAiming) << drag.dx << "," << drag.dy;
        EXPECT_NEAR(state->GetAngle(), drag.angle, 0.01f) << drag.dx << "," << drag.dy;
        EXPECT_NEAR(state->GetPower(), std::max(static_cast<float>(drag.quarterLength), power + rise), 0.01f)
            << drag.dx << "," << drag.dy;
        power = state->GetPower();
        EXPECT_FLOAT_EQ(state->GetArrowSprite()->angle, state->GetAngle());
        EXPECT_FLOAT_EQ(state->GetArrowSprite()->scaleX, state->GetPower() * 4.0f / 256.0f);
        EXPECT_EQ(state->GetCommandHud()->GetGauge().value, static_cast<int>(state->GetPower()));
    }
    EXPECT_NEAR(power, 79.0f + 2.0f, 1.0f);

    // Far enough for the top: the ball flies at once, the charging sound stops.
    m_harness.SetStylus(grab.x + 600, grab.y, true);
    m_harness.Step();
    EXPECT_EQ(state->GetPhase(), FetchState::kFlying);
    EXPECT_FLOAT_EQ(state->GetPower(), FetchState::kMaxPower);
    EXPECT_FALSE(state->GetThrowSound()->IsPlaying());
}

TEST_F(FetchStateTest, HoldingStillChargesFasterAndFasterUntilTheBallFlies)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(Aim(state, 0, 0, kBigStep));
    float power = state->GetPower();
    float chargeStep = state->GetChargeStep();
    EXPECT_NEAR(chargeStep, 1.0f + kBigStep * 2.1f, 1e-4f);
    int frames = 0;
    while (state->GetPhase() == FetchState::kAiming && frames < 100)
    {
        m_harness.Step(kBigStep);
        ++frames;
        EXPECT_NEAR(state->GetPower(), power + kBigStep * chargeStep * 30.0f, 1e-3f);
        EXPECT_NEAR(state->GetChargeStep(), chargeStep + kBigStep * 2.1f, 1e-4f);
        power = state->GetPower();
        chargeStep = state->GetChargeStep();
    }
    // The stylus is still down: the power alone threw the ball, held still at 45 degrees.
    EXPECT_EQ(state->GetPhase(), FetchState::kFlying);
    EXPECT_GE(state->GetPower(), FetchState::kMaxPower);
    EXPECT_LT(state->GetPower(), FetchState::kMaxPower + kBigStep * chargeStep * 30.0f);
    EXPECT_FLOAT_EQ(state->GetAngle(), -45.0f);
    EXPECT_GT(state->GetBallVelocity().y, 0.0f);
}

TEST_F(FetchStateTest, PowerRuleKeepsTheRiseAndTheTop)
{
    struct Case
    {
        float power;
        int dragLength;
        float chargeStep;
        float seconds;
        float expected;
    };
    for (const Case& c : {Case{25.0f, 0, 1.0f, 0.1f, 28.0f}, Case{25.0f, 200, 1.0f, 0.1f, 50.0f},
                          Case{25.0f, 203, 1.0f, 0.1f, 50.0f}, Case{100.0f, 1000, 1.0f, 0.1f, 127.0f},
                          Case{126.0f, 0, 2.0f, 0.1f, 132.0f}, Case{60.0f, 100, 1.0f, 0.1f, 63.0f}})
        EXPECT_NEAR(FetchState::PowerStep(c.power, c.dragLength, c.chargeStep, c.seconds), c.expected, 1e-4f)
            << c.power << " " << c.dragLength;
}

TEST_F(FetchStateTest, AThrowSetsTheFlightAndThePetsDecisions)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    MakeTrainedPet();
    ASSERT_TRUE(Throw(state, 300, -300)) << m_harness.Log();
    const float power = state->GetPower();
    EXPECT_FLOAT_EQ(state->GetGravity(), 61.44f / (power * 0.1f));
    const Vector3 velocity = ParallaxState::ScreenToWorld(600, -600, false);
    EXPECT_NEAR(state->GetBallVelocity().x, velocity.x, 1e-4f);
    EXPECT_EQ(state->GetCourseLength(), FetchState::kThrowScrollLimit);
    EXPECT_TRUE(state->IsThrown());
    // A trained dog brings the ball back by itself.
    EXPECT_TRUE(state->IsAutoReturn());
    EXPECT_EQ(state->GetCommandHud()->GetFadeState(), NDSHud::kFadingOut);
    EXPECT_EQ(state->GetCommandHud()->GetGauge().value, 0);
    EXPECT_GT(state->GetLandingDistance(), 1400);
    EXPECT_TRUE(m_harness.LogContains("\nDistance: " + std::to_string(state->GetLandingDistance())));
    EXPECT_TRUE(m_harness.LogContains("\nAngle: " + std::to_string(static_cast<int>(state->GetAngle()))));

    // The ball flies at 600 units a second across the screen; the dog waits
    // until it is past 640, then runs.
    const float startX = state->GetBallPosition().x;
    m_harness.Step(kBigStep);
    EXPECT_NEAR((state->GetBallPosition().x - startX) / ParallaxView::PlaneScale(), 60.0f, 0.5f);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), ParallaxState::kStandAnimation);
    ASSERT_TRUE(RunToPhase(state, FetchState::kRunning, 20));
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FetchState::kRunAnimation);
    // The HUD has faded while the ball flew.
    EXPECT_EQ(state->GetCommandHud()->GetFadeState(), NDSHud::kHidden);

    // The view follows the running dog and the dog is drawn shifted by it.
    m_harness.Steps(5, kBigStep);
    const float scroll = state->GetView().GetScrollPos();
    EXPECT_GT(scroll, 0.0f);
    EXPECT_NEAR(state->GetCameraOffset().x, -ParallaxView::ScreenToWorld(static_cast<int>(scroll), 0, false).x, 1e-4f);
}

TEST_F(FetchStateTest, AnUntrainedDogPicksTheBallUpAndWaitsForCome)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    MakeUntrainedPet();
    SetBalls(1, 1);
    state = Reenter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Left before a throw: nothing lost.
    EXPECT_EQ(GameData::Instance()->GetItemCount(FetchState::kBaseBall), 1);
    EXPECT_EQ(GameData::Instance()->GetItemCount(FetchState::kSoccerBall), 1);
    // Both owned: the baseball is thrown.
    EXPECT_EQ(state->GetBallFrame(), FetchState::kBaseBallFrame);

    // A level throw comes down short of the catching distance.
    ASSERT_TRUE(Throw(state, 200, 0)) << m_harness.Log();
    EXPECT_FALSE(state->IsAutoReturn());
    EXPECT_FALSE(state->IsCatchInAir());
    const int expected = FetchAbilityAfter(false, false, true);
    ASSERT_TRUE(RunToPhase(state, FetchState::kOnGround, 100));
    ASSERT_TRUE(RunToPhase(state, FetchState::kCatching, 100));
    // The ball bounced before the dog reached it.
    EXPECT_GT(state->GetBounces(), 0);
    EXPECT_TRUE(state->IsBallHeld());
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FetchState::kStopAnimation);
    // The pick-up is heard: the ball's sound starts afresh.
    const SoundVoice* ballSound = NDSSoundEngine::Instance()->GetSound(FetchState::kBallSound);
    EXPECT_TRUE(ballSound->IsPlaying());
    EXPECT_EQ(PlayCursor(ballSound), 0u);
    // Reported once, as a fetch with a bought ball.
    EXPECT_EQ(FetchAbility(), expected);

    ASSERT_TRUE(RunToPhase(state, FetchState::kWaitingForCome, 100));
    EXPECT_EQ(FetchAbility(), expected);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), ParallaxState::kStandAnimation);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kCome);
    EXPECT_TRUE(state->GetCommandHud()->chargeSoundEnabled);
    EXPECT_FLOAT_EQ(state->GetPower(), 0.0f);
    // The ball sits in the dog's mouth, behind the dog.
    m_harness.Step();
    const ImageSprite* ball = state->GetBallSprite();
    EXPECT_EQ(ball->depth, FetchState::kHeldDepth);
    int mouth[2];
    const Vector3& held = state->GetBallPosition();
    ParallaxState::WorldToScreen(mouth, held.x, held.y, held.z);
    EXPECT_EQ(ball->x, mouth[0] - 16);
    EXPECT_EQ(ball->y, mouth[1] - 16);
    // The dog is shown at its side-view size, so its mouth is on the screen.
    EXPECT_GE(mouth[0], 0);
    EXPECT_LT(mouth[0], 1024);
    EXPECT_GT(mouth[1], 0);
    EXPECT_LT(mouth[1], FetchState::kGroundY);

    // The gauge names the command it waits for.
    EXPECT_TRUE(m_harness.TextDrawn(NDSHud::GetCommandText(NDSHud::kCome)));

    // A short charge fails: the dog keeps waiting with the ball.
    ChargeGauge(state, 3);
    m_harness.Steps(3);
    EXPECT_EQ(state->GetPhase(), FetchState::kWaitingForCome);
    EXPECT_TRUE(state->IsBallHeld());
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kCome);

    // A full charge calls it back; it runs home, drops the ball and the next
    // throw is ready.
    ChargeGauge(state, 40);
    EXPECT_EQ(state->GetPhase(), FetchState::kReturning);
    EXPECT_FLOAT_EQ(state->GetAnimationSpeed(), 0.65f);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FetchState::kRunAnimation);
    ASSERT_TRUE(RunToPhase(state, FetchState::kDropping, 200));
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FetchState::kStopAnimation);
    int petScreen[2];
    const Vector3& at = Pet::Instance()->GetPosition();
    ParallaxState::WorldToScreen(petScreen, at.x, at.y, 0.0f);
    EXPECT_LE(petScreen[0], FetchState::kReturnX);
    ASSERT_TRUE(RunToPhase(state, FetchState::kReady, 100));
    EXPECT_FALSE(state->IsBallHeld());
    EXPECT_FALSE(state->IsThrown());
    EXPECT_EQ(state->GetPetAnchor(), FetchState::kStartX);
    EXPECT_EQ(state->GetBallFrame(), FetchState::kBaseBallFrame);
    EXPECT_EQ(GameData::Instance()->GetItemCount(FetchState::kBaseBall), 1);
    // The next throw starts with an empty gauge and no command named on it,
    // and its ball bounces afresh.
    EXPECT_EQ(state->GetBounces(), 0);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kNone);
    EXPECT_EQ(state->GetCommandHud()->GetGauge().value, 0);
    m_harness.Step();
    EXPECT_FALSE(m_harness.TextDrawn(NDSHud::GetCommandText(NDSHud::kCome)));
}

TEST_F(FetchStateTest, ATrainedDogCatchesInTheAirAndComesBackByItself)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const Sprite::Point ball = {state->GetBallSprite()->x, state->GetBallSprite()->y};
    const Sprite::Point arrow = {state->GetArrowSprite()->x, state->GetArrowSprite()->y};
    MakeTrainedPet();
    // About 120 units up and forward: a weak throw that lands some 1400 units away.
    ASSERT_TRUE(Aim(state, 85, -85));
    const Sprite::Point grab = Grab(*state);
    const unsigned int seed = HighRollSeed();
    ASSERT_NE(seed, 0u);
    RandomSeed(seed);
    m_harness.SetStylus(grab.x + 85, grab.y - 85, false);
    m_harness.Step();
    ParkStylus();
    ASSERT_EQ(state->GetPhase(), FetchState::kFlying);
    ASSERT_TRUE(state->IsCatchInAir()) << state->GetLandingDistance();
    EXPECT_TRUE(state->IsAutoReturn());

    ASSERT_TRUE(RunToPhase(state, FetchState::kRunning, 40));
    EXPECT_FLOAT_EQ(state->GetAnimationSpeed(), 0.65f);
    const int expected = FetchAbilityAfter(true, true, false);
    ASSERT_TRUE(RunToPhase(state, FetchState::kCatching, 100));
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FetchState::kLeapAnimation);
    EXPECT_FALSE(state->IsBallHeld());
    const float heading = Pet::Instance()->GetHeading();

    // Until the jaws close the ball flies on into the leap.
    const Vector3 flying = state->GetBallPosition();
    const Vector3 velocity = state->GetBallVelocity();
    m_harness.Step();
    ASSERT_FALSE(state->IsCaught());
    EXPECT_NEAR(state->GetBallPosition().x, flying.x + ScreenHarness::kStep * velocity.x, 1e-3f);
    EXPECT_NEAR(state->GetBallPosition().y, flying.y + ScreenHarness::kStep * velocity.y, 1e-3f);

    // The jaws close 8 frames into the leap, with the ball's sound.
    const Animation* leap = AnimationManager::Instance()->GetPetAnimation(FetchState::kLeapAnimation);
    const SoundVoice* ballSound = NDSSoundEngine::Instance()->GetSound(FetchState::kBallSound);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->IsCaught(); }, 60));
    EXPECT_GE(leap->GetTime(), 0.5333f);
    // The check comes before the frame's own step of the leap.
    EXPECT_LT(leap->GetTime(), 0.5333f + 2.0f * (2.0f * 0.65f * ScreenHarness::kStep) + 1e-4f);
    EXPECT_TRUE(ballSound->IsPlaying());
    EXPECT_EQ(PlayCursor(ballSound), 0u);
    EXPECT_TRUE(state->IsBallHeld());
    EXPECT_EQ(FetchAbility(), expected);
    EXPECT_GT(state->GetPetAnchor(), FetchState::kStartX);

    // Back by itself, no command asked for, turned to face home.
    ASSERT_TRUE(RunToPhase(state, FetchState::kReturning, 100));
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kNone);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FetchState::kRunAnimation);
    EXPECT_FLOAT_EQ(Pet::Instance()->GetHeading(), heading + 180.0f);
    // The jaws closed once: the rest of the leap reports nothing more.
    EXPECT_EQ(FetchAbility(), expected);
    ASSERT_TRUE(RunToPhase(state, FetchState::kDropping, 200));
    // It stops at the player's feet at once, not at the end of a stride.
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FetchState::kStopAnimation);
    ASSERT_TRUE(RunToPhase(state, FetchState::kReady, 100));
    EXPECT_EQ(FetchAbility(), expected);

    // The next throw starts as the first did.
    EXPECT_FALSE(state->IsBallHeld());
    EXPECT_FALSE(state->IsThrown());
    EXPECT_FALSE(state->IsCaught());
    EXPECT_FALSE(state->IsAutoReturn());
    EXPECT_FALSE(state->IsCatchInAir());
    EXPECT_EQ(state->GetBounces(), 0);
    EXPECT_FLOAT_EQ(state->GetPower(), 0.0f);
    EXPECT_FLOAT_EQ(state->GetChargeStep(), 1.0f);
    EXPECT_FLOAT_EQ(state->GetAnimationSpeed(), FetchState::kNormalSpeed);
    EXPECT_EQ(state->GetCommandHud()->GetGauge().value, 0);
    EXPECT_FALSE(state->GetCommandHud()->IsHidden());
    EXPECT_EQ(state->GetBallSprite()->x, ball.x);
    EXPECT_EQ(state->GetBallSprite()->y, ball.y);
    EXPECT_EQ(state->GetArrowSprite()->x, arrow.x);
    EXPECT_EQ(state->GetArrowSprite()->y, arrow.y);
}

TEST_F(FetchStateTest, TheFourthBounceIsTheLast)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    MakeUntrainedPet();
    ASSERT_TRUE(Throw(state, 400, 0)) << m_harness.Log();
    // The dog is held back at the start so the ball lies untouched.
    Pet* pet = Pet::Instance();
    const Vector3 start = pet->GetPosition();
    int bounces = 0;
    bool heard = false;
    float aheadSpeed = state->GetBallVelocity().x;
    for (int step = 0; step < 200 && state->GetBounces() <= FetchState::kLastBounce + 1; ++step)
    {
        pet->SetPosition(start.x, start.y, start.z);
        m_harness.Step(0.05f);
        if (state->GetBounces() != bounces)
        {
            bounces = state->GetBounces();
            heard = heard || NDSSoundEngine::Instance()->GetSound(FetchState::kBounceSound)->IsPlaying();
            // Each bounce before the last sends the ball up again, slower ahead.
            if (bounces <= FetchState::kLastBounce)
            {
                EXPECT_GT(state->GetBallVelocity().y, 0.0f) << bounces;
                EXPECT_NEAR(state->GetBallVelocity().x, aheadSpeed * FetchState::kBounceKeepX, 1e-3f) << bounces;
            }
        }
        aheadSpeed = state->GetBallVelocity().x;
        // Stopped dead: only gravity's one step is left in the velocity.
        if (bounces == FetchState::kLastBounce + 1 && state->GetBallVelocity().x == 0.0f)
            break;
    }
    EXPECT_EQ(state->GetPhase(), FetchState::kOnGround);
    EXPECT_TRUE(heard);
    EXPECT_EQ(state->GetBounces(), FetchState::kLastBounce + 1);
    // Dead on the ground line, for good.
    for (int step = 0; step < 10; ++step)
    {
        pet->SetPosition(start.x, start.y, start.z);
        m_harness.Step(0.05f);
    }
    EXPECT_EQ(state->GetBounces(), FetchState::kLastBounce + 1);
    const float ground = ParallaxState::ScreenToWorld(0, FetchState::kGroundY, true).y;
    EXPECT_NEAR(state->GetBallPosition().y, ground, 0.05f);
    EXPECT_NEAR(state->GetBallVelocity().x, 0.0f, 1e-6f);

    // Let go, the dog picks the ball up once within reach of it, still
    // behind it, not after running past. Standing, it does not move itself.
    const float ballX = state->GetBallPosition().x;
    pet->PlayAnimation(ParallaxState::kStandAnimation, true, 0.0f);
    pet->SetPosition(ballX - FetchState::kPickUpReach - 0.5f, start.y, start.z);
    m_harness.Step();
    ASSERT_NEAR(pet->GetPosition().x, ballX - FetchState::kPickUpReach - 0.5f, 1e-3f);
    EXPECT_EQ(state->GetPhase(), FetchState::kOnGround);
    pet->SetPosition(ballX - FetchState::kPickUpReach + 0.5f, start.y, start.z);
    m_harness.Step();
    EXPECT_EQ(state->GetPhase(), FetchState::kCatching);
    EXPECT_TRUE(state->IsBallHeld());
}

TEST_F(FetchStateTest, ATrainedDogBringsBackABallItPickedUpAtTheFastRun)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    MakeTrainedPet();
    // A level throw comes down short of the catching distance.
    ASSERT_TRUE(Throw(state, 200, 0)) << m_harness.Log();
    EXPECT_TRUE(state->IsAutoReturn());
    EXPECT_FALSE(state->IsCatchInAir());
    const int expected = FetchAbilityAfter(true, false, false);
    ASSERT_TRUE(RunToPhase(state, FetchState::kOnGround, 100));
    // The chase is at the normal pace; only the way home is faster.
    EXPECT_FLOAT_EQ(state->GetAnimationSpeed(), FetchState::kNormalSpeed);
    ASSERT_TRUE(RunToPhase(state, FetchState::kCatching, 100));
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FetchState::kStopAnimation);
    EXPECT_EQ(FetchAbility(), expected);

    ASSERT_TRUE(RunToPhase(state, FetchState::kReturning, 100));
    EXPECT_FLOAT_EQ(state->GetAnimationSpeed(), FetchState::kFastSpeed);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FetchState::kRunAnimation);
    EXPECT_EQ(state->GetCommandHud()->GetCommand(), NDSHud::kNone);
    EXPECT_TRUE(state->IsBallHeld());
    ASSERT_TRUE(RunToPhase(state, FetchState::kReady, 300));
    EXPECT_EQ(FetchAbility(), expected);
}

TEST_F(FetchStateTest, OnlyTheGaugesPassWhileTheDogWaitsCallsItBack)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    MakeUntrainedPet();
    NDSHud* hud = state->GetCommandHud();
    // Before a throw the gauge's pass means nothing here.
    EXPECT_FALSE(state->OnMessage(hud, hud->GetMessageId("CommandPassed"), 0));
    EXPECT_EQ(state->GetPhase(), FetchState::kReady);

    ASSERT_TRUE(Throw(state, 200, 0)) << m_harness.Log();
    ASSERT_TRUE(RunToPhase(state, FetchState::kWaitingForCome, 300));
    // Anything else is left to the other listeners and the dog keeps waiting.
    NDSMessageServer stranger;
    struct Message
    {
        NDSMessageServer* sender;
        const char* name;
    };
    for (const Message& message : {Message{&stranger, "CommandPassed"}, Message{hud, "CommandFailed"},
                                   Message{nullptr, "CommandPassed"}})
    {
        const int id = (message.sender != nullptr ? message.sender : hud)->GetMessageId(message.name);
        EXPECT_FALSE(state->OnMessage(message.sender, id, 0)) << message.name;
        EXPECT_EQ(state->GetPhase(), FetchState::kWaitingForCome) << message.name;
    }

    EXPECT_TRUE(state->OnMessage(hud, hud->GetMessageId("CommandPassed"), 0));
    EXPECT_EQ(state->GetPhase(), FetchState::kReturning);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FetchState::kRunAnimation);

    // The info box's messages are still the screen's own: Back leaves.
    InfoBox* box = state->GetInfoBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(state->OnMessage(box, box->GetMessageId("BackClicked"), 0));
    EXPECT_EQ(m_harness.PendingState(), "MainMenuState");
}

TEST_F(FetchStateTest, LeavingWhileTheBallIsOutLosesTheBoughtBall)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    struct Leave
    {
        int baseBalls;
        int soccerBalls;
        int phase;
        int baseAfter;
        int soccerAfter;
        const char* logged;
    };
    const std::vector<Leave> leaves = {
        {2, 0, FetchState::kAiming, 2, 0, nullptr},
        {2, 0, FetchState::kFlying, 1, 0, "\nLose ball: Baseball! New Count:1"},
        {1, 0, FetchState::kRunning, 0, 0, "\nLose ball: Baseball! New Count:0"},
        {0, 0, FetchState::kFlying, 0, 0, nullptr},
        {0, 1, FetchState::kFlying, 0, 0, "\nLose ball: SoccerBall! New Count:0"},
    };
    for (const Leave& leave : leaves)
    {
        // Each leaving is also the next start; a start with other balls is made anew.
        if (GameData::Instance()->GetItemCount(FetchState::kBaseBall) != leave.baseBalls ||
            GameData::Instance()->GetItemCount(FetchState::kSoccerBall) != leave.soccerBalls)
        {
            SetBalls(leave.baseBalls, leave.soccerBalls);
            state = Reenter();
            ASSERT_NE(state, nullptr) << m_harness.Log();
        }
        if (leave.phase == FetchState::kAiming)
        {
            ASSERT_TRUE(Aim(state, 100, -50));
        }
        if (leave.phase >= FetchState::kFlying)
        {
            ASSERT_TRUE(Throw(state, 300, -300));
        }
        if (leave.phase == FetchState::kRunning)
        {
            ASSERT_TRUE(RunToPhase(state, FetchState::kRunning, 40));
        }
        ASSERT_EQ(state->GetPhase(), leave.phase);
        const size_t logBefore = m_harness.Log().size();
        state = Reenter();
        ASSERT_NE(state, nullptr) << m_harness.Log();
        EXPECT_EQ(GameData::Instance()->GetItemCount(FetchState::kBaseBall), leave.baseAfter) << leave.phase;
        EXPECT_EQ(GameData::Instance()->GetItemCount(FetchState::kSoccerBall), leave.soccerAfter) << leave.phase;
        const std::string log = m_harness.Log().substr(logBefore);
        if (leave.logged != nullptr)
            EXPECT_NE(log.find(leave.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("Lose ball"), std::string::npos) << log;
    }
}

TEST_F(FetchStateTest, ACatCannotPlayAndIsSentBack)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Pet::Instance()->SetBreed(4);
    state = Reenter();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_TRUE(state->LacksAnimations());
    EXPECT_TRUE(m_harness.LogContains("FetchState: pet animation 58 is missing")) << m_harness.Log();
    m_harness.Step();
    EXPECT_EQ(m_harness.PendingState(), "MainMenuState");
    // Nothing starts meanwhile, even with the stylus on the ball.
    const Sprite::Point grab = Grab(*state);
    m_harness.SetStylus(grab.x, grab.y, true);
    m_harness.Step();
    EXPECT_EQ(state->GetPhase(), FetchState::kReady);
}

TEST_F(FetchStateTest, TheCourtyardsFetchCellLeadsHere)
{
    ASSERT_TRUE(m_harness.Start("MainMenuState")) << m_harness.Log();
    MakeHealthyPet();
    GameData::Instance()->UnlockAll();
    GameData::Instance()->SetVisited(kLocationFetch);
    m_harness.Step();
    MainMenuState* courtyard = CurrentStateAs<MainMenuState>();
    ASSERT_NE(courtyard, nullptr);
    ASSERT_EQ(courtyard->GetCellState(7), "FetchState");
    bool found = false;
    for (int y = 32; y < courtyard->GetMapHeight() && !found; y += 16)
        for (int x = 32; x < courtyard->GetMapWidth() && !found; x += 16)
            if (courtyard->GetCellCode(x, y) == 7)
            {
                const Vector3 world = IsoState::ScreenToWorld(x, y);
                Avatar::Instance()->SetPosition(world.x, world.y, world.z);
                courtyard->avatarX = x;
                courtyard->avatarY = y;
                found = true;
            }
    ASSERT_TRUE(found);
    courtyard->ShowCellInfo(7);
    courtyard->GetInfoBox()->Send("OkClicked");
    EXPECT_EQ(m_harness.PendingState(), "FetchState");
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.PendingState().empty(); }, 100));
    FetchState* state = CurrentStateAs<FetchState>();
    ASSERT_NE(state, nullptr) << m_harness.CurrentState();
    EXPECT_EQ(state->GetPhase(), FetchState::kReady);
}

// The aim's arrow shows from the ball along the drag while the stylus is
// down, and not once the ball has left.
TEST_F(FetchStateTest, TheArrowIsDrawnAlongTheAimOnlyWhileAiming)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(Aim(state, 200, 0));
    ImageSprite* arrow = state->GetArrowSprite();
    // A level drag of 200: the arrow runs right from the ball for some 200.
    // The band it lies in, clear of the ball, as drawn with and without it.
    const auto band = [&] {
        std::vector<RwRGBA> pixels;
        for (int y = FetchState::kBallStartY - 16; y <= FetchState::kBallStartY + 16; y += 2)
            for (int x = FetchState::kStartX + 24; x < FetchState::kStartX + 190; x += 4)
                pixels.push_back(m_harness.Pixel(x, y));
        return pixels;
    };
    const auto changed = [&] {
        const std::vector<RwRGBA> shown = band();
        arrow->alpha = 0;
        m_harness.Step();
        const std::vector<RwRGBA> hidden = band();
        arrow->alpha = Sprite::kOpaque;
        int count = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            count += PixelNear(shown[i], hidden[i], 24) ? 0 : 1;
        return count;
    };
    EXPECT_GT(changed(), 20);

    // Thrown, and the level ball gone on past the band: the arrow is not drawn.
    const Sprite::Point grab = Grab(*state);
    m_harness.SetStylus(grab.x + 200, grab.y, false);
    m_harness.Step();
    ParkStylus();
    ASSERT_EQ(state->GetPhase(), FetchState::kFlying);
    m_harness.Steps(12);
    EXPECT_EQ(changed(), 0);
}

// The point the view keeps the dog at stays put while the ball is out and
// moves ahead at its own speed, up to its limit, while the dog takes the
// ball: the view then shows more of the way home.
TEST_F(FetchStateTest, TheViewsAnchorHoldsWhileTheBallIsOutAndMovesAheadAsTheDogPicksItUp)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    MakeUntrainedPet();
    ASSERT_TRUE(Throw(state, 200, 0)) << m_harness.Log();
    const int step = static_cast<int>(static_cast<float>(FetchState::kAnchorSpeed) * kBigStep);
    int steps = 0;
    bool moved = false;
    while (state->GetPhase() != FetchState::kWaitingForCome && steps < 300)
    {
        const int phase = state->GetPhase();
        const int anchor = state->GetPetAnchor();
        m_harness.Step(kBigStep);
        ++steps;
        if (phase == FetchState::kCatching)
        {
            EXPECT_EQ(state->GetPetAnchor(), std::min(anchor + step, FetchState::kMaxAnchor)) << steps;
            moved = true;
        }
        else
        {
            EXPECT_EQ(state->GetPetAnchor(), FetchState::kStartX) << "phase " << phase;
        }
    }
    ASSERT_EQ(state->GetPhase(), FetchState::kWaitingForCome);
    EXPECT_TRUE(moved);
    // Waiting for "Come", the anchor stays where the pick-up left it.
    const int held = state->GetPetAnchor();
    EXPECT_GT(held, FetchState::kStartX);
    m_harness.Steps(5, kBigStep);
    EXPECT_EQ(state->GetPetAnchor(), held);
}

// A dog that catches in the air runs at the fast pace while the ball is
// ahead of it, slows to the normal pace once it is past the ball, and leaps
// only when the ball has come down to the catch line.
TEST_F(FetchStateTest, ADogAheadOfTheBallSlowsDownAndLeapsWhenTheBallComesDown)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    MakeTrainedPet();
    ASSERT_TRUE(Aim(state, 85, -85));
    const Sprite::Point grab = Grab(*state);
    const unsigned int seed = HighRollSeed();
    ASSERT_NE(seed, 0u);
    RandomSeed(seed);
    m_harness.SetStylus(grab.x + 85, grab.y - 85, false);
    m_harness.Step();
    ParkStylus();
    ASSERT_TRUE(state->IsCatchInAir()) << state->GetLandingDistance();
    ASSERT_TRUE(RunToPhase(state, FetchState::kRunning, 40));
    ASSERT_FLOAT_EQ(state->GetAnimationSpeed(), FetchState::kFastSpeed);

    const auto ballScreenY = [&] {
        int screen[2];
        const Vector3& ball = state->GetBallPosition();
        ParallaxState::WorldToScreen(screen, ball.x, ball.y, ball.z);
        return screen[1];
    };
    // Held behind the ball (200 units, more than a step's run) or ahead of
    // it: behind, the pace stays; ahead, it drops by a step's share of 0.3 a
    // second, and not below the normal pace once it has reached it.
    const float gap = 200.0f * ParallaxView::PlaneScale();
    const float step = 0.075f;
    const float drop = step * FetchState::kSpeedDrop;
    Pet* pet = Pet::Instance();
    bool floored = false;
    for (const float offset : {-gap, gap, gap, -gap, gap, gap, gap, gap, gap, gap})
    {
        ASSERT_EQ(state->GetPhase(), FetchState::kRunning);
        const float before = state->GetAnimationSpeed();
        const Vector3 at = pet->GetPosition();
        // The ball moves on by its own step before the dog is compared with it.
        const float ballNext = state->GetBallPosition().x + step * state->GetBallVelocity().x;
        pet->SetPosition(ballNext + offset, at.y, at.z);
        m_harness.Step(step);
        if (offset < 0.0f || before <= FetchState::kNormalSpeed)
        {
            EXPECT_FLOAT_EQ(state->GetAnimationSpeed(), before) << offset;
            floored = floored || offset > 0.0f;
        }
        else
        {
            EXPECT_NEAR(state->GetAnimationSpeed(), before - drop, 1e-5f);
        }
    }
    EXPECT_TRUE(floored);
    EXPECT_LE(state->GetAnimationSpeed(), FetchState::kNormalSpeed);
    EXPECT_GT(state->GetAnimationSpeed(), FetchState::kNormalSpeed - drop);

    // Running on, the dog leaps on the frame the ball reaches the catch line.
    int lastY = ballScreenY();
    ASSERT_LT(lastY, FetchState::kCatchLineY);
    for (int frame = 0; frame < 200 && state->GetPhase() == FetchState::kRunning; ++frame)
    {
        lastY = ballScreenY();
        m_harness.Step();
    }
    ASSERT_EQ(state->GetPhase(), FetchState::kCatching);
    EXPECT_LT(lastY, FetchState::kCatchLineY);
    EXPECT_GE(ballScreenY(), FetchState::kCatchLineY);
    EXPECT_EQ(pet->GetCurrentAnimation(), FetchState::kLeapAnimation);
}

// Let go at once, the ball flies with the starting power and the charging
// sound, still playing, is cut off with the throw.
TEST_F(FetchStateTest, AQuickReleaseThrowsAndCutsTheChargingSound)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const Sprite::Point grab = Grab(*state);
    m_harness.SetStylus(grab.x, grab.y, true);
    m_harness.Step();
    ASSERT_EQ(state->GetPhase(), FetchState::kAiming);
    SoundVoice* charging = state->GetThrowSound();
    ASSERT_NE(charging, nullptr);
    ASSERT_TRUE(charging->IsPlaying());
    m_harness.SetStylus(grab.x, grab.y, false);
    m_harness.Step();
    EXPECT_EQ(state->GetPhase(), FetchState::kFlying);
    EXPECT_FLOAT_EQ(state->GetPower(), FetchState::kStartPower);
    EXPECT_FALSE(charging->IsPlaying());
}

// The landing distance the pet's catch rule is given is foretold at the
// throw, and roughly: the ball then comes down through the catch line
// beyond it, though not half as far again.
TEST_F(FetchStateTest, TheForetoldLandingFallsShortOfWhereTheBallComesDown)
{
    FetchState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    struct Aiming
    {
        int dx;
        int dy;
    };
    for (const Aiming& aim : {Aiming{85, -85}, Aiming{300, -300}, Aiming{300, -100}})
    {
        SCOPED_TRACE(testing::Message() << aim.dx << "," << aim.dy);
        // Each fetch tires and trains the dog: kept fresh, so that no warning
        // holds the game, and untrained, so that it waits for "Come".
        MakeHealthyPet();
        MakeUntrainedPet();
        ASSERT_TRUE(Throw(state, aim.dx, aim.dy)) << m_harness.Log();
        // From the ball's start, without the screen's centre.
        const float foretold = static_cast<float>(state->GetLandingDistance() - ParallaxView::kCentreX);
        const float startX = ParallaxState::ScreenToWorld(FetchState::kStartX, 0, true).x;
        ASSERT_TRUE(RunToPhase(state, FetchState::kOnGround, 2000, ScreenHarness::kStep));
        const float travelled = (state->GetBallPosition().x - startX) / ParallaxView::PlaneScale();
        EXPECT_GE(travelled, foretold);
        EXPECT_LT(travelled, foretold * 1.5f);
        // The next throw.
        ASSERT_TRUE(RunToPhase(state, FetchState::kWaitingForCome, 300));
        ChargeGauge(state, 40);
        ASSERT_TRUE(RunToPhase(state, FetchState::kReady, 300));
    }
}
}
