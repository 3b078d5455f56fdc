/*
 * Checks the camera classes from two sides. Tests on the CameraTest fixture install a recording
 * backend, drive a camera, and then read back the rasters, clears, vertices and render states that
 * reached the backend. The PrimaryCameraWindow tests start the renderer on a real 64 x 48 window
 * instead, and read pixels or sizes after resize events. Both kinds depend on global state, the
 * installed backend or the RwGraphics singleton, so each test has to put that state back before
 * its window or cameras go away. The effect camera tests first set render states to the wrong
 * values, so that a draw passes only if it sets what it needs itself.
 */
#include "graphics/Camera.h"

#include "app/RenderWindow.h"
#include "core/Color.h"
#include "graphics/RwGraphics.h"
#include "platform/os/EventPump.h"
#include "platform/os/Window.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRecordingBackend.h"
#include "platform/rw/RwRenderState.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace
{
// Refuses rasters of one type, to reach the failure paths of Create.
class RefusingBackend : public RwRecordingBackend
{
public:
    // A masked raster type is not negative, so -1 matches none and the backend then behaves like
    // its base class.
    RwInt32 refusedType = -1;
    bool RasterCreate(RwRaster* raster) override
    {
        // The mask drops the other flag bits kept in cType, so a raster is refused by its type
        // whatever flags come with it. Returning before the base call means the refused raster is
        // not recorded either.
        if ((raster->cType & rwRASTERTYPEMASK) == refusedType)
            return false;
        return RwRecordingBackend::RasterCreate(raster);
    }
    // The flags of the last presented frame.
    RwUInt32 shownFlags = 0;
    void ShowRaster(RwRaster* raster, RwUInt32 flags) override
    {
        // The flags are kept here for the vsync check, while the raster itself goes on to the base
        // class, whose record the tests read as shown.
        shownFlags = flags;
        RwRecordingBackend::ShowRaster(raster, flags);
    }
};

// Gives each test its own recording backend. Cameras that are locals of a test body are destroyed
// before TearDown runs, so they can still release their rasters through this backend.
class CameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<RefusingBackend>();
        // The plain pointer has to be taken before the move, which leaves the unique_ptr empty. It
        // does not own the backend and is only for use between SetUp and TearDown.
        m_backend = backend.get();
        RwSetBackend(std::move(backend));
    }
    void TearDown() override { RwSetBackend(nullptr); }

    RefusingBackend* m_backend = nullptr;
};

// Sets every state a picture laid over another camera depends on to the
// opposite of what it needs, so a draw that leaves one alone shows.
void SetOppositePictureStates()
{
    // Shade mode is absent here although ExpectPictureStates checks it. Cull mode is the reverse:
    // it is set here, but only the iris test looks at it, since ExpectPictureStates has no entry
    // for it.
    const std::pair<RwRenderState, uintptr_t> opposites[] = {
        {rwRENDERSTATEFOGENABLE, 1},
        {rwRENDERSTATETEXTUREFILTER, rwFILTERNEAREST},
        {rwRENDERSTATEVERTEXALPHAENABLE, 0},
        {rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSWRAP},
        {rwRENDERSTATEZWRITEENABLE, 1},
        {rwRENDERSTATEZTESTENABLE, 1},
        {rwRENDERSTATESRCBLEND, rwBLENDONE},
        {rwRENDERSTATEDESTBLEND, rwBLENDZERO},
        {rwRENDERSTATECULLMODE, rwCULLMODECULLBACK},
    };
    // The render state call takes its value as a pointer, so the plain number is cast to one and
    // nothing is pointed at.
    for (const auto& [state, value] : opposites)
        RwRenderStateSet(state, reinterpret_cast<void*>(value));
}

// The picture is blended by its vertices' alpha, sampled linearly and
// clamped, with no fog and no depth test or write.
void ExpectPictureStates(const RwRenderStates& states, RwShadeMode shading, const std::string& what)
{
    // Shading is passed in because it differs by picture: the iris and the radial blur fade
    // between vertices and need Gouraud, while the scaled quads have one alpha and are drawn flat.
    const std::pair<RwRenderState, RwInt32> expected[] = {
        {rwRENDERSTATEFOGENABLE, 0},
        {rwRENDERSTATETEXTUREFILTER, rwFILTERLINEAR},
        {rwRENDERSTATEVERTEXALPHAENABLE, 1},
        {rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSCLAMP},
        {rwRENDERSTATEZWRITEENABLE, 0},
        {rwRENDERSTATEZTESTENABLE, 0},
        {rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA},
        {rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA},
        {rwRENDERSTATESHADEMODE, shading},
    };
    for (const auto& [state, value] : expected)
        EXPECT_EQ(states.Get(state), value) << what << ": state " << state;
}

// A 64 x 48 render window with the renderer started on it; null when either fails.
std::unique_ptr<platform::Window> StartOnWindow()
{
    // The caller must hold the returned window until it has called Exit on the graphics, because
    // the graphics is handed only a raw pointer to it.
    platform::WindowDesc desc;
    desc.title = "CameraTest";
    desc.width = 64;
    desc.height = 48;
    auto window = platform::Window::Create(desc);
    if (window == nullptr)
        return nullptr;
    RwGraphics* graphics = RwGraphics::Instance();
    // The screen size is set to the same 64 x 48 as the window, and before Initialise, so the
    // renderer starts with both in agreement.
    graphics->screenWidth = 64;
    graphics->screenHeight = 48;
    graphics->SetWindow(window.get(), -1);
    if (graphics->Initialise())
        return window;
    // Returning null destroys the window, so the graphics singleton has to let go of the pointer
    // first or it would keep one to a dead window.
    graphics->SetWindow(nullptr, -1);
    return nullptr;
}
}

TEST_F(CameraTest, ConstructionOnlyStoresTheDefaults)
{
    Camera camera;
    // Starting from 0 makes a getter that writes nothing fail, since the expected defaults are all
    // nonzero.
    float x = 0, y = 0, nearPlane = 0, farPlane = 0;
    camera.GetViewWindow(x, y);
    camera.GetClipPlanes(nearPlane, farPlane);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.5f);
    EXPECT_EQ(nearPlane, 1.0f);
    EXPECT_EQ(farPlane, 1000.0f);
    EXPECT_EQ(camera.GetRwCamera(), nullptr);
    EXPECT_EQ(camera.GetWidth(), 0.0f);
    EXPECT_EQ(camera.GetHeight(), 0.0f);
    EXPECT_FALSE(camera.HasZRaster());
    EXPECT_TRUE(camera.Destroy());
    // Nothing to clear: said so.
    EXPECT_FALSE(camera.Clear(Color(1.0f, 1.0f, 1.0f, 1.0f), rwCAMERACLEARIMAGE));
    // The clear that answered false must not have reached the backend either.
    EXPECT_TRUE(m_backend->draws.empty());
    // Nothing open: EndUpdate succeeds without asking the renderer.
    EXPECT_TRUE(camera.EndUpdate());
    EXPECT_EQ(m_backend->endUpdates, 0);
}

