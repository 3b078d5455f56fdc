/*
 * Marks the pose changed only when the time really differs, and looks durations up by current
 * animation.
 */
#include "graphics/Animated.h"

#include "graphics/ClumpAnimation.h"

void Animated::SetTime(float seconds)
{
    if (seconds == m_time)
        return;
    m_time = seconds;
    m_changed = true;
}

float Animated::GetDuration() const
{
    return ClumpAnimation::Duration(m_animations, m_currentAnimation);
}
