/*
 * Checks the text items in two ways. The first group of tests compares the markup that an item
 * composes for its state, with the clock set by hand so that the pulse has a known alpha. The
 * second group renders screens off screen with a block font and reads single pixels back, which
 * covers places, slides, the text box and the debug outlines. Pixel tests load a screen, bring it
 * into a state, draw one frame and only then look at bounds, since those of a text come from
 * drawing.
 */
#include "MenuTestSupport.h"

#include "core/TimeInfo.h"
#include "graphics/DebugDisplay.h"
#include "graphics/Font.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "levelgame/menu/MenuStaticText.h"
#include "levelgame/menu/MenuTextArea.h"
#include "levelgame/menu/MenuTextButton.h"
#include "tests/graphics/FontTestUtil.h"
#include "MenuDrawSuite.h"

namespace
{
// At 0.25 s the pulse is at its brightest, at 0 s in the middle.
constexpr float kPulsePeak = 0.25f;

// Resets the clock around each test, because the pulse depends on the total time and a value left
// by another test would change the composed colours.
class MenuTextMarkupTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        TimeInfo::DestroyInstance();
    }
    void TearDown() override
    {
        TimeInfo::DestroyInstance();
        MenuFixture::TearDown();
    }

    // Builds a screen with a single element and returns its item, or null if there is not exactly
    // one item or it is of another kind. The item belongs to m_menu, so the next call makes the
    // earlier pointer invalid.
    template <class Kind>
    Kind* Build(const std::string& element)
    {
        m_menu = LoadText("<Screen>" + element + "</Screen>");
        return m_menu->GetItemCount() == 1 ? dynamic_cast<Kind*>(m_menu->GetItemAt(0)) : nullptr;
    }

    std::unique_ptr<CueMenu> m_menu;
};
}

TEST_F(MenuTextMarkupTest, ATextButtonIsOrangePulsingWhenSelectedAndDarkWhenDisabled)
{
    // At the peak of the pulse the alpha is 255, which is the fourth number in the selected cases.
    TimeInfo::Instance()->SetTotalTime(kPulsePeak);
    // Square brackets in the XML become angle brackets in the drawn text. Where an outer colour
    // must win, the inner colour tags turn into "ignore" tags that keep their numbers. A disabled
    // button therefore wraps its normal or its selected text in the dark colour, and a selected
    // one wraps its selected text in the pulse.
    const struct
    {
        const char* element;
        bool selected;
        bool enabled;
        const char* drawn;
    } cases[] = {
        {"<TextButton text='Play'/>", false, true, "<color 205 77 0>Play</color>"},
        {"<TextButton text='Play'/>", true, true, "<color 255 255 255 255>Play</color>"},
        {"<TextButton text='Play'/>", false, false, "<color 101 38 0><ignore 205 77 0>Play</ignore></color>"},
        {"<TextButton text='Play'/>", true, false, "<color 101 38 0><ignore 255 255 255 255>Play</ignore></color>"},
        {"<TextButton text='Play' selectedText='[color 0 0 255]PLAY[/color]'/>", true, true,
         "<color 255 255 255 255><ignore 0 0 255>PLAY</ignore></color>"},
        {"<TextButton/>", false, true, ""},
    };
    for (const auto& c : cases)
    {
        // Each case gets a new button, because selecting and disabling would otherwise add up.
        MenuTextButton* button = Build<MenuTextButton>(c.element);
        ASSERT_NE(button, nullptr) << c.element;
        if (c.selected)
            button->Select();
        if (!c.enabled)
            button->Disable();
        EXPECT_EQ(button->ComposeText(), c.drawn) << c.element;
        EXPECT_EQ(button->IsSelectable(), c.enabled) << c.element;
    }

    // The text keeps its wrapper; a new text replaces it as it is.
    MenuTextButton* button = Build<MenuTextButton>("<TextButton text='Play'/>");
    // The orange wrapper is part of the stored text from loading on. SetText stores its argument
    // without one, so "Stop" is drawn without a colour of its own.
    EXPECT_EQ(button->GetText(), "<color 205 77 0>Play</color>");
    button->SetText("Stop");
    EXPECT_EQ(button->GetText(), "Stop");
    EXPECT_EQ(button->ComposeText(), "Stop");

    // Selected, it shows the plain text it was loaded with, in a pulse whose
    // alpha runs from 55 to 255 once a second.
    TimeInfo::Instance()->SetTotalTime(0.0f);
    // "Play" comes back although the text is now "Stop", since the selected text was fixed at
    // loading. The alpha follows 155 + 100 * sin(2 * pi * t): 155 at 0 s, 255 at 0.25 s and 55 at
    // 0.75 s.
    button->Select();
    EXPECT_EQ(button->ComposeText(), "<color 255 255 255 155>Play</color>");
    TimeInfo::Instance()->SetTotalTime(0.75f);
    EXPECT_EQ(button->ComposeText(), "<color 255 255 255 55>Play</color>");
}

