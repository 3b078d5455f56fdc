/*
 * Draws the lines that a derived shape supplies. Render calls BuildLines, moves the points into
 * the world, fills a batch of Immediate3DCache and flushes it once colour, indices and render
 * states are set.
 */
#include "graphics/WireframeShape.h"

#include "graphics/RenderWareMath.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/RenderStateStack.h"
#include "platform/rw/RwMatrix.h"

#include <algorithm>

void WireframeShape::Render()
{
    std::vector<Vector3> points;
    std::vector<RwImVertexIndex> indices;
    BuildLines(points, indices);
    if (points.empty() || indices.empty())
        return;
    Immediate3DCache* cache = Immediate3DCache::Instance();
    cache->Begin(rwPRIMTYPELINELIST, true);
    const int numVertices = static_cast<int>(points.size());
    RwIm3DVertex* vertices = cache->AllocVertices(numVertices);
    RwImVertexIndex* lineIndices = cache->AllocIndices(static_cast<int>(indices.size()));
    // The batch was already begun, so it is reset rather than left half filled.
    if (vertices == nullptr || lineIndices == nullptr)
    {
        cache->Reset();
        return;
    }
    RwMatrix placement;
    SetRwMatrixTransform(&placement, m_position, m_rotation);
    std::vector<RwV3d> local(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        local[i] = RwV3d{points[i].x, points[i].y, points[i].z};
    std::vector<RwV3d> world(points.size());
    RwV3dTransformPoints(world.data(), local.data(), numVertices, &placement);
    for (int i = 0; i < numVertices; ++i)
    {
        vertices[i] = RwIm3DVertex{};
        vertices[i].objVertex = world[static_cast<size_t>(i)];
    }
    SetIm3DColour(vertices, m_colour, numVertices);
    std::copy(indices.begin(), indices.end(), lineIndices);
    RenderStateStack states;
    states.Set(rwRENDERSTATESHADEMODE, uintptr_t{rwSHADEMODEFLAT});
    states.Set(rwRENDERSTATETEXTURERASTER, nullptr);
    cache->Flush();
}

void WireframeShape::Update(float /*seconds*/)
{
}

int WireframeShape::DrawnLongitudes(int perLongitude) const
{
    // With two vertices per longitude the upper bound is 65535 / 2 = 32767. perLongitude must be
    // positive and at most 21845, or the bounds would cross.
    return std::clamp(m_longitudeCount, kMinLongitudes, kMaxVertices / perLongitude);
}

void WireframeShape::AddSideAndRingLines(int n, std::vector<RwImVertexIndex>& indices)
{
    for (int i = 0; i < n; ++i)
    {
        // The remainder closes the rings. For n = 3 and i = 2, next is 0 and the lines are 4-5,
        // 4-0 and 5-1.
        const int next = (i + 1) % n;
        const int lines[3][2] = {{2 * i, 2 * i + 1}, {2 * i, 2 * next}, {2 * i + 1, 2 * next + 1}};
        for (const auto& line : lines)
        {
            indices.push_back(static_cast<RwImVertexIndex>(line[0]));
            indices.push_back(static_cast<RwImVertexIndex>(line[1]));
        }
    }
}
