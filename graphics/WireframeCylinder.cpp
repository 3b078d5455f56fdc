/*
 * Draws a cylinder as two rings joined by side lines, each longitude giving one point on either
 * ring.
 */
#include "graphics/WireframeCylinder.h"

#include "core/MathUtil.h"
#include "core/Serializer.h"

#include <cmath>

void WireframeCylinder::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Wire Frame Cylinder", name);
    serializer.Vector("Position", &m_position);
    serializer.Quaternion("Orientation", &m_rotation);
    serializer.Float("radius", &m_radius);
    serializer.Float("length", &m_length);
    serializer.Int("longitude count", &m_longitudeCount);
    serializer.Color("Color", &m_colour);
    serializer.EndSection();
}

void WireframeCylinder::BuildLines(std::vector<Vector3>& points, std::vector<RwImVertexIndex>& indices) const
{
    const int n = DrawnLongitudes(2);
    const float step = kTwoPi / static_cast<float>(n);
    const float half = m_length / 2.0f;
    points.clear();
    indices.clear();
    for (int i = 0; i < n; ++i)
    {
        const float a = static_cast<float>(i) * step;
        // The order matters: AddSideAndRingLines takes even points as one ring and odd points as
        // the other. With length 2, longitude i puts point 2i at z = -1 and point 2i + 1 at z = 1.
        points.emplace_back(m_radius * std::sin(a), m_radius * std::cos(a), -half);
        points.emplace_back(m_radius * std::sin(a), m_radius * std::cos(a), half);
    }
    AddSideAndRingLines(n, indices);
}
