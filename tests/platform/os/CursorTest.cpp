#include "platform/os/Cursor.h"
#include "platform/os/Keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
void CheckCursorWithoutVideo()
{
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    int x = 5;
    int y = 7;
    EXPECT_FALSE(platform::GetCursorScreenPosition(x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(platform::SetCursorScreenPosition(10, 10));
    platform::ShowSystemCursor(false);
    EXPECT_FALSE(platform::IsSystemCursorShown());
    platform::ShowSystemCursor(true);
    EXPECT_TRUE(platform::IsSystemCursorShown());
}

TEST(CursorTest, WorksWithoutAVideoSystem)
{
    // In a program of its own, one that never opened a window: a window test
    // that ran earlier here leaves the video system and the OpenGL driver up
    // for the rest of the run, as the game does. Neither can be taken down
    // again cleanly: quitting video with the driver loaded drops the video
    // layer's OpenGL records, and unloading the driver drops what the driver
    // keeps for the life of the process; the leak check reports either.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CheckCursorWithoutVideo();
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(CursorTest, MouseFlagsFollowWindowsKeyStateBits)
{
    using namespace platform;
    EXPECT_EQ(MouseKeyFlagsFromSdl(0, 0), 0);
    EXPECT_EQ(MouseKeyFlagsFromSdl(SDL_BUTTON_LMASK, 0), 1);
    EXPECT_EQ(MouseKeyFlagsFromSdl(SDL_BUTTON_RMASK, 0), 2);
    EXPECT_EQ(MouseKeyFlagsFromSdl(SDL_BUTTON_MMASK, 0), 16);
    EXPECT_EQ(MouseKeyFlagsFromSdl(SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, kModRightShift | kModLeftControl), 1 | 4 | 8 | 16);
    EXPECT_EQ(MouseKeyFlagOfSdlButton(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(MouseKeyFlagOfSdlButton(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(MouseKeyFlagOfSdlButton(SDL_BUTTON_MIDDLE), 16);
    EXPECT_EQ(MouseKeyFlagOfSdlButton(SDL_BUTTON_X1), 0);
}
}
