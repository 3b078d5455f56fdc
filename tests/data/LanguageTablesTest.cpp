/*
 * Checks the two language tables, English.csv and German.csv, against the texts the game's screens
 * ask for. RoadKeys pairs a key with the shape of its arguments, Sample turns that shape into real
 * values, and the first test formats the table's text with them and compares the number of
 * conversions. ReadTable parses a table and makes checks of its own, so its failures show up
 * inside the test that calls it. The second test works on the raw bytes, because the header and
 * the line ends have to be seen before parsing.
 */
#include "core/CheckedFormat.h"
#include "framework/text/NDSTextManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// What a screen passes with a key: nothing, a pet name, numbers.
enum class Args
{
    None,
    Name,         // the pet's name
    NameName,     // the pet's name twice
    NameInt,      // a text and a price
    NameIntInt,   // the pet's name, a week and a day
};

// The values stand in the order the screen passes them, and both their types and their number
// matter: the first decide whether a text can be formatted, the second is compared with its
// conversions. A new kind of Args needs a case here, or it falls through to the empty list.
std::vector<FormatArg> Sample(Args args)
{
    switch (args)
    {
    case Args::None:
        return {};
    case Args::Name:
        return {FormatArg("Biscuit")};
    case Args::NameName:
        return {FormatArg("Biscuit"), FormatArg("Biscuit")};
    case Args::NameInt:
        return {FormatArg("Dry food"), FormatArg(4)};
    case Args::NameIntInt:
        return {FormatArg("Biscuit"), FormatArg(2), FormatArg(9)};
    }
    return {};
}

// The conversions of a printf format ("%%" is none).
int Conversions(const std::string& text)
{
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
            continue;
        // Stepping over the second sign keeps a pair from being counted. In "%d%%" the first sign
        // is followed by d and counts, the next two are passed together, and the result is 1. A
        // single sign at the very end counts as a conversion.
        if (i + 1 < text.size() && text[i + 1] == '%')
            ++i;
        else
            ++count;
    }
    return count;
}

// Every key the road's screens, boxes and HUD panels ask for, with what they
// pass to it.
std::vector<std::pair<std::string, Args>> RoadKeys()
{
    // A list rather than a map: a key entered twice is merely checked twice.
    std::vector<std::pair<std::string, Args>> keys;
    auto plain = [&keys](std::initializer_list<const char*> list) {
        for (const char* key : list)
            keys.emplace_back(key, Args::None);
    };
    // Info box, statistics panels, pause menu, command gauge, options overlay.
    plain({"Continue", "Week", "Energy", "Confidence", "Bond", "Hunger", "Hygiene", "Health", "Ability",
           "PauseExitGame", "PauseExitQuery", "PauseLoadGame", "PauseContinueGame", "PauseOptions", "Command_Go",
           "Command_Jump", "Command_Come", "Command_Fetch", "Command_Tunnel", "Command_Pole", "music", "sound",
           "OptionsLanguage", "german", "english"});
    for (int day = 1; day <= 7; ++day)
        keys.emplace_back("DayShort" + std::to_string(day), Args::None);
    // The game clock's boxes.
    plain({"EndOfDayBox", "EndOfDayBody", "PetIsIllBox", "PetLowHealthBox", "PetLowEnergyBox", "PetLowRepletionBox"});
    for (const char* key : {"PetIsIllBody", "PetLowHealthBody", "PetLowEnergyBody", "PetLowRepletionBody"})
        keys.emplace_back(key, Args::Name);
    // First visits.
    for (const char* place : {"CheckUp", "Feeding", "Maintenance", "Wash", "Petting", "Options", "Sleeping",
                              "MiniGameMenu", "Fetch", "Hunt", "Leap", "Agility", "Tricks", "TugOfWar", "Editor",
                              "Walkies1", "Walkies2", "Walkies3", "Walkies4", "LeapArena", "AgilityArena", "Shop1",
                              "Shop2", "Shop3", "Shop4"})
    {
        // "CheckUp" becomes "FirstCheckUpBox" and "FirstCheckUpBody"; neither takes an argument.
        keys.emplace_back(std::string("First") + place + "Box", Args::None);
        keys.emplace_back(std::string("First") + place + "Body", Args::None);
    }
    // Courtyard cells, house menu and developer menu: the state names.
    plain({"WalkiesState1", "WalkiesState2", "WalkiesState3", "WalkiesState4", "TricksState", "FetchState", "HuntState",
           "TugOfWarState", "AgilityState", "LeapState", "MiniGameMenuState", "EditorState", "CheckUpState",
           "FeedingState", "WashState", "MaintenanceState", "PettingState", "SleepingState", "OptionsState",
           "Walkies1UnlockBox", "Walkies1UnlockBody"});
    // House.
    plain({"CannotPlayBox", "HouseCleanBox", "HouseCleanBody", "PetCleanBox", "PetCleanBody", "PetFullBox",
           "PetFullBody", "MainMenuLockedBox", "MainMenuLockedBody", "MainMenuUnlockBox", "MainMenuUnlockBody"});
    keys.emplace_back("CannotPlayBody", Args::NameName);
    // Naps and the night.
    plain({"Sleep1", "Sleep2", "Sleep3", "Saving", "SaveSucceeded", "SaveFailed"});
    for (int i = 1; i <= 3; ++i)
        keys.emplace_back("SleepBody" + std::to_string(i), Args::Name);
    // Career slots, avatar and pet choice.
    plain({"GameSlots", "FreeSlot", "CareerQuestion", "CorruptedSlot", "ChooseCharacter", "CustomiseCharacter",
           "ChoosePet", "NamePet", "SpecialDog", "SpecialCat", "SpecialDogSlot", "SpecialCatSlot", "SpecialDogMultiple",
           "SpecialCatMultiple"});
    keys.emplace_back("SlotDescription", Args::NameIntInt);
    for (int i = 1; i <= 4; ++i)
    {
        // Each format holds exactly one %d, which the single int passed to snprintf relies on.
        // With i = 4 "DogBody%d" gives "DogBody4", far below the 32 bytes of the buffer.
        for (const char* format : {"Dog%d", "Cat%d", "DogBody%d", "CatBody%d", "Food%d"})
        {
            char key[32];
            std::snprintf(key, sizeof key, format, i);
            keys.emplace_back(key, Args::None);
        }
        // Kept out of the plain keys above because this text receives a food's name and its price.
        keys.emplace_back("FoodBody" + std::to_string(i), Args::NameInt);
    }
    keys.emplace_back("FeedFailed", Args::None);
    // Tricks: the refusals that can happen, each new level's trick, the games opened.
    for (const char* trick : {"LayOnBack", "GivePaw", "Beg"})
        keys.emplace_back(std::string(trick) + "Impossible", Args::None);
    // Six tricks with three suffixes give 18 keys, from "BarkLocked" to "WagTailUnlockedBody".
    for (const char* trick : {"Bark", "Lay", "LayOnBack", "GivePaw", "Beg", "WagTail"})
        for (const char* suffix : {"Locked", "UnlockedBox", "UnlockedBody"})
            keys.emplace_back(std::string(trick) + suffix, Args::None);
    plain({"FetchUnlockBox", "FetchUnlockBody", "HuntUnlockBox", "HuntUnlockBody"});
    return keys;
}

