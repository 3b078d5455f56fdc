#pragma once

#include "app/DeveloperShell.h"
#include "devtools/AllocBreakpointDialog.h"
#include "devtools/ControlPanel.h"
#include "devtools/HelpDialogs.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiMenu.h"

#include <chrono>
#include <memory>
#include <set>

// The developer frame of the windowed program: a menu bar along the top of
// the render window (File, Edit, Memory, Debug, Help), with the game's
// picture and mouse in the client area below it, the control panel and every
// other developer window, drawn over each frame just before it is shown.
// Every menu command first goes to the current game state as its item's
// text, then to the frame's own handler.
class DeveloperFrame : public DeveloperShell
{
public:
    // The menu commands' ids.
    enum Command : int
    {
        kReset = 176,
        kReloadText = 186,
        kWatches = 32772,
        kMessages = 32773,
        kObjectsBrowser = 32774,
        kControlPanel = 32776,
        kExit = 57665,
        kHelp = 184,
        kAbout = 57664,
        // The items added to the Memory menu at run time count down from -100.
        kPrintCurrentUsage = -100,
        kPrintSubtotaledUsage = -101,
        kAllocBreakpoint = -102,
    };

    // gui: the context the windows are drawn with; window: where, or null
    // for a context without a window.
    DeveloperFrame(std::unique_ptr<platform::gui::Context> gui, platform::Window* window);
    ~DeveloperFrame() override;

    float GetSpeed() override { return m_controlPanel.GetSpeed(); }
    bool IsPaused() override { return m_controlPanel.IsPaused(); }
    // The release of a key the game saw go down is always the game's.
    bool TakesEvent(const platform::Event& event) override;

    // One GUI frame: the menu bar and every developer window.
    void DrawWindows();
    // A menu command, as picking its item does.
    void OnMenuCommand(int id);
    // Appends an item to the top-level menu named parent (compared exactly);
    // its command id is the next of -100, -101, ... and its text the command
    // the current state gets. False, with an error logged, without that menu.
    bool AddMenu(const char* parent, const char* text);

    CControlPanel& GetControlPanel() { return m_controlPanel; }
    AllocBreakpointDialog& GetAllocBreakpointDialog() { return m_allocBreakpoint; }
    CHelpDialog& GetHelpDialog() { return m_help; }
    CAboutDlg& GetAboutDialog() { return m_about; }
    platform::gui::MenuBar& GetMenuBar() { return m_menuBar; }
    platform::gui::Context& GetContext() { return *m_gui; }

    // The frame that lives, null when there is none.
    static DeveloperFrame* Current();
    // Shows the developer windows alone while a long operation keeps the
    // main thread from drawing frames; nothing without a frame.
    static void PresentDialogs();

private:
    void BuildMenus();

    std::unique_ptr<platform::gui::Context> m_gui;
    platform::Window* m_window;
    CControlPanel m_controlPanel;
    AllocBreakpointDialog m_allocBreakpoint;
    CHelpDialog m_help;
    CAboutDlg m_about;
    int m_nextAddedCommand = 100;
    platform::gui::MenuBar m_menuBar;
    std::chrono::steady_clock::time_point m_lastFrame;
    // The keys down in the game: their releases are the game's.
    std::set<int> m_gameKeys;
};
