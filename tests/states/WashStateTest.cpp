#include "states/WashState.h"
#include "tests/states/FrontEndHarness.h"
#include "tests/states/StateTestSupport.h"

#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace washstatetest
{
// A point of the screen that no HUD part covers; the spots are moved next
// to it or away from it as a test needs.
constexpr int kX = 600;
constexpr int kY = 400;
// Far from kX, kY: out of every rub's reach.
constexpr int kFarX = 200;
constexpr int kFarY = 560;

void Place(std::vector<WashSpot>& spots, int x, int y, float amount)
{
    for (WashSpot& spot : spots)
    {
        spot.x = x;
        spot.y = y;
        spot.amount = amount;
    }
}

int Hygiene()
{
    return PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->GetValue();
}

int Volume(int sound)
{
    return static_cast<int>(std::lround(NDSSoundEngine::Instance()->GetEntry(sound).volume * 127.0f));
}

bool Playing(int sound)
{
    SoundVoice* voice = NDSSoundEngine::Instance()->GetSound(sound);
    return voice != nullptr && voice->IsPlaying();
}

bool Inside(const std::vector<NDSIntRect>& rectangles, const WashSpot& spot)
{
    const int point[2] = {spot.x, spot.y};
    for (const NDSIntRect& rectangle : rectangles)
        if (rectangle.Contains(point))
            return true;
    return false;
}

// Beauty items are the accessories from the basic collar to the glitter;
// the basic collar alone does not count.
void SetBeautyItems(bool extra)
{
    GameData* career = GameData::Instance();
    const int first = career->FindItemIndex("Basiccollar");
    const int last = career->FindItemIndex("Glitter");
    for (int i = first; i <= last; ++i)
        career->GetItem(i)->count = 0;
    career->SetItemCount("Basiccollar", 1);
    if (extra)
        career->SetItemCount("Glitter", 1);
}

class WashStateTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    // The bath with a healthy pet. With a setup, the bath is opened afresh
    // after setup has changed the career, so its start (spots, menu,
    // hygiene) sees the changes.
    WashState* Open(const std::function<void()>& setup = nullptr)
    {
        if (!m_harness.Start("WashState"))
            return nullptr;
        MakeHealthyPet();
        GameData::Instance()->SetVisited(GameData::GetLocationId("WashState"));
        if (!setup)
        {
            // The first visit's help would cover part of the screen.
            CurrentStateAs<WashState>()->GetInfoBox()->Hide();
            m_harness.Step();
            return CurrentStateAs<WashState>();
        }
        setup();
        SwitchManager::Instance()->RequestSwitch("WashState", GameLoop::kRequestScreen, 0);
        if (!m_harness.RunUntil([&] { return m_harness.PendingState().empty(); }, 200))
            return nullptr;
        m_harness.Steps(20);
        return CurrentStateAs<WashState>();
    }

    // Washing with the given shampoo, the stylus resting up at kX, kY.
    WashState* OpenWashing(int shampoo = 0, const std::function<void()>& setup = nullptr)
    {
        WashState* state = Open(setup);
        if (state == nullptr)
            return nullptr;
        GameData::Instance()->SetItemCount(WashState::kShampooKeys[shampoo], 1);
        m_harness.SetStylus(kX, kY, false);
        m_harness.Step();
        state->GetShampooMenu()->Send("Selected", shampoo);
        return state->GetPhase() == kWashFoaming ? state : nullptr;
    }

    // One frame of the foam finished, the stylus lifted.
    WashState* OpenRinsing(int shampoo = 0, const std::function<void()>& setup = nullptr)
    {
        WashState* state = OpenWashing(shampoo, setup);
        if (state == nullptr)
            return nullptr;
        Place(state->FoamSpots(), kFarX, kFarY, 4096.0f);
        Touch(kX, kY);
        Lift();
        return state->GetPhase() == kWashRinsing ? state : nullptr;
    }

    WashState* OpenDrying()
    {
        WashState* state = OpenRinsing();
        if (state == nullptr)
            return nullptr;
        Place(state->FoamSpots(), kFarX, kFarY, 0.0f);
        Touch(kX, kY);
        Lift();
        return state->GetPhase() == kWashDrying ? state : nullptr;
    }

    // Dry, the pet about to pose; with beauty items or without.
    WashState* OpenDone(bool beautyItems)
    {
        WashState* state = OpenDrying();
        if (state == nullptr)
            return nullptr;
        SetBeautyItems(beautyItems);
        Place(state->WetFurSpots(), kFarX, kFarY, 0.0f);
        Touch(kX, kY);
        Lift();
        return state->GetPhase() == kWashDone ? state : nullptr;
    }

    // Right after a game minute has passed, so the pet's wear over time
    // stays out of the next frames' values.
    void AfterMinute()
    {
        const int time = GameData::Instance()->GetTime();
        m_harness.RunUntil([&] { return GameData::Instance()->GetTime() != time; }, 90);
    }

    void Touch(int x, int y)
    {
        m_harness.SetStylus(x, y, true);
        m_harness.Step();
    }

    void Lift()
    {
        m_harness.SetStylus(kX, kY, false);
        m_harness.Step();
    }

    ScreenHarness m_harness{HouseScreenOptions()};
};

TEST_F(WashStateTest, TheBathStartsWithTheMenuTheSpotsAndTheStandingPet)
{
    WashState* state = Open([] { PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->SetValue(30000); });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetPhase(), kWashChoosing);
    EXPECT_STREQ(state->GetBackState(), "MiniGameMenuState");
    EXPECT_EQ(state->GetHygieneAtStageStart(), Hygiene());
    EXPECT_EQ(state->GetShampooMenu()->GetCount(), WashState::kShampooCount);
    EXPECT_EQ(state->GetShampooMenu()->GetState(), PcMenuBar::kOpen);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), WashState::kStandAnimation);
    ASSERT_EQ(state->FoamSpots().size(), 128u);
    ASSERT_EQ(state->Sparkles().size(), 6u);
    for (const WashSpot& spot : state->FoamSpots())
        EXPECT_EQ(spot.amount, 0.0f);
    for (const WashSpot& spot : state->DirtSpots())
    {
        EXPECT_EQ(spot.amount, 4096.0f);
        EXPECT_GE(spot.frame, 0);
        EXPECT_LE(spot.frame, 2);
    }
    // Dirt comes in its three looks, not one stamp repeated.
    ASSERT_GT(state->DirtSpots().size(), 2u);
    EXPECT_TRUE(std::any_of(state->DirtSpots().begin(), state->DirtSpots().end(),
                            [&](const WashSpot& spot) { return spot.frame != state->DirtSpots()[0].frame; }));
    for (int sound : {WashState::kScrubSound, WashState::kTowelWithSound, WashState::kTowelAgainstSound})
        EXPECT_EQ(Volume(sound), 0) << sound;
    // Each entry names its own shampoo.
    for (int i = 0; i < WashState::kShampooCount; ++i)
        EXPECT_EQ(state->GetShampooMenu()->GetEntryText(i), WashState::kShampooKeys[i]) << i;
    EXPECT_FALSE(state->GetButtonHud()->treatBarShown);
    EXPECT_TRUE(TextureLoadedFrom("WashBackground"));
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

struct SpotCase
{
    int hygiene;
    size_t dirt;
    size_t wet;
};

class WashSpotCountTest : public WashStateTest, public testing::WithParamInterface<SpotCase>
{
};

// A clean pet still has two of each; a filthy one is covered.
TEST_P(WashSpotCountTest, TheDirtierThePetTheMoreSpots)
{
    const SpotCase& spots = GetParam();
    WashState* state =
        Open([&] { PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->SetValue(spots.hygiene); });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->DirtSpots().size(), spots.dirt);
    EXPECT_EQ(state->WetFurSpots().size(), spots.wet);
}

INSTANTIATE_TEST_SUITE_P(Hygiene, WashSpotCountTest,
                         testing::Values(SpotCase{65536, 2, 2}, SpotCase{32768, 18, 10}, SpotCase{0, 32, 16},
                                         SpotCase{4096, 32, 16}));

class WashBreedTest : public WashStateTest, public testing::WithParamInterface<int>
{
};

