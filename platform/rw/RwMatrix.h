#pragma once

#include "platform/rw/RwTypes.h"

// The kit's matrix: a point p maps to x*right + y*up + z*at + pos (row vectors
// on the left). A product A*B applies A first, then B. 64 bytes, copied whole
// by the engine.
struct RwMatrix
{
    RwV3d right;
    RwUInt32 flags;
    RwV3d up;
    RwUInt32 pad1;
    RwV3d at;
    RwUInt32 pad2;
    RwV3d pos;
    RwUInt32 pad3;
};
static_assert(sizeof(RwMatrix) == 64);

// flags: rotation part orthonormal, identity; cleared by RwMatrixUpdate.
enum RwMatrixFlag : RwUInt32
{
    rwMATRIXTYPENORMAL = 0x1,
    rwMATRIXTYPEORTHOGONAL = 0x2,
    rwMATRIXTYPEORTHONORMAL = 0x3,
    rwMATRIXINTERNALIDENTITY = 0x20000,
};

// The identity, kept in memory: a copy of it moves whole 16-byte rows (see
// RwMatrixSetIdentity).
extern const RwMatrix kRwIdentityMatrix;

RwMatrix* RwMatrixSetIdentity(RwMatrix* matrix);
bool RwMatrixIsIdentity(const RwMatrix* matrix, RwReal tolerance = 1e-5f);
// dst = a * b: a applied first. dst may alias neither or both.
RwMatrix* RwMatrixMultiply(RwMatrix* dst, const RwMatrix* a, const RwMatrix* b);
// Rotation about axis (normalised here) by angle degrees, counter-clockwise
// looking down the axis towards the origin.
RwMatrix* RwMatrixRotate(RwMatrix* matrix, const RwV3d* axis, RwReal angleDegrees, RwOpCombineType combine);
RwMatrix* RwMatrixTranslate(RwMatrix* matrix, const RwV3d* translation, RwOpCombineType combine);
RwMatrix* RwMatrixScale(RwMatrix* matrix, const RwV3d* scale, RwOpCombineType combine);
RwMatrix* RwMatrixTransform(RwMatrix* matrix, const RwMatrix* transform, RwOpCombineType combine);
// General affine inverse; a singular matrix gives null and leaves dst alone.
RwMatrix* RwMatrixInvert(RwMatrix* dst, const RwMatrix* src);
// Marks the matrix as changed by hand: its type flags are no longer known.
RwMatrix* RwMatrixUpdate(RwMatrix* matrix);
// Recomputes the type flags (orthonormal, identity) within the tolerance.
RwMatrix* RwMatrixOptimize(RwMatrix* matrix, RwReal tolerance = 1e-5f);
inline RwV3d* RwMatrixGetRight(RwMatrix* m) { return &m->right; }
inline RwV3d* RwMatrixGetUp(RwMatrix* m) { return &m->up; }
inline RwV3d* RwMatrixGetAt(RwMatrix* m) { return &m->at; }
inline RwV3d* RwMatrixGetPos(RwMatrix* m) { return &m->pos; }

// out may alias in.
RwV3d* RwV3dTransformPoint(RwV3d* out, const RwV3d* in, const RwMatrix* matrix);
RwV3d* RwV3dTransformPoints(RwV3d* out, const RwV3d* in, RwInt32 count, const RwMatrix* matrix);
RwV3d* RwV3dTransformVector(RwV3d* out, const RwV3d* in, const RwMatrix* matrix);
