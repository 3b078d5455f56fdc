/*
 * Checks two parts of the keyboard layer: the translation of an SDL key into a virtual key code,
 * and the query that tells which modifier keys are held. The translation is a plain function of
 * its two arguments. The query answers from modifier bits stored by SetKeyModifiers, which outlast
 * a test and are therefore cleared at the end.
 */
#include "platform/os/Keyboard.h"
#include "platform/os/VirtualKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{
// The scancode is the key's place on the board and the keycode is what the layout types there; an
// expected 0 means the key has no virtual key.
struct KeyCase
{
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    int expected;
};

TEST(KeyboardTranslationTest, SdlKeysBecomeVirtualKeys)
{
    // Symbols cannot be passed through as codes because the two sets overlap: 'z' is 0x7A, the
    // code of F11, '&' is 0x26, the code of Up, and the quote is 0x27, the code of Right. Letters
    // follow the layout, while digits and the umlaut keys follow their place.
    const KeyCase cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 0x41},
        {SDL_SCANCODE_Z, SDLK_z, 0x5A},
        // German layout: the key in the US 'Y' place types 'z'.
        {SDL_SCANCODE_Y, SDLK_z, 0x5A},
        // A layout whose letter has no ASCII symbol keeps the US place.
        {SDL_SCANCODE_Q, 0x439, 0x51},
        {SDL_SCANCODE_0, SDLK_0, 0x30},
        {SDL_SCANCODE_9, SDLK_9, 0x39},
        // French layout: the digit row types punctuation unshifted.
        {SDL_SCANCODE_1, SDLK_AMPERSAND, 0x31},
        {SDL_SCANCODE_F1, SDLK_F1, 0x70},
        {SDL_SCANCODE_F11, SDLK_F11, 0x7A},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
        {SDL_SCANCODE_UP, SDLK_UP, 0x26},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0x27},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0x28},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0x0D},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 0x20},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0x08},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0x10},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0x10},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0x11},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0x11},
        // The umlaut and sharp s keys by their place, whatever the layout says.
        {SDL_SCANCODE_APOSTROPHE, 0xE4, 0xDE},
        {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0xDE},
        {SDL_SCANCODE_SEMICOLON, 0xF6, 0xC0},
        {SDL_SCANCODE_LEFTBRACKET, 0xFC, 0xBA},
        {SDL_SCANCODE_MINUS, 0xDF, 0xDB},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, 0x65},
        {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0},
    };
    for (const KeyCase& key : cases)
    {
        EXPECT_EQ(platform::VirtualKeyFromSdl(key.scancode, key.keycode), key.expected)
            << SDL_GetScancodeName(key.scancode) << " / " << key.keycode;
    }
}

TEST(KeyboardTranslationTest, ModifierQueryTellsLeftFromRight)
{
    using namespace platform;
    // The bits to store, then the answer expected for each sided key and for the two keys that
    // stand for either side.
    struct ModifierCase
    {
        unsigned modifiers;
        bool leftShift, rightShift, leftControl, rightControl, shift, control;
    };
    // The last row mixes sides and kinds, so a query that tested the wrong bit or ignored the side
    // would show up.
    const ModifierCase cases[] = {
        {0, false, false, false, false, false, false},
        {kModLeftShift, true, false, false, false, true, false},
        {kModRightShift, false, true, false, false, true, false},
        {kModLeftControl, false, false, true, false, false, true},
        {kModRightControl | kModLeftShift, true, false, false, true, true, true},
    };
    for (const ModifierCase& c : cases)
    {
        SetKeyModifiers(c.modifiers);
        EXPECT_EQ(GetKeyModifiers(), c.modifiers);
        EXPECT_EQ(IsVirtualKeyHeld(vk::kLeftShift), c.leftShift) << c.modifiers;
        EXPECT_EQ(IsVirtualKeyHeld(vk::kRightShift), c.rightShift) << c.modifiers;
        EXPECT_EQ(IsVirtualKeyHeld(vk::kLeftControl), c.leftControl) << c.modifiers;
        EXPECT_EQ(IsVirtualKeyHeld(vk::kRightControl), c.rightControl) << c.modifiers;
        EXPECT_EQ(IsVirtualKeyHeld(vk::kShift), c.shift) << c.modifiers;
        EXPECT_EQ(IsVirtualKeyHeld(vk::kControl), c.control) << c.modifiers;
        // Only modifiers are stored, so a letter reads as not held whatever the bits are.
        EXPECT_FALSE(IsVirtualKeyHeld(vk::Letter('A')));
    }
    // The bits are shared by the whole process; later tests must not start with Control held.
    SetKeyModifiers(0);
}
}
