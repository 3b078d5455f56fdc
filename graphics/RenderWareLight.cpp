/*
 * Pairs a renderer light with a private frame, so that creation and destruction handle both
 * together. CreateLight undoes its earlier steps when a later one fails, and DestroyLight takes
 * the pair apart again. Both report through the caller's pointer, which is null whenever no light
 * remains.
 */
#include "graphics/RenderWareLight.h"

#include "core/Debug.h"
#include "platform/rw/RpLight.h"

namespace RenderWare
{
bool CreateLight(int type, RpLight*& light)
{
    light = RpLightCreate(type);
    if (light == nullptr)
    {
        DebugError("RenderWare::CreateLight: Failed to create light.\n");
        return false;
    }
    RwFrame* frame = RwFrameCreate();
    if (frame == nullptr)
    {
        DebugError("RenderWare::CreateLight: Failed to create light frame.\n");
        RpLightDestroy(light);
        light = nullptr;
        return false;
    }
    if (RpLightSetFrame(light, frame) == nullptr)
    {
        // Nothing may be left behind on failure.
        DebugError("RenderWare::CreateLight: Failed to associate frame with light.\n");
        RwFrameDestroy(frame);
        RpLightDestroy(light);
        light = nullptr;
        return false;
    }
    return true;
}

void DestroyLight(RpLight*& light)
{
    if (light == nullptr)
        return;
    // The frame must be fetched before detaching, as the light no longer leads to it afterwards.
    RwFrame* frame = RpLightGetFrame(light);
    RpLightSetFrame(light, nullptr);
    if (frame != nullptr)
        RwFrameDestroy(frame);
    RpLightDestroy(light);
    light = nullptr;
}
}
