/*
 * Drives the feeding screen through a harness that steps the game, and checks prices, purchase,
 * meal and exit. The tests send the food menu's own messages, "Changed" for hovering and
 * "Selected" for choosing, in place of stylus input, then step until the phase they need. The
 * phases run from choosing through bought, waiting and eating to leaving. Money and the pet's
 * values live in global singletons, so they are set after the screen has started and before the
 * message that depends on them.
 */
#include "states/FeedingState.h"
#include "tests/states/StateTestSupport.h"

#include "framework/NDSImage.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextureManager.h"
#include "states/base/InfoBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class FeedingStateTest : public testing::Test
{
protected:
    void SetUp() override { GameData::SetHooks(ProgramCareerHooks()); }

    // Returns null when the screen cannot start or another state is current, so callers assert on
    // the result before using it. The pet is made healthy before the first step runs.
    FeedingState* Start(int money)
    {
        if (!m_harness.Start("FeedingState"))
            return nullptr;
        MakeHealthyPet();
        // Only a change can be added, so the difference is passed: with 500 in hand and 10 wanted,
        // -490 is added and exactly 10 remains.
        GameData::Instance()->AddMoney(money - GameData::Instance()->GetMoney());
        m_harness.Step();
        return CurrentStateAs<FeedingState>();
    }

    // Buys food 1, which costs 4 and so is covered by the 50, and steps until the pet eats. The
    // step limit turns a meal that never begins into a null result instead of an endless loop.
    FeedingState* StartEating()
    {
        FeedingState* state = Start(50);
        if (state == nullptr)
            return nullptr;
        state->GetFoodMenu()->Send("Selected", 1);
        if (!m_harness.RunUntil([&] { return state->GetPhase() == FeedingState::kEating; }, 300))
            return nullptr;
        return state;
    }

    // GoogleTest builds a new fixture object for each test, so each one gets its own harness.
    ScreenHarness m_harness{HouseScreenOptions()};
};

TEST_F(FeedingStateTest, PricesComeFromTheSceneFile)
{
    FeedingState* state = Start(10);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    EXPECT_EQ(state->GetPrice(0), 2);
    EXPECT_EQ(state->GetPrice(1), 4);
    EXPECT_EQ(state->GetPrice(2), 6);
    EXPECT_EQ(state->GetPrice(3), 10);
    EXPECT_EQ(state->GetPrice(4), 0);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();

    // A price below 0 or no number at all makes the food free, and a food
    // the list leaves out is free too; the log names each bad price.
    const std::string text = "<Feeding><Food><Food1 price=\"-3\"/><Food2 price=\"cheap\"/><Food3 price=\"0\"/>"
                             "</Food></Feeding>";
    // Loads over prices already read from the scene file. Food4 cost 10 before and is absent here,
    // so its 0 shows that loading also resets foods the text leaves out.
    ASSERT_TRUE(LoadSceneText(*state, text));
    for (int food = 0; food < FeedingState::kFoodCount; ++food)
        EXPECT_EQ(state->GetPrice(food), 0) << food;
    EXPECT_TRUE(m_harness.LogContains("FeedingState: price \"-3\" of Food1 is not a price; the food is free"));
    EXPECT_TRUE(m_harness.LogContains("FeedingState: price \"cheap\" of Food2 is not a price; the food is free"));
    // A written price of 0 is valid: the food is free, but nothing is logged.
    EXPECT_FALSE(m_harness.LogContains("of Food3 is not a price"));
}

// The bowl's picture lies in the state's image table under its own name, so
// that the table gives it back when the state ends.
TEST_F(FeedingStateTest, TheBowlPictureIsKeptInTheImageTable)
{
    FeedingState* state = Start(10);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    NDSImage* image = state->GetImage("foodSprites");
    ASSERT_NE(image, nullptr) << m_harness.Log();
    ASSERT_NE(image->texture, nullptr);
    EXPECT_NE(image->texture->GetFilePath().find("food_sprite_dog"), std::string::npos)
        << image->texture->GetFilePath();
    // Compares pointers: the sprite must show the very image the table holds, not a second copy of
    // it.
    EXPECT_EQ(state->GetFoodSprite()->GetImage(), image);
    EXPECT_EQ(m_harness.Errors(), 0) << m_harness.Log();
}

