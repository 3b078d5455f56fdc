#include "graphics/AnimationControl.h"

#include "graphics/Animated.h"

#include <cmath>

namespace
{
// Held this far before the end, so the last key of a non-looping animation
// is shown and not the wrap to its start.
constexpr float kEndMargin = 0.000001f;
}

bool AnimationControl::Begin(float& time, float& duration)
{
    m_finished = 0;
    if (m_target == nullptr)
        return false;
    time = m_target->GetTime();
    duration = m_target->GetDuration();
    return duration != 0.0f;
}

void AnimationControlStopped::Advance(float /*seconds*/)
{
    float time = 0.0f;
    float duration = 0.0f;
    if (Begin(time, duration))
        m_target->SetTime(time);
}

void AnimationControlForward::Advance(float seconds)
{
    float time = 0.0f;
    float duration = 0.0f;
    if (!Begin(time, duration))
        return;
    time += seconds * m_speed;
    if (time > duration)
    {
        time = duration - kEndMargin;
        m_finished = 1;
    }
    m_target->SetTime(time);
}

void AnimationControlBackward::Advance(float seconds)
{
    float time = 0.0f;
    float duration = 0.0f;
    if (!Begin(time, duration))
        return;
    time -= seconds * m_speed;
    if (time < 0.0f)
    {
        time = 0.0f;
        m_finished = 1;
    }
    m_target->SetTime(time);
}

void AnimationControlLooping::Advance(float seconds)
{
    float time = 0.0f;
    float duration = 0.0f;
    if (!Begin(time, duration))
        return;
    time += seconds * m_speed;
    // Whole durations are taken off at once, so a long step cannot spin; the
    // result is the same as subtracting until the time is no longer past the end.
    if (time > duration && duration > 0.0f)
    {
        time -= std::ceil((time - duration) / duration) * duration;
        m_finished = 1;
    }
    m_target->SetTime(time);
}

void AnimationControlPingPong::Advance(float seconds)
{
    float time = 0.0f;
    float duration = 0.0f;
    if (!Begin(time, duration))
        return;
    if (m_direction > 0)
    {
        time += seconds * m_speed;
        if (time > duration)
        {
            time = duration - kEndMargin;
            m_direction = -m_direction;
            m_finished = 1;
        }
    }
    else
    {
        time -= seconds * m_speed;
        if (time < 0.0f)
        {
            time = 0.0f;
            m_direction = -m_direction;
            m_finished = 1;
        }
    }
    m_target->SetTime(time);
}
