#include "core/FileSystem.h"
#include "core/XmlParser.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ProcessExit.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Fixture(const char* name)
{
    return std::string(PW_TEST_SOURCE_DIR) + "/fixtures/xml/" + name;
}

std::unique_ptr<XmlNode> ParseString(XmlParser& parser, const std::string& text)
{
    return parser.ParseText(text.data(), static_cast<int>(text.size()));
}

struct ExitCalled
{
    int code;
};

// A mismatched closing tag ends the program; here the exit becomes an
// exception so the test sees the message box and the code.
class XmlFatalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::ClearRecordedMessageBoxes();
        platform::SetMessageBoxSink(nullptr);
        platform::SetExitHook([](int code) { throw ExitCalled{code}; });
    }
    void TearDown() override { platform::SetExitHook(nullptr); }

    // The text of the one fatal box, or "" when parsing ended normally.
    std::string FatalMessage(const std::string& path)
    {
        XmlParser parser;
        try
        {
            std::unique_ptr<XmlNode> root = parser.Open(path.c_str());
        }
        catch (const ExitCalled& exit)
        {
            EXPECT_EQ(exit.code, 1);
            EXPECT_EQ(platform::RecordedMessageBoxes().size(), 1u);
            return platform::RecordedMessageBoxes().empty() ? "?" : platform::RecordedMessageBoxes().back().text;
        }
        return "";
    }

    LogCapture log;
};
}

TEST(XmlParserTest, ReadsTheSubsetFromAFile)
{
    XmlParser parser;
    std::unique_ptr<XmlNode> shop = parser.Open(Fixture("subset.xml").c_str());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->GetTag(), "Shop");

    // Attributes in document order, quoted, unquoted and single-quoted, with
    // brackets standing for angle brackets.
    ASSERT_EQ(shop->GetAttributeCount(), 3);
    EXPECT_EQ(shop->GetAttributeAt(0).name, "name");
    EXPECT_EQ(shop->GetAttributeAt(1).name, "columns");
    EXPECT_EQ(shop->GetAttribute("columns"), "4");
    EXPECT_EQ(shop->GetAttribute("title"), "Daily <special>");

    // Comments leave no trace; children in document order.
    ASSERT_EQ(shop->GetChildCount(), 4);
    EXPECT_EQ(shop->GetChild(0)->GetAttribute("name"), "Bone");
    EXPECT_EQ(shop->GetChild(1)->GetAttribute("name"), "Ball");
    EXPECT_EQ(shop->GetChild(1)->GetAttribute("price"), "20") << "the first of two equal names answers";
    EXPECT_EQ(shop->GetChild(1)->GetAttributeCount(), 3);
    EXPECT_EQ(shop->FindChildByName("Item", "Ball"), shop->GetChild(1));
    EXPECT_EQ(shop->FindChildByName("Item", "Hidden"), nullptr);
    EXPECT_EQ(shop->FindChild("Label")->GetText(), "Fresh today");
    EXPECT_EQ(shop->FindChild("Label")->GetAttribute("font"), "hud");
    EXPECT_FALSE(shop->HasChild("label")) << "tags compare with letter case";

    // "/>" and an open-close pair with nothing between give the same node.
    for (const XmlNode* empty : {shop->GetChild(0), shop->FindChild("Empty")})
    {
        EXPECT_EQ(empty->GetChildCount(), 0);
        EXPECT_EQ(empty->GetText(), "");
    }
}

TEST(XmlParserTest, AttributeGettersWithDefaults)
{
    XmlParser parser;
    auto node = ParseString(parser, "<Sound id=3 file=\"bark.ogg\"/>");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->HasAttribute("id"));
    EXPECT_FALSE(node->HasAttribute("ID"));
    EXPECT_EQ(node->GetAttribute("missing"), "");
    EXPECT_EQ(node->GetAttribute("missing", "7"), "7");
    EXPECT_EQ(node->GetAttribute("file", "none"), "bark.ogg");
    ASSERT_NE(node->FindAttribute("id"), nullptr);
    EXPECT_EQ(node->FindAttribute("id")->value, "3");
}

