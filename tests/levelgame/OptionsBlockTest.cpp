/*
 * These tests drive the options block, a fixed record of three profiles and a checksum, through
 * defaults, sealing, resets, backups, saving and loading. The block lives inside the
 * GameParameters singleton, and SaveOptions and LoadOptions work only while a game state is
 * current, so StartFrontEnd has to run before either can succeed. That state answers the save and
 * load messages by passing SaveGamePC through a text serializer to or from one file in the test's
 * folder. Several checks compare raw bytes, so leftover characters behind a shortened name count
 * as a failure.
 */
#include "levelgame/GameParameters.h"
#include "levelgame/SaveData.h"

#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/MessageServer.h"
#include "core/StartupHooks.h"
#include "graphics/TextManager.h"
#include "scene/GameElementSettings.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace
{

// Where the stand-in front-end state keeps "savegame.txt".
std::string g_saveFile;

// Stores and loads the options object as the menu front end does with its
// cast "savedata": on "write game data" and "read game data".
class OptionsFileState : public GameState
{
public:
    // The ids are looked up by name on each call, and the answer is nullptr whether or not the
    // file could be opened, so the sender learns nothing about success from it.
    void* HandleMessage(int messageId, void*) override
    {
        MessageServer* server = MessageServer::Instance();
        if (messageId == server->GetMessageId("write game data"))
            Store(true);
        else if (messageId == server->GetMessageId("read game data"))
            Store(false);
        return nullptr;
    }
    // The assignment doubles as the return value: it sets the inherited flag and reports success
    // in one expression.
    bool Init() override { return m_loaded = true; }
    bool Exit() override { return true; }
    bool Update(float) override { return true; }
    bool Render() override { return true; }

private:
    // One routine serves both directions. The same flag picks how the file is opened and what the
    // serializer does, so the two cannot disagree.
    static void Store(bool writing)
    {
        FileSystem* files = FileSystem::Instance();
        File* file = writing ? files->OpenWriteText(g_saveFile) : files->OpenReadText(g_saveFile);
        // A file that cannot be opened ends the request quietly. Loading before anything was saved
        // takes this way out and must not log an error.
        if (file == nullptr)
            return;
        {
            // The inner block ends the serializer's life before the file it was given is closed.
            AsciiSerializer serializer(file, writing);
            serializer.SerializeObject("Save Data", SaveGamePC::Instance());
        }
        files->Close(file);
    }
};

// Each test starts from newly created singletons; a test that needs saving or loading calls
// StartFrontEnd itself.
class OptionsBlockTest : public ::testing::Test
{
protected:
    // Singletons outlive a test, so they are dropped on both sides: before, against leftovers from
    // other suites in the same program, and after, so that nothing passes on to them.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        GameParameters::DestroyInstance();
        SaveGamePC::DestroyInstance();
        // The main program goes before the message server and the file system, which its current
        // state uses when it handles a message.
        MainProgram::DestroyInstance();
        MessageServer::DestroyInstance();
        FileSystem::DestroyInstance();
    }

    // Fetching goes through Instance() each time, so this also works after DestroyInstance, but a
    // reference kept from before that call dangles. The fetch also overwrites the block's
    // currentProfile with the one in the parameters, so tests that want another profile set it
    // there.
    static OptionsBlock& Primary() { return *GameParameters::Instance()->GetOptionsBlock(true); }

    // Runs the stand-in front-end state with its save file in the temporary folder.
    void StartFrontEnd()
    {
        // The state reads this path only when a message arrives, so it has to be set before the
        // first save or load.
        g_saveFile = m_folder.Disk("savegame.txt");
        MessageServer::Instance()->Create();
        // SetProject only names the state; the Update that follows makes it current. The name is
        // found through the registration at the end of the file.
        MainProgram::Instance()->SetProject("OptionsFileState");
        MainProgram::Instance()->Update(0.0f);
        // A fatal assertion leaves only this helper, not the calling test, which then fails again
        // at its own SaveOptions or LoadOptions check.
        ASSERT_NE(MainProgram::Instance()->GetCurrentState(), nullptr);
    }

    // Unsigned bytes keep values above 127 positive when they are summed.
    static unsigned char* Bytes(OptionsBlock& block) { return reinterpret_cast<unsigned char*>(&block); }

    TempFolder m_folder;
};

