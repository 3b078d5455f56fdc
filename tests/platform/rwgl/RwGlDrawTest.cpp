/*
 * Draws small scenes through the Im2D and Im3D calls and compares pixels read back from a camera
 * raster with values worked out by hand. A typical test begins the camera update, clears, sets
 * render states, draws, ends the update, and only then reads the raster back and probes single
 * pixels. Render states carry over from one draw to the next, so tests that change several of them
 * reset them afterwards. Positions count from the top left, and colours written in hex are ARGB,
 * so 0xFFFF0000 is opaque red.
 */
#include "GlFixture.h"

#include <SDL.h>

#include <cmath>
#include <functional>

namespace
{
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Rows follow each other from the top: (32, 24) at width 64 is index 24 * 64 + 32 = 1568. A raster
// of another width needs that width passed, or the probe lands in the wrong row. An index past the
// end throws from at(), but an x beyond the width just slides into the next row.
RwRGBA At(const std::vector<RwRGBA>& pixels, int x, int y, int width = kWidth)
{
    return pixels.at(static_cast<size_t>(y) * width + x);
}

RwIm3DVertex Vertex3D(RwV3d p, RwUInt32 colour)
{
    return RwIm3DVertex{p, {0, 0, 1}, colour, 0.0f, 0.0f};
}

// Corners are world positions, as no matrix is passed. A failed transform ends only this helper,
// because ASSERT_NE returns from the function it stands in; the calling test goes on to its pixel
// checks.
void Triangle3D(RwV3d a, RwV3d b, RwV3d c, RwUInt32 colour)
{
    RwIm3DVertex v[3] = {Vertex3D(a, colour), Vertex3D(b, colour), Vertex3D(c, colour)};
    ASSERT_NE(RwIm3DTransform(v, 3, nullptr, 0), nullptr);
    RwIm3DRenderPrimitive(rwPRIMTYPETRILIST);
    RwIm3DEnd();
}
}

using RwGlDraw = GlFixture;

// The whole raster is compared, so a quad one pixel too wide or off by one fails just as a wrong
// colour does. Over black the blend gives red 255 * 127 / 255 + 0 = 127.
TEST_F(RwGlDraw, Im2DQuadCoversExactlyItsPixelsWithSourceAlphaBlending)
{
    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    Quad2D(8, 8, 16, 16, RwIm2DPackColor(255, 0, 0, 127));
    RwCameraEndUpdate(m_camera);

    const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            // Start 8 plus size 16 ends at 24, which is excluded: columns and rows 8 to 23 are
            // lit.
            const bool inside = x >= 8 && x <= 23 && y >= 8 && y <= 23;
            EXPECT_TRUE(Near(At(pixels, x, y), inside ? 127 : 0, 0, 0)) << "pixel " << x << ", " << y;
        }
    }
}

// An Im3D triangle at camera depth 10 meets an Im2D quad placed at depth 9 and then at 11. The
// quad may win only when it is nearer, which needs both paths to put their depths on the same
// scale. Both projections are tried because their depth formulas differ.
TEST_F(RwGlDraw, Im2DAndIm3DShareTheDepthBuffer)
{
    for (RwCameraProjection projection : {rwPERSPECTIVE, rwPARALLEL})
    {
        for (float depth2D : {9.0f, 11.0f})
        {
            RwCameraSetProjection(m_camera, projection);
            ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
            ClearCamera(m_camera);
            SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
            SetState(rwRENDERSTATEZTESTENABLE, 1);
            SetState(rwRENDERSTATEZWRITEENABLE, 1);
            Triangle3D({-60, -60, 10}, {60, -60, 10}, {0, 60, 10}, RwIm2DPackColor(0, 255, 0, 255));
            // Screen depth is linear in 1/z under perspective and in z under parallel projection;
            // the camera's scale and shift finish the mapping. At depth 9 the perspective input is
            // 1/9 = 0.111, against 0.1 for the triangle at 10.
            const float zs = projection == rwPERSPECTIVE ? 1.0f / depth2D : depth2D;
            const float screenZ = zs * RwCameraGetZScale(m_camera) + RwCameraGetZShift(m_camera);
            Quad2D(24, 16, 16, 16, RwIm2DPackColor(255, 0, 0, 255), screenZ, 1.0f / depth2D);
            RwCameraEndUpdate(m_camera);
            const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
            const bool front = depth2D < 10.0f;
            EXPECT_TRUE(Near(At(pixels, 32, 24), front ? 255 : 0, front ? 0 : 255, 0))
                << (projection == rwPERSPECTIVE ? "perspective" : "parallel") << " depth " << depth2D;
        }
    }
    RwRenderStatesReset();
}

