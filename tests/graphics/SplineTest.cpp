#include "graphics/PolylinePath.h"
#include "graphics/Spline.h"

#include "platform/rw/RpSpline.h"
#include "platform/rw/RwStream.h"
#include "tests/core/LogCapture.h"
#include "tests/core/OpenFiles.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
void ExpectNear(const Vector3& got, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, expected.x, tolerance);
    EXPECT_NEAR(got.y, expected.y, tolerance);
    EXPECT_NEAR(got.z, expected.z, tolerance);
}

// A square loop in the x-z plane.
const std::vector<Vector3> kSquare = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
}

TEST(SplineTest, PositionsOfOpenAndClosedSplinesMatchTheCurve)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3> points;
        bool closed;
        bool niceEnds;
        float t;
        Vector3 expected;
    };
    // Worked by hand from the B-spline weights (1, 4, 1) / 6 at a knot and
    // (1, 23, 23, 1) / 48 half-way between knots.
    const std::vector<Vector3> arch = {{0, 0, 0}, {3, 3, 0}, {6, 0, 0}};
    const std::vector<Vector3> line = {{0, 0, 0}, {6, 0, 0}, {12, 6, 0}, {18, 0, 0}};
    const Case cases[] = {
        {"loop at start", kSquare, true, false, 0.0f, {4.0f / 6.0f, 0, 0}},
        {"loop between knots", kSquare, true, false, 0.125f, {22.0f / 48.0f, 0, 22.0f / 48.0f}},
        {"loop at a knot", kSquare, true, false, 0.25f, {0, 0, 4.0f / 6.0f}},
        {"loop around", kSquare, true, false, 1.0f, {4.0f / 6.0f, 0, 0}},
        {"nice start", arch, false, true, 0.0f, {0, 0, 0}},
        {"nice middle", arch, false, true, 0.5f, {3, 2, 0}},
        {"nice end", arch, false, true, 1.0f, {6, 0, 0}},
        {"smooth start", line, false, false, 0.0f, {6, 1, 0}},
        {"smooth end", line, false, false, 1.0f, {12, 4, 0}},
    };
    for (const Case& c : cases)
    {
        Spline spline;
        spline.SetNiceEnds(c.niceEnds);
        ASSERT_TRUE(spline.Build(c.points, c.closed)) << c.name;
        SCOPED_TRACE(c.name);
        ExpectNear(spline.GetPosition(c.t), c.expected);
    }
}

TEST(SplineTest, ParametersWrapAround)
{
    Spline spline;
    ASSERT_TRUE(spline.Build(kSquare, true));
    ExpectNear(spline.GetPosition(-0.25f), spline.GetPosition(0.75f));
    ExpectNear(spline.GetPosition(1.25f), spline.GetPosition(0.25f));
    ExpectNear(spline.GetPosition(-2.5f), spline.GetPosition(0.5f));
    EXPECT_EQ(Spline::WrapParameter(1.0f), 1.0f);
    EXPECT_EQ(Spline::WrapParameter(0.0f), 0.0f);
    EXPECT_EQ(Spline::WrapParameter(std::nanf("")), 0.0f);
    Vector3 position, tangent;
    spline.GetPositionAndTangent(0.25f, position, tangent);
    // At the top of the loop the curve runs from +x towards -x.
    EXPECT_LT(tangent.x, 0.0f);
    EXPECT_NEAR(tangent.z, 0.0f, 1e-5f);
}

TEST(SplineTest, ControlPointsAreHeldToTheRange)
{
    Spline spline;
    ASSERT_TRUE(spline.Build(kSquare, false));
    EXPECT_EQ(spline.GetNumControlPoints(), 4);
    EXPECT_EQ(spline.GetControlPoint(-3), kSquare[0]);
    EXPECT_EQ(spline.GetControlPoint(4 + 5), kSquare[3]);
    spline.SetControlPoint(2, {5, 5, 5});
    EXPECT_EQ(spline.GetControlPoint(2), Vector3(5, 5, 5));
    spline.SetControlPoint(9, {1, 1, 1}); // outside: ignored
    EXPECT_EQ(spline.GetControlPoint(3), kSquare[3]);

    // A single point is a curve too.
    Spline single;
    ASSERT_TRUE(single.Build({{2, 3, 4}}, false));
    EXPECT_EQ(single.GetControlPoint(0), Vector3(2, 3, 4));
    EXPECT_EQ(single.GetControlPoint(5), Vector3(2, 3, 4));
    // Once destroyed there are no points to give.
    spline.Destroy();
    EXPECT_EQ(spline.GetControlPoint(1), Vector3());
    EXPECT_EQ(spline.GetNumControlPoints(), 0);
    EXPECT_EQ(spline.GetLength(), 0.0f);
}

