#include "states/HuntState.h"
#include "tests/states/StateTestSupport.h"

#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "core/Random.h"
#include "framework/NDSImage.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "platform/os/VirtualKeys.h"
#include "platform/rw/RwMatrix.h"
#include "states/MainMenuState.h"
#include "states/base/GameClock.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

// Named, not anonymous: the test files of this folder compile together.
namespace hunttest
{
// The toy's start point in the hunting garden's scene file.
constexpr int kStartX = 768;
constexpr int kStartY = 160;

// A young hunter's skill, the same for every test.
constexpr int kHuntSkill = 5000;

// Playing an effect sets its voice to the effects volume; a voice marked
// with an odd volume shows whether it was played since.
constexpr float kHuntUnplayedVolume = 0.123f;

// The fade between states and the toy's travel need no frame-exact clock;
// the pounce runs on short frames.
constexpr float kEnterStep = 0.2f;
constexpr float kQuickStep = 0.1f;
constexpr float kDragStep = 0.25f;
// Long frames bring the toy to rest on its band in a few of them.
constexpr float kHangStep = 1.5f;
constexpr float kPounceStep = 1.0f / 15.0f;
constexpr float kDropStep = 0.2f;

void HuntMarkUnplayed()
{
    for (int id : {HuntState::kToySound, HuntState::kPounceSound, HuntState::kLandSound, HuntState::kAttentionSound})
        if (SoundVoice* voice = NDSSoundEngine::Instance()->GetSound(id))
            voice->SetVolume(kHuntUnplayedVolume);
}

bool HuntSoundPlayed(int id)
{
    const SoundEntry& entry = NDSSoundEngine::Instance()->GetEntry(id);
    return entry.voice != nullptr && entry.voice->GetVolume() != kHuntUnplayedVolume;
}

// The cat's mouth as its skeleton was last posed.
bool HuntMouth(Vector3& mouth)
{
    RwMatrix bone;
    if (!Pet::Instance()->GetBoneMatrix(bone, HuntState::kMouthBone))
        return false;
    mouth = Vector3(bone.pos.x, bone.pos.y, bone.pos.z);
    return true;
}

// The toy's pixel on the plane the cat leaps in; a caught toy's sprite
// shows the mouth instead.
Vector3 HuntToyOnPlane(const HuntState& state)
{
    return NDSCameraManager::Instance()->PixelToPlaneZ(static_cast<int>(state.GetToyX()),
                                                       static_cast<int>(state.GetToyY()));
}

// The share of the pet's pose an animation has now; -1 when it is not loaded.
float HuntPoseWeight(int id)
{
    const Animation* animation = AnimationManager::Instance()->GetPetAnimation(id);
    return animation != nullptr ? animation->GetWeight() : -1.0f;
}

int HuntAbility()
{
    return PetBehaviour::Instance()->GetProperty(kPropertyAbility, kAbilityHunt)->GetValue();
}

// As EnterState, with the fade run in a few long frames.
bool EnterHuntQuickly(ScreenHarness& harness, const char* name)
{
    SwitchManager::Instance()->RequestSwitch(name, GameLoop::kRequestScreen, 0);
    if (harness.PendingState() != name)
        return false;
    return harness.RunUntil([&] { return harness.PendingState().empty() && harness.CurrentState() == name; }, 40,
                            kEnterStep);
}

// One garden for the whole suite: each test comes in afresh, as the game
// enters the state, with a cat.
class HuntStateTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        GameData::SetHooks(ProgramCareerHooks());
        s_harness = std::make_unique<ScreenHarness>(HouseScreenOptions());
        if (!s_harness->Start("HuntState"))
            return;
        MakeHealthyPet();
        MakeCat();
    }

    static void TearDownTestSuite() { s_harness.reset(); }

    // The career's items follow the species.
    static void MakeCat()
    {
        Pet::Instance()->SetBreed(4);
        GameData::Instance()->LoadItems();
    }

    ScreenHarness& Harness() { return *s_harness; }

    // A fresh entry with fish and mice owned.
    HuntState* Enter(int fish = 0, int mice = 0)
    {
        if (!s_harness->IsStarted())
            return nullptr;
        if (GameData::Instance()->IsDog())
            MakeCat();
        PrepareCareer(fish, mice);
        m_errorsBefore = s_errorsAtEntry = s_harness->Errors();
        if (!EnterHuntQuickly(*s_harness, "HuntState"))
            return nullptr;
        s_harness->Step();
        s_fresh = true;
        return Begin(CurrentStateAs<HuntState>());
    }

    // The garden as entering leaves it, entered only when the last test
    // did not just do so.
    HuntState* FreshGarden()
    {
        HuntState* state = CurrentStateAs<HuntState>();
        if (!s_fresh || state == nullptr || !state->IsPlayable())
            return Enter();
        m_errorsBefore = s_errorsAtEntry;
        return state;
    }

    // A new throw in the garden that is open, entered only when it is not:
    // the toy is let fall back to its start, where it becomes the toy the
    // career now owns. Entering costs far more than a throw.
    HuntState* NextThrow(int fish = 0, int mice = 0)
    {
        HuntState* state = CurrentStateAs<HuntState>();
        if (state == nullptr || !state->IsPlayable() || !s_harness->PendingState().empty())
            return Enter(fish, mice);
        PrepareCareer(fish, mice);
        m_errorsBefore = s_harness->Errors();
        if (!s_harness->RunUntil(
                [&] {
                    return state->GetToyPhase() == HuntState::kToyAtRest &&
                           (state->GetPetPhase() == HuntState::kIdle || state->GetPetPhase() == HuntState::kWatching);
                },
                100, kQuickStep) ||
            !Grab(state) || !DropToy(state))
            return nullptr;
        return Begin(state);
    }

    static void PrepareCareer(int fish, int mice)
    {
        GameData* career = GameData::Instance();
        career->SetItemCount("Fish", fish);
        career->SetItemCount("Mouse", mice);
        MakeHealthyPet();
        // The leap's speed and steering follow the hunting skill.
        PetBehaviour::Instance()->GetProperty(kPropertyAbility, kAbilityHunt)->SetValue(kHuntSkill);
        s_harness->SetStylus(300, 300, false);
    }

    // A fixed random sequence from here on.
    static HuntState* Begin(HuntState* state)
    {
        RandomSeed(7);
        HuntMarkUnplayed();
        return state;
    }

    // The suite shares one log: errors count from the last entry on.
    int NewErrors() const { return s_harness->Errors() - m_errorsBefore; }

    // Away from the toy and the boxes, not touching.
    void ParkStylus() { s_harness->SetStylus(300, 300, false); }

    static bool Grab(HuntState* state)
    {
        s_harness->SetStylus(state->GetToySprite()->x, state->GetToySprite()->y, true);
        s_harness->Step();
        return state->GetToyPhase() == HuntState::kToyHeld;
    }

    // Holds the stylus at the point until the toy hangs still below it, 7 /
    // spring screen units down, where the band's pull meets the toy's
    // weight; false when it never settles there.
    bool HangToyAt(HuntState* state, int x, int y)
    {
        s_harness->SetStylus(x, y, true);
        const float hang = 7.0f / state->GetLureSpring();
        return s_harness->RunUntil(
            [&] {
                return state->GetToyPhase() == HuntState::kToyHeld && std::fabs(state->GetToyVelocityX()) < 0.05f &&
                       std::fabs(state->GetToyVelocityY()) < 0.05f &&
                       std::fabs(state->GetToyX() - static_cast<float>(x)) < 1.0f &&
                       std::fabs(state->GetToyY() - static_cast<float>(y) - hang) < 1.0f;
            },
            30, kHangStep);
    }

    // Lets go of the toy and waits until it has fallen back to its start.
    static bool DropToy(HuntState* state)
    {
        s_harness->SetStylus(state->GetToySprite()->x, state->GetToySprite()->y, false);
        return s_harness->RunUntil([&] { return state->GetToyPhase() == HuntState::kToyAtRest; }, 60, kDropStep);
    }

    // Drags the held toy toward the cat until it leaps, then runs the
    // pounce's first frame.
    bool DragIntoPounce(HuntState* state, int anchorX, int anchorY)
    {
        if (!Grab(state))
            return false;
        s_harness->SetStylus(anchorX, anchorY, true);
        if (!s_harness->RunUntil([&] { return state->GetPetPhase() == HuntState::kPouncing; }, 100, kDragStep))
            return false;
        s_harness->Step();
        return state->IsPounceStarted();
    }

    // Every test but the first after an entry finds the garden played in.
    void TearDown() override { s_fresh = false; }

    static std::unique_ptr<ScreenHarness> s_harness;
    static bool s_fresh;
    static int s_errorsAtEntry;
    int m_errorsBefore = 0;
};