TEST_F(OptionsBlockTest, FreshBlockHoldsThreeEmptyDefaultProfilesAndIsNotValidUntilSealed)
{
    OptionsBlock block;
    EXPECT_EQ(block.currentProfile, 0);
    EXPECT_EQ(block.checksum, 0);
    for (const ProfileRecord& profile : block.profiles)
    {
        EXPECT_EQ(profile.empty, 1);
        EXPECT_EQ(std::string(profile.name), "Default");
        // Starts at the terminator itself, so the whole rest of the field must be zero, not just
        // the first byte after the text.
        for (size_t i = std::strlen("Default"); i < sizeof(profile.name); ++i)
            EXPECT_EQ(profile.name[i], 0) << i;
        EXPECT_EQ(profile.audioOutput, 0);
        EXPECT_EQ(profile.musicVolume, 100);
        EXPECT_EQ(profile.effectsVolume, 100);
        EXPECT_EQ(profile.reserved, 0);
        for (const int32_t value : profile.vibration)
            EXPECT_EQ(value, 1);
        for (const int32_t value : profile.layout)
            EXPECT_EQ(value, 0);
        EXPECT_EQ(profile.autosave, 1);
    }
    // A checksum of 0 marks a block that was never sealed, and since a computed sum is never 0,
    // such a block cannot pass as valid.
    EXPECT_FALSE(block.IsValid());
    block.Seal();
    EXPECT_NE(block.checksum, 0);
    EXPECT_TRUE(block.IsValid());

    // Both copies next to the run-time parameters start the same way.
    GameParameters* parameters = GameParameters::Instance();
    // The comparison stops before the checksum because the local block is sealed by now and the
    // other two are not.
    EXPECT_EQ(std::memcmp(parameters->GetOptionsBlock(true), &block, offsetof(OptionsBlock, checksum)), 0);
    EXPECT_EQ(std::memcmp(parameters->GetOptionsBlock(false), &block, offsetof(OptionsBlock, checksum)), 0);
}

TEST_F(OptionsBlockTest, ChecksumIsTheByteSumOfTheStoredFields)
{
    OptionsBlock block;
    // The cast to void* tells the compiler that overwriting an object with a constructor byte by
    // byte is intended.
    std::memset(static_cast<void*>(&block), 0, sizeof(block));
    EXPECT_EQ(block.ComputeChecksum(), 1) << "an all-zero block never sums to the 'unsealed' 0";

    OptionsBlock fresh;
    uint32_t sum = 0;
    // This loop also adds bytes that ComputeChecksum leaves out, such as the reserved fields. The
    // two sums agree only because those bytes are zero in a fresh block.
    for (size_t i = 0; i < offsetof(OptionsBlock, checksum); ++i)
        sum += Bytes(fresh)[i];
    EXPECT_EQ(static_cast<uint32_t>(fresh.ComputeChecksum()), sum);
    // From the values alone: a file written by an earlier run checks out only
    // when the bytes between the fields add nothing.
    int name = 0;
    for (const char c : std::string("Default"))
        name += c;
    // The terms are empty, name, audio output, both volumes, four vibration flags, two layouts and
    // autosave. The letters of "Default" add up to 709, so a profile gives 1 + 709 + 200 + 4 + 1 =
    // 915 and the block 2745.
    const int profile = 1 + name + 0 + 100 + 100 + 4 * 1 + 2 * 0 + 1;
    EXPECT_EQ(fresh.ComputeChecksum(), 3 * profile);

    // A stored byte of each field, counted from the block's start.
    const size_t profile2 = offsetof(OptionsBlock, profiles) + sizeof(ProfileRecord);
    // Some offsets point inside a field on purpose. Byte 1 of musicVolume shows that bytes are
    // summed and not values, and 12 and 4 reach the last vibration and layout entries.
    const size_t storedBytes[] = {
        offsetof(OptionsBlock, profiles) + offsetof(ProfileRecord, empty),
        offsetof(OptionsBlock, profiles) + offsetof(ProfileRecord, name) + 3,
        profile2 + offsetof(ProfileRecord, audioOutput),
        profile2 + offsetof(ProfileRecord, musicVolume) + 1,
        profile2 + offsetof(ProfileRecord, effectsVolume),
        profile2 + offsetof(ProfileRecord, vibration) + 12,
        profile2 + offsetof(ProfileRecord, layout) + 4,
        offsetof(OptionsBlock, profiles) + 2 * sizeof(ProfileRecord) + offsetof(ProfileRecord, autosave),
    };
    for (const size_t offset : storedBytes)
    {
        // A new block for each offset keeps the changes from adding up.
        OptionsBlock changed;
        changed.Seal();
        const int32_t before = changed.checksum;
        // None of the chosen bytes holds 255, so the increment cannot wrap and the sum grows by
        // exactly one.
        Bytes(changed)[offset] += 1;
        EXPECT_EQ(changed.ComputeChecksum(), before + 1) << "byte " << offset;
        EXPECT_FALSE(changed.IsValid()) << "byte " << offset;
    }
}

