/*
 * Measures elapsed time as the difference between two counter readings, divided in double
 * precision by a frequency read once at construction.
 */
#include "core/PerformanceTimer.h"

#include "core/Debug.h"
#include "platform/os/Clock.h"

PerformanceTimer::PerformanceTimer() : m_frequency(platform::CounterFrequency())
{
    // Seconds divides by this, so it must not be zero.
    if (m_frequency <= 0)
        m_frequency = 1;
    Restart();
}

void PerformanceTimer::Restart()
{
    m_startCount = platform::CounterNow();
}

float PerformanceTimer::Seconds()
{
    m_elapsedCount = platform::CounterNow() - m_startCount;
    return static_cast<float>(static_cast<double>(m_elapsedCount) / static_cast<double>(m_frequency));
}

void PerformanceTimer::Print(const char* label)
{
    DebugPrintf("PERFORMANCE TIMER: %s: %f sec\n", label != nullptr ? label : "", static_cast<double>(Seconds()));
}
