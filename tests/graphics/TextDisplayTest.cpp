/*
 * Checks how marked-up strings become tokens, laid-out runs, measured boxes and textured quads.
 * The fixture builds block fonts with known glyph sizes, so each expected place can be worked out
 * by hand, and registers them with a fresh TextDisplay singleton. Tests then either lay text out
 * and read the returned runs, or print it and read the vertices the recording backend kept.
 * Default alignments, the current style, the scales and the batch mode live in the singleton and
 * carry over between calls within one test, so the order of calls inside a test matters. Fonts
 * have to be registered before Init, and the singleton has to go before the fonts and the backend.
 */
#include "graphics/TextDisplay.h"

#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRecordingBackend.h"

#include "FontTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Block fonts: every character advances 6 (5 wide plus 1 spacing), the space
// advances 4 (half the mean advance plus spacing), lines are 9 high.
constexpr float kChar = 6.0f;
constexpr float kSpace = 4.0f;
constexpr float kLine = 9.0f;
// The angle brackets give the decoded &lt; and &gt; a glyph each. \xB0 has a 5 wide glyph as well,
// so its measured advance of 6 can be told apart from the 4 it advances when drawn.
const char* const kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<>\xB0";

// Gives every test the same three fonts and a display in its starting state. The advances differ
// on purpose: 6 for "default", 7 for "japan" and 10 for "wide", so a width alone shows which font
// was used.
class TextDisplayTest : public FontDrawFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the font building and the ClearRecord below use its
        // folder and backend.
        FontDrawFixture::SetUp();
        ASSERT_TRUE(MakeBlockFont(m_default, m_folder, "plain", kLetters, 5, 1.0f));
        ASSERT_TRUE(MakeBlockFont(m_japan, m_folder, "japan", "&x3042;&x3044;", 7, 0.0f));
        ASSERT_TRUE(MakeBlockFont(m_wide, m_folder, "wide", kLetters, 9, 1.0f));
        // The display is a singleton, so an instance left from elsewhere would bring its fonts,
        // styles and alignments into this test.
        TextDisplay::DestroyInstance();
        m_text = TextDisplay::Instance();
        m_text->AddFont("default", &m_default);
        m_text->AddFont("japan", &m_japan);
        m_text->AddFont("wide", &m_wide);
        // Init makes the font named "default" current by looking it up, so it has to follow the
        // AddFont calls.
        m_text->Init();
        // The origin is not zero, so printed positions show whether the viewport was added:
        // PrintAt at (1, 2) has to start at (11, 22).
        m_text->SetViewport(Rect(10, 20, 300, 200));
        // Draw counts in the tests start from here, whatever the setup recorded.
        m_backend->ClearRecord();
    }
    void TearDown() override
    {
        // The display holds plain pointers to the fonts, so it goes before they do. After the
        // clear below, the three font references of the fixture no longer refer to live objects.
        TextDisplay::DestroyInstance();
        m_fonts.clear();
        FontDrawFixture::TearDown();
    }

    // Lays out without drawing. The box is passed in, so the places are relative to it and the
    // viewport set in SetUp plays no part. Default alignments and the current style of the display
    // still apply.
    std::vector<TextRun> Layout(const std::string& markup, const Rect& box)
    {
        std::vector<TextRun> runs;
        m_text->Layout(runs, markup.c_str(), box);
        return runs;
    }

    // The words of a layout with their places, in order.
    struct Word
    {
        std::string text;
        float x;
        float y;
        int line;
    };
    // Keeps the drawn text runs and skips spaces, tags and hidden runs. Indices into the result
    // therefore differ from indices into the runs, where each tag and space takes a place of its
    // own.
    static std::vector<Word> Words(const std::vector<TextRun>& runs)
    {
        std::vector<Word> words;
        for (const TextRun& run : runs)
        {
            if (run.kind == TextRunKind::Text)
                words.push_back({run.text, run.rect.x, run.rect.y, run.line});
        }
        return words;
    }

    // Collects the 2D draws the backend has recorded so far. The pointers refer to the backend's
    // own records, so use them before the next print or ClearRecord, or call this again.
    std::vector<const RwRecordingBackend::Draw*> TextDraws() const
    {
        std::vector<const RwRecordingBackend::Draw*> draws;
        for (const auto& draw : m_backend->draws)
        {
            if (draw.kind == RwRecordingBackend::Kind::Im2D)
                draws.push_back(&draw);
        }
        return draws;
    }

    // Destroyed before the backend goes.
    std::vector<std::unique_ptr<Font>> m_fonts{3};
    // Members are initialised in the order they are declared, so the vector already holds its
    // three null entries here. The assignment yields the stored pointer, and dereferencing it
    // binds the reference to the font the vector owns.
    Font& m_default = *(m_fonts[0] = std::make_unique<Font>());
    Font& m_japan = *(m_fonts[1] = std::make_unique<Font>());
    Font& m_wide = *(m_fonts[2] = std::make_unique<Font>());
    // Not owned by the fixture; it is released through DestroyInstance.
    TextDisplay* m_text = nullptr;
};

// Builds the packed form in which vertices store their colour, so expected values can be compared
// directly. Each component has to lie in 0 to 255, as the casts would wrap anything else.
RwUInt32 Packed(int r, int g, int b, int a)
{
    return RwIm2DPackColor(static_cast<RwUInt8>(r), static_cast<RwUInt8>(g), static_cast<RwUInt8>(b),
                           static_cast<RwUInt8>(a));
}
}

