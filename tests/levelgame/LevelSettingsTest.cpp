/*
 * These tests check how a cast's objects are saved to and loaded from text files, copied and
 * pasted, renamed, picked along a line and listed in a browser. The fixture builds a cast named
 * "objects" of small knobs, sends the log to a temporary folder and records message boxes, so a
 * test can compare object values, file contents, log lines and alerts. Load tests feed hand-built
 * blocks to LevelSettings::Load, while save tests read the written file and often load it back.
 * Failure tests check that the earlier file and the caller's list of saved names stay as they
 * were.
 */
#include "levelgame/LevelSettings.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/Serializer.h"
#include "graphics/Cast.h"
#include "platform/os/MessageBox.h"
#include "scene/GameElement.h"
#include "tests/core/FullDevice.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A settings-bearing object as casts hold them: one section with two values.
class LsKnob : public Object
{
public:
    // One routine serves both directions, because the serializer decides whether the fields are
    // read or written. The order of calls here is the order of lines in the file, which the save
    // test compares as exact text.
    void Serialize(Serializer& serializer, const char* section) override
    {
        serializer.BeginSection("Knob", section);
        serializer.Int("value", &value);
        serializer.Float("gain", &gain);
        serializer.EndSection();
    }
    int value = 0;
    float gain = 1.0f;
};

// Another class, whose blocks a knob must not take.
class LsDial : public Object
{
public:
    // Uses the same key "value" as the knob under another section name, so that a paste matching
    // keys alone would wrongly change a dial.
    void Serialize(Serializer& serializer, const char* section) override
    {
        serializer.BeginSection("Dial", section);
        serializer.Int("value", &value);
        serializer.EndSection();
    }
    int value = 0;
};

// The least a game element needs in order to be picked: a position, with empty drawing and
// updating.
class LsMarker : public GameElement
{
public:
    explicit LsMarker(const Vector3& position) { SetPosition(position); }
    const char* GetClassName() const override { return "LsMarker"; }
    void Render() override {}
    void Update(float) override {}
};

namespace
{
// The message box sink is a plain function with no context argument, so its records go into a
// global, which SetUp empties for each test.
std::vector<platform::MessageBoxRecord> g_settingsAlerts;

void RecordSettingsAlert(const char* caption, const char* text)
{
    // A null caption or text is recorded as an empty string.
    g_settingsAlerts.push_back({caption != nullptr ? caption : "", text != nullptr ? text : ""});
}

// Builds one object's block as a settings file holds it: separator comment, marker line, class
// line, then the section. The marker chooses between a plain and a dynamic object. Gain is fixed
// at 2.5, which differs from the knob's default of 1, so a test can tell whether a block was
// applied. An empty ending leaves the file without a final line end.
std::string KnobBlock(const char* marker, const char* name, int value, const char* ending = "\n")
{
    return std::string("# ------------------------------------------------ ") + name + "\n" + marker +
           "\nclass type: \"class LsKnob\"\n[Knob] \"" + name + "\"\n{\n    \"value\" " + std::to_string(value) +
           "\n    \"gain\" 2.500000\n}" + ending;
}

class LevelSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CastManager::DestroyInstance();
        FileSystem::DestroyInstance();
        // The log lives in the test's own folder, so Log returns what this test caused and an
        // exact comparison with an empty string is possible.
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_folder.Disk("log.txt").c_str()));
        platform::SetMessageBoxSink(&RecordSettingsAlert);
        g_settingsAlerts.clear();
        m_cast = CastManager::Instance()->CreateCast("objects");
    }

    // Runs before the fixture's members are destroyed, so the cast manager goes while the knobs
    // its casts point to still exist, and the log is shut before its folder goes.
    void TearDown() override
    {
        platform::SetMessageBoxSink(nullptr);
        CastManager::DestroyInstance();
        FileSystem::DestroyInstance();
        Debug::DestroyInstance();
    }

    // The returned pointer stays valid when later knobs make the vector grow, because the vector
    // moves the owning pointers and not the knobs. The dynamic flag becomes the member's flag,
    // which decides the marker line on saving.
    LsKnob* AddKnob(const char* name, bool dynamic = false)
    {
        m_knobs.push_back(std::make_unique<LsKnob>());
        m_cast->AddMember(m_knobs.back().get(), name, dynamic);
        return m_knobs.back().get();
    }

    // Ends in a backslash because the folder and the file name are joined as they stand, without a
    // separator put between them.
    std::string Folder() const { return m_folder.Engine("settings") + "\\"; }
    std::string Log() const { return m_folder.Read("log.txt"); }

    TempFolder m_folder;
    Cast* m_cast = nullptr;
    // Owns the knobs; the cast is handed raw pointers to them.
    std::vector<std::unique_ptr<LsKnob>> m_knobs;
};