TEST_F(OptionsBlockTest, FieldsTheSaveFileDoesNotHoldLeaveTheChecksumAlone)
{
    OptionsBlock block;
    block.Seal();
    // The current profile has to stay out of the sum, because GetOptionsBlock stamps it into
    // blocks that may already be sealed.
    block.currentProfile = 2;
    block.profiles[1].reserved = 77;
    // A byte behind the name's terminator, left by code that did not clear it.
    block.profiles[0].name[12] = 'x';
    EXPECT_TRUE(block.IsValid());
}

TEST_F(OptionsBlockTest, ProfileNamesAreCutTo14CharactersAndReplaceTheWholeField)
{
    OptionsBlock block;
    block.currentProfile = 1;
    // "Christopher" and the space take 12 characters, which leaves room for "Ro". Only the current
    // profile, here the second, is renamed.
    block.SetProfileName("Christopher Robin");
    EXPECT_EQ(std::string(block.profiles[1].name), "Christopher Ro");
    block.SetProfileName("Al");
    EXPECT_EQ(std::string(block.profiles[1].name), "Al");
    // The longer name was stored first, so a copy that stopped at the new terminator would leave
    // "istopher Ro" behind it.
    for (size_t i = 2; i < sizeof(block.profiles[1].name); ++i)
        EXPECT_EQ(block.profiles[1].name[i], 0) << i;
    EXPECT_EQ(std::string(block.profiles[0].name), "Default");

    block.profiles[1].autosave = 0;
    EXPECT_FALSE(block.GetAutosave());
    block.currentProfile = 0;
    EXPECT_TRUE(block.GetAutosave());
    // The first profile is as much a profile as the others.
    block.profiles[0].autosave = 0;
    EXPECT_FALSE(block.GetAutosave());
    block.SetProfileName("Zed");
    EXPECT_EQ(std::string(block.profiles[0].name), "Zed");
    block.profiles[0].autosave = 1;

    LogCapture log;
    // Valid indices are 0 to 2. With 3, the rename is refused with one logged error and touches no
    // record, while GetAutosave still answers true.
    block.currentProfile = 3;
    block.SetProfileName("Nobody");
    EXPECT_EQ(log.Errors(), 1);
    EXPECT_TRUE(block.GetAutosave());
    for (const ProfileRecord& profile : block.profiles)
        EXPECT_NE(std::string(profile.name), "Nobody");
    EXPECT_EQ(std::string(block.profiles[0].name), "Zed");
}