TEST(SplineTest, BuildMeasuresTheCurveAndRefusesNoPoints)
{
    // With three control points the curve is sampled a hundred times: a
    // straight open path is measured end to end.
    Spline straight;
    straight.SetNiceEnds(true);
    ASSERT_TRUE(straight.Build({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, false));
    EXPECT_NEAR(straight.GetLength(), 10.0f, 1e-3f);

    Spline loop;
    ASSERT_TRUE(loop.Build(kSquare, true));
    // The loop lies between the circles of radius 0.6 and 1.
    EXPECT_GT(loop.GetLength(), 2.0f * 3.14159f * 0.6f);
    EXPECT_LT(loop.GetLength(), 2.0f * 3.14159f);

    LogCapture log;
    EXPECT_FALSE(loop.Build({}, true));
    EXPECT_EQ(loop.GetRpSpline(), nullptr);
    EXPECT_EQ(loop.GetNumControlPoints(), 0);
    EXPECT_EQ(loop.GetLength(), 0.0f);
    ExpectNear(loop.GetPosition(0.5f), Vector3());
    EXPECT_EQ(log.Errors(), 1);

    // More points than a spline can hold: refused, leaving none.
    ASSERT_TRUE(loop.Build(kSquare, true));
    const std::vector<Vector3> tooMany((1 << 20) + 1, Vector3(1, 2, 3));
    EXPECT_FALSE(loop.Build(tooMany, false));
    EXPECT_EQ(loop.GetRpSpline(), nullptr);
    EXPECT_EQ(loop.GetLength(), 0.0f);
}

TEST(SplineTest, SavedSplineLoadsBackWithItsControlPolygonLength)
{
    TempFolder folder;
    Spline spline;
    ASSERT_TRUE(spline.Build({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}, false));
    const std::string path = folder.Disk("path.spl");
    LogCapture log;
    ASSERT_TRUE(spline.Save(path.c_str()));
    EXPECT_EQ(log.Errors(), 0);

    // Loaded into a spline that already held a curve: nothing of the old
    // curve's length is carried over, and the file is closed again.
    Spline loaded;
    ASSERT_TRUE(loaded.Build(kSquare, true));
    const long openBefore = OpenFileCount();
    ASSERT_TRUE(loaded.Load(path.c_str()));
    EXPECT_EQ(OpenFileCount(), openBefore);
    EXPECT_EQ(loaded.GetNumControlPoints(), 3);
    EXPECT_EQ(loaded.GetControlPoint(1), Vector3(3, 4, 0));
    // Measured along the control points: 5 + 12.
    EXPECT_FLOAT_EQ(loaded.GetLength(), 17.0f);
    ExpectNear(loaded.GetPosition(0.3f), spline.GetPosition(0.3f));
    EXPECT_EQ(log.Errors(), 0);
}

TEST(SplineTest, LoadFindsTheSplineChunkBehindOthers)
{
    TempFolder folder;
    const RwV3d points[2] = {{1, 2, 3}, {4, 5, 6}};
    RpSpline* source = RpSplineCreate(2, rpSPLINETYPEOPENLOOPBSPLINE, points);
    const std::string path = folder.Disk("mixed.dff");
    RwStream* out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.c_str());
    ASSERT_NE(out, nullptr);
    const char note[8] = "padding";
    RwStreamWriteChunkHeader(out, rwID_STRING, sizeof(note));
    RwStreamWrite(out, note, sizeof(note));
    RpSplineStreamWrite(source, out);
    RwStreamClose(out, nullptr);
    RpSplineDestroy(source);

    Spline spline;
    ASSERT_TRUE(spline.Load(path.c_str()));
    EXPECT_EQ(spline.GetControlPoint(1), Vector3(4, 5, 6));
}

