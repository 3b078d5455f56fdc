/*
 * Checks Frame by driving it and reading the result straight from the matrix of the RwFrame it
 * wraps, so a setter is judged by the right, up, at and pos rows it leaves. The cases cover
 * replacing against combining, a Frame with no RwFrame, the logged dump, and quaternion turns
 * compared with sines and cosines.
 */
#include "graphics/Frame.h"

#include "core/MathUtil.h"
#include "platform/rw/RwFrame.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class FrameTest : public testing::Test
{
protected:
    void SetUp() override { m_rwFrame = RwFrameCreate(); }
    // Each Frame is a local of the test body, so it is gone before its RwFrame is destroyed here.
    void TearDown() override { RwFrameDestroy(m_rwFrame); }

    RwFrame* m_rwFrame = nullptr;
};

void ExpectV3(const RwV3d& got, float x, float y, float z)
{
    EXPECT_NEAR(got.x, x, 1e-3f);
    EXPECT_NEAR(got.y, y, 1e-3f);
    EXPECT_NEAR(got.z, z, 1e-3f);
}
}

TEST_F(FrameTest, QuaternionRotationReplacesTheMatrix)
{
    Frame frame(m_rwFrame);
    // Gives the position a value first, so the zero pos below shows that the rotation replaced the
    // whole matrix.
    frame.SetTranslation({5, 0, 0});
    // A half turn about y: at points back, the position is dropped.
    frame.SetRotation(Quaternion(0, 0, 1, 0));
    const RwMatrix* m = RwFrameGetMatrix(m_rwFrame);
    ExpectV3(m->at, 0, 0, -1);
    ExpectV3(m->right, -1, 0, 0);
    ExpectV3(m->pos, 0, 0, 0);
    frame.SetRotation(Quaternion());
    ExpectV3(m->at, 0, 0, 1);
    ExpectV3(m->up, 0, 1, 0);
}

TEST_F(FrameTest, CombinesTranslationRotationAndScale)
{
    Frame frame(m_rwFrame);
    frame.SetRotation(Vector3(0, 0, 1), kHalfPi);
    frame.Translate({1, 0, 0}, rwCOMBINEPRECONCAT); // along the turned x axis
    ExpectV3(RwFrameGetMatrix(m_rwFrame)->pos, 0, 1, 0);
    // Applied after the turn, so it moves along the unturned x axis: (0, 1, 0) becomes (1, 1, 0).
    frame.Translate({1, 0, 0}, rwCOMBINEPOSTCONCAT);
    ExpectV3(RwFrameGetMatrix(m_rwFrame)->pos, 1, 1, 0);
    // A scale combined last also scales the position.
    frame.Scale(2, 2, 2, rwCOMBINEPOSTCONCAT);
    ExpectV3(RwFrameGetMatrix(m_rwFrame)->pos, 2, 2, 0);
    // Replaces the matrix: had the quarter turn survived, right would still lie along y.
    frame.SetScale(3, 1, 1);
    ExpectV3(RwFrameGetMatrix(m_rwFrame)->right, 3, 0, 0);
    frame.Reset();
    ExpectV3(RwFrameGetMatrix(m_rwFrame)->right, 1, 0, 0);
    // Without a frame nothing happens.
    Frame none;
    none.SetTranslation({1, 2, 3});
    none.SetRotation(Quaternion(0, 1, 0, 0));
    EXPECT_EQ(none.GetRwFrame(), nullptr);
}

TEST_F(FrameTest, DumpLogsBothMatrices)
{
    LogCapture log;
    Frame frame(m_rwFrame);
    frame.SetTranslation({1, 2, 3});
    frame.Dump("lamp");
    EXPECT_TRUE(log.Contains("Frame lamp\n  LTM\n    right: 1.000000 0.000000 0.000000\n"));
    EXPECT_TRUE(log.Contains("  Matrix\n"));
    EXPECT_TRUE(log.Contains("      pos: 1.000000 2.000000 3.000000\n"));
    EXPECT_TRUE(log.Contains("  parent: 0\n"));
}

TEST_F(FrameTest, QuaternionTurnsOfAnyAngleReachTheMatrix)
{
    struct Case
    {
        bool aboutZ; // else about x
        float radians;
    };
    const Case cases[] = {{true, 1.0f}, {true, 0.25f}, {true, 2.0f}, {false, 1.0f}, {false, -0.5f}};
    Frame frame(m_rwFrame);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.aboutZ ? "z " : "x ") << c.radians);
        // A unit quaternion holds half the angle: for 2 radians about z, w is cos 1 and z is sin 1
        // = 0.841, so right.x is 1 - 2 * 0.841² = -0.416, which is cos 2.
        const float half = c.radians / 2.0f;
        const float cosine = std::cos(c.radians);
        const float sine = std::sin(c.radians);
        frame.Reset();
        const RwMatrix* m = RwFrameGetMatrix(m_rwFrame);
        if (c.aboutZ)
        {
            frame.SetRotation(Quaternion(std::cos(half), 0, 0, std::sin(half)));
            // The signs of the sines tell a turn from its inverse, which a half turn cannot.
            ExpectV3(m->right, cosine, sine, 0);
            ExpectV3(m->up, -sine, cosine, 0);
            ExpectV3(m->at, 0, 0, 1);
        }
        else
        {
            frame.SetRotation(Quaternion(std::cos(half), std::sin(half), 0, 0));
            ExpectV3(m->right, 1, 0, 0);
            ExpectV3(m->up, 0, cosine, sine);
            ExpectV3(m->at, 0, -sine, cosine);
        }
    }
}
