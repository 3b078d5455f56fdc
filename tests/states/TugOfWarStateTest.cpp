#include "states/TugOfWarState.h"
#include "tests/states/StateTestSupport.h"

#include "core/MathUtil.h"
#include "core/Quaternion.h"
#include "framework/Animation.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/text/NDSTextManager.h"
#include "platform/os/VirtualKeys.h"
#include "states/base/GameClock.h"
#include "states/base/NDSHud.h"
#include "states/base/ParallaxView.h"
#include "states/base/SceneXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tugofwarstatetest
{
constexpr int kCatBreed = 4;
constexpr int kHandleX = 320;
constexpr int kHandleY = 592;

float Segments(const TugOfWarState& state, int count)
{
    float length = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const TugOfWarState::RopePoint& a = state.GetRopePoint(i);
        const TugOfWarState::RopePoint& b = state.GetRopePoint(i + 1);
        length += std::hypot(b.x - a.x, b.y - a.y);
    }
    return length;
}

float PetX()
{
    return Pet::Instance()->GetPosition().x;
}

SoundVoice* Voice(int sound)
{
    return NDSSoundEngine::Instance()->GetSound(sound);
}

bool Playing(int sound)
{
    const SoundVoice* voice = Voice(sound);
    return voice != nullptr && voice->IsPlaying();
}

// The rope's stretch band as it sounds: -1 slack, then 0 to 2 tauter.
int StretchBand(float length)
{
    int band = -1;
    for (float limit : TugOfWarState::kStretchLengths)
        band += length >= limit ? 1 : 0;
    return band;
}

// What a game shows a few frames after it starts, the stylus away.
struct Round
{
    std::vector<float> rope;
    int sprites[6] = {};
    Vector3 pet;
    int animation = -1;
    int tension = 0;

    explicit Round(const TugOfWarState& state)
    {
        for (int i = 0; i < TugOfWarState::kRopePointCount; ++i)
        {
            rope.push_back(state.GetRopePoint(i).x);
            rope.push_back(state.GetRopePoint(i).y);
        }
        const ImageSprite* shown[3] = {state.GetHandleSprite(), state.GetKnotSprite(), state.GetMarkerSprite()};
        for (int i = 0; i < 3; ++i)
        {
            sprites[2 * i] = shown[i]->x;
            sprites[2 * i + 1] = shown[i]->y;
        }
        pet = Pet::Instance()->GetPosition();
        animation = Pet::Instance()->GetCurrentAnimation();
        tension = state.GetTension();
    }
};

// One program run for the suite: each test enters the game afresh.
class TugOfWarStateTest : public testing::Test
{
protected:
    static constexpr float kSwitchStep = 0.3f;
    // The bite is timed by the animation, the wait and the pull by frames.
    static constexpr float kBiteStep = 0.2f;
    // Fine enough to see when in the grab the bite comes.
    static constexpr float kBiteCheckStep = 0.05f;

    static void SetUpTestSuite()
    {
        GameData::SetHooks(ProgramCareerHooks());
        s_harness = std::make_unique<ScreenHarness>(HouseScreenOptions());
        s_harness->Start("TugOfWarState");
    }

