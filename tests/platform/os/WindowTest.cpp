/*
 * Creates real windows with an OpenGL context and checks their size, position, pixels and choice
 * of video driver. The client area is the window minus a strip reserved at its top, and sizes and
 * coordinates are measured from below that strip. Each test makes its own window and makes the
 * context current before it issues OpenGL calls.
 */
#include "platform/os/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
platform::WindowDesc WindowOfSize(int width, int height)
{
    platform::WindowDesc desc;
    desc.title = "WindowTest";
    desc.width = width;
    desc.height = height;
    return desc;
}

}

TEST(Window, WindowedClientAreaHasTheAskedSize)
{
    auto window = platform::Window::Create(WindowOfSize(320, 240));
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    window->GetClientSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_NE(window->NativeHandle(), nullptr);
    EXPECT_NE(window->GLContext(), nullptr);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_FALSE(window->IsMinimised());
}

TEST(Window, HasAnOpenGl33CoreContext)
{
    auto window = platform::Window::Create(WindowOfSize(64, 64));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->MakeCurrent());
    // epoxy gives the version as ten times the major number plus the minor, so 33 is 3.3.
    EXPECT_GE(epoxy_gl_version(), 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
}

TEST(Window, ClearBlackPaintsEveryPixelBlack)
{
    auto window = platform::Window::Create(WindowOfSize(64, 48));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->MakeCurrent());
    // Something else first, so black cannot be the buffer's leftover.
    glClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Four bytes per pixel.
    std::vector<unsigned char> pixels(64 * 48 * 4, 0);
    ASSERT_TRUE(window->ReadPixels(0, 0, 64, 48, pixels.data()));
    // 0.5 falls at 127.5, which may be stored as 127 or 128, hence the slack.
    EXPECT_NEAR(pixels[0], 255, 2);
    EXPECT_NEAR(pixels[1], 128, 2);

    window->ClearBlack();
    ASSERT_TRUE(window->ReadPixels(0, 0, 64, 48, pixels.data()));
    // Steps one pixel at a time over red, green and blue; alpha is left unchecked.
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_LE(pixels[i], 1) << "pixel " << i / 4;
        ASSERT_LE(pixels[i + 1], 1) << "pixel " << i / 4;
        ASSERT_LE(pixels[i + 2], 1) << "pixel " << i / 4;
    }
}

TEST(Window, ClientToScreenAddsTheWindowPosition)
{
    auto window = platform::Window::Create(WindowOfSize(100, 80));
    ASSERT_NE(window, nullptr);
    int left = 0;
    int top = 0;
    // The window system chooses the position, so it is read and not assumed.
    window->GetPosition(left, top);
    int x = 10;
    int y = 20;
    window->ClientToScreen(x, y);
    EXPECT_EQ(x, left + 10);
    EXPECT_EQ(y, top + 20);
}

TEST(Window, ABarAtTheTopTakesItsRowsFromTheClientArea)
{
    auto window = platform::Window::Create(WindowOfSize(100, 80));
    ASSERT_NE(window, nullptr);
    int left = 0;
    int top = 0;
    window->GetPosition(left, top);
    // The window stays 80 high, which leaves 80 - 20 = 60 rows for the client area.
    window->SetClientTop(20);
    EXPECT_EQ(window->ClientTop(), 20);

    int width = 0;
    int height = 0;
    window->GetClientSize(width, height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 60);
    int pixelTop = 0;
    window->GetClientPixels(pixelTop, width, height);
    EXPECT_EQ(pixelTop, 20);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 60);
    // Client coordinates start below the bar.
    int x = 10;
    int y = 0;
    window->ClientToScreen(x, y);
    EXPECT_EQ(x, left + 10);
    EXPECT_EQ(y, top + 20);

    // Asking for a client size keeps the bar above it.
    window->SetClientSize(120, 60);
    // SDL reports the whole window, bar included: 60 + 20 = 80.
    SDL_GetWindowSize(static_cast<SDL_Window*>(window->NativeHandle()), &width, &height);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 80);

    // Without the bar the client area is the whole window again.
    window->SetClientTop(-5);
    EXPECT_EQ(window->ClientTop(), 0);
    window->GetClientSize(width, height);
    EXPECT_EQ(height, 80);
    window->GetClientPixels(pixelTop, width, height);
    EXPECT_EQ(pixelTop, 0);
    EXPECT_EQ(height, 80);
}

TEST(Window, WithoutADisplayTheWindowIsDrawnOffScreen)
{
    // SDL picks its driver when video starts; after that, changing the variables would have no
    // effect.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "video already started in this process";
    const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : names)
    {
        // The value is copied before unsetenv, which may invalidate the pointer. Variables that
        // were not set are not saved and so stay unset.
        if (const char* value = std::getenv(name))
            saved.emplace_back(name, value);
        unsetenv(name);
    }
    auto window = platform::Window::Create(WindowOfSize(40, 30));
    ASSERT_NE(window, nullptr);
    // With no driver named and no display to connect to, Create has to settle on the offscreen
    // driver itself.
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    for (const auto& [name, value] : saved)
        setenv(name.c_str(), value.c_str(), 1);
}
