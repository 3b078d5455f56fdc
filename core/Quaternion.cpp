/*
 * Does rotation arithmetic on quaternions held as w, x, y, z, with conversions to and from
 * matrices, axis and angle, and Euler angles in radians. The functions share no changing state;
 * the conversions out of a quaternion expect unit length, and nothing here normalises. Euler
 * angles are composed through QuaternionFromAxisAngle and QuaternionMultiply, and vectors are
 * rotated by way of QuaternionToMatrix.
 */
#include "core/Quaternion.h"

#include "core/MathUtil.h"
#include "core/Matrix3.h"

#include <cmath>

const Quaternion kIdentityQuaternion(1.0f, 0.0f, 0.0f, 0.0f);
const Quaternion kQuarterTurnY(0.70710678f, 0.0f, 0.70710678f, 0.0f);

Matrix3 QuaternionToMatrix(const Quaternion& q)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    return Matrix3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y),
                   2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x),
                   2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y));
}

Quaternion QuaternionFromMatrix(const Matrix3& matrix)
{
    const auto& m = matrix.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    // For a rotation matrix the trace is 4 * w * w - 1, so s is 2 * w; the identity has trace 3,
    // giving s = 2 and w = 1.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        const float inv = 0.5f / s;
        q.x = (m[2][1] - m[1][2]) * inv;
        q.y = (m[0][2] - m[2][0]) * inv;
        q.z = (m[1][0] - m[0][1]) * inv;
        return q;
    }
    static constexpr int kNext[3] = {1, 2, 0};
    // Here w is at most one half, so the largest of x, y and z is solved for first to keep the
    // division away from zero. A half turn about Y has the diagonal -1, 1, -1: i is 1, s is 2 and
    // y is 1.
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    const int j = kNext[i];
    const int k = kNext[j];
    const float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    float* axis[3] = {&q.x, &q.y, &q.z};
    *axis[i] = 0.5f * s;
    const float inv = 0.5f / s;
    q.w = (m[k][j] - m[j][k]) * inv;
    *axis[j] = (m[j][i] + m[i][j]) * inv;
    *axis[k] = (m[k][i] + m[i][k]) * inv;
    return q;
}

Quaternion QuaternionMultiply(const Quaternion& q, const Quaternion& r)
{
    return Quaternion(q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z,
                      q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y,
                      q.w * r.y - q.x * r.z + q.y * r.w + q.z * r.x,
                      q.w * r.z + q.x * r.y - q.y * r.x + q.z * r.w);
}

Vector3 QuaternionRotateVector(const Quaternion& q, const Vector3& v)
{
    return QuaternionToMatrix(q).MultiplyVector(v);
}

Quaternion QuaternionFromAxisAngle(float angle, const Vector3& axis)
{
    const float half = 0.5f * angle;
    const float s = std::sin(half);
    return Quaternion(std::cos(half), s * axis.x, s * axis.y, s * axis.z);
}

void QuaternionToAxisAngle(const Quaternion& q, float& angle, Vector3& axis)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z;
    // Without a vector part there is no axis to recover, so a zero turn about X is reported; the
    // negated test also catches NaN.
    if (!(n > 0.0f))
    {
        angle = 0.0f;
        axis = Vector3(1.0f, 0.0f, 0.0f);
        return;
    }
    angle = 2.0f * SafeAcos(q.w);
    axis = Vector3(q.x, q.y, q.z) * FastInvSqrt(n);
}

Quaternion QuaternionFromEuler(float angleZ, float angleY, float angleX)
{
    const Quaternion qz = QuaternionFromAxisAngle(angleZ, Vector3(0.0f, 0.0f, 1.0f));
    const Quaternion qy = QuaternionFromAxisAngle(angleY, Vector3(0.0f, 1.0f, 0.0f));
    const Quaternion qx = QuaternionFromAxisAngle(angleX, Vector3(1.0f, 0.0f, 0.0f));
    return QuaternionMultiply(QuaternionMultiply(qz, qy), qx);
}

// The outputs come in the order Z, X, Y, while QuaternionFromEuler takes Z, Y, X. For
// kQuarterTurnY the sine is about 1, so angleY comes out close to a quarter turn.
void QuaternionToEuler(const Quaternion& q, float& angleZ, float& angleX, float& angleY)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    angleZ = std::atan2(2.0f * (x * y + w * z), w * w + x * x - y * y - z * z);
    angleX = std::atan2(2.0f * (y * z + w * x), w * w - x * x - y * y + z * z);
    // Rounding can push the sine a hair past 1 at a quarter turn.
    float sine = -2.0f * (x * z - w * y);
    sine = sine > 1.0f ? 1.0f : (sine < -1.0f ? -1.0f : sine);
    angleY = std::asin(sine);
}
