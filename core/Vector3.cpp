/*
 * Implements the arithmetic, normalisation and comparison of vectors and builds orthonormal bases.
 * The comparisons read one process-wide tolerance, so changing it also changes how vectors already
 * held in a sorted container compare. The ordering operators share SortCompare, while equality has
 * its own numeric test. The basis functions use the tolerant Normalize, which leaves a very short
 * vector as it is rather than dividing by almost zero.
 */
#include "core/Vector3.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float kNormalizeTolerance = 1e-6f;
float g_compareTolerance = 0.0f;

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// -1, 0 or 1 in the sorting order of the comparison operators.
int SortCompare(const Vector3& a, const Vector3& b)
{
    const float tolerance = g_compareTolerance;
    const float ax[3] = {a.z, a.y, a.x};
    float bx[3] = {b.z, b.y, b.x};
    for (int i = 0; i < 3; ++i)
    {
        // Taking over our value makes the bit test below see equality. Even with tolerance 0 this
        // matters: 0.0 and -0.0 differ in their bits but must match.
        if (std::fabs(ax[i] - bx[i]) <= tolerance)
            bx[i] = ax[i];
    }
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t left = Bits(ax[i]);
        const uint32_t right = Bits(bx[i]);
        // The sign is the top bit, so negative values sort after positive ones: 1.0 is 0x3F800000
        // and -1.0 is 0xBF800000.
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}
}

void SetVectorCompareTolerance(float tolerance)
{
    g_compareTolerance = tolerance;
}

float GetVectorCompareTolerance()
{
    return g_compareTolerance;
}

Vector3& Vector3::operator+=(const Vector3& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

Vector3& Vector3::operator-=(const Vector3& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

Vector3& Vector3::operator*=(float s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

float Vector3::Length() const
{
    return std::sqrt(LengthSquared());
}

Vector3 Vector3::UnitCross(const Vector3& v) const
{
    Vector3 cross = Cross(v);
    cross.Normalize(kNormalizeTolerance);
    return cross;
}

void Vector3::Normalize()
{
    *this = *this / Length();
}

float Vector3::Normalize(float tolerance)
{
    const float length = Length();
    if (length <= tolerance)
        return 0.0f;
    *this = *this / length;
    return length;
}

bool Vector3::operator==(const Vector3& v) const
{
    const float t = g_compareTolerance;
    // Equal infinities match only in this exact test, since their difference is NaN and fails any
    // tolerance.
    if (t == 0.0f)
        return x == v.x && y == v.y && z == v.z;
    return std::fabs(x - v.x) <= t && std::fabs(y - v.y) <= t && std::fabs(z - v.z) <= t;
}

bool Vector3::operator<(const Vector3& v) const
{
    return SortCompare(*this, v) < 0;
}

bool Vector3::operator<=(const Vector3& v) const
{
    return SortCompare(*this, v) <= 0;
}

bool Vector3::operator>(const Vector3& v) const
{
    return SortCompare(*this, v) > 0;
}

bool Vector3::operator>=(const Vector3& v) const
{
    return SortCompare(*this, v) >= 0;
}

Vector3 ScaleVector(const Vector3& v, float s)
{
    return v * s;
}

void Orthonormalize(Vector3& u, Vector3& v, Vector3& w)
{
    u.Normalize(kNormalizeTolerance);
    // The projection is right only because u already has unit length. For u = (2,0,0) and v =
    // (1,1,0), u becomes (1,0,0) and v becomes (0,1,0).
    v -= u * u.Dot(v);
    v.Normalize(kNormalizeTolerance);
    w -= u * u.Dot(w) + v * v.Dot(w);
    w.Normalize(kNormalizeTolerance);
}

void GenerateOrthonormalBasis(Vector3& u, Vector3& v, const Vector3& w)
{
    // Start from the axis least aligned with w, so the cross product is well
    // conditioned.
    if (std::fabs(w.x) >= std::fabs(w.y))
    {
        // A unit w cannot give a zero divisor: with x and z both 0, the test above would make y 0
        // too.
        const float inv = 1.0f / std::sqrt(w.x * w.x + w.z * w.z);
        u = Vector3(-w.z * inv, 0.0f, w.x * inv);
    }
    else
    {
        const float inv = 1.0f / std::sqrt(w.y * w.y + w.z * w.z);
        u = Vector3(0.0f, w.z * inv, -w.y * inv);
    }
    // This operand order makes u x v equal w. For w = (0,0,1), u is (-1,0,0) and v is (0,-1,0).
    v = w.Cross(u);
    v.Normalize(kNormalizeTolerance);
}