TEST(SplineTest, LoadFailuresAreLoggedAndKeepTheHeldSpline)
{
    TempFolder folder;
    Spline kept;
    ASSERT_TRUE(kept.Build(kSquare, true));
    const std::string full = folder.Disk("full.spl");
    ASSERT_TRUE(kept.Save(full.c_str()));
    const std::string bytes = folder.Read("full.spl");
    folder.Write("cut.spl", bytes.substr(0, bytes.size() - 7));
    // A spline chunk whose control-point count runs past its data.
    std::string lying = bytes;
    lying[24] = '\x7f';
    folder.Write("lying.spl", lying);
    folder.Write("other.bin", std::string("\x10\0\0\0\0\0\0\0\x02\x00\x03\x34", 12));

    struct Case
    {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"missing.spl", "Spline::Load: Failed to load file <"},
        {"other.bin", "Spline::Load: Could not find chunk.\n"},
        {"cut.spl", "Spline::Load:"},
        {"lying.spl", "Spline::Load:"},
    };
    // A first refusal opens the engine's log file for good; every refused
    // load after it hands its own file back.
    EXPECT_FALSE(kept.Load(folder.Disk("missing.spl").c_str()));
    for (const Case& c : cases)
    {
        LogCapture log;
        const long openBefore = OpenFileCount();
        EXPECT_FALSE(kept.Load(folder.Disk(c.file).c_str())) << c.file;
        EXPECT_EQ(OpenFileCount(), openBefore) << c.file;
        EXPECT_TRUE(log.Contains(c.message)) << c.file << ": " << log.Text();
        EXPECT_EQ(kept.GetNumControlPoints(), 4) << c.file;
    }

    LogCapture log;
    Spline empty;
    EXPECT_FALSE(empty.Save(folder.Disk("empty.spl").c_str()));
    EXPECT_FALSE(kept.Save(folder.Disk("no/such/folder.spl").c_str()));
    EXPECT_TRUE(log.Contains("Spline::Load: Failed to save file <"));
}

