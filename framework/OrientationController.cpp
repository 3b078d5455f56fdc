#include "framework/OrientationController.h"

#include "core/MathUtil.h"
#include "graphics/Frame.h"
#include "graphics/RwGraphics.h"

void OrientationController::SetAngles(float x, float y, float z)
{
    m_angleX = x;
    m_angleY = y;
    m_angleZ = z;
}

void OrientationController::SetPosition(float x, float y, float z)
{
    m_position = Vector3(x, y, z);
}

void OrientationController::Apply(NDSCamera* /*camera*/, float /*seconds*/)
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr || camera->GetFrame() == nullptr)
        return;
    Frame frame(camera->GetFrame());
    frame.Reset();
    // The renderer's camera looks down its frame's +z; the half turn makes
    // the unrotated handheld camera look down -z with +x to the right.
    frame.Rotate(Vector3(0.0f, 1.0f, 0.0f), kPi, rwCOMBINEPOSTCONCAT);
    frame.Rotate(Vector3(0.0f, 0.0f, 1.0f), m_angleZ * kDegToRad, rwCOMBINEPOSTCONCAT);
    frame.Rotate(Vector3(0.0f, 1.0f, 0.0f), m_angleY * kDegToRad, rwCOMBINEPOSTCONCAT);
    frame.Rotate(Vector3(1.0f, 0.0f, 0.0f), m_angleX * kDegToRad, rwCOMBINEPOSTCONCAT);
    frame.Translate(m_position, rwCOMBINEPOSTCONCAT);
}