TEST_F(OptionsBlockTest, ResetsRestoreDefaultsButKeepTheReservedField)
{
    OptionsBlock block;
    block.currentProfile = 2;
    block.checksum = 5;
    block.profiles[2].empty = 0;
    block.profiles[2].SetName("Rex");
    block.profiles[2].musicVolume = 3;
    block.profiles[2].vibration[3] = 0;
    block.profiles[2].layout[1] = 2;
    block.profiles[2].autosave = 0;
    block.profiles[2].reserved = 9;
    block.ResetProfiles();
    block.ResetHeader();
    const OptionsBlock fresh;
    EXPECT_EQ(block.currentProfile, 0);
    EXPECT_EQ(block.checksum, 0);
    EXPECT_EQ(block.profiles[2].reserved, 9);
    // With the reserved field zeroed by hand, the block must equal a fresh one byte for byte,
    // including the name bytes that "Rex" had overwritten.
    block.profiles[2].reserved = 0;
    EXPECT_EQ(std::memcmp(&block, &fresh, sizeof(block)), 0);
}

TEST_F(OptionsBlockTest, ParametersStartWithTheirDefaults)
{
    const GameParameters& p = *GameParameters::Instance();
    struct Expected
    {
        const char* field;
        int value;
        int expected;
    };
    // The values are copied into a table so that one loop checks them all and a failure prints the
    // field's name.
    const Expected ints[] = {
        {"current profile", p.currentProfile, 0},
        {"audio output", p.audioOutput, 0},
        {"music volume default", p.musicVolumeDefault, 100},
        {"effects volume default", p.effectsVolumeDefault, 80},
        {"voice volume default", p.voiceVolumeDefault, 80},
        {"level effects volume default", p.levelEffectsVolumeDefault, 80},
        {"synth effects volume default", p.synthEffectsVolumeDefault, 80},
        {"master music volume", p.masterMusicVolume, 100},
        {"master effects volume", p.masterEffectsVolume, 100},
        {"vibration 4", p.vibration[3], 1},
        {"layout 2", p.layout[1], 0},
        {"difficulty", p.difficulty, 0},
        {"options flag", p.optionsFlag, 1},
        {"quality level", p.qualityLevel, 2},
        {"language", p.language, 0},
        {"current level", p.currentLevel, 0},
        {"level-load count", p.levelLoadCount, 0},
    };
    for (const Expected& entry : ints)
        EXPECT_EQ(entry.value, entry.expected) << entry.field;
    EXPECT_FALSE(p.languageLoaded);
    EXPECT_TRUE(p.useConfiguredLevel);
    EXPECT_FALSE(p.batchFlag);
    EXPECT_TRUE(p.batchText.empty());
    EXPECT_TRUE(p.firstStart);
    EXPECT_TRUE(p.autosave);
}

TEST_F(OptionsBlockTest, ResetOptionsPutsBackTheCurrentOptionsOnly)
{
    GameParameters* p = GameParameters::Instance();
    p->audioOutput = 2;
    p->masterMusicVolume = 10;
    p->masterEffectsVolume = 20;
    p->vibration[0] = 0;
    p->layout[1] = 3;
    p->optionsFlag = 0;
    p->autosave = false;
    // These two hold values other than their defaults, 0 and 100, so the checks after the reset
    // show that it passes them by.
    p->difficulty = 2;
    p->musicVolumeDefault = 40;
    p->ResetOptions();
    EXPECT_EQ(p->audioOutput, 0);
    EXPECT_EQ(p->masterMusicVolume, 100);
    EXPECT_EQ(p->masterEffectsVolume, 100);
    EXPECT_EQ(p->vibration[0], 1);
    EXPECT_EQ(p->layout[1], 0);
    EXPECT_EQ(p->optionsFlag, 1);
    EXPECT_TRUE(p->autosave);
    EXPECT_EQ(p->difficulty, 2);
    EXPECT_EQ(p->musicVolumeDefault, 40);
}

TEST_F(OptionsBlockTest, FetchingABlockStampsTheCurrentProfileAndBackupsCopyWholeBlocks)
{
    GameParameters* p = GameParameters::Instance();
    p->currentProfile = 2;
    // The parameters own the current profile; each fetch writes it into whichever block is asked
    // for.
    EXPECT_EQ(p->GetOptionsBlock(true)->currentProfile, 2);
    EXPECT_EQ(p->GetOptionsBlock(false)->currentProfile, 2);

    Primary().profiles[0].SetName("Kept");
    // The backup copies the primary block into the second one and the restore copies it back, so
    // "Lost" is overwritten by "Kept".
    p->BackupOptions();
    Primary().profiles[0].SetName("Lost");
    EXPECT_EQ(std::string(p->GetOptionsBlock(false)->profiles[0].name), "Kept");
    p->RestoreOptions();
    EXPECT_EQ(std::string(Primary().profiles[0].name), "Kept");
}

