/*
 * Drives RenderWindow's Tick and HandleEvent with a clock moved by hand, and checks how frame time
 * becomes update steps and renders, which frames are skipped or slept through, and how window
 * events reach the mouse, the keyboard and the picture size. Time runs from FakeMachine's counter
 * through Tick into TickTestState, which notes what it receives in the global g_tick. The first
 * tick only reads the counter and the next frames are skipped, so tests that need settled timing
 * call WarmUp first. The fixture owns its window, but MainProgram, MouseInput, KeyboardInput and
 * VideoPlayer are shared by the whole process.
 */
#include "app/RenderWindow.h"
#include "app/VideoPlayer.h"
#include "app/input/KeyboardInput.h"
#include "app/input/MouseInput.h"
#include "core/Debug.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/TimeInfo.h"
#include "platform/os/Cursor.h"
#include "platform/os/EventPump.h"
#include "platform/os/Window.h"
#include "tests/core/TempFolder.h"
#include "tests/platform/video/VideoFixture.h"
#include "tests/common/LoadedGameState.h"

#include <gtest/gtest.h>

#include <chrono>

#include <string>
#include <utility>
#include <vector>

namespace
{
// What the state has received since the journal was last replaced by an empty one.
struct TickJournal
{
    std::vector<float> updates;
    int renders = 0;
    std::vector<std::string> commands;
};

// Global, because the state is created from its name and the fixture holds no pointer to it.
TickJournal g_tick;

// Loaded as soon as it is initialised; notes every update step and render.
class TickTestState : public LoadedGameState
{
public:
    bool Update(float seconds) override
    {
        g_tick.updates.push_back(seconds);
        return true;
    }
    bool Render() override
    {
        ++g_tick.renders;
        return true;
    }
    int SystemMessage(const char* command, void*, void*) override
    {
        // Stored as a string of its own, so the caller's text need not outlive the call.
        g_tick.commands.push_back(command);
        return 0;
    }
};
}

// The class name becomes the name under which the state is created, here through SetProject and in
// MainAppTest.cpp through the "Project" line of a configuration.
PW_REGISTER_CLASS(GameStateRegistry, GameState, TickTestState)

namespace
{
// A clock the test moves by hand and a window whose state it sets.
class FakeMachine : public TickEnvironment
{
public:
    // One count is a microsecond, so a frame of 0.01 s moves the clock by 10000.
    static constexpr int64_t kFrequency = 1000000;

    int64_t CounterFrequency() override { return frequency; }
    int64_t CounterNow() override { return now; }
    // Only notes the request, so the tests never wait and can check how long the window wanted to
    // sleep.
    void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
    bool IsMinimised() override { return minimised; }
    bool IsVisible() override { return visible; }
    // The cursor and the client centre are both at (0, 0), so the cursor never appears to have
    // left the centre.
    bool GetCursorScreenPosition(int& x, int& y) override
    {
        x = 0;
        y = 0;
        return true;
    }
    void GetClientCentreOnScreen(int& x, int& y) override
    {
        x = 0;
        y = 0;
    }
    void WarpCursorScreen(int, int) override {}

    // The added half rounds to the nearest count. A product such as 0.004 * 1000000 that came out
    // just below 4000 would otherwise lose a microsecond. This holds for forward steps only.
    void Advance(double seconds) { now += static_cast<int64_t>(seconds * static_cast<double>(kFrequency) + 0.5); }

    // Advance goes by kFrequency and not by this member, so changing it changes how many seconds
    // the same counts stand for.
    int64_t frequency = kFrequency;
    int64_t now = 1000;
    bool minimised = false;
    bool visible = true;
    std::vector<int> sleeps;
};

class RenderWindowTickTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_tick = TickJournal();
        // A new program object for each test. Update follows SetProject, as it follows PopProject
        // further down, so that the change of state is done before the first tick.
        MainProgram::DestroyInstance();
        MainProgram::Instance()->SetProject("TickTestState");
        MainProgram::Instance()->Update(0.0f);
        m_window.SetEnvironment(&m_machine);
        m_window.SetWindowed(true);
    }

    void TearDown() override { MainProgram::DestroyInstance(); }

    // Runs frames of the given length; returns how many updates they made.
    size_t Frames(int count, double seconds)
    {
        // Counts by difference, so the journal need not be empty when this is called.
        const size_t before = g_tick.updates.size();
        for (int i = 0; i < count; ++i)
        {
            m_machine.Advance(seconds);
            m_window.Tick();
        }
        return g_tick.updates.size() - before;
    }

    // The first call only reads the counter; then the start-up skips pass.
    void WarmUp()
    {
        m_window.Tick();
        Frames(RenderWindow::kRenderSkipFrames, 0.01);
        // Updates start before renders do, so some have been noted by now; clearing them lets a
        // test count from zero with the next frame doing both.
        g_tick = TickJournal();
    }

    void Event(platform::EventType type)
    {
        platform::Event event;
        event.type = type;
        m_window.HandleEvent(event);
    }

    // Declared before m_window and so destroyed after it: the pointer given to SetEnvironment
    // stays valid for the window's whole life.
    FakeMachine m_machine;
    RenderWindow m_window;
};
}

