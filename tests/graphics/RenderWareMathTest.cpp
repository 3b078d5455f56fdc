/*
 * Checks that rotations and positions keep their meaning when passed between the engine's math
 * types and RenderWare's. The first test converts RenderWare matrices to engine types; the second
 * writes engine transforms into matrices and frames, then compares a point moved by RenderWare
 * with the quaternion's own result.
 */
#include "graphics/RenderWareMath.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kPiF = 3.14159265358979f;

void ExpectVector(const Vector3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}
}

TEST(RenderWareMathTest, MatrixColumnsAreRightUpAt)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.right = {1, 2, 3};
    m.up = {4, 5, 6};
    m.at = {7, 8, 9};
    const Matrix3 converted = Matrix3FromRwMatrix(&m);
    ExpectVector(converted.GetColumn(0), 1, 2, 3);
    ExpectVector(converted.GetColumn(1), 4, 5, 6);
    ExpectVector(converted.GetColumn(2), 7, 8, 9);

    // The kit's rotation and the engine's agree on a point.
    const RwV3d axis = {0, 0, 1};
    // Replacing discards the 1 to 9 values above. The kit takes degrees here, while the quaternion
    // below takes radians.
    RwMatrixRotate(&m, &axis, 90.0f, rwCOMBINEREPLACE);
    ExpectVector(Matrix3FromRwMatrix(&m).MultiplyVector({1, 0, 0}), 0, 1, 0);
    const Quaternion q = QuaternionFromRwMatrix(&m);
    const Quaternion expected = QuaternionFromAxisAngle(kPiF / 2, {0, 0, 1});
    // q and -q are the same rotation, so q is flipped when its w has the opposite sign to the
    // expected one.
    const float sign = q.w * expected.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(q.w * sign, expected.w, 1e-5f);
    EXPECT_NEAR(q.z * sign, expected.z, 1e-5f);
}

TEST(RenderWareMathTest, TransformsMatchTheQuaternionRotation)
{
    const Quaternion rotation = QuaternionFromAxisAngle(0.7f, Vector3(1, 2, -1) * (1.0f / std::sqrt(6.0f)));
    const Vector3 position(3, -4, 5);
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    // Leaves a translation of (1, 0, 0), which would shift the result if the next call combined
    // instead of overwriting.
    RwMatrixTranslate(&m, &m.right, rwCOMBINEREPLACE); // replaced below
    SetRwMatrixTransform(&m, position, rotation);
    const Vector3 point(0.5f, -2, 1);
    const Vector3 expected = QuaternionRotateVector(rotation, point) + position;
    RwV3d out;
    const RwV3d in = {point.x, point.y, point.z};
    RwV3dTransformPoint(&out, &in, &m);
    ExpectVector({out.x, out.y, out.z}, expected.x, expected.y, expected.z);

    RwFrame* parent = RwFrameCreate();
    RwFrame* frame = RwFrameCreate();
    RwFrameAddChild(parent, frame);
    // Computes the LTM once beforehand, so the later read shows that setting the transform
    // refreshes it.
    RwFrameGetLTM(frame);
    SetRwFrameTransform(position, rotation, frame);
    const RwMatrix* ltm = RwFrameGetLTM(frame);
    ExpectVector({ltm->pos.x, ltm->pos.y, ltm->pos.z}, 3, -4, 5);

    RwFrame* copy = RwFrameCreate();
    RwFrameGetLTM(copy);
    CopyRwFrameMatrix(copy, frame);
    RwV3dTransformPoint(&out, &in, RwFrameGetLTM(copy));
    ExpectVector({out.x, out.y, out.z}, expected.x, expected.y, expected.z);
    RwFrameDestroy(copy);
    // Frees the child too; the copy was never attached and is destroyed separately.
    RwFrameDestroyHierarchy(parent);
}