// Both ways of reading a file: through a copy in memory and directly.
class LevelSettingsLoadTest : public LevelSettingsTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The test parameter becomes the inMemory option, so a test must start from these options and
    // add its own to them for both reading modes to be covered.
    LevelSettings::LoadOptions Options() const
    {
        LevelSettings::LoadOptions options;
        options.inMemory = GetParam();
        return options;
    }
};

TEST_P(LevelSettingsLoadTest, BlocksReachEveryMemberOfTheirNameWhateverItsCase)
{
    LsKnob* fog = AddKnob("fog");
    LsKnob* twinA = AddKnob("Twin");
    LsKnob* other = AddKnob("Other");
    LsKnob* twinB = AddKnob("Twin");
    // A value other than the default shows that a member without a block keeps what it had and is
    // not reset.
    other->value = 5;
    // The last block ends the file without a line end, so the second twin's
    // read starts again where the first one met the end of the data.
    m_folder.Write("settings/objects.txt", "# a comment before the first block\n" +
                                               KnobBlock("OBJECT START", "Fog", 11) +
                                               KnobBlock("OBJECT START", "Ghost", 99) +
                                               KnobBlock("OBJECT START", "Twin", 22, ""));

    LevelSettings::Load(m_cast, Folder(), "objects.txt", Options());

    // The block says "Fog" and the member is "fog": names match without regard to case unless the
    // options ask otherwise. The one "Twin" block fills both twins, though another member stands
    // between them.
    EXPECT_EQ(fog->value, 11);
    EXPECT_FLOAT_EQ(fog->gain, 2.5f);
    EXPECT_EQ(twinA->value, 22);
    EXPECT_EQ(twinB->value, 22);
    EXPECT_EQ(other->value, 5);
    EXPECT_FLOAT_EQ(other->gain, 1.0f);
    const std::string log = Log();
    // No member is called Ghost, so its 99 goes nowhere; the load logs the name and still carries
    // on to the Twin block after it.
    EXPECT_NE(log.find("LoadSettings: Object Ghost not found\n"), std::string::npos);
    EXPECT_EQ(log.find("Object Fog not found"), std::string::npos);
    EXPECT_EQ(log.find("Object Twin not found"), std::string::npos);
    // With no owner set in the options, the closing line names GamePW.
    EXPECT_NE(log.find("GamePW::LoadSettings ok\n"), std::string::npos);
}

TEST_P(LevelSettingsLoadTest, ExactNamesLeaveABlockOfAnotherCaseUnapplied)
{
    LsKnob* fog = AddKnob("fog");
    m_folder.Write("settings/display.txt", KnobBlock("OBJECT START", "Fog", 11));
    LevelSettings::LoadOptions options = Options();
    // Turns the match in the previous test into a miss: "Fog" no longer reaches "fog", so the
    // value stays 0 and the name is logged as not found.
    options.caseSensitiveNames = true;
    options.owner = "GamePWMenu";
    options.announce = true;

    LevelSettings::Load(m_cast, Folder(), "display.txt", options);

    EXPECT_EQ(fog->value, 0);
    const std::string log = Log();
    // The announce option adds this opening line with the folder and file name, and the owner
    // replaces GamePW in both the opening and closing lines.
    EXPECT_NE(log.find("GamePWMenu::LoadSettings " + Folder() + " display.txt\n"), std::string::npos);
    EXPECT_NE(log.find("LoadSettings: Object Fog not found\n"), std::string::npos);
    EXPECT_NE(log.find("GamePWMenu::LoadSettings ok\n"), std::string::npos);
}