TEST_F(RenderWindowTickTest, FirstUpdateOnTheSixthFrameFirstRenderOnTheTenth)
{
    m_window.Tick();  // reads the counter: nothing to time yet
    for (int frame = 1; frame <= 10; ++frame)
    {
        m_machine.Advance(0.01);
        EXPECT_TRUE(m_window.Tick());
        // Five frames pass without an update, then each frame makes one: 0 at frame 5, 1 at frame
        // 6, 5 at frame 10. Renders wait for nine frames, and Tick reports true even while both
        // are skipped.
        EXPECT_EQ(g_tick.updates.size(), static_cast<size_t>(frame >= 6 ? frame - 5 : 0)) << "frame " << frame;
        EXPECT_EQ(g_tick.renders, frame >= 10 ? 1 : 0) << "frame " << frame;
    }
}

TEST_F(RenderWindowTickTest, ShortFramesCarryTheirTimeIntoTheNext)
{
    WarmUp();
    // 4 ms is too short to count as a frame: the tick succeeds but neither updates nor renders.
    m_machine.Advance(0.004);
    EXPECT_TRUE(m_window.Tick());
    EXPECT_TRUE(g_tick.updates.empty());
    EXPECT_EQ(g_tick.renders, 0);
    m_machine.Advance(0.004);
    EXPECT_TRUE(m_window.Tick());
    ASSERT_EQ(g_tick.updates.size(), 1u);
    // The step is the sum of both ticks, 4 + 4 = 8 ms, so the time of the short one is not lost.
    EXPECT_NEAR(g_tick.updates[0], 0.008f, 1e-6f);
    EXPECT_EQ(g_tick.renders, 1);
}

TEST_F(RenderWindowTickTest, StepsAreClampedScaledAndPaused)
{
    WarmUp();
    const struct
    {
        const char* name;
        double seconds;
        float scale;
        bool paused;
        // The expected step is the frame time, limited to 0.3 s, then multiplied by the scale, or
        // 0 when paused. The limit comes first: 5 s at scale 2 gives 0.3 * 2 = 0.6 and not 0.3.
        float step;
    } cases[] = {
        {"long stall", 2.0, 1.0f, false, 0.3f},
        {"exactly the limit", 0.3, 1.0f, false, 0.3f},
        {"scaled", 0.1, 0.5f, false, 0.05f},
        {"scaled stall", 5.0, 2.0f, false, 0.6f},
        {"paused", 0.1, 3.0f, true, 0.0f},
    };
    for (const auto& c : cases)
    {
        g_tick = TickJournal();
        m_window.SetTimeControl(c.scale, c.paused);
        ASSERT_EQ(Frames(1, c.seconds), 1u) << c.name;
        EXPECT_NEAR(g_tick.updates[0], c.step, 1e-5f) << c.name;
        // A paused game still gets its update, with a step of 0, and is still drawn.
        EXPECT_EQ(g_tick.renders, 1) << c.name;
    }
    m_window.SetTimeControl(1.0f, false);
    Frames(1, 2.0);
    // The rate uses the limited time as well: the 2 s frame counts as 0.3 s, and 1 / 0.3 = 3.333.
    EXPECT_NEAR(m_window.GetFramesPerSecond(), 3.333f, 1e-3f);
    EXPECT_NEAR(TimeInfo::Instance()->GetLastStep(), 0.3f, 1e-6f);
}