// World points are built backwards from chosen screen fractions: the view-space point is (fx * z,
// fy * z, z), and the inverse view matrix takes it to the world. Drawn through the turned and
// moved camera, it must come back at pixel (fx * 64, fy * 48).
TEST_F(RwGlDraw, AViewPositionLightsThePixelAtTheSameFraction)
{
    RwFrame* frame = RwCameraGetFrame(m_camera);
    const RwV3d axis = {0, 1, 0};
    RwFrameRotate(frame, &axis, 30.0f, rwCOMBINEREPLACE);
    const RwV3d position = {3, -2, 5};
    RwFrameTranslate(frame, &position, rwCOMBINEPOSTCONCAT);
    RwV2d window = {0.6f, 0.4f};
    RwCameraSetViewWindow(m_camera, &window);

    // Frame and view window are both set before the inverse is taken, since the view matrix
    // depends on both. Changing either later would leave worldAt working for an old camera.
    RwMatrix inverse;
    RwMatrixInvert(&inverse, RwCameraGetViewMatrix(m_camera));
    auto worldAt = [&](float fx, float fy) {
        const float depth = 10.0f;
        RwV3d view = {fx * depth, fy * depth, depth};
        RwV3d world;
        RwV3dTransformPoint(&world, &view, &inverse);
        return world;
    };
    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    for (auto [fx, fy] : {std::pair{0.25f, 0.75f}, std::pair{0.75f, 0.25f}})
    {
        // Small enough to light only a few pixels: 0.03 is about 1.9 columns or 1.4 rows to each
        // side of the middle.
        const float d = 0.03f;
        Triangle3D(worldAt(fx - d, fy - d), worldAt(fx + d, fy - d), worldAt(fx, fy + d),
                   RwIm2DPackColor(255, 255, 255, 255));
    }
    RwCameraEndUpdate(m_camera);
    const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
    // Fractions (0.25, 0.75) give (0.25 * 64, 0.75 * 48) = (16, 36), and (0.75, 0.25) gives (48,
    // 12).
    EXPECT_TRUE(Near(At(pixels, 16, 36), 255, 255, 255));
    EXPECT_TRUE(Near(At(pixels, 48, 12), 255, 255, 255));
    // The first two are the lit points mirrored in one axis, so a flipped picture fails. The other
    // three lie six pixels away from (16, 36) and bound the triangle's size.
    for (auto [x, y] : {std::pair{48, 36}, std::pair{16, 12}, std::pair{16, 30}, std::pair{10, 36}, std::pair{22, 36}})
        EXPECT_TRUE(Near(At(pixels, x, y), 0, 0, 0)) << x << ", " << y;
    RwRenderStatesReset();
}

