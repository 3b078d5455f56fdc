/*
 * Builds a sphere as a grid of points, one run of m latitudes per longitude, so latitude g of
 * longitude j has index j * m + g.
 */
#include "graphics/WireframeSphere.h"

#include "core/MathUtil.h"
#include "core/Serializer.h"

#include <algorithm>
#include <cmath>

void WireframeSphere::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Wire Frame Sphere", name);
    serializer.Vector("Position", &m_position);
    serializer.Quaternion("Orientation", &m_rotation);
    serializer.Float("radius", &m_radius);
    serializer.Int("longitude count", &m_longitudeCount);
    serializer.Int("latitude count", &m_latitudeCount);
    serializer.Color("Color", &m_colour);
    serializer.EndSection();
}

void WireframeSphere::BuildLines(std::vector<Vector3>& points, std::vector<RwImVertexIndex>& indices) const
{
    // Latitudes are limited first, to 65535 / 3 = 21845, which leaves room for at least three
    // longitudes in the next line.
    const int m = std::clamp(m_latitudeCount, kMinLatitudes, kMaxVertices / kMinLongitudes);
    const int n = DrawnLongitudes(m);
    const float longitudeStep = kTwoPi / static_cast<float>(n);
    // Both poles are among the m points, hence m - 1 steps: 20 latitudes lie pi / 19 apart. The
    // minimum of 2 keeps the divisor above zero.
    const float latitudeStep = kPi / static_cast<float>(m - 1);
    points.clear();
    indices.clear();
    for (int j = 0; j < n; ++j)
    {
        const float a = static_cast<float>(j) * longitudeStep;
        for (int g = 0; g < m; ++g)
        {
            const float b = static_cast<float>(g) * latitudeStep;
            points.emplace_back(m_radius * std::cos(b), m_radius * std::sin(b) * std::sin(a),
                                m_radius * std::sin(b) * std::cos(a));
        }
    }
    for (int j = 0; j < n; ++j)
    {
        const int nextJ = (j + 1) % n;
        for (int g = 0; g < m; ++g)
        {
            // At the last latitude the remainder leads back to g = 0, so that line joins the two
            // poles.
            const int lines[2][2] = {{j * m + g, j * m + (g + 1) % m}, {j * m + g, nextJ * m + g}};
            for (const auto& line : lines)
            {
                indices.push_back(static_cast<RwImVertexIndex>(line[0]));
                indices.push_back(static_cast<RwImVertexIndex>(line[1]));
            }
        }
    }
}
