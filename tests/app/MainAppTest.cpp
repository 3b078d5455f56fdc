#include "app/MainApp.h"
#include "app/RenderWindow.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/MainProgram.h"
#include "core/MemTrack.h"
#include "core/SettingsManager.h"
#include "core/StartupHooks.h"
#include "platform/os/Cursor.h"
#include "platform/os/EventPump.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Global, so that the hook's lambda can count without capturing the fixture.
int g_soundShutdowns = 0;

// A game root in a temporary folder, made the working folder.
class MainAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pw_mainapp_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/data/pc");
        std::filesystem::create_directories(m_root + "/exe/pc");
        // Remembered because the working folder belongs to the process and outlasts the fixture.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
        platform::ClearRecordedMessageBoxes();
        // The program object keeps its configuration loaded; a new start
        // begins without the last test's.
        SettingsManager::Instance()->Clear();
        g_soundShutdowns = 0;
        StartupHooks::Register(ShutdownStep::SoundEngine, []() { ++g_soundShutdowns; });
    }

    void TearDown() override
    {
        // Takes the counting step out again, so that later shutdowns do not run it.
        StartupHooks::Register(ShutdownStep::SoundEngine, nullptr);
        // Leave the root before deleting it; otherwise the process would stand in a folder that no
        // longer exists, and the next SetUp could not ask for the current path.
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_root);
    }

    void WriteConfig(const std::string& text)
    {
        std::ofstream out(m_root + "/data/pc/config.txt");
        out << text;
    }

    std::string ReadLog() const
    {
        std::ifstream in(m_root + "/exe/pc/log.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        // Moves on by one character after a match, so overlapping matches count as well: "aa" is
        // found twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    std::string m_root;
    std::filesystem::path m_previous;
};
}

TEST_F(MainAppTest, StartsTheFirstStateInAWindowOfTheConfiguredSizeAndShutsDownOnce)
{
    // TickTestState is registered in RenderWindowTest.cpp, so both sources must be linked into the
    // same test program.
    WriteConfig("Project TickTestState\nscreenWidth 320\nscreenHeight 200\nfullscreen 0\n");
    CMainApp app;
    EXPECT_TRUE(app.InitInstance());
    EXPECT_FALSE(app.IsFullscreen());
    ASSERT_NE(RenderWindow::Get().GetWindow(), nullptr);
    int width = 0;
    int height = 0;
    RenderWindow::Get().GetWindow()->GetClientSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_TRUE(MainProgram::Instance()->IsLoaded());
    EXPECT_NE(app.GetDefaultMapper(), nullptr);
    // The start directory keeps its slashes and only ends in a backslash.
    EXPECT_EQ(StartDirectory(), std::filesystem::current_path().string() + "\\");

    // Gives the shutdown errors to report; without an error no box appears, as a test further down
    // checks.
    DebugError("first\n");
    DebugError("second\n");
    DebugWarning("one\n");

    app.Shutdown();
    // The box shows the counts at its end (unmounting a missing pack warns).
    const int errors = Debug::Instance()->GetErrorCount();
    const int warnings = Debug::Instance()->GetWarningCount();
    // The repeated call must change nothing: the sound step, both log lines and the box are
    // expected once each below.
    app.Shutdown();
    EXPECT_EQ(g_soundShutdowns, 1);
    EXPECT_EQ(app.GetDefaultMapper(), nullptr);
    EXPECT_FALSE(MainProgram::Instance()->IsLoaded());
    EXPECT_TRUE(FileSystem::Instance()->GetShortcuts().empty());

    const std::string log = ReadLog();
    EXPECT_EQ(Count(log, "MainProgram::Instance()->Exit() ok\n"), 1u) << log;
    EXPECT_EQ(Count(log, "renderWindow.Destroy() ok\n"), 1u) << log;

    char expected[200];
    // The fixed text is under 60 characters and an int needs at most 11, so the buffer holds the
    // whole message.
    std::snprintf(expected, sizeof(expected), "Something went wrong...\n\nThere were\n%d Errors\n%d Warnings", errors,
                  warnings);
    const auto& boxes = platform::RecordedMessageBoxes();
    // Stops here if there is no box, because the next line reads the first one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, expected);
    // The window is held by the process-wide RenderWindow and not by app, so it is let go before
    // the next test.
    RenderWindow::Get().ReleaseWindow();
}