TEST_F(MenuTextMarkupTest, AStaticTextHighlightsGlowsAndGreys)
{
    // At 0.75 s the pulse is at its lowest, alpha 55. That separates a glowing text from a steady
    // one at 255, which the peak of the pulse could not do.
    TimeInfo::Instance()->SetTotalTime(kPulsePeak + 0.5f);
    // "noglow" holds the highlight steady but does not stop a glow that was set by SetGlow. A
    // disabled text without colours turns half-transparent grey, while one with colour tags gets
    // the dark colour with its own tags ignored.
    const struct
    {
        const char* element;
        bool highlight;
        bool glow;
        bool enabled;
        const char* drawn;
    } cases[] = {
        {"<StaticText text='[color 255 0 0]Hi[/color]'/>", false, false, true, "<color 255 0 0>Hi</color>"},
        // Without "alter" the highlight shows the text with its colours off.
        {"<StaticText text='[color 255 0 0]Hi[/color]'/>", true, false, true,
         "<color 255 255 255 55><ignore 255 0 0>Hi</ignore></color>"},
        {"<StaticText text='Hi' alter='Ho' noglow='true'/>", true, false, true, "<color 255 255 255 255>Ho</color>"},
        // "noglow" is exact.
        {"<StaticText text='Hi' alter='Ho' noglow='TRUE'/>", true, false, true, "<color 255 255 255 55>Ho</color>"},
        {"<StaticText text='Hi'/>", false, true, true, "<color 255 255 255 55>Hi</color>"},
        {"<StaticText text='Hi' noglow='true'/>", false, true, true, "<color 255 255 255 55>Hi</color>"},
        {"<StaticText text='Hi'/>", false, false, false, "<color 128 128 128 128>Hi</color>"},
        {"<StaticText text='[color 1 2 3]Hi[/color]'/>", false, false, false,
         "<color 101 38 0><ignore 1 2 3>Hi</ignore></color>"},
        // Highlighted, a disabled text is not greyed.
        {"<StaticText text='Hi' alter='Ho' noglow='true'/>", true, false, false, "<color 255 255 255 255>Ho</color>"},
    };
    for (const auto& c : cases)
    {
        MenuStaticText* text = Build<MenuStaticText>(c.element);
        ASSERT_NE(text, nullptr) << c.element;
        // Both switches are set in each case, also to false, so a row states the whole condition
        // of the item.
        text->SetHighlight(c.highlight);
        text->SetGlow(c.glow);
        if (!c.enabled)
            text->Disable();
        EXPECT_EQ(text->ComposeText(), c.drawn) << c.element;
        EXPECT_FALSE(text->IsSelectable()) << c.element;
    }
    // Without "alter" the alternative text is made from the text itself, with its colour tags
    // turned off.
    EXPECT_EQ(Build<MenuStaticText>("<StaticText text='[color 255 0 0]Hi[/color]'/>")->GetAlternativeText(),
              "<ignore 255 0 0>Hi</ignore>");
}

TEST_F(MenuTextMarkupTest, TextsAreExpandedBeforeTheyAreDrawn)
{
    MenuStaticText* text = Build<MenuStaticText>("<StaticText text='Hi %who%'/>");
    // The variable is set after the item was loaded and still shows up, so the expansion happens
    // when the text is composed.
    m_menu->SetStringVariable("%who%", "Rex");
    EXPECT_EQ(text->ComposeText(), "Hi Rex");
    MenuTextButton* button = Build<MenuTextButton>("<TextButton text='Go %who%'/>");
    // Build has replaced the menu, so the variable has to be set on the new one.
    m_menu->SetStringVariable("%who%", "Tom");
    EXPECT_EQ(button->ComposeText(), "<color 205 77 0>Go Tom</color>");
}

