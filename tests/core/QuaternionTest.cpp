/*
 * Checks the quaternion functions against known turns, against the matrix functions and by round
 * trips through axis and angle, matrix and Euler angles. The tests pin the conventions down: w
 * comes first in the constructor, positive angles turn right-handed, and the right factor of a
 * product acts first. Computed rotations are compared within a tolerance that depends on the path
 * taken.
 */
#include "MathTestUtil.h"

#include "core/MathUtil.h"
#include "core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const Vector3 kX(1.0f, 0.0f, 0.0f);
const Vector3 kY(0.0f, 1.0f, 0.0f);
const Vector3 kZ(0.0f, 0.0f, 1.0f);
}

TEST(QuaternionTest, AxisAngleRotatesRightHanded)
{
    struct Case
    {
        float angle;
        Vector3 axis;
        Vector3 in;
        Vector3 out;
    };
    // A quarter turn about z takes x to y, about x takes y to z, about y takes z to x. The
    // negative angle runs the first row backwards, and the zero angle must leave a vector as it
    // is.
    const Case cases[] = {
        {kHalfPi, kZ, kX, kY},
        {kHalfPi, kX, kY, kZ},
        {kHalfPi, kY, kZ, kX},
        {kPi, kY, kX, -kX},
        {-kHalfPi, kZ, kY, kX},
        {0.0f, kZ, Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f, 2.0f, 3.0f)},
    };
    for (const Case& c : cases)
    {
        const Quaternion q = QuaternionFromAxisAngle(c.angle, c.axis);
        EXPECT_NEAR(q.w, std::cos(0.5f * c.angle), 1e-6f);
        EXPECT_TRUE(VectorsNear(QuaternionRotateVector(q, c.in), c.out, 1e-5f)) << c.angle;
    }
    // The axis is taken as given, not normalised.
    const Quaternion scaled = QuaternionFromAxisAngle(kPi, Vector3(0.0f, 2.0f, 0.0f));
    // The y part is sin(angle / 2) times the axis: sin(pi / 2) * 2 = 2. A caller that wants a pure
    // rotation must pass a unit axis.
    EXPECT_NEAR(scaled.y, 2.0f, 1e-6f);
}

TEST(QuaternionTest, ToAxisAngleRecoversTheRotation)
{
    float angle = 1.0f;
    Vector3 axis;
    // No turn has no axis of its own, so x is returned. The angle starts at 1 to show that it is
    // written.
    QuaternionToAxisAngle(kIdentityQuaternion, angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, kX);

    QuaternionToAxisAngle(Quaternion(0.0f, 0.0f, 1.0f, 0.0f), angle, axis);
    EXPECT_NEAR(angle, kPi, 1e-6f);
    EXPECT_NEAR(axis.y, 1.0f, 0.005f);   // one refinement step of the fast inverse root
    EXPECT_EQ(axis.x, 0.0f);

    const Vector3 direction = Vector3(1.0f, -2.0f, 0.5f) * (1.0f / Vector3(1.0f, -2.0f, 0.5f).Length());
    QuaternionToAxisAngle(QuaternionFromAxisAngle(0.8f, direction), angle, axis);
    EXPECT_NEAR(angle, 0.8f, 1e-5f);
    EXPECT_TRUE(VectorsNear(axis, direction, 0.005f));
}

TEST(QuaternionTest, HamiltonProductComposesRotations)
{
    const Quaternion qz = QuaternionFromAxisAngle(kHalfPi, kZ);
    const Quaternion qx = QuaternionFromAxisAngle(kHalfPi, kX);
    // qz qx turns about x first: y -> z, and z stays under the turn about z.
    const Quaternion both = QuaternionMultiply(qz, qx);
    EXPECT_TRUE(VectorsNear(QuaternionRotateVector(both, kY), kZ, 1e-5f));
    EXPECT_TRUE(VectorsNear(QuaternionRotateVector(both, kX), kY, 1e-5f));
    EXPECT_TRUE(MatricesNear(QuaternionToMatrix(both), QuaternionToMatrix(qz) * QuaternionToMatrix(qx), 1e-6f));

    const Quaternion i(0.0f, 1.0f, 0.0f, 0.0f);
    const Quaternion j(0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(QuaternionMultiply(i, j), Quaternion(0.0f, 0.0f, 0.0f, 1.0f));    // i j = k
    EXPECT_EQ(QuaternionMultiply(j, i), Quaternion(0.0f, 0.0f, 0.0f, -1.0f));   // j i = -k
    EXPECT_EQ(QuaternionMultiply(kIdentityQuaternion, qz), qz);
}

TEST(QuaternionTest, MatrixRoundTripGivesTheSameRotation)
{
    const Vector3 slanted = Vector3(1.0f, 1.0f, 1.0f) * (1.0f / std::sqrt(3.0f));
    const Quaternion cases[] = {
        kIdentityQuaternion,
        QuaternionFromAxisAngle(kPi, kX),   // trace -1: the diagonal branch for each axis
        QuaternionFromAxisAngle(kPi, kY),
        QuaternionFromAxisAngle(kPi, kZ),
        QuaternionFromAxisAngle(2.5f, slanted),
        QuaternionFromAxisAngle(-0.3f, kY),
        QuaternionFromAxisAngle(3.0f, Vector3(0.0f, 0.6f, 0.8f)),
        kQuarterTurnY,
    };
    // q and -q give the same matrix, so the sign cannot survive the trip and the results are
    // compared as rotations.
    for (const Quaternion& q : cases)
        EXPECT_TRUE(SameRotation(QuaternionFromMatrix(QuaternionToMatrix(q)), q, 1e-5f));

    EXPECT_TRUE(VectorsNear(QuaternionRotateVector(kQuarterTurnY, kZ), kX, 1e-6f));
}

TEST(QuaternionTest, EulerRoundTripReturnsZXYOrder)
{
    // Each row is z, y, x. The y angles stay within a quarter turn either way, 1.2 and -1.4
    // against 1.5708, since beyond it another triple describes the same rotation and these angles
    // might not come back.
    const float angles[][3] = {
        {0.3f, 0.2f, 0.1f},
        {-2.5f, 1.2f, 3.0f},
        {3.0f, -1.4f, -0.7f},
        {0.0f, 0.0f, 0.0f},
    };
    for (const auto& a : angles)
    {
        const Quaternion q = QuaternionFromEuler(a[0], a[1], a[2]);
        // The same rotation built from the three matrices, z after y after x.
        Matrix3 expected;
        expected.FromEulerAnglesZYX(a[0], a[1], a[2]);
        EXPECT_TRUE(MatricesNear(QuaternionToMatrix(q), expected, 1e-5f));

        float z = 0.0f, x = 0.0f, y = 0.0f;
        // The outputs come in the order z, x, y while QuaternionFromEuler takes z, y, x, so y is
        // compared with a[1] and x with a[2].
        QuaternionToEuler(q, z, x, y);
        EXPECT_NEAR(z, a[0], 1e-4f);
        EXPECT_NEAR(y, a[1], 1e-4f);
        EXPECT_NEAR(x, a[2], 1e-4f);
    }
}
