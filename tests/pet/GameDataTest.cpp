/*
 * Checks the pet career data from outside: static lookups by location name, breed and accessory,
 * and the state one career holds, such as day, money, walk finds, contest entry, course and
 * location flags. The static lookups run as plain tests; the rest use the PetDataTest fixture,
 * whose helpers write item catalogues and read the log. The state tests set values through some
 * methods and read the effect through others, often after moving the day. Days count from 0, with
 * day 5 the first Saturday and day 6 the first Sunday.
 */
#include "tests/pet/PetTestSupport.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Paths handed to RecordTable, in call order. The list outlives a single test, so a test that
// counts entries has to clear it first.
std::vector<std::string> g_loadedTables;
void RecordTable(const char* path)
{
    g_loadedTables.push_back(path);
}

// What CurrentState answers. A test sets it before it asks anything that depends on the state;
// null stands for no current state.
const char* g_stateName = nullptr;
const char* CurrentState()
{
    return g_stateName;
}
}

TEST(GameDataLocations, NamesGiveIdsExactly)
{
    // The whole name must match, case included, in its short or its State form, and 29 is the
    // answer for no match. TitleState gives 29 too, so the id alone cannot tell it from a misspelt
    // name.
    const struct
    {
        const char* name;
        int id;
    } cases[] = {
        {"CheckUp", 0},          {"CheckUpState", 0},   {"checkup", 29},       {"CheckUpStateX", 29},
        {"CheckUp ", 29},        {"", 29},              {"FeedingState", 1},   {"Options", 5},
        {"MiniGameMenuState", 7}, {"TugOfWar", 15},     {"EditorState", 16},   {"Walkies1", 17},
        {"WalkiesState4", 20},   {"LeapArena", 21},     {"AgilityArenaState", 22}, {"Shop1", 23},
        {"ShopState4", 26},      {"MainMenuState", 27}, {"TitleState", 29},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameData::GetLocationId(c.name), c.id) << c.name;
    EXPECT_EQ(GameData::GetLocationId(nullptr), 29);
}

TEST(GameDataSpecialPictures, OnePerBreedAndNoneOutside)
{
    // A set drops duplicates, so its size equals the breed count only when no two breeds share a
    // picture.
    std::set<std::string> paths;
    for (int breed = 0; breed < GameData::kBreedCount; ++breed)
    {
        const char* path = GameData::GetSpecialTexturePath(breed);
        // Stops the test on null, because the next line builds a std::string from the path.
        ASSERT_NE(path, nullptr) << breed;
        // With start position 0, rfind can match only at the very beginning, so this checks a
        // prefix.
        EXPECT_EQ(std::string(path).rfind("download\\special_", 0), 0u) << path;
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), static_cast<size_t>(GameData::kBreedCount));
    EXPECT_EQ(GameData::GetSpecialTexturePath(-1), nullptr);
    EXPECT_EQ(GameData::GetSpecialTexturePath(GameData::kBreedCount), nullptr);
}

TEST(GameDataLocations, StateNamesGameTimeAndVisitMinutes)
{
    EXPECT_STREQ(GameData::GetLocationStateName(0), "CheckUpState");
    EXPECT_STREQ(GameData::GetLocationStateName(5), "OptionsState");
    // The way back from id to name has gaps: 6, 21 and 27 give null, although SleepingState,
    // LeapArenaState and MainMenuState map to those ids. A caller has to expect null for valid ids
    // as well as for -1.
    EXPECT_EQ(GameData::GetLocationStateName(6), nullptr);
    EXPECT_STREQ(GameData::GetLocationStateName(7), "MiniGameMenuState");
    EXPECT_STREQ(GameData::GetLocationStateName(10), "FetchState");
    EXPECT_STREQ(GameData::GetLocationStateName(20), "WalkiesState4");
    EXPECT_EQ(GameData::GetLocationStateName(21), nullptr);
    EXPECT_EQ(GameData::GetLocationStateName(27), nullptr);
    EXPECT_EQ(GameData::GetLocationStateName(-1), nullptr);

    // Game time and visit cost are independent. CheckUpState has game time and costs 15 minutes,
    // PettingState has it at no cost, EditorState costs 60 without it, and OptionsState has
    // neither.
    const struct
    {
        const char* state;
        bool gameTime;
        int minutes;
    } cases[] = {
        {"CheckUpState", true, 15}, {"FeedingState", true, 30},      {"PettingState", true, 0},
        {"OptionsState", false, 0}, {"EditorState", false, 60},      {"LeapArenaState", false, 150},
        {"ShopState2", false, 15},  {"MainMenuState", true, 0},      {"TitleState", false, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameData::IsActivityLocation(c.state), c.gameTime) << c.state;
        EXPECT_EQ(GameData::GetVisitMinutes(c.state), c.minutes) << c.state;
    }
}

