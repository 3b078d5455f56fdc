/*
 * Checks how camera controllers set up the renderer camera and how the manager converts between
 * world points and a virtual screen of 1024 x 768. A test normally makes a renderer camera, then
 * calls Install, which builds an NDSCamera from a projection and an orientation controller, hands
 * it to the manager and applies it. The expected values are then read through the manager's
 * conversions or straight from the RenderWare camera. The order matters, because applying the
 * controllers writes to whichever renderer camera is set at that moment. The last tests cover
 * ownership of the controllers and the behaviour with no renderer camera.
 */
#include "framework/NDSCameraManager.h"

#include "framework/OrientationController.h"
#include "framework/ProjectionControllers.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwRecordingBackend.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Records when it is applied and when it is deleted, into the test's log.
class LoggingController : public CameraController
{
public:
    LoggingController(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    ~LoggingController() override { m_log.push_back(m_name + " deleted"); }
    void Apply(NDSCamera*, float seconds) override
    {
        // Whole milliseconds keep the log text exact and easy to compare: 0.25 seconds under the
        // name "lens" is written as "lens 250".
        m_log.push_back(m_name + " " + std::to_string(static_cast<int>(seconds * 1000.0f)));
    }

private:
    std::string m_name;
    // Held by reference and written to by the destructor, so the vector must outlive the
    // controller. The ownership test therefore gives up its camera before its log goes out of
    // scope.
    std::vector<std::string>& m_log;
};

struct ScreenPoint
{
    int x;
    int y;
};

// Gives every test a recording backend and a 1024 x 768 renderer camera. The fixture owns that
// camera, while RwGraphics is handed a plain pointer to it, so the pointer has to be cleared
// before the camera is replaced or destroyed.
class NDSCameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RwSetBackend(std::make_unique<RwRecordingBackend>());
        NDSCameraManager::DestroyInstance();
        MakeRendererCamera(1024, 768);
    }
    void TearDown() override
    {
        // Teardown runs from the users down to what they use: the manager with its camera goes
        // first, then the renderer's pointer is cleared, then the camera it pointed to is deleted,
        // and the backend is removed last.
        NDSCameraManager::DestroyInstance();
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_camera.reset();
        RwSetBackend(nullptr);
    }

    void MakeRendererCamera(int width, int height)
    {
        // The assignment below deletes the previous camera, so the renderer has to let go of it
        // first.
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_camera = std::make_unique<Camera>();
        ASSERT_TRUE(m_camera->Create(width, height, false, false, 0, 0));
        RwGraphics::Instance()->SetCamera(m_camera.get(), false);
    }

    // Installs a handheld camera with these controllers and applies it the
    // way the scene loader does.
    static void Install(CameraController* projection, float angleX, float angleY, float angleZ, const Vector3& at)
    {
        // Nothing here is deleted by the test: the NDSCamera takes over both controllers and the
        // manager takes over the NDSCamera. A test may call Install repeatedly, as the loops below
        // do.
        auto* orientation = new OrientationController();
        orientation->SetAngles(angleX, angleY, angleZ);
        orientation->SetPosition(at.x, at.y, at.z);
        auto* camera = new NDSCamera();
        camera->SetProjectionController(projection);
        camera->SetOrientationController(orientation);
        NDSCameraManager::Instance()->SetCamera(camera);
        camera->Update(0.0f);
        camera->Apply();
    }

    static ScreenPoint ToScreen(const Vector3& p)
    {
        // Filled with -1 so that an output left unwritten is not mistaken for the zeros some cases
        // expect.
        int out[2] = {-1, -1};
        NDSCameraManager::Instance()->WorldToScreen(p.x, p.y, p.z, out);
        return {out[0], out[1]};
    }

    std::unique_ptr<Camera> m_camera;
};

// A tolerance of 0 demands exact equality; the tests use it where a conversion has to return plain
// zeros.
void ExpectNear(const Vector3& got, const Vector3& want, float tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

float Tan(float degrees)
{
    return std::tan(degrees * 3.14159265f / 180.0f);
}
}

