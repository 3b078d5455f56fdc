#pragma once

#include "core/Color.h"
#include "core/Vector3.h"

#include <array>
#include <cstdint>
#include <vector>

struct RpGeometry;
struct RpMaterial;

namespace RpGeometryUtil
{
struct UV
{
    float u = 0.0f;
    float v = 0.0f;
};

// Plain arrays to build a renderer geometry from. Every optional per-vertex
// list is either empty or as long as the positions.
struct GeometryDescription
{
    uint32_t extraFlags = 0;
    RpMaterial* material = nullptr; // given to every triangle
    std::vector<Vector3> positions;
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<UV> texCoords1;
    std::vector<UV> texCoords2; // used only together with the first set
    std::vector<Color> prelitColours;
    std::vector<Vector3> normals;
};

// A geometry sorted by material, unlocked, with its bounding sphere; null
// (logged) when the description does not describe one.
RpGeometry* CreateGeometry(const GeometryDescription& description);
}
