#include "app/MainApp.h"

#include "app/DeveloperShell.h"
#include "app/RenderWindow.h"
#include "app/input/DXInput.h"
#include "app/input/Input.h"
#include "app/input/InputController.h"
#include "app/input/InputMapperDefault.h"
#include "core/BuildStamp.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MemTrack.h"
#include "core/SettingsManager.h"
#include "core/StartupHooks.h"
#include "platform/os/Cursor.h"
#include "platform/os/EventPump.h"
#include "platform/os/MessageBox.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/Window.h"

#include <cstdio>
#include <ctime>

namespace
{
const char* const kMainPack = "Kibblestore.dat";
const char* const kConfigFile = "data\\pc\\config.txt";
// Used when the configuration gives no usable window size.
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;
constexpr int kNoWindowExitCode = 1;
// The banner reads at most this much of the current directory.
constexpr size_t kMaxDirectoryLength = 300;

std::string g_startDirectory;
}

const std::string& StartDirectory()
{
    return g_startDirectory;
}

CMainApp& CMainApp::Instance()
{
    static CMainApp app;
    return app;
}

CMainApp::CMainApp() = default;

CMainApp::~CMainApp() = default;

void CMainApp::WriteBanner()
{
    const char* const hyphens = "---------------------------------------------------\n";
    DebugPrintf("%s", hyphens);
    DebugPrintf("Purrwoof\n");
    DebugPrintf("%s", hyphens);
    DebugPrintf("Build: %s %s\n", BuildDate(), BuildTime());
    DebugPrintf("Version 1.00\n");
    DebugPrintf("\n");

    char started[64] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(started, sizeof(started), "%Y-%m-%d %H:%M:%S", &local);
    DebugPrintf("Started at: %s\n", started);

    const platform::SystemFacts facts = platform::GetSystemFacts();
    DebugPrintf("Windows version: %x.%02x build %04x\n", static_cast<unsigned>(facts.major),
                static_cast<unsigned>(facts.minor), static_cast<unsigned>(facts.build) & 0x7FFFu);

    std::string directory = platform::CurrentDirectory();
    if (directory.size() > kMaxDirectoryLength)
        directory.resize(kMaxDirectoryLength);
    g_startDirectory = directory + "\\";
    DebugPrintf("Starting in directory %s\n", g_startDirectory.c_str());
}

