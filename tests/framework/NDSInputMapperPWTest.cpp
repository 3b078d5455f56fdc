#include "framework/NDSInputMapperPW.h"

#include "app/input/Input.h"
#include "app/input/InputController.h"
#include "app/input/InputMapperDefault.h"
#include "app/input/KeyboardInput.h"
#include "app/input/MouseInput.h"
#include "app/RenderWindow.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "platform/os/Cursor.h"
#include "platform/os/EventPump.h"
#include "platform/os/VirtualKeys.h"
#include "platform/os/Window.h"
#include "platform/rw/RwRecordingBackend.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace vk = platform::vk;

namespace
{
using Mapper = NDSInputMapperPW;
constexpr int kHeld = -1;
constexpr int kPressed = -1001;

// Fresh devices, a window camera of the given size on the recording
// backend, and frames run as the frame tick runs them: keyboard, mouse,
// then the mapper.
class NDSInputMapperPWTest : public testing::Test
{
protected:
    void SetUp() override
    {
        KeyboardInput::DestroyInstance();
        MouseInput::DestroyInstance();
        RwSetBackend(std::make_unique<RwRecordingBackend>());
        UseWindow(1024, 768);
    }

    void TearDown() override
    {
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_camera.reset();
        RwSetBackend(nullptr);
        KeyboardInput::DestroyInstance();
        MouseInput::DestroyInstance();
    }

    void UseWindow(int width, int height)
    {
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_camera = std::make_unique<Camera>();
        ASSERT_TRUE(m_camera->Create(width, height, false, false, 0, 0));
        RwGraphics::Instance()->SetCamera(m_camera.get(), false);
    }

    // One frame with the mouse at (x, y), the left button as given.
    void Frame(int x, int y, bool touching, float seconds = 1.0f / 60.0f)
    {
        MouseInput::Instance()->SetFromWindow(x, y, touching ? platform::kMouseLeft : 0);
        Frame(seconds);
    }

    void Frame(float seconds = 1.0f / 60.0f)
    {
        KeyboardInput::Instance()->Update(seconds);
        MouseInput::Instance()->Update(seconds);
        m_mapper.Update(seconds);
    }

    float Held(int action) { return m_mapper.GetValue(action, kHeld); }
    float Pressed(int action) { return m_mapper.GetValue(action, kPressed); }

    Mapper m_mapper;
    std::unique_ptr<Camera> m_camera;
};
}

TEST_F(NDSInputMapperPWTest, TheStylusIsTheMouseScaledFromTheWindowToTheVirtualScreen)
{
    const struct
    {
        int width, height, mouseX, mouseY;
        float stylusX, stylusY;
    } cases[] = {
        {1024, 768, 100, 200, 100.0f, 200.0f},
        {2048, 1536, 1024, 768, 512.0f, 384.0f},
        {800, 600, 400, 300, 512.0f, 384.0f},
        {1280, 960, 1279, 0, 1023.2f, 0.0f},
        {640, 480, 160, 479, 256.0f, 766.4f},
        // A wide window stretches: each axis is scaled by itself.
        {1920, 1080, 960, 540, 512.0f, 384.0f},
    };
    for (const auto& c : cases)
    {
        UseWindow(c.width, c.height);
        Frame(c.mouseX, c.mouseY, false);
        EXPECT_NEAR(Held(Mapper::kStylusX), c.stylusX, 0.01f) << c.width << " x " << c.height;
        EXPECT_NEAR(Held(Mapper::kStylusY), c.stylusY, 0.01f) << c.width << " x " << c.height;
    }

    // Without a camera the stylus stays where it was.
    RwGraphics::Instance()->SetCamera(nullptr, false);
    Frame(10, 10, false);
    EXPECT_NEAR(Held(Mapper::kStylusX), 512.0f, 0.01f);
    EXPECT_NEAR(Held(Mapper::kStylusY), 384.0f, 0.01f);
}

