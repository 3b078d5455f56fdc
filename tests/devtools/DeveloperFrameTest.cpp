#include "devtools/DeveloperFrame.h"

#include "core/Debug.h"
#include "core/Factory.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/SettingsManager.h"
#include "devtools/MessageWindow.h"
#include "devtools/WatchesWindow.h"
#include "platform/os/EventPump.h"
#include "platform/os/Window.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/common/LoadedGameState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The commands the current state heard, in order.
std::vector<std::string> g_frameCommands;

class FrameCommandsState : public LoadedGameState
{
public:
    int SystemMessage(const char* command, void*, void*) override
    {
        g_frameCommands.push_back(command);
        return 0;
    }
};
}

// Test-only state: it exists in this test program only.
PW_REGISTER_CLASS(GameStateRegistry, GameState, FrameCommandsState)

namespace
{
class DeveloperFrameTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        frame = std::make_unique<DeveloperFrame>(platform::gui::Context::CreateHeadless(800, 600), nullptr);
    }
    void TearDown() override
    {
        frame.reset();
        GuiFixture::TearDown();
    }

    static constexpr int kDrawnWidth = 320;
    static constexpr int kDrawnHeight = 240;

    // An offscreen window for the tests that draw the frame's windows; the
    // headless frame goes first, so the one made on the window is current.
    std::unique_ptr<platform::Window> MakeDrawnWindow()
    {
        frame.reset();
        platform::WindowDesc desc;
        desc.width = kDrawnWidth;
        desc.height = kDrawnHeight;
        return platform::Window::Create(desc);
    }

    // Anything but black at (x, y) from the window's top left.
    static bool Lit(platform::Window& window, int x, int y)
    {
        return WindowRgb(window, kDrawnHeight, x, y) != std::vector<int>{0, 0, 0};
    }

    std::unique_ptr<DeveloperFrame> frame;
};

TEST_F(DeveloperFrameTest, TheFrameTickAsksTheControlPanel)
{
    EXPECT_EQ(DeveloperFrame::Current(), frame.get());
    EXPECT_FLOAT_EQ(frame->GetSpeed(), 1.0f);
    EXPECT_FALSE(frame->IsPaused());

    CControlPanel& panel = frame->GetControlPanel();
    EXPECT_FALSE(panel.IsVisible());
    frame->GetMenuBar().Pick(DeveloperFrame::kControlPanel);
    EXPECT_TRUE(panel.IsVisible());

    panel.PostCommand(CControlPanel::kPauseButton, platform::gui::kClicked);
    panel.Find<platform::gui::EditField>(CControlPanel::kSpeedEdit)->SetText("0.25");
    EXPECT_TRUE(frame->IsPaused());
    EXPECT_FLOAT_EQ(frame->GetSpeed(), 0.25f);
    panel.PostCommand(CControlPanel::kStepButton, platform::gui::kClicked);
    EXPECT_FALSE(frame->IsPaused());
    EXPECT_TRUE(frame->IsPaused());
}

// Only a living frame is current: the newest one, until it goes.
TEST_F(DeveloperFrameTest, CurrentIsTheLivingFrame)
{
    auto newer = std::make_unique<DeveloperFrame>(platform::gui::Context::CreateHeadless(800, 600), nullptr);
    EXPECT_EQ(DeveloperFrame::Current(), newer.get());
    frame.reset();
    EXPECT_EQ(DeveloperFrame::Current(), newer.get());
    // A frame without a window has nothing to present the windows in.
    DeveloperFrame::PresentDialogs();
    newer.reset();
    EXPECT_EQ(DeveloperFrame::Current(), nullptr);
    DeveloperFrame::PresentDialogs();
}