bool CMainApp::InitInstance()
{
    Debug::Instance()->InitWindows();
    WriteBanner();

    FileSystem::Instance()->AddDataFile(kMainPack, false);

    SettingsManager* settings = SettingsManager::Instance();
    settings->LoadSettings(kConfigFile);
    int width = settings->GetInt("screenWidth", nullptr);
    int height = settings->GetInt("screenHeight", nullptr);
    m_fullscreen = settings->GetBool("fullscreen", nullptr);
    if (width <= 0 || height <= 0)
    {
        DebugWarning("CMainApp::InitInstance: no usable screen size (%d x %d), using %d x %d\n", width, height,
                     kDefaultWidth, kDefaultHeight);
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    StartupContext screen;
    screen.width = width;
    screen.height = height;
    screen.fullscreen = m_fullscreen;
    StartupHooks::Run(StartupStep::RendererSettings, screen);
    settings->Clear();

    // The developer frame does not exist yet: in windowed mode the render
    // window stands alone with the client size asked for.
    RenderWindow& renderWindow = RenderWindow::Get();
    renderWindow.Create(m_fullscreen, width, height);
    CreateDeveloperShell(width, height);

    InputController::Instance()->Init();
    DXInput::Instance()->Init();

    m_defaultMapper = std::make_unique<InputMapperDefault>();
    InputController::Instance()->RegisterInputMapper(m_defaultMapper.get());

    Input::Instance()->RegisterMapper();

    MainProgram::Instance()->Init(renderWindow.GetHandle());

    // What start-up allocated stays for the whole run and is no leak: the
    // tracker waits until the window's first message.
    MemTrack* tracker = MemTrack::Instance();
    tracker->SetSuspensionMask(tracker->GetSuspensionMask() | MemTrack::kSuspendStartup);

    if (m_fullscreen)
        platform::ShowSystemCursor(false);
    return true;
}

void CMainApp::CreateDeveloperShell(int width, int height)
{
    const DeveloperShellCreator creator = DeveloperShellHook::Get();
    platform::Window* window = RenderWindow::Get().GetWindow();
    if (m_fullscreen || creator == nullptr || window == nullptr)
        return;
    m_developerShell = creator(*window);
    // The frame's menu bar takes the top of the window: the window grows by
    // it, so the picture keeps the size the configuration asks for.
    if (m_developerShell != nullptr)
        window->SetClientSize(width, height);
}

bool CMainApp::OnIdle(long)
{
    // The watches are refreshed by the frame tick, once the frame's HUD text
    // has been emptied.
    // Without the developer frame's control panel the game runs at speed 1.
    if (m_developerShell != nullptr)
        RenderWindow::Get().SetTimeControl(m_developerShell->GetSpeed(), m_developerShell->IsPaused());
    RenderWindow::Get().Tick();
    return true;
}

int CMainApp::Run()
{
    InitInstance();
    // Without a window nothing could ever close the program: it stops now.
    if (RenderWindow::Get().GetWindow() == nullptr)
    {
        ShutdownProgram();
        return kNoWindowExitCode;
    }
    long idleCount = 0;
    for (;;)
    {
        platform::Event event;
        bool handled = false;
        while (platform::PollEvent(event))
        {
            if (event.type == platform::EventType::Quit)
                return event.exitCode;
            if (m_developerShell == nullptr || !m_developerShell->TakesEvent(event))
                RenderWindow::Get().HandleEvent(event);
            handled = true;
        }
        idleCount = handled ? 0 : idleCount + 1;
        OnIdle(idleCount);
    }
}

void CMainApp::Shutdown()
{
    // The windowed program can be asked twice (the window's close and the
    // frame's destruction): the sequence runs once.
    if (m_shutDown)
        return;
    m_shutDown = true;

    DebugPrintf("MainProgram::Instance()->Exit()\n");
    MainProgram::Instance()->Exit();
    DebugPrintf("MainProgram::Instance()->Exit() ok\n");

    DXInput::Instance()->Shutdown();

    InputController* controller = InputController::Instance();
    if (m_defaultMapper != nullptr)
    {
        controller->UnregisterInputMapper(m_defaultMapper.get());
        m_defaultMapper.reset();
    }
    controller->Exit();
    DebugPrintf("InputController::Instance()->Exit() ok\n");

    DebugPrintf("renderWindow.Destroy() \n");
    RenderWindow::Get().Destroy();
    DebugPrintf("renderWindow.Destroy() ok\n");

    FileSystem::Instance()->RemoveDataFile(kMainPack);

    Debug* debug = Debug::Instance();
    if (debug->GetErrorCount() > 0)
    {
        char text[256];
        std::snprintf(text, sizeof(text), "Something went wrong...\n\nThere were\n%d Errors\n%d Warnings",
                      debug->GetErrorCount(), debug->GetWarningCount());
        platform::ShowMessageBox("Purrwoof", text);
    }
}

void CMainApp::ReleaseMainWindow()
{
    if (m_fullscreen)
        DebugPrintf("Exit2:: detach window\n");
    DebugPrintf("Exit2:: delete m_pMainWnd\n");
    // The developer windows draw through the window's context: they go first.
    m_developerShell.reset();
    RenderWindow::Get().ReleaseWindow();
    DebugPrintf("Exit2:: delete m_pMainWnd ok\n");
}

void ShutdownProgram()
{
    CMainApp::Instance().Shutdown();
}

void ReleaseMainWindow()
{
    CMainApp::Instance().ReleaseMainWindow();
}