TEST_F(NDSCameraTest, OrthographicViewMapsTheBoxOntoTheWholeScreen)
{
    // 32 pixels per world unit both ways with the default 32 x 24 box. The
    // cases sit half a pixel off the grid, so truncation decides them; off
    // screen to the left and top it goes toward zero.
    Install(new OrthoController(), 0, 0, 0, Vector3(0, 0, 10));
    // Second case: x is 512 + 8.015625 * 32 = 768.5, cut to 768, and y is 384 - 5.984375 * 32 =
    // 192.5, cut to 192. The fifth lands at -100.5 both ways and becomes -100, not -101. The z
    // values differ on purpose, as distance must not change an orthographic result.
    const struct
    {
        Vector3 world;
        ScreenPoint screen;
    } cases[] = {
        {{0.015625f, -0.015625f, 0}, {512, 384}},
        {{8.015625f, 5.984375f, -40}, {768, 192}},
        {{-15.984375f, 11.984375f, 5}, {0, 0}},
        {{15.984375f, -11.984375f, -200}, {1023, 767}},
        {{-19.140625f, 15.140625f, 0}, {-100, -100}},
        {{30.015625f, -20.015625f, 0}, {1472, 1024}},
    };
    for (const auto& c : cases)
    {
        const ScreenPoint got = ToScreen(c.world);
        EXPECT_EQ(got.x, c.screen.x) << c.world.x << ", " << c.world.y;
        EXPECT_EQ(got.y, c.screen.y) << c.world.x << ", " << c.world.y;
    }
}

TEST_F(NDSCameraTest, OrthographicBoxIsIndependentOfTheRasterShape)
{
    // The box alone sets the scale, even on a square or a very wide raster. It is 16 x 12 units on
    // a virtual screen of 1024 x 768, which gives 64 pixels per unit both ways.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1024, 768}, {800, 800}, {640, 240}})
    {
        MakeRendererCamera(width, height);
        auto* ortho = new OrthoController();
        ortho->SetTopBottom(6.0f, -6.0f);
        ortho->SetLeftRight(-8.0f, 8.0f);
        ortho->SetClipPlanes(2.0f, 50.0f);
        Install(ortho, 0, 0, 0, Vector3(0, 0, 10));
        // The view window holds half sizes, so a box from -8 to 8 and from -6 to 6 reads back as 8
        // and 6.
        const RwV2d* window = RwCameraGetViewWindow(m_camera->GetRwCamera());
        EXPECT_FLOAT_EQ(window->x, 8.0f) << width << "x" << height;
        EXPECT_FLOAT_EQ(window->y, 6.0f) << width << "x" << height;
        EXPECT_EQ(RwCameraGetProjection(m_camera->GetRwCamera()), rwPARALLEL);
        EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(m_camera->GetRwCamera()), 2.0f);
        EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(m_camera->GetRwCamera()), 50.0f);
        // 64 pixels per unit across and down.
        const ScreenPoint got = ToScreen(Vector3(4.0078125f, -3.0078125f, 0));
        // 512 + 4.0078125 * 64 = 768.5 and 384 + 3.0078125 * 64 = 576.5, both cut down. The half
        // pixel keeps small float errors from changing the result.
        EXPECT_EQ(got.x, 768) << width << "x" << height;
        EXPECT_EQ(got.y, 576) << width << "x" << height;
    }
}

