/*
 * Exercises a menu bar by feeding it stylus and key input and checking its selection, scrolling,
 * sliding and messages. Input only sets up one frame of devices; the bar reacts in the Update that
 * follows, so the two come in pairs. The bar shows a window of eight entries, where the selected
 * index is the first visible entry plus the row in view. A HudMessageLog records what listeners
 * are told, and the last test has a listener delete the bar in the middle of an Update.
 */
#include "HudTestSupport.h"

#include "framework/GameLoop.h"
#include "framework/gui/Button.h"
#include "framework/gui/MenuBar.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"

namespace
{
constexpr const char* kIcons = "<PP>\\HUD\\menu_icons.tga";

class MenuBarTest : public HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        Pictures({{"Menubar", {512, 1024}}, {"menu_icons", {256, 64 * 12}}, {"menuCollaps_button", {64, 1024}}});
    }

    // A press and a release at the same point, each with its own Update, since the bar needs to
    // see both frames.
    void Click(MenuBar& bar, int x, int y)
    {
        Input(true, x, y);
        bar.Update(0.1f);
        Input(false, x, y);
        bar.Update(0.1f);
    }
};
}

TEST_F(MenuBarTest, TenEntriesShowEightAndSelectionScrollsTheWindow)
{
    MenuBar bar(nullptr, kIcons, 10, nullptr, false, 5, false);
    EXPECT_EQ(bar.GetState(), MenuBar::kOpen);
    // 568 units of list centred in 640 below 64.
    EXPECT_EQ(bar.GetListTop(), 100);
    EXPECT_EQ(bar.GetFirst(), 0);
    bar.Render();
    EXPECT_EQ(Drawn("menu_icons").size(), 8u);
    // Entry 9 is below the window of 0 to 7, so it scrolls just far enough to put 9 on the last
    // row: first 2, row 7.
    bar.SetSelected(9);
    EXPECT_EQ(bar.GetFirst(), 2);
    EXPECT_EQ(bar.GetSelectedInView(), 7);
    EXPECT_EQ(bar.GetSelected(), 9);
    EXPECT_EQ(bar.GetEntry(2)->GetSprite()->y, 100);
    EXPECT_EQ(bar.GetHighlight().y, 72 * 7 + 100 - 2);
    // Entry 1 is above the window, which now moves up only until 1 is on the top row.
    bar.SetSelected(1);
    EXPECT_EQ(bar.GetFirst(), 1);
    EXPECT_EQ(bar.GetSelectedInView(), 0);

    // Rows are 72 apart and the last has no gap below, so n entries take 72n - 8 and the top is 64
    // + (640 - height) / 2. For three entries that is 64 + (640 - 208) / 2 = 280.
    const std::pair<int, int> tops[] = {{1, 352}, {3, 280}, {7, 136}, {8, 100}};
    for (const auto& [count, top] : tops)
        EXPECT_EQ(MenuBar(nullptr, kIcons, count, nullptr, false, 0, false).GetListTop(), top) << count;
}

TEST_F(MenuBarTest, KeysAndArrowsMoveTheHighlight)
{
    MenuBar bar(nullptr, kIcons, 10, nullptr, false, 5, false);
    HudMessageLog log;
    bar.RegisterListener(&log);
    // Seven presses bring the highlight to the last row; the eighth scrolls the window by one,
    // leaving entry 1 + 7 = 8 selected.
    for (int i = 0; i < 8; ++i)
    {
        Input(false, 500, 500, platform::vk::kDown);
        bar.Update(0.1f);
        // The key goes up again before the next press.
        Input(false, 500, 500);
    }
    EXPECT_EQ(bar.GetSelectedInView(), 7);
    EXPECT_EQ(bar.GetFirst(), 1);
    EXPECT_EQ(log.messages.back(), (HudMessageLog::Message{"Changed", 8}));
    EXPECT_TRUE(Playing(MenuBar::kSlideSound));
    // The up arrow under the stylus shows its lit frame and takes a tap.
    const Sprite& up = bar.GetUpArrow();
    Input(false, up.x + 10, up.y + 10);
    bar.Update(0.1f);
    EXPECT_EQ(up.currentFrame, 1);
    Input(true, up.x + 10, up.y + 10);
    bar.Update(0.1f);
    EXPECT_EQ(bar.GetSelectedInView(), 6);
    EXPECT_EQ(log.messages.back(), (HudMessageLog::Message{"Changed", 7}));
}

TEST_F(MenuBarTest, ClickingAnEntryHighlightsItAndClickingAgainSelects)
{
    MenuBar bar(nullptr, kIcons, 4, nullptr, false, 5, false);
    HudMessageLog log;
    bar.RegisterListener(&log);
    const Sprite* third = bar.GetEntry(2)->GetSprite();
    Click(bar, third->x + 20, third->y + 20);
    EXPECT_EQ(bar.GetSelected(), 2);
    EXPECT_EQ(log.messages.back(), (HudMessageLog::Message{"Changed", 2}));
    Click(bar, third->x + 20, third->y + 20);
    EXPECT_EQ(log.messages.back(), (HudMessageLog::Message{"Selected", 2}));
    // Index 6 is past the four entries, yet it hits the sprite of the third, where 6 % 4 = 2
    // lands.
    EXPECT_TRUE(bar.EntryHitTest(6, third->x + 20, third->y + 20));
}

