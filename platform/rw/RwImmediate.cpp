/*
 * Checks immediate-mode draw calls and passes them to the backend together with the current render
 * states, target and view. The 2D calls are self-contained and all end in Draw2D. The 3D calls
 * work on one shared batch: RwIm3DTransform copies the vertices and opens it, the render calls
 * draw from it through Draw3D as often as wanted, and RwIm3DEnd closes it. A second transform
 * before that end is refused, and so is a 3D draw without an open batch.
 */
#include "platform/rw/RwImmediate.h"

#include "platform/os/PlatformLog.h"

#include <vector>

namespace
{
struct Im3DBatch
{
    bool open = false;
    RwUInt32 flags = 0;
    std::vector<RwIm3DVertex> vertices;
};

Im3DBatch g_im3d;

bool IsPrimitive(RwPrimitiveType type)
{
    // Relies on the primitive types being consecutive in the enumeration, from line list to point
    // list.
    return type >= rwPRIMTYPELINELIST && type <= rwPRIMTYPEPOINTLIST;
}

// An empty list counts as invalid, and one bad index rejects the whole draw before anything
// reaches the backend.
bool IndicesValid(const RwImVertexIndex* indices, RwInt32 numIndices, size_t numVertices)
{
    if (indices == nullptr || numIndices <= 0)
        return false;
    for (RwInt32 i = 0; i < numIndices; ++i)
    {
        if (indices[i] >= numVertices)
        {
            platform::Log(platform::LogLevel::Error, "Immediate mode: index %u out of %zu vertices\n", indices[i],
                          numVertices);
            return false;
        }
    }
    return true;
}

// Null indices mean an unindexed draw. The draw refers to the caller's arrays and the live render
// states without copying them here.
RwBool Draw2D(RwPrimitiveType type, const RwIm2DVertex* vertices, RwInt32 numVertices,
              const RwImVertexIndex* indices, RwInt32 numIndices)
{
    if (!IsPrimitive(type) || vertices == nullptr || numVertices <= 0)
        return false;
    if (indices != nullptr && !IndicesValid(indices, numIndices, static_cast<size_t>(numVertices)))
        return false;
    RwIm2DDraw draw{};
    draw.primitive = type;
    draw.vertices = {vertices, static_cast<size_t>(numVertices)};
    if (indices != nullptr)
        draw.indices = {indices, static_cast<size_t>(numIndices)};
    draw.states = &RwRenderStatesCurrent();
    draw.target = RwBackendCurrentTarget();
    draw.view = RwBackendCurrentView();
    RwGetBackend().DrawIm2D(draw);
    return true;
}

RwBool Draw3D(RwPrimitiveType type, const RwImVertexIndex* indices, RwInt32 numIndices)
{
    if (!g_im3d.open || !IsPrimitive(type))
        return false;
    if (indices != nullptr && !IndicesValid(indices, numIndices, g_im3d.vertices.size()))
        return false;
    RwIm3DDraw draw{};
    draw.primitive = type;
    draw.vertices = g_im3d.vertices;
    if (indices != nullptr)
        draw.indices = {indices, static_cast<size_t>(numIndices)};
    draw.flags = g_im3d.flags;
    draw.states = &RwRenderStatesCurrent();
    draw.target = RwBackendCurrentTarget();
    draw.view = RwBackendCurrentView();
    RwGetBackend().DrawIm3D(draw);
    return true;
}
}

// Screen z runs from 0 at the near plane to 1 at the far plane.
RwReal RwIm2DGetNearScreenZ()
{
    return 0.0f;
}

RwReal RwIm2DGetFarScreenZ()
{
    return 1.0f;
}

RwBool RwIm2DRenderLine(RwIm2DVertex* vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2)
{
    // Tested before the casts, because narrowing could turn a bad number into a valid index: 65536
    // cut to 16 bits is 0.
    if (vert1 < 0 || vert2 < 0 || vert1 > 0xFFFF || vert2 > 0xFFFF)
        return false;
    RwImVertexIndex indices[2] = {static_cast<RwImVertexIndex>(vert1), static_cast<RwImVertexIndex>(vert2)};
    return Draw2D(rwPRIMTYPELINELIST, vertices, numVertices, indices, 2);
}

RwBool RwIm2DRenderTriangle(RwIm2DVertex* vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2, RwInt32 vert3)
{
    if (vert1 < 0 || vert2 < 0 || vert3 < 0 || vert1 > 0xFFFF || vert2 > 0xFFFF || vert3 > 0xFFFF)
        return false;
    RwImVertexIndex indices[3] = {static_cast<RwImVertexIndex>(vert1), static_cast<RwImVertexIndex>(vert2),
                                  static_cast<RwImVertexIndex>(vert3)};
    return Draw2D(rwPRIMTYPETRILIST, vertices, numVertices, indices, 3);
}

RwBool RwIm2DRenderPrimitive(RwPrimitiveType primType, RwIm2DVertex* vertices, RwInt32 numVertices)
{
    return Draw2D(primType, vertices, numVertices, nullptr, 0);
}

RwBool RwIm2DRenderIndexedPrimitive(RwPrimitiveType primType, RwIm2DVertex* vertices, RwInt32 numVertices,
                                    RwImVertexIndex* indices, RwInt32 numIndices)
{
    // Draw2D would take null as a request to draw without indices, so it is refused here.
    if (indices == nullptr)
        return false;
    return Draw2D(primType, vertices, numVertices, indices, numIndices);
}

void* RwIm3DTransform(RwIm3DVertex* vertices, RwUInt32 numVertices, const RwMatrix* ltm, RwUInt32 flags)
{
    // At most 65536 vertices, which makes 0xFFFF the highest index into a batch.
    if (vertices == nullptr || numVertices == 0 || numVertices > 0x10000)
        return nullptr;
    if (g_im3d.open)
    {
        platform::Log(platform::LogLevel::Error, "RwIm3DTransform: the previous batch was not ended\n");
        return nullptr;
    }
    // The batch keeps its own copy, so the caller's array stays unchanged and may go away before
    // the draws.
    g_im3d.vertices.assign(vertices, vertices + numVertices);
    if (ltm != nullptr)
    {
        for (RwIm3DVertex& v : g_im3d.vertices)
        {
            RwV3dTransformPoint(&v.objVertex, &v.objVertex, ltm);
            // Normals get the rotation and scale but no translation, and are not brought back to
            // unit length.
            RwV3dTransformVector(&v.objNormal, &v.objNormal, ltm);
        }
    }
    g_im3d.flags = flags;
    g_im3d.open = true;
    // Points into the batch itself, so it must not be used after RwIm3DEnd.
    return g_im3d.vertices.data();
}

RwBool RwIm3DRenderPrimitive(RwPrimitiveType primType)
{
    return Draw3D(primType, nullptr, 0);
}

RwBool RwIm3DRenderIndexedPrimitive(RwPrimitiveType primType, RwImVertexIndex* indices, RwInt32 numIndices)
{
    if (indices == nullptr)
        return false;
    return Draw3D(primType, indices, numIndices);
}

// Returns false when no batch was open, which is otherwise harmless. Clearing the vector keeps its
// capacity for the next batch.
RwBool RwIm3DEnd()
{
    const bool wasOpen = g_im3d.open;
    g_im3d.open = false;
    g_im3d.vertices.clear();
    return wasOpen;
}