std::unique_ptr<ScreenHarness> HuntStateTest::s_harness;
bool HuntStateTest::s_fresh = false;
int HuntStateTest::s_errorsAtEntry = 0;

// The courtyard's hunting cell, chosen by a cat, opens the garden.
TEST_F(HuntStateTest, TheCourtyardCellLeadsACatIntoTheHunt)
{
    ASSERT_TRUE(Harness().IsStarted());
    if (GameData::Instance()->IsDog())
        MakeCat();
    ASSERT_TRUE(EnterHuntQuickly(Harness(), "MainMenuState"));
    MainMenuState* courtyard = CurrentStateAs<MainMenuState>();
    ASSERT_NE(courtyard, nullptr);
    GameData::Instance()->Unlock(kLocationHunt);
    GameData::Instance()->SetVisited(kLocationHunt);
    // The avatar on the middle of the hunt's cell.
    constexpr int kHuntCell = 7;
    int cellX = -1;
    int cellY = -1;
    for (int y = 32; y < courtyard->GetMapHeight() && cellX < 0; y += 64)
        for (int x = 32; x < courtyard->GetMapWidth() && cellX < 0; x += 64)
            if (courtyard->GetCellCode(x, y) == kHuntCell)
            {
                cellX = x;
                cellY = y;
            }
    ASSERT_GE(cellX, 0) << "the courtyard has no hunt cell";
    const Vector3 world = IsoState::ScreenToWorld(cellX, cellY);
    Avatar::Instance()->SetPosition(world.x, world.y, world.z);
    courtyard->avatarX = cellX;
    courtyard->avatarY = cellY;
    courtyard->ShowCellInfo(kHuntCell);
    s_errorsAtEntry = Harness().Errors();
    courtyard->GetInfoBox()->Send("OkClicked");
    EXPECT_EQ(Harness().PendingState(), "HuntState");
    ASSERT_TRUE(Harness().RunUntil(
        [&] { return Harness().PendingState().empty() && Harness().CurrentState() == "HuntState"; }, 40, kEnterStep));
    ASSERT_NE(CurrentStateAs<HuntState>(), nullptr);
    Harness().Step();
    s_fresh = true;
}

TEST_F(HuntStateTest, TheGardenOpensWithTheSceneAndTheToyAtRest)
{
    HuntState* state = FreshGarden();
    ASSERT_NE(state, nullptr) << Harness().Log();
    EXPECT_STREQ(state->GetBackState(), "MainMenuState");
    EXPECT_EQ(state->GetPetPhase(), HuntState::kIdle);
    EXPECT_EQ(state->GetToyPhase(), HuntState::kToyAtRest);
    EXPECT_TRUE(state->IsPlayable());
    EXPECT_EQ(state->GetStartX(), kStartX);
    EXPECT_EQ(state->GetStartY(), kStartY);
    // The scene file's values, four times its grid lengths.
    EXPECT_EQ(state->GetAttentionDistance(), 568);
    EXPECT_EQ(state->GetReactionDistance(), 404);
    EXPECT_EQ(state->GetStalkMinimum(), 12);
    EXPECT_EQ(state->GetStalkMaximum(), 40);
    EXPECT_EQ(state->GetClosestDistance(), -1);
    EXPECT_FALSE(state->IsBandShown());

    // Nothing owned: the plain lure.
    const ImageSprite* toy = state->GetToySprite();
    EXPECT_EQ(state->GetToyKind(), HuntState::kToyLure);
    EXPECT_EQ(toy->currentFrame, HuntState::kToyLure);
    EXPECT_EQ(toy->x, kStartX);
    EXPECT_EQ(toy->y, kStartY);
    EXPECT_EQ(toy->depth, 12);
    EXPECT_EQ(toy->GetFrameCount(), 6);
    int anchor[2] = {};
    toy->GetAnchor(anchor);
    EXPECT_EQ(anchor[0], 32);
    EXPECT_EQ(anchor[1], 32);
    ASSERT_NE(state->GetImage("iconImage"), nullptr);
    EXPECT_EQ(toy->GetImage(), state->GetImage("iconImage"));
    EXPECT_EQ(state->GetImage("iconImage")->width, 384);

    const ImageSprite* band = state->GetBandSprite();
    band->GetAnchor(anchor);
    EXPECT_EQ(anchor[0], 0);
    EXPECT_EQ(anchor[1], 16);
    EXPECT_EQ(band->depth, 13);
    EXPECT_EQ(band->frameWidth, 256);
    EXPECT_EQ(band->frameHeight, 32);
    const ImageSprite* garden = state->GetGardenSprite();
    EXPECT_EQ(garden->x, 0);
    EXPECT_EQ(garden->y, 512);
    EXPECT_EQ(garden->depth, 8);
    EXPECT_EQ(garden->frameWidth, 1024);
    EXPECT_EQ(garden->frameHeight, 256);

    for (int id : {0, 1, 2, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78})
        EXPECT_NE(AnimationManager::Instance()->GetPetAnimation(id), nullptr) << id;
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), HuntState::kWatchAnimation);
    // The throw's values come from the pet model.
    const PetBehaviour* behaviour = PetBehaviour::Instance();
    EXPECT_FLOAT_EQ(state->GetSteering(), behaviour->GetHuntSteering());
    EXPECT_FLOAT_EQ(state->GetPounceGravity(), behaviour->GetHuntGravity() * 600.0f);
    EXPECT_FLOAT_EQ(state->GetLureSpring(), PetBehaviour::GetLureElasticity(0));
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicOutdoor);
    EXPECT_EQ(NewErrors(), 0) << Harness().Log();

    state->GetInfoBox()->Send("BackClicked", 0);
    EXPECT_EQ(Harness().PendingState(), "MainMenuState");
}

