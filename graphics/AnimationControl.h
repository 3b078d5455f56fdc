#pragma once

class Animated;

// Decides how an animated object's time moves each update: not at all, once
// forward, once backward, in a loop, or back and forth. The finished flag
// reads 1 only for the update in which an end was reached (or a loop wrapped).
class AnimationControl
{
public:
    explicit AnimationControl(float speed) : m_speed(speed) {}
    virtual ~AnimationControl() = default;
    virtual void Advance(float seconds) = 0;
    virtual void SetTarget(Animated* target) { m_target = target; }
    virtual int IsFinished() const { return m_finished; }
    float GetSpeed() const { return m_speed; }

protected:
    // Clears the finished flag; false when there is nothing to move (no
    // target, or a current animation of no duration).
    bool Begin(float& time, float& duration);

    Animated* m_target = nullptr;
    int m_finished = 0;
    float m_speed;
};

// The time stays where it is.
class AnimationControlStopped : public AnimationControl
{
public:
    using AnimationControl::AnimationControl;
    void Advance(float seconds) override;
};

// Once forward, then held just before the end.
class AnimationControlForward : public AnimationControl
{
public:
    using AnimationControl::AnimationControl;
    void Advance(float seconds) override;
};

// Once backward, then held at 0.
class AnimationControlBackward : public AnimationControl
{
public:
    using AnimationControl::AnimationControl;
    void Advance(float seconds) override;
};

// Forward, wrapping past the end.
class AnimationControlLooping : public AnimationControl
{
public:
    using AnimationControl::AnimationControl;
    void Advance(float seconds) override;
};

// Forward to the end, backward to the start, and again.
class AnimationControlPingPong : public AnimationControl
{
public:
    using AnimationControl::AnimationControl;
    void Advance(float seconds) override;
    int GetDirection() const { return m_direction; }

private:
    int m_direction = 1;
};