    static void TearDownTestSuite() { s_harness.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_harness->IsStarted());
        m_errors = s_harness->Errors();
        m_logStart = s_harness->Log().size();
        m_harness.SetStylus(700, 200, false);
    }

    // A healthy pet of the breed in a new game: a new round of the game
    // that runs, or the game entered afresh for another breed.
    TugOfWarState* Start(int breed = 0)
    {
        MakeHealthyPet();
        // A new breed takes the animations away: the game starts afresh.
        const bool newBreed = GameData::Instance()->GetBreed() != breed;
        if (newBreed)
            Pet::Instance()->SetBreed(breed);
        if (!newBreed)
        {
            // The same game goes on: a new round from the start.
            TugOfWarState* state = CurrentStateAs<TugOfWarState>();
            if (state == nullptr)
                return nullptr;
            state->ResetGame();
            m_harness.Step();
            return state;
        }
        SwitchManager::Instance()->RequestSwitch("TugOfWarState", GameLoop::kRequestScreen, 0);
        if (!m_harness.RunUntil(
                [&] { return m_harness.PendingState().empty() && m_harness.CurrentState() == "TugOfWarState"; }, 20,
                kSwitchStep))
            return nullptr;
        m_harness.Step();
        return CurrentStateAs<TugOfWarState>();
    }

    // The stylus takes the handle and holds it there.
    void TakeHandle() { m_harness.SetStylus(kHandleX, kHandleY, true); }

    // Holds the handle until the pet has the rope and stands holding it.
    bool RunToHolding(TugOfWarState* state)
    {
        TakeHandle();
        return m_harness.RunUntil([&] { return state->GetPhase() == TugOfWarState::kHolding; }, 40, kBiteStep);
    }

    bool RunToPulling(TugOfWarState* state)
    {
        return RunToHolding(state) &&
               m_harness.RunUntil([&] { return state->GetPhase() == TugOfWarState::kPulling; }, 200);
    }

    // The pet bites the rope while the stylus drags the handle away: the
    // rope keeps swinging from then on.
    bool SwingTheRope(TugOfWarState* state)
    {
        TakeHandle();
        m_harness.Step();
        if (state->GetPhase() != TugOfWarState::kBiting)
            return false;
        m_harness.SetStylus(kHandleX - 120, kHandleY - 100, true);
        m_harness.Step();
        return true;
    }

    void LetGo(int x = kHandleX, int y = kHandleY)
    {
        m_harness.SetStylus(x, y, false);
        m_harness.Step();
    }

    int NewErrors() const { return m_harness.Errors() - m_errors; }
    // What the pet's rules logged during this test.
    bool Logged(const char* text) const { return m_harness.Log().find(text, m_logStart) != std::string::npos; }

    static inline std::unique_ptr<ScreenHarness> s_harness;
    ScreenHarness& m_harness = *s_harness;
    int m_errors = 0;
    size_t m_logStart = 0;
};

TEST_F(TugOfWarStateTest, ThePetShowsAtTheSizeOfTheSideViewGames)
{
    // Whatever size another game left the pet at.
    Pet::Instance()->SetScale(0.5f, 0.5f, 0.5f);
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->ResetGame();
    const Pet* pet = Pet::Instance();
    EXPECT_EQ(pet->GetMotionScale(), pet->GetScale());
    // On the ground at its start, turned side-on to the rope and no other way.
    EXPECT_EQ(pet->GetPosition().x, TugOfWarState::kPetStartX);
    EXPECT_EQ(pet->GetPosition().y, 0.0f);
    EXPECT_EQ(pet->GetPosition().z, 0.0f);
    const Quaternion side =
        QuaternionFromAxisAngle(TugOfWarState::kPetTurnDegrees * kDegToRad, Vector3(0.0f, 1.0f, 0.0f));
    const Quaternion& turned = pet->GetOrientation();
    EXPECT_NEAR(std::fabs(turned.w * side.w + turned.x * side.x + turned.y * side.y + turned.z * side.z), 1.0f, 1e-5f);

    // A stretch of the model as tall as the dog, upright at the pet, is as
    // tall on the screen here as on the side view's plane.
    constexpr float kModelHeight = 60.0f;
    const Vector3& at = pet->GetPosition();
    const float rise = kModelHeight * pet->GetScale().y;
    int foot[2] = {};
    int head[2] = {};
    NDSCameraManager::Instance()->WorldToScreen(at.x, at.y, at.z, foot);
    NDSCameraManager::Instance()->WorldToScreen(at.x, at.y + rise, at.z, head);
    const float sideView = kModelHeight * ParallaxView::kPetScale / ParallaxView::PlaneScale();
    EXPECT_NEAR(static_cast<float>(foot[1] - head[1]), sideView, 2.0f);
    EXPECT_GT(sideView, 150.0f);
    EXPECT_LT(sideView, 300.0f);

    // A camera twice as far off shows the pet twice as large in the world,
    // so it keeps its size on the screen.
    auto loadCameraAt = [state](const char* z) {
        const std::string text =
            std::string("<TugOfWar><Camera><Projection type=\"Perspective\" fov=\"30\" aspect=\"1.333\" "
                        "nearClip=\"1\" farClip=\"2000\"/><Orientation type=\"Orientation\" angleX=\"0\" "
                        "angleY=\"0\" angleZ=\"0\" x=\"-32\" y=\"85\" z=\"") +
            z + "\"/></Camera></TugOfWar>";
        return LoadSceneText(*state, text);
    };
    ASSERT_TRUE(loadCameraAt("360"));
    state->ResetGame();
    EXPECT_FLOAT_EQ(pet->GetScale().x, 2.0f);
    // Its steps grow with it.
    EXPECT_EQ(pet->GetMotionScale(), pet->GetScale());
    ASSERT_TRUE(loadCameraAt("180"));
    state->ResetGame();
    EXPECT_FLOAT_EQ(pet->GetScale().x, 1.0f);
}

