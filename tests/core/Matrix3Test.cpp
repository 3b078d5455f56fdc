/*
 * Checks 3x3 float matrix arithmetic against hand-worked numbers and against identities that must
 * hold however the result is reached. Products, inverses and norms are compared with known values.
 * Euler angles, axis and angle, QDU, singular values and eigenvectors are taken out of a matrix
 * and then multiplied back into it, so a wrong sign, order or index shows up as a mismatch. Small
 * whole numbers, which floats hold exactly, are compared for equality, while results that round
 * get a tolerance.
 */
#include "MathTestUtil.h"

#include "core/MathUtil.h"
#include "core/Matrix3.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Has no symmetry and no zero entry, so a mixed-up row and column changes the result. Its
// determinant is 24.8 + 2.9 - 1.97 = 25.73, far from singular, which the inverse and QDU tests
// rely on.
const Matrix3 kGeneral(2.0f, -1.0f, 0.5f, 0.3f, 4.0f, -2.0f, 1.0f, 0.2f, 3.0f);

// Entries are drawn row by row from the shared random stream, so the values depend on the last
// RandomSeed and on how many draws came before. Callers seed first to get the same matrices on
// each run.
Matrix3 RandomMatrix()
{
    Matrix3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = IntervalRandom(-3.0f, 3.0f);
    return m;
}

Matrix3 Diagonal(float a, float b, float c)
{
    return Matrix3(a, 0.0f, 0.0f, 0.0f, b, 0.0f, 0.0f, 0.0f, c);
}
}

TEST(Matrix3Test, ProductsAndVectors)
{
    const Matrix3 a(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f);
    const Matrix3 b(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    // On the right, b swaps the first two columns of a and doubles the third: row (1, 2, 3)
    // becomes (2, 1, 6). On the left, as in the next check, it does the same to the rows.
    EXPECT_EQ(a * b, Matrix3(2.0f, 1.0f, 6.0f, 5.0f, 4.0f, 12.0f, 8.0f, 7.0f, 18.0f));
    EXPECT_EQ(b * a, Matrix3(4.0f, 5.0f, 6.0f, 1.0f, 2.0f, 3.0f, 14.0f, 16.0f, 18.0f));
    // Here the vector is a column, so each result is a row of a times it: 1 - 3 = -2. In the next
    // check it is a row on the left and meets the columns instead: 1 - 7 = -6.
    EXPECT_EQ(a.MultiplyVector(Vector3(1.0f, 0.0f, -1.0f)), Vector3(-2.0f, -2.0f, -2.0f));
    EXPECT_EQ(Vector3(1.0f, 0.0f, -1.0f) * a, Vector3(-6.0f, -6.0f, -6.0f));
    EXPECT_EQ(a.TransposeTimes(b), a.Transpose() * b);
    EXPECT_EQ(a.TimesTranspose(b), a * b.Transpose());
    EXPECT_EQ(a + b - b, a);
    EXPECT_EQ(-a, a * -1.0f);
    EXPECT_EQ(2.0f * a, a + a);
    // Entry [r][c] is the first vector's r times the second's c, so the middle row is 2 * (4, 5,
    // 6) = (8, 10, 12). Swapping the arguments would give the transpose.
    EXPECT_EQ(Matrix3::TensorProduct(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f)),
              Matrix3(4.0f, 5.0f, 6.0f, 8.0f, 10.0f, 12.0f, 12.0f, 15.0f, 18.0f));
    // A default-constructed matrix is the identity, not zero; a test that wants zeros has to start
    // from kZero.
    EXPECT_EQ(Matrix3(), Matrix3::kIdentity);

    Matrix3 columns = Matrix3::kZero;
    columns.SetColumn(1, 7.0f, 8.0f, 9.0f);
    EXPECT_EQ(columns.m[0][1], 7.0f);
    EXPECT_EQ(columns.m[2][1], 9.0f);
    EXPECT_EQ(columns.GetColumn(1), Vector3(7.0f, 8.0f, 9.0f));
    // The rows of a are evenly spaced, so the terms cancel: -3 + 12 - 9 = 0. For b, the swap
    // contributes -1 and the doubling 2, giving -2.
    EXPECT_FLOAT_EQ(a.Determinant(), 0.0f);
    EXPECT_FLOAT_EQ(b.Determinant(), -2.0f);
}