// Watches and Messages show the log's own windows; every window the Debug
// menu opens comes in front of the others, also when it was open already.
TEST_F(DeveloperFrameTest, TheDebugMenuBringsItsWindowsToTheFront)
{
    Debug::DestroyInstance();
    Debug::SetWindowsCreator([](std::unique_ptr<DebugMessageWindow>& messages, std::unique_ptr<DebugWatchesWindow>& watches) {
        messages = std::make_unique<CMessageWindow>();
        watches = std::make_unique<CWatchesWindow>();
    });
    Debug::Instance()->InitWindows();
    Debug::SetWindowsCreator(nullptr);
    const auto* messages = dynamic_cast<const platform::gui::Dialog*>(Debug::Instance()->GetMessageWindow());
    const auto* watches = dynamic_cast<const platform::gui::Dialog*>(Debug::Instance()->GetWatchesWindow());
    ASSERT_NE(messages, nullptr);
    ASSERT_NE(watches, nullptr);
    EXPECT_FALSE(messages->IsVisible());
    EXPECT_FALSE(watches->IsVisible());

    const struct
    {
        int id;
        const platform::gui::Dialog* shown;
    } cases[] = {
        {DeveloperFrame::kWatches, watches},
        {DeveloperFrame::kMessages, messages},
        {DeveloperFrame::kControlPanel, &frame->GetControlPanel()},
        {DeveloperFrame::kWatches, watches},
        {DeveloperFrame::kMessages, messages},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown->Title());
        frame->OnMenuCommand(c.id);
        frame->DrawWindows();
        EXPECT_TRUE(c.shown->IsVisible());
        EXPECT_TRUE(c.shown->HasFocus());
    }
    Debug::DestroyInstance();
}

TEST_F(DeveloperFrameTest, MenusOpenTheWindows)
{
    LogCapture log;
    // "File", "Edit", "Memory", "Debug", "Help" along the top; the Debug menu's first
    // line is the control panel.
    frame->DrawWindows();
    platform::gui::MenuBar& bar = frame->GetMenuBar();
    ASSERT_EQ(bar.Menus().size(), 5u);
    EXPECT_EQ(bar.Menus()[3].text, "Debug");
    ASSERT_NE(frame->GetMenuBar().FindItem(DeveloperFrame::kControlPanel), nullptr);
    EXPECT_EQ(frame->GetMenuBar().FindItem(DeveloperFrame::kControlPanel)->text, "Control Panel");

    // Without the log's windows (a headless run) their commands do nothing.
    frame->OnMenuCommand(DeveloperFrame::kMessages);
    frame->OnMenuCommand(DeveloperFrame::kWatches);
    frame->OnMenuCommand(12345);

    frame->GetMenuBar().Pick(DeveloperFrame::kAllocBreakpoint);
    AllocBreakpointDialog& dialog = frame->GetAllocBreakpointDialog();
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_TRUE(dialog.IsModal());
    dialog.Find<platform::gui::EditField>(AllocBreakpointDialog::kIdEdit)->SetText("12");
    dialog.PostCommand(AllocBreakpointDialog::kOkButton, platform::gui::kClicked);
    EXPECT_TRUE(log.Contains("Setting Alloc Breakpoint on id 12 (14)\n"));
}

TEST_F(DeveloperFrameTest, TheDebugMenuOpensTheControlPanelWithTheMouse)
{
    platform::gui::Context& gui = frame->GetContext();
    frame->DrawWindows();
    const float line = static_cast<float>(frame->GetMenuBar().Height());
    ASSERT_GT(line, 0.0f);
    // The bar's titles in the GUI font of 7 pixels a letter: "Debug"
    // follows "File", "Edit" and "Memory", each with 8 pixels between.
    const float debugX = 7.0f + (4 * 7 + 8) + (4 * 7 + 8) + (6 * 7 + 8) + 17.0f;
    gui.MouseMove(debugX, line / 2.0f);
    frame->DrawWindows();
    gui.MouseButtonEvent(platform::gui::MouseButton::Left, true);
    frame->DrawWindows();
    gui.MouseButtonEvent(platform::gui::MouseButton::Left, false);
    frame->DrawWindows();
    gui.MouseMove(debugX + 10.0f, line + 8.0f + 6.0f);
    frame->DrawWindows();
    gui.MouseButtonEvent(platform::gui::MouseButton::Left, true);
    frame->DrawWindows();
    gui.MouseButtonEvent(platform::gui::MouseButton::Left, false);
    frame->DrawWindows();
    EXPECT_TRUE(frame->GetControlPanel().IsVisible());
}

