#pragma once

#include <vector>

struct RtAnimAnimation;

// One animation of a clump: read from a file (the clump destroys it) or
// handed in by a caller (the caller keeps it).
struct AnimationEntry
{
    RtAnimAnimation* animation = nullptr;
    bool external = false;
};

// The time of an animated object, moved from outside (by an animation control).
class Animated
{
public:
    virtual ~Animated() = default;
    // A different time is stored and marks the pose changed.
    virtual void SetTime(float seconds);
    virtual float GetTime() const { return m_time; }
    // The current animation's duration; 0 without one.
    virtual float GetDuration() const;

protected:
    std::vector<AnimationEntry> m_animations;
    bool m_changed = true;
    int m_currentAnimation = -1;
    float m_time = 0.0f;
};