// Every row starts from the reset states and a clear to blue 200, sets only what it is about, and
// is judged by the one pixel at (32, 24). Rows therefore rest on the defaults for the rest, such
// as z test and z write being on and the alpha test function being "greater". A new row has to set
// anything else it needs.
TEST_F(RwGlDraw, RenderStatesGiveTheExpectedPixel)
{
    // A 2x2 red texture whose alpha is half.
    RwRaster* halfRed = Keep(RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | int(rwRASTERFORMAT8888)));
    if (RwUInt8* p = RwRasterLock(halfRed, 0, rwRASTERLOCKWRITE))
    {
        // The four texels are written as one run of 16 bytes, so the two rows must lie 8 bytes
        // apart.
        for (int i = 0; i < 4; ++i)
            RwRasterEncodePixel(rwRASTERFORMAT8888, RwRGBA{255, 0, 0, 127}, p + i * 4);
        RwRasterUnlock(halfRed);
    }
    const RwUInt32 halfRedColour = RwIm2DPackColor(255, 0, 0, 127);
    // The draw is stored now and run in the loop below, while the lambdas and the raster it
    // captures by reference are still alive. The three numbers are the colour expected at the
    // probed pixel.
    struct Row
    {
        const char* name;
        std::function<void()> draw;
        int r, g, b;
    };
    auto blend = [](RwBlendFunction src, RwBlendFunction dst) {
        SetState(rwRENDERSTATESRCBLEND, src);
        SetState(rwRENDERSTATEDESTBLEND, dst);
    };
    // Covers columns 16 to 47 and rows 8 to 39, around the probed pixel. Smaller z is nearer, as
    // the depth rows rely on.
    auto full = [](RwUInt32 colour, float z = 0.5f) { Quad2D(16, 8, 32, 32, colour, z); };
    // Both index triples run clockwise on the screen, the opposite of what full draws. The culling
    // rows depend on that difference.
    auto reversed = [](RwUInt32 colour) {
        RwIm2DVertex v[4] = {Vertex2D(16, 8, colour), Vertex2D(48, 8, colour), Vertex2D(48, 40, colour),
                             Vertex2D(16, 40, colour)};
        RwIm2DRenderTriangle(v, 4, 0, 2, 3);
        RwIm2DRenderTriangle(v, 4, 0, 1, 2);
    };
    // Over blue 200, source alpha gives red 127 and blue 200 * 128 / 255 = 100, and modulating
    // gives blue 128 * 200 / 255 = 100 with red 255 * 0 = 0. A rejected or culled draw leaves the
    // clear colour. With z write off, the green quad leaves the cleared depth behind, so the
    // farther red one still passes.
    const std::vector<Row> rows = {
        {"source alpha blend", [&] { SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1); blend(rwBLENDSRCALPHA, rwBLENDINVSRCALPHA); full(halfRedColour); }, 127, 0, 100},
        {"additive", [&] { SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1); blend(rwBLENDONE, rwBLENDONE); full(halfRedColour); }, 255, 0, 200},
        {"modulate by destination", [&] { SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1); blend(rwBLENDDESTCOLOR, rwBLENDZERO); full(RwIm2DPackColor(255, 255, 128, 255)); }, 0, 0, 100},
        {"vertex alpha off is opaque", [&] { SetState(rwRENDERSTATEVERTEXALPHAENABLE, 0); full(RwIm2DPackColor(255, 0, 0, 0)); }, 255, 0, 0},
        {"raster alpha blends without vertex alpha", [&] { SetState(rwRENDERSTATEVERTEXALPHAENABLE, 0); SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<uintptr_t>(halfRed)); full(0xFFFFFFFFu); }, 127, 0, 100},
        {"alpha test greater 128 rejects 127", [&] { SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1); SetState(rwRENDERSTATEALPHATESTFUNCTIONREF, 128); full(halfRedColour); }, 0, 0, 200},
        {"alpha test greater-equal 127 keeps 127", [&] { SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1); SetState(rwRENDERSTATEALPHATESTFUNCTION, rwALPHATESTFUNCTIONGREATEREQUAL); SetState(rwRENDERSTATEALPHATESTFUNCTIONREF, 127); full(halfRedColour); }, 127, 0, 100},
        {"cull back drops clockwise", [&] { SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLBACK); reversed(0xFFFF0000u); }, 0, 0, 200},
        {"cull front keeps clockwise", [&] { SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLFRONT); reversed(0xFFFF0000u); }, 255, 0, 0},
        {"cull front drops counter-clockwise", [&] { SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLFRONT); full(0xFFFF0000u); }, 0, 0, 200},
        {"z test hides what lies behind", [&] { full(0xFF00FF00u, 0.3f); full(0xFFFF0000u, 0.5f); }, 0, 255, 0},
        {"z test off draws over", [&] { full(0xFF00FF00u, 0.3f); SetState(rwRENDERSTATEZTESTENABLE, 0); full(0xFFFF0000u, 0.5f); }, 255, 0, 0},
        {"z write off leaves the depth", [&] { SetState(rwRENDERSTATEZWRITEENABLE, 0); full(0xFF00FF00u, 0.3f); SetState(rwRENDERSTATEZWRITEENABLE, 1); full(0xFFFF0000u, 0.5f); }, 255, 0, 0},
        {"flat shading takes the first vertex", [&] {
             // The first vertex is the only green one. Smooth shading would mix the corners, and
             // at (32, 24) more than a quarter of the weight sits on the two red ones.
             SetState(rwRENDERSTATESHADEMODE, rwSHADEMODEFLAT);
             RwIm2DVertex v[3] = {Vertex2D(0, 0, 0xFF00FF00u), Vertex2D(0, 200, 0xFFFF0000u), Vertex2D(200, 0, 0xFFFF0000u)};
             RwIm2DRenderTriangle(v, 3, 0, 1, 2);
         }, 0, 255, 0},
    };
    for (const Row& row : rows)
    {
        // Resetting before the update begins keeps the previous row's states away from this row's
        // clear as well as its draw.
        RwRenderStatesReset();
        ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
        ClearCamera(m_camera, {0, 0, 200, 255});
        row.draw();
        RwCameraEndUpdate(m_camera);
        const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
        EXPECT_TRUE(Near(At(pixels, 32, 24), row.r, row.g, row.b)) << row.name;
    }
    RwRenderStatesReset();
}

