/*
 * Turns a camera's settings and the world matrix of its frame into the view matrix, the depth
 * scale and shift, frustum planes, pixel rays and an OpenGL clip matrix. Changing a setting leaves
 * the view matrix and depth values as they were until RwCameraUpdateView runs; the getters for
 * those values and for the backend view run it first. Frustum planes and pixel rays bypass the
 * view matrix and work from the settings directly, so they need no update beforehand.
 * RwCameraCalcZScaleShift supplies the depth mapping both to the camera's fields and to the clip
 * matrix, which keeps the two in agreement.
 */
#include "platform/rw/RwCamera.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RwRaster.h"

#include <algorithm>
#include <cmath>

// Worlds drop a destroyed camera through this hook (set by the world code).
void (*g_rwCameraLeaveWorld)(RwCamera* camera) = nullptr;

RwCamera* RwCameraCreate()
{
    RwCamera* camera = new RwCamera();
    camera->object.type = kRwCameraObjectType;
    RwMatrixSetIdentity(&camera->viewMatrix);
    // Fills the derived fields from the defaults, so a camera with no frame yet already has a
    // depth mapping: near 0.05 and far 10 give a zShift of about 1.005.
    RwCameraUpdateView(camera);
    return camera;
}

RwBool RwCameraDestroy(RwCamera* camera)
{
    if (camera == nullptr)
        return false;
    if (camera->world != nullptr && g_rwCameraLeaveWorld != nullptr)
        g_rwCameraLeaveWorld(camera);
    // The frame's object list holds a raw pointer into this camera, so it must be taken out before
    // the delete; otherwise the frame's next update would walk into freed memory.
    RwObjectHasFrameSetFrame(&camera->object, nullptr);
    delete camera;
    return true;
}

RwCamera* RwCameraSetFrame(RwCamera* camera, RwFrame* frame)
{
    RwObjectHasFrameSetFrame(&camera->object, frame);
    return camera;
}

RwFrame* RwCameraGetFrame(const RwCamera* camera)
{
    return camera->object.frame;
}

RwCamera* RwCameraSetRaster(RwCamera* camera, RwRaster* raster)
{
    camera->frameBuffer = raster;
    return camera;
}

RwRaster* RwCameraGetRaster(const RwCamera* camera)
{
    return camera->frameBuffer;
}

RwCamera* RwCameraSetZRaster(RwCamera* camera, RwRaster* raster)
{
    camera->zBuffer = raster;
    return camera;
}

RwRaster* RwCameraGetZRaster(const RwCamera* camera)
{
    return camera->zBuffer;
}

RwCamera* RwCameraSetViewWindow(RwCamera* camera, const RwV2d* viewWindow)
{
    // Written as a negated "greater than" so that NaN is refused too. Both sizes are checked
    // before anything is stored, so a refused call keeps the old window.
    if (!(viewWindow->x > 0.0f) || !(viewWindow->y > 0.0f))
    {
        platform::Log(platform::LogLevel::Error, "RwCameraSetViewWindow: bad view window %f x %f\n", viewWindow->x,
                      viewWindow->y);
        return nullptr;
    }
    camera->viewWindow = *viewWindow;
    // ProjectionPart reads the reciprocal while the frustum and pixel rays read the window itself,
    // so the two must change together.
    camera->recipViewWindow = {1.0f / viewWindow->x, 1.0f / viewWindow->y};
    return camera;
}

const RwV2d* RwCameraGetViewWindow(const RwCamera* camera)
{
    return &camera->viewWindow;
}

RwCamera* RwCameraSetViewOffset(RwCamera* camera, const RwV2d* offset)
{
    camera->viewOffset = *offset;
    return camera;
}

const RwV2d* RwCameraGetViewOffset(const RwCamera* camera)
{
    return &camera->viewOffset;
}

RwCamera* RwCameraSetProjection(RwCamera* camera, RwCameraProjection projection)
{
    // The maths below treats whatever is not rwPARALLEL as perspective, so an unknown value has to
    // be stopped here.
    if (projection != rwPERSPECTIVE && projection != rwPARALLEL)
    {
        platform::Log(platform::LogLevel::Error, "RwCameraSetProjection: unknown projection %d\n",
                      static_cast<int>(projection));
        return nullptr;
    }
    camera->projection = projection;
    return camera;
}

RwCameraProjection RwCameraGetProjection(const RwCamera* camera)
{
    return camera->projection;
}

RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, RwReal nearPlane)
{
    // NaN fails this test as well. There is no comparison with the far plane, so the two planes
    // can be set in either order.
    if (!(nearPlane > 0.0f))
    {
        platform::Log(platform::LogLevel::Error, "RwCameraSetNearClipPlane: bad near plane %f\n", nearPlane);
        return nullptr;
    }
    camera->nearPlane = nearPlane;
    return camera;
}