TEST_F(NDSCameraTest, RoundedScreenPointsAreTheNearestOnesAndCannotOverflow)
{
    // 32 pixels per world unit: the cases sit a quarter of a pixel either
    // side of a half, and left of the screen, where truncation would give 0.
    Install(new OrthoController(), 0, 0, 0, Vector3(0, 0, 10));
    // A power of two, so the scaling adds no float error of its own.
    constexpr float kUnitsPerPixel = 1.0f / 32.0f;
    // The fourth case separates the two conversions most clearly: -0.75 is cut to 0 but rounds to
    // -1. In the third, -0.25 gives 0 either way while 767.75 gives 767 cut and 768 rounded.
    const struct
    {
        float screenX, screenY;
        ScreenPoint truncated, rounded;
    } cases[] = {
        {512.25f, 384.25f, {512, 384}, {512, 384}},
        {512.75f, 383.75f, {512, 383}, {513, 384}},
        {-0.25f, 767.75f, {0, 767}, {0, 768}},
        {-0.75f, -0.75f, {0, 0}, {-1, -1}},
        {-100.75f, 1100.75f, {-100, 1100}, {-101, 1101}},
    };
    NDSCameraManager* manager = NDSCameraManager::Instance();
    for (const auto& c : cases)
    {
        // Undoes the projection to find the world point for a wanted screen position. The y term
        // is swapped because world y grows upwards and screen y downwards.
        const Vector3 world((c.screenX - 512.0f) * kUnitsPerPixel, (384.0f - c.screenY) * kUnitsPerPixel, 0.0f);
        int truncated[2] = {};
        manager->WorldToScreen(world.x, world.y, world.z, truncated);
        int rounded[2] = {};
        manager->WorldToScreenRounded(world.x, world.y, world.z, rounded);
        EXPECT_EQ(truncated[0], c.truncated.x) << c.screenX << ", " << c.screenY;
        EXPECT_EQ(truncated[1], c.truncated.y) << c.screenX << ", " << c.screenY;
        EXPECT_EQ(rounded[0], c.rounded.x) << c.screenX << ", " << c.screenY;
        EXPECT_EQ(rounded[1], c.rounded.y) << c.screenX << ", " << c.screenY;
    }
    int far[2] = {};
    // 1e30 units is far outside the range of int, where a plain cast would be undefined, so the
    // result must stop at the limits. World y of -1e30 lies below the screen and therefore gives
    // INT_MAX.
    manager->WorldToScreenRounded(1e30f, -1e30f, 0.0f, far);
    EXPECT_EQ(far[0], INT_MAX);
    EXPECT_EQ(far[1], INT_MAX);
    manager->WorldToScreenRounded(-1e30f, 1e30f, 0.0f, far);
    EXPECT_EQ(far[0], INT_MIN);
    EXPECT_EQ(far[1], INT_MIN);

    // Without a renderer camera: zeros, as the truncating conversion.
    RwGraphics::Instance()->SetCamera(nullptr, false);
    far[0] = far[1] = -1;
    manager->WorldToScreenRounded(1.0f, 2.0f, 3.0f, far);
    EXPECT_EQ(far[0], 0);
    EXPECT_EQ(far[1], 0);
}