// Every breed has its own area in the scene file, and every spot lies on it.
TEST_P(WashBreedTest, EveryBreedsSpotsLieOnItsRectangles)
{
    const int breed = GetParam();
    WashState* state = Open([&] {
        Pet::Instance()->SetBreed(breed);
        PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->SetValue(0);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_EQ(GameData::Instance()->GetBreed(), breed);
    const std::vector<NDSIntRect>& rectangles = state->GetRectangles();
    ASSERT_FALSE(rectangles.empty());
    for (const NDSIntRect& rectangle : rectangles)
    {
        EXPECT_GE(rectangle.x, 0);
        EXPECT_GE(rectangle.y, 0);
        EXPECT_LE(rectangle.x + rectangle.w, 1024);
        EXPECT_LE(rectangle.y + rectangle.h, 768);
    }
    for (const std::vector<WashSpot>* list :
         {&state->FoamSpots(), &state->DirtSpots(), &state->WetFurSpots(), &state->Sparkles()})
        for (const WashSpot& spot : *list)
            EXPECT_TRUE(Inside(rectangles, spot)) << spot.x << ", " << spot.y;
    // The fur picture's column of the breed.
    EXPECT_EQ(state->GetFurSprite()->GetFrameRecord(0)->sourceX, breed * 64);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

INSTANTIATE_TEST_SUITE_P(Breeds, WashBreedTest, testing::Range(0, 8));

struct OwnedCase
{
    int shampoo;
    bool owned;
};

class WashShampooTest : public WashStateTest, public testing::WithParamInterface<OwnedCase>
{
};

TEST_P(WashShampooTest, OnlyAnOwnedShampooStartsTheWash)
{
    const OwnedCase& shampoo = GetParam();
    WashState* state = Open([&] {
        for (const char* key : WashState::kShampooKeys)
            GameData::Instance()->SetItemCount(key, 0);
        GameData::Instance()->SetItemCount(WashState::kShampooKeys[shampoo.shampoo], shampoo.owned ? 1 : 0);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    for (int i = 0; i < WashState::kShampooCount; ++i)
        EXPECT_EQ(state->GetShampooMenu()->GetEntry(i)->IsEnabled(), shampoo.owned && i == shampoo.shampoo) << i;
    m_harness.SetStylus(kX, kY, false);
    m_harness.Step();
    state->GetShampooMenu()->Send("Selected", shampoo.shampoo);
    if (!shampoo.owned)
    {
        EXPECT_EQ(state->GetPhase(), kWashChoosing);
        EXPECT_EQ(state->GetShampooMenu()->GetState(), PcMenuBar::kOpen);
        EXPECT_FALSE(Playing(WashState::kScrubSound));
        return;
    }
    EXPECT_EQ(state->GetPhase(), kWashFoaming);
    EXPECT_EQ(state->GetShampoo(), shampoo.shampoo);
    EXPECT_EQ(state->GetShampooMenu()->GetState(), PcMenuBar::kClosed);
    EXPECT_FALSE(GameLoop::Instance()->IsCursorVisible());
    EXPECT_EQ(state->GetToolCursor()->x, kX);
    EXPECT_EQ(state->GetToolCursor()->y, kY);
    EXPECT_EQ(state->GetToolCursor()->currentFrame, WashState::kSpongeFrame);
    EXPECT_TRUE(Playing(WashState::kScrubSound));
    EXPECT_EQ(Volume(WashState::kScrubSound), 0);
    // The foam shows the shampoo.
    for (const WashSpot& spot : state->FoamSpots())
        ASSERT_EQ(spot.frame, WashState::kShampooFoamFrames[shampoo.shampoo]);
    // Chosen once: the menu is no longer heard.
    state->GetShampooMenu()->Send("Changed", 0);
    EXPECT_FALSE(m_harness.TextDrawn(NDSTextManager::Instance()->GetText("BaseShampooDescription")));
}

INSTANTIATE_TEST_SUITE_P(Shampoos, WashShampooTest,
                         testing::Values(OwnedCase{0, true}, OwnedCase{1, true}, OwnedCase{2, false},
                                         OwnedCase{4, true}, OwnedCase{5, false}));

// A menu message naming no shampoo (before the first or past the last)
// neither starts the wash nor describes anything.
TEST_F(WashStateTest, AMenuMessageForNoShampooIsIgnored)
{
    WashState* state = Open([] {
        for (const char* key : WashState::kShampooKeys)
            GameData::Instance()->SetItemCount(key, 1);
    });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    for (const int param : {-1, WashState::kShampooCount, WashState::kShampooCount + 1})
    {
        SCOPED_TRACE(param);
        state->GetInfoBox()->okShown = true;
        state->GetShampooMenu()->Send("Changed", param);
        EXPECT_TRUE(state->GetInfoBox()->okShown);
        state->GetShampooMenu()->Send("Selected", param);
        EXPECT_EQ(state->GetPhase(), kWashChoosing);
        EXPECT_EQ(state->GetShampooMenu()->GetState(), PcMenuBar::kOpen);
        EXPECT_FALSE(Playing(WashState::kScrubSound));
    }
    // The menu still works.
    state->GetShampooMenu()->Send("Selected", WashState::kShampooCount - 1);
    EXPECT_EQ(state->GetPhase(), kWashFoaming);
    EXPECT_EQ(state->GetShampoo(), WashState::kShampooCount - 1);
}

TEST_F(WashStateTest, TheShampooMenuIsWorkedWithTheStylus)
{
    WashState* state = Open([] { GameData::Instance()->SetItemCount("Glossy", 1); });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const Button* glossy = state->GetShampooMenu()->GetEntry(3);
    const Sprite::Point at = ButtonCentre(glossy);
    m_harness.SetStylus(at.x, at.y, false);
    m_harness.Steps(20);
    EXPECT_TRUE(m_harness.TextDrawn(NDSTextManager::Instance()->GetText("GlossyDescription")));
    ClickButton(m_harness, glossy);
    EXPECT_EQ(state->GetPhase(), kWashFoaming);
    EXPECT_EQ(state->GetShampoo(), 3);
}

TEST_F(WashStateTest, HoveringAShampooDescribesIt)
{
    WashState* state = Open();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetInfoBox()->okShown = true;
    state->GetShampooMenu()->Send("Changed", 3);
    EXPECT_FALSE(state->GetInfoBox()->okShown);
    m_harness.Steps(20);
    const NDSTextManager* texts = NDSTextManager::Instance();
    EXPECT_TRUE(m_harness.TextDrawn(texts->GetText("Glossy")));
    EXPECT_TRUE(m_harness.TextDrawn(texts->GetText("GlossyDescription")));
    EXPECT_NE(texts->GetText("GlossyDescription"), "GlossyDescription");
}

struct ScrubCase
{
    int dx;
    int dy;
    int volume;
};

class WashScrubTest : public WashStateTest, public testing::WithParamInterface<ScrubCase>
{
};

// The scrub is as loud as the sponge moves; a sponge held still still
// makes foam.
TEST_P(WashScrubTest, TheSpongeMakesFoamAndTakesDirtAway)
{
    const ScrubCase& scrub = GetParam();
    WashState* state = OpenWashing();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Place(state->FoamSpots(), kFarX, kFarY, 0.0f);
    Place(state->DirtSpots(), kFarX, kFarY, 4096.0f);
    state->FoamSpots()[0] = {kX + scrub.dx, kY + scrub.dy, 0.0f, 0};
    state->DirtSpots()[0] = {kX + scrub.dx, kY + scrub.dy, 4096.0f, 1};
    Touch(kX, kY);
    // The first frame of a touch is silent.
    EXPECT_EQ(Volume(WashState::kScrubSound), 0);
    EXPECT_NEAR(state->FoamSpots()[0].amount, 400.0f, 0.01f);
    EXPECT_NEAR(state->DirtSpots()[0].amount, 3696.0f, 0.01f);
    Touch(kX + scrub.dx, kY + scrub.dy);
    EXPECT_EQ(Volume(WashState::kScrubSound), scrub.volume);
    // The sponge follows the stylus.
    EXPECT_EQ(state->GetToolCursor()->x, kX + scrub.dx);
    EXPECT_EQ(state->GetToolCursor()->y, kY + scrub.dy);
    EXPECT_NEAR(state->FoamSpots()[0].amount, 800.0f, 0.01f);
    EXPECT_NEAR(state->DirtSpots()[0].amount, 3296.0f, 0.01f);
    EXPECT_EQ(state->FoamSpots()[1].amount, 0.0f);
    EXPECT_EQ(state->DirtSpots()[1].amount, 4096.0f);
    Lift();
    EXPECT_EQ(Volume(WashState::kScrubSound), 0);
    EXPECT_NEAR(state->FoamSpots()[0].amount, 800.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Moves, WashScrubTest,
                         testing::Values(ScrubCase{0, 0, 0}, ScrubCase{8, 0, 16}, ScrubCase{12, 0, 36},
                                         ScrubCase{-12, 16, 100}, ScrubCase{24, 0, 127}));

TEST_F(WashStateTest, RubbingReachesFortyUnitsAndTheTwoCornerPoints)
{
    std::vector<WashSpot> spots = {{100, 100, 0.0f, 0}, {139, 100, 0.0f, 0}, {146, 100, 0.0f, 0},
                                   {143, 103, 0.0f, 0}, {57, 97, 0.0f, 0},  {100, 100, 4000.0f, 0}};
    // Reached from one of the three points alone, each a unit or so inside
    // the reach: the spot itself (two), the point 5 units up and left of it
    // (two); and two on the diagonal through the stylus, reached only from
    // the point on their side, not from a point 5 across one way and 5 down
    // or up the other.
    const std::vector<WashSpot> justInside = {{128, 72, 0.0f, 0},  {72, 128, 0.0f, 0}, {77, 133, 0.0f, 0},
                                              {133, 77, 0.0f, 0},  {130, 130, 0.0f, 0}, {70, 70, 0.0f, 0}};
    // Just out of reach: 40 units from the point 5 down and right of the
    // spot, and straight below the stylus.
    const std::vector<WashSpot> justOutside = {{55, 95, 0.0f, 0}, {100, 146, 0.0f, 0}};
    spots.insert(spots.end(), justInside.begin(), justInside.end());
    spots.insert(spots.end(), justOutside.begin(), justOutside.end());
    const int sum = WashState::Rub(spots, 100, 100, 400.0f, 1.0f / 30.0f);
    EXPECT_NEAR(spots[0].amount, 400.0f, 0.01f);
    EXPECT_NEAR(spots[1].amount, 400.0f, 0.01f);
    EXPECT_EQ(spots[2].amount, 0.0f);
    // Out of reach of the stylus, but within reach of the point 5 units
    // down and right of the spot (or up and left).
    EXPECT_NEAR(spots[3].amount, 400.0f, 0.01f);
    EXPECT_NEAR(spots[4].amount, 400.0f, 0.01f);
    EXPECT_EQ(spots[5].amount, 4096.0f);
    for (size_t i = 0; i < justInside.size(); ++i)
        EXPECT_NEAR(spots[6 + i].amount, 400.0f, 0.01f) << justInside[i].x << ", " << justInside[i].y;
    for (size_t i = 0; i < justOutside.size(); ++i)
        EXPECT_EQ(spots[6 + justInside.size() + i].amount, 0.0f) << justOutside[i].x << ", " << justOutside[i].y;
    EXPECT_EQ(sum, 10 * 400 + 4096);
    // Down to zero, never below.
    EXPECT_EQ(WashState::Rub(spots, 100, 100, -100000.0f, 1.0f), 0);
}

struct ProgressCase
{
    int start;
    int64_t gain;
    int64_t progress;
    int64_t total;
    int hygiene;
};

class WashProgressTest : public testing::TestWithParam<ProgressCase>
{
};

TEST_P(WashProgressTest, HygieneFollowsTheStagesProgress)
{
    const ProgressCase& c = GetParam();
    EXPECT_EQ(WashState::HygieneFor(c.start, c.gain, c.progress, c.total), c.hygiene);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, WashProgressTest,
    testing::Values(ProgressCase{20000, 22767, 249600, 499200, 31383}, ProgressCase{20000, 22767, -5, 499200, 20000},
                    ProgressCase{20000, 22767, 600000, 499200, 42767}, ProgressCase{60000, 5535, 1, 0, 60000},
                    ProgressCase{0, 65535, 65535, 65535, 65535}, ProgressCase{65000, 70000, 1, 1, 65536},
                    // Progress below nothing moves nothing; nor is it ever below empty.
                    ProgressCase{100, 1000, -5, 10, 100}, ProgressCase{0, 65535, 0, 100, 0},
                    ProgressCase{5, -100, 1, 1, 0},
                    // 64-bit product: 65535 x 524288 overflows 32 bits.
                    ProgressCase{0, 65535, 524287, 524288, 65534}));

TEST_F(WashStateTest, WashingBringsHalfOfTheWayThenTheShowerComes)
{
    WashState* state = OpenWashing(1, [] { PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->SetValue(20000); });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Leaving the first bath charged game time, which wore the value a little.
    const int start = state->GetHygieneAtStageStart();
    ASSERT_GT(start, 15000);
    ASSERT_LE(start, 20000);
    const int gain = (65535 - start) / 2;
    Place(state->FoamSpots(), kFarX, kFarY, 1950.0f);
    Touch(kX, kY);
    EXPECT_EQ(Hygiene(), start + gain / 2);
    // Exactly the target is not yet enough.
    Place(state->FoamSpots(), kFarX, kFarY, 3900.0f);
    Touch(kX, kY);
    EXPECT_EQ(state->GetPhase(), kWashFoaming);
    EXPECT_EQ(Hygiene(), start + gain);
    // Foam without a touch changes nothing.
    Place(state->FoamSpots(), kFarX, kFarY, 4096.0f);
    Lift();
    EXPECT_EQ(state->GetPhase(), kWashFoaming);
    const int before = PetBehaviour::Instance()->fleaProtectionDay;
    Touch(kX, kY);
    EXPECT_EQ(state->GetPhase(), kWashRinsing);
    EXPECT_EQ(Hygiene(), start + gain);
    EXPECT_EQ(state->GetHygieneAtStageStart(), start + gain);
    // The anti-flea shampoo's effect at the end of the stage.
    EXPECT_NE(PetBehaviour::Instance()->fleaProtectionDay, before);
    EXPECT_EQ(PetBehaviour::Instance()->fleaProtectionDay, GameData::Instance()->GetDay() + 2);
    EXPECT_EQ(state->GetToolCursor()->currentFrame, WashState::kShowerFrame);
    EXPECT_TRUE(Playing(WashState::kShowerSound));
    EXPECT_FALSE(Playing(WashState::kScrubSound));
}

TEST_F(WashStateTest, RinsingWashesFoamOffAndWetsTheFurOnlyWhileTouching)
{
    WashState* state = OpenRinsing(0, [] { PetBehaviour::Instance()->GetProperty(kPropertyHygiene)->SetValue(20000); });
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // Half of the way up from where washing began.
    const int start = state->GetHygieneAtStageStart();
    EXPECT_GT(start, 40000);
    const int gain = (65535 - start) / 2;
    Place(state->FoamSpots(), kFarX, kFarY, 2000.0f);
    Place(state->WetFurSpots(), kFarX, kFarY, 0.0f);
    state->FoamSpots()[0] = {kX, kY, 2400.0f, 0};
    state->WetFurSpots()[0] = {kX, kY, 0.0f, 0};
    Touch(kX, kY);
    EXPECT_NEAR(state->FoamSpots()[0].amount, 2000.0f, 0.01f);
    EXPECT_NEAR(state->WetFurSpots()[0].amount, 1024.0f, 0.01f);
    const int64_t span = 524288 - 12800;
    EXPECT_EQ(Hygiene(), start + gain * (span - 256000) / span);

    // Exactly the foam that may be left is still too much.
    Place(state->FoamSpots(), kFarX, kFarY, 100.0f);
    Touch(kX, kY);
    EXPECT_EQ(state->GetPhase(), kWashRinsing);

    // A long pause with no foam left ends nothing: only a touch counts.
    Place(state->FoamSpots(), kFarX, kFarY, 0.0f);
    m_harness.SetStylus(kX, kY, false);
    m_harness.Steps(60);
    EXPECT_EQ(state->GetPhase(), kWashRinsing);
    EXPECT_TRUE(Playing(WashState::kShowerSound));
    AfterMinute();
    const int confidence = PetBehaviour::Instance()->confidence.GetValue();
    Touch(kX, kY);
    EXPECT_EQ(state->GetPhase(), kWashDrying);
    // A rinsed pet feels the better for it.
    EXPECT_GT(PetBehaviour::Instance()->confidence.GetValue(), confidence);
    EXPECT_EQ(Hygiene(), start + gain);
    EXPECT_EQ(state->GetHygieneAtStageStart(), start + gain);
    EXPECT_EQ(state->GetToolCursor()->currentFrame, WashState::kTowelFrame);
    EXPECT_FALSE(Playing(WashState::kShowerSound));
    EXPECT_TRUE(Playing(WashState::kTowelWithSound));
    EXPECT_TRUE(Playing(WashState::kTowelAgainstSound));
}

struct StrokeCase
{
    int dx;
    int dy;
    bool withTheFur;
};

class WashStrokeTest : public WashStateTest, public testing::WithParamInterface<StrokeCase>
{
};

// Down or right dries; up or left wets the fur, costs bond and health, and
// is counted.
TEST_P(WashStrokeTest, TheTowelDriesWithTheFurOnly)
{
    const StrokeCase& stroke = GetParam();
    WashState* state = OpenDrying();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Place(state->WetFurSpots(), kFarX, kFarY, 2000.0f);
    state->WetFurSpots()[0] = {kX, kY, 2000.0f, 0};
    PetBehaviour* pet = PetBehaviour::Instance();
    AfterMinute();
    Touch(kX - stroke.dx, kY - stroke.dy);
    EXPECT_EQ(state->GetAgainstTheFurCount(), 0);
    const float first = state->WetFurSpots()[0].amount;
    const int bond = pet->bond.GetValue();
    const int health = pet->health.GetValue();
    Touch(kX, kY);
    EXPECT_EQ(state->GetAgainstTheFurCount(), stroke.withTheFur ? 0 : 1);
    EXPECT_NEAR(state->WetFurSpots()[0].amount, first + (stroke.withTheFur ? -400.0f : 133.0f), 0.01f);
    EXPECT_EQ(state->WetFurSpots()[1].amount, 2000.0f);
    EXPECT_EQ(Volume(WashState::kTowelWithSound), stroke.withTheFur ? 127 : 0);
    EXPECT_EQ(Volume(WashState::kTowelAgainstSound), stroke.withTheFur ? 0 : 127);
    if (stroke.withTheFur)
    {
        EXPECT_GT(pet->bond.GetValue(), bond);
        EXPECT_EQ(pet->health.GetValue(), health);
    }
    else
    {
        EXPECT_LT(pet->bond.GetValue(), bond);
        EXPECT_LT(pet->health.GetValue(), health);
    }
    // Away from every wet spot the towel is silent and the pet feels nothing.
    Place(state->WetFurSpots(), kFarX, kFarY, 2000.0f);
    const int bondAway = pet->bond.GetValue();
    Touch(kX + stroke.dx, kY + stroke.dy);
    EXPECT_EQ(Volume(WashState::kTowelWithSound), 0);
    EXPECT_EQ(Volume(WashState::kTowelAgainstSound), 0);
    EXPECT_EQ(pet->bond.GetValue(), bondAway);
    // Back on the wet fur, then lifted: the towel falls silent at once.
    state->WetFurSpots()[0] = {kX, kY, 2000.0f, 0};
    Touch(kX, kY);
    EXPECT_EQ(std::max(Volume(WashState::kTowelWithSound), Volume(WashState::kTowelAgainstSound)), 127);
    Lift();
    EXPECT_EQ(Volume(WashState::kTowelWithSound), 0);
    EXPECT_EQ(Volume(WashState::kTowelAgainstSound), 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, WashStrokeTest,
                         testing::Values(StrokeCase{8, 8, true}, StrokeCase{0, 0, true}, StrokeCase{12, -8, true},
                                         StrokeCase{-8, -8, false}, StrokeCase{-12, 8, false},
                                         StrokeCase{0, -4, false}));

TEST_F(WashStateTest, TwentyOneStrokesAgainstTheFurMakeTheDogComplain)
{
    WashState* state = OpenDrying();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Place(state->WetFurSpots(), kFarX, kFarY, 4096.0f);
    int y = kY + 100;
    Touch(kX, y);
    for (int i = 0; i < 20; ++i)
        Touch(kX, y -= 4);
    EXPECT_EQ(state->GetAgainstTheFurCount(), 20);
    EXPECT_FALSE(Playing(WashState::kDogComplaintSound));
    EXPECT_NE(Pet::Instance()->GetQueuedAnimation(), WashState::kComplainAnimation);
    Touch(kX, y -= 4);
    EXPECT_EQ(state->GetAgainstTheFurCount(), 0);
    EXPECT_TRUE(Playing(WashState::kDogComplaintSound));
    // The complaint follows the move the pet is making.
    EXPECT_EQ(Pet::Instance()->GetQueuedAnimation(), WashState::kComplainAnimation);
    ASSERT_TRUE(m_harness.RunUntil(
        [&] { return Pet::Instance()->GetCurrentAnimation() == WashState::kComplainAnimation; }, 120));
    // The pet stands again once it has complained.
    Lift();
    EXPECT_TRUE(m_harness.RunUntil(
        [&] { return Pet::Instance()->GetCurrentAnimation() == WashState::kStandAnimation; }, 200));
}

// A new touch is judged from where it lands, not from where the last one
// ended: lifting down-right and touching again up-left is no stroke.
TEST_F(WashStateTest, ANewTouchIsNotAStrokeFromTheLastOne)
{
    WashState* state = OpenDrying();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Place(state->WetFurSpots(), kFarX, kFarY, 4096.0f);
    Touch(kX + 100, kY + 100);
    Touch(kX + 104, kY + 104);
    m_harness.SetStylus(kX + 104, kY + 104, false);
    m_harness.Step();
    Touch(kX, kY);
    Touch(kX + 4, kY + 4);
    EXPECT_EQ(state->GetAgainstTheFurCount(), 0);
}

// Drying brings the rest of the way up from where rinsing ended, as the wet
// left above the dry limit (100 a spot) goes; the towel away from the fur
// changes nothing of it.
TEST_F(WashStateTest, DryingBringsTheRestOfTheWayAsTheFurDries)
{
    WashState* state = OpenDrying();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    AfterMinute();
    const int start = state->GetHygieneAtStageStart();
    const int64_t spots = static_cast<int64_t>(state->WetFurSpots().size());
    const int64_t span = 65536 - spots * 100;
    for (const float amount : {2048.0f, 1000.0f, 100.0f})
    {
        Place(state->WetFurSpots(), kFarX, kFarY, amount);
        Touch(kX, kY);
        const int64_t wet = spots * static_cast<int64_t>(amount);
        EXPECT_EQ(Hygiene(), start + (65535 - start) * (span - wet) / span) << amount;
        EXPECT_EQ(state->GetPhase(), kWashDrying) << amount;
    }
    EXPECT_GT(Hygiene(), start);
    EXPECT_LT(Hygiene(), 65535);
}

TEST_F(WashStateTest, DryFurEndsTheBathWithTheProudPet)
{
    WashState* state = OpenDrying();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    AfterMinute();
    const int bond = PetBehaviour::Instance()->bond.GetValue();
    const int64_t wet = static_cast<int64_t>(state->WetFurSpots().size()) * 100;
    // Just at the limit the fur is not yet dry.
    Place(state->WetFurSpots(), kFarX, kFarY, 0.0f);
    state->WetFurSpots()[0].amount = static_cast<float>(wet);
    Touch(kX, kY);
    EXPECT_EQ(state->GetPhase(), kWashDrying);
    state->WetFurSpots()[0].amount = static_cast<float>(wet - 1);
    Touch(kX, kY);
    EXPECT_EQ(state->GetPhase(), kWashDone);
    EXPECT_EQ(Hygiene(), PetProperty::kFull);
    EXPECT_GT(PetBehaviour::Instance()->bond.GetValue(), bond);
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), WashState::kProudAnimation);
    EXPECT_TRUE(GameLoop::Instance()->IsCursorVisible());
    EXPECT_FALSE(Playing(WashState::kTowelWithSound));
    EXPECT_FALSE(Playing(WashState::kTowelAgainstSound));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(state->Sparkles()[static_cast<size_t>(i)].amount, static_cast<float>(i * 4096 / 6)) << i;
}

TEST_F(WashStateTest, TheTimerRunsOnlyWhileThePetPoses)
{
    WashState* state = OpenDone(true);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(m_harness.RunUntil(
        [&] { return Pet::Instance()->GetCurrentAnimation() == WashState::kProudPoseAnimation; }, 300));
    EXPECT_EQ(state->GetDoneTimer(), 0.0f);
    const std::vector<WashSpot> before = state->Sparkles();
    m_harness.Step();
    EXPECT_GT(state->GetDoneTimer(), 0.0f);
    // Sparkles grow by 300 a frame; the one about to overflow starts anew.
    EXPECT_NEAR(state->Sparkles()[0].amount, before[0].amount + 300.0f, 0.01f);
    // The last one outgrows its full size two frames on and starts anew
    // elsewhere.
    const WashSpot last = state->Sparkles()[5];
    ASSERT_GT(last.amount + 600.0f, 4096.0f);
    m_harness.Steps(2);
    EXPECT_EQ(state->Sparkles()[5].amount, 0.0f);
    EXPECT_TRUE(state->Sparkles()[5].x != last.x || state->Sparkles()[5].y != last.y);
    for (const WashSpot& sparkle : state->Sparkles())
    {
        EXPECT_GE(sparkle.amount, 0.0f);
        EXPECT_LE(sparkle.amount, 4096.0f);
        EXPECT_TRUE(Inside(state->GetRectangles(), sparkle));
    }
}

TEST_F(WashStateTest, WithoutAClickTheBathEndsAfterFiveSecondsForDressingUp)
{
    WashState* state = OpenDone(true);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(m_harness.RunUntil([&] { return !m_harness.PendingState().empty(); }, 400));
    EXPECT_EQ(m_harness.PendingState(), "AccessoriseState");
    EXPECT_GT(state->GetDoneTimer(), WashState::kDoneSeconds);
    EXPECT_LT(state->GetDoneTimer(), WashState::kDoneSeconds + 2 * ScreenHarness::kStep);
}

TEST_F(WashStateTest, AClickEndsTheBathOnlyAfterThreeSeconds)
{
    WashState* state = OpenDone(true);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetDoneTimer() > 2.5f; }, 400));
    m_harness.Tap(kX, kY);
    EXPECT_TRUE(m_harness.PendingState().empty());
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetDoneTimer() > 3.2f; }, 400));
    EXPECT_TRUE(m_harness.PendingState().empty());
    m_harness.Tap(kX, kY);
    EXPECT_EQ(m_harness.PendingState(), "AccessoriseState");
    EXPECT_LT(state->GetDoneTimer(), WashState::kDoneSeconds);
}

