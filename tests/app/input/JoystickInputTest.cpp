/*
 * Drives virtual joysticks through the whole input chain and checks what comes out at the end. Raw
 * axis, button and hat values are set on the platform layer, Frame lets DXInput read them into
 * JoystickInput, and the game mapper turns them into action values that the controller hands out
 * per player. A change on a virtual device therefore shows only after the next Frame. The cases
 * cover scaling, dead zone, one-frame presses, stick gestures and a device that is unplugged and
 * comes back.
 */
#include "InputTestSupport.h"

#include "app/input/InputMapperGamePW.h"
#include "app/input/JoystickInput.h"
#include "platform/os/Joystick.h"
#include "platform/os/VirtualKeys.h"

#include <cmath>
#include <vector>

namespace
{
namespace vk = platform::vk;

// The SDL value that the joystick layer scales to `scaled` on -127..127.
int RawFor(int scaled)
{
    // Rounded to the nearest raw step: 64 becomes 16513 and 127 becomes the full 32767.
    return static_cast<int>(std::lround(scaled * 32767.0 / 127.0));
}

int RawForFraction(double value)
{
    // Full deflection is 32767 both ways, so -1.0 gives -32767 and not the lowest 16-bit value.
    return static_cast<int>(std::lround(value * 32767.0));
}

class JoystickInputTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        ASSERT_TRUE(platform::StartJoysticks());
        // Real controllers on the machine would take the first places.
        ASSERT_TRUE(platform::EnumerateJoysticks().empty()) << "a controller is attached";
    }

    void TearDown() override
    {
        // The mapper is a member of this fixture and the controller outlives it, so the pointer
        // must be withdrawn before the fixture goes.
        Controller()->UnregisterInputMapper(&m_mapper);
        // Close the devices before the virtual joysticks beneath them are detached and the
        // platform layer stops.
        DXInput::Instance()->Shutdown();
        for (int id : m_ids)
            platform::DetachVirtualJoystick(id);
        platform::StopJoysticks();
        InputTest::TearDown();
    }

    // Attaches virtual controllers (4 axes, 40 buttons, 1 hat) and starts the devices.
    void Attach(int count)
    {
        // All controllers are attached before Init so that the count checked below already
        // includes them. A failing ASSERT here leaves only this helper, not the test that called
        // it.
        for (int i = 0; i < count; ++i)
        {
            const int id = platform::AttachVirtualJoystick(4, 40, 1);
            ASSERT_GE(id, 0);
            m_ids.push_back(id);
        }
        ASSERT_TRUE(DXInput::Instance()->Init());
        ASSERT_EQ(DXInput::Instance()->GetJoystickCount(), count);
        Controller()->RegisterInputMapper(&m_mapper);
    }

    void Axis(int player, int axis, int raw) { ASSERT_TRUE(platform::SetVirtualJoystickAxis(m_ids[player], axis, raw)); }
    void Button(int player, int button, bool down)
    {
        ASSERT_TRUE(platform::SetVirtualJoystickButton(m_ids[player], button, down));
    }
    void Hat(int player, uint32_t position) { ASSERT_TRUE(platform::SetVirtualJoystickHat(m_ids[player], 0, position)); }

    JoystickInput* Joystick(int index) { return DXInput::Instance()->GetJoystick(index); }

    // Indexed by player in attach order; TearDown detaches whatever is still listed.
    std::vector<int> m_ids;
    InputMapperGamePW m_mapper;
};

TEST_F(JoystickInputTest, NoControllerNoJoysticks)
{
    // Init succeeds without any device, and a missing joystick is a null pointer rather than an
    // idle one.
    ASSERT_TRUE(DXInput::Instance()->Init());
    EXPECT_EQ(DXInput::Instance()->GetJoystickCount(), 0);
    EXPECT_EQ(DXInput::Instance()->GetJoystick(0), nullptr);
    Controller()->RegisterInputMapper(&m_mapper);
    Frame();
    EXPECT_EQ(Controller()->GetValue(0, 0), 0.0f);
    EXPECT_EQ(Controller()->GetValue(25, 1), 0.0f);
}

