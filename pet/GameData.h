#pragma once

#include "core/Singleton.h"
#include "core/Vector3.h"

class BinaryStream;

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The game's locations and states, for first-visit and lock flags, game time
// and visit costs.
enum LocationId
{
    kLocationCheckUp = 0,
    kLocationFeeding = 1,
    kLocationMaintenance = 2,
    kLocationWash = 3,
    kLocationPetting = 4,
    kLocationOptions = 5,
    kLocationSleeping = 6,
    kLocationMiniGameMenu = 7,
    kLocationFetch = 10,
    kLocationHunt = 11,
    kLocationLeap = 12,
    kLocationAgility = 13,
    kLocationTricks = 14,
    kLocationTugOfWar = 15,
    kLocationEditor = 16,
    kLocationWalkies1 = 17,
    kLocationWalkies4 = 20,
    kLocationLeapArena = 21,
    kLocationAgilityArena = 22,
    kLocationShop1 = 23,
    kLocationShop4 = 26,
    kLocationMainMenu = 27,
    kLocationNone = 29,
};

enum AccessoryGroup
{
    kAccessoryBody = 0,
    kAccessoryNeck = 1,
    kAccessoryHat = 2,
    kAccessoryFace = 3,
    kAccessoryTail = 4,
    kAccessoryFeet = 5,
    kAccessoryGroupCount = 6,
};

// One inventory entry of "<PP>\shared\items.xml".
struct Item
{
    std::string id;
    int index = -1;
    int count = 0;
    int price = 0;
    int shop = -1;   // -1: sold nowhere
    int group = -1;  // -1: not an accessory, else an AccessoryGroup
};

struct CourseObstacle
{
    int position = 0;  // screen units from the course start
    int type = 0;      // 0..3
};

// What pulls the pet on a walk: distractions (butterflies, cans) and finds.
enum WalkiesAttractionKind
{
    kAttractionButterfly = 0,
    kAttractionCan = 1,
    kAttractionLostItem = 2,
    kAttractionMapPiece = 3,
    kAttractionBonus = 4,
};

// Today's random finds of one walk; a roll of -1 means nothing.
struct WalkiesInfo
{
    int lostRoll = -1;
    int lostValue = 1;
    int bonusRoll = -1;
    int bonusKind = 0;
    int mapRoll = -1;
};

// The career: pet, avatar, money, calendar, locations, accessories, agility
// course, walk finds, arena and contest progress and the inventory.
class GameData : public Singleton<GameData>
{
public:
    static constexpr int kLocationCount = 28;
    static constexpr int kMaxPetNameLength = 9;
    static constexpr int kCourseCapacity = 12;
    static constexpr int kMaxCourseObstacles = 11;
    static constexpr int kWalkCount = 4;
    static constexpr int kMaxMoney = 999;
    static constexpr Vector3 kHouseDoor = Vector3(51.0f, 0.0f, -8.5f);
    static constexpr int kMaxArenaLevel = 9;
    static constexpr const char* kItemsPath = "<PP>\\shared\\items.xml";
    static constexpr int kBreedCount = 8;
    // Breeds 0 to 3 are dogs, the rest cats.
    static constexpr int kDogBreedCount = 4;
    static constexpr bool IsDogBreed(int breed) { return breed < kDogBreedCount; }
    static constexpr int kSlotCount = 3;
    static constexpr uint32_t kSlotMagic = 0xF0E1C2D3u;
    static constexpr int kSlotHeaderSize = 36;
    // A save slot keeps one byte per owned count; a count raised past it
    // would come back smaller from the slot.
    static constexpr int kMaxItemCount = 255;

    // Services above this library that the career calls on; unset hooks do nothing.
    struct Hooks
    {
        // Loads a language file ("<PP>\Texts\English.csv") into the text tables.
        void (*loadTextTable)(const char* path) = nullptr;
        // The name of the game loop's current main state, or null.
        const char* (*currentStateName)() = nullptr;
        // The game loop's saving flag, set while a slot is written.
        void (*setSavingFlag)(bool saving) = nullptr;
    };

    // The first bytes of a slot, read alone to list the slots.
    struct SlotHeader
    {
        uint32_t magic = 0;
        int length = 0;
        uint32_t checksum = 0;
        char petName[11] = {};  // always terminated
        int day = 0;
        int character = 0;
        int breed = 0;  // without the special-picture bit
    };
    static void SetHooks(const Hooks& hooks);

    GameData();
    ~GameData() override;

    void NewGame();
    void ResetProgress();

    // Pet and avatar.
    void SetPetName(const char* name);
    const char* GetPetName() const { return m_petName; }
    int GetLanguage() const { return m_language; }
    void SetLanguage(int language);
    void SetBreedAndCharacter(int breed, int character);
    int GetBreed() const { return m_breed; }
    void SetBreed(int breed) { m_breed = breed; }
    bool IsDog() const { return IsDogBreed(m_breed); }
    int GetCharacter() const { return m_character; }
    void SetCharacter(int character) { m_character = character; }
    void SetAvatarHat(int hat) { m_avatarHat = hat; }
    void SetAvatarHairColour(int colour) { m_avatarHairColour = colour; }
    void SetAvatarClothColour(int colour) { m_avatarClothColour = colour; }
    int GetAvatarHat() const { return m_avatarHat; }
    int GetAvatarHairColour() const { return m_avatarHairColour; }
    int GetAvatarClothColour() const { return m_avatarClothColour; }

