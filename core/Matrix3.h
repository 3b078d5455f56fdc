#pragma once

#include "core/Vector3.h"

// A 3 x 3 matrix, row-major m[row][column]; vectors are columns, so
// M v = (m00 x + m01 y + m02 z, ...). Rotations are right-handed.
class Matrix3
{
public:
    // The identity.
    Matrix3();
    Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);

    static const Matrix3 kIdentity;
    static const Matrix3 kZero;

    void SetColumn(int column, float x, float y, float z);
    void SetColumn(int column, const Vector3& v) { SetColumn(column, v.x, v.y, v.z); }
    Vector3 GetColumn(int column) const;

    Matrix3 operator*(const Matrix3& other) const;
    Vector3 MultiplyVector(const Vector3& v) const;
    Vector3 operator*(const Vector3& v) const { return MultiplyVector(v); }
    Matrix3 operator+(const Matrix3& other) const;
    Matrix3 operator-(const Matrix3& other) const;
    Matrix3 operator-() const;
    Matrix3 operator*(float s) const;
    // Exact comparison of all nine values.
    bool operator==(const Matrix3& other) const;
    bool operator!=(const Matrix3& other) const { return !(*this == other); }

    Matrix3 Transpose() const;
    // Mᵀ N and M Nᵀ without building the transpose.
    Matrix3 TransposeTimes(const Matrix3& other) const;
    Matrix3 TimesTranspose(const Matrix3& other) const;
    // m[i][j] = u[i] v[j].
    static Matrix3 TensorProduct(const Vector3& u, const Vector3& v);
    float Determinant() const;

    // The adjugate over the determinant; when |determinant| <= tolerance the
    // adjugate is returned unscaled.
    Matrix3 Inverse(float tolerance) const;

    // Rotation by angle (radians) about a unit axis.
    void FromAxisAngle(const Vector3& axis, float angle);
    // Angle in 0 .. pi and unit axis; (1, 0, 0) for no rotation.
    void ToAxisAngle(Vector3& axis, float& angle) const;
    // From r0 (t = 0) to r1 (t = 1) turning about one fixed axis.
    static Matrix3 Slerp(float t, const Matrix3& r0, const Matrix3& r1);

    // Euler angles in radians: FromEulerAnglesYXZ(y, x, z) = Ry(y) (Rx(x) Rz(z)),
    // and likewise for the other orders. ToEulerAngles* give angles that
    // rebuild the matrix; they return false at gimbal lock, where the middle
    // angle is +-pi/2 and the last is set to 0.
    bool ToEulerAnglesXYZ(float& x, float& y, float& z) const;
    bool ToEulerAnglesXZY(float& x, float& z, float& y) const;
    bool ToEulerAnglesYXZ(float& y, float& x, float& z) const;
    bool ToEulerAnglesYZX(float& y, float& z, float& x) const;
    bool ToEulerAnglesZXY(float& z, float& x, float& y) const;
    bool ToEulerAnglesZYX(float& z, float& y, float& x) const;
    void FromEulerAnglesXYZ(float x, float y, float z);
    void FromEulerAnglesXZY(float x, float z, float y);
    void FromEulerAnglesYXZ(float y, float x, float z);
    void FromEulerAnglesYZX(float y, float z, float x);
    void FromEulerAnglesZXY(float z, float x, float y);
    void FromEulerAnglesZYX(float z, float y, float x);

    // Gram-Schmidt on the columns (with the fast inverse square root, so the
    // columns come out unit within about 0.2 %).
    void Orthonormalize();

    // M = Q diag(D) U with Q orthonormal and a rotation, U upper unit
    // triangular with the shear (u01, u02, u12). M must have full rank.
    void QDUDecomposition(Matrix3& q, Vector3& diagonal, Vector3& shear) const;

    // M = L diag(S) R with L and R orthonormal and S not negative.
    void SingularValueDecomposition(Matrix3& l, Vector3& s, Matrix3& r) const;
    void SingularValueComposition(const Matrix3& l, const Vector3& s, const Matrix3& r);

    // For a symmetric matrix: eigenvalues and the matching unit eigenvectors
    // as the rows of eigenvectors, which form a rotation.
    void EigenSolveSymmetric(float eigenvalues[3], Matrix3& eigenvectors) const;

    // The largest singular value.
    float SpectralNorm() const;

    float m[3][3];
};

inline Matrix3 operator*(float s, const Matrix3& matrix)
{
    return matrix * s;
}

// vᵀ M.
Vector3 operator*(const Vector3& v, const Matrix3& matrix);
