/*
 * Wraps a RenderWare camera together with the frame and rasters it needs, which Create builds and
 * Destroy releases. Drawing goes between BeginUpdate and EndUpdate, with m_inUpdate recording
 * whether such a pair is open. The view window and clip planes are also stored here, so they can
 * be read back and the window reapplied after a resize. PrimaryCamera presents its picture in a
 * window, while SubCamera owns no pixels and draws into a rectangle of its parent's rasters.
 */
#include "graphics/Camera.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwRaster.h"

#include <algorithm>

namespace
{
// For example 0.5 gives 127.5 and becomes 127, while 1.2 gives 306 and is held at 255.
RwUInt8 ChannelByte(float value)
{
    // Truncated like the renderer expects; clamped so a stray value cannot wrap.
    return static_cast<RwUInt8>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}
}

Camera::~Camera()
{
    Destroy();
}

// Builds the parts in the order frame raster, z raster, frame, camera. Each failure releases what
// was made before it, and m_camera is set only once all of them exist. A camera already held is
// not released here, so Destroy must come first, as in SubCamera::Recreate.
bool Camera::Create(int width, int height, bool withZRaster, bool renderTarget, int frameDepth, int zDepth)
{
    int format = rwRASTERFORMATDEFAULT;
    int depth = frameDepth;
    switch (frameDepth)
    {
    case 0:
        break;
    case 16:
        format = rwRASTERFORMAT565;
        break;
    case 24:
        format = rwRASTERFORMAT888;
        // The 888 format has 24 bits of colour but is requested with 32-bit pixels.
        depth = 32;
        break;
    case 32:
        format = rwRASTERFORMAT8888;
        break;
    default:
        // Only logged: creation goes on with the default format and the depth as given.
        DebugError("Camera::Create wrong frameDepth: %d\n", frameDepth);
        break;
    }
    int type = renderTarget ? rwRASTERTYPECAMERATEXTURE : rwRASTERTYPECAMERA;
    // A camera of no size only looks into another camera's pixels.
    const int allocate = (width == 0 && height == 0) ? rwRASTERDONTALLOCATE : 0;
    type |= allocate;
    RwRaster* frameRaster = RwRasterCreate(width, height, depth, format | type);
    if (frameRaster == nullptr)
    {
        DebugError("Camera::Create: Error, can't create the frame-raster!\n");
        return false;
    }
    RwRaster* zRaster = nullptr;
    if (withZRaster)
    {
        zRaster = RwRasterCreate(width, height, zDepth, rwRASTERTYPEZBUFFER | allocate);
        if (zRaster == nullptr)
        {
            DebugError("Camera::Create: Error, can't create the z-raster!\n");
            RwRasterDestroy(frameRaster);
            return false;
        }
    }
    RwFrame* frame = RwFrameCreate();
    if (frame == nullptr)
    {
        DebugError("Camera::Create: Failed to create a frame!\n");
        RwRasterDestroy(frameRaster);
        if (zRaster != nullptr)
            RwRasterDestroy(zRaster);
        return false;
    }
    RwCamera* camera = RwCameraCreate();
    if (camera == nullptr)
    {
        DebugError("Camera::Create: Error, can't create the camera!\n");
        RwRasterDestroy(frameRaster);
        if (zRaster != nullptr)
            RwRasterDestroy(zRaster);
        RwFrameDestroy(frame);
        return false;
    }
    RwCameraSetRaster(camera, frameRaster);
    RwCameraSetZRaster(camera, zRaster);
    RwCameraSetFrame(camera, frame);
    m_camera = camera;
    m_inUpdate = false;
    return true;
}

// Having no camera counts as success, so repeated calls are harmless. The destructors rely on
// this: after ~SubCamera has run Destroy, ~Camera calls it again and finds nothing left.
bool Camera::Destroy()
{
    if (m_camera == nullptr)
        return true;
    // An open update is closed while the rasters it draws into still exist.
    if (m_inUpdate)
        EndUpdate();
    // A camera that drew a scene stays recorded as the world's after another
    // becomes current (the HUD and effects cameras do): the record goes with it.
    if (RwGraphics::HasInstance())
        RwGraphics::Instance()->ForgetWorldCamera(m_camera);
    RwRaster* frameRaster = RwCameraGetRaster(m_camera);
    RwRaster* zRaster = RwCameraGetZRaster(m_camera);
    // Rasters and frame are detached before they are destroyed, so the camera never points at
    // freed objects. The pointers were fetched above because the camera no longer knows them
    // afterwards.
    RwCameraSetRaster(m_camera, nullptr);
    RwCameraSetZRaster(m_camera, nullptr);
    if (frameRaster != nullptr)
        RwRasterDestroy(frameRaster);
    if (zRaster != nullptr)
        RwRasterDestroy(zRaster);
    if (RwFrame* frame = RwCameraGetFrame(m_camera))
    {
        RwCameraSetFrame(m_camera, nullptr);
        RwFrameDestroy(frame);
    }
    RwCameraDestroy(m_camera);
    m_camera = nullptr;
    m_inUpdate = false;
    return true;
}

