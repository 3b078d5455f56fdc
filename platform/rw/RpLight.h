#pragma once

#include "platform/rw/RwFrame.h"

struct RpWorld;

enum RpLightType : RwInt32
{
    rpNALIGHTTYPE = 0,
    rpLIGHTDIRECTIONAL = 1,
    rpLIGHTAMBIENT = 2,
    rpLIGHTPOINT = 0x80,
    rpLIGHTSPOT = 0x81,
    rpLIGHTSPOTSOFT = 0x82,
};

enum RpLightFlag : RwInt32
{
    rpLIGHTLIGHTATOMICS = 0x01,
    rpLIGHTLIGHTWORLD = 0x02,
};

// A light placed by its frame. Directional and spot lights shine along the
// frame's at vector; point and spot lights sit at the frame's position and
// reach radius. Lights act only while in a world.
struct RpLight
{
    RwObjectHasFrame object;
    RpLightType type = rpNALIGHTTYPE;
    RwRGBAReal color{1.0f, 1.0f, 1.0f, 1.0f};
    RwReal radius = 0.0f;
    RwReal coneAngle = 0.0f; // radians, half-angle of a spot light's cone
    RwUInt32 flags = rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD;
    RpWorld* world = nullptr;
};

constexpr RwUInt8 kRpLightObjectType = 3;

RpLight* RpLightCreate(RwInt32 type); // null (logged) for an unknown type
RwBool RpLightDestroy(RpLight* light); // leaves its world, keeps the frame
RpLight* RpLightSetFrame(RpLight* light, RwFrame* frame);
RwFrame* RpLightGetFrame(const RpLight* light);
RpLightType RpLightGetType(const RpLight* light);
RpLight* RpLightSetColor(RpLight* light, const RwRGBAReal* color);
const RwRGBAReal* RpLightGetColor(const RpLight* light);
RpLight* RpLightSetRadius(RpLight* light, RwReal radius);
RwReal RpLightGetRadius(const RpLight* light);
RpLight* RpLightSetConeAngle(RpLight* light, RwReal angle);
RwReal RpLightGetConeAngle(const RpLight* light);
RpLight* RpLightSetFlags(RpLight* light, RwUInt32 flags);
RwUInt32 RpLightGetFlags(const RpLight* light);
RpWorld* RpLightGetWorld(const RpLight* light);
