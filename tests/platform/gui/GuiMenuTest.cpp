#include "tests/platform/gui/GuiTestSupport.h"

#include "platform/gui/GuiMenu.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::gui;

namespace
{
class MenuDialog : public Dialog
{
public:
    MenuDialog() : Dialog("Menus", 300, 200) {}
    std::vector<int> picked;

protected:
    void OnCommand(int id, int code) override
    {
        if (code == kClicked)
            picked.push_back(id);
    }
};

std::vector<MenuItem> FileMenu()
{
    return {MenuItem::Submenu("File", {MenuItem::Command(101, "Reset"), MenuItem::Separator(), MenuItem::Command(102, "Exit")}),
            MenuItem::Submenu("Debug", {MenuItem::Command(201, "Control Panel")})};
}
}

TEST_F(GuiFixture, MenuBarItemsReachTheHandler)
{
    MenuBar bar;
    bar.SetMenus(FileMenu());
    std::vector<int> picked;
    bar.SetHandler([&picked](int id) { picked.push_back(id); });
    m_gui->SetMenuBar(&bar);
    Frames();
    EXPECT_GT(bar.Height(), 0);
    // "File" is the first entry of the bar; its menu opens below it.
    m_gui->Click(12.0f, 5.0f, kFrameSeconds);
    Frames();
    const float line = static_cast<float>(bar.Height());
    m_gui->Click(20.0f, line + 8.0f + 6.0f, kFrameSeconds);
    EXPECT_EQ(picked, std::vector<int>{101});

    ASSERT_NE(bar.FindItem(201), nullptr);
    EXPECT_EQ(bar.FindItem(201)->text, "Control Panel");
    EXPECT_EQ(bar.FindItem(0), nullptr);  // separators and sub menus have no id
    bar.FindItem(102)->enabled = false;
    bar.Pick(201);
    EXPECT_EQ(picked, (std::vector<int>{101, 201}));
    m_gui->SetMenuBar(nullptr);
}

TEST(GuiMenuLabel, KeyLetterMarksAreNotShown)
{
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"&File", "File"},
        {"E&xit", "Exit"},
        {"&About Purrwoof...", "About Purrwoof..."},
        {"Fish && Chips", "Fish & Chips"},
        {"&&&Save", "&Save"},
        {"Last&", "Last"},
        {"Plain", "Plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuLabel(c.text), c.shown) << c.text;
}

TEST_F(GuiFixture, MarkedTitlesAreClickedWhereTheirShownTextStands)
{
    MenuBar bar;
    // Marked as the frame's menus are; the picks stay known by the full texts.
    bar.SetMenus({MenuItem::Submenu("&File", {MenuItem::Command(101, "E&xit")}),
                  MenuItem::Submenu("&Debug", {MenuItem::Command(201, "Control Panel")})});
    std::vector<int> picked;
    bar.SetHandler([&picked](int id) { picked.push_back(id); });
    m_gui->SetMenuBar(&bar);
    Frames();
    // "Debug" starts after "File" and the gap between titles (GUI font 7
    // pixels a letter), near x 43; with the mark drawn "&File" would be a
    // letter wider and take a click there.
    const float line = static_cast<float>(bar.Height());
    const float debugLeft = 7.0f + 4 * 7 + 8;
    m_gui->Click(debugLeft + 2.0f, line / 2.0f, kFrameSeconds);
    Frames();
    m_gui->Click(debugLeft + 10.0f, line + 8.0f + 6.0f, kFrameSeconds);
    EXPECT_EQ(picked, std::vector<int>{201});
    EXPECT_EQ(bar.FindItem(101)->text, "E&xit");
    m_gui->SetMenuBar(nullptr);
}

TEST_F(GuiFixture, PopupMenuPicksArriveAsCommands)
{
    MenuDialog dialog;
    dialog.SetPosition(100, 100);
    dialog.Show(true);
    Frames();
    m_gui->MouseMove(150.0f, 150.0f);
    dialog.OpenPopupMenu({MenuItem::Command(7, "Rename"), MenuItem::Command(8, "Delete")});
    Frames(2);
    EXPECT_TRUE(dialog.PopupMenuOpen());
    // The second line of the menu, which opens at the mouse.
    m_gui->Click(170.0f, 150.0f + 8.0f + 15.0f + 6.0f, kFrameSeconds);
    EXPECT_EQ(dialog.picked, std::vector<int>{8});
    EXPECT_FALSE(dialog.PopupMenuOpen());

    // Clicked away: closed without a pick.
    dialog.OpenPopupMenu({MenuItem::Command(7, "Rename")});
    Frames(2);
    m_gui->Click(900.0f, 700.0f, kFrameSeconds);
    Frames();
    EXPECT_FALSE(dialog.PopupMenuOpen());
    EXPECT_EQ(dialog.picked, std::vector<int>{8});
}

TEST_F(GuiFixture, AModalDialogBlocksTheOthers)
{
    MenuDialog behind;
    behind.SetPosition(10, 10);
    PushButton* button = behind.Add<PushButton>(5, Rect{10, 10, 90, 30}, "Go");
    behind.Show(true);
    Dialog modal("Alloc", 200, 100);
    modal.SetModal(true);
    modal.SetPosition(600, 400);
    modal.Show(true);
    Frames(2);
    ClickControl(*button);
    EXPECT_TRUE(behind.picked.empty());
    EXPECT_TRUE(modal.HasFocus());

    modal.Show(false);
    Frames();
    ClickControl(*button);
    EXPECT_EQ(behind.picked, std::vector<int>{5});
}
