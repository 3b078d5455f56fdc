/*
 * Holds the state of one career: money, day, locks, map pieces, walk finds, obstacle course and
 * items, next to fixed tables of locations and accessories. NewGame sets the start values, clears
 * the progress and then loads the course and items of the breed; SetBreedAndCharacter does that
 * last part for a chosen breed. NextDay moves the calendar on and rolls new walk finds, which
 * GetWalkiesInfo later fits to a map. The game states and the text table are reached through
 * g_hooks, whose functions may be null and are tested before use.
 */
#include "pet/GameData.h"

#include "core/Debug.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "framework/NDSSoundEngine.h"
#include "framework/StreamingSample.h"
#include "pet/DecimalText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Shared by the whole process and not part of a career, so NewGame leaves it alone.
GameData::Hooks g_hooks;

struct LocationInfo
{
    // Not the position in kLocations: 8 and 9 are unused, so Fetch has id 10 but stands at
    // position 8. Look entries up by id.
    int id;
    const char* shortName;
    const char* stateName;
    // What IsActivityLocation returns for this location.
    bool gameTime;
    int visitMinutes;
};

const LocationInfo kLocations[] = {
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

// Takes the short or the state name, in exact case, so "Wash" and "WashState" find the same entry.
// Null or an unknown name gives null.
const LocationInfo* FindLocation(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const LocationInfo& location : kLocations)
    {
        if (std::strcmp(name, location.shortName) == 0 || std::strcmp(name, location.stateName) == 0)
            return &location;
    }
    return nullptr;
}

// In this and the lists below the position plus one is the accessory's index, so reordering or
// inserting names changes the numbers GetAccessoryIndex returns.
const char* const kBodyItems[] = {"Gemcoat", "Sheriffcoat", "Rainbowcoat", "Pirateshirt", "Hiphopvest", "Grass-skirt"};
const char* const kNeckItems[] = {"Basiccollar", "Nametag",     "Collarbell", "Butterflycollar",
                                  "Flowercollar", "Heartcollar", "Greenscarf", "Violetscarf",
                                  "Pinkscarf",    "Piratescarf", "Sheriffscarf", "Hiphopmedal"};
const char* const kHatItems[] = {"Piratehat", "Sheriffhat", "Hiphopcap"};
const char* const kFaceItems[] = {"Raybans", "Starglasses", "Wraparound", "Rednose"};
const char* const kTailItems[] = {"Pinkribbon", "Purpleribbon", "Goldribbon"};
const char* const kFeetItems[] = {"Trainers", "Slippers"};

