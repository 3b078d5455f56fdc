#include "graphics/SplineObject.h"

#include "core/Serializer.h"
#include "graphics/Spline.h"
#include "graphics/WireframeShape.h"

#include <algorithm>

namespace
{
constexpr int kBoxCorners = 8;
// The twelve edges of a box whose corner i has x from bit 0, y from bit 1
// and z from bit 2.
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
}

void SplineObject::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Spline Object", name);
    serializer.Color("Color", &m_colour);
    serializer.Int("Line count", &m_lineCount);
    serializer.EndSection();
}

void SplineObject::Update(float /*seconds*/)
{
}

void SplineObject::Render()
{
    m_lineCount = kDrawnLines;
    if (m_spline == nullptr || m_spline->GetRpSpline() == nullptr)
        return;
    std::vector<Vector3> points;
    std::vector<RwImVertexIndex> indices;
    std::vector<RwUInt32> colours;
    for (int k = 0; k <= kDrawnLines; ++k)
    {
        points.push_back(m_spline->GetPosition(static_cast<float>(k) / static_cast<float>(kDrawnLines)));
        colours.push_back(kLineColour);
        if (k > 0)
        {
            indices.push_back(static_cast<RwImVertexIndex>(k - 1));
            indices.push_back(static_cast<RwImVertexIndex>(k));
        }
    }
    if (m_showControlPoints)
    {
        const int room = (WireframeShape::kMaxVertices - static_cast<int>(points.size())) / kBoxCorners;
        const int boxes = std::min(m_spline->GetNumControlPoints(), room);
        const float half = kBoxSize / 2.0f;
        for (int i = 0; i < boxes; ++i)
        {
            const Vector3 centre = m_spline->GetControlPoint(i);
            const int first = static_cast<int>(points.size());
            for (int corner = 0; corner < kBoxCorners; ++corner)
            {
                points.push_back(centre + Vector3((corner & 1) ? half : -half, (corner & 2) ? half : -half,
                                                  (corner & 4) ? half : -half));
                colours.push_back(kBoxColour);
            }
            for (const auto& edge : kBoxEdges)
            {
                indices.push_back(static_cast<RwImVertexIndex>(first + edge[0]));
                indices.push_back(static_cast<RwImVertexIndex>(first + edge[1]));
            }
        }
    }
    DrawWireLines(points, indices, Vector3(), Quaternion(), colours);
}
