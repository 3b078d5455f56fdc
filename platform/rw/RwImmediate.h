#pragma once

#include "platform/rw/RwBackend.h"

// Immediate mode: vertices handed straight to the backend with the current
// render states and target.

RwReal RwIm2DGetNearScreenZ();
RwReal RwIm2DGetFarScreenZ();
RwBool RwIm2DRenderLine(RwIm2DVertex* vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2);
RwBool RwIm2DRenderTriangle(RwIm2DVertex* vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2,
                            RwInt32 vert3);
RwBool RwIm2DRenderPrimitive(RwPrimitiveType primType, RwIm2DVertex* vertices, RwInt32 numVertices);
RwBool RwIm2DRenderIndexedPrimitive(RwPrimitiveType primType, RwIm2DVertex* vertices, RwInt32 numVertices,
                                    RwImVertexIndex* indices, RwInt32 numIndices);

enum RwIm3DTransformFlags
{
    rwIM3D_VERTEXUV = 0x01,
    rwIM3D_ALLOPAQUE = 0x02,
    rwIM3D_NOCLIP = 0x04,
    rwIM3D_VERTEXXYZ = 0x08,
    rwIM3D_VERTEXRGBA = 0x10,
};

// Copies the vertices, moved into world space by ltm (null: already there).
// Null when there is nothing to transform or a previous batch is still open.
void* RwIm3DTransform(RwIm3DVertex* vertices, RwUInt32 numVertices, const RwMatrix* ltm, RwUInt32 flags);
RwBool RwIm3DRenderPrimitive(RwPrimitiveType primType);
RwBool RwIm3DRenderIndexedPrimitive(RwPrimitiveType primType, RwImVertexIndex* indices, RwInt32 numIndices);
RwBool RwIm3DEnd();

// Packing of immediate-mode colours.
inline RwUInt32 RwIm2DPackColor(RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a)
{
    return (RwUInt32(a) << 24) | (RwUInt32(r) << 16) | (RwUInt32(g) << 8) | RwUInt32(b);
}