TEST(Matrix3Test, InverseAndNearSingularMatrices)
{
    // The second has no zero among its cofactors, so every term of the
    // determinant counts.
    for (const Matrix3& m : {kGeneral, Matrix3(1.0f, 2.0f, -1.0f, 0.5f, -3.0f, 2.0f, 4.0f, 1.0f, 0.25f)})
    {
        // The determinants are 25.73 and 0.5, far above the tolerance, so the true inverse comes
        // back. Both product orders are checked below.
        const Matrix3 inverse = m.Inverse(1e-6f);
        EXPECT_TRUE(MatricesNear(m * inverse, Matrix3::kIdentity, 1e-5f));
        EXPECT_TRUE(MatricesNear(inverse * m, Matrix3::kIdentity, 1e-5f));
    }

    // Determinant 1e-7: the adjugate comes back unscaled.
    const Matrix3 nearlySingular = Diagonal(1e-7f, 1.0f, 1.0f);
    // The adjugate of a diagonal (a, b, c) is (bc, ac, ab), here (1, 1e-7, 1e-7). With the
    // tolerance at 0 the same matrix counts as invertible and the adjugate is divided by 1e-7, as
    // the next check expects.
    EXPECT_EQ(nearlySingular.Inverse(1e-6f), Diagonal(1.0f, 1e-7f, 1e-7f));
    EXPECT_EQ(nearlySingular.Inverse(0.0f), Diagonal(1e7f, 1.0f, 1.0f));
    // A determinant equal to the tolerance counts as singular.
    EXPECT_EQ(Diagonal(0.5f, 1.0f, 1.0f).Inverse(0.5f), Diagonal(1.0f, 0.5f, 0.5f));
    // Now 0.5 is above the tolerance, so the adjugate (1, 0.5, 0.5) is divided by 0.5 and becomes
    // (2, 1, 1).
    EXPECT_EQ(Diagonal(0.5f, 1.0f, 1.0f).Inverse(0.25f), Diagonal(2.0f, 1.0f, 1.0f));
}

TEST(Matrix3Test, EulerYXZFormulas)
{
    Matrix3 m;
    // Arguments follow the letters in the name: y, then x, then z. The matrix is the product in
    // that same order, so with column vectors the z turn acts first.
    m.FromEulerAnglesYXZ(0.4f, -0.3f, 1.1f);
    Matrix3 ry, rx, rz;
    ry.FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 0.4f);
    rx.FromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), -0.3f);
    rz.FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), 1.1f);
    EXPECT_TRUE(MatricesNear(m, ry * (rx * rz), 1e-6f));

    float y, x, z;
    EXPECT_TRUE(m.ToEulerAnglesYXZ(y, x, z));
    EXPECT_NEAR(y, 0.4f, 1e-5f);
    EXPECT_NEAR(x, -0.3f, 1e-5f);
    EXPECT_NEAR(z, 1.1f, 1e-5f);

    // Gimbal lock: m12 = -1 gives x = pi/2, z = 0 and y = atan2(m01, m00).
    Matrix3 locked;
    locked.FromEulerAnglesYXZ(0.7f, kHalfPi, 0.2f);
    // The sine of a rounded pi/2 need not come out as exactly 1, so the entry is set by hand to
    // make sure the lock branch is taken.
    locked.m[1][2] = -1.0f;
    EXPECT_FALSE(locked.ToEulerAnglesYXZ(y, x, z));
    EXPECT_FLOAT_EQ(x, kHalfPi);
    EXPECT_EQ(z, 0.0f);
    EXPECT_FLOAT_EQ(y, std::atan2(locked.m[0][1], locked.m[0][0]));
    // Only this entry changes, so the matrix is no longer a rotation. That does not matter here,
    // as the checks are on the formula for the opposite lock, where m01 enters with its sign
    // flipped.
    locked.m[1][2] = 1.0f;
    EXPECT_FALSE(locked.ToEulerAnglesYXZ(y, x, z));
    EXPECT_FLOAT_EQ(x, -kHalfPi);
    EXPECT_FLOAT_EQ(y, std::atan2(-locked.m[0][1], locked.m[0][0]));
}