TEST(XmlParserTest, TextKeepsWhitespaceButDropsEqualsAndQuotes)
{
    XmlParser parser;
    auto node = ParseString(parser, "<a>x = \"y\"<b/> z</a>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetText(), "x  y z");
}

TEST(XmlParserTest, EmptyOrElementFreeInputHasNoRoot)
{
    XmlParser parser;
    EXPECT_EQ(ParseString(parser, ""), nullptr);
    EXPECT_EQ(ParseString(parser, "just text and = signs"), nullptr);
    EXPECT_EQ(ParseString(parser, "<!-- only a comment -->"), nullptr);
    EXPECT_EQ(parser.Open(Fixture("does_not_exist.xml").c_str()), nullptr);
}

TEST(XmlParserTest, AFileThatExistsButHoldsNoElementIsNamedInAnError)
{
    TempFolder folder;
    const struct
    {
        const char* name;
        std::string content;
        const char* says;
    } cases[] = {
        {"empty.xml", "", "holds no XML element"},
        {"binary.xml", std::string("\x00\x01\x02\xff\xfe", 5), "holds no XML element"},
        {"prose.xml", "no markup at all", "holds no XML element"},
        // UTF-16 text parses into elements with NUL bytes in their names.
        {"utf16.xml", std::string("\xff\xfe<\x00S\x00>\x00<\x00/\x00S\x00>\x00", 16), "is not 8-bit text"},
        {"nul.xml", std::string("<Sounds><S file=\"a\x00.ogg\"/></Sounds>", 35), "is not 8-bit text"},
    };
    for (const auto& c : cases)
    {
        folder.Write(c.name, c.content);
        LogCapture log;
        XmlParser parser;
        EXPECT_EQ(parser.Open(folder.Disk(c.name).c_str()), nullptr) << c.name;
        EXPECT_EQ(log.Errors(), 1) << c.name;
        EXPECT_TRUE(log.Contains("XmlParser::Open: " + folder.Disk(c.name) + " " + c.says)) << log.Text();
    }
    // A missing file is the caller's to report; text parsed from memory names no file.
    LogCapture log;
    XmlParser parser;
    EXPECT_EQ(parser.Open(folder.Disk("missing.xml").c_str()), nullptr);
    EXPECT_EQ(ParseString(parser, ""), nullptr);
    EXPECT_EQ(log.Errors(), 0);
}

TEST(XmlParserTest, LastTopLevelElementIsTheRoot)
{
    XmlParser parser;
    auto root = ParseString(parser, "<first/><second><c/></second>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetTag(), "second");
    EXPECT_EQ(root->GetChildCount(), 1);
}

TEST(XmlParserTest, UnfinishedFilesKeepWhatWasBuilt)
{
    XmlParser parser;
    auto shop = parser.Open(Fixture("unclosed.xml").c_str());
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->GetChildCount(), 1);
    const XmlNode* item = shop->GetChild(0);
    EXPECT_EQ(item->GetAttribute("price"), "12");
    ASSERT_EQ(item->GetChildCount(), 1);
    EXPECT_EQ(item->GetChild(0)->GetText(), "unfinished");

    // Ends inside a quoted value: the element exists, the value is what was read.
    auto cut = parser.Open(Fixture("unclosed_string.xml").c_str());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetAttribute("name"), "Treats\n");

    // Ends inside a tag and inside a comment.
    auto inTag = ParseString(parser, "<a><b x=");
    ASSERT_NE(inTag, nullptr);
    ASSERT_EQ(inTag->GetChildCount(), 1);
    EXPECT_EQ(inTag->GetChild(0)->GetTag(), "b");
    auto inComment = ParseString(parser, "<a>text<!-- never closed");
    ASSERT_NE(inComment, nullptr);
    EXPECT_EQ(inComment->GetText(), "text");
}