TEST(GameDataLocations, AccessoryIndexInsideItsGroup)
{
    // The index counts within an accessory's own group, so Gemcoat and Basiccollar can both be 1.
    // Case matters: gemcoat gives 0 where Gemcoat gives 1.
    const struct
    {
        const char* id;
        int index;
    } cases[] = {{"Gemcoat", 1}, {"Grass-skirt", 6}, {"Basiccollar", 1}, {"Hiphopmedal", 12}, {"Hiphopcap", 3},
                 {"Rednose", 4}, {"Goldribbon", 3},  {"Slippers", 2},    {"Glitter", 0},     {"gemcoat", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GameData::GetAccessoryIndex(c.id), c.index) << c.id;
}

TEST_F(PetDataTest, NewCareerStartValuesAndLocks)
{
    WriteData("shared/items.xml", "<Items><Both><I id=\"Basiccollar\" count=\"1\" group=\"1\"/>"
                                  "<I id=\"Glitter\"/></Both></Items>");
    GameData* data = GameData::Instance();
    // The first NewGame sets the baseline: the course length and item counts read after it are
    // what the second one must bring back.
    data->NewGame();
    ASSERT_EQ(data->GetItemCountTotal(), 2);
    const int courseCount = data->GetCourseCount();
    std::vector<int> itemCounts;
    for (int i = 0; i < data->GetItemCountTotal(); ++i)
        itemCounts.push_back(data->GetItem(i)->count);
    // Everything below belongs to the career played before.
    // A new career takes the volumes the sound engine has now.
    NDSSoundEngine::Instance()->SetMusicVolume(90);
    NDSSoundEngine::Instance()->SetSfxVolume(80);
    data->SetPetName("Rex");
    data->SetBreedAndCharacter(5, 1);
    data->AddMoney(100);
    data->SetTreats(7);
    data->SetTreatValue(999);
    data->SetArenaResults(4);
    data->SetContestPodiums(2);
    data->SetArenaLevel(3);
    data->SetAvatarClothColour(2);
    data->SetAvatarHat(0);
    data->SetAvatarHairColour(2);
    data->SetBodyItem(2);
    data->SetContestWeek(4);
    data->SetSpecialTexture("download\\special_tabby.tga");
    data->StoreWalkiesStart(1, 2, 3, 4);
    data->SetLastArenaDay(5);
    data->SetCurrentSlot(2);
    data->AddPlayTime(10.0f);
    data->Lock(23);
    data->SetVisited(3);
    data->SetMapPieces(0, 3);
    const CourseObstacle shortCourse[1] = {{700, 1}};
    data->SetCourse(shortCourse, 1);
    for (int i = 0; i < data->GetItemCountTotal(); ++i)
        data->GetItem(i)->count += 5;
    data->NextDay();
    // Location 10 starts locked and 23 starts open, so with the Lock(23) above, the second NewGame
    // has to put flags back in both directions.
    data->Unlock(10);
    data->SetCourtyardPosition(Vector3(3.0f, 0.0f, 4.0f));
    // Comes after NextDay, which writes the clock itself and would replace this time.
    data->SetTime(20, 0);
    data->NewGame();
    // Of the values changed above, only the name and the two volumes are expected to survive.
    EXPECT_STREQ(data->GetPetName(), "Rex");
    // A new career starts at the house door, wherever the last one stood.
    EXPECT_EQ(data->GetCourtyardPosition().x, GameData::kHouseDoor.x);
    EXPECT_EQ(data->GetCourtyardPosition().z, GameData::kHouseDoor.z);
    EXPECT_EQ(data->GetBreed(), 1);
    EXPECT_EQ(data->GetCharacter(), 0);
    EXPECT_EQ(data->GetMoney(), 10);
    EXPECT_EQ(data->GetTreats(), 3);
    EXPECT_EQ(data->GetTreatValue(), 256);
    EXPECT_EQ(data->GetDay(), 0);
    EXPECT_EQ(data->GetTime(), 840);
    EXPECT_EQ(data->GetMusicVolume(), 90);
    EXPECT_EQ(data->GetSfxVolume(), 80);
    EXPECT_EQ(data->GetArenaResults(), 0);
    EXPECT_EQ(data->GetContestPodiums(), 0);
    EXPECT_EQ(data->GetArenaLevel(), 0);
    EXPECT_EQ(data->GetAvatarClothColour(), 0);
    EXPECT_EQ(data->GetEquippedItems()[kAccessoryBody], 0);
    EXPECT_EQ(data->GetSpecialTexture(), "");
    EXPECT_EQ(data->GetCurrentSlot(), 0);
    EXPECT_EQ(data->GetPlayTime(), 0.0f);
    EXPECT_EQ(data->GetMapPieces(0), 0);
    EXPECT_EQ(data->GetCourseCount(), courseCount);
    // The sizes must agree before the loop, or itemCounts could be read past its end.
    ASSERT_EQ(data->GetItemCountTotal(), static_cast<int>(itemCounts.size()));
    for (int i = 0; i < data->GetItemCountTotal(); ++i)
        EXPECT_EQ(data->GetItem(i)->count, itemCounts[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(data->GetAvatarHat(), 3);
    EXPECT_EQ(data->GetAvatarHairColour(), 1);
    EXPECT_EQ(data->GetContestWeek(), -1);
    EXPECT_EQ(data->GetLastArenaDay(), -1);
    for (int id = 0; id < GameData::kLocationCount; ++id)
    {
        // Id 14 lies in the gap between the locked ranges and starts open. Only 5 and 7 start as
        // visited, so the mark set on 3 must be gone.
        const bool locked = (id >= 10 && id <= 13) || (id >= 15 && id <= 22) || id == 27;
        EXPECT_EQ(data->IsLocked(id), locked) << id;
        EXPECT_EQ(data->IsVisited(id), id == 5 || id == 7) << id;
    }
    int avatar[2];
    int pet[2];
    data->GetWalkiesStart(avatar, pet);
    EXPECT_EQ(avatar[0], 400);
    EXPECT_EQ(avatar[1], 400);
    EXPECT_EQ(pet[0], 400);
    EXPECT_EQ(pet[1], 520);
}

TEST_F(PetDataTest, PetNameKeepsAtMostNineCharacters)
{
    // Bartholomew has 11 letters and is cut after the ninth. The shorter name that follows must
    // replace it whole, with no old tail left.
    GameData::Instance()->SetPetName("Bartholomew");
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "Bartholom");
    GameData::Instance()->SetPetName("Bo");
    EXPECT_STREQ(GameData::Instance()->GetPetName(), "Bo");
}

TEST_F(PetDataTest, NextDayMovesTheClockTreatsAndMoney)
{
    GameData* data = GameData::Instance();
    // The day arrived at decides the result. From 4 the career reaches Saturday 5: the time is 600
    // and 1 treat is raised to 3. From 12 it reaches Sunday 13, where 9 treats stay 9, so the
    // weekend sets a floor and not a fixed amount. From 3 and 6 it reaches weekdays, which begin
    // at 840.
    const struct
    {
        int fromDay;
        int treats;
        int time;
        int treatsAfter;
    } cases[] = {{3, 5, 840, 5}, {4, 1, 600, 3}, {5, 0, 600, 3}, {6, 3, 840, 3}, {12, 9, 600, 9}};
    for (const auto& c : cases)
    {
        data->SetDay(c.fromDay);
        data->SetTreats(c.treats);
        // Money runs on from row to row, so it is noted before the call and compared with 5 more,
        // up to the cap of 999.
        const int money = data->GetMoney();
        data->NextDay();
        EXPECT_EQ(data->GetDay(), c.fromDay + 1);
        EXPECT_EQ(data->GetTime(), c.time) << c.fromDay;
        EXPECT_EQ(data->GetTreats(), c.treatsAfter) << c.fromDay;
        EXPECT_EQ(data->GetMoney(), std::min(money + 5, 999));
    }
    data->SetDay(4);
    EXPECT_TRUE(data->IsSchoolDay());
    data->SetDay(5);
    EXPECT_FALSE(data->IsSchoolDay());
}

TEST_F(PetDataTest, EachNewDayAndNewCareerRollNewWalkFinds)
{
    // Values no roll can give, so every walk must show fresh rolls afterwards.
    GameData* data = GameData::Instance();
    const struct
    {
        const char* what;
        // A pointer to member lets one loop drive both calls; it fits methods without arguments or
        // result.
        void (GameData::*start)();
    } starts[] = {{"next day", &GameData::NextDay}, {"new career", &GameData::NewGame}};
    const int wide = 1 << 20;  // large enough that the reduction keeps the raw roll
    for (const auto& s : starts)
    {
        // Since wide is 1048576, 70000 % wide is still 70000, so a stale roll cannot be hidden by
        // the reduction and fails the checks below. In the same way 40 lies above the top value of
        // 15, and 5 is neither of the two kinds.
        for (int walk = 0; walk < GameData::kWalkCount; ++walk)
            data->SetWalkiesInfo(walk, 70000, 40, 70000, 5, 70000);
        (data->*s.start)();
        for (int walk = 0; walk < GameData::kWalkCount; ++walk)
        {
            WalkiesInfo info;
            data->GetWalkiesInfo(&info, walk, wide, wide, wide);
            const std::string where = std::string(s.what) + " walk " + std::to_string(walk);
            EXPECT_TRUE(info.lostRoll >= 0 && info.lostRoll < 65536) << where << ": " << info.lostRoll;
            EXPECT_TRUE(info.bonusRoll >= 0 && info.bonusRoll < 65536) << where << ": " << info.bonusRoll;
            EXPECT_TRUE(info.lostValue >= 1 && info.lostValue <= 15) << where << ": " << info.lostValue;
            EXPECT_TRUE(info.bonusKind == 0 || info.bonusKind == 1) << where << ": " << info.bonusKind;
            // There is no lower bound here, because mapRoll may be -1 for a walk with no map part
            // to give.
            EXPECT_LT(info.mapRoll, 65536) << where;
        }
    }
}

TEST_F(PetDataTest, MoneyIsClampedButTheSumIsReturned)
{
    GameData* data = GameData::Instance();
    data->AddMoney(20);  // 30
    // The balance stops at 0 and 999, but the result is the plain sum. 30 - 50 returns -20 and
    // stores 0; later 998 + 5 returns 1003 and stores 999. Code that wants the balance must read
    // GetMoney.
    EXPECT_EQ(data->AddMoney(-50), -20);
    EXPECT_EQ(data->GetMoney(), 0);
    data->AddMoney(998);
    EXPECT_EQ(data->AddMoney(5), 1003);
    EXPECT_EQ(data->GetMoney(), 999);
}

TEST_F(PetDataTest, MapByDayFallsOverNinetyDays)
{
    GameData* data = GameData::Instance();
    // The value runs in a straight line from the first argument on day 0 to the second on day 90
    // and then stays there, with fractions cut off. Day 45 gives 256 - 128 * 45 / 90 = 192, and
    // day 1 gives 254.58, so 254.
    const struct
    {
        int day;
        int result;
    } cases[] = {{0, 256}, {1, 254}, {45, 192}, {89, 129}, {90, 128}, {400, 128}};
    for (const auto& c : cases)
    {
        data->SetDay(c.day);
        EXPECT_EQ(data->MapByDay(256, 128), c.result) << c.day;
    }
}

TEST_F(PetDataTest, ArenaOpensOnSundaysByLevel)
{
    GameData* data = GameData::Instance();
    // On a Sunday the level decides: arena 1 is closed at level 2 and open at 3, while arena 0 is
    // already open at 2. On Saturday even arena 0 is closed.
    data->SetDay(6);
    data->SetArenaLevel(2);
    EXPECT_TRUE(data->IsArenaClosed(1));
    EXPECT_FALSE(data->IsArenaClosed(0));
    data->SetArenaLevel(3);
    EXPECT_FALSE(data->IsArenaClosed(1));
    data->SetDay(5);
    EXPECT_TRUE(data->IsArenaClosed(0));

    // The step from 8 to 9 is what unlocks 16, the editor. Level 9 is the top, and a raise made
    // there does not unlock it again, as the second Lock shows.
    data->SetArenaLevel(7);
    EXPECT_EQ(data->RaiseArenaLevel(), 8);
    EXPECT_TRUE(data->IsLocked(16));
    EXPECT_EQ(data->RaiseArenaLevel(), 9);
    EXPECT_FALSE(data->IsLocked(16));
    data->Lock(16);
    EXPECT_EQ(data->RaiseArenaLevel(), 9);
    EXPECT_TRUE(data->IsLocked(16));
}

TEST_F(PetDataTest, ContestThemeDayAndEntry)
{
    WriteData("shared/items.xml", "<Items><Both>"
                                  "<I id=\"Basiccollar\" count=\"1\" group=\"1\"/>"
                                  "<I id=\"Nametag\" group=\"1\"/>"
                                  "<I id=\"Glitter\"/>"
                                  "</Both></Items>");
    GameData* data = GameData::Instance();
    data->LoadItems();
    data->SetDay(6);
    EXPECT_EQ(data->GetContestTheme(), 1);
    data->SetDay(27);
    EXPECT_EQ(data->GetContestTheme(), 0);

    // Only the basic collar: nothing to show.
    data->SetDay(8);
    EXPECT_FALSE(data->EnterContest());
    // With the name tag owned there is something to show, so from here the day decides. Day 12 is
    // the Saturday of week 1, too late for a new entry, while day 8 is early enough in that week.
    data->SetItemCount("Nametag", 1);
    data->SetDay(12);  // weekday 5, not yet entered for week 1
    EXPECT_FALSE(data->EnterContest());
    EXPECT_EQ(data->GetContestWeek(), -1);
    data->SetDay(8);
    EXPECT_TRUE(data->EnterContest());
    EXPECT_EQ(data->GetContestWeek(), 1);
    EXPECT_FALSE(data->IsContestDay());
    // The same Saturday that was refused above now gives true, so EnterContest tells whether an
    // entry stands and not whether one was just made.
    data->SetDay(12);
    EXPECT_TRUE(data->EnterContest());  // already entered
    EXPECT_TRUE(data->IsContestDay());
    data->ClearContestEntry();
    EXPECT_FALSE(data->IsContestDay());
}

TEST_F(PetDataTest, ContestThemeTurnsEachWeekAndEntryHoldsForItsWeek)
{
    WriteData("shared/items.xml", "<Items><Both>"
                                  "<I id=\"Basiccollar\" count=\"1\" group=\"1\"/>"
                                  "<I id=\"Nametag\" count=\"1\" group=\"1\"/>"
                                  "<I id=\"Glitter\"/>"
                                  "</Both></Items>");
    GameData* data = GameData::Instance();
    data->LoadItems();

    // The theme turns over on each Sunday and comes round every four weeks.
    const struct
    {
        int day;
        int theme;
    } themes[] = {{0, 0}, {5, 0}, {6, 1}, {12, 1}, {13, 2}, {20, 3}, {26, 3}, {27, 0}, {34, 1}};
    for (const auto& t : themes)
    {
        data->SetDay(t.day);
        EXPECT_EQ(data->GetContestTheme(), t.theme) << t.day;
    }

    // An entry made on a Sunday is for the week that starts then; the
    // contest is held on that week's Saturday and on no other.
    const struct
    {
        int enterDay;
        int week;
        int contestDay;
    } entries[] = {{1, 0, 5}, {13, 2, 19}, {46, 6, 47}, {48, 7, 54}};
    for (const auto& e : entries)
    {
        // Removes the entry of the row before, which would otherwise still stand.
        data->ClearContestEntry();
        data->SetDay(e.enterDay);
        ASSERT_TRUE(data->EnterContest()) << e.enterDay;
        EXPECT_EQ(data->GetContestWeek(), e.week) << e.enterDay;
        data->SetDay(e.contestDay);
        EXPECT_TRUE(data->IsContestDay()) << e.enterDay;
        data->SetDay(e.contestDay + 7);
        EXPECT_FALSE(data->IsContestDay()) << e.enterDay;
        // The first Saturday has none before it; day 5 - 7 would be negative.
        if (e.contestDay >= 7)
        {
            data->SetDay(e.contestDay - 7);
            EXPECT_FALSE(data->IsContestDay()) << e.enterDay;
        }
    }
}

TEST_F(PetDataTest, CourseKeepsAtMostElevenObstacles)
{
    GameData* data = GameData::Instance();
    std::vector<CourseObstacle> many;
    // Positions run 100, 200 and so on, so a position tells which entry it came from: index 10,
    // the last one kept, has 1100.
    for (int i = 0; i < 14; ++i)
        many.push_back(CourseObstacle{100 * (i + 1), i % 4});
    data->SetCourse(many.data(), 14);
    int count = 0;
    auto course = data->GetCourse(&count);
    EXPECT_EQ(count, 11);
    EXPECT_EQ(course[10].position, 1100);
    // The slot behind a full course can still be read and has position 0.
    EXPECT_EQ(course[11].position, 0);

    data->SetCourse(many.data(), 2);
    course = data->GetCourse(&count);
    EXPECT_EQ(count, 2);
    // The first call left position 300 and type 2 in this slot. Zeros here show that a shorter
    // course also wipes what lies behind it.
    EXPECT_EQ(course[2].position, 0);
    EXPECT_EQ(course[2].type, 0);
    // A negative count and a null array both give an empty course; with null, the count of 5 is
    // ignored.
    data->SetCourse(many.data(), -3);
    data->GetCourse(&count);
    EXPECT_EQ(count, 0);
    data->SetCourse(nullptr, 5);
    data->GetCourse(&count);
    EXPECT_EQ(count, 0);

    // The argument picks the layout. For 2 the five obstacles stand 2400 apart, up to 12000, while
    // for 7 the fifth is already at 2200.
    data->SetDefaultCourse(2);
    course = data->GetCourse(&count);
    ASSERT_EQ(count, 5);
    const int dogPositions[] = {2400, 4800, 7200, 9600, 12000};
    const int dogTypes[] = {3, 2, 0, 1, 0};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(course[i].position, dogPositions[i]);
        EXPECT_EQ(course[i].type, dogTypes[i]);
    }
    data->SetDefaultCourse(7);
    course = data->GetCourse(&count);
    EXPECT_EQ(course[4].position, 2200);
    EXPECT_EQ(course[0].type, 0);
}

TEST_F(PetDataTest, WalkFindsAreRolledAndReducedByTheCounts)
{
    GameData* data = GameData::Instance();
    data->SetMapPieces(1, 4);
    data->RollWalkiesInfo();
    for (int walk = 0; walk < 4; ++walk)
    {
        WalkiesInfo info;
        data->GetWalkiesInfo(&info, walk, 3, 5, 7);
        EXPECT_GE(info.bonusRoll, 0);
        EXPECT_LT(info.bonusRoll, 3);
        EXPECT_GE(info.lostRoll, 0);
        EXPECT_LT(info.lostRoll, 5);
        EXPECT_GE(info.lostValue, 1);
        EXPECT_LE(info.lostValue, 15);
        // Walk 1 reads -1 because its four map parts were set before the roll. Walk 3 reads -1
        // without any parts being set here.
        if (walk == 1 || walk == 3)
            EXPECT_EQ(info.mapRoll, -1) << walk;
        else
            EXPECT_TRUE(info.mapRoll >= 0 && info.mapRoll < 7) << walk;
    }
    EXPECT_NE(Log().find("Initial WalkiesInfo: 3"), std::string::npos);

    // The setter takes lost roll, lost value, bonus roll, bonus kind and map roll, but the getter
    // takes its counts as bonus, lost, map. So lost is 17 % 5 = 2 and map is 20 % 8 = 4, while the
    // bonus roll of -1 stays as it is.
    data->SetWalkiesInfo(2, 17, 4, -1, 1, 20);
    WalkiesInfo info;
    data->GetWalkiesInfo(&info, 2, 6, 5, 8);
    EXPECT_EQ(info.lostRoll, 2);
    EXPECT_EQ(info.lostValue, 4);
    EXPECT_EQ(info.bonusRoll, -1);
    EXPECT_EQ(info.bonusKind, 1);
    EXPECT_EQ(info.mapRoll, 4);
    data->GetWalkiesInfo(&info, 2, 0, 0, 0);  // nothing to pick from
    EXPECT_EQ(info.lostRoll, -1);
    EXPECT_EQ(info.mapRoll, -1);
    // The map roll was stored before the map was complete, so the getter has to look at the parts
    // owned as well.
    data->SetMapPieces(2, 4);
    data->GetWalkiesInfo(&info, 2, 6, 5, 8);
    EXPECT_EQ(info.mapRoll, -1);
    // Walks outside the four hold no map and take none.
    for (int walk : {-1, GameData::kWalkCount})
    {
        data->SetMapPieces(walk, 2);
        EXPECT_EQ(data->GetMapPieces(walk), 0) << walk;
    }
    EXPECT_EQ(data->GetMapPieces(2), 4);

    data->StoreWalkiesStart(10, 20, 30, 40);
    int avatar[2];
    int pet[2];
    data->GetWalkiesStart(avatar, pet);
    EXPECT_EQ(avatar[0], 10);
    EXPECT_EQ(avatar[1], 20);
    EXPECT_EQ(pet[0], 30);
    EXPECT_EQ(pet[1], 40);
    EXPECT_NE(Log().find("Store Pet: 30 40"), std::string::npos);
}

TEST_F(PetDataTest, WalkRollsReduceAtTheirEdges)
{
    GameData* data = GameData::Instance();
    // A roll of 0 picks the first thing, and a single thing is always the one picked.
    const struct
    {
        int roll;
        int count;
        int picked;
    } cases[] = {{0, 5, 0}, {0, 1, 0}, {9, 1, 0}, {9, 4, 1}, {-1, 4, -1}, {9, 0, -1}};
    for (const auto& c : cases)
    {
        data->SetWalkiesInfo(0, c.roll, 2, c.roll, 1, c.roll);
        WalkiesInfo info;
        data->GetWalkiesInfo(&info, 0, c.count, c.count, c.count);
        EXPECT_EQ(info.lostRoll, c.picked) << c.roll << " of " << c.count;
        EXPECT_EQ(info.bonusRoll, c.picked) << c.roll << " of " << c.count;
        EXPECT_EQ(info.mapRoll, c.picked) << c.roll << " of " << c.count;
    }

    // A walk with three parts of its map found still has the last to find; four end it.
    for (int owned : {3, 4})
    {
        data->SetMapPieces(0, owned);
        data->SetWalkiesInfo(0, 0, 2, 0, 1, 6);
        WalkiesInfo info;
        data->GetWalkiesInfo(&info, 0, 5, 5, 5);
        EXPECT_EQ(info.mapRoll, owned == 3 ? 1 : -1) << owned;
        // The read above used a known roll, 6 % 5 = 1. A fresh roll can be any number, so only its
        // sign is checked.
        data->RollWalkiesInfo();
        data->GetWalkiesInfo(&info, 0, 5, 5, 5);
        EXPECT_EQ(info.mapRoll >= 0, owned == 3) << owned << ": " << info.mapRoll;
    }

    // Walks outside the four leave the caller's record as it was, and no record is no fault.
    for (int walk : {-1, GameData::kWalkCount})
    {
        WalkiesInfo info{7, 7, 7, 7, 7};
        data->GetWalkiesInfo(&info, walk, 5, 5, 5);
        EXPECT_EQ(info.lostRoll, 7) << walk;
        EXPECT_EQ(info.lostValue, 7) << walk;
        EXPECT_EQ(info.bonusRoll, 7) << walk;
        EXPECT_EQ(info.bonusKind, 7) << walk;
        EXPECT_EQ(info.mapRoll, 7) << walk;
    }
    data->GetWalkiesInfo(nullptr, 0, 5, 5, 5);

    // Over many nights every value a find can be worth turns up, and nothing outside them.
    std::set<int> values;
    std::set<int> kinds;
    // Four walks on 200 nights make 800 draws, enough that a missing value points to a wrong range
    // and not to bad luck. Smallest 1, largest 15 and 15 different values together mean that each
    // whole number between them came up.
    for (int night = 0; night < 200; ++night)
    {
        data->RollWalkiesInfo();
        for (int walk = 0; walk < GameData::kWalkCount; ++walk)
        {
            WalkiesInfo info;
            data->GetWalkiesInfo(&info, walk, 1, 1, 1);
            values.insert(info.lostValue);
            kinds.insert(info.bonusKind);
        }
    }
    EXPECT_EQ(*values.begin(), 1);
    EXPECT_EQ(*values.rbegin(), 15);
    EXPECT_EQ(values.size(), 15u);
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(kinds, (std::set<int>{0, 1}));
}

TEST_F(PetDataTest, LocationFlagsIgnoreIdsOutsideTheTable)
{
    GameData* data = GameData::Instance();
    // GetLocationId gives 29 for an unknown name, so this id can easily be passed in and must do
    // nothing.
    data->Lock(29);
    data->SetVisited(-1);
    EXPECT_FALSE(data->IsLocked(29));
    EXPECT_FALSE(data->IsVisited(-1));
    // The first id past the table is outside it too, and the last one inside.
    data->UnlockAll();
    data->ClearVisited();
    data->Lock(GameData::kLocationCount);
    data->SetVisited(GameData::kLocationCount);
    EXPECT_FALSE(data->IsLocked(GameData::kLocationCount));
    EXPECT_FALSE(data->IsVisited(GameData::kLocationCount));
    EXPECT_FALSE(data->IsLocked(0)); // nor does it spill into its neighbour
    data->Lock(GameData::kLocationCount - 1);
    data->SetVisited(GameData::kLocationCount - 1);
    EXPECT_TRUE(data->IsLocked(GameData::kLocationCount - 1));
    EXPECT_TRUE(data->IsVisited(GameData::kLocationCount - 1));
    // A new career has 10 locked, 3 open and 5 visited, so each state expected below is the
    // opposite of the starting one.
    data->UnlockAll();
    EXPECT_FALSE(data->IsLocked(10));
    data->LockAll();
    EXPECT_TRUE(data->IsLocked(3));
    data->ClearVisited();
    EXPECT_FALSE(data->IsVisited(5));
}

TEST_F(PetDataTest, LanguageAndCurrentStateGoThroughTheHooks)
{
    g_loadedTables.clear();
    GameData::Hooks hooks;
    hooks.loadTextTable = RecordTable;
    hooks.currentStateName = CurrentState;
    GameData::SetHooks(hooks);
    GameData* data = GameData::Instance();
    // Language 0 asks for the German table and 1 for the English one. 2 is kept as the language
    // but loads nothing, so three calls leave two paths.
    data->SetLanguage(0);
    data->SetLanguage(1);
    data->SetLanguage(2);
    EXPECT_EQ(data->GetLanguage(), 2);
    ASSERT_EQ(g_loadedTables.size(), 2u);
    EXPECT_EQ(g_loadedTables[0], "<PP>\\Texts\\German.csv");
    EXPECT_EQ(g_loadedTables[1], "<PP>\\Texts\\English.csv");

    // Feeding is the one state here that holds warnings back. With no state at all, warnings are
    // allowed and the pet does not count as in the house.
    const struct
    {
        const char* state;
        bool warnings;
        bool house;
    } cases[] = {{"PettingState", true, true}, {"FeedingState", false, true}, {"FetchState", true, false},
                 {"MainMenuState", true, false}, {"TitleState", true, false}, {nullptr, true, false}};
    for (const auto& c : cases)
    {
        g_stateName = c.state;
        EXPECT_EQ(data->AllowsPetWarnings(), c.warnings) << (c.state ? c.state : "none");
        EXPECT_EQ(data->IsInHouse(), c.house) << (c.state ? c.state : "none");
    }
}

TEST_F(PetDataTest, VolumesReachTheSoundEngine)
{
    // Two different values, so that a mix-up of music and effects would show.
    GameData::Instance()->SetMusicVolume(64);
    GameData::Instance()->SetSfxVolume(12);
    EXPECT_EQ(NDSSoundEngine::Instance()->GetMusicVolume(), 64);
    EXPECT_EQ(NDSSoundEngine::Instance()->GetSfxVolume(), 12);
    EXPECT_EQ(GameData::Instance()->GetSfxVolume(), 12);
}

TEST(GameDataLocations, EveryLocationAnswersToBothNamesWithItsClockAndVisitTime)
{
    // Either form of a name must give the same three answers, so callers may pass the short name
    // or the state name. Ids 8 and 9 have no row.
    const struct
    {
        int id;
        const char* name;
        const char* state;
        bool gameTime;
        int minutes;
    } rows[] = {
        {0, "CheckUp", "CheckUpState", true, 15},
        {1, "Feeding", "FeedingState", true, 30},
        {2, "Maintenance", "MaintenanceState", true, 15},
        {3, "Wash", "WashState", true, 15},
        {4, "Petting", "PettingState", true, 0},
        {5, "Options", "OptionsState", false, 0},
        {6, "Sleeping", "SleepingState", true, 0},
        {7, "MiniGameMenu", "MiniGameMenuState", true, 0},
        {10, "Fetch", "FetchState", true, 0},
        {11, "Hunt", "HuntState", true, 0},
        {12, "Leap", "LeapState", true, 0},
        {13, "Agility", "AgilityState", true, 0},
        {14, "Tricks", "TricksState", true, 0},
        {15, "TugOfWar", "TugOfWarState", true, 0},
        {16, "Editor", "EditorState", false, 60},
        {17, "Walkies1", "WalkiesState1", true, 0},
        {18, "Walkies2", "WalkiesState2", true, 0},
        {19, "Walkies3", "WalkiesState3", true, 0},
        {20, "Walkies4", "WalkiesState4", true, 0},
        {21, "LeapArena", "LeapArenaState", false, 150},
        {22, "AgilityArena", "AgilityArenaState", false, 150},
        {23, "Shop1", "ShopState1", false, 15},
        {24, "Shop2", "ShopState2", false, 15},
        {25, "Shop3", "ShopState3", false, 15},
        {26, "Shop4", "ShopState4", false, 15},
        {27, "MainMenu", "MainMenuState", true, 0},
    };
    for (const auto& row : rows)
    {
        for (const char* name : {row.name, row.state})
        {
            EXPECT_EQ(GameData::GetLocationId(name), row.id) << name;
            EXPECT_EQ(GameData::IsActivityLocation(name), row.gameTime) << name;
            EXPECT_EQ(GameData::GetVisitMinutes(name), row.minutes) << name;
        }
    }
}

TEST_F(PetDataTest, AFreshCareerIsInEnglishWithTheNewCareerValues)
{
    // Set before this test first asks for the instance, since a career takes over the volume the
    // engine has when it starts.
    NDSSoundEngine::Instance()->SetMusicVolume(70);
    const GameData* data = GameData::Instance();
    EXPECT_EQ(data->GetLanguage(), 1);
    EXPECT_EQ(data->GetBreed(), 1);
    EXPECT_EQ(data->GetMoney(), 10);
    EXPECT_EQ(data->GetTime(), 840);
    EXPECT_EQ(data->GetMusicVolume(), 70);
    EXPECT_TRUE(data->IsLocked(kLocationFetch));
    EXPECT_FALSE(data->IsLocked(kLocationTricks));
    EXPECT_TRUE(data->IsVisited(kLocationOptions));
    EXPECT_FALSE(data->IsVisited(kLocationCheckUp));
}

TEST_F(PetDataTest, LocationFlagsStopAtTheEndOfTheTable)
{
    GameData* data = GameData::Instance();
    // Starts from clear flags, so one found set later was set by this test.
    data->UnlockAll();
    data->ClearVisited();
    for (int id : {-1, GameData::kLocationCount, GameData::kLocationCount + 1})
    {
        data->Lock(id);
        data->SetVisited(id);
        EXPECT_FALSE(data->IsLocked(id)) << id;
        EXPECT_FALSE(data->IsVisited(id)) << id;
    }
    // The last id inside is a location like any other.
    const int last = GameData::kLocationCount - 1;
    data->Lock(last);
    data->SetVisited(last);
    EXPECT_TRUE(data->IsLocked(last));
    EXPECT_TRUE(data->IsVisited(last));
    data->Unlock(last);
    EXPECT_FALSE(data->IsLocked(last));
}
