#pragma once

#include <functional>
#include <memory>

struct SDL_Window;

// The one top-level window of the program with its OpenGL 3.3 core context.
// The context is made with the window, so the window can be painted before
// the renderer starts; the renderer later draws through the same context.
namespace platform
{
struct WindowDesc
{
    const char* title = "Purrwoof";
    int width = 1024;  // client area in windowed mode
    int height = 768;
    bool fullscreen = false;
};

class Window
{
public:
    // Null when SDL's video or the OpenGL context cannot be had (logged).
    static std::unique_ptr<Window> Create(const WindowDesc& desc);
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opaque handle of the underlying SDL window, for the other platform layers.
    void* NativeHandle() const { return m_window; }
    void* GLContext() const { return m_context; }
    unsigned Id() const { return m_id; }
    bool IsFullscreen() const { return m_fullscreen; }

    bool IsMinimised() const;
    bool IsVisible() const;
    // What the display shows now, whoever switched it (IsFullscreen is only
    // what the window was made with): exclusive full screen, and the refresh
    // rate of the window's full-screen mode (0 when the display cannot say).
    bool ShowsFullscreen() const;
    int FullscreenRefreshRate() const;

    // The client area is the window below the rows a frame's own bar takes
    // at its top (the developer frame's menu bar): the game's picture and
    // the game's mouse live there. Without such a bar it is the whole window.
    void GetClientSize(int& width, int& height) const;
    void GetPosition(int& x, int& y) const;
    // Client coordinates to screen coordinates.
    void ClientToScreen(int& x, int& y) const;

    // The client area gets that size: the window is as much taller as its
    // bar takes.
    void SetClientSize(int width, int height);
    // The rows at the top of the window that a bar drawn there takes from
    // the client area; 0 gives the whole window back.
    void SetClientTop(int rows) { m_clientTop = rows > 0 ? rows : 0; }
    int ClientTop() const { return m_clientTop; }
    // The client area in pixels of the drawable (more than the window's
    // size on a high-density display): its first row counted from the top
    // of the window, and its size.
    void GetClientPixels(int& top, int& width, int& height) const;
    void SetPosition(int x, int y);
    // Brings the window to the front and asks for the keyboard focus.
    void Raise();

    bool MakeCurrent();
    // Shows the frame drawn, after the overlay (if any) has drawn over it.
    void SwapBuffers();
    // Whether the frames shown from now on wait for the display's vertical
    // refresh, where the driver can do that; the driver is asked only when
    // this changes.
    void SetVerticalSync(bool wait);
    // The swap interval last asked of the driver (-1: none asked yet), and
    // whether the driver took it.
    int GetSwapInterval() const { return m_swapInterval; }
    bool SwapIntervalTaken() const { return m_swapIntervalTaken; }
    // Drawn over every frame just before it is shown, the way a child window
    // covers its parent: a video playing over the game. Empty removes it.
    void SetOverlay(std::function<void()> overlay) { m_overlay = std::move(overlay); }
    // Drawn after the overlay, over the game and any video: the developer
    // windows. Empty removes it.
    void SetGuiOverlay(std::function<void()> overlay) { m_guiOverlay = std::move(overlay); }
    // Fills the client area with black; PaintBlack also shows it.
    void ClearBlack();
    void PaintBlack();
    // Reads RGBA bytes from the buffer being drawn, rows bottom up.
    bool ReadPixels(int x, int y, int width, int height, void* rgba);

private:
    Window() = default;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    unsigned m_id = 0;
    bool m_fullscreen = false;
    int m_clientTop = 0;
    int m_swapInterval = -1;
    bool m_swapIntervalTaken = false;
    std::function<void()> m_overlay;
    std::function<void()> m_guiOverlay;
};
}
