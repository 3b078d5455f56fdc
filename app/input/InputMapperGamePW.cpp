/*
 * Turns the keyboard and the first joysticks into action values for kPlayers players. Update
 * copies each joystick's state into its PlayerState once per frame and derives from it what is new
 * in that frame; the queries then combine this copy with the keyboard. GetValue sends an action
 * either to SharedValue, which ignores the player, or to PlayerValue. The steering actions answer
 * 0 until SetMapping has switched the player's mapping on. Update has to run after the devices and
 * before the frame's queries, or they see the previous frame's joystick state.
 */
#include "app/input/InputMapperGamePW.h"

#include "app/input/DXInput.h"
#include "app/input/JoystickInput.h"
#include "app/input/KeyboardInput.h"
#include "platform/os/Joystick.h"
#include "platform/os/VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vk = platform::vk;

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
// A stick turned further than this in one gesture (100 degrees).
constexpr float kGestureAngle = 1.7453291f;
constexpr int kGestureSamples = 10;
// Below this deflection the stick's angle means nothing.
constexpr float kGestureDeflection = 0.5f;

// Directions the first hat points to.
constexpr uint32_t kHatUp = 1;
constexpr uint32_t kHatRight = 2;
constexpr uint32_t kHatDown = 4;
constexpr uint32_t kHatLeft = 8;

// The characters GetTypedChar knows, each typed by the key whose virtual-key
// code is its own byte value; the last seven are Windows-1252 letters.
constexpr unsigned char kTypedChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC4\xD6\xDC\xDF\xC5\xC9\xCE";

// Converts a hat angle in hundredths of a degree, clockwise from up, to direction bits. The ranges
// share their end points, so an exact diagonal sets two bits: 4500 gives up and right, 9000 only
// right.
uint32_t HatDirections(uint32_t position)
{
    // Tested before the modulo: a centred value of 65535 would otherwise become 29535 and read as
    // left.
    if (position == platform::kHatCentred || (position & 0xFFFF) == 0xFFFF)
        return 0;
    position %= 36000;
    uint32_t directions = 0;
    if (position <= 4500 || position >= 31500)
        directions |= kHatUp;
    if (position >= 4500 && position <= 13500)
        directions |= kHatRight;
    if (position >= 13500 && position <= 22500)
        directions |= kHatDown;
    if (position >= 22500 && position <= 31500)
        directions |= kHatLeft;
    return directions;
}

// Brings an angle into one turn starting at 0. fmod keeps the sign of its input, so a negative
// remainder is moved up by a full turn: -90 degrees becomes 270.
float WrapAngle(float angle)
{
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0f)
        angle += kTwoPi;
    return angle;
}

float Flag(bool condition)
{
    return condition ? 1.0f : 0.0f;
}

// The numbers PlayerValue has a case for; 2, 13 and 17 are not among them. A new case there needs
// its number here too, as GetValue turns the others away first.
bool IsPlayerAction(int action)
{
    switch (action)
    {
    case 0: case 1: case 3: case 4: case 5: case 6: case 7: case 8:
    case 9: case 10: case 11: case 12: case 14: case 15: case 16:
    case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26:
    case 69:
        return true;
    default:
        return false;
    }
}

// The numbers SharedValue has a case for; the two must be kept in step.
bool IsSharedAction(int action)
{
    return (action >= 28 && action <= 31) || (action >= 34 && action <= 48) || action == 66 ||
           (action >= 70 && action <= 73);
}

// The steering actions, silent while the player's mapping is off.
bool IsGatedAction(int action)
{
    return action >= 0 && action <= 8;
}
}

// The history must start out as kNoSample, because 0.0 is a real angle, the stick pushed right,
// and could count towards a gesture.
InputMapperGamePW::InputMapperGamePW()
{
    for (PlayerState& player : m_players)
        std::fill(std::begin(player.stickHistory), std::end(player.stickHistory), kNoSample);
}