TEST_F(WashStateTest, WithoutBeautyItemsTheBathGoesBackToTheHouse)
{
    WashState* state = OpenDone(false);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(m_harness.RunUntil([&] { return !m_harness.PendingState().empty(); }, 400));
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    EXPECT_TRUE(m_harness.LogContains("\nNo beauty item!"));
}

TEST_F(WashStateTest, APetThatCannotPlayIsNotDressedUp)
{
    WashState* state = OpenDone(true);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    PetBehaviour::Instance()->illness = kIllnessGeneral;
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->IsCannotPlayShown(); }, 400));
    EXPECT_TRUE(m_harness.PendingState().empty());
    EXPECT_TRUE(state->GetInfoBox()->okShown);
    EXPECT_TRUE(state->GetInfoBox()->GetOkButton()->IsEnabled());
    EXPECT_EQ(state->GetNextState(), "MiniGameMenuState");
    m_harness.Steps(30);
    EXPECT_TRUE(m_harness.PendingState().empty());
    const NDSTextManager* texts = NDSTextManager::Instance();
    const char* name = GameData::Instance()->GetPetName();
    EXPECT_TRUE(m_harness.TextDrawn(texts->GetText("CannotPlayBox")));
    EXPECT_TRUE(m_harness.TextDrawn(texts->FormatText("CannotPlayBody", name, name)));
    // OK leads back to the house.
    state->GetInfoBox()->Send("OkClicked", 0);
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

