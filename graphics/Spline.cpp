/*
 * Wraps a RenderWare spline and keeps its control-point count and length beside it. Load and Build
 * hand a new spline to Adopt, which frees the old one and zeroes the length, and then add up the
 * length themselves. Load sums the straight lines between control points while Build measures
 * along the curve, so the same spline can report different lengths after a save and a load.
 * Positions and tangents come from GetPositionAndTangent, which wraps the parameter first.
 * Resample walks a source spline by these positions and builds a new one.
 */
#include "graphics/Spline.h"

#include "core/Debug.h"
#include "platform/rw/RpSpline.h"
#include "platform/rw/RwStream.h"

#include <algorithm>
#include <cmath>

namespace
{
// Samples of a built spline's length measurement at the least.
constexpr int kMinLengthSamples = 100;
// A resampled point is close enough within this share of the distance.
constexpr float kResampleTolerance = 0.01f;
// Each trial moves forward or halves the step, so this also bounds the evaluations spent on one
// point.
constexpr int kResampleTrials = 16;
// Points of one resampled spline at the most.
constexpr int kMaxResamplePoints = 65535;

RwV3d ToRwPoint(const Vector3& v)
{
    return RwV3d{v.x, v.y, v.z};
}

Vector3 FromRw(const RwV3d& v)
{
    return Vector3(v.x, v.y, v.z);
}
}

Spline::~Spline()
{
    Destroy();
}

void Spline::Destroy()
{
    if (m_spline != nullptr)
        RpSplineDestroy(m_spline);
    // Cleared so that Destroy can run twice in a row, as it does when Build calls it and then
    // Adopt does.
    m_spline = nullptr;
    // The count and length describe the held spline; once it is gone a
    // caller looping over the points must find none.
    m_numControlPoints = 0;
    m_length = 0.0f;
}

// Takes ownership of the spline and leaves the length at 0 for the caller to add up.
void Spline::Adopt(RpSpline* spline)
{
    Destroy();
    m_spline = spline;
    m_numControlPoints = spline != nullptr ? RpSplineGetNumControlPoints(spline) : 0;
}

bool Spline::Load(const char* file)
{
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file);
    if (stream == nullptr)
    {
        DebugError("Spline::Load: Failed to load file <%s>!\n", file != nullptr ? file : "");
        return false;
    }
    if (!RwStreamFindChunk(stream, rwID_SPLINE, nullptr, nullptr))
    {
        DebugError("Spline::Load: Could not find chunk.\n");
        RwStreamClose(stream, nullptr);
        return false;
    }
    RpSpline* spline = RpSplineStreamRead(stream);
    RwStreamClose(stream, nullptr);
    if (spline == nullptr)
    {
        DebugError("Spline::Load: Failed to read the spline of <%s>!\n", file);
        return false;
    }
    // The old spline is given up only now, after the last step that can fail.
    Adopt(spline);
    // Control points (0, 0, 0), (3, 0, 0) and (3, 4, 0) give 3 + 4 = 7. A single point gives 0,
    // which Resample refuses.
    for (int i = 0; i + 1 < m_numControlPoints; ++i)
        m_length += (GetControlPoint(i + 1) - GetControlPoint(i)).Length();
    return true;
}

bool Spline::Save(const char* file) const
{
    if (m_spline == nullptr)
    {
        DebugError("Spline::Save: no spline to save into <%s>!\n", file != nullptr ? file : "");
        return false;
    }
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, file);
    if (stream == nullptr)
    {
        DebugError("Spline::Load: Failed to save file <%s>!\n", file != nullptr ? file : "");
        return false;
    }
    // The result is kept so that the stream is closed on success and failure alike.
    const bool written = RpSplineStreamWrite(m_spline, stream) != nullptr;
    RwStreamClose(stream, nullptr);
    if (!written)
        DebugError("Spline::Save: Failed to write file <%s>!\n", file);
    return written;
}

bool Spline::Build(const std::vector<Vector3>& points, bool closed)
{
    // Unlike Load, this drops the held spline first, so a failed build leaves none.
    Destroy();
    if (points.empty())
    {
        DebugError("Spline::Build: no points\n");
        return false;
    }
    std::vector<RwV3d> controlPoints;
    controlPoints.reserve(points.size());
    for (const Vector3& point : points)
        controlPoints.push_back(ToRwPoint(point));
    RpSpline* spline =
        RpSplineCreate(static_cast<RwInt32>(controlPoints.size()),
                       closed ? rpSPLINETYPECLOSEDLOOPBSPLINE : rpSPLINETYPEOPENLOOPBSPLINE, controlPoints.data());
    if (spline == nullptr)
        return false;
    Adopt(spline);
    // 12 control points are measured with 100 samples, 250 with 250.
    const int samples = std::max(m_numControlPoints, kMinLengthSamples);
    for (int j = 0; j < samples; ++j)
    {
        const float from = static_cast<float>(j) / static_cast<float>(samples);
        // The last sample gives exactly 1, which WrapParameter leaves alone; wrapped to 0 it would
        // measure back to the start.
        const float to = static_cast<float>(j + 1) / static_cast<float>(samples);
        m_length += (GetPosition(to) - GetPosition(from)).Length();
    }
    return true;
}