TEST_F(TugOfWarStateTest, StartsReadyWithTheSceneValuesAndTheRopeLaidOutFromTheHandleToThePet)
{
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetWaitBeforePull().min, 20);
    EXPECT_EQ(state->GetWaitBeforePull().max, 60);
    EXPECT_EQ(state->GetFirstPullTime().min, 60);
    EXPECT_EQ(state->GetFirstPullTime().max, 120);
    EXPECT_EQ(state->GetBreakTime().min, 10);
    EXPECT_EQ(state->GetPullTime().max, 240);
    EXPECT_EQ(state->GetPetWinPoint(), 140);
    EXPECT_EQ(state->GetPetLosePoint(), 125);
    EXPECT_FLOAT_EQ(state->GetRubberLengthFactor(), 0.25f);
    EXPECT_FLOAT_EQ(state->GetBiteTime(), TugOfWarState::kDogBiteTime);
    EXPECT_FLOAT_EQ(state->GetMouthOffset().y, -1.458984375f);
    EXPECT_STREQ(state->GetBackState(), "MainMenuState");

    EXPECT_EQ(state->GetPhase(), TugOfWarState::kReady);
    EXPECT_EQ(state->GetEndMode(), TugOfWarState::kBothEndsHeld);
    EXPECT_FALSE(state->IsBitten());
    EXPECT_EQ(state->GetHandleSprite()->x, kHandleX);
    EXPECT_EQ(state->GetHandleSprite()->y, kHandleY);
    EXPECT_EQ(state->GetKnotSprite()->x, 576);
    EXPECT_EQ(state->GetGrassSprite()->y, TugOfWarState::kGrassY);
    EXPECT_EQ(state->GetGrassSprite()->frameWidth, TugOfWarState::kGardenWidth);
    EXPECT_TRUE(state->GetCommandHud()->IsHidden() ||
                state->GetCommandHud()->GetFadeState() == NDSHud::kFadingOut);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), TugOfWarState::kStandAnimation);

    // The measured length leaves out the last segment, at the pet's mouth.
    const float eighteen = Segments(*state, TugOfWarState::kMeasuredSegments);
    const float nineteen = Segments(*state, TugOfWarState::kRopePointCount - 1);
    m_harness.Step();
    EXPECT_NEAR(state->GetRopeLength(), eighteen, 0.01f);
    EXPECT_GT(nineteen - eighteen, 1.0f);
    EXPECT_EQ(state->GetCommandHud()->GetGauge().value, state->GetTension());

    // A touch away from the handle starts nothing.
    m_harness.Tap(700, 200);
    EXPECT_EQ(state->GetPhase(), TugOfWarState::kReady);
    EXPECT_EQ(NewErrors(), 0) << m_harness.Log();

    // Points far off any screen are held where scaling them cannot overflow;
    // the game's own points are put back afterwards.
    auto loadPoints = [state](const char* win, const char* lose) {
        const std::string text = std::string("<TugOfWar><Constants><PetWinPoint value=\"") + win +
                                 "\"/><PetLoosePoint value=\"" + lose + "\"/></Constants></TugOfWar>";
        return LoadSceneText(*state, text);
    };
    ASSERT_TRUE(loadPoints("999999999", "-3000000000"));
    EXPECT_EQ(state->GetPetWinPoint(), SceneXml::kFarOff);
    EXPECT_EQ(state->GetPetLosePoint(), -SceneXml::kFarOff);
    EXPECT_TRUE(Logged("TugOfWarState: value=\"999999999\" of PetWinPoint lies far off any screen"))
        << m_harness.Log();
    ASSERT_TRUE(loadPoints("140", "125"));
    EXPECT_EQ(state->GetPetWinPoint(), 140);
    EXPECT_EQ(state->GetPetLosePoint(), 125);

    // A rubber factor as large as a float allows still reads on the gauge;
    // one that is no finite number reads as 0, a slack rope.
    auto loadFactor = [state](const char* factor) {
        const std::string text = std::string("<TugOfWar><Constants><RubberLenFactor value=\"") + factor +
                                 "\"/></Constants></TugOfWar>";
        return LoadSceneText(*state, text);
    };
    ASSERT_GT(state->GetRopeLength(), 1.0f);
    const struct
    {
        const char* factor;
        int tension;
    } factors[] = {{"3e38", TugOfWarState::kMaxTension}, {"-3e38", 0}, {"inf", 0}, {"nan", 0}};
    for (const auto& c : factors)
    {
        ASSERT_TRUE(loadFactor(c.factor));
        EXPECT_EQ(state->GetTension(), c.tension) << c.factor;
    }
    ASSERT_TRUE(loadFactor("0.25"));
    EXPECT_FLOAT_EQ(state->GetRubberLengthFactor(), 0.25f);
}