// Uses EXPECT throughout, since the ASSERT macros of GoogleTest return without a value and so
// cannot stand in a function that returns a map.
std::map<std::string, std::string> ReadTable(const char* name)
{
    const std::filesystem::path path = std::filesystem::path(PW_SOURCE_ROOT) / "data/pc/Texts" / name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    std::vector<NDSTextManager::Entry> entries;
    EXPECT_TRUE(NDSTextManager::ParseLanguageFile(data.str(), name, entries)) << name;
    std::map<std::string, std::string> table;
    for (const auto& entry : entries)
    {
        // emplace keeps the first text of a key and reports false for a second one, so after a
        // duplicate the tests go on with the earlier text.
        EXPECT_TRUE(table.emplace(entry.key, entry.text).second) << name << " holds " << entry.key << " twice";
        EXPECT_LE(entry.text.size(), static_cast<size_t>(NDSTextManager::kMaxTextLength)) << name << " " << entry.key;
    }
    // The table's slots are fixed; an entry beyond them would be lost.
    EXPECT_LE(entries.size(), static_cast<size_t>(NDSTextManager::kSlotCount)) << name;
    return table;
}
}

TEST(LanguageTablesTest, EveryTextTheRoadAsksForIsThereAndTakesWhatTheScreenPasses)
{
    for (const char* name : {"English.csv", "German.csv"})
    {
        const std::map<std::string, std::string> table = ReadTable(name);
        for (const auto& [key, args] : RoadKeys())
        {
            const auto found = table.find(key);
            if (found == table.end())
            {
                // Recorded without ending the test, so that one run lists every missing key of
                // both tables. The continue is needed because found points at the table's end and
                // must not be read.
                ADD_FAILURE() << name << " has no text for " << key;
                continue;
            }
            const std::vector<FormatArg> sample = Sample(args);
            std::string out;
            EXPECT_TRUE(FormatChecked(out, found->second.c_str(), sample, NDSTextManager::kMaxFormattedLength))
                << name << " " << key << ": \"" << found->second << "\" does not take what the screen passes";
            // A text uses everything it is given: a box about the pet names it.
            EXPECT_EQ(Conversions(found->second), static_cast<int>(sample.size())) << name << " " << key;
        }
    }
}

TEST(LanguageTablesTest, TheTablesSayTheirSeparatorAndCountAndEndEveryLineWithCrLf)
{
    for (const char* name : {"English.csv", "German.csv"})
    {
        // Binary mode keeps CR and LF as two bytes. Text mode on Windows would turn them into a
        // single LF, and the checks for CR below would fail.
        std::ifstream in(std::filesystem::path(PW_SOURCE_ROOT) / "data/pc/Texts" / name, std::ios::binary);
        std::stringstream data;
        data << in.rdbuf();
        const std::string text = data.str();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(text.rfind("#sep:|\r\n#count:", 0), 0u) << name;
        // With an empty text, size() - 2 would wrap round and substr would throw.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
        size_t lines = 0;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] != '\n')
                continue;
            ++lines;
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << name << ": line " << lines << " ends without CR";
        }
        std::vector<NDSTextManager::Entry> entries;
        ASSERT_TRUE(NDSTextManager::ParseLanguageFile(text, name, entries));
        // The search starts at 6 to get past the colon of "#sep:" at index 4. It finds the one of
        // "#count:" at index 14, and atoi reads from 15 until the CR stops it.
        const int declared = std::atoi(text.c_str() + text.find(':', 6) + 1);
        EXPECT_EQ(declared, static_cast<int>(entries.size())) << name << ": the count line does not match";
    }
}
