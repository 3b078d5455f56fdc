/*
 * Serializes a point light and creates its renderer light.
 */
#include "graphics/PointLight.h"

#include "core/Serializer.h"
#include "platform/rw/RpLight.h"

void PointLight::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Point Light", name);
    serializer.Vector("Position", &m_position);
    Light::Serialize(serializer, name);
    serializer.Float("Radius", &m_radius);
    // The serializer works on the members directly, so the setters carry radius and position to
    // the renderer light.
    SetRadius(m_radius);
    SetPosition(m_position);
    serializer.EndSection();
}

bool PointLight::Init()
{
    return InitLocal(rpLIGHTPOINT);
}
