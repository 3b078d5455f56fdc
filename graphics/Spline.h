#pragma once

#include "core/Vector3.h"

#include <memory>
#include <vector>

struct RpSpline;

// A renderer spline (a uniform cubic B-spline through control points) with
// its control-point count and length, evaluated by a parameter from 0 to 1;
// parameters outside wrap around.
class Spline
{
public:
    Spline() = default;
    ~Spline();
    Spline(const Spline&) = delete;
    Spline& operator=(const Spline&) = delete;

    // Reads the first spline chunk of the file; false (logged) when the file
    // cannot be opened or holds no readable spline, the held spline kept.
    bool Load(const char* file);
    // False (logged) without a spline or when the file cannot be written.
    bool Save(const char* file) const;
    void Destroy();

    // A new spline through the points, closed into a loop or open; false
    // (logged) without points, which leaves no spline.
    bool Build(const std::vector<Vector3>& points, bool closed);
    // A new spline through points of the source about distance apart along
    // it; null when the source has no length or the distance is not positive.
    static std::unique_ptr<Spline> Resample(const Spline& source, float distance, bool closed);

    RpSpline* GetRpSpline() const { return m_spline; }
    float GetLength() const { return m_length; }
    int GetNumControlPoints() const { return m_numControlPoints; }
    // Open splines run from the first control point to the last with nice
    // ends; otherwise they start and end near them.
    void SetNiceEnds(bool niceEnds) { m_niceEnds = niceEnds; }
    bool HasNiceEnds() const { return m_niceEnds; }

    // index held to 0 .. count - 1; (0, 0, 0) without a spline.
    Vector3 GetControlPoint(int index) const;
    void SetControlPoint(int index, const Vector3& point);
    // (0, 0, 0) without a spline.
    Vector3 GetPosition(float t) const;
    void GetPositionAndTangent(float t, Vector3& position, Vector3& tangent) const;

    // t below 0 or above 1 brought into 0 .. 1 (1 stays 1).
    static float WrapParameter(float t);

private:
    void Adopt(RpSpline* spline);

    RpSpline* m_spline = nullptr;
    float m_length = 0.0f;
    int m_numControlPoints = 0;
    bool m_niceEnds = false;
};
