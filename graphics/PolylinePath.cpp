/*
 * Maps a parameter to a place and a direction on a polyline: Locate turns it into a segment and a
 * fraction, and PointAt supplies the neighbouring points. Each point gets an equal share of the
 * parameter whatever the spacing.
 */
#include "graphics/PolylinePath.h"

#include "graphics/Spline.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kNormalizeTolerance = 1e-6f;

Vector3 Normalized(Vector3 v)
{
    v.Normalize(kNormalizeTolerance);
    return v;
}
}

bool PolylinePath::SetPoints(const std::vector<Vector3>& points, bool closed)
{
    m_points = points;
    m_closed = closed;
    m_length = 0.0f;
    for (size_t i = 1; i < m_points.size(); ++i)
        m_length += (m_points[i] - m_points[i - 1]).Length();
    return true;
}

Vector3 PolylinePath::GetPoint(int index) const
{
    if (m_points.empty())
        return Vector3();
    return m_points[static_cast<size_t>(std::clamp(index, 0, GetNumPoints() - 1))];
}

Vector3 PolylinePath::PointAt(int index) const
{
    const int n = GetNumPoints();
    // A C++ remainder keeps the sign, hence the second step: with 4 points, -1 becomes 3. A closed
    // path must not be empty here.
    if (m_closed)
        return m_points[static_cast<size_t>(((index % n) + n) % n)];
    return GetPoint(index);
}

void PolylinePath::Locate(float t, int& index, float& fraction) const
{
    // With 4 points, 0.4 gives 1.6: segment 1, fraction 0.6. An open path rests on its last point
    // from 0.75 on.
    const float c = Spline::WrapParameter(t) * static_cast<float>(GetNumPoints());
    index = static_cast<int>(c);
    fraction = c - static_cast<float>(index);
}

Vector3 PolylinePath::GetPosition(float t) const
{
    Vector3 position, tangent;
    GetPositionAndTangent(t, position, tangent);
    return position;
}

void PolylinePath::GetPositionAndTangent(float t, Vector3& position, Vector3& tangent) const
{
    position = Vector3();
    tangent = Vector3();
    if (m_points.empty())
        return;
    int i = 0;
    float f = 0.0f;
    Locate(t, i, f);
    const Vector3 a = PointAt(i);
    const Vector3 b = PointAt(i + 1);
    position = a + (b - a) * f;
    const Vector3 before = PointAt(i - 1);
    const Vector3 after = PointAt(i + 2);
    // t1 is the direction across a, t2 the one across b. The next segment's t1 equals this t2, so
    // the tangent does not jump at a point.
    const Vector3 t1 = Normalized(b - before);
    const Vector3 t2 = Normalized(after - a);
    tangent = Normalized(t1 + (t2 - t1) * f);
}
