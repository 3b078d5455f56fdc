#pragma once

#include "core/Object.h"
#include "core/Vector3.h"

#include <memory>

class Particle;

// Applied to every living particle of a system on each step; the kind is
// chosen by number.
class ParticleAction : public Object
{
public:
    enum Type
    {
        kBlink = 0,
        kFadeIn = 1,
        kFadeOut = 2,
        kHeightWind = 3,
        kTypeCount = 4,
    };

    // The kinds' names, indexed by type: their sections and the editor's
    // choices.
    static const char* const kTypeNames[kTypeCount];

    // Always false.
    virtual bool Apply(Particle& particle, int mode, float seconds) = 0;
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }

private:
    int m_type = kBlink;
};

// Alternates the alpha between 1 and 0 by the remaining time.
class ParticleActionBlink : public ParticleAction
{
public:
    void Serialize(Serializer& serializer, const char* section) override;
    bool Apply(Particle& particle, int mode, float seconds) override;
    void SetSpeed(float speed) { m_speed = speed; }

private:
    float m_speed = 0.0f;
};

// Scales the alpha up from 0 over the first seconds of life.
class ParticleActionFadeIn : public ParticleAction
{
public:
    void Serialize(Serializer& serializer, const char* section) override;
    bool Apply(Particle& particle, int mode, float seconds) override;
    void SetTime(float time) { m_time = time; }

private:
    float m_time = 0.0f;
};

// Scales the alpha down to 0 over the last seconds of life.
class ParticleActionFadeOut : public ParticleAction
{
public:
    void Serialize(Serializer& serializer, const char* section) override;
    bool Apply(Particle& particle, int mode, float seconds) override;
    void SetTime(float time) { m_time = time; }

private:
    float m_time = 0.0f;
};

// Blows particles above a height along the wind.
class ParticleActionHeightWind : public ParticleAction
{
public:
    static constexpr float kDefaultStartHeight = 5.0f;

    void Serialize(Serializer& serializer, const char* section) override;
    bool Apply(Particle& particle, int mode, float seconds) override;
    void Set(float startHeight, const Vector3& windSpeed)
    {
        m_startHeight = startHeight;
        m_windSpeed = windSpeed;
    }

private:
    float m_startHeight = kDefaultStartHeight;
    Vector3 m_windSpeed{5.0f, 0.0f, 0.0f};
};

struct ParticleActionFactory
{
    // A number of no kind is logged and gives none.
    static std::unique_ptr<ParticleAction> Create(int type);
};