TEST_F(CameraTest, CreatePicksTheRasterFormatFromTheFrameDepth)
{
    struct Case
    {
        int frameDepth;
        bool renderTarget;
        // A format of -1 means the case does not check the pixel format.
        int format;
        int depth;
        int type;
        bool logsError;
    };
    // Depth 0 gives the same raster as 32. Depth 24 asks for format 888 but is stored in 32 bits.
    // Depth 8 is not a known depth: it is logged as an error, yet Create still succeeds and passes
    // the 8 on as the raster depth.
    const Case cases[] = {
        {0, false, rwRASTERFORMAT8888, 32, rwRASTERTYPECAMERA, false},
        {16, false, rwRASTERFORMAT565, 16, rwRASTERTYPECAMERA, false},
        {24, true, rwRASTERFORMAT888, 32, rwRASTERTYPECAMERATEXTURE, false},
        {32, true, rwRASTERFORMAT8888, 32, rwRASTERTYPECAMERATEXTURE, false},
        {8, false, -1, 8, rwRASTERTYPECAMERA, true},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the error count below to that case alone.
        LogCapture log;
        Camera camera;
        ASSERT_TRUE(camera.Create(32, 16, false, c.renderTarget, c.frameDepth, 0)) << c.frameDepth;
        RwRaster* raster = camera.GetFrameRaster();
        ASSERT_NE(raster, nullptr);
        if (c.format >= 0)
        {
            EXPECT_EQ(RwRasterGetFormat(raster) & rwRASTERFORMATPIXELFORMATMASK, c.format) << c.frameDepth;
        }
        EXPECT_EQ(RwRasterGetDepth(raster), c.depth) << c.frameDepth;
        EXPECT_EQ(RwRasterGetType(raster), c.type) << c.frameDepth;
        EXPECT_EQ(camera.GetWidth(), 32.0f);
        EXPECT_EQ(camera.GetHeight(), 16.0f);
        EXPECT_FALSE(camera.HasZRaster());
        EXPECT_NE(camera.GetFrame(), nullptr);
        // The message is searched with its 8 for every case, so this also shows that the accepted
        // depths do not log it.
        EXPECT_EQ(log.Contains("Camera::Create wrong frameDepth: 8"), c.logsError) << c.frameDepth;
        EXPECT_EQ(log.Errors(), c.logsError ? 1 : 0) << c.frameDepth;
    }
}

TEST_F(CameraTest, CreateCleansUpWhatItMadeWhenARasterIsRefused)
{
    struct Case
    {
        RwInt32 refused;
        const char* message;
        // The frame raster is made before the z raster. A refused frame raster therefore leaves
        // nothing to release, while a refused z raster leaves exactly the one frame raster that
        // Create must give back.
        size_t destroyed;
    };
    for (const Case& c : {Case{rwRASTERTYPECAMERA, "Camera::Create: Error, can't create the frame-raster!", 0},
                          Case{rwRASTERTYPEZBUFFER, "Camera::Create: Error, can't create the z-raster!", 1}})
    {
        LogCapture log;
        m_backend->ClearRecord();
        // Emptied for each case so that the count below covers only the rasters of the failed
        // Create.
        m_backend->destroyed.clear();
        m_backend->refusedType = c.refused;
        Camera camera;
        EXPECT_FALSE(camera.Create(16, 16, true, false, 0, 0));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(camera.GetRwCamera(), nullptr);
        EXPECT_EQ(m_backend->destroyed.size(), c.destroyed);
        // The object stays usable.
        m_backend->refusedType = -1;
        // The second Create runs on the same object, which works only if the failed one left no
        // half-made camera behind.
        EXPECT_TRUE(camera.Create(16, 16, true, false, 0, 0));
        EXPECT_TRUE(camera.HasZRaster());
    }
}

TEST_F(CameraTest, DestroyReleasesRastersAndFrame)
{
    Camera camera;
    ASSERT_TRUE(camera.Create(16, 8, true, false, 0, 0));
    // The pointers are taken while the camera still has its rasters. After Destroy they serve only
    // for comparison with the record and must not be dereferenced.
    RwRaster* frameRaster = camera.GetFrameRaster();
    RwRaster* zRaster = camera.GetZRaster();
    EXPECT_TRUE(camera.Destroy());
    EXPECT_EQ(camera.GetRwCamera(), nullptr);
    EXPECT_EQ(camera.GetFrame(), nullptr);
    // The order is part of the check: the frame raster goes first, then the z raster.
    ASSERT_EQ(m_backend->destroyed.size(), 2u);
    EXPECT_EQ(m_backend->destroyed[0], frameRaster);
    EXPECT_EQ(m_backend->destroyed[1], zRaster);
    // Destroying twice is allowed and answers true, as it does for a camera that was never
    // created.
    EXPECT_TRUE(camera.Destroy());
    // A destroyed camera has no update to begin.
    EXPECT_FALSE(camera.IsInUpdate());
    EXPECT_FALSE(camera.BeginUpdate());
}

