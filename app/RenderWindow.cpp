#include "app/RenderWindow.h"

#include "app/MainApp.h"
#include "app/VideoPlayer.h"
#include "app/input/DXInput.h"
#include "app/input/InputController.h"
#include "app/input/KeyboardInput.h"
#include "app/input/MouseInput.h"
#include "core/Debug.h"
#include "core/MainProgram.h"
#include "core/MemTrack.h"
#include "core/StartupHooks.h"
#include "core/TimeInfo.h"
#include "platform/os/Clock.h"
#include "platform/os/Cursor.h"
#include "platform/os/EventPump.h"
#include "platform/os/ProcessExit.h"
#include "platform/os/Window.h"

namespace
{
RenderWindow::ResizeHandler g_resizeHandler = nullptr;
// Without a performance counter the program cannot time its frames: it
// ends the way an abort does.
constexpr int kNoCounterExitCode = 3;

// The performance counter, the sleep and the real window.
class MachineEnvironment : public TickEnvironment
{
public:
    explicit MachineEnvironment(const RenderWindow& owner) : m_owner(owner) {}

    int64_t CounterFrequency() override { return platform::CounterFrequency(); }
    int64_t CounterNow() override { return platform::CounterNow(); }
    void Sleep(int milliseconds) override { platform::SleepMilliseconds(milliseconds); }

    bool IsMinimised() override
    {
        const platform::Window* window = m_owner.GetWindow();
        return window != nullptr && window->IsMinimised();
    }

    bool IsVisible() override
    {
        const platform::Window* window = m_owner.GetWindow();
        return window != nullptr && window->IsVisible();
    }

    bool GetCursorScreenPosition(int& x, int& y) override { return platform::GetCursorScreenPosition(x, y); }

    void GetClientCentreOnScreen(int& x, int& y) override
    {
        x = 0;
        y = 0;
        const platform::Window* window = m_owner.GetWindow();
        if (window == nullptr)
            return;
        int width = 0;
        int height = 0;
        window->GetClientSize(width, height);
        x = width / 2;
        y = height / 2;
        window->ClientToScreen(x, y);
    }

    void WarpCursorScreen(int x, int y) override { platform::SetCursorScreenPosition(x, y); }

private:
    const RenderWindow& m_owner;
};
}

RenderWindow& RenderWindow::Get()
{
    static RenderWindow window;
    return window;
}

RenderWindow::RenderWindow() : m_machine(std::make_unique<MachineEnvironment>(*this))
{
    m_environment = m_machine.get();
}

RenderWindow::~RenderWindow() = default;

void RenderWindow::SetEnvironment(TickEnvironment* environment)
{
    m_environment = environment != nullptr ? environment : m_machine.get();
}

void RenderWindow::SetResizeHandler(ResizeHandler handler)
{
    g_resizeHandler = handler;
}

void RenderWindow::SetTimeControl(float timeScale, bool paused)
{
    m_timeScale = timeScale;
    // The control panel answers "not paused" once for a single step while
    // paused; a tick that runs no update (a frame too short to count, or
    // one of the skipped frames) must not use that answer up, so it is
    // owed until an update has run. Only an answer that ends a pause is
    // owed: a running game answers "not paused" on every pass, and a Pause
    // right after a pass without an update must hold the next update.
    if (!paused && m_paused)
        m_unpausedUpdateOwed = true;
    m_paused = paused && !m_unpausedUpdateOwed;
}

void RenderWindow::ResetTiming()
{
    m_active = false;
    m_hasFocus = true;
    m_savedCapture = false;
    m_restorePending = false;
    m_firstTick = true;
    m_closing = false;
    m_counterFrequency = 0;
    m_lastCounter = 0;
    m_frameTime = 0.0f;
    m_framesPerSecond = 0.0f;
    m_fpsAccumulator = 0.0f;
    m_fpsFrameCount = 0;
    m_fpsTimeSum = 0.0f;
    m_averageFrameTime = 0.0f;
    m_updateSkipCount = kUpdateSkipFrames;
    m_renderSkipCount = kRenderSkipFrames;
    m_timeScale = 1.0f;
    m_paused = false;
    m_unpausedUpdateOwed = false;
}

bool RenderWindow::Create(bool fullscreen, int width, int height)
{
    platform::WindowDesc desc;
    desc.title = "Purrwoof";
    desc.width = width;
    desc.height = height;
    desc.fullscreen = fullscreen;
    m_window = platform::Window::Create(desc);
    if (m_window == nullptr)
    {
        DebugError("RenderWindow::Create: the window could not be created\n");
        return false;
    }
    m_windowed = !fullscreen;
    m_clientTop = 0;

    // A new top-level window is activated and takes the keyboard.
    m_window->Raise();
    if (fullscreen)
        Activate(true);
    GainFocus();

    StartupContext context;
    context.window = GetHandle();
    context.width = width;
    context.height = height;
    context.fullscreen = fullscreen;
    StartupHooks::Run(StartupStep::RendererWindow, context);
    VideoPlayer::Instance()->Init();

    Paint();
    return true;
}

