/*
 * Wraps SDL's cursor calls, checking first that the video system runs, and translates SDL's button
 * and modifier bits into the mouse flags used by the event code.
 */
#include "platform/os/Cursor.h"

#include "platform/os/Keyboard.h"

#include <SDL.h>

namespace platform
{
namespace
{
bool g_cursorShown = true;

bool HaveVideo()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}

void ShowSystemCursor(bool show)
{
    g_cursorShown = show;
    if (HaveVideo())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool IsSystemCursorShown()
{
    // With video running SDL's own state is the answer, since other code may have changed it; the
    // remembered value serves before that.
    if (HaveVideo())
        return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    return g_cursorShown;
}

bool GetCursorScreenPosition(int& x, int& y)
{
    x = 0;
    y = 0;
    if (!HaveVideo())
        return false;
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

bool SetCursorScreenPosition(int x, int y)
{
    if (!HaveVideo())
        return false;
    return SDL_WarpMouseGlobal(x, y) == 0;
}

int MouseKeyFlagsFromSdl(uint32_t buttonMask, unsigned keyModifiers)
{
    int flags = 0;
    // The bits are mapped one by one because the layouts differ: SDL's right button is 4 but
    // becomes 0x02. Left button plus right Shift gives 0x01 | 0x04 = 0x05.
    if ((buttonMask & SDL_BUTTON_LMASK) != 0)
        flags |= kMouseLeft;
    if ((buttonMask & SDL_BUTTON_RMASK) != 0)
        flags |= kMouseRight;
    if ((buttonMask & SDL_BUTTON_MMASK) != 0)
        flags |= kMouseMiddle;
    if ((keyModifiers & (kModLeftShift | kModRightShift)) != 0)
        flags |= kMouseShift;
    if ((keyModifiers & (kModLeftControl | kModRightControl)) != 0)
        flags |= kMouseControl;
    return flags;
}

int MouseKeyFlagOfSdlButton(int button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    default: return 0;
    }
}
}