TEST_F(MainAppTest, TrackingWaitsFromTheEndOfStartUpUntilTheWindowsFirstMessage)
{
    WriteConfig("Project TickTestState\nscreenWidth 320\nscreenHeight 200\nfullscreen 0\n");
    // Starts from a new tracker, without the mask or the allocations of earlier tests.
    MemTrack::DestroyInstance();
    CMainApp app;
    app.InitInstance();
    MemTrack* tracker = MemTrack::Instance();
    // Compares the whole mask, so start-up must be the one reason for the suspension.
    EXPECT_EQ(tracker->GetSuspensionMask(), MemTrack::kSuspendStartup);
    tracker->AddTrack(0x10, 8, "startup.cpp", 1);
    // An allocation reported during the wait is dropped and not queued.
    EXPECT_TRUE(tracker->GetAllocations().empty());

    // Any message ends the wait and leaves a state's ignore switch alone.
    tracker->SetIgnore(true);
    platform::Event event;
    event.type = platform::EventType::MouseWheel;
    RenderWindow::Get().HandleEvent(event);
    EXPECT_EQ(tracker->GetSuspensionMask(), MemTrack::kSuspendIgnore);
    tracker->SetIgnore(false);
    RenderWindow::Get().HandleEvent(event);
    // Both suspensions are lifted by now, so the same address that was dropped before is recorded
    // this time.
    tracker->AddTrack(0x10, 8, "running.cpp", 2);
    EXPECT_EQ(tracker->GetAllocations().size(), 1u);

    app.Shutdown();
    RenderWindow::Get().ReleaseWindow();
    // The recorded address is made up, so the tracker is discarded rather than left for later
    // tests.
    MemTrack::DestroyInstance();
}

TEST_F(MainAppTest, MissingScreenSizeFallsBackTo1024By768AndWarningsAloneShowNoBox)
{
    WriteConfig("Project TickTestState\n");
    CMainApp app;
    app.InitInstance();
    ASSERT_NE(RenderWindow::Get().GetWindow(), nullptr);
    int width = 0;
    int height = 0;
    RenderWindow::Get().GetWindow()->GetClientSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_NE(ReadLog().find("using 1024 x 768"), std::string::npos);
    // The premise of the last check: an error would raise the box, so the count has to be 0 before
    // its absence says anything about warnings.
    ASSERT_EQ(Debug::Instance()->GetErrorCount(), 0) << ReadLog();
    app.Shutdown();
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
    RenderWindow::Get().ReleaseWindow();
}

TEST_F(MainAppTest, FullScreenHidesTheCursorAndRunsAtSpeedOne)
{
    WriteConfig("Project TickTestState\nscreenWidth 640\nscreenHeight 480\nfullscreen 1\n");
    CMainApp app;
    app.InitInstance();
    ASSERT_NE(RenderWindow::Get().GetWindow(), nullptr);
    EXPECT_TRUE(app.IsFullscreen());
    EXPECT_TRUE(RenderWindow::Get().GetWindow()->IsFullscreen());
    EXPECT_FALSE(RenderWindow::Get().IsWindowed());
    EXPECT_FALSE(platform::IsSystemCursorShown());
    // The idle pass is what sets the render window's time control. With no developer frame to ask,
    // it is scale 1 and not paused.
    app.OnIdle(0);
    EXPECT_EQ(RenderWindow::Get().GetTimeScale(), 1.0f);
    EXPECT_FALSE(RenderWindow::Get().IsPaused());
    app.Shutdown();
    // Shutdown alone is not the end of the window; this call detaches it from RenderWindow and
    // logs that.
    app.ReleaseMainWindow();
    EXPECT_EQ(RenderWindow::Get().GetWindow(), nullptr);
    EXPECT_NE(ReadLog().find("Exit2:: detach window\n"), std::string::npos);
    // Cursor visibility is shared by the process, so it is restored for the tests that follow.
    platform::ShowSystemCursor(true);
}

#include "app/DeveloperShell.h"