// Tokenize is called without an instance: it splits markup into runs but gives them no style or
// place.
TEST_F(TextDisplayTest, TokenizingSplitsWordsSpacesTagsAndEscapes)
{
    struct Case
    {
        const char* markup;
        std::vector<std::pair<TextRunKind, std::string>> runs;
    };
    using K = TextRunKind;
    // Named escapes are decoded into the word around them, while a numeric one such as &x3042;
    // stays undecoded and becomes a run of its own, which lets it be drawn in another font. Tag
    // runs lose their brackets, and an empty tag leaves no run. A line feed does not split a word,
    // and an "&" that starts no complete escape is kept as it is.
    const Case cases[] = {
        {"ab cd", {{K::Text, "ab"}, {K::Space, " "}, {K::Text, "cd"}}},
        {"a&lt;b&gt;", {{K::Text, "a<b>"}}},
        {"a&gt;b&lt;c", {{K::Text, "a>b<c"}}},
        {"x&x3042;y", {{K::Text, "x"}, {K::Text, "&x3042;"}, {K::Text, "y"}}},
        {"<color 1 2 3>hi</color>", {{K::Tag, "color 1 2 3"}, {K::Text, "hi"}, {K::Tag, "/color"}}},
        {"ab<br>cd", {{K::Text, "ab"}, {K::Tag, "br"}, {K::Text, "cd"}}},
        {"<>x", {{K::Text, "x"}}},
        {"a\nb", {{K::Text, "a\nb"}}},
        {"a&b", {{K::Text, "a&b"}}},
        // An unterminated tag is drawn as text, without its "<".
        {"ab<open tag", {{K::Text, "ab"}, {K::Text, "open tag"}}},
        {"&x30", {{K::Text, "&x30"}}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<TextRun> runs = TextDisplay::Tokenize(c.markup);
        // The sizes have to match before the loop indexes both lists, so this check ends the test
        // instead of only noting a failure.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.markup;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ(runs[i].kind, c.runs[i].first) << c.markup << " run " << i;
            EXPECT_EQ(runs[i].text, c.runs[i].second) << c.markup << " run " << i;
        }
    }
    // Words longer than a token holds go on as further words.
    const std::vector<TextRun> runs = TextDisplay::Tokenize(std::string(5000, 'a').c_str());
    ASSERT_EQ(runs.size(), 2u);
    // Nothing of a long word is lost: the two pieces add up to the 5000 letters. A long tag,
    // tested below, is cut instead.
    EXPECT_EQ(runs[0].text.size(), TextDisplay::kMaxTokenLength);
    EXPECT_EQ(runs[1].text.size(), 5000 - TextDisplay::kMaxTokenLength);
    // A tag keeps only its first bytes; the text after it is read as usual.
    const std::vector<TextRun> tag = TextDisplay::Tokenize(("<" + std::string(5000, 't') + ">ab").c_str());
    ASSERT_EQ(tag.size(), 2u);
    EXPECT_EQ(tag[0].kind, TextRunKind::Tag);
    EXPECT_EQ(tag[0].text, std::string(TextDisplay::kMaxTokenLength, 't'));
    EXPECT_EQ(tag[1].text, "ab");
}

