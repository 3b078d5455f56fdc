#include "core/FileSystem.h"
#include "core/XmlParser.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ProcessExit.h"

#include "LogCapture.h"
#include "OpenFiles.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace
{
std::string Fixture(const char* name)
{
    return std::string(PW_TEST_SOURCE_DIR) + "/fixtures/xml/" + name;
}

// Pieces appended in turn (GCC 12 at -O3 misreads "literal" + string).
std::string Join(std::initializer_list<std::string_view> pieces)
{
    std::string joined;
    for (const std::string_view piece : pieces)
        joined += piece;
    return joined;
}

std::unique_ptr<XmlNode> ParseString(XmlParser& parser, const std::string& text)
{
    return parser.ParseText(text.data(), static_cast<int>(text.size()));
}

// The whole tree in one line: tags, attributes, text and children in order.
std::string Describe(const XmlNode* node)
{
    if (node == nullptr)
        return "null";
    std::string out = "<" + std::string(node->GetTag());
    for (int i = 0; i < node->GetAttributeCount(); ++i)
        out += " " + std::string(node->GetAttributeAt(i).name) + "=" + std::string(node->GetAttributeAt(i).value);
    out += ">[" + std::string(node->GetText()) + "]";
    for (int i = 0; i < node->GetChildCount(); ++i)
        out += Describe(node->GetChild(i));
    return out + "</>";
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
    // No text at all, or a negative size, reads as nothing.
    EXPECT_EQ(parser.ParseText(nullptr, 16), nullptr);
    EXPECT_EQ(parser.ParseText("<a/>", -1), nullptr);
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

TEST(XmlParserTest, CommentsAreSkippedWhole)
{
    XmlParser parser;
    const struct
    {
        const char* text;
        const char* rootText;
        const char* child;
    } cases[] = {
        {"<a>x<!-- <b/> - -- --->y<c/></a>", "xy", "c"},
        // The opening's own dashes never close it.
        {"<a><!-->still inside--><b/></a>", "", "b"},
        {"<a><!--->still inside--><b/></a>", "", "b"},
        {"<a><!----><b/></a>", "", "b"},
    };
    for (const auto& c : cases)
    {
        auto root = ParseString(parser, c.text);
        ASSERT_NE(root, nullptr) << c.text;
        EXPECT_EQ(root->GetText(), c.rootText) << c.text;
        ASSERT_EQ(root->GetChildCount(), 1) << c.text;
        EXPECT_EQ(root->GetChild(0)->GetTag(), c.child) << c.text;
    }
}

TEST(XmlParserTest, LessCommonSpellingsGiveTheSameTree)
{
    // Blanks inside tags, other quotes and comments take the general way
    // through the reader; the tree must not depend on it.
    const struct
    {
        const char* unusual;
        const char* plain;
    } cases[] = {
        {"<a><b></b ></a>", "<a><b></b></a>"},
        {"<a><b\n/></a>", "<a><b/></a>"},
        {"<a><b x=\"1\"></b\t></a>t", "<a><b x=\"1\"></b></a>t"},
        {"<a x = \"[1]\" y='2'/>", "<a x=\"[1]\" y=\"2\"/>"},
        {"<a>t<b/>u</a >", "<a>t<b/>u</a>"},
        {"<!-- c --><a><!-- d --><b/></a>", "<a><b/></a>"},
        // Unquoted values, names without values, blanks before ">" and
        // around "=".
        {"<a  x=1\n\t y=2  />", "<a x=\"1\" y=\"2\"/>"},
        {"<a><b x=1/><c flag/>t</a>", "<a><b x=\"1\"/><c flag=\"\"/>t</a>"},
        {"<a x=\"1\" >t<b >u</b></a>", "<a x=\"1\">t<b>u</b></a>"},
        {"<a f><b/></a>", "<a f=\"\"><b/></a>"},
        {"<a x = 1 y= 2/>", "<a x=\"1\" y=\"2\"/>"},
    };
    for (const auto& c : cases)
    {
        XmlParser unusualParser;
        XmlParser plainParser;
        const auto unusual = ParseString(unusualParser, c.unusual);
        const auto plain = ParseString(plainParser, c.plain);
        ASSERT_NE(plain, nullptr) << c.plain;
        EXPECT_EQ(Describe(unusual.get()), Describe(plain.get())) << c.unusual;
    }
}

// A slash is markup only in "/>" and "</": paths in text keep theirs, even
// right before or after a tag.
TEST(XmlParserTest, SlashesInTextAreText)
{
    const struct
    {
        const char* text;
        const char* tree;
    } cases[] = {
        {"<a>and/or</a>", "<a>[and/or]</>"},
        {"<Dir>data/<Sub>x</Sub>/</Dir>", "<Dir>[data//]<Sub>[x]</></>"},
        {"<Dir>/<Sub/>/</Dir>", "<Dir>[//]<Sub>[]</></>"},
        {"<a p=x/y>/</a>", "<a p=x/y>[/]</>"},
    };
    for (const auto& c : cases)
    {
        XmlParser parser;
        EXPECT_EQ(Describe(ParseString(parser, c.text).get()), c.tree) << c.text;
    }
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
    auto atCommentStart = ParseString(parser, "<a>text<!--");
    ASSERT_NE(atCommentStart, nullptr);
    EXPECT_EQ(atCommentStart->GetChildCount(), 0);
    EXPECT_EQ(atCommentStart->GetText(), "text");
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

    // Characters joined in front of a long quoted run count towards the cut.
    auto joined = ParseString(parser, "<a>ab\"" + longValue + "\"</a>");
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->GetText(), "ab" + std::string(XmlParser::kMaxTokenLength - 2, 'v'));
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

    // Text read after a file is not blamed on that file.
    ASSERT_NE(parser.Open(Fixture("subset.xml").c_str()), nullptr);
    ASSERT_NE(ParseString(parser, text), nullptr);
    EXPECT_EQ(log.Errors(), 2);
    EXPECT_FALSE(log.Contains(Fixture("subset.xml"))) << log.Text();
}

TEST(XmlParserTest, NestingExactlyAtTheLimitIsKept)
{
    const struct
    {
        int levels;
        int keptLevels;
        int errors;
    } cases[] = {
        {XmlParser::kMaxDepth, XmlParser::kMaxDepth, 0},
        // The element one level too deep exists but holds nothing.
        {XmlParser::kMaxDepth + 1, XmlParser::kMaxDepth + 1, 1},
        {XmlParser::kMaxDepth + 2, XmlParser::kMaxDepth + 1, 1},
    };
    for (const auto& c : cases)
    {
        std::string text;
        for (int i = 0; i < c.levels; ++i)
            text += "<n>x";
        for (int i = 0; i < c.levels; ++i)
            text += "</n>";
        LogCapture log;
        XmlParser parser;
        auto root = ParseString(parser, text);
        ASSERT_NE(root, nullptr) << c.levels;
        int levels = 1;
        const XmlNode* deepest = root.get();
        for (; deepest->GetChildCount() > 0; deepest = deepest->GetChild(0))
            ++levels;
        EXPECT_EQ(levels, c.keptLevels) << c.levels;
        EXPECT_EQ(deepest->GetText(), c.errors == 0 ? "x" : "") << c.levels;
        EXPECT_EQ(log.Errors(), c.errors) << c.levels;
    }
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

// A file the parser opened itself is closed again, by the next read or when
// the parser goes; a file handed in stays the caller's to close.
TEST(XmlParserTest, OpenedFilesAreClosedAndLentFilesAreLeftOpen)
{
    const long openBefore = OpenFileCount();
    {
        XmlParser parser;
        ASSERT_NE(parser.Open(Fixture("subset.xml").c_str()), nullptr);
        ASSERT_NE(parser.Open(Fixture("unclosed.xml").c_str()), nullptr);
        ASSERT_NE(ParseString(parser, "<a/>"), nullptr);
        ASSERT_NE(parser.Open(Fixture("subset.xml").c_str()), nullptr);
    }
    EXPECT_EQ(OpenFileCount(), openBefore) << "every file the parser opened is closed";

    File* lent = FileSystem::Instance()->OpenRead(Fixture("subset.xml"), false);
    ASSERT_NE(lent, nullptr);
    {
        XmlParser parser;
        std::unique_ptr<XmlNode> root = parser.Parse(lent, false);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetTag(), "Shop");
    }
    EXPECT_EQ(OpenFileCount(), openBefore + 1) << "the lent file is still open";
    EXPECT_TRUE(FileSystem::Instance()->Close(lent));
    EXPECT_EQ(OpenFileCount(), openBefore);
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

// The tree keeps the file's text and its own tables: it must stay whole after
// the parser is gone, across many elements and attribute lists of every
// length (one longer than any block of storage).
TEST(XmlParserTest, TreeOutlivesTheParserAcrossManyElements)
{
    const int items = 3000;
    const int wideAttributes = 10000;
    std::string text = "<List>\n";
    for (int i = 0; i < items; ++i)
    {
        text += "  <Item";
        for (int a = 0; a < i % 9; ++a)
            text += Join({" a", std::to_string(a), "=\"", std::to_string(i * 10 + a), "\""});
        text += i % 2 == 0 ? "/>\n" : Join({">text ", std::to_string(i), "<Sub k='[", std::to_string(i), "]'/></Item>\n"});
    }
    text += "  <Wide";
    for (int a = 0; a < wideAttributes; ++a)
        text += Join({" w", std::to_string(a), "='", std::to_string(a), "'"});
    text += "/>\n</List>";

    std::unique_ptr<XmlNode> root;
    {
        XmlParser parser;
        root = ParseString(parser, text);
    }
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), items + 1);
    for (int i = 0; i < items; ++i)
    {
        const XmlNode* item = root->GetChild(i);
        ASSERT_EQ(item->GetTag(), "Item");
        ASSERT_EQ(item->GetAttributeCount(), i % 9) << "item " << i;
        for (int a = 0; a < i % 9; ++a)
        {
            const std::string name = Join({"a", std::to_string(a)});
            EXPECT_EQ(item->GetAttributeAt(a).name, name);
            EXPECT_EQ(item->GetAttribute(name.c_str()), std::to_string(i * 10 + a));
        }
        if (i % 2 == 0)
        {
            EXPECT_EQ(item->GetChildCount(), 0);
            EXPECT_EQ(item->GetText(), "");
        }
        else
        {
            ASSERT_EQ(item->GetChildCount(), 1);
            EXPECT_EQ(item->GetText(), Join({"text ", std::to_string(i)}));
            EXPECT_EQ(item->GetChild(0)->GetAttribute("k", "?"), Join({"<", std::to_string(i), ">"}));
        }
    }
    const XmlNode* wide = root->FindChild("Wide");
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->GetAttributeCount(), wideAttributes);
    EXPECT_EQ(wide->GetAttributeAt(0).value, "0");
    EXPECT_EQ(wide->GetAttribute("w9999"), "9999");
    std::string blanks;
    for (int i = 0; i <= items; ++i)
        blanks += "\n  ";
    EXPECT_EQ(root->GetText(), blanks + "\n");
}

