#pragma once

#include "core/Color.h"
#include "graphics/RenderObject.h"
#include "scene/FloatEmitter.h"
#include "scene/ParticleAction.h"
#include "scene/VectorEmitter.h"

#include <memory>
#include <vector>

class Particle;
class ParticleFactory;

// Emits particles from a factory at a rate, draws every start value from an
// emitter, applies its actions to the living particles and moves them.
// Particles are emitted relative to the system's position and rotation.
class ParticleSystem : public RenderObject
{
public:
    static constexpr int kMaxActions = 256;
    static constexpr int kMaxParticlesLimit = 100000;

    ParticleSystem();
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    void Serialize(Serializer& serializer, const char* section) override;
    void Render() override;
    void Update(float seconds) override;

    // Destroys every particle and empties the accumulator.
    void Reset();
    // A new particle, or null at the maximum or without a factory.
    Particle* Emit();

    // Not owned; the particles made by the previous factory are destroyed.
    void SetParticleFactory(ParticleFactory* factory);
    ParticleFactory* GetParticleFactory() const { return m_factory; }

    void SetAutomaticGeneration(bool on) { m_automaticGeneration = on; }
    void SetEmitterSpeed(float particlesPerSecond) { m_emitterSpeed = particlesPerSecond; }
    void SetMaxParticles(int count) { m_maxParticles = count; }
    void SetStartColor(const Color& colour) { m_startColor = colour; }
    void SetEndColor(const Color& colour) { m_endColor = colour; }
    bool GetAutomaticGeneration() const { return m_automaticGeneration; }
    float GetEmitterSpeed() const { return m_emitterSpeed; }
    int GetMaxParticles() const { return m_maxParticles; }
    float GetAccumulator() const { return m_accumulator; }
    const Color& GetStartColor() const { return m_startColor; }
    const Color& GetEndColor() const { return m_endColor; }

    GenericVectorEmitter& GetPositionEmitter() { return m_positionEmitter; }
    GenericVectorEmitter& GetVelocityEmitter() { return m_velocity; }
    GenericVectorEmitter& GetAccelerationEmitter() { return m_acceleration; }
    GenericFloatEmitter& GetAngleEmitter() { return m_angle; }
    GenericFloatEmitter& GetAngularSpeedEmitter() { return m_angularSpeed; }
    GenericFloatEmitter& GetSizeEmitter() { return m_size; }
    GenericFloatEmitter& GetSizeGrowthEmitter() { return m_sizeGrowth; }
    GenericFloatEmitter& GetFrameSpeedEmitter() { return m_frameSpeed; }
    GenericFloatEmitter& GetLifetimeEmitter() { return m_lifetime; }

    int GetParticleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle*>& GetParticles() const { return m_particles; }
    int GetActionCount() const { return static_cast<int>(m_actions.size()); }
    ParticleAction* GetAction(int index) const;
    void AppendAction(std::unique_ptr<ParticleAction> action) { m_actions.push_back(std::move(action)); }

private:
    void SerializeActions(Serializer& serializer);
    void DestroyParticles();

    bool m_automaticGeneration = true;
    float m_accumulator = 0.0f;
    float m_emitterSpeed = 1.0f;
    int m_maxParticles = 10;
    Color m_startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_endColor{1.0f, 1.0f, 1.0f, 1.0f};
    GenericVectorEmitter m_positionEmitter;
    GenericVectorEmitter m_velocity;
    GenericVectorEmitter m_acceleration;
    GenericFloatEmitter m_angle;
    GenericFloatEmitter m_angularSpeed;
    GenericFloatEmitter m_size;
    GenericFloatEmitter m_sizeGrowth;
    GenericFloatEmitter m_frameSpeed;
    GenericFloatEmitter m_lifetime;
    std::vector<std::unique_ptr<ParticleAction>> m_actions;
    ParticleFactory* m_factory = nullptr;
    // In emission order; made and destroyed by the factory.
    std::vector<Particle*> m_particles;
};
