#pragma once

// One process-wide, seedable generator of values 0 .. 32767, so game rules
// behave the same on every platform and tests can fix the sequence.
constexpr int kRandomMax = 32767;

void RandomSeed(unsigned int seed);
// The next raw value, 0 .. kRandomMax.
int RandomValue();

// 0 .. 1 inclusive.
float RandomFloat01();
// -1 .. 1.
float RandomFloatSigned();
// 0 .. n - 1; 0 when n is not positive.
int RandomInt(int n);
// low .. high - 1; low when the range is empty.
int RandomIntRange(int low, int high);
