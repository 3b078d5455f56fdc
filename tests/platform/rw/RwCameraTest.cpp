#include "platform/rw/RwCamera.h"
#include "platform/rw/RwRaster.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A camera at (0, 0, -10) looking along +z with up +y, on a 200 x 100 raster.
struct CameraFixture
{
    RwCamera* camera = RwCameraCreate();
    RwFrame* frame = RwFrameCreate();
    RwRaster* raster = RwRasterCreate(200, 100, 32, rwRASTERTYPECAMERA);

    CameraFixture()
    {
        const RwV3d position = {0, 0, -10};
        RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
        RwCameraSetFrame(camera, frame);
        RwCameraSetRaster(camera, raster);
        const RwV2d window = {1.0f, 0.5f};
        RwCameraSetViewWindow(camera, &window);
        RwCameraSetNearClipPlane(camera, 1.0f);
        RwCameraSetFarClipPlane(camera, 100.0f);
    }
    ~CameraFixture()
    {
        RwCameraDestroy(camera);
        RwFrameDestroy(frame);
        RwRasterDestroy(raster);
    }
    // Pixel of a world point, through the view matrix contract.
    RwV2d Pixel(RwV3d p)
    {
        RwV3d v;
        RwV3dTransformPoint(&v, &p, RwCameraGetViewMatrix(camera));
        const RwReal w = RwCameraGetProjection(camera) == rwPERSPECTIVE ? 1.0f / v.z : 1.0f;
        return {v.x * w * 200.0f, v.y * w * 100.0f};
    }
};

RwReal ScreenZ(RwCamera* camera, RwReal z)
{
    const RwReal zs = RwCameraGetProjection(camera) == rwPERSPECTIVE ? 1.0f / z : z;
    return zs * RwCameraGetZScale(camera) + RwCameraGetZShift(camera);
}
}

