/*
 * Ties a texture, a billboard factory and a particle system together, and steps the system only
 * while it could be seen.
 */
#include "scene/GeParticleSystem.h"

#include "graphics/TextureManager.h"
#include "platform/rw/RwRenderState.h"

PW_REGISTER_CLASS(GameElementRegistry, GameElement, GeParticleSystem)

GeParticleSystem::GeParticleSystem()
    : m_texture(std::make_unique<Texture>()), m_factory(std::make_unique<BillboardParticleFactory>()),
      m_system(std::make_unique<ParticleSystem>())
{
    // The factory and the system receive plain pointers; the unique_ptr members keep ownership.
    m_factory->Init(m_texture.get(), rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, 1, 1);
    m_system->SetParticleFactory(m_factory.get());
}

// Defined here because destroying the unique_ptr needs the complete Texture type, which the header
// only declares.
GeParticleSystem::~GeParticleSystem() = default;

bool GeParticleSystem::CanDraw() const
{
    return m_texture->GetRaster() != nullptr;
}

void GeParticleSystem::Update(float seconds)
{
    if (!IsInViewDistance() || !CanDraw() || !IsQualityReached())
        return;
    StepSystem(seconds);
}

void GeParticleSystem::Reset()
{
    m_system->Reset();
}
