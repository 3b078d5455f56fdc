#pragma once

#include "app/DeveloperShell.h"
#include "devtools/AllocBreakpointDialog.h"
#include "devtools/ControlPanel.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiMenuBar.h"

#include <chrono>
#include <memory>

// The developer frame of the windowed program: a menu bar over the render
// window (File, Edit, Memory, Debug), the control panel and every other
// developer window, drawn over each frame just before it is shown.
class DeveloperFrame : public DeveloperShell
{
public:
    // gui: the context the windows are drawn with; window: where, or null
    // for a context without a window.
    DeveloperFrame(std::unique_ptr<platform::gui::Context> gui, platform::Window* window);
    ~DeveloperFrame() override;

    float GetSpeed() override { return m_controlPanel.GetSpeed(); }
    bool IsPaused() override { return m_controlPanel.IsPaused(); }
    bool TakesEvent(const platform::Event& event) override;

    // One GUI frame: the menu bar and every developer window.
    void DrawWindows();

    CControlPanel& GetControlPanel() { return m_controlPanel; }
    AllocBreakpointDialog& GetAllocBreakpointDialog() { return m_allocBreakpoint; }
    platform::gui::MenuBar& GetMenuBar() { return m_menuBar; }
    platform::gui::Context& GetContext() { return *m_gui; }

    // The frame that lives, null when there is none.
    static DeveloperFrame* Current();
    // Shows the developer windows alone while a long operation keeps the
    // main thread from drawing frames; nothing without a frame.
    static void PresentDialogs();

private:
    void BuildMenus();
    // Sends the item's text to the current state as every menu command
    // does, then runs the item's own action.
    void AddCommand(const char* menu, const char* text, platform::gui::MenuBar::Command action);

    std::unique_ptr<platform::gui::Context> m_gui;
    platform::Window* m_window;
    CControlPanel m_controlPanel;
    AllocBreakpointDialog m_allocBreakpoint;
    platform::gui::MenuBar m_menuBar;
    std::chrono::steady_clock::time_point m_lastFrame;
};