float InputMapperGamePW::ApplyDeadZone(float value)
{
    const float magnitude = std::fabs(value);
    if (magnitude < kDeadZone)
        return 0.0f;
    // Subtracting the dead zone first lets the result rise from 0 at its edge instead of jumping;
    // the factor then stretches the shortened range.
    const float scaled = (magnitude - kDeadZone) * 1.25f;
    return value < 0.0f ? -scaled : scaled;
}

// A last digit of 1 or 2 picks the player and is cut off with the character before it: "bike
// controls 2" becomes "bike controls" for player index 1. Without a digit the first player is
// meant, and any other digit changes nothing.
bool InputMapperGamePW::SetMapping(const char* name, bool on)
{
    if (name == nullptr)
        return false;
    std::string rest = name;
    int player = 0;
    if (!rest.empty() && rest.back() >= '0' && rest.back() <= '9')
    {
        const int number = rest.back() - '0';
        if (number != 1 && number != 2)
            return false;
        player = number - 1;
        // The size check covers a name that is a lone digit, where size minus 2 would wrap round
        // to a huge length.
        rest.resize(rest.size() >= 2 ? rest.size() - 2 : 0);
    }
    if (rest == "bike controls")
        m_players[player].mappingOn = on;
    return false;
}

bool InputMapperGamePW::StartMapping(const char* name)
{
    return SetMapping(name, true);
}

bool InputMapperGamePW::StopMapping(const char* name)
{
    return SetMapping(name, false);
}

void InputMapperGamePW::Update(float /*seconds*/)
{
    m_keyboard = KeyboardInput::Instance();
    const DXInput* joysticks = DXInput::Instance();
    // Joystick i belongs to player i; joysticks beyond kPlayers are not read.
    const int count = std::min(joysticks->GetJoystickCount(), kPlayers);
    for (int index = 0; index < kPlayers; ++index)
    {
        PlayerState& player = m_players[index];
        const JoystickInput* joystick = index < count ? joysticks->GetJoystick(index) : nullptr;
        if (joystick == nullptr)
        {
            // Without a joystick (never had one, or it left the list) the
            // player's stick and buttons rest.
            const bool mappingOn = player.mappingOn;
            player = PlayerState();
            player.mappingOn = mappingOn;
            // The fresh PlayerState has lost the marks the constructor set, so they are written
            // again.
            std::fill(std::begin(player.stickHistory), std::end(player.stickHistory), kNoSample);
            continue;
        }
        // The dead zone is applied here once, so later code that reads the axes sees a resting
        // stick as exactly 0.
        for (int axis = 0; axis < JoystickInput::kAxisCount; ++axis)
            player.axes[axis] = ApplyDeadZone(joystick->GetAxis(axis));
        player.buttons = joystick->GetButtons();
        player.previousButtons = joystick->GetPreviousButtons();
        player.pressedButtons = joystick->GetPressedButtons();
        player.releasedButtons = joystick->GetReleasedButtons();
        player.directionBits = joystick->GetDirectionBits();
        // Bits set now but not in the previous frame, so a stick held in one direction counts
        // once.
        player.newDirectionBits = joystick->GetDirectionBits() & ~joystick->GetPreviousDirectionBits();
        // The same for the hat: moving from up (0) to the upper right (4500) reports only right,
        // as up was already set.
        player.newHatDirections = HatDirections(joystick->GetHat()) & ~HatDirections(joystick->GetPreviousHat());

        // The stick's angle (up is positive), or no sample while it rests.
        const float x = player.axes[0];
        const float y = -player.axes[1];
        const bool deflected = std::sqrt(x * x + y * y) > kGestureDeflection;
        // Shifts the samples one place up, dropping the oldest, so index 0 is the newest. The
        // ranges overlap, which memmove allows and memcpy does not.
        std::memmove(player.stickHistory + 1, player.stickHistory, sizeof(float) * (kStickHistoryLength - 1));
        player.stickHistory[0] = deflected ? std::atan2(y, x) : kNoSample;
        // Decided once per frame, so every query of the frame agrees.
        player.turnedAgainstClock = StickGesture(player, -1);
        // A gesture found by the call before has cleared the history, so this one then fails on
        // its first test and the two flags are not both set in one frame.
        player.turnedWithClock = StickGesture(player, 1);
    }
}