// Four texels of different colours, stretched to a quadrant each, make a swapped row, column or
// palette entry show as a wrong colour at one of the four probes.
TEST_F(RwGlDraw, PalettedTextureUploadsWithItsRowsInOrder)
{
    RwRaster* texture = Keep(RwRasterCreate(2, 2, 8, rwRASTERTYPETEXTURE | int(rwRASTERFORMATPAL8) | int(rwRASTERFORMAT8888)));
    ASSERT_NE(texture, nullptr);
    auto* palette = reinterpret_cast<RwRGBA*>(RwRasterLockPalette(texture, rwRASTERLOCKWRITE));
    ASSERT_NE(palette, nullptr);
    palette[0] = {255, 0, 0, 255};
    palette[1] = {0, 255, 0, 255};
    palette[2] = {0, 0, 255, 255};
    palette[3] = {255, 255, 255, 255};
    RwRasterUnlockPalette(texture);
    RwUInt8* indices = RwRasterLock(texture, 0, rwRASTERLOCKWRITE);
    ASSERT_NE(indices, nullptr);
    // A row may take more memory than its two indices, so the second row starts at the stride and
    // not at 2.
    const int stride = RwRasterGetStride(texture);
    indices[0] = 0;
    indices[1] = 1;
    indices[stride] = 2;
    indices[stride + 1] = 3;
    RwRasterUnlock(texture);

    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera);
    SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<uintptr_t>(texture));
    // Nearest filtering keeps each texel a flat block of 32 x 24 pixels, with no blending across
    // the seams.
    SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERNEAREST);
    Quad2D(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
    RwCameraEndUpdate(m_camera);
    RwRenderStatesReset();
    const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
    EXPECT_TRUE(Near(At(pixels, 8, 8), 255, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 56, 8), 0, 255, 0));
    EXPECT_TRUE(Near(At(pixels, 8, 40), 0, 0, 255));
    EXPECT_TRUE(Near(At(pixels, 56, 40), 255, 255, 255));
}

// The sub-camera has its own origin: its (0, 0) is the parent's (32, 24). Its clear must stop at
// the quadrant's edges, and its 8 x 8 quad must land on parent columns 32 to 39 and rows 24 to 31.
TEST_F(RwGlDraw, SubCameraClearsAndDrawsOnlyItsQuadrant)
{
    RwRaster* parent = RwCameraGetRaster(m_camera);
    // Created without size or storage of its own; RwRasterSubRaster then makes it a window onto
    // the parent's pixels.
    RwRaster* sub = Keep(RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE));
    const RwRect quadrant = {32, 24, 32, 24};
    ASSERT_NE(RwRasterSubRaster(sub, parent, &quadrant), nullptr);
    RwCamera* subCamera = RwCameraCreate();
    RwCameraSetFrame(subCamera, RwFrameCreate());
    RwCameraSetRaster(subCamera, sub);

    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera);
    RwCameraEndUpdate(m_camera);
    ASSERT_NE(RwCameraBeginUpdate(subCamera), nullptr);
    ClearCamera(subCamera, {255, 0, 0, 255});
    Quad2D(0, 0, 8, 8, 0xFF00FF00u);
    RwCameraEndUpdate(subCamera);

    const auto pixels = ReadBack(parent);
    // The first three probes lie outside the quadrant: diagonally off its corner, above it and to
    // its left. The others pin the edges: the quad's first and last pixel, the red just past it,
    // and the far corner.
    EXPECT_TRUE(Near(At(pixels, 31, 23), 0, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 40, 20), 0, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 20, 40), 0, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 32, 24), 0, 255, 0));
    EXPECT_TRUE(Near(At(pixels, 39, 31), 0, 255, 0));
    EXPECT_TRUE(Near(At(pixels, 40, 32), 255, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 63, 47), 255, 0, 0));
    RwFrame* frame = RwCameraGetFrame(subCamera);
    // The frame is detached before the camera goes and is destroyed on its own, since the test
    // created both.
    RwCameraSetFrame(subCamera, nullptr);
    RwCameraDestroy(subCamera);
    RwFrameDestroy(frame);
}

