/*
 * Exercises the joystick layer with virtual controllers in place of hardware. A test attaches one,
 * opens it by id, sets raw axis, button or hat values under that same id, calls Poll, and compares
 * the record that GetState fills in. The fixture starts the layer before each test and stops it
 * afterwards, so ids and open controllers are not carried from one test to the next. The later
 * tests unplug a controller while it is open and check what Poll, GetState and Acquire then
 * report.
 */
#include "platform/os/Joystick.h"

#include <gtest/gtest.h>

namespace
{
class JoystickTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(platform::StartJoysticks()); }
    void TearDown() override
    {
        // The ids belong to the running layer, so they are detached before it stops.
        for (int id : m_virtual)
            platform::DetachVirtualJoystick(id);
        platform::StopJoysticks();
    }

    // Returns the new id, or the negative failure value unchanged. A failed attach is not
    // recorded, which keeps TearDown from detaching an id that never existed.
    int Attach(int axes, int buttons, int hats)
    {
        const int id = platform::AttachVirtualJoystick(axes, buttons, hats);
        if (id >= 0)
            m_virtual.push_back(id);
        return id;
    }

    // Holds only ids that TearDown still has to detach; a test that unplugs a controller itself
    // attaches it directly and stays out of this list.
    std::vector<int> m_virtual;
};

TEST_F(JoystickTest, EnumerationKeepsConnectionOrder)
{
    const int first = Attach(4, 8, 1);
    const int second = Attach(2, 4, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    const std::vector<int> ids = platform::EnumerateJoysticks();
    // Real controllers on the machine may come first; ours follow in order.
    ASSERT_GE(ids.size(), 2u);
    // Counting from the end allows for real controllers: with one present the list has three
    // entries and ours are at 1 and 2.
    EXPECT_EQ(ids[ids.size() - 2], first);
    EXPECT_EQ(ids[ids.size() - 1], second);
    EXPECT_EQ(platform::EnumerateJoysticks(), ids);

    // Opening the second one, whose counts differ from the first in every field, shows that the id
    // picks the right device.
    auto joystick = platform::Joystick::Open(second);
    ASSERT_NE(joystick, nullptr);
    platform::JoystickCapabilities capabilities;
    ASSERT_TRUE(joystick->GetCapabilities(capabilities));
    EXPECT_EQ(capabilities.axes, 2);
    EXPECT_EQ(capabilities.buttons, 4);
    EXPECT_EQ(capabilities.hats, 0);
}

TEST_F(JoystickTest, OpeningAnUnknownIdFails)
{
    EXPECT_EQ(platform::Joystick::Open(123456), nullptr);
}

TEST_F(JoystickTest, AxesAreScaledToTheRangeAndMapped)
{
    const int id = Attach(4, 2, 1);
    auto joystick = platform::Joystick::Open(id);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(joystick->SetAxisRange(-127, 127));

    // A raw device value and the reading expected once the range is -127 to 127.
    struct AxisCase
    {
        int raw;
        int scaled;
    };
    // The uneven values pin down rounding: 16512 * 127 / 32767 is about 63.998 and must read 64,
    // where cutting off would give 63. The negative side has one extra step, so -32768 and -32767
    // both end at -127.
    const AxisCase cases[] = {{0, 0}, {32767, 127}, {-32768, -127}, {-32767, -127}, {16512, 64}, {16254, 63}, {-16512, -64}};
    for (const AxisCase& c : cases)
    {
        // Each SDL axis lands in its own field of the state record.
        ASSERT_TRUE(platform::SetVirtualJoystickAxis(id, 0, c.raw));
        // For raw -32768 this passes 32768, one more than a signed 16-bit axis holds; y is still
        // expected within one of 127.
        ASSERT_TRUE(platform::SetVirtualJoystickAxis(id, 1, -c.raw));
        ASSERT_TRUE(platform::SetVirtualJoystickAxis(id, 2, c.raw / 2));
        ASSERT_TRUE(platform::SetVirtualJoystickAxis(id, 3, c.raw));
        ASSERT_TRUE(joystick->Poll());
        platform::JoystickState state;
        ASSERT_TRUE(joystick->GetState(state));
        EXPECT_EQ(state.x, c.scaled) << c.raw;
        EXPECT_EQ(state.slider, c.scaled) << c.raw;
        // Axes 1 and 2 get one unit of slack, since halving before scaling and halving after it
        // can drop different fractions.
        EXPECT_NEAR(state.y, -c.scaled, 1) << c.raw;
        EXPECT_NEAR(state.rotationZ, c.scaled / 2, 1) << c.raw;
    }
}

TEST_F(JoystickTest, ButtonsAndHatsAreReported)
{
    const int id = Attach(2, 40, 2);
    auto joystick = platform::Joystick::Open(id);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(platform::SetVirtualJoystickButton(id, 0, true));
    // An index above 31 shows that the buttons do not end at the width of a 32-bit mask.
    ASSERT_TRUE(platform::SetVirtualJoystickButton(id, 35, true));
    ASSERT_TRUE(platform::SetVirtualJoystickHat(id, 1, 27000));
    ASSERT_TRUE(joystick->Poll());
    platform::JoystickState state;
    ASSERT_TRUE(joystick->GetState(state));
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.buttons[35], 0x80);
    EXPECT_EQ(state.hats[0], platform::kHatCentred);
    EXPECT_EQ(state.hats[1], 27000u);
    // Only hats 0 and 1 exist on this device; a slot without a hat must read centred, because 0 is
    // itself a direction.
    EXPECT_EQ(state.hats[2], platform::kHatCentred);

    for (uint32_t position : {0u, 4500u, 9000u, 13500u, 18000u, 22500u, 27000u, 31500u, platform::kHatCentred})
    {
        ASSERT_TRUE(platform::SetVirtualJoystickHat(id, 0, position));
        ASSERT_TRUE(joystick->Poll());
        ASSERT_TRUE(joystick->GetState(state));
        EXPECT_EQ(state.hats[0], position);
    }
}