TEST_F(MenuTextMarkupTest, HorizontalAlignmentIgnoresCaseAndWarnsOfOtherWords)
{
    const struct
    {
        const char* value;
        bool has;
        int alignment;
    } cases[] = {
        {"left", true, kTextAlignLeft},   {"RIGHT", true, kTextAlignRight}, {"CENTER", true, kTextAlignCentre},
        {"Center", true, kTextAlignCentre}, {"middle", false, 0},
    };
    for (const auto& c : cases)
    {
        // The log keeps growing over the cases, so each one compares with the count at its start.
        // An unknown word warns twice, once from the static text and once from the button, and
        // leaves the item without an alignment.
        const int warnings = m_log.Warnings();
        const std::string attribute = std::string("halign='") + c.value + "'";
        MenuStaticText* text = Build<MenuStaticText>("<StaticText " + attribute + "/>");
        EXPECT_EQ(text->HasAlignment(), c.has) << c.value;
        EXPECT_EQ(text->GetAlignment(), c.alignment) << c.value;
        MenuTextButton* button = Build<MenuTextButton>("<TextButton " + attribute + "/>");
        EXPECT_EQ(button->HasAlignment(), c.has) << c.value;
        EXPECT_EQ(button->GetAlignment(), c.alignment) << c.value;
        EXPECT_EQ(m_log.Warnings(), warnings + (c.has ? 0 : 2)) << c.value;
    }
    EXPECT_TRUE(m_log.Contains("MenuTextButton::Create: Unknown halign parameter: middle"));
}

TEST_F(MenuTextMarkupTest, ATextButtonAnswersOnlyOnceSettledAndSelected)
{
    m_menu = LoadText("<Screen>"
                      "<TextButton name='one' text='One' OnSelect='SetMenu options;Return 1'/>"
                      "<StaticText name='label' text='-'/>"
                      "<TextButton name='two' text='Two'/>"
                      "</Screen>");
    // Messages go straight to the item and not through the screen, so the button itself has to
    // check whether it may answer.
    auto* one = m_menu->GetItem("one", 0);
    const int select = MessageId("menu select");
    const int down = MessageId("menu down");
    const int up = MessageId("menu up");

    // Not selected: nothing.
    one->HandleMessage(select, nullptr);
    EXPECT_TRUE(m_recorder.sent.empty());
    // Selected but still sliding in: nothing.
    m_menu->Select("one");
    // The transition puts the items back into their waiting state while the selection stays, which
    // gives a selected button that has not settled.
    m_menu->Transition(kMenuFadingIn);
    one->HandleMessage(select, nullptr);
    one->HandleMessage(down, nullptr);
    EXPECT_TRUE(m_recorder.sent.empty());
    EXPECT_EQ(m_menu->GetCurrentName(), "one");

    // Showing the screen settles its items at once, without any update.
    m_menu->Transition(kMenuShown);
    EXPECT_EQ(one->HandleMessage(select, nullptr), nullptr);
    // The commands run in script order, and they carry the button as their item.
    EXPECT_EQ(m_recorder.Commands(), (std::vector<std::string>{"SetMenu options", "Return 1"}));
    EXPECT_EQ(m_recorder.sent[0].item, one);
    EXPECT_TRUE(m_log.Contains("Text Button selected.\n"));
    // Down skips the label; up wraps back.
    one->HandleMessage(down, nullptr);
    EXPECT_EQ(m_menu->GetCurrentName(), "two");
    // "one" has lost the selection and would ignore the message, so it goes to the item that is
    // now current.
    m_menu->GetCurrentItem()->HandleMessage(up, nullptr);
    EXPECT_EQ(m_menu->GetCurrentName(), "one");
    // One cue for the select and one for each move. The messages ignored earlier left none.
    EXPECT_EQ(m_menu->cues, (std::vector<std::string>{"select", "toggle", "toggle"}));

    // The static text and the text area ignore every message.
    auto* label = m_menu->GetItem("label", 0);
    // Selected and still is the very condition in which a button answers, so the silence here is
    // due to the kind of item.
    label->Select();
    label->SetFadeState(kMenuFadeStill);
    EXPECT_EQ(label->HandleMessage(select, nullptr), nullptr);
}

namespace
{
// A quarter of the 800 by 600 virtual screen in both directions, so virtual places divided by 4
// give pixels.
constexpr int kWidth = 200;
constexpr int kHeight = 150;
// Block glyphs are 5 wide and 8 high under an empty row, 6 apart.
constexpr float kGlyphWidth = 5.0f;

// Screens drawn off screen with a font of solid blocks, at a quarter of the
// virtual screen's size.
class MenuTextPixelTest : public MenuDrawSuite
{
protected:
    // The graphics suite may fail to start. Drawing must not be set up then, because a fatal
    // failure in the base only returns from the base.
    void SetUp() override
    {
        MenuGlSuite::SetUp();
        if (HasFatalFailure())
            return;
        StartDrawing(kWidth, kHeight, "plain", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"default"}, kPulsePeak);
    }