TEST_F(WashStateTest, LeavingStopsTheSoundsAndTheBackButtonWorksMidBath)
{
    WashState* state = OpenDrying();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(Playing(WashState::kTowelWithSound));
    state->GetInfoBox()->Send("BackClicked", 0);
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_harness.CurrentState() == "MiniGameMenuState"; }, 200));
    for (int sound : {WashState::kShowerSound, WashState::kScrubSound, WashState::kTowelWithSound,
                      WashState::kTowelAgainstSound})
        EXPECT_FALSE(Playing(sound)) << sound;
}

TEST_F(WashStateTest, TheWobbleAnglesTurnAndStayBelowAFullTurn)
{
    WashState* state = Open();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    const float angle1 = state->GetWobbleAngle1();
    const float angle2 = state->GetWobbleAngle2();
    m_harness.Step();
    EXPECT_NEAR(std::fmod(state->GetWobbleAngle1() - angle1 + 360.0f, 360.0f),
                std::fmod(WashState::kWobbleSpeed1 / 30.0f, 360.0f), 0.01f);
    EXPECT_NEAR(std::fmod(state->GetWobbleAngle2() - angle2 + 360.0f, 360.0f),
                std::fmod(WashState::kWobbleSpeed2 / 30.0f, 360.0f), 0.01f);
    for (int i = 0; i < 40; ++i)
    {
        m_harness.Step();
        ASSERT_GE(state->GetWobbleAngle1(), 0.0f);
        ASSERT_LT(state->GetWobbleAngle1(), 360.0f);
        ASSERT_GE(state->GetWobbleAngle2(), 0.0f);
        ASSERT_LT(state->GetWobbleAngle2(), 360.0f);
    }
}