TEST_F(NDSInputMapperPWTest, TheStylusIsThePointersPlaceInThePictureBelowTheWindowsBar)
{
    // A render window of 320 x 256 whose top 16 rows a bar takes (the
    // developer frame's menu bar), and the window's camera as a state makes it.
    constexpr int kBar = 16;
    RenderWindow renderWindow;
    ASSERT_TRUE(renderWindow.Create(false, 320, 256));
    renderWindow.GetWindow()->SetClientTop(kBar);
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->screenWidth = 320;
    graphics->screenHeight = 256;
    graphics->SetWindow(renderWindow.GetWindow(), -1);
    graphics->CreateCamera();
    graphics->SetCamera(graphics->GetPrimaryCamera(), false);

    const struct
    {
        int x, y;
        bool touches;
        float stylusX, stylusY;
    } cases[] = {
        {0, kBar, true, 0.0f, 0.0f},
        {160, kBar + 120, true, 512.0f, 384.0f},
        {319, 255, true, 1020.8f, 764.8f},
        // A tap on the bar is no touch and leaves the stylus where it was.
        {100, kBar / 2, false, 1020.8f, 764.8f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tap at " << c.x << ", " << c.y);
        platform::Event event;
        event.type = platform::EventType::MouseButtonDown;
        event.button = platform::MouseButton::Left;
        event.x = c.x;
        event.y = c.y;
        event.buttonFlags = platform::kMouseLeft;
        renderWindow.HandleEvent(event);
        Frame();
        EXPECT_EQ(Held(Mapper::kTouching), c.touches ? 1.0f : 0.0f);
        EXPECT_NEAR(Held(Mapper::kStylusX), c.stylusX, 0.01f);
        EXPECT_NEAR(Held(Mapper::kStylusY), c.stylusY, 0.01f);
        event.type = platform::EventType::MouseButtonUp;
        event.buttonFlags = 0;
        renderWindow.HandleEvent(event);
        Frame();
    }
    RwGraphics::DestroyInstance();
    renderWindow.ReleaseWindow();
}

TEST_F(NDSInputMapperPWTest, AOneFrameTapBeginsAndEndsInConsecutiveFrames)
{
    const int touchActions[] = {Mapper::kTouchBegan, Mapper::kTouching, Mapper::kTouchEnded, Mapper::kNotTouching,
                                Mapper::kFastDrag};
    // Held 3 4 5 6 7, then pressed 3 4 5 6 7, frame by frame.
    const struct
    {
        bool touching;
        float held[5];
        float pressed[5];
    } frames[] = {
        {false, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}},
        {true, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}},
        {false, {0, 0, 1, 1, 0}, {0, 0, 0, 1, 0}},
        {false, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}},
        {true, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}},
        {true, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    int index = 0;
    for (const auto& frame : frames)
    {
        Frame(300, 200, frame.touching);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(Held(touchActions[i]), frame.held[i]) << "frame " << index << " action " << touchActions[i];
            EXPECT_EQ(Pressed(touchActions[i]), frame.pressed[i]) << "frame " << index << " action " << touchActions[i];
        }
        // The stylus point has no pressed mode.
        EXPECT_EQ(Pressed(Mapper::kStylusX), 0.0f);
        EXPECT_EQ(Pressed(Mapper::kStylusY), 0.0f);
        ++index;
    }
    EXPECT_EQ(Held(Mapper::kStylusX), 300.0f);
}