// One row of the purchase table; food counts from 0, and moneyAfter equals money when the purchase
// is refused.
struct Purchase
{
    int money;
    int food;
    int moneyAfter;
    bool bought;
};

class FeedingPurchaseTest : public FeedingStateTest, public testing::WithParamInterface<Purchase>
{
};

TEST_P(FeedingPurchaseTest, MoneyPaysForTheFoodOrTheMenuStays)
{
    const Purchase& purchase = GetParam();
    FeedingState* state = Start(purchase.money);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetFoodMenu()->Send("Selected", purchase.food);
    // No step lies between the message and this check, so the payment must happen while the
    // message is being handled.
    EXPECT_EQ(GameData::Instance()->GetMoney(), purchase.moneyAfter);
    if (purchase.bought)
    {
        EXPECT_EQ(state->GetPhase(), FeedingState::kBought);
        EXPECT_TRUE(state->IsFoodShown());
        EXPECT_EQ(state->GetFoodSprite()->currentFrame, purchase.food);
        EXPECT_EQ(state->GetFoodMenu()->GetState(), PcMenuBar::kClosed);
        // Bought once: a second choice is no longer heard.
        state->GetFoodMenu()->Send("Selected", 0);
        // Food 0 costs 2, so a second sale would show here in rows that leave enough money, such
        // as the one ending at 8.
        EXPECT_EQ(GameData::Instance()->GetMoney(), purchase.moneyAfter);
    }
    else
    {
        EXPECT_EQ(state->GetPhase(), FeedingState::kChoosing);
        EXPECT_FALSE(state->IsFoodShown());
        EXPECT_TRUE(state->GetInfoBox()->okShown);
        m_harness.Steps(20);
        EXPECT_TRUE(m_harness.TextDrawn(NDSTextManager::Instance()->GetText("FeedFailed"))) << m_harness.Log();
        // Hovering over the menu keeps the refusal up.
        state->GetFoodMenu()->Send("Changed", 2);
        m_harness.Steps(20);
        EXPECT_TRUE(m_harness.TextDrawn(NDSTextManager::Instance()->GetText("FeedFailed")));
    }
}

// The rows cover both sides of the limit: food 3 costs 10, so 9 is refused and stays 9, while
// exactly 10 is enough and leaves 0. With 999, food 2 at 6 leaves 993.
INSTANTIATE_TEST_SUITE_P(MoneyAndPrice, FeedingPurchaseTest,
                         testing::Values(Purchase{10, 0, 8, true}, Purchase{2, 0, 0, true},
                                         Purchase{9, 3, 9, false}, Purchase{10, 3, 0, true},
                                         Purchase{0, 0, 0, false}, Purchase{999, 2, 993, true}));

TEST_F(FeedingStateTest, HoveringAnEntryDescribesTheFood)
{
    FeedingState* state = Start(10);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    state->GetFoodMenu()->Send("Changed", 3);
    m_harness.Steps(20);
    // Menu entries count from 0 but text keys from 1, so entry 3 goes with "Food4" and
    // "FoodBody4".
    const std::string title = NDSTextManager::Instance()->GetText("Food4");
    EXPECT_TRUE(m_harness.TextDrawn(title));
    EXPECT_TRUE(
        m_harness.TextDrawn(NDSTextManager::Instance()->FormatText("FoodBody4", title.c_str(), state->GetPrice(3))));
}

