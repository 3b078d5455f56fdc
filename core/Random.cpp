#include "core/Random.h"

#include <cstdint>

namespace
{
// Seed 1 until someone seeds it, like the C runtime's generator.
uint32_t g_state = 1;
}

void RandomSeed(unsigned int seed)
{
    g_state = seed;
}

int RandomValue()
{
    // Linear congruential step; the high bits are the better ones, so the
    // value is taken from bits 16 to 30.
    g_state = g_state * 1103515245u + 12345u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

float RandomFloat01()
{
    return static_cast<float>(RandomValue()) / static_cast<float>(kRandomMax);
}

float RandomFloatSigned()
{
    return (static_cast<float>(RandomValue()) / static_cast<float>(kRandomMax) - 0.5f) * 2.0f;
}

int RandomInt(int n)
{
    if (n <= 0)
        return 0;
    return RandomValue() % n;
}

int RandomIntRange(int low, int high)
{
    // Computed wide so a range spanning most of int does not overflow.
    const int64_t size = static_cast<int64_t>(high) - low;
    if (size <= 0)
        return low;
    return static_cast<int>(low + RandomValue() % size);
}