TEST_F(NDSInputMapperPWTest, AFastDragIsDecidedOncePerTenthOfASecond)
{
    // 30 units in four frames of 0.03 s: at the frame that passes 0.1 s the
    // path is longer than 24 units.
    Frame(0, 0, true, 0.03f);
    Frame(10, 0, true, 0.03f);
    Frame(20, 0, true, 0.03f);
    EXPECT_EQ(Held(Mapper::kFastDrag), 0.0f);
    Frame(30, 0, true, 0.03f);
    EXPECT_TRUE(m_mapper.IsFastDrag());
    EXPECT_EQ(Held(Mapper::kFastDrag), 1.0f);
    EXPECT_EQ(Pressed(Mapper::kFastDrag), 0.0f);

    // Standing still: the flag stays until the next decision, 0.1 s later.
    Frame(30, 0, true, 0.03f);
    Frame(30, 0, true, 0.03f);
    EXPECT_EQ(Held(Mapper::kFastDrag), 1.0f);
    Frame(30, 0, true, 0.03f);
    EXPECT_EQ(Held(Mapper::kFastDrag), 0.0f);

    // 20 units in a tenth of a second are no fast drag.
    Frame(40, 0, true, 0.03f);
    Frame(50, 0, true, 0.03f);
    Frame(50, 0, true, 0.03f);
    Frame(50, 0, true, 0.03f);
    EXPECT_FALSE(m_mapper.IsFastDrag());

    // A fast move without touching sets the flag but is no drag; the first
    // frame of a touch is none either.
    Frame(200, 0, false, 0.05f);
    Frame(400, 0, false, 0.06f);
    EXPECT_TRUE(m_mapper.IsFastDrag());
    EXPECT_EQ(Held(Mapper::kFastDrag), 0.0f);
    Frame(400, 0, true, 0.01f);
    EXPECT_EQ(Held(Mapper::kFastDrag), 0.0f);
    Frame(400, 0, true, 0.01f);
    EXPECT_EQ(Held(Mapper::kFastDrag), 1.0f);

    // The path counts in both directions: holding still low on the screen is
    // no drag, 40 units down in a tenth of a second are one.
    for (int frame = 0; frame < 5; ++frame)
        Frame(50, 100, true, 0.03f);
    EXPECT_FALSE(m_mapper.IsFastDrag());
    for (int y : {110, 120, 130, 140})
        Frame(50, y, true, 0.03f);
    EXPECT_TRUE(m_mapper.IsFastDrag());
}

TEST_F(NDSInputMapperPWTest, ButtonsAreKeysHeldOrPressed)
{
    const struct
    {
        int action;
        int key;
    } buttons[] = {
        {Mapper::kUp, vk::kUp},          {Mapper::kDown, vk::kDown},   {Mapper::kLeft, vk::kLeft},
        {Mapper::kRight, vk::kRight},    {Mapper::kConfirm, vk::kReturn}, {Mapper::kButtonX, 'X'},
        {Mapper::kButtonY, 'Y'},         {Mapper::kButtonSpace, vk::kSpace}, {Mapper::kButtonS, 'S'},
        {Mapper::kButtonL, 'L'},         {Mapper::kButtonR, 'R'},      {Mapper::kButtonC, 'C'},
        {Mapper::kPause, vk::kEscape},
    };
    KeyboardInput* keyboard = KeyboardInput::Instance();
    for (const auto& b : buttons)
    {
        keyboard->OnKeyDown(b.key);
        Frame();
        EXPECT_EQ(Held(b.action), 1.0f) << b.action;
        EXPECT_EQ(Pressed(b.action), 1.0f) << b.action;
        // Only this button answers.
        for (const auto& other : buttons)
        {
            if (other.action != b.action)
            {
                EXPECT_EQ(Held(other.action), 0.0f) << b.action << " " << other.action;
            }
        }
        Frame();
        EXPECT_EQ(Held(b.action), 1.0f) << b.action;
        EXPECT_EQ(Pressed(b.action), 0.0f) << b.action;
        keyboard->OnKeyUp(b.key);
        Frame();
        EXPECT_EQ(Held(b.action), 0.0f) << b.action;
    }

    // Action 13 has no key; actions outside 1..21 are left to other mappers.
    keyboard->OnKeyDown(vk::kReturn);
    Frame();
    EXPECT_EQ(Held(Mapper::kNoButton), 0.0f);
    EXPECT_EQ(Pressed(Mapper::kNoButton), 0.0f);
    for (const int action : {0, -1, 22, 52, 100})
    {
        EXPECT_EQ(Held(action), kActionNotServed) << action;
        EXPECT_EQ(Pressed(action), kActionNotServed) << action;
    }
    // Only modes below -1000 ask for the pressed edge.
    Frame();
    EXPECT_EQ(m_mapper.GetValue(Mapper::kConfirm, -1000), 1.0f);
    EXPECT_EQ(m_mapper.GetValue(Mapper::kConfirm, -1001), 0.0f);

    EXPECT_FALSE(m_mapper.IsShiftDown());
    keyboard->OnKeyDown(vk::kShift);
    Frame();
    EXPECT_TRUE(m_mapper.IsShiftDown());
}

