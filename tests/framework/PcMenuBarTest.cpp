/*
 * Tests PcMenuBar, a column of icon entries with five slots, two scroll arrows and a toggle that
 * opens and closes it. A test builds a bar, sets the mouse with Input, runs Update so that the bar
 * reads it, and then looks at the bar's state, at the messages collected by a HudMessageLog and at
 * what Render drew. The fixture supplies the pictures and the layout file before a bar is built,
 * since the bar takes its places from that file; the mouse coordinates in the tests follow the
 * same layout.
 */
#include "HudTestSupport.h"

#include "framework/gui/Button.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"

#include <filesystem>

namespace
{
constexpr const char* kIcons = "<PP>\\HUD\\icons.tga";
constexpr int kBaseDepth = 10;
constexpr int kEntryX = 64;
constexpr int kEntryY = 160;

class PcMenuBarTest : public HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The icons picture has eight rows of 64 with three frames of 64 across, so frame f of
        // entry i begins at (64 f, 64 i).
        Pictures({{"side_menu_open", {128, 512}},
                  {"side_menu_standalone", {128, 512}},
                  {"side_menu_closed", {128, 128}},
                  {"side_menu_scroller_arrows", {192, 32}},
                  {"stats_button", {64, 32}},
                  {"side_menu_icon_edge", {128, 512}},
                  {"icons", {192, 64 * 8}}});
        // Copied again for each test, since one of them removes the file and later writes an
        // incomplete one.
        std::filesystem::copy_file(std::string(PW_TEST_SOURCE_DIR) + "/fixtures/HUD/PcMenuBar.xml",
                                   m_pictures->Folder().Disk("proj/HUD/PcMenuBar.xml"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // A press and a release with an update after each: the bar reads the mouse as it stands at an
    // update, so without the one in between it would miss the press.
    void Click(PcMenuBar& bar, int x, int y)
    {
        Input(true, x, y);
        bar.Update(0.1f);
        Input(false, x, y);
        bar.Update(0.1f);
    }

    static std::vector<int> Visible(const PcMenuBar& bar)
    {
        std::vector<int> entries;
        for (int slot = 0; slot < PcMenuBar::kVisibleEntries; ++slot)
            entries.push_back(bar.GetEntryInSlot(slot));
        return entries;
    }

    // The entry of the last "Selected", or -1.
    static int LastSelected(const HudMessageLog& log)
    {
        // Searched from the back, because other messages such as "Changed" may follow the one that
        // is wanted.
        for (auto it = log.messages.rbegin(); it != log.messages.rend(); ++it)
        {
            if (it->name == "Selected")
                return it->param;
        }
        return -1;
    }

    static std::vector<std::string> Keys(int count)
    {
        std::vector<std::string> keys;
        for (int i = 0; i < count; ++i)
            keys.push_back("Entry" + std::to_string(i));
        return keys;
    }
};
}

TEST_F(PcMenuBarTest, ASevenEntryBarScrollsRoundWithItsArrows)
{
    const auto keys = Keys(7);
    // Seven entries for five slots make the bar scroll. Slot s shows entry (first + s) mod 7:
    // after three clicks on the lower arrow the first entry is 3, and slot 4 shows (3 + 4) mod 7 =
    // 0.
    PcMenuBar bar(kIcons, 7, keys.data(), kBaseDepth, false);
    EXPECT_EQ(ErrorCount(), 0);
    EXPECT_TRUE(bar.IsScrolling());
    EXPECT_TRUE(bar.GetOnArrow()->IsEnabled());
    EXPECT_EQ(Visible(bar), (std::vector<int>{0, 1, 2, 3, 4}));
    Click(bar, 40, 485);
    Click(bar, 40, 485);
    EXPECT_EQ(Visible(bar), (std::vector<int>{2, 3, 4, 5, 6}));
    // The entries stand in their slots.
    EXPECT_EQ(bar.GetEntry(2)->GetSprite()->y, kEntryY);
    EXPECT_EQ(bar.GetEntry(6)->GetSprite()->y, kEntryY + 4 * 64);
    Click(bar, 40, 485);
    EXPECT_EQ(Visible(bar), (std::vector<int>{3, 4, 5, 6, 0}));

    // Slot 0 now shows entry 3: clicking it selects 3.
    HudMessageLog log;
    bar.RegisterListener(&log);
    Click(bar, kEntryX, kEntryY);
    EXPECT_EQ(LastSelected(log), 3);
    EXPECT_EQ(bar.GetChosenEntry(), 3);

    PcMenuBar fresh(kIcons, 7, keys.data(), kBaseDepth, false);
    // The upper arrow goes one entry back, here from 0 round to 6.
    Click(fresh, 40, 115);
    EXPECT_EQ(fresh.GetFirstVisible(), 6);
    EXPECT_EQ(Visible(fresh), (std::vector<int>{6, 0, 1, 2, 3}));
}

TEST_F(PcMenuBarTest, FiveEntriesStandStillWithBothArrowsDisabled)
{
    // As many entries as slots leave nothing to scroll, and passing no keys leaves the entry texts
    // empty.
    PcMenuBar bar(kIcons, 5, nullptr, kBaseDepth, false);
    EXPECT_FALSE(bar.IsScrolling());
    EXPECT_FALSE(bar.GetBackArrow()->IsEnabled());
    EXPECT_FALSE(bar.GetOnArrow()->IsEnabled());
    Click(bar, 40, 485);
    EXPECT_EQ(bar.GetFirstVisible(), 0);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(bar.GetEntry(i)->GetSprite()->x, kEntryX) << i;
        EXPECT_EQ(bar.GetEntry(i)->GetSprite()->y, kEntryY + 64 * i) << i;
        EXPECT_EQ(bar.GetEntry(i)->GetSprite()->depth, 12) << i;
        EXPECT_EQ(bar.GetEntryText(i), "");
    }
    // Each entry's three frames come from its own row of the picture.
    EXPECT_EQ(bar.GetEntry(3)->GetSprite()->GetFrameRecord(2)->sourceX, 128);
    EXPECT_EQ(bar.GetEntry(3)->GetSprite()->GetFrameRecord(2)->sourceY, 192);
    bar.Render();
    // Bar, toggle, the disabled arrows' third frames, the five entries each
    // under an icon edge.
    EXPECT_EQ(Drawn("side_menu_open").size(), 1u);
    EXPECT_EQ(Drawn("stats_button").size(), 1u);
    EXPECT_EQ(Drawn("side_menu_scroller_arrows").size(), 2u);
    EXPECT_EQ(Drawn("icons").size(), 5u);
    EXPECT_EQ(Drawn("side_menu_icon_edge").size(), 5u);
}