TEST_P(LevelSettingsLoadTest, ADynamicBlockIsCreatedFirstAndAppliedInTheSamePass)
{
    std::vector<std::pair<std::string, std::string>> requests;
    Cast* elsewhere = CastManager::Instance()->CreateCast("levelparticles");
    LevelSettings::LoadOptions options = Options();
    // The callback gets the class text without its quotes and the object's name, and must itself
    // create the object and add it to a cast. The load then looks the name up as for any other
    // block, which is why the 31 for Knob_1 arrives in the same pass.
    options.createDynamic = [&](const std::string& classText, const std::string& name) {
        requests.emplace_back(classText, name);
        m_knobs.push_back(std::make_unique<LsKnob>());
        // "Stray" belongs to another cast than the one being loaded.
        (name == "Stray" ? elsewhere : m_cast)->AddMember(m_knobs.back().get(), name.c_str(), true);
    };
    m_folder.Write("settings/objects.txt",
                   KnobBlock("DYNAMIC OBJECT START", "Knob_1", 31) + KnobBlock("DYNAMIC OBJECT START", "Stray", 32));

    LevelSettings::Load(m_cast, Folder(), "objects.txt", options);

    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].first, "class LsKnob");
    EXPECT_EQ(requests[0].second, "Knob_1");
    ASSERT_EQ(m_cast->GetMemberCount(), 1);
    EXPECT_TRUE(m_cast->GetMember(0)->GetFlag());
    EXPECT_EQ(static_cast<LsKnob*>(m_cast->GetMember(0)->GetObject())->value, 31);
    // Stray was created in another cast. The lookup covers just the cast being loaded, so its 32
    // is not applied and the name is logged as not found.
    EXPECT_EQ(static_cast<LsKnob*>(elsewhere->GetMember(0)->GetObject())->value, 0);
    EXPECT_NE(Log().find("LoadSettings: Object Stray not found\n"), std::string::npos);
}

TEST_P(LevelSettingsLoadTest, AMissingFileChangesNothingAndSaysNothing)
{
    LsKnob* knob = AddKnob("Fog");
    knob->value = 4;
    LevelSettings::Load(m_cast, Folder(), "absent.txt", Options());
    EXPECT_EQ(knob->value, 4);
    // Not even the closing "ok" line is written when there is no file to read.
    EXPECT_EQ(Log(), "");
}

// Bool supplies false and true, so each parameterized test above runs twice, reading directly and
// then through memory.
INSTANTIATE_TEST_SUITE_P(ReadingModes, LevelSettingsLoadTest, ::testing::Bool());

TEST_F(LevelSettingsTest, SaveWritesEachMemberAfterItsSeparatorAndMarkerAndReadsBack)
{
    AddKnob("Lamp")->value = 3;
    AddKnob("GeParticleSystem_1", true)->value = 4;
    // Save does not create the folder; a later test shows it failing when the folder is absent.
    std::filesystem::create_directories(m_folder.Disk("settings"));
    std::string saved = "    earlier.txt\n";

    ASSERT_TRUE(LevelSettings::Save(m_cast, Folder(), "objects.txt", &saved));

    // A successful save appends the file name to the caller's list, indented by four spaces and
    // ended by a line break, and keeps what was there.
    EXPECT_EQ(saved, "    earlier.txt\n    objects.txt\n");
    const std::string text = m_folder.Read("settings/objects.txt");
    const std::string expected = "# ------------------------------------------------ Lamp\n"
                                 "OBJECT START\n"
                                 "class type: \"class LsKnob\"\n"
                                 "[Knob] \"Lamp\"\n{\n    \"value\" 3\n    \"gain\" 1.000000\n}\n\n"
                                 "# ------------------------------------------------ GeParticleSystem_1\n"
                                 "DYNAMIC OBJECT START\n"
                                 "class type: \"class LsKnob\"\n"
                                 "[Knob] \"GeParticleSystem_1\"\n{\n    \"value\" 4\n    \"gain\" 1.000000\n}\n\n";
    // The whole text is compared, so the six decimals of a float, the blank line after a block and
    // the member order are all fixed by this test.
    EXPECT_EQ(text, expected);

    // Clearing both values first proves that the 3 and 4 below were read from the file.
    m_knobs[0]->value = 0;
    m_knobs[1]->value = 0;
    LevelSettings::Load(m_cast, Folder(), "objects.txt", LevelSettings::LoadOptions());
    EXPECT_EQ(m_knobs[0]->value, 3);
    EXPECT_EQ(m_knobs[1]->value, 4);
}