// Trees can be built or extended by hand: what is added keeps the order and
// lives as long as the node, also on a parsed tree whose lists sit among
// others in the document's storage.
TEST(XmlParserTest, ParsedAndHandBuiltNodesGrow)
{
    XmlParser parser;
    std::unique_ptr<XmlNode> root = ParseString(parser, "<a x='1'>t<b k='v'/><c/></a>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetAttribute("x"), "1");
    root->AddAttribute("y", "2");
    XmlNode* b = root->GetChild(0);
    b->AddAttribute("k2", "v2");
    b->SetTag("B");
    root->AppendText("u");
    auto d = std::make_unique<XmlNode>("d");
    d->AddAttribute("name", "dee");
    d->AddChild(std::make_unique<XmlNode>("e"));
    XmlNode* added = root->AddChild(std::move(d));

    ASSERT_EQ(root->GetAttributeCount(), 2);
    EXPECT_EQ(root->GetAttributeAt(1).name, "y");
    EXPECT_EQ(root->GetAttribute("y"), "2");
    EXPECT_EQ(root->GetText(), "tu");
    ASSERT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetChild(0)->GetTag(), "B");
    EXPECT_EQ(root->FindChild("B"), b);
    EXPECT_EQ(b->GetAttribute("k"), "v");
    EXPECT_EQ(b->GetAttribute("k2"), "v2");
    EXPECT_EQ(root->GetChild(1)->GetTag(), "c");
    EXPECT_EQ(root->GetChild(2), added);
    EXPECT_EQ(root->FindChildByName("d", "dee"), added);
    ASSERT_EQ(added->GetChildCount(), 1);
    EXPECT_EQ(added->GetChild(0)->GetTag(), "e");
}

