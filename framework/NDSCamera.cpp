#include "framework/NDSCamera.h"

#include "graphics/RwGraphics.h"
#include "platform/rw/RwCamera.h"

NDSCamera::~NDSCamera() = default;

void NDSCamera::SetProjectionController(CameraController* controller)
{
    m_projection.reset(controller);
}

void NDSCamera::SetOrientationController(CameraController* controller)
{
    m_orientation.reset(controller);
}

void NDSCamera::Update(float seconds)
{
    if (m_projection)
        m_projection->Apply(this, seconds);
    if (m_orientation)
        m_orientation->Apply(this, seconds);
}

void NDSCamera::Apply()
{
    Update(0.0f);
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr || camera->GetRwCamera() == nullptr)
        return;
    // Recomputed directly rather than through a begin / end update pair: that
    // pair would end an update the frame may already have begun.
    RwCameraUpdateView(camera->GetRwCamera());
}