TEST_F(LevelSettingsTest, SavingAnEmptyCastBacksUpTheOldFileAndWritesAnEmptyOne)
{
    m_folder.Write("settings/tracks.txt", "old contents\n");
    std::string saved;
    // The backup's name holds the second in which it was made, which the test cannot know exactly,
    // so it notes the time on both sides of the save.
    const std::time_t before = std::time(nullptr);

    ASSERT_TRUE(LevelSettings::Save(m_cast, Folder(), "tracks.txt", &saved));

    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(m_folder.Read("settings/tracks.txt"), "");
    EXPECT_EQ(saved, "    tracks.txt\n");
    std::vector<std::string> backups;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Disk("settings")))
    {
        // Whatever else lies in the folder after the save must be the backup, and exactly one such
        // file is expected.
        if (entry.path().filename() != "tracks.txt")
            backups.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(backups.size(), 1u);
    bool named = false;
    // Accepts a name for any second from before to after. If the clock ticks from 10 to 11 during
    // the save, both names are tried.
    for (std::time_t when = before; when <= after; ++when)
        named = named || backups[0] == LevelSettings::BackupPath("tracks.txt", when);
    EXPECT_TRUE(named) << backups[0];
    EXPECT_EQ(m_folder.Read("settings/" + backups[0]), "old contents\n");
    // The backup was made, so nothing says it could not be.
    EXPECT_EQ(Log().find("could not back up"), std::string::npos) << Log();
}

TEST_F(LevelSettingsTest, BackupNamesCarryTheLocalDateAndTime)
{
    std::tm local{};
    // The fields of std::tm have their own bases: years count from 1900 and months from 0, so 2
    // gives the "03" in the expected name. The -1 for daylight saving lets mktime work it out, so
    // the hour stays 5 in whatever zone the test runs.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    EXPECT_EQ(LevelSettings::BackupPath("<LP>\\settings\\display.txt", std::mktime(&local)),
              "<LP>\\settings\\display.txt 2026-03-04 05-06-07.txt");
}

TEST_F(LevelSettingsTest, ASecondSaveWithinTheSecondKeepsTheFirstBackupAndSaysSo)
{
    AddKnob("Lamp")->value = 8;
    m_folder.Write("settings/objects.txt", "new\n");
    // The backups a first save this second (or the next) would have made.
    const std::time_t now = std::time(nullptr);
    // Occupies the backup names for this second and the next, so the save still meets a taken name
    // if the clock ticks once before it runs.
    for (std::time_t when = now; when <= now + 1; ++when)
        m_folder.Write("settings/" + LevelSettings::BackupPath("objects.txt", when), "original\n");

    // A backup that cannot be made gives a warning and does not stop the save. The null last
    // argument shows that the list of saved names is optional.
    ASSERT_TRUE(LevelSettings::Save(m_cast, Folder(), "objects.txt", nullptr));

    EXPECT_NE(m_folder.Read("settings/objects.txt").find("\"value\" 8"), std::string::npos);
    EXPECT_EQ(m_folder.Read("settings/" + LevelSettings::BackupPath("objects.txt", now)), "original\n");
    EXPECT_NE(Log().find("***WARNING: SaveSettings: could not back up"), std::string::npos);
}

