/*
 * Adjusts a particle's alpha or position once per step, after Particle::Advance has moved it and
 * blended its colour anew. Because Advance sets the alpha afresh, the scaling done by the fades
 * does not build up from step to step. Actions work on the same particle in list order, so a
 * running blink placed after a fade overwrites the faded alpha. The factory turns a stored number
 * into an action, and that number also selects its section name.
 */
#include "scene/ParticleAction.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "scene/Particle.h"

#include <cmath>

const char* const ParticleAction::kTypeNames[kTypeCount] = {"Blink", "Fade In", "Fade Out", "Height Wind"};

void ParticleActionBlink::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection(kTypeNames[kBlink], section);
    serializer.Float("blink speed", &m_speed);
    serializer.EndSection();
}

bool ParticleActionBlink::Apply(Particle& particle, int /*mode*/, float /*seconds*/)
{
    if (m_speed > 0.0f)
    {
        // Odd whole periods are dark; fmod keeps a huge product defined.
        const float n = std::trunc(particle.GetRemainingTime() * m_speed);
        // At speed 4, 0.6 s left gives trunc(2.4) = 2 and alpha 1; 0.3 s left gives trunc(1.2) = 1
        // and alpha 0.
        particle.SetAlpha(std::fmod(n, 2.0f) != 0.0f ? 0.0f : 1.0f);
    }
    return false;
}

void ParticleActionFadeIn::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection(kTypeNames[kFadeIn], section);
    serializer.Float("time", &m_time);
    serializer.EndSection();
}

bool ParticleActionFadeIn::Apply(Particle& particle, int /*mode*/, float /*seconds*/)
{
    const float age = particle.GetLifetime() - particle.GetRemainingTime();
    // With a time of 2, an age of 0.5 keeps a quarter of the blended alpha. A time of 0 fails this
    // test for an age of 0 or more, so nothing is divided by 0.
    if (age < m_time)
        particle.SetAlpha(particle.GetAlpha() * age / m_time);
    return false;
}

void ParticleActionFadeOut::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection(kTypeNames[kFadeOut], section);
    serializer.Float("time", &m_time);
    serializer.EndSection();
}

bool ParticleActionFadeOut::Apply(Particle& particle, int /*mode*/, float /*seconds*/)
{
    const float remaining = particle.GetRemainingTime();
    if (remaining < m_time)
        particle.SetAlpha(particle.GetAlpha() * remaining / m_time);
    return false;
}

void ParticleActionHeightWind::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection(kTypeNames[kHeightWind], section);
    serializer.Float("Start height", &m_startHeight);
    serializer.Vector("Wind speed", &m_windSpeed);
    serializer.EndSection();
}

bool ParticleActionHeightWind::Apply(Particle& particle, int /*mode*/, float seconds)
{
    const Vector3* position = particle.GetPosition();
    // The wind shifts the position and leaves the velocity alone, so a particle that sinks to the
    // start height is no longer blown.
    if (position->y > m_startHeight)
        particle.SetPosition(*position + m_windSpeed * seconds);
    return false;
}

std::unique_ptr<ParticleAction> ParticleActionFactory::Create(int type)
{
    std::unique_ptr<ParticleAction> action;
    switch (type)
    {
    case ParticleAction::kBlink:
        action = std::make_unique<ParticleActionBlink>();
        break;
    case ParticleAction::kFadeIn:
        action = std::make_unique<ParticleActionFadeIn>();
        break;
    case ParticleAction::kFadeOut:
        action = std::make_unique<ParticleActionFadeOut>();
        break;
    case ParticleAction::kHeightWind:
        action = std::make_unique<ParticleActionHeightWind>();
        break;
    default:
        DebugError("ParticleActionFactory: illegale type (%d)\n", type);
        return nullptr;
    }
    // The constructors leave the type at kBlink, so without this a fade would be saved and looked
    // up as a blink.
    action->SetType(type);
    return action;
}
