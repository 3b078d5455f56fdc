#pragma once

#include "platform/rw/RwTypes.h"

#include <vector>

struct RpWorld;
struct RpWorldSector;

// Computing light maps for a world's sectors (RpLtMap.h keeps them).
//
// Creation lays every light-mapped triangle of a sector out in the sector's
// light map as a chart of its own: the triangle keeps its shape, scaled to
// at most `density` texels per world unit (less when the sector's triangles
// would not fit otherwise), with a texel of margin all round, and the charts
// are packed in rows without overlapping. A sector gets a light map when it
// carries rpLTMAPOBJECTLIGHTMAP and has triangles whose material carries
// rpLTMAPMATERIALLIGHTMAP; its other triangles share one white texel (they
// show their base unchanged).
//
// Illumination lights every texel of every chart with the world's lights
// that light the world (rpLIGHTLIGHTWORLD) as the renderer lights vertices:
// the prelit colour when the world is prelit, plus ambient x surface
// ambient, plus for each directional, point and spot light max(0, N.L) x
// colour x surface diffuse (point and spot lights fade to nothing at their
// radius, spot lights end at their cone), clamped. N is the interpolated
// vertex normal, or with no normals the face's normal turned towards the
// light. No shadows are cast. Texels of a chart's margin take the light of
// the triangle's nearest point, so filtering never reaches into a stranger's
// chart. With supersampling n, each texel is the mean of n x n samples
// spread evenly over it.

enum RtLtMapProgressMessage : RwInt32
{
    rtLTMAPPROGRESSSTART = 1,  // value 0
    rtLTMAPPROGRESSUPDATE = 2, // value: whole percent done, each value once
    rtLTMAPPROGRESSEND = 3,    // value 100, after a run that was not stopped
};

// Answer false to stop the illumination: the texels lit so far stay.
using RtLtMapIlluminateProgressCallBack = RwBool (*)(RwInt32 message, RwReal value);

// Where one triangle's chart lies in its sector's light map (texels, margin
// included); a triangle that is not light-mapped has width 0.
struct RtLtMapChart
{
    RwInt32 x = 0;
    RwInt32 y = 0;
    RwInt32 width = 0;
    RwInt32 height = 0;
};

struct RtLtMapSectorLayout
{
    RpWorldSector* sector = nullptr;
    std::vector<RtLtMapChart> charts; // one per polygon
};

struct RtLtMapLightingSession
{
    RpWorld* world = nullptr;
    RtLtMapIlluminateProgressCallBack progressCallBack = nullptr;
    // The charts of the light maps created in this session; illumination
    // lights these.
    std::vector<RtLtMapSectorLayout> layouts;
    RwBool stopped = false; // the last illumination was stopped by the callback
};

RtLtMapLightingSession* RtLtMapLightingSessionInitialize(RtLtMapLightingSession* session, RpWorld* world);
// Forgets the layouts; the light maps stay with their sectors.
RtLtMapLightingSession* RtLtMapLightingSessionDeInitialize(RtLtMapLightingSession* session);

// The side of new light maps in texels (128 at start). Sizes outside
// 1..kRwRasterMaxSide are refused with a logged error; returns the size now set.
RwUInt32 RtLtMapSetDefaultSize(RwUInt32 size);
RwUInt32 RtLtMapGetDefaultSize();

// Gives every light-mapped sector of the session's world a new light map of
// the default size (bigger, up to 4096, when even the smallest charts do not
// fit), laid out as above and filled with colour (opaque black without one).
// Sectors that get none lose any they had. Returns the number of light maps
// made, or -1 without a world.
RwInt32 RtLtMapLightMapsCreate(RtLtMapLightingSession* session, RwReal density, const RwRGBA* colour);

// Lights the session's light maps (supersample clamped to 1..16), reporting
// progress to the session's callback. Returns the number of triangles lit.
RwInt32 RtLtMapIlluminate(RtLtMapLightingSession* session, RwUInt32 superSample);