// The toy is taken anywhere in the box of twice its size round it, edges
// included; a touch outside only moves the band's anchor.
TEST_F(HuntStateTest, GrabbingTheToyWakesTheCat)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    const struct
    {
        int dx;
        int dy;
    } outside[] = {{68, 0}, {-68, 0}, {0, 68}, {0, -68}, {68, 68}};
    for (const auto& c : outside)
    {
        Harness().SetStylus(kStartX + c.dx, kStartY + c.dy, true);
        Harness().Step();
        EXPECT_EQ(state->GetToyPhase(), HuntState::kToyAtRest) << c.dx << "," << c.dy;
        EXPECT_EQ(state->GetPetPhase(), HuntState::kIdle);
        EXPECT_EQ(state->GetAnchorX(), static_cast<float>(kStartX + c.dx));
        EXPECT_EQ(state->GetAnchorY(), static_cast<float>(kStartY + c.dy));
        ParkStylus();
        Harness().Step();
    }
    EXPECT_FALSE(HuntSoundPlayed(HuntState::kToySound));

    const struct
    {
        int dx;
        int dy;
    } corners[] = {{-64, 64}, {64, -64}};
    for (const auto& c : corners)
    {
        SCOPED_TRACE(testing::Message() << "corner " << c.dx << "," << c.dy);
        HuntMarkUnplayed();
        Harness().SetStylus(kStartX + c.dx, kStartY + c.dy, true);
        Harness().Step();
        EXPECT_EQ(state->GetToyPhase(), HuntState::kToyHeld);
        EXPECT_EQ(state->GetPetPhase(), HuntState::kWatching);
        EXPECT_EQ(state->GetToySprite()->currentFrame, HuntState::kToyLure + 1);
        EXPECT_TRUE(HuntSoundPlayed(HuntState::kToySound));
        EXPECT_TRUE(state->IsBandShown());
        ASSERT_TRUE(DropToy(state));
        EXPECT_EQ(state->GetPetPhase(), HuntState::kIdle);
    }
}

// On the band the toy comes to rest below the point held, lower the softer
// its spring. A toy bought meanwhile is the lure of the next throw.
TEST_F(HuntStateTest, TheHeldToyHangsOnTheBandByItsSpring)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    for (int kind : {HuntState::kToyLure, HuntState::kToyFish})
    {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        ASSERT_EQ(state->GetToyKind(), kind);
        ASSERT_EQ(state->GetToySprite()->currentFrame, kind);
        ASSERT_FLOAT_EQ(state->GetLureSpring(), PetBehaviour::GetLureElasticity(kind / 2));
        ASSERT_TRUE(Grab(state));
        EXPECT_EQ(state->GetToySprite()->currentFrame, kind + 1);
        // Top left, out of the cat's attention.
        ASSERT_TRUE(HangToyAt(state, 100, 40));
        const float hang = 7.0f / state->GetLureSpring();
        EXPECT_NEAR(state->GetBandX(), 0.0f, 1.0f);
        EXPECT_NEAR(state->GetBandY(), hang, 1.0f);
        EXPECT_NEAR(static_cast<float>(state->GetBandLength()), hang, 1.5f);
        EXPECT_EQ(state->GetPetPhase(), HuntState::kWatching);

        const ImageSprite* band = state->GetBandSprite();
        EXPECT_EQ(band->x, 100);
        EXPECT_EQ(band->y, 40);
        EXPECT_NEAR(band->angle, 90.0f, 0.5f);
        EXPECT_FLOAT_EQ(band->scaleX, static_cast<float>(state->GetBandLength()) / 256.0f);
        EXPECT_EQ(band->scaleY, 1.0f);
        EXPECT_EQ(state->GetToySprite()->x, static_cast<int>(state->GetToyX()));
        EXPECT_EQ(state->GetToySprite()->y, static_cast<int>(state->GetToyY()));

        // Held further right, the band leans back toward the toy, which
        // swings in after the point (the band pulls from the next frame on).
        Harness().SetStylus(300, 40, true);
        Harness().Steps(2);
        EXPECT_LT(state->GetBandX(), 0.0f);
        EXPECT_GT(state->GetToyVelocityX(), 0.0f);
        EXPECT_GT(band->angle, 90.0f);

        GameData::Instance()->SetItemCount("Fish", 1);
        ASSERT_TRUE(DropToy(state));
    }
}

// Near, the cat turns its head toward the toy's side; closer still it
// crouches in the matching pose; far again, it only watches.
TEST_F(HuntStateTest, TheCatTurnsAndCrouchesByTheToysPlace)
{
    // The toy's place is not rounded to a pixel: half a unit past either
    // edge is past it.
    const struct
    {
        float offset;
        int turn;
        int crouch;
    } turns[] = {{-200.0f, HuntState::kTurnLeftAnimation, HuntState::kCrouchRightAnimation},
                 {-81.0f, HuntState::kTurnLeftAnimation, HuntState::kCrouchRightAnimation},
                 {-80.5f, HuntState::kTurnLeftAnimation, HuntState::kCrouchRightAnimation},
                 {-80.0f, HuntState::kTurnMiddleAnimation, HuntState::kCrouchMiddleAnimation},
                 {0.0f, HuntState::kTurnMiddleAnimation, HuntState::kCrouchMiddleAnimation},
                 {80.0f, HuntState::kTurnMiddleAnimation, HuntState::kCrouchMiddleAnimation},
                 {80.5f, HuntState::kTurnRightAnimation, HuntState::kCrouchLeftAnimation},
                 {81.0f, HuntState::kTurnRightAnimation, HuntState::kCrouchLeftAnimation}};
    for (const auto& c : turns)
    {
        EXPECT_EQ(HuntState::TurnAnimationFor(c.offset), c.turn) << c.offset;
        EXPECT_EQ(HuntState::CrouchAnimationFor(c.turn), c.crouch) << c.offset;
    }

    // The lure hangs 140 below the point held. At x = 800 (288 right of the
    // middle) the cat is attentive below y = 278 and crouches below y = 485;
    // at y = 340 it stays attentive across the whole screen.
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    Pet* pet = Pet::Instance();
    ASSERT_TRUE(Grab(state));
    ASSERT_TRUE(HangToyAt(state, 800, 0));
    EXPECT_EQ(state->GetPetPhase(), HuntState::kWatching);
    EXPECT_EQ(pet->GetCurrentAnimation(), HuntState::kWatchAnimation);
    EXPECT_FALSE(HuntSoundPlayed(HuntState::kAttentionSound));

    ASSERT_TRUE(HangToyAt(state, 800, 200));
    EXPECT_EQ(state->GetPetPhase(), HuntState::kAttentive);
    EXPECT_EQ(pet->GetCurrentAnimation(), HuntState::kTurnLeftAnimation);
    EXPECT_TRUE(HuntSoundPlayed(HuntState::kAttentionSound));

    // Over to the other side: the head follows.
    ASSERT_TRUE(HangToyAt(state, 200, 200));
    EXPECT_EQ(state->GetPetPhase(), HuntState::kAttentive);
    EXPECT_EQ(pet->GetCurrentAnimation(), HuntState::kTurnRightAnimation);

    ASSERT_TRUE(HangToyAt(state, 200, 0));
    EXPECT_EQ(state->GetPetPhase(), HuntState::kWatching);
    EXPECT_EQ(pet->GetCurrentAnimation(), HuntState::kWatchAnimation);

    ASSERT_TRUE(HangToyAt(state, 800, 200));
    ASSERT_EQ(state->GetPetPhase(), HuntState::kAttentive);
    Harness().SetStylus(800, 420, true);
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() != HuntState::kAttentive; }, 100, kQuickStep));
    EXPECT_EQ(state->GetPetPhase(), HuntState::kCrouching);
    EXPECT_EQ(pet->GetCurrentAnimation(), HuntState::kCrouchRightAnimation);
    EXPECT_LT(std::hypot(512.0f - state->GetToyX(), 768.0f - state->GetToyY()), 404.0f);
}

