/*
 * Finds the first-visit help of a location id by a linear search through a fixed table.
 */
#include "states/base/FirstVisitInfo.h"

#include <iterator>

namespace
{
struct Row
{
    int id;
    FirstVisitInfo info;
};

// The ids have a gap at 8 and 9, so a row is found by its id and not by its index. Id 10 gives the
// keys FirstFetchBox and FirstFetchBody, the state FetchState and height 4.
const Row kRows[] = {
    {0, {"CheckUp", "CheckUpState", 2}},
    {1, {"Feeding", "FeedingState", 3}},
    {2, {"Maintenance", "MaintenanceState", 3}},
    {3, {"Wash", "WashState", 3}},
    {4, {"Petting", "PettingState", 3}},
    {5, {"Options", "OptionsState", 4}},
    {6, {"Sleeping", "SleepingState", 3}},
    {7, {"MiniGameMenu", "MiniGameMenuState", 4}},
    {10, {"Fetch", "FetchState", 4}},
    {11, {"Hunt", "HuntState", 4}},
    {12, {"Leap", "LeapState", 4}},
    {13, {"Agility", "AgilityState", 4}},
    {14, {"Tricks", "TricksState", 4}},
    {15, {"TugOfWar", "TugOfWarState", 5}},
    {16, {"Editor", "EditorState", 4}},
    {17, {"Walkies1", "WalkiesState1", 5}},
    {18, {"Walkies2", "WalkiesState2", 4}},
    {19, {"Walkies3", "WalkiesState3", 4}},
    {20, {"Walkies4", "WalkiesState4", 4}},
    {21, {"LeapArena", "LeapArenaState", 4}},
    {22, {"AgilityArena", "AgilityArenaState", 4}},
    {23, {"Shop1", "ShopState1", 4}},
    {24, {"Shop2", "ShopState2", 4}},
    {25, {"Shop3", "ShopState3", 4}},
    {26, {"Shop4", "ShopState4", 4}},
};
}

// The pointer leads into the static table: it stays valid for the whole run and must not be
// deleted.
const FirstVisitInfo* FirstVisitInfo::ForLocation(int locationId)
{
    for (const Row& row : kRows)
    {
        if (row.id == locationId)
            return &row.info;
    }
    return nullptr;
}