TEST_F(MenuBarTest, SlidesInOverOneSecondAndTheTabPullsItOpenAndShut)
{
    GameLoop::Instance()->SetCursorVisible(false);
    MenuBar bar("Describe", kIcons, 3, nullptr, true, 5, true);
    EXPECT_TRUE(bar.IsOpening());
    // The panel starts its full 512 width left of its resting place at 160; half a second later it
    // has covered 256 of that.
    EXPECT_EQ(bar.GetPanel().x, 160 - 512);
    Input(false, 500, 500);
    bar.Update(0.5f);
    EXPECT_TRUE(GameLoop::Instance()->IsCursorVisible());
    EXPECT_EQ(bar.GetPanel().x, 160 - 256);
    // The total is now 1.1 seconds, and the panel stops at 160 instead of overshooting.
    bar.Update(0.6f);
    EXPECT_EQ(bar.GetState(), MenuBar::kOpen);
    EXPECT_EQ(bar.GetPanel().x, 160);
    EXPECT_EQ(bar.GetDescription().GetText(), "Describe");

    bar.SetTabEnabled(true);
    // With this off, starting to close also hides the cursor that opening had shown.
    bar.cursorOnClose = false;
    Input(true, 300, 400);
    bar.Update(0.1f);
    EXPECT_EQ(bar.GetState(), MenuBar::kClosing);
    EXPECT_FALSE(GameLoop::Instance()->IsCursorVisible());
    for (int i = 0; i < 12; ++i)
        bar.Update(0.1f);
    EXPECT_EQ(bar.GetState(), MenuBar::kClosed);
    m_backend->ClearRecord();
    bar.Render();
    EXPECT_EQ(Drawn("menuCollaps_button").size(), 1u);
    // The tab travels with the panel: touched near x 300 while the bar is open, near x 10 once it
    // is shut.
    Input(true, 10, 400);
    bar.Update(0.1f);
    EXPECT_TRUE(bar.IsOpening());
}

// Once the bar has sent a message it must not touch its own members again in that Update, as the
// listener may have deleted it.
TEST_F(MenuBarTest, AListenerMayDeleteTheBarOnAnyOfItsMessages)
{
    struct Closer : NDSMessageListener
    {
        MenuBar* bar = nullptr;
        std::string deleteOn;
        bool OnMessage(NDSMessageServer* sender, int messageId, int) override
        {
            if (sender == bar && sender->GetMessageName(messageId) == deleteOn)
            {
                delete bar;
                bar = nullptr;
            }
            return false;
        }
    };
    enum Trigger
    {
        kDownKey,
        kUpArrow,
        kClickOtherEntry,
        kClickHighlightedEntry,
    };
    const struct
    {
        Trigger trigger;
        const char* message;
    } cases[] = {
        {kDownKey, "Changed"},
        {kUpArrow, "Changed"},
        {kClickOtherEntry, "Changed"},
        {kClickHighlightedEntry, "Selected"},
    };
    for (const auto& c : cases)
    {
        Closer closer;
        closer.deleteOn = c.message;
        closer.bar = new MenuBar(nullptr, kIcons, 4, nullptr, false, 5, false);
        closer.bar->RegisterListener(&closer);
        MenuBar* bar = closer.bar;
        // The listener is already registered, so this relies on SetSelected sending no "Changed",
        // which would delete the bar here. Entry 1 leaves room to move both up and down.
        bar->SetSelected(1);
        const Sprite* entry = bar->GetEntry(c.trigger == kClickOtherEntry ? 2 : 1)->GetSprite();
        const Sprite& up = bar->GetUpArrow();
        switch (c.trigger)
        {
        case kDownKey:
            Input(false, 500, 500, platform::vk::kDown);
            bar->Update(0.1f);
            break;
        case kUpArrow:
            Input(true, up.x + 10, up.y + 10);
            bar->Update(0.1f);
            break;
        case kClickOtherEntry:
        case kClickHighlightedEntry:
            Input(true, entry->x + 20, entry->y + 20);
            bar->Update(0.1f);
            // The entry and the bar are still used here, so the message has to come on the release
            // and not on the press.
            Input(false, entry->x + 20, entry->y + 20);
            bar->Update(0.1f);
            break;
        }
        EXPECT_EQ(closer.bar, nullptr) << c.trigger;
        // Does nothing when the listener deleted the bar; otherwise it frees the bar after the
        // failed check.
        delete closer.bar;
        // Lifts the stylus, which the arrow case leaves down, before the next bar is built.
        Input(false, 500, 500);
    }
}
