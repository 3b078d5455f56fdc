/*
 * Translates SDL's keys and modifier state into the engine's virtual-key codes and back.
 * VirtualKeyFromSdl tries the layout's symbol first, then ranges of scancodes, then a table of
 * single keys. The modifier functions keep no state of their own: they convert between SDL's
 * modifier bits and the KeyModifier bits through one shared table, and IsVirtualKeyHeld answers
 * from that conversion.
 */
#include "platform/os/Keyboard.h"

#include "platform/os/VirtualKeys.h"

#include <SDL.h>

namespace platform
{
namespace
{
// One key found by its place. Several scancodes may share a code, as both Shift keys do, so the
// table can't be read backwards to a single key.
struct ScancodeKey
{
    SDL_Scancode scancode;
    int code;
};

// Keys that have the same meaning on every layout, and the punctuation keys
// by their place on a German keyboard.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, vk::kBack},
    {SDL_SCANCODE_TAB, vk::kTab},
    {SDL_SCANCODE_RETURN, vk::kReturn},
    {SDL_SCANCODE_KP_ENTER, vk::kReturn},
    {SDL_SCANCODE_LSHIFT, vk::kShift},
    {SDL_SCANCODE_RSHIFT, vk::kShift},
    {SDL_SCANCODE_LCTRL, vk::kControl},
    {SDL_SCANCODE_RCTRL, vk::kControl},
    {SDL_SCANCODE_LALT, vk::kMenu},
    {SDL_SCANCODE_RALT, vk::kMenu},
    {SDL_SCANCODE_PAUSE, vk::kPause},
    {SDL_SCANCODE_CAPSLOCK, vk::kCapital},
    {SDL_SCANCODE_ESCAPE, vk::kEscape},
    {SDL_SCANCODE_SPACE, vk::kSpace},
    {SDL_SCANCODE_PAGEUP, vk::kPrior},
    {SDL_SCANCODE_PAGEDOWN, vk::kNext},
    {SDL_SCANCODE_END, vk::kEnd},
    {SDL_SCANCODE_HOME, vk::kHome},
    {SDL_SCANCODE_LEFT, vk::kLeft},
    {SDL_SCANCODE_UP, vk::kUp},
    {SDL_SCANCODE_RIGHT, vk::kRight},
    {SDL_SCANCODE_DOWN, vk::kDown},
    {SDL_SCANCODE_INSERT, vk::kInsert},
    {SDL_SCANCODE_DELETE, vk::kDelete},
    {SDL_SCANCODE_KP_MULTIPLY, vk::kMultiply},
    {SDL_SCANCODE_KP_PLUS, vk::kAdd},
    {SDL_SCANCODE_KP_MINUS, vk::kSubtract},
    {SDL_SCANCODE_KP_PERIOD, vk::kDecimal},
    {SDL_SCANCODE_KP_DIVIDE, vk::kDivide},
    {SDL_SCANCODE_LEFTBRACKET, vk::kOem1},
    {SDL_SCANCODE_RIGHTBRACKET, vk::kOemPlus},
    {SDL_SCANCODE_COMMA, vk::kOemComma},
    {SDL_SCANCODE_SLASH, vk::kOemMinus},
    {SDL_SCANCODE_PERIOD, vk::kOemPeriod},
    {SDL_SCANCODE_BACKSLASH, vk::kOem2},
    {SDL_SCANCODE_NONUSHASH, vk::kOem2},
    {SDL_SCANCODE_SEMICOLON, vk::kOem3},
    {SDL_SCANCODE_MINUS, vk::kOem4},
    {SDL_SCANCODE_GRAVE, vk::kOem5},
    {SDL_SCANCODE_EQUALS, vk::kOem6},
    {SDL_SCANCODE_APOSTROPHE, vk::kOem7},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::kOem102},
};

struct ModifierKey
{
    SDL_Keymod sdl;
    unsigned ours;
};

// Used in both directions, by GetKeyModifiers and SetKeyModifiers, so a row added here takes
// effect in both.
constexpr ModifierKey kModifierKeys[] = {
    {KMOD_LSHIFT, kModLeftShift},
    {KMOD_RSHIFT, kModRightShift},
    {KMOD_LCTRL, kModLeftControl},
    {KMOD_RCTRL, kModRightControl},
    {KMOD_LALT, kModLeftAlt},
    {KMOD_RALT, kModRightAlt},
};
}

// The order of the tests matters: the symbol must come before the place, or letters would stop
// following the layout. On a German keyboard the key at the US Y place has the keycode 'z' and
// gives 0x41 + 25 = 0x5A, the code of Z.
int VirtualKeyFromSdl(int scancode, int keycode)
{
    if (keycode >= 'a' && keycode <= 'z')
        return vk::kA + (keycode - 'a');
    if (keycode >= '0' && keycode <= '9')
        return vk::k0 + (keycode - '0');

    // Layouts whose letter keys carry no ASCII symbol fall back to the US place.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return vk::kA + (scancode - SDL_SCANCODE_A);
    // SDL orders the digit scancodes 1 to 9 and then 0, so 0 needs a test of its own; the keypad
    // below is ordered the same way. These lines serve layouts such as the French one, whose digit
    // row carries other symbols when unshifted.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return vk::k0 + 1 + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return vk::k0;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return vk::kF1 + (scancode - SDL_SCANCODE_F1);
    // Keypad 3 gives 0x60 + 1 + 2 = 0x63.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return vk::kNumpad0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    if (scancode == SDL_SCANCODE_KP_0)
        return vk::kNumpad0;
    for (const ScancodeKey& key : kScancodeKeys)
    {
        if (key.scancode == scancode)
            return key.code;
    }
    return 0;
}

// Lock bits such as Caps Lock have no row in the table and so drop out of the result.
unsigned GetKeyModifiers()
{
    const unsigned state = SDL_GetModState();
    unsigned modifiers = 0;
    for (const ModifierKey& key : kModifierKeys)
    {
        if ((state & key.sdl) != 0)
            modifiers |= key.ours;
    }
    return modifiers;
}

// The Shift, Control and Alt bits are cleared first, so a modifier missing from the argument ends
// up released rather than keeping its old state.
void SetKeyModifiers(unsigned modifiers)
{
    // Lock keys are not ours to change.
    unsigned state = SDL_GetModState() & ~static_cast<unsigned>(KMOD_SHIFT | KMOD_CTRL | KMOD_ALT);
    for (const ModifierKey& key : kModifierKeys)
    {
        if ((modifiers & key.ours) != 0)
            state |= key.sdl;
    }
    SDL_SetModState(static_cast<SDL_Keymod>(state));
}

bool IsVirtualKeyHeld(int code)
{
    const unsigned modifiers = GetKeyModifiers();
    switch (code)
    {
    case vk::kLeftShift: return (modifiers & kModLeftShift) != 0;
    case vk::kRightShift: return (modifiers & kModRightShift) != 0;
    case vk::kLeftControl: return (modifiers & kModLeftControl) != 0;
    case vk::kRightControl: return (modifiers & kModRightControl) != 0;
    // The generic codes answer true when either side is held.
    case vk::kShift: return (modifiers & (kModLeftShift | kModRightShift)) != 0;
    case vk::kControl: return (modifiers & (kModLeftControl | kModRightControl)) != 0;
    case vk::kMenu: return (modifiers & (kModLeftAlt | kModRightAlt)) != 0;
    default: return false;
    }
}
}
