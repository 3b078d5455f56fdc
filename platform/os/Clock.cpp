/*
 * Reads the steady clock in nanoseconds with a matching fixed rate, so 1 ms is 1,000,000 counts,
 * and sleeps the calling thread.
 */
#include "platform/os/Clock.h"

#include <chrono>
#include <thread>

namespace platform
{
int64_t CounterNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t CounterFrequency()
{
    return 1000000000;
}

void SleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
}
