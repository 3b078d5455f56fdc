/*
 * Evaluates uniform cubic B-splines and moves them to and from binary streams. A spline is a heap
 * object holding a type and its points; RpSplineCreate and RpSplineStreamRead both hand it to the
 * caller, who releases it with RpSplineDestroy. Reading goes through RpSplineCreate, so streamed
 * splines meet the same limits on count and type as built ones. Evaluation lays the points out in
 * a temporary run in which each segment uses four neighbours, then blends those four with cubic
 * weights.
 */
#include "platform/rw/RpSpline.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RpStreamHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
// Caps point storage at 1048576 * 12 = 12582912 bytes, so byte sizes stay well inside 32 bits.
constexpr RwInt32 kMaxControlPoints = 1 << 20;

bool ValidType(RwInt32 type)
{
    return type == rpSPLINETYPEOPENLOOPBSPLINE || type == rpSPLINETYPECLOSEDLOOPBSPLINE;
}

RwV3d Combine(const RwV3d p[4], const RwReal w[4])
{
    RwV3d out{0, 0, 0};
    for (int i = 0; i < 4; ++i)
        out = RwV3dAdd(out, RwV3dScale(p[i], w[i]));
    return out;
}
}

RwBool RpSplinePluginAttach()
{
    return true;
}

// A null ctrlPoints gives points at the origin, which RpSplineStreamRead relies on to get storage
// it then fills.
RpSpline* RpSplineCreate(RwInt32 numCtrlPoints, RwInt32 type, const RwV3d* ctrlPoints)
{
    if (numCtrlPoints < 1 || numCtrlPoints > kMaxControlPoints || !ValidType(type))
    {
        platform::Log(platform::LogLevel::Error, "RpSplineCreate: bad spline (%d points, type %d)\n", numCtrlPoints,
                      type);
        return nullptr;
    }
    RpSpline* spline = new RpSpline();
    spline->type = type;
    if (ctrlPoints != nullptr)
        spline->ctrlPoints.assign(ctrlPoints, ctrlPoints + numCtrlPoints);
    else
        spline->ctrlPoints.assign(static_cast<size_t>(numCtrlPoints), RwV3d{0, 0, 0});
    return spline;
}

RwBool RpSplineDestroy(RpSpline* spline)
{
    delete spline;
    return spline != nullptr;
}

RwInt32 RpSplineGetNumControlPoints(const RpSpline* spline)
{
    return static_cast<RwInt32>(spline->ctrlPoints.size());
}

RwV3d* RpSplineGetControlPoint(RpSpline* spline, RwInt32 index, RwV3d* point)
{
    if (index < 0 || index >= RpSplineGetNumControlPoints(spline))
        return nullptr;
    *point = spline->ctrlPoints[static_cast<size_t>(index)];
    return point;
}

RpSpline* RpSplineSetControlPoint(RpSpline* spline, RwInt32 index, const RwV3d* point)
{
    if (index < 0 || index >= RpSplineGetNumControlPoints(spline))
        return nullptr;
    spline->ctrlPoints[static_cast<size_t>(index)] = *point;
    return spline;
}

