/*
 * Checks how tables of numbered texts are parsed, merged and looked up by id and line. Each test
 * writes table bytes into a temporary folder, loads them through the TextManager singleton and
 * compares the texts it gets back, while the counters and log file of Debug show which problems
 * were reported. The three singletons are destroyed around each test, so texts, counts and
 * shortcuts do not carry over. LoadLanguage also depends on the hooks, which have to be set before
 * it is called.
 */
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/PackWriter.h"
#include "graphics/TextManager.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
int g_languageIndex = 0;
int g_textsLoaded = 0;

// "<CP>" and "<PP>" in a temporary folder, the log in "log.txt", and the
// game parameters' language index and texts-loaded flag as plain variables.
class TextManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Instances left by earlier code go first, so the log file and shortcuts below are set on
        // new ones. If the log file cannot be set, the fatal failure keeps the test body from
        // running.
        TextManager::DestroyInstance();
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_root.Disk("log.txt").c_str()));
        FileSystem::Instance()->AddShortcut("<CP>", m_root.Engine("common"));
        FileSystem::Instance()->AddShortcut("<PP>", m_root.Engine("project"));
        g_languageIndex = 0;
        g_textsLoaded = 0;
        TextLanguageHooks hooks;
        // The index is read at each call and not when the hooks are set, so a test can change the
        // language after SetUp.
        hooks.getLanguageIndex = [] { return g_languageIndex; };
        hooks.setTextsLoaded = [] { g_textsLoaded = 1; };
        TextManager::SetLanguageHooks(hooks);
    }

    void TearDown() override
    {
        // The hooks are set by a static call and not on an instance, so they are replaced
        // separately from destroying the manager.
        TextManager::SetLanguageHooks(TextLanguageHooks());
        TextManager::DestroyInstance();
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
    }

    // Writes a table and loads it.
    bool Load(const std::string& content, const std::string& name = "project/t.csv")
    {
        // Calls without a name write to the same file, but texts from the earlier load stay in the
        // manager until they are replaced or cleared.
        m_root.Write(name, content);
        return TextManager::Instance()->LoadFile(m_root.Engine(name));
    }

    // UTF-16 little-endian with its FF FE mark.
    static std::string Wide(const std::u16string& text)
    {
        std::string bytes = "\xFF\xFE";
        for (const char16_t c : text)
        {
            // The low byte goes first: U+3042 is written as 42 30.
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    }

    std::string Log() const { return m_root.Read("log.txt"); }

    TempFolder m_root;
};
}

TEST_F(TextManagerTest, FieldsIdsAndComments)
{
    // The text is the field after the first semicolon, and later fields are ignored. Quotes
    // protect a semicolon, a doubled quote gives one quote, and the byte 01 comes out as a
    // semicolon.
    ASSERT_TRUE(Load("1;plain\r\n"
                     "2;\"a;b\";more text\r\n"
                     "3;say \"\"hi\"\"\r\n"
                     "4;\"x\"\"y\";\r\n"
                     "5\r\n"
                     "  -6;negative\r\n"
                     "+8;plus;ignored\r\n"
                     "#9;a comment with a number\r\n"
                     "text10;starts with letters\r\n"
                     "\r\n"
                     "11;\x01 and caf\xE9\r"
                     "0;zero\r\n"
                     "007;leading zeros\r\n"
                     "20;twenty\r\n"
                     "-21474836470;below the int range\r\n"
                     "99999999999;above the int range\r\n"));
    // Ids are signed decimals that may have leading blanks, a plus sign or leading zeros. Numbers
    // outside the int range are clamped and do not wrap, so 99999999999 becomes INT32_MAX.
    const struct
    {
        int id;
        const char* text;
    } cases[] = {
        {1, "plain"}, {2, "a;b"}, {3, "say \"hi\""}, {4, "x\"y"}, {5, ""},
        {-6, "negative"}, {8, "plus"}, {11, "; and caf\xE9"}, {0, "zero"}, {7, "leading zeros"}, {20, "twenty"},
        {INT32_MIN, "below the int range"}, {INT32_MAX, "above the int range"},
    };
    TextManager* texts = TextManager::Instance();
    for (const auto& c : cases)
    {
        EXPECT_TRUE(texts->HasText(c.id, 0)) << c.id;
        EXPECT_EQ(texts->GetText(c.id, 0), c.text) << c.id;
    }
    EXPECT_FALSE(texts->HasText(9, 0));
    EXPECT_FALSE(texts->HasText(10, 0));
    // Lines that do not begin with a number add no text to any id.
    EXPECT_EQ(texts->GetLineCount(0), 1);
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 0);
    EXPECT_EQ(Debug::Instance()->GetWarningCount(), 0);
}

