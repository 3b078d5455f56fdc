#pragma once

#include "framework/CameraController.h"
#include "framework/NDSBaseCamera.h"

#include <memory>

// A handheld camera made of a projection controller and an orientation
// controller, both owned.
class NDSCamera : public NDSBaseCamera
{
public:
    NDSCamera() = default;
    ~NDSCamera() override;

    // Each replaces (and deletes) the controller of its kind; null removes it.
    void SetProjectionController(CameraController* controller);
    void SetOrientationController(CameraController* controller);
    CameraController* GetProjectionController() const { return m_projection.get(); }
    CameraController* GetOrientationController() const { return m_orientation.get(); }

    // The projection first, then the pose.
    void Update(float seconds) override;
    // Update (0), then the renderer camera's view matrix is brought up to
    // date so projections through the manager see the new pose at once.
    void Apply() override;

private:
    std::unique_ptr<CameraController> m_projection;
    std::unique_ptr<CameraController> m_orientation;
};