TEST(RwCameraTest, PerspectiveWorldPointsLandOnPredictedPixels)
{
    CameraFixture f;
    // The camera's right vector (+x) points to the screen's left.
    const struct
    {
        RwV3d world;
        RwV2d pixel;
    } cases[] = {
        {{0, 0, 0}, {100, 50}},     // straight ahead: centre
        {{-10, 5, 0}, {200, 0}},    // edge of the window at distance 10: top right
        {{10, -5, 0}, {0, 100}},    // bottom left
        {{-5, 0, 0}, {150, 50}},    // half way to the right edge
        {{-10, 0, 10}, {150, 50}},  // twice as far: half the offset
    };
    for (const auto& c : cases)
    {
        const RwV2d pixel = f.Pixel(c.world);
        EXPECT_NEAR(pixel.x, c.pixel.x, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(pixel.y, c.pixel.y, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
    }
    RwV3d v;
    const RwV3d p = {3, 2, 15};
    RwV3dTransformPoint(&v, &p, RwCameraGetViewMatrix(f.camera));
    EXPECT_NEAR(v.z, 25.0f, 1e-4f); // depth along at
}

TEST(RwCameraTest, ParallelProjectionIgnoresDistance)
{
    CameraFixture f;
    RwCameraSetProjection(f.camera, rwPARALLEL);
    const RwV2d window = {16.0f, 12.0f};
    RwCameraSetViewWindow(f.camera, &window);
    const RwV2d centre = f.Pixel({0, 0, 40});
    EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 50.0f, 1e-3f);
    const RwV2d corner = f.Pixel({-16, 12, 80});
    EXPECT_NEAR(corner.x, 200.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-3f);
}

TEST(RwCameraTest, ViewOffsetShiftsTheWindow)
{
    CameraFixture f;
    const RwV2d offset = {0.5f, 0.25f};
    RwCameraSetViewOffset(f.camera, &offset);
    // The window centre now lies half a unit right and a quarter up at distance 1.
    const RwV2d pixel = f.Pixel({-5.0f, 2.5f, 0.0f});
    EXPECT_NEAR(pixel.x, 100.0f, 1e-3f);
    EXPECT_NEAR(pixel.y, 50.0f, 1e-3f);
}

TEST(RwCameraTest, DepthRunsFromZeroAtNearToOneAtFar)
{
    CameraFixture f;
    for (RwCameraProjection projection : {rwPERSPECTIVE, rwPARALLEL})
    {
        RwCameraSetProjection(f.camera, projection);
        EXPECT_NEAR(ScreenZ(f.camera, 1.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(ScreenZ(f.camera, 100.0f), 1.0f, 1e-5f);
        EXPECT_LT(ScreenZ(f.camera, 10.0f), ScreenZ(f.camera, 20.0f));
        // The GL clip matrix gives the same window depth for a 3D point.
        RwBackendView view = RwCameraGetBackendView(f.camera);
        RwReal m[16];
        RwBackendViewClipMatrix(view, m);
        const RwV3d world = {2, -1, 30}; // camera depth 40
        RwReal clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] = m[0 * 4 + row] * world.x + m[1 * 4 + row] * world.y + m[2 * 4 + row] * world.z + m[3 * 4 + row];
        const RwReal windowDepth = 0.5f * (clip[2] / clip[3]) + 0.5f;
        EXPECT_NEAR(windowDepth, ScreenZ(f.camera, 40.0f), 1e-4f);
        // And the same pixel as the view matrix (GL's y runs up).
        const RwV2d pixel = f.Pixel(world);
        EXPECT_NEAR((clip[0] / clip[3] * 0.5f + 0.5f) * 200.0f, pixel.x, 1e-2f);
        EXPECT_NEAR((0.5f - clip[1] / clip[3] * 0.5f) * 100.0f, pixel.y, 1e-2f);
    }
}

TEST(RwCameraTest, FrustumTestSphere)
{
    CameraFixture f;
    const struct
    {
        RwSphere sphere;
        RwFrustumTestResult expected;
    } cases[] = {
        {{{0, 0, 0}, 1}, rwSPHEREINSIDE},
        {{{0, 0, -10}, 0.5f}, rwSPHEREOUTSIDE},   // at the eye, before the near plane
        {{{0, 0, -9}, 0.5f}, rwSPHEREBOUNDARY},   // across the near plane
        {{{0, 0, 200}, 5}, rwSPHEREOUTSIDE},      // past the far plane
        {{{30, 0, 0}, 1}, rwSPHEREOUTSIDE},       // far to the left
        {{{10, 0, 0}, 1}, rwSPHEREBOUNDARY},      // on the left edge
        {{{0, 20, 0}, 1}, rwSPHEREOUTSIDE},       // above
    };
    for (const auto& c : cases)
        EXPECT_EQ(RwCameraFrustumTestSphere(f.camera, &c.sphere), c.expected)
            << c.sphere.center.x << "," << c.sphere.center.y << "," << c.sphere.center.z;
}

TEST(RwCameraTest, PixelRayRunsFromNearToFarThroughThePixel)
{
    CameraFixture f;
    RwLine line;
    const RwV2d corner = {200, 0}; // top right
    ASSERT_NE(RwCameraCalcPixelRay(f.camera, &line, &corner), nullptr);
    EXPECT_NEAR(line.start.x, -1.0f, 1e-4f);
    EXPECT_NEAR(line.start.y, 0.5f, 1e-4f);
    EXPECT_NEAR(line.start.z, -9.0f, 1e-4f);
    EXPECT_NEAR(line.end.x, -100.0f, 1e-3f);
    EXPECT_NEAR(line.end.y, 50.0f, 1e-3f);
    EXPECT_NEAR(line.end.z, 90.0f, 1e-3f);
    // A point on the ray projects back onto the pixel.
    const RwV3d mid = RwV3dScale(RwV3dAdd(line.start, line.end), 0.5f);
    const RwV2d pixel = f.Pixel(mid);
    EXPECT_NEAR(pixel.x, 200.0f, 1e-2f);
    EXPECT_NEAR(pixel.y, 0.0f, 1e-2f);

    RwCameraSetRaster(f.camera, nullptr);
    EXPECT_EQ(RwCameraCalcPixelRay(f.camera, &line, &corner), nullptr);
}

TEST(RwCameraTest, TurnedCameraFollowsItsFrame)
{
    CameraFixture f;
    // Turn the camera to look along +x (at = +x after 90 degrees about y).
    const RwV3d yAxis = {0, 1, 0};
    RwFrameRotate(f.frame, &yAxis, 90.0f, rwCOMBINEPRECONCAT);
    const RwV2d pixel = f.Pixel({10, 0, -10});
    EXPECT_NEAR(pixel.x, 100.0f, 1e-3f);
    EXPECT_NEAR(pixel.y, 50.0f, 1e-3f);
    const RwSphere behind = {{-10, 0, -10}, 1};
    EXPECT_EQ(RwCameraFrustumTestSphere(f.camera, &behind), rwSPHEREOUTSIDE);
}

TEST(RwCameraTest, BadSettingsAreRefused)
{
    RwCamera* camera = RwCameraCreate();
    const RwV2d bad = {0.0f, 1.0f};
    EXPECT_EQ(RwCameraSetViewWindow(camera, &bad), nullptr);
    EXPECT_EQ(RwCameraSetNearClipPlane(camera, -1.0f), nullptr);
    EXPECT_EQ(RwCameraSetProjection(camera, static_cast<RwCameraProjection>(7)), nullptr);
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera)->x, 1.0f);
    RwCameraDestroy(camera);
}
