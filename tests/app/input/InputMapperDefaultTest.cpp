/*
 * Checks the actions the default mapper answers from the mouse and from raw key codes, and its
 * "mouse" mapping, which captures the mouse. The fixture keeps one mapper registered during each
 * test; the tests feed a device, call Frame and then ask for values. Actions it doesn't serve must
 * say so, which leaves them to other mappers.
 */
#include "InputTestSupport.h"

#include "app/input/InputMapperDefault.h"
#include "platform/os/Cursor.h"
#include "platform/os/VirtualKeys.h"

namespace
{
namespace vk = platform::vk;

class InputMapperDefaultTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        Controller()->RegisterInputMapper(&m_mapper);
    }
    void TearDown() override
    {
        // Reverses SetUp, so the controller lets go of m_mapper before the base class cleans up.
        Controller()->UnregisterInputMapper(&m_mapper);
        InputTest::TearDown();
    }

    InputMapperDefault m_mapper;
};

TEST_F(InputMapperDefaultTest, MouseActions)
{
    Mouse()->SetFromWindow(100, 40, 0);
    Frame();
    Mouse()->SetFromWindow(120, 45, 2 | 8);
    Frame();
    struct Case
    {
        int action;
        float expected;
    };
    // Moving from 100, 40 to 120, 45 gives 20 and 5 for actions 54 and 55. Buttons 2 and 8 are
    // both new, so the held mask in 59 and the pressed mask in 63 are both 10.
    const Case frameOne[] = {{52, 120}, {53, 45}, {54, 20}, {55, 5}, {56, 0}, {57, 0}, {58, 2},
                             {59, 10}, {60, 0}, {61, 0}, {62, 2}, {63, 10}};
    for (const Case& c : frameOne)
        EXPECT_EQ(Controller()->GetValue(c.action, 0), c.expected) << c.action;

    Mouse()->SetFromWindow(-1, -1, 2 | 1 | 16);
    Frame();
    // The held mask is now 19, but button 2 was already down, so 62 is 0 and 63 is 17.
    const Case frameTwo[] = {{54, 0}, {55, 0}, {56, 1}, {57, 16}, {58, 2},
                             {59, 19}, {60, 1}, {61, 16}, {62, 0}, {63, 17}};
    for (const Case& c : frameTwo)
        EXPECT_EQ(Controller()->GetValue(c.action, 1), c.expected) << c.action;
}

TEST_F(InputMapperDefaultTest, KeyActionsTakeTheCodeAsPlayer)
{
    Keyboard()->OnKeyDown(vk::kSpace);
    Frame();
    // 0x20 is the key code of Space. Action 64 reports the press for one frame, 65 as long as the
    // key is held.
    EXPECT_EQ(Controller()->GetValue(64, 0x20), 1.0f);
    EXPECT_EQ(Controller()->GetValue(65, 0x20), 1.0f);
    EXPECT_EQ(Controller()->GetValue(64, vk::Letter('R')), 0.0f);
    Frame();
    EXPECT_EQ(Controller()->GetValue(64, 0x20), 0.0f);
    EXPECT_EQ(Controller()->GetValue(65, 0x20), 1.0f);
    // Player values that name no key (the handheld layer's -1 and -1001) read 0.
    for (int player : {-1, -1001, 256, 100000})
    {
        EXPECT_EQ(m_mapper.GetValue(64, player), 0.0f) << player;
        EXPECT_EQ(m_mapper.GetValue(65, player), 0.0f) << player;
    }
}

TEST_F(InputMapperDefaultTest, OtherActionsAreNotServed)
{
    // 51 and 66 lie right next to the served actions.
    for (int action : {-1, 0, 10, 51, 66, 74, 1000})
        EXPECT_EQ(m_mapper.GetValue(action, 0), kActionNotServed) << action;
}

TEST_F(InputMapperDefaultTest, MouseMappingCapturesTheMouse)
{
    EXPECT_TRUE(Controller()->StartMapping("mouse"));
    EXPECT_TRUE(Mouse()->IsCaptured());
    EXPECT_FALSE(platform::IsSystemCursorShown());
    EXPECT_TRUE(Controller()->StopMapping("mouse"));
    EXPECT_FALSE(Mouse()->IsCaptured());
    EXPECT_TRUE(platform::IsSystemCursorShown());
    // The name is case-sensitive, and a refused name leaves the mouse free.
    EXPECT_FALSE(m_mapper.StartMapping("Mouse"));
    EXPECT_FALSE(Mouse()->IsCaptured());
}

TEST_F(InputMapperDefaultTest, AnyActiveSeesTheMouse)
{
    Frame();
    EXPECT_FALSE(m_mapper.AnyActive());
    Mouse()->SetFromWindow(5, 0, 0);
    Frame();
    EXPECT_TRUE(m_mapper.AnyActive());
}
}
