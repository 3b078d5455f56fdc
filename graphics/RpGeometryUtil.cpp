/*
 * Turns plain arrays into a renderer geometry, refusing input whose lists or indices do not agree.
 * CreateGeometry validates first, then derives format flags from the lists that are filled; the
 * flags tell the kit which arrays to allocate. The geometry is filled while locked, then unlocked
 * and sorted by material.
 */
#include "graphics/RpGeometryUtil.h"

#include "core/Debug.h"
#include "platform/rw/RpGeometry.h"

#include <algorithm>

namespace RpGeometryUtil
{
namespace
{
constexpr size_t kMaxVertices = 65535; // triangles index with 16 bits

RwUInt8 ColourByte(float channel)
{
    return static_cast<RwUInt8>(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
}

template <typename T>
bool FitsVertices(const std::vector<T>& list, size_t vertices)
{
    return list.empty() || list.size() == vertices;
}

// Needs 1 to 65535 positions, and each optional list empty or of equal length, even a second
// texture set that goes unused. Triangles may be absent, but every index must be below the vertex
// count: with 4 positions, index 4 is refused.
bool IsValid(const GeometryDescription& description)
{
    const size_t vertices = description.positions.size();
    if (vertices == 0 || vertices > kMaxVertices)
        return false;
    if (!FitsVertices(description.texCoords1, vertices) || !FitsVertices(description.texCoords2, vertices) ||
        !FitsVertices(description.prelitColours, vertices) || !FitsVertices(description.normals, vertices))
        return false;
    for (const std::array<uint32_t, 3>& triangle : description.triangles)
        for (uint32_t index : triangle)
            if (index >= vertices)
                return false;
    return true;
}
}

RpGeometry* CreateGeometry(const GeometryDescription& description)
{
    if (!IsValid(description))
    {
        DebugError("RpGeometryUtil::CreateGeometry: %zu positions with lists or triangle indices that do not fit them\n",
                   description.positions.size());
        return nullptr;
    }
    RwUInt32 flags = description.extraFlags | rpGEOMETRYPOSITIONS;
    if (!description.prelitColours.empty())
        flags |= rpGEOMETRYPRELIT;
    if (!description.normals.empty())
        flags |= rpGEOMETRYNORMALS;
    // A second set without a first is ignored. Only one of the two texture flags is added,
    // matching the number of sets copied below.
    const bool textured = !description.texCoords1.empty();
    const bool textured2 = textured && !description.texCoords2.empty();
    if (textured2)
        flags |= rpGEOMETRYTEXTURED2;
    else if (textured)
        flags |= rpGEOMETRYTEXTURED;

    const RwInt32 vertexCount = static_cast<RwInt32>(description.positions.size());
    RpGeometry* geometry =
        RpGeometryCreate(vertexCount, static_cast<RwInt32>(description.triangles.size()), flags);
    if (geometry == nullptr)
    {
        DebugError("RpGeometryUtil::CreateGeometry RpGeometryCreate failed\n");
        return nullptr;
    }

    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    RwV3d* positions = RpMorphTargetGetVertices(target);
    for (RwInt32 i = 0; i < vertexCount; ++i)
        positions[i] = {description.positions[i].x, description.positions[i].y, description.positions[i].z};
    RpTriangle* triangles = RpGeometryGetTriangles(geometry);
    for (size_t i = 0; i < description.triangles.size(); ++i)
    {
        // Narrowing to 16 bits loses nothing, since IsValid limits indices to 65534.
        const std::array<uint32_t, 3>& t = description.triangles[i];
        RpGeometryTriangleSetVertexIndices(geometry, &triangles[i], static_cast<RwUInt16>(t[0]),
                                           static_cast<RwUInt16>(t[1]), static_cast<RwUInt16>(t[2]));
        RpGeometryTriangleSetMaterial(geometry, &triangles[i], description.material);
    }
    if ((flags & rpGEOMETRYNORMALS) != 0)
    {
        RwV3d* normals = RpMorphTargetGetVertexNormals(target);
        for (RwInt32 i = 0; i < vertexCount; ++i)
            normals[i] = {description.normals[i].x, description.normals[i].y, description.normals[i].z};
    }
    const std::vector<UV>* sets[2] = {&description.texCoords1, &description.texCoords2};
    const int setCount = textured2 ? 2 : (textured ? 1 : 0);
    for (int set = 0; set < setCount; ++set)
        for (RwInt32 i = 0; i < vertexCount; ++i)
            geometry->texCoords[set][i] = {(*sets[set])[i].u, (*sets[set])[i].v};
    if ((flags & rpGEOMETRYPRELIT) != 0)
        for (RwInt32 i = 0; i < vertexCount; ++i)
        {
            const Color& c = description.prelitColours[i];
            geometry->preLitLum[i] = {ColourByte(c.r), ColourByte(c.g), ColourByte(c.b), ColourByte(c.a)};
        }

    // Computed from the positions written above, so it has to follow that loop.
    RwSphere sphere{};
    RpMorphTargetCalcBoundingSphere(target, &sphere);
    target->boundingSphere = sphere;
    // Unlocking makes the kit build its meshes from the triangles and their materials, so these
    // must be set by now. On failure the geometry is destroyed here because the caller gets only
    // null.
    if (RpGeometryUnlock(geometry) == nullptr)
    {
        DebugError("RpGeometryUtil::CreateGeometry RpGeometryUnlock failed\n");
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    // The kit sorts in place: the sorted geometry is the one built.
    return RpGeometrySortByMaterial(geometry);
}
}
