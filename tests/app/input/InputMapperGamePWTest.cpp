/*
 * Pins down which keys drive which action for which player in the game's keyboard mapper, along
 * with its bike control mappings, typed characters and teamwork with the default mapper. SetKeys
 * puts the keyboard into a known state and runs the frames that tell held keys from freshly
 * pressed ones; the tests then query the mapper, mostly directly. The mapper has a switch per
 * player for steering, which the mapping calls turn on and off.
 */
#include "InputTestSupport.h"

#include "app/input/InputMapperDefault.h"
#include "app/input/InputMapperGamePW.h"
#include "platform/os/VirtualKeys.h"

#include <vector>

namespace
{
namespace vk = platform::vk;

constexpr int kLShift = vk::kLeftShift;
constexpr int kLCtrl = vk::kLeftControl;

// Gives the key code of a digit or letter. Whatever isn't a digit goes to vk::Letter, and the
// tests pass capitals only.
int Key(char c)
{
    return c >= '0' && c <= '9' ? vk::Digit(c - '0') : vk::Letter(c);
}

class InputMapperGamePWTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        Controller()->RegisterInputMapper(&m_mapper);
    }
    void TearDown() override
    {
        Controller()->UnregisterInputMapper(&m_mapper);
        InputTest::TearDown();
    }

    // Puts exactly these keys down; the keys in pressed go down this frame,
    // those in held one frame earlier. Left Shift and Control come from the
    // system's modifier state, as they do in the game.
    void SetKeys(const std::vector<int>& held, const std::vector<int>& pressed)
    {
        // Lifts every key and runs a frame, so nothing left from the previous call counts as held
        // when the new keys go down.
        for (int code = 0; code < KeyboardInput::kKeyCount; ++code)
            Keyboard()->OnKeyUp(code);
        platform::SetKeyModifiers(0);
        Frame();
        auto press = [](int code) {
            // SetKeyModifiers replaces the whole state, so the new bit is added to the current
            // one; otherwise Control would lift a Shift that is already held.
            if (code == kLShift)
                platform::SetKeyModifiers(platform::GetKeyModifiers() | platform::kModLeftShift);
            else if (code == kLCtrl)
                platform::SetKeyModifiers(platform::GetKeyModifiers() | platform::kModLeftControl);
            else
                KeyboardInput::Instance()->OnKeyDown(code);
        };
        for (int code : held)
            press(code);
        // This frame reports the held keys as pressed. In the next one they are merely down, and
        // only the keys sent in between count as pressed.
        Frame();
        for (int code : pressed)
            press(code);
        Frame();
    }

    InputMapperGamePW m_mapper;
};

// One row of the key table. The same key listed under held with 0 and under pressed with 1 shows
// an action that reacts to the press alone.
struct ActionCase
{
    std::vector<int> held;
    std::vector<int> pressed;
    int action;
    int player;
    float expected;
};

