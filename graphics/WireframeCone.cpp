/*
 * Turns a length and an opening angle into a cone of lines, using the base radius from
 * GetBaseRadius and the index pattern shared with the cylinder.
 */
#include "graphics/WireframeCone.h"

#include "core/MathUtil.h"
#include "core/Serializer.h"

#include <algorithm>
#include <cmath>

void WireframeCone::Serialize(Serializer& serializer, const char* name)
{
    // The cone's page shares the cylinder's section type; stored files use it.
    serializer.BeginSection("Wire Frame Cylinder", name);
    serializer.Vector("Position", &m_position);
    serializer.Quaternion("Orientation", &m_rotation);
    serializer.Float("length", &m_length);
    serializer.Hint("angle", "");
    serializer.Float("angle", &m_angle);
    serializer.Int("longitude count", &m_longitudeCount);
    serializer.Color("Color", &m_colour);
    serializer.EndSection();
}

// The radius is length times the tangent: length 2 at 0.7854 radians gives about 2. An infinite or
// NaN angle takes the fallback of 1, and length 2 limits the result to 2000 either way.
float WireframeCone::GetBaseRadius() const
{
    const float cosine = std::cos(m_angle);
    if (std::fabs(cosine) <= kRightAngleCosine || !std::isfinite(cosine))
        return 1.0f;
    const float limit = kMaxRadiusPerLength * std::fabs(m_length);
    return std::clamp(m_length / cosine * std::sin(m_angle), -limit, limit);
}

void WireframeCone::BuildLines(std::vector<Vector3>& points, std::vector<RwImVertexIndex>& indices) const
{
    const int n = DrawnLongitudes(2);
    const float step = kTwoPi / static_cast<float>(n);
    const float radius = GetBaseRadius();
    points.clear();
    indices.clear();
    for (int i = 0; i < n; ++i)
    {
        const float a = static_cast<float>(i) * step;
        // The apex is repeated for each longitude to fill the even places that AddSideAndRingLines
        // expects; the ring through them has no extent.
        points.emplace_back(0.0f, 0.0f, 0.0f);
        points.emplace_back(radius * std::sin(a), radius * std::cos(a), m_length);
    }
    AddSideAndRingLines(n, indices);
}