// Tags take up places in the run list too, so the indices below count them: in "<color 255 0
// 0>one</color> two" the runs are tag, "one", tag, space, "two", which puts "two" at 4.
TEST_F(TextDisplayTest, StyleTagsGiveEachRunItsStyle)
{
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    const Color green(0.0f, 1.0f, 0.0f, 1.0f);
    // A colour around one word: the next word has the caller's colour.
    std::vector<TextRun> runs = Layout("<color 255 0 0>one</color> two", Rect(0, 0, 300, 100));
    // Layout turns a tag it has acted on into a hidden run. A tag it does not know keeps the kind
    // Tag, as the last part of this test shows.
    EXPECT_EQ(runs[0].kind, TextRunKind::Hidden);
    EXPECT_EQ(runs[1].style.topColour, red);
    EXPECT_EQ(runs[1].style.bottomColour, red);
    EXPECT_EQ(runs[4].text, "two");
    EXPECT_EQ(runs[4].style.topColour, white);

    // Closing tags are not matched by name: "/scale" closes the colour.
    {
        LogCapture log;
        runs = Layout("<scale 2>a<color 0 255 0>b</scale>c", Rect(0, 0, 300, 100));
        const std::vector<Word> words = Words(runs);
        ASSERT_EQ(words.size(), 3u);
        EXPECT_EQ(runs[1].style.scaleX, 2.0f);
        EXPECT_EQ(runs[3].style.topColour, green);
        EXPECT_EQ(runs[3].style.scaleY, 2.0f);
        EXPECT_EQ(runs[5].style.topColour, white);
        EXPECT_EQ(runs[5].style.scaleX, 2.0f);
        // Two tags pushed and one closed, so one is left. The layout still unwinds to the depth
        // and style it started with, so unbalanced markup cannot change text laid out later.
        EXPECT_TRUE(log.Contains("Start/End tokens do not match up, 1 items left on the stack!"));
        EXPECT_EQ(m_text->GetStyleDepth(), 0);
        EXPECT_EQ(m_text->GetStyle().scaleX, 1.0f);
    }
    // "/offset" too closes whatever was pushed last, here the colour.
    {
        LogCapture log;
        runs = Layout("<offset 4 5><color 0 255 0>a</offset>b", Rect(0, 0, 300, 100));
        ASSERT_EQ(runs.back().text, "b");
        EXPECT_EQ(runs[2].style.topColour, green);
        EXPECT_EQ(runs[2].offsetX, 4.0f);
        EXPECT_EQ(runs.back().style.topColour, white);
        // The offset is gone after this tag although the entry popped was the colour's. The offset
        // is thus cleared by "/offset" itself, not brought back from the stack with the style.
        EXPECT_EQ(runs.back().offsetX, 0.0f);
        EXPECT_TRUE(log.Contains("Start/End tokens do not match up, 1 items left on the stack!"));
    }

    // The style and offset expected on the last run. Every markup in the table ends in the word
    // "w", so that run is the word all the tags before it apply to.
    struct Case
    {
        const char* markup;
        Color top;
        Color bottom;
        bool gradient;
        float scaleX;
        float scaleY;
        bool italic;
        float offsetX;
        float offsetY;
    };
    // Colour components are divided by 255, so 51 102 153 204 gives 0.2 0.4 0.6 0.8, and a missing
    // alpha means opaque. One scale number sets both axes. "rscale" multiplies the scale in force:
    // 2 4 by 0.5 gives 1 2, and 2 2 by 3 0.5 gives 6 1. A plain colour after a gradient also
    // switches the gradient off. An offset with one number is ignored.
    const Case cases[] = {
        {"<color 51 102 153 204>w", Color(0.2f, 0.4f, 0.6f, 0.8f), Color(0.2f, 0.4f, 0.6f, 0.8f), false, 1, 1,
         false, 0, 0},
        {"<color 255 0 0 128>w", Color(1.0f, 0.0f, 0.0f, 128 / 255.0f), Color(1.0f, 0.0f, 0.0f, 128 / 255.0f), false, 1,
         1, false, 0, 0},
        {"<gradient 255 0 0 0 255 0>w", red, green, true, 1, 1, false, 0, 0},
        {"<gradient 255 0 0 51 0 255 0 102>w", Color(1.0f, 0.0f, 0.0f, 0.2f), Color(0.0f, 1.0f, 0.0f, 0.4f), true, 1, 1,
         false, 0, 0},
        // Seven numbers: the fourth is the top alpha, the bottom is opaque.
        {"<gradient 255 0 0 51 0 255 0>w", Color(1.0f, 0.0f, 0.0f, 0.2f), green, true, 1, 1, false, 0, 0},
        {"<gradient 255 0 0 0 255 0><color 255 0 0>w", red, red, false, 1, 1, false, 0, 0},
        {"<scale 3>w", white, white, false, 3, 3, false, 0, 0},
        // Blanks and tabs around and between the tokens are all separators.
        {"< scale\t 2  3 >w", white, white, false, 2, 3, false, 0, 0},
        {"<scale 2 4><rscale 0.5>w", white, white, false, 1, 2, false, 0, 0},
        {"<scale 2><rscale 3 0.5>w", white, white, false, 6, 1, false, 0, 0},
        {"<i>w", white, white, false, 1, 1, true, 0, 0},
        {"<offset 4 -2>w", white, white, false, 1, 1, false, 4, -2},
        {"<offset 4>w", white, white, false, 1, 1, false, 0, 0},
        {"<offset 4 5></offset>w", white, white, false, 1, 1, false, 0, 0},
        // Incomplete tags still push, so their closing tags stay balanced.
        {"<color 255 0>w", white, white, false, 1, 1, false, 0, 0},
        {"<scale>w", white, white, false, 1, 1, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        runs = Layout(c.markup, Rect(0, 0, 300, 100));
        const TextRun& word = runs.back();
        ASSERT_EQ(word.kind, TextRunKind::Text) << c.markup;
        EXPECT_EQ(word.style.topColour, c.top) << c.markup;
        EXPECT_EQ(word.style.bottomColour, c.bottom) << c.markup;
        EXPECT_EQ(word.style.gradient, c.gradient) << c.markup;
        EXPECT_FLOAT_EQ(word.style.scaleX, c.scaleX) << c.markup;
        EXPECT_FLOAT_EQ(word.style.scaleY, c.scaleY) << c.markup;
        EXPECT_EQ(word.style.italic, c.italic) << c.markup;
        EXPECT_EQ(word.offsetX, c.offsetX) << c.markup;
        EXPECT_EQ(word.offsetY, c.offsetY) << c.markup;
        // These markups leave their tags open, so a depth of 0 shows that the layout itself
        // removes what it pushed.
        EXPECT_EQ(m_text->GetStyleDepth(), 0) << c.markup;
    }

    // Each tag's closing tag brings back the style from before it.
    const char* const around[][2] = {
        {"<scale 3>", "</scale>"},   {"<rscale 2 3>", "</rscale>"},     {"<color 255 0 0>", "</color>"},
        {"<i>", "</i>"},             {"<gradient 255 0 0 0 255 0>", "</gradient>"},
        {"<font wide>", "</font>"},  {"<offset 4 5>", "</offset>"},
    };
    for (const auto& tags : around)
    {
        // The outer scale of 2 tells a real restore from a reset to defaults: after "<scale
        // 3>a</scale>" the scale has to be 2 again, not 1.
        const std::string markup = std::string("<scale 2>") + tags[0] + "a" + tags[1] + "b";
        runs = Layout(markup.c_str(), Rect(0, 0, 300, 100));
        const TextRun& after = runs.back();
        ASSERT_EQ(after.text, "b") << markup;
        EXPECT_EQ(after.style.topColour, white) << markup;
        EXPECT_EQ(after.style.bottomColour, white) << markup;
        EXPECT_FALSE(after.style.gradient) << markup;
        EXPECT_EQ(after.style.scaleX, 2.0f) << markup;
        EXPECT_EQ(after.style.scaleY, 2.0f) << markup;
        EXPECT_FALSE(after.style.italic) << markup;
        EXPECT_EQ(after.style.font, &m_default) << markup;
        EXPECT_EQ(after.offsetX, 0.0f) << markup;
    }

    // Fonts by name; an unknown one is logged and the font stays. Unknown
    // tags stay as tags and draw nothing.
    LogCapture log;
    // The unknown font still pushes an entry. Without it the two closing tags would be one too
    // many, and the log would report a mismatch. "b" is at 3 and "c" at 7, since every tag counts
    // as a run.
    runs = Layout("<font wide>a<font nosuch>b</font></font><ignore 1 2>c", Rect(0, 0, 300, 100));
    EXPECT_EQ(runs[1].style.font, &m_wide);
    EXPECT_EQ(runs[3].style.font, &m_wide);
    EXPECT_EQ(runs[6].kind, TextRunKind::Tag);
    EXPECT_EQ(runs[7].style.font, &m_default);
    EXPECT_TRUE(log.Contains("TextDisplay::SetFont Illegal font name (nosuch)"));
    EXPECT_EQ(runs[1].rect.width, 10.0f);
}

// Styles the caller pushed before printing have to survive markup with too many closing tags, so a
// layout may pop no deeper than the depth it began at.
TEST_F(TextDisplayTest, ExtraClosingTagsNeverTakeTheCallersStyles)
{
    const Color blue(0.0f, 0.0f, 1.0f, 1.0f);
    TextStyle caller = m_text->GetStyle();
    caller.topColour = blue;
    m_text->SetStyle(caller);
    m_text->PushStyle();
    m_text->PushStyle();
    LogCapture log;
    // One push and three closing tags make the -2 in the log. The caller's depth of 2 and its blue
    // colour stay untouched.
    const std::vector<TextRun> runs = Layout("<scale 2>a</scale></color></color>b", Rect(0, 0, 300, 100));
    EXPECT_EQ(m_text->GetStyleDepth(), 2);
    EXPECT_EQ(m_text->GetStyle().topColour, blue);
    // The word after the extra tags goes back to the style the print began with.
    EXPECT_EQ(runs.back().style.topColour, blue);
    EXPECT_EQ(runs.back().style.scaleX, 1.0f);
    EXPECT_TRUE(log.Contains("Start/End tokens do not match up, -2 items left on the stack!"));
    // Popping an empty stack is refused.
    m_text->PopStyle();
    // Together with the pop above this empties the caller's two entries; the third pop finds
    // nothing, is logged and leaves the depth at 0 rather than below it.
    m_text->PopStyle();
    m_text->PopStyle();
    EXPECT_EQ(m_text->GetStyleDepth(), 0);
    EXPECT_TRUE(log.Contains("TextDisplay::PopStyle: no style to pop"));
}

// Words go on the current line while they fit, and each finished line is then shifted by its
// alignment within the box.
TEST_F(TextDisplayTest, LinesBreakGreedilyAndAlign)
{
    struct Case
    {
        const char* what;
        const char* markup;
        float boxWidth;
        TextAlign hAlign;
        std::vector<Word> words;
    };
    // With the space counted, the first line of "abc def" is 22 wide, so in a box of 30 it starts
    // at 8 when right aligned and at 4 when centred. "def" is 18 wide and starts at 12 or 6. In
    // the 300 wide box a word of two letters starts at 288 or 144.
    const Case cases[] = {
        // abc (18) + space (4) fit 30; def does not. The line-ending space
        // counts in the line's width.
        {"break", "abc def", 30, kTextAlignLeft, {{"abc", 0, 0, 0}, {"def", 0, kLine, 1}}},
        {"right", "abc def", 30, kTextAlignRight, {{"abc", 8, 0, 0}, {"def", 12, kLine, 1}}},
        {"centre", "abc def", 30, kTextAlignCentre, {{"abc", 4, 0, 0}, {"def", 6, kLine, 1}}},
        // A word wider than the box starts a new line even on an empty one;
        // the empty line takes no room.
        // A line exactly as wide as the box still fits.
        {"exact fit", "abc def", 40, kTextAlignLeft, {{"abc", 0, 0, 0}, {"def", 22, 0, 0}}},
        {"too wide", "abcdefgh", 20, kTextAlignLeft, {{"abcdefgh", 0, 0, 1}}},
        {"br", "ab<br>cd", 300, kTextAlignLeft, {{"ab", 0, 0, 0}, {"cd", 0, kLine, 1}}},
        // A line holding only a tag is no higher than the tag: nothing.
        {"br twice", "ab<br><br>cd", 300, kTextAlignLeft, {{"ab", 0, 0, 0}, {"cd", 0, kLine, 2}}},
        // "center" mid-line starts a centred line.
        {"center", "ab<center>cd", 300, kTextAlignLeft, {{"ab", 0, 0, 0}, {"cd", 144, kLine, 1}}},
        {"center first", "<center>ab</center><br>cd", 300, kTextAlignLeft, {{"ab", 144, 0, 0}, {"cd", 0, kLine, 1}}},
        // halign before the first word aligns its line; after it, the next.
        {"halign before", "<halign right>ab<br>cd", 300, kTextAlignLeft, {{"ab", 288, 0, 0}, {"cd", 288, kLine, 1}}},
        {"halign after", "ab<halign right><br>cd", 300, kTextAlignLeft, {{"ab", 0, 0, 0}, {"cd", 288, kLine, 1}}},
        {"halign closed", "<halign right>ab</halign><br>cd", 300, kTextAlignLeft, {{"ab", 288, 0, 0}, {"cd", 0, kLine, 1}}},
        {"extra close", "</halign></center>ab", 300, kTextAlignRight, {{"ab", 288, 0, 0}}},
        {"halign other", "<halign middle>ab", 300, kTextAlignLeft, {{"ab", 144, 0, 0}}},
        // A line keeps the mode its first word found: later tags on it, or
        // tags before it that a style tag separates, do not count.
        {"halign mid-line", "ab<halign right>cd", 300, kTextAlignLeft, {{"ab", 0, 0, 0}, {"cd", 12, 0, 0}}},
        {"halign past a style", "<halign right><i><halign left>ab", 300, kTextAlignLeft, {{"ab", 0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        // The default alignment stays in the display after a layout, so every case sets its own.
        m_text->SetDefaultHAlign(c.hAlign);
        const std::vector<Word> words = Words(Layout(c.markup, Rect(0, 0, c.boxWidth, 100)));
        ASSERT_EQ(words.size(), c.words.size()) << c.what;
        for (size_t i = 0; i < words.size(); ++i)
        {
            EXPECT_EQ(words[i].text, c.words[i].text) << c.what;
            EXPECT_FLOAT_EQ(words[i].x, c.words[i].x) << c.what << " " << words[i].text;
            EXPECT_FLOAT_EQ(words[i].y, c.words[i].y) << c.what << " " << words[i].text;
            EXPECT_EQ(words[i].line, c.words[i].line) << c.what << " " << words[i].text;
        }
    }
}

// A space that itself overflows the line is hidden along with the spaces after it. This differs
// from a space that still fits before the break, which stays and counts in the width of its line.
TEST_F(TextDisplayTest, SpacesAtALineBreakAreDropped)
{
    // abcd (24) + space (4) overflows 26: that space and the next are hidden.
    const std::vector<TextRun> runs = Layout("abcd  ef", Rect(5, 7, 26, 100));
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].kind, TextRunKind::Hidden);
    EXPECT_EQ(runs[2].kind, TextRunKind::Hidden);
    EXPECT_EQ(runs[3].line, 1);
    EXPECT_EQ(runs[3].rect.x, 5.0f);
    EXPECT_EQ(runs[3].rect.y, 7.0f + kLine);
    // Dropped spaces take no room on either line when it is aligned.
    m_text->SetDefaultHAlign(kTextAlignRight);
    const std::vector<TextRun> right = Layout("abcd  ef", Rect(5, 7, 26, 100));
    // 5 + 26 - 24 is 7 for "abcd", and 19 for "ef" below. Had a dropped space been counted, the
    // word would stand 4 further left.
    EXPECT_EQ(right[0].rect.x, 5.0f + 26 - 4 * kChar);
    EXPECT_EQ(right[3].rect.x, 5.0f + 26 - 2 * kChar);
    m_text->SetDefaultHAlign(kTextAlignLeft);
    // A leading space takes no line either.
    const std::vector<TextRun> leading = Layout(" ab", Rect(0, 0, 100, 100));
    EXPECT_EQ(leading[0].kind, TextRunKind::Hidden);
    EXPECT_EQ(leading[1].rect.x, 0.0f);
}

// The fixture's viewport starts at (10, 20) and is 300 wide. Text laid out in it would start there
// and break after four of these words, so both the origin and the break tell the two boxes apart.
TEST_F(TextDisplayTest, ScreenLayoutUsesTheWholeScreenNotTheViewport)
{
    // Thirteen words of ten letters: twelve with their spaces fill 768 of
    // the 800 wide screen, the thirteenth goes to the next line.
    std::string markup;
    for (int i = 0; i < 13; ++i)
        markup += (i == 0 ? "" : " ") + std::string(10, static_cast<char>('a' + i));
    std::vector<TextRun> runs;
    m_text->LayoutInScreen(runs, markup.c_str());
    const std::vector<Word> words = Words(runs);
    ASSERT_EQ(words.size(), 13u);
    EXPECT_EQ(words[0].x, 0.0f);
    EXPECT_EQ(words[0].y, 0.0f);
    // Each word takes 60 plus 4 for its space, so the twelfth starts at 704 and ends at 764. The
    // thirteenth would end at 828, past the edge.
    EXPECT_EQ(words[11].x, 11 * (10 * kChar + kSpace));
    EXPECT_EQ(words[11].line, 0);
    EXPECT_EQ(words[12].x, 0.0f);
    EXPECT_EQ(words[12].y, kLine);
    EXPECT_TRUE(TextDraws().empty());
}

// Unlike the horizontal mode, which a line takes from its first word, the vertical mode belongs to
// each word: a valign in the middle of a line moves the words after it. Closing it, even too
// often, goes back to the default mode.
TEST_F(TextDisplayTest, WordsAlignVerticallyInTheirLine)
{
    struct Case
    {
        const char* markup;
        TextAlign defaultMode;
        float smallY;
    };
    // The scaled word makes the line 18 high; the small word sits at the
    // top, the centre or the bottom of it.
    const Case cases[] = {
        {"<scale 2>A</scale> b", kTextAlignTop, 0.0f},
        {"<scale 2>A</scale> b", kTextAlignCentre, 4.5f},
        {"<scale 2>A</scale> b", kTextAlignBottom, 9.0f},
        {"<scale 2>A</scale> <valign bottom>b", kTextAlignTop, 9.0f},
        {"<scale 2>A</scale> <valign middle>b", kTextAlignTop, 4.5f},
        {"<valign bottom><scale 2>A</scale> </valign>b", kTextAlignTop, 0.0f},
        {"<scale 2>A</scale> </valign></valign>b", kTextAlignBottom, 9.0f},
    };
    for (const Case& c : cases)
    {
        m_text->SetDefaultVAlign(c.defaultMode);
        const std::vector<Word> words = Words(Layout(c.markup, Rect(0, 0, 300, 100)));
        ASSERT_EQ(words.size(), 2u) << c.markup;
        EXPECT_FLOAT_EQ(words[1].y, c.smallY) << c.markup;
        // The scaled "A" is 12 wide, but the space follows the closing tag and is 4 wide again, so
        // "b" starts at 16 whatever its vertical place.
        EXPECT_FLOAT_EQ(words[1].x, 2 * kChar + kSpace) << c.markup;
    }
}

// Measuring lays the text out in the viewport, so the box has the viewport's origin and the line
// breaks of its width.
TEST_F(TextDisplayTest, MeasuringBoundsTheWordsOnly)
{
    m_text->SetViewport(10, 20, 30, 100);
    Rect box;
    // "abc def" needs 40 and breaks at 30, giving two lines of 18. The space at the end and the
    // offset tag with no word after it add nothing.
    m_text->MeasureText(box, "abc def <offset 50 50>");
    EXPECT_EQ(box.x, 10.0f);
    EXPECT_EQ(box.y, 20.0f);
    EXPECT_EQ(box.width, 3 * kChar);
    EXPECT_EQ(box.height, 2 * kLine);
    // The centred default set inside the lambda stays in force afterwards, which is why the loop
    // below sets both alignments for every case.
    const Rect centred = [this] {
        m_text->SetDefaultHAlign(kTextAlignCentre);
        return m_text->MeasureText("ab");
    }();
    EXPECT_EQ(centred.x, 10.0f + (30 - 2 * kChar) / 2);
    EXPECT_EQ(centred.width, 2 * kChar);

    // The box reaches each side of the word that lies furthest out there,
    // whichever word that is.
    struct Case
    {
        const char* markup;
        TextAlign hAlign;
        TextAlign vAlign;
        Rect bounds;
    };
    // In the first case "ab " is 16 wide and starts at 10 + (30 - 16) / 2 = 17, while "abcd" is 24
    // wide and starts at 13. The box has to take its left side from the second line, not from the
    // first word.
    const Case cases[] = {
        // "ab " is centred on the first line, "abcd" on the second starts
        // further left and ends further right.
        {"ab abcd", kTextAlignCentre, kTextAlignTop, Rect(13, 20, 4 * kChar, 2 * kLine)},
        // The first word is the tallest.
        {"<scale 2>A</scale> b", kTextAlignLeft, kTextAlignTop, Rect(10, 20, 3 * kChar + kSpace, 2 * kLine)},
        // The last word is the highest.
        {"a <scale 2>B", kTextAlignLeft, kTextAlignBottom, Rect(10, 20, 3 * kChar + kSpace, 2 * kLine)},
    };
    for (const Case& c : cases)
    {
        m_text->SetDefaultHAlign(c.hAlign);
        m_text->SetDefaultVAlign(c.vAlign);
        const Rect bounds = m_text->MeasureText(c.markup);
        EXPECT_EQ(bounds.x, c.bounds.x) << c.markup;
        EXPECT_EQ(bounds.y, c.bounds.y) << c.markup;
        EXPECT_EQ(bounds.width, c.bounds.width) << c.markup;
        EXPECT_EQ(bounds.height, c.bounds.height) << c.markup;
    }
    m_text->SetDefaultHAlign(kTextAlignLeft);
    m_text->SetDefaultVAlign(kTextAlignTop);
    // Hidden spaces and tags are not words, so text without words measures as nothing.
    EXPECT_EQ(m_text->MeasureText("  <color 1 2 3></color>").width, 0.0f);
    const Rect none = m_text->MeasureText("");
    EXPECT_EQ(none.x + none.y + none.width + none.height, 0.0f);
    EXPECT_TRUE(TextDraws().empty());
}

// GetTextWidth takes its text without laying it out in a box, and measures with the current font
// and scales.
TEST_F(TextDisplayTest, WidthsCountEscapesOnceAndTakeBothScales)
{
    EXPECT_EQ(m_text->GetTextWidth("ab"), 2 * kChar);
    EXPECT_EQ(m_text->GetTextWidth("a b"), 2 * kChar + kSpace);
    // No glyph: only the spacing.
    EXPECT_EQ(m_text->GetTextWidth("a&x3042;"), kChar + 1.0f);
    // The degree sign measures with its own glyph.
    EXPECT_EQ(m_text->GetTextWidth("\xB0"), kChar);
    m_text->SetDisplayScale(2.0f, 3.0f);
    m_text->SetTextScale(1.5f, 0.5f);
    EXPECT_EQ(m_text->GetTextWidth("ab"), 2 * kChar * 3.0f);
    EXPECT_EQ(m_text->GetLineHeight(), kLine * 1.5f);
    m_text->SetFont("japan");
    EXPECT_EQ(m_text->GetStyle().font, &m_japan);
}

// Digits in cells of equal width keep a changing number from shifting sideways.
TEST_F(TextDisplayTest, FixedDigitsMeasureAndDrawInCellsOfOneWidth)
{
    // "0" is 5 wide, "1" 2 and the rest 3. With fixed numbers "1" advances
    // like "0" and its quad sits a third of the spare width into its cell.
    Strip strip(100, 10);
    strip.InkGlyphs({5, 2, 3, 3, 3, 3, 3, 3, 3, 3}, 1, 8);
    ASSERT_TRUE(strip.Save(m_folder.Disk("digits/Textures/digits.tga")));
    // The settings are on disk before Create loads the font, since the fixed widths expected below
    // depend on them.
    m_folder.Write("digits/digits.txt", "proportionalNumbers 0\nspacingX 1\n");
    Font digits;
    ASSERT_TRUE(digits.Create(m_folder.Engine("digits/Textures/digits.tga").c_str(), "0123456789"));
    m_text->AddFont("digits", &digits);
    m_text->SetFont("digits");
    // With proportional digits the width would be 6 + 3 = 9; with fixed cells it is 12.
    EXPECT_EQ(m_text->GetTextWidth("10"), 2 * (5 + 1.0f));

    m_text->PrintAt("101", 0.0f, 0.0f);
    const auto draws = TextDraws();
    ASSERT_EQ(draws.size(), 1u);
    const auto& quads = draws[0]->vertices2D;
    ASSERT_EQ(quads.size(), 12u);
    // The cells start at 10, 16 and 22. "1" is 2 wide in a cell of 5, so 3 are spare and a third
    // of that, 1, goes before it: its quads run from 11 to 13 and from 23 to 25, while "0" fills
    // 16 to 21.
    const float lefts[] = {10 + 1, 10 + 6, 10 + 12 + 1};
    const float rights[] = {10 + 1 + 2, 10 + 6 + 5, 10 + 12 + 1 + 2};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(quads[i * 4].x, lefts[i]) << i;
        EXPECT_FLOAT_EQ(quads[i * 4 + 1].x, rights[i]) << i;
    }
}

// Fixes the vertex format in full: corner order, indices, colours, texture coordinates and the
// render states in force during the draw.
TEST_F(TextDisplayTest, EachCharacterIsATexturedQuad)
{
    m_text->PrintAt("<gradient 255 0 0 255 0 0 255 0>ab", 1.0f, 2.0f);
    const auto draws = TextDraws();
    ASSERT_EQ(draws.size(), 1u);
    const RwRecordingBackend::Draw& draw = *draws[0];
    EXPECT_EQ(draw.primitive, rwPRIMTYPETRILIST);
    ASSERT_EQ(draw.vertices2D.size(), 8u);
    // Two triangles per quad, with the second quad's indices 4 higher. Corner order and indices
    // belong together: changing one without the other breaks the quads.
    EXPECT_EQ(draw.indices, (std::vector<RwImVertexIndex>{3, 2, 0, 2, 1, 0, 7, 6, 4, 6, 5, 4}));
    // Corners top left, top right, bottom right, bottom left, from (11, 22).
    const float xs[] = {11, 16, 16, 11, 17, 22, 22, 17};
    // A quad is 5 wide although the advance is 6, so "b" starts at 17 and leaves a gap of 1 after
    // "a".
    const float ys[] = {22, 22, 31, 31, 22, 22, 31, 31};
    Rect uv;
    m_default.GetGlyphUV('b', uv);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(draw.vertices2D[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(draw.vertices2D[i].y, ys[i]) << i;
        // The first two corners of each quad are the top ones, so they take the top colour of the
        // gradient and the other two the bottom one, alpha included.
        EXPECT_EQ(draw.vertices2D[i].emissiveColor, i % 4 < 2 ? Packed(255, 0, 0, 255) : Packed(0, 0, 255, 0)) << i;
        EXPECT_EQ(draw.vertices2D[i].z, RwIm2DGetNearScreenZ());
        EXPECT_EQ(draw.vertices2D[i].rhw, 1.0f);
    }
    // Each corner of "b" takes the same corner of its atlas cell.
    const float us[] = {uv.x, uv.x + uv.width, uv.x + uv.width, uv.x};
    const float vs[] = {uv.y, uv.y, uv.y + uv.height, uv.y + uv.height};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(draw.vertices2D[4 + i].u, us[i]) << i;
        EXPECT_FLOAT_EQ(draw.vertices2D[4 + i].v, vs[i]) << i;
    }
    EXPECT_EQ(draw.states.TextureRaster(), m_default.GetRaster());
    EXPECT_EQ(draw.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), 0);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATETEXTUREADDRESS), rwTEXTUREADDRESSCLAMP);
    EXPECT_EQ(draw.states.Get(rwRENDERSTATETEXTUREFILTER), rwFILTERLINEAR);
    // The states are back afterwards.
    RwRaster* raster = reinterpret_cast<RwRaster*>(1);
    // The pointer starts out non-null, so the null checked below has to come from the render state
    // and not from its initial value.
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &raster);
    EXPECT_EQ(raster, nullptr);
}