// Steering for player -1 reads the keys of player 0. Players other than 0 and 1 have no steering
// keys of their own but still get shared ones such as Escape.
TEST_F(InputMapperGamePWTest, ActionsFromKeysForBothPlayers)
{
    // Opposite keys don't cancel out: Left with Right gives -1 in action 0, and X with S gives 1
    // in action 6. Up serves several actions at once: 1 while held, and 7, 21 and 35 on the press.
    // Shift picks between two actions on a function key: F9 alone gives 34 and not 38, Shift with
    // F9 gives 38. Holding Shift therefore also silences the plain action, as with F1 in 28 and F5
    // in 19.
    const ActionCase cases[] = {
        // Steering.
        {{vk::kLeft, vk::kRight}, {}, 0, 0, -1.0f},
        {{vk::kRight}, {}, 0, 0, 1.0f},
        {{Key('J')}, {}, 0, 1, -1.0f},
        {{Key('L')}, {}, 0, 1, 1.0f},
        {{vk::kLeft}, {}, 0, 1, 0.0f},
        {{vk::kLeft}, {}, 0, -1, -1.0f},
        {{vk::kUp}, {}, 1, 0, 1.0f},
        {{Key('I')}, {}, 1, 1, 1.0f},
        {{Key('I')}, {}, 1, 0, 0.0f},
        {{vk::kDown}, {}, 3, 0, 1.0f},
        {{Key('K')}, {}, 3, 1, 1.0f},
        {{kLShift}, {}, 4, 0, 1.0f},
        {{kLShift}, {}, 4, 1, 1.0f},
        {{kLShift}, {}, 5, 0, 0.0f},
        {{}, {kLShift}, 5, 1, 1.0f},
        {{Key('X'), Key('S')}, {}, 6, 0, 1.0f},
        {{Key('S')}, {}, 6, 1, -1.0f},
        {{}, {vk::kUp}, 7, 0, 1.0f},
        {{vk::kUp}, {}, 7, 0, 0.0f},
        {{}, {Key('I')}, 7, 1, 1.0f},
        {{Key('W')}, {}, 8, 0, -0.5f},
        {{Key('2')}, {}, 8, 1, -0.5f},
        {{Key('W')}, {}, 8, 1, 0.0f},
        // Single presses.
        {{}, {Key('Q')}, 9, 1, 1.0f},
        {{Key('Q')}, {}, 9, 0, 0.0f},
        {{}, {Key('E')}, 10, 0, 1.0f},
        {{}, {Key('A')}, 11, 0, 1.0f},
        {{}, {Key('D')}, 12, 1, 1.0f},
        {{}, {vk::kSpace}, 14, 0, 1.0f},
        {{vk::kSpace}, {}, 14, 0, 0.0f},
        {{vk::kSpace}, {}, 15, 1, 1.0f},
        {{}, {Key('W')}, 16, 1, 1.0f},
        {{}, {vk::kEscape}, 18, 1, 1.0f},
        {{}, {vk::kEscape}, 18, 7, 1.0f},
        {{}, {vk::Function(5)}, 19, 0, 1.0f},
        {{kLShift}, {vk::Function(5)}, 19, 0, 0.0f},
        {{}, {Key('C')}, 19, 1, 1.0f},
        {{}, {Key('C')}, 19, 0, 0.0f},
        {{Key('1')}, {}, 20, 0, 1.0f},
        {{Key('1')}, {}, 20, 5, 1.0f},
        // Menu navigation: player 0 on the arrows, player 1 on WASD.
        {{}, {vk::kUp}, 21, 0, 1.0f},
        {{}, {Key('W')}, 21, 1, 1.0f},
        {{}, {Key('W')}, 21, 0, 0.0f},
        {{}, {vk::kDown}, 22, 0, 1.0f},
        {{}, {Key('S')}, 22, 1, 1.0f},
        {{}, {vk::kLeft}, 23, 0, 1.0f},
        {{}, {Key('A')}, 23, 1, 1.0f},
        {{}, {vk::kRight}, 24, 0, 1.0f},
        {{}, {Key('D')}, 24, 1, 1.0f},
        {{}, {vk::kSpace}, 25, 0, 1.0f},
        {{}, {vk::kReturn}, 25, 0, 1.0f},
        {{}, {vk::kReturn}, 25, 1, 1.0f},
        {{}, {Key('X')}, 25, 1, 1.0f},
        {{}, {Key('X')}, 25, 0, 0.0f},
        {{}, {vk::kSpace}, 25, 1, 0.0f},
        {{}, {vk::kEscape}, 26, 0, 1.0f},
        {{}, {kLCtrl}, 69, 1, 1.0f},
        {{kLCtrl}, {}, 69, 0, 0.0f},
        // Function keys and shortcuts, the same for every player.
        {{}, {vk::Function(1)}, 28, 0, 1.0f},
        {{kLShift}, {vk::Function(1)}, 28, 0, 0.0f},
        {{}, {vk::Function(2)}, 29, 1, 1.0f},
        {{}, {vk::Function(3)}, 30, 0, 1.0f},
        {{}, {vk::Function(8)}, 31, 0, 1.0f},
        {{}, {vk::Function(9)}, 34, 3, 1.0f},
        {{}, {vk::kUp}, 35, 1, 1.0f},
        {{}, {vk::kDown}, 36, 0, 1.0f},
        {{}, {vk::kReturn}, 37, 0, 1.0f},
        {{kLShift}, {vk::Function(9)}, 38, 0, 1.0f},
        {{}, {vk::Function(9)}, 38, 0, 0.0f},
        {{kLShift}, {vk::Function(8)}, 39, 0, 1.0f},
        {{kLShift}, {vk::Function(7)}, 40, 0, 1.0f},
        {{kLShift}, {vk::Function(6)}, 41, 0, 1.0f},
        {{kLShift}, {vk::Function(5)}, 42, 0, 1.0f},
        {{kLShift}, {vk::Function(4)}, 43, 0, 1.0f},
        {{kLShift}, {vk::Function(3)}, 44, 0, 1.0f},
        {{kLShift}, {vk::Function(2)}, 45, 0, 1.0f},
        {{kLShift}, {vk::Function(1)}, 46, 0, 1.0f},
        {{kLShift}, {vk::Function(10)}, 47, 0, 1.0f},
        {{kLShift}, {vk::Function(11)}, 48, 1, 1.0f},
        {{}, {Key('P')}, 66, 0, 1.0f},
        {{kLShift}, {vk::kLeft}, 70, -1, 1.0f},
        {{}, {vk::kLeft}, 70, -1, 0.0f},
        {{kLShift}, {vk::kRight}, 71, -1, 1.0f},
        {{kLShift}, {vk::kUp}, 72, -1, 1.0f},
        {{kLShift}, {vk::kDown}, 73, -1, 1.0f},
        // A player other than 0 and 1 gets only the keys of every player.
        {{vk::kUp}, {}, 1, 2, 0.0f},
        {{}, {vk::kSpace}, 14, 2, 0.0f},
        {{}, {vk::kEscape}, 26, 2, 1.0f},
    };
    for (const ActionCase& c : cases)
    {
        SetKeys(c.held, c.pressed);
        // Asked of the mapper itself, because the controller turns kActionNotServed into 0 and a
        // row that expects 0 would then pass for an action that isn't served.
        EXPECT_EQ(m_mapper.GetValue(c.action, c.player), c.expected)
            << "action " << c.action << " player " << c.player;
    }
}

