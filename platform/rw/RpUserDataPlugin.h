#pragma once

#include "platform/rw/RpUserData.h"

struct RwFrame;
struct RpGeometry;
struct RpWorldSector;

// User data arrays carried by frames, geometry and world sectors, streamed
// in their Extension chunks (plug-in 0x11F) as: array count, then per array
// {name length with its zero, name, format, element count, elements; a
// string element is its length with its zero, then its characters}.

RwBool RpUserDataPluginAttach();

RpUserDataArray* RwFrameGetUserDataArray(RwFrame* frame, RwInt32 index);
RwInt32 RwFrameGetUserDataArrayCount(const RwFrame* frame);

RwInt32 RpGeometryAddUserDataArray(RpGeometry* geometry, const RwChar* name, RpUserDataFormat format,
                                   RwInt32 numElements);
RpUserDataArray* RpGeometryGetUserDataArray(RpGeometry* geometry, RwInt32 index);
RwInt32 RpGeometryGetUserDataArrayCount(const RpGeometry* geometry);