TEST(Matrix3Test, EveryEulerOrderRoundTrips)
{
    using From = void (Matrix3::*)(float, float, float);
    using To = bool (Matrix3::*)(float&, float&, float&) const;
    // One row per rotation order, driving the same checks through member pointers. The entries of
    // axes give the axis index for each angle in turn, so YXZ is {1, 0, 2}; name only labels
    // failures.
    struct Order
    {
        const char* name;
        From from;
        To to;
        int axes[3];
    };
    const Order orders[] = {
        {"XYZ", &Matrix3::FromEulerAnglesXYZ, &Matrix3::ToEulerAnglesXYZ, {0, 1, 2}},
        {"XZY", &Matrix3::FromEulerAnglesXZY, &Matrix3::ToEulerAnglesXZY, {0, 2, 1}},
        {"YXZ", &Matrix3::FromEulerAnglesYXZ, &Matrix3::ToEulerAnglesYXZ, {1, 0, 2}},
        {"YZX", &Matrix3::FromEulerAnglesYZX, &Matrix3::ToEulerAnglesYZX, {1, 2, 0}},
        {"ZXY", &Matrix3::FromEulerAnglesZXY, &Matrix3::ToEulerAnglesZXY, {2, 0, 1}},
        {"ZYX", &Matrix3::FromEulerAnglesZYX, &Matrix3::ToEulerAnglesZYX, {2, 1, 0}},
    };
    // Middle angles stay inside ±pi/2 and outer ones inside ±pi. Outside those ranges a different
    // triple can describe the same rotation, and comparing angle by angle would fail on a correct
    // answer.
    const float angles[][3] = {{0.3f, 0.2f, -0.1f}, {-2.9f, 1.3f, 2.2f}, {1.0f, -1.2f, -3.0f}};
    const Vector3 axes[3] = {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};
    for (const Order& order : orders)
    {
        for (const auto& a : angles)
        {
            Matrix3 m;
            (m.*order.from)(a[0], a[1], a[2]);
            Matrix3 r[3];
            for (int i = 0; i < 3; ++i)
                r[i].FromAxisAngle(axes[order.axes[i]], a[i]);
            EXPECT_TRUE(MatricesNear(m, r[0] * (r[1] * r[2]), 1e-5f)) << order.name;

            float out[3];
            EXPECT_TRUE((m.*order.to)(out[0], out[1], out[2])) << order.name;
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(out[i], a[i], 1e-4f) << order.name << " angle " << i;
        }
        // At gimbal lock the angles still rebuild the matrix, with the last one 0.
        for (const float middle : {kHalfPi, -kHalfPi})
        {
            Matrix3 m;
            (m.*order.from)(0.6f, middle, -0.4f);
            // The entry in the first axis's row and the last axis's column is plus or minus the
            // sine of the middle angle. For YXZ that is m[1][2], the entry set by hand in the test
            // above.
            const int i = order.axes[0], k = order.axes[2];
            // Force the exact lock that rounding may have missed.
            const float sign = m.m[i][k] > 0.0f ? 1.0f : -1.0f;
            m.m[i][k] = sign;
            float out[3];
            EXPECT_FALSE((m.*order.to)(out[0], out[1], out[2])) << order.name;
            EXPECT_FLOAT_EQ(out[1], middle) << order.name;
            EXPECT_EQ(out[2], 0.0f);
            // At lock both outer turns share one line, so only their sum or difference survives:
            // 0.6 and -0.4 act as a single turn of 0.2 or 1.0. The first angle takes all of it, so
            // the matrix is compared rather than the angles.
            Matrix3 rebuilt;
            (rebuilt.*order.from)(out[0], out[1], out[2]);
            EXPECT_TRUE(MatricesNear(rebuilt, m, 1e-5f)) << order.name << " " << middle;
        }
    }
}

