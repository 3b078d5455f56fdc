/*
 * Checks the string helpers and the wildcard matcher, above all at the ends of a text and on empty
 * input. Case changes touch ASCII letters alone, counts outside the text are clipped without an
 * error, and Replace returns -1 when it finds nothing. The helpers that change a text do so in
 * place, while the substring helpers return a new one.
 */
#include "core/String.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringTest, CompareIsByteOrder)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // The result is exactly -1, 0 or 1, not the difference of two bytes.
    const Case cases[] = {
        {"Clump", "Fog", -1},
        {"Fog", "Clump", 1},
        {"Fog", "fog", -1},        // capitals sort first
        {"Fog", "Fog", 0},
        {"Fog", "FogLayer", -1},   // a prefix sorts first
        {"Fog", "Fo", 1},
        {"b", "a", 1},             // neighbours differ by one and still sort
        {"\x80", "z", 1},          // bytes compare unsigned, as strcmp does
        {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String::Compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(StringTest, PrefixAndCaseInsensitiveEquality)
{
    EXPECT_TRUE(String::StartsWith("<PP>\\Config.xml", "<PP>"));
    EXPECT_FALSE(String::StartsWith("<pp>\\Config.xml", "<PP>"));
    EXPECT_FALSE(String::StartsWith("<P", "<PP>"));
    EXPECT_TRUE(String::StartsWith("abc", ""));
    EXPECT_TRUE(String::StartsWith("<PP>", "<PP>"));

    EXPECT_TRUE(String::EqualsNoCase("screenWidth", "SCREENWIDTH"));
    EXPECT_FALSE(String::EqualsNoCase("screenWidth", "screenWidt"));
    // These two bytes differ by 0x20, as "A" and "a" do, so folding by that bit without a range
    // check would make them equal.
    EXPECT_FALSE(String::EqualsNoCase("\xC4", "\xE4"));   // only ASCII letters fold
}

TEST(StringTest, CaseChangeLeavesHighBytesAlone)
{
    std::string text = "Mixed Case 9 \xE4\xC4";
    String::MakeUpper(text);
    EXPECT_EQ(text, "MIXED CASE 9 \xE4\xC4");
    String::MakeLower(text);
    EXPECT_EQ(text, "mixed case 9 \xE4\xC4");

    // The first and last letters change, their neighbours do not.
    std::string edges = "@AZ[`az{";
    // In ASCII @ and [ stand next to A and Z, and the backquote and { next to a and z, so a range
    // that is one too wide shows here.
    String::MakeUpper(edges);
    EXPECT_EQ(edges, "@AZ[`AZ{");
    edges = "@AZ[`az{";
    String::MakeLower(edges);
    EXPECT_EQ(edges, "@az[`az{");
}

TEST(StringTest, SubstringsClipToTheText)
{
    // The text has 15 characters, so 14 is the last index and 15 gives an empty string. A count
    // that is too large is cut, but a start of -1 gives nothing; it does not slide to 0.
    const std::string text = "Kibblestore.dat";
    EXPECT_EQ(String::Left(text, 6), "Kibble");
    EXPECT_EQ(String::Right(text, 3), "dat");
    EXPECT_EQ(String::Mid(text, 6, 5), "store");
    EXPECT_EQ(String::Left(text, 100), text);
    EXPECT_EQ(String::Right(text, 100), text);
    EXPECT_EQ(String::Mid(text, 12, 100), "dat");
    EXPECT_EQ(String::Mid(text, 100, 2), "");
    EXPECT_EQ(String::Left(text, -1), "");
    EXPECT_EQ(String::Right(text, 0), "");
    // One character from either end, and from the first and last places.
    EXPECT_EQ(String::Left(text, 1), "K");
    EXPECT_EQ(String::Right(text, 1), "t");
    EXPECT_EQ(String::Mid(text, 0, 1), "K");
    EXPECT_EQ(String::Mid(text, 14, 1), "t");
    EXPECT_EQ(String::Mid(text, 15, 1), "");
    EXPECT_EQ(String::Mid(text, -1, 3), "");
}

TEST(StringTest, FirstQuotedTakesTheTextBetweenTheFirstTwoQuotes)
{
    const struct
    {
        const char* line;
        const char* quoted;
    } cases[] = {
        {"[Fog] \"fog\"", "fog"},
        {"class: \"class Fog\" \"other\"", "class Fog"},
        {"\"\"", ""},
        {"only \"one quote", ""},
        {"no quotes", ""},
    };
    // Empty quotes and a missing second quote both give an empty string, so a caller cannot tell
    // them apart.
    for (const auto& c : cases)
        EXPECT_EQ(String::FirstQuoted(c.line), c.quoted) << c.line;
}

TEST(StringTest, TrimKeepsCarriageReturns)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Spaces, tabs and newlines go from both ends until another character is met. A carriage
    // return is such a character, so the second row loses its newline but keeps the carriage
    // return before it.
    const Case cases[] = {
        {"  key = value \t\n", "key = value"},
        {"\t\n value\r\n", "value\r"},
        {"\rvalue", "\rvalue"},
        {" \t\n ", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        std::string text = c.in;
        String::Trim(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(StringTest, ReplaceIgnoresCaseAndReplacesOneOccurrence)
{
    std::string path = "<PP>\\Sound\\Sounds.xml";
    // The result is the index just past the inserted text: the match starts at 0 and the
    // replacement has 12 characters. For Bark.ogg below it is 4 + 4 = 8.
    EXPECT_EQ(String::Replace(path, "<pp>", "data/project"), 12);
    EXPECT_EQ(path, "data/project\\Sound\\Sounds.xml");
    EXPECT_EQ(String::Replace(path, "<pp>", "data/project"), -1);

    // Called until it returns -1 it replaces every occurrence.
    std::string several = "a.b.c";
    // This ends because the new text does not contain the searched one; replacing "." with ".."
    // this way would find a match each time.
    while (String::Replace(several, ".", "/") != -1)
    {
    }
    EXPECT_EQ(several, "a/b/c");

    std::string unchanged = "abc";
    EXPECT_EQ(String::Replace(unchanged, "", "x"), -1);
    EXPECT_EQ(String::Replace(unchanged, "abcd", "x"), -1);
    EXPECT_EQ(unchanged, "abc");

    // A match may fill the whole text or end it.
    std::string whole = "<PP>";
    EXPECT_EQ(String::Replace(whole, "<pp>", "data"), 4);
    EXPECT_EQ(whole, "data");
    std::string extension = "Bark.WAV";
    EXPECT_EQ(String::Replace(extension, ".wav", ".ogg"), 8);
    EXPECT_EQ(extension, "Bark.ogg");
}

TEST(StringTest, CharSumUsesSignedBytes)
{
    EXPECT_EQ(String::CharSum("AB"), 65 + 66);
    // 0xFF is -1 as a signed byte, and -1 + 1 = 0; unsigned bytes would give 256.
    EXPECT_EQ(String::CharSum("\xFF\x01"), 0);
    EXPECT_EQ(String::CharSum(""), 0);
}

TEST(StringTest, FormattingIsCutAtTheBufferSize)
{
    EXPECT_EQ(StringFromInt(-42), "-42");
    EXPECT_EQ(StringFromFloat(1.5f), "1.500000");
    EXPECT_EQ(StringFromFormat("%s=%d", "x", 3), "x=3");

    std::string out = "old";
    // 2.25 is stored exactly, so one decimal is a tie that rounds to the even digit, 2.2, and
    // zeros pad it to five characters. The old content is replaced.
    StringFormat(out, "%05.1f", 2.25);
    EXPECT_EQ(out, "002.2");

    const std::string longText(20000, 'a');
    EXPECT_EQ(StringFromFormat("%s", longText.c_str()).size(), static_cast<size_t>(kMaxFormattedLength));
    EXPECT_EQ(StringFromFormat("%s", longText.c_str()), std::string(kMaxFormattedLength, 'a'));
}

TEST(WildcardMatchTest, Patterns)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool match;
    };
    // A star stands for a run of characters, also an empty one, and ? for exactly one. The pattern
    // must cover the whole text, so .bmp inside dog.bmp.bak is not enough. In a*b*c the second
    // star can take YYb, so the extra b does no harm.
    const Case cases[] = {
        {"*.bmp", "dog.bmp", true},
        {"*.bmp", ".bmp", true},
        {"*.bmp", "dog.bmp.bak", false},
        {"*.bmp", "dog.BMP", false},
        {"?", "", false},
        {"?", "a", true},
        {"d?g", "dog", true},
        {"d?g", "dg", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "aXXbYYbc", true},
        {"a*b*c", "aXXbYYb", false},
        {"**x", "abx", true},
        {"*a*a", "aaaaa", true},
        {"dog*", "dog", true},     // a star at the end stands for nothing too
        {"dog**", "dog", true},
        {"dog*", "do", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;

    EXPECT_TRUE(WildcardMatchNoCase("*.bmp", "DOG.BMP"));
    EXPECT_FALSE(WildcardMatchNoCase("*.bmp", "DOG.BMPX"));
}