// Each node's attributes and children sit next to other nodes' lists in the
// document's storage: a lookup must see only its own.
TEST(XmlParserTest, LookupsSeeOnlyTheNodesOwnAttributesAndChildren)
{
    XmlParser parser;
    std::unique_ptr<XmlNode> root =
        ParseString(parser, "<r><a x='1' name='first'/><b y='2' name='second'><c/></b><a name='third'/></r>");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 3);
    const XmlNode* a = root->GetChild(0);
    const XmlNode* b = root->GetChild(1);
    EXPECT_FALSE(a->HasAttribute("y"));
    EXPECT_EQ(a->FindAttribute("y"), nullptr);
    EXPECT_EQ(a->GetAttribute("y", "none"), "none");
    EXPECT_EQ(b->FindChild("a"), nullptr);
    EXPECT_EQ(b->FindChildByName("a", "first"), nullptr);

    // The first match in document order, the first child included.
    EXPECT_EQ(root->FindChildByName("a", "first"), a);
    EXPECT_EQ(root->FindChildByName("a", "third"), root->GetChild(2));
    EXPECT_EQ(root->FindChildByName("a", "second"), nullptr);
    EXPECT_EQ(root->FindChild("a"), a);
}

// Reading a node keeps copies of its tag, text and attributes; an edit made
// after a read must show in the next read.
TEST(XmlParserTest, EditsShowInReadsMadeBeforeThem)
{
    XmlParser parser;
    std::unique_ptr<XmlNode> root = ParseString(parser, "<a x='1'>t<b/></a>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetTag(), "a");
    EXPECT_EQ(root->GetText(), "t");
    EXPECT_EQ(root->GetAttributeAt(0).value, "1");

    root->SetTag("A");
    root->AppendText("u");
    root->AddAttribute("y", "2");
    EXPECT_EQ(root->GetTag(), "A");
    EXPECT_EQ(root->GetText(), "tu");
    ASSERT_EQ(root->GetAttributeCount(), 2);
    EXPECT_EQ(root->GetAttributeAt(1).name, "y");
    EXPECT_EQ(root->GetAttribute("y"), "2");

    root->SetAttributeValue(0, "3");
    EXPECT_EQ(root->GetAttributeAt(0).value, "3");
    EXPECT_EQ(root->FindAttribute("x")->value, "3");
    root->AppendText("");
    EXPECT_EQ(root->GetText(), "tu");
}

// A parsed attribute's value can be replaced in place: its neighbours, the
// same value elsewhere in the text and the attribute's order stay.
TEST(XmlParserTest, AttributeValuesAreReplacedInPlace)
{
    XmlParser parser;
    std::unique_ptr<XmlNode> root = ParseString(parser, "<a><b p='X' q='X'/><c p='X'/></a>");
    ASSERT_NE(root, nullptr);
    XmlNode* b = root->GetChild(0);
    EXPECT_EQ(b->GetAttribute("q"), "X");
    b->SetAttributeValue(1, "a longer value than before");
    b->SetAttributeValue(2, "ignored");
    b->SetAttributeValue(-1, "ignored");
    ASSERT_EQ(b->GetAttributeCount(), 2);
    EXPECT_EQ(b->GetAttributeAt(0).value, "X");
    EXPECT_EQ(b->GetAttributeAt(1).name, "q");
    EXPECT_EQ(b->GetAttribute("q"), "a longer value than before");
    EXPECT_EQ(b->GetAttribute("q", "default"), "a longer value than before");
    EXPECT_EQ(root->GetChild(1)->GetAttribute("p"), "X");
}
