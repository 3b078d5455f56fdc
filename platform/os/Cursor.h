#pragma once

#include <cstdint>

// The system mouse cursor. Everything here works before any window exists:
// without a video system the cursor's position reads as (0, 0), moving it
// does nothing, and its visibility is only remembered until a window shows it.
namespace platform
{
// Shows or hides the system cursor over the game's windows.
void ShowSystemCursor(bool show);
bool IsSystemCursorShown();

// The cursor position in desktop (screen) pixels; false and (0, 0) when
// there is no video system to ask.
bool GetCursorScreenPosition(int& x, int& y);
// Moves the cursor to a desktop position; false when there is no video system.
bool SetCursorScreenPosition(int x, int y);

// Windows mouse-message key-state flags, which the mouse device keeps.
enum MouseKeyFlag : int
{
    kMouseLeft = 0x01,
    kMouseRight = 0x02,
    kMouseShift = 0x04,
    kMouseControl = 0x08,
    kMouseMiddle = 0x10,
};

// The key-state flags of a mouse event: an SDL button mask (SDL_BUTTON_LMASK
// and friends, as in SDL_MouseMotionEvent::state) combined with the modifier
// keys of platform/os/Keyboard.h.
int MouseKeyFlagsFromSdl(uint32_t buttonMask, unsigned keyModifiers);
// The flag of one SDL button number (SDL_BUTTON_LEFT...), 0 for other buttons.
int MouseKeyFlagOfSdlButton(int button);
}
