#pragma once

#include <memory>

namespace platform
{
class Window;
}

// The developer GUI: dialogs and controls drawn over the game in the render
// window. One context per window; the developer tools never touch the GUI kit
// underneath, they use the dialogs and controls of this folder.
namespace platform::gui
{
class MenuBar;

// Keys an edit field understands, for input fed by hand.
enum class Key
{
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Delete,
    Backspace,
    Enter,
    Escape,
    A,
    C,
    V,
    X,
    Z,
    Count,
};

enum class MouseButton
{
    Left,
    Right,
    Middle,
};

class Context
{
public:
    // Draws into the window's OpenGL context and takes the window's events as
    // the window system delivers them. Null (logged) when that fails.
    static std::unique_ptr<Context> CreateForWindow(Window& window);
    // A context without a window: frames are laid out but not drawn, and its
    // input comes only from the calls below. Tools and tests use it.
    static std::unique_ptr<Context> CreateHeadless(int width, int height);
    ~Context();

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The context created last that still lives; null when there is none.
    static Context* Current();

    // One GUI frame: Begin, then the dialogs (and any other GUI drawing),
    // then End, which draws the frame into the window when there is one.
    void BeginFrame(float seconds);
    // The menu bar (when one is set), then every live dialog. While a modal
    // dialog shows, the others take no input.
    void DrawDialogs();
    void EndFrame();
    void RunFrame(float seconds);
    bool InFrame() const { return m_inFrame; }

    // Input fed by hand (a context without a window, tests). Positions are in
    // pixels of the display.
    void MouseMove(float x, float y);
    void MouseButtonEvent(MouseButton button, bool down);
    void MouseWheel(float notches);
    void KeyEvent(Key key, bool down);
    void TextInput(const char* utf8);
    // Clicks at a point: move, press in one frame, release in the next.
    void Click(float x, float y, float seconds = 1.0f / 60.0f);

    // True when the GUI uses the mouse or the keyboard this frame, so the
    // game should leave them alone.
    bool WantsMouse() const;
    bool WantsKeyboard() const;

    // The menu bar drawn along the top of the display; null for none. In a
    // window the bar stands above the window's client area, as a desktop
    // frame's menu bar does: the rows it takes are not the game's.
    void SetMenuBar(MenuBar* menuBar);
    MenuBar* GetMenuBar() const { return m_menuBar; }
    // The rows the menu bar takes at the top of the display; 0 without one
    // or while it is hidden.
    int MenuBarHeight() const;

    void SetDisplaySize(int width, int height);
    int DisplayWidth() const;
    int DisplayHeight() const;
    bool HasWindow() const { return m_window != nullptr; }

    struct Impl;

private:
    explicit Context(bool sharedFonts);
    void MakeCurrent() const;
    // Gives the window's client area the rows below the menu bar.
    void PlaceClientArea();

    std::unique_ptr<Impl> m_impl;
    Window* m_window = nullptr;
    MenuBar* m_menuBar = nullptr;
    bool m_inFrame = false;
};
}