// The control panel's step answers "not paused" for one idle pass only; a
// tick that runs no update then must not use it up.
TEST_F(RenderWindowTickTest, AStepWhilePausedRunsOneFrameEvenWhenItsTickRunsNone)
{
    WarmUp();
    m_window.SetTimeControl(1.0f, true);
    ASSERT_EQ(Frames(1, 0.1), 1u);
    EXPECT_EQ(g_tick.updates[0], 0.0f);

    // The step comes with a tick too short to count, then the panel answers
    // paused again.
    m_window.SetTimeControl(1.0f, false);
    // Nothing runs yet, but both the 4 ms and the permission to step are carried over.
    EXPECT_EQ(Frames(1, 0.004), 0u);
    m_window.SetTimeControl(1.0f, true);
    ASSERT_EQ(Frames(1, 0.004), 1u);
    // The window was told to pause again before this tick, yet the pending step is carried out
    // with the collected 4 + 4 = 8 ms.
    EXPECT_NEAR(g_tick.updates[1], 0.008f, 1e-6f);

    // One frame only: the game stays paused after it.
    m_window.SetTimeControl(1.0f, true);
    ASSERT_EQ(Frames(1, 0.1), 1u);
    // The tick was 100 ms long, so a step of 0 shows that the permission was used up by the frame
    // before.
    EXPECT_EQ(g_tick.updates[2], 0.0f);
    EXPECT_TRUE(m_window.IsPaused());
}

// A running game answers "not paused" on every idle pass; Pause pressed right
// after a pass whose tick ran no update still stops the very next update.
TEST_F(RenderWindowTickTest, PauseAfterATickWithoutUpdateHoldsTheNextUpdate)
{
    // The ways in which a tick can pass without an update while the game is running.
    enum class Pass
    {
        TooShort,
        WithoutFocus,
        SkippedAfterRefocus,
    };
    const struct
    {
        const char* name;
        Pass pass;
    } cases[] = {
        {"a tick too short to count", Pass::TooShort},
        {"a tick that slept without the focus", Pass::WithoutFocus},
        {"an update skipped after the focus came back", Pass::SkippedAfterRefocus},
    };
    for (const auto& c : cases)
    {
        WarmUp();
        // Both focus cases lose the focus here. Only the third sleeps one frame and regains it
        // before the time control is set, so its tick falls among the updates skipped after a
        // refocus.
        if (c.pass != Pass::TooShort)
            Event(platform::EventType::FocusLost);
        if (c.pass == Pass::SkippedAfterRefocus)
        {
            Frames(1, 0.01);
            Event(platform::EventType::FocusGained);
        }
        m_window.SetTimeControl(1.0f, false);
        // The premise of each case: the tick that was told "not paused" must not run an update.
        ASSERT_EQ(Frames(1, c.pass == Pass::TooShort ? 0.004 : 0.01), 0u) << c.name;
        if (c.pass == Pass::WithoutFocus)
            Event(platform::EventType::FocusGained);

        // Every idle pass from here on answers paused.
        for (int frame = 0; frame < RenderWindow::kRenderSkipFrames; ++frame)
        {
            // Set before every tick, the way an idle pass answers anew each time.
            m_window.SetTimeControl(1.0f, true);
            Frames(1, 0.1);
        }
        // The frames above outnumber the updates skipped after a refocus, so at least one must
        // have run. Without this check the loop below would pass on an empty list.
        ASSERT_FALSE(g_tick.updates.empty()) << c.name;
        for (const float step : g_tick.updates)
            EXPECT_EQ(step, 0.0f) << c.name;
        EXPECT_TRUE(m_window.IsPaused()) << c.name;
        // Lifts the pause, so the next case warms up at normal speed.
        m_window.SetTimeControl(1.0f, false);
    }
}

TEST_F(RenderWindowTickTest, AverageFrameTimeIsTakenOncePerSecond)
{
    WarmUp();
    // Warm-up frames add 0.01 s each to the accumulator; 0.125 s frames
    // started from an empty accumulator are what the average expects.
    m_window.ResetTiming();
    m_window.SetWindowed(true);
    // After the reset the first tick again only reads the counter.
    m_window.Tick();
    // Eight frames of 0.125 s, a value that binary floating point holds exactly, make 1 s on the
    // last of them, which is when the average is taken: 1 / 8 = 0.125 s, shown as 8 frames per
    // second and 125 ms.
    Frames(8, 0.125);
    EXPECT_NEAR(m_window.GetAverageFrameTime(), 0.125f, 1e-6f);
    EXPECT_STREQ(Debug::Instance()->GetHudText(), "FPS: 8.000000  125.00\n");
}

