/*
 * Tests the debug message window, the debug watches window and the helper that works out size
 * changes for window layouts. Message tests push lines straight into a window or through the log,
 * then read its list back. Watches tests register pointers to the fixture's own fields with the
 * Debug singleton, change those fields and compare the listed lines after a refresh. Because that
 * singleton outlives a single test, the watches fixture destroys it before and after each one.
 * Size tests drag a real window corner through the GUI and compare control rectangles before and
 * after.
 */
#include "devtools/MessageWindow.h"
#include "devtools/WatchesWindow.h"

#include "core/Debug.h"
#include "tests/core/LogCapture.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using platform::gui::CheckBox;
using platform::gui::Rect;

namespace
{
// Resizes a window as a person does: drags its bottom-right corner.
void DragCorner(platform::gui::Context& gui, const platform::gui::Dialog& dialog, int dx, int dy)
{
    // Three pixels inside the corner, so the press lands on the window itself. The window is
    // expected to grow by exactly dx and dy, not to snap its corner to the mouse.
    const float x = static_cast<float>(dialog.X() + dialog.Width() - 3);
    const float y = static_cast<float>(dialog.Y() + dialog.Height() - 3);
    gui.MouseMove(x, y);
    // A frame runs after every input event so that the GUI handles hover, press, move and release
    // as separate steps.
    gui.RunFrame(1.0f / 60.0f);
    gui.MouseButtonEvent(platform::gui::MouseButton::Left, true);
    gui.RunFrame(1.0f / 60.0f);
    gui.MouseMove(x + static_cast<float>(dx), y + static_cast<float>(dy));
    gui.RunFrame(1.0f / 60.0f);
    gui.MouseButtonEvent(platform::gui::MouseButton::Left, false);
    gui.RunFrame(1.0f / 60.0f);
}

class MessageWindowTest : public GuiFixture
{
protected:
    // As a member it is built before SetUp runs, unlike the watches window below, which SetUp
    // creates itself.
    CMessageWindow window;
};

TEST_F(MessageWindowTest, LinesAreCutDropOneNewlineAndScrollToTheLast)
{
    struct Case
    {
        std::string added;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"ends\n", "ends"},
        {"two\n\n", "two\n"},
        {"", ""},
        {std::string(5000, 'x'), std::string(4095, 'x')},
        // The cut comes first: the newline past the kept part is gone with it.
        {std::string(4095, 'y') + "\n", std::string(4095, 'y')},
    };
    // All cases share one window, so its list grows by one per case and the newest line is the
    // last item. The selection must move to it each time. An empty string still adds a line.
    for (const Case& entry : cases)
    {
        window.AddLine(entry.added.c_str());
        const int last = window.List().GetCount() - 1;
        EXPECT_EQ(window.List().GetItem(last), entry.shown);
        EXPECT_EQ(window.List().GetCurSel(), last);
    }
    // A null line is ignored: the count stays at one item per case.
    window.AddLine(nullptr);
    EXPECT_EQ(window.List().GetCount(), static_cast<int>(std::size(cases)));

    window.Show(true);
    Frames();
    ClickControl(*window.FindControl(CMessageWindow::kClearButton));
    EXPECT_EQ(window.List().GetCount(), 0);
}

TEST_F(MessageWindowTest, KeepsOnlyTheNewestLines)
{
    for (int i = 0; i < CMessageWindow::kMaxLines + 3; ++i)
        window.AddLine(std::to_string(i).c_str());
    EXPECT_EQ(window.List().GetCount(), CMessageWindow::kMaxLines);
    EXPECT_EQ(window.List().GetItem(0), "3");
    EXPECT_EQ(window.List().GetItem(CMessageWindow::kMaxLines - 1), std::to_string(CMessageWindow::kMaxLines + 2));
}

