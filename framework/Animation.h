#pragma once

#include "core/Vector3.h"

#include <vector>

class BlendClump;
class Locator;
class Model;

// How an animation is loaded and what its Update does.
enum AnimationMode
{
    kAnimationNormal = 0,
    kAnimationAdded = 1,      // a delta animation added on top of the others
    kAnimationRootMotion = 2, // Update measures how far it moves its model
    kAnimationUnloaded = 3    // before Load; behaves as normal
};

// The handheld counts animation time in frames of 1/15 s.
float SecondsToFrames(float seconds);
float FramesToSeconds(float frames);

// One skeletal animation of a model's clump with its own clock and weight.
// The animation tables own animations; models only list them.
class Animation
{
public:
    Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    // Leaves every model that lists it and every locator that tracks it.
    virtual ~Animation();

    // Adds the file to the model's clump (kind kAnimationAdded as a delta).
    // False, with the animation unchanged, when the file cannot be loaded.
    bool Load(Model* model, const char* file, int kind);
    void Update(float seconds);
    // Back to time 0, not finished.
    void Restart();

    void SetWeight(float weight) { m_weight = weight; }
    float GetWeight() const { return m_weight; }
    bool IsAtEnd() const { return m_time == m_duration; }
    bool IsAdded() const { return m_mode == kAnimationAdded; }
    const Vector3& GetRootMotion() const { return m_rootMotion; }
    void SetFrame(float frame) { m_time = FramesToSeconds(frame); }
    float GetTimeFrames() const { return SecondsToFrames(m_time); }
    float GetDurationFrames() const { return SecondsToFrames(m_duration); }

    int GetIndex() const { return m_index; }
    int GetMode() const { return m_mode; }
    Model* GetModel() const { return m_model; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLoop() const { return m_loop; }
    // True only after the Update in which the end was reached.
    bool IsFinished() const { return m_finished; }
    float GetTime() const { return m_time; }
    void SetTime(float seconds) { m_time = seconds; }
    float GetDuration() const { return m_duration; }
    // How far the last Update ran past the end.
    float GetOvershoot() const { return m_overshoot; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetSpeed() const { return m_speed; }

private:
    friend class Locator;
    friend class Model;

    void UpdateRootMotion(float seconds);
    // Where the clump's first atomic stands with the animation posed at time.
    Vector3 PosedPosition(BlendClump& clump, float time) const;
    void AddUser(Model* model) { m_users.push_back(model); }
    void RemoveUser(Model* model);
    void AddLocator(Locator* locator) { m_locators.push_back(locator); }
    void RemoveLocator(Locator* locator);

    int m_index = -1;
    Vector3 m_rootMotion;
    float m_speed = 1.0f;
    Model* m_model = nullptr;
    bool m_loop = false;
    bool m_finished = false;
    float m_weight = 0.0f;
    float m_time = 0.0f;
    float m_duration = 0.0f;
    float m_overshoot = 0.0f;
    int m_mode = kAnimationUnloaded;
    // The models whose lists hold this animation, once per entry.
    std::vector<Model*> m_users;
    std::vector<Locator*> m_locators;
};