bool RenderWindow::Destroy()
{
    DebugPrintf("RenderWindow Destroy\n");
    DebugPrintf("VideoPlayer::Instance()->Exit()\n");
    VideoPlayer::Instance()->Exit();
    DebugPrintf("RwAudio::Instance()->Exit()\n");
    DebugPrintf("RwGraphics::Instance()->Exit()\n");
    StartupHooks::Run(ShutdownStep::Renderer);
    DebugPrintf("RwGraphics::Instance()->Exit() ok\n");
    return true;
}

void RenderWindow::ReleaseWindow()
{
    // A playing video draws into the window: it goes first.
    VideoPlayer::Instance()->Stop();
    m_window.reset();
}

void* RenderWindow::GetHandle() const
{
    return m_window.get();
}

void RenderWindow::SetFocus()
{
    if (m_window != nullptr)
        m_window->Raise();
}

void RenderWindow::Activate(bool active)
{
    if (active)
    {
        m_active = true;
        MainProgram::Instance()->SystemMessage("got focus");
    }
    else
    {
        MainProgram::Instance()->SystemMessage("lost focus");
        m_active = false;
    }
}

void RenderWindow::GainFocus()
{
    m_hasFocus = true;
    if (m_restorePending && m_savedCapture)
        MouseInput::Instance()->SetCaptured(true);
    MainProgram::Instance()->SystemMessage("got focus");
}

void RenderWindow::LoseFocus()
{
    m_hasFocus = false;
    MouseInput* mouse = MouseInput::Instance();
    m_savedCapture = mouse->IsCaptured();
    if (m_savedCapture)
        mouse->SetCaptured(false);
    m_restorePending = true;
    MainProgram::Instance()->SystemMessage("lost focus");
}

void RenderWindow::Paint()
{
    if (m_window != nullptr && !MainProgram::Instance()->IsLoaded())
        m_window->PaintBlack();
}

void RenderWindow::Close()
{
    // Several close requests can be queued (the window's and the system's);
    // the program ends once.
    if (m_closing)
        return;
    m_closing = true;
    DebugPrintf("RenderWindow: Exit\n");
    ShutdownProgram();
    DebugPrintf("RenderWindow: Exit 2\n");
    ReleaseMainWindow();
    DebugPrintf("AfxPostQuitMesage");
    platform::PostQuit(kCloseExitCode);
    DebugPrintf("AfxPostQuitMesage ok");
}

void RenderWindow::HandleEvent(const platform::Event& event)
{
    // The first message ends start-up: from here on allocations are tracked.
    MemTrack* tracker = MemTrack::Instance();
    if (tracker->GetSuspensionMask() != 0)
        tracker->SetSuspensionMask(tracker->GetSuspensionMask() & ~MemTrack::kSuspendStartup);
    using platform::EventType;
    switch (event.type)
    {
    case EventType::Resized:
        // The picture is the client area: the window less the bar at its top.
        if (g_resizeHandler != nullptr)
            g_resizeHandler(event.width, event.height - (m_window != nullptr ? m_window->ClientTop() : 0));
        break;
    case EventType::FocusGained:
        // Only a top-level window is activated; the windowed render window
        // lives in the developer frame and only takes the keyboard.
        if (!m_windowed)
            Activate(true);
        GainFocus();
        break;
    case EventType::FocusLost:
        if (!m_windowed)
            Activate(false);
        LoseFocus();
        break;
    case EventType::Exposed:
        Paint();
        break;
    case EventType::Close:
        Close();
        break;
    case EventType::KeyDown:
        KeyboardInput::Instance()->OnKeyDown(event.virtualKey);
        break;
    case EventType::KeyUp:
        KeyboardInput::Instance()->OnKeyUp(event.virtualKey);
        break;
    case EventType::MouseMove:
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp:
        HandleMouse(event);
        break;
    case EventType::MouseWheel:
        MouseInput::Instance()->SetWheel(event.wheelDelta / platform::kWheelDeltaPerNotch);
        break;
    default:
        break;
    }
}

void RenderWindow::HandleMouse(const platform::Event& event)
{
    using platform::EventType;
    const bool buttonEvent = event.type != EventType::MouseMove;
    if (buttonEvent && event.button != platform::MouseButton::Left && event.button != platform::MouseButton::Right)
        return;
    if (!m_hasFocus)
        return;
    MouseInput* mouse = MouseInput::Instance();
    if (mouse->IsCaptured())
    {
        mouse->SetFromWindow(-1, -1, event.buttonFlags);
        return;
    }
    const int top = m_window != nullptr ? m_window->ClientTop() : 0;
    const int y = event.y - top;
    if (top > 0 && y < 0)
    {
        // Over the bar: no press or movement there is the game's, but a
        // release there still ends the game's drag where it was.
        if (event.type == EventType::MouseButtonUp)
            mouse->SetFromWindow(-1, -1, event.buttonFlags);
        return;
    }
    mouse->SetFromWindow(event.x, y, event.buttonFlags);
}

