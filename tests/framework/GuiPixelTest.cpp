/*
 * Draws through GraphicsManager, a sprite and a tile map into a 256 x 192 window and checks the
 * colours that end up in its pixels. SetUp leaves the camera cleared to black and inside an
 * update, so a test can draw at once. The first call of At closes that update to read the frame,
 * so all drawing to be checked comes before it, or BeginUpdate has to be called again. Points are
 * given in virtual units, and a block of 4 x 4 units falls on one pixel. Points are therefore
 * chosen at least one pixel away from an edge.
 */
#include "GuiTestSupport.h"

#include "core/Color.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/ScrollElement.h"
#include "framework/gui/Sprite.h"
#include "platform/os/Window.h"
#include "platform/rw/RwRaster.h"

#include <cstdlib>

namespace
{
// The renderer on an offscreen window of 256 x 192 pixels: the 1024 x 768
// virtual screen drawn at a quarter of its size each way.
class GuiPixelTest : public testing::Test
{
protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 192;

    void SetUp() override
    {
        // Drops any instance left by an earlier test, so the size and window below go to a fresh
        // one before Initialise and CreateCamera use them.
        RwGraphics::DestroyInstance();
        platform::WindowDesc desc;
        desc.title = "GuiPixelTest";
        desc.width = kWidth;
        desc.height = kHeight;
        m_window = platform::Window::Create(desc);
        ASSERT_NE(m_window, nullptr);
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->screenWidth = kWidth;
        graphics->screenHeight = kHeight;
        graphics->SetWindow(m_window.get(), -1);
        ASSERT_TRUE(graphics->Initialise());
        graphics->CreateCamera();
        m_camera = graphics->GetPrimaryCamera();
        ASSERT_NE(m_camera, nullptr);
        ASSERT_NE(m_camera->GetRwCamera(), nullptr);
        graphics->SetCamera(m_camera, false);
        // Recreates the texture manager. It is made once graphics is running and released in
        // TearDown before graphics exits.
        m_pictures = std::make_unique<GuiPictures>();
        // Black is what the tests expect wherever nothing was drawn, and the cleared depth buffer
        // lets the first draw at a point through.
        ASSERT_TRUE(m_camera->Clear(Color(0.0f, 0.0f, 0.0f, 1.0f), rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
        ASSERT_TRUE(m_camera->BeginUpdate());
    }

    // Undoes SetUp in reverse: textures go while graphics still runs, and the window goes last
    // because RwGraphics holds only a plain pointer to it.
    void TearDown() override
    {
        // The camera is null if an assertion stopped SetUp early, since TearDown still runs then.
        if (m_camera != nullptr && m_camera->IsInUpdate())
            m_camera->EndUpdate();
        m_pictures.reset();
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->SetCamera(nullptr, false);
        graphics->DestroyCamera();
        graphics->Exit();
        RwGraphics::DestroyInstance();
        m_window.reset();
        // An error logged at any point fails the test even if its pixels were right.
        EXPECT_EQ(m_log.Errors(), 0) << m_log.Text();
    }

    // The pixel under a virtual-screen point, after the frame's drawing.
    RwRGBA At(int virtualX, int virtualY)
    {
        // Only the first call after drawing ends the update; later calls read the same finished
        // frame.
        if (m_camera->IsInUpdate())
            m_camera->EndUpdate();
        RwRaster* raster = m_camera->GetFrameRaster();
        const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        if (pixels == nullptr)
            return RwRGBA{};
        // Integer division rounds down to the pixel holding the point: 644 * 256 / 1024 = 161.
        const int x = virtualX * kWidth / GraphicsManager::kScreenWidth;
        const int y = virtualY * kHeight / GraphicsManager::kScreenHeight;
        // The stride is in bytes and may exceed the visible row, so the row offset uses it and not
        // the width. The colour is decoded into a copy before the raster is unlocked.
        const RwRGBA pixel = RwRasterDecodePixel(RwRasterGetFormat(raster),
                                                 pixels + y * RwRasterGetStride(raster) +
                                                     x * RwRasterFormatBytesPerPixel(RwRasterGetFormat(raster)));
        RwRasterUnlock(raster);
        return pixel;
    }

    // Compares red, green and blue separately and leaves alpha out. The tolerance absorbs rounding
    // in blending and in the raster's format.
    static testing::AssertionResult Near(const RwRGBA& got, int r, int g, int b, int tolerance = 3)
    {
        if (std::abs(got.red - r) <= tolerance && std::abs(got.green - g) <= tolerance &&
            std::abs(got.blue - b) <= tolerance)
            return testing::AssertionSuccess();
        // The int casts make the channels print as numbers; as bytes they would be written as
        // characters.
        return testing::AssertionFailure() << "got (" << int(got.red) << ", " << int(got.green) << ", "
                                           << int(got.blue) << ") expected (" << r << ", " << g << ", " << b << ")";
    }

    LogCapture m_log;
    std::unique_ptr<platform::Window> m_window;
    // Borrowed from RwGraphics, which destroys it in DestroyCamera.
    PrimaryCamera* m_camera = nullptr;
    std::unique_ptr<GuiPictures> m_pictures;
};

RwRGBA LeftGreenRightBlue(int x, int width)
{
    return x < width / 2 ? RwRGBA{0, 255, 0, 255} : RwRGBA{0, 0, 255, 255};
}
}

TEST_F(GuiPixelTest, RectanglesCoverTheirVirtualAreaAndBlendByAlpha)
{
    GraphicsManager* manager = GraphicsManager::Instance();
    // Covers x 128 to 640 and y 96 to 480, that is pixels 32 to 159 and 24 to 119. The points
    // (132, 100) and (644, 484) fall on pixels (33, 25) and (161, 121), just inside one corner and
    // just outside the opposite one.
    manager->DrawRect(NDSIntRect(128, 96, 512, 384), 100, Color(1.0f, 0.0f, 0.0f, 1.0f));
    manager->DrawRect(NDSIntRect(700, 100, 200, 200), 100, Color(0.0f, 0.0f, 1.0f, 0.5f));
    EXPECT_TRUE(Near(At(384, 288), 255, 0, 0));
    EXPECT_TRUE(Near(At(132, 100), 255, 0, 0));
    EXPECT_TRUE(Near(At(120, 100), 0, 0, 0));
    EXPECT_TRUE(Near(At(644, 484), 0, 0, 0));
    // Half-transparent blue over black gives about 127.
    EXPECT_TRUE(Near(At(800, 200), 0, 0, 127, 4));
}

TEST_F(GuiPixelTest, TexturedQuadsShowTheirSourceAndShareTheDepthBuffer)
{
    GraphicsManager* manager = GraphicsManager::Instance();
    Texture* halves = m_pictures->Load(
        m_pictures->Write("halves.bmp", 64, 32, [](int x, int) { return LeftGreenRightBlue(x, 64); }));
    ASSERT_NE(halves, nullptr);
    // The picture is stretched four times, so its colours meet at 512 + 128 = 640, between the two
    // points checked.
    manager->DrawTextureRect(halves, NDSIntRect(512, 0, 256, 128), 10, NDSIntRect(0, 0, 64, 32),
                             Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Only the blue half of the source, stretched.
    manager->DrawTextureRect(halves, NDSIntRect(0, 400, 200, 100), 10, NDSIntRect(32, 0, 32, 32),
                             Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Nearer depth wins whatever the drawing order: the far red quad drawn
    // after the near green one stays hidden where they overlap.
    Texture* red = m_pictures->Load(m_pictures->WriteSolid("red.bmp", 8, 8, RwRGBA{255, 0, 0, 255}));
    manager->DrawTextureRect(red, NDSIntRect(0, 0, 300, 300), 8000, NDSIntRect(0, 0, 8, 8),
                             Color(1.0f, 1.0f, 1.0f, 1.0f));
    // The 16 x 16 source lies wholly in the green half, so this quad is plain green.
    manager->DrawTextureRect(halves, NDSIntRect(200, 200, 100, 100), 100, NDSIntRect(0, 0, 16, 16),
                             Color(1.0f, 1.0f, 1.0f, 1.0f));
    manager->DrawTextureRect(red, NDSIntRect(250, 250, 200, 200), 8000, NDSIntRect(0, 0, 8, 8),
                             Color(1.0f, 1.0f, 1.0f, 1.0f));

    EXPECT_TRUE(Near(At(560, 64), 0, 255, 0));
    EXPECT_TRUE(Near(At(720, 64), 0, 0, 255));
    EXPECT_TRUE(Near(At(500, 64), 0, 0, 0));
    EXPECT_TRUE(Near(At(100, 450), 0, 0, 255));
    EXPECT_TRUE(Near(At(100, 100), 255, 0, 0));
    // All three overlapping quads cover this point, and the green one at depth 100 hides both red
    // ones at 8000.
    EXPECT_TRUE(Near(At(280, 280), 0, 255, 0));
    EXPECT_TRUE(Near(At(400, 400), 255, 0, 0));
}

TEST_F(GuiPixelTest, LineBandsAndTurnedSpritesLandWhereTheySay)
{
    const int from[2] = {0, 400};
    const int to[2] = {1024, 400};
    // Drawn left to right at depth 50 with width 40, the band lies above the line, from y 360 to
    // 400. The checks take one point inside it and one on either side.
    GraphicsManager::DrawLine(from, to, 50, 40, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(Near(At(500, 380), 255, 255, 255));
    EXPECT_TRUE(Near(At(500, 408), 0, 0, 0));
    EXPECT_TRUE(Near(At(500, 352), 0, 0, 0));

    // A 64 x 32 sprite turned a quarter about its centre stands upright.
    ASSERT_TRUE(m_camera->BeginUpdate());
    Texture* halves = m_pictures->Load(
        m_pictures->Write("halves.bmp", 64, 32, [](int x, int) { return LeftGreenRightBlue(x, 64); }));
    TextureSprite sprite(halves, 1, 64, 32);
    // The anchor is the centre of the 64 x 32 picture, so x and y place the centre and the turn is
    // made about it.
    sprite.SetAnchor(32, 16, -1);
    sprite.x = 800;
    sprite.y = 200;
    sprite.scaleX = sprite.scaleY = 2.0f;
    sprite.angle = 90.0f;
    sprite.Render();
    // The left (green) half now lies above the centre, the blue one below.
    EXPECT_TRUE(Near(At(800, 150), 0, 255, 0));
    EXPECT_TRUE(Near(At(800, 250), 0, 0, 255));
    // Scaled by 2 and turned, the sprite spans x 768 to 832 and y 136 to 264. Unturned it would
    // reach from 736 to 864 and cover this point.
    EXPECT_TRUE(Near(At(760, 200), 0, 0, 0));
}

TEST_F(GuiPixelTest, TileMapIsDrawnIntoItsTargetAndScaledOntoTheWindow)
{
    m_pictures->Write("tiles/page.bmp", 128, 64, [](int x, int) {
        return x < 64 ? RwRGBA{255, 0, 0, 255} : RwRGBA{0, 255, 0, 255};
    });
    // Each tile takes half the width and the full height of the 128 x 64 page, so it is 64 x 64.
    // Twenty columns and twelve rows make a map of 1280 x 768.
    std::string xml = "<Root><ScrollElement><MapInfo rows=\"12\" colums=\"20\" numtiles=\"2\" uwidth=\"0.5\" "
                      "vheight=\"1.0\"/><Map>";
    for (int r = 0; r < 12; ++r)
    {
        xml += "<Row";
        // Columns 0 to 9 use the red tile and 10 to 19 the green one, so the colours meet at 10 *
        // 64 = 640 before scrolling.
        for (int c = 0; c < 20; ++c)
            xml += " c" + std::to_string(c) + "=\"" + (c < 10 ? "0" : "1") + "\"";
        xml += "/>";
    }
    xml += "</Map><TileInfo><T number=\"0\" page=\"0\" u=\"0\" v=\"0\"/><T number=\"1\" page=\"0\" u=\"0.5\" v=\"0\"/>"
           "</TileInfo><TexturePages><P name=\"page.bmp\"/></TexturePages></ScrollElement></Root>";
    m_pictures->Folder().Write("map.xml", xml);
    // The map names its page without a folder, so the folder is passed separately, ending in a
    // separator.
    const std::string folder = m_pictures->Folder().Engine("tiles") + "\\";
    ScrollElement map(m_pictures->Folder().Engine("map.xml").c_str(), folder.c_str());
    // Scrolled by four tiles: the red columns end at 640 - 256 = 384.
    map.SetScroll(256, 0);
    map.Render();
    // The four points lie on both sides of the colour change at 384, near the top and the bottom,
    // so a wrong scroll or scale would show.
    EXPECT_TRUE(Near(At(40, 40), 255, 0, 0));
    EXPECT_TRUE(Near(At(370, 700), 255, 0, 0));
    EXPECT_TRUE(Near(At(400, 40), 0, 255, 0));
    EXPECT_TRUE(Near(At(1000, 700), 0, 255, 0));
}
