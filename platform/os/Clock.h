#pragma once

#include <cstdint>

// The performance counter and sleep of the platform.
namespace platform
{
// Monotonic counter value; its rate is CounterFrequency() counts per second.
int64_t CounterNow();
int64_t CounterFrequency();
void SleepMilliseconds(int milliseconds);
}
