#include "core/CheckedFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
enum class Mood
{
    Happy = 2,
};

std::string Format(const char* format, const std::vector<FormatArg>& args, size_t maxLength = 1023)
{
    std::string out = "untouched";
    if (!FormatChecked(out, format, args, maxLength))
        return "MISMATCH";
    return out;
}
}

TEST(CheckedFormatTest, ConversionsThatFitTheirArgumentsFormatAsPrintfDoes)
{
    const std::string name = "Rex";
    const struct
    {
        const char* format;
        std::vector<FormatArg> args;
        const char* expected;
    } cases[] = {
        {"Day %d", {12}, "Day 12"},
        {"%s has %i bones", {name, 3}, "Rex has 3 bones"},
        {"%s", {"literal"}, "literal"},
        {"%5.1f|%-4d|%04d", {2.25f, 7, 42}, "  2.2|7   |0042"},
        {"%x %X %o %u", {255, 255, 8, 7u}, "ff FF 10 7"},
        // Unsigned conversions read the bits of the argument's own width.
        {"%u %x", {-1, int8_t{-1}}, "4294967295 ffffffff"},
        {"%llu", {uint64_t{18446744073709551615ull}}, "18446744073709551615"},
        {"%ld %hd", {long{-5}, short{-6}}, "-5 -6"},
        {"%c%c", {'O', 'K'}, "OK"},
        {"%*d|%-*d|", {5, 42, 3, 1}, "   42|1  |"},
        {"%.*s", {2, "abc"}, "ab"},
        // Negative "*" values: left-justified width, no precision.
        {"%*d|%.*f", {-3, 5, -1, 0.5}, "5  |0.500000"},
        {"100%%", {}, "100%"},
        {"%d %d", {true, Mood::Happy}, "1 2"},
        {"%e", {1.5}, "1.500000e+00"},
        // Widths and precisions with a zero digit or more than one digit.
        {"%10d|%.10f", {42, 0.5}, "        42|0.5000000000"},
        {"%.*f", {0, 3.0}, "3"},
        // A conversion may rightly write nothing.
        {"[%.0s]", {"abc"}, "[]"},
        // Arguments left over are ignored, as printf ignores them.
        {"no conversions", {1, "two"}, "no conversions"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

TEST(CheckedFormatTest, ConversionsThatDoNotFitAreRefusedAndLeaveTheOutputAlone)
{
    int value = 0;
    const struct
    {
        const char* format;
        std::vector<FormatArg> args;
    } cases[] = {
        {"%s", {12}},              // a number where a string belongs
        {"%d", {"twelve"}},        // and the other way round
        {"%d", {1.5}},             // a float for an integer
        {"%f", {3}},               // an integer for a float
        {"%x", {"ff"}},            // a string for an unsigned conversion
        {"%d %d", {1}},            // too few arguments
        {"%d", {}},                // none at all
        {"%n", {&value}},          // writes through its argument: never
        {"%d%n", {1, &value}},
        {"%1$d", {1}},             // positional arguments
        {"%*d", {"x", 1}},         // a width that is no integer
        {"%*d", {100000, 1}},      // a width no text needs
        {"%*d", {1000, 1}},
        {"%-*d", {-1000, 1}},
        {"%*s", {"x"}},            // a string where the width belongs
        {"%1000d", {1}},
        {"%y", {1}},               // no conversion
        {"cut off %", {}},         // a "%" at the very end
        {"%l", {1}},
        {"%ls", {"wide"}},         // wide strings are not carried
        {"%lc", {'a'}},
        {"%p", {7}},
    };
    for (const auto& c : cases)
    {
        std::string out = "untouched";
        EXPECT_FALSE(FormatChecked(out, c.format, c.args, 1023)) << c.format;
        EXPECT_EQ(out, "untouched") << c.format;
    }
    EXPECT_EQ(value, 0);
    std::string out;
    EXPECT_FALSE(FormatChecked(out, nullptr, {}, 1023));
}

TEST(CheckedFormatTest, PointersNeedAPointerAndStringsMayBeLong)
{
    int value = 0;
    EXPECT_NE(Format("%p", {&value}), "MISMATCH");
    const char* none = nullptr;
    EXPECT_EQ(Format("[%s]", {none}), "[(null)]");

    // A string is not limited by any piece buffer, only by the cut.
    const std::string longText(5000, 'a');
    EXPECT_EQ(Format("%s!", {longText}, 10000), longText + "!");
    EXPECT_EQ(Format("<%s>", {longText}, 1023), "<" + std::string(1022, 'a'));
    EXPECT_EQ(Format("%-3000d|", {1}, 1023), "MISMATCH");
    EXPECT_EQ(Format("%999d|", {1}, 10).size(), 10u);
    EXPECT_EQ(Format("%*d|", {999, 1}, 2000), std::string(998, ' ') + "1|");
    EXPECT_EQ(Format("%*d|", {-999, 1}, 2000), "1" + std::string(998, ' ') + "|");
}
