#include "platform/os/Cursor.h"
#include "platform/os/Keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{
TEST(CursorTest, WorksWithoutAVideoSystem)
{
    // A window test that ran earlier leaves the video system, and the OpenGL
    // library the window layer loads with it, up for the rest of the run;
    // stop both, as for a program that never opened a window. Under
    // ThreadSanitizer the library stays: the sanitizer stops the program when
    // a library its suppressions name (the GL driver) is unloaded, and it has
    // no leak check that the kept library would trouble.
#if !defined(__SANITIZE_THREAD__)
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_GL_UnloadLibrary();
#endif
    for (int started = 0; started < 16 && SDL_WasInit(SDL_INIT_VIDEO) != 0; ++started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
