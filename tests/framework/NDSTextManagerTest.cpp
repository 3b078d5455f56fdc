/*
 * Checks how language files become a table of texts and how that table answers. Raw file data is
 * first parsed into a list of entries, and only a file that parses completely is added to the
 * table, where a bucket computed from the key's characters decides where the search starts.
 * Lookups, formatting and the limits of the full table are then tested through the singleton, with
 * files written to a temporary folder. Since the manager, the file system and the text display are
 * singletons, tests begin by destroying what an earlier one may have left. Much of the behaviour
 * on bad input is visible only in the log, so the captured log is checked along with the results.
 */
#include "framework/text/NDSTextManager.h"

#include "core/FileSystem.h"
#include "core/XmlNode.h"
#include "graphics/Font.h"
#include "graphics/TextDisplay.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Entries = std::vector<std::pair<std::string, std::string>>;

// Runs the parser on data in memory and returns plain pairs, which can be compared and printed by
// the test macros. The entries are converted even when parsing fails, so a test can see that a
// failed parse hands out nothing.
Entries Parse(const std::string& data, bool* ok = nullptr)
{
    std::vector<NDSTextManager::Entry> entries;
    const bool parsed = NDSTextManager::ParseLanguageFile(data, "test.csv", entries);
    if (ok != nullptr)
        *ok = parsed;
    Entries pairs;
    for (const auto& entry : entries)
        pairs.emplace_back(entry.key, entry.text);
    return pairs;
}

// A game root with "<PP>" in a temporary folder and a fresh text table.
class NDSTextManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both singletons are destroyed before the shortcut is set, so neither old texts nor an
        // old shortcut reaches the test.
        NDSTextManager::DestroyInstance();
        FileSystem::DestroyInstance();
        FileSystem::Instance()->AddShortcut("<PP>", m_root.Engine("pp"));
    }
    void TearDown() override
    {
        NDSTextManager::DestroyInstance();
        FileSystem::DestroyInstance();
    }

    // Writes below the folder that "<PP>" stands for, so "English.csv" is then read as
    // "<PP>\\Texts\\English.csv".
    void WriteText(const std::string& name, const std::string& content) const
    {
        m_root.Write("pp/Texts/" + name, content);
    }

    static NDSTextManager* Texts() { return NDSTextManager::Instance(); }

    LogCapture m_log;
    TempFolder m_root;
};
}