TEST_F(WashStateTest, ThePetBreathesToTheIndoorMusicWhileTheBathRuns)
{
    ASSERT_NE(OpenWashing(), nullptr) << m_harness.Log();
    NDSSoundEngine::Instance()->PlayMusic(BaseState::kMusicOutdoor);
    const float breathed = PetAnimationTime(WashState::kBreathingAnimation);
    m_harness.Steps(3);
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicIndoor);
    const Animation* breathing = AnimationManager::Instance()->GetPetAnimation(WashState::kBreathingAnimation);
    ASSERT_NE(breathing, nullptr);
    EXPECT_EQ(breathing->GetWeight(), 1.0f);
    EXPECT_GT(PetAnimationTime(WashState::kBreathingAnimation), breathed);
}

// The bath is no reason to miss the end of the day: its box opens over the
// tub and the bath waits beneath it.
TEST_F(WashStateTest, TheEndOfTheDayOpensItsBoxOverTheBath)
{
    WashState* state = OpenWashing();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    Place(state->FoamSpots(), kFarX, kFarY, 4096.0f);
    GameData::Instance()->SetTime(18, 0);
    Touch(kX, kY);
    ASSERT_NE(state->GetMessageBox(), nullptr);
    EXPECT_TRUE(state->GetMessageBox()->visible);
    EXPECT_EQ(state->GetMessageBox()->GetTitleText().GetText(), NDSTextManager::Instance()->GetText("EndOfDayBox"));
    EXPECT_EQ(state->GetPhase(), kWashFoaming);
}

// Scene files written for the test: the game's data folder with the bath's
// scene replaced.
class WashSceneTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    void TearDown() override { m_harness.reset(); }

    WashState* Start(const std::string& scene, int breed)
    {
        return StartOn(
            [&](const ScreenHarness& harness) {
                // An empty scene: no file at all.
                harness.RemoveProjectFile("Wash/Wash.xml");
                if (!scene.empty())
                    harness.WriteProjectFile("Wash/Wash.xml", scene);
            },
            breed);
    }

    // The bath on the game's data as prepare leaves it.
    WashState* StartOn(const std::function<void(const ScreenHarness&)>& prepare, int breed)
    {
        m_harness = std::make_unique<ScreenHarness>(m_options);
        prepare(*m_harness);
        if (!m_harness->Start("WashState"))
            return nullptr;
        MakeHealthyPet();
        GameData::Instance()->SetVisited(GameData::GetLocationId("WashState"));
        Pet::Instance()->SetBreed(breed);
        SwitchManager::Instance()->RequestSwitch("WashState", GameLoop::kRequestScreen, 0);
        if (!m_harness->RunUntil([&] { return m_harness->PendingState().empty(); }, 200))
            return nullptr;
        m_harness->Step();
        return CurrentStateAs<WashState>();
    }

    ScreenHarness::Options m_options = HouseScreenOptions();
    std::unique_ptr<ScreenHarness> m_harness;
};