// Crouched, the cat stalks for a random time (never the range's maximum)
// and then leaps, turned to the toy's side.
TEST_F(HuntStateTest, TheCatStalksThenPouncesTowardTheToy)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_TRUE(Grab(state));
    Harness().SetStylus(300, 400, true);
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kStalking; }, 100, kDragStep));
    const float timer = state->GetStalkTimer();
    EXPECT_GE(timer, 12.0f / 30.0f - 1e-5f);
    EXPECT_LT(timer, 40.0f / 30.0f);
    Harness().Step();
    EXPECT_NEAR(state->GetStalkTimer(), timer - 1.0f / 30.0f, 1e-4f);

    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kPouncing; }, 100, kDragStep));
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), HuntState::kJumpAnimation);
    EXPECT_FALSE(state->IsPounceStarted());
    // The toy hangs left of the cat: it faces left and starts right of the
    // middle, on the pounce line.
    EXPECT_FLOAT_EQ(state->GetHeading(), -35.0f);
    EXPECT_GE(Pet::Instance()->GetPosition().x, 0.0f);
    EXPECT_LT(Pet::Instance()->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(Pet::Instance()->GetPosition().y, -3.0f);
    EXPECT_EQ(Pet::Instance()->GetPosition().z, 0.0f);

    Harness().Step();
    ASSERT_TRUE(state->IsPounceStarted());
    EXPECT_TRUE(HuntSoundPlayed(HuntState::kPounceSound));
    // Up, toward the toy, and not toward the camera.
    const Vector3& velocity = state->GetPounceVelocity();
    const Vector3& target = state->GetPounceTarget();
    EXPECT_GT(velocity.y, 0.0f);
    EXPECT_LT(velocity.x, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);
    EXPECT_LT(target.x, Pet::Instance()->GetPosition().x);
    EXPECT_EQ(target.z, 0.0f);
    EXPECT_GE(state->GetClosestDistance(), 0);
}

// The side the cat leaps toward is read from the toy's screen x plus its
// anchor, the right half of the toy: a toy hanging just left of the cat's
// middle, but not by half its width, still has the cat face right.
TEST_F(HuntStateTest, TheToysAnchoredXDecidesTheSideOfThePounce)
{
    const struct
    {
        int offset;
        float heading;
    } sides[] = {{-40, -35.0f}, {-36, -35.0f}, {-32, 35.0f}, {-16, 35.0f}, {8, 35.0f}};
    // The cat sets off a random whole number of units, below kSideShift,
    // aside from the middle, away from the toy: a seed whose first draw is
    // not 0 shows which way.
    unsigned int seed = 1;
    RandomSeed(seed);
    while (RandomInt(HuntState::kSideShift) == 0)
        RandomSeed(++seed);
    RandomSeed(seed);
    const float shift = static_cast<float>(RandomInt(HuntState::kSideShift));
    for (const auto& c : sides)
    {
        SCOPED_TRACE(testing::Message() << "toy " << c.offset << " from the cat");
        HuntState* state = NextThrow();
        ASSERT_NE(state, nullptr) << Harness().Log();
        int cat[2] = {};
        NDSCameraManager::Instance()->WorldToScreen(0.0f, HuntState::kPounceStartY, 0.0f, cat);
        const int x = cat[0] + c.offset;
        ASSERT_TRUE(Grab(state));
        // Settled out of reach first, then lowered straight down toward the
        // cat, so it hangs at exactly that x when the cat leaps.
        ASSERT_TRUE(HangToyAt(state, x, 0));
        Harness().SetStylus(x, 500, true);
        ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kStalking; }, 100, kDragStep));
        // Every stalking frame starts from the seed, whichever one ends in the leap.
        for (int frame = 0; frame < 100 && state->GetPetPhase() == HuntState::kStalking; ++frame)
        {
            RandomSeed(seed);
            Harness().Step(kDragStep);
        }
        ASSERT_EQ(state->GetPetPhase(), HuntState::kPouncing);
        ASSERT_EQ(state->GetToySprite()->x, x);
        EXPECT_FLOAT_EQ(state->GetHeading(), c.heading);
        EXPECT_FLOAT_EQ(Pet::Instance()->GetPosition().x, c.heading < 0.0f ? shift : -shift);
        ParkStylus();
    }
}

// The leap sets off aimed at where the held toy is, the whole cat set aside
// so that its mouth is kMinimumReach beside a target nearly over it, on the
// side of it the mouth was. In the air the cat goes by its velocity and
// keeps its turn; while it rises its steering also pulls it toward the toy
// from its mouth as last posed; falling, it no longer steers.
TEST_F(HuntStateTest, ThePounceFliesByItsVelocityAndSteersWhileRising)
{
    // Held over the cat: the target lies just right of the mouth, then just
    // left of it.
    for (int holdX : {512, 480})
    {
        SCOPED_TRACE(testing::Message() << "held at " << holdX);
        HuntState* state = NextThrow();
        ASSERT_NE(state, nullptr) << Harness().Log();
        Pet* pet = Pet::Instance();
        ASSERT_TRUE(Grab(state));
        Harness().SetStylus(holdX, 300, true);
        ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kPouncing; }, 100, kDragStep));
        // The share of the way from mouth to toy the steering pulls in a frame.
        const float steer = state->GetSteering() * 30.0f * kPounceStep;
        const float gravity = state->GetPounceGravity();
        const Quaternion turn = QuaternionFromAxisAngle(state->GetHeading() * kDegToRad, Vector3(0.0f, 1.0f, 0.0f));
        const auto expectTurned = [&] {
            const Quaternion& q = pet->GetOrientation();
            EXPECT_NEAR(q.w, turn.w, 1e-5f);
            EXPECT_NEAR(q.x, turn.x, 1e-5f);
            EXPECT_NEAR(q.y, turn.y, 1e-5f);
            EXPECT_NEAR(q.z, turn.z, 1e-5f);
        };

        Vector3 mouth;
        ASSERT_TRUE(HuntMouth(mouth));
        const Vector3 start = pet->GetPosition();
        Harness().Step(kPounceStep);
        ASSERT_TRUE(state->IsPounceStarted());
        const Vector3 toy = HuntToyOnPlane(*state);
        const Vector3& target = state->GetPounceTarget();
        EXPECT_EQ(target.x, toy.x);
        EXPECT_EQ(target.y, toy.y);
        ASSERT_LT(std::fabs(target.x - mouth.x), HuntState::kMinimumReach);
        const Vector3 launch = state->GetLaunchMouth();
        EXPECT_NEAR(std::fabs(target.x - launch.x), HuntState::kMinimumReach, 1e-4f);
        EXPECT_EQ(launch.x < target.x, mouth.x < target.x);
        EXPECT_EQ(launch.y, mouth.y);
        EXPECT_EQ(launch.z, mouth.z);
        const Vector3 velocity = HuntState::PounceVelocity(launch, target, gravity);
        EXPECT_EQ(velocity.x > 0.0f, target.x > launch.x);
        EXPECT_FLOAT_EQ(state->GetPounceVelocity().x, velocity.x);
        EXPECT_FLOAT_EQ(state->GetPounceVelocity().y, velocity.y + kPounceStep * gravity);
        // Set aside with its mouth, the cat flew its first frame from there.
        const float nudge = launch.x - mouth.x;
        EXPECT_NEAR(pet->GetPosition().x, start.x + nudge + kPounceStep * velocity.x + steer * (toy.x - mouth.x),
                    1e-3f);
        EXPECT_NEAR(pet->GetPosition().y, start.y + kPounceStep * velocity.y + steer * (toy.y - mouth.y), 1e-3f);
        expectTurned();

        int rising = 0;
        int falling = 0;
        for (int frame = 0; frame < 100; ++frame)
        {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            const Vector3 before = pet->GetPosition();
            const Vector3 flying = state->GetPounceVelocity();
            ASSERT_TRUE(HuntMouth(mouth));
            Harness().Step(kPounceStep);
            // Landed, the cat is placed anew.
            if (state->GetPetPhase() < HuntState::kPouncing || state->GetPetPhase() > HuntState::kFalling)
                break;
            Vector3 expected = before + flying * kPounceStep;
            if (flying.y > 0.0f)
            {
                ++rising;
                const Vector3 pulledTo = HuntToyOnPlane(*state);
                expected.x += steer * (pulledTo.x - mouth.x);
                expected.y += steer * (pulledTo.y - mouth.y);
            }
            else
            {
                ++falling;
            }
            const Vector3& position = pet->GetPosition();
            EXPECT_NEAR(position.x, expected.x, 1e-3f);
            EXPECT_NEAR(position.y, expected.y, 1e-3f);
            EXPECT_EQ(position.z, before.z);
            EXPECT_EQ(state->GetPounceVelocity().x, flying.x);
            EXPECT_FLOAT_EQ(state->GetPounceVelocity().y, flying.y + kPounceStep * gravity);
            expectTurned();
        }
        EXPECT_GT(rising, 0);
        EXPECT_GT(falling, 0);
        ParkStylus();
    }
}