TEST_F(MessageWindowTest, ListFollowsTheWindowSizeAndClosingHides)
{
    window.SetPosition(10, 10);
    window.Show(true);
    Frames();
    // Rectangles are taken before the drag because the expectations below are offsets from them.
    const Rect list = window.List().GetRect();
    const Rect clear = window.FindControl(CMessageWindow::kClearButton)->GetRect();
    const int width = window.Width();
    const int height = window.Height();
    DragCorner(*m_gui, window, 40, 30);
    ASSERT_EQ(window.Width(), width + 40);
    ASSERT_EQ(window.Height(), height + 30);
    // The list stretches with the window: its top-left corner stays and its bottom-right corner
    // moves by 40, 30. The Clear button keeps its size and only moves down by 30.
    EXPECT_EQ(window.List().GetRect(), (Rect{list.left, list.top, list.right + 40, list.bottom + 30}));
    EXPECT_EQ(window.FindControl(CMessageWindow::kClearButton)->GetRect(),
              (Rect{clear.left, clear.top + 30, clear.right, clear.bottom + 30}));

    // The close box is hit 9 pixels in from the right edge, halfway down the title bar.
    const int bar = platform::gui::Dialog::TitleBarHeight();
    m_gui->Click(static_cast<float>(window.X() + window.Width() - 9), static_cast<float>(window.Y() + bar / 2));
    EXPECT_FALSE(window.IsVisible());
    window.AddLine("still collected while hidden");
    EXPECT_EQ(window.List().GetItem(window.List().GetCount() - 1), "still collected while hidden");
}

// The log feeds the windows it was given at start-up.
TEST_F(MessageWindowTest, TheLogFeedsItsWindows)
{
    LogCapture log;
    // The creator has to be in place before InitWindows, which uses it to fill in both windows.
    Debug::SetWindowsCreator([](std::unique_ptr<DebugMessageWindow>& messages, std::unique_ptr<DebugWatchesWindow>& watches) {
        messages = std::make_unique<CMessageWindow>();
        watches = std::make_unique<CWatchesWindow>();
    });
    Debug::Instance()->InitWindows();
    // Removes the creator again so that it does not carry over into later tests.
    Debug::SetWindowsCreator(nullptr);
    auto* messages = dynamic_cast<CMessageWindow*>(Debug::Instance()->GetMessageWindow());
    ASSERT_NE(messages, nullptr);
    ASSERT_NE(dynamic_cast<CWatchesWindow*>(Debug::Instance()->GetWatchesWindow()), nullptr);
    EXPECT_FALSE(messages->IsVisible());

    DebugPrintf("hello %d\n", 7);
    DebugError("broken\n");
    // Items are counted from the end, so lines logged earlier do not matter. Both messages arrive
    // without their newline, and the error has its prefix added.
    const int count = messages->List().GetCount();
    ASSERT_GE(count, 2);
    EXPECT_EQ(messages->List().GetItem(count - 2), "hello 7");
    EXPECT_EQ(messages->List().GetItem(count - 1), "***ERROR: broken");
}

class WatchesWindowTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // Starts from a new instance, so watches and windows left by an earlier test cannot show
        // up in the lists.
        Debug::DestroyInstance();
        Debug* debug = Debug::Instance();
        // The log is given addresses, so a test changes a watched value simply by assigning to the
        // field. Player is named first and becomes group 0, World group 1; name still joins Player
        // although it is added after World.
        debug->AddWatch("lives", &lives, "Player");
        debug->AddWatch("speed", &speed, "Player");
        debug->AddWatch("raining", &raining, "World");
        debug->AddWatch("name", name, "Player");
        window = std::make_unique<CWatchesWindow>();
        window->SetPosition(20, 20);
        window->Show(true);
        Frames();
    }
    void TearDown() override
    {
        // The window goes first, while the log it reads from still exists. The log follows,
        // dropping its pointers into this fixture, and the GUI is taken down last.
        window.reset();
        Debug::DestroyInstance();
        GuiFixture::TearDown();
    }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < window->Lines().GetCount(); ++i)
            lines.push_back(window->Lines().GetItem(i));
        return lines;
    }

    // GoogleTest builds a new fixture object for each test, so these starting values hold at the
    // beginning of every one.
    int lives = 3;
    float speed = 1.5f;
    bool raining = true;
    char name[8] = "Rex";
    std::unique_ptr<CWatchesWindow> window;
};