void RenderWindow::FollowClientTop()
{
    if (m_window == nullptr || m_window->ClientTop() == m_clientTop)
        return;
    m_clientTop = m_window->ClientTop();
    int width = 0;
    int height = 0;
    m_window->GetClientSize(width, height);
    if (g_resizeHandler != nullptr)
        g_resizeHandler(width, height);
}

bool RenderWindow::IsRunning()
{
    bool running = MainProgram::Instance()->IsLoaded();
    if (m_windowed)
        m_active = true;
    if (m_environment->IsMinimised() || !m_environment->IsVisible() || !m_hasFocus)
        running = false;
    return running;
}

bool RenderWindow::Tick()
{
    FollowClientTop();
    bool running = IsRunning();
    if (!m_active || !running)
    {
        // Focus and activity change between frames here, so the frames after
        // a pause are skipped from this side too, not only when the loss is
        // seen during a frame.
        m_renderSkipCount = kRenderSkipFrames;
        m_updateSkipCount = kUpdateSkipFrames;
        m_environment->Sleep(kIdleSleepMilliseconds);
        return false;
    }

    if (m_firstTick)
    {
        m_counterFrequency = m_environment->CounterFrequency();
        if (m_counterFrequency <= 0)
        {
            DebugAlert("No Performance Counter!");
            platform::ExitProcess(kNoCounterExitCode);
        }
        m_lastCounter = m_environment->CounterNow();
        m_firstTick = false;
    }

    const int64_t counter = m_environment->CounterNow();
    float dt = static_cast<float>(static_cast<double>(counter - m_lastCounter) / static_cast<double>(m_counterFrequency));
    // Too short to count: the time is carried into the next frame.
    if (dt < kMinimumFrameSeconds)
        return true;
    if (dt > kMaximumFrameSeconds)
        dt = kMaximumFrameSeconds;

    m_lastCounter = counter;
    m_frameTime = dt;
    m_framesPerSecond = 1.0f / dt;

    m_fpsAccumulator += dt;
    if (m_fpsAccumulator >= 1.0f)
    {
        m_fpsAccumulator = 0.0f;
        if (m_fpsFrameCount > 0)
            m_averageFrameTime = m_fpsTimeSum / static_cast<float>(m_fpsFrameCount);
        m_fpsTimeSum = 0.0f;
        m_fpsFrameCount = 0;
    }
    else
    {
        m_fpsFrameCount += 1;
        m_fpsTimeSum += dt;
    }

    if (VideoPlayer::Instance()->IsPlaying())
        VideoPlayer::Instance()->Update(dt);

    Debug::Instance()->ClearHudText();
    DebugHudPrintf("FPS: %f  %2.2f\n", m_framesPerSecond, m_averageFrameTime * 1000.0f);
    // After the HUD text was emptied, so the lines the Watches window adds to
    // it reach this frame's picture.
    Debug::Instance()->RefreshWatches();

    TimeInfo::Instance()->Update(dt);

    MouseInput* mouse = MouseInput::Instance();
    if (mouse->IsCaptured())
    {
        int x = 0;
        int y = 0;
        if (m_environment->GetCursorScreenPosition(x, y))
            mouse->SetFromWindow(x, y, -1);
    }

    KeyboardInput::Instance()->Update(dt);
    mouse->Update(dt);
    DXInput::Instance()->Update(dt);
    InputController::Instance()->Update(dt);

    if (mouse->IsCaptured())
    {
        int x = 0;
        int y = 0;
        m_environment->GetClientCentreOnScreen(x, y);
        m_environment->WarpCursorScreen(x, y);
        mouse->Recenter(x, y);
    }

    if (m_updateSkipCount > 0)
        --m_updateSkipCount;
    else
    {
        MainProgram::Instance()->Update(m_paused ? 0.0f : m_timeScale * dt);
        m_unpausedUpdateOwed = false;
    }

    running = IsRunning();
    if (!m_active || !running)
    {
        m_renderSkipCount = kRenderSkipFrames;
        m_updateSkipCount = kUpdateSkipFrames;
        return true;
    }

    if (m_renderSkipCount > 0)
    {
        --m_renderSkipCount;
        if (m_renderSkipCount > 0)
            return true;
    }
    MainProgram::Instance()->Render();
    return true;
}

void CloseRenderWindow()
{
    DebugPrintf("CloseRenderWindow\n");
    const platform::Window* window = RenderWindow::Get().GetWindow();
    if (window != nullptr)
        platform::PostClose(*window);
    else
        platform::PostQuit(RenderWindow::kCloseExitCode);
}