// The catch and the landing play into every leap from their start, not
// from where the last leap left them.
TEST_F(HuntStateTest, EveryPounceBlendsItsCatchAndLandingInFromTheirStart)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_TRUE(DragIntoPounce(state, 512, 300)) << state->GetPetPhase();
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kIdle; }, 200, kPounceStep));
    for (int id : {HuntState::kCatchAnimation, HuntState::kLandAnimation})
        ASSERT_GT(PetAnimationTime(id), 0.0f) << id;

    ASSERT_TRUE(Grab(state));
    Harness().SetStylus(512, 300, true);
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kPouncing; }, 100, kDragStep));
    for (int id : {HuntState::kCatchAnimation, HuntState::kLandAnimation})
        EXPECT_EQ(PetAnimationTime(id), 0.0f) << id;
    ParkStylus();
}

// The leap's stages hand the pose on: the jump gives its weight to the
// catch as the mouth closes on the toy; once the leap turns down the catch
// is held a moment, then gives its weight to the landing. The stages blend
// at their own pace, and none ever weighs more than the whole pose or less
// than none.
TEST_F(HuntStateTest, TheLeapHandsItsPoseFromJumpToCatchToLanding)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_TRUE(DragIntoPounce(state, 512, 300)) << state->GetPetPhase();
    const int stages[] = {HuntState::kJumpAnimation, HuntState::kCatchAnimation, HuntState::kLandAnimation};
    float previous[3] = {};
    for (int i = 0; i < 3; ++i)
        previous[i] = HuntPoseWeight(stages[i]);
    bool held = false;
    bool fell = false;
    int heldStill = 0;
    for (int frame = 0; frame < 200 && state->GetPetPhase() >= HuntState::kPouncing &&
                        state->GetPetPhase() <= HuntState::kFalling;
         ++frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const int before = state->GetPetPhase();
        Harness().Step(kPounceStep);
        const int after = state->GetPetPhase();
        // Landed, the cat's pose is its own again.
        if (after < HuntState::kPouncing || after > HuntState::kFalling)
            break;
        float now[3] = {};
        for (int i = 0; i < 3; ++i)
        {
            now[i] = HuntPoseWeight(stages[i]);
            EXPECT_GE(now[i], 0.0f) << stages[i];
            EXPECT_LE(now[i], 1.0f) << stages[i];
        }
        EXPECT_LE(std::fabs(now[1] - previous[1]), HuntState::kCatchBlendSpeed * kPounceStep + 1e-4f);
        EXPECT_LE(std::fabs(now[2] - previous[2]),
                  std::max(HuntState::kMissBlendSpeed, HuntState::kHoldBlendSpeed) * kPounceStep + 1e-4f);
        if (before == HuntState::kPouncing && after == HuntState::kHolding)
        {
            held = true;
            EXPECT_EQ(now[0], 0.0f);
            EXPECT_EQ(now[1], 1.0f);
        }
        if (before == HuntState::kHolding && state->GetPounceVelocity().y < 0.0f && now[2] == previous[2])
            ++heldStill;
        if (before == HuntState::kHolding && after == HuntState::kFalling)
        {
            fell = true;
            EXPECT_EQ(now[0], 0.0f);
            EXPECT_LT(now[1], 1.0f);
            EXPECT_EQ(now[2], 1.0f);
        }
        std::copy(std::begin(now), std::end(now), std::begin(previous));
    }
    EXPECT_TRUE(held);
    EXPECT_TRUE(fell);
    EXPECT_GE(static_cast<float>(heldStill) * kPounceStep, HuntState::kHoldSeconds);
    EXPECT_LT(static_cast<float>(heldStill) * kPounceStep, HuntState::kHoldSeconds + kPounceStep + 1e-4f);
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kIdle; }, 100, kPounceStep));
}

// Let go as the cat leaps, the falling toy is aimed at its x and at a
// random height of the let-go range, not where it happens to be.
TEST_F(HuntStateTest, ALetGoToyIsAimedAtARandomHeight)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_TRUE(Grab(state));
    ASSERT_TRUE(HangToyAt(state, 512, 0));
    // Lowered until it hangs just over the cat, below the range.
    Harness().SetStylus(512, 680, true);
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kStalking; }, 100, kDragStep));
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetStalkTimer() <= kPounceStep; }, 100, kPounceStep));
    Harness().SetStylus(512, 680, false);
    ASSERT_TRUE(Harness().RunUntil(
        [&] { return state->GetPetPhase() == HuntState::kPouncing && state->IsPounceStarted(); }, 3, kPounceStep));
    ASSERT_EQ(state->GetToyPhase(), HuntState::kToyLetGo);
    ASSERT_GT(state->GetToyY(), static_cast<float>(HuntState::kLetGoTargetBottom));
    const int toyX = static_cast<int>(state->GetToyX());
    const Vector3& target = state->GetPounceTarget();
    bool found = false;
    for (int y = HuntState::kLetGoTargetTop; y < HuntState::kLetGoTargetBottom && !found; ++y)
    {
        const Vector3 aimed = NDSCameraManager::Instance()->PixelToPlaneZ(toyX, y);
        found = aimed.x == target.x && aimed.y == target.y;
    }
    EXPECT_TRUE(found) << target.x << "," << target.y;
    ParkStylus();
}

