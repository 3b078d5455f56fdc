/*
 * Checks how a settings file is loaded, searched, saved and replaced, and how SettingsManager
 * answers from several files. The fixture tests read the shared text below from a temporary
 * folder; the others write small files of their own. A lookup takes a key and an optional section,
 * and both ignore case. A LogCapture collects messages, so warnings can be checked by text and by
 * number. FileSystem and SettingsManager are single instances that outlive a test, so what is put
 * into them is taken out again.
 */
#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/SettingsManager.h"

#include "FullDevice.h"
#include "LogCapture.h"
#include "OpenFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The text has 23 lines, counted from 0, and the last has no newline. Its keys cover edge cases:
// gamma stands twice, screenWidth both outside and inside Fonts, sun has too few values for a
// vector, the section words vary in case and one SECTION has no name.
const char* const kConfig = "# start-up configuration\n"
                            "Project TitleState\n"
                            "screenWidth\t 1024\n"
                            "  # not a comment: its first token is \"#\"\n"
                            "\n"
                            "FullScreen true\n"
                            "editMode 1\n"
                            "gamma 1.5\n"
                            "gamma 9\n"
                            "fog 0.5 0.25 0.125 0.75\n"
                            "sun 1 2\n"
                            "SECTION Fonts\n"
                            "  hud  hudfont.bmp 16\n"
                            "# comment inside\n"
                            "  screenWidth 640\n"
                            "\n"
                            "  debug debugfont.bmp 8\n"
                            "EndSection\n"
                            "section other\n"
                            "onlyOther 3\n"
                            "ENDSECTION\n"
                            "SECTION\n"
                            "trailing";

class SettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder.Write("config.txt", kConfig);
        ASSERT_TRUE(m_settings.Load(m_folder.Disk("config.txt").c_str()));
    }

    // The members are built before SetUp runs, so m_log already exists when Load reports the
    // nameless section. They are destroyed in reverse order, the folder last.
    TempFolder m_folder;
    LogCapture m_log;
    Settings m_settings;
};
}

TEST_F(SettingsTest, LinesAreKeptAndTheNamelessSectionIsReported)
{
    EXPECT_EQ(m_settings.GetLineCount(), 23);
    EXPECT_EQ(m_settings.GetLine(1), "Project TitleState");
    EXPECT_EQ(m_settings.GetLine(22), "trailing");
    EXPECT_TRUE(m_log.Contains("***ERROR: Section defined without name\n"));
    EXPECT_EQ(m_log.Errors(), 1);
}

TEST_F(SettingsTest, TypedGettersByKeyAndSection)
{
    struct Case
    {
        const char* key;
        const char* section;
        const char* string;
        int integer;
        float real;
        bool flag;
    };
    // Without a section the whole file is searched, sections included, and the first match wins:
    // screenWidth gives 1024, not 640, gamma 1.5, not 9, and hud is found inside Fonts. The word
    // "true" is no number, so it gives 0 and a false flag, while 1.5 as an integer gives 1. A #
    // after leading blanks does not start a comment, so "#" is a key with the value "not". A key
    // without a value gives an empty string.
    const std::vector<Case> cases = {
        {"Project", nullptr, "TitleState", 0, 0.0f, false},
        {"project", nullptr, "TitleState", 0, 0.0f, false},
        {"SCREENWIDTH", nullptr, "1024", 1024, 1024.0f, true},
        {"screenWidth", "fonts", "640", 640, 640.0f, true},
        {"fullscreen", nullptr, "true", 0, 0.0f, false},
        {"editMode", nullptr, "1", 1, 1.0f, true},
        {"gamma", nullptr, "1.5", 1, 1.5f, true},
        {"hud", nullptr, "hudfont.bmp", 0, 0.0f, false},
        {"hud", "Fonts", "hudfont.bmp", 0, 0.0f, false},
        {"hud", "other", "", 0, 0.0f, false},
        {"onlyOther", "OTHER", "3", 3, 3.0f, true},
        {"onlyOther", "Fonts", "", 0, 0.0f, false},
        {"missing", nullptr, "", 0, 0.0f, false},
        {"#", nullptr, "not", 0, 0.0f, false},
        {"trailing", nullptr, "", 0, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " in " + (c.section != nullptr ? c.section : "(null)"));
        EXPECT_EQ(m_settings.GetString(c.key, c.section), c.string);
        EXPECT_EQ(m_settings.GetInt(c.key, c.section), c.integer);
        EXPECT_FLOAT_EQ(m_settings.GetFloat(c.key, c.section), c.real);
        EXPECT_EQ(m_settings.GetBool(c.key, c.section), c.flag);
    }
    // The file's own getters never warn about absent keys.
    EXPECT_EQ(m_log.Warnings(), 0);
}

