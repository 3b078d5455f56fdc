#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

// The integer arithmetic every pet rule is written in: factors in 1/256 are
// applied with an arithmetic shift by 8, which rounds toward minus infinity.
// Products are formed in 64 bits so that no rule overflows before the
// property clamps its value.
inline int64_t Shift8(int64_t value)
{
    return value >= 0 ? value / 256 : -((-value + 255) / 256);
}

// A rule amount handed to a property operation; far beyond any property's
// range already, so bounding it changes no result.
inline int RuleAmount(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN / 2, INT32_MAX / 2));
}

// (a * b) >> 8 as a rule amount.
inline int MulShift8(int64_t a, int64_t b)
{
    return RuleAmount(Shift8(a * b));
}
