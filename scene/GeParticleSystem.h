#pragma once

#include "scene/ParticleFactory.h"
#include "scene/ParticleSystem.h"
#include "scene/ParticleSystemElement.h"

#include <memory>

class Texture;

// A particle system of billboard particles placed in a level.
class GeParticleSystem : public ParticleSystemElement
{
public:
    GeParticleSystem();
    ~GeParticleSystem() override;

    const char* GetClassName() const override { return "GeParticleSystem"; }
    ParticleSystem* GetParticleSystem() const override { return m_system.get(); }
    // Neither steps outside the view distance, without a texture raster or
    // below the element's quality.
    void Update(float seconds) override;
    // Removes every particle; the flags stay as they are.
    void Reset() override;

    Texture* GetTexture() const { return m_texture.get(); }
    BillboardParticleFactory* GetFactory() const { return m_factory.get(); }

protected:
    bool CanDraw() const override;

private:
    // Declared so that the system goes before the factory that made its
    // particles, and the factory before its texture.
    std::unique_ptr<Texture> m_texture;
    std::unique_ptr<BillboardParticleFactory> m_factory;
    std::unique_ptr<ParticleSystem> m_system;
};