    // Calendar.
    int GetDay() const { return m_day; }
    void SetDay(int day) { m_day = day; }
    int GetWeek() const { return m_day / 7; }
    int GetWeekday() const { return m_day % 7; }
    bool IsSchoolDay() const { return GetWeekday() < 5; }
    int GetNextWeek() const { return (m_day + 1) / 7; }
    int GetTime() const { return m_time; }
    void AddMinutes(int minutes) { m_time += minutes; }
    void SetTime(int hours, int minutes) { m_time = hours * 60 + minutes; }
    void NextDay();
    float GetPlayTime() const { return m_playTime; }
    void AddPlayTime(float seconds) { m_playTime += seconds; }
    // from on day 0 falling linearly to to on day 90 and later.
    int MapByDay(int from, int to) const;

    // Purse and treats.
    int GetMoney() const { return m_money; }
    // Stores the sum clamped to 0..999 and returns the unclamped sum.
    int AddMoney(int delta);
    void AddTreat() { ++m_treats; }
    int GetTreats() const { return m_treats; }
    void SetTreats(int treats) { m_treats = treats; }
    int GetTreatValue() const { return m_treatValue; }
    void SetTreatValue(int value) { m_treatValue = value; }

    // Locations; ids outside 0..27 have no flags (read false, changes ignored).
    void SetVisited(int id);
    bool IsVisited(int id) const;
    void ClearVisited();
    bool IsLocked(int id) const;
    void Lock(int id);
    void Unlock(int id);
    void LockAll();
    void UnlockAll();
    static int GetLocationId(const char* name);
    static const char* GetLocationStateName(int id);
    static bool IsActivityLocation(const char* stateName);
    static int GetVisitMinutes(const char* stateName);
    bool AllowsPetWarnings() const;
    // Where the last pet warning sent the player: check-up, feeding or
    // sleeping; other ids are not stored.
    void SetWarningLocation(int id);
    int GetWarningLocation() const { return m_warningLocation; }
    bool IsInHouse() const;

    // Accessories, as the 1-based index inside the group, 0 none.
    void SetBodyItem(int index) { m_equipped[kAccessoryBody] = index; }
    void SetNeckItem(int index) { m_equipped[kAccessoryNeck] = index; }
    void SetHatItem(int index) { m_equipped[kAccessoryHat] = index; }
    void SetFaceItem(int index) { m_equipped[kAccessoryFace] = index; }
    void SetTailItem(int index) { m_equipped[kAccessoryTail] = index; }
    void SetFeetItem(int index) { m_equipped[kAccessoryFeet] = index; }
    const std::array<int, kAccessoryGroupCount>& GetEquippedItems() const { return m_equipped; }
    static int GetAccessoryIndex(const char* itemId);
    // The number of accessories in the group's index table.
    static int GetAccessoryGroupSize(int group);

    // Agility course.
    // A new array of 12 obstacles (past the count zero); count receives the count.
    std::unique_ptr<CourseObstacle[]> GetCourse(int* count) const;
    void SetCourse(const CourseObstacle* obstacles, int count);
    void SetDefaultCourse(int breed);
    int GetCourseCount() const { return m_courseCount; }

    // Walks.
    int GetMapPieces(int walk) const;
    void SetMapPieces(int walk, int pieces);
    void RollWalkiesInfo();
    void GetWalkiesInfo(WalkiesInfo* out, int walk, int bonusCount, int lostCount, int mapCount) const;
    void SetWalkiesInfo(int walk, int lostRoll, int lostValue, int bonusRoll, int bonusKind, int mapRoll);
    void StoreWalkiesStart(int avatarX, int avatarY, int petX, int petY);
    // Where the avatar appears when the courtyard opens next; at the house
    // door until a screen sets it.
    void SetCourtyardPosition(const Vector3& position) { m_courtyardPosition = position; }
    const Vector3& GetCourtyardPosition() const { return m_courtyardPosition; }
    void GetWalkiesStart(int avatar[2], int pet[2]) const;
    static bool IsWalkiesFind(int kind) { return kind >= kAttractionLostItem && kind <= kAttractionBonus; }
    static bool IsWalkiesDistraction(int kind) { return !IsWalkiesFind(kind); }
    int GetLastArenaDay() const { return m_lastArenaDay; }
    void SetLastArenaDay(int day) { m_lastArenaDay = day; }