float Camera::GetWidth()
{
    RwRaster* raster = GetFrameRaster();
    return raster != nullptr ? static_cast<float>(RwRasterGetWidth(raster)) : 0.0f;
}

float Camera::GetHeight()
{
    RwRaster* raster = GetFrameRaster();
    return raster != nullptr ? static_cast<float>(RwRasterGetHeight(raster)) : 0.0f;
}

bool Camera::Clear(const Color& colour, int clearMode)
{
    if (m_camera == nullptr)
        return false;
    const RwRGBA bytes = {ChannelByte(colour.r), ChannelByte(colour.g), ChannelByte(colour.b), ChannelByte(colour.a)};
    return RwCameraClear(m_camera, &bytes, clearMode) != nullptr;
}

// Calls do not nest: a second one returns true without beginning again, and a single EndUpdate
// closes the update.
bool Camera::BeginUpdate()
{
    if (!m_inUpdate)
        m_inUpdate = m_camera != nullptr && RwCameraBeginUpdate(m_camera) != nullptr;
    return m_inUpdate;
}

// True means that no update is open, also when none was begun. If the renderer refuses to end it,
// the flag stays set and a later call tries again.
bool Camera::EndUpdate()
{
    if (m_inUpdate && RwCameraEndUpdate(m_camera) != nullptr)
        m_inUpdate = false;
    return !m_inUpdate;
}

// x and y are stored as given, and only the renderer's copy of y is divided by the aspect ratio.
// At 640 by 480 a window of 0.5, 0.5 is passed on as 0.5, 0.375. A missing size counts as aspect
// 1, which avoids a division by zero.
void Camera::SetViewWindow(float x, float y)
{
    m_viewWindowX = x;
    m_viewWindowY = y;
    const float width = GetWidth();
    const float height = GetHeight();
    const float aspect = (width == 0.0f || height == 0.0f) ? 1.0f : width / height;
    if (m_camera == nullptr)
        return;
    const RwV2d viewWindow = {x, y / aspect};
    RwCameraSetViewWindow(m_camera, &viewWindow);
}

void Camera::GetViewWindow(float& x, float& y)
{
    x = m_viewWindowX;
    y = m_viewWindowY;
}

void Camera::SetClipPlanes(float nearPlane, float farPlane)
{
    m_nearPlane = nearPlane;
    m_farPlane = farPlane;
    if (m_camera == nullptr)
        return;
    // The renderer keeps near below far at every step: a far plane moving out
    // goes first, or a new near beyond the old far would be refused.
    if (farPlane > RwCameraGetFarClipPlane(m_camera))
    {
        RwCameraSetFarClipPlane(m_camera, farPlane);
        RwCameraSetNearClipPlane(m_camera, nearPlane);
    }
    else
    {
        RwCameraSetNearClipPlane(m_camera, nearPlane);
        RwCameraSetFarClipPlane(m_camera, farPlane);
    }
}

void Camera::GetClipPlanes(float& nearPlane, float& farPlane)
{
    nearPlane = m_nearPlane;
    farPlane = m_farPlane;
}

void Camera::SetRasterSize(int width, int height)
{
    if (RwRaster* raster = GetFrameRaster())
        RwRasterResize(raster, width, height);
    if (RwRaster* raster = GetZRaster())
        RwRasterResize(raster, width, height);
    // The new size may change the aspect ratio, so the stored window is applied again. From 640 by
    // 480 to 1280 by 720, a y of 0.5 changes from 0.375 to about 0.281.
    SetViewWindow(m_viewWindowX, m_viewWindowY);
}

RwRaster* Camera::GetFrameRaster()
{
    return m_camera != nullptr ? RwCameraGetRaster(m_camera) : nullptr;
}

RwRaster* Camera::GetZRaster()
{
    return m_camera != nullptr ? RwCameraGetZRaster(m_camera) : nullptr;
}

RwFrame* Camera::GetFrame()
{
    return m_camera != nullptr ? RwCameraGetFrame(m_camera) : nullptr;
}

bool Camera::HasZRaster()
{
    return GetZRaster() != nullptr;
}

// Reads the frame's own matrix, which is relative to a parent frame if it has one. The frame made
// by Create starts without a parent, so this is then the world position. Without a frame the
// result is a default Vector3.
Vector3 Camera::GetPosition()
{
    RwFrame* frame = GetFrame();
    if (frame == nullptr)
        return Vector3();
    const RwMatrix* matrix = RwFrameGetMatrix(frame);
    return Vector3(matrix->pos.x, matrix->pos.y, matrix->pos.z);
}

