#pragma once

#include "core/Singleton.h"

// The frame clock: the frame tick reports each frame's step here.
class TimeInfo : public Singleton<TimeInfo>
{
public:
    TimeInfo() = default;
    ~TimeInfo() override = default;

    void Update(float seconds)
    {
        m_lastStep = seconds;
        m_totalTime += seconds;
        m_accumulator += seconds;
        ++m_frameCount;
    }

    float GetLastStep() const { return m_lastStep; }
    float GetTotalTime() const { return m_totalTime; }
    int GetFrameCount() const { return m_frameCount; }
    // A level restarts its clock when it starts.
    void SetTotalTime(float seconds) { m_totalTime = seconds; }
    void SetFrameCount(int count) { m_frameCount = count; }

    // Grows like the total time; its users reset it when they have used it.
    float GetAccumulator() const { return m_accumulator; }
    void SetAccumulator(float seconds) { m_accumulator = seconds; }
    void ResetAccumulator() { m_accumulator = 0.0f; }

private:
    float m_lastStep = 0.0f;
    float m_totalTime = 0.0f;
    float m_accumulator = 0.0f;
    int m_frameCount = 0;
};