    void TearDown() override
    {
        // The menu goes first, while the fonts and the graphics its items may use are still there.
        m_menu.reset();
        StopDrawing();
        MenuGlSuite::TearDown();
    }

    void Load(const std::string& xml)
    {
        m_menu = std::make_unique<Menu>();
        m_menu->SetListener(&m_recorder);
        XmlParser parser;
        std::unique_ptr<XmlNode> root = parser.ParseText(xml.c_str(), static_cast<int>(xml.size()));
        ASSERT_NE(root, nullptr);
        m_menu->Load(root.release(), true, false);
        // The factor is 0.25 on both axes, which the divisions by 4 in FirstGlyph rely on.
        m_menu->SetScale(kWidth / 800.0f, kHeight / 600.0f);
    }

    // One frame of the screen on black, the text box the whole target.
    std::vector<RwRGBA> Draw()
    {
        // A text area moves the text box while it is drawn, so the box is set back before each
        // frame. Otherwise a second frame would start from the box of the first.
        TextDisplay::Instance()->SetViewport(0.0f, 0.0f, kWidth, kHeight);
        m_target.Clear(Color(0.0f, 0.0f, 0.0f, 1.0f), 3);
        EXPECT_TRUE(m_target.BeginUpdate());
        m_menu->Render();
        m_target.EndUpdate();
        return ReadBack(m_target.GetFrameRaster());
    }

    // Pixels are stored row by row and fractions are cut off: (22.5, 25) reads index 25 * 200 + 22
    // = 5022. Nothing checks the range, so callers must stay inside the target. The reference
    // points into the given vector.
    static const RwRGBA& At(const std::vector<RwRGBA>& pixels, float x, float y)
    {
        return pixels[static_cast<size_t>(static_cast<int>(y) * kWidth + static_cast<int>(x))];
    }

    // The middle of the first glyph of a text placed at the virtual point.
    static const RwRGBA& FirstGlyph(const std::vector<RwRGBA>& pixels, float x, float y)
    {
        // For the virtual point (80, 80) this is (20 + 2.5, 20 + 5). The 5 downwards passes the
        // empty top row and half of the 8 rows of the block.
        return At(pixels, x / 4.0f + kGlyphWidth / 2.0f, y / 4.0f + 5.0f);
    }

    std::unique_ptr<Menu> m_menu;
};
}

TEST_F(MenuTextPixelTest, TextItemsDrawInTheirColoursAtTheirScaledPlaces)
{
    Load("<Screen>"
         "<TextButton name='play' text='AAA' position='80,80'/>"
         "<TextButton name='quit' text='AAA' position='80,240'/>"
         "<TextButton name='load' text='AAA' position='80,400'/>"
         "<StaticText name='grey' text='AAA' position='400,80'/>"
         "<StaticText name='hidden' text='AAA' position='400,240'/>"
         "<TextArea position='400,400' size='400,200'/>"
         "<StaticText name='boxed' text='AAA' position='40,40'/>"
         "</Screen>");
    m_menu->Select("play");
    m_menu->GetItem("quit", 0)->Disable();
    // Disabled plain text is grey 128 with alpha 128. Over black that leaves 128 * 128 / 255,
    // about 64, in each channel.
    m_menu->GetItem("grey", 0)->Disable();
    m_menu->GetItem("hidden", 0)->Hide();
    m_menu->Transition(kMenuShown);
    const std::vector<RwRGBA> pixels = Draw();

    EXPECT_TRUE(Near(FirstGlyph(pixels, 80, 80), 255, 255, 255, 4));
    EXPECT_TRUE(Near(FirstGlyph(pixels, 80, 240), 101, 38, 0, 4));
    EXPECT_TRUE(Near(FirstGlyph(pixels, 80, 400), 205, 77, 0, 4));
    // Half-transparent grey over black.
    EXPECT_TRUE(Near(FirstGlyph(pixels, 400, 80), 64, 64, 64, 6));
    EXPECT_TRUE(Near(FirstGlyph(pixels, 400, 240), 0, 0, 0));
    // The text area moves the text box for the items after it.
    EXPECT_TRUE(Near(FirstGlyph(pixels, 440, 440), 255, 255, 255, 4));
    // The area at (400, 400) becomes the corner for the later item, so (40, 40) ends up at (440,
    // 440) and its own place stays black. The items before the area are not affected.
    EXPECT_TRUE(Near(FirstGlyph(pixels, 40, 40), 0, 0, 0));
    // Between two glyphs there is background.
    EXPECT_TRUE(Near(At(pixels, 20.0f + kGlyphWidth + 0.5f, 25.0f), 0, 0, 0));

    // The drawn bounds are the glyphs' pixels: three cells 6 apart, 8 high
    // below the empty top row.
    const Rect bounds = m_menu->GetItem("load", 0)->GetBounds();
    // These bounds are in pixels of the target and not in virtual units: 80 / 4 = 20 across and
    // 400 / 4 = 100 down. The width is two steps of 6 plus one block of 5, which is 17, and the
    // height counts the empty top row with the 8 of the block.
    EXPECT_FLOAT_EQ(bounds.x, 20.0f);
    EXPECT_NEAR(bounds.width, 17.0f, 1.0f);
    EXPECT_NEAR(bounds.y, 100.0f, 1.0f);
    EXPECT_NEAR(bounds.height, 9.0f, 1.0f);
}