// Looks for a steady turn over the newest sample and the ten before it. A single resting frame
// among them rules the gesture out, as does any step against the direction. The stick may pause,
// since equal neighbouring samples pass.
bool InputMapperGamePW::StickGesture(PlayerState& player, int direction)
{
    const float* history = player.stickHistory;
    if (history[0] == kNoSample)
        return false;
    for (int i = 1; i <= kGestureSamples; ++i)
    {
        const float sample = history[i];
        if (sample == kNoSample)
            return false;
        // Going back in time, direction 1 needs angles that are not negative and do not grow,
        // direction -1 angles that are not positive and do not shrink. This keeps the samples
        // within one half of the circle, so the jump of atan2 between pi and -pi cannot occur
        // inside an accepted run.
        if (direction > 0 ? (sample < 0.0f || sample > history[i - 1]) : (sample > 0.0f || sample < history[i - 1]))
            return false;
    }
    // Oldest minus newest: from 0.5 to 2.5 radians gives -2.0, whose size exceeds kGestureAngle,
    // so the gesture counts.
    float turned = WrapAngle(history[kGestureSamples]) - WrapAngle(history[0]);
    // Wrapping can put the two ends most of a turn apart. From 0.0 to -2.5 gives 0 - 3.78 = -3.78,
    // which a full turn corrects to 2.5.
    if (turned > kPi)
        turned -= kTwoPi;
    else if (turned <= -kPi)
        turned += kTwoPi;
    if (std::fabs(turned) <= kGestureAngle)
        return false;
    // Forgetting the samples makes the gesture fire once; the next one needs eleven new deflected
    // frames.
    std::fill(std::begin(player.stickHistory), std::end(player.stickHistory), kNoSample);
    return true;
}

// The order of the tests matters. Shared actions come first, so they work with any player number;
// actions of neither group are then reported as not served before the player is looked at.
float InputMapperGamePW::GetValue(int action, int player)
{
    // Input asks for held values with player -1, which means the first player here.
    if (player == -1)
        player = 0;
    if (IsSharedAction(action))
        return SharedValue(action);
    if (!IsPlayerAction(action))
        return kActionNotServed;
    if (player < 0 || player >= kPlayers)
    {
        // Only the keys that count for any player apply.
        if (IsGatedAction(action) || m_keyboard == nullptr)
            return 0.0f;
        switch (action)
        {
        case 18:
        case 26: return Flag(m_keyboard->WasPressed(vk::kEscape));
        case 20: return Flag(m_keyboard->IsDown(vk::Digit(1)));
        default: return 0.0f;
        }
    }
    // Answers 0 and not kActionNotServed, so InputController still takes the action as served by
    // this mapper.
    if (IsGatedAction(action) && !m_players[player].mappingOn)
        return 0.0f;
    return PlayerValue(action, player);
}

