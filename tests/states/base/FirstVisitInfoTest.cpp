/*
 * Checks the table behind FirstVisitInfo::ForLocation: a location id with help gives an entry with
 * text keys, a position and the state to go to next, other ids give null. A second pass goes back
 * from the state's name to the id through GameData, so the two tables cannot drift apart
 * unnoticed.
 */
#include "pet/GameData.h"
#include "states/base/FirstVisitInfo.h"

#include <gtest/gtest.h>

TEST(FirstVisitInfoTest, EveryLocationWithHelpLeadsToItsState)
{
    struct Case
    {
        int id;
        const char* title;
        const char* nextState;
        int position;
    };
    const Case cases[] = {
        {0, "FirstCheckUpBox", "CheckUpState", 2},         {1, "FirstFeedingBox", "FeedingState", 3},
        {5, "FirstOptionsBox", "OptionsState", 4},         {7, "FirstMiniGameMenuBox", "MiniGameMenuState", 4},
        {15, "FirstTugOfWarBox", "TugOfWarState", 5},      {17, "FirstWalkies1Box", "WalkiesState1", 5},
        {18, "FirstWalkies2Box", "WalkiesState2", 4},      {22, "FirstAgilityArenaBox", "AgilityArenaState", 4},
        {26, "FirstShop4Box", "ShopState4", 4},
    };
    for (const Case& c : cases)
    {
        const FirstVisitInfo* info = FirstVisitInfo::ForLocation(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        EXPECT_EQ(info->GetTitleKey(), c.title) << c.id;
        // Both keys share a stem: the title less its last three characters equals the body less
        // its last four, so "FirstFeedingBox" needs a body of "FirstFeeding" and four more.
        EXPECT_EQ(info->GetBodyKey().substr(0, info->GetBodyKey().size() - 4),
                  info->GetTitleKey().substr(0, info->GetTitleKey().size() - 3))
            << c.id;
        EXPECT_STREQ(info->nextState, c.nextState) << c.id;
        EXPECT_EQ(info->position, c.position) << c.id;
    }
    // Ids without help, negative ones and ones far too large must all give null rather than fail.
    for (int id : {8, 9, 27, 28, 29, -1, 1000})
        EXPECT_EQ(FirstVisitInfo::ForLocation(id), nullptr) << id;

    // Every next state is the state of the location that leads to it.
    for (int id = 0; id <= 26; ++id)
    {
        if (const FirstVisitInfo* info = FirstVisitInfo::ForLocation(id))
        {
            // For id 1 the entry names "FeedingState", whose location id must be 1 again.
            EXPECT_EQ(GameData::GetLocationId(info->nextState), id) << id;
        }
    }
}
