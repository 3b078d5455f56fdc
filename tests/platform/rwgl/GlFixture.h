/*
 * Gives GL tests a window, a running engine and helpers to draw and read pixels, and fails any
 * test during which an error was logged. GlFixture starts and stops everything around each test
 * and also makes a camera; GlEngineSuite does the costly start once per suite and leaves cameras
 * and rasters to the tests. Both depend on the same order: log hook, window, engine init, open,
 * start, and the reverse on the way out. The logged errors sit in one static list that both
 * classes share.
 */
#pragma once

#include "platform/os/PlatformLog.h"
#include "platform/os/Window.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwImmediate.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rwgl/RwEngine.h"
#include "platform/rwgl/RwGlBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The engine started on an offscreen window, and a camera with its own colour
// and z rasters looking along +z from the origin.
class GlFixture : public testing::Test
{
protected:
    // Static because the log hook is a plain function and has no fixture object to reach.
    static inline std::vector<std::string> s_errors;

    // Keeps only messages of level Error; warnings and the rest do not fail a test.
    static void CaptureLog(platform::LogLevel level, const char* text)
    {
        if (level == platform::LogLevel::Error)
            s_errors.emplace_back(text);
    }

    void SetUp() override
    {
        s_errors.clear();
        // Installed before the window is made, so errors from creating it and from starting the
        // engine count as well.
        platform::SetLogHook(&GlFixture::CaptureLog);
        platform::WindowDesc desc;
        desc.title = "rwgl test";
        desc.width = 64;
        desc.height = 48;
        m_window = platform::Window::Create(desc);
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(RwEngineInit(0x200000));
        // The engine gets a bare pointer; m_window keeps ownership and must outlive the engine.
        RwEngineOpenParams params{m_window.get()};
        ASSERT_TRUE(RwEngineOpen(&params));
        ASSERT_TRUE(RwEngineStart());
        m_camera = MakeCamera(64, 48);
    }

    // Camera and rasters go while the engine still runs, the window only after the engine has
    // ended. The hook stays until then, so errors logged during shutdown fail the test too.
    void TearDown() override
    {
        DestroyCamera(m_camera);
        for (RwRaster* raster : m_rasters)
            RwRasterDestroy(raster);
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
        m_window.reset();
        platform::SetLogHook(nullptr);
        // The message is evaluated only when the check fails, so front() always has an element to
        // return.
        EXPECT_TRUE(s_errors.empty()) << s_errors.front();
    }

    // The camera comes with its own frame and two rasters of the given size, which DestroyCamera
    // releases with it. The new frame is left unmoved, hence the view from the origin.
    RwCamera* MakeCamera(int width, int height)
    {
        RwCamera* camera = RwCameraCreate();
        RwCameraSetFrame(camera, RwFrameCreate());
        RwCameraSetRaster(camera, RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(camera, RwRasterCreate(width, height, 0, rwRASTERTYPEZBUFFER));
        RwCameraSetNearClipPlane(camera, 1.0f);
        RwCameraSetFarClipPlane(camera, 100.0f);
        return camera;
    }

    static void DestroyCamera(RwCamera* camera)
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, when m_camera may still
        // be null.
        if (camera == nullptr)
            return;
        // Frame and rasters are fetched first, since the camera cannot be asked for them once it
        // is destroyed.
        RwFrame* frame = RwCameraGetFrame(camera);
        RwRaster* raster = RwCameraGetRaster(camera);
        RwRaster* zRaster = RwCameraGetZRaster(camera);
        RwCameraSetFrame(camera, nullptr);
        RwCameraDestroy(camera);
        RwFrameDestroy(frame);
        RwRasterDestroy(raster);
        RwRasterDestroy(zRaster);
    }

    // Hands the raster back so that the call can wrap its creation. GlFixture::TearDown destroys
    // everything kept, so a test must not destroy such a raster itself.
    RwRaster* Keep(RwRaster* raster)
    {
        m_rasters.push_back(raster);
        return raster;
    }