TEST(Matrix3Test, AxisAngleAndSlerp)
{
    // Unit length, since 4 + 1 + 4 = 9 and its root is 3.
    const Vector3 axis = Vector3(2.0f, -1.0f, 2.0f) * (1.0f / 3.0f);
    // Near a half turn the axis comes from the largest diagonal entry: axes
    // leaning most on each of x, y and z, and ones along them.
    std::vector<Vector3> axes = {axis, Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};
    for (Vector3 leaning : {Vector3(1.0f, 2.0f, 3.0f), Vector3(-3.0f, 1.0f, 0.5f), Vector3(0.2f, -0.9f, 0.3f)})
    {
        leaning.Normalize(1e-6f);
        axes.push_back(leaning);
    }
    for (const Vector3& around : axes)
    {
        // Towards a half turn the antisymmetric part of the matrix, which is the axis times the
        // sine of the angle, fades to nothing. The last two angles reach that region, where the
        // axis has to come from the diagonal.
        for (const float angle : {0.5f, 2.0f, 3.1f, kPi - 1e-4f, kPi})
        {
            Matrix3 m;
            m.FromAxisAngle(around, angle);
            EXPECT_TRUE(IsRotation(m, 1e-5f));
            EXPECT_TRUE(VectorsNear(m.MultiplyVector(around), around, 1e-5f));
            Vector3 outAxis;
            float outAngle;
            m.ToAxisAngle(outAxis, outAngle);
            // The cosine is flat near a half turn: at pi - 1e-4 it is about 5e-9 above -1, finer
            // than float spacing there. The angle therefore gets a wider bound than the matrix
            // checks.
            EXPECT_NEAR(outAngle, angle, 2e-3f) << angle;
            // The same axis; at a half turn exactly, its opposite will do.
            const float along = outAxis.Dot(around);
            EXPECT_NEAR(angle < kPi ? along : std::fabs(along), 1.0f, 1e-3f) << angle;
            Matrix3 rebuilt;
            rebuilt.FromAxisAngle(outAxis, outAngle);
            EXPECT_TRUE(MatricesNear(rebuilt, m, 1e-3f)) << angle;
        }
    }
    Vector3 outAxis;
    // Starts at 1 so that the expected 0 proves the call wrote it. No turn has no axis of its own,
    // and x is the one reported.
    float outAngle = 1.0f;
    Matrix3::kIdentity.ToAxisAngle(outAxis, outAngle);
    EXPECT_EQ(outAngle, 0.0f);
    EXPECT_EQ(outAxis, Vector3(1.0f, 0.0f, 0.0f));

    Matrix3 r0, r1, half;
    r0.FromEulerAnglesZYX(0.3f, 0.2f, 0.1f);
    Matrix3 turn;
    turn.FromAxisAngle(axis, 1.2f);
    // The turn is applied on the right, so the step from r0 to r1 is exactly 1.2 about axis.
    // Halfway must then be r0 times a turn of 0.6 about the same axis.
    r1 = r0 * turn;
    half.FromAxisAngle(axis, 0.6f);
    EXPECT_TRUE(MatricesNear(Matrix3::Slerp(0.0f, r0, r1), r0, 1e-5f));
    EXPECT_TRUE(MatricesNear(Matrix3::Slerp(1.0f, r0, r1), r1, 1e-5f));
    EXPECT_TRUE(MatricesNear(Matrix3::Slerp(0.5f, r0, r1), r0 * half, 1e-5f));
}

TEST(Matrix3Test, OrthonormalizeAndQDU)
{
    Matrix3 skewed;
    skewed.FromEulerAnglesXYZ(0.4f, 0.9f, -0.2f);
    skewed.m[0][1] += 0.05f;
    skewed.m[2][0] -= 0.03f;
    skewed.Orthonormalize();
    // The product holds the dot products of the columns, so the identity means unit columns at
    // right angles. The bound of 5e-3 is a tenth of the 0.05 pushed in above.
    EXPECT_TRUE(MatricesNear(skewed.TransposeTimes(skewed), Matrix3::kIdentity, 5e-3f));

    for (const Matrix3& m : {kGeneral, Matrix3(-1.0f, 2.0f, 0.0f, 0.5f, 1.0f, 3.0f, 0.0f, 2.0f, 1.0f)})
    {
        Matrix3 q;
        Vector3 d, u;
        m.QDUDecomposition(q, d, u);
        EXPECT_TRUE(IsRotation(q, 1e-5f));
        // The vector u packs the entries above the diagonal in the order [0][1], [0][2], [1][2].
        // The matrix is rebuilt as rotation, then scale, then this shear; another order would not
        // give m back.
        const Matrix3 shear(1.0f, u.x, u.y, 0.0f, 1.0f, u.z, 0.0f, 0.0f, 1.0f);
        EXPECT_TRUE(MatricesNear(q * Diagonal(d.x, d.y, d.z) * shear, m, 1e-5f));
    }
}