TEST(XmlParserTest, TagWithoutValueEndsTheTagInsteadOfEatingTheContent)
{
    XmlParser parser;
    auto root = ParseString(parser, "<a flag><b/></a>");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->HasAttribute("flag"));
    EXPECT_EQ(root->GetChildCount(), 1);
    auto second = ParseString(parser, "<a x=><b/></a>");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetAttribute("x", "unset"), "");
    EXPECT_EQ(second->GetChildCount(), 1);
}

TEST(XmlParserTest, LongTokensAreCutButConsumed)
{
    XmlParser parser;
    const std::string longWord(5000, 'w');
    const std::string longValue(3000, 'v');
    const std::string text = "<a name=\"" + longValue + "\">" + longWord + "<b/></a>";
    auto root = ParseString(parser, text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetAttribute("name"), std::string(XmlParser::kMaxTokenLength, 'v'));
    EXPECT_EQ(root->GetText(), std::string(XmlParser::kMaxTokenLength, 'w'));
    ASSERT_EQ(root->GetChildCount(), 1) << "the rest of the long token must not become content";
    EXPECT_EQ(root->GetChild(0)->GetTag(), "b");

    const std::string longTag(2000, 't');
    auto tagged = ParseString(parser, "<" + longTag + "/>");
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged->GetTag().size(), static_cast<size_t>(XmlParser::kMaxTokenLength));
}

TEST(XmlParserTest, DeepNestingStopsWithAnError)
{
    LogCapture log;
    XmlParser parser;
    const int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    auto root = ParseString(parser, text);
    ASSERT_NE(root, nullptr);
    int levels = 1;
    for (const XmlNode* node = root.get(); node->GetChildCount() > 0; node = node->GetChild(0))
        ++levels;
    EXPECT_LE(levels, XmlParser::kMaxDepth + 1);
    EXPECT_EQ(log.Errors(), 1);
    EXPECT_TRUE(log.Contains("nested deeper than 256\nin XML text, line 1\n"));

    // Nesting within the limit is fine and logs nothing.
    std::string fine;
    for (int i = 0; i < 200; ++i)
        fine += "<n>";
    for (int i = 0; i < 200; ++i)
        fine += "</n>";
    ASSERT_NE(ParseString(parser, fine), nullptr);
    EXPECT_EQ(log.Errors(), 1);
}

TEST(XmlParserTest, ParserCanBeReused)
{
    XmlParser parser;
    auto first = parser.Open(Fixture("subset.xml").c_str());
    auto second = parser.Open(Fixture("subset.xml").c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetChildCount(), second->GetChildCount());
}

TEST_F(XmlFatalTest, MismatchedClosingTagIsFatal)
{
    // The message names the file and the line of the stray closing tag.
    EXPECT_EQ(FatalMessage(Fixture("mismatch.xml")),
              "XmlParser::ParseNode: Error in file, opening/closing tags don't match (Item, Shop)\nin " +
                  Fixture("mismatch.xml") + ", line 3\n");
    EXPECT_TRUE(log.Contains("***ERROR: XmlParser::ParseNode: Error in file, opening/closing tags don't match"));
}

TEST_F(XmlFatalTest, ClosingTagAtTheTopLevelIsAMismatch)
{
    EXPECT_EQ(FatalMessage(Fixture("toplevel_close.xml")),
              "XmlParser::ParseNode: Error in file, opening/closing tags don't match (, Shop)\nin " +
                  Fixture("toplevel_close.xml") + ", line 3\n");
}

TEST_F(XmlFatalTest, WellFormedFilesAreNotFatal)
{
    EXPECT_EQ(FatalMessage(Fixture("subset.xml")), "");
    EXPECT_EQ(FatalMessage(Fixture("unclosed.xml")), "");
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}
