/*
 * Wraps one SDL window and its OpenGL 3.3 core context. Create starts SDL video when needed, sets
 * the context attributes, then makes the window and its context; a failure at any of these steps
 * returns null. The size and position methods share m_clientTop, the height of a strip at the top
 * of the window that is not part of the client area. Drawing goes to the back buffer, and
 * SwapBuffers runs the overlays before showing it.
 */
#include "platform/os/Window.h"

#include "platform/os/PlatformLog.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

namespace platform
{
namespace
{
// Does nothing when video already runs, so each Create may call it. A failed first try is repeated
// with the offscreen driver, but only when SDL_VIDEODRIVER is unset or empty; a driver chosen by
// the user is not replaced behind their back.
bool StartVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        // No display to open a window on (a terminal session, CI): the game
        // still runs, drawing off screen, unless a driver was asked for.
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (asked != nullptr && asked[0] != '\0')
        {
            Log(LogLevel::Error, "Window: SDL video could not start: %s\n", SDL_GetError());
            return false;
        }
        Log(LogLevel::Warning, "Window: no display (%s), drawing off screen\n", SDL_GetError());
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            Log(LogLevel::Error, "Window: SDL video could not start: %s\n", SDL_GetError());
            return false;
        }
    }
    // The OpenGL driver stays loaded for the whole run: windows come and go
    // (tests, a video mode change) without reloading it each time.
    if (SDL_GL_LoadLibrary(nullptr) != 0)
        Log(LogLevel::Warning, "Window: OpenGL library not loaded: %s\n", SDL_GetError());
    return true;
}
}

std::unique_ptr<Window> Window::Create(const WindowDesc& desc)
{
    if (!StartVideo())
        return nullptr;

    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (desc.fullscreen)
    {
        // The desktop's own mode: no mode switch, the renderer scales to it.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        x = 0;
        y = 0;
    }
    // A size of zero or less becomes 1, so SDL is always asked for a real window.
    const int width = desc.width > 0 ? desc.width : 1;
    const int height = desc.height > 0 ? desc.height : 1;

    // The object owns the handles from here on, so an early return below releases what was already
    // made through the destructor.
    std::unique_ptr<Window> window(new Window());
    window->m_fullscreen = desc.fullscreen;
    window->m_window = SDL_CreateWindow(desc.title, x, y, width, height, flags);
    if (window->m_window == nullptr)
    {
        Log(LogLevel::Error, "Window: could not create the window: %s\n", SDL_GetError());
        return nullptr;
    }
    window->m_id = SDL_GetWindowID(window->m_window);
    window->m_context = SDL_GL_CreateContext(window->m_window);
    if (window->m_context == nullptr)
    {
        Log(LogLevel::Error, "Window: could not create the OpenGL 3.3 context: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->m_window, window->m_context);
    return window;
}

// The context goes before the window it was made for. The null tests serve a window whose creation
// stopped half way.
Window::~Window()
{
    if (m_context != nullptr)
        SDL_GL_DeleteContext(m_context);
    if (m_window != nullptr)
        SDL_DestroyWindow(m_window);
}

bool Window::IsMinimised() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::ShowsFullscreen() const
{
    // SDL's desktop fullscreen flag contains this bit, so the test holds for both kinds of
    // fullscreen.
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// 0 means the rate is not known: the query failed, or SDL reports none.
int Window::FullscreenRefreshRate() const
{
    SDL_DisplayMode mode{};
    return SDL_GetWindowDisplayMode(m_window, &mode) == 0 ? mode.refresh_rate : 0;
}

bool Window::IsVisible() const
{
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_HIDDEN) == 0;
}

void Window::GetClientSize(int& width, int& height) const
{
    SDL_GetWindowSize(m_window, &width, &height);
    // A window lower than the strip has a client height of 0, never a negative one.
    height = std::max(height - m_clientTop, 0);
}

// The client area in drawable pixels, which can differ from window units on a high-density
// display. With a strip of 20, a window height of 600 and a drawable height of 1200, top is 20 *
// 1200 / 600 = 40 and height 1160.
void Window::GetClientPixels(int& top, int& width, int& height) const
{
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    // The test avoids a division by zero, and min keeps the remaining height from going below 0.
    top = windowHeight > 0 ? std::min(m_clientTop * height / windowHeight, height) : 0;
    height -= top;
}

void Window::GetPosition(int& x, int& y) const
{
    SDL_GetWindowPosition(m_window, &x, &y);
}

void Window::ClientToScreen(int& x, int& y) const
{
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(m_window, &left, &top);
    x += left;
    // Client y counts from below the strip, so its height is added along with the window's
    // position.
    y += top + m_clientTop;
}

void Window::SetClientSize(int width, int height)
{
    // Adds the strip that GetClientSize takes off, so a size set here reads back the same once the
    // window has it.
    SDL_SetWindowSize(m_window, width, height + m_clientTop);
}

void Window::SetPosition(int x, int y)
{
    SDL_SetWindowPosition(m_window, x, y);
}

void Window::Raise()
{
    SDL_RaiseWindow(m_window);
}

bool Window::MakeCurrent()
{
    return SDL_GL_MakeCurrent(m_window, m_context) == 0;
}

void Window::SetVerticalSync(bool wait)
{
    // The interval belongs to the current context, hence MakeCurrent first. If that fails, nothing
    // is remembered and the next call tries again; if only the driver refuses, the request is
    // remembered and not repeated.
    const int interval = wait ? 1 : 0;
    if (interval == m_swapInterval || !MakeCurrent())
        return;
    // A driver that cannot wait shows each frame at once.
    m_swapInterval = interval;
    m_swapIntervalTaken = SDL_GL_SetSwapInterval(interval) == 0;
}

void Window::SwapBuffers()
{
    // The GUI overlay runs last, so it draws over the other one. Both must run before the swap to
    // appear in this frame.
    if (m_overlay)
        m_overlay();
    if (m_guiOverlay)
        m_guiOverlay();
    SDL_GL_SwapWindow(m_window);
}

// Covers the whole drawable, strip included, and leaves the viewport at that size and the clear
// colour black for whatever draws next.
void Window::ClearBlack()
{
    if (!MakeCurrent())
        return;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Swaps directly rather than through SwapBuffers, so no overlay is drawn on the black frame.
void Window::PaintBlack()
{
    ClearBlack();
    SDL_GL_SwapWindow(m_window);
}

// rgba must have room for width * height * 4 bytes. OpenGL counts y from the bottom, so the first
// row in the buffer is the lowest one.
bool Window::ReadPixels(int x, int y, int width, int height, void* rgba)
{
    if (!MakeCurrent() || width <= 0 || height <= 0)
        return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
}
}