TEST(Matrix3Test, SingularValueDecompositionReconstructs)
{
    RandomSeed(2024);
    // Eight cases are listed and the loop below fills the last four. Matrices of rank 2, 1 and 0
    // are included because their zero singular values leave some directions undetermined.
    Matrix3 cases[12] = {
        kGeneral,
        Matrix3::kIdentity,
        Diagonal(3.0f, -2.0f, 0.5f),
        Matrix3(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f),   // rank 2
        Matrix3(1.0f, 2.0f, 3.0f, 2.0f, 4.0f, 6.0f, -1.0f, -2.0f, -3.0f),   // rank 1
        Matrix3::kZero,
        Diagonal(0.0f, 1.0f, 2.0f),
        Diagonal(1.0f, 2.0f, 0.0f),
    };
    for (int i = 8; i < 12; ++i)
        cases[i] = RandomMatrix();
    for (const Matrix3& m : cases)
    {
        Matrix3 l, r;
        Vector3 s;
        m.SingularValueDecomposition(l, s, r);
        // Starting at 1 keeps the tolerance above zero for the zero matrix, while larger entries
        // widen it: the matrix of 1 to 9 gets 9e-3.
        float scale = 1.0f;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                scale = std::max(scale, std::fabs(m.m[a][b]));
        // Only orthogonality is asked of l and r, not a determinant of +1. Diagonal(3, -2, 0.5)
        // has determinant -3 and the singular values may not be negative, so one of the two has to
        // contain a reflection.
        EXPECT_TRUE(MatricesNear(l.TransposeTimes(l), Matrix3::kIdentity, 1e-5f));
        EXPECT_TRUE(MatricesNear(r.TimesTranspose(r), Matrix3::kIdentity, 1e-5f));
        EXPECT_GE(s.x, 0.0f);
        EXPECT_GE(s.y, 0.0f);
        EXPECT_GE(s.z, 0.0f);
        Matrix3 rebuilt;
        rebuilt.SingularValueComposition(l, s, r);
        EXPECT_TRUE(MatricesNear(rebuilt, m, 1e-3f * scale));

        // The largest singular value is the spectral norm.
        EXPECT_NEAR(std::max({s.x, s.y, s.z}), m.SpectralNorm(), 1e-3f * scale);
    }
}

TEST(Matrix3Test, SymmetricEigenDecomposition)
{
    RandomSeed(77);
    // Five cases are listed and the last three are random. The third has eigenvalues 1, 3 and 5.
    // The matrix of ones has 3, 0 and 0, where the pair for 0 is not unique, so the checks test
    // properties rather than fixed vectors.
    Matrix3 cases[8] = {
        Matrix3(4.0f, 1.0f, 2.0f, 1.0f, 3.0f, 0.5f, 2.0f, 0.5f, 1.0f),
        Diagonal(3.0f, 1.0f, 2.0f),
        Matrix3(2.0f, 1.0f, 0.0f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 5.0f),   // already tridiagonal
        Matrix3::kIdentity,
        Matrix3(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f),   // repeated eigenvalue 0
    };
    for (int i = 5; i < 8; ++i)
    {
        const Matrix3 a = RandomMatrix();
        // Adding the transpose makes the matrix symmetric, which the solver requires.
        cases[i] = a + a.Transpose();
    }
    for (const Matrix3& m : cases)
    {
        float values[3];
        Matrix3 vectors;
        m.EigenSolveSymmetric(values, vectors);
        EXPECT_TRUE(IsRotation(vectors, 1e-5f));
        for (int i = 0; i < 3; ++i)
        {
            // Eigenvectors are the rows of the result, and row i belongs to values[i]. No order
            // among the values is checked.
            const Vector3 v(vectors.m[i][0], vectors.m[i][1], vectors.m[i][2]);
            EXPECT_TRUE(VectorsNear(m.MultiplyVector(v), v * values[i], 1e-4f)) << "eigenvalue " << values[i];
        }
        // The rows diagonalise the matrix: V M Vᵀ = diag(values).
        EXPECT_TRUE(MatricesNear(vectors * m.TimesTranspose(vectors), Diagonal(values[0], values[1], values[2]), 1e-4f));
    }
}

// The spectral norm is the largest stretch of a unit vector, the root of the largest eigenvalue of
// the transpose times the matrix. The diagonal case gives 5 from -5, as sign does not count. For
// the shear that product is [[1, 1], [1, 2]], with largest eigenvalue 2.618 and root 1.618.
TEST(Matrix3Test, SpectralNormOfKnownMatrices)
{
    EXPECT_NEAR(Diagonal(3.0f, -5.0f, 1.0f).SpectralNorm(), 5.0f, 1e-5f);
    EXPECT_NEAR(Matrix3::kZero.SpectralNorm(), 0.0f, 1e-6f);
    Matrix3 rotation;
    rotation.FromEulerAnglesXYZ(0.3f, 1.0f, 2.0f);
    EXPECT_NEAR((rotation * 2.0f).SpectralNorm(), 2.0f, 1e-5f);
    // A shear [[1, 1], [0, 1]] stretches by the golden ratio.
    EXPECT_NEAR(Matrix3(1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f).SpectralNorm(), 1.6180340f, 1e-5f);
}
