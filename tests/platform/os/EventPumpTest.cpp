/*
 * Checks how SDL events come out of the platform's event pump: type, window id, position, button,
 * wheel delta, size and key code. Except for the posted close, the tests push hand-made SDL events
 * under a window id of their own, then poll until an event with that id appears. The SDL queue is
 * shared by the whole process, so it is drained before each push. Otherwise leftovers from an
 * earlier case could be taken for the expected event.
 */
#include "platform/os/EventPump.h"
#include "platform/os/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{
platform::WindowDesc Desc(int width, int height)
{
    platform::WindowDesc desc;
    desc.title = "EventPumpTest";
    desc.width = width;
    desc.height = height;
    return desc;
}

// Drops whatever the window system queued so a test sees only its own events.
void DrainEvents()
{
    platform::Event event;
    // A Quit ends the draining early, and whatever is queued behind it stays there.
    while (platform::PollEvent(event) && event.type != platform::EventType::Quit)
    {
    }
}

// Events the tests push carry this window id, so the windows' own events
// (shown, exposed, ...) are told apart.
constexpr Uint32 kPushedWindow = 9999;

// The next event pushed by the test; false when the queue runs dry.
bool NextPushed(platform::Event& event)
{
    // Events of other windows met on the way are dropped, not put back. After a false return the
    // event may still hold the last one dropped, so callers check the result first.
    while (platform::PollEvent(event))
    {
        if (event.windowId == kPushedWindow)
            return true;
    }
    return false;
}
}

