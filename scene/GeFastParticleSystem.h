#pragma once

#include "scene/FastParticleSystem.h"
#include "scene/ParticleSystemElement.h"

#include <memory>
#include <vector>

// A fast particle system placed in a level. Clones made from it take its
// parameters again whenever its own are read.
class GeFastParticleSystem : public ParticleSystemElement
{
public:
    GeFastParticleSystem();
    ~GeFastParticleSystem() override;

    const char* GetClassName() const override { return "GeFastParticleSystem"; }
    FastParticleSystem* GetParticleSystem() const override { return m_system.get(); }
    // Steps below the view distance too; not below the element's quality.
    void Update(float seconds) override;
    // Nothing to restart: the particles and the flags stay.
    void Reset() override {}

    // A new element with this one's parameters, kept in the clone list; the
    // caller owns it, and destroying it takes it off the list.
    std::unique_ptr<GeFastParticleSystem> Clone();
    void RemoveClone(GeFastParticleSystem* clone);
    const std::vector<GeFastParticleSystem*>& GetClones() const { return m_clones; }

protected:
    void OnRead() override;

private:
    std::unique_ptr<FastParticleSystem> m_system;
    std::vector<GeFastParticleSystem*> m_clones;
    // The element whose clone list holds this one.
    GeFastParticleSystem* m_cloneSource = nullptr;
};