TEST_F(TextManagerTest, WideCharactersBecomeEscapes)
{
    // Each wide character above 255 becomes "&x", four lower-case hex digits and a semicolon, so
    // U+4E2D gives "&x4e2d;". That semicolon does not end the field, even without quotes, as id 7
    // shows.
    ASSERT_TRUE(Load(Wide(u"7;\u3042\u00FF\u0100\r\n8;\"caf\u00E9 \u4E2D\";x\r\n9;")));
    TextManager* texts = TextManager::Instance();
    // 255 is the last character kept as one byte.
    EXPECT_EQ(texts->GetText(7, 0), "&x3042;\xFF&x0100;");
    EXPECT_EQ(texts->GetText(8, 0), "caf\xE9 &x4e2d;");
    // A missing id would give the not-found text, so the empty result proves that id 9 was stored.
    EXPECT_EQ(texts->GetText(9, 0), "");
    EXPECT_NE(Log().find("Unicode file " + m_root.Engine("project/t.csv") + " detected\n"), std::string::npos);

    // A lone last byte is no character.
    ASSERT_TRUE(Load(Wide(u"12;ab") + "c"));
    EXPECT_EQ(texts->GetText(12, 0), "ab");
}

TEST_F(TextManagerTest, LineEnds)
{
    TextManager* texts = TextManager::Instance();
    // Carriage returns end lines, with or without line feeds after them.
    ASSERT_TRUE(Load("1;one\r2;two\r\n\r\n3;three\n\r4;four"));
    // The empty line adds nothing, the line feed before a carriage return is dropped from "three",
    // and the last line needs no line end.
    EXPECT_EQ(texts->GetText(1, 0), "one");
    EXPECT_EQ(texts->GetText(2, 0), "two");
    EXPECT_EQ(texts->GetText(3, 0), "three");
    EXPECT_EQ(texts->GetText(4, 0), "four");

    // Line feeds alone do not end a line: the first text runs on to the next
    // unquoted semicolon and only the first id is taken.
    texts->Clear();
    ASSERT_TRUE(Load("21;one\n22;two\n"));
    // The field runs from "one" over the line feed to the semicolon after 22. The line feed is
    // dropped, which leaves "one22", and "two" falls into the ignored third field.
    EXPECT_EQ(texts->GetText(21, 0), "one22");
    EXPECT_FALSE(texts->HasText(22, 0));
}

TEST_F(TextManagerTest, LinesOfAnIdAndLookupFailures)
{
    // The two lines of id 5 are kept in file order although id 6 stands between them.
    ASSERT_TRUE(Load("5;first\r\n6;other\r\n5;second\r\n"));
    TextManager* texts = TextManager::Instance();
    EXPECT_EQ(texts->GetLineCount(5), 2);
    EXPECT_EQ(texts->GetText(5, 0), "first");
    EXPECT_EQ(texts->GetText(5, 1), "second");
    EXPECT_EQ(texts->GetText(5, -3), "first");
    EXPECT_FALSE(texts->HasText(5, 2));
    EXPECT_FALSE(texts->HasText(99, 0));
    // HasText can be used to probe for a text, since a miss is not counted as an error. GetText
    // does count one, which gives the three errors below.
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 0);

    EXPECT_EQ(texts->GetText(5, 2), "**TEXT*NOT*FOUND***(#5)");
    EXPECT_EQ(texts->GetText(99, 0), "**TEXT*NOT*FOUND***(#99)");
    // Stepping off the last id of the table fails the same way.
    EXPECT_EQ(texts->GetText(6, 1), "**TEXT*NOT*FOUND***(#6)");
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 3);
    const std::string log = Log();
    EXPECT_NE(log.find("***ERROR: Could not find Text #5, line 2\n"), std::string::npos);
    EXPECT_NE(log.find("***ERROR: Could not find Text #99, line 0\n"), std::string::npos);
}

TEST_F(TextManagerTest, LaterFileReplacesWholeIds)
{
    ASSERT_TRUE(Load("5;a\r\n5;b\r\n6;keep\r\n", "project/first.csv"));
    // Replacing works per file: repeated ids within one file add lines, but the first file's two
    // lines of id 5 both give way to the single line here.
    ASSERT_TRUE(Load("5;replaced\r\n7;new\r\n", "project/second.csv"));
    TextManager* texts = TextManager::Instance();
    EXPECT_EQ(texts->GetLineCount(5), 1);
    EXPECT_EQ(texts->GetText(5, 0), "replaced");
    EXPECT_EQ(texts->GetText(6, 0), "keep");
    EXPECT_EQ(texts->GetText(7, 0), "new");

    // A missing or empty file changes nothing.
    EXPECT_FALSE(texts->LoadFile(m_root.Engine("project/none.csv")));
    EXPECT_FALSE(Load(""));
    EXPECT_EQ(texts->GetText(5, 0), "replaced");
}