constexpr const char* kThreeBreedsScene = R"(<Wash>
  <WorldMatrix><Matrix x="12" y="3" z="-40" angleX="0" angleY="90" angleZ="0"/></WorldMatrix>
  <Breeds>
    <First><Rectangles><A left="10" top="20" width="30" height="40"/></Rectangles></First>
    <Second>
      <Rectangles>
        <A left="1" top="2" width="3" height="5"/>
        <B left="100" top="150" width="200" height="100"/>
        <Bad left="x" top="2" width="3" height="5"/>
        <NoHeight left="1" top="2" width="3"/>
        <Empty left="1" top="2" width="0" height="5"/>
        <Outside left="300" top="10" width="10" height="10"/>
        <Flat left="1" top="2" width="3" height="0"/>
        <OverTheCorner left="-10" top="-5" width="20" height="10"/>
      </Rectangles>
    </Second>
    <Third/>
  </Breeds>
</Wash>
)";

TEST_F(WashSceneTest, TheBreedsEntryGivesTheRectanglesScaledToTheScreen)
{
    WashState* state = Start(kThreeBreedsScene, 0);
    ASSERT_NE(state, nullptr) << m_harness->Log();
    ASSERT_EQ(state->GetRectangles().size(), 1u);
    const NDSIntRect& r = state->GetRectangles()[0];
    EXPECT_EQ(r.x, 40);
    EXPECT_EQ(r.y, 80);
    EXPECT_EQ(r.w, 120);
    EXPECT_EQ(r.h, 160);
    for (const WashSpot& spot : state->FoamSpots())
        ASSERT_TRUE(Inside(state->GetRectangles(), spot)) << spot.x << ", " << spot.y;
}

// Rectangles that are not numbers, empty or off the screen are refused (and
// logged), one that runs off the edge is cut to the screen.
TEST_F(WashSceneTest, BadRectanglesAreLeftOutAndLogged)
{
    WashState* state = Start(kThreeBreedsScene, 1);
    ASSERT_NE(state, nullptr) << m_harness->Log();
    ASSERT_EQ(state->GetRectangles().size(), 3u);
    EXPECT_EQ(state->GetRectangles()[0].x, 4);
    EXPECT_EQ(state->GetRectangles()[0].y, 8);
    EXPECT_EQ(state->GetRectangles()[0].w, 12);
    EXPECT_EQ(state->GetRectangles()[0].h, 20);
    EXPECT_EQ(state->GetRectangles()[1].x, 400);
    EXPECT_EQ(state->GetRectangles()[1].y, 600);
    EXPECT_EQ(state->GetRectangles()[1].w, 624);
    EXPECT_EQ(state->GetRectangles()[1].h, 168);
    // Cut at the top left corner of the screen.
    EXPECT_EQ(state->GetRectangles()[2].x, 0);
    EXPECT_EQ(state->GetRectangles()[2].y, 0);
    EXPECT_EQ(state->GetRectangles()[2].w, 40);
    EXPECT_EQ(state->GetRectangles()[2].h, 20);
    for (const char* refused : {"Bad", "NoHeight", "Empty", "Outside", "Flat"})
        EXPECT_TRUE(m_harness->LogContains(refused)) << refused;
    EXPECT_FALSE(m_harness->LogContains("OverTheCorner"));
    for (const WashSpot& spot : state->DirtSpots())
        ASSERT_TRUE(Inside(state->GetRectangles(), spot)) << spot.x << ", " << spot.y;
}

// Without rectangles for the breed no spot could be placed: the bath logs
// it and spreads the spots over the screen, and can still be played.
struct MissingRectanglesCase
{
    int breed;
    const char* logged;
};

TEST_F(WashSceneTest, ABreedWithoutRectanglesStillGetsABath)
{
    // An entry without rectangles, the first breed past the scene's
    // entries, and one far past them.
    for (const MissingRectanglesCase& c : {MissingRectanglesCase{2, "breed 2 of the scene has no \"Rectangles\""},
                                           MissingRectanglesCase{3, "no entry for breed 3"},
                                           MissingRectanglesCase{5, "no entry for breed 5"}})
    {
        const int breed = c.breed;
        SCOPED_TRACE(breed);
        WashState* state = Start(kThreeBreedsScene, breed);
        ASSERT_NE(state, nullptr) << m_harness->Log();
        ASSERT_EQ(state->GetRectangles().size(), 1u);
        EXPECT_EQ(state->GetRectangles()[0].x, 0);
        EXPECT_EQ(state->GetRectangles()[0].y, 0);
        EXPECT_EQ(state->GetRectangles()[0].w, 1024);
        EXPECT_EQ(state->GetRectangles()[0].h, 768);
        const std::string number = std::to_string(breed);
        EXPECT_TRUE(m_harness->LogContains(c.logged));
        EXPECT_TRUE(m_harness->LogContains("no rectangles for breed " + number));
        EXPECT_GT(m_harness->Errors(), 0);
        EXPECT_EQ(state->FoamSpots().size(), 128u);
    }
}

TEST_F(WashSceneTest, ThePetStandsInTheTubWhereTheSceneFilePutsIt)
{
    WashState* state = Start(kThreeBreedsScene, 0);
    ASSERT_NE(state, nullptr) << m_harness->Log();
    ExpectPetPlacedByScene(*state, 12.0f, 3.0f, -40.0f);
}

// A bath sound that cannot be loaded is logged by its number; the bath
// plays on without it.
TEST_F(WashSceneTest, AMissingSoundIsLoggedAndTheBathPlaysOnWithoutIt)
{
    WashState* state =
        StartOn([](const ScreenHarness& harness) { harness.RemoveProjectFile("sound/scrub.ogg"); }, 0);
    ASSERT_NE(state, nullptr) << m_harness->Log();
    EXPECT_TRUE(m_harness->LogContains("sound 13 cannot be played"));
    EXPECT_FALSE(m_harness->LogContains("sound 12 cannot be played"));
    GameData::Instance()->SetItemCount(WashState::kShampooKeys[0], 1);
    state->GetShampooMenu()->Send("Selected", 0);
    ASSERT_EQ(state->GetPhase(), kWashFoaming);
    Place(state->FoamSpots(), kFarX, kFarY, 4096.0f);
    m_harness->SetStylus(kX, kY, true);
    m_harness->Step();
    EXPECT_EQ(state->GetPhase(), kWashRinsing);
    EXPECT_TRUE(Playing(WashState::kShowerSound));
}

TEST_F(WashSceneTest, AMissingSceneFileIsLoggedAndTheBathStillRuns)
{
    WashState* state = Start("", 2);
    ASSERT_NE(state, nullptr) << m_harness->Log();
    EXPECT_TRUE(m_harness->LogContains("Wash.xml"));
    ASSERT_EQ(state->GetRectangles().size(), 1u);
    EXPECT_EQ(state->GetRectangles()[0].w, 1024);
    m_harness->Steps(5);
    EXPECT_EQ(state->GetPhase(), kWashChoosing);
}

// The bath's pictures replaced by plain colours, so that what each stage
// draws can be told apart on the screen: a grey background, a tub empty but
// for one patch, and each tool, dirt and foam frame, the sparkle and each
// breed's fur in a colour of its own.
constexpr RwRGBA kGrey = {60, 60, 60, 255};
constexpr RwRGBA kClear = {0, 0, 0, 0};
constexpr RwRGBA kToolColours[4] = {{230, 40, 40, 255}, {40, 230, 40, 255}, {40, 40, 230, 255}, {230, 230, 40, 255}};
constexpr RwRGBA kDirtColours[3] = {{200, 110, 20, 255}, {20, 200, 110, 255}, {110, 20, 200, 255}};
constexpr RwRGBA kFoamColours[5] = {
    {250, 250, 250, 255}, {250, 130, 0, 255}, {0, 250, 250, 255}, {250, 0, 250, 255}, {130, 250, 0, 255}};