TEST_F(CameraTest, ViewWindowKeepsThePictureUndistorted)
{
    struct Case
    {
        int width, height;
        // The renderer gets y * height / width, so 0.8 at 1024 x 768 becomes 0.8 * 768 / 1024 =
        // 0.6, and 0.3 at 100 x 200 becomes 0.6. The 64 x 64 case uses different x and y to show
        // that the result is derived from y and not from x.
        float x, y, expectedY;
    };
    for (const Case& c :
         {Case{1024, 768, 0.8f, 0.8f, 0.6f}, Case{64, 64, 0.5f, 0.4f, 0.4f}, Case{100, 200, 0.3f, 0.3f, 0.6f}})
    {
        Camera camera;
        ASSERT_TRUE(camera.Create(c.width, c.height, false, false, 0, 0));
        camera.SetViewWindow(c.x, c.y);
        EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera.GetRwCamera())->x, c.x);
        EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera.GetRwCamera())->y, c.expectedY) << c.width;
        float x = 0, y = 0;
        // The getter gives back the values as they were set. The correction for the raster's shape
        // exists only on the renderer's side, so reading and setting again does not apply it
        // twice.
        camera.GetViewWindow(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(CameraTest, ClipPlanesReachTheRendererInEitherDirection)
{
    Camera camera;
    ASSERT_TRUE(camera.Create(8, 8, false, false, 0, 0));
    // Each move crosses the other plane's old value.
    for (const auto& [nearPlane, farPlane] : {std::pair{500.0f, 2000.0f}, std::pair{0.1f, 1.0f}, std::pair{3.0f, 9.0f}})
    {
        camera.SetClipPlanes(nearPlane, farPlane);
        EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(camera.GetRwCamera()), nearPlane);
        EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(camera.GetRwCamera()), farPlane);
        float n = 0, f = 0;
        camera.GetClipPlanes(n, f);
        EXPECT_EQ(n, nearPlane);
        EXPECT_EQ(f, farPlane);
    }
}