TEST_F(PcMenuBarTest, TheEntryUnderTheMouseGrowsAndShowsItsToolTip)
{
    NDSTextManager::Instance()->AddText("Entry1", "Second");
    const auto keys = Keys(3);
    PcMenuBar bar(kIcons, 3, keys.data(), kBaseDepth, false);
    HudMessageLog log;
    bar.RegisterListener(&log);
    // The height 160 + 64 + 5 = 229 falls in the second slot. With no button down, hovering is
    // enough to choose the entry and show its tool tip, but it sends no "Selected".
    Input(false, kEntryX + 5, kEntryY + 64 + 5);
    bar.Update(0.1f);
    bar.Update(0.1f);
    EXPECT_TRUE(bar.IsToolTipShown());
    EXPECT_EQ(bar.GetToolTip().GetText(), "Second");
    EXPECT_EQ(bar.GetToolTip().clip.x, kEntryX + 40);
    EXPECT_EQ(bar.GetToolTip().clip.y, kEntryY + 64 - 10);
    EXPECT_FLOAT_EQ(bar.GetEntry(1)->GetSprite()->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(bar.GetEntry(0)->GetSprite()->scaleX, 0.8f);
    // "Changed" on every frame over the entry.
    EXPECT_EQ(log.messages, (std::vector<HudMessageLog::Message>{{"Changed", 1}, {"Changed", 1}}));
    EXPECT_EQ(bar.GetChosenEntry(), 1);
    bar.Render();
    EXPECT_FALSE(Draws2D().empty());

    Input(false, 600, 600);
    bar.Update(0.1f);
    EXPECT_FALSE(bar.IsToolTipShown());
    EXPECT_FLOAT_EQ(bar.GetEntry(1)->GetSprite()->scaleX, 0.8f);
    EXPECT_EQ(log.messages.size(), 2u);
}

TEST_F(PcMenuBarTest, DisabledEntriesNeitherAnswerNorGrow)
{
    PcMenuBar bar(kIcons, 4, nullptr, kBaseDepth, false);
    HudMessageLog log;
    bar.RegisterListener(&log);
    // A disabled entry shows its third frame, index 2, and gives no message, tool tip or growth.
    // Once it is enabled, the same click selects it.
    bar.DisableEntry(2);
    EXPECT_EQ(bar.GetEntry(2)->GetSprite()->currentFrame, 2);
    Click(bar, kEntryX, kEntryY + 128);
    EXPECT_TRUE(log.messages.empty());
    EXPECT_FALSE(bar.IsToolTipShown());
    EXPECT_FLOAT_EQ(bar.GetEntry(2)->GetSprite()->scaleX, 0.8f);
    bar.EnableEntry(2);
    Click(bar, kEntryX, kEntryY + 128);
    EXPECT_EQ(LastSelected(log), 2);
    // Indices outside the bar are refused.
    bar.DisableEntry(4);
    bar.SetEntryText(-1, "x");
    // Four entries have the indices 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(bar.GetEntry(4), nullptr);
    EXPECT_NE(Log().find("PcMenuBar: no entry 4 of 4"), std::string::npos);
}

TEST_F(PcMenuBarTest, TheToggleOpensAndClosesAndItsTapSelectsNothing)
{
    PcMenuBar bar(kIcons, 3, nullptr, kBaseDepth, false);
    HudMessageLog log;
    bar.RegisterListener(&log);
    EXPECT_EQ(bar.GetState(), PcMenuBar::kOpen);
    EXPECT_EQ(bar.GetToggle()->currentFrame, 1);
    EXPECT_TRUE(bar.HitTest(10, 110));
    Click(bar, 100, 105);
    EXPECT_EQ(bar.GetState(), PcMenuBar::kClosed);
    EXPECT_EQ(bar.GetToggle()->currentFrame, 0);
    EXPECT_EQ(bar.GetToggle()->x, 48);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"MenuBarClosed"}));
    // The closed bar ends between these two points: x 79 still hits it and x 80 does not.
    EXPECT_TRUE(bar.HitTest(79, 171));
    EXPECT_FALSE(bar.HitTest(80, 110));
    // Forgets what was drawn earlier, so the counts below cover just the next Render.
    m_backend->ClearRecord();
    bar.Render();
    EXPECT_EQ(Drawn("side_menu_closed").size(), 1u);
    EXPECT_TRUE(Drawn("icons").empty());

    // The closed toggle lies over the first entry: the tap that opens the
    // bar, and the mouse resting there, select nothing.
    Click(bar, 60, 160);
    EXPECT_EQ(bar.GetState(), PcMenuBar::kOpen);
    Input(false, 60, 160);
    bar.Update(0.1f);
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"MenuBarClosed", "MenuBarOpened", "Changed"}));
    // Opening a bar that is already open sends no message, so the count stays at 3.
    bar.Open();
    EXPECT_EQ(log.messages.size(), 3u);
}