RwReal RwCameraGetNearClipPlane(const RwCamera* camera)
{
    return camera->nearPlane;
}

RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, RwReal farPlane)
{
    if (!(farPlane > 0.0f))
    {
        platform::Log(platform::LogLevel::Error, "RwCameraSetFarClipPlane: bad far plane %f\n", farPlane);
        return nullptr;
    }
    camera->farPlane = farPlane;
    return camera;
}

RwReal RwCameraGetFarClipPlane(const RwCamera* camera)
{
    return camera->farPlane;
}

RwCamera* RwCameraSetFogDistance(RwCamera* camera, RwReal fogDistance)
{
    // Stored unchecked: no matrix or depth value here depends on it, and it is simply passed on in
    // the backend view.
    camera->fogPlane = fogDistance;
    return camera;
}

RwReal RwCameraGetFogDistance(const RwCamera* camera)
{
    return camera->fogPlane;
}

// Solves zs * zScale + zShift for 0 at near and 1 at far. Perspective with near 1 and far 2 gives
// scale -2 and shift 2: depth 1 has zs 1 and lands on 0, depth 2 has zs 0.5 and lands on 1.
// Parallel with near 1 and far 3 gives 0.5 and -0.5.
void RwCameraCalcZScaleShift(RwCameraProjection projection, RwReal nearPlane, RwReal farPlane, RwReal* zScale,
                             RwReal* zShift)
{
    // The near plane maps to screen z 0 and the far plane to 1.
    const double n = nearPlane;
    // A far plane at or before the near one would divide by zero or reverse the depth, so the
    // range becomes a sliver of 0.001. In float that sliver would be rounded away beside a near
    // plane of, say, 100000; double keeps it.
    double f = farPlane;
    if (f <= n)
        f = n + 1e-3;
    if (projection == rwPARALLEL)
    {
        *zScale = static_cast<RwReal>(1.0 / (f - n));
        *zShift = static_cast<RwReal>(-n / (f - n));
    }
    else
    {
        *zScale = static_cast<RwReal>(n * f / (n - f));
        *zShift = static_cast<RwReal>(f / (f - n));
    }
}

namespace
{
// A camera without a frame is treated as standing at the world origin with unrotated axes.
RwMatrix CameraLTM(RwCamera* camera)
{
    RwMatrix ltm;
    if (camera->object.frame != nullptr)
        ltm = *RwFrameGetLTM(camera->object.frame);
    else
        RwMatrixSetIdentity(&ltm);
    return ltm;
}

// Camera space to view space (the projection half of the view matrix).
RwMatrix ProjectionPart(const RwCamera* camera)
{
    // Half the reciprocal, because the window is a half-extent while the view runs 0 to 1 over the
    // full width. With window 1 x 1 and no offset, the perspective camera point (-2, 0, 2) becomes
    // v = (2, 1, 2), and dividing by v.z gives (1, 0.5): the right edge, halfway down.
    const RwReal sx = 0.5f * camera->recipViewWindow.x;
    const RwReal sy = 0.5f * camera->recipViewWindow.y;
    const RwReal cx = 0.5f - camera->viewOffset.x * sx;
    const RwReal cy = 0.5f + camera->viewOffset.y * sy;
    RwMatrix p{};
    // Camera x points to the screen's left, so it is negated.
    p.right = {-sx, 0.0f, 0.0f};
    p.up = {0.0f, -sy, 0.0f};
    if (camera->projection == rwPARALLEL)
    {
        // Parallel views are not divided by depth, so the centre is a plain translation.
        p.at = {0.0f, 0.0f, 1.0f};
        p.pos = {cx, cy, 0.0f};
    }
    else
    {
        // The centre is multiplied by depth here, so that it comes out unchanged once x and y are
        // divided by v.z. Placed in pos it would shrink with distance.
        p.at = {cx, cy, 1.0f};
        p.pos = {0.0f, 0.0f, 0.0f};
    }
    return p;
}

RwV3d CameraToWorld(const RwMatrix& ltm, RwV3d c)
{
    RwV3d out;
    RwV3dTransformPoint(&out, &c, &ltm);
    return out;
}
}

RwCamera* RwCameraUpdateView(RwCamera* camera)
{
    // Points are row vectors, so the inverse world matrix comes first in the product and the
    // projection second. A world matrix that cannot be inverted is replaced by identity, which
    // keeps the view matrix defined.
    const RwMatrix ltm = CameraLTM(camera);
    RwMatrix inverse;
    if (RwMatrixInvert(&inverse, &ltm) == nullptr)
        RwMatrixSetIdentity(&inverse);
    const RwMatrix projection = ProjectionPart(camera);
    RwMatrixMultiply(&camera->viewMatrix, &inverse, &projection);
    camera->viewMatrix.flags = 0;
    RwCameraCalcZScaleShift(camera->projection, camera->nearPlane, camera->farPlane, &camera->zScale,
                            &camera->zShift);
    return camera;
}