TEST_F(RenderWindowTickTest, RegainedFocusSkipsFiveUpdatesAndNineRenders)
{
    WarmUp();
    Event(platform::EventType::FocusLost);
    EXPECT_FALSE(m_window.HasFocus());
    m_machine.Advance(0.01);
    // Without the focus Tick returns false and asks for a 5 ms sleep, even in windowed mode.
    EXPECT_FALSE(m_window.Tick());
    EXPECT_EQ(m_machine.sleeps, (std::vector<int>{5}));

    Event(platform::EventType::FocusGained);
    EXPECT_EQ(g_tick.commands, (std::vector<std::string>{"lost focus", "got focus"}));
    for (int frame = 1; frame <= 10; ++frame)
    {
        m_machine.Advance(0.01);
        EXPECT_TRUE(m_window.Tick());
        // The skips begin anew, with the same counts as at start-up: updates from the sixth frame
        // and renders from the tenth.
        EXPECT_EQ(g_tick.updates.size(), static_cast<size_t>(frame >= 6 ? frame - 5 : 0)) << "frame " << frame;
        EXPECT_EQ(g_tick.renders, frame >= 10 ? 1 : 0) << "frame " << frame;
    }
}

TEST_F(RenderWindowTickTest, FullScreenActivationFollowsTheFocus)
{
    m_window.SetWindowed(false);
    m_machine.Advance(0.01);
    EXPECT_FALSE(m_window.Tick());  // never activated
    Event(platform::EventType::FocusGained);
    EXPECT_TRUE(m_window.IsActive());
    // One focus event gives the state two "got focus" commands in full screen, whereas in windowed
    // mode it gives one.
    EXPECT_EQ(g_tick.commands, (std::vector<std::string>{"got focus", "got focus"}));
    m_machine.Advance(0.01);
    EXPECT_TRUE(m_window.Tick());
    Event(platform::EventType::FocusLost);
    EXPECT_FALSE(m_window.IsActive());
    EXPECT_FALSE(m_window.Tick());
}

TEST_F(RenderWindowTickTest, WindowedModeKeepsRunningWhileAnotherWindowIsActive)
{
    WarmUp();
    // No focus event has been sent, yet in windowed mode the window already counts as active.
    EXPECT_TRUE(m_window.IsActive());
    Frames(3, 0.01);
    EXPECT_EQ(g_tick.updates.size(), 3u);
}

TEST_F(RenderWindowTickTest, SleepsWhenHiddenMinimisedOrWithoutState)
{
    WarmUp();
    const struct
    {
        const char* name;
        bool minimised;
        bool visible;
        bool state;
    } cases[] = {
        {"minimised", true, true, true},
        {"hidden", false, false, true},
        {"no state", false, true, false},
    };
    for (const auto& c : cases)
    {
        m_machine.sleeps.clear();
        m_machine.minimised = c.minimised;
        m_machine.visible = c.visible;
        // This case has to stay last, because nothing brings the state back after it is popped.
        if (!c.state)
        {
            MainProgram::Instance()->PopProject();
            MainProgram::Instance()->Update(0.0f);
        }
        // Emptied after the pop, so that only what the tick itself does is judged.
        g_tick = TickJournal();
        m_machine.Advance(0.01);
        EXPECT_FALSE(m_window.Tick()) << c.name;
        EXPECT_EQ(m_machine.sleeps, (std::vector<int>{5})) << c.name;
        EXPECT_TRUE(g_tick.updates.empty()) << c.name;
        m_machine.minimised = false;
        m_machine.visible = true;
    }
}

namespace
{
class RenderWindowEventTest : public RenderWindowTickTest
{
protected:
    void TearDown() override
    {
        // The capture is held by the process-wide mouse and would otherwise reach the next test.
        MouseInput::Instance()->SetCaptured(false);
        RenderWindowTickTest::TearDown();
    }

    void Mouse(platform::EventType type, int x, int y, int flags,
               platform::MouseButton button = platform::MouseButton::None)
    {
        platform::Event event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.buttonFlags = flags;
        event.button = button;
        m_window.HandleEvent(event);
        // The getters are read after an Update, so the helper does both and each call leaves the
        // mouse ready to be checked.
        MouseInput::Instance()->Update(0.0f);
    }
};
}

TEST_F(RenderWindowEventTest, WheelStepsAreWholeNotchesTowardZero)
{
    const struct
    {
        int delta;
        // The delta divided by 120 and cut toward zero, so -119 gives 0 where rounding down would
        // give -1. Remainders are not kept between events: carrying 100 and then -119 along would
        // leave -19, and 360 would give 2 instead of 3.
        int notches;
    } cases[] = {{-240, -2}, {100, 0}, {120, 1}, {-119, 0}, {360, 3}};
    for (const auto& c : cases)
    {
        platform::Event event;
        event.type = platform::EventType::MouseWheel;
        event.wheelDelta = c.delta;
        m_window.HandleEvent(event);
        MouseInput::Instance()->Update(0.0f);
        EXPECT_EQ(MouseInput::Instance()->GetWheel(), c.notches) << c.delta;
    }
}