TEST_F(OptionsBlockTest, SaveDataWritesTheChecksumAndThreeProfilesOfTwelveValues)
{
    Primary().profiles[1].SetName("Biscuit");
    Primary().profiles[1].empty = 0;
    Primary().profiles[1].effectsVolume = 35;
    Primary().profiles[2].layout[1] = 1;
    Primary().Seal();
    StartFrontEnd();
    ASSERT_TRUE(SaveOptions());

    const std::string text = m_folder.Read("savegame.txt");
    // Position 0 means that the file begins with the class line, not merely that it contains it.
    EXPECT_EQ(text.find("class type: \"class SaveGamePC\""), 0u) << text;
    EXPECT_NE(text.find("[Save Data] \"Save Data\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"CrcCheck\" " + std::to_string(Primary().checksum)), std::string::npos) << text;
    EXPECT_NE(text.find("[Profile Data] \"Unknown\""), std::string::npos) << text;

    const char* const keys[] = {"Empty",        "Name",         "AudioOut",     "MusicVol",
                                "SfxVol",       "Vibration C1", "Vibration C2", "Vibration C3",
                                "Vibration C4", "Layout P1",    "Layout P2",    "Autosave"};
    // The position only moves forward, so the keys must come in the listed order. A key absent
    // from one profile would be found in the next one, and the search for that profile's heading
    // would then fail.
    size_t at = 0;
    for (int n = 1; n <= 3; ++n)
    {
        at = text.find("[Profile " + std::to_string(n) + "] \"Unknown\"", at);
        ASSERT_NE(at, std::string::npos) << n << text;
        for (const char* key : keys)
        {
            at = text.find(std::string("\"") + key + "\"", at);
            ASSERT_NE(at, std::string::npos) << "profile " << n << " " << key;
        }
    }
    // Exactly the twelve values: no controller or player beyond the last.
    const auto count = [&text](const std::string& key) {
        size_t found = 0;
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
            ++found;
        return found;
    };
    // Four controllers and two players for each of three profiles give 12 and 6.
    EXPECT_EQ(count("\"Vibration C"), 12u);
    EXPECT_EQ(count("\"Layout P"), 6u);
    EXPECT_NE(text.find("\"Name\" \"Biscuit\""), std::string::npos);
    EXPECT_NE(text.find("\"SfxVol\" 35"), std::string::npos);
}

TEST_F(OptionsBlockTest, SavedOptionsLoadBackWhole)
{
    GameParameters* p = GameParameters::Instance();
    p->currentProfile = 1;
    // The long name goes in before the short one so that the byte comparison at the end would
    // reveal leftover characters.
    Primary().SetProfileName("Christopher");
    Primary().SetProfileName("Al");
    Primary().profiles[1].empty = 0;
    Primary().profiles[1].musicVolume = 64;
    Primary().profiles[1].vibration[2] = 0;
    Primary().profiles[1].autosave = 0;
    StartFrontEnd();
    // Nothing here calls Seal, yet the load below must accept the file, so the save itself has to
    // bring the checksum up to date.
    ASSERT_TRUE(SaveOptions());
    // This is a copy and not a reference, since the block is destroyed together with the
    // parameters.
    const OptionsBlock saved = Primary();

    // As on the next start: fresh defaults, the first profile current.
    GameParameters::DestroyInstance();
    LogCapture log;
    // SaveGamePC lives on while the parameters are new, so the values must reach the new block and
    // not the destroyed one.
    EXPECT_TRUE(LoadOptions());
    EXPECT_EQ(log.Errors(), 0);
    EXPECT_EQ(std::string(Primary().profiles[1].name), "Al");
    EXPECT_EQ(Primary().profiles[1].empty, 0);
    EXPECT_EQ(Primary().profiles[1].musicVolume, 64);
    EXPECT_EQ(Primary().profiles[1].vibration[2], 0);
    EXPECT_EQ(Primary().profiles[1].autosave, 0);
    // Only the profiles and the checksum are compared: the current profile is not in the file and
    // is back at 0.
    EXPECT_EQ(std::memcmp(&Primary().profiles, &saved.profiles, sizeof(saved.profiles)), 0);
    EXPECT_EQ(Primary().checksum, saved.checksum);
}