TEST_F(SettingsTest, LinesTokensAndSectionLines)
{
    std::string line;
    EXPECT_TRUE(m_settings.FindLine(&line, "HUD", "fonts"));
    EXPECT_EQ(line, "  hud  hudfont.bmp 16");
    // An unknown section fails the lookup; it does not fall back to the rest of the file.
    EXPECT_FALSE(m_settings.FindLine(&line, "hud", "missing section"));
    EXPECT_TRUE(m_settings.HasKey("debug"));
    EXPECT_FALSE(m_settings.HasKey("debug", "other"));
    // A comment line is never a key, even asked for by its first word.
    EXPECT_FALSE(m_settings.HasKey("#"  "start-up"));

    // The key counts as the first token, so this line has three and a caller must skip one to
    // reach the values.
    Tokenizer tokens = m_settings.GetTokens("hud", "Fonts");
    ASSERT_EQ(tokens.Count(), 3);
    EXPECT_EQ(tokens.NextString(), "hud");
    EXPECT_EQ(m_settings.GetTokens("absent").Count(), 0);

    // Section lines skip comments and blank lines.
    const std::vector<std::string> expected = {"  hud  hudfont.bmp 16", "  screenWidth 640", "  debug debugfont.bmp 8"};
    // The index counts content lines alone: hud, screenWidth and debug are 0, 1 and 2 although a
    // comment and a blank line stand between them. Index 3 runs into EndSection and fails, so a
    // caller can count up until the call returns false.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(m_settings.GetSectionLine(&line, "FONTS", i));
        EXPECT_EQ(line, expected[static_cast<size_t>(i)]);
    }
    EXPECT_FALSE(m_settings.GetSectionLine(&line, "fonts", 3));
    EXPECT_FALSE(m_settings.GetSectionLine(&line, "none", 0));
}

TEST(SettingsFileTest, SectionLinesEndAtTheirEndSection)
{
    TempFolder folder;
    folder.Write("font.txt", "SECTION kerning\n"
                             "AV -2\n"
                             "ENDSECTION\n"
                             "SECTION kerning\n"
                             "To -1\n"
                             "ENDSECTION\n");
    Settings settings;
    ASSERT_TRUE(settings.Load(folder.Disk("font.txt").c_str()));
    std::string line;
    ASSERT_TRUE(settings.GetSectionLine(&line, "kerning", 0));
    EXPECT_EQ(line, "AV -2");
    // A second section of the same name is not joined to the first: the count stops at the first
    // ENDSECTION, so index 1 does not reach "To -1".
    EXPECT_FALSE(settings.GetSectionLine(&line, "kerning", 1));
}

TEST_F(SettingsTest, VectorsAndColours)
{
    const Color fog = m_settings.GetColor("fog");
    EXPECT_FLOAT_EQ(fog.r, 0.5f);
    EXPECT_FLOAT_EQ(fog.b, 0.125f);
    EXPECT_FLOAT_EQ(fog.a, 0.75f);
    EXPECT_TRUE(fog.HasAlpha());

    // A vector takes the first three of the four numbers, and the extra one causes no warning.
    const Vector3 fogVector = m_settings.GetVector("FOG");
    EXPECT_EQ(m_log.Warnings(), 0);
    EXPECT_FLOAT_EQ(fogVector.z, 0.125f);

    // Too few values: a warning, missing components 0 and alpha 1.
    const Vector3 sun = m_settings.GetVector("sun");
    EXPECT_FLOAT_EQ(sun.x, 1.0f);
    EXPECT_FLOAT_EQ(sun.y, 2.0f);
    EXPECT_FLOAT_EQ(sun.z, 0.0f);
    EXPECT_TRUE(m_log.Contains("***WARNING: Illegal Vector for sun in (null)\n"));
    // A section of nullptr reads the same as leaving it out, and each getter logs its own warning,
    // so the count below is 2.
    const Color sunColour = m_settings.GetColor("sun", nullptr);
    EXPECT_FLOAT_EQ(sunColour.b, 0.0f);
    EXPECT_FLOAT_EQ(sunColour.a, 1.0f);
    EXPECT_FALSE(sunColour.HasAlpha());
    EXPECT_TRUE(m_log.Contains("***WARNING: Illegal Color for sun in (null)\n"));
    EXPECT_EQ(m_log.Warnings(), 2);
}