TEST_F(RenderWindowEventTest, MouseMessagesFillTheMouseOnlyWithFocus)
{
    MouseInput* mouse = MouseInput::Instance();
    int x = 0;
    int y = 0;
    int flags = 0;
    Mouse(platform::EventType::MouseMove, 300, 200, 0);
    mouse->GetPosition(x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);

    Mouse(platform::EventType::MouseButtonDown, 310, 210, platform::kMouseLeft, platform::MouseButton::Left);
    mouse->GetButtons(flags);
    EXPECT_EQ(flags, platform::kMouseLeft);

    // The middle button is not the program's.
    Mouse(platform::EventType::MouseButtonDown, 50, 60, platform::kMouseLeft | platform::kMouseMiddle,
          platform::MouseButton::Middle);
    mouse->GetPosition(x, y);
    // The middle press at (50, 60) is dropped whole, its position included, so the mouse stays at
    // 310.
    EXPECT_EQ(x, 310);

    mouse->SetCaptured(true);
    Mouse(platform::EventType::MouseMove, 5, 6, platform::kMouseRight);
    mouse->GetPosition(x, y);
    mouse->GetButtons(flags);
    // While the mouse is captured a move no longer sets the position, but its button flags are
    // still taken over.
    EXPECT_EQ(x, 310);
    EXPECT_EQ(y, 210);
    EXPECT_EQ(flags, platform::kMouseRight);
    mouse->SetCaptured(false);

    Event(platform::EventType::FocusLost);
    Mouse(platform::EventType::MouseMove, 1, 2, 0);
    mouse->GetPosition(x, y);
    // After the focus is lost the move is ignored, and the old position remains.
    EXPECT_EQ(x, 310);
}

TEST_F(RenderWindowEventTest, BelowABarAtTheWindowsTopTheMouseIsTheClientAreas)
{
    ASSERT_TRUE(m_window.Create(false, 64, 48));
    // Window rows 0 to 9 now belong to the bar, and the game's row is the window's row less 10: 47
    // becomes 37.
    m_window.GetWindow()->SetClientTop(10);
    using platform::EventType;
    using platform::MouseButton;
    const struct
    {
        EventType type;
        int x, y, flags;
        MouseButton button;
        // What the game sees after the event. The cases form one sequence: an event over the bar
        // leaves the position of an earlier case in place, so reordering them changes the expected
        // values.
        int gameX, gameY, gameFlags;
    } cases[] = {
        // The picture's top-left pixel is its (0, 0); its last row is 37.
        {EventType::MouseMove, 0, 10, 0, MouseButton::None, 0, 0, 0},
        {EventType::MouseMove, 63, 47, 0, MouseButton::None, 63, 37, 0},
        // Neither movement nor a press over the bar reaches the game.
        {EventType::MouseMove, 30, 9, 0, MouseButton::None, 63, 37, 0},
        {EventType::MouseButtonDown, 30, 2, platform::kMouseLeft, MouseButton::Left, 63, 37, 0},
        {EventType::MouseButtonUp, 30, 2, 0, MouseButton::Left, 63, 37, 0},
        // A press in the picture dragged over the bar: the release there
        // still ends it, where the game saw it last.
        {EventType::MouseButtonDown, 20, 15, platform::kMouseLeft, MouseButton::Left, 20, 5, platform::kMouseLeft},
        {EventType::MouseMove, 25, 3, platform::kMouseLeft, MouseButton::None, 20, 5, platform::kMouseLeft},
        {EventType::MouseButtonUp, 25, 3, 0, MouseButton::Left, 20, 5, 0},
    };
    MouseInput* mouse = MouseInput::Instance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "event at " << c.x << ", " << c.y);
        Mouse(c.type, c.x, c.y, c.flags, c.button);
        // Preset to values that no case expects, so a getter that sets nothing is noticed.
        int x = -1;
        int y = -1;
        int flags = -1;
        mouse->GetPosition(x, y);
        mouse->GetButtons(flags);
        EXPECT_EQ(x, c.gameX);
        EXPECT_EQ(y, c.gameY);
        EXPECT_EQ(flags, c.gameFlags);
    }
    m_window.ReleaseWindow();
}