TEST_F(JoystickTest, LostDeviceReadsNeutralAndComesBack)
{
    // Attached without the helper because the test detaches this id itself.
    const int id = platform::AttachVirtualJoystick(2, 4, 1);
    ASSERT_GE(id, 0);
    auto joystick = platform::Joystick::Open(id);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(platform::SetVirtualJoystickButton(id, 1, true));
    ASSERT_TRUE(platform::SetVirtualJoystickHat(id, 0, 0));
    ASSERT_TRUE(joystick->Poll());

    ASSERT_TRUE(platform::DetachVirtualJoystick(id));
    EXPECT_FALSE(joystick->Poll());
    EXPECT_FALSE(joystick->Acquire());
    platform::JoystickState state;
    EXPECT_FALSE(joystick->GetState(state));
    // Button 1 was held and hat 0 was at position 0 in the last good poll, so these values show
    // that a lost device does not leave its old input stuck.
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.hats[0], platform::kHatCentred);

    // The same kind of controller plugged in again is taken back.
    const int again = Attach(2, 4, 1);
    ASSERT_GE(again, 0);
    ASSERT_TRUE(platform::SetVirtualJoystickButton(again, 2, true));
    // Plugging in a match is not enough: Poll keeps failing until Acquire has taken the new
    // device.
    EXPECT_FALSE(joystick->Poll());
    EXPECT_TRUE(joystick->Acquire());
    ASSERT_TRUE(joystick->Poll());
    ASSERT_TRUE(joystick->GetState(state));
    EXPECT_EQ(state.buttons[2], 0x80);
    // The press on the lost device must not reappear on its replacement.
    EXPECT_EQ(state.buttons[1], 0);
}

TEST_F(JoystickTest, AcquireLeavesControllersOthersHold)
{
    const int lostId = platform::AttachVirtualJoystick(2, 4, 0);
    auto lost = platform::Joystick::Open(lostId);
    ASSERT_NE(lost, nullptr);
    ASSERT_TRUE(platform::DetachVirtualJoystick(lostId));

    const int twin = Attach(2, 4, 0);
    auto other = platform::Joystick::Open(twin);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(lost->Poll());
    // The twin has the same axis, button and hat counts and would do as a replacement, but other
    // already has it open.
    EXPECT_FALSE(lost->Acquire());
    EXPECT_TRUE(other->Poll());
}
}