TEST_F(TugOfWarStateTest, TakingTheHandleStartsAGameAndThePetBitesAtItsBiteTime)
{
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicOutdoor);
    ASSERT_NE(Voice(TugOfWarState::kGrabSound), nullptr);
    Voice(TugOfWarState::kGrabSound)->Stop();
    TakeHandle();
    m_harness.Step();
    ASSERT_EQ(state->GetPhase(), TugOfWarState::kBiting);
    // The handle is heard taken, and again when the pet's teeth close on
    // the rope.
    EXPECT_TRUE(Playing(TugOfWarState::kGrabSound));
    Voice(TugOfWarState::kGrabSound)->Stop();
    EXPECT_FLOAT_EQ(state->GetHandleX(), static_cast<float>(kHandleX));
    EXPECT_FLOAT_EQ(state->GetHandleY(), static_cast<float>(kHandleY));

    // While the pet reaches for it the rope already follows the handle and
    // sounds its stretch.
    m_harness.SetStylus(kHandleX - 120, kHandleY, true);
    m_harness.Steps(2);
    ASSERT_EQ(state->GetPhase(), TugOfWarState::kBiting);
    EXPECT_EQ(state->GetHandleSprite()->x, kHandleX - 120);
    // The rope's end trails the handle by a frame.
    EXPECT_FLOAT_EQ(state->GetRopePoint(0).x, static_cast<float>(kHandleX - 120) + TugOfWarState::kHandleRopeX);
    EXPECT_TRUE(m_harness.RunUntil(
        [&] { return Playing(TugOfWarState::kStretchSound) || state->GetPhase() != TugOfWarState::kBiting; }, 20));
    EXPECT_EQ(state->GetPhase(), TugOfWarState::kBiting);
    TakeHandle();
    EXPECT_GE(state->GetHoldTicks(), 20);
    EXPECT_LT(state->GetHoldTicks(), 60);
    EXPECT_GE(state->GetPullTicks(), 60);
    EXPECT_LT(state->GetPullTicks(), 120);
    EXPECT_FLOAT_EQ(state->GetPullFactor(), PetBehaviour::Instance()->GetTugPullFactor());
    EXPECT_FALSE(state->GetCommandHud()->IsHidden());

    ASSERT_TRUE(m_harness.RunUntil([&] { return state->IsBitten(); }, 60, kBiteCheckStep)) << m_harness.Log();
    EXPECT_TRUE(Playing(TugOfWarState::kGrabSound));
    const Animation* grab = AnimationManager::Instance()->GetPetAnimation(TugOfWarState::kGrabAnimation);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), TugOfWarState::kGrabAnimation);
    EXPECT_GE(grab->GetTime(), TugOfWarState::kDogBiteTime);
    EXPECT_LT(grab->GetTime(), TugOfWarState::kDogBiteTime + 0.1f);

    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == TugOfWarState::kHolding; }, 20, kBiteStep));
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), TugOfWarState::kHoldAnimation);
    EXPECT_EQ(NewErrors(), 0) << m_harness.Log();
}