RpSpline* RpSplineFindPosition(RpSpline* spline, RwInt32 path, RwReal where, RwV3d* position, RwV3d* tangent)
{
    const std::vector<RwV3d>& points = spline->ctrlPoints;
    const RwInt32 n = static_cast<RwInt32>(points.size());
    if (n == 0)
        return nullptr;
    where = std::clamp(std::isfinite(where) ? where : 0.0f, 0.0f, 1.0f);
    // The points the segments run over, with phantom ends where needed.
    std::vector<RwV3d> run;
    RwInt32 segments = 0;
    // A closed spline ignores path; with fewer than three points it is evaluated as an open one.
    const bool closed = spline->type == rpSPLINETYPECLOSEDLOOPBSPLINE && n >= 3;
    if (closed)
    {
        // Wrapping one point in front and two behind gives n + 3 entries for n segments. Points A
        // B C become C A B C A B, and where = 0 and where = 1 both yield (C + 4A + B) / 6, so the
        // loop meets itself.
        run.push_back(points[static_cast<size_t>(n - 1)]);
        run.insert(run.end(), points.begin(), points.end());
        run.push_back(points[0]);
        run.push_back(points[static_cast<size_t>(1 % n)]);
        segments = n;
    }
    else if (path == rpSPLINEPATHSMOOTH && n >= 4)
    {
        run = points;
        segments = n - 3;
    }
    else
    {
        const RwV3d first = points[0];
        const RwV3d last = points[static_cast<size_t>(n - 1)];
        const RwV3d second = n > 1 ? points[1] : first;
        const RwV3d beforeLast = n > 1 ? points[static_cast<size_t>(n - 2)] : last;
        // The phantom cancels second at s = 0: (2 * first - second + 4 * first + second) / 6 =
        // first. The far end mirrors this. Smooth paths with fewer than four points come here too.
        run.push_back(RwV3dSub(RwV3dScale(first, 2.0f), second));
        run.insert(run.end(), points.begin(), points.end());
        run.push_back(RwV3dSub(RwV3dScale(last, 2.0f), beforeLast));
        // The blend reads four entries, and a single point has only three so far.
        if (n == 1)
            run.push_back(last);
        segments = std::max(1, n - 1);
    }
    const RwReal u = where * static_cast<RwReal>(segments);
    // where = 1 makes u equal segments; the min keeps it in the last one. With 4 segments, u = 4
    // gives segment 3 and s = 1 instead of reading past the run.
    const RwInt32 segment = std::min(static_cast<RwInt32>(u), segments - 1);
    const RwReal s = u - static_cast<RwReal>(segment);
    const RwV3d* p = &run[static_cast<size_t>(segment)];
    const RwReal s2 = s * s;
    const RwReal s3 = s2 * s;
    const RwReal weights[4] = {(1 - 3 * s + 3 * s2 - s3) / 6, (4 - 6 * s2 + 3 * s3) / 6,
                               (1 + 3 * s + 3 * s2 - 3 * s3) / 6, s3 / 6};
    if (position != nullptr)
        *position = Combine(p, weights);
    if (tangent != nullptr)
    {
        // Derivatives of the weights by s, so the tangent is per segment: neither normalised nor
        // scaled by the segment count.
        const RwReal derivative[4] = {(-3 + 6 * s - 3 * s2) / 6, (-12 * s + 9 * s2) / 6,
                                      (3 + 6 * s - 9 * s2) / 6, 3 * s2 / 6};
        *tangent = Combine(p, derivative);
    }
    return spline;
}

RpSpline* RpSplineStreamRead(RwStream* stream)
{
    static const char* const who = "RpSplineStreamRead";
    RwStreamBytes payload;
    RwUInt32 end = 0;
    if (!rwscene::EnterChunkWithStruct(stream, rwID_SPLINE, payload, nullptr, &end, who))
        return nullptr;
    rwscene::ByteReader reader(payload);
    RwInt32 count = 0;
    RwInt32 type = 0;
    reader.I32(count);
    reader.I32(type);
    // Count checks the points against the bytes left before anything is allocated: 3 points need
    // 36 bytes after the count and type.
    if (!reader.Ok() || count < 1 || !reader.Count(count, 12) || !ValidType(type))
    {
        rwscene::Error(who, "bad spline (%d points, type %d)", count, type);
        return nullptr;
    }
    RpSpline* spline = RpSplineCreate(count, type, nullptr);
    if (spline == nullptr)
        return nullptr;
    reader.Bytes(spline->ctrlPoints.data(), size_t(count) * 12);
    // Skips whatever follows the Struct inside the chunk. On failure the spline is freed here, as
    // the caller never receives it.
    if (!rwscene::FinishChunk(stream, end, who))
    {
        RpSplineDestroy(spline);
        return nullptr;
    }
    return spline;
}

RwUInt32 RpSplineStreamGetSize(const RpSpline* spline)
{
    // Leaves out the spline chunk's own header but includes the Struct's. It must match what
    // RpSplineStreamWrite emits, since a reader finds the chunk's end from it.
    return kRwChunkHeaderSize + 8 + static_cast<RwUInt32>(spline->ctrlPoints.size()) * 12;
}

const RpSpline* RpSplineStreamWrite(const RpSpline* spline, RwStream* stream)
{
    rwscene::ByteWriter writer;
    writer.I32(RpSplineGetNumControlPoints(spline));
    writer.I32(spline->type);
    writer.Bytes(spline->ctrlPoints.data(), spline->ctrlPoints.size() * 12);
    if (RwStreamWriteChunkHeader(stream, rwID_SPLINE, RpSplineStreamGetSize(spline)) == nullptr ||
        !rwscene::WriteStruct(stream, writer))
        return nullptr;
    return spline;
}