const RwMatrix* RwCameraGetViewMatrix(RwCamera* camera)
{
    RwCameraUpdateView(camera);
    // Points at the camera's own field, so the contents change with the next update and the
    // pointer lasts no longer than the camera.
    return &camera->viewMatrix;
}

RwReal RwCameraGetZScale(RwCamera* camera)
{
    RwCameraUpdateView(camera);
    return camera->zScale;
}

RwReal RwCameraGetZShift(RwCamera* camera)
{
    RwCameraUpdateView(camera);
    return camera->zShift;
}

void RwCameraGetFrustumPlanes(RwCamera* camera, RwFrustumPlane planes[6])
{
    const RwMatrix ltm = CameraLTM(camera);
    const RwV2d w = camera->viewWindow;
    const RwV2d o = camera->viewOffset;
    const bool parallel = camera->projection == rwPARALLEL;
    // Camera-space planes n.c + d >= 0, with screen x = -c.x.
    struct Local
    {
        RwV3d n;
        RwReal d;
    };
    Local local[6];
    if (parallel)
    {
        local[0] = {{-1, 0, 0}, -(o.x - w.x)}; // screen x >= ox - wx
        local[1] = {{1, 0, 0}, o.x + w.x};     // screen x <= ox + wx
        local[2] = {{0, -1, 0}, o.y + w.y};    // y <= oy + wy
        local[3] = {{0, 1, 0}, -(o.y - w.y)};  // y >= oy - wy
    }
    else
    {
        // Screen x is -c.x / c.z here. Multiplying the left bound by c.z turns -c.x / c.z >= ox -
        // wx into -c.x - (ox - wx) * c.z >= 0, a plane through the camera's position, hence the d
        // of 0. With the default window and offset the left normal is (-1, 0, 1) before scaling.
        local[0] = {{-1, 0, -(o.x - w.x)}, 0};
        local[1] = {{1, 0, o.x + w.x}, 0};
        local[2] = {{0, -1, o.y + w.y}, 0};
        local[3] = {{0, 1, -(o.y - w.y)}, 0};
    }
    local[4] = {{0, 0, 1}, -camera->nearPlane};
    local[5] = {{0, 0, -1}, camera->farPlane};
    for (int i = 0; i < 6; ++i)
    {
        RwV3d n = local[i].n;
        const RwReal length = RwV3dLength(n);
        RwReal d = local[i].d;
        if (length > 0.0f)
        {
            // The sphere test compares plane distances with a radius, which needs unit normals.
            // Dividing d by the same length leaves the plane where it was.
            n = RwV3dScale(n, 1.0f / length);
            d /= length;
        }
        // A point on the local plane, carried to world space with the normal.
        const RwV3d onPlane = RwV3dScale(n, -d);
        RwV3d worldNormal;
        RwV3dTransformVector(&worldNormal, &n, &ltm);
        // A scaled frame changes the normal's length, so it is made a unit vector again before the
        // distance is measured with it.
        RwV3dNormalize(&worldNormal, &worldNormal);
        const RwV3d worldPoint = CameraToWorld(ltm, onPlane);
        planes[i].normal = worldNormal;
        // Chosen so that the carried point gives exactly zero in dot(normal, p) + distance, which
        // takes in the frame's position. With an identity frame and near 0.05, the near plane gets
        // distance -0.05.
        planes[i].distance = -RwV3dDotProduct(worldNormal, worldPoint);
    }
}

// Being wholly behind one plane settles the answer, but a boundary result is provisional, since a
// later plane may still put the sphere outside. Near a frustum corner a sphere can miss the volume
// and yet be reported as boundary, so that result means "may be visible". The planes are rebuilt
// on each call; to test many spheres against one camera, fetch them once.
RwFrustumTestResult RwCameraFrustumTestSphere(RwCamera* camera, const RwSphere* sphere)
{
    RwFrustumPlane planes[6];
    RwCameraGetFrustumPlanes(camera, planes);
    RwFrustumTestResult result = rwSPHEREINSIDE;
    for (const RwFrustumPlane& plane : planes)
    {
        const RwReal distance = RwV3dDotProduct(plane.normal, sphere->center) + plane.distance;
        if (distance < -sphere->radius)
            return rwSPHEREOUTSIDE;
        if (distance < sphere->radius)
            result = rwSPHEREBOUNDARY;
    }
    return result;
}