TEST_F(JoystickInputTest, AxesAreScaledAndSetDirectionBits)
{
    Attach(1);
    struct Case
    {
        int scaled;
        float axis;
        bool below;
        bool above;
    };
    // The direction bits switch at half deflection: 64/127 is 0.5039 and sets the bit, 63/127 is
    // 0.4961 and does not.
    const Case cases[] = {
        {64, 0.503937f, false, true},
        {63, 0.496063f, false, false},
        {-64, -0.503937f, true, false},
        {-63, -0.496063f, false, false},
        {127, 1.0f, false, true},
        {-127, -1.0f, true, false},
        {0, 0.0f, false, false},
    };
    for (const Case& c : cases)
    {
        for (int axis = 0; axis < 4; ++axis)
            Axis(0, axis, RawFor(c.scaled));
        Frame();
        for (int axis = 0; axis < 4; ++axis)
        {
            EXPECT_NEAR(Joystick(0)->GetAxis(axis), c.axis, 1e-5f) << c.scaled << " axis " << axis;
            // Each axis owns two neighbouring bits, below first and above next. Axis 1 therefore
            // uses kXBelow shifted by 2 and by 3.
            const uint32_t below = JoystickInput::kXBelow << (2 * axis);
            EXPECT_EQ((Joystick(0)->GetDirectionBits() & below) != 0, c.below) << c.scaled << " axis " << axis;
            EXPECT_EQ((Joystick(0)->GetDirectionBits() & (below << 1)) != 0, c.above) << c.scaled << " axis " << axis;
        }
    }
}

TEST_F(JoystickInputTest, ButtonsBeyond31StayOutOfTheMask)
{
    Attach(1);
    Button(0, 0, true);
    Button(0, 31, true);
    Button(0, 35, true);
    Frame();
    // Bits 31 and 0 make 0x80000001; button 35 has no bit and is seen through IsButtonDown alone.
    EXPECT_EQ(Joystick(0)->GetButtons(), 0x80000001u);
    EXPECT_EQ(Joystick(0)->GetPressedButtons(), 0x80000001u);
    EXPECT_TRUE(Joystick(0)->IsButtonDown(35));
    Button(0, 0, false);
    // Pressed and released hold only the changes of this frame: button 31 is still down and no
    // longer counts as pressed, and button 0 shows up once as released.
    Frame();
    EXPECT_EQ(Joystick(0)->GetButtons(), 0x80000000u);
    EXPECT_EQ(Joystick(0)->GetPressedButtons(), 0u);
    EXPECT_EQ(Joystick(0)->GetReleasedButtons(), 1u);
}

TEST_F(JoystickInputTest, DeadZoneShapesTheSticks)
{
    Attach(2);
    struct Case
    {
        double raw;
        float expected;
    };
    // The expected values follow a dead zone of 0.2 with the rest stretched to full range: 0.6
    // gives (0.6 - 0.2) / 0.8 = 0.5 and 0.7 gives 0.625. One step of the 127-step scale is worth
    // about 0.0098 after the stretch, which is why the tolerance is 0.01.
    const Case cases[] = {{0.15, 0.0f}, {-0.15, 0.0f}, {-1.0, -1.0f}, {1.0, 1.0f}, {0.6, 0.5f}, {-0.6, -0.5f}, {0.7, 0.625f}};
    for (const Case& c : cases)
    {
        Axis(1, 0, RawForFraction(c.raw));
        Axis(1, 1, RawForFraction(c.raw));
        Frame();
        EXPECT_NEAR(Controller()->GetValue(0, 1), c.expected, 0.01f) << c.raw;
        EXPECT_NEAR(Controller()->GetValue(6, 1), c.expected, 0.01f) << c.raw;
        // The other player's stick rests.
        EXPECT_EQ(Controller()->GetValue(0, 0), 0.0f);
    }
}

TEST_F(JoystickInputTest, KeysComeBeforeTheStick)
{
    Attach(2);
    // The stick stays at 0.7 for the whole test, so its value returns as soon as the key is up.
    Axis(1, 0, RawForFraction(0.7));
    Keyboard()->OnKeyDown(vk::Letter('J'));
    Frame();
    EXPECT_EQ(Controller()->GetValue(0, 1), -1.0f);
    Keyboard()->OnKeyUp(vk::Letter('J'));
    Frame();
    EXPECT_NEAR(Controller()->GetValue(0, 1), 0.625f, 0.01f);
}