TEST_F(WatchesWindowTest, ListsTheCurrentGroupAndReplacesOnlyChangedLines)
{
    window->Refresh(true);
    const std::vector<std::string> first = {"lives: 3", "speed: +1.500000", "name: Rex"};
    EXPECT_EQ(Lines(), first);
    EXPECT_EQ(window->Groups().GetCount(), 2);
    EXPECT_EQ(window->Groups().GetCurSel(), 0);

    // Selects the line for name and then changes lives. The selection surviving the refresh shows
    // that the other lines were left in place and the list was not rebuilt.
    window->Lines().SetCurSel(2);
    lives = 2;
    window->Refresh(false);
    const std::vector<std::string> second = {"lives: 2", "speed: +1.500000", "name: Rex"};
    EXPECT_EQ(Lines(), second);
    EXPECT_EQ(window->Lines().GetCurSel(), 2);

    // A watch added later appears at the next refresh.
    int coins = 40;
    Debug::Instance()->AddWatch("coins", &coins, "Player");
    window->Refresh(false);
    EXPECT_EQ(Lines().back(), "coins: 40");
    EXPECT_EQ(Lines().size(), 4u);

    // Choosing the other group lists its watches from scratch.
    window->Groups().SetCurSel(1);
    // The test sends the selection message itself after setting the selection; handling it is what
    // switches the group and fills the list.
    window->PostCommand(CWatchesWindow::kGroupList, platform::gui::kSelectionChanged);
    EXPECT_EQ(window->GetCurrentGroup(), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"raining: true"});
}

TEST_F(WatchesWindowTest, HudGetsEveryLineOfTheGroupOnEachRefresh)
{
    window->Refresh(true);
    ClickControl(*window->FindControl(CWatchesWindow::kHudCheck));
    ASSERT_TRUE(window->Find<CheckBox>(CWatchesWindow::kHudCheck)->IsChecked());
    // Empties the HUD text first, so what is compared below comes from the next refresh alone.
    // Without this, lines written after the check box was clicked could be counted too.
    Debug::Instance()->ClearHudText();
    window->Refresh(false);  // nothing changed
    // Unlike the list, where only changed lines are replaced, the HUD text must receive the whole
    // group each time, one newline after each line.
    EXPECT_STREQ(Debug::Instance()->GetHudText(), "lives: 3\nspeed: +1.500000\nname: Rex\n");
}

TEST_F(WatchesWindowTest, LockStopsTheAutomaticRefreshButNotUpdate)
{
    window->Refresh(true);
    ClickControl(*window->FindControl(CWatchesWindow::kLockButton));
    EXPECT_TRUE(window->IsLocked());
    EXPECT_EQ(window->FindControl(CWatchesWindow::kLockButton)->Text(), "Unlock");

    // The new value is what tells the cases apart: the list keeps showing 3 for as long as no
    // refresh gets through the lock.
    lives = 9;
    Debug::Instance()->RefreshWatches();  // no window of the log's own here
    window->Refresh(false);
    EXPECT_EQ(Lines().front(), "lives: 3");

    // Picking a line to read it is no refresh either.
    ClickControl(window->Lines(), 10, 5);
    EXPECT_EQ(window->Lines().GetCurSel(), 0);
    EXPECT_EQ(Lines().front(), "lives: 3");

    // Update reads the values even while locked, and it leaves the lock on: the next click on the
    // lock button is the one that releases it.
    ClickControl(*window->FindControl(CWatchesWindow::kUpdateButton));
    EXPECT_EQ(Lines().front(), "lives: 9");

    ClickControl(*window->FindControl(CWatchesWindow::kLockButton));
    EXPECT_FALSE(window->IsLocked());
    EXPECT_EQ(window->FindControl(CWatchesWindow::kLockButton)->Text(), "Lock");
    lives = 8;
    window->Refresh(false);
    EXPECT_EQ(Lines().front(), "lives: 8");
}