TEST_F(OptionsBlockTest, DamagedSaveFilesLeaveTheOptionsAsTheyWere)
{
    StartFrontEnd();
    Primary().profiles[0].SetName("Good");
    Primary().profiles[0].empty = 0;
    ASSERT_TRUE(SaveOptions());
    const std::string good = m_folder.Read("savegame.txt");

    std::string edited = good;
    // The searched text is 14 characters long, and the first match is in the first profile. The
    // sum becomes one more than the stored checksum.
    edited.replace(edited.find("\"MusicVol\" 100"), 14, "\"MusicVol\" 101");
    std::string longName = good;
    // The name is cut to "Goodness graci" when it is read, and its letters no longer add up to the
    // stored checksum.
    longName.replace(longName.find("\"Good\""), 6, "\"Goodness gracious me\"");
    // A file that changes a value without its checksum is refused whole; one
    // that holds nothing readable changes nothing.
    struct Case
    {
        const char* what;
        std::string text;
        // A refused file means a false result and exactly one logged error; otherwise the load
        // returns true and logs nothing.
        bool refused;
    };
    const Case cases[] = {
        {"a value edited by hand", edited, true},
        {"cut off half-way", good.substr(0, good.size() / 2), true},
        {"a name too long for its field", longName, true},
        {"not a settings text", "garbage {{{ \"CrcCheck\"\n", false},
        {"empty", "", false},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        m_folder.Write("savegame.txt", entry.text);
        Primary().profiles[0].SetName("Current");
        Primary().profiles[2].effectsVolume = 12;
        // The seal matters for the two unreadable texts: they leave the block untouched, and it is
        // accepted because its own checksum still fits.
        Primary().Seal();
        const OptionsBlock before = Primary();
        LogCapture log;
        EXPECT_EQ(LoadOptions(), !entry.refused);
        EXPECT_EQ(log.Errors(), entry.refused ? 1 : 0);
        // The whole block is compared, checksum included, so values already read from a refused
        // file must be undone.
        EXPECT_EQ(std::memcmp(&Primary(), &before, sizeof(before)), 0);
        EXPECT_TRUE(Primary().IsValid());
    }
}

TEST_F(OptionsBlockTest, WithNoOptionsStoredYetLoadingChangesNothingAndIsNoError)
{
    // As on a first start: no "savegame.txt", the block never sealed.
    StartFrontEnd();
    Primary().profiles[1].SetName("Unsaved");
    const OptionsBlock before = Primary();
    LogCapture log;
    // False without an error means that nothing is stored yet, while a damaged file gives false
    // with an error.
    EXPECT_FALSE(LoadOptions());
    EXPECT_EQ(log.Errors(), 0) << log.Text();
    // The checksum is compared too, so a load that finds nothing must not seal the block either.
    EXPECT_EQ(std::memcmp(&Primary(), &before, sizeof(before)), 0);
}

