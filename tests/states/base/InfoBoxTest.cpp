/*
 * Runs InfoBox frame by frame with chosen time steps and checks how it slides, times out, takes
 * input, draws and reads its layout. The box reads InfoBox.xml when it is built, so a test that
 * wants another layout writes the file first or calls ReloadLayout afterwards. ShowText sets a
 * target height, Update moves the offset toward it, and GetCurrentHeight stays at kSliding until
 * the box arrives; OK input and OK drawing wait for that. Offsets are negative because y grows
 * downward and the box rises from below a 768 pixel high screen.
 */
#include "tests/framework/HudTestSupport.h"

#include "framework/gui/Button.h"
#include "framework/gui/HudLayout.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "pet/GameData.h"
#include "states/base/InfoBox.h"

#include <cmath>
#include <filesystem>

namespace
{
constexpr int kBaseDepth = 4;

class InfoBoxTest : public HudTest
{
protected:
    // The base set-up comes first because m_pictures, used below, comes from the base class.
    // GameData is dropped so that no day or time from an earlier test reaches the box. The picture
    // sizes matter: the drawing and hit tests count on a 64 high header, 32 high lines and 8 wide
    // strapline slices.
    void SetUp() override
    {
        HudTest::SetUp();
        GameData::DestroyInstance();
        Pictures({{"infoBox_head_top", {1024, 64}},
                  {"infoBox_head_bottom", {1024, 32}},
                  {"infoBox_line", {1024, 32}},
                  {"exitButton", {128, 64}},
                  {"okButton_textbox", {192, 64}},
                  {"okstrapline_textbox", {8, 32}}});
        std::filesystem::copy_file(std::string(PW_TEST_SOURCE_DIR) + "/fixtures/HUD/InfoBox.xml",
                                   m_pictures->Folder().Disk("proj/HUD/InfoBox.xml"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    void TearDown() override
    {
        GameData::DestroyInstance();
        HudTest::TearDown();
    }

    // Frames of the fixed clock without touching.
    static void Run(InfoBox& box, int frames, float step = 0.1f)
    {
        // With the default step of 0.1 and the fixture's speed of 20, one frame moves the box 2
        // units.
        for (int i = 0; i < frames; ++i)
            box.Update(step);
    }
};
}

TEST_F(InfoBoxTest, LayoutAlignsXAndMeasuresYFromTheBottom)
{
    InfoBox box(kBaseDepth);
    EXPECT_EQ(ErrorCount(), 0) << Log();
    EXPECT_FLOAT_EQ(box.GetFadeSpeed(), 20.0f);
    EXPECT_FLOAT_EQ(box.GetAutoFadeOutTime(), 1.0f);
    EXPECT_FLOAT_EQ(box.GetSlideHeight(1), -200.0f);
    EXPECT_FLOAT_EQ(box.GetSlideHeight(5), -600.0f);
    struct Expected
    {
        int placement, x, y, z;
    };
    for (const Expected& e : {Expected{InfoBox::kHead, 0, 768, 10}, Expected{InfoBox::kBack, 976, 808, 8},
                              Expected{InfoBox::kContinue, 612, 688, 2}, Expected{InfoBox::kClock, 448, 768, 6},
                              Expected{InfoBox::kWeekNumber, 700, 768, 9}})
    {
        EXPECT_EQ(box.GetPlacement(e.placement).x, e.x) << e.placement;
        EXPECT_EQ(box.GetPlacement(e.placement).y, e.y) << e.placement;
        EXPECT_EQ(box.GetPlacement(e.placement).z, e.z) << e.placement;
    }
    // Hidden below the screen; the base depth is added to every depth, and
    // the date's three texts share the day name's.
    EXPECT_EQ(box.GetHeadTop()->y, 768);
    EXPECT_EQ(box.GetHeadTop()->depth, 14);
    EXPECT_EQ(box.GetBackButton()->GetSprite()->depth, 12);
    EXPECT_EQ(box.GetWeekLabelText().GetDepth(), 9);
    // The week number does not get its own z of 9 plus the base 4, which would be 13; this 9 is
    // the day name's depth.
    EXPECT_EQ(box.GetWeekNumberText().GetDepth(), 9);
    EXPECT_EQ(box.GetOkButton()->GetState(), Button::kDisabled);
    EXPECT_EQ(box.GetCurrentHeight(), InfoBox::kHidden);
}

TEST_F(InfoBoxTest, MissingLayoutOrListsLogAndKeepDefaults)
{
    // The file has a bad speed, no AutoFadeOutTime, two heights instead of six and no Offsets
    // list, so each gap has its own message and its own fallback. It must be written before the
    // box is built.
    Layout("InfoBox.xml", R"(<InfoBox><Constants><FadeSpeed value="-3"/></Constants>
<Positions><a value="0"/><b value="-100"/></Positions></InfoBox>)");
    {
        InfoBox box(kBaseDepth);
        // A speed that would never finish a slide falls back to the default.
        EXPECT_FLOAT_EQ(box.GetFadeSpeed(), 20.0f);
        EXPECT_FLOAT_EQ(box.GetAutoFadeOutTime(), 1.0f);
        EXPECT_FLOAT_EQ(box.GetSlideHeight(1), -100.0f);
        EXPECT_FLOAT_EQ(box.GetSlideHeight(2), 0.0f);
        EXPECT_EQ(box.GetPlacement(InfoBox::kHead).y, 0);
        for (const char* gap : {"FadeSpeed -3 is no speed", "\"Constants\" has no \"AutoFadeOutTime\"",
                                "\"Positions\" gives 2 of 6 heights", "has no \"Offsets\""})
            EXPECT_NE(Log().find(gap), std::string::npos) << gap;
        // Heights beyond the table are refused, not read.
        box.ShowText("T", "B", 7);
        EXPECT_EQ(box.GetTargetHeight(), InfoBox::kHighest);
        EXPECT_NE(Log().find("InfoBox::MoveTo: height 7 outside 0..5"), std::string::npos);
    }
    // The first box is gone by now; the second is built with no file at all and still has to
    // render its six lines.
    std::filesystem::remove(m_pictures->Folder().Disk("proj/HUD/InfoBox.xml"));
    InfoBox box(kBaseDepth);
    EXPECT_NE(Log().find("InfoBox.xml cannot be read"), std::string::npos);
    box.Render();
    EXPECT_EQ(Drawn("infoBox_line").size(), 6u);
}

TEST_F(InfoBoxTest, NumbersBeyondAnyScreenAreRefusedAndLogged)
{
    // 1e39 is too big for a float and is read as inf. The bad heights sit at 1, 2 and 4 with a
    // good one between them, to show that each entry is judged alone and a good one keeps its
    // index.
    Layout("InfoBox.xml", R"(<InfoBox><Constants><FadeSpeed value="inf"/><AutoFadeOutTime value="1.0"/></Constants>
<Positions><a value="0"/><b value="1e39"/><c value="nan"/><d value="-100"/><e value="-3e9"/><f value="-600"/></Positions>
<Offsets><Head x="0" y="2147483647" z="10"/></Offsets></InfoBox>)");
    InfoBox box(kBaseDepth);
    // An endless speed would make a still frame's step no number at all.
    EXPECT_FLOAT_EQ(box.GetFadeSpeed(), InfoBox::kDefaultFadeSpeed);
    for (int height : {1, 2, 4})
        EXPECT_FLOAT_EQ(box.GetSlideHeight(height), 0.0f) << height;
    EXPECT_FLOAT_EQ(box.GetSlideHeight(3), -100.0f);
    // The y is cut down to kMaxValue before the screen height is added; 2147483647 + 768 would
    // overflow an int.
    EXPECT_EQ(box.GetPlacement(InfoBox::kHead).y, HudLayout::kMaxValue + 768);
    for (const char* error : {"FadeSpeed inf is no speed", "height 1 is inf, beyond any screen; it stays 0",
                              "height 2 is nan", "height 4 is -3e+09", "\"y\" of \"Head\" is 2147483647"})
        EXPECT_NE(Log().find(error), std::string::npos) << error << Log();

    box.okShown = true;
    box.ShowText("T", "B", 3);
    // An update of zero seconds comes first, while the box is sliding, and must leave the offset a
    // usable number. After it, 60 frames of 2 units are more than the 50 needed to reach -100.
    box.Update(0.0f);
    Run(box, 60);
    EXPECT_EQ(box.GetCurrentHeight(), 3);
    EXPECT_FLOAT_EQ(box.GetOffset(), -100.0f);
    EXPECT_EQ(box.GetHeadTop()->y, HudLayout::kMaxValue + 768 - 100);
}

TEST_F(InfoBoxTest, ShowTextSlidesUpAndStopsExactlyAtTheHeight)
{
    InfoBox box(kBaseDepth);
    box.okShown = true;
    box.ShowText("Title", "Body", 1);
    EXPECT_EQ(box.GetCurrentHeight(), InfoBox::kSliding);
    EXPECT_EQ(box.GetTitleText().GetText(), "<color 51 230 228>Title</color>");
    EXPECT_EQ(box.GetBodyText().GetText(), "Body");
    // 20 units per second to -200: ten seconds.
    Run(box, 99);
    EXPECT_EQ(box.GetCurrentHeight(), InfoBox::kSliding);
    EXPECT_NEAR(box.GetOffset(), -198.0f, 0.01f);
    // Frame 100 should reach -200, but adding up steps of 0.1 may leave it a hair short, hence two
    // frames. Any overshoot is cut off, so the offset ends up exact.
    Run(box, 2);
    EXPECT_EQ(box.GetCurrentHeight(), 1);
    EXPECT_FLOAT_EQ(box.GetOffset(), -200.0f);
    // The sliding parts move with the offset, the fixed ones stay.
    EXPECT_EQ(box.GetHeadTop()->y, 568);
    EXPECT_EQ(box.GetBackButton()->GetSprite()->y, 608);
    EXPECT_EQ(box.GetTitleText().clip.y, 584);
    EXPECT_EQ(box.GetOkButton()->GetSprite()->y, 708);

    // A title with its own colour is kept as it is.
    box.ShowText("<color 1 2 3>Own</color>", "", 2);
    EXPECT_EQ(box.GetTitleText().GetText(), "<color 1 2 3>Own</color>");
    EXPECT_EQ(Log().find("WARNING: ShowText is called during fading!"), std::string::npos);
    // The slide to height 2 has only just been asked for, so this call warns, yet it is carried
    // out: the target becomes 1.
    box.ShowText("Again", "", 1);
    EXPECT_NE(Log().find("WARNING: ShowText is called during fading!"), std::string::npos);
    EXPECT_EQ(box.GetTargetHeight(), 1);
}

TEST_F(InfoBoxTest, ATextWithoutOkFadesOutAfterItsTime)
{
    InfoBox box(kBaseDepth);
    box.okShown = false;
    box.ShowText("T", "B", 1);
    // The timer runs during the slide: once its second has run out the box
    // turns back down.
    Run(box, 4, 0.25f);
    // Four steps of 0.25 use up the second exactly, without rounding, and the box is still told to
    // rise. The fifth step moves it up once more, to 5 x 20 x 0.25 = 25 units, and turns the
    // target to hidden.
    EXPECT_EQ(box.GetTargetHeight(), 1);
    Run(box, 1, 0.25f);
    EXPECT_EQ(box.GetTargetHeight(), InfoBox::kHidden);
    EXPECT_FLOAT_EQ(box.GetOffset(), -25.0f);
    // It slides down at the same speed and says so once, not on every step.
    Run(box, 200);
    EXPECT_EQ(box.GetCurrentHeight(), InfoBox::kHidden);
    EXPECT_FLOAT_EQ(box.GetOffset(), 0.0f);
    const std::string log = Log();
    size_t warnings = 0;
    for (size_t at = log.find("during fading"); at != std::string::npos; at = log.find("during fading", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u);

    // With OK the text stays until the owner hides it.
    box.okShown = true;
    box.ShowText("T", "B", 1);
    Run(box, 300);
    EXPECT_EQ(box.GetCurrentHeight(), 1);
    box.Hide();
    EXPECT_FALSE(box.okShown);
    Run(box, 200);
    EXPECT_EQ(box.GetCurrentHeight(), InfoBox::kHidden);
}

// The time is taken over when ShowText is called, so SetAutoFadeOutTime does not change a running
// countdown. The first text turns back in its fifth step of 0.25; the second, with 2.5 seconds,
// lasts through ten steps and turns in the eleventh.
TEST_F(InfoBoxTest, ANewFadeOutTimeHoldsForTheTextsShownAfterIt)
{
    InfoBox box(kBaseDepth);
    box.okShown = false;
    box.ShowText("T", "B", 1);
    box.SetAutoFadeOutTime(2.5f);
    // The text already up keeps its second.
    Run(box, 5, 0.25f);
    EXPECT_EQ(box.GetTargetHeight(), InfoBox::kHidden);
    Run(box, 200);

    box.ShowText("T", "B", 1);
    Run(box, 10, 0.25f);
    EXPECT_EQ(box.GetTargetHeight(), 1);
    Run(box, 1, 0.25f);
    EXPECT_EQ(box.GetTargetHeight(), InfoBox::kHidden);

    // A NaN compares as neither below nor above zero, so a plain test for negative values would
    // let it through. Both values must leave the 2.5 in place.
    for (float wrong : {-1.0f, std::nanf("")})
    {
        box.SetAutoFadeOutTime(wrong);
        EXPECT_FLOAT_EQ(box.GetAutoFadeOutTime(), 2.5f);
    }
    EXPECT_NE(Log().find("is no fade-out time"), std::string::npos);
}

TEST_F(InfoBoxTest, OkAndBackReportThroughTheBoxAndEnterConfirms)
{
    InfoBox box(kBaseDepth);
    HudMessageLog log;
    box.RegisterListener(&log);
    box.okShown = true;
    box.GetOkButton()->SetEnabled(true);
    box.ShowText("T", "B", 1);
    // While sliding the OK button takes no input.
    Input(false, 0, 0, platform::vk::kReturn);
    box.Update(0.1f);
    EXPECT_TRUE(log.messages.empty());
    Input(false, 0, 0);
    Run(box, 110);
    ASSERT_EQ(box.GetCurrentHeight(), 1);

    // The OK button (anchored at its right) under the stylus.
    const Sprite* ok = box.GetOkButton()->GetSprite();
    Input(true, ok->x - 64 + 10, ok->y + 10);
    box.Update(0.1f);
    EXPECT_TRUE(log.messages.empty()) << "a press is no click";
    Input(false, ok->x - 64 + 10, ok->y + 10);
    box.Update(0.1f);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"OkClicked"}));