TEST_F(RenderWindowEventTest, FocusLossReleasesTheCaptureAndFocusBringsItBack)
{
    MouseInput* mouse = MouseInput::Instance();
    mouse->SetCaptured(true);
    Event(platform::EventType::FocusLost);
    EXPECT_FALSE(mouse->IsCaptured());
    Event(platform::EventType::FocusGained);
    // The test does not ask for the capture again, so the return of the focus alone restores it.
    EXPECT_TRUE(mouse->IsCaptured());
}

TEST_F(RenderWindowEventTest, KeyMessagesReachTheKeyboard)
{
    platform::Event event;
    event.type = platform::EventType::KeyDown;
    event.virtualKey = 0x41;
    m_window.HandleEvent(event);
    // As with the mouse, the key state is read only after an Update.
    KeyboardInput::Instance()->Update(0.0f);
    EXPECT_TRUE(KeyboardInput::Instance()->IsDown(0x41));
    event.type = platform::EventType::KeyUp;
    m_window.HandleEvent(event);
    KeyboardInput::Instance()->Update(0.0f);
    EXPECT_FALSE(KeyboardInput::Instance()->IsDown(0x41));
}

namespace
{
// Every size passed to the resize handler, in order; a global, since the handler captures nothing.
std::vector<std::pair<int, int>> g_pictureSizes;
}

TEST_F(RenderWindowTickTest, ThePictureFollowsTheClientAreaBelowABarAtTheWindowsTop)
{
    g_pictureSizes.clear();
    RenderWindow::SetResizeHandler([](int width, int height) { g_pictureSizes.emplace_back(width, height); });
    ASSERT_TRUE(m_window.Create(false, 64, 48));
    platform::Window* window = m_window.GetWindow();
    using Sizes = std::vector<std::pair<int, int>>;
    Frames(1, 0.01);
    // The first frame reports nothing while the size is unchanged, so the handler stands for
    // changes only.
    EXPECT_EQ(g_pictureSizes, Sizes{});

    // A bar coming resizes the picture once, by the next frame.
    window->SetClientTop(10);
    Frames(2, 0.01);
    // Two frames but one entry, 48 - 10 = 38 rows: the second frame finds the size already
    // reported.
    EXPECT_EQ(g_pictureSizes, (Sizes{{64, 38}}));
    // A resized window gives the picture its size less the bar.
    platform::Event resized;
    resized.type = platform::EventType::Resized;
    resized.width = 80;
    resized.height = 60;
    m_window.HandleEvent(resized);
    // Reported by the event itself, without a frame in between: 60 - 10 = 50 rows.
    EXPECT_EQ(g_pictureSizes.back(), std::make_pair(80, 50));
    // The bar going gives the rows back.
    window->SetClientTop(0);
    Frames(1, 0.01);
    // The event of 80 x 60 was made up and the real window is still 64 x 48, so that is the size
    // the next frame finds once the bar is gone.
    EXPECT_EQ(g_pictureSizes.back(), std::make_pair(64, 48));
    EXPECT_EQ(g_pictureSizes.size(), 3u);

    // The handler is set on the class and not on m_window, so it would stay in place for later
    // tests.
    RenderWindow::SetResizeHandler(nullptr);
    m_window.ReleaseWindow();
}

TEST_F(RenderWindowTickTest, FramesDriveAPlayingVideoToItsEndAndKeepTheGameRunning)
{
    WarmUp();
    TempFolder folder;
    ASSERT_TRUE(testvideo::WriteSolidColours(folder.Disk("short.avi"), {{200, 20, 20}, {20, 20, 200}}, 2, 16, 16, 25));
    // This window belongs to the shared RenderWindow, while the ticks below come from the
    // fixture's m_window.
    ASSERT_TRUE(RenderWindow::Get().Create(false, 64, 48));
    ASSERT_TRUE(VideoPlayer::Instance()->Play(folder.Disk("short.avi")));

    size_t updates = 0;
    const auto start = std::chrono::steady_clock::now();
    // Each round moves the fake clock by 20 ms, but the 5 s limit is real time, so a video that
    // does not finish ends the loop and fails the next check.
    while (VideoPlayer::Instance()->IsPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        updates += Frames(1, 0.02);
    EXPECT_FALSE(VideoPlayer::Instance()->IsPlaying());
    // Updates were made during playback, so the video does not hold up the game.
    EXPECT_GT(updates, 0u);
    RenderWindow::Get().ReleaseWindow();
}
