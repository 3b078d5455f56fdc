/*
 * Keeps the cone angle in the object and passes it to the RenderWare light once there is one, so
 * it can be set before or after Init.
 */
#include "graphics/SpotLight.h"

#include "core/Serializer.h"
#include "platform/rw/RpLight.h"

void SpotLight::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Spot Light", name);
    Light::Serialize(serializer, name);
    serializer.Vector("Position", &m_position);
    serializer.Quaternion("Orientation", &m_rotation);
    serializer.Float("Radius", &m_radius);
    serializer.Hint("angle", "");
    serializer.Float("Cone Angle", &m_coneAngle);
    // The serializer works on the fields directly; the setters then carry the values on, the cone
    // angle to the RenderWare light.
    SetRadius(m_radius);
    SetConeAngle(m_coneAngle);
    SetRotation(m_rotation);
    SetPosition(m_position);
    serializer.EndSection();
}

bool SpotLight::Init()
{
    if (!InitLocal(rpLIGHTSPOT))
        return false;
    // Applies an angle that was set before the light existed.
    SetConeAngle(m_coneAngle);
    return true;
}

void SpotLight::SetConeAngle(float radians)
{
    m_coneAngle = radians;
    if (GetRpLight() != nullptr)
        RpLightSetConeAngle(GetRpLight(), radians);
}