TEST_F(TugOfWarStateTest, LettingGoFreesThePlayersEndUnlessThePetPullsAndLettingGoAgainStartsANewGame)
{
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    TakeHandle();
    m_harness.Steps(3);
    ASSERT_EQ(state->GetPhase(), TugOfWarState::kBiting);
    LetGo();
    EXPECT_EQ(state->GetPhase(), TugOfWarState::kOver);
    EXPECT_EQ(state->GetEndMode(), TugOfWarState::kPlayerEndFree);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), TugOfWarState::kLetGoAnimation);
    EXPECT_TRUE(Logged("Rope release!"));

    // The free handle hangs at the rope's end.
    m_harness.Step();
    EXPECT_EQ(state->GetHandleSprite()->x,
              static_cast<int>(state->GetRopePoint(0).x - TugOfWarState::kFreeHandleOffset));

    TakeHandle();
    m_harness.Step();
    LetGo();
    EXPECT_EQ(state->GetPhase(), TugOfWarState::kReady);
    EXPECT_EQ(state->GetEndMode(), TugOfWarState::kBothEndsHeld);
    EXPECT_FALSE(state->IsBitten());
    EXPECT_FLOAT_EQ(state->GetRopePoint(19).x, 348.0f + 228.0f * 0.05f * 19.0f);

    // Let go just as the pet starts a pull: the handle stays on the rope.
    ASSERT_TRUE(RunToPulling(state)) << m_harness.Log();
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), TugOfWarState::kPullAnimation);
    const size_t releases = m_harness.Log().find("Rope release!", m_logStart);
    LetGo();
    EXPECT_EQ(state->GetPhase(), TugOfWarState::kOver);
    EXPECT_EQ(state->GetEndMode(), TugOfWarState::kBothEndsHeld);
    EXPECT_NE(Pet::Instance()->GetCurrentAnimation(), TugOfWarState::kLetGoAnimation);
    EXPECT_NE(m_harness.Log().find("Rope release!", releases + 1), std::string::npos);
}

TEST_F(TugOfWarStateTest, ThePetWinsPastItsWinPointLosesPastItsLosePointAndASlackRopeSetsUpTheNextGame)
{
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(RunToPulling(state)) << m_harness.Log();
    // The handle goes over to the pet's side, and the rope's middle follows.
    int x = kHandleX;
    for (int frame = 0; frame < 120 && state->GetPhase() != TugOfWarState::kOver; ++frame)
    {
        x = std::min(x + 12, 760);
        m_harness.SetStylus(x, kHandleY, true);
        m_harness.Step();
    }
    ASSERT_EQ(state->GetPhase(), TugOfWarState::kOver) << state->GetMarkerSprite()->x;
    EXPECT_GT(state->GetMarkerSprite()->x, state->GetPetWinPoint() * TugOfWarState::kPointScale);
    EXPECT_EQ(state->GetEndMode(), TugOfWarState::kPlayerEndFree);
    EXPECT_TRUE(Logged("Player loose!"));

    // The free end falls slack, and a new game is ready (the stylus, still
    // down, is not on the handle).
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == TugOfWarState::kReady; }, 120, kBiteStep));
    EXPECT_LT(state->GetRopeLength(), TugOfWarState::kSlackLength);
    EXPECT_EQ(state->GetHandleSprite()->x, kHandleX);
    LetGo(x);
    EXPECT_EQ(state->GetPhase(), TugOfWarState::kReady);

    // Next game: the pet, dragged far to the left at once, has its mouth
    // past the lose point.
    ASSERT_TRUE(RunToPulling(state)) << m_harness.Log();
    const Vector3 at = Pet::Instance()->GetPosition();
    Pet::Instance()->SetPosition(at.x - 60.0f, at.y, at.z);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == TugOfWarState::kOver; }, 5)) << m_harness.Log();
    EXPECT_LT(state->GetPetEndX() + TugOfWarState::kLoseMargin,
              static_cast<float>(state->GetPetLosePoint() * TugOfWarState::kPointScale));
    EXPECT_EQ(state->GetEndMode(), TugOfWarState::kPetEndFree);
    EXPECT_TRUE(Logged("Dog loose!"));
}

