/*
 * Copies a directional light's rotation into its frame whenever the rotation is read from data or
 * set by a caller.
 */
#include "graphics/DirectionalLight.h"

#include "core/Serializer.h"
#include "graphics/Frame.h"
#include "platform/rw/RpLight.h"

void DirectionalLight::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Directional Light", name);
    Light::Serialize(serializer, name);
    serializer.Quaternion("Orientation", &m_rotation);
    // Reading fills only m_rotation, so the frame must be given the new value here; writing leaves
    // it alone.
    if (serializer.IsReading())
        Frame(GetFrame()).SetRotation(m_rotation);
    serializer.EndSection();
}

bool DirectionalLight::Init()
{
    m_position = Vector3();
    m_rotation = Quaternion();
    return CreateRpLight(rpLIGHTDIRECTIONAL);
}

void DirectionalLight::SetPosition(const Vector3& /*position*/)
{
}

void DirectionalLight::SetRotation(const Quaternion& rotation)
{
    m_rotation = rotation;
    Frame(GetFrame()).SetRotation(rotation);
}
