#include "devtools/DeveloperFrame.h"

#include "core/Debug.h"
#include "core/MainProgram.h"
#include "devtools/MessageWindow.h"
#include "devtools/WatchesWindow.h"
#include "platform/os/EventPump.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Window.h"

namespace
{
DeveloperFrame* g_currentFrame = nullptr;

// The longest step the GUI is given, as after a long operation.
constexpr float kMaximumGuiStep = 0.3f;

std::unique_ptr<DeveloperShell> CreateDeveloperFrame(platform::Window& window)
{
    // Nobody could use the developer windows in a headless run.
    if (platform::IsHeadless())
        return nullptr;
    std::unique_ptr<platform::gui::Context> gui = platform::gui::Context::CreateForWindow(window);
    if (gui == nullptr)
    {
        DebugError("DeveloperFrame: the developer windows cannot be drawn in this window\n");
        return nullptr;
    }
    return std::make_unique<DeveloperFrame>(std::move(gui), &window);
}

// Nobody could read the windows in a headless run, and there the log's
// lines keep going to stderr.
void CreateDebugWindows(std::unique_ptr<DebugMessageWindow>& messages, std::unique_ptr<DebugWatchesWindow>& watches)
{
    if (platform::IsHeadless())
        return;
    messages = std::make_unique<CMessageWindow>();
    watches = std::make_unique<CWatchesWindow>();
}

const bool kDeveloperFrameRegistered = DeveloperShellHook::Register(&CreateDeveloperFrame);
const bool kDebugWindowsRegistered = (Debug::SetWindowsCreator(&CreateDebugWindows), true);

void ShowDebugWindow(platform::gui::Dialog* dialog)
{
    if (dialog == nullptr)
        return;
    dialog->Show(true);
    dialog->BringToFront();
}
}

DeveloperFrame::DeveloperFrame(std::unique_ptr<platform::gui::Context> gui, platform::Window* window)
    : m_gui(std::move(gui)), m_window(window), m_lastFrame(std::chrono::steady_clock::now())
{
    (void)kDeveloperFrameRegistered;
    (void)kDebugWindowsRegistered;
    BuildMenus();
    if (m_window != nullptr)
        m_window->SetGuiOverlay([this] { DrawWindows(); });
    g_currentFrame = this;
}

DeveloperFrame::~DeveloperFrame()
{
    m_gui->SetMenuBar(nullptr);
    if (m_window != nullptr)
        m_window->SetGuiOverlay({});
    if (g_currentFrame == this)
        g_currentFrame = nullptr;
}

DeveloperFrame* DeveloperFrame::Current()
{
    return g_currentFrame;
}

void DeveloperFrame::BuildMenus()
{
    using platform::gui::MenuItem;
    // The texts keep their key-letter marks: an item's text, mark and all, is
    // the command the current state hears.
    m_menuBar.SetMenus({
        MenuItem::Submenu("&File", {MenuItem::Command(kReset, "Reset"), MenuItem::Command(kExit, "E&xit")}),
        MenuItem::Submenu("Edit", {MenuItem::Command(kObjectsBrowser, "Objects Browser"), MenuItem::Separator(),
                                   MenuItem::Command(kReloadText, "Reload Text")}),
        MenuItem::Submenu("Debug", {MenuItem::Command(kControlPanel, "Control Panel"), MenuItem::Command(kWatches, "Watches"),
                                    MenuItem::Command(kMessages, "Messages")}),
        MenuItem::Submenu("&Help", {MenuItem::Command(kHelp, "Help Me!"), MenuItem::Separator(),
                                    MenuItem::Command(kAbout, "&About Purrwoof...")}),
    });
    // The memory menu is the frame's own, put before the last two menus.
    std::vector<MenuItem>& menus = m_menuBar.Menus();
    menus.insert(menus.end() - 2, MenuItem::Submenu("Memory", {}));
    AddMenu("Memory", "Print Current Usage");
    AddMenu("Memory", "Print Subtotaled Usage");
    AddMenu("Memory", "Alloc Breakpoint");
    m_menuBar.SetHandler([this](int id) { OnMenuCommand(id); });
    m_gui->SetMenuBar(&m_menuBar);
}

bool DeveloperFrame::AddMenu(const char* parent, const char* text)
{
    for (platform::gui::MenuItem& menu : m_menuBar.Menus())
    {
        if (menu.text != parent)
            continue;
        menu.children.push_back(platform::gui::MenuItem::Command(-m_nextAddedCommand, text));
        ++m_nextAddedCommand;
        return true;
    }
    DebugError("AddMenu: parent not found <%s>", parent);
    return false;
}

void DeveloperFrame::OnMenuCommand(int id)
{
    // A command without a menu item still reaches the state, as an empty
    // text, and then its handler.
    const platform::gui::MenuItem* item = m_menuBar.FindItem(id);
    MainProgram::Instance()->SystemMessage(item != nullptr ? item->text.c_str() : "");
    switch (id)
    {
    case kReset:
        MainProgram::Instance()->SystemMessage("reset");
        break;
    case kExit:
        if (m_window != nullptr)
            platform::PostClose(*m_window);
        break;
    case kObjectsBrowser:
        MainProgram::Instance()->SystemMessage("show objectsettings");
        break;
    case kReloadText:
        MainProgram::Instance()->SystemMessage("reload text");
        break;
    case kAllocBreakpoint:
        RunAllocBreakpoint(m_allocBreakpoint);
        break;
    case kHelp:
        m_help.Run();
        break;
    case kAbout:
        m_about.Run();
        break;
    case kControlPanel:
        ShowDebugWindow(&m_controlPanel);
        break;
    case kWatches:
        ShowDebugWindow(dynamic_cast<platform::gui::Dialog*>(Debug::Instance()->GetWatchesWindow()));
        break;
    case kMessages:
        ShowDebugWindow(dynamic_cast<platform::gui::Dialog*>(Debug::Instance()->GetMessageWindow()));
        break;
    default:
        // The Memory menu's usage prints: the item's text is the command.
        break;
    }
}

void DeveloperFrame::DrawWindows()
{
    const auto now = std::chrono::steady_clock::now();
    float seconds = std::chrono::duration<float>(now - m_lastFrame).count();
    m_lastFrame = now;
    if (seconds > kMaximumGuiStep)
        seconds = kMaximumGuiStep;
    m_gui->BeginFrame(seconds);
    m_gui->DrawDialogs();
    m_gui->EndFrame();
}

bool DeveloperFrame::TakesEvent(const platform::Event& event)
{
    using platform::EventType;
    switch (event.type)
    {
    case EventType::MouseMove:
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp:
    case EventType::MouseWheel:
        return m_gui->WantsMouse();
    case EventType::KeyDown:
        if (m_gui->WantsKeyboard())
            return true;
        m_gameKeys.insert(event.virtualKey);
        return false;
    case EventType::KeyUp:
        // A key the game saw go down is let go there too, wherever the
        // keyboard went meanwhile: the game would hold it on otherwise.
        if (m_gameKeys.erase(event.virtualKey) > 0)
            return false;
        return m_gui->WantsKeyboard();
    default:
        return false;
    }
}

void DeveloperFrame::PresentDialogs()
{
    DeveloperFrame* frame = g_currentFrame;
    if (frame == nullptr || frame->m_window == nullptr)
        return;
    // The game's picture is not drawn meanwhile: the windows stand on black.
    frame->m_window->ClearBlack();
    frame->m_window->SwapBuffers();
}