TEST_F(TugOfWarStateTest, ATautRopeDragsThePetOnlyAbove66AndBreaksItsGripAt127)
{
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(RunToHolding(state)) << m_harness.Log();
    SoundVoice* snap = NDSSoundEngine::Instance()->GetSound(TugOfWarState::kSnapSound);
    ASSERT_NE(snap, nullptr);
    snap->Stop();

    // The handle goes away from the pet, slowly while the rope is slack,
    // then fast, until the rope is too taut for the pet to hold.
    const float pull = state->GetPullFactor();
    int x = kHandleX;
    int y = kHandleY;
    bool slackMoves = false;
    bool dragMoves = false;
    int band = StretchBand(state->GetRopeLength());
    std::vector<int> bandsHeard;
    for (int frame = 0; frame < 80 && state->GetPhase() != TugOfWarState::kOver; ++frame)
    {
        const int before = x;
        x = std::max(x - (state->GetTension() <= TugOfWarState::kDragTension ? 4 : 24), 0);
        // At the screen's edge the handle goes on upward, away from the
        // pet's mouth without drawing it sideways.
        if (x == before)
            y = std::max(y - 24, 0);
        m_harness.SetStylus(x, y, true);
        const float petBefore = PetX();
        m_harness.Step();
        if (state->GetPhase() == TugOfWarState::kOver)
            continue;
        // Each band the rope stretches into sounds its own voice and stops
        // the others; both taut bands sound the taut voice.
        const int nowBand = StretchBand(state->GetRopeLength());
        if (nowBand != band)
        {
            SCOPED_TRACE(nowBand);
            EXPECT_EQ(Playing(TugOfWarState::kStretchSound), nowBand == 0);
            EXPECT_EQ(Playing(TugOfWarState::kTautSound), nowBand > 0);
            bandsHeard.push_back(nowBand);
            band = nowBand;
        }
        if (x == before)
            continue;
        // The tension this frame's drag was reckoned from.
        const int tension = state->GetTension();
        SCOPED_TRACE(tension);
        ASSERT_LT(tension, TugOfWarState::kMaxTension);
        const float expected = tension > TugOfWarState::kDragTension
                                   ? -pull * static_cast<float>(tension - TugOfWarState::kDragTension) / 30.0f
                                   : 0.0f;
        EXPECT_NEAR(state->GetPetStep().x, expected, 1e-6f);
        EXPECT_FLOAT_EQ(state->GetPetStep().y, 0.0f);
        EXPECT_FLOAT_EQ(state->GetPetStep().z, 0.0f);
        // The paws scrape over the grass only while the rope drags the pet
        // toward the handle.
        EXPECT_EQ(Playing(TugOfWarState::kDragSound), expected < 0.0f);
        if (expected < 0.0f)
        {
            EXPECT_LT(PetX(), petBefore);
        }
        slackMoves = slackMoves || tension <= TugOfWarState::kDragTension;
        dragMoves = dragMoves || tension > TugOfWarState::kDragTension;
    }
    EXPECT_TRUE(slackMoves);
    EXPECT_TRUE(dragMoves);
    EXPECT_EQ(bandsHeard, (std::vector<int>{0, 1, 2}));

    ASSERT_EQ(state->GetPhase(), TugOfWarState::kOver) << m_harness.Log();
    // The scraping stops the frame the drag does.
    EXPECT_FALSE(Playing(TugOfWarState::kDragSound));
    EXPECT_EQ(state->GetTension(), TugOfWarState::kMaxTension);
    EXPECT_EQ(state->GetEndMode(), TugOfWarState::kPetEndFree);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), TugOfWarState::kLetGoAnimation);
    EXPECT_TRUE(snap->IsPlaying());
    EXPECT_TRUE(state->GetCommandHud()->IsHidden() ||
                state->GetCommandHud()->GetFadeState() == NDSHud::kFadingOut);
    const size_t broken = m_harness.Log().find("Rope to strong!", m_logStart);
    ASSERT_NE(broken, std::string::npos);

    // With the pet's end free the rope no longer pulls on anything: held
    // as taut as before, it breaks no second grip. Its free end springs
    // back toward the handle and drops.
    const TugOfWarState::RopePoint freed = state->GetRopePoint(TugOfWarState::kRopePointCount - 1);
    m_harness.Steps(3);
    const TugOfWarState::RopePoint& end = state->GetRopePoint(TugOfWarState::kRopePointCount - 1);
    EXPECT_LT(end.x, freed.x);
    EXPECT_GT(end.y, freed.y);
    EXPECT_EQ(state->GetPhase(), TugOfWarState::kOver);
    EXPECT_EQ(m_harness.Log().find("Rope to strong!", broken + 1), std::string::npos);
    EXPECT_FALSE(Playing(TugOfWarState::kDragSound));
    LetGo(x, y);
}

