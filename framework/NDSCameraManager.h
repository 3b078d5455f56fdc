#pragma once

#include "core/Singleton.h"
#include "core/Vector3.h"
#include "framework/NDSCamera.h"

#include <memory>

// Holds the current handheld camera and converts between the world and the
// 1024 x 768 virtual screen through the renderer's current camera. Without a
// renderer camera every conversion gives zeros.
class NDSCameraManager : public Singleton<NDSCameraManager>
{
public:
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;
    // The depth range of the virtual screen's 2D drawing.
    static constexpr int kMaxDepth = 8192;

    NDSCameraManager() = default;

    // Deletes the current camera and takes ownership of the new one (or none).
    void SetCamera(NDSCamera* camera);
    NDSCamera* GetCamera() const { return m_camera.get(); }
    void Update(float seconds);
    // Moves the renderer camera by (dx, dy, dz) in world space.
    void TranslateCamera(float dx, float dy, float dz);

    // out: the screen point of the world point, (0, 0) at the top left; a
    // point behind a perspective camera is not divided by its distance.
    void WorldToScreen(float x, float y, float z, int out[2]) const;
    // The same point taken to the nearest screen point (halves away from
    // zero) instead of toward zero: the exact inverse of ScreenToGround for
    // whole screen points, which truncation is not whenever the projection
    // lands a hair short of one.
    void WorldToScreenRounded(float x, float y, float z, int out[2]) const;
    // out[2]: the depth, 0 at the near plane and kMaxDepth at the far plane.
    void WorldToScreenDepth(float x, float y, float z, int out[3]) const;
    // The point of the ground plane y = 0 under a screen point; (0, 0, 0)
    // when the view ray runs parallel to it.
    Vector3 ScreenToGround(int sx, int sy) const;
    // The point of the plane z = 0 under a screen point; (0, 0, 0) when the
    // view ray runs parallel to it. The point is scaled to the raster like
    // ScreenToGround's: callers pass sprite places on the virtual screen, and
    // the window's raster need not be 1024 x 768.
    Vector3 PixelToPlaneZ(int px, int py) const;

private:
    std::unique_ptr<NDSCamera> m_camera;
};