// The vertices lie on the near plane, so their rhw is one over its distance: 1 / 0.5 = 2. Without
// a usable camera the value falls back to 1.
TEST_F(TextDisplayTest, VerticesTakeTheReciprocalOfTheCamerasNearPlane)
{
    Camera created;
    ASSERT_TRUE(created.Create(64, 64, false, false, 0, 0));
    created.SetClipPlanes(0.5f, 100.0f);
    Camera notCreated;
    struct Case
    {
        const char* what;
        Camera* camera;
        float rhw;
    };
    const Case cases[] = {
        {"near plane 0.5", &created, 2.0f},
        {"camera without a renderer camera", &notCreated, 1.0f},
        {"no camera", nullptr, 1.0f},
    };
    for (const Case& c : cases)
    {
        RwGraphics::Instance()->SetCamera(c.camera, false);
        m_backend->ClearRecord();
        m_text->PrintAt("a", 0.0f, 0.0f);
        // Cleared before any check can end the test early, so RwGraphics keeps no pointer to a
        // camera that is local to this test.
        RwGraphics::Instance()->SetCamera(nullptr, false);
        const auto draws = TextDraws();
        ASSERT_EQ(draws.size(), 1u) << c.what;
        for (const RwIm2DVertex& vertex : draws[0]->vertices2D)
            EXPECT_FLOAT_EQ(vertex.rhw, c.rhw) << c.what;
    }
}

