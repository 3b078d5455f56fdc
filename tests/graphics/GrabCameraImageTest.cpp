/*
 * Checks that an image grabbed from a camera holds the colour the camera was cleared to. The test
 * opens a small window, starts graphics on it, clears the primary camera to two colours in turn
 * and compares every pixel, then tries inputs that can give no image. The window is set before
 * graphics start, and the camera is made after that.
 */
#include "core/Color.h"
#include "graphics/RenderWareUtil.h"
#include "graphics/RwGraphics.h"
#include "platform/os/Window.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwImage.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

TEST(GrabCameraImage, TheImageHoldsWhatTheCameraWasClearedTo)
{
    LogCapture log;
    platform::WindowDesc desc;
    desc.width = 40;
    desc.height = 30;
    std::unique_ptr<platform::Window> window = platform::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    RwGraphics graphics;
    graphics.screenWidth = 40;
    graphics.screenHeight = 30;
    graphics.SetWindow(window.get(), -1);
    ASSERT_TRUE(graphics.Initialise());
    graphics.CreateCamera();
    PrimaryCamera* primary = graphics.GetPrimaryCamera();
    ASSERT_NE(primary, nullptr);

    struct Case
    {
        Color colour;
        RwRGBA expected;
    };
    // 0.5 x 255 = 127.5 is expected as 128; the tolerance of 2 lets 127 pass as well, but alpha
    // must be exactly 255.
    for (const Case& c : {Case{Color(1.0f, 0.5f, 0.0f, 1.0f), RwRGBA{255, 128, 0, 255}},
                          Case{Color(0.0f, 0.25f, 1.0f, 1.0f), RwRGBA{0, 64, 255, 255}}})
    {
        ASSERT_TRUE(primary->Clear(c.colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
        RwImage* image = RenderWareUtil::GrabCameraImage(primary->GetRwCamera());
        ASSERT_NE(image, nullptr) << log.Text();
        EXPECT_EQ(RwImageGetWidth(image), 40);
        EXPECT_EQ(RwImageGetHeight(image), 30);
        EXPECT_EQ(RwImageGetDepth(image), 32);
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                // Rows are reached through the stride, which may be more than 40 x 4 = 160 bytes.
                const RwUInt8* p = RwImageGetPixels(image) + y * RwImageGetStride(image) + x * 4;
                if (std::abs(p[0] - c.expected.red) > 2 || std::abs(p[1] - c.expected.green) > 2 ||
                    std::abs(p[2] - c.expected.blue) > 2 || p[3] != 255)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << int(c.expected.red) << "," << int(c.expected.green) << "," << int(c.expected.blue);
        // The caller owns each grabbed image.
        RwImageDestroy(image);
    }

    // A camera without a frame buffer, and no camera at all, give no image.
    RwCamera* bare = RwCameraCreate();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(RenderWareUtil::GrabCameraImage(bare), nullptr);
    RwCameraDestroy(bare);
    EXPECT_EQ(RenderWareUtil::GrabCameraImage(nullptr), nullptr);

    graphics.DestroyCamera();
    graphics.Exit();
    // This also covers the two grabs that returned null: they must log no error.
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}