TEST_F(LevelSettingsTest, ASaveThatCannotCreateItsFileLogsAndLeavesTheListAlone)
{
    AddKnob("Lamp");
    std::string saved = "    misc.txt\n";
    // The folder does not exist, so the file cannot be created. The call returns false and the
    // list keeps its one entry.
    EXPECT_FALSE(LevelSettings::Save(m_cast, m_folder.Engine("missing\\folder") + "\\", "objects.txt", &saved));
    EXPECT_EQ(saved, "    misc.txt\n");
    EXPECT_NE(Log().find("***ERROR: Could not save settings to " + m_folder.Engine("missing\\folder") + "\\objects.txt"),
              std::string::npos);
}

TEST_F(LevelSettingsTest, ASaveTheDiskCannotTakeFailsAndLeavesTheFileItReplacesAsItWas)
{
    AddKnob("Lamp")->value = 8;
    m_folder.Write("settings/objects.txt", KnobBlock("OBJECT START", "Lamp", 3));
    const std::string before = m_folder.Read("settings/objects.txt");
    // Save writes to this ".tmp" name first and replaces the real file afterwards. Making that
    // name lead to a full device lets the file open but fails the writing, which is the case under
    // test. Machines without such a device skip the test.
    if (!PointAtFullDevice(m_folder.Disk("settings/objects.txt.tmp")))
        GTEST_SKIP() << "no full device on this machine";
    std::string saved = "    misc.txt\n";

    EXPECT_FALSE(LevelSettings::Save(m_cast, Folder(), "objects.txt", &saved));

    EXPECT_EQ(saved, "    misc.txt\n");
    EXPECT_EQ(m_folder.Read("settings/objects.txt"), before);
    EXPECT_NE(Log().find("***ERROR: Could not finish writing settings to " + Folder() + "objects.txt"),
              std::string::npos);
    // Neither a backup nor the unfinished file is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Disk("settings")))
        names.push_back(entry.path().filename().string());
    // The folder must hold the old file alone, so the failed save has to remove its temporary file
    // and leave no backup behind.
    EXPECT_EQ(names, std::vector<std::string>{"objects.txt"});

    // Loading the kept file brings back its 3 and not the 8 that the failed save tried to write,
    // so the old file is still usable.
    m_knobs[0]->value = 0;
    LevelSettings::Load(m_cast, Folder(), "objects.txt", LevelSettings::LoadOptions());
    EXPECT_EQ(m_knobs[0]->value, 3);
}

TEST_F(LevelSettingsTest, ASaveOverAFolderFailsAndKeepsTheFolder)
{
    AddKnob("Lamp");
    // A folder with a file inside stands where the settings file should go, so the finished text
    // cannot take its place.
    std::filesystem::create_directories(m_folder.Disk("settings/objects.txt"));
    m_folder.Write("settings/objects.txt/inside.txt", "kept\n");
    std::string saved;

    EXPECT_FALSE(LevelSettings::Save(m_cast, Folder(), "objects.txt", &saved));

    EXPECT_EQ(saved, "");
    EXPECT_EQ(m_folder.Read("settings/objects.txt/inside.txt"), "kept\n");
    EXPECT_FALSE(m_folder.Exists("settings/objects.txt.tmp"));
    // Checks just the start shared by the error messages, so it does not matter at which step the
    // save gave up.
    EXPECT_NE(Log().find("***ERROR: Could not"), std::string::npos);
}

TEST_F(LevelSettingsTest, ACopyTheDiskCannotTakeFailsAndThePreviousCopyStillPastes)
{
    const std::string scratch = m_folder.Engine("__temp__.txt");
    LsKnob first;
    first.value = 5;
    ASSERT_TRUE(LevelSettings::Copy(scratch, &first, "First"));
    const std::string before = m_folder.Read("__temp__.txt");
    // Copy also writes beside the scratch file first, so a failed write of the second knob cannot
    // harm the first one's copy.
    if (!PointAtFullDevice(m_folder.Disk("__temp__.txt.tmp")))
        GTEST_SKIP() << "no full device on this machine";

    LsKnob second;
    second.value = 9;
    EXPECT_FALSE(LevelSettings::Copy(scratch, &second, "Second"));

    EXPECT_EQ(m_folder.Read("__temp__.txt"), before);
    EXPECT_NE(Log().find("***ERROR: Could not write the copied settings to " + scratch), std::string::npos);
    LsKnob target;
    EXPECT_TRUE(LevelSettings::Paste(scratch, &target));
    // The paste yields the first knob's 5, not the 9 of the copy that failed.
    EXPECT_EQ(target.value, 5);
}

