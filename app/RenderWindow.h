#pragma once

#include <cstdint>
#include <memory>

namespace platform
{
class Window;
struct Event;
}

// What the frame tick asks of the machine: the performance counter, the
// sleep, the window's state and the cursor. Tests put in their own.
class TickEnvironment
{
public:
    virtual ~TickEnvironment() = default;
    // 0 when there is no performance counter.
    virtual int64_t CounterFrequency() = 0;
    virtual int64_t CounterNow() = 0;
    virtual void Sleep(int milliseconds) = 0;
    virtual bool IsMinimised() = 0;
    virtual bool IsVisible() = 0;
    virtual bool GetCursorScreenPosition(int& x, int& y) = 0;
    // The centre of the client area (integer halves) in screen coordinates.
    virtual void GetClientCentreOnScreen(int& x, int& y) = 0;
    virtual void WarpCursorScreen(int x, int y) = 0;
};

// The one window the renderer draws into, and the frame: the window's events
// become input-device state and focus commands, and Tick runs one frame with
// clamped, pausable and scalable time.
class RenderWindow
{
public:
    static constexpr int kUpdateSkipFrames = 5;
    static constexpr int kRenderSkipFrames = 10;
    static constexpr float kMinimumFrameSeconds = 0.005f;
    static constexpr float kMaximumFrameSeconds = 0.3f;
    static constexpr int kIdleSleepMilliseconds = 5;
    // The exit code of a program ended by closing its window.
    static constexpr int kCloseExitCode = 123;

    using ResizeHandler = void (*)(int width, int height);

    static RenderWindow& Get();

    RenderWindow();
    ~RenderWindow();

    // Opens the window: windowed with a client area of width x height, or
    // covering the screen. False when no window could be made.
    bool Create(bool fullscreen, int width, int height);
    // Stops the renderer (the window itself goes with ReleaseWindow).
    bool Destroy();
    // Closes the window and its OpenGL context.
    void ReleaseWindow();

    // One event of the window system.
    void HandleEvent(const platform::Event& event);
    // One frame; false when it only slept.
    bool Tick();

    void SetFocus();
    // The platform::Window, opaque to the folders that only pass it on.
    void* GetHandle() const;
    platform::Window* GetWindow() const { return m_window.get(); }

    // Filled by the application's idle handler from the control panel.
    void SetTimeControl(float timeScale, bool paused);
    float GetTimeScale() const { return m_timeScale; }
    bool IsPaused() const { return m_paused; }

    // The renderer fills this to follow the window's size.
    static void SetResizeHandler(ResizeHandler handler);

    // Null restores the machine's own.
    void SetEnvironment(TickEnvironment* environment);
    // Windowed mode keeps the frames running while another window is active.
    void SetWindowed(bool windowed) { m_windowed = windowed; }
    bool IsWindowed() const { return m_windowed; }
    // Back to the state of a fresh window object (tests).
    void ResetTiming();

    bool IsActive() const { return m_active; }
    bool HasFocus() const { return m_hasFocus; }
    float GetFrameTime() const { return m_frameTime; }
    float GetFramesPerSecond() const { return m_framesPerSecond; }
    float GetAverageFrameTime() const { return m_averageFrameTime; }

private:
    bool IsRunning();
    void Activate(bool active);
    void GainFocus();
    void LoseFocus();
    void Close();
    void Paint();
    // Resizes the picture when a bar at the window's top (the developer
    // frame's menu bar) came, went or changed height.
    void FollowClientTop();
    // The mouse message, in the client area's coordinates.
    void HandleMouse(const platform::Event& event);

    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<TickEnvironment> m_machine;
    TickEnvironment* m_environment = nullptr;
    bool m_windowed = true;

    bool m_active = false;
    bool m_hasFocus = true;
    bool m_savedCapture = false;
    bool m_restorePending = false;
    bool m_firstTick = true;
    bool m_closing = false;
    // The window's client top the picture was last sized for.
    int m_clientTop = 0;

    int64_t m_counterFrequency = 0;
    int64_t m_lastCounter = 0;
    float m_frameTime = 0.0f;
    float m_framesPerSecond = 0.0f;
    float m_fpsAccumulator = 0.0f;
    int m_fpsFrameCount = 0;
    float m_fpsTimeSum = 0.0f;
    float m_averageFrameTime = 0.0f;
    int m_updateSkipCount = kUpdateSkipFrames;
    int m_renderSkipCount = kRenderSkipFrames;

    float m_timeScale = 1.0f;
    bool m_paused = false;
    bool m_unpausedUpdateOwed = false;
};

// Closes the render window, which ends the program with exit code 123.
void CloseRenderWindow();