TEST_F(InputMapperGamePWTest, UnservedActionsAnswerNotServed)
{
    // Keys are down on purpose, so that the answer can't come from a mere lack of input.
    SetKeys({vk::kUp, vk::kSpace, kLShift}, {vk::kReturn});
    // Besides numbers outside the range, these include gaps within it and actions 52, 60 and 65,
    // which belong to the default mapper.
    for (int action : {-1, 2, 13, 17, 27, 32, 33, 49, 52, 60, 65, 67, 68, 74, 75, 500})
    {
        for (int player : {-1, 0, 1, 4})
            EXPECT_EQ(m_mapper.GetValue(action, player), kActionNotServed) << action << " " << player;
    }
}

TEST_F(InputMapperGamePWTest, BikeControlsMappingGatesSteeringPerPlayer)
{
    SetKeys({vk::kUp, Key('I'), Key('X')}, {Key('Q')});
    // The number in the name counts from 1, so this switches off steering for player 1. The call
    // returns false even though it takes effect, so the test reads the change from the values.
    EXPECT_FALSE(m_mapper.StopMapping("bike controls 2"));
    EXPECT_EQ(m_mapper.GetValue(1, 0), 1.0f);
    EXPECT_EQ(m_mapper.GetValue(6, 0), 1.0f);
    for (int action = 0; action <= 8; ++action)
        EXPECT_EQ(m_mapper.GetValue(action, 1), action == 2 ? kActionNotServed : 0.0f) << action;
    // Action 9 lies outside the steering group and keeps working.
    EXPECT_EQ(m_mapper.GetValue(9, 1), 1.0f);

    // Other numbers and other names change nothing.
    EXPECT_FALSE(m_mapper.StopMapping("bike controls 3"));
    EXPECT_FALSE(m_mapper.StopMapping("car controls"));
    EXPECT_EQ(m_mapper.GetValue(1, 0), 1.0f);

    // Without a number the name means player 0, and player -1 follows the same switch.
    EXPECT_FALSE(m_mapper.StopMapping("bike controls"));
    EXPECT_EQ(m_mapper.GetValue(1, 0), 0.0f);
    EXPECT_EQ(m_mapper.GetValue(1, -1), 0.0f);
    EXPECT_FALSE(m_mapper.StartMapping("bike controls 2"));
    EXPECT_EQ(m_mapper.GetValue(1, 1), 1.0f);
    // The ending _1 also names player 0.
    EXPECT_FALSE(m_mapper.StartMapping("bike controls_1"));
    EXPECT_EQ(m_mapper.GetValue(1, 0), 1.0f);
}

