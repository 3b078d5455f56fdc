/*
 * Comparisons for the math tests, made against a tolerance the caller picks. The assertion results
 * carry both values, so a failure prints them.
 */
#pragma once

#include "core/Matrix3.h"
#include "core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

inline testing::AssertionResult MatricesNear(const Matrix3& a, const Matrix3& b, float tolerance)
{
    // Written as not (difference <= tolerance), so a NaN element, for which any comparison is
    // false, counts as a mismatch.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= tolerance))
                return testing::AssertionFailure()
                       << "m[" << r << "][" << c << "] " << a.m[r][c] << " vs " << b.m[r][c];
    return testing::AssertionSuccess();
}

inline testing::AssertionResult VectorsNear(const Vector3& a, const Vector3& b, float tolerance)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// q and -q are the same rotation.
inline testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tolerance)
{
    // The tolerance applies to the sum of the four differences. For w = 1 against w = -1 with the
    // rest zero, plus is 2 and minus is 0, so they match.
    const float plus = std::fabs(a.w - b.w) + std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
    const float minus = std::fabs(a.w + b.w) + std::fabs(a.x + b.x) + std::fabs(a.y + b.y) + std::fabs(a.z + b.z);
    if (plus <= tolerance || minus <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.w
                                       << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

inline bool IsRotation(const Matrix3& m, float tolerance)
{
    // A mirror also passes the first check; its determinant of -1 fails the second.
    return MatricesNear(m.TransposeTimes(m), Matrix3::kIdentity, tolerance) &&
           std::fabs(m.Determinant() - 1.0f) <= tolerance;
}