TEST_F(JoystickInputTest, PullingTheStickBackAccelerates)
{
    Attach(1);
    struct Case
    {
        double raw;
        float expected;
    };
    // -0.9 gives (0.9 - 0.2) / 0.8 = 0.875. -0.5 is outside the dead zone and would give 0.375,
    // yet it answers 0: this action needs a stronger pull than steering does.
    const Case cases[] = {{-0.9, 0.875f}, {-0.5, 0.0f}, {0.9, 0.0f}, {-1.0, 1.0f}};
    for (const Case& c : cases)
    {
        Axis(0, 1, RawForFraction(c.raw));
        Frame();
        EXPECT_NEAR(Controller()->GetValue(8, 0), c.expected, 0.01f) << c.raw;
    }
    // The stick is still fully back from the last case and alone would give 1.0; the key wins here
    // as well.
    Keyboard()->OnKeyDown(vk::Letter('W'));
    Frame();
    EXPECT_EQ(Controller()->GetValue(8, 0), -0.5f);
}

TEST_F(JoystickInputTest, ButtonsDriveTheirActions)
{
    Attach(2);
    struct Case
    {
        int button;
        int action;
        bool onPress; // false: also answers while held
    };
    // One button may serve two actions in different ways: button 4 answers action 4 while held but
    // action 5 only on the frame of the press.
    const Case cases[] = {
        {7, 1, false}, {6, 3, false}, {4, 4, false}, {4, 5, true}, {7, 7, true}, {5, 14, true},
        {5, 15, false}, {2, 16, true}, {8, 18, true}, {9, 19, true}, {12, 21, true}, {14, 22, true},
        {15, 23, true}, {13, 24, true}, {2, 25, true}, {0, 26, true}, {1, 69, false},
    };
    for (const Case& c : cases)
    {
        Button(1, c.button, true);
        Frame();
        EXPECT_EQ(Controller()->GetValue(c.action, 1), 1.0f) << "button " << c.button << " action " << c.action;
        EXPECT_EQ(Controller()->GetValue(c.action, 0), 0.0f) << "button " << c.button << " action " << c.action;
        // Nothing changes between the two frames, so this one separates held actions from those
        // that answer the press alone.
        Frame();
        EXPECT_EQ(Controller()->GetValue(c.action, 1), c.onPress ? 0.0f : 1.0f)
            << "button " << c.button << " action " << c.action;
        // Release and run a frame, or the next case with the same button (4 and 5 each come twice
        // in a row) would see no new press.
        Button(1, c.button, false);
        Frame();
    }
}

TEST_F(JoystickInputTest, TwistAxisTurns)
{
    Attach(1);
    // The twist works as a switch: half a turn already gives the full 1.0, and 0.1 is too little
    // for either side.
    Axis(0, 2, RawForFraction(-0.5));
    Frame();
    EXPECT_EQ(Controller()->GetValue(11, 0), 1.0f);
    EXPECT_EQ(Controller()->GetValue(12, 0), 0.0f);
    Axis(0, 2, RawForFraction(0.1));
    Frame();
    EXPECT_EQ(Controller()->GetValue(11, 0), 0.0f);
    EXPECT_EQ(Controller()->GetValue(12, 0), 0.0f);
    Axis(0, 2, RawForFraction(0.3));
    Frame();
    EXPECT_EQ(Controller()->GetValue(12, 0), 1.0f);
}

TEST_F(JoystickInputTest, StickAndHatStepThroughMenus)
{
    Attach(1);
    struct Step
    {
        double x, y;
        uint32_t hat;
        std::vector<int> actions; // of 21-24 that answer this frame
    };
    // A direction answers only on the frame it is entered, whether by stick or hat. Y at -0.6
    // gives 21, and going on to -0.9 gives nothing. The hat counts in hundredths of a degree
    // clockwise from up: 27000 is left (23), and 31500 is up and left, of which only up (21) is
    // new. The last step takes left from the stick and right from the hat at once.
    const Step steps[] = {
        {0, 0, platform::kHatCentred, {}},
        {0, -0.6, platform::kHatCentred, {21}},
        {0, -0.9, platform::kHatCentred, {}},
        {0.7, 0.7, platform::kHatCentred, {22, 24}},
        {0, 0, platform::kHatCentred, {}},
        {0, 0, 27000, {23}},
        {0, 0, 27000, {}},
        {0, 0, 31500, {21}},
        {0, 0, 0, {}},
        {0, 0, 13500, {22, 24}},
        {0, 0, platform::kHatCentred, {}},
        {-0.6, 0, 9000, {23, 24}},
    };
    int number = 0;
    for (const Step& step : steps)
    {
        Axis(0, 0, RawForFraction(step.x));
        Axis(0, 1, RawForFraction(step.y));
        Hat(0, step.hat);
        Frame();
        for (int action = 21; action <= 24; ++action)
        {
            const bool expected = std::find(step.actions.begin(), step.actions.end(), action) != step.actions.end();
            EXPECT_EQ(Controller()->GetValue(action, 0), expected ? 1.0f : 0.0f) << "step " << number << " action " << action;
        }
        ++number;
    }
}