namespace
{
// Stands in for the developer tools' frame.
class FakeDeveloperShell : public DeveloperShell
{
public:
    // Static, because the application owns the shell through its base class and the counts must be
    // readable after it is destroyed.
    static inline int created = 0;
    static inline int destroyed = 0;
    static inline platform::Window* window = nullptr;
    // Rows its menu bar takes at the top of the window.
    static inline int menuBarRows = 0;

    ~FakeDeveloperShell() override { ++destroyed; }
    // Half speed and paused differ from the defaults of 1 and running, so a test can tell that the
    // shell was asked.
    float GetSpeed() override { return 0.5f; }
    bool IsPaused() override { return true; }
    bool TakesEvent(const platform::Event&) override { return false; }

    static std::unique_ptr<DeveloperShell> Create(platform::Window& at)
    {
        ++created;
        window = &at;
        // Read once, when the shell is created, so a test must set menuBarRows before
        // InitInstance.
        at.SetClientTop(menuBarRows);
        return std::make_unique<FakeDeveloperShell>();
    }
};
}

TEST_F(MainAppTest, DeveloperFrameOfTheWindowedProgramSetsTheFrameTime)
{
    // The factory has to be registered before InitInstance, which is where the shell is made.
    DeveloperShellHook::Register(&FakeDeveloperShell::Create);
    FakeDeveloperShell::created = 0;
    FakeDeveloperShell::destroyed = 0;

    WriteConfig("Project TickTestState\nscreenWidth 320\nscreenHeight 200\nfullscreen 0\n");
    {
        // The inner scope ends this application before the second one below is created.
        CMainApp app;
        app.InitInstance();
        ASSERT_NE(app.GetDeveloperShell(), nullptr);
        EXPECT_EQ(FakeDeveloperShell::window, RenderWindow::Get().GetWindow());
        app.OnIdle(0);
        EXPECT_EQ(RenderWindow::Get().GetTimeScale(), 0.5f);
        EXPECT_TRUE(RenderWindow::Get().IsPaused());
        app.Shutdown();
        // The frame goes before the window whose context it draws with.
        app.ReleaseMainWindow();
        EXPECT_EQ(FakeDeveloperShell::destroyed, 1);
        EXPECT_EQ(app.GetDeveloperShell(), nullptr);
    }
    // RenderWindow outlives the application and would otherwise keep the shell's half speed and
    // pause.
    RenderWindow::Get().SetTimeControl(1.0f, false);
    // The second start needs empty settings too, and SetUp cleared them only for the first.
    SettingsManager::Instance()->Clear();

    // Full screen has no frame.
    WriteConfig("Project TickTestState\nscreenWidth 320\nscreenHeight 200\nfullscreen 1\n");
    {
        CMainApp app;
        app.InitInstance();
        EXPECT_EQ(app.GetDeveloperShell(), nullptr);
        // Still the 1 from the windowed run, so in full screen the factory was not even called.
        EXPECT_EQ(FakeDeveloperShell::created, 1);
        app.Shutdown();
        app.ReleaseMainWindow();
        platform::ShowSystemCursor(true);
    }
    DeveloperShellHook::Register(nullptr);
}

TEST_F(MainAppTest, DeveloperFramesMenuBarStandsAboveAPictureOfTheConfiguredSize)
{
    DeveloperShellHook::Register(&FakeDeveloperShell::Create);
    FakeDeveloperShell::menuBarRows = 20;
    WriteConfig("Project TickTestState\nscreenWidth 320\nscreenHeight 200\nfullscreen 0\n");
    CMainApp app;
    app.InitInstance();
    ASSERT_NE(app.GetDeveloperShell(), nullptr);
    platform::Window* window = RenderWindow::Get().GetWindow();
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    window->GetClientSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    // The picture keeps its full 200 rows and begins at row 20, so the bar's rows are not taken
    // out of it.
    EXPECT_EQ(window->ClientTop(), 20);
    app.Shutdown();
    app.ReleaseMainWindow();
    // Back to 0, since the static would carry the bar into every later test that registers this
    // shell.
    FakeDeveloperShell::menuBarRows = 0;
    DeveloperShellHook::Register(nullptr);
}