// Expects an index already checked by GetValue. The joystick part comes from the copy made in
// Update, the keys from the keyboard itself, and the first player mostly has other keys than the
// second.
float InputMapperGamePW::PlayerValue(int action, int index) const
{
    const PlayerState& player = m_players[index];
    const bool first = index == 0;
    auto held = [this](int code) { return m_keyboard != nullptr && m_keyboard->IsDown(code); };
    auto pressed = [this](int code) { return m_keyboard != nullptr && m_keyboard->WasPressed(code); };
    auto buttonHeld = [&player](int button) { return (player.buttons & (1u << button)) != 0; };
    auto buttonPressed = [&player](int button) { return (player.pressedButtons & (1u << button)) != 0; };
    // True only in the frame in which the stick or the hat newly reaches the direction.
    auto turned = [&player](uint32_t directionBit, uint32_t hatDirection) {
        return (player.newDirectionBits & directionBit) != 0 || (player.newHatDirections & hatDirection) != 0;
    };

    switch (action)
    {
    // Keys win over the stick, and left wins when both keys are held.
    case 0:
        if (held(first ? vk::kLeft : vk::Letter('J')))
            return -1.0f;
        if (held(first ? vk::kRight : vk::Letter('L')))
            return 1.0f;
        return player.axes[0];
    case 1: return Flag(held(first ? vk::kUp : vk::Letter('I')) || buttonHeld(7));
    case 3: return Flag(held(first ? vk::kDown : vk::Letter('K')) || buttonHeld(6));
    case 4: return Flag(held(vk::kLeftShift) || buttonHeld(4));
    case 5: return Flag(pressed(vk::kLeftShift) || buttonPressed(4));
    // The keys again come before the stick, with X ahead of S.
    case 6:
        if (held(vk::Letter('X')))
            return 1.0f;
        if (held(vk::Letter('S')))
            return -1.0f;
        return player.axes[1];
    case 7: return Flag(pressed(first ? vk::kUp : vk::Letter('I')) || buttonPressed(7));
    case 8:
        if (held(first ? vk::Letter('W') : vk::Digit(2)))
            return -0.5f;
        return player.axes[1] < -0.4f ? -player.axes[1] : 0.0f;
    case 9: return Flag(pressed(vk::Letter('Q')) || player.turnedAgainstClock);
    case 10: return Flag(pressed(vk::Letter('E')) || player.turnedWithClock);
    case 11: return Flag(pressed(vk::Letter('A')) || player.axes[2] < 0.0f);
    case 12: return Flag(pressed(vk::Letter('D')) || player.axes[2] > 0.0f);
    case 14: return Flag(pressed(vk::kSpace) || buttonPressed(5));
    case 15: return Flag(held(vk::kSpace) || buttonHeld(5));
    case 16: return Flag(pressed(vk::Letter('W')) || buttonPressed(2));
    case 18: return Flag(pressed(vk::kEscape) || buttonPressed(8));
    case 19:
        // F5 with left shift is shared action 42, so the first player's key counts only without
        // shift.
        return Flag((first ? pressed(vk::Function(5)) && !held(vk::kLeftShift) : pressed(vk::Letter('C'))) ||
                    buttonPressed(9));
    case 20: return Flag(held(vk::Digit(1)));
    // Menu navigation: the hat steps like the stick, once each time it
    // reaches a direction.
    case 21:
        // Up is the negative side of the Y axis, hence the pairing of kYBelow with the upward hat
        // direction.
        return Flag(pressed(first ? vk::kUp : vk::Letter('W')) || buttonPressed(12) ||
                    turned(JoystickInput::kYBelow, kHatUp));
    case 22:
        return Flag(pressed(first ? vk::kDown : vk::Letter('S')) || buttonPressed(14) ||
                    turned(JoystickInput::kYAbove, kHatDown));
    case 23:
        return Flag(pressed(first ? vk::kLeft : vk::Letter('A')) || buttonPressed(15) ||
                    turned(JoystickInput::kXBelow, kHatLeft));
    case 24:
        return Flag(pressed(first ? vk::kRight : vk::Letter('D')) || buttonPressed(13) ||
                    turned(JoystickInput::kXAbove, kHatRight));
    case 25:
        return Flag((first ? pressed(vk::kSpace) || pressed(vk::kReturn)
                           : pressed(vk::kReturn) || pressed(vk::Letter('X'))) ||
                    buttonPressed(2));
    case 26: return Flag(pressed(vk::kEscape) || buttonPressed(0));
    case 69: return Flag(pressed(vk::kLeftControl) || buttonHeld(1));
    default: return kActionNotServed;
    }
}