TEST_F(NDSCameraTest, PerspectiveViewShowsTheFieldOfViewAcrossTheScreen)
{
    // Half angle 45: at distance 10 the screen spans 10 up and 13.33 across.
    auto* perspective = new PerspectiveController();
    // The field of view is the angle from the centre to the top edge, not the full opening: 45
    // gives a window half-height of tan 45 = 1. The half-width is that times the raster's 4 / 3.
    perspective->SetFieldOfView(45.0f);
    Install(perspective, 0, 0, 0, Vector3(0, 0, 10));
    const RwV2d* window = RwCameraGetViewWindow(m_camera->GetRwCamera());
    EXPECT_NEAR(window->x, 4.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(window->y, 1.0f, 1e-5f);
    EXPECT_EQ(RwCameraGetProjection(m_camera->GetRwCamera()), rwPERSPECTIVE);

    // World units covered by one pixel in the plane z = 0, which lies 10 in front of the camera.
    const float perPixelX = 13.333333f / 512.0f;
    const float perPixelY = 10.0f / 384.0f;
    // Offsets are counted in pixels from the centre, again ending in a half. The second case is
    // 512 + 256.5 = 768.5, cut to 768, and 384 - 192.5 = 191.5, cut to 191. At z = -10 the
    // distance is 20, so the factor 2 in the world offset cancels out.
    const struct
    {
        Vector3 world;
        ScreenPoint screen;
    } cases[] = {
        {{0.5f * perPixelX, -0.5f * perPixelY, 0}, {512, 384}},
        {{256.5f * perPixelX, 192.5f * perPixelY, 0}, {768, 191}},
        // Twice as far: half as far from the centre.
        {{2 * 256.5f * perPixelX, -2 * 128.5f * perPixelY, -10}, {768, 512}},
        {{-2 * 511.5f * perPixelX, 2 * 383.5f * perPixelY, -10}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        const ScreenPoint got = ToScreen(c.world);
        EXPECT_EQ(got.x, c.screen.x) << c.world.x << ", " << c.world.y << ", " << c.world.z;
        EXPECT_EQ(got.y, c.screen.y) << c.world.x << ", " << c.world.y << ", " << c.world.z;
    }
}

TEST_F(NDSCameraTest, PointBehindAPerspectiveCameraIsNotDivided)
{
    Install(new PerspectiveController(), 0, 0, 0, Vector3(0, 0, 10));
    // On the axis 10 behind: view x and y are half the (negative) depth.
    const ScreenPoint behind = ToScreen(Vector3(0, 0, 20));
    // The depth is -10, so view x and y are -5. Without the divide they are only scaled by the
    // screen size: -5 * 1024 = -5120 and -5 * 768 = -3840.
    EXPECT_EQ(behind.x, -5120);
    EXPECT_EQ(behind.y, -3840);
    // In the camera's own plane nothing is divided either.
    const ScreenPoint level = ToScreen(Vector3(0, 0, 10));
    EXPECT_EQ(level.x, 0);
    EXPECT_EQ(level.y, 0);
}

TEST_F(NDSCameraTest, DepthRunsFromTheNearPlaneToTheFarPlane)
{
    for (const bool perspective : {true, false})
    {
        // An if rather than a conditional expression, because pointers to two different controller
        // classes have no common type there.
        CameraController* projection = nullptr;
        if (perspective)
            projection = new PerspectiveController();
        else
            projection = new OrthoController();
        Install(projection, 0, 0, 0, Vector3(0, 0, 10));
        // Depth is linear in distance for both projections and spans 0 to 8192 between the default
        // planes at 1 and 256. Distance 128.5 is (128.5 - 1) / 255 = half way, so 4096. Nothing is
        // clamped in front of the near plane: 0.5 gives -0.5 / 255 * 8192, about -16.
        const struct
        {
            float distance;
            int depth;
        } cases[] = {{1.0f, 0}, {128.5f, 4096}, {256.0f, 8192}, {0.5f, -16}};
        for (const auto& c : cases)
        {
            int out[3] = {-1, -1, -1};
            NDSCameraManager::Instance()->WorldToScreenDepth(0, 0, 10 - c.distance, out);
            EXPECT_NEAR(out[2], c.depth, 1) << "distance " << c.distance << (perspective ? " perspective" : " ortho");
            int flat[2] = {-1, -1};
            NDSCameraManager::Instance()->WorldToScreen(0, 0, 10 - c.distance, flat);
            // The depth variant must agree with the plain conversion on x and y; it only adds the
            // third value.
            EXPECT_EQ(out[0], flat[0]);
            EXPECT_EQ(out[1], flat[1]);
        }
        // Behind the camera the distance counts as positive.
        int out[3] = {-1, -1, -1};
        NDSCameraManager::Instance()->WorldToScreenDepth(0, 0, 10 + 128.5f, out);
        EXPECT_NEAR(out[2], 4096, 1);
    }
}

TEST_F(NDSCameraTest, GroundPicksLandOnHandComputedPoints)
{
    // 10 up and 10 back, tilted 45 degrees down, half angle 30.
    Install(new PerspectiveController(), -45.0f, 0, 0, Vector3(0, 10, 10));
    const float tan30 = Tan(30.0f);
    // Length of the centre ray. The camera is 10 above the ground and the ray falls at 45 degrees,
    // so it runs 10 * sqrt(2), about 14.14, before it lands at the origin.
    const float alongToGround = 10.0f * std::sqrt(2.0f);
    // With a half angle of 30 around a tilt of 45, the top ray falls 45 - 30 = 15 degrees and
    // lands at z = 10 - 37.32 = -27.32, the bottom ray 75 degrees and lands at z = 7.32. The sides
    // land at 14.14 * tan 30 * 4 / 3, about 10.89 either way. Coordinates 1024 and 768 mean the
    // far edges themselves.
    const struct
    {
        ScreenPoint screen;
        Vector3 ground;
    } cases[] = {
        {{512, 384}, {0, 0, 0}},
        // The top edge's ray falls 15 degrees, the bottom edge's 75.
        {{512, 0}, {0, 0, 10 - 10 / Tan(15.0f)}},
        {{512, 768}, {0, 0, 10 - 10 / Tan(75.0f)}},
        // The side edges meet the ground as far along as the centre does.
        {{1024, 384}, {alongToGround * tan30 * 4.0f / 3.0f, 0, 0}},
        {{0, 384}, {-alongToGround * tan30 * 4.0f / 3.0f, 0, 0}},
    };
    for (const auto& c : cases)
    {
        const Vector3 got = NDSCameraManager::Instance()->ScreenToGround(c.screen.x, c.screen.y);
        ExpectNear(got, c.ground, 1e-3f, "screen " + std::to_string(c.screen.x) + ", " + std::to_string(c.screen.y));
    }
}

TEST_F(NDSCameraTest, OrthographicGroundPickLooksStraightDown)
{
    // Straight down from 50 up over (3, -4): screen up is world -z.
    Install(new OrthoController(), -90.0f, 0, 0, Vector3(3, 50, -4));
    ExpectNear(NDSCameraManager::Instance()->ScreenToGround(512, 384), Vector3(3, 0, -4), 1e-3f, "centre");
    // 256 pixels right of the centre are 8 units, so x = 3 + 8 = 11; 192 pixels up are 6 units
    // towards -z, so z = -4 - 6 = -10.
    ExpectNear(NDSCameraManager::Instance()->ScreenToGround(768, 192), Vector3(11, 0, -10), 1e-3f, "up right");
    ExpectNear(NDSCameraManager::Instance()->ScreenToGround(0, 768), Vector3(-13, 0, 8), 1e-3f, "bottom left");
}

TEST_F(NDSCameraTest, ScreenToGroundAndBackReturnsTheScreenPoint)
{
    const struct
    {
        const char* name;
        bool perspective;
        float angleX;
        float angleY;
        Vector3 position;
    } views[] = {
        {"perspective tilted", true, -35.0f, 20.0f, {2, 12, 15}},
        {"perspective steep", true, -80.0f, -45.0f, {-5, 30, 0}},
        {"ortho tilted", false, -30.0f, 60.0f, {0, 20, 20}},
        {"ortho down", false, -90.0f, 0.0f, {1, 40, 1}},
    };
    const ScreenPoint points[] = {{512, 384}, {100, 700}, {900, 650}, {20, 500}, {1000, 420}, {512, 767}};
    for (const auto& view : views)
    {
        CameraController* projection = nullptr;
        if (view.perspective)
            projection = new PerspectiveController();
        else
            projection = new OrthoController();
        Install(projection, view.angleX, view.angleY, 0, view.position);
        for (const ScreenPoint& p : points)
        {
            const Vector3 ground = NDSCameraManager::Instance()->ScreenToGround(p.x, p.y);
            EXPECT_NEAR(ground.y, 0.0f, 1e-4f) << view.name;
            const ScreenPoint back = ToScreen(ground);
            // The ground point projects back to almost exactly a whole pixel. Float error can
            // leave it just below, say at 511.9999, which truncation turns into 511, hence the
            // tolerance of one. Rounding takes it back to 512, so the check after this one can be
            // exact.
            EXPECT_NEAR(back.x, p.x, 1) << view.name << " " << p.x << ", " << p.y;
            EXPECT_NEAR(back.y, p.y, 1) << view.name << " " << p.x << ", " << p.y;
            // To the nearest point the way back is exact.
            int nearest[2] = {-1, -1};
            NDSCameraManager::Instance()->WorldToScreenRounded(ground.x, ground.y, ground.z, nearest);
            EXPECT_EQ(nearest[0], p.x) << view.name << " " << p.x << ", " << p.y;
            EXPECT_EQ(nearest[1], p.y) << view.name << " " << p.x << ", " << p.y;
        }
    }
}

TEST_F(NDSCameraTest, RayParallelToThePlaneGivesZero)
{
    // A level camera: the centre row's rays never reach y = 0, nor does any
    // ray of a level orthographic camera.
    Install(new PerspectiveController(), 0, 0, 0, Vector3(3, 5, 10));
    ExpectNear(NDSCameraManager::Instance()->ScreenToGround(300, 384), Vector3(0, 0, 0), 0.0f, "level");
    Install(new OrthoController(), 0, 30.0f, 0, Vector3(3, 5, 10));
    ExpectNear(NDSCameraManager::Instance()->ScreenToGround(700, 100), Vector3(0, 0, 0), 0.0f, "ortho level");
    ExpectNear(NDSCameraManager::Instance()->ScreenToGround(20, 760), Vector3(0, 0, 0), 0.0f, "ortho level");
    Install(new PerspectiveController(), 0, 0, 0, Vector3(3, 5, 10));
    // The same level camera still picks the ground below the centre row.
    EXPECT_NEAR(NDSCameraManager::Instance()->ScreenToGround(512, 700).y, 0.0f, 1e-4f);
}

TEST_F(NDSCameraTest, PlaneZPicksAreInVirtualScreenUnitsOnAnyRaster)
{
    // Half angle 30 from 10 in front of the plane: half-height 10 tan 30.
    const float halfHeight = 10.0f * Tan(30.0f);
    // Picks are given in 1024 x 768 units even when the raster is smaller or larger. All three
    // rasters are 4:3, because the perspective window takes its aspect from the raster and the
    // expected points use 4 / 3.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1024, 768}, {512, 384}, {1280, 960}})
    {
        MakeRendererCamera(width, height);
        // Installed again for each raster, since a newly made renderer camera has not yet been
        // given the pose and the projection.
        Install(new PerspectiveController(), 0, 0, 0, Vector3(1, 2, 10));
        const std::string what = std::to_string(width) + "x" + std::to_string(height);
        ExpectNear(NDSCameraManager::Instance()->PixelToPlaneZ(512, 384), Vector3(1, 2, 0), 1e-3f, what);
        // Half way from the centre to the right and top edges. The half-height is about 5.77, so
        // the point is x = 1 + 3.85 and y = 2 + 2.89.
        ExpectNear(NDSCameraManager::Instance()->PixelToPlaneZ(768, 192),
                   Vector3(1 + 0.5f * halfHeight * 4.0f / 3.0f, 2 + 0.5f * halfHeight, 0), 1e-3f, what);
        ExpectNear(NDSCameraManager::Instance()->PixelToPlaneZ(0, 768),
                   Vector3(1 - halfHeight * 4.0f / 3.0f, 2 - halfHeight, 0), 1e-3f, what);
    }
}

TEST_F(NDSCameraTest, OrientationTurnsAboutZThenYThenX)
{
    // Yaw 90 carries the resting view direction (0, 0, -10) to (-10, 0, 0) and the right side (3,
    // 0, 0) to (0, 0, -3). A further pitch of -90 about the world's x axis leaves -x alone but
    // takes that right side on to (0, -3, 0), as the last case expects. Pitching first would give
    // other points.
    const struct
    {
        const char* name;
        float angleX;
        float angleY;
        float angleZ;
        Vector3 ahead; // projects to the centre
        Vector3 above; // projects straight above the centre
        Vector3 right; // projects straight right of the centre
    } cases[] = {
        {"rest", 0, 0, 0, {0, 0, -10}, {0, 3, -10}, {3, 0, -10}},
        {"yaw", 0, 90, 0, {-10, 0, 0}, {-10, 3, 0}, {-10, 0, -3}},
        {"pitch down", -90, 0, 0, {0, -10, 0}, {0, -10, -3}, {3, -10, 0}},
        {"roll", 0, 0, 90, {0, 0, -10}, {-3, 0, -10}, {0, 3, -10}},
        // The yaw comes before the pitch: turned to -x first, the pitch then
        // rolls the view about the world's x axis.
        {"yaw then pitch", -90, 90, 0, {-10, 0, 0}, {-10, 0, -3}, {-10, -3, 0}},
    };
    for (const auto& c : cases)
    {
        Install(new PerspectiveController(), c.angleX, c.angleY, c.angleZ, Vector3(0, 0, 0));
        const ScreenPoint ahead = ToScreen(c.ahead);
        EXPECT_NEAR(ahead.x, 512, 1) << c.name;
        EXPECT_NEAR(ahead.y, 384, 1) << c.name;
        const ScreenPoint above = ToScreen(c.above);
        EXPECT_NEAR(above.x, 512, 1) << c.name;
        // A loose bound is enough to prove the direction. Three units at distance 10 are about 200
        // pixels with the default half angle of 30, so the point lies near y = 184, and the one to
        // the right near x = 711.
        EXPECT_LT(above.y, 300) << c.name;
        const ScreenPoint right = ToScreen(c.right);
        EXPECT_GT(right.x, 600) << c.name;
        EXPECT_NEAR(right.y, 384, 1) << c.name;
    }
}

TEST_F(NDSCameraTest, OrientationPlacesTheCameraAtItsPosition)
{
    auto* orientation = new OrientationController();
    orientation->SetAngles(-30.0f, 45.0f, 10.0f);
    orientation->SetPosition(4, 5, 6);
    EXPECT_EQ(orientation->GetAngleY(), 45.0f);
    // Called without an NDSCamera: the pose goes to the renderer camera that is currently set, not
    // to the argument.
    orientation->Apply(nullptr, 0.0f);
    ExpectNear(m_camera->GetPosition(), Vector3(4, 5, 6), 1e-5f, "position");
    // Applying again rebuilds the pose rather than adding to it.
    orientation->Apply(nullptr, 0.0f);
    ExpectNear(m_camera->GetPosition(), Vector3(4, 5, 6), 1e-5f, "again");
    // No NDSCamera has taken this controller over, so the test has to delete it.
    delete orientation;
}

TEST_F(NDSCameraTest, TranslateCameraMovesTheView)
{
    Install(new OrthoController(), 0, 0, 0, Vector3(0, 0, 10));
    NDSCameraManager::Instance()->TranslateCamera(2.0f, -1.0f, 3.0f);
    ExpectNear(m_camera->GetPosition(), Vector3(2, -1, 13), 1e-5f, "moved");
    // The picture moves against the camera: 2 units right shifts the point 64 pixels left, and 1
    // unit down shifts it 32 pixels up. The 3 units along z do not show in an orthographic view.
    const ScreenPoint origin = ToScreen(Vector3(0.015625f, -0.015625f, 0));
    EXPECT_EQ(origin.x, 512 - 64);
    EXPECT_EQ(origin.y, 384 - 32);
}

TEST_F(NDSCameraTest, PerspectiveFieldOfViewIsTakenModulo360)
{
    PerspectiveController perspective;
    // A new controller starts with a half angle of 30, which other tests here rely on when they
    // set none.
    EXPECT_NEAR(perspective.GetSine(), 0.5f, 1e-6f);
    EXPECT_NEAR(perspective.GetCosine(), std::sqrt(3.0f) / 2.0f, 1e-6f);
    // 390 - 360 = 30, so sine and cosine must come back to the starting values.
    perspective.SetFieldOfView(390.0f);
    EXPECT_NEAR(perspective.GetSine(), 0.5f, 1e-5f);
    EXPECT_NEAR(perspective.GetCosine(), std::sqrt(3.0f) / 2.0f, 1e-5f);
    perspective.SetFieldOfView(20.0f);
    perspective.SetAspect(2.0f);
    perspective.SetClipPlanes(0.5f, 90.0f);
    perspective.Apply(nullptr, 0.0f);
    // The raster decides the aspect; the stored one is not used.
    const RwV2d* window = RwCameraGetViewWindow(m_camera->GetRwCamera());
    // With 20 degrees the half-height is tan 20, about 0.364, and the half-width 4 / 3 of that,
    // about 0.485. The aspect of 2 set above would have given 0.728.
    EXPECT_NEAR(window->x, 4.0f / 3.0f * Tan(20.0f), 1e-5f);
    EXPECT_NEAR(window->y, Tan(20.0f), 1e-5f);
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(m_camera->GetRwCamera()), 0.5f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(m_camera->GetRwCamera()), 90.0f);
}

TEST_F(NDSCameraTest, CameraOwnsAndUpdatesItsControllers)
{
    std::vector<std::string> log;
    auto* camera = new NDSCamera();
    camera->SetOrientationController(new LoggingController("pose", log));
    camera->SetProjectionController(new LoggingController("lens", log));
    camera->Update(0.25f);
    // The projection is applied before the orientation, although the orientation was set first:
    // the order belongs to the camera, not to the caller.
    EXPECT_EQ(log, (std::vector<std::string>{"lens 250", "pose 250"}));
    log.clear();
    camera->SetProjectionController(new LoggingController("lens2", log));
    // Setting a controller deletes the one it replaces at once and applies nothing; the new one
    // first runs with the next Apply or Update.
    EXPECT_EQ(log, (std::vector<std::string>{"lens deleted"}));
    log.clear();
    camera->Apply();
    // Apply runs the same controllers in the same order, with a time step of zero.
    EXPECT_EQ(log, (std::vector<std::string>{"lens2 0", "pose 0"}));
    log.clear();

    NDSCameraManager* manager = NDSCameraManager::Instance();
    // From here the manager owns the camera, so the test must not delete it. Handing it over
    // applies nothing by itself: the log checked below holds just the two entries of the update.
    manager->SetCamera(camera);
    manager->Update(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"lens2 500", "pose 500"}));
    log.clear();
    manager->SetCamera(nullptr);
    EXPECT_EQ(manager->GetCamera(), nullptr);
    // Letting go of the camera deletes it and both its controllers. The count alone is checked, so
    // the order of deletion is left open.
    EXPECT_EQ(log.size(), 2u);
    log.clear();
    manager->Update(0.5f);
    EXPECT_TRUE(log.empty());
}