// Counts from 1 so that 0 can mean "not in this list"; GetAccessoryIndex relies on that to go on
// to the next list.
template <size_t N>
int IndexIn(const char* const (&names)[N], const char* id)
{
    for (size_t i = 0; i < N; ++i)
    {
        if (std::strcmp(names[i], id) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Guards the m_locked and m_visited arrays. It checks the range only, so ids without a location,
// such as 8, pass.
bool ValidLocation(int id)
{
    return id >= 0 && id < GameData::kLocationCount;
}

bool ValidWalk(int walk)
{
    return walk >= 0 && walk < GameData::kWalkCount;
}

// Ids locked at the start of a career: everything outside the house rooms,
// the tricks and the shops.
const int kLockedAtStart[] = {10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 27};
}

// Replaces the whole set: a member left null in the new one switches that hook off.
void GameData::SetHooks(const Hooks& hooks)
{
    g_hooks = hooks;
}

void GameData::SetSavingFlag(bool saving) const
{
    if (g_hooks.setSavingFlag != nullptr)
        g_hooks.setSavingFlag(saving);
}

GameData::GameData()
{
    SetStartValues();
    // Written directly and not through SetLanguage, so constructing the career loads no text
    // table. The items are not read here either; they come with NewGame or SetBreedAndCharacter.
    m_language = 1;
    ResetProgress();
}

GameData::~GameData() = default;

// Leaves the pet's name and the language as they are, so both outlast a NewGame.
void GameData::SetStartValues()
{
    m_courtyardPosition = kHouseDoor;
    m_breed = 1;
    m_character = 0;
    m_money = 10;
    m_treats = 3;
    m_treatValue = 256;
    m_arenaResults = 0;
    m_contestPodiums = 0;
    m_day = 0;
    m_time = 840;
    m_arenaLevel = 0;
    // Taken from the sound engine, so a new career goes on with the volume in use.
    m_musicVolume = NDSSoundEngine::Instance()->GetMusicVolume();
    m_sfxVolume = NDSSoundEngine::Instance()->GetSfxVolume();
    m_avatarClothColour = 0;
    // With cloth colour 0 this picks the brown file for both, because Avatar.cpp orders its hair
    // list differently from its cloth list.
    m_avatarHairColour = 1;
    // Equal to Avatar::kNoHat, so the avatar starts without a hat.
    m_avatarHat = 3;
    m_equipped.fill(0);
    // Avatar x and y, then pet x and y, the order StoreWalkiesStart writes: the avatar at 400, 400
    // and the pet at 400, 520.
    m_walkStart[0] = 400;
    m_walkStart[1] = 400;
    m_walkStart[2] = 400;
    m_walkStart[3] = 520;
    m_currentSlot = 0;
    // Stands for no contest entered; IsContestDay tests for it.
    m_contestWeek = -1;
    m_playTime = 0.0f;
    m_lastArenaDay = -1;
    m_specialTexture.clear();
}

void GameData::NewGame()
{
    SetStartValues();
    ResetProgress();
    // Has to follow ResetProgress, which lays out the course of breed 0.
    SetDefaultCourse(m_breed);
    LoadItems();
}

void GameData::ResetProgress()
{
    m_musicVolume = NDSSoundEngine::Instance()->GetMusicVolume();
    m_sfxVolume = NDSSoundEngine::Instance()->GetSfxVolume();
    m_locked.fill(0);
    for (int id : kLockedAtStart)
        Lock(id);
    // Must come before RollWalkiesInfo, which reads the pieces: a walk still holding more than 3
    // from the old career would get no map piece to find.
    m_mapPieces.fill(0);
    SetDefaultCourse(0);
    RollWalkiesInfo();
    // Clears all marks first, then sets the two locations that count as visited from the start.
    ClearVisited();
    SetVisited(kLocationOptions);
    SetVisited(kLocationMiniGameMenu);
}

void GameData::SetPetName(const char* name)
{
    // The name field holds at most 9 characters and its terminator.
    std::memset(m_petName, 0, sizeof(m_petName));
    // The search ends at the terminator or after kMaxPetNameLength characters, so longer names are
    // cut, and the zeroed rest ends the text. Null leaves an empty name. The argument must not
    // point into m_petName, which is already cleared here.
    if (name != nullptr)
        std::copy(name, std::find(name, name + kMaxPetNameLength, '\0'), m_petName);
}

// Numbers other than 0 and 1 are stored too, but load no table.
void GameData::SetLanguage(int language)
{
    m_language = language;
    const char* path = nullptr;
    if (language == 0)
        path = "<PP>\\Texts\\German.csv";
    else if (language == 1)
        path = "<PP>\\Texts\\English.csv";
    if (path != nullptr && g_hooks.loadTextTable != nullptr)
        g_hooks.loadTextTable(path);
}

void GameData::SetBreedAndCharacter(int breed, int character)
{
    // The configuration's numbers are taken as they are written; one outside
    // the tables would give a career that the pet model shows as another
    // breed and whose slot, once saved, no longer reads as a career.
    if (breed < 0 || breed >= kBreedCount)
    {
        DebugError("GameData: there is no breed %d, the career starts with breed 0\n", breed);
        breed = 0;
    }
    if (character < 0 || character > 1)
    {
        DebugError("GameData: there is no avatar character %d, the career starts with the boy\n", character);
        character = 0;
    }
    // Stored before the items are loaded, because LoadItems asks IsDog() which section to read.
    // Progress, money and locks are not touched.
    m_breed = breed;
    m_character = character;
    SetDefaultCourse(breed);
    LoadItems();
}

void GameData::NextDay()
{
    RollWalkiesInfo();
    // Raised before IsSchoolDay is asked, so the start time belongs to the new day.
    ++m_day;
    m_time = IsSchoolDay() ? 840 : 600;
    // Tops up to 3 but takes nothing away: 1 becomes 3, while 7 stays 7.
    if (m_treats < 3)
        m_treats = 3;
    AddMoney(5);
}

// Moves in a straight line from one value on day 0 to the other on day 90 and stays there. From 10
// to 100 on day 30 it gives 100 + 60 * (10 - 100) / 90 = 40. Multiplying before dividing keeps the
// precision of the whole numbers.
int GameData::MapByDay(int from, int to) const
{
    return to + std::clamp(90 - m_day, 0, 90) * (from - to) / 90;
}

// Returns the sum before the limits are applied, so a caller can tell a shortfall: with 10 in
// hand, -15 stores 0 and returns -5.
int GameData::AddMoney(int delta)
{
    const int sum = m_money + delta;
    m_money = std::clamp(sum, 0, kMaxMoney);
    return sum;
}

void GameData::SetVisited(int id)
{
    if (ValidLocation(id))
        m_visited[static_cast<size_t>(id)] = 1;
}

bool GameData::IsVisited(int id) const
{
    return ValidLocation(id) && m_visited[static_cast<size_t>(id)] != 0;
}

void GameData::ClearVisited()
{
    m_visited.fill(0);
}

// An id out of range counts as not locked, and Lock and Unlock ignore it.
bool GameData::IsLocked(int id) const
{
    return ValidLocation(id) && m_locked[static_cast<size_t>(id)] != 0;
}

void GameData::Lock(int id)
{
    if (ValidLocation(id))
        m_locked[static_cast<size_t>(id)] = 1;
}

void GameData::Unlock(int id)
{
    if (ValidLocation(id))
        m_locked[static_cast<size_t>(id)] = 0;
}

void GameData::LockAll()
{
    m_locked.fill(1);
}

void GameData::UnlockAll()
{
    m_locked.fill(0);
}

int GameData::GetLocationId(const char* name)
{
    const LocationInfo* location = FindLocation(name);
    return location != nullptr ? location->id : kLocationNone;
}

// Answers for fewer locations than the table holds: 6 and the ids from 21 up give null although
// they have a state name.
const char* GameData::GetLocationStateName(int id)
{
    if (!((id >= 0 && id <= 5) || id == 7 || (id >= 10 && id <= 20)))
        return nullptr;
    for (const LocationInfo& location : kLocations)
    {
        if (location.id == id)
            return location.stateName;
    }
    return nullptr;
}

bool GameData::IsActivityLocation(const char* stateName)
{
    const LocationInfo* location = FindLocation(stateName);
    return location != nullptr && location->gameTime;
}

int GameData::GetVisitMinutes(const char* stateName)
{
    const LocationInfo* location = FindLocation(stateName);
    return location != nullptr ? location->visitMinutes : 0;
}

// Without a hook, or in a state the table does not know, this is kLocationNone.
int GameData::CurrentLocation() const
{
    const char* name = g_hooks.currentStateName != nullptr ? g_hooks.currentStateName() : nullptr;
    return GetLocationId(name);
}

// Any other id is ignored and the earlier warning location stays.
void GameData::SetWarningLocation(int id)
{
    if (id == kLocationCheckUp || id == kLocationFeeding || id == kLocationSleeping)
        m_warningLocation = id;
}

bool GameData::AllowsPetWarnings() const
{
    const int id = CurrentLocation();
    return id > 9 || id == kLocationPetting;
}

// Goes by the numbering alone: the house rooms and menus have ids below 10, so a new location's id
// decides on which side it falls.
bool GameData::IsInHouse() const
{
    return CurrentLocation() < 10;
}

// The index counts within one group, so "Gemcoat" and "Basiccollar" both give 1 and the caller has
// to know the group. Null and unknown ids give 0.
int GameData::GetAccessoryIndex(const char* itemId)
{
    if (itemId == nullptr)
        return 0;
    if (int index = IndexIn(kBodyItems, itemId))
        return index;
    if (int index = IndexIn(kNeckItems, itemId))
        return index;
    if (int index = IndexIn(kHatItems, itemId))
        return index;
    if (int index = IndexIn(kFaceItems, itemId))
        return index;
    if (int index = IndexIn(kTailItems, itemId))
        return index;
    return IndexIn(kFeetItems, itemId);
}

int GameData::GetAccessoryGroupSize(int group)
{
    switch (group)
    {
    case kAccessoryBody: return static_cast<int>(std::size(kBodyItems));
    case kAccessoryNeck: return static_cast<int>(std::size(kNeckItems));
    case kAccessoryHat: return static_cast<int>(std::size(kHatItems));
    case kAccessoryFace: return static_cast<int>(std::size(kFaceItems));
    case kAccessoryTail: return static_cast<int>(std::size(kTailItems));
    case kAccessoryFeet: return static_cast<int>(std::size(kFeetItems));
    default: return 0;
    }
}

// Hands over a copy the caller owns. It has kCourseCapacity entries whatever the count, so only
// the first count of them are obstacles.
std::unique_ptr<CourseObstacle[]> GameData::GetCourse(int* count) const
{
    std::unique_ptr<CourseObstacle[]> course(new CourseObstacle[kCourseCapacity]);
    for (int i = 0; i < kCourseCapacity; ++i)
        course[i] = m_course[static_cast<size_t>(i)];
    if (count != nullptr)
        *count = m_courseCount;
    return course;
}

void GameData::SetCourse(const CourseObstacle* obstacles, int count)
{
    // A null pointer empties the course whatever count says. Otherwise the array must hold at
    // least the clamped count.
    m_courseCount = obstacles != nullptr ? std::clamp(count, 0, kMaxCourseObstacles) : 0;
    // Wipes the old course first, so no obstacle of a longer one remains behind a shorter one. The
    // argument must therefore not point into m_course.
    m_course.fill(CourseObstacle{});
    for (int i = 0; i < m_courseCount; ++i)
        m_course[static_cast<size_t>(i)] = obstacles[i];
}

void GameData::SetDefaultCourse(int breed)
{
    static const CourseObstacle kDogCourse[] = {{2400, 3}, {4800, 2}, {7200, 0}, {9600, 1}, {12000, 0}};
    static const CourseObstacle kCatCourse[] = {{600, 0}, {1000, 0}, {1280, 0}, {1600, 0}, {2200, 0}};
    SetCourse(IsDogBreed(breed) ? kDogCourse : kCatCourse, 5);
}

int GameData::GetMapPieces(int walk) const
{
    return ValidWalk(walk) ? m_mapPieces[static_cast<size_t>(walk)] : 0;
}

void GameData::SetMapPieces(int walk, int pieces)
{
    if (ValidWalk(walk))
        m_mapPieces[static_cast<size_t>(walk)] = pieces;
}

// Draws raw numbers because the counts of places on the map are not known yet; GetWalkiesInfo
// reduces them. Keeping the raw roll makes repeated questions on the same day give the same place.
void GameData::RollWalkiesInfo()
{
    for (int walk = 0; walk < kWalkCount; ++walk)
    {
        WalkiesInfo& info = m_walkies[static_cast<size_t>(walk)];
        info.bonusRoll = RandomInt(65536);
        info.bonusKind = RandomInt(2);
        info.lostRoll = RandomInt(65536);
        info.lostValue = RandomIntRange(1, 16);
        // -1 means there is no map piece to find: the last walk has none, and the others stop once
        // more than 3 are held.
        if (walk == kWalkCount - 1 || m_mapPieces[static_cast<size_t>(walk)] > 3)
            info.mapRoll = -1;
        else
            info.mapRoll = RandomInt(65536);
        DebugPrintf("\nInitial WalkiesInfo: %d", walk);
        DebugPrintf("\nMap: %d", info.mapRoll);
        DebugPrintf("\nBonus: %d %d", info.bonusRoll, info.bonusKind);
        DebugPrintf("\nLost %d %d", info.lostRoll, info.lostValue);
    }
}

// Turns the stored rolls into places: a roll of 1000 with 7 places gives 1000 % 7 = 6. The
// career's own numbers stay unreduced. A null target or an invalid walk leaves the output as it
// was.
void GameData::GetWalkiesInfo(WalkiesInfo* out, int walk, int bonusCount, int lostCount, int mapCount) const
{
    if (out == nullptr || !ValidWalk(walk))
        return;
    *out = m_walkies[static_cast<size_t>(walk)];
    // A count of 0 leaves nothing to find rather than dividing by it.
    const auto pick = [](int roll, int count) { return roll == -1 ? -1 : (count > 0 ? roll % count : -1); };
    out->lostRoll = pick(out->lostRoll, lostCount);
    out->bonusRoll = pick(out->bonusRoll, bonusCount);
    // Asks for the pieces again, because the last one may have been found after the roll was made.
    out->mapRoll = GetMapPieces(walk) > 3 ? -1 : pick(out->mapRoll, mapCount);
}

void GameData::SetWalkiesInfo(int walk, int lostRoll, int lostValue, int bonusRoll, int bonusKind, int mapRoll)
{
    if (!ValidWalk(walk))
        return;
    // The braces fill WalkiesInfo by position, so this order must match the order of its fields.
    m_walkies[static_cast<size_t>(walk)] = WalkiesInfo{lostRoll, lostValue, bonusRoll, bonusKind, mapRoll};
}

void GameData::StoreWalkiesStart(int avatarX, int avatarY, int petX, int petY)
{
    DebugPrintf("\nStore Avatar: %d %d", avatarX, avatarY);
    DebugPrintf("\nStore Pet: %d %d", petX, petY);
    m_walkStart[0] = avatarX;
    m_walkStart[1] = avatarY;
    m_walkStart[2] = petX;
    m_walkStart[3] = petY;
}

void GameData::GetWalkiesStart(int avatar[2], int pet[2]) const
{
    avatar[0] = m_walkStart[0];
    avatar[1] = m_walkStart[1];
    pet[0] = m_walkStart[2];
    pet[1] = m_walkStart[3];
}

bool GameData::IsArenaClosed(int walk) const
{
    // Open on weekday 6 alone, and three arena levels open one more walk: walk 2 needs level 6,
    // since 5 / 3 is still 1.
    return !(GetWeekday() == 6 && m_arenaLevel / 3 >= walk);
}

int GameData::RaiseArenaLevel()
{
    if (m_arenaLevel < kMaxArenaLevel)
    {
        ++m_arenaLevel;
        // Runs once, on the step that reaches the top level; later calls change nothing and return
        // the same level.
        if (m_arenaLevel == kMaxArenaLevel)
            Unlock(kLocationEditor);
    }
    return m_arenaLevel;
}

int GameData::GetContestTheme() const
{
    // The day is shifted by one, so day 6 already counts for the next theme: (6 + 1) / 7 = 1.
    // After four weeks the themes start over.
    return ((m_day + 1) / 7) % 4;
}

bool GameData::IsContestDay() const
{
    // Compares with the unshifted week, while EnterContest stores (m_day + 1) / 7. An entry made
    // on day 6 stores week 1, which matches here from day 7 to day 13.
    return m_contestWeek != -1 && m_contestWeek == m_day / 7 && GetWeekday() == 5;
}

bool GameData::EnterContest()
{
    if (!HasExtraAccessories())
        return false;
    const int week = (m_day + 1) / 7;
    if (m_contestWeek != week)
    {
        // On the contest's weekday a new entry comes too late, but one made earlier skips this
        // block and still returns true.
        if (GetWeekday() == 5)
            return false;
        m_contestWeek = week;
    }
    return true;
}

void GameData::SetMusicVolume(int volume)
{
    // Career and engine are set together; SetStartValues reads the engine's value back for a new
    // career.
    m_musicVolume = volume;
    NDSSoundEngine::Instance()->SetMusicVolume(volume);
}

void GameData::SetSfxVolume(int volume)
{
    m_sfxVolume = volume;
    NDSSoundEngine::Instance()->SetSfxVolume(volume);
}

void GameData::LoadItems()
{
    // Destroys the old items, so pointers from GetItem, FindItem or GetShopItems must not be used
    // after this. Counts start again from the catalogue, and if it cannot be read the list stays
    // empty.
    m_items.clear();
    XmlParser parser;
    const std::unique_ptr<XmlNode> root = parser.Open(kItemsPath);
    if (root == nullptr)
    {
        DebugError("Cannot read the item catalogue %s", kItemsPath);
        return;
    }
    // The species' own items come first, then the shared ones. Positions in m_items follow this
    // order, and FindItemIndex returns them.
    const char* const sections[] = {IsDog() ? "DogOnly" : "CatOnly", "Both"};
    for (const char* sectionName : sections)
    {
        const XmlNode* section = root->FindChild(sectionName);
        if (section == nullptr)
            continue;
        for (int i = 0; i < section->GetChildCount(); ++i)
        {
            const XmlNode* node = section->GetChild(i);
            Item item;
            item.id = node->GetAttribute("id");
            item.index = DecimalValue(node->GetAttribute("index", "-1"));
            item.count = DecimalValue(node->GetAttribute("count", "0"));
            item.price = DecimalValue(node->GetAttribute("price", "0"));
            item.shop = DecimalValue(node->GetAttribute("shop", "-1"));
            item.group = DecimalValue(node->GetAttribute("group", "-1"));
            m_items.push_back(std::move(item));
        }
    }
}

// Expects the position in m_items, not the index attribute kept in Item::index.
Item* GameData::GetItem(int index)
{
    if (index < 0 || index >= GetItemCountTotal())
        return nullptr;
    return &m_items[static_cast<size_t>(index)];
}

const Item* GameData::FindItemConst(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    for (const Item& item : m_items)
    {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

Item* GameData::FindItem(const char* id)
{
    // The cast is sound because this method is not const, so the items themselves are not const
    // either.
    return const_cast<Item*>(FindItemConst(id));
}

int GameData::FindItemIndex(const char* id) const
{
    const Item* item = FindItemConst(id);
    // The items lie in one block, so the difference of the pointers is the position. An unknown id
    // gives 0, the same as the first item.
    return item != nullptr ? static_cast<int>(item - m_items.data()) : 0;
}

int GameData::GetItemCount(const char* id) const
{
    const Item* item = FindItemConst(id);
    return item != nullptr ? item->count : 0;
}

void GameData::SetItemCount(const char* id, int count)
{
    if (Item* item = FindItem(id))
        item->count = count;
}

void GameData::AddItemCount(const char* id, int delta)
{
    Item* item = FindItem(id);
    if (item == nullptr)
        return;
    // Bonuses found on the walks pile up over a long career when the toys
    // are never played with; what the slot cannot hold is not handed out.
    if (delta > 0)
    {
        // Added in 64 bits, so a large delta cannot overflow before the limit is applied.
        const int64_t raised = std::min<int64_t>(int64_t{item->count} + delta, kMaxItemCount);
        // Keeps a count that already lies above kMaxItemCount from being lowered by a gain.
        item->count = std::max(item->count, static_cast<int>(raised));
    }
    else
        item->count += delta;
}

int GameData::GetItemPrice(const char* id) const
{
    const Item* item = FindItemConst(id);
    return item != nullptr ? item->price : 0;
}

// Counts the kinds of item in the group, owned or not, and not the number of pieces.
int GameData::CountInGroup(int group) const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [group](const Item& item) { return item.group == group; }));
}

int GameData::CountOwnedInGroup(int group) const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(),
                                          [group](const Item& item) { return item.group == group && item.count > 0; }));
}

// Appends without clearing the vector, so several shops can be gathered in one. The pointers lead
// into m_items and stay good until the next LoadItems.
void GameData::GetShopItems(std::vector<Item*>& out, int shop)
{
    for (Item& item : m_items)
    {
        if (item.shop == shop)
            out.push_back(&item);
    }
}

bool GameData::HasExtraAccessories() const
{
    // Relies on the catalogue's order: the accessories are taken to lie between these two ids,
    // both included.
    const int first = FindItemIndex("Basiccollar");
    const int last = FindItemIndex("Glitter");
    if (last < first)
        return true;
    int owned = 0;
    // The second bound matters for an empty catalogue, where both lookups give 0 and position 0
    // does not exist.
    for (int i = first; i <= last && i < GetItemCountTotal(); ++i)
        owned += m_items[static_cast<size_t>(i)].count;
    return owned != 1;
}