// Sweeps the stick at full deflection from `from` to `to` degrees in ten steps
// (eleven frames), returning the frame-by-frame values of an action.
std::vector<float> Sweep(JoystickInputTest& test, int id, double from, double to, int action, InputController* controller)
{
    std::vector<float> values;
    for (int step = 0; step <= 10; ++step)
    {
        const double angle = (from + (to - from) * step / 10.0) * 3.14159265358979 / 180.0;
        platform::SetVirtualJoystickAxis(id, 0, RawForFraction(std::cos(angle)));
        // Negative Y is the top of the stick, so the sine is negated and growing angles run
        // anticlockwise.
        platform::SetVirtualJoystickAxis(id, 1, RawForFraction(-std::sin(angle)));
        InputTest::Frame();
        values.push_back(controller->GetValue(action, 0));
    }
    (void)test;
    return values;
}

TEST_F(JoystickInputTest, TurningTheStickIsAGesture)
{
    Attach(1);
    // With 15 degrees a step, the gesture is still unanswered at 135 degrees and answers on the
    // last frame, at 150.
    const std::vector<float> once = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const std::vector<float> never(11, 0.0f);
    // Over the top, anticlockwise: action 10.
    EXPECT_EQ(Sweep(*this, m_ids[0], 0, 150, 10, Controller()), once);
    // The history starts over after a gesture.
    EXPECT_EQ(Controller()->GetValue(10, 0), 1.0f);
    Frame();
    EXPECT_EQ(Controller()->GetValue(10, 0), 0.0f);
    // Under the bottom, clockwise: action 9.
    Axis(0, 0, 0);
    // The stick rests in the centre for a frame between sweeps, so each one begins from neutral.
    Axis(0, 1, 0);
    Frame();
    EXPECT_EQ(Sweep(*this, m_ids[0], 0, -150, 9, Controller()), once);
    Axis(0, 0, 0);
    Axis(0, 1, 0);
    Frame();
    // Not far enough, or the wrong way round: nothing.
    EXPECT_EQ(Sweep(*this, m_ids[0], 0, 90, 10, Controller()), never);
    Axis(0, 0, 0);
    Axis(0, 1, 0);
    Frame();
    // The same 150 degrees over the top, but clockwise, which action 10 does not accept.
    EXPECT_EQ(Sweep(*this, m_ids[0], 170, 20, 10, Controller()), never);
}

TEST_F(JoystickInputTest, LostControllerReadsNeutralWithoutStallingTheFrame)
{
    Attach(1);
    Button(0, 7, true);
    Axis(0, 0, RawForFraction(1.0));
    Hat(0, 0);
    Frame();
    EXPECT_EQ(Controller()->GetValue(1, 0), 1.0f);

    ASSERT_TRUE(platform::DetachVirtualJoystick(m_ids[0]));
    // The id is gone, so TearDown must not detach it again, and the controller attached below
    // takes index 0.
    m_ids.clear();
    // Several frames, because the neutral reading has to last and not just follow the loss.
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame();
        EXPECT_EQ(Joystick(0)->GetButtons(), 0u);
        EXPECT_EQ(Joystick(0)->GetAxis(0), 0.0f);
        EXPECT_EQ(Joystick(0)->GetHat(), platform::kHatCentred);
        EXPECT_EQ(Controller()->GetValue(1, 0), 0.0f);
        EXPECT_EQ(Controller()->GetValue(0, 0), 0.0f);
        // A lost device is no menu step.
        EXPECT_EQ(Controller()->GetValue(21, 0), 0.0f);
    }

    // Plugged in again: picked up on the next frame.
    const int id = platform::AttachVirtualJoystick(4, 40, 1);
    ASSERT_GE(id, 0);
    m_ids.push_back(id);
    // Index 0 now means the new device; its press has to reach player 0 without another Init or
    // mapper registration.
    Button(0, 7, true);
    Frame();
    EXPECT_EQ(Controller()->GetValue(1, 0), 1.0f);
}
}