TEST_F(DeveloperFrameTest, GameKeepsInputTheWindowsDoNotWant)
{
    platform::Event move;
    move.type = platform::EventType::MouseMove;
    CControlPanel& panel = frame->GetControlPanel();
    panel.SetPosition(100, 100);
    panel.Show(true);
    frame->GetContext().MouseMove(500.0f, 500.0f);
    frame->DrawWindows();
    frame->DrawWindows();
    EXPECT_FALSE(frame->TakesEvent(move));
    frame->GetContext().MouseMove(150.0f, 150.0f);
    frame->DrawWindows();
    frame->DrawWindows();
    EXPECT_TRUE(frame->TakesEvent(move));
    platform::Event resize;
    resize.type = platform::EventType::Resized;
    EXPECT_FALSE(frame->TakesEvent(resize));
}

// A key held in the game while the developer clicks into a window's field is
// let go in the game too: kept from it, it would stay held there until
// pressed again. The keys typed into the field stay the window's.
TEST_F(DeveloperFrameTest, TheGameHearsTheReleaseOfEveryKeyItSawGoDown)
{
    CControlPanel& panel = frame->GetControlPanel();
    panel.SetPosition(100, 100);
    panel.Show(true);
    frame->DrawWindows();
    frame->DrawWindows();
    platform::Event held;
    held.type = platform::EventType::KeyDown;
    held.virtualKey = 'W';
    ASSERT_FALSE(frame->GetContext().WantsKeyboard());
    ASSERT_FALSE(frame->TakesEvent(held));

    const platform::gui::Rect& field = panel.FindControl(CControlPanel::kSpeedEdit)->ScreenRect();
    frame->GetContext().Click(static_cast<float>(field.left + 10), static_cast<float>((field.top + field.bottom) / 2),
                              1.0f / 60.0f);
    frame->DrawWindows();
    ASSERT_TRUE(frame->GetContext().WantsKeyboard());
    platform::Event typed = held;
    typed.virtualKey = 'A';
    EXPECT_TRUE(frame->TakesEvent(typed));
    typed.type = platform::EventType::KeyUp;
    EXPECT_TRUE(frame->TakesEvent(typed));

    platform::Event released = held;
    released.type = platform::EventType::KeyUp;
    EXPECT_FALSE(frame->TakesEvent(released));
    // Once let go, the key is the window's again while it takes the keyboard.
    EXPECT_TRUE(frame->TakesEvent(released));
}

TEST_F(DeveloperFrameTest, MemoryMenuIsAddedBetweenEditAndDebug)
{
    LogCapture log;
    platform::gui::MenuBar& bar = frame->GetMenuBar();
    std::vector<std::string> titles;
    for (const platform::gui::MenuItem& menu : bar.Menus())
        titles.push_back(menu.text);
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "Edit", "Memory", "Debug", "&Help"}));
    EXPECT_EQ(bar.FindItem(DeveloperFrame::kPrintCurrentUsage)->text, "Print Current Usage");
    EXPECT_EQ(bar.FindItem(DeveloperFrame::kPrintSubtotaledUsage)->text, "Print Subtotaled Usage");
    EXPECT_EQ(bar.FindItem(DeveloperFrame::kAllocBreakpoint)->text, "Alloc Breakpoint");

    // Added items count on downwards; an unknown menu gets nothing.
    EXPECT_TRUE(frame->AddMenu("Debug", "Extra"));
    ASSERT_NE(bar.FindItem(-103), nullptr);
    EXPECT_EQ(bar.FindItem(-103)->text, "Extra");
    EXPECT_FALSE(frame->AddMenu("debug", "Lost"));
    EXPECT_TRUE(log.Contains("AddMenu: parent not found <debug>"));
    EXPECT_EQ(bar.FindItem(-104), nullptr);
    // The name is compared with its key-letter mark.
    EXPECT_FALSE(frame->AddMenu("Help", "Lost"));
    EXPECT_EQ(bar.FindItem(-104), nullptr);
    EXPECT_TRUE(frame->AddMenu("&Help", "Next"));
    EXPECT_EQ(bar.FindItem(-104)->text, "Next");
}