TEST_F(TugOfWarStateTest, ANewRoundStartsAsAFreshGameWhateverTheLastLeftBehind)
{
    // A fresh game: the screen entered anew, for a cat and then for the dog.
    ASSERT_NE(Start(kCatBreed), nullptr) << m_harness.Log();
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Steps(5);
    const Round fresh(*state);
    // The rope's middle sags below both its ends.
    const size_t middle = 2 * (TugOfWarState::kRopePointCount / 2) + 1;
    EXPECT_GT(fresh.rope[middle], fresh.rope[1] + 1.0f);
    EXPECT_GT(fresh.rope[middle], fresh.rope.back() + 1.0f);

    // A round broken off while the rope drags the pet away, then a new one.
    ASSERT_TRUE(RunToHolding(state)) << m_harness.Log();
    int x = kHandleX;
    for (int frame = 0; frame < 40 && state->GetTension() <= TugOfWarState::kDragTension + 20; ++frame)
    {
        x = std::max(x - 24, 0);
        m_harness.SetStylus(x, kHandleY - 60, true);
        m_harness.Step();
    }
    ASSERT_EQ(state->GetPhase(), TugOfWarState::kHolding);
    ASSERT_TRUE(Playing(TugOfWarState::kDragSound));
    ASSERT_FALSE(state->GetCommandHud()->IsHidden());
    state->ResetGame();
    EXPECT_EQ(state->GetPhase(), TugOfWarState::kReady);
    EXPECT_FALSE(Playing(TugOfWarState::kDragSound));
    EXPECT_TRUE(state->GetCommandHud()->IsHidden() ||
                state->GetCommandHud()->GetFadeState() == NDSHud::kFadingOut);
    EXPECT_FLOAT_EQ(state->GetHandleX(), TugOfWarState::kHandleStartX);
    EXPECT_FLOAT_EQ(state->GetHandleY(), TugOfWarState::kHandleStartY);
    EXPECT_FLOAT_EQ(state->GetPetEndX(), TugOfWarState::kPetEndStartX);
    EXPECT_FLOAT_EQ(state->GetPetEndY(), TugOfWarState::kPetEndStartY);

    // As many frames as the fresh game had run, the one after the switch
    // included.
    m_harness.SetStylus(700, 200, false);
    m_harness.Steps(6);
    const Round again(*state);
    ASSERT_EQ(again.rope.size(), fresh.rope.size());
    for (size_t i = 0; i < fresh.rope.size(); ++i)
        EXPECT_NEAR(again.rope[i], fresh.rope[i], 1e-3f) << "rope value " << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(again.sprites[i], fresh.sprites[i]) << "sprite value " << i;
    EXPECT_NEAR(again.pet.x, fresh.pet.x, 1e-3f);
    EXPECT_NEAR(again.pet.y, fresh.pet.y, 1e-3f);
    EXPECT_NEAR(again.pet.z, fresh.pet.z, 1e-3f);
    EXPECT_EQ(again.animation, TugOfWarState::kStandAnimation);
    EXPECT_EQ(again.animation, fresh.animation);
    EXPECT_EQ(again.tension, fresh.tension);
}

TEST_F(TugOfWarStateTest, AGameLetGoBeforeThePetPullsEarnsNothingFromTheGameBefore)
{
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // A game in which the pet pulls long enough to score, let go while it
    // pulls: that release reports the game's points.
    ASSERT_TRUE(RunToPulling(state)) << m_harness.Log();
    m_harness.Steps(35);
    ASSERT_EQ(state->GetPhase(), TugOfWarState::kPulling);
    PetBehaviour* pet = PetBehaviour::Instance();
    ASSERT_GT(pet->tugPoints, 0);
    LetGo();
    ASSERT_EQ(state->GetPhase(), TugOfWarState::kOver);

    // The next game is let go while the pet is still biting: it pulled for
    // nothing, so the tug ability stays where it was.
    state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    TakeHandle();
    m_harness.Steps(3);
    ASSERT_EQ(state->GetPhase(), TugOfWarState::kBiting);
    const int ability = pet->GetProperty(kPropertyAbility, kAbilityTug)->GetValue();
    const size_t logged = m_harness.Log().size();
    LetGo();
    EXPECT_EQ(state->GetPhase(), TugOfWarState::kOver);
    EXPECT_NE(m_harness.Log().find("Rope release!", logged), std::string::npos);
    EXPECT_EQ(pet->GetProperty(kPropertyAbility, kAbilityTug)->GetValue(), ability);
    EXPECT_EQ(pet->tugPoints, 0);
    EXPECT_EQ(pet->tugTicks, 0);
}

