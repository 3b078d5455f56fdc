#pragma once

#include "core/Vector3.h"
#include "platform/rw/RwBackend.h"

#include <algorithm>
#include <vector>

// The box around drawn vertices, in their object space: what a test of a
// drawn shape measures it by.
struct VertexExtent
{
    Vector3 low{1e30f, 1e30f, 1e30f};
    Vector3 high{-1e30f, -1e30f, -1e30f};
};

inline VertexExtent MeasureVertices(const std::vector<RwIm3DVertex>& vertices)
{
    VertexExtent e;
    for (const RwIm3DVertex& v : vertices)
    {
        e.low = {std::min(e.low.x, v.objVertex.x), std::min(e.low.y, v.objVertex.y), std::min(e.low.z, v.objVertex.z)};
        e.high = {std::max(e.high.x, v.objVertex.x), std::max(e.high.y, v.objVertex.y),
                  std::max(e.high.z, v.objVertex.z)};
    }
    return e;
}
