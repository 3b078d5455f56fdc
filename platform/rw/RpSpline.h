#pragma once

#include "platform/rw/RwTypes.h"

#include <vector>

struct RwStream;

enum RpSplineType : RwInt32
{
    rpSPLINETYPEOPENLOOPBSPLINE = 1,
    rpSPLINETYPECLOSEDLOOPBSPLINE = 2,
};

// How an open spline treats its ends: a smooth path is the plain uniform
// B-spline (it starts and ends near, not at, the end points); nice ends
// mirror a phantom point past each end so the path runs from the first
// control point to the last.
enum RpSplinePath : RwInt32
{
    rpSPLINEPATHSMOOTH = 0,
    rpSPLINEPATHNICEENDS = 1,
};

// A uniform cubic B-spline through its control points.
struct RpSpline
{
    RwInt32 type = rpSPLINETYPEOPENLOOPBSPLINE;
    std::vector<RwV3d> ctrlPoints;
};

// Splines carry no per-object plug-in data: attaching always succeeds.
RwBool RpSplinePluginAttach();

RpSpline* RpSplineCreate(RwInt32 numCtrlPoints, RwInt32 type, const RwV3d* ctrlPoints);
RwBool RpSplineDestroy(RpSpline* spline);
RwInt32 RpSplineGetNumControlPoints(const RpSpline* spline);
RwV3d* RpSplineGetControlPoint(RpSpline* spline, RwInt32 index, RwV3d* point);
RpSpline* RpSplineSetControlPoint(RpSpline* spline, RwInt32 index, const RwV3d* point);
// Position (and tangent, when asked) at where = 0 .. 1 along the whole path.
RpSpline* RpSplineFindPosition(RpSpline* spline, RwInt32 path, RwReal where, RwV3d* position, RwV3d* tangent);
// Spline chunk (0x0C): Struct {control point count, type, control points}.
// Read from just past the header the caller found (RwStreamFindChunk);
// written whole.
RpSpline* RpSplineStreamRead(RwStream* stream);
const RpSpline* RpSplineStreamWrite(const RpSpline* spline, RwStream* stream);
RwUInt32 RpSplineStreamGetSize(const RpSpline* spline); // payload bytes
