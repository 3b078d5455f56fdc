#pragma once

#include "platform/rw/RwBackend.h"
#include "platform/rw/RwFrame.h"

struct RpWorld;

// The camera's maths lives on the CPU: view window and offset, projection,
// clip planes, the view matrix, the depth mapping shared by 2D and 3D drawing,
// the frustum and pixel rays. Rasters, clears, updates and presenting go
// through the backend (RwCameraBeginUpdate and friends sit with it); they use
// RwCameraGetBackendView to hand the backend the camera as it stands.
//
// Conventions, for a camera frame with right, up and at vectors (a
// right-handed frame whose right vector points to the screen's left):
// - camera space c = p * inverse(LTM): c.z is the distance along at;
// - view matrix: v = p * viewMatrix. Perspective: v.x / v.z and v.y / v.z run
//   0..1 across the raster from its top left; parallel: v.x and v.y do; v.z
//   is the depth along at in both;
// - the view window (wx, wy) is the half-extent of what is seen at distance 1
//   (perspective) or of the whole view (parallel); the view offset (ox, oy)
//   moves the window's centre, x towards the screen's right, y up;
// - screen z (Im2D vertices, depth buffer): 0 at the near plane, 1 at the far
//   plane. zs = 1 / z for perspective and z for parallel; screen z =
//   zs * zScale + zShift. A 2D vertex given that z shares the depth buffer
//   with 3D drawing at camera depth z.
struct RwCamera
{
    RwObjectHasFrame object;
    RwRaster* frameBuffer = nullptr;
    RwRaster* zBuffer = nullptr;
    RwV2d viewWindow{1.0f, 1.0f};
    RwV2d recipViewWindow{1.0f, 1.0f};
    RwV2d viewOffset{0.0f, 0.0f};
    RwReal nearPlane = 0.05f;
    RwReal farPlane = 10.0f;
    RwReal fogPlane = 5.0f;
    RwReal zScale = 0.0f;
    RwReal zShift = 0.0f;
    RwCameraProjection projection = rwPERSPECTIVE;
    RwMatrix viewMatrix{}; // refreshed by RwCameraUpdateView
    RpWorld* world = nullptr; // set by RpWorldAddCamera
    void* backendData = nullptr;
};

constexpr RwUInt8 kRwCameraObjectType = 4;

// World-space plane: points p with dot(normal, p) + distance >= 0 are inside.
struct RwFrustumPlane
{
    RwV3d normal;
    RwReal distance;
};

enum RwFrustumTestResult : RwInt32
{
    rwSPHEREOUTSIDE = 0,
    rwSPHEREBOUNDARY = 1,
    rwSPHEREINSIDE = 2,
};

struct RwLine
{
    RwV3d start;
    RwV3d end;
};

RwCamera* RwCameraCreate();
// Detaches the frame (not destroyed) and leaves any world; rasters are the caller's.
RwBool RwCameraDestroy(RwCamera* camera);
RwCamera* RwCameraSetFrame(RwCamera* camera, RwFrame* frame);
RwFrame* RwCameraGetFrame(const RwCamera* camera);
RwCamera* RwCameraSetRaster(RwCamera* camera, RwRaster* raster);
RwRaster* RwCameraGetRaster(const RwCamera* camera);
RwCamera* RwCameraSetZRaster(RwCamera* camera, RwRaster* raster);
RwRaster* RwCameraGetZRaster(const RwCamera* camera);

// Sizes must be above zero; a bad value is refused and logged.
RwCamera* RwCameraSetViewWindow(RwCamera* camera, const RwV2d* viewWindow);
const RwV2d* RwCameraGetViewWindow(const RwCamera* camera);
RwCamera* RwCameraSetViewOffset(RwCamera* camera, const RwV2d* offset);
const RwV2d* RwCameraGetViewOffset(const RwCamera* camera);
RwCamera* RwCameraSetProjection(RwCamera* camera, RwCameraProjection projection);
RwCameraProjection RwCameraGetProjection(const RwCamera* camera);
// Near must stay above zero and below far.
RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, RwReal nearPlane);
RwReal RwCameraGetNearClipPlane(const RwCamera* camera);
RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, RwReal farPlane);
RwReal RwCameraGetFarClipPlane(const RwCamera* camera);
RwCamera* RwCameraSetFogDistance(RwCamera* camera, RwReal fogDistance);
RwReal RwCameraGetFogDistance(const RwCamera* camera);

// Recomputes the view matrix and zScale / zShift from the frame and settings.
// Begin update calls it; the getters below call it too, so they never go stale.
RwCamera* RwCameraUpdateView(RwCamera* camera);
const RwMatrix* RwCameraGetViewMatrix(RwCamera* camera);
RwReal RwCameraGetZScale(RwCamera* camera);
RwReal RwCameraGetZShift(RwCamera* camera);
// The six world-space planes: left, right, top, bottom, near, far.
void RwCameraGetFrustumPlanes(RwCamera* camera, RwFrustumPlane planes[6]);
RwFrustumTestResult RwCameraFrustumTestSphere(RwCamera* camera, const RwSphere* sphere);
// The ray through a raster pixel (0,0 = top left corner of the frame buffer),
// from the near plane to the far plane in world space. Null without a frame
// buffer or frame.
RwLine* RwCameraCalcPixelRay(RwCamera* camera, RwLine* line, const RwV2d* pixel);

// zScale and zShift of a projection and clip range (see the conventions above).
void RwCameraCalcZScaleShift(RwCameraProjection projection, RwReal nearPlane, RwReal farPlane, RwReal* zScale,
                             RwReal* zShift);
// The backend's record of the camera (rasters, matrices, window, planes).
RwBackendView RwCameraGetBackendView(RwCamera* camera);
// An OpenGL clip matrix (column-major, 16 floats) taking world positions to
// clip space: x to the right, y up, and window depth (glDepthRange 0..1) equal
// to the screen z above, so GL-drawn 3D and Im2D vertices share the depth buffer.
void RwBackendViewClipMatrix(const RwBackendView& view, RwReal out[16]);