TEST_F(NDSInputMapperPWTest, BeforeItsFirstUpdateTheMapperReadsNoKeys)
{
    KeyboardInput::Instance()->OnKeyDown(vk::kUp);
    KeyboardInput::Instance()->Update(0.0f);
    Mapper fresh;
    EXPECT_EQ(fresh.GetValue(Mapper::kUp, kHeld), 0.0f);
    EXPECT_EQ(fresh.GetValue(Mapper::kUp, kPressed), 0.0f);
    EXPECT_EQ(fresh.GetTypedChar(), 0);
    EXPECT_EQ(fresh.GetValue(Mapper::kStylusX, kHeld), 0.0f);
}

TEST_F(NDSInputMapperPWTest, TypedCharactersIncludeTheGermanLetters)
{
    const struct
    {
        int key;
        unsigned char typed;
    } cases[] = {
        {'0', '0'},        {'9', '9'},        {'A', 'A'},        {'Z', 'Z'},
        {vk::kBack, 8},    {vk::kReturn, 13}, {vk::kSpace, 32},  {vk::kOem7, 0xC4},
        {vk::kOem1, 0xDC}, {vk::kOem3, 0xD6}, {vk::kOem4, 0xDF}, {vk::kF1, 0},
        {vk::kOemComma, 0}, {vk::kNumpad0 + 1, 0},
    };
    KeyboardInput* keyboard = KeyboardInput::Instance();
    for (const auto& c : cases)
    {
        keyboard->OnKeyDown(c.key);
        Frame();
        EXPECT_EQ(static_cast<unsigned char>(m_mapper.GetTypedChar()), c.typed) << c.key;
        // A held key types once.
        Frame();
        EXPECT_EQ(m_mapper.GetTypedChar(), 0) << c.key;
        keyboard->OnKeyUp(c.key);
        Frame();
    }

    // Several keys in one frame: digits and letters first, in their order.
    for (const int key : {vk::kOem7, vk::kSpace, int{'Q'}, int{'B'}})
        keyboard->OnKeyDown(key);
    Frame();
    EXPECT_EQ(m_mapper.GetTypedChar(), 'B');
}

TEST_F(NDSInputMapperPWTest, TheProgramRegistersTheMapperAfterTheDefaultMouseMapper)
{
    LogCapture log;
    InputController::DestroyInstance();
    Input::DestroyInstance();
    InputMapperDefault defaultMapper;
    InputController::Instance()->RegisterInputMapper(&defaultMapper);
    Input::Instance()->RegisterMapper();
    ASSERT_NE(dynamic_cast<NDSInputMapperPW*>(Input::Instance()->GetHandheldMapper()), nullptr);
    EXPECT_EQ(log.Warnings(), 0) << log.Text();

    UseWindow(2048, 1536);
    MouseInput::Instance()->SetFromWindow(1024, 300, platform::kMouseLeft);
    KeyboardInput::Instance()->OnKeyDown('K');
    KeyboardInput::Instance()->Update(0.02f);
    MouseInput::Instance()->Update(0.02f);
    InputController::Instance()->Update(0.02f);

    EXPECT_EQ(Input::GetValue(Mapper::kStylusX), 512.0f);
    EXPECT_EQ(Input::GetValue(Mapper::kStylusY), 150.0f);
    EXPECT_TRUE(Input::WasPressed(Mapper::kTouching));
    EXPECT_TRUE(Input::IsDown(Mapper::kTouchBegan));
    EXPECT_TRUE(Input::IsUp(Mapper::kTouchEnded));
    EXPECT_EQ(Input::GetTypedChar(), 'K');
    // The default mapper's own actions still answer: the window's pixels.
    EXPECT_EQ(InputController::Instance()->GetValue(InputMapperDefault::kMouseX, 0), 1024.0f);

    Input::Instance()->UnregisterMapper();
    EXPECT_EQ(Input::GetValue(Mapper::kStylusX), 0.0f);
    InputController::DestroyInstance();
    Input::DestroyInstance();
}
