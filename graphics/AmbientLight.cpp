/*
 * Wraps the common light data in a section of its own and creates the underlying light as ambient.
 */
#include "graphics/AmbientLight.h"

#include "core/Serializer.h"
#include "platform/rw/RpLight.h"

void AmbientLight::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Ambient Light", name);
    Light::Serialize(serializer, name);
    serializer.EndSection();
}

bool AmbientLight::Init()
{
    return CreateRpLight(rpLIGHTAMBIENT);
}