// A single group is shown chosen in the selector, as soon as it exists.
TEST_F(WatchesWindowTest, TheOnlyGroupIsShownChosen)
{
    // Rebuilds the fixture's state without any watches. The window is released before the log, in
    // the same order as in TearDown.
    window.reset();
    Debug::DestroyInstance();
    window = std::make_unique<CWatchesWindow>();
    window->Refresh(true);
    EXPECT_EQ(window->Groups().GetCount(), 0);
    // With no groups there is no selection, which the list reports as -1. The first watch added
    // then makes group 0, and an ordinary refresh selects it.
    EXPECT_EQ(window->Groups().GetCurSel(), -1);

    Debug::Instance()->AddWatch("lives", &lives, "Player");
    window->Refresh(false);
    EXPECT_EQ(window->Groups().GetCount(), 1);
    EXPECT_EQ(window->Groups().GetCurSel(), 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{"lives: 3"});
}

TEST_F(WatchesWindowTest, GroupAddedTwiceIsOneEntry)
{
    // Player and World already hold 0 and 1, so Camera gets 2. The id is also the position in the
    // selector, as the last check shows, and asking for an existing name returns its id without
    // adding an entry.
    const int id = window->FindOrAddGroup("Camera");
    EXPECT_EQ(window->FindOrAddGroup("Camera"), id);
    EXPECT_EQ(window->FindOrAddGroup("Player"), 0);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(window->Groups().GetCount(), 3);
    EXPECT_EQ(window->Groups().FindStringExact("Camera"), 2);
}

TEST_F(WatchesWindowTest, ControlsFollowTheWindowSize)
{
    const Rect lines = window->Lines().GetRect();
    const Rect groups = window->Groups().GetRect();
    const Rect update = window->FindControl(CWatchesWindow::kUpdateButton)->GetRect();
    const Rect lock = window->FindControl(CWatchesWindow::kLockButton)->GetRect();
    const Rect hud = window->FindControl(CWatchesWindow::kHudCheck)->GetRect();
    DragCorner(*m_gui, *window, 50, 20);
    // The lines stretch both ways, the group selector moves right at the same size, Update and
    // Lock move down, and the HUD check box stays where it was.
    EXPECT_EQ(window->Lines().GetRect(), (Rect{lines.left, lines.top, lines.right + 50, lines.bottom + 20}));
    EXPECT_EQ(window->Groups().GetRect(), (Rect{groups.left + 50, groups.top, groups.right + 50, groups.bottom}));
    EXPECT_EQ(window->FindControl(CWatchesWindow::kUpdateButton)->GetRect(),
              (Rect{update.left, update.top + 20, update.right, update.bottom + 20}));
    EXPECT_EQ(window->FindControl(CWatchesWindow::kLockButton)->GetRect(),
              (Rect{lock.left, lock.top + 20, lock.right, lock.bottom + 20}));
    EXPECT_EQ(window->FindControl(CWatchesWindow::kHudCheck)->GetRect(), hud);
}
}

#include "devtools/WindowLayout.h"

namespace
{
TEST(WindowLayoutTest, SizeChangeCountsAWindowRolledUpAsOneHundredHigh)
{
    struct Case
    {
        int width;
        int height;
        int dx;
        int dy;
        int lastHeight;
    };
    // The cases form a chain, each starting from the size the one before left. From 300 by 200,
    // the first gives 20 and 40. Height 49 then counts as 100, so the change is 100 - 240 = -140.
    // Height 50 is taken as it is, giving 50 - 100 = -50. Height 0 counts as 100 again, giving 100
    // - 50 = 50.
    const Case cases[] = {
        {320, 240, 20, 40, 240},
        {320, 49, 0, -140, 100},
        {300, 50, -20, -50, 50},
        {300, 0, 0, 50, 100},
    };
    int lastWidth = 300;
    int lastHeight = 200;
    for (const Case& entry : cases)
    {
        // The last two arguments are updated by the call: the width is stored as given, the height
        // as it was counted, so 49 is remembered as 100.
        const SizeChange change = TakeSizeChange(entry.width, entry.height, lastWidth, lastHeight);
        EXPECT_EQ(change.dx, entry.dx);
        EXPECT_EQ(change.dy, entry.dy);
        EXPECT_EQ(lastWidth, entry.width);
        EXPECT_EQ(lastHeight, entry.lastHeight);
    }
}
}
