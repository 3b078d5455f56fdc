/*
 * Resets a positioned light when it is created and rebuilds its frame from the stored position and
 * rotation whenever either changes.
 */
#include "graphics/LocalLight.h"

#include "graphics/Frame.h"
#include "platform/rw/RpLight.h"

bool LocalLight::InitLocal(int type)
{
    // Values set before this call are lost, so position, rotation and radius must be given after
    // it.
    m_position = Vector3();
    m_rotation = Quaternion();
    m_radius = 0.0f;
    if (!CreateRpLight(type))
        return false;
    SetRadius(m_radius);
    return true;
}

void LocalLight::SetPosition(const Vector3& position)
{
    m_position = position;
    PlaceFrame();
}

void LocalLight::SetRotation(const Quaternion& rotation)
{
    m_rotation = rotation;
    PlaceFrame();
}

void LocalLight::SetRadius(float radius)
{
    m_radius = radius;
    if (GetRpLight() != nullptr)
        RpLightSetRadius(GetRpLight(), radius);
}

void LocalLight::PlaceFrame()
{
    Frame frame(GetFrame());
    frame.SetRotation(m_rotation);
    frame.Translate(m_position, rwCOMBINEPOSTCONCAT);
}