constexpr RwRGBA kSparkleColour = {250, 250, 0, 255};
constexpr RwRGBA kTubColour = {90, 40, 140, 255};

RwRGBA FurColour(int breed)
{
    return RwRGBA{static_cast<RwUInt8>(40 + 25 * breed), 150, static_cast<RwUInt8>(230 - 25 * breed), 255};
}

// The cursor sheet: the four tools along the top row, the three dirt looks
// below, then the five foam frames three to a row, the sparkle beside them.
RwRGBA CursorSheet(int x, int y)
{
    if (y < 64)
        return kToolColours[x / 64];
    if (y < 128)
        return x < 192 ? kDirtColours[x / 64] : kClear;
    if (x < 192)
    {
        const int frame = x / 64 + 3 * ((y - 128) / 64);
        return frame < 5 ? kFoamColours[frame] : kClear;
    }
    return x < 224 && y < 160 ? kSparkleColour : kClear;
}

// top drawn over under at a 5-bit alpha.
RwRGBA Over(const RwRGBA& top, const RwRGBA& under, int alpha)
{
    const auto mix = [&](int t, int u) { return static_cast<RwUInt8>(u + (t - u) * alpha / Sprite::kOpaque); };
    return RwRGBA{mix(top.red, under.red), mix(top.green, under.green), mix(top.blue, under.blue), 255};
}

// Points of the screen clear of the pet, the menu and the HUD.
constexpr Sprite::Point kDirtAt = {780, 250};
constexpr Sprite::Point kFurAt = {910, 250};
constexpr Sprite::Point kFoamAt = {780, 400};
// Foam over dirt.
constexpr Sprite::Point kBothAt = {910, 400};
// Where the stylus rests, and the tool with it.
constexpr Sprite::Point kToolAt = {850, 570};
// The tub's painted patch, 256 units below the top of the screen.
constexpr Sprite::Point kTubAt = {350, 606};
// The pet's body in the tub.
constexpr Sprite::Point kPetAt = {530, 345};

class WashPictureTest : public WashSceneTest
{
protected:
    WashPictureTest()
    {
        // A stylus unit is a pixel.
        m_options.width = 1024;
        m_options.height = 768;
    }

    WashState* Paint(int breed = 0)
    {
        return StartOn(
            [](const ScreenHarness& harness) {
                harness.WriteProjectImage("Wash/WashBackground.tga", 1024, 768, [](int, int) { return kGrey; });
                harness.WriteProjectImage("Wash/Tub.tga", 1024, 512, [](int x, int y) {
                    return x >= 300 && x < 400 && y >= 300 && y < 400 ? kTubColour : kClear;
                });
                harness.WriteProjectImage("Wash/Cursors.tga", 256, 256, CursorSheet);
                harness.WriteProjectImage("Wash/hair.tga", 512, 64, [](int x, int) { return FurColour(x / 64); });
            },
            breed);
    }

    // The bath taken on to the phase the way the player takes it.
    bool Reach(WashState* state, int phase, int shampoo = 0)
    {
        if (phase == kWashChoosing)
            return state->GetPhase() == kWashChoosing;
        GameData::Instance()->SetItemCount(WashState::kShampooKeys[shampoo], 1);
        Rest();
        state->GetShampooMenu()->Send("Selected", shampoo);
        const std::pair<std::vector<WashSpot>*, float> stages[] = {
            {&state->FoamSpots(), 4096.0f}, {&state->FoamSpots(), 0.0f}, {&state->WetFurSpots(), 0.0f}};
        for (int i = 0; i < phase - kWashFoaming; ++i)
        {
            Place(*stages[i].first, kFarX, kFarY, stages[i].second);
            m_harness->SetStylus(kToolAt.x, kToolAt.y, true);
            m_harness->Step();
            Rest();
        }
        return state->GetPhase() == phase;
    }

    // The stylus up where the tool rests, one frame drawn.
    void Rest()
    {
        m_harness->SetStylus(kToolAt.x, kToolAt.y, false);
        m_harness->Step();
    }

    // Only the spots a test draws are seen: the rest are there but empty.
    static void Arrange(WashState* state, float amount, int foamFrame)
    {
        for (std::vector<WashSpot>* list :
             {&state->DirtSpots(), &state->WetFurSpots(), &state->FoamSpots(), &state->Sparkles()})
            Place(*list, kFarX, kFarY, 0.0f);
        state->DirtSpots()[0] = {kDirtAt.x, kDirtAt.y, amount, 1};
        state->DirtSpots()[1] = {kBothAt.x, kBothAt.y, amount, 2};
        state->WetFurSpots()[0] = {kFurAt.x, kFurAt.y, amount, 0};
        state->FoamSpots()[0] = {kFoamAt.x, kFoamAt.y, amount, foamFrame};
        state->FoamSpots()[1] = {kBothAt.x, kBothAt.y, amount, foamFrame};
    }

    RwRGBA At(const Sprite::Point& point) const { return m_harness->Pixel(point.x, point.y); }
};

struct PictureCase
{
    int phase;
    bool dirt;
    bool fur;
    bool foam;
    // The tool's frame; -1 for no tool.
    int tool;
};

class WashStagePictureTest : public WashPictureTest, public testing::WithParamInterface<PictureCase>
{
};

// Each stage shows what is left to do and the tool it is done with: the
// dirt until the foam is made, the foam until it is rinsed off, the wet fur
// until it is dried; foam is see-through and lies over the dirt.
TEST_P(WashStagePictureTest, EachStageDrawsItsSpotsAndTool)
{
    const PictureCase& c = GetParam();
    WashState* state = Paint(3);
    ASSERT_NE(state, nullptr) << m_harness->Log();
    ASSERT_TRUE(Reach(state, c.phase)) << m_harness->Log();
    Arrange(state, 4096.0f, 0);
    Rest();
    EXPECT_TRUE(PixelNear(At(kDirtAt), c.dirt ? kDirtColours[1] : kGrey));
    EXPECT_TRUE(PixelNear(At(kFurAt), c.fur ? FurColour(3) : kGrey));
    EXPECT_TRUE(PixelNear(At(kFoamAt), c.foam ? Over(kFoamColours[0], kGrey, 14) : kGrey));
    const RwRGBA under = c.dirt ? kDirtColours[2] : kGrey;
    EXPECT_TRUE(PixelNear(At(kBothAt), c.foam ? Over(kFoamColours[0], under, 14) : under));
    // Up and left of the stylus, clear of the pointer that shows while no
    // tool does.
    const RwRGBA tool = c.tool >= 0 ? kToolColours[c.tool] : kGrey;
    EXPECT_TRUE(PixelNear(m_harness->Pixel(kToolAt.x - 20, kToolAt.y - 20), tool));
    // The pet, the tub, and the back button over them, in every stage; the
    // shampoo menu only while a shampoo is chosen.
    EXPECT_FALSE(PixelNear(At(kPetAt), kGrey, 20));
    EXPECT_TRUE(PixelNear(At(kTubAt), kTubColour));
    EXPECT_FALSE(PixelNear(At(ButtonCentre(state->GetInfoBox()->GetBackButton())), kGrey, 20));
    EXPECT_EQ(PixelNear(At(ButtonCentre(state->GetShampooMenu()->GetEntry(0))), kGrey, 20), c.phase != kWashChoosing);
    EXPECT_EQ(m_harness->Errors(), 0) << m_harness->Log();
}

// What each stage draws; the last, done, draws no spots at all.
constexpr PictureCase kStagePictures[] = {
    {kWashChoosing, true, false, false, -1},
    {kWashFoaming, true, true, true, WashState::kSpongeFrame},
    {kWashRinsing, false, true, true, WashState::kShowerFrame},
    {kWashDrying, false, true, false, WashState::kTowelFrame},
    {kWashDone, false, false, false, -1},
};

INSTANTIATE_TEST_SUITE_P(Stages, WashStagePictureTest, testing::ValuesIn(kStagePictures));