TEST_F(MenuTextPixelTest, SlidingItemsAreDrawnAwayFromTheirPlaces)
{
    // The three items differ in how they arrive: by default from the left, with "scroll left" from
    // the right, and with "none" not sliding at all.
    Load("<Screen>"
         "<StaticText name='left' text='AAA' position='400,80'/>"
         "<StaticText name='right' text='AAA' position='40,240' fademode='scroll left'/>"
         "<StaticText name='still' text='AAA' position='400,400' fademode='none'/>"
         "</Screen>");
    // No update follows, so the sliding items are still at the far end of their way and their
    // places must be black. The item without a slide is drawn in place from the first frame.
    m_menu->Transition(kMenuFadingIn);
    std::vector<RwRGBA> pixels = Draw();
    EXPECT_TRUE(Near(FirstGlyph(pixels, 400, 80), 0, 0, 0));
    EXPECT_TRUE(Near(FirstGlyph(pixels, 40, 240), 0, 0, 0));
    EXPECT_TRUE(Near(FirstGlyph(pixels, 400, 400), 255, 255, 255, 4));

    // Half way in, the text from the right is 250 units (62.5 pixels) right
    // of its place.
    MenuItem* right = m_menu->GetItem("right", 0);
    // State and delay are set by hand to skip the wait. Time divided by the fade speed then gives
    // exactly half of the progress, whatever the speed is.
    right->SetFadeState(kMenuFadeSlideIn);
    right->SetFadeDelay(0.0f);
    right->UpdateFade(0.5f / MenuItem::kDefaultFadeSpeed);
    pixels = Draw();
    EXPECT_TRUE(Near(FirstGlyph(pixels, 40, 240), 0, 0, 0));
    // The virtual x of 290 is pixel 72.5, and the middle of the glyph lies 2.5 further at 75.
    EXPECT_TRUE(Near(FirstGlyph(pixels, 40 + 250, 240), 255, 255, 255, 4));

    // Hidden, the screen draws nothing at all.
    m_menu->Transition(kMenuHidden);
    pixels = Draw();
    EXPECT_TRUE(Near(FirstGlyph(pixels, 400, 400), 0, 0, 0));
}

TEST_F(MenuTextPixelTest, MenuBoxesOutlineTheBoundsGrownToTheMinimumArea)
{
    DebugDisplay::Instance()->Init();
    // The boxes are a debug category and must be switched on before the frame is drawn.
    DebugDisplay::Instance()->SetCategoryEnabled("Display Menu Boxes", true);
    Load("<Screen><StaticText name='label' text='A' position='80,80' minArea='200,40'/></Screen>");
    m_menu->Transition(kMenuShown);
    const std::vector<RwRGBA> pixels = Draw();

    // A single glyph covers only about 5 by 9 pixels, so the size must come from the minimum area.
    // It is taken in pixels, not scaled by 0.25, and the box grows without moving its left edge.
    const Rect bounds = m_menu->GetItem("label", 0)->GetBounds();
    EXPECT_FLOAT_EQ(bounds.x, 20.0f);
    EXPECT_FLOAT_EQ(bounds.width, 200.0f);
    EXPECT_FLOAT_EQ(bounds.height, 40.0f);
    // 30 % red inside the box beside the glyph, nothing outside it.
    EXPECT_TRUE(Near(At(pixels, 60.0f, bounds.y + 20.0f), 77, 0, 0, 3));
    // The box starts at x = 20, so 10 is to the left of it. The next point is 45 below its top
    // edge and so under its height of 40.
    EXPECT_TRUE(Near(At(pixels, 10.0f, bounds.y + 20.0f), 0, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 60.0f, bounds.y + 45.0f), 0, 0, 0));
}