TEST(EventPump, PostedCloseComesBackForThatWindow)
{
    auto window = platform::Window::Create(Desc(32, 32));
    ASSERT_NE(window, nullptr);
    DrainEvents();
    platform::PostClose(*window);
    platform::Event event;
    bool seen = false;
    // Polls until the queue is empty instead of stopping at the first close, so a close carrying
    // another window's id would be noticed too.
    while (platform::PollEvent(event))
    {
        if (event.type == platform::EventType::Close)
        {
            EXPECT_EQ(event.windowId, window->Id());
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
}

// One SDL event to push and the fields expected back. Fields that do not apply to an event are
// expected as None or 0, so a wheel event has to report position 0, 0.
struct MouseCase
{
    const char* name;
    SDL_Event in;
    platform::EventType type;
    platform::MouseButton button;
    int x;
    int y;
    // In Windows units of 120 per wheel step. Two steps down give -2 * 120 = -240; one step up
    // marked as flipped has its sign turned and gives -120.
    int wheelDelta;
};

TEST(EventPump, MouseEventsKeepTheirPositionButtonAndWheelSteps)
{
    // Opening a window brings up SDL's video system and with it the event queue used below. The
    // pushed events carry a different id, so this window is not their target.
    auto window = platform::Window::Create(Desc(32, 32));
    ASSERT_NE(window, nullptr);

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = kPushedWindow;
    move.motion.x = 300;
    move.motion.y = 200;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = kPushedWindow;
    down.button.button = SDL_BUTTON_RIGHT;
    down.button.x = 5;
    down.button.y = 6;
    SDL_Event wheelDown{};
    wheelDown.type = SDL_MOUSEWHEEL;
    wheelDown.wheel.windowID = kPushedWindow;
    wheelDown.wheel.y = -2;
    wheelDown.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_Event wheelFlipped{};
    wheelFlipped.type = SDL_MOUSEWHEEL;
    wheelFlipped.wheel.windowID = kPushedWindow;
    wheelFlipped.wheel.y = 1;
    wheelFlipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;

    const MouseCase cases[] = {
        {"move", move, platform::EventType::MouseMove, platform::MouseButton::None, 300, 200, 0},
        {"right down", down, platform::EventType::MouseButtonDown, platform::MouseButton::Right, 5, 6, 0},
        {"wheel", wheelDown, platform::EventType::MouseWheel, platform::MouseButton::None, 0, 0, -240},
        {"flipped wheel", wheelFlipped, platform::EventType::MouseWheel, platform::MouseButton::None, 0, 0, -120},
    };
    for (const MouseCase& c : cases)
    {
        DrainEvents();
        // SDL_PushEvent takes a pointer to a non-const event, and the cases are const, so a copy
        // is pushed.
        SDL_Event in = c.in;
        // 1 means the event was queued; 0 would mean an event filter dropped it, and a negative
        // value an error.
        ASSERT_EQ(SDL_PushEvent(&in), 1) << c.name;
        platform::Event out;
        ASSERT_TRUE(NextPushed(out)) << c.name;
        EXPECT_EQ(out.type, c.type) << c.name;
        EXPECT_EQ(out.button, c.button) << c.name;
        EXPECT_EQ(out.x, c.x) << c.name;
        EXPECT_EQ(out.y, c.y) << c.name;
        EXPECT_EQ(out.wheelDelta, c.wheelDelta) << c.name;
    }
}

TEST(EventPump, FocusAndSizeEventsAreTranslated)
{
    auto window = platform::Window::Create(Desc(32, 32));
    ASSERT_NE(window, nullptr);
    const struct
    {
        Uint8 sdl;
        platform::EventType type;
    } cases[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, platform::EventType::FocusGained},
        {SDL_WINDOWEVENT_FOCUS_LOST, platform::EventType::FocusLost},
        {SDL_WINDOWEVENT_MINIMIZED, platform::EventType::Minimised},
        {SDL_WINDOWEVENT_EXPOSED, platform::EventType::Exposed},
        {SDL_WINDOWEVENT_SIZE_CHANGED, platform::EventType::Resized},
    };
    for (const auto& c : cases)
    {
        DrainEvents();
        SDL_Event in{};
        in.type = SDL_WINDOWEVENT;
        in.window.windowID = kPushedWindow;
        in.window.event = c.sdl;
        // The size is filled in for every case but has a meaning for the size change alone, which
        // is why the check below is limited to Resized.
        in.window.data1 = 640;
        in.window.data2 = 480;
        ASSERT_EQ(SDL_PushEvent(&in), 1);
        platform::Event out;
        ASSERT_TRUE(NextPushed(out));
        // Uint8 is a character type and would be printed as a character, hence the cast to int.
        EXPECT_EQ(out.type, c.type) << static_cast<int>(c.sdl);
        if (c.type == platform::EventType::Resized)
        {
            EXPECT_EQ(out.width, 640);
            EXPECT_EQ(out.height, 480);
        }
    }
}

// The codes expected are the Windows virtual key codes. The A key shows the translation: SDL's key
// symbol is the lower case 0x61, the virtual key 0x41. Escape and Return have the same number in
// both, so those cases would pass even if the symbol were handed through.
TEST(EventPump, KeysArriveAsVirtualKeyCodes)
{
    auto window = platform::Window::Create(Desc(32, 32));
    ASSERT_NE(window, nullptr);
    const struct
    {
        Uint32 type;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint8 repeat;
        platform::EventType expected;
        int virtualKey;
    } cases[] = {
        {SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0, platform::EventType::KeyDown, 0x41},
        {SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, platform::EventType::KeyUp, 0x1B},
        {SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, 1, platform::EventType::KeyDown, 0x0D},
    };
    for (const auto& c : cases)
    {
        DrainEvents();
        SDL_Event in{};
        in.type = c.type;
        in.key.windowID = kPushedWindow;
        // SDL does not fill in a pushed event, so scancode and symbol are both set here and have
        // to name the same key.
        in.key.keysym.scancode = c.scancode;
        in.key.keysym.sym = c.sym;
        in.key.repeat = c.repeat;
        ASSERT_EQ(SDL_PushEvent(&in), 1);
        platform::Event out;
        ASSERT_TRUE(NextPushed(out));
        EXPECT_EQ(out.type, c.expected);
        EXPECT_EQ(out.virtualKey, c.virtualKey);
        // SDL's repeat field is a number, while the platform event gives a yes or no; the Return
        // case covers the held key.
        EXPECT_EQ(out.repeat, c.repeat != 0);
    }
}
