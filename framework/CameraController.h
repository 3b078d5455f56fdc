#pragma once

#include "platform/rw/RwBackend.h"

class Camera;
class NDSCamera;

// One aspect of a handheld camera (its projection or its pose), written onto
// the renderer's current camera when the camera updates.
class CameraController
{
public:
    CameraController() = default;
    virtual ~CameraController() = default;
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    virtual void Apply(NDSCamera* camera, float seconds) = 0;

protected:
    // The renderer's current camera with its projection set, or null when
    // there is none to act on.
    static Camera* PrepareRendererCamera(RwCameraProjection projection);
    // Width over height of the camera's raster; 1 when either is 0.
    static float RasterAspect(Camera& camera);
};
