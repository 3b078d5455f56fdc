/*
 * Checks how a finishing place in the arena becomes a sound, a body text key and a career change:
 * ForPlace builds the result and ApplyToCareer carries it into level, podium count and money, with
 * places below one refused.
 */
#include "tests/pet/PetTestSupport.h"

#include "states/base/ArenaResult.h"

namespace
{
using ArenaResultTest = PetRulesTest;
}

TEST_F(ArenaResultTest, PlacesGiveTheirSoundTextAndPrize)
{
    struct Case
    {
        int place;
        int level;
        int sound;
        const char* bodyKey;
        int argument; // -1 none
        int levelAfter;
        int podiumsAfter;
        int moneyAfter; // from 100
    };
    // The prize is 50 divided by the place, rounded down: place 3 adds 16 and place 51 adds 0. A
    // win at level 9 names level 10, yet the stored level stays 9.
    const Case cases[] = {
        {1, 0, 37, "Arena1WonBody", -1, 1, 1, 150},  {1, 9, 37, "Arena10WonBody", -1, 9, 1, 150},
        {1, 4, 37, "Arena5WonBody", -1, 5, 1, 150},  {2, 4, 38, "ArenaGoodBody", 2, 4, 1, 125},
        {3, 4, 38, "ArenaGoodBody", 3, 4, 1, 116},   {4, 4, 39, "ArenaBadBody", 4, 4, 0, 112},
        {5, 4, 39, "ArenaBadBody", 5, 4, 0, 110},    {50, 4, 39, "ArenaBadBody", 50, 4, 0, 101},
        {51, 4, 39, "ArenaBadBody", 51, 4, 0, 100},
    };
    for (const Case& c : cases)
    {
        data->SetArenaLevel(c.level);
        data->SetArenaResults(0);
        // AddMoney takes a difference, so this sets the balance to 100 whatever the last row left.
        data->AddMoney(100 - data->GetMoney());
        const std::optional<ArenaResult> result = ArenaResult::ForPlace(c.place, c.level);
        ASSERT_TRUE(result.has_value()) << c.place;
        EXPECT_EQ(result->sound, c.sound) << c.place;
        EXPECT_EQ(result->bodyKey, c.bodyKey) << c.place;
        EXPECT_EQ(result->bodyArgument.value_or(-1), c.argument) << c.place;
        result->ApplyToCareer();
        EXPECT_EQ(data->GetArenaLevel(), c.levelAfter) << c.place;
        EXPECT_EQ(data->GetArenaResults(), c.podiumsAfter) << c.place;
        EXPECT_EQ(data->GetMoney(), c.moneyAfter) << c.place;
    }
}

TEST_F(ArenaResultTest, PlaceZeroAndBelowAreRefused)
{
    const int money = data->GetMoney();
    const int errors = Errors();
    for (int place : {0, -1, -2147483647 - 1})
        EXPECT_FALSE(ArenaResult::ForPlace(place, 0).has_value()) << place;
    EXPECT_EQ(Errors() - errors, 3);
    EXPECT_EQ(data->GetMoney(), money);
    // The next level is worked out beyond the range of int, so the largest level does not wrap to
    // a negative number.
    EXPECT_EQ(ArenaResult::ForPlace(1, 2147483647)->bodyKey, "Arena2147483648WonBody");
}