    void ClearCamera(RwCamera* camera, RwRGBA colour = {0, 0, 0, 255})
    {
        RwCameraClear(camera, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    }

    // Pixels of a camera raster (top row first) as RGBA.
    static std::vector<RwRGBA> ReadBack(RwRaster* raster)
    {
        std::vector<RwRGBA> pixels;
        // When the lock fails the result is empty, so a caller should check the size before
        // indexing.
        const RwUInt8* data = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        if (data == nullptr)
            return pixels;
        const int width = RwRasterGetWidth(raster);
        const int height = RwRasterGetHeight(raster);
        // Rows are stepped by the stride, which may be larger than width * bpp. With a stride of
        // 256 and 4 bytes per pixel, pixel (3, 2) starts at 2 * 256 + 3 * 4 = 524.
        const int stride = RwRasterGetStride(raster);
        const int bpp = RwRasterFormatBytesPerPixel(RwRasterGetFormat(raster));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(RwRasterDecodePixel(RwRasterGetFormat(raster), data + y * stride + x * bpp));
        RwRasterUnlock(raster);
        return pixels;
    }

    // Compares red, green and blue separately and ignores alpha. With the default tolerance, 253
    // passes for an expected 255 and 252 does not.
    static ::testing::AssertionResult Near(const RwRGBA& got, int r, int g, int b, int tolerance = 2)
    {
        if (std::abs(got.red - r) <= tolerance && std::abs(got.green - g) <= tolerance &&
            std::abs(got.blue - b) <= tolerance)
            return ::testing::AssertionSuccess();
        // The casts make the channels print as numbers; as bytes they would print as characters.
        return ::testing::AssertionFailure() << "got (" << int(got.red) << ", " << int(got.green) << ", "
                                             << int(got.blue) << ") expected (" << r << ", " << g << ", " << b << ")";
    }

    static RwIm2DVertex Vertex2D(float x, float y, RwUInt32 colour, float z = 0.0f, float rhw = 1.0f, float u = 0.0f,
                                 float v = 0.0f)
    {
        return RwIm2DVertex{x, y, z, rhw, colour, u, v};
    }

    // A quad as two triangles in the engine's winding (counter-clockwise on screen).
    static void Quad2D(float x, float y, float w, float h, RwUInt32 colour, float z = 0.0f, float rhw = 1.0f)
    {
        // Corners run from top left through top right and bottom right to bottom left, with
        // texture coordinates from 0 to 1 to match.
        RwIm2DVertex v[4] = {Vertex2D(x, y, colour, z, rhw, 0, 0), Vertex2D(x + w, y, colour, z, rhw, 1, 0),
                             Vertex2D(x + w, y + h, colour, z, rhw, 1, 1), Vertex2D(x, y + h, colour, z, rhw, 0, 1)};
        // Both triangles share the diagonal from corner 0 to corner 2. The first goes bottom left,
        // bottom right, top left; listing the corners the other way round would reverse the
        // winding.
        RwIm2DRenderTriangle(v, 4, 3, 2, 0);
        RwIm2DRenderTriangle(v, 4, 2, 1, 0);
    }

    static void SetState(RwRenderState state, uintptr_t value)
    {
        RwRenderStateSet(state, reinterpret_cast<void*>(value));
    }

    std::unique_ptr<platform::Window> m_window;
    RwCamera* m_camera = nullptr;
    std::vector<RwRaster*> m_rasters;
};

// GlFixture's window and engine, started once for a whole suite: starting
// them costs about a second on a busy machine, far more than the few frames
// a test draws. Each test makes its own target and textures. A suite starts
// it from its SetUpTestSuite with StartSuite and ends it with StopSuite.
class GlEngineSuite : public GlFixture
{
protected:
    // Returns at the first step that fails, without reporting it. The three flags record how far
    // it got: SetUp then fails each test, and StopSuite undoes only what was done.
    static void StartSuite(const char* title, int width, int height)
    {
        platform::SetLogHook(&GlFixture::CaptureLog);
        platform::WindowDesc desc;
        desc.title = title;
        desc.width = width;
        desc.height = height;
        s_window = platform::Window::Create(desc);
        if (s_window == nullptr || !RwEngineInit(0x200000))
            return;
        s_initialised = true;
        RwEngineOpenParams params{s_window.get()};
        if (!RwEngineOpen(&params))
            return;
        s_opened = true;
        s_started = RwEngineStart();
    }

    // Works after a partial start as well. The flags are cleared so that another suite using these
    // statics can start afresh.
    static void StopSuite()
    {
        if (s_started)
            RwEngineStop();
        if (s_opened)
            RwEngineClose();
        if (s_initialised)
            RwEngineTerm();
        s_started = s_opened = s_initialised = false;
        s_window.reset();
        platform::SetLogHook(nullptr);
    }

    // Replaces GlFixture's version, so m_window and m_camera stay null here. Clearing the list
    // also drops errors logged by StartSuite or an earlier test; a failed start is seen through
    // s_started alone.
    void SetUp() override
    {
        s_errors.clear();
        ASSERT_TRUE(s_started) << "the GL engine did not start";
    }

    // Checks the log only; the engine keeps running for the next test, and no camera or raster is
    // released here.
    void TearDown() override { EXPECT_TRUE(s_errors.empty()) << (s_errors.empty() ? "" : s_errors.front()); }

private:
    static inline std::unique_ptr<platform::Window> s_window;
    static inline bool s_initialised = false;
    static inline bool s_opened = false;
    static inline bool s_started = false;
};