TEST_F(LevelSettingsTest, PasteAppliesTheCopiedValuesToAnObjectOfTheSameClassWhateverItsName)
{
    const std::string scratch = m_folder.Engine("__temp__.txt");
    LsKnob source;
    source.value = 7;
    source.gain = 0.25f;
    ASSERT_TRUE(LevelSettings::Copy(scratch, &source, "Alpha"));

    LsKnob target;
    // The target has no name while the copy was made as "Alpha", so pasting must go by class and
    // ignore the name in the file.
    EXPECT_TRUE(LevelSettings::Paste(scratch, &target));
    EXPECT_EQ(target.value, 7);
    EXPECT_FLOAT_EQ(target.gain, 0.25f);

    // A dial shares the key "value" with a knob, but is not one.
    LsDial dial;
    EXPECT_FALSE(LevelSettings::Paste(scratch, &dial));
    EXPECT_EQ(dial.value, 0);

    LsKnob untouched;
    // A scratch file that does not exist is an ordinary failure: false comes back and the object
    // is unchanged.
    EXPECT_FALSE(LevelSettings::Paste(m_folder.Engine("none.txt"), &untouched));
    EXPECT_EQ(untouched.value, 0);
}

TEST_F(LevelSettingsTest, ClassNamesComeOnlyFromClassTexts)
{
    std::string name;
    EXPECT_TRUE(LevelSettings::ClassNameOf("class GeParticleSystem", &name));
    EXPECT_EQ(name, "GeParticleSystem");
    // The text must start with the word "class"; a struct or an empty text is refused.
    EXPECT_FALSE(LevelSettings::ClassNameOf("struct GeParticleSystem", &name));
    EXPECT_FALSE(LevelSettings::ClassNameOf("", &name));
}

TEST_F(LevelSettingsTest, RenamingKeepsTheBranchAndRefusesADuplicate)
{
    LsKnob* lamp = AddKnob("Lamps|Lamp_1");
    LsKnob* plain = AddKnob("Crate");
    AddKnob("Lamps|Lamp_2");
    // This knob is never added to the cast, which gives the renaming an object it cannot find
    // there.
    LsKnob outsider;
    outsider.SetName("Cameras|Free Camera");

    struct Case
    {
        Object* object;
        const char* newName;
        bool result;
        const char* nameAfter;
        bool alert;
    };
    // The rows run in order on the same objects, so each starts from the names left by the one
    // before. Text up to the bar is the branch and is kept: Lamp_9 makes "Lamps|Lamp_9". Lamp_2
    // would make "Lamps|Lamp_2", which is taken, so the name stays and an alert appears. Crate has
    // no branch, so its new name is compared whole. The outsider's call returns true yet leaves
    // its name alone.
    const Case cases[] = {
        {lamp, "Lamp_9", true, "Lamps|Lamp_9", false},
        {lamp, "Lamp_2", false, "Lamps|Lamp_9", true},
        {plain, "Barrel", true, "Barrel", false},
        {plain, "Lamps|Lamp_2", false, "Barrel", true},
        {&outsider, "Spare", true, "Cameras|Free Camera", false},
    };
    for (const Case& c : cases)
    {
        g_settingsAlerts.clear();
        EXPECT_EQ(LevelSettings::RenameObject(m_cast, c.object, c.newName), c.result) << c.newName;
        EXPECT_STREQ(c.object->GetName(), c.nameAfter);
        // Stops the test on a wrong count, so entry 0 below is read only when it exists.
        ASSERT_EQ(g_settingsAlerts.size(), c.alert ? 1u : 0u) << c.newName;
        if (c.alert)
        {
            EXPECT_EQ(g_settingsAlerts[0].text, "name not unique");
        }
    }
}

