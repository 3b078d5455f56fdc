#pragma once

#include "graphics/Animated.h"
#include "graphics/Clump.h"

#include <vector>

struct RpHAnimHierarchy;
struct RtAnimAnimation;

// A clump posed completely by its caller: a primary animation at a time,
// optionally blended with a second one by weight, optionally with an added
// (delta) animation on top. The pose is recomputed only after a setter.
class BlendClump : public Clump
{
public:
    BlendClump() = default;
    ~BlendClump() override;

    void Render() override;
    void Update(float seconds) override;
    // False when the model has no animation hierarchy.
    bool LoadClump(const char* file, const char* textureFolder, int flags) override;

    // A delta animation is made relative to its own first pose, for adding.
    virtual bool AddAnimation(const char* file, bool delta);
    // The caller keeps the animation. None is logged and ignored (true).
    virtual bool AddAnimation(RtAnimAnimation* animation);
    // Plays index alone at time: no blend, no added animation.
    virtual void SetAnimation(int index, float time);
    // weight is the primary animation's share, at most 1.
    virtual void SetBlendAnimation(int index, float time, float weight);
    virtual void SetAddedAnimation(int index, float time);
    virtual float GetAnimationDuration(int index) const;
    virtual RpHAnimHierarchy* GetHierarchy() const;

    int GetAnimationCount() const { return static_cast<int>(m_animations.size()); }
    bool IsDirty() const { return m_dirty; }

private:
    void ApplyBlend();

    std::vector<AnimationEntry> m_animations;
    RpHAnimHierarchy* m_blendA = nullptr;
    RpHAnimHierarchy* m_blendB = nullptr;
    bool m_dirty = true;
    int m_primary = -1;
    float m_primaryTime = 0.0f;
    int m_blend = -1;
    float m_blendTime = 0.0f;
    float m_blendWeight = 1.0f;
    int m_added = -1;
    float m_addedTime = 0.0f;
};