TEST_F(PcMenuBarTest, ALockedBarIgnoresInputAndAStandaloneOneHasNoToggle)
{
    PcMenuBar bar(kIcons, 3, nullptr, kBaseDepth, false);
    HudMessageLog log;
    bar.RegisterListener(&log);
    bar.locked = true;
    // On an unlocked bar the first click would close it and the second would select entry 0.
    Click(bar, 100, 105);
    Click(bar, kEntryX, kEntryY);
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(bar.GetState(), PcMenuBar::kOpen);

    PcMenuBar standalone(kIcons, 3, nullptr, kBaseDepth, true);
    standalone.RegisterListener(&log);
    Click(standalone, 100, 105);
    EXPECT_EQ(standalone.GetState(), PcMenuBar::kOpen);
    standalone.Render();
    EXPECT_EQ(Drawn("side_menu_standalone").size(), 1u);
    EXPECT_FLOAT_EQ(Drawn("side_menu_standalone")[0].left, 4.0f);
    EXPECT_TRUE(Drawn("stats_button").empty());
    // Reading the layout again keeps each bar at its own kind's place.
    standalone.ReloadLayout();
    m_backend->ClearRecord();
    standalone.Render();
    EXPECT_FLOAT_EQ(Drawn("side_menu_standalone")[0].left, 4.0f);
}

