/*
 * Steps a fast particle system and keeps its clones in line with it. Source and clones hold plain
 * pointers to each other, so either side clears the other's pointer when it is destroyed or
 * unlinked.
 */
#include "scene/GeFastParticleSystem.h"

#include "scene/ElementCopyBySerialization.h"

#include <algorithm>

PW_REGISTER_CLASS(GameElementRegistry, GameElement, GeFastParticleSystem)

GeFastParticleSystem::GeFastParticleSystem() : m_system(std::make_unique<FastParticleSystem>())
{
}

GeFastParticleSystem::~GeFastParticleSystem()
{
    if (m_cloneSource != nullptr)
        m_cloneSource->RemoveClone(this);
    // Clones belong to their callers and may outlive this element; they must not call RemoveClone
    // on it later.
    for (GeFastParticleSystem* clone : m_clones)
        clone->m_cloneSource = nullptr;
}

void GeFastParticleSystem::Update(float seconds)
{
    if (!IsQualityReached())
        return;
    StepSystem(seconds);
}

std::unique_ptr<GeFastParticleSystem> GeFastParticleSystem::Clone()
{
    auto clone = std::make_unique<GeFastParticleSystem>();
    ElementCopyBySerialization(this, clone.get());
    // Linked only after the parameters have been copied.
    clone->m_cloneSource = this;
    m_clones.push_back(clone.get());
    return clone;
}

void GeFastParticleSystem::RemoveClone(GeFastParticleSystem* clone)
{
    const auto it = std::find(m_clones.begin(), m_clones.end(), clone);
    // An element that is not in the list is left untouched.
    if (it == m_clones.end())
        return;
    m_clones.erase(it);
    if (clone->m_cloneSource == this)
        clone->m_cloneSource = nullptr;
}

void GeFastParticleSystem::OnRead()
{
    for (GeFastParticleSystem* clone : m_clones)
        ElementCopyBySerialization(this, clone);
}