TEST_F(OptionsBlockTest, ReadingCutsALongNameToItsField)
{
    OptionsBlock* block = &Primary();
    block->profiles[2].SetName("Christopher");
    std::string text = "[Save Data] \"Save Data\"\n{\n    [Profile Data] \"Unknown\"\n    {\n";
    const char* const names[] = {"Rex", "Default", "Fluffington the Third"};
    for (int n = 0; n < 3; ++n)
        text += "        [Profile " + std::to_string(n + 1) + "] \"Unknown\"\n        {\n            \"Name\" \"" +
                names[n] + "\"\n        }\n";
    m_folder.Write("in.txt", text + "    }\n}\n");
    File* in = FileSystem::Instance()->OpenReadText(m_folder.Disk("in.txt"));
    ASSERT_NE(in, nullptr);
    {
        AsciiSerializer reader(in, false);
        // Serialize is called directly because the text has neither the class line nor a checksum,
        // and LoadOptions would judge the block by its checksum.
        SaveGamePC::Instance()->Serialize(reader, "Save Data");
    }
    FileSystem::Instance()->Close(in);
    // "Fluffington" and the space take 12 of the 14 characters, so "th" is the last that fits and
    // index 14 holds the terminator.
    EXPECT_EQ(std::string(block->profiles[2].name), "Fluffington th");
    EXPECT_EQ(block->profiles[2].name[14], 0);
    EXPECT_EQ(std::string(block->profiles[0].name), "Rex");
    EXPECT_EQ(std::string(block->profiles[1].name), "Default");
}

TEST_F(OptionsBlockTest, WithoutAGameStateNothingIsAskedAndNothingChanges)
{
    Primary().profiles[0].SetName("Stays");
    LogCapture log;
    EXPECT_FALSE(SaveOptions());
    EXPECT_FALSE(LoadOptions());
    // The save and the load log one error each. The capture stays open, so the second pair below
    // brings the count to 4.
    EXPECT_EQ(log.Errors(), 2);
    EXPECT_EQ(std::string(Primary().profiles[0].name), "Stays");

    // A message server up before any state is no one to ask either.
    MessageServer::Instance()->Create();
    EXPECT_FALSE(SaveOptions());
    EXPECT_FALSE(LoadOptions());
    EXPECT_EQ(log.Errors(), 4);
    EXPECT_EQ(std::string(Primary().profiles[0].name), "Stays");
}

TEST_F(OptionsBlockTest, EngineReadsVolumesLanguageAndQualityFromTheParameters)
{
    StartupContext context;
    // Three different numbers make a swapped assignment visible. The volumes not set here are
    // expected to keep their defaults.
    context.volumes.masterMusic = 11;
    context.volumes.sfx = 22;
    context.volumes.synthSfx = 33;
    ASSERT_TRUE(StartupHooks::Run(StartupStep::VolumeDefaults, context));
    GameParameters* p = GameParameters::Instance();
    EXPECT_EQ(p->masterMusicVolume, 11);
    EXPECT_EQ(p->effectsVolumeDefault, 22);
    EXPECT_EQ(p->synthEffectsVolumeDefault, 33);
    EXPECT_EQ(p->masterEffectsVolume, 100);
    EXPECT_EQ(p->musicVolumeDefault, 100);
    EXPECT_EQ(p->voiceVolumeDefault, 80);
    EXPECT_EQ(p->levelEffectsVolumeDefault, 80);

    p->qualityLevel = GameElementSettings::kQualityLow;
    // The quality level is read from the parameters when asked for, so a change takes effect
    // without a further call.
    EXPECT_EQ(GameElementSettings::GetQualityLevel(), GameElementSettings::kQualityLow);

    m_folder.Write("text_french.csv", "1;Bonjour\n");
    FileSystem::Instance()->AddShortcut("<CP>", m_folder.Engine(""));
    // The test puts no file into this second folder, so the French text must come from the first
    // one.
    FileSystem::Instance()->AddShortcut("<PP>", m_folder.Engine("none"));
    p->language = GameParameters::kFrench;
    // The fixture's Reset does not cover the text manager, so the test drops it before loading,
    // for a clean start, and again at the end.
    TextManager::DestroyInstance();
    EXPECT_TRUE(TextManager::Instance()->LoadLanguage());
    EXPECT_EQ(TextManager::Instance()->GetText(1), "Bonjour");
    EXPECT_TRUE(p->languageLoaded);
    TextManager::DestroyInstance();
}

} // namespace

// Registration lets the main program create the state from the plain name that StartFrontEnd
// passes to SetProject, so the two spellings must match.
PW_REGISTER_CLASS(GameStateRegistry, GameState, OptionsFileState)
