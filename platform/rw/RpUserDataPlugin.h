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

RwInt32 RwFrameAddUserDataArray(RwFrame* frame, const RwChar* name, RpUserDataFormat format, RwInt32 numElements);
RwFrame* RwFrameRemoveUserDataArray(RwFrame* frame, RwInt32 index);
RpUserDataArray* RwFrameGetUserDataArray(RwFrame* frame, RwInt32 index);
RwInt32 RwFrameGetUserDataArrayCount(const RwFrame* frame);

RwInt32 RpGeometryAddUserDataArray(RpGeometry* geometry, const RwChar* name, RpUserDataFormat format,
                                   RwInt32 numElements);
RpGeometry* RpGeometryRemoveUserDataArray(RpGeometry* geometry, RwInt32 index);
RpUserDataArray* RpGeometryGetUserDataArray(RpGeometry* geometry, RwInt32 index);
RwInt32 RpGeometryGetUserDataArrayCount(const RpGeometry* geometry);

RwInt32 RpWorldSectorAddUserDataArray(RpWorldSector* sector, const RwChar* name, RpUserDataFormat format,
                                      RwInt32 numElements);
RpWorldSector* RpWorldSectorRemoveUserDataArray(RpWorldSector* sector, RwInt32 index);
RpUserDataArray* RpWorldSectorGetUserDataArray(RpWorldSector* sector, RwInt32 index);
RwInt32 RpWorldSectorGetUserDataArrayCount(const RpWorldSector* sector);