TEST_F(DeveloperFrameTest, EveryMenuCommandReachesTheStateAsItsTextFirst)
{
    MainProgram::DestroyInstance();
    MainProgram::Instance()->SetProject("FrameCommandsState");
    MainProgram::Instance()->Update(0.0f);
    ASSERT_NE(MainProgram::Instance()->GetCurrentState(), nullptr);

    using Commands = std::vector<std::string>;
    const struct
    {
        int id;
        Commands heard;
    } cases[] = {
        {DeveloperFrame::kReset, {"Reset", "reset"}},
        {DeveloperFrame::kReloadText, {"Reload Text", "reload text"}},
        {DeveloperFrame::kObjectsBrowser, {"Objects Browser", "show objectsettings"}},
        {DeveloperFrame::kPrintCurrentUsage, {"Print Current Usage"}},
        {DeveloperFrame::kPrintSubtotaledUsage, {"Print Subtotaled Usage"}},
        {DeveloperFrame::kControlPanel, {"Control Panel"}},
        {DeveloperFrame::kExit, {"E&xit"}},
        {DeveloperFrame::kHelp, {"Help Me!"}},
        {DeveloperFrame::kAbout, {"&About Purrwoof..."}},
        // No item has it: the state hears an empty text.
        {12345, {""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        g_frameCommands.clear();
        frame->OnMenuCommand(c.id);
        EXPECT_EQ(g_frameCommands, c.heard);
    }
    frame->GetHelpDialog().Show(false);
    frame->GetAboutDialog().Show(false);
    MainProgram::DestroyInstance();
}

TEST_F(DeveloperFrameTest, HelpMenuShowsTheKeysAndTheAboutBox)
{
    platform::gui::MenuBar& bar = frame->GetMenuBar();
    bar.Pick(DeveloperFrame::kHelp);
    CHelpDialog& help = frame->GetHelpDialog();
    frame->DrawWindows();
    EXPECT_TRUE(help.IsVisible());
    EXPECT_TRUE(help.IsModal());
    const std::string text = help.Find<platform::gui::EditField>(CHelpDialog::kTextEdit)->Text();
    EXPECT_EQ(text.rfind("Help........\r\n\r\n\r\nEnemy placement:\r\n", 0), 0u);
    EXPECT_NE(text.find("    pg.down: prev. path point\r\n\r\n\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(help.Find<platform::gui::EditField>(CHelpDialog::kTextEdit)->IsReadOnly());
    EXPECT_TRUE(help.Find<platform::gui::EditField>(CHelpDialog::kTextEdit)->IsMultiLine());
    help.PostCommand(CHelpDialog::kOkButton, platform::gui::kClicked);
    EXPECT_FALSE(help.IsVisible());

    // The address comes from the configuration; only web pages open, and
    // any other address is reported.
    struct Case
    {
        const char* config;
        std::string shown;
        int errors;
    };
    const Case cases[] = {
        {"homePage https://pets.example.com/purrwoof\n", "https://pets.example.com/purrwoof", 0},
        {"homePage http://pets.example.com\n", "http://pets.example.com", 0},
        {"homePage file:///etc/passwd\n", "", 1},
        {"homePage xhttp://pets.example.com\n", "", 1},
        {"other 1\n", "", 0},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.config);
        TempFolder folder;
        folder.Write("config.txt", c.config);
        SettingsManager::DestroyInstance();
        ASSERT_TRUE(SettingsManager::Instance()->LoadSettings(folder.Engine("config.txt").c_str()));
        CAboutDlg& about = frame->GetAboutDialog();
        std::vector<std::string> opened;
        about.SetOpener([&](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        const int errorsBefore = log.Errors();
        bar.Pick(DeveloperFrame::kAbout);
        EXPECT_TRUE(about.IsVisible());
        EXPECT_TRUE(about.IsModal());
        frame->DrawWindows();
        EXPECT_EQ(about.GetAddress(), c.shown);
        EXPECT_EQ(log.Errors() - errorsBefore, c.errors);
        const platform::gui::Hyperlink& link = *about.Find<platform::gui::Hyperlink>(CAboutDlg::kLink);
        EXPECT_EQ(link.IsVisible(), !c.shown.empty());
        EXPECT_EQ(link.Text(), c.shown);
        about.PostCommand(CAboutDlg::kLink, platform::gui::kClicked);
        EXPECT_EQ(opened, c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
        // Opened, the address needs no warning.
        EXPECT_EQ(log.Warnings(), 0);
        about.PostCommand(CAboutDlg::kOkButton, platform::gui::kClicked);
        EXPECT_FALSE(about.IsVisible());
    }
    SettingsManager::DestroyInstance();
}

// Drawn for real: Mesa draws the frame's windows into an offscreen window.
TEST_F(DeveloperFrameTest, ControlPanelIsDrawnOverThePicture)
{
    std::unique_ptr<platform::Window> window = MakeDrawnWindow();
    ASSERT_NE(window, nullptr);
    std::unique_ptr<platform::gui::Context> gui = platform::gui::Context::CreateForWindow(*window);
    ASSERT_NE(gui, nullptr);
    {
        DeveloperFrame drawn(std::move(gui), window.get());
        CControlPanel& panel = drawn.GetControlPanel();
        panel.SetPosition(20, 20);
        panel.Show(true);
        // The first frame places the window, the second draws it there.
        for (int i = 0; i < 2; ++i)
        {
            window->ClearBlack();
            drawn.DrawWindows();
        }
        // The title bar and the Pause button are drawn; nothing well outside.
        const int bar = platform::gui::Dialog::TitleBarHeight();
        const platform::gui::Rect pause = panel.FindControl(CControlPanel::kPauseButton)->GetRect();
        EXPECT_TRUE(Lit(*window, 30, 20 + bar / 2));
        EXPECT_TRUE(Lit(*window, 20 + (pause.left + pause.right) / 2, 20 + bar + (pause.top + pause.bottom) / 2));
        EXPECT_FALSE(Lit(*window, 300, 220));

        // Closed, it leaves the picture alone.
        panel.Show(false);
        window->ClearBlack();
        drawn.DrawWindows();
        EXPECT_FALSE(Lit(*window, 30, 20 + bar / 2));
        panel.Show(true);
    }
    // Gone with the frame: the frames the window shows later have no
    // windows drawn over them.
    window->ClearBlack();
    window->SwapBuffers();
    EXPECT_FALSE(Lit(*window, 30, 30));
}

// While a long operation keeps the game from drawing, the windows are shown
// alone, on black, where they are now.
TEST_F(DeveloperFrameTest, PresentDialogsShowsTheWindowsOnBlack)
{
    std::unique_ptr<platform::Window> window = MakeDrawnWindow();
    ASSERT_NE(window, nullptr);
    std::unique_ptr<platform::gui::Context> gui = platform::gui::Context::CreateForWindow(*window);
    ASSERT_NE(gui, nullptr);
    DeveloperFrame drawn(std::move(gui), window.get());
    CControlPanel& panel = drawn.GetControlPanel();
    const int bar = platform::gui::Dialog::TitleBarHeight();
    panel.SetPosition(20, 20);
    panel.Show(true);
    drawn.DrawWindows();
    drawn.DrawWindows();
    ASSERT_TRUE(Lit(*window, 30, 20 + bar / 2));

    // The first frame places the window, the second draws it there.
    panel.SetPosition(100, 130);
    DeveloperFrame::PresentDialogs();
    DeveloperFrame::PresentDialogs();
    EXPECT_TRUE(Lit(*window, 110, 130 + bar / 2));
    EXPECT_FALSE(Lit(*window, 30, 20 + bar / 2));
}

// Exit asks the frame's window to close, as its close box does.
TEST_F(DeveloperFrameTest, ExitAsksTheWindowToClose)
{
    frame.reset();
    platform::WindowDesc desc;
    desc.width = 64;
    desc.height = 64;
    std::unique_ptr<platform::Window> window = platform::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    DeveloperFrame windowed(platform::gui::Context::CreateForWindow(*window), window.get());
    platform::Event event;
    while (platform::PollEvent(event))
    {
    }
    windowed.GetMenuBar().Pick(DeveloperFrame::kExit);
    std::vector<unsigned> closed;
    while (platform::PollEvent(event))
    {
        if (event.type == platform::EventType::Close)
            closed.push_back(event.windowId);
    }
    EXPECT_EQ(closed, std::vector<unsigned>{window->Id()});
}
}