TEST_F(TextManagerTest, ATableInAPackIsRead)
{
    // A table may lie in a mounted pack archive with no copy on the disk.
    m_root.Write("pack/Texts/t.csv", "1;packed\r\n");
    std::string error;
    ASSERT_TRUE(WritePackArchive(m_root.Disk("pack"), m_root.Disk("Texts.dat"), error)) << error;
    ASSERT_TRUE(FileSystem::Instance()->AddDataFile(m_root.Engine("Texts.dat"), false));
    TextManager* texts = TextManager::Instance();
    // The path is relative to the packed folder. The loose source file lies under "pack", so this
    // name does not lead to it.
    ASSERT_TRUE(texts->LoadFile("Texts\\t.csv"));
    EXPECT_EQ(texts->GetText(1, 0), "packed");
}

TEST_F(TextManagerTest, OverlongLinesAreCut)
{
    // The second line has 2 + 9990 + 2 + 1 = 9995 characters and still fits, while the first is
    // far too long.
    ASSERT_TRUE(Load("1;" + std::string(12000, 'x') + "\r\n2;" + std::string(9990, 'y') + "\x82\x83;\r\n3;after"));
    TextManager* texts = TextManager::Instance();
    // The limit covers the whole line, so the id and its semicolon take two characters away from
    // the text.
    EXPECT_EQ(texts->GetText(1, 0), std::string(TextManager::kLineLimit - 2, 'x'));
    EXPECT_EQ(texts->GetText(2, 0), std::string(9990, 'y') + "\x82\x83");
    EXPECT_EQ(texts->GetText(3, 0), "after");
    EXPECT_NE(Log().find("***WARNING: TextManager::LoadFile: a line of"), std::string::npos);
    // Only the cut line warns.
    EXPECT_EQ(Debug::Instance()->GetWarningCount(), 1);

    // Escapes that no longer fit are dropped whole, never half written.
    std::u16string wide = u"4;";
    wide += std::u16string(9990, u'z');
    wide += u"\u3042\u3043";
    ASSERT_TRUE(Load(Wide(wide)));
    // The id, semicolon and letters take 9992 characters, and the first escape brings that to
    // 9999. The second would need 10006 and is left out.
    EXPECT_EQ(texts->GetText(4, 0), std::string(9990, 'z') + "&x3042;");
    EXPECT_EQ(Debug::Instance()->GetWarningCount(), 2);
}

TEST_F(TextManagerTest, LanguageNames)
{
    const struct
    {
        int index;
        const char* name;
    } cases[] = {{0, "english"}, {1, "german"}, {2, "french"}, {3, "spanish"}, {4, "italian"}, {5, "english"},
                 {-1, "english"}};
    for (const auto& c : cases)
        EXPECT_STREQ(TextManager::GetLanguageName(c.index), c.name) << c.index;
}

TEST_F(TextManagerTest, LoadLanguageReadsThreeTablesInOrder)
{
    // Ids 2 and 3 each return in a different project table, so every result below tells which file
    // supplied it.
    m_root.Write("common/text_french.csv", "1;commun\r\n2;deux\r\n2;lignes\r\n3;trois\r\n");
    m_root.Write("project/text_pc_french.csv", "2;pc\r\n");
    m_root.Write("project/text_extra_french.csv", "3;extra\r\n");
    m_root.Write("common/text_english.csv", "1;common\r\n");
    g_languageIndex = 2;

    TextManager* texts = TextManager::Instance();
    ASSERT_TRUE(texts->LoadLanguage());
    EXPECT_EQ(g_textsLoaded, 1);
    EXPECT_EQ(texts->GetText(1, 0), "commun");
    EXPECT_EQ(texts->GetLineCount(2), 1);
    EXPECT_EQ(texts->GetText(2, 0), "pc");
    EXPECT_EQ(texts->GetText(3, 0), "extra");

    // Loading merges: ids that the new tables do not mention stay.
    g_languageIndex = 0;
    // English has no project tables here, yet the load succeeds: only the common table is
    // required.
    ASSERT_TRUE(texts->LoadLanguage());
    EXPECT_EQ(texts->GetText(1, 0), "common");
    EXPECT_EQ(texts->GetText(3, 0), "extra");
}

TEST_F(TextManagerTest, LoadLanguageFailsWithoutTheCommonTable)
{
    m_root.Write("project/text_pc_german.csv", "1;pc\r\n");
    g_languageIndex = 1;
    TextManager* texts = TextManager::Instance();
    EXPECT_FALSE(texts->LoadLanguage());
    EXPECT_EQ(g_textsLoaded, 0);
    // The German project table exists, but without the common one its text is not taken either.
    EXPECT_FALSE(texts->HasText(1, 0));
    EXPECT_NE(Log().find("text_german.csv"), std::string::npos);

    // Without hooks the language is English and no flag is set.
    TextManager::SetLanguageHooks(TextLanguageHooks());
    m_root.Write("common/text_english.csv", "1;common\r\n");
    // The language variable is still 1, so success with only an English table shows that it is no
    // longer read.
    EXPECT_TRUE(texts->LoadLanguage());
    EXPECT_EQ(texts->GetText(1, 0), "common");
    EXPECT_EQ(g_textsLoaded, 0);
}