Vector3 Spline::GetControlPoint(int index) const
{
    if (m_spline == nullptr || m_numControlPoints < 1)
        return Vector3();
    index = std::clamp(index, 0, m_numControlPoints - 1);
    RwV3d point{0, 0, 0};
    RpSplineGetControlPoint(m_spline, index, &point);
    return FromRw(point);
}

// The index is passed on as it is, unlike in GetControlPoint, so the caller must keep it within 0
// .. count - 1. The stored length is not measured again.
void Spline::SetControlPoint(int index, const Vector3& point)
{
    if (m_spline == nullptr)
        return;
    const RwV3d v = ToRwPoint(point);
    RpSplineSetControlPoint(m_spline, index, &v);
}

// Drops the whole part: 2.25 gives 0.25, and -1.25 gives -1.25 - (-1 - 1) = 0.75. Whole numbers
// above 1 give 0, negative ones give 1.
float Spline::WrapParameter(float t)
{
    // NaN fails both comparisons below and would otherwise be returned unchanged.
    if (std::isnan(t))
        return 0.0f;
    if (t < 0.0f)
        return t - (std::trunc(t) - 1.0f);
    if (t > 1.0f)
        return t - std::trunc(t);
    return t;
}

Vector3 Spline::GetPosition(float t) const
{
    Vector3 position, tangent;
    GetPositionAndTangent(t, position, tangent);
    return position;
}

void Spline::GetPositionAndTangent(float t, Vector3& position, Vector3& tangent) const
{
    position = Vector3();
    tangent = Vector3();
    if (m_spline == nullptr)
        return;
    RwV3d p{0, 0, 0}, d{0, 0, 0};
    // The path type is chosen at each evaluation, so changing nice ends moves the positions of a
    // spline already built.
    RpSplineFindPosition(m_spline, m_niceEnds ? rpSPLINEPATHNICEENDS : rpSPLINEPATHSMOOTH, WrapParameter(t), &p, &d);
    position = FromRw(p);
    tangent = FromRw(d);
}

std::unique_ptr<Spline> Spline::Resample(const Spline& source, float distance, bool closed)
{
    const float length = source.GetLength();
    // Written as negated comparisons so that a NaN length or distance is refused too.
    if (source.GetRpSpline() == nullptr || !(length > 0.0f) || !(distance > 0.0f) || !std::isfinite(distance))
    {
        DebugError("Spline::Resample: nothing to resample (length %f, distance %f)\n", static_cast<double>(length),
                   static_cast<double>(distance));
        return nullptr;
    }
    const float fullStep = distance / length;
    std::vector<Vector3> points;
    float t = 0.0f;
    bool ranOut = false;
    while (!ranOut)
    {
        if (static_cast<int>(points.size()) >= kMaxResamplePoints)
        {
            DebugWarning("Spline::Resample: stopped after %d points\n", kMaxResamplePoints);
            break;
        }
        const Vector3 current = source.GetPosition(t);
        points.push_back(current);
        // The farthest trial that still fell short, and the next step from it.
        float reached = t;
        float step = fullStep;
        bool found = false;
        for (int trial = 0; trial < kResampleTrials && !found; ++trial)
        {
            const float candidate = reached + step;
            if (candidate > 1.0f)
            {
                // The next point lies past the end.
                reached = candidate;
                // A value above 1 is kept on purpose: it sets ranOut below and ends the walk.
                break;
            }
            const float d = (source.GetPosition(candidate) - current).Length();
            if (std::fabs(d - distance) <= kResampleTolerance * distance)
            {
                reached = candidate;
                found = true;
            }
            else if (d < distance)
                reached = candidate;
            else
                step *= 0.5f;
        }
        // When the trials bring almost no progress, a full step is forced; otherwise the walk
        // could pile up points in one place until the cap.
        if (!found && reached - t < kResampleTolerance * fullStep)
            reached = t + fullStep;
        t = reached;
        ranOut = t > 1.0f;
    }
    // An open path ends on its end point; a closed one joins its start.
    const Vector3 end = source.GetPosition(1.0f);
    // A walk stopped by the cap leaves ranOut false and gets no end point, since that could lie
    // far from the last one. The distance test avoids doubling a point already on the end.
    if (ranOut && !closed && (end - points.back()).Length() > 0.0f)
        points.push_back(end);
    auto result = std::make_unique<Spline>();
    // Must precede Build, which measures the length along the path type this flag selects.
    result->SetNiceEnds(source.HasNiceEnds());
    if (!result->Build(points, closed))
        return nullptr;
    return result;
}