TEST_F(PcMenuBarTest, EntriesTakeNewIconsAndPictures)
{
    PcMenuBar bar(kIcons, 3, nullptr, kBaseDepth, false);
    // Icon 6 is the row that begins at 6 * 64 = 384; the frames keep their columns, so frame 1
    // still starts at x 64.
    bar.SetEntryIcon(1, 6);
    const Sprite* sprite = bar.GetEntry(1)->GetSprite();
    EXPECT_EQ(sprite->GetFrameRecord(0)->sourceY, 384);
    EXPECT_EQ(sprite->GetFrameRecord(1)->sourceX, 64);
    EXPECT_EQ(sprite->GetFrameRecord(1)->sourceY, 384);
    EXPECT_EQ(sprite->currentFrame, 0);
    bar.SetEntryText(1, "Other");
    EXPECT_EQ(bar.GetEntryText(1), "Other");

    // A picture of two rows, of which the rectangle below takes the second, so frame 0 begins at y
    // 64. The entry keeps its slot and its scale, and the click at the end shows that it still
    // reports itself as entry 2.
    Picture("other", 192, 128);
    bar.ReplaceEntry(2, "<PP>\\HUD\\other.tga", NDSIntRect(0, 64, 192, 64));
    const Sprite* replaced = bar.GetEntry(2)->GetSprite();
    EXPECT_EQ(replaced->y, kEntryY + 128);
    EXPECT_EQ(replaced->GetFrameRecord(0)->sourceY, 64);
    EXPECT_FLOAT_EQ(replaced->scaleX, 0.8f);
    HudMessageLog log;
    bar.RegisterListener(&log);
    Click(bar, kEntryX, kEntryY + 128);
    EXPECT_EQ(LastSelected(log), 2);
}

TEST_F(PcMenuBarTest, MissingLayoutIsLoggedAndTheBarStillWorks)
{
    // Removed before the bar is built, so the constructor meets the missing file: it logs that,
    // leaves the first entry's place at 0, and Render still draws both entries.
    std::filesystem::remove(m_pictures->Folder().Disk("proj/HUD/PcMenuBar.xml"));
    PcMenuBar bar(kIcons, 2, nullptr, kBaseDepth, false);
    EXPECT_NE(Log().find("PcMenuBar.xml cannot be read"), std::string::npos);
    EXPECT_EQ(bar.GetPlacement(PcMenuBar::kFirstEntry).y, 0);
    bar.Render();
    EXPECT_EQ(Drawn("icons").size(), 2u);
    // This layout can be read but lacks "Constants" and gives two of the eight places; a single
    // reload logs both shortfalls.
    Layout("PcMenuBar.xml", "<P><Positions><a/><b/></Positions></P>");
    bar.ReloadLayout();
    EXPECT_NE(Log().find("has no \"Constants\""), std::string::npos);
    EXPECT_NE(Log().find("\"Positions\" gives 2 of 8 places"), std::string::npos);
    // A negative count is taken as 0, and such a bar must get through an update and a drawing with
    // no entries.
    PcMenuBar none(kIcons, -3, nullptr, kBaseDepth, false);
    EXPECT_EQ(none.GetCount(), 0);
    none.Update(0.1f);
    none.Render();
}