    // Enter does the same and plays the click.
    NDSSoundEngine::Instance()->StopAllSounds();
    Input(false, 0, 0, platform::vk::kReturn);
    box.Update(0.1f);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"OkClicked", "OkClicked"}));
    EXPECT_TRUE(Playing(InfoBox::kConfirmSound));

    // The back button, anchored at its middle.
    // Pressing reports nothing yet; the click reports once.
    const Sprite* back = box.GetBackButton()->GetSprite();
    Input(true, back->x, back->y);
    box.Update(0.1f);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"OkClicked", "OkClicked"}));
    Input(false, back->x, back->y);
    box.Update(0.1f);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"OkClicked", "OkClicked", "BackClicked"}));

    // A disabled OK button ignores Enter.
    box.GetOkButton()->Disable();
    log.messages.clear();
    Input(false, 0, 0, platform::vk::kReturn);
    box.Update(0.1f);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(InfoBoxTest, TheClockShowsTimeDayAndWeekOfTheCareer)
{
    // Days count from 0: day 9 gives text 9 % 7 + 1 = 3 and week 9 / 7 + 1 = 2. Day 13 is text 7,
    // still in week 2, and day 14 starts week 3. Only DayShort3 is added, so the other days show
    // up as their key in angle brackets.
    NDSTextManager::Instance()->AddText("DayShort3", "We");
    NDSTextManager::Instance()->AddText("Week", "Wk");
    GameData* data = GameData::Instance();
    data->SetDay(9);
    data->SetTime(10, 15);
    InfoBox box(kBaseDepth);
    box.Update(0.0f);
    EXPECT_EQ(box.GetClockText().GetText(), "10:15");
    EXPECT_EQ(box.GetDayNameText().GetText(), "We");
    EXPECT_EQ(box.GetWeekLabelText().GetText(), "Wk");
    EXPECT_EQ(box.GetWeekNumberText().GetText(), "2");
    // The clock runs while the box is hidden.
    box.visible = false;
    data->SetDay(13);
    data->SetTime(7, 5);
    box.Update(0.0f);
    EXPECT_EQ(box.GetClockText().GetText(), "07:05");
    EXPECT_EQ(box.GetDayNameText().GetText(), "<DayShort7>");
    EXPECT_EQ(box.GetWeekNumberText().GetText(), "2");
    data->SetDay(14);
    box.Update(0.0f);
    EXPECT_EQ(box.GetDayNameText().GetText(), "<DayShort1>");
    EXPECT_EQ(box.GetWeekNumberText().GetText(), "3");
}

