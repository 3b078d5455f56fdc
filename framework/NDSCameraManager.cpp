#include "framework/NDSCameraManager.h"

#include "core/MathUtil.h"
#include "graphics/Frame.h"
#include "graphics/RwGraphics.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwMatrix.h"

#include <climits>
#include <cmath>

namespace
{
// Below this a perspective depth or a ray's run across a plane counts as 0.
constexpr float kTinyDistance = 0.000001f;
constexpr float kTinyClipRange = 0.00001f;

RwCamera* RendererRwCamera()
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    return camera != nullptr ? camera->GetRwCamera() : nullptr;
}

// Toward zero like a plain conversion, but a point far off screen (or a
// degenerate view) cannot overflow the int.
int TruncateToInt(float value)
{
    return TruncateClamped(value, INT_MIN, INT_MAX);
}

int RoundToInt(float value)
{
    return TruncateToInt(std::round(value));
}

// The point in view space: x and y 0..1 across the visible area (divided by
// the distance for a perspective camera in front of it), z the distance.
RwV3d ViewPoint(RwCamera* camera, float x, float y, float z)
{
    const RwV3d world{x, y, z};
    RwV3d view;
    RwV3dTransformPoint(&view, &world, RwCameraGetViewMatrix(camera));
    return view;
}

void ToScreen(RwCamera* camera, const RwV3d& view, int out[2], int (*toInt)(float) = TruncateToInt)
{
    float w = 1.0f;
    if (RwCameraGetProjection(camera) == rwPERSPECTIVE && view.z > kTinyDistance)
        w = 1.0f / view.z;
    out[0] = toInt(view.x * w * static_cast<float>(NDSCameraManager::kScreenWidth));
    out[1] = toInt(view.y * w * static_cast<float>(NDSCameraManager::kScreenHeight));
}

// The view ray through a virtual-screen point, near plane to far plane.
bool ScreenRay(int sx, int sy, RwLine& ray)
{
    RwCamera* rwCamera = RendererRwCamera();
    if (rwCamera == nullptr)
        return false;
    Camera* camera = RwGraphics::Instance()->GetCamera();
    const RwV2d pixel{camera->GetWidth() * static_cast<float>(sx) / NDSCameraManager::kScreenWidth,
                      camera->GetHeight() * static_cast<float>(sy) / NDSCameraManager::kScreenHeight};
    return RwCameraCalcPixelRay(rwCamera, &ray, &pixel) != nullptr;
}

// Where the ray crosses the plane on which the coordinate picked by axis
// (0 x, 1 y, 2 z) is 0; (0, 0, 0) when it runs parallel to it.
Vector3 CrossAxisPlane(const RwLine& ray, int axis)
{
    const float start[3] = {ray.start.x, ray.start.y, ray.start.z};
    const float end[3] = {ray.end.x, ray.end.y, ray.end.z};
    const float run = end[axis] - start[axis];
    if (!(std::fabs(run) > kTinyDistance))
        return Vector3(0.0f, 0.0f, 0.0f);
    float point[3];
    for (int i = 0; i < 3; ++i)
        point[i] = i == axis ? 0.0f : start[i] - start[axis] * (end[i] - start[i]) / run;
    return Vector3(point[0], point[1], point[2]);
}
}

void NDSCameraManager::SetCamera(NDSCamera* camera)
{
    m_camera.reset(camera);
}

void NDSCameraManager::Update(float seconds)
{
    if (m_camera)
        m_camera->Update(seconds);
}

void NDSCameraManager::TranslateCamera(float dx, float dy, float dz)
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr)
        return;
    Frame(camera->GetFrame()).Translate(Vector3(dx, dy, dz), rwCOMBINEPOSTCONCAT);
}

namespace
{
// (0, 0) without a camera.
void WorldPointToScreen(float x, float y, float z, int out[2], int (*toInt)(float))
{
    out[0] = 0;
    out[1] = 0;
    RwCamera* camera = RendererRwCamera();
    if (camera == nullptr)
        return;
    ToScreen(camera, ViewPoint(camera, x, y, z), out, toInt);
}
}

void NDSCameraManager::WorldToScreen(float x, float y, float z, int out[2]) const
{
    WorldPointToScreen(x, y, z, out, TruncateToInt);
}

void NDSCameraManager::WorldToScreenRounded(float x, float y, float z, int out[2]) const
{
    WorldPointToScreen(x, y, z, out, RoundToInt);
}

void NDSCameraManager::WorldToScreenDepth(float x, float y, float z, int out[3]) const
{
    out[0] = 0;
    out[1] = 0;
    out[2] = 0;
    RwCamera* camera = RendererRwCamera();
    if (camera == nullptr)
        return;
    const RwV3d view = ViewPoint(camera, x, y, z);
    ToScreen(camera, view, out);
    const float nearPlane = RwCameraGetNearClipPlane(camera);
    const float range = RwCameraGetFarClipPlane(camera) - nearPlane;
    const float depth = range > kTinyClipRange ? (std::fabs(view.z) - nearPlane) * kMaxDepth / range : view.z;
    out[2] = TruncateToInt(depth);
}

Vector3 NDSCameraManager::ScreenToGround(int sx, int sy) const
{
    RwLine ray;
    if (!ScreenRay(sx, sy, ray))
        return Vector3(0.0f, 0.0f, 0.0f);
    return CrossAxisPlane(ray, 1);
}

Vector3 NDSCameraManager::PixelToPlaneZ(int px, int py) const
{
    RwLine ray;
    if (!ScreenRay(px, py, ray))
        return Vector3(0.0f, 0.0f, 0.0f);
    return CrossAxisPlane(ray, 2);
}
