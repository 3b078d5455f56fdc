/*
 * Feeds raw key, mouse and wheel messages to the keyboard and mouse objects and checks what they
 * report frame by frame. Messages only take effect when Frame runs the update, so the tests send
 * input, call Frame and then read the state. Left and right modifier keys are the exception to the
 * messages: they follow the platform's modifier state. The rows of a table run on the same device
 * in order, so each one builds on the state left by the rows before it.
 */
#include "InputTestSupport.h"

#include "platform/os/Cursor.h"
#include "platform/os/VirtualKeys.h"

#include <set>
#include <string>
#include <vector>

namespace
{
namespace vk = platform::vk;

using KeyboardInputTest = InputTest;
using MouseInputTest = InputTest;

struct KeyMessage
{
    bool down;
    int code;
};

// One step of the keyboard script: the messages to send, then the state expected after the update.
// The expected codes are whole sets, so a key that wrongly reads as down fails the step as well as
// one that is missing.
struct KeyFrame
{
    std::vector<KeyMessage> messages; // before this frame's update
    std::set<int> held;
    std::set<int> pressed;
    std::set<int> released;
    // Covers this frame alone: 0 when nothing was released in it, even if the frame before had a
    // release.
    int lastReleased;
};

// Asks one query about each code from 0 up to kKeyCount and gathers those that answer true. The
// query is a member pointer, so one loop serves IsDown, WasPressed and WasReleased.
std::set<int> Collect(bool (KeyboardInput::*query)(int) const)
{
    std::set<int> codes;
    for (int code = 0; code < KeyboardInput::kKeyCount; ++code)
    {
        if ((KeyboardInput::Instance()->*query)(code))
            codes.insert(code);
    }
    return codes;
}

TEST_F(KeyboardInputTest, MessagesBecomeHeldPressedAndReleasedPerFrame)
{
    const int a = vk::Letter('A');
    const int b = vk::Letter('B');
    // The columns are messages, held, pressed, released and last released. A goes down in frame 0,
    // stays held through frames 1 and 2 without a new message or a second press, and is reported
    // as released in frame 3 only.
    const std::vector<KeyFrame> frames = {
        {{{true, a}}, {a}, {a}, {}, 0},
        {{}, {a}, {}, {}, 0},
        {{}, {a}, {}, {}, 0},
        {{{false, a}}, {}, {}, {a}, a},
        {{}, {}, {}, {}, 0},
        // Down and up between two updates: never seen.
        {{{true, b}, {false, b}}, {}, {}, {}, 0},
        // Two keys at once, released together: the higher code is the last one.
        {{{true, a}, {true, b}}, {a, b}, {a, b}, {}, 0},
        {{{false, b}, {false, a}}, {}, {}, {a, b}, b},
        // Auto-repeat sends key-down again: still only one press.
        {{{true, vk::kSpace}}, {vk::kSpace}, {vk::kSpace}, {}, 0},
        {{{true, vk::kSpace}}, {vk::kSpace}, {}, {}, 0},
    };
    int number = 0;
    for (const KeyFrame& frame : frames)
    {
        for (const KeyMessage& message : frame.messages)
        {
            if (message.down)
                Keyboard()->OnKeyDown(message.code);
            else
                Keyboard()->OnKeyUp(message.code);
        }
        Frame();
        EXPECT_EQ(Collect(&KeyboardInput::IsDown), frame.held) << "frame " << number;
        EXPECT_EQ(Collect(&KeyboardInput::WasPressed), frame.pressed) << "frame " << number;
        EXPECT_EQ(Collect(&KeyboardInput::WasReleased), frame.released) << "frame " << number;
        EXPECT_EQ(Keyboard()->GetLastReleased(), frame.lastReleased) << "frame " << number;
        ++number;
    }
    EXPECT_EQ(Keyboard()->GetLastKey(), vk::kSpace);
}

TEST_F(KeyboardInputTest, LeftAndRightModifiersComeFromTheSystem)
{
    Keyboard()->OnKeyDown(vk::kShift);
    // No message names the left code; the modifier state alone makes it read as down.
    platform::SetKeyModifiers(platform::kModLeftShift);
    Frame();
    EXPECT_TRUE(Keyboard()->IsDown(vk::kShift));
    EXPECT_TRUE(Keyboard()->IsDown(vk::kLeftShift));
    EXPECT_TRUE(Keyboard()->WasPressed(vk::kLeftShift));
    EXPECT_FALSE(Keyboard()->IsDown(vk::kRightShift));

    // Even a message for the left code itself does not count: the system decides.
    Keyboard()->OnKeyDown(vk::kRightControl);
    // This replaces the whole modifier state, so left Shift counts as released in the next frame
    // without a key-up.
    platform::SetKeyModifiers(platform::kModRightControl);
    Frame();
    EXPECT_FALSE(Keyboard()->IsDown(vk::kLeftShift));
    EXPECT_TRUE(Keyboard()->WasReleased(vk::kLeftShift));
    EXPECT_TRUE(Keyboard()->IsDown(vk::kRightControl));
    EXPECT_FALSE(Keyboard()->IsDown(vk::kLeftControl));

    // No key-up is sent for right Control either; clearing the state is enough.
    platform::SetKeyModifiers(0);
    Frame();
    EXPECT_FALSE(Keyboard()->IsDown(vk::kRightControl));
}

TEST_F(KeyboardInputTest, CodesOutsideTheKeySetAndKeysWithoutACodeAreNeverDown)
{
    // 0 lies within the range that Collect scans and still must not read as down; the other codes
    // are outside the key set, on both sides of it.
    for (int code : {0, -1, 256, 1000, -1001})
    {
        Keyboard()->OnKeyDown(code);
        Frame();
        EXPECT_FALSE(Keyboard()->IsDown(code));
        EXPECT_FALSE(Keyboard()->WasPressed(code));
        EXPECT_FALSE(Keyboard()->WasReleased(code));
        Keyboard()->OnKeyUp(code);
    }
    // The key-up for -1001 hasn't been through a frame yet. Had that code been cut to eight bits,
    // key 23 would still show as held here.
    EXPECT_EQ(Collect(&KeyboardInput::IsDown), std::set<int>{});
}

// Presses and releases the keys one at a time, with a frame after each message, because a key that
// goes down and up between two updates is never seen. Each character is passed as the key code, so
// letters must be capitals.
void Type(const std::string& keys)
{
    for (char key : keys)
    {
        KeyboardInput::Instance()->OnKeyDown(key);
        InputTest::Frame();
        KeyboardInput::Instance()->OnKeyUp(key);
        InputTest::Frame();
    }
}

TEST_F(KeyboardInputTest, TypedSequenceMatchesTheLastReleasedKeys)
{
    Type("AB");
    // The text is compared with the end of the history and case is ignored, so "b" fits after AB
    // but "ba" doesn't. An empty text matches; a null pointer or a text longer than what was typed
    // doesn't.
    EXPECT_TRUE(Keyboard()->TypedSequenceMatches("ab"));
    EXPECT_TRUE(Keyboard()->TypedSequenceMatches("AB"));
    EXPECT_TRUE(Keyboard()->TypedSequenceMatches("b"));
    EXPECT_TRUE(Keyboard()->TypedSequenceMatches(""));
    EXPECT_FALSE(Keyboard()->TypedSequenceMatches("ba"));
    EXPECT_FALSE(Keyboard()->TypedSequenceMatches("abc"));
    EXPECT_FALSE(Keyboard()->TypedSequenceMatches(nullptr));
}

TEST_F(KeyboardInputTest, TypedSequenceHoldsNinetyNineKeys)
{
    std::string typed;
    // Neighbouring letters differ, so a history shifted by one place wouldn't match. The last 99
    // of the 120 keys start at index 21, a V, and end with a P.
    for (int i = 0; i < 120; ++i)
        typed += static_cast<char>('A' + i % 26);
    Type(typed);
    EXPECT_TRUE(Keyboard()->TypedSequenceMatches(typed.substr(typed.size() - 99).c_str()));
    // Longer than the history: false, and nothing is read past it.
    EXPECT_FALSE(Keyboard()->TypedSequenceMatches(typed.substr(typed.size() - 100).c_str()));
    EXPECT_FALSE(Keyboard()->TypedSequenceMatches(typed.c_str()));
    EXPECT_FALSE(Keyboard()->TypedSequenceMatches(std::string(5000, 'A').c_str()));
}

TEST_F(MouseInputTest, PositionMovementButtonsAndWheelPerFrame)
{
    struct MouseFrame
    {
        int x, y, flags, wheel; // -1 leaves the raw value, wheel 0 sends none
        int expectX, expectY, expectDx, expectDy, expectButtons, expectPressed, expectWheel;
    };
    // Pressed buttons are those down now but not in the frame before. Frame 3 goes from 1 to 17,
    // so only 16 is new; frame 4 goes from 17 to 6, so both of its buttons are. The wheel value
    // lasts one frame: -2 in frame 2 and 0 in frame 3.
    const MouseFrame frames[] = {
        // The first frame has nothing to measure movement from.
        {300, 200, 0, 0, 300, 200, 0, 0, 0, 0, 0},
        {310, 195, 1, 0, 310, 195, 10, -5, 1, 1, 0},
        {-1, -1, -1, -2, 310, 195, 0, 0, 1, 0, -2},
        {320, -1, 1 | 16, 0, 320, 195, 10, 0, 17, 16, 0},
        {-1, -1, 2 | 4, 1, 320, 195, 0, 0, 6, 6, 1},
        {-1, -1, 0, 0, 320, 195, 0, 0, 0, 0, 0},
    };
    int number = 0;
    for (const MouseFrame& f : frames)
    {
        Mouse()->SetFromWindow(f.x, f.y, f.flags);
        if (f.wheel != 0)
            Mouse()->SetWheel(f.wheel);
        Frame();
        int x, y, dx, dy, buttons, pressed;
        Mouse()->GetPosition(x, y);
        Mouse()->GetDelta(dx, dy);
        Mouse()->GetButtons(buttons);
        Mouse()->GetPressedButtons(pressed);
        EXPECT_EQ(x, f.expectX) << "frame " << number;
        EXPECT_EQ(y, f.expectY) << "frame " << number;
        EXPECT_EQ(dx, f.expectDx) << "frame " << number;
        EXPECT_EQ(dy, f.expectDy) << "frame " << number;
        EXPECT_EQ(buttons, f.expectButtons) << "frame " << number;
        EXPECT_EQ(pressed, f.expectPressed) << "frame " << number;
        EXPECT_EQ(Mouse()->GetWheel(), f.expectWheel) << "frame " << number;
        ++number;
    }
}

TEST_F(MouseInputTest, CapturedMovementIsMeasuredFromTheCentre)
{
    // Leaves a last position far from the centre. If movement were still measured from it, dx
    // would come out as 357 instead of 7.
    Mouse()->SetFromWindow(50, 60, 0);
    Frame();
    Mouse()->SetCaptured(true);
    EXPECT_TRUE(Mouse()->IsCaptured());
    EXPECT_FALSE(platform::IsSystemCursorShown());

    // As the frame tick does while captured: cursor position in, update, recentre.
    Mouse()->Recenter(400, 300);
    // Buttons and position arrive in separate calls; -1 marks the part that each call must leave
    // alone, so neither undoes the other.
    Mouse()->SetFromWindow(-1, -1, 2);
    Mouse()->SetFromWindow(407, 296, -1);
    Frame();
    int dx, dy, buttons;
    Mouse()->GetDelta(dx, dy);
    Mouse()->GetButtons(buttons);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, -4);
    EXPECT_EQ(buttons, 2);
    // Recentring has to move the current position too. With only the reference moved, 407, 296
    // would count as 7, -4 a second time.
    Mouse()->Recenter(400, 300);
    Frame();
    Mouse()->GetDelta(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    Mouse()->SetCaptured(false);
    EXPECT_FALSE(Mouse()->IsCaptured());
    EXPECT_TRUE(platform::IsSystemCursorShown());
}
}