TEST_F(SettingsTest, SavedLinesLoadBackTheSame)
{
    ASSERT_TRUE(m_settings.SAve(m_folder.Disk("copy.txt").c_str()));
    Settings copy;
    ASSERT_TRUE(copy.Load(m_folder.Disk("copy.txt").c_str()));
    // The saved file ends with a newline, so its last read adds one empty line.
    ASSERT_GE(copy.GetLineCount(), m_settings.GetLineCount());
    for (int i = 0; i < m_settings.GetLineCount(); ++i)
        EXPECT_EQ(copy.GetLine(i), m_settings.GetLine(i));
    EXPECT_EQ(copy.GetInt("screenWidth", "Fonts"), 640);

    // Missing parent folders are not created; the save fails and logs an error.
    EXPECT_FALSE(m_settings.SAve(m_folder.Disk("no/such/folder/x.txt").c_str()));
    EXPECT_TRUE(m_log.Contains("***ERROR: Settings::SAve could not create file <"));
}

TEST_F(SettingsTest, AFullDiskLeavesTheSavedFileAsItWas)
{
    // The save writes to the name with .tmp added before it touches the real file, so a full
    // device at that path makes the write fail while config.txt stays whole.
    if (!PointAtFullDevice(m_folder.Disk("config.txt.tmp")))
        GTEST_SKIP() << "no full device on this machine";
    const std::string before = m_folder.Read("config.txt");
    EXPECT_FALSE(m_settings.SAve(m_folder.Disk("config.txt").c_str()));
    EXPECT_EQ(m_folder.Read("config.txt"), before);
    // A failed save must also take its temporary file away.
    EXPECT_FALSE(m_folder.Exists("config.txt.tmp"));
    EXPECT_TRUE(m_log.Contains("***ERROR: Settings::SAve could not write file <" + m_folder.Disk("config.txt") +
                               ">, it is left as it was"));
}

TEST(SettingsFileTest, LongLinesBecomeSeveralAndMissingFilesFail)
{
    TempFolder folder;
    LogCapture log;
    // "first " and the 992 letters make 998 characters, so the cut must fall right after them. One
    // character off, and "second" would not begin the next line and would not be found as a key.
    std::string longLine = "first " + std::string(992, 'x') + "second 5\nlast 1\n";
    folder.Write("long.txt", longLine);
    Settings settings;
    ASSERT_TRUE(settings.Load(folder.Disk("long.txt").c_str()));
    EXPECT_EQ(settings.GetLine(0).size(), static_cast<size_t>(Settings::kMaxLineLength));
    EXPECT_EQ(settings.GetInt("second"), 5) << "the rest of a long line is read as a line of its own";
    EXPECT_EQ(settings.GetInt("last"), 1);

    Settings missing;
    EXPECT_FALSE(missing.Load(folder.Disk("none.txt").c_str()));
    EXPECT_TRUE(log.Contains("***ERROR: Settings::Load could not open file <"));
}

TEST(SettingsFileTest, ASecondLoadReplacesTheFirstFile)
{
    TempFolder folder;
    LogCapture log;
    folder.Write("first.txt", "onlyFirst 1\nshared 1\n");
    folder.Write("second.txt", "sun 1 2 3\nshared 2\n");
    Settings settings;
    // Just the change is compared, so files already open in the process do not matter.
    const long openBefore = OpenFileCount();
    ASSERT_TRUE(settings.Load(folder.Disk("first.txt").c_str()));
    ASSERT_TRUE(settings.Load(folder.Disk("second.txt").c_str()));
    EXPECT_EQ(OpenFileCount(), openBefore) << "a loaded file is closed again";
    EXPECT_EQ(settings.GetFileName(), folder.Disk("second.txt"));
    EXPECT_FALSE(settings.HasKey("onlyFirst"));
    EXPECT_EQ(settings.GetInt("shared"), 2);
    // The key on the very first line is found like any other.
    std::string line;
    ASSERT_TRUE(settings.FindLine(&line, "sun"));
    EXPECT_EQ(line, "sun 1 2 3");
    // Exactly three values are a whole vector: no warning.
    const Vector3 sun = settings.GetVector("sun");
    EXPECT_FLOAT_EQ(sun.z, 3.0f);
    EXPECT_EQ(log.Warnings(), 0);
}