// Pulling with the handle held still, the pet steps back from it by its
// pull's own motion.
TEST_F(TugOfWarStateTest, ThePullingPetStepsBackByItsOwnMotion)
{
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(RunToPulling(state)) << m_harness.Log();
    const float before = PetX();
    ASSERT_TRUE(m_harness.RunUntil([&] { return PetX() != before; }, 60)) << m_harness.Log();
    EXPECT_EQ(state->GetPhase(), TugOfWarState::kPulling);
    EXPECT_GT(PetX(), before);
    // Its step is what the animation moved it by, the handle dragging nothing.
    EXPECT_FLOAT_EQ(state->GetPetStep().x, PetX() - before);
    LetGo();
}

// The day's end holds the game where it is: its box opens and the rope
// swinging from the handle goes no further.
TEST_F(TugOfWarStateTest, TheEndOfTheDayHoldsTheGame)
{
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(SwingTheRope(state));
    GameData* career = GameData::Instance();
    const int time = career->GetTime();
    career->SetTime(GameClock::kDayEndMinutes / 60, GameClock::kDayEndMinutes % 60);
    m_harness.Step();
    const bool boxed = state->GetMessageBox() != nullptr && state->GetMessageBox()->visible;
    const std::string title = boxed ? state->GetMessageBox()->GetTitleText().GetText() : "";
    const TugOfWarState::RopePoint held = state->GetRopePoint(TugOfWarState::kRopePointCount / 2);
    m_harness.Steps(5);
    const TugOfWarState::RopePoint later = state->GetRopePoint(TugOfWarState::kRopePointCount / 2);

    // Put away for the next test.
    if (state->GetMessageBox() != nullptr)
        state->GetMessageBox()->visible = false;
    GameLoop::Instance()->SetPaused(false, GameLoop::kMainScreen, false, false);
    career->SetTime(time / 60, time % 60);
    LetGo();
    EXPECT_TRUE(boxed);
    EXPECT_EQ(title, NDSTextManager::Instance()->GetText("EndOfDayBox"));
    EXPECT_EQ(later.x, held.x);
    EXPECT_EQ(later.y, held.y);
}

// The pause key holds the game, the rope included, until it is pressed
// again.
TEST_F(TugOfWarStateTest, ThePauseKeyHoldsTheGameUntilPressedAgain)
{
    TugOfWarState* state = Start();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(SwingTheRope(state));
    m_harness.PressKey(platform::vk::kEscape);
    GameLoop* loop = GameLoop::Instance();
    const bool paused = loop->IsPaused(GameLoop::kMainScreen);
    const float heldY = state->GetRopePoint(TugOfWarState::kRopePointCount / 2).y;
    m_harness.Steps(3);
    const float laterY = state->GetRopePoint(TugOfWarState::kRopePointCount / 2).y;
    m_harness.PressKey(platform::vk::kEscape);
    const bool resumed = !loop->IsPaused(GameLoop::kMainScreen);
    m_harness.Steps(2);
    const float resumedY = state->GetRopePoint(TugOfWarState::kRopePointCount / 2).y;

    // Put away for the next test.
    for (int screen : {GameLoop::kMainScreen, GameLoop::kSubScreen})
        loop->SetPaused(false, screen, false, true);
    LetGo();
    EXPECT_TRUE(paused);
    EXPECT_EQ(laterY, heldY);
    EXPECT_TRUE(resumed);
    EXPECT_NE(resumedY, laterY);
}

TEST_F(TugOfWarStateTest, ACatBitesEarlierThanADog)
{
    TugOfWarState* state = Start(kCatBreed);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_FLOAT_EQ(state->GetBiteTime(), TugOfWarState::kCatBiteTime);
    EXPECT_FLOAT_EQ(state->GetMouthOffset().z, 0.36f);
    TakeHandle();
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->IsBitten(); }, 60, kBiteCheckStep)) << m_harness.Log();
    const Animation* grab = AnimationManager::Instance()->GetPetAnimation(TugOfWarState::kGrabAnimation);
    ASSERT_NE(grab, nullptr);
    EXPECT_GE(grab->GetTime(), TugOfWarState::kCatBiteTime);
    EXPECT_LT(grab->GetTime(), TugOfWarState::kCatBiteTime + 0.1f);
    LetGo();
}
}