TEST(LevelSettingsPickTest, TheNthNearestElementNearTheLineIsPicked)
{
    LsMarker near(Vector3(0.0f, 1.0f, 5.0f));
    LsMarker far(Vector3(1.5f, 0.0f, 20.0f));
    LsMarker behind(Vector3(0.0f, 0.0f, -8.0f));
    // Lies 2 away from the line and is left out, while the one 1.5 away counts, so the reach of a
    // pick ends between those two distances.
    LsMarker aside(Vector3(2.0f, 0.0f, 3.0f));
    // This marker and the next are both 30 along the line and 0.5 off it. Such a tie keeps the
    // order of the list.
    LsMarker sameA(Vector3(0.0f, 0.5f, 30.0f));
    LsMarker sameB(Vector3(0.5f, 0.0f, 30.0f));
    const std::vector<GameElement*> all = {&far, &near, &behind, &aside, &sameA, &sameB};
    const std::vector<GameElement*> one = {&near};
    const Vector3 origin(0.0f, 0.0f, 0.0f);
    // A direction that is not of unit length is measured along the line all the same.
    const Vector3 forward(0.0f, 0.0f, 4.0f);

    struct Case
    {
        const std::vector<GameElement*>* elements;
        Vector3 direction;
        int n;
        GameElement* expected;
    };
    // Along the line the markers stand at 5, 8 behind, 20, 30 and 30. Distance ignores the sign,
    // so the one behind the origin comes second, at index 1. Counting starts at 0, and null comes
    // back for an index past the end, a negative one, or a direction of zero length.
    const Case cases[] = {
        {&all, forward, 0, &near},
        {&all, forward, 1, &behind},
        {&all, forward, 2, &far},
        {&all, forward, 3, &sameA},
        {&all, forward, 4, &sameB},
        {&all, forward, 5, nullptr},
        {&one, forward, 0, &near},
        {&one, forward, 1, nullptr},
        {&all, forward, -1, nullptr},
        {&all, Vector3(0.0f, 0.0f, 0.0f), 0, nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(LevelSettings::PickObjectOnRay(*c.elements, origin, c.direction, c.n), c.expected) << "case " << i;
    }
}

// Records what the objects browser was asked to show.
struct LsBrowserRecord
{
    void ClearTree() { branches.push_back("<cleared>"); }
    void AddCastToTree(Cast* cast, const char* display)
    {
        // Adds a question mark when the cast passed is not the one registered under the name
        // expected for that label, so pairing "Misc" with the objects cast would record "Misc?"
        // and fail the comparison.
        branches.push_back(std::string(display) + (cast == LevelSettings::FindCast(expectedFor(display)) ? "" : "?"));
    }
    static const char* expectedFor(const char* display) { return std::string(display) == "Objects" ? "objects" : "misc"; }
    std::vector<std::string> branches;
};

TEST_F(LevelSettingsTest, TheBrowserListsTheCastsThatExistInTheGivenOrder)
{
    CastManager::Instance()->CreateCast("misc");
    const LevelSettings::CastBranch order[] = {{"objects", "Objects"}, {"nowhere", "Nowhere"}, {"misc", "Misc"}};
    LsBrowserRecord browser;
    // An entry from before the call shows in the result that the tree is cleared once, ahead of
    // the first branch.
    browser.branches.push_back("stale");

    LevelSettings::RebuildBrowser(browser, order);

    EXPECT_EQ(browser.branches, (std::vector<std::string>{"stale", "<cleared>", "Objects", "Misc"}));
    EXPECT_EQ(LevelSettings::FindCast("nowhere"), nullptr);
    // Asking for "nowhere" must not create it: the count stays at the "objects" cast from SetUp
    // and the "misc" cast made here.
    EXPECT_EQ(CastManager::Instance()->GetCastCount(), 2);
}
}