// The leap's top lies over the target, having risen by the height between
// mouth and target (up or down), at least a few units: a level target does
// not ask for an endless speed across. Without gravity there is no leap.
TEST(HuntPounceTest, TheLeapTopsOutOverTheTarget)
{
    const struct
    {
        Vector3 mouth;
        Vector3 target;
        float gravity;
        float height;
    } leaps[] = {{{0, 10, 5}, {20, 40, 0}, -60.0f, 30.0f},
                 {{5, 20, 12}, {-30, 25, 0}, -6.0f, 5.0f},
                 {{0, 20, 0}, {15, 10, 0}, -30.0f, 10.0f},
                 {{0, 20, 0}, {40, 20, 0}, -55.0f, HuntState::kMinimumLeap},
                 {{0, 20, 0}, {-40, 18, 0}, -55.0f, HuntState::kMinimumLeap}};
    for (const auto& c : leaps)
    {
        SCOPED_TRACE(testing::Message() << "to " << c.target.x << "," << c.target.y);
        const Vector3 v = HuntState::PounceVelocity(c.mouth, c.target, c.gravity);
        ASSERT_GT(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
        const float top = v.y / -c.gravity;
        EXPECT_NEAR(c.mouth.x + v.x * top, c.target.x, 1e-3f);
        EXPECT_NEAR(v.y * top + 0.5f * c.gravity * top * top, c.height, 1e-3f);
    }
    const Vector3 still = HuntState::PounceVelocity({0, 10, 0}, {25, 40, 0}, 0.0f);
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
}

// A toy the cat lands with is caught: the pet model counts the catch, the
// fish (chosen over the mouse) is used up and the next throw has the mouse.
TEST_F(HuntStateTest, ACatchUsesUpTheFishAndTrainsTheCat)
{
    HuntState* state = NextThrow(1, 1);
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_EQ(state->GetToyKind(), HuntState::kToyFish);
    const int ability = HuntAbility();
    // Held just over the cat's head: the leap ends at the toy.
    ASSERT_TRUE(DragIntoPounce(state, 512, 300)) << state->GetPetPhase();
    // Nearly straight above, the mouth is set aside to leap across at it.
    const Vector3& mouth = state->GetLaunchMouth();
    const Vector3& target = state->GetPounceTarget();
    EXPECT_GE(std::fabs(target.x - mouth.x), HuntState::kMinimumReach - 1e-3f);
    EXPECT_EQ(state->GetPounceVelocity().x > 0.0f, target.x > mouth.x);
    const size_t logStart = Harness().Log().size();
    // Taking the toy up squeaked too: only the bite's squeak counts here.
    HuntMarkUnplayed();
    ASSERT_TRUE(Harness().RunUntil([&] { return state->IsCaught(); }, 30, kPounceStep));
    // Caught, it shows unheld and rides in the mouth.
    EXPECT_EQ(state->GetToySprite()->currentFrame, HuntState::kToyFish);
    EXPECT_EQ(state->GetLastDistance(), 0);
    EXPECT_FALSE(state->IsBandShown());
    // The bite squeaks, and the toy in the mouth squeaks once more as the
    // fall begins.
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kHolding; }, 30, kPounceStep));
    EXPECT_TRUE(HuntSoundPlayed(HuntState::kToySound));
    HuntMarkUnplayed();
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kFalling; }, 60, kPounceStep));
    Harness().Step(kPounceStep);
    EXPECT_TRUE(HuntSoundPlayed(HuntState::kToySound));
    HuntMarkUnplayed();
    Harness().Step(kPounceStep);
    EXPECT_FALSE(HuntSoundPlayed(HuntState::kToySound));
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kIdle; }, 100, kPounceStep));

    EXPECT_EQ(Harness().Log().find("Distance:", logStart), std::string::npos) << "a miss was counted";
    EXPECT_GT(HuntAbility(), ability);
    // Trained as the pet model trains a catch of the fish, its second toy.
    const int trained = HuntAbility();
    PetBehaviour::Instance()->GetProperty(kPropertyAbility, kAbilityHunt)->SetValue(ability);
    PetBehaviour::Instance()->HuntCatch(1);
    EXPECT_EQ(trained, HuntAbility());
    EXPECT_TRUE(HuntSoundPlayed(HuntState::kLandSound));
    EXPECT_EQ(GameData::Instance()->GetItemCount("Fish"), 0);
    EXPECT_EQ(GameData::Instance()->GetItemCount("Mouse"), 1);
    EXPECT_EQ(state->GetToyKind(), HuntState::kToyMouse);
    EXPECT_EQ(state->GetToySprite()->currentFrame, HuntState::kToyMouse);
    EXPECT_FLOAT_EQ(state->GetLureSpring(), PetBehaviour::GetLureElasticity(2));
    EXPECT_FALSE(state->IsCaught());
    EXPECT_EQ(state->GetToyPhase(), HuntState::kToyAtRest);
    EXPECT_EQ(state->GetToySprite()->x, kStartX);
    EXPECT_EQ(state->GetToySprite()->y, kStartY);
    EXPECT_EQ(state->GetClosestDistance(), -1);
    EXPECT_EQ(Pet::Instance()->GetPosition().y, 0.0f);
    EXPECT_EQ(NewErrors(), 0) << Harness().Log();
}

TEST_F(HuntStateTest, ACatchUsesUpTheMouseWhenNoFishIsLeft)
{
    HuntState* state = NextThrow(0, 2);
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_EQ(state->GetToyKind(), HuntState::kToyMouse);
    ASSERT_TRUE(DragIntoPounce(state, 512, 300)) << state->GetPetPhase();
    ASSERT_TRUE(Harness().RunUntil([&] { return state->IsCaught(); }, 30, kPounceStep));
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kIdle; }, 200, kPounceStep));
    EXPECT_EQ(GameData::Instance()->GetItemCount("Mouse"), 1);
    EXPECT_EQ(GameData::Instance()->GetItemCount("Fish"), 0);
    EXPECT_EQ(state->GetToyKind(), HuntState::kToyMouse);
}

// Snatched away as the cat leaps, the toy is missed: the pet model hears
// how near the mouth came, and the cat gets back to its place.
TEST_F(HuntStateTest, AMissReportsTheClosestDistanceOfThePounce)
{
    HuntState* state = NextThrow(1, 0);
    ASSERT_NE(state, nullptr) << Harness().Log();
    const int ability = HuntAbility();
    // The fish hangs 94 below the point held: high over the cat, at the
    // edge of the reaction distance. Just before the cat leaps it is yanked
    // aside, and the cat leaps at where it was.
    ASSERT_TRUE(Grab(state));
    Harness().SetStylus(512, 290, true);
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kStalking; }, 100, kDragStep));
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetStalkTimer() < 0.25f; }, 30, kPounceStep));
    Harness().SetStylus(1020, 384, true);
    ASSERT_TRUE(Harness().RunUntil(
        [&] { return state->GetPetPhase() == HuntState::kPouncing && state->IsPounceStarted(); }, 30, kPounceStep));
    int closest = state->GetLastDistance();
    const size_t logStart = Harness().Log().size();
    while (state->GetPetPhase() >= HuntState::kPouncing && state->GetPetPhase() <= HuntState::kFalling)
    {
        // The landing pose blends in over a quarter of a second.
        const float land = HuntPoseWeight(HuntState::kLandAnimation);
        Harness().Step(kPounceStep);
        closest = std::min(closest, state->GetLastDistance());
        ASSERT_FALSE(state->IsCaught()) << state->GetLastDistance();
        EXPECT_LE(HuntPoseWeight(HuntState::kLandAnimation) - land, HuntState::kMissBlendSpeed * kPounceStep + 1e-4f);
    }
    ASSERT_EQ(state->GetPetPhase(), HuntState::kRecovering);
    EXPECT_GE(closest, 100);
    EXPECT_EQ(state->GetClosestDistance(), closest);
    EXPECT_NE(Harness().Log().find("Distance: " + std::to_string(closest) + ",", logStart), std::string::npos)
        << Harness().Log().substr(logStart);
    EXPECT_TRUE(HuntSoundPlayed(HuntState::kLandSound));
    // Queued, and begun once the leap's animation has ended.
    EXPECT_TRUE(Pet::Instance()->GetQueuedAnimation() == HuntState::kWatchAnimation ||
                Pet::Instance()->GetCurrentAnimation() == HuntState::kWatchAnimation);
    EXPECT_FLOAT_EQ(Pet::Instance()->GetPosition().x, 0.0f);
    EXPECT_LT(Pet::Instance()->GetPosition().y, 0.0f);
    EXPECT_EQ(Pet::Instance()->GetPosition().z, 0.0f);
    // Nothing is used up by a miss.
    EXPECT_EQ(GameData::Instance()->GetItemCount("Fish"), 1);
    // Trained as the pet model trains a miss of the fish, its second toy.
    const int trained = HuntAbility();
    PetBehaviour::Instance()->GetProperty(kPropertyAbility, kAbilityHunt)->SetValue(ability);
    PetBehaviour::Instance()->HuntMiss(1, closest);
    EXPECT_EQ(trained, HuntAbility());

    // Back on the ground line the cat watches the toy again.
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetPetPhase() != HuntState::kRecovering; }, 100, kQuickStep));
    EXPECT_EQ(state->GetPetPhase(), HuntState::kWatching);
    EXPECT_GE(Pet::Instance()->GetPosition().y, 0.0f);
}

