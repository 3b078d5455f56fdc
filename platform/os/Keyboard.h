#pragma once

// Keyboard plumbing between SDL and the engine's Windows virtual-key codes
// (platform/os/VirtualKeys.h). The window's event pump translates each SDL key
// event with VirtualKeyFromSdl and hands the code to the keyboard device.
namespace platform
{
// The virtual-key code of an SDL key event (its SDL_Scancode and SDL_Keycode),
// 0 for a key the engine has no code for. Letters and digits follow the
// keyboard layout, as Windows does; keys without an ASCII symbol go by their
// place on the keyboard, the punctuation keys as on a German layout (so the
// umlaut keys give 0xBA, 0xC0 and 0xDE and sharp s 0xDB). Both Shift keys give
// the generic 0x10 and both Control keys 0x11, as Windows key messages do; ask
// IsVirtualKeyHeld for the left and right ones.
int VirtualKeyFromSdl(int scancode, int keycode);

enum KeyModifier : unsigned
{
    kModLeftShift = 1u << 0,
    kModRightShift = 1u << 1,
    kModLeftControl = 1u << 2,
    kModRightControl = 1u << 3,
    kModLeftAlt = 1u << 4,
    kModRightAlt = 1u << 5,
};

// The modifier keys held now, as SDL tracks them (KeyModifier bits).
unsigned GetKeyModifiers();
// Overrides the tracked modifier state; for re-synchronising after the
// window regains focus, and for driving input without a keyboard.
void SetKeyModifiers(unsigned modifiers);

// Whether a modifier key is held now, by virtual-key code: left and right
// Shift and Control (0xA0-0xA3) and the generic Shift, Control and Alt codes
// (0x10-0x12). Any other code answers false: the key messages track those.
bool IsVirtualKeyHeld(int code);
}