TEST_F(NDSCameraTest, WithoutARendererCameraEverythingGivesZeros)
{
    // Clears the renderer's pointer but keeps m_camera alive, so the end of the test can look at
    // whether anything still reached it.
    RwGraphics::Instance()->SetCamera(nullptr, false);
    // Applying the controllers must also work with no renderer camera. The tilted pose at (0, 10,
    // 10) would show up in the position check below if it were written anywhere.
    Install(new PerspectiveController(), -45.0f, 0, 0, Vector3(0, 10, 10));
    NDSCameraManager* manager = NDSCameraManager::Instance();
    manager->TranslateCamera(1, 2, 3);
    int flat[2] = {-1, -1};
    manager->WorldToScreen(1, 2, 3, flat);
    EXPECT_EQ(flat[0], 0);
    EXPECT_EQ(flat[1], 0);
    // Starts at -1 so the zeros checked below must really have been written, the depth included.
    int deep[3] = {-1, -1, -1};
    manager->WorldToScreenDepth(1, 2, 3, deep);
    EXPECT_EQ(deep[0], 0);
    EXPECT_EQ(deep[1], 0);
    EXPECT_EQ(deep[2], 0);
    ExpectNear(manager->ScreenToGround(512, 700), Vector3(0, 0, 0), 0.0f, "ground");
    ExpectNear(manager->PixelToPlaneZ(512, 700), Vector3(0, 0, 0), 0.0f, "plane z");
    // The renderer camera itself was left alone.
    ExpectNear(m_camera->GetPosition(), Vector3(0, 0, 0), 0.0f, "untouched");
    EXPECT_EQ(RwCameraGetProjection(m_camera->GetRwCamera()), rwPERSPECTIVE);
}