TEST_F(TextDisplayTest, ItalicsScalesDegreesAndMissingGlyphs)
{
    m_text->SetDisplayScale(2.0f, 1.0f);
    // "q" is not a hexadecimal digit, so the \xB0 escape ends before it. Each style change or
    // numeric escape starts a new word, and each word is a draw of its own while batching is off.
    m_text->PrintAt("<i>a</i><scale 1 3>\xB0q</scale>&x3042;", 0.0f, 0.0f);
    const auto draws = TextDraws();
    // The escape is its own word, drawn in the "japan" font.
    ASSERT_EQ(draws.size(), 3u);
    const auto& italic = draws[0]->vertices2D;
    ASSERT_EQ(italic.size(), 4u);
    // 5 x 9 scaled by 2 x 1; the top edge slants right by 15 % of 9.
    EXPECT_FLOAT_EQ(italic[0].x, 10 + 0.15f * 9);
    EXPECT_FLOAT_EQ(italic[1].x, 20 + 0.15f * 9);
    EXPECT_FLOAT_EQ(italic[2].x, 20);
    EXPECT_FLOAT_EQ(italic[3].x, 10);
    // The degree sign is a blank advance of the space width; "q" follows it.
    const auto& second = draws[1]->vertices2D;
    ASSERT_EQ(second.size(), 8u);
    EXPECT_EQ(second[1].x - second[0].x, 0.0f);
    // "a" advances 6 * 2, which puts the pen at 22. The degree sign then advances 4 * 2, not the
    // 12 its own glyph would take, so "q" starts at 30.
    EXPECT_FLOAT_EQ(second[4].x, 22 + kSpace * 2);
    EXPECT_FLOAT_EQ(second[7].y, 20 + 27.0f);
    EXPECT_EQ(draws[2]->states.TextureRaster(), m_japan.GetRaster());
    // A glyph of the "japan" font is 7 wide and the display scale doubles it. The scale tag is
    // closed by then.
    EXPECT_FLOAT_EQ(draws[2]->vertices2D[1].x - draws[2]->vertices2D[0].x, 14.0f);
}

