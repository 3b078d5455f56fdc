/*
 * Turns mouse and keyboard state into stylus, touch and button values. Update samples the mouse
 * and keeps the previous sample beside it; GetValue answers from those two, either as the present
 * state or as a change between them, while buttons are read from the keyboard at the time of the
 * query. Update therefore has to run once per frame, before the queries. Static initialisation
 * registers the factory through which Input obtains the mapper.
 */
#include "framework/NDSInputMapperPW.h"

#include "app/input/Input.h"
#include "app/input/KeyboardInput.h"
#include "app/input/MouseInput.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "platform/os/Cursor.h"
#include "platform/os/VirtualKeys.h"

#include <cmath>

namespace vk = platform::vk;

namespace
{
// The key of each button action, in action order from kUp; 0 is no key.
constexpr int kButtonKeys[] = {
    vk::kUp,     vk::kDown,           vk::kLeft,           vk::kRight,          vk::kReturn,
    0,           vk::kA + ('X' - 'A'), vk::kA + ('Y' - 'A'), vk::kSpace,          vk::kA + ('S' - 'A'),
    vk::kA + ('L' - 'A'), vk::kA + ('R' - 'A'), vk::kA + ('C' - 'A'), vk::kEscape,
};
// Ties the table's length to the action range, so ButtonKey, which checks nothing itself, cannot
// index past the end for an action up to kLastAction.
static_assert(sizeof(kButtonKeys) / sizeof(kButtonKeys[0]) == NDSInputMapperPW::kLastAction - NDSInputMapperPW::kUp + 1);

// The keys of the on-screen keyboard's letters beyond A-Z, on a German
// layout, and the Windows-1252 letters they type.
struct TypedKey
{
    int code;
    unsigned char character;
};
constexpr TypedKey kControlKeys[] = {{vk::kBack, 0x08}, {vk::kReturn, 0x0D}, {vk::kSpace, 0x20}};
constexpr TypedKey kGermanKeys[] = {{vk::kOem7, 0xC4}, {vk::kOem1, 0xDC}, {vk::kOem3, 0xD6}, {vk::kOem4, 0xDF}};
constexpr char kTypedCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int ButtonKey(int action)
{
    return kButtonKeys[action - NDSInputMapperPW::kUp];
}

float Flag(bool value)
{
    return value ? 1.0f : 0.0f;
}
}

bool NDSInputMapperPW::StartMapping(const char*)
{
    return false;
}

bool NDSInputMapperPW::StopMapping(const char*)
{
    return false;
}

void NDSInputMapperPW::Update(float seconds)
{
    // Saved before the new sample is taken; afterwards old and new would be equal and no touch
    // edge would show.
    m_prevStylusX = m_stylusX;
    m_prevStylusY = m_stylusY;
    m_prevTouch = m_touch;

    int mouseX = 0;
    int mouseY = 0;
    int buttons = 0;
    const MouseInput* mouse = MouseInput::Instance();
    mouse->GetPosition(mouseX, mouseY);
    mouse->GetButtons(buttons);
    m_keyboard = KeyboardInput::Instance();

    // The window's camera raster is the window's client area.
    if (Camera* camera = RwGraphics::Instance()->GetCamera())
    {
        const float width = camera->GetWidth();
        const float height = camera->GetHeight();
        // An empty raster would divide by zero; the stylus then keeps its last place. Otherwise a
        // mouse halfway across the raster lands at half of kScreenWidth.
        if (width > 0.0f && height > 0.0f)
        {
            m_stylusX = static_cast<float>(mouseX) * kScreenWidth / width;
            m_stylusY = static_cast<float>(mouseY) * kScreenHeight / height;
        }
    }

    m_touch = (buttons & platform::kMouseLeft) != 0;

    // Sums the path travelled, not the net displacement, so scrubbing back and forth counts in
    // full. Movement without a touch counts too.
    m_dragLength += std::hypot(m_stylusX - m_prevStylusX, m_stylusY - m_prevStylusY);
    m_dragTimer += seconds;
    if (m_dragTimer > kFastDragInterval)
    {
        // Subtracting the interval instead of zeroing carries the overshoot into the next one.
        // m_fastDrag then keeps its result until another interval closes.
        m_dragTimer -= kFastDragInterval;
        m_fastDrag = m_dragLength > kFastDragLength;
        m_dragLength = 0.0f;
    }
}

float NDSInputMapperPW::GetValue(int action, int mode)
{
    if (action < kFirstAction || action > kLastAction)
        return kActionNotServed;
    return mode < kPressedModeBelow ? PressedValue(action) : HeldValue(action);
}

float NDSInputMapperPW::HeldValue(int action) const
{
    switch (action)
    {
    case kStylusX:
        return m_stylusX;
    case kStylusY:
        return m_stylusY;
    case kTouchBegan:
        return Flag(m_touch && !m_prevTouch);
    case kTouching:
        return Flag(m_touch);
    case kTouchEnded:
        return Flag(!m_touch && m_prevTouch);
    case kNotTouching:
        return Flag(!m_touch);
    case kFastDrag:
        return Flag(m_touch && m_prevTouch && m_fastDrag);
    default:
        return Flag(KeyDown(ButtonKey(action)));
    }
}

float NDSInputMapperPW::PressedValue(int action) const
{
    // Here kTouching and kNotTouching report the edges that HeldValue gives as kTouchBegan and
    // kTouchEnded; positions and the edge actions themselves have no pressed form and give 0.
    switch (action)
    {
    case kTouching:
        return Flag(m_touch && !m_prevTouch);
    case kNotTouching:
        return Flag(!m_touch && m_prevTouch);
    case kStylusX:
    case kStylusY:
    case kTouchBegan:
    case kTouchEnded:
    case kFastDrag:
        return 0.0f;
    default:
        return Flag(KeyPressed(ButtonKey(action)));
    }
}

bool NDSInputMapperPW::KeyDown(int code) const
{
    return code != 0 && m_keyboard != nullptr && m_keyboard->IsDown(code);
}

bool NDSInputMapperPW::KeyPressed(int code) const
{
    return code != 0 && m_keyboard != nullptr && m_keyboard->WasPressed(code);
}

// Returns at most one character per call, the first match in table order: with 7 and A pressed
// together it gives '7'. 0 means no listed key was pressed.
char NDSInputMapperPW::GetTypedChar()
{
    for (const char* c = kTypedCharacters; *c != '\0'; ++c)
    {
        // The virtual key of a digit or capital letter is its character code.
        if (KeyPressed(*c))
            return *c;
    }
    for (const TypedKey& key : kControlKeys)
    {
        if (KeyPressed(key.code))
            return static_cast<char>(key.character);
    }
    // These codes lie above 0x7F, so where char is signed they come back negative: 0xC4 becomes
    // -60.
    for (const TypedKey& key : kGermanKeys)
    {
        if (KeyPressed(key.code))
            return static_cast<char>(key.character);
    }
    return 0;
}

bool NDSInputMapperPW::IsShiftDown() const
{
    return KeyDown(vk::kShift);
}

// The Input singleton owns the handheld mapper; it lives in this library,
// above the input controller, so it is handed over at static registration.
namespace
{
// The comma operator drops the call's own result and yields true, giving the constant a value
// while the registration runs as its side effect.
const bool kHandheldMapperCreator =
    (Input::SetHandheldMapperCreator([]() -> InputMapper* { return new NDSInputMapperPW(); }), true);
}