// The picture's red top band also shows whether a render target comes out upside down: flipped,
// (4, 2) would be blue.
TEST_F(RwGlDraw, RenderTargetTextureIsDrawnBackScaled)
{
    RwCamera* target = RwCameraCreate();
    RwCameraSetFrame(target, RwFrameCreate());
    RwRaster* picture = Keep(RwRasterCreate(256, 256, 0, rwRASTERTYPECAMERATEXTURE));
    ASSERT_NE(picture, nullptr);
    RwCameraSetRaster(target, picture);
    ASSERT_NE(RwCameraBeginUpdate(target), nullptr);
    ClearCamera(target, {0, 255, 0, 255});
    Quad2D(0, 0, 128, 256, 0xFF0000FFu);
    // Drawn over the blue half, so red wins where they overlap. Its 64 of 256 rows shrink to 12 of
    // the screen's 48.
    Quad2D(0, 0, 256, 64, 0xFFFF0000u);
    RwCameraEndUpdate(target);

    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera);
    SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<uintptr_t>(picture));
    Quad2D(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
    // Drops the picture from the texture state, so the second pass below does not inherit it.
    RwRenderStatesReset();
    RwCameraEndUpdate(m_camera);

    const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
    EXPECT_TRUE(Near(At(pixels, 4, 2), 255, 0, 0));   // top band
    EXPECT_TRUE(Near(At(pixels, 10, 30), 0, 0, 255)); // left half
    EXPECT_TRUE(Near(At(pixels, 50, 30), 0, 255, 0)); // right half

    // The same picture through RwRasterRenderScaled into the top-left quarter.
    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera);
    const RwRect rect = {0, 0, 32, 24};
    // Columns shrink by 8, so x = 4 and x = 28 show picture columns near 32 and 224, blue and
    // green. Row 20 is below the red band, now 6 rows high, and x = 40 lies outside the rectangle
    // and must stay cleared.
    RwRasterRenderScaled(picture, &rect);
    RwCameraEndUpdate(m_camera);
    const auto scaled = ReadBack(RwCameraGetRaster(m_camera));
    EXPECT_TRUE(Near(At(scaled, 4, 20), 0, 0, 255));
    EXPECT_TRUE(Near(At(scaled, 28, 20), 0, 255, 0));
    EXPECT_TRUE(Near(At(scaled, 40, 20), 0, 0, 0));

    RwFrame* frame = RwCameraGetFrame(target);
    RwCameraSetFrame(target, nullptr);
    RwCameraDestroy(target);
    RwFrameDestroy(frame);
}

// OpenGL leaves the result undefined when a draw samples the texture it is writing to, so the
// expected picture needs the source kept apart from the target.
TEST_F(RwGlDraw, DrawingATargetIntoItselfReadsTheOldPicture)
{
    RwRaster* raster = RwCameraGetRaster(m_camera);
    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera);
    Quad2D(0, 0, 32, 48, 0xFFFF0000u);
    // The left half copied onto the right half, sampling the target itself.
    SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<uintptr_t>(raster));
    SetState(rwRENDERSTATETEXTUREFILTER, rwFILTERNEAREST);
    // Texture u runs from 0 to 0.5 across the right half, so column 50 reads column 18, inside the
    // red half. Without the copy it would still be black.
    RwIm2DVertex v[4] = {Vertex2D(32, 0, 0xFFFFFFFFu, 0, 1, 0.0f, 0.0f), Vertex2D(64, 0, 0xFFFFFFFFu, 0, 1, 0.5f, 0.0f),
                         Vertex2D(64, 48, 0xFFFFFFFFu, 0, 1, 0.5f, 1.0f), Vertex2D(32, 48, 0xFFFFFFFFu, 0, 1, 0.0f, 1.0f)};
    RwIm2DRenderTriangle(v, 4, 3, 2, 0);
    RwIm2DRenderTriangle(v, 4, 2, 1, 0);
    RwRenderStatesReset();
    RwCameraEndUpdate(m_camera);
    const auto pixels = ReadBack(raster);
    EXPECT_TRUE(Near(At(pixels, 10, 10), 255, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 50, 40), 255, 0, 0));
}

