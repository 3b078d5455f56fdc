#pragma once

#include "graphics/Animated.h"
#include "graphics/Clump.h"

#include <memory>

class AnimationControl;
struct RpHAnimHierarchy;
struct RtAnimAnimation;

// A clump that plays skeletal animations from its list: the current one at a
// time moved from outside (by its animation control), a cross-fade to a newly
// chosen one, and optionally a second animation added on top.
class AnimatedClump : public Clump, public Animated
{
public:
    AnimatedClump() = default;
    ~AnimatedClump() override;

    void Update(float seconds) override;
    bool LoadClump(const char* file, const char* textureFolder, int flags) override;
    Clump* Clone() override;

    // False when the file cannot be read or the clump has no hierarchy.
    virtual bool AddAnimation(const char* file);
    // The caller keeps the animation. None is logged and ignored (true).
    virtual bool AddAnimation(RtAnimAnimation* animation);
    virtual float GetAnimationDuration(int index) const;
    virtual bool IsAnimationFinished() const;
    // Switches to the animation, fading from the present pose over blendTime
    // seconds (at once with an added animation active). The time is kept.
    virtual void PlayAnimation(int index, float blendTime);
    virtual int GetCurrentAnimation() const { return m_currentAnimation; }
    // A negative index removes the added animation.
    virtual void SetAddedAnimation(int index);
    virtual int GetAddedAnimation() const { return m_addedAnimation; }
    virtual void SetAddedTime(float seconds);
    virtual float GetAddedTime() const { return m_addedTime; }
    virtual float GetAddedDuration() const;
    // Takes ownership; the previous control is deleted.
    virtual void SetAnimationControl(AnimationControl* control);
    virtual AnimationControl* GetAnimationControl() const { return m_control.get(); }
    virtual bool IsCrossFading() const { return m_crossFading; }
    virtual RpHAnimHierarchy* GetHierarchy() const;

    int GetAnimationCount() const { return static_cast<int>(m_animations.size()); }
    float GetCrossFadeProgress() const { return m_crossFadeProgress; }

private:
    int m_addedAnimation = -1;
    float m_addedTime = 0.0f;
    std::unique_ptr<AnimationControl> m_control;
    RpHAnimHierarchy* m_blendA = nullptr;
    RpHAnimHierarchy* m_blendB = nullptr;
    bool m_crossFading = false;
    float m_crossFadeDuration = 0.0f;
    float m_crossFadeProgress = 0.0f;
};