TEST(NDSTextManagerParseTest, HeaderLinesChooseTheSeparatorAndTheCount)
{
    // The first line names the separator only if it starts with "#"; "Texts" does not, and "|" is
    // used. The count is an upper limit, not a promise: 3 declared with one usable entry still
    // succeeds, 1 declared with two entries reads one, and a negative count reads none.
    const struct
    {
        const char* name;
        std::string data;
        Entries expected;
    } cases[] = {
        // The separator is line 1's last character; only the first one splits.
        {"separator line", "#sep:;\r\n#count:2\r\nA;x;y\r\nB;\r\n", {{"A", "x;y"}, {"B", ""}}},
        {"no separator mark", "Texts\r\n#count:2\r\nA|1\r\nB|2\r\n", {{"A", "1"}, {"B", "2"}}},
        {"comment and line without separator", "#|\r\n#count:3\r\n//A|no\r\nnosep\r\nC|3\r\n", {{"C", "3"}}},
        // Keys and texts are taken exactly, blanks and markup included.
        {"exact fields", "#|\r\n#n:1\r\n key | <color 255 0 0 255>red</color> \r\n",
         {{" key ", " <color 255 0 0 255>red</color> "}}},
        {"empty key", "#|\r\n#count:1\r\n|text\r\n", {{"", "text"}}},
        {"count smaller than the entries", "#|\r\n#count:1\r\nA|1\r\nB|2\r\n", {{"A", "1"}}},
        {"negative count", "#|\r\n#count:-5\r\nA|1\r\n", {}},
        {"count with blanks", "#|\r\n#count: 2\r\nA|1\r\nB|2\r\n", {{"A", "1"}, {"B", "2"}}},
        {"empty last line", "#|\r\n#count:2\r\nA|1\r\nB|2\r\n\r\n", {{"A", "1"}, {"B", "2"}}},
        {"only the header", "#|\r\n#count:0\r\n", {}},
        // Characters above 127 are stored as bytes (Windows-1252 here).
        {"high bytes", "#|\r\n#count:1\r\nSt\xfc""ck|Gr\xfc\xdf""e\r\n", {{"St\xfc""ck", "Gr\xfc\xdf""e"}}},
    };
    for (const auto& c : cases)
    {
        // Starts as false so that a true below can only come from the parser.
        bool ok = false;
        EXPECT_EQ(Parse(c.data, &ok), c.expected) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

TEST(NDSTextManagerParseTest, IncompleteOrDamagedFilesGiveNoEntryAtAll)
{
    LogCapture log;
    // Lines end in carriage return and line feed, so a file with bare line feeds is a single line
    // to the parser and has no count line. The logged number is that of the last good line: with
    // two header lines and "A|1" it is 3. Entries read before the damage are dropped as well.
    const struct
    {
        const char* name;
        std::string data;
        const char* logged;
    } cases[] = {
        {"empty line between entries", "#|\r\n#count:2\r\nA|1\r\n\r\nB|2\r\n", "damaged after line 3"},
        {"last line without its line end", "#|\r\n#count:2\r\nA|1\r\nB|2", "damaged after line 3"},
        {"no count line", "#|\r\nA|1\r\nB|2\r\n", "has no count line"},
        {"count line without a colon", "#|\r\n#count 2\r\nA|1\r\n", "has no count line"},
        {"line feeds only", "#|\n#count:1\nA|1\n", "has no count line"},
        {"empty file", "", "has no count line"},
        {"header without line ends", "#|", "has no count line"},
    };
    for (const auto& c : cases)
    {
        bool ok = true;
        EXPECT_TRUE(Parse(c.data, &ok).empty()) << c.name;
        EXPECT_FALSE(ok) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name << "\n" << log.Text();
    }
    // The log is shared by the whole loop, so a message could come from an earlier case; the total
    // makes sure that each case logs exactly one error.
    EXPECT_EQ(log.Errors(), static_cast<int>(std::size(cases)));
}

TEST(NDSTextManagerParseTest, LongLinesKeysTextsAndCountsAreBounded)
{
    LogCapture log;
    const std::string longKey(200, 'k');
    // The key is cut after the line has been split, so the text behind an overlong key stays
    // whole.
    Entries entries = Parse("#|\r\n#count:1\r\n" + longKey + "|short\r\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, std::string(NDSTextManager::kMaxKeyLength, 'k'));
    EXPECT_EQ(entries[0].second, "short");

    // The line is cut to 1023 characters first, then the text to 895.
    entries = Parse("#|\r\n#count:1\r\nK|" + std::string(3000, 't') + "\r\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second, std::string(NDSTextManager::kMaxTextLength, 't'));
    // The key and the separator take 1001 of the line's 1023 characters, which leaves 22 for the
    // text.
    entries = Parse("#|\r\n#count:1\r\n" + std::string(1000, 'k') + "|" + std::string(100, 't') + "\r\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second, std::string(22, 't'));

    // A count beyond the table is cut to the table's size instead of
    // reserving room for it.
    EXPECT_EQ(Parse("#|\r\n#count:99999999999999999999\r\nA|1\r\n").size(), 1u);
    EXPECT_TRUE(log.Contains("declares more entries than the 512"));
    EXPECT_EQ(log.Errors(), 0);
}

TEST(NDSTextManagerParseTest, KeysShareBucketsBySignedCharacterSums)
{
    // The order of the characters plays no part: 97 + 98 is 195 either way, so these two keys
    // collide.
    EXPECT_EQ(NDSTextManager::Bucket("ab"), 195);
    EXPECT_EQ(NDSTextManager::Bucket("ba"), 195);
    EXPECT_EQ(NDSTextManager::Bucket(""), 0);
    // 0xFC counts as -4: the sum is negative and still lands in the table.
    EXPECT_EQ(NDSTextManager::Bucket("\xfc"), 508);
    // Ten characters of -128 add up to -1280, and the mask with 511 turns that into 256. A
    // remainder taken with % would stay negative or zero and could not serve as an index.
    EXPECT_EQ(NDSTextManager::Bucket(std::string(10, '\x80').c_str()), (-1280) & 511);
}

TEST_F(NDSTextManagerTest, ReadsALanguageFileAndAnswersByKey)
{
    // "ab" and "ba" share a bucket, so finding the right text for each needs the key comparison
    // and not the bucket alone. The last key has characters above 127, whose sum is negative.
    WriteText("English.csv", "#sep:|\r\n#count:4\r\nab|first\r\nba|second\r\nDay|Day %d of %s\r\n\xfc\xfc|umlaut\r\n");
    EXPECT_TRUE(Texts()->ReadLanguageFile("<PP>\\Texts\\English.csv"));
    EXPECT_TRUE(m_log.Contains("\nRead language file: <PP>\\Texts\\English.csv\n4 texts read from <PP>\\Texts\\English.csv\n"));
    EXPECT_EQ(Texts()->GetEntryCount(), 4);

    const struct
    {
        const char* key;
        const char* text;
    } found[] = {{"ab", "first"}, {"ba", "second"}, {"\xfc\xfc", "umlaut"}, {"Day", "Day %d of %s"}};
    for (const auto& f : found)
    {
        EXPECT_TRUE(Texts()->HasText(f.key)) << f.key;
        EXPECT_EQ(Texts()->GetText(f.key), f.text) << f.key;
    }
    // Keys compare exactly; a missing key shows itself in angle brackets.
    EXPECT_FALSE(Texts()->HasText("AB"));
    EXPECT_FALSE(Texts()->HasText(nullptr));
    std::string out;
    Texts()->GetText(out, "Missing");
    EXPECT_EQ(out, "<Missing>");
    // The bracketed key is returned as it is, and the arguments are ignored.
    EXPECT_EQ(Texts()->FormatText("Missing", 1, "two"), "<Missing>");
    Texts()->FormatText(out, "Day", 3, "the week");
    EXPECT_EQ(out, "Day 3 of the week");
}

TEST_F(NDSTextManagerTest, FilesAddUpUntilALanguageIsLoaded)
{
    WriteText("German.csv", "#|\r\n#count:2\r\nYes|Ja\r\nOnlyGerman|nur hier\r\n");
    WriteText("English.csv", "#|\r\n#count:1\r\nYes|Yes\r\n");
    EXPECT_TRUE(Texts()->ReadLanguageFile("<PP>\\Texts\\German.csv"));
    EXPECT_TRUE(Texts()->ReadLanguageFile("<PP>\\Texts\\English.csv"));
    // A key read twice keeps the text read first.
    EXPECT_EQ(Texts()->GetText("Yes"), "Ja");
    // The second "Yes" takes a slot of its own although lookups never reach it, so the count is 2
    // + 1 = 3.
    EXPECT_EQ(Texts()->GetEntryCount(), 3);

    // Loading a language empties the table before reading, while reading alone adds to it. That is
    // why the English "Yes" is found now and the count drops to 1.
    EXPECT_TRUE(Texts()->LoadLanguage("<PP>\\Texts\\English.csv"));
    EXPECT_EQ(Texts()->GetText("Yes"), "Yes");
    EXPECT_FALSE(Texts()->HasText("OnlyGerman"));
    EXPECT_EQ(Texts()->GetEntryCount(), 1);
}

TEST_F(NDSTextManagerTest, UnreadableOrDamagedFilesAddNothing)
{
    Texts()->AddText("Kept", "kept");
    EXPECT_FALSE(Texts()->ReadLanguageFile("<PP>\\Texts\\French.csv"));
    // The line announcing the file is logged even though opening it fails.
    EXPECT_TRUE(m_log.Contains("Read language file: <PP>\\Texts\\French.csv"));
    EXPECT_TRUE(m_log.Contains("cannot open the language file <PP>\\Texts\\French.csv"));

    // The last line has no line end. "A" is intact but is not added either, because nothing enters
    // the table before the whole file has parsed.
    WriteText("Cut.csv", "#|\r\n#count:2\r\nA|1\r\nB|");
    EXPECT_FALSE(Texts()->ReadLanguageFile("<PP>\\Texts\\Cut.csv"));
    EXPECT_FALSE(Texts()->HasText("A"));
    EXPECT_EQ(Texts()->GetText("Kept"), "kept");
    EXPECT_EQ(Texts()->GetEntryCount(), 1);
    EXPECT_EQ(m_log.Errors(), 2);
}

TEST_F(NDSTextManagerTest, AFullTableRefusesFurtherTextsAndStillAnswers)
{
    // Three-character keys whose characters sum to 300 all share one
    // bucket: the worst case for probing and lookups.
    std::vector<std::string> keys;
    // Builds printable keys only. The third character follows from the first two and is kept if it
    // is printable as well; the first key is "0~~", 48 + 126 + 126 = 300. This gives 3160 keys,
    // far more than the 512 needed. The loops end at 127, which a signed char can still hold.
    for (char a = '!'; a <= '~'; ++a)
    {
        for (char b = '!'; b <= '~'; ++b)
        {
            const int c = 300 - a - b;
            if (c >= '!' && c <= '~')
                keys.push_back({a, b, static_cast<char>(c)});
        }
    }
    ASSERT_GT(keys.size(), static_cast<size_t>(NDSTextManager::kSlotCount));
    // With one starting point for all keys, the table fills up only if the search goes on from
    // slot 300 to every other slot, those below 300 included.
    for (int i = 0; i < NDSTextManager::kSlotCount; ++i)
    {
        EXPECT_EQ(NDSTextManager::Bucket(keys[static_cast<size_t>(i)].c_str()), 300);
        ASSERT_TRUE(Texts()->AddText(keys[static_cast<size_t>(i)].c_str(), std::to_string(i).c_str())) << i;
    }
    const std::string& sameBucket = keys[static_cast<size_t>(NDSTextManager::kSlotCount)];
    EXPECT_FALSE(Texts()->AddText(sameBucket.c_str(), "x"));
    EXPECT_FALSE(Texts()->AddText("OneTooMany", "x"));
    EXPECT_TRUE(m_log.Contains("the text table is full; \"OneTooMany\" is left out"));
    EXPECT_EQ(Texts()->GetEntryCount(), NDSTextManager::kSlotCount);
    EXPECT_EQ(Texts()->GetText(keys[0].c_str()), "0");
    EXPECT_EQ(Texts()->GetText(keys[511].c_str()), "511");
    // In a full table no free slot ends the search for an absent key, so it has to stop by itself
    // after one round.
    EXPECT_FALSE(Texts()->HasText(sameBucket.c_str()));
    EXPECT_EQ(Texts()->GetText("NotThere"), "<NotThere>");

    // A file that does not fit any more: what fits is kept, the rest logged.
    WriteText("More.csv", "#|\r\n#count:1\r\nMore|more\r\n");
    // The file itself is fine, but the result is false as soon as an entry finds no room.
    EXPECT_FALSE(Texts()->ReadLanguageFile("<PP>\\Texts\\More.csv"));
    EXPECT_TRUE(m_log.Contains("1 entries of <PP>\\Texts\\More.csv from key \"More\" on are left out"));
}

TEST_F(NDSTextManagerTest, ATextThatDoesNotFitItsArgumentsIsShownAsItStands)
{
    Texts()->AddText("Count", "%d treats");
    // To printf, "% s" is a conversion with a blank as its flag, so this text seems to ask for an
    // argument that the call does not give.
    Texts()->AddText("Stray", "100% sure");
    Texts()->AddText("Name", "Hello %s");
    Texts()->AddText("Long", "%s");

    EXPECT_EQ(Texts()->FormatText("Count", 12), "12 treats");
    // The kind of argument is checked against the conversion before formatting. A string for %d,
    // or no argument at all, returns the stored text unchanged.
    EXPECT_EQ(Texts()->FormatText("Count", "twelve"), "%d treats");
    EXPECT_EQ(Texts()->FormatText("Count"), "%d treats");
    EXPECT_EQ(Texts()->FormatText("Stray"), "100% sure");
    EXPECT_EQ(Texts()->FormatText("Name", std::string("Rex")), "Hello Rex");
    EXPECT_EQ(Texts()->FormatText("Name", 5), "Hello %s");
    EXPECT_EQ(Texts()->FormatText("Name", 5), "Hello %s");
    // A result that is too long is cut and not refused, and it adds no warning to the total below.
    EXPECT_EQ(Texts()->FormatText("Long", std::string(3000, 'x')), std::string(NDSTextManager::kMaxFormattedLength, 'x'));

    // Logged once per key, however often the screen asks.
    const std::string log = m_log.Text();
    EXPECT_NE(log.find("\"Count\" does not fit the 1 argument(s)"), std::string::npos);
    EXPECT_NE(log.find("\"Stray\" does not fit the 0 argument(s)"), std::string::npos);
    EXPECT_EQ(log.find("\"Name\""), log.rfind("\"Name\""));
    // One warning each for "Count", "Stray" and "Name". "Count" failed twice, and its line names
    // the 1 argument of the first failure.
    EXPECT_EQ(m_log.Warnings(), 3);
}

TEST_F(NDSTextManagerTest, TextsComeFromAnElementListToo)
{
    XmlNode list("Texts");
    // The attribute "id" becomes the key and "value" the text. Each child is moved into the list,
    // which owns it from then on.
    for (const auto& [id, value] : Entries{{"One", "1"}, {"Two", "2"}})
    {
        auto child = std::make_unique<XmlNode>("Text");
        child->AddAttribute("id", id);
        child->AddAttribute("value", value);
        list.AddChild(std::move(child));
    }
    Texts()->AddTexts(list);
    EXPECT_EQ(Texts()->GetText("One"), "1");
    EXPECT_EQ(Texts()->GetText("Two"), "2");
}

TEST_F(NDSTextManagerTest, HandheldLayoutCallsOnlyLogThatTheyAreNotSupported)
{
    NDSTextManager* texts = Texts();
    const struct
    {
        const char* line;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*call)(NDSTextManager*);
    } cases[] = {
        {"-ERROR: NDSTextManager::HasFont() not supported\n", [](NDSTextManager* t) { EXPECT_FALSE(t->HasFont("x")); }},
        {"-ERROR: NDSTextManager::RemoveFile() not supported\n", [](NDSTextManager* t) { t->RemoveFile("x"); }},
        {"-ERROR: NDSTextManager::ParseText() not supported\n", [](NDSTextManager* t) { t->ParseText("x"); }},
        {"-ERROR: NDSTextManager::PushStyle() not supported\n", [](NDSTextManager* t) { t->PushStyle("x"); }},
        {"-ERROR: NDSTextManager::PopStyle() not supported\n", [](NDSTextManager* t) { t->PopStyle(); }},
        {"-ERROR: NDSTextManager::DoLayout() not supported\n", [](NDSTextManager* t) { t->DoLayout(); }},
        {"-ERROR: NDSTextManager::GetTextArea() not supported\n",
         [](NDSTextManager* t) {
             const NDSIntRect area = t->GetTextArea();
             EXPECT_EQ(area.w + area.h + area.x + area.y, 0);
         }},
    };
    for (const auto& c : cases)
    {
        c.call(texts);
        EXPECT_TRUE(m_log.Contains(c.line)) << c.line;
    }
}

TEST(NDSTextManagerParseTest, TheSampleLanguageFilesAreCompleteAndHoldTheSameKeys)
{
    std::vector<std::vector<std::string>> keysPerFile;
    for (const char* name : {"English.csv", "German.csv"})
    {
        const std::filesystem::path path = std::filesystem::path(PW_SOURCE_ROOT) / "data/pc/Texts" / name;
        // Binary mode keeps the carriage returns. Reading as text on Windows would remove them,
        // and the parser would find no count line.
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        // The extra parentheses keep this from being read as the declaration of a function.
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<NDSTextManager::Entry> entries;
        ASSERT_TRUE(NDSTextManager::ParseLanguageFile(data, name, entries)) << name;
        // Every entry line is read: the count line matches the file.
        const size_t lines = static_cast<size_t>(std::count(data.begin(), data.end(), '\n'));
        // Three lines of each file give no entry, the two header lines among them. A text added
        // without raising the count line would not be read and would fail here.
        EXPECT_EQ(entries.size(), lines - 3) << name;
        std::vector<std::string> keys;
        for (const auto& entry : entries)
        {
            EXPECT_FALSE(entry.text.empty()) << name << " " << entry.key;
            keys.push_back(entry.key);
        }
        keysPerFile.push_back(keys);
    }
    // The lists are compared in order, so the two files must hold their keys in the same sequence
    // too.
    EXPECT_EQ(keysPerFile[0], keysPerFile[1]);
}

TEST_F(NDSTextManagerTest, TheTextDisplayIsMadeReadyWithTheTableAndReleasedWithIt)
{
    NDSTextManager::DestroyInstance();
    TextDisplay::DestroyInstance();
    // The display gets a plain pointer to this local font, so the test destroys the display before
    // the font goes out of scope.
    Font font;
    TextDisplay* display = TextDisplay::Instance();
    display->AddFont("default", &font);
    // Alignment and scale are set away from their defaults so that the reset by the manager's
    // creation can be seen. The registered font survives that reset.
    display->SetDefaultHAlign(kTextAlignRight);
    display->SetDisplayScale(3.0f, 3.0f);

    NDSTextManager::Instance();
    EXPECT_EQ(display->GetDefaultHAlign(), kTextAlignLeft);
    EXPECT_EQ(display->GetDisplayScaleX(), 1.0f);
    EXPECT_EQ(display->FindFont("default"), &font);

    NDSTextManager::DestroyInstance();
    // The display object itself outlives the manager; only its fonts are released.
    EXPECT_EQ(display->FindFont("default"), nullptr);
    TextDisplay::DestroyInstance();
}
