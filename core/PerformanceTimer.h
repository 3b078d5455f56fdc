#pragma once

#include <cstdint>

// A stopwatch on the performance counter; it starts when built.
class PerformanceTimer
{
public:
    PerformanceTimer();

    void Restart();
    // Seconds since the start; also kept as the elapsed count.
    float Seconds();
    // Logs "PERFORMANCE TIMER: <label>: <seconds> sec".
    void Print(const char* label);

private:
    int64_t m_startCount = 0;
    int64_t m_frequency = 1;
    int64_t m_elapsedCount = 0;
};