TEST_F(CameraTest, UpdatesNestOnceAndClearSendsBytes)
{
    Camera camera;
    ASSERT_TRUE(camera.Create(8, 8, true, false, 0, 0));
    EXPECT_TRUE(camera.BeginUpdate());
    // A second begin is answered with true but does not reach the backend, and the same goes for
    // the second end. The pairs are not counted: two begins give one begin and one end in the
    // record.
    EXPECT_TRUE(camera.BeginUpdate());
    EXPECT_EQ(m_backend->beginUpdates, 1);
    EXPECT_TRUE(camera.IsInUpdate());
    EXPECT_TRUE(camera.EndUpdate());
    EXPECT_TRUE(camera.EndUpdate());
    EXPECT_EQ(m_backend->endUpdates, 1);

    EXPECT_TRUE(camera.Clear(Color(1.0f, 0.5f, 0.25f, 1.0f), rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    ASSERT_EQ(m_backend->draws.size(), 1u);
    const auto& clear = m_backend->draws[0];
    EXPECT_EQ(clear.kind, RwRecordingBackend::Kind::Clear);
    EXPECT_EQ(clear.flags, static_cast<RwUInt32>(rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127, and 0.25 gives
    // 63.75 and so 63.
    EXPECT_EQ(clear.colour.red, 255);
    EXPECT_EQ(clear.colour.green, 127);
    EXPECT_EQ(clear.colour.blue, 63);
    EXPECT_EQ(clear.colour.alpha, 255);

    // Channels outside 0..1 are held to the byte range, not wrapped.
    EXPECT_TRUE(camera.Clear(Color(1.5f, -0.5f, 3.0f, 1.01f), rwCAMERACLEARIMAGE));
    ASSERT_EQ(m_backend->draws.size(), 2u);
    // Without the limit, 1.01 would scale to 257, which cut to a byte is 1, so a slightly too
    // bright alpha would turn almost transparent.
    const auto& held = m_backend->draws[1].colour;
    EXPECT_EQ(held.red, 255);
    EXPECT_EQ(held.green, 0);
    EXPECT_EQ(held.blue, 255);
    EXPECT_EQ(held.alpha, 255);
}

TEST_F(CameraTest, SetRasterSizeResizesBothRastersAndKeepsTheViewWindow)
{
    Camera camera;
    ASSERT_TRUE(camera.Create(64, 64, true, false, 0, 0));
    // At 64 x 64 the correction changes nothing, so the renderer holds 0.8. After the resize it
    // must hold 0.8 * 768 / 1024 = 0.6, which shows that SetRasterSize works the view window out
    // again for the new shape.
    camera.SetViewWindow(0.8f, 0.8f);
    camera.SetRasterSize(1024, 768);
    EXPECT_EQ(camera.GetWidth(), 1024.0f);
    EXPECT_EQ(camera.GetHeight(), 768.0f);
    EXPECT_EQ(RwRasterGetWidth(camera.GetZRaster()), 1024);
    EXPECT_EQ(RwRasterGetHeight(camera.GetZRaster()), 768);
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera.GetRwCamera())->y, 0.6f);
}

TEST_F(CameraTest, PrimaryCameraPresentsItsFrameRaster)
{
    PrimaryCamera camera;
    EXPECT_FALSE(camera.ShowRaster());
    EXPECT_TRUE(camera.Create(32, 24, nullptr));
    EXPECT_TRUE(camera.HasZRaster());
    EXPECT_TRUE(camera.ShowRaster());
    // Just one entry, so the ShowRaster call made before Create presented nothing.
    ASSERT_EQ(m_backend->shown.size(), 1u);
    EXPECT_EQ(m_backend->shown[0], camera.GetFrameRaster());
    // Frames wait for the display, so the picture does not tear.
    EXPECT_EQ(m_backend->shownFlags & rwRASTERFLIPWAITVSYNC, rwRASTERFLIPWAITVSYNC);

    // A refused raster still answers true, with no camera behind it.
    LogCapture log;
    PrimaryCamera refused;
    // Set only now, because the first camera above needed its frame raster. Callers of
    // PrimaryCamera::Create cannot rely on its result and have to look at GetRwCamera, as the next
    // checks do.
    m_backend->refusedType = rwRASTERTYPECAMERA;
    EXPECT_TRUE(refused.Create(32, 24, nullptr));
    EXPECT_EQ(refused.GetRwCamera(), nullptr);
    EXPECT_EQ(log.Errors(), 1);
}

TEST_F(CameraTest, PositionAndHeadingComeFromTheCamerasFrame)
{
    Camera camera;
    // With no frame to read, both getters answer a default vector instead of failing. The same
    // holds again after Destroy, checked at the end.
    EXPECT_EQ(camera.GetPosition(), Vector3());
    EXPECT_EQ(camera.GetAt(), Vector3());
    ASSERT_TRUE(camera.Create(8, 8, false, false, 0, 0));
    // Turned a quarter about y, so the heading swings from +z to +x, then moved.
    const RwV3d yAxis = {0.0f, 1.0f, 0.0f};
    const RwV3d offset = {3.0f, -2.0f, 7.0f};
    // REPLACE discards whatever the frame held, and POSTCONCAT moves it after the turn, along the
    // world's axes. Joined the other way round, the offset would be turned too, and (3, -2, 7)
    // would end up as (7, -2, -3).
    RwFrameRotate(camera.GetFrame(), &yAxis, 90.0f, rwCOMBINEREPLACE);
    RwFrameTranslate(camera.GetFrame(), &offset, rwCOMBINEPOSTCONCAT);
    const Vector3 position = camera.GetPosition();
    const Vector3 at = camera.GetAt();
    EXPECT_FLOAT_EQ(position.x, 3.0f);
    EXPECT_FLOAT_EQ(position.y, -2.0f);
    EXPECT_FLOAT_EQ(position.z, 7.0f);
    // The heading comes out of a sine and cosine of 90 degrees in floats, so it is compared with a
    // small tolerance.
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 0.0f, 1e-5f);
    EXPECT_NEAR(at.z, 0.0f, 1e-5f);
    camera.Destroy();
    EXPECT_EQ(camera.GetPosition(), Vector3());
}

TEST(PrimaryCameraWindow, FollowsTheRenderWindowSize)
{
    // Declared before the window so that it outlives it and covers start-up as well as shutdown;
    // the error count is read at the very end.
    LogCapture log;
    auto window = StartOnWindow();
    ASSERT_NE(window, nullptr);
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->CreateCamera();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->GetRwCamera(), nullptr);

    // The event is handed straight to RenderWindow, so the test does not wait for the system to
    // deliver a resize.
    platform::Event resized;
    resized.type = platform::EventType::Resized;
    resized.width = 80;
    resized.height = 40;
    RenderWindow::Get().HandleEvent(resized);
    EXPECT_EQ(camera->GetWidth(), 80.0f);
    EXPECT_EQ(camera->GetHeight(), 40.0f);
    // The corrected view window follows the new shape: 0.8 * 40 / 80 = 0.4.
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera->GetRwCamera())->y, 0.4f);

    // The resized raster is drawn into in full; a sub-camera over its right
    // half paints only that half.
    ASSERT_TRUE(camera->Clear(Color(0.0f, 1.0f, 0.0f, 1.0f), rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    {
        // The inner scope ends the sub-camera while its parent still exists, well before
        // DestroyCamera below.
        SubCamera sub;
        // The rectangle is x, y, width and height as fractions of the parent, so on 80 x 40 this
        // covers columns 40 to 79 over the full height.
        ASSERT_TRUE(sub.Create(camera, Rect(0.5f, 0.0f, 0.5f, 1.0f), false));
        ASSERT_TRUE(sub.Clear(Color(1.0f, 0.0f, 0.0f, 1.0f), rwCAMERACLEARIMAGE));
    }
    RwRaster* raster = camera->GetFrameRaster();
    // Pixels may be read only between lock and unlock, so both are decoded to colour values first
    // and compared afterwards.
    const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    ASSERT_NE(pixels, nullptr);
    // This is the pixel at column 78, row 38, at 4 bytes a pixel. Column 78 does not exist in the
    // 64 wide raster the window began with, so red here shows that drawing reaches the enlarged
    // part. The next one, column 10 and row 2, lies left of the sub-camera and must still be
    // green.
    const RwRGBA corner =
        RwRasterDecodePixel(RwRasterGetFormat(raster), pixels + 38 * RwRasterGetStride(raster) + 4 * 78);
    const RwRGBA left = RwRasterDecodePixel(RwRasterGetFormat(raster), pixels + 2 * RwRasterGetStride(raster) + 4 * 10);
    RwRasterUnlock(raster);
    EXPECT_NEAR(corner.red, 255, 2);
    EXPECT_NEAR(corner.green, 0, 2);
    EXPECT_NEAR(left.green, 255, 2);
    EXPECT_NEAR(left.red, 0, 2);

    // The iris lays a render target's picture over the window camera: fully
    // at amount 0, not at all with kind 2 at 255.
    {
        EffectsCamera effects(camera);
        // Made as a render target because the iris uses this camera's frame raster as the texture
        // of its draws.
        ASSERT_TRUE(effects.Create(80, 40, false, true, 0, 0));
        ASSERT_TRUE(effects.Clear(Color(0.0f, 0.0f, 1.0f, 1.0f), rwCAMERACLEARIMAGE));
        struct Case
        {
            int kind;
            float amount;
            int blue;
        };
        // Amount 0 leaves the picture opaque, so the blue covers the green. Kind 2 at 255 makes it
        // fully transparent, so blue is 0 and the green underneath stays.
        for (const Case& c : {Case{0, 0.0f, 255}, Case{2, 255.0f, 0}})
        {
            // The window is painted green again for each case, since the blue left by the one
            // before would spoil the second.
            ASSERT_TRUE(camera->Clear(Color(0.0f, 1.0f, 0.0f, 1.0f), rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
            effects.RenderIris(c.kind, c.amount);
            const RwUInt8* shown = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
            ASSERT_NE(shown, nullptr);
            // One point at the centre and one near each of two opposite corners, so both the
            // middle and the outer part of the iris are looked at.
            for (const auto& [x, y] : {std::pair{40, 20}, std::pair{2, 2}, std::pair{77, 37}})
            {
                const RwRGBA pixel =
                    RwRasterDecodePixel(RwRasterGetFormat(raster), shown + y * RwRasterGetStride(raster) + 4 * x);
                EXPECT_NEAR(pixel.blue, c.blue, 3) << c.kind << " " << x << "," << y;
                // The picture is pure blue over pure green, so what one channel gains the other
                // loses and the two add up to 255.
                EXPECT_NEAR(pixel.green, 255 - c.blue, 3) << c.kind << " " << x << "," << y;
            }
            RwRasterUnlock(raster);
        }
    }
    EXPECT_TRUE(graphics->EndFrame(true));

    // The order matters: the camera goes while the renderer still runs, then the renderer stops,
    // then the singleton is deleted. The window is released last, when the function returns.
    graphics->DestroyCamera();
    // Without a camera the resize reaches nothing.
    RenderWindow::Get().HandleEvent(resized);
    graphics->Exit();
    RwGraphics::DestroyInstance();
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}

// A window of no width or no height (minimised) gives the camera nothing to
// draw into: the camera keeps its picture until the window has a size again.
TEST(PrimaryCameraWindow, AWindowOfNoSizeLeavesTheCameraAsItWas)
{
    LogCapture log;
    auto window = StartOnWindow();
    ASSERT_NE(window, nullptr);
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->CreateCamera();
    PrimaryCamera* camera = graphics->GetPrimaryCamera();
    ASSERT_NE(camera, nullptr);

    struct Case
    {
        int width, height;
        float expectedWidth, expectedHeight;
    };
    // The camera starts at 64 x 48, so the first case moves it to 80 x 40. The zero sizes must
    // then keep 80 x 40, the last usable size and not the first one. 1 x 1 is still accepted, and
    // 72 x 36 shows that resizing goes on working after the refusals.
    for (const Case& c : {Case{80, 40, 80, 40}, Case{0, 30, 80, 40}, Case{30, 0, 80, 40}, Case{0, 0, 80, 40},
                          Case{1, 1, 1, 1}, Case{72, 36, 72, 36}})
    {
        platform::Event resized;
        resized.type = platform::EventType::Resized;
        resized.width = c.width;
        resized.height = c.height;
        RenderWindow::Get().HandleEvent(resized);
        EXPECT_EQ(camera->GetWidth(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(camera->GetHeight(), c.expectedHeight) << c.width << "x" << c.height;
        EXPECT_NE(camera->GetFrameRaster(), nullptr) << c.width << "x" << c.height;
    }

    graphics->DestroyCamera();
    graphics->Exit();
    RwGraphics::DestroyInstance();
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}

// Each game state makes the window camera anew in its Init: it must take the
// window's size as the window's size messages left it, below the developer
// frame's menu bar, not the size asked for at start-up.
TEST(PrimaryCameraWindow, ACameraMadeLaterHasTheWindowsPresentClientArea)
{
    LogCapture log;
    auto window = StartOnWindow();
    ASSERT_NE(window, nullptr);
    RwGraphics* graphics = RwGraphics::Instance();

    // The developer frame's bar grows the window, so the picture keeps the
    // configured size.
    window->SetClientTop(10);
    // The camera must come out 48 high, not 38: the size set here is the picture's, and the 10
    // rows of the bar are not taken out of it.
    window->SetClientSize(64, 48);
    graphics->CreateCamera();
    ASSERT_NE(graphics->GetPrimaryCamera(), nullptr);
    EXPECT_EQ(graphics->GetPrimaryCamera()->GetWidth(), 64.0f);
    EXPECT_EQ(graphics->GetPrimaryCamera()->GetHeight(), 48.0f);

    // The developer makes the window larger; the state that comes next
    // makes its camera of the new size.
    window->SetClientSize(80, 60);
    graphics->DestroyCamera();
    graphics->CreateCamera();
    ASSERT_NE(graphics->GetPrimaryCamera(), nullptr);
    EXPECT_EQ(graphics->GetPrimaryCamera()->GetWidth(), 80.0f);
    EXPECT_EQ(graphics->GetPrimaryCamera()->GetHeight(), 60.0f);

    graphics->DestroyCamera();
    window->SetClientTop(0);
    graphics->Exit();
    RwGraphics::DestroyInstance();
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}

TEST_F(CameraTest, SubCameraLooksIntoARectangleOfItsParent)
{
    Camera parent;
    ASSERT_TRUE(parent.Create(1024, 768, true, false, 0, 0));
    SubCamera sub;
    ASSERT_TRUE(sub.Create(&parent, Rect(0.5f, 0.5f, 0.5f, 0.5f), false));
    EXPECT_EQ(sub.GetParent(), &parent);
    EXPECT_EQ(sub.GetWidth(), 512.0f);
    EXPECT_EQ(sub.GetHeight(), 384.0f);
    for (RwRaster* raster : {sub.GetFrameRaster(), sub.GetZRaster()})
    {
        // The rectangle's fractions are applied to the parent's size, so both the size and the
        // offset are 0.5 * 1024 = 512 and 0.5 * 768 = 384. Frame and z raster must agree, or depth
        // would be tested against the wrong part of the parent.
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(RwRasterGetWidth(raster), 512);
        EXPECT_EQ(RwRasterGetHeight(raster), 384);
        EXPECT_EQ(raster->nOffsetX, 512);
        EXPECT_EQ(raster->nOffsetY, 384);
    }
    // Each sub-raster is a view into the parent's raster of the same kind and shares its pixels.
    EXPECT_EQ(RwRasterGetParent(sub.GetFrameRaster()), parent.GetFrameRaster());
    EXPECT_EQ(RwRasterGetParent(sub.GetZRaster()), parent.GetZRaster());
    // The view window is corrected for the sub-camera's own 512 x 384.
    sub.SetViewWindow(0.8f, 0.8f);
    // Worked out from the sub-raster's size: 0.8 * 384 / 512 = 0.6.
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(sub.GetRwCamera())->y, 0.6f);

    // After the parent grows, the sub-rasters follow on request.
    parent.SetRasterSize(200, 100);
    EXPECT_TRUE(sub.CreateSubRasters());
    // The same fractions on the parent's new 200 x 100 give a width of 100 and a vertical offset
    // of 50.
    EXPECT_EQ(RwRasterGetWidth(sub.GetFrameRaster()), 100);
    EXPECT_EQ(sub.GetFrameRaster()->nOffsetY, 50);

    // Resizing the parent may have released rasters, so the list is emptied to leave only what
    // Recreate and its views destroy.
    m_backend->destroyed.clear();
    EXPECT_TRUE(sub.Recreate());
    EXPECT_EQ(RwRasterGetParent(sub.GetFrameRaster()), parent.GetFrameRaster());
    EXPECT_EQ(RwRasterGetWidth(sub.GetFrameRaster()), 100);
    // Views own no pixels: the parent's stay.
    EXPECT_TRUE(m_backend->destroyed.empty());
    EXPECT_TRUE(sub.Destroy());
    EXPECT_EQ(sub.GetRwCamera(), nullptr);
    EXPECT_EQ(parent.GetWidth(), 200.0f);
    // A destroyed sub-camera has nothing to lay over its parent.
    EXPECT_FALSE(sub.CreateSubRasters());
    EXPECT_EQ(sub.GetFrameRaster(), nullptr);
}

TEST_F(CameraTest, SubCameraFailuresAreLogged)
{
    LogCapture log;
    Camera parent;
    ASSERT_TRUE(parent.Create(64, 64, false, false, 0, 0));
    SubCamera outside;
    // Creation succeeds; the sub-raster of an empty rectangle does not.
    EXPECT_TRUE(outside.Create(&parent, Rect(0.0f, 0.0f, 0.0f, 0.5f), false));
    // Create answers true here although there is no frame sub-raster, so a caller learns of it
    // only from the log or from a later CreateSubRasters.
    EXPECT_TRUE(log.Contains("SubCamera::Create: RwRasterSubRaster (for Raster) failed!"));
    // The parent was made without depth, so the sub-camera has none either, and that is not an
    // error.
    EXPECT_FALSE(outside.HasZRaster());
    // Asked again, the refusal is reported, not passed off as success.
    EXPECT_FALSE(outside.CreateSubRasters());

    // A parent remade without depth leaves a sub-camera that had depth
    // nothing to look into.
    Camera deep;
    ASSERT_TRUE(deep.Create(64, 64, true, false, 0, 0));
    SubCamera half;
    ASSERT_TRUE(half.Create(&deep, Rect(0.0f, 0.0f, 0.5f, 0.5f), false));
    ASSERT_TRUE(half.HasZRaster());
    // Makes sure the depth message is not in the log yet, so that finding it further down can only
    // come from the CreateSubRasters call after the parent was remade.
    ASSERT_FALSE(log.Contains("(for ZRaster)"));
    // The parent is remade in place, so the sub-camera's pointer to it stays valid while the
    // rasters behind it change.
    deep.Destroy();
    ASSERT_TRUE(deep.Create(64, 64, false, false, 0, 0));
    EXPECT_FALSE(half.CreateSubRasters());
    EXPECT_TRUE(log.Contains("SubCamera::Create: RwRasterSubRaster (for ZRaster) failed!")) << log.Text();

    SubCamera orphan;
    EXPECT_FALSE(orphan.Create(nullptr, Rect(0.0f, 0.0f, 1.0f, 1.0f), false));
    EXPECT_EQ(orphan.GetRwCamera(), nullptr);
    // Without a parent there is no area to look into.
    EXPECT_EQ(orphan.GetWidth(), 0.0f);
    EXPECT_EQ(orphan.GetHeight(), 0.0f);
    EXPECT_TRUE(log.Contains("SubCamera::Create: Failed to Create the Subcamera!"));
}

TEST_F(CameraTest, IrisFadesTheRimAndKeepsTheCentreByKind)
{
    Camera target;
    ASSERT_TRUE(target.Create(200, 100, false, false, 0, 0));
    EffectsCamera effects(&target);
    ASSERT_TRUE(effects.Create(200, 100, false, true, 0, 0));
    // Vertices take the current camera's near plane, not the effect camera's.
    target.SetClipPlanes(0.25f, 100.0f);
    effects.SetClipPlanes(2.0f, 100.0f);
    // Sets the current camera for the length of the test and clears it in the destructor, so a
    // failing ASSERT, which returns at once, does not leave the singleton pointing at a dead
    // local. Declared after both cameras, it is destroyed before them.
    struct CurrentCamera
    {
        explicit CurrentCamera(Camera* camera) { RwGraphics::Instance()->SetCamera(camera, false); }
        ~CurrentCamera() { RwGraphics::Instance()->SetCamera(nullptr, false); }
    } current(&target);
    struct Case
    {
        int kind;
        float amount;
        // In each case the rim's alpha is 255 - amount, so 100 gives 155. Kinds 0 and 1 keep the
        // centre at 255, while kinds 2 and 3 fade it along with the rim and have an inner radius
        // of 0.
        int innerAlpha, outerAlpha;
        float innerRadius;
        // How far short of the rim the picture's edge is pulled in.
        float textureInset;
    };
    // The distance from the centre to a corner is about 111.80, and the extra 4 makes it 115.80.
    // The rim is built of straight edges that run inside the circle: with 32 even steps their
    // middles lie at about 115.24, still beyond the corners, whereas without the 4 they would fall
    // short at about 111.27.
    const float outer = std::sqrt(100.0f * 100.0f + 50.0f * 50.0f) + 4.0f;
    for (const Case& c : {Case{0, 255.0f, 255, 0, 50.0f, 0.0f}, Case{1, 100.0f, 255, 155, 25.0f, 10.0f},
                          Case{2, 255.0f, 0, 0, 0.0f, 0.0f}, Case{3, 100.0f, 155, 155, 0.0f, 0.0f},
                          Case{0, 0.0f, 255, 255, 50.0f, 0.0f}})
    {
        m_backend->ClearRecord();
        // Repeated for each case, since the iris before has already left the right states behind
        // and would hide one that is not set.
        SetOppositePictureStates();
        effects.RenderIris(c.kind, c.amount);
        ASSERT_EQ(m_backend->draws.size(), 2u) << c.kind;
        // RenderIris opens the target's update and closes it again itself, with ring and disc
        // drawn in the same one.
        EXPECT_EQ(m_backend->beginUpdates, 1);
        EXPECT_EQ(m_backend->endUpdates, 1);
        EXPECT_FALSE(target.IsInUpdate());
        const auto& ring = m_backend->draws[0];
        const auto& disc = m_backend->draws[1];
        EXPECT_EQ(ring.primitive, rwPRIMTYPETRISTRIP);
        EXPECT_EQ(disc.primitive, rwPRIMTYPETRIFAN);
        ASSERT_EQ(ring.vertices2D.size(), 128u);
        ASSERT_EQ(disc.vertices2D.size(), 65u);
        // The picture drawn is the effect camera's raster, and it lands in the raster of the
        // camera given to the constructor.
        EXPECT_EQ(ring.states.TextureRaster(), effects.GetFrameRaster());
        EXPECT_EQ(ring.target, target.GetFrameRaster());
        for (const auto* draw : {&ring, &disc})
        {
            ExpectPictureStates(draw->states, rwSHADEMODEGOURAUD, "iris");
            EXPECT_EQ(draw->states.Get(rwRENDERSTATECULLMODE), rwCULLMODECULLNONE);
        }
        for (size_t i = 0; i < 128; ++i)
        {
            const RwIm2DVertex& v = ring.vertices2D[i];
            EXPECT_EQ(v.z, RwIm2DGetNearScreenZ()) << i;
            // rhw is 1 / near plane: 1 / 0.25 = 4 for the current camera. The effect camera's near
            // plane of 2 would give 0.5, so the two cannot be confused.
            EXPECT_FLOAT_EQ(v.rhw, 4.0f) << i;
            // The 128 vertices are 32 steps of four: inner start, inner end, outer start, outer
            // end. The first two of each four lie on the inner edge.
            const bool isInner = i % 4 < 2;
            const float radius = isInner ? c.innerRadius : outer;
            // Alpha is the top byte of the packed colour.
            EXPECT_EQ(static_cast<int>(v.emissiveColor >> 24), isInner ? c.innerAlpha : c.outerAlpha) << i;
            EXPECT_NEAR(std::hypot(v.x - 100.0f, v.y - 50.0f), radius, 1e-3f) << i;
            // The picture is sampled along the same ray, as a fraction of the
            // 200 x 100 screen, reaching the texture radius.
            const float textureRadius = isInner ? c.innerRadius : outer - c.textureInset;
            // For kind 1 the rim sits at 115.80 but samples the picture at 105.80, a factor of
            // about 0.914. A vertex straight to the right then has u = 0.5 + 105.80 / 200 = 1.029
            // instead of 1.079. With an inner radius of 0 the division is skipped and the sample
            // is the centre, 0.5.
            const float along = radius > 0.0f ? textureRadius / radius : 0.0f;
            EXPECT_NEAR(v.u, 0.5f + (v.x - 100.0f) * along / 200.0f, 1e-4f) << c.kind << " " << i;
            EXPECT_NEAR(v.v, 0.5f + (v.y - 50.0f) * along / 100.0f, 1e-4f) << c.kind << " " << i;
        }
        // Each step of the ring starts where the one before it ended.
        for (size_t i = 4; i < 128; i += 4)
        {
            // Edge 0 is the inner start and edge 2 the outer start; the matching ends of the step
            // before are one vertex further on, at 1 and 3. A gap here would show as a slit in the
            // ring.
            for (size_t edge : {0u, 2u})
            {
                const RwIm2DVertex& from = ring.vertices2D[i + edge];
                const RwIm2DVertex& before = ring.vertices2D[i - 4 + edge + 1];
                EXPECT_NEAR(from.x, before.x, 1e-3f) << c.kind << " " << i;
                EXPECT_NEAR(from.y, before.y, 1e-3f) << c.kind << " " << i;
            }
        }
        // The disc fans from the picture's centre through the ring's inner edge.
        EXPECT_EQ(disc.vertices2D[0].x, 100.0f);
        EXPECT_EQ(disc.vertices2D[0].y, 50.0f);
        EXPECT_EQ(disc.vertices2D[0].u, 0.5f);
        EXPECT_EQ(disc.vertices2D[0].v, 0.5f);
        EXPECT_EQ(static_cast<int>(disc.vertices2D[0].emissiveColor >> 24), c.innerAlpha);
        for (size_t i = 0; i < 64; ++i)
        {
            const RwIm2DVertex& inDisc = disc.vertices2D[1 + i];
            // Picks just the inner vertices of each step: i = 0, 1, 2, 3 map to ring vertices 0,
            // 1, 4, 5. Position and colour are compared exactly, because any difference would
            // leave a visible seam between disc and ring.
            const RwIm2DVertex& inRing = ring.vertices2D[(i / 2) * 4 + i % 2];
            EXPECT_EQ(inDisc.x, inRing.x) << i;
            EXPECT_EQ(inDisc.y, inRing.y) << i;
            EXPECT_EQ(inDisc.u, inRing.u) << i;
            EXPECT_EQ(inDisc.emissiveColor, inRing.emissiveColor) << i;
        }
    }
}

TEST_F(CameraTest, ScaledPictureCoversTheTargetEnlarged)
{
    Camera target;
    ASSERT_TRUE(target.Create(200, 100, false, false, 0, 0));
    EffectsCamera effects(&target);
    ASSERT_TRUE(effects.Create(200, 100, false, true, 0, 0));
    // No current camera is set in this test: RenderScaled takes the near plane from the effect
    // camera itself, unlike the iris.
    effects.SetClipPlanes(0.5f, 100.0f);
    SetOppositePictureStates();
    effects.RenderScaled(1.5f);
    ASSERT_EQ(m_backend->draws.size(), 1u);
    const auto& quad = m_backend->draws[0];
    ExpectPictureStates(quad.states, rwSHADEMODEFLAT, "scaled");
    ASSERT_EQ(quad.vertices2D.size(), 4u);
    // The whole picture, corner to corner, half its size again past each edge.
    struct Corner
    {
        float x, y, u, v;
    };
    // The scale places the far edge: 200 * 1.5 = 300 on the right, and the left edge lies as far
    // out on its side, at 200 - 300 = -100. In height that is 150 and -50. Texture coordinates
    // stay 0 to 1, so the picture itself is stretched.
    const Corner corners[4] = {{-100.0f, -50.0f, 0.0f, 0.0f},
                               {300.0f, -50.0f, 1.0f, 0.0f},
                               {300.0f, 150.0f, 1.0f, 1.0f},
                               {-100.0f, 150.0f, 0.0f, 1.0f}};
    for (size_t i = 0; i < 4; ++i)
    {
        const RwIm2DVertex& v = quad.vertices2D[i];
        EXPECT_EQ(v.x, corners[i].x) << i;
        EXPECT_EQ(v.y, corners[i].y) << i;
        EXPECT_EQ(v.u, corners[i].u) << i;
        EXPECT_EQ(v.v, corners[i].v) << i;
        // The depth is the near plane's own value, 0.5, and rhw is its inverse, 2.
        EXPECT_EQ(v.z, 0.5f) << i;
        EXPECT_FLOAT_EQ(v.rhw, 2.0f) << i;
        EXPECT_EQ(static_cast<int>(v.emissiveColor >> 24), 63) << i;
    }
    // Two triangles split along a diagonal, so together they cover the quad once.
    ASSERT_EQ(quad.primitive, rwPRIMTYPETRILIST);
    ASSERT_EQ(quad.indices.size(), 6u);
    int shared = 0;
    int sharedSum = 0;
    for (size_t t = 0; t < 2; ++t)
    {
        const RwImVertexIndex* tri = &quad.indices[t * 3];
        // A triangle that names a corner twice has no area and would leave half of the quad
        // undrawn.
        EXPECT_TRUE(tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2]) << t;
    }
    for (size_t i = 0; i < 4; ++i)
    {
        const bool inFirst = std::count(quad.indices.begin(), quad.indices.begin() + 3, i) == 1;
        const bool inSecond = std::count(quad.indices.begin() + 3, quad.indices.end(), i) == 1;
        // Each corner must be used by at least one triangle, or part of the quad is missing. Those
        // used by both are the ends of the shared edge.
        EXPECT_TRUE(inFirst || inSecond) << i;
        if (inFirst && inSecond)
        {
            ++shared;
            sharedSum += static_cast<int>(i);
        }
    }
    EXPECT_EQ(shared, 2);
    // The corners are numbered round the quad, so the diagonals 0-2 and 1-3 add up to 2 and 4,
    // while neighbouring corners add up to 1, 3 or 5. The sum thus tells a split along a diagonal
    // from two triangles that overlap along a side.
    EXPECT_TRUE(sharedSum == 2 || sharedSum == 4) << sharedSum;
}

TEST_F(CameraTest, MotionBlurSmearsItsPictureWhenItsUpdateEnds)
{
    Camera target;
    ASSERT_TRUE(target.Create(200, 100, false, false, 0, 0));
    MotionBlurCamera blur(&target);
    ASSERT_TRUE(blur.Create(200, 100, false, true, 0, 0));
    blur.blur = 0.5f;
    blur.SetClipPlanes(0.5f, 100.0f);
    ASSERT_TRUE(blur.BeginUpdate());
    // Cleared after BeginUpdate so that the record holds only what EndUpdate draws.
    m_backend->ClearRecord();
    SetOppositePictureStates();
    EXPECT_TRUE(blur.EndUpdate());
    // One radial fan, then three scaled quads. The order counts, as each is laid over the ones
    // before.
    ASSERT_EQ(m_backend->draws.size(), 4u);
    ExpectPictureStates(m_backend->draws[0].states, rwSHADEMODEGOURAUD, "radial");
    for (size_t i = 1; i < 4; ++i)
        ExpectPictureStates(m_backend->draws[i].states, rwSHADEMODEFLAT, "scaled " + std::to_string(i));
    const auto& fan = m_backend->draws[0];
    EXPECT_EQ(fan.primitive, rwPRIMTYPETRIFAN);
    EXPECT_EQ(fan.target, target.GetFrameRaster());
    EXPECT_EQ(fan.states.TextureRaster(), blur.GetFrameRaster());
    // One centre and 51 rim vertices: fifty steps need a fifty-first vertex in the place of the
    // first to close the fan.
    ASSERT_EQ(fan.vertices2D.size(), 52u);
    // Clear at the centre, half strength (blur 0.5) on the rim, the rim an
    // ellipse through the screen's corners, closed where it began.
    const RwIm2DVertex& centre = fan.vertices2D[0];
    EXPECT_EQ(centre.x, 100.0f);
    EXPECT_EQ(centre.y, 50.0f);
    EXPECT_EQ(centre.u, 0.5f);
    EXPECT_EQ(centre.v, 0.5f);
    EXPECT_EQ(static_cast<int>(centre.emissiveColor >> 24), 0);
    for (size_t i = 0; i < 52; ++i)
    {
        const RwIm2DVertex& v = fan.vertices2D[i];
        // Drawn in front, at the blurred camera's own near plane.
        EXPECT_EQ(v.z, 0.5f) << i;
        EXPECT_FLOAT_EQ(v.rhw, 2.0f) << i;
        if (i == 0)
            continue;
        // Half of 255 is 127.5, which is cut to 127.
        EXPECT_EQ(static_cast<int>(v.emissiveColor >> 24), 127) << i;
        // Dividing by width and height turns the ellipse into a circle in units of the picture. A
        // corner is at (0.5, 0.5), a distance of 0.7071, so that is the radius of the whole rim.
        // The same two numbers added to 0.5 are the texture coordinates.
        const float c = (v.x - 100.0f) / 200.0f;
        const float s = (v.y - 50.0f) / 100.0f;
        EXPECT_NEAR(std::hypot(c, s), 0.7071f, 1e-4f) << i;
        EXPECT_NEAR(v.u, 0.5f + c, 1e-4f) << i;
        EXPECT_NEAR(v.v, 0.5f + s, 1e-4f) << i;
        // Fifty even steps round the centre.
        if (i > 1)
        {
            const RwIm2DVertex& before = fan.vertices2D[i - 1];
            const float turn = std::atan2(s, c) - std::atan2((before.y - 50.0f) / 100.0f, (before.x - 100.0f) / 200.0f);
            // atan2 jumps from pi to -pi once round the circle, and the remainder takes that jump
            // out of the difference. What is left must be +0.1257 each time, so the steps are even
            // and all turn the same way.
            EXPECT_NEAR(std::remainder(turn, 6.2831853f), 6.2831853f / 50.0f, 1e-3f) << i;
        }
    }
    // The rim begins straight to the right of the centre, at x = 100 + 141.42 = 241.42, past the
    // edge of the screen.
    EXPECT_NEAR(fan.vertices2D[1].x, 100.0f + 200.0f * 0.7071f, 1e-3f);
    EXPECT_NEAR(fan.vertices2D[51].x, fan.vertices2D[1].x, 1e-3f);
    EXPECT_NEAR(fan.vertices2D[51].y, fan.vertices2D[1].y, 1e-3f);
    const float scales[3] = {1.0f, 1.005f, 1.01f};
    for (int i = 0; i < 3; ++i)
    {
        const auto& quad = m_backend->draws[static_cast<size_t>(i + 1)];
        ASSERT_EQ(quad.vertices2D.size(), 4u);
        EXPECT_EQ(quad.target, target.GetFrameRaster());
        EXPECT_EQ(quad.states.TextureRaster(), blur.GetFrameRaster());
        // Vertex 2 is the bottom right corner, whose x is the width times the scale: 200, 201 and
        // 202. The first quad covers the target exactly and the others spread slightly beyond it.
        EXPECT_NEAR(quad.vertices2D[2].x, 200.0f * scales[i], 1e-3f) << i;
        EXPECT_EQ(static_cast<int>(quad.vertices2D[0].emissiveColor >> 24), 255 - 107) << i;
        EXPECT_FLOAT_EQ(quad.vertices2D[0].rhw, 2.0f) << i;
    }
    // The blur opened the target's update for its own draws, so it also has to have closed it.
    EXPECT_FALSE(target.IsInUpdate());

    // With nothing to smear onto, the update still ends, drawing nothing.
    MotionBlurCamera alone(nullptr);
    ASSERT_TRUE(alone.Create(32, 32, false, true, 0, 0));
    ASSERT_TRUE(alone.BeginUpdate());
    m_backend->ClearRecord();
    EXPECT_TRUE(alone.EndUpdate());
    EXPECT_FALSE(alone.IsInUpdate());
    EXPECT_TRUE(m_backend->draws.empty());
}