// The offset is kept in the run beside its place and added when the quads are built, so the words
// after an offset one stay where they were.
TEST_F(TextDisplayTest, OffsetsMoveTheDrawnWordButNotTheLayout)
{
    m_text->PrintAt("ab <offset 3 -2>cd</offset> ef", 0.0f, 0.0f);
    const auto draws = TextDraws();
    ASSERT_EQ(draws.size(), 3u);
    // "cd" is laid out at 26 and drawn at 29. "ef" starts at 42, as if "cd" had not been moved.
    const float xs[] = {10, 10 + 2 * kChar + kSpace + 3, 10 + 4 * kChar + 2 * kSpace};
    const float ys[] = {20, 20 - 2, 20};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(draws[i]->vertices2D[0].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(draws[i]->vertices2D[0].y, ys[i]) << i;
    }
}

// While batching, PrintAt only buffers quads. They are drawn when the atlas changes, on Flush, or
// when batching is switched off.
TEST_F(TextDisplayTest, BatchingDrawsStringsOfOneAtlasTogether)
{
    m_text->SetBatchMode(true);
    m_text->PrintAt("ab", 0, 0);
    m_text->PrintAt("cd", 0, 20);
    EXPECT_TRUE(TextDraws().empty());
    // Four characters with four vertices each, gathered over both strings.
    EXPECT_EQ(m_text->GetBufferedVertexCount(), 16u);
    // Switching it on again keeps the batch.
    m_text->SetBatchMode(true);
    EXPECT_TRUE(TextDraws().empty());
    EXPECT_EQ(m_text->GetBufferedVertexCount(), 16u);
    EXPECT_EQ(m_text->GetBatchRaster(), m_default.GetRaster());
    // Another atlas flushes what the first one buffered.
    m_text->PrintAt("<font wide>e</font>", 0, 40);
    ASSERT_EQ(TextDraws().size(), 1u);
    EXPECT_EQ(TextDraws()[0]->vertices2D.size(), 16u);
    EXPECT_EQ(TextDraws()[0]->states.TextureRaster(), m_default.GetRaster());
    EXPECT_EQ(m_text->GetBatchRaster(), m_wide.GetRaster());
    // Switching off draws what is left and forgets the atlas, so a later batch starts without one.
    m_text->SetBatchMode(false);
    ASSERT_EQ(TextDraws().size(), 2u);
    EXPECT_EQ(TextDraws()[1]->vertices2D.size(), 4u);
    EXPECT_EQ(TextDraws()[1]->states.TextureRaster(), m_wide.GetRaster());
    EXPECT_EQ(m_text->GetBatchRaster(), nullptr);
    EXPECT_EQ(m_text->GetBufferedVertexCount(), 0u);

    // Flush draws what is buffered and keeps batching.
    m_text->SetBatchMode(true);
    m_text->PrintAt("ab", 0, 0);
    m_text->Flush();
    EXPECT_EQ(TextDraws().size(), 3u);
    // With an empty buffer a flush issues no draw, so the count stays at 3.
    m_text->Flush();
    EXPECT_EQ(TextDraws().size(), 3u);
    m_text->SetBatchMode(false);
}

