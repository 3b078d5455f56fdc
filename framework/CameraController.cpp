#include "framework/CameraController.h"

#include "graphics/RwGraphics.h"
#include "platform/rw/RwCamera.h"

Camera* CameraController::PrepareRendererCamera(RwCameraProjection projection)
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr || camera->GetRwCamera() == nullptr)
        return nullptr;
    RwCameraSetProjection(camera->GetRwCamera(), projection);
    return camera;
}

float CameraController::RasterAspect(Camera& camera)
{
    const float width = camera.GetWidth();
    const float height = camera.GetHeight();
    return (width == 0.0f || height == 0.0f) ? 1.0f : width / height;
}
