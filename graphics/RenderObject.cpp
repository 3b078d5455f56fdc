/*
 * Asks the graphics layer for camera distances and builds the registry on first call, so
 * registrations made during static initialisation find it ready.
 */
#include "graphics/RenderObject.h"

#include "graphics/RwGraphics.h"

float RenderObject::GetCameraDistance() const
{
    return RwGraphics::Instance()->GetCameraDistance(*GetPosition());
}

Factory<RenderObject>& RenderObjectRegistry()
{
    static Factory<RenderObject> registry;
    return registry;
}
