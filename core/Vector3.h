#pragma once

// A point or direction in space; the layout of the renderer's vector.
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }

    constexpr Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& v);
    Vector3& operator-=(const Vector3& v);
    Vector3& operator*=(float s);

    float Length() const;
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    constexpr float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    constexpr Vector3 Cross(const Vector3& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    // The cross product normalised with tolerance 1e-6.
    Vector3 UnitCross(const Vector3& v) const;
    // (x + y + z) / 3.
    constexpr float Mean() const { return (x + y + z) / 3.0f; }

    // Divides by the length; the vector must not be zero.
    void Normalize();
    // Divides by the length when it exceeds tolerance and returns it; leaves a
    // shorter vector unchanged and returns 0.
    float Normalize(float tolerance);

    // Component-wise within the comparison tolerance (exact when it is 0).
    bool operator==(const Vector3& v) const;
    bool operator!=(const Vector3& v) const { return !(*this == v); }
    // A sorting order, not a numeric one: components of v within the
    // tolerance of ours count as equal, the rest order by their raw bit
    // patterns, z first, then y, then x.
    bool operator<(const Vector3& v) const;
    bool operator<=(const Vector3& v) const;
    bool operator>(const Vector3& v) const;
    bool operator>=(const Vector3& v) const;
};

inline constexpr Vector3 operator*(float s, const Vector3& v)
{
    return v * s;
}

// The process-wide tolerance of the vector comparisons; 0 compares exactly.
void SetVectorCompareTolerance(float tolerance);
float GetVectorCompareTolerance();

Vector3 ScaleVector(const Vector3& v, float s);

// Gram-Schmidt: u normalised, v made perpendicular to u, w to both.
void Orthonormalize(Vector3& u, Vector3& v, Vector3& w);
// Two unit vectors that complete the unit vector w to a right-handed
// orthonormal basis (u, v, w).
void GenerateOrthonormalBasis(Vector3& u, Vector3& v, const Vector3& w);