// The exact counts need the counters to be zero on entry, so no frame may be left drawn but not
// shown.
TEST_F(RwGlDraw, MetricsCountTheFrameUntilItIsShown)
{
    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera, {0, 0, 0, 255});
    Quad2D(0, 0, 64, 8, 0xFFFF0000u);
    RwCameraEndUpdate(m_camera);
    RwMetrics* metrics = RwEngineGetMetrics();
    ASSERT_NE(metrics, nullptr);
    EXPECT_EQ(metrics->numTriangles, 2u);
    // Not six or four: eight matches two calls that each hand over a four-vertex array, as the
    // reversed quad in the render state test does.
    EXPECT_EQ(metrics->numVertices, 8u);
    RwCameraShowRaster(m_camera, nullptr, 0);
    // Showing the raster starts the counts again, so a reader has to take them before that.
    EXPECT_EQ(RwEngineGetMetrics()->numTriangles, 0u);
}

// The wait-for-vertical-sync flag of a shown frame reaches the driver as its
// swap interval, asked again only when it changes.
TEST_F(RwGlDraw, ShowingAFrameAsksForTheVerticalSyncItsFlagSays)
{
    // On, off and on again covers a change in both directions. The flag's own number is the
    // interval expected, so it can be compared directly.
    for (const RwUInt32 flags : {rwRASTERFLIPWAITVSYNC, 0u, rwRASTERFLIPWAITVSYNC})
    {
        ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
        ClearCamera(m_camera, {0, 0, 0, 255});
        RwCameraEndUpdate(m_camera);
        RwCameraShowRaster(m_camera, nullptr, flags);
        EXPECT_EQ(m_window->GetSwapInterval(), static_cast<int>(flags)) << flags;
        // SDL is asked only if the window reports the interval as taken, since a driver may refuse
        // one.
        if (m_window->SwapIntervalTaken())
        {
            EXPECT_EQ(SDL_GL_GetSwapInterval(), static_cast<int>(flags)) << flags;
        }
    }
}

TEST_F(RwGlDraw, ThePictureIsShownInTheClientAreaBelowTheWindowsBar)
{
    // The window's pixel at (x, y) from its top left.
    const auto windowPixel = [this](int x, int y) {
        RwRGBA pixel{};
        // ReadPixels counts rows from the bottom, so the window's top row 0 is asked for as 47.
        EXPECT_TRUE(m_window->ReadPixels(x, kHeight - 1 - y, 1, 1, &pixel));
        return pixel;
    };
    for (int bar : {0, 12})
    {
        SCOPED_TRACE(bar);
        m_window->SetClientTop(bar);
        // A picture of the client area's size: a red first row, a blue last
        // row and green between.
        const int height = kHeight - bar;
        // With a bar of 12 the picture is 36 rows high and fills window rows 12 to 47 without
        // scaling.
        RwCamera* camera = MakeCamera(kWidth, height);
        ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
        ClearCamera(camera, {0, 255, 0, 255});
        Quad2D(0, 0, kWidth, 1, 0xFFFF0000u);
        Quad2D(0, static_cast<float>(height - 1), kWidth, 1, 0xFF0000FFu);
        RwCameraEndUpdate(camera);
        // With the bar, its rows held the picture shown without one: they
        // are seen to be cleared.
        RwCameraShowRaster(camera, nullptr, 0);
        for (int x : {0, kWidth / 2, kWidth - 1})
        {
            if (bar > 0)
            {
                EXPECT_TRUE(Near(windowPixel(x, 0), 0, 0, 0));
                EXPECT_TRUE(Near(windowPixel(x, bar - 1), 0, 0, 0));
            }
            // The red and blue edges are one row thick, so a picture shifted or stretched by a
            // single row fails at the top or the bottom.
            EXPECT_TRUE(Near(windowPixel(x, bar), 255, 0, 0)) << x;
            EXPECT_TRUE(Near(windowPixel(x, bar + 1), 0, 255, 0)) << x;
            EXPECT_TRUE(Near(windowPixel(x, kHeight - 1), 0, 0, 255)) << x;
        }
        DestroyCamera(camera);
    }
    m_window->SetClientTop(0);
}

