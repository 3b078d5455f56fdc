/*
 * Makes and frees lights and gives access to their fields. Creation checks the type and tags the
 * object; destruction takes the light out of its world through a hook, then off its frame, and
 * then frees it. The setters store straight into the light and return it, so calls can be chained.
 * Outside RpLightDestroy the light pointer must not be null.
 */
#include "platform/rw/RpLight.h"

#include "platform/os/PlatformLog.h"

// Worlds drop a destroyed light through this hook (set by the world code).
void (*g_rpLightLeaveWorld)(RpLight* light) = nullptr;

// rpNALIGHTTYPE (0) is refused like any other unlisted value, so the cast below sees named types
// only.
RpLight* RpLightCreate(RwInt32 type)
{
    switch (type)
    {
    case rpLIGHTDIRECTIONAL:
    case rpLIGHTAMBIENT:
    case rpLIGHTPOINT:
    case rpLIGHTSPOT:
    case rpLIGHTSPOTSOFT:
        break;
    default:
        platform::Log(platform::LogLevel::Error, "RpLightCreate: unknown light type %d\n", type);
        return nullptr;
    }
    RpLight* light = new RpLight();
    light->object.type = kRpLightObjectType;
    light->type = static_cast<RpLightType>(type);
    return light;
}

RwBool RpLightDestroy(RpLight* light)
{
    if (light == nullptr)
        return false;
    // Must come before the delete, as the hook is handed the light itself.
    if (light->world != nullptr && g_rpLightLeaveWorld != nullptr)
        g_rpLightLeaveWorld(light);
    RwObjectHasFrameSetFrame(&light->object, nullptr);
    delete light;
    return true;
}

RpLight* RpLightSetFrame(RpLight* light, RwFrame* frame)
{
    RwObjectHasFrameSetFrame(&light->object, frame);
    return light;
}

RwFrame* RpLightGetFrame(const RpLight* light)
{
    return light->object.frame;
}

RpLightType RpLightGetType(const RpLight* light)
{
    return light->type;
}

RpLight* RpLightSetColor(RpLight* light, const RwRGBAReal* color)
{
    light->color = *color;
    return light;
}

const RwRGBAReal* RpLightGetColor(const RpLight* light)
{
    return &light->color;
}

RpLight* RpLightSetRadius(RpLight* light, RwReal radius)
{
    light->radius = radius;
    return light;
}

RwReal RpLightGetRadius(const RpLight* light)
{
    return light->radius;
}

RpLight* RpLightSetConeAngle(RpLight* light, RwReal angle)
{
    light->coneAngle = angle;
    return light;
}

RwReal RpLightGetConeAngle(const RpLight* light)
{
    return light->coneAngle;
}

// Replaces the whole word; to change one bit, start from RpLightGetFlags.
RpLight* RpLightSetFlags(RpLight* light, RwUInt32 flags)
{
    light->flags = flags;
    return light;
}

RwUInt32 RpLightGetFlags(const RpLight* light)
{
    return light->flags;
}

RpWorld* RpLightGetWorld(const RpLight* light)
{
    return light->world;
}
