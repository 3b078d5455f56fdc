/*
 * Checks how Tokenizer splits text and how its cursor moves over the resulting tokens. Reads take
 * one token each and advance the cursor, so the order of the expectations within a test matters.
 * Remaining tells how many tokens lie ahead of the cursor.
 */
#include "core/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> AllTokens(const std::string& text, const std::string& delimiters)
{
    Tokenizer tokenizer(text, delimiters);
    std::vector<std::string> tokens;
    // Remaining has to end the loop, since NextString past the end just returns "".
    while (tokenizer.Remaining() > 0)
        tokens.push_back(tokenizer.NextString());
    return tokens;
}
}

TEST(TokenizerTest, SplitsAtRunsOfDelimiters)
{
    struct Case
    {
        const char* text;
        const char* delimiters;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"  screenWidth\t 800  ", " \t", {"screenWidth", "800"}},
        {"red,,green", ",", {"red", "green"}},
        {",a,", ",", {"a"}},
        {"a;b c;;d", "; ", {"a", "b", "c", "d"}},
        {"line one\r\n", " \t", {"line", "one\r\n"}},   // newlines are ordinary characters
        {"line one\r\n", " \t\r\n", {"line", "one"}},
        {"", " \t", {}},
        {" \t ", " \t", {}},
        {"whole text", "", {"whole text"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllTokens(c.text, c.delimiters), c.tokens) << '"' << c.text << '"';
}

TEST(TokenizerTest, TypedReads)
{
    // Seven tokens for the seven reads below: "abc" yields 0 but is still consumed, so the next
    // read gets "7x".
    Tokenizer tokenizer("12 -3.5 abc 7x 0 1 2147483648", " \t");
    EXPECT_EQ(tokenizer.Count(), 7);
    EXPECT_EQ(tokenizer.NextInt(), 12);
    EXPECT_FLOAT_EQ(tokenizer.NextFloat(), -3.5f);
    EXPECT_EQ(tokenizer.NextInt(), 0);            // not a number
    EXPECT_EQ(tokenizer.NextInt(), 7);            // leading digits scan
    EXPECT_FALSE(tokenizer.NextBool());
    EXPECT_TRUE(tokenizer.NextBool());
    EXPECT_EQ(tokenizer.NextInt(), 2147483647);   // out of range saturates
    EXPECT_EQ(tokenizer.Remaining(), 0);

    // Past the end every read gives the neutral value.
    EXPECT_EQ(tokenizer.NextString(), "");
    EXPECT_EQ(tokenizer.NextInt(), 0);
    EXPECT_EQ(tokenizer.NextFloat(), 0.0f);
    EXPECT_FALSE(tokenizer.NextBool());
    EXPECT_EQ(tokenizer.Remaining(), 0);
}

TEST(TokenizerTest, SkipMovesTheCursorWithinTheTokens)
{
    Tokenizer tokenizer("a b c d", " ");
    tokenizer.Skip(2);
    EXPECT_EQ(tokenizer.Remaining(), 2);
    EXPECT_EQ(tokenizer.NextString(), "c");
    // The cursor stands at 3 of 4, and a skip of 10 stops at the end, 4.
    tokenizer.Skip(10);
    EXPECT_EQ(tokenizer.Remaining(), 0);
    // One step back from the end puts the cursor on "d" again.
    tokenizer.Skip(-1);
    EXPECT_EQ(tokenizer.NextString(), "d");
    // Reading "d" left the cursor at 4; going back 10 stops at the first token.
    tokenizer.Skip(-10);
    EXPECT_EQ(tokenizer.Remaining(), 4);
    EXPECT_EQ(tokenizer.NextString(), "a");
}