TEST_F(InfoBoxTest, RenderDrawsThePanelAndOkOnlyWhenStanding)
{
    InfoBox box(kBaseDepth);
    box.okShown = true;
    box.ShowText("T", "B", 2);
    box.Update(0.1f);
    box.Render();
    EXPECT_EQ(Drawn("infoBox_head_top").size(), 1u);
    EXPECT_TRUE(Drawn("okstrapline_textbox").empty());
    Run(box, 200);
    ASSERT_EQ(box.GetCurrentHeight(), 2);
    m_backend->ClearRecord();
    box.Render();
    const auto top = Drawn("infoBox_head_top");
    const auto bottom = Drawn("infoBox_head_bottom");
    const auto lines = Drawn("infoBox_line");
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(bottom.size(), 1u);
    ASSERT_EQ(lines.size(), 6u);
    // 768 - 300 = 468 for the upper head, 64 further down the lower head at 532, then six lines of
    // 32 from 564, the last at 724.
    EXPECT_FLOAT_EQ(top[0].top, 468.0f);
    EXPECT_FLOAT_EQ(bottom[0].top, 532.0f);
    EXPECT_FLOAT_EQ(lines[0].top, 564.0f);
    EXPECT_FLOAT_EQ(lines[5].top, 724.0f);
    // The strapline's 8-unit slices across the screen, the OK button and
    // the back button.
    EXPECT_EQ(Drawn("okstrapline_textbox").size(), 128u);
    EXPECT_EQ(Drawn("okButton_textbox").size(), 1u);
    EXPECT_EQ(Drawn("exitButton").size(), 1u);
    box.visible = false;
    m_backend->ClearRecord();
    box.Render();
    EXPECT_TRUE(Draws2D().empty());
}

