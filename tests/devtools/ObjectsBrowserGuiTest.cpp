#include "tests/platform/gui/GuiTestSupport.h"

#include "platform/gui/GuiMenu.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace platform::gui;

// The window features of the developer dialogs that the objects browser
// brings: its own menu bar and a minimise box.
namespace
{
class BrowserFrameDialog : public Dialog
{
public:
    BrowserFrameDialog() : Dialog("Menus", 300, 200) {}
    std::vector<std::pair<int, int>> commands;

protected:
    void OnCommand(int id, int code) override { commands.emplace_back(id, code); }
};

std::vector<MenuItem> BrowserFrameMenus()
{
    return {MenuItem::Submenu("File", {MenuItem::Command(101, "Reset"), MenuItem::Separator(), MenuItem::Command(102, "Exit")}),
            MenuItem::Submenu("Debug", {MenuItem::Command(201, "Control Panel")})};
}
}

TEST_F(GuiFixture, ADialogsOwnMenuBarSendsItsPicksAsCommands)
{
    BrowserFrameDialog dialog;
    dialog.SetMenu(BrowserFrameMenus());
    dialog.SetPosition(100, 100);
    dialog.Show(true);
    Frames();
    // The menu bar is a line as high as the title bar, and the controls
    // start below it.
    const int line = Dialog::TitleBarHeight();
    EXPECT_EQ(dialog.ClientOriginY(), 100 + 2 * line);
    EXPECT_EQ(dialog.ClientHeight(), 200 - 2 * line);
    // "File" at the left end of the bar; "Reset" is its menu's first line.
    m_gui->Click(112.0f, 100.0f + line + line / 2.0f, kFrameSeconds);
    Frames();
    m_gui->Click(120.0f, 100.0f + 2 * line + 8.0f + 6.0f, kFrameSeconds);
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{101, kClicked}}));
    ASSERT_NE(FindMenuItem(dialog.Menu(), 201), nullptr);
}

TEST_F(GuiFixture, AMinimisedDialogKeepsItsPlaceAndTakesNoClicks)
{
    BrowserFrameDialog dialog;
    dialog.SetPosition(100, 50);
    dialog.Show(true);
    PushButton* button = dialog.Add<PushButton>(7, Rect{20, 5, 100, 25}, "Go");
    // Without a minimise box the window cannot be minimised.
    dialog.Minimise(true);
    EXPECT_FALSE(dialog.IsMinimised());

    dialog.SetMinimiseBox(true);
    dialog.Minimise(true);
    Frames();
    EXPECT_TRUE(dialog.IsMinimised());
    m_gui->Click(160.0f, 50.0f + Dialog::TitleBarHeight() + 15.0f, kFrameSeconds);
    EXPECT_TRUE(dialog.commands.empty());

    dialog.Minimise(false);
    Frames();
    EXPECT_FALSE(dialog.IsMinimised());
    EXPECT_EQ(dialog.X(), 100);
    EXPECT_EQ(dialog.Y(), 50);
    EXPECT_EQ(dialog.Height(), 200);
    ClickControl(*button);
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<int, int>>{{7, kClicked}}));
}
