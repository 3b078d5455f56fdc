#pragma once

// The window system's event queue, turned into plain events for the
// application's message loop.
namespace platform
{
class Window;

enum class EventType
{
    None,
    Quit,        // the loop ends with exitCode
    Close,       // the user or the program asks the window to close
    Resized,     // width, height: the new client size
    Exposed,     // the window needs painting
    Shown,
    Hidden,
    Minimised,
    Restored,
    FocusGained, // the window became active and has the keyboard
    FocusLost,
    KeyDown,     // virtualKey, repeat
    KeyUp,
    MouseMove,   // x, y in client coordinates, buttonFlags
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,  // wheelDelta
};

enum class MouseButton
{
    None,
    Left,
    Right,
    Middle,
    Other,
};

// Wheel movement comes in steps of this many units per notch.
constexpr int kWheelDeltaPerNotch = 120;

struct Event
{
    EventType type = EventType::None;
    unsigned windowId = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    MouseButton button = MouseButton::None;
    int buttonFlags = 0;  // mouse key-state flags (platform/os/Cursor.h)
    int wheelDelta = 0;   // positive away from the user
    int virtualKey = 0;   // platform/os/VirtualKeys.h; 0 for keys without a code
    bool repeat = false;
    int exitCode = 0;
};

// Takes the next event; false when the queue is empty. Once a quit has been
// posted, the quit is the next event.
bool PollEvent(Event& event);

// Ends the message loop with the code, as soon as the loop asks for events.
void PostQuit(int exitCode);

// Queues a close request for the window, handled like the user's close.
void PostClose(const Window& window);
}
