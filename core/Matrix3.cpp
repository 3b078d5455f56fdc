/*
 * Implements 3 x 3 matrix arithmetic for column vectors, conversions between rotation matrices,
 * axis-angle pairs and Euler angles, and factorings such as singular values and symmetric
 * eigenvectors. The six Euler orders share one pair of helpers that take the axes as indices, and
 * the singular value code is built from the Householder, Givens and row and column rotation
 * helpers. The iterative solvers match each rotation of the working matrix with one on an output
 * factor, so such a pair of updates must be changed together.
 */
#include "core/Matrix3.h"

#include "core/MathUtil.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Handed to Normalize in ToAxisAngle, and the absolute size below which EigenSolveSymmetric takes
// m[0][2] as zero and skips its reflection.
constexpr float kUnitTolerance = 1e-6f;
// Bounds both iterative solvers so that they end whether or not the entries have settled. The
// singular value loop counts passes over the whole matrix, the eigenvalue loop starts afresh for
// each diagonal entry.
constexpr int kMaxIterations = 32;
// Relative to the two neighbouring diagonal entries: between diagonals 3 and 1, a superdiagonal
// entry up to 0.0004 is dropped.
constexpr float kSvdTolerance = 0.0001f;

// The rotation about axis 0 (x), 1 (y) or 2 (z).
Matrix3 AxisRotation(int axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    switch (axis)
    {
    case 0:
        return Matrix3(1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
    case 1:
        return Matrix3(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
    default:
        return Matrix3(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

// The rightmost factor acts first on a column vector: c about k, then b about j, then a about i.
// ToEuler inverts exactly this product, so the factor order must agree in both.
Matrix3 FromEuler(int i, int j, int k, float a, float b, float c)
{
    return AxisRotation(i, a) * (AxisRotation(j, b) * AxisRotation(k, c));
}

// Angles (a, b, c) with M = Ri(a) Rj(b) Rk(c) for distinct axes i, j, k.
bool ToEuler(const Matrix3& matrix, int i, int j, int k, float& a, float& b, float& c)
{
    const auto& m = matrix.m;
    // Orders that run x, y, z cyclically have +sin(b) at m[i][k], the others
    // -sin(b); the other entries follow the same sign.
    const float sign = ((j - i + 3) % 3 == 1) ? 1.0f : -1.0f;
    // Order XYZ is (0, 1, 2): (1 - 0 + 3) % 3 = 1, so m[0][2] is +sin(b). Order YXZ is (1, 0, 2):
    // (0 - 1 + 3) % 3 = 2, so m[1][2] is -sin(b).
    const float sineB = sign * m[i][k];
    // Rounding can bring the entry to 1 or slightly past it; the strict test keeps such values
    // away from asin and sends them to the gimbal lock branch.
    if (sineB < 1.0f && sineB > -1.0f)
    {
        // asin gives b between -pi/2 and pi/2, where cos(b) is positive. Both atan2 calls
        // therefore see sine and cosine scaled by the same positive factor and find the right
        // quadrant.
        b = std::asin(sineB);
        a = std::atan2(-sign * m[j][k], m[k][k]);
        c = std::atan2(-sign * m[i][j], m[i][i]);
        return true;
    }
    // Gimbal lock: a and c turn about the same axis, so c is taken as 0.
    c = 0.0f;
    // With c = 0 the matrix is Ri(a) Rj(+-pi/2), so row j holds +-sin(a) and cos(a). The whole
    // turn lands in a: XYZ angles (0.3, pi/2, 0.2) come back as (0.5, pi/2, 0).
    if (sineB >= 1.0f)
    {
        b = kHalfPi;
        a = std::atan2(m[j][i], m[j][j]);
    }
    else
    {
        b = -kHalfPi;
        a = std::atan2(-m[j][i], m[j][j]);
    }
    return false;
}

// Rows p and q of a become c p + s q and -s p + c q: a <- G a.
void RotateRows(Matrix3& a, int p, int q, float c, float s)
{
    // Both old values are read before either is written, since each result needs both. Giving the
    // same c and s to RotateColumns on the factor to the left applies the inverse turn there,
    // which leaves the product of the two unchanged.
    for (int col = 0; col < 3; ++col)
    {
        const float x = a.m[p][col];
        const float y = a.m[q][col];
        a.m[p][col] = c * x + s * y;
        a.m[q][col] = -s * x + c * y;
    }
}

// Columns p and q of a become c p + s q and -s p + c q: a <- a Gᵀ.
void RotateColumns(Matrix3& a, int p, int q, float c, float s)
{
    for (int row = 0; row < 3; ++row)
    {
        const float x = a.m[row][p];
        const float y = a.m[row][q];
        a.m[row][p] = c * x + s * y;
        a.m[row][q] = -s * x + c * y;
    }
}

// (c, s) such that c x + s y = r and -s x + c y = 0.
void Givens(float x, float y, float& c, float& s)
{
    // For (3, 4), r = 5, c = 0.6 and s = 0.8: the first result is 1.8 + 3.2 = 5, the second -2.4 +
    // 2.4 = 0.
    const float r = std::hypot(x, y);
    // A zero pair needs no turn; the identity rotation avoids 0 / 0.
    if (r == 0.0f)
    {
        c = 1.0f;
        s = 0.0f;
        return;
    }
    c = x / r;
    s = y / r;
}

// The Householder reflection I - 2 v vᵀ / vᵀv that maps x (whose entries
// before start are ignored) onto a multiple of the start axis.
Matrix3 Householder(Vector3 x, int start)
{
    float v[3] = {x.x, x.y, x.z};
    for (int i = 0; i < start; ++i)
        v[i] = 0.0f;
    float norm = 0.0f;
    for (int i = start; i < 3; ++i)
        norm += v[i] * v[i];
    norm = std::sqrt(norm);
    // Starts as the identity, which is also the answer when there is nothing to reflect.
    Matrix3 h;
    if (norm == 0.0f)
        return h;
    // Moving away from x's own sign avoids cancellation.
    v[start] += v[start] >= 0.0f ? norm : -norm;
    float vv = 0.0f;
    for (int i = 0; i < 3; ++i)
        vv += v[i] * v[i];
    if (vv == 0.0f)
        return h;
    // For x = (3, 4, 0) and start 0 the norm is 5, v = (8, 4, 0) and vv = 80. Then v.x = 40, so x
    // loses 2 * 40 / 80 = 1 times v and becomes (-5, 0, 0).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            h.m[r][c] -= 2.0f * v[r] * v[c] / vv;
    return h;
}
}

const Matrix3 Matrix3::kIdentity(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
const Matrix3 Matrix3::kZero(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

// Householder and EigenSolveSymmetric rely on a default matrix being the identity, not zero.
Matrix3::Matrix3() : m{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}
{
}

Matrix3::Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
{
}

void Matrix3::SetColumn(int column, float x, float y, float z)
{
    m[0][column] = x;
    m[1][column] = y;
    m[2][column] = z;
}

Vector3 Matrix3::GetColumn(int column) const
{
    return Vector3(m[0][column], m[1][column], m[2][column]);
}

Matrix3 Matrix3::operator*(const Matrix3& other) const
{
    // Built apart from the operands, so a matrix can be multiplied by itself or assigned its own
    // product.
    Matrix3 product;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product.m[r][c] = m[r][0] * other.m[0][c] + m[r][1] * other.m[1][c] + m[r][2] * other.m[2][c];
    return product;
}

Vector3 Matrix3::MultiplyVector(const Vector3& v) const
{
    return Vector3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

Matrix3 Matrix3::operator+(const Matrix3& other) const
{
    Matrix3 sum;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            sum.m[r][c] = m[r][c] + other.m[r][c];
    return sum;
}

Matrix3 Matrix3::operator-(const Matrix3& other) const
{
    Matrix3 difference;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            difference.m[r][c] = m[r][c] - other.m[r][c];
    return difference;
}

Matrix3 Matrix3::operator-() const
{
    return *this * -1.0f;
}

Matrix3 Matrix3::operator*(float s) const
{
    Matrix3 scaled;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            scaled.m[r][c] = m[r][c] * s;
    return scaled;
}

// -0 equals 0, while a NaN entry makes a matrix unequal even to itself.
bool Matrix3::operator==(const Matrix3& other) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != other.m[r][c])
                return false;
    return true;
}

Matrix3 Matrix3::Transpose() const
{
    return Matrix3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
}

// Entry (r, c) is the dot product of column r here and column c of other. For a rotation the
// transpose is the inverse, which is how Slerp gets the turn from one orientation to another.
Matrix3 Matrix3::TransposeTimes(const Matrix3& other) const
{
    Matrix3 product;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product.m[r][c] = m[0][r] * other.m[0][c] + m[1][r] * other.m[1][c] + m[2][r] * other.m[2][c];
    return product;
}

// Entry (r, c) is the dot product of row r here and row c of other.
Matrix3 Matrix3::TimesTranspose(const Matrix3& other) const
{
    Matrix3 product;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product.m[r][c] = m[r][0] * other.m[c][0] + m[r][1] * other.m[c][1] + m[r][2] * other.m[c][2];
    return product;
}

Matrix3 Matrix3::TensorProduct(const Vector3& u, const Vector3& v)
{
    return Matrix3(u.x * v.x, u.x * v.y, u.x * v.z, u.y * v.x, u.y * v.y, u.y * v.z, u.z * v.x, u.z * v.y, u.z * v.z);
}

// Expands down the first column. QDUDecomposition and EigenSolveSymmetric use a negative sign to
// detect a reflection in an orthonormal matrix.
float Matrix3::Determinant() const
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[1][0] * (m[0][1] * m[2][2] - m[0][2] * m[2][1]) +
           m[2][0] * (m[0][1] * m[1][2] - m[0][2] * m[1][1]);
}

Matrix3 Matrix3::Inverse(float tolerance) const
{
    // Entry (r, c) is the cofactor of m[c][r], so the transposition is already done here.
    Matrix3 adjugate(m[1][1] * m[2][2] - m[1][2] * m[2][1], m[0][2] * m[2][1] - m[0][1] * m[2][2],
                     m[0][1] * m[1][2] - m[0][2] * m[1][1], m[1][2] * m[2][0] - m[1][0] * m[2][2],
                     m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][2] * m[1][0] - m[0][0] * m[1][2],
                     m[1][0] * m[2][1] - m[1][1] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1],
                     m[0][0] * m[1][1] - m[0][1] * m[1][0]);
    // The adjugate's first row holds the cofactors of the first column, so the determinant costs
    // only three more products.
    const float determinant =
        m[0][0] * adjugate.m[0][0] + m[1][0] * adjugate.m[0][1] + m[2][0] * adjugate.m[0][2];
    // Because the test includes equality, a tolerance of 0 still keeps a zero determinant out of
    // the division. The result does not tell the caller which of the two cases applied.
    if (std::fabs(determinant) <= tolerance)
        return adjugate;
    return adjugate * (1.0f / determinant);
}

void Matrix3::FromAxisAngle(const Vector3& axis, float angle)
{
    // Computes cos I + (1 - cos) a aᵀ plus sin times the cross-product matrix of a. A quarter turn
    // about z has c = 0, s = 1, t = 1 and gives the rows (0, -1, 0), (1, 0, 0), (0, 0, 1).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    *this = Matrix3(t * x * x + c, t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                    t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c);
}

void Matrix3::ToAxisAngle(Vector3& axis, float& angle) const
{
    // The trace of a rotation is 1 + 2 cos(angle): a quarter turn has trace 1, so the argument is
    // 0 and the angle pi/2. SafeAcos absorbs rounding that pushes the argument past -1 or 1.
    const float trace = m[0][0] + m[1][1] + m[2][2];
    angle = SafeAcos(0.5f * (trace - 1.0f));
    if (angle <= 0.0f)
    {
        axis = Vector3(1.0f, 0.0f, 0.0f);
        return;
    }
    // Twice sin(angle) times the axis.
    const Vector3 antisymmetric(m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]);
    // Near a half turn the antisymmetric part vanishes; the symmetric part
    // (R + Rᵀ)/2 = cos I + (1 - cos) a aᵀ still holds the axis.
    if (angle < kPi - 1e-3f)
    {
        axis = antisymmetric;
        axis.Normalize(kUnitTolerance);
        return;
    }
    // Work from the largest diagonal entry, which belongs to the largest axis component. For a
    // unit axis that component is at least 1/sqrt(3) in size, so the division by t * a[i] below
    // stays well away from zero.
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    float a[3];
    // Solves m[i][i] = c + t a[i]². A half turn about z has diagonal (-1, -1, 1), so i = 2 and
    // a[2] = sqrt((1 + 1) / 2) = 1. The max keeps rounding from giving sqrt a negative value.
    a[i] = std::sqrt(std::max(0.0f, (m[i][i] - c) / t));
    for (int j = 0; j < 3; ++j)
    {
        // Averaging the mirrored entries cancels their opposite sine terms and leaves t a[i] a[j],
        // which also carries the sign of a[j] relative to a[i].
        if (j != i)
            a[j] = 0.5f * (m[i][j] + m[j][i]) / (t * a[i]);
    }
    axis = Vector3(a[0], a[1], a[2]);
    axis.Normalize(kUnitTolerance);
    // Pick the sign that agrees with the rotation's sense, where it still shows.
    if (axis.Dot(antisymmetric) < 0.0f)
        axis = -axis;
}

Matrix3 Matrix3::Slerp(float t, const Matrix3& r0, const Matrix3& r1)
{
    Vector3 axis;
    float angle;
    // The relative turn r0ᵀ r1 is expressed in r0's frame, so the scaled turn must multiply r0
    // from the right; at t = 1 that gives r0 r0ᵀ r1 = r1. As the angle lies in 0 .. pi, the path
    // is the shorter way round.
    r0.TransposeTimes(r1).ToAxisAngle(axis, angle);
    Matrix3 turn;
    turn.FromAxisAngle(axis, t * angle);
    return r0 * turn;
}

// In the Euler wrappers the axis indices (x = 0, y = 1, z = 2) and the angle arguments must follow
// the same order as the method's name, since the helper pairs them by position.
bool Matrix3::ToEulerAnglesXYZ(float& x, float& y, float& z) const
{
    return ToEuler(*this, 0, 1, 2, x, y, z);
}

bool Matrix3::ToEulerAnglesXZY(float& x, float& z, float& y) const
{
    return ToEuler(*this, 0, 2, 1, x, z, y);
}

bool Matrix3::ToEulerAnglesYXZ(float& y, float& x, float& z) const
{
    return ToEuler(*this, 1, 0, 2, y, x, z);
}

bool Matrix3::ToEulerAnglesYZX(float& y, float& z, float& x) const
{
    return ToEuler(*this, 1, 2, 0, y, z, x);
}

bool Matrix3::ToEulerAnglesZXY(float& z, float& x, float& y) const
{
    return ToEuler(*this, 2, 0, 1, z, x, y);
}

bool Matrix3::ToEulerAnglesZYX(float& z, float& y, float& x) const
{
    return ToEuler(*this, 2, 1, 0, z, y, x);
}

void Matrix3::FromEulerAnglesXYZ(float x, float y, float z)
{
    *this = FromEuler(0, 1, 2, x, y, z);
}

void Matrix3::FromEulerAnglesXZY(float x, float z, float y)
{
    *this = FromEuler(0, 2, 1, x, z, y);
}

void Matrix3::FromEulerAnglesYXZ(float y, float x, float z)
{
    *this = FromEuler(1, 0, 2, y, x, z);
}

void Matrix3::FromEulerAnglesYZX(float y, float z, float x)
{
    *this = FromEuler(1, 2, 0, y, z, x);
}

void Matrix3::FromEulerAnglesZXY(float z, float x, float y)
{
    *this = FromEuler(2, 0, 1, z, x, y);
}

void Matrix3::FromEulerAnglesZYX(float z, float y, float x)
{
    *this = FromEuler(2, 1, 0, z, y, x);
}

void Matrix3::Orthonormalize()
{
    Vector3 c0 = GetColumn(0);
    Vector3 c1 = GetColumn(1);
    Vector3 c2 = GetColumn(2);
    // The order matters: each later column loses its parts along the finished ones, and those
    // projections assume that the finished columns already have about unit length.
    c0 *= FastInvSqrt(c0.Dot(c0));
    c1 -= c0 * c0.Dot(c1);
    c1 *= FastInvSqrt(c1.Dot(c1));
    c2 -= c0 * c0.Dot(c2) + c1 * c1.Dot(c2);
    c2 *= FastInvSqrt(c2.Dot(c2));
    SetColumn(0, c0);
    SetColumn(1, c1);
    SetColumn(2, c2);
}

void Matrix3::QDUDecomposition(Matrix3& q, Vector3& diagonal, Vector3& shear) const
{
    const Vector3 m0 = GetColumn(0);
    const Vector3 m1 = GetColumn(1);
    const Vector3 m2 = GetColumn(2);
    // Gram-Schmidt as in Orthonormalize, but with Normalize in place of the fast estimate.
    Vector3 q0 = m0;
    q0.Normalize();
    Vector3 q1 = m1 - q0 * q0.Dot(m1);
    q1.Normalize();
    Vector3 q2 = m2 - q0 * q0.Dot(m2) - q1 * q1.Dot(m2);
    q2.Normalize();
    q.SetColumn(0, q0);
    q.SetColumn(1, q1);
    q.SetColumn(2, q2);

    // R = Qᵀ M is upper triangular.
    float r00 = q0.Dot(m0), r01 = q0.Dot(m1), r02 = q0.Dot(m2);
    float r11 = q1.Dot(m1), r12 = q1.Dot(m2), r22 = q2.Dot(m2);
    // Negating a 3 x 3 matrix flips the sign of its determinant, so this turns a reflection into a
    // rotation. R is negated as well, which leaves Q R equal to M.
    if (q.Determinant() < 0.0f)
    {
        q = -q;
        r00 = -r00;
        r01 = -r01;
        r02 = -r02;
        r11 = -r11;
        r12 = -r12;
        r22 = -r22;
    }
    diagonal = Vector3(r00, r11, r22);
    // Splits R into diag(D) U by dividing each row by its diagonal entry: r00 = 2 and r01 = 4 give
    // a shear of 2. The sign flip above cancels here and shows only in the diagonal. Full rank is
    // needed because r00 and r11 are divisors.
    shear = Vector3(r01 / r00, r02 / r00, r12 / r11);
}

// Reduces the matrix to a diagonal and one superdiagonal, then iterates until the superdiagonal
// vanishes. The singular values come out unsorted, and L and R may contain reflections.
void Matrix3::SingularValueDecomposition(Matrix3& l, Vector3& s, Matrix3& r) const
{
    // Bidiagonalise: B = H2 H1 M G1, so M = L B R with L = H1 H2 and R = G1
    // (each reflection is its own inverse).
    Matrix3 b = *this;
    const Matrix3 h1 = Householder(b.GetColumn(0), 0);
    b = h1 * b;
    // Start 1 leaves column 0 alone, so the zeros made by h1 survive; likewise h2 leaves row 0
    // alone and keeps the zero made by g1.
    const Matrix3 g1 = Householder(Vector3(b.m[0][0], b.m[0][1], b.m[0][2]), 1);
    b = b * g1;
    const Matrix3 h2 = Householder(b.GetColumn(1), 1);
    b = h2 * b;
    l = h1 * h2;
    r = g1;
    // These entries are zero but for rounding. They are cleared exactly because the steps below
    // treat b as strictly bidiagonal.
    b.m[1][0] = b.m[2][0] = b.m[2][1] = b.m[0][2] = 0.0f;

    float scale = 0.0f;
    // The largest absolute row sum gives the matrix's magnitude, so the cut-off follows the scale
    // of the input. A zero matrix yields a cut-off of 0 and leaves the loop on its first pass.
    for (int i = 0; i < 3; ++i)
        scale = std::max(scale, std::fabs(b.m[i][i]) + (i < 2 ? std::fabs(b.m[i][i + 1]) : 0.0f));
    const float negligible = scale * 1e-6f;

    // Golub-Kahan steps with Wilkinson shifts; M = L B R holds throughout.
    for (int iteration = 0; iteration < kMaxIterations; ++iteration)
    {
        for (int i = 0; i < 2; ++i)
        {
            if (std::fabs(b.m[i][i + 1]) <= kSvdTolerance * (std::fabs(b.m[i][i]) + std::fabs(b.m[i + 1][i + 1])) ||
                std::fabs(b.m[i][i + 1]) <= negligible)
                b.m[i][i + 1] = 0.0f;
        }
        // lo .. hi is the block still to be worked on: 0 .. 1 once m[1][2] is gone, 1 .. 2 once
        // m[0][1] is gone, otherwise 0 .. 2. With both gone, b is diagonal.
        int lo = 0;
        int hi = 2;
        if (b.m[1][2] == 0.0f)
        {
            if (b.m[0][1] == 0.0f)
                break;
            hi = 1;
        }
        else if (b.m[0][1] == 0.0f)
        {
            lo = 1;
        }

        // A zero on the diagonal splits the problem: rotate its row's (or,
        // for the last, its column's) off-diagonal entry away.
        bool split = false;
        for (int k = lo; k < hi && !split; ++k)
        {
            if (std::fabs(b.m[k][k]) > negligible)
                continue;
            // Must be exactly zero before the row rotations, which would otherwise carry it into
            // column k below the diagonal.
            b.m[k][k] = 0.0f;
            // Clearing m[k][j] pushes a new entry out to m[k][j + 1], so the loop follows it to
            // the end of the block, where it disappears. L takes the inverse turns.
            for (int j = k + 1; j <= hi; ++j)
            {
                float c, sn;
                Givens(b.m[j][j], b.m[k][j], c, sn);
                RotateRows(b, j, k, c, sn);
                RotateColumns(l, j, k, c, sn);
            }
            split = true;
        }
        if (!split && std::fabs(b.m[hi][hi]) <= negligible)
        {
            b.m[hi][hi] = 0.0f;
            // The mirror case: column rotations drive the entry in column hi upward, row by row,
            // until it leaves the block, and R takes the inverse turns.
            for (int j = hi - 1; j >= lo; --j)
            {
                float c, sn;
                Givens(b.m[j][j], b.m[j][hi], c, sn);
                RotateColumns(b, j, hi, c, sn);
                RotateRows(r, j, hi, c, sn);
            }
            split = true;
        }
        // Start a new pass, so that the negligible entries are cut and the block is chosen again
        // before any shifted step.
        if (split)
            continue;

        // Shift: the eigenvalue of the trailing 2 x 2 block of BᵀB nearer its
        // last diagonal entry.
        const float dm = b.m[hi - 1][hi - 1];
        const float dn = b.m[hi][hi];
        const float em = b.m[hi - 1][hi];
        // The entry above the trailing 2 x 2 block exists only when the active block has three
        // rows.
        const float el = hi - 1 > lo ? b.m[hi - 2][hi - 1] : 0.0f;
        const float t11 = dm * dm + el * el;
        const float t12 = dm * em;
        const float t22 = dn * dn + em * em;
        const float delta = 0.5f * (t11 - t22);
        const float root = std::hypot(delta, t12);
        // Giving root the sign of delta avoids cancellation. The denominator is then zero only if
        // delta and t12 both are, in which case t22 itself is the eigenvalue.
        const float denominator = delta + (delta >= 0.0f ? root : -root);
        const float shift = denominator != 0.0f ? t22 - t12 * t12 / denominator : t22;

        // y and z are the leading entries of the first column of BᵀB - shift I. Only this first
        // rotation uses the shift, so BᵀB is never formed in full.
        float y = b.m[lo][lo] * b.m[lo][lo] - shift;
        float z = b.m[lo][lo] * b.m[lo][lo + 1];
        // The column rotation leaves an unwanted entry at m[k + 1][k]; the row rotation removes it
        // but creates one at m[k][k + 2]. The next round takes that one as z, so it is chased down
        // and out of the block.
        for (int k = lo; k < hi; ++k)
        {
            float c, sn;
            Givens(y, z, c, sn);
            RotateColumns(b, k, k + 1, c, sn);
            RotateRows(r, k, k + 1, c, sn);
            Givens(b.m[k][k], b.m[k + 1][k], c, sn);
            RotateRows(b, k, k + 1, c, sn);
            RotateColumns(l, k, k + 1, c, sn);
            if (k + 1 < hi)
            {
                y = b.m[k][k + 1];
                z = b.m[k][k + 2];
            }
        }
        b.m[1][0] = b.m[2][0] = b.m[2][1] = b.m[0][2] = 0.0f;
    }

    // A negative diagonal entry is made positive by negating the matching row of R, which leaves
    // the product L diag(S) R unchanged.
    s = Vector3(b.m[0][0], b.m[1][1], b.m[2][2]);
    float* values[3] = {&s.x, &s.y, &s.z};
    for (int i = 0; i < 3; ++i)
    {
        if (*values[i] < 0.0f)
        {
            *values[i] = -*values[i];
            for (int c = 0; c < 3; ++c)
                r.m[i][c] = -r.m[i][c];
        }
    }
}

void Matrix3::SingularValueComposition(const Matrix3& l, const Vector3& s, const Matrix3& r)
{
    // diag(S) R just scales the rows of R. Working on a copy lets l or r be this very matrix.
    Matrix3 scaled = r;
    const float values[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            scaled.m[i][c] *= values[i];
    *this = l * scaled;
}

void Matrix3::EigenSolveSymmetric(float eigenvalues[3], Matrix3& eigenvectors) const
{
    // Householder step: T = Q M Q is tridiagonal, with Q a reflection in the
    // (y, z) plane.
    const float a = m[0][0], b = m[0][1], c = m[0][2];
    const float d = m[1][1], e = m[1][2], f = m[2][2];
    float diag[3];
    // The matrix has two off-diagonal entries; the third slot is scratch, since the sweep below
    // writes sub[i + 1] with i + 1 as high as 2.
    float sub[3] = {0.0f, 0.0f, 0.0f};
    Matrix3 z;
    if (std::fabs(c) >= kUnitTolerance)
    {
        // The reflection folds (b, c) into a single entry: b = 3 and c = 4 give length 5, u = 0.6,
        // v = 0.8, so sub[0] = 5 and the corner becomes 0. z starts as that same reflection.
        const float length = std::sqrt(b * b + c * c);
        const float u = b / length;
        const float v = c / length;
        z = Matrix3(1.0f, 0.0f, 0.0f, 0.0f, u, v, 0.0f, v, -u);
        diag[0] = a;
        diag[1] = u * u * d + 2.0f * u * v * e + v * v * f;
        diag[2] = v * v * d - 2.0f * u * v * e + u * u * f;
        sub[0] = length;
        sub[1] = u * v * (d - f) + (v * v - u * u) * e;
    }
    else
    {
        diag[0] = a;
        diag[1] = d;
        diag[2] = f;
        sub[0] = b;
        sub[1] = e;
    }

    // Implicit QL with Wilkinson-style shifts; z collects the rotations, so
    // its columns end as the eigenvectors.
    for (int first = 0; first < 3; ++first)
    {
        for (int iteration = 0;; ++iteration)
        {
            // Find the end of the coupled block that starts at first. If it ends at once,
            // diag[first] has settled and the outer loop moves on.
            int last = first;
            for (; last < 2; ++last)
            {
                const float size = std::fabs(diag[last]) + std::fabs(diag[last + 1]);
                if (std::fabs(sub[last]) <= FLT_EPSILON * size)
                    break;
            }
            if (last == first || iteration >= kMaxIterations)
                break;

            // sub[first] cannot be zero here, as the search above would then have stopped at
            // first. The matching signs below keep the divisor at least 1 in size.
            float g = (diag[first + 1] - diag[first]) / (2.0f * sub[first]);
            float radius = std::hypot(g, 1.0f);
            g = diag[last] - diag[first] + sub[first] / (g + (g >= 0.0f ? radius : -radius));
            float sine = 1.0f;
            float cosine = 1.0f;
            float p = 0.0f;
            bool underflow = false;
            // Sweeps from the bottom of the block up to first; sine, cosine and p carry the state
            // from one rotation to the next.
            for (int i = last - 1; i >= first; --i)
            {
                const float fi = sine * sub[i];
                const float bi = cosine * sub[i];
                radius = std::hypot(fi, g);
                sub[i + 1] = radius;
                // No rotation can be formed from a zero radius. The pending correction p is
                // settled, the block is cut at last and the search starts over.
                if (radius == 0.0f)
                {
                    diag[i + 1] -= p;
                    sub[last] = 0.0f;
                    underflow = true;
                    break;
                }
                sine = fi / radius;
                cosine = g / radius;
                g = diag[i + 1] - p;
                radius = (diag[i] - g) * sine + 2.0f * cosine * bi;
                p = sine * radius;
                diag[i + 1] = g + p;
                g = cosine * radius - bi;
                // Apply the same rotation to columns i and i + 1 of z, keeping each column paired
                // with its diagonal entry.
                for (int row = 0; row < 3; ++row)
                {
                    const float zi1 = z.m[row][i + 1];
                    z.m[row][i + 1] = sine * z.m[row][i] + cosine * zi1;
                    z.m[row][i] = cosine * z.m[row][i] - sine * zi1;
                }
            }
            if (underflow)
                continue;
            diag[first] -= p;
            sub[first] = g;
            sub[last] = 0.0f;
        }
    }

    for (int i = 0; i < 3; ++i)
        eigenvalues[i] = diag[i];
    eigenvectors = z.Transpose();
    // The reflection at the start can leave the set left-handed. A negated eigenvector is still an
    // eigenvector, so flipping the last row gives a rotation without touching the eigenvalues,
    // which are not sorted.
    if (eigenvectors.Determinant() < 0.0f)
    {
        for (int col = 0; col < 3; ++col)
            eigenvectors.m[2][col] = -eigenvectors.m[2][col];
    }
}

float Matrix3::SpectralNorm() const
{
    // The largest root of the characteristic cubic of the symmetric P = MᵀM,
    // by the trigonometric form that holds when all roots are real.
    const Matrix3 p = TransposeTimes(*this);
    const double p00 = p.m[0][0], p11 = p.m[1][1], p22 = p.m[2][2];
    const double p01 = p.m[0][1], p02 = p.m[0][2], p12 = p.m[1][2];
    const double offDiagonal = p01 * p01 + p02 * p02 + p12 * p12;
    const double mean = (p00 + p11 + p22) / 3.0;
    double largest = mean;
    const double spread = (p00 - mean) * (p00 - mean) + (p11 - mean) * (p11 - mean) + (p22 - mean) * (p22 - mean) +
                          2.0 * offDiagonal;
    // With no spread P is a multiple of the identity, mean is its only eigenvalue, and dividing by
    // the radius would fail.
    if (spread > 0.0)
    {
        const double radius = std::sqrt(spread / 6.0);
        // B = (P - mean I) / radius; its determinant / 2 is cos(3 phi).
        const double b00 = (p00 - mean) / radius, b11 = (p11 - mean) / radius, b22 = (p22 - mean) / radius;
        const double b01 = p01 / radius, b02 = p02 / radius, b12 = p12 / radius;
        const double determinant =
            b00 * (b11 * b22 - b12 * b12) - b01 * (b01 * b22 - b12 * b02) + b02 * (b01 * b12 - b11 * b02);
        // Rounding can carry the value just outside acos's domain.
        const double half = std::clamp(0.5 * determinant, -1.0, 1.0);
        // The angle divided by 3 lies in 0 .. pi/3, which selects the largest root. For diag(2, 0,
        // 0), P is diag(4, 0, 0): mean 4/3, radius 4/3, half 1, so largest = 4/3 + 8/3 = 4 and the
        // norm is 2.
        largest = mean + 2.0 * radius * std::cos(std::acos(half) / 3.0);
    }
    return static_cast<float>(std::sqrt(std::max(0.0, largest)));
}

// Same result as Transpose() * v; with a rotation this turns v the opposite way.
Vector3 operator*(const Vector3& v, const Matrix3& matrix)
{
    const auto& m = matrix.m;
    return Vector3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                   v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
}
