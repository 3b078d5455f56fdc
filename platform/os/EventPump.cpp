/*
 * Feeds the message loop by pulling SDL events and translating them one at a time into plain Event
 * records. PollEvent drops events that Translate rejects and goes on to the next. A close request
 * travels through SDL's queue, while a quit is kept in two file-level variables that PollEvent
 * checks before that queue.
 */
#include "platform/os/EventPump.h"

#include "platform/os/Cursor.h"
#include "platform/os/Keyboard.h"
#include "platform/os/Window.h"

#include <SDL.h>

namespace platform
{
namespace
{
// Nothing here clears this again, so after PostQuit each further PollEvent reports Quit.
bool g_quitPosted = false;
int g_quitCode = 0;

MouseButton ButtonOf(Uint8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return MouseButton::Other;
    }
}

// Translates one SDL event; false for events the program has no use for.
bool Translate(const SDL_Event& in, Event& out)
{
    // Starting from defaults keeps values of an earlier event out of the fields this one does not
    // set; a Close from SDL_QUIT therefore has windowId 0.
    out = Event();
    switch (in.type)
    {
    case SDL_QUIT:
        // The window manager or a signal asks the program to end: the same
        // path as closing the window.
        out.type = EventType::Close;
        return true;
    case SDL_WINDOWEVENT:
        out.windowId = in.window.windowID;
        switch (in.window.event)
        {
        case SDL_WINDOWEVENT_CLOSE: out.type = EventType::Close; return true;
        // SDL sends this for size changes made by the program as well as by the user, whereas its
        // RESIZED event covers just the outside ones.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.type = EventType::Resized;
            out.width = in.window.data1;
            out.height = in.window.data2;
            return true;
        case SDL_WINDOWEVENT_EXPOSED: out.type = EventType::Exposed; return true;
        case SDL_WINDOWEVENT_SHOWN: out.type = EventType::Shown; return true;
        case SDL_WINDOWEVENT_HIDDEN: out.type = EventType::Hidden; return true;
        case SDL_WINDOWEVENT_MINIMIZED: out.type = EventType::Minimised; return true;
        case SDL_WINDOWEVENT_RESTORED: out.type = EventType::Restored; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = EventType::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.type = EventType::FocusLost; return true;
        default: return false;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = in.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
        out.windowId = in.key.windowID;
        out.virtualKey = VirtualKeyFromSdl(in.key.keysym.scancode, in.key.keysym.sym);
        out.repeat = in.key.repeat != 0;
        return true;
    case SDL_MOUSEMOTION:
        out.type = EventType::MouseMove;
        out.windowId = in.motion.windowID;
        out.x = in.motion.x;
        out.y = in.motion.y;
        // The buttons come from the event itself, but the modifier keys are read at translation
        // time.
        out.buttonFlags = MouseKeyFlagsFromSdl(in.motion.state, GetKeyModifiers());
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.type = in.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseButtonDown : EventType::MouseButtonUp;
        out.windowId = in.button.windowID;
        out.x = in.button.x;
        out.y = in.button.y;
        out.button = ButtonOf(in.button.button);
        // The state after the change, as the window system reports it.
        out.buttonFlags = MouseKeyFlagsFromSdl(SDL_GetMouseState(nullptr, nullptr), GetKeyModifiers());
        return true;
    case SDL_MOUSEWHEEL:
    {
        out.type = EventType::MouseWheel;
        out.windowId = in.wheel.windowID;
        int notches = in.wheel.y;
        // With flipped scrolling SDL reports the opposite sign, so it is turned back: a flipped -1
        // becomes 1 notch and a wheelDelta of 120.
        if (in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        out.wheelDelta = notches * kWheelDeltaPerNotch;
        return true;
    }
    default:
        return false;
    }
}
}

bool PollEvent(Event& event)
{
    // Quit comes ahead of events still queued, which stay unread. The check stands before the
    // video test so that a quit also works without a video system.
    if (g_quitPosted)
    {
        event = Event();
        event.type = EventType::Quit;
        event.exitCode = g_quitCode;
        return true;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    SDL_Event in;
    // Looping past unwanted events makes false mean an empty queue; returning at the first one
    // would end the caller's loop early.
    while (SDL_PollEvent(&in) != 0)
    {
        if (Translate(in, event))
            return true;
    }
    return false;
}

void PostQuit(int exitCode)
{
    g_quitPosted = true;
    g_quitCode = exitCode;
}

void PostClose(const Window& window)
{
    // Going through the queue keeps the request behind earlier events and sends it down the same
    // translation as a user's close.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = window.Id();
    SDL_PushEvent(&event);
}
}