// An index has 16 bits and reaches 65536 vertices, which is 16384 quads. Longer batches have to be
// cut into several draws, each with indices starting again from its own first vertex.
TEST_F(TextDisplayTest, LongBatchesStayWithinSixteenBitIndices)
{
    // The word is 120000 wide, so the viewport is made wide enough to keep all its pieces on one
    // line. At origin 0 the expected positions are plain multiples of the advance.
    m_text->SetViewport(Rect(0, 0, 1e9f, 100));
    m_text->SetBatchMode(true);
    m_text->PrintAt("abc", 0, 0);
    // The three quads already buffered mean that the long word's pieces do not start at the
    // beginning of a draw.
    m_text->PrintAt(std::string(20000, 'a').c_str(), 0, 0);
    m_text->SetBatchMode(false);
    size_t quads = 0;
    float lastX = -1.0f;
    for (const auto* draw : TextDraws())
    {
        ASSERT_LE(draw->vertices2D.size(), 65536u);
        for (RwImVertexIndex index : draw->indices)
            ASSERT_LT(index, draw->vertices2D.size());
        quads += draw->vertices2D.size() / 4;
        // The last vertex is the bottom left corner of the last quad, so its x is where the last
        // character starts: 19999 advances from the origin.
        lastX = draw->vertices2D.back().x;
    }
    EXPECT_EQ(quads, 20003u);
    // The long word's pen runs on across the pieces.
    EXPECT_FLOAT_EQ(lastX, 19999 * kChar);

    // Four full words leave room for four more quads: a word of eight goes
    // to the next draw.
    m_backend->ClearRecord();
    m_text->SetBatchMode(true);
    for (int i = 0; i < 4; ++i)
        m_text->PrintAt(std::string(TextDisplay::kMaxTokenLength, 'a').c_str(), 0, 0);
    m_text->PrintAt("abcdefgh", 0, 0);
    m_text->SetBatchMode(false);
    const auto draws = TextDraws();
    ASSERT_EQ(draws.size(), 2u);
    // A word that does not fit in what is left is moved as a whole: the first draw ends after the
    // four long words, and all eight quads of the last one are in the second.
    EXPECT_EQ(draws[0]->vertices2D.size(), 4 * 4 * TextDisplay::kMaxTokenLength);
    EXPECT_EQ(draws[1]->vertices2D.size(), 32u);
}