RwLine* RwCameraCalcPixelRay(RwCamera* camera, RwLine* line, const RwV2d* pixel)
{
    if (camera->frameBuffer == nullptr || camera->object.frame == nullptr)
        return nullptr;
    const RwReal width = static_cast<RwReal>(RwRasterGetWidth(camera->frameBuffer));
    const RwReal height = static_cast<RwReal>(RwRasterGetHeight(camera->frameBuffer));
    if (width <= 0.0f || height <= 0.0f)
        return nullptr;
    const RwReal u = pixel->x / width;
    const RwReal v = pixel->y / height;
    // With a 640 wide raster, window 1 and offset 0, pixel x of 0, 320 and 640 gives screen x of
    // -1, 0 and 1. The y formula is reversed because pixel rows count downwards and screen y
    // upwards.
    const RwReal screenX = camera->viewOffset.x + (2.0f * u - 1.0f) * camera->viewWindow.x;
    const RwReal screenY = camera->viewOffset.y + (1.0f - 2.0f * v) * camera->viewWindow.y;
    const RwMatrix ltm = CameraLTM(camera);
    const RwReal n = camera->nearPlane;
    const RwReal f = camera->farPlane;
    if (camera->projection == rwPARALLEL)
    {
        line->start = CameraToWorld(ltm, {-screenX, screenY, n});
        line->end = CameraToWorld(ltm, {-screenX, screenY, f});
    }
    else
    {
        // The window is measured at distance 1, so the offsets grow with depth: at depth f they
        // are f times as large. X is negated because camera x points to the screen's left.
        line->start = CameraToWorld(ltm, {-screenX * n, screenY * n, n});
        line->end = CameraToWorld(ltm, {-screenX * f, screenY * f, f});
    }
    return line;
}

RwBackendView RwCameraGetBackendView(RwCamera* camera)
{
    // Must come before the copy below, or the record would carry the matrix of an earlier
    // position. Matrices and settings are copied, but the rasters and the camera stay pointers and
    // have to outlive the record's use.
    RwCameraUpdateView(camera);
    RwBackendView view;
    view.frameBuffer = camera->frameBuffer;
    view.zBuffer = camera->zBuffer;
    view.cameraLTM = CameraLTM(camera);
    view.viewMatrix = camera->viewMatrix;
    view.viewWindow = camera->viewWindow;
    view.viewOffset = camera->viewOffset;
    view.nearPlane = camera->nearPlane;
    view.farPlane = camera->farPlane;
    view.fogPlane = camera->fogPlane;
    view.projection = camera->projection;
    view.camera = camera;
    return view;
}

void RwBackendViewClipMatrix(const RwBackendView& view, RwReal out[16])
{
    RwReal zScale;
    RwReal zShift;
    RwCameraCalcZScaleShift(static_cast<RwCameraProjection>(view.projection), view.nearPlane, view.farPlane, &zScale,
                            &zShift);
    // v = p * viewMatrix; rows of the clip transform over (v.x, v.y, v.z, 1).
    double rows[4][4]; // rows[k] = coefficients of clip component k for v.x, v.y, v.z, 1
    if (view.projection == rwPARALLEL)
    {
        // With no division by depth, w is the constant 1, and the 0..1 ranges are stretched to
        // -1..1 directly.
        const double r[4][4] = {{2, 0, 0, -1}, {0, -2, 0, 1}, {0, 0, 2.0 * zScale, 2.0 * zShift - 1.0}, {0, 0, 0, 1}};
        std::copy(&r[0][0], &r[0][0] + 16, &rows[0][0]);
    }
    else
    {
        // Clip w is v.z, so every row is the wanted -1..1 value multiplied by v.z: x is 2 * v.x -
        // v.z, and y has its signs swapped to point up. For near 1 and far 2, clip z is 3 * v.z -
        // 4, which after division gives -1 at depth 1 and 1 at depth 2.
        const double r[4][4] = {{2, 0, -1, 0}, {0, -2, 1, 0}, {0, 0, 2.0 * zShift - 1.0, 2.0 * zScale}, {0, 0, 1, 0}};
        std::copy(&r[0][0], &r[0][0] + 16, &rows[0][0]);
    }
    const RwMatrix& m = view.viewMatrix;
    // v as a function of world p: v_j = p.x*right_j + p.y*up_j + p.z*at_j + pos_j.
    const double vm[4][3] = {{m.right.x, m.right.y, m.right.z},
                             {m.up.x, m.up.y, m.up.z},
                             {m.at.x, m.at.y, m.at.z},
                             {m.pos.x, m.pos.y, m.pos.z}};
    for (int k = 0; k < 4; ++k)
    {
        for (int i = 0; i < 4; ++i) // world component (x, y, z, 1)
        {
            double value = 0.0;
            for (int j = 0; j < 3; ++j)
                value += rows[k][j] * vm[i][j];
            // The constant term belongs to the translation column alone, since v's implied fourth
            // component is 0 for the three axes and 1 for pos.
            if (i == 3)
                value += rows[k][3];
            out[i * 4 + k] = static_cast<RwReal>(value); // column-major: column i, row k
        }
    }
}