// The tub stands in front of the pet's spots, so a spot low on the pet
// hides behind its rim, while the tool in hand stays in front of the tub.
TEST_F(WashPictureTest, TheTubHidesSpotsBehindItButNotTheTool)
{
    WashState* state = Paint();
    ASSERT_NE(state, nullptr) << m_harness->Log();
    ASSERT_TRUE(Reach(state, kWashFoaming)) << m_harness->Log();
    Arrange(state, 4096.0f, 0);
    // A dirt spot over the lower right of the tub's patch, the sponge over
    // its upper left.
    state->DirtSpots()[0] = {kTubAt.x + 20, kTubAt.y + 24, 4096.0f, 1};
    m_harness->SetStylus(kTubAt.x - 20, kTubAt.y - 16, false);
    m_harness->Step();
    EXPECT_TRUE(PixelNear(m_harness->Pixel(kTubAt.x + 35, kTubAt.y + 39), kTubColour));
    EXPECT_TRUE(PixelNear(m_harness->Pixel(kTubAt.x - 35, kTubAt.y - 31), kToolColours[WashState::kSpongeFrame]));
}

// A spot is drawn as opaque as there is of it: dirt and fur up to fully
// opaque, foam up to its see-through most.
TEST_F(WashPictureTest, ASpotFadesAsItGoes)
{
    WashState* state = Paint(5);
    ASSERT_NE(state, nullptr) << m_harness->Log();
    ASSERT_TRUE(Reach(state, kWashFoaming)) << m_harness->Log();
    for (const float amount : {4096.0f, 2048.0f, 1024.0f})
    {
        SCOPED_TRACE(amount);
        Arrange(state, amount, 4);
        Rest();
        const int alpha = static_cast<int>(31.0f * amount / 4096.0f);
        EXPECT_TRUE(PixelNear(At(kDirtAt), Over(kDirtColours[1], kGrey, alpha)));
        EXPECT_TRUE(PixelNear(At(kFurAt), Over(FurColour(5), kGrey, alpha)));
        EXPECT_TRUE(PixelNear(At(kFoamAt), Over(kFoamColours[4], kGrey, static_cast<int>(14.0f * amount / 4096.0f))));
    }
    // Gone is gone, however many empty spots lie on one another (the rest
    // of the lists are heaped far off).
    Arrange(state, 0.0f, 4);
    Rest();
    for (const Sprite::Point& point : {kDirtAt, kFurAt, kFoamAt, kBothAt, Sprite::Point{kFarX, kFarY}})
        EXPECT_TRUE(PixelNear(At(point), kGrey)) << point.x << ", " << point.y;
}

class WashWobbleTest : public WashPictureTest, public testing::WithParamInterface<PictureCase>
{
};

// Foam bubbles wobble a few units about their places and turn to and fro;
// dirt and wet fur keep still, in every stage that draws them.
TEST_P(WashWobbleTest, FoamWobblesAndTurnsWhileDirtAndFurKeepStill)
{
    const PictureCase& c = GetParam();
    WashState* state = Paint();
    ASSERT_NE(state, nullptr) << m_harness->Log();
    ASSERT_TRUE(Reach(state, c.phase)) << m_harness->Log();
    Arrange(state, 4096.0f, 0);
    // The sprites keep where the last spot of each list was drawn.
    const WashSpot foam = state->FoamSpots().back();
    std::vector<std::pair<const ImageSprite*, WashSpot>> still;
    if (c.dirt)
        still.emplace_back(state->GetDirtSprite(), state->DirtSpots().back());
    if (c.fur)
        still.emplace_back(state->GetFurSprite(), state->WetFurSpots().back());
    std::vector<int> dxs;
    std::vector<int> dys;
    std::vector<float> angles;
    for (int i = 0; i < 12; ++i)
    {
        Rest();
        for (const auto& [drawn, spot] : still)
        {
            EXPECT_EQ(drawn->x, spot.x) << i;
            EXPECT_EQ(drawn->y, spot.y) << i;
            EXPECT_EQ(drawn->angle, 0.0f) << i;
        }
        if (!c.foam)
            continue;
        const ImageSprite* sprite = state->GetFoamSprite();
        dxs.push_back(sprite->x - foam.x);
        dys.push_back(sprite->y - foam.y);
        angles.push_back(sprite->angle);
        EXPECT_LE(std::abs(dxs.back()), 4) << i;
        EXPECT_LE(std::abs(dys.back()), 4) << i;
        // Within -3072..1024 of the 65536 steps of a full turn: a swing of
        // 2048 either way about -1024.
        EXPECT_GE(sprite->angle, -3072.0f * 360.0f / 65536.0f - 0.01f) << i;
        EXPECT_LE(sprite->angle, 1024.0f * 360.0f / 65536.0f + 0.01f) << i;
    }
    if (!c.foam)
        return;
    // Over a dozen frames each swings across most of its range.
    const auto spread = [](const auto& values) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return *high - *low;
    };
    EXPECT_GE(spread(dxs), 4);
    EXPECT_GE(spread(dys), 4);
    EXPECT_GE(spread(angles), 16.0f);
}

// Every stage that draws spots.
INSTANTIATE_TEST_SUITE_P(Stages, WashWobbleTest,
                         testing::ValuesIn(std::begin(kStagePictures), std::end(kStagePictures) - 1));

// While the pet poses, sparkles grow and turn, brightest at half their
// full size and fading again as they grow on.
TEST_F(WashPictureTest, SparklesGrowTurnAndFadeWhileThePetPoses)
{
    WashState* state = Paint();
    ASSERT_NE(state, nullptr) << m_harness->Log();
    SetBeautyItems(true);
    ASSERT_TRUE(Reach(state, kWashDone)) << m_harness->Log();
    ASSERT_TRUE(m_harness->RunUntil(
        [&] { return Pet::Instance()->GetCurrentAnimation() == WashState::kProudPoseAnimation; }, 300));
    Arrange(state, 0.0f, 0);
    // Each grows by 300 in the frame: to 2048 (half size, opaque, turned 22
    // degrees), 3072 (three quarters, half faded, turned 11), 3584 (seven
    // eighths, faded to a quarter, turned 5) and 512 (an eighth, just as
    // faint).
    state->Sparkles()[0] = {kDirtAt.x, kDirtAt.y, 1748.0f, 0};
    state->Sparkles()[1] = {kBothAt.x, kBothAt.y, 2772.0f, 0};
    state->Sparkles()[2] = {kFurAt.x, kFurAt.y, 3284.0f, 0};
    state->Sparkles()[3] = {kFoamAt.x, kFoamAt.y, 212.0f, 0};
    Rest();
    ASSERT_NEAR(state->Sparkles()[0].amount, 2048.0f, 0.01f);
    const auto near = [&](const Sprite::Point& at, int dx, int dy, const RwRGBA& colour) {
        return PixelNear(m_harness->Pixel(at.x + dx, at.y + dy), colour);
    };
    EXPECT_TRUE(near(kDirtAt, 0, 0, kSparkleColour));
    EXPECT_TRUE(near(kBothAt, 0, 0, Over(kSparkleColour, kGrey, 15)));
    EXPECT_TRUE(near(kFurAt, 0, 0, Over(kSparkleColour, kGrey, 7)));
    EXPECT_TRUE(near(kFoamAt, 0, 0, Over(kSparkleColour, kGrey, 7)));
    // The half-size one (16 units across) ends short of 12 units to each
    // side, and its turn leaves the point 7 down and right of its middle
    // bare.
    for (const Sprite::Point& off : {Sprite::Point{12, 0}, Sprite::Point{0, 12}, Sprite::Point{-12, 0},
                                     Sprite::Point{0, -12}, Sprite::Point{7, 7}})
        EXPECT_TRUE(near(kDirtAt, off.x, off.y, kGrey)) << off.x << ", " << off.y;
    EXPECT_TRUE(near(kDirtAt, 5, 0, kSparkleColour));
    // The seven-eighths one (28 across) turned only a little: it still
    // covers 11 down and right, not 16 below.
    EXPECT_TRUE(near(kFurAt, 11, 11, Over(kSparkleColour, kGrey, 7)));
    EXPECT_TRUE(near(kFurAt, 0, 16, kGrey));
    // Nothing of the tools is drawn over the pose.
    EXPECT_TRUE(near(kToolAt, -20, -20, kGrey));
}
}