// Let go, the toy falls with its band; leaving the bottom of the screen it
// comes back to its start. A cat that was crouching or stalking also gets
// back to the ground line.
TEST_F(HuntStateTest, ALetGoToyFallsAndComesBack)
{
    const struct
    {
        int anchorX;
        int anchorY;
        int phaseAtRelease;
        int phaseAfter;
    } cases[] = {{100, 40, HuntState::kWatching, HuntState::kIdle},
                 {800, 200, HuntState::kAttentive, HuntState::kIdle},
                 {800, 600, HuntState::kCrouching, HuntState::kRecovering}};
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "released at phase " << c.phaseAtRelease);
        ASSERT_TRUE(Grab(state));
        Harness().SetStylus(c.anchorX, c.anchorY, true);
        // Let go while the toy swings down.
        ASSERT_TRUE(Harness().RunUntil(
            [&] { return state->GetPetPhase() == c.phaseAtRelease && state->GetToyVelocityY() > 0.0f; }, 100,
            kDragStep));
        const float speed = state->GetToyVelocityY();
        Harness().SetStylus(c.anchorX, c.anchorY, false);
        Harness().Step(kQuickStep);
        ASSERT_EQ(state->GetToyPhase(), HuntState::kToyLetGo);
        // The anchor goes on at the toy's speed, a frame step's worth per 1/30 s.
        EXPECT_FLOAT_EQ(state->GetAnchorFallSpeed(), speed * 30.0f);
        EXPECT_EQ(state->GetToySprite()->currentFrame, HuntState::kToyLure);
        EXPECT_FALSE(state->IsBandShown());
        const float anchorY = state->GetAnchorY();
        Harness().Step(kQuickStep);
        EXPECT_FLOAT_EQ(state->GetAnchorY(), anchorY + kQuickStep * speed * 30.0f);

        ASSERT_TRUE(Harness().RunUntil([&] { return state->GetToyPhase() == HuntState::kToyAtRest; }, 100,
                                       kQuickStep));
        EXPECT_EQ(state->GetToySprite()->x, kStartX);
        EXPECT_EQ(state->GetToySprite()->y, kStartY);
        EXPECT_EQ(state->GetPetPhase(), c.phaseAfter);
        if (c.phaseAfter == HuntState::kRecovering)
        {
            // Placed at -3 in the middle and risen for the frame.
            EXPECT_NEAR(Pet::Instance()->GetPosition().y, -3.0f + 7.5f * kQuickStep, 1e-4f);
            EXPECT_EQ(Pet::Instance()->GetPosition().x, 0.0f);
            EXPECT_EQ(Pet::Instance()->GetPosition().z, 0.0f);
            ASSERT_TRUE(
                Harness().RunUntil([&] { return state->GetPetPhase() == HuntState::kWatching; }, 100, kQuickStep));
            // It stops rising at the first frame on the ground line.
            EXPECT_GE(Pet::Instance()->GetPosition().y, 0.0f);
            EXPECT_LT(Pet::Instance()->GetPosition().y, 7.5f * kQuickStep);
        }
    }
}

// The band is drawn from the point held toward the toy: straight up to a
// toy above it, straight down to one hanging below.
TEST_F(HuntStateTest, TheBandPointsFromThePointHeldToTheToy)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_TRUE(Grab(state));
    ASSERT_TRUE(HangToyAt(state, 100, 40));
    // Pulled straight down past the toy: for a frame the toy is above it.
    Harness().SetStylus(100, 400, true);
    Harness().Step();
    ASSERT_LT(state->GetBandY(), -100.0f);
    ASSERT_EQ(static_cast<int>(state->GetBandX()), 0);
    EXPECT_NEAR(state->GetBandSprite()->angle, -90.0f, 0.5f);
    ASSERT_TRUE(HangToyAt(state, 100, 400));
    EXPECT_NEAR(state->GetBandSprite()->angle, 90.0f, 0.5f);
    ASSERT_TRUE(DropToy(state));
}

// A toy back at its start is back at rest: taken up again, it only starts
// to drop under its weight, whatever speed and band it last fell with.
TEST_F(HuntStateTest, AToyBackAtItsStartSetsOffFromRest)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    // Flung aside and let go, it falls off the screen swinging.
    ASSERT_TRUE(Grab(state));
    Harness().SetStylus(kStartX - 400, kStartY, true);
    Harness().Steps(2);
    ASSERT_NE(state->GetToyVelocityX(), 0.0f);
    ParkStylus();
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetToyPhase() == HuntState::kToyAtRest; }, 100, kQuickStep));
    ASSERT_EQ(state->GetToySprite()->x, kStartX);

    ASSERT_TRUE(Grab(state));
    EXPECT_EQ(state->GetToyVelocityX(), 0.0f);
    EXPECT_EQ(state->GetToyX(), static_cast<float>(kStartX));
    // Its weight: 60 units a second faster every second.
    EXPECT_NEAR(state->GetToyVelocityY(), 60.0f * ScreenHarness::kStep, 1e-4f);
    EXPECT_NEAR(state->GetToyY(), static_cast<float>(kStartY) + state->GetToyVelocityY(), 1e-4f);
    ASSERT_TRUE(DropToy(state));
}

// Let go while the band pulls it upward, the toy leaves the band's end to
// fall from rest, not at the speed the last throw's end fell with.
TEST_F(HuntStateTest, AToyLetGoAsItRisesDropsTheBandFromRest)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_TRUE(Grab(state));
    // Top left, out of the cat's attention, then jerked up.
    ASSERT_TRUE(HangToyAt(state, 100, 40));
    Harness().SetStylus(100, 0, true);
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetToyVelocityY() < 0.0f; }, 10, kQuickStep));
    Harness().SetStylus(100, 0, false);
    Harness().Step(kQuickStep);
    ASSERT_EQ(state->GetToyPhase(), HuntState::kToyLetGo);
    EXPECT_EQ(state->GetAnchorFallSpeed(), 0.0f);
    const float anchorY = state->GetAnchorY();
    Harness().Step(kQuickStep);
    EXPECT_EQ(state->GetAnchorY(), anchorY);
    Harness().Step(kQuickStep);
    EXPECT_GT(state->GetAnchorY(), anchorY);
    ASSERT_TRUE(Harness().RunUntil([&] { return state->GetToyPhase() == HuntState::kToyAtRest; }, 100, kQuickStep));
}