Vector3 Camera::GetAt()
{
    RwFrame* frame = GetFrame();
    if (frame == nullptr)
        return Vector3();
    const RwMatrix* matrix = RwFrameGetMatrix(frame);
    return Vector3(matrix->at.x, matrix->at.y, matrix->at.z);
}

PrimaryCamera::~PrimaryCamera() = default;

// Uses the default colour and depth formats, with a z raster. The window is kept for ShowRaster.
bool PrimaryCamera::Create(int width, int height, platform::Window* window)
{
    m_window = window;
    Camera::Create(width, height, true, false, 0, 0);
    return true;
}

bool PrimaryCamera::ShowRaster()
{
    if (m_camera == nullptr)
        return false;
    return RwCameraShowRaster(m_camera, m_window, 1) != nullptr;
}

SubCamera::~SubCamera()
{
    SubCamera::Destroy();
}

// The rectangle is given in fractions of the parent's size. Parent and rectangle are stored before
// the check, and Recreate reuses them. The parent must outlive this camera's use, since the size
// is read from it on each call.
bool SubCamera::Create(Camera* parent, const Rect& rect, bool renderTarget)
{
    m_parent = parent;
    m_rect = rect;
    m_hasDepth = parent != nullptr && parent->HasZRaster();
    // Size 0 by 0 creates rasters without pixels of their own, ready to be pointed into the
    // parent's. A z raster is made only if the parent has one to share.
    if (parent == nullptr || !Camera::Create(0, 0, m_hasDepth, renderTarget, 0, 0))
    {
        DebugError("SubCamera::Create: Failed to Create the Subcamera!\n");
        return false;
    }
    CreateSubRasters();
    return true;
}

bool SubCamera::CreateSubRasters()
{
    if (m_parent == nullptr || m_camera == nullptr)
        return false;
    const float parentWidth = m_parent->GetWidth();
    const float parentHeight = m_parent->GetHeight();
    // Fractions become whole pixels by truncation. In a 1280 by 720 parent, x 0.5, y 0, width 0.5
    // and height 0.5 give a 640 by 360 area starting at 640, 0.
    const RwRect pixels = {static_cast<RwInt32>(parentWidth * m_rect.x), static_cast<RwInt32>(parentHeight * m_rect.y),
                           static_cast<RwInt32>(parentWidth * m_rect.width),
                           static_cast<RwInt32>(parentHeight * m_rect.height)};
    // On success RwRasterSubRaster returns its first argument, so m_frameSubRaster is the camera's
    // own raster again and not a second one to free. That is why Destroy merely clears it.
    m_frameSubRaster = RwRasterSubRaster(RwCameraGetRaster(m_camera), m_parent->GetFrameRaster(), &pixels);
    if (m_frameSubRaster == nullptr)
    {
        DebugError("SubCamera::Create: RwRasterSubRaster (for Raster) failed!\n");
        return false;
    }
    if (m_hasDepth)
    {
        m_zSubRaster = RwRasterSubRaster(RwCameraGetZRaster(m_camera), m_parent->GetZRaster(), &pixels);
        if (m_zSubRaster == nullptr)
        {
            DebugError("SubCamera::Create: RwRasterSubRaster (for ZRaster) failed!\n");
            return false;
        }
    }
    return true;
}

// Builds the camera and its rasters anew from the stored parent and rectangle, which
// Camera::Destroy leaves untouched. The new sub-rasters refer to the parent's present rasters and
// size.
bool SubCamera::Recreate()
{
    m_frameSubRaster = nullptr;
    m_zSubRaster = nullptr;
    Camera::Destroy();
    return SubCamera::Create(m_parent, m_rect, true);
}

bool SubCamera::Destroy()
{
    m_frameSubRaster = nullptr;
    m_zSubRaster = nullptr;
    Camera::Destroy();
    return true;
}

// Computed from the parent and not truncated, so it can differ slightly from the raster: a quarter
// of 1366 is 341.5 here but 341 pixels there.
float SubCamera::GetWidth()
{
    return m_parent != nullptr ? m_parent->GetWidth() * m_rect.width : 0.0f;
}

float SubCamera::GetHeight()
{
    return m_parent != nullptr ? m_parent->GetHeight() * m_rect.height : 0.0f;
}

void SubCamera::SetViewWindow(float x, float y)
{
    Camera::SetViewWindow(x, y);
}

void SubCamera::SetClipPlanes(float nearPlane, float farPlane)
{
    Camera::SetClipPlanes(nearPlane, farPlane);
}