    // Arena and contest.
    bool IsArenaClosed(int walk) const;
    int GetArenaLevel() const { return m_arenaLevel; }
    void SetArenaLevel(int level) { m_arenaLevel = level; }
    int RaiseArenaLevel();
    int GetArenaResults() const { return m_arenaResults; }
    void SetArenaResults(int results) { m_arenaResults = results; }
    int GetContestPodiums() const { return m_contestPodiums; }
    void SetContestPodiums(int podiums) { m_contestPodiums = podiums; }
    int GetContestTheme() const;
    bool IsContestDay() const;
    bool EnterContest();
    void ClearContestEntry() { m_contestWeek = -1; }
    int GetContestWeek() const { return m_contestWeek; }
    void SetContestWeek(int week) { m_contestWeek = week; }

    // Sound.
    int GetMusicVolume() const { return m_musicVolume; }
    int GetSfxVolume() const { return m_sfxVolume; }
    void SetMusicVolume(int volume);
    void SetSfxVolume(int volume);

    // Career save slots in the save memory, after its first 128 bytes.
    static int GetSlotSize();
    static int GetSlotOffset(int slot);
    // Writes the career and the pet into the slot; false (logged) when the
    // slot image could not be built or the save memory could not take it,
    // in which case the slot keeps its previous career.
    bool Save(int slot);
    bool IsSaveComplete() const;
    bool FinishSave();
    void ReadSlotHeader(SlotHeader* out, int slot) const;
    bool IsSlotHeaderValid(const SlotHeader& header) const;
    bool HasSaveGame() const;
    // Reads the slot into the save buffer for Load.
    void ReadSlot(int slot);
    // Parses the buffer of ReadSlot over a new career and a reset pet; false
    // with failed set (and the reason logged) for a slot that cannot be trusted.
    bool Load(bool* failed);
    // Makes the slot's header invalid; false when the save memory refused.
    bool DeleteSlot(int slot);
    // "download\special_husky.tga" .. "download\special_british.tga"; null for other breeds.
    static const char* GetSpecialTexturePath(int breed);

    // Slots and the special picture.
    int GetCurrentSlot() const { return m_currentSlot; }
    void SetCurrentSlot(int slot) { m_currentSlot = slot; }
    const std::string& GetSpecialTexture() const { return m_specialTexture; }
    void SetSpecialTexture(const std::string& path) { m_specialTexture = path; }

    // Inventory.
    void LoadItems();
    std::vector<Item>& GetItems() { return m_items; }
    int GetItemCountTotal() const { return static_cast<int>(m_items.size()); }
    Item* GetItem(int index);
    Item* FindItem(const char* id);
    // 0 when absent.
    int FindItemIndex(const char* id) const;
    int GetItemCount(const char* id) const;
    void SetItemCount(const char* id, int count);
    // A rise stops at kMaxItemCount (a count already above it is kept).
    void AddItemCount(const char* id, int delta);
    void IncrementItemCount(const char* id) { AddItemCount(id, 1); }
    bool HasItem(const char* id) const { return GetItemCount(id) > 0; }
    int GetItemPrice(const char* id) const;
    int CountInGroup(int group) const;
    int CountOwnedInGroup(int group) const;
    void GetShopItems(std::vector<Item*>& out, int shop);
    bool HasExtraAccessories() const;

private:
    void SetStartValues();
    void SetSavingFlag(bool saving) const;
    void WriteSlotImage(BinaryStream& stream) const;
    // The steps of Load; each logs its own reason and answers false to stop.
    bool ReadCareerFields(BinaryStream& stream);
    bool ReadInventoryAndCourse(BinaryStream& stream, std::vector<uint8_t>& counts);
    const Item* FindItemConst(const char* id) const;
    int CurrentLocation() const;

    Vector3 m_courtyardPosition = kHouseDoor;
    char m_petName[12] = {};
    int m_language = 1;
    int m_breed = 1;
    int m_character = 0;
    std::array<int, kAccessoryGroupCount> m_equipped = {};
    int m_avatarHat = 3;
    int m_avatarHairColour = 1;
    int m_avatarClothColour = 0;
    int m_contestWeek = -1;
    std::array<uint8_t, kLocationCount> m_visited = {};
    std::array<uint8_t, kLocationCount> m_locked = {};
    int m_musicVolume = 0;
    int m_sfxVolume = 127;
    int m_money = 10;
    int m_treats = 3;
    int m_treatValue = 256;
    int m_arenaResults = 0;
    int m_contestPodiums = 0;
    int m_warningLocation = kLocationNone;
    int m_arenaLevel = 0;
    int m_day = 0;
    int m_time = 840;
    std::array<int, kWalkCount> m_mapPieces = {};
    float m_playTime = 0.0f;
    std::vector<Item> m_items;
    int m_courseCount = 0;
    std::array<CourseObstacle, kCourseCapacity> m_course = {};
    int m_currentSlot = 0;
    int m_walkStart[4] = {400, 400, 400, 520};
    std::array<WalkiesInfo, kWalkCount> m_walkies = {};
    int m_lastArenaDay = -1;
    std::string m_specialTexture;
    std::unique_ptr<uint8_t[]> m_saveBuffer;
};
