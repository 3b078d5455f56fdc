/*
 * Reads, edits, writes and evaluates B-splines. The stream test starts from bytes laid out by
 * hand, so it checks the reader without relying on the writer, then reuses those bytes to make
 * damaged input. The second test puts its points at whole steps along x, which lets each expected
 * position be worked out by hand.
 */
#include "RwSceneTestSupport.h"

#include "platform/rw/RpSpline.h"

#include <gtest/gtest.h>

namespace
{
RpSpline* ReadSpline(std::vector<RwUInt8>& bytes)
{
    return ReadFoundChunk(bytes, rwID_SPLINE, RpSplineStreamRead);
}
}

TEST(RpSplineTest, HandBuiltStreamAndRoundTrip)
{
    FixtureBytes f;
    f.Chunk(rwID_SPLINE, [](FixtureBytes& c) {
        c.Chunk(rwID_STRUCT, [](FixtureBytes& s) {
            // Four points, then the type. Point i lies at (i, 0, i * i), so point 3 has z = 9.
            s.I32(4).I32(1);
            for (int i = 0; i < 4; ++i)
                s.F32(float(i)).F32(0).F32(float(i * i));
        });
    });
    RpSpline* spline = ReadSpline(f.bytes);
    ASSERT_NE(spline, nullptr);
    ASSERT_EQ(RpSplineGetNumControlPoints(spline), 4);
    RwV3d point;
    ASSERT_NE(RpSplineGetControlPoint(spline, 3, &point), nullptr);
    EXPECT_FLOAT_EQ(point.z, 9.0f);
    // Valid indices are 0 to 3; the first one past the end gives null.
    EXPECT_EQ(RpSplineGetControlPoint(spline, 4, &point), nullptr);
    const RwV3d moved = {5, 5, 5};
    RpSplineSetControlPoint(spline, 1, &moved);
    std::vector<RwUInt8> bytes = WriteToBytes([spline](RwStream* s) { return RpSplineStreamWrite(spline, s) != nullptr; });
    RpSpline* copy = ReadSpline(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, rpSPLINETYPEOPENLOOPBSPLINE);
    // Four points of 12 bytes make 48, the moved point included.
    EXPECT_EQ(0, std::memcmp(copy->ctrlPoints.data(), spline->ctrlPoints.data(), 48));
    RpSplineDestroy(copy);
    RpSplineDestroy(spline);

    std::vector<RwUInt8> damaged(f.bytes.begin(), f.bytes.end() - 5);
    EXPECT_EQ(ReadSpline(damaged), nullptr);
    std::vector<RwUInt8> huge = f.bytes;
    const RwInt32 count = 0x7FFFFFFF;
    // The count follows two 12-byte chunk headers, at offset 24. Multiplied by 12 bytes a point it
    // overflows 32 bits, so it must be refused before it sizes anything.
    std::memcpy(&huge[24], &count, 4);
    EXPECT_EQ(ReadSpline(huge), nullptr);
}

TEST(RpSplineTest, EndModes)
{
    const RwV3d points[5] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    RpSpline* open = RpSplineCreate(5, rpSPLINETYPEOPENLOOPBSPLINE, points);
    RwV3d position;
    RwV3d tangent;
    // Nice ends run from the first point to the last.
    RpSplineFindPosition(open, rpSPLINEPATHNICEENDS, 0.0f, &position, &tangent);
    EXPECT_NEAR(position.x, 0.0f, 1e-5f);
    EXPECT_GT(tangent.x, 0.0f);
    RpSplineFindPosition(open, rpSPLINEPATHNICEENDS, 1.0f, &position, nullptr);
    EXPECT_NEAR(position.x, 4.0f, 1e-5f);
    RpSplineFindPosition(open, rpSPLINEPATHNICEENDS, 0.5f, &position, nullptr);
    EXPECT_NEAR(position.x, 2.0f, 1e-5f);
    // The smooth path stays inside: (P0 + 4 P1 + P2) / 6 at the start.
    RpSplineFindPosition(open, rpSPLINEPATHSMOOTH, 0.0f, &position, nullptr);
    EXPECT_NEAR(position.x, 1.0f, 1e-5f);
    RpSplineFindPosition(open, rpSPLINEPATHSMOOTH, 1.0f, &position, nullptr);
    // At the other end the same weights give (2 + 4 * 3 + 4) / 6 = 3.
    EXPECT_NEAR(position.x, 3.0f, 1e-5f);
    RpSplineDestroy(open);

    // A closed loop comes back to where it started.
    const RwV3d square[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    RpSpline* loop = RpSplineCreate(4, rpSPLINETYPECLOSEDLOOPBSPLINE, square);
    RwV3d start;
    RwV3d end;
    RpSplineFindPosition(loop, rpSPLINEPATHSMOOTH, 0.0f, &start, nullptr);
    RpSplineFindPosition(loop, rpSPLINEPATHSMOOTH, 1.0f, &end, nullptr);
    EXPECT_NEAR(start.x, end.x, 1e-5f);
    EXPECT_NEAR(start.z, end.z, 1e-5f);
    RpSplineDestroy(loop);
    // A spline without control points is refused.
    EXPECT_EQ(RpSplineCreate(0, 1, nullptr), nullptr);
}
