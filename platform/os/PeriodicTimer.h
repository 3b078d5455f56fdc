#pragma once

#include <cstdint>
#include <functional>

// A periodic callback on a thread of its own, in place of the multimedia
// timer: the first call comes one period after the start, then one per period
// (a late call is not made up by a burst).
namespace platform
{
using TimerCallback = std::function<void()>;

// Returns the new timer's id, never 0; 0 when the timer could not start
// (period below 1 ms, no callback, no thread).
uint32_t StartPeriodicTimer(int periodMilliseconds, TimerCallback callback);

// Stops the timer and returns false for an unknown id. Called from another
// thread it returns once a running callback has returned. Called from inside
// the timer's own callback it returns at once; the current call is the last.
bool KillPeriodicTimer(uint32_t id);
}