TEST_F(InfoBoxTest, HitTestLeavesTheHeadersMiddleToTheScreen)
{
    InfoBox box(kBaseDepth);
    box.okShown = false;
    // Without OK the text would leave after its time; switching the fade-out off keeps the box
    // standing for the checks.
    box.autoFadeOut = false;
    box.ShowText("T", "B", 2);
    Run(box, 200);
    ASSERT_EQ(box.GetCurrentHeight(), 2);
    const int top = 768 - 300;
    EXPECT_TRUE(box.HitTest(100, top + 10));
    // 318 and 946 are the two ends of the gap that lets touches through. At x 400 the box takes
    // them again 50 pixels below its top, and its last row is 468 + 64 + 32 + 192 - 1 = 755.
    EXPECT_FALSE(box.HitTest(318, top + 10));
    EXPECT_FALSE(box.HitTest(946, top + 47));
    EXPECT_TRUE(box.HitTest(947, top + 10));
    EXPECT_TRUE(box.HitTest(400, top + 50));
    EXPECT_TRUE(box.HitTest(400, top + 64 + 32 + 6 * 32 - 1));
    EXPECT_FALSE(box.HitTest(400, top + 64 + 32 + 6 * 32));
    EXPECT_FALSE(box.HitTest(400, top - 1));
}

TEST_F(InfoBoxTest, ReloadLayoutReplacesThePartsAtTheCurrentOffset)
{
    InfoBox box(kBaseDepth);
    box.okShown = true;
    box.ShowText("T", "B", 1);
    Run(box, 110);
    // Entries are matched by their order, not by tag name: the empty b holds the second place so
    // that o is read as the OK button's. Its y, 768 - 100 = 668, ignores the offset, while the
    // header gets 768 - 10 - 200 = 558.
    Layout("InfoBox.xml", R"(<InfoBox><Positions><a value="0"/><b value="-200"/></Positions>
<Offsets><h x="16" y="-10" z="1"/><b/><o align="center" y="-100"/></Offsets></InfoBox>)");
    box.ReloadLayout();
    EXPECT_EQ(box.GetHeadTop()->x, 16);
    EXPECT_EQ(box.GetHeadTop()->y, 768 - 10 - 200);
    EXPECT_EQ(box.GetOkButton()->GetSprite()->x, 512);
    EXPECT_EQ(box.GetOkButton()->GetSprite()->y, 668);
}