// The same raster grows twice, first to 128 x 96 through RwRasterResize, then to 160 x 120 by its
// fields. Each time the quad lies wholly outside the size before, so storage or a viewport left at
// the old size would lose it.
TEST_F(RwGlDraw, GrownCameraRastersDrawTheirWholeArea)
{
    RwRaster* raster = RwCameraGetRaster(m_camera);
    for (bool directFields : {false, true})
    {
        const int width = directFields ? 160 : 128;
        const int height = directFields ? 120 : 96;
        if (directFields)
        {
            // As a window resize writes them.
            raster->width = width;
            raster->height = height;
            // No call announces this change, so the new size has to be picked up from the fields.
            // Colour and depth raster grow together.
            RwCameraGetZRaster(m_camera)->width = width;
            RwCameraGetZRaster(m_camera)->height = height;
        }
        else
        {
            ASSERT_NE(RwRasterResize(raster, width, height), nullptr);
            ASSERT_NE(RwRasterResize(RwCameraGetZRaster(m_camera), width, height), nullptr);
        }
        ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
        ClearCamera(m_camera);
        Quad2D(static_cast<float>(width - 20), static_cast<float>(height - 20), 16, 16, 0xFFFF0000u, 0.5f);
        RwCameraEndUpdate(m_camera);
        const auto pixels = ReadBack(raster);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height));
        // At 128 x 96 the quad covers columns 108 to 123 and rows 76 to 91: (118, 86) is inside it
        // and (98, 86) is ten columns to its left.
        EXPECT_TRUE(Near(At(pixels, width - 10, height - 10, width), 255, 0, 0)) << width;
        EXPECT_TRUE(Near(At(pixels, width - 30, height - 10, width), 0, 0, 0)) << width;
    }
}

TEST_F(RwGlDraw, FogBlendsTowardsItsColourByCameraDepth)
{
    RwCameraSetFogDistance(m_camera, 5.0f);
    struct Case
    {
        RwFogType type;
        float density;
        float depth;
        float keep; // share of the triangle's own colour
    };
    // Linear fog starting at 5 that keeps half at 52.5 is complete at 100: (100 - 52.5) / (100 -
    // 5) = 0.5. The exponential case keeps exp(-0.05 * 20) = exp(-1), about 0.368; squaring the
    // exponent 1 changes nothing, so the third case expects the same.
    const Case cases[] = {
        {rwFOGTYPELINEAR, 1.0f, 52.5f, 0.5f},
        {rwFOGTYPEEXPONENTIAL, 0.05f, 20.0f, std::exp(-1.0f)},
        {rwFOGTYPEEXPONENTIAL2, 0.05f, 20.0f, std::exp(-1.0f)},
    };
    for (const Case& c : cases)
    {
        RwRenderStatesReset();
        SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
        SetState(rwRENDERSTATEFOGENABLE, 1);
        SetState(rwRENDERSTATEFOGTYPE, c.type);
        SetState(rwRENDERSTATEFOGCOLOR, 0xFF0000FFu);
        // The density is a float passed by address, unlike the states set by value, so it needs a
        // variable to point to.
        float density = c.density;
        RwRenderStateSet(rwRENDERSTATEFOGDENSITY, &density);
        ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
        ClearCamera(m_camera);
        const float d = c.depth;
        // The corners grow with the depth, so the triangle looks equally large in each case and
        // covers the middle.
        Triangle3D({-6 * d, -6 * d, d}, {6 * d, -6 * d, d}, {0, 6 * d, d}, RwIm2DPackColor(255, 0, 0, 255));
        RwCameraEndUpdate(m_camera);
        const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
        // The blue fog fills what red gives up: a share of 0.368 makes red 94 and blue 161.
        const int red = static_cast<int>(std::lround(255.0f * c.keep));
        EXPECT_TRUE(Near(At(pixels, 32, 24), red, 0, 255 - red)) << c.type;
    }
    RwRenderStatesReset();
}

// Both draws name the same raster, and its only texel is rewritten between them inside one update.
// The first quad must keep its red, so a draw still waiting to be sent cannot be left to read the
// texture later.
TEST_F(RwGlDraw, ATextureChangedBetweenDrawsShowsEachPicture)
{
    RwRaster* texture = Keep(RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE | int(rwRASTERFORMAT8888)));
    auto fill = [&](RwRGBA colour) {
        RwUInt8* p = RwRasterLock(texture, 0, rwRASTERLOCKWRITE);
        ASSERT_NE(p, nullptr);
        RwRasterEncodePixel(rwRASTERFORMAT8888, colour, p);
        RwRasterUnlock(texture);
    };
    fill({255, 0, 0, 255});
    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera);
    SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<uintptr_t>(texture));
    Quad2D(0, 0, 32, 48, 0xFFFFFFFFu);
    fill({0, 255, 0, 255});
    Quad2D(32, 0, 32, 48, 0xFFFFFFFFu);
    RwCameraEndUpdate(m_camera);
    RwRenderStatesReset();
    const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
    EXPECT_TRUE(Near(At(pixels, 10, 20), 255, 0, 0));
    EXPECT_TRUE(Near(At(pixels, 50, 20), 0, 255, 0));
}

