#pragma once

#include "graphics/AnimatedClump.h"
#include "scene/ElementAction.h"
#include "scene/GameElement.h"

#include <memory>
#include <string>
#include <vector>

class AnimationControl;

// An animated model placed in a level: a list of animation files, the one to
// start with and how its time moves (stopped, forward, backward, loop,
// ping-pong). It follows a parent element and can be followed.
class AnimatedClumpElement : public GameElement
{
public:
    enum AnimationMode
    {
        kModeStopped = 0,
        kModeForward = 1,
        kModeBackward = 2,
        kModeLoop = 3,
        kModePingPong = 4,
    };
    // More animation files than this in a file are refused as corrupt.
    static constexpr int kMaxAnimations = 256;

    AnimatedClumpElement();
    ~AnimatedClumpElement() override;

    const char* GetClassName() const override { return "AnimatedClumpElement"; }
    void Serialize(Serializer& serializer, const char* section) override;
    void SetPosition(const Vector3& position) override;
    const Vector3* GetPosition() const override;
    void SetRotation(const Quaternion& rotation) override;
    const Quaternion* GetRotation() const override;
    void Render() override;
    void Update(float seconds) override;
    // Restarts the start animation under a new control of the mode; the
    // flags stay as they are.
    void Reset() override;
    // Also answers message 256 with Reset.
    void* HandleMessage(int messageId, void* parameter) override;

    AnimatedClump* GetClump() const { return m_clump.get(); }
    const std::vector<std::string>& GetAnimationFiles() const { return m_animationFiles; }
    int GetStartAnimation() const { return m_startAnimation; }
    int GetAnimationMode() const { return m_animationMode; }
    int GetCurrentAnimation() const { return m_currentAnimation; }
    float GetAnimationSpeed() const { return m_animationSpeed; }
    int GetAlphaClip() const { return m_alphaClip; }
    const ActionList& GetActions() const { return m_actions; }

    // A new control of the mode's class, or null for a mode outside 0..4.
    static std::unique_ptr<AnimationControl> CreateControl(int mode, float speed);

private:
    void ReplaceClump();

    std::unique_ptr<AnimatedClump> m_clump;
    std::vector<std::string> m_animationFiles;
    int m_startAnimation = 0;
    int m_animationMode = kModeStopped;
    int m_currentAnimation = 0;
    float m_animationSpeed = 1.0f;
    ActionList m_actions;
    int m_alphaClip = 0;
};