TEST(SplineTest, ResamplingSpacesPointsEvenly)
{
    Spline straight;
    straight.SetNiceEnds(true);
    ASSERT_TRUE(straight.Build({{0, 0, 0}, {4, 0, 0}, {10, 0, 0}}, false));
    std::unique_ptr<Spline> even = Spline::Resample(straight, 2.0f, false);
    ASSERT_NE(even, nullptr);
    // 0, 2, 4, 6, 8 and the end at 10.
    ASSERT_EQ(even->GetNumControlPoints(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(even->GetControlPoint(i).x, 2.0f * static_cast<float>(i), 0.03f) << i;
    EXPECT_TRUE(even->HasNiceEnds());

    Spline loop;
    ASSERT_TRUE(loop.Build(kSquare, true));
    const float spacing = loop.GetLength() / 8.0f;
    std::unique_ptr<Spline> ring = Spline::Resample(loop, spacing, true);
    ASSERT_NE(ring, nullptr);
    // Chords are shorter than the arcs they cut: seven fit, the eighth
    // would pass the start.
    EXPECT_EQ(ring->GetNumControlPoints(), 7);
    for (int i = 0; i + 1 < ring->GetNumControlPoints(); ++i)
        EXPECT_NEAR((ring->GetControlPoint(i + 1) - ring->GetControlPoint(i)).Length(), spacing, 0.02f * spacing);

    // A path shorter than a unit is resampled like any other, and its last
    // short stretch still reaches the end: 0, 0.25, 0.5 and the end at 0.6.
    Spline shortPath;
    shortPath.SetNiceEnds(true);
    ASSERT_TRUE(shortPath.Build({{0, 0, 0}, {0.3f, 0, 0}, {0.6f, 0, 0}}, false));
    std::unique_ptr<Spline> fine = Spline::Resample(shortPath, 0.25f, false);
    ASSERT_NE(fine, nullptr);
    ASSERT_EQ(fine->GetNumControlPoints(), 4);
    EXPECT_NEAR(fine->GetControlPoint(2).x, 0.5f, 0.01f);
    EXPECT_NEAR(fine->GetControlPoint(3).x, 0.6f, 1e-4f);

    LogCapture log;
    EXPECT_EQ(Spline::Resample(loop, 0.0f, true), nullptr);
    EXPECT_EQ(Spline::Resample(Spline(), 1.0f, true), nullptr);
    // A curve of no length has nothing to space out.
    Spline point;
    ASSERT_TRUE(point.Build({{0, 0, 0}, {0, 0, 0}}, false));
    EXPECT_EQ(Spline::Resample(point, 1.0f, false), nullptr);
    EXPECT_EQ(log.Errors(), 3);
}

TEST(SplineTest, WithoutACurvePositionAndTangentAreZero)
{
    Spline spline;
    Vector3 position{1, 1, 1}, tangent{1, 1, 1};
    spline.GetPositionAndTangent(0.5f, position, tangent);
    EXPECT_EQ(position, Vector3());
    EXPECT_EQ(tangent, Vector3());
}

TEST(PolylinePathTest, PositionsRunStraightBetweenPoints)
{
    const std::vector<Vector3> points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    struct Case
    {
        bool closed;
        float t;
        Vector3 expected;
    };
    const Case cases[] = {
        {true, 0.875f, {0, 5, 0}},     // half-way from the last point back to the first
        {false, 0.6f, {6, 10, 0}},     // 40 % from point 2 to point 3
        {false, 1.0f, {0, 10, 0}},     // the last point
        {false, 0.875f, {0, 10, 0}},   // past the last point an open path waits there
        {true, -0.125f, {0, 5, 0}},    // wrapped
        {false, 0.125f, {5, 0, 0}},
    };
    PolylinePath path;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(path.SetPoints(points, c.closed));
        SCOPED_TRACE(testing::Message() << c.closed << " " << c.t);
        ExpectNear(path.GetPosition(c.t), c.expected);
    }
    // The closing segment is not counted.
    EXPECT_FLOAT_EQ(path.GetLength(), 30.0f);
    EXPECT_EQ(path.GetPoint(-1), points[0]);
    EXPECT_EQ(path.GetPoint(10), points[3]);
}

// Each point is measured from the one before it, so unequal segments and a
// path that doubles back still add up to the distance walked.
TEST(PolylinePathTest, TheLengthWalksFromEachPointToTheNext)
{
    const struct
    {
        const char* name;
        std::vector<Vector3> points;
        bool closed;
        float length;
    } cases[] = {
        {"unequal legs", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, false, 7.0f},
        {"closed: no way back", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, true, 7.0f},
        {"there and back", {{1, 1, 1}, {1, 1, 3}, {1, 1, 1}, {1, 1, 6}}, false, 9.0f},
        {"empty", {}, false, 0.0f},
    };
    PolylinePath path;
    for (const auto& c : cases)
    {
        ASSERT_TRUE(path.SetPoints(c.points, c.closed)) << c.name;
        EXPECT_FLOAT_EQ(path.GetLength(), c.length) << c.name;
        EXPECT_EQ(path.GetNumPoints(), static_cast<int>(c.points.size())) << c.name;
        EXPECT_EQ(path.IsClosed(), c.closed) << c.name;
    }
}

TEST(PolylinePathTest, TangentsTurnAcrossEachSegment)
{
    PolylinePath path;
    path.SetPoints({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    Vector3 position, tangent;
    // At point 1 the tangent points from point 0 to point 2 ...
    path.GetPositionAndTangent(0.25f, position, tangent);
    ExpectNear(tangent, Vector3(std::sqrt(0.5f), std::sqrt(0.5f), 0));
    // ... and half-way to point 2 it runs straight along the segment.
    path.GetPositionAndTangent(0.375f, position, tangent);
    ExpectNear(position, Vector3(10, 5, 0));
    ExpectNear(tangent, Vector3(0, 1, 0));

    // Open, the points beyond a segment are the next ones along, not the
    // ones behind: half-way up the second leg the tangent points straight
    // up, blending (1, 1) at its start with (-1, 1) at its end.
    path.SetPoints({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 20, 0}}, false);
    path.GetPositionAndTangent(0.3f, position, tangent);
    ExpectNear(position, Vector3(10, 5, 0));
    ExpectNear(tangent, Vector3(0, 1, 0));
}

TEST(PolylinePathTest, EmptyAndSinglePointPathsStayStill)
{
    PolylinePath path;
    Vector3 position{1, 1, 1}, tangent{1, 1, 1};
    path.GetPositionAndTangent(0.5f, position, tangent);
    EXPECT_EQ(position, Vector3());
    EXPECT_EQ(tangent, Vector3());
    EXPECT_EQ(path.GetPoint(0), Vector3());
    path.SetPoints({{2, 3, 4}}, false);
    EXPECT_EQ(path.GetLength(), 0.0f);
    path.GetPositionAndTangent(0.7f, position, tangent);
    EXPECT_EQ(position, Vector3(2, 3, 4));
    EXPECT_EQ(tangent, Vector3());
}
