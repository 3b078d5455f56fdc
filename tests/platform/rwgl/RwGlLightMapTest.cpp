/*
 * Renders a small textured world under the light map styles and compares one pixel from each half
 * of the picture with the colour expected. Engine, window and camera are shared by the suite and
 * built in a fixed order, while the world is made anew for each test, so a light map or style does
 * not reach the next one. A test sets the style on the world, adds a light map if it wants one,
 * and calls Draw, which renders, resets the states and reads the raster back.
 */
#include "platform/os/Window.h"
#include "platform/rw/RpLtMap.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwTexture.h"
#include "platform/rwgl/RwEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kLtWidth = 64;
constexpr int kLtHeight = 48;

// Makes a single row with one texel per list entry, so 4 * x bytes reaches each of them without
// the stride. Nearest filtering keeps neighbouring texels from mixing.
RwTexture* SolidTexture(std::initializer_list<RwRGBA> texels)
{
    const int width = static_cast<int>(texels.size());
    RwRaster* raster = RwRasterCreate(width, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    int x = 0;
    for (const RwRGBA& texel : texels)
        RwRasterEncodePixel(rwRASTERFORMAT8888, texel, pixels + 4 * x++);
    RwRasterUnlock(raster);
    RwTexture* texture = RwTextureCreate(raster);
    RwTextureSetFilterMode(texture, rwFILTERNEAREST);
    return texture;
}

// The engine started once for the suite on an offscreen window, a camera
// looking along +z, and a world of two 4 x 8 rectangles at depth 10 with a
// textured material: the one at x > 0 shows on the screen's left.
class RwGlLightMapTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        platform::WindowDesc desc;
        desc.title = "light map test";
        desc.width = kLtWidth;
        desc.height = kLtHeight;
        // Released from its smart pointer because the suite holds it raw; the teardown deletes it.
        s_window = platform::Window::Create(desc).release();
        ASSERT_NE(s_window, nullptr);
        // Init, open and start have to come in this order, and the camera and its rasters are
        // created only once the engine has started.
        ASSERT_TRUE(RwEngineInit(0x200000));
        RwEngineOpenParams params{s_window};
        ASSERT_TRUE(RwEngineOpen(&params));
        ASSERT_TRUE(RwEngineStart());
        s_camera = RwCameraCreate();
        RwCameraSetFrame(s_camera, RwFrameCreate());
        RwCameraSetRaster(s_camera, RwRasterCreate(kLtWidth, kLtHeight, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(s_camera, RwRasterCreate(kLtWidth, kLtHeight, 0, rwRASTERTYPEZBUFFER));
        RwCameraSetNearClipPlane(s_camera, 1.0f);
        RwCameraSetFarClipPlane(s_camera, 100.0f);
    }

    static void TearDownTestSuite()
    {
        // Frame and rasters are fetched while the camera still exists, then destroyed after it.
        // The engine stops next, and the window it was opened on goes last.
        RwFrame* frame = RwCameraGetFrame(s_camera);
        RwRaster* raster = RwCameraGetRaster(s_camera);
        RwRaster* zRaster = RwCameraGetZRaster(s_camera);
        RwCameraSetFrame(s_camera, nullptr);
        RwCameraDestroy(s_camera);
        RwFrameDestroy(frame);
        RwRasterDestroy(raster);
        RwRasterDestroy(zRaster);
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
        delete s_window;
        s_window = nullptr;
    }

    void SetUp() override
    {
        RpMaterial* material = RpMaterialCreate();
        RpMaterialSetTexture(material, SolidTexture({{200, 100, 50, 255}}));
        RwTextureDestroy(RpMaterialGetTexture(material)); // the material holds its own reference
        // Eight vertices and not six: the rectangles meet at x = 0, but that edge needs u = 0 for
        // one and u = 1 for the other.
        const RwV3d vertices[8] = {{0, -4, 10}, {4, -4, 10}, {4, 4, 10}, {0, 4, 10},
                                   {-4, -4, 10}, {0, -4, 10}, {0, 4, 10}, {-4, 4, 10}};
        const RwTexCoords uv[8] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The first two triangles make the rectangle at x > 0, the last two the other. AddLightMap
        // counts on this order.
        const RpPolygon polygons[4] = {{0, {0, 1, 2}}, {0, {0, 2, 3}}, {0, {4, 5, 6}}, {0, {4, 6, 7}}};
        RpMaterial* materials[1] = {material};
        m_world = RpWorldCreateFromTriangles(rpWORLDPOSITIONS | rpWORLDTEXTURED, materials, vertices, {}, {}, uv,
                                             polygons);
        // Ends only this function's hold on the material; the world goes on drawing with it.
        RpMaterialDestroy(material);
        ASSERT_NE(m_world, nullptr);
    }

    void TearDown() override { RpWorldDestroy(m_world); }

    // Gives the sector a two-texel light map: the left rectangle's triangles
    // sample the first texel, the right one's the second.
    void AddLightMap()
    {
        // All four triangles are expected in this one sector, which at three corners each makes
        // the 12 coordinates below.
        RpWorldSector* sector = m_world->sectors[0];
        RwTexture* lightMap = SolidTexture({kLeftLight, kRightLight});
        std::vector<RwTexCoords> corners(12);
        // Corners 0 to 5 belong to the first two triangles. In a map two texels wide, u = 0.25 and
        // u = 0.75 are the texel centres, well away from the border between them.
        for (size_t i = 0; i < corners.size(); ++i)
            corners[i] = {i < 6 ? 0.25f : 0.75f, 0.5f};
        ASSERT_TRUE(RpLtMapWorldSectorSetLightMap(sector, lightMap, corners));
    }

    // The colour at the middle of the left and the right rectangle.
    std::pair<RwRGBA, RwRGBA> Draw()
    {
        // With culling off, the triangles show whichever way they wind.
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(static_cast<uintptr_t>(rwCULLMODECULLNONE)));
        // EXPECT and not ASSERT, because ASSERT cannot return from a function that has a result.
        EXPECT_NE(RwCameraBeginUpdate(s_camera), nullptr);
        const RwRGBA black = {0, 0, 0, 255};
        RwCameraClear(s_camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RpWorldRender(m_world);
        RwCameraEndUpdate(s_camera);
        RwRenderStatesReset();
        RwRaster* raster = RwCameraGetRaster(s_camera);
        const RwUInt8* data = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        EXPECT_NE(data, nullptr);
        const int stride = RwRasterGetStride(raster);
        const int format = RwRasterGetFormat(raster);
        const int bpp = RwRasterFormatBytesPerPixel(format);
        // Columns 24 and 40 lie eight to each side of the centre column 32, where the rectangles
        // meet. Stride, format and pixel size are asked of the raster, so no layout is assumed.
        const RwRGBA left = RwRasterDecodePixel(format, data + kLtHeight / 2 * stride + 24 * bpp);
        const RwRGBA right = RwRasterDecodePixel(format, data + kLtHeight / 2 * stride + 40 * bpp);
        RwRasterUnlock(raster);
        return {left, right};
    }

    // Lets each channel differ by up to 3 to allow for rounding, and does not compare alpha.
    static testing::AssertionResult Near(const RwRGBA& got, const RwRGBA& want)
    {
        if (std::abs(got.red - want.red) <= 3 && std::abs(got.green - want.green) <= 3 &&
            std::abs(got.blue - want.blue) <= 3)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "got (" << int(got.red) << ", " << int(got.green) << ", "
                                           << int(got.blue) << ") expected (" << int(want.red) << ", "
                                           << int(want.green) << ", " << int(want.blue) << ")";
    }

    static RwRGBA Times(const RwRGBA& a, const RwRGBA& b)
    {
        // Adding 127 before the division rounds to the nearest: 100 * 128 = 12800 becomes 12927 /
        // 255 = 50.
        auto mul = [](int x, int y) { return static_cast<RwUInt8>((x * y + 127) / 255); };
        return {mul(a.red, b.red), mul(a.green, b.green), mul(a.blue, b.blue), 255};
    }

    static constexpr RwRGBA kBase = {200, 100, 50, 255};
    // The two lights differ in each colour channel, so swapped halves cannot pass.
    static constexpr RwRGBA kLeftLight = {255, 128, 64, 255};
    static constexpr RwRGBA kRightLight = {64, 255, 128, 255};
    static inline platform::Window* s_window = nullptr;
    static inline RwCamera* s_camera = nullptr;
    RpWorld* m_world = nullptr;
};

TEST_F(RwGlLightMapTest, EachStyleShowsTheBaseTheLightMapOrTheirProduct)
{
    AddLightMap();
    struct Case
    {
        RwInt32 style;
        RwRGBA left;
        RwRGBA right;
    };
    // The combined style expects (200, 50, 13) on the left and (50, 100, 25) on the right.
    const Case cases[] = {
        {rpLTMAPSTYLERENDERBASE, kBase, kBase},
        {rpLTMAPSTYLERENDERLIGHTMAP, kLeftLight, kRightLight},
        {rpLTMAPSTYLERENDERBASE | rpLTMAPSTYLERENDERLIGHTMAP, Times(kBase, kLeftLight), Times(kBase, kRightLight)},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(RpLtMapWorldSetRenderStyle(c.style, m_world));
        const auto [left, right] = Draw();
        EXPECT_TRUE(Near(left, c.left)) << "style " << c.style;
        EXPECT_TRUE(Near(right, c.right)) << "style " << c.style;
    }
}

TEST_F(RwGlLightMapTest, WithoutALightMapEveryStyleDrawsTheBase)
{
    for (RwInt32 style : {1, 2, 3})
    {
        ASSERT_TRUE(RpLtMapWorldSetRenderStyle(style, m_world));
        const auto [left, right] = Draw();
        EXPECT_TRUE(Near(left, kBase)) << "style " << style;
        EXPECT_TRUE(Near(right, kBase)) << "style " << style;
    }
    // Taking a light map away again brings the base back.
    AddLightMap();
    ASSERT_TRUE(RpLtMapWorldSetRenderStyle(rpLTMAPSTYLERENDERLIGHTMAP, m_world));
    EXPECT_TRUE(Near(Draw().first, kLeftLight));
    // Removing the map leaves the style as it was, so the next draw asks for a light map that is
    // gone and must fall back to the base, as in the loop above.
    RpLtMapWorldDestroyLightMaps(m_world);
    EXPECT_TRUE(Near(Draw().first, kBase));
}
}