TEST_F(FeedingStateTest, TheMealFillsThePetWhenTheEatAnimationBegins)
{
    FeedingState* state = Start(10);
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // A known starting value shows when the meal takes effect: still 1000 while waiting, full once
    // eating begins.
    PetBehaviour::Instance()->GetProperty(kPropertyRepletion)->SetValue(1000);
    state->GetFoodMenu()->Send("Selected", 0);
    m_harness.Step();
    EXPECT_EQ(state->GetPhase(), FeedingState::kWaitingForEating);
    EXPECT_EQ(PetBehaviour::Instance()->GetProperty(kPropertyRepletion)->GetValue(), 1000);
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == FeedingState::kEating; }, 300))
        << m_harness.Log();
    EXPECT_EQ(Pet::Instance()->GetCurrentAnimation(), FeedingState::kEatAnimation);
    EXPECT_EQ(PetBehaviour::Instance()->GetProperty(kPropertyRepletion)->GetValue(), PetProperty::kFull);
    // The dog is heard eating, in the kitchen's music.
    EXPECT_TRUE(NDSSoundEngine::Instance()->GetSound(FeedingState::kDogEatingSound)->IsPlaying());
    EXPECT_FALSE(NDSSoundEngine::Instance()->GetSound(FeedingState::kCatEatingSound)->IsPlaying());
    EXPECT_EQ(NDSSoundEngine::Instance()->GetCurrentMusic(), BaseState::kMusicIndoor);
}

TEST_F(FeedingStateTest, WithoutAClickTheMealEndsAfterEightSeconds)
{
    FeedingState* state = StartEating();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    ASSERT_TRUE(m_harness.RunUntil([&] { return state->GetPhase() == FeedingState::kLeaving; }, 400));
    EXPECT_GE(state->GetEatTimer(), FeedingState::kMealSeconds);
    // The timer moves in whole steps and may overshoot the limit, so up to two steps are
    // tolerated.
    EXPECT_LT(state->GetEatTimer(), FeedingState::kMealSeconds + 2 * ScreenHarness::kStep);
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

TEST_F(FeedingStateTest, AClickLeavesOnlyAfterAThirdOfTheMeal)
{
    FeedingState* state = StartEating();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    m_harness.Tap(512, 300);
    EXPECT_EQ(state->GetPhase(), FeedingState::kEating);
    ASSERT_TRUE(
        m_harness.RunUntil([&] { return state->GetEatTimer() >= FeedingState::kClickableSeconds; }, 200));
    // Reaching the clickable time must not end the meal by itself; the phase changes only with the
    // tap below.
    EXPECT_EQ(state->GetPhase(), FeedingState::kEating);
    m_harness.Tap(512, 300);
    EXPECT_EQ(state->GetPhase(), FeedingState::kLeaving);
    // A timer still short of the full meal proves that the tap ended it, not the timeout.
    EXPECT_LT(state->GetEatTimer(), FeedingState::kMealSeconds);
    EXPECT_EQ(m_harness.PendingState(), "MiniGameMenuState");
}

TEST_F(FeedingStateTest, TheEndOfTheDayFreezesTheMeal)
{
    FeedingState* state = StartEating();
    ASSERT_NE(state, nullptr) << m_harness.Log();
    // One minute before the day ends: 17:59 is minute 1079, and the wait below is for 18 * 60 =
    // 1080.
    GameData::Instance()->SetTime(17, 59);
    const float before = state->GetEatTimer();
    ASSERT_TRUE(m_harness.RunUntil([&] { return GameData::Instance()->GetTime() >= 18 * 60; }, 200));
    m_harness.Steps(10);
    // The timer must have advanced first, or the equality below would also hold for a meal that
    // never ran.
    EXPECT_GT(state->GetEatTimer(), before);
    const float frozen = state->GetEatTimer();
    m_harness.Steps(30);
    // Exact float equality is intended: a frozen timer is not advanced at all, so no rounding can
    // creep in.
    EXPECT_EQ(state->GetEatTimer(), frozen);
}
}
