#pragma once

#include "core/Vector3.h"

#include <vector>

// A path through a list of points: straight between them by a parameter from
// 0 to 1 (wrapped like a spline's), with smoothly turning tangents.
class PolylinePath
{
public:
    // Length: the sum of the segments, without the closing one of a loop.
    bool SetPoints(const std::vector<Vector3>& points, bool closed);

    float GetLength() const { return m_length; }
    bool IsClosed() const { return m_closed; }
    int GetNumPoints() const { return static_cast<int>(m_points.size()); }
    // index held to 0 .. count - 1; (0, 0, 0) for an empty path.
    Vector3 GetPoint(int index) const;
    // (0, 0, 0) for an empty path.
    Vector3 GetPosition(float t) const;
    // The tangent blends the directions across the segment's two ends; a
    // zero vector where the points coincide or the path is empty.
    void GetPositionAndTangent(float t, Vector3& position, Vector3& tangent) const;

private:
    // The point index steps from index, wrapped on a loop, else held.
    Vector3 PointAt(int index) const;
    // The segment's start index and the fraction along it.
    void Locate(float t, int& index, float& fraction) const;

    float m_length = 0.0f;
    bool m_closed = false;
    std::vector<Vector3> m_points;
};
