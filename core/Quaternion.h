#pragma once

#include "core/Vector3.h"

class Matrix3;

// A rotation, w first; the identity is (1, 0, 0, 0).
struct Quaternion
{
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

    void Set(float w_, float x_, float y_, float z_)
    {
        w = w_;
        x = x_;
        y = y_;
        z = z_;
    }

    bool operator==(const Quaternion& q) const { return w == q.w && x == q.x && y == q.y && z == q.z; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

extern const Quaternion kIdentityQuaternion;
// A quarter turn about the Y axis.
extern const Quaternion kQuarterTurnY;

Matrix3 QuaternionToMatrix(const Quaternion& q);
Quaternion QuaternionFromMatrix(const Matrix3& m);
// The Hamilton product q r: rotating by r first, then by q.
Quaternion QuaternionMultiply(const Quaternion& q, const Quaternion& r);
Vector3 QuaternionRotateVector(const Quaternion& q, const Vector3& v);

// (cos(angle / 2), sin(angle / 2) axis); the axis is used as given.
Quaternion QuaternionFromAxisAngle(float angle, const Vector3& axis);
// Angle 2 acos(w) and the axis scaled to unit length (by the fast inverse
// square root, so within about 0.2 %); angle 0 about (1, 0, 0) when the
// rotation has no axis.
void QuaternionToAxisAngle(const Quaternion& q, float& angle, Vector3& axis);

// qz(angleZ) qy(angleY) qx(angleX): about x first, then y, then z.
Quaternion QuaternionFromEuler(float angleZ, float angleY, float angleX);
// The inverse of QuaternionFromEuler for |angleY| < pi / 2; note the output
// order z, x, y.
void QuaternionToEuler(const Quaternion& q, float& angleZ, float& angleX, float& angleY);