// PrintToQuads hands the geometry to the caller, one set per word with the font it was built from,
// instead of drawing it.
TEST_F(TextDisplayTest, QuadsPerWordWithoutOffsets)
{
    // The list starts with more entries than there are words, so a final size of 3 shows that old
    // contents are replaced and not added to.
    std::vector<TextQuadSet> quads(7);
    m_text->PrintToQuads(quads, "ab <offset 9 9><font wide>c</font></offset> &x3042;", 1.0f, 1.0f);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].font, &m_default);
    EXPECT_EQ(quads[0].vertices.size(), 8u);
    EXPECT_EQ(quads[0].indices.size(), 12u);
    EXPECT_EQ(quads[1].font, &m_wide);
    // Print position 1 plus viewport 10 plus 16 for "ab " gives 27; the offset of 9 is left out
    // here and in y.
    EXPECT_FLOAT_EQ(quads[1].vertices[0].x, 11 + 2 * kChar + kSpace);
    EXPECT_FLOAT_EQ(quads[1].vertices[0].y, 21.0f);
    // The set of the numeric escape names the default font, whereas drawing the same escape
    // switches to the "japan" atlas.
    EXPECT_EQ(quads[2].font, &m_default);
    EXPECT_TRUE(TextDraws().empty());
}

// Init restores the defaults but keeps the registered fonts, while Exit forgets them too. The
// display can be used again once a font is added.
TEST_F(TextDisplayTest, ResetAndExitRestoreTheStartingState)
{
    m_text->SetFont("wide");
    m_text->SetDisplayScale(2, 3);
    m_text->SetDefaultHAlign(kTextAlignRight);
    m_text->SetDefaultVAlign(kTextAlignBottom);
    m_text->PushStyle();
    TextStyle changed = m_text->GetStyle();
    changed.topColour = Color(1.0f, 0.0f, 0.0f, 0.5f);
    changed.bottomColour = Color(0.0f, 0.0f, 1.0f, 0.25f);
    changed.gradient = true;
    changed.scaleX = 2.0f;
    changed.scaleY = 4.0f;
    changed.italic = true;
    m_text->SetStyle(changed);
    m_text->SetBatchMode(true);
    m_text->PrintAt("ab", 0, 0);
    // A flush empties the buffer but leaves the batch raster set, so the null expected after Init
    // shows that Init clears it.
    m_text->Flush();
    ASSERT_EQ(m_text->GetBatchRaster(), m_wide.GetRaster());
    EXPECT_TRUE(m_text->Init());
    // A reference to the display's current style, taken after Init, so the checks below read the
    // live values.
    const TextStyle& style = m_text->GetStyle();
    EXPECT_EQ(style.font, &m_default);
    for (const Color& colour : {style.topColour, style.bottomColour})
    {
        EXPECT_EQ(colour.r, 1.0f);
        EXPECT_EQ(colour.g, 1.0f);
        EXPECT_EQ(colour.b, 1.0f);
        EXPECT_EQ(colour.a, 1.0f);
    }
    EXPECT_FALSE(style.gradient);
    EXPECT_EQ(style.scaleX, 1.0f);
    EXPECT_EQ(style.scaleY, 1.0f);
    EXPECT_TRUE(style.italic); // italic survives a reset
    EXPECT_EQ(m_text->GetStyleDepth(), 0);
    EXPECT_EQ(m_text->GetDisplayScaleX(), 1.0f);
    EXPECT_EQ(m_text->GetDisplayScaleY(), 1.0f);
    EXPECT_EQ(m_text->GetDefaultHAlign(), kTextAlignLeft);
    EXPECT_EQ(m_text->GetDefaultVAlign(), kTextAlignTop);
    EXPECT_EQ(m_text->GetBatchRaster(), nullptr);

    // Exit mid-batch drops the buffered quads, the stacked styles and the
    // batch raster.
    m_backend->ClearRecord();
    // Batching was never switched off above and Init leaves it on, so these quads are buffered,
    // not drawn.
    m_text->PrintAt("ab", 0, 0);
    m_text->PushStyle();
    ASSERT_EQ(m_text->GetBufferedVertexCount(), 8u);
    ASSERT_EQ(m_text->GetBatchRaster(), m_default.GetRaster());
    m_text->Exit();
    EXPECT_EQ(m_text->GetBufferedVertexCount(), 0u);
    EXPECT_EQ(m_text->GetStyleDepth(), 0);
    EXPECT_EQ(m_text->GetBatchRaster(), nullptr);
    // Leaving batch mode would normally draw the buffer; nothing may come out, because Exit has
    // already dropped it.
    m_text->SetBatchMode(false);
    EXPECT_TRUE(TextDraws().empty());
    EXPECT_EQ(m_text->GetStyle().font, nullptr);
    EXPECT_EQ(m_text->FindFont("default"), nullptr);
    LogCapture log;
    // Reset selects the font named "default", which Exit has removed from the list, so the lookup
    // fails and is logged while the current font stays null.
    m_text->Reset();
    EXPECT_TRUE(log.Contains("TextDisplay::SetFont Illegal font name (default)"));
    // Without a font nothing is drawn or measured.
    m_text->Print("abc");
    EXPECT_TRUE(TextDraws().empty());
    EXPECT_EQ(m_text->GetTextWidth("abc"), 0.0f);
    EXPECT_EQ(m_text->GetLineHeight(), 0.0f);
    // With no font set, the added one becomes current without a SetFont call. Exit has only let go
    // of the fonts; the fixture still owns them, so one can be registered again.
    m_text->AddFont("second", &m_wide);
    EXPECT_EQ(m_text->GetStyle().font, &m_wide);
}

// Lookup gives back the registered pointer itself, and null for a name that is not registered. A
// null name is accepted in both FindFont and AddFont.
TEST_F(TextDisplayTest, FontsAreFoundByName)
{
    struct Case
    {
        const char* name;
        const Font* font;
    };
    const Case cases[] = {
        {"default", &m_default}, {"japan", &m_japan}, {"wide", &m_wide}, {"missing", nullptr}, {nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_text->FindFont(c.name), c.font) << (c.name != nullptr ? c.name : "(null)");
    // A null name is the empty name.
    m_text->AddFont(nullptr, &m_japan);
    EXPECT_EQ(m_text->FindFont(""), &m_japan);
    EXPECT_EQ(m_text->FindFont(nullptr), &m_japan);
}