TEST(SettingsFileTest, PathShortcutsApply)
{
    TempFolder folder;
    folder.Write("data/pc/config.txt", "level 4\r\nlocale en\r\n");
    FileSystem::Instance()->AddShortcut("<PP>", folder.Engine("data").c_str());
    Settings settings;
    // The shortcut and the backslashes must both be resolved to reach data/pc/config.txt. EXPECT
    // lets the test go on after a failure, so the shared FileSystem still loses the shortcut.
    EXPECT_TRUE(settings.Load("<PP>\\pc\\config.txt"));
    FileSystem::Instance()->RemoveShortcut("<PP>");
    EXPECT_EQ(settings.GetInt("level"), 4);
    EXPECT_EQ(settings.GetString("locale"), "en") << "CR LF line ends read as LF";
}

TEST(SettingsManagerTest, FirstFileWithTheKeyAnswersAndAbsentKeysWarn)
{
    TempFolder folder;
    LogCapture log;
    folder.Write("a.txt", "shared 1\nonlyA 0.5\n");
    folder.Write("b.txt", "shared 2\nonlyB word\ncolour 0.1 0.2 0.3\n");
    SettingsManager* manager = SettingsManager::Instance();
    // The manager may hold files from earlier, so it is emptied first. Files answer in the order
    // they were loaded, so a.txt gives 1 for shared.
    manager->Clear();
    ASSERT_TRUE(manager->LoadSettings(folder.Disk("a.txt").c_str()));
    ASSERT_TRUE(manager->LoadSettings(folder.Disk("b.txt").c_str()));
    EXPECT_FALSE(manager->LoadSettings(folder.Disk("c.txt").c_str()));
    EXPECT_TRUE(log.Contains("***ERROR: SettingsManager::LoadSettings: could not load settings <"));
    EXPECT_EQ(manager->GetSettingsCount(), 2);

    EXPECT_EQ(manager->GetInt("SHARED"), 1);
    EXPECT_FLOAT_EQ(manager->GetFloat("onlyA"), 0.5f);
    EXPECT_EQ(manager->GetString("onlyB"), "word");
    EXPECT_EQ(manager->GetTokens("onlyB").Count(), 2);
    EXPECT_FLOAT_EQ(manager->GetColor("colour").g, 0.2f);
    EXPECT_TRUE(manager->HasKey("onlyb"));
    EXPECT_FALSE(manager->HasKey("absent"));
    EXPECT_EQ(log.Warnings(), 0) << "HasKey logs nothing";

    // These five getters each return an empty or zero value and log one warning, which makes the 5
    // counted below.
    EXPECT_EQ(manager->GetString("absent"), "");
    EXPECT_EQ(manager->GetInt("absent", "Section"), 0);
    EXPECT_FALSE(manager->GetBool("absent"));
    EXPECT_FLOAT_EQ(manager->GetFloat("absent"), 0.0f);
    EXPECT_EQ(manager->GetTokens("absent").Count(), 0);
    EXPECT_TRUE(log.Contains("***WARNING: SettingsManager: Could not find setting <absent> in section <(null)>\n"));
    EXPECT_TRUE(log.Contains("***WARNING: SettingsManager: Could not find setting <absent> in section <Section>\n"));
    EXPECT_EQ(log.Warnings(), 5);

    // An absent vector or colour also warns about its values.
    const Vector3 vector = manager->GetVector("absent");
    const Color colour = manager->GetColor("absent");
    EXPECT_FLOAT_EQ(vector.x, 0.0f);
    EXPECT_FLOAT_EQ(colour.a, 1.0f);
    // The vector and the colour log two warnings each, one for the missing setting and one for its
    // values: 5 + 2 + 2 = 9.
    EXPECT_EQ(log.Warnings(), 9);

    manager->Clear();
    EXPECT_EQ(manager->GetSettingsCount(), 0);
    EXPECT_FALSE(manager->HasKey("shared"));
}