// If alpha were stored, the second blend would let through only 16 of green on the left, from
// 0x10, and 25 on the right, from the clear.
TEST_F(RwGlDraw, ATargetWithoutAlphaIsSampledAndBlendedAsOpaque)
{
    RwCamera* target = RwCameraCreate();
    RwCameraSetFrame(target, RwFrameCreate());
    RwRaster* picture = Keep(RwRasterCreate(16, 16, 32, rwRASTERTYPECAMERATEXTURE | rwRASTERFORMAT888));
    ASSERT_NE(picture, nullptr);
    RwCameraSetRaster(target, picture);
    // Its alpha stays 1 whatever the clear colour or a draw asks for.
    ClearCamera(target, {255, 0, 0, 25});
    ASSERT_NE(RwCameraBeginUpdate(target), nullptr);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDONE);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDZERO);
    Quad2D(0, 0, 8, 16, 0x10FF0000u);
    // Destination alpha reads 1 there too: green comes through at full.
    SetState(rwRENDERSTATESRCBLEND, rwBLENDDESTALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDONE);
    // Green 255 * 1 is added to the red already there, which makes (255, 255, 0).
    Quad2D(0, 0, 16, 16, 0xFF00FF00u);
    RwRenderStatesReset();
    RwCameraEndUpdate(target);

    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    ClearCamera(m_camera);
    SetState(rwRENDERSTATETEXTURERASTER, reinterpret_cast<uintptr_t>(picture));
    // Lets the sampled alpha take part in the blend: the yellow arrives undimmed only if it reads
    // as 1.
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    Quad2D(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
    RwRenderStatesReset();
    RwCameraEndUpdate(m_camera);

    const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
    EXPECT_TRUE(Near(At(pixels, 10, 20), 255, 255, 0));
    EXPECT_TRUE(Near(At(pixels, 50, 20), 255, 255, 0));

    RwFrame* frame = RwCameraGetFrame(target);
    RwCameraSetFrame(target, nullptr);
    RwCameraDestroy(target);
    RwFrameDestroy(frame);
}

TEST_F(RwGlDraw, ATriangleListOfMoreVerticesThanAnIndexReachesDrawsItsLastTriangles)
{
    // Degenerate triangles at the corner, then one covering the middle as
    // the list's last: its vertices lie past what a 16-bit index reaches.
    const size_t count = 0x10002;
    // The count is 65538, so the last triangle uses vertices 65535, 65536 and 65537. Cut to 16
    // bits, the last two would become 0 and 1, both at the corner, and the green triangle would
    // vanish.
    std::vector<RwIm2DVertex> vertices(count, Vertex2D(0, 0, RwIm2DPackColor(255, 0, 0, 255)));
    vertices[count - 3] = Vertex2D(0, 0, RwIm2DPackColor(0, 255, 0, 255));
    vertices[count - 2] = Vertex2D(0, 48, RwIm2DPackColor(0, 255, 0, 255));
    vertices[count - 1] = Vertex2D(64, 48, RwIm2DPackColor(0, 255, 0, 255));
    // The second pass puts the list behind a quad drawn in the same update, so the long list must
    // neither lose that quad nor be misplaced by it.
    for (bool afterAQuad : {false, true})
    {
        ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
        ClearCamera(m_camera);
        SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
        if (afterAQuad)
            Quad2D(56, 0, 8, 8, RwIm2DPackColor(0, 0, 255, 255));
        ASSERT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, vertices.data(), static_cast<RwInt32>(count)));
        RwCameraEndUpdate(m_camera);
        RwRenderStatesReset();
        const auto pixels = ReadBack(RwCameraGetRaster(m_camera));
        // (8, 40) lies below the edge from (0, 0) to (64, 48). (60, 4) lies above it, where only
        // the blue quad can colour it.
        EXPECT_TRUE(Near(At(pixels, 8, 40), 0, 255, 0)) << (afterAQuad ? "after a quad" : "alone");
        EXPECT_TRUE(Near(At(pixels, 60, 4), 0, 0, afterAQuad ? 255 : 0)) << (afterAQuad ? "after a quad" : "alone");
    }
}