TEST_F(InputMapperGamePWTest, TypedCharPrefersDigitsAndRepeatsWhileHeld)
{
    SetKeys({Key('A'), Key('5')}, {});
    EXPECT_EQ(m_mapper.GetTypedChar(), '5');
    Frame();
    // No key went down in this frame; a held key keeps giving its character.
    EXPECT_EQ(m_mapper.GetTypedChar(), '5');
    // Backspace and Return win over Space and come back as the control codes 8 and 13.
    SetKeys({vk::kSpace, vk::kBack}, {});
    EXPECT_EQ(m_mapper.GetTypedChar(), 8);
    SetKeys({vk::kSpace, vk::kReturn}, {});
    EXPECT_EQ(m_mapper.GetTypedChar(), 13);
    SetKeys({vk::kSpace}, {});
    EXPECT_EQ(m_mapper.GetTypedChar(), ' ');
    // The extra letters come as Windows-1252 bytes.
    SetKeys({0xC4, vk::kSpace}, {});
    EXPECT_EQ(static_cast<unsigned char>(m_mapper.GetTypedChar()), 0xC4);
    EXPECT_EQ(static_cast<unsigned char>(Controller()->GetTypedChar()), 0xC4);
    // A plain letter wins over an extra one, so 0xCE only shows once Z is up.
    SetKeys({0xCE, Key('Z')}, {});
    EXPECT_EQ(m_mapper.GetTypedChar(), 'Z');
    SetKeys({0xCE}, {});
    EXPECT_EQ(static_cast<unsigned char>(m_mapper.GetTypedChar()), 0xCE);
    SetKeys({vk::kEscape}, {});
    EXPECT_EQ(m_mapper.GetTypedChar(), 0);
}

TEST_F(InputMapperGamePWTest, DefaultMapperRegisteredFirstKeepsItsActions)
{
    InputMapperDefault mouse;
    // Taken out and added again so that the default mapper comes first in the order of asking.
    // Being registered again also lets TearDown remove it as usual.
    Controller()->UnregisterInputMapper(&m_mapper);
    Controller()->RegisterInputMapper(&mouse);
    Controller()->RegisterInputMapper(&m_mapper);
    Mouse()->SetFromWindow(33, 44, 0);
    SetKeys({}, {vk::kUp});
    // The mouse position set before SetKeys survives the frames that SetKeys runs.
    EXPECT_EQ(Controller()->GetValue(52, 0), 33.0f);
    // The default mapper doesn't serve 21, so the question passes on to the second mapper.
    EXPECT_EQ(Controller()->GetValue(21, 0), 1.0f);
    EXPECT_EQ(Controller()->GetValue(64, vk::kUp), 1.0f);
    EXPECT_TRUE(Controller()->AnyMapperActive());
    // The local mapper must leave the controller before it goes out of scope.
    Controller()->UnregisterInputMapper(&mouse);
}

TEST_F(InputMapperGamePWTest, AnyActiveFollowsTheKeys)
{
    SetKeys({}, {});
    EXPECT_FALSE(m_mapper.AnyActive());
    // K is held and not newly pressed, so a key that is merely down counts as activity.
    SetKeys({Key('K')}, {});
    EXPECT_TRUE(m_mapper.AnyActive());
}
}