// The day's end holds the garden where it is: its box opens and the toy
// swinging on its band goes no further.
TEST_F(HuntStateTest, TheEndOfTheDayHoldsTheGarden)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_TRUE(Grab(state));
    Harness().SetStylus(100, 150, true);
    Harness().Steps(2);
    GameData* career = GameData::Instance();
    const int time = career->GetTime();
    career->SetTime(GameClock::kDayEndMinutes / 60, GameClock::kDayEndMinutes % 60);
    Harness().Step();
    const bool boxed = state->GetMessageBox() != nullptr && state->GetMessageBox()->visible;
    const std::string title = boxed ? state->GetMessageBox()->GetTitleText().GetText() : "";
    const float heldX = state->GetToyX();
    const float heldY = state->GetToyY();
    Harness().Steps(5);
    const float laterX = state->GetToyX();
    const float laterY = state->GetToyY();

    // Put away for the next test.
    if (state->GetMessageBox() != nullptr)
        state->GetMessageBox()->visible = false;
    GameLoop::Instance()->SetPaused(false, GameLoop::kMainScreen, false, false);
    career->SetTime(time / 60, time % 60);
    ParkStylus();
    EXPECT_TRUE(boxed);
    EXPECT_EQ(title, NDSTextManager::Instance()->GetText("EndOfDayBox"));
    EXPECT_EQ(laterX, heldX);
    EXPECT_EQ(laterY, heldY);
}

// The pause key holds the garden, the toy on its band included, until it
// is pressed again.
TEST_F(HuntStateTest, ThePauseKeyHoldsTheGardenUntilPressedAgain)
{
    HuntState* state = NextThrow();
    ASSERT_NE(state, nullptr) << Harness().Log();
    ASSERT_TRUE(Grab(state));
    Harness().SetStylus(100, 150, true);
    Harness().Steps(2);
    Harness().PressKey(platform::vk::kEscape);
    GameLoop* loop = GameLoop::Instance();
    const bool paused = loop->IsPaused(GameLoop::kMainScreen);
    const float heldY = state->GetToyY();
    Harness().Steps(3);
    const float laterY = state->GetToyY();
    Harness().PressKey(platform::vk::kEscape);
    const bool resumed = !loop->IsPaused(GameLoop::kMainScreen);
    Harness().Steps(2);
    const float resumedY = state->GetToyY();

    // Put away for the next test.
    for (int screen : {GameLoop::kMainScreen, GameLoop::kSubScreen})
        loop->SetPaused(false, screen, false, true);
    ParkStylus();
    EXPECT_TRUE(paused);
    EXPECT_EQ(laterY, heldY);
    EXPECT_TRUE(resumed);
    EXPECT_NE(resumedY, laterY);
}

// Damaged or missing scene values are named in the log; the defaults stand
// in and the garden runs. Without the hunting animations (the data here has
// none, and the career's pet is a dog) the toy stays where it is.
TEST(HuntStateDataTest, DamagedOrMissingSceneValuesAreReported)
{
    const struct
    {
        const char* file;
        int startX;
        int startY;
        int attention;
        int reaction;
        int stalkMin;
        int stalkMax;
        const char* logged;
    } cases[] = {
        {nullptr, 0, 0, 560, 400, 15, 45, "Hunt.xml cannot be read"},
        {"<Hunt><StartValues><SymbolStart x=\"10\" y=\"far\"/></StartValues>"
         "<Constants><AttentionDistance len=\"50\"/></Constants>"
         "<Timers><StalkTimer min=\"30\" max=\"20\"/></Timers></Hunt>",
         40, 0, 200, 400, 15, 45, "y=\"far\""},
        // Values that the screen scaling would overflow keep what they had.
        {"<Hunt><StartValues><SymbolStart x=\"999999999\" y=\"20\"/></StartValues>"
         "<Constants><ReactionDistance len=\"-2000000000\"/></Constants></Hunt>",
         0, 80, 560, 400, 15, 45, "x=\"999999999\" of SymbolStart lies far off any screen"},
        // The dog's part changes only what it names; a damaged value there
        // keeps the file's, already scaled to the screen.
        {"<Hunt><StartValues><SymbolStart x=\"10\" y=\"20\"/></StartValues>"
         "<Constants><AttentionDistance len=\"50\"/><ReactionDistance len=\"60\"/></Constants>"
         "<Timers><StalkTimer min=\"0\" max=\"10\"/></Timers>"
         "<DogOnly><StartValues><SymbolStart x=\"left\" y=\"up\"/></StartValues>"
         "<Constants><AttentionDistance len=\"near\"/></Constants></DogOnly></Hunt>",
         40, 80, 200, 240, 0, 10, "y=\"up\" of SymbolStart is not a whole number; 20 is used"},
        {"<Hunt><Timers><StalkTimer min=\"20\" max=\"20\"/></Timers></Hunt>", 0, 0, 560, 400, 15, 45,
         "the stalk time 20 to 20 of Hunt is no range; 15 to 45 is kept"},
    };
    ScreenHarness::Options options;
    options.resets = HouseScreenOptions().resets;
    ScreenHarness harness(options);
    GameData::SetHooks(ProgramCareerHooks());
    ASSERT_TRUE(harness.Start("HuntState"));
    MakeHealthyPet();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.logged);
        if (c.file != nullptr)
        {
            harness.WriteProjectFile("Hunt/Hunt.xml", c.file);
            ASSERT_TRUE(EnterHuntQuickly(harness, "HuntState"));
        }
        harness.Step();
        HuntState* state = CurrentStateAs<HuntState>();
        ASSERT_NE(state, nullptr) << harness.Log();
        EXPECT_TRUE(harness.LogContains(c.logged)) << harness.Log();
        // A breed's part need not repeat what the file gives.
        EXPECT_FALSE(harness.LogContains("DogOnly has no")) << harness.Log();
        EXPECT_EQ(state->GetStartX(), c.startX);
        EXPECT_EQ(state->GetStartY(), c.startY);
        // The toy rests where the file starts it.
        EXPECT_FLOAT_EQ(state->GetToyX(), static_cast<float>(c.startX));
        EXPECT_FLOAT_EQ(state->GetToyY(), static_cast<float>(c.startY));
        EXPECT_EQ(state->GetAttentionDistance(), c.attention);
        EXPECT_EQ(state->GetReactionDistance(), c.reaction);
        EXPECT_EQ(state->GetStalkMinimum(), c.stalkMin);
        EXPECT_EQ(state->GetStalkMaximum(), c.stalkMax);

        EXPECT_FALSE(state->IsPlayable());
        EXPECT_TRUE(harness.LogContains("HuntState: the pet has no hunting animations (breed 0)")) << harness.Log();
        harness.SetStylus(c.startX, c.startY, true);
        harness.Steps(2);
        EXPECT_EQ(state->GetToyPhase(), HuntState::kToyAtRest);
        EXPECT_EQ(state->GetPetPhase(), HuntState::kIdle);
        harness.SetStylus(c.startX, c.startY, false);
        harness.Step();
        EXPECT_EQ(harness.CurrentState(), "HuntState");
    }
}
}