// These actions come from the keyboard alone and are the same for every player, so without a
// keyboard they rest at 0.
float InputMapperGamePW::SharedValue(int action) const
{
    if (m_keyboard == nullptr)
        return 0.0f;
    const bool shift = m_keyboard->IsDown(vk::kLeftShift);
    auto pressed = [this](int code) { return m_keyboard->WasPressed(code); };
    switch (action)
    {
    // Left shift splits the function keys into two sets: F1 alone is action 28, with shift it is
    // action 46, and one press does not trigger both.
    case 28: return Flag(pressed(vk::Function(1)) && !shift);
    case 29: return Flag(pressed(vk::Function(2)) && !shift);
    case 30: return Flag(pressed(vk::Function(3)) && !shift);
    case 31: return Flag(pressed(vk::Function(8)) && !shift);
    case 34: return Flag(pressed(vk::Function(9)) && !shift);
    // The plain arrow actions do not look at shift, so shift with the up key reports both 35 and
    // 72.
    case 35: return Flag(pressed(vk::kUp));
    case 36: return Flag(pressed(vk::kDown));
    case 37: return Flag(pressed(vk::kReturn));
    case 38: return Flag(shift && pressed(vk::Function(9)));
    case 39: return Flag(shift && pressed(vk::Function(8)));
    case 40: return Flag(shift && pressed(vk::Function(7)));
    case 41: return Flag(shift && pressed(vk::Function(6)));
    case 42: return Flag(shift && pressed(vk::Function(5)));
    case 43: return Flag(shift && pressed(vk::Function(4)));
    case 44: return Flag(shift && pressed(vk::Function(3)));
    case 45: return Flag(shift && pressed(vk::Function(2)));
    case 46: return Flag(shift && pressed(vk::Function(1)));
    case 47: return Flag(shift && pressed(vk::Function(10)));
    case 48: return Flag(shift && pressed(vk::Function(11)));
    case 66: return Flag(pressed(vk::Letter('P')));
    case 70: return Flag(pressed(vk::kLeft) && shift);
    case 71: return Flag(pressed(vk::kRight) && shift);
    case 72: return Flag(pressed(vk::kUp) && shift);
    case 73: return Flag(pressed(vk::kDown) && shift);
    default: return kActionNotServed;
    }
}

// Asks through GetValue, so steering counts only while the player's mapping is on.
bool InputMapperGamePW::AnyActive()
{
    for (int player = 0; player < kPlayers; ++player)
    {
        for (int action = 0; action <= 74; ++action)
        {
            const float value = GetValue(action, player);
            // Lets a full left deflection of -1.0 count as activity but rejects kActionNotServed,
            // which the unused numbers in the range return.
            if (value > -100.0f && value != 0.0f)
                return true;
        }
    }
    return false;
}

// Reports a key that is down, so a held key gives its character in every frame. With several keys
// down the earliest in the table wins: 5 and A together give 5.
char InputMapperGamePW::GetTypedChar()
{
    if (m_keyboard == nullptr)
        return 0;
    // The + 1 leaves out the terminating zero of the string literal, which sizeof counts.
    for (size_t i = 0; i + 1 < sizeof(kTypedChars); ++i)
    {
        // The table holds unsigned bytes, so 0xC4 is asked for as key code 196 and not as a
        // negative number.
        if (m_keyboard->IsDown(kTypedChars[i]))
            return static_cast<char>(kTypedChars[i]);
    }
    // Tried only after the table, so a letter or digit held together with one of these keys takes
    // precedence.
    for (int code : {vk::kBack, vk::kReturn, vk::kSpace})
    {
        if (m_keyboard->IsDown(code))
            return static_cast<char>(code);
    }
    return 0;
}
