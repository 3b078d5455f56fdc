#pragma once

#include "core/Color.h"
#include "graphics/RenderObject.h"
#include "platform/rw/RwImmediate.h"
#include "scene/FloatEmitter.h"
#include "scene/VectorEmitter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class RenderStateStack;
class Texture;

// One particle of a fast system: a plain record of a fixed pool. It is in use
// while its remaining time is above 0. The trail positions serve the trail
// system alone.
struct FastParticle
{
    float lifetime = 0.0f;
    float inverseLifetime = 0.0f;
    float remaining = 0.0f;
    Vector3 position;
    Vector3 velocity;
    float angle = 0.0f;
    float angularSpeed = 0.0f;
    float size = 0.0f;
    float sizeGrowth = 0.0f;
    Vector3 newest;
    Vector3 previous;
    Vector3 oldest;
};

// A fixed pool of particle records under gravity, coloured from a table
// across their life (four colours with fade-in and fade-out shares) and drawn
// as camera-facing squares in batches, without particle objects.
class FastParticleSystem : public RenderObject
{
public:
    static constexpr int kColourTableSize = 256;
    static constexpr int kMaxParticles = 100000;
    static constexpr int kBatchQuads = 256;
    static constexpr int kCacheVertices = 1024;
    static constexpr int kCacheIndices = 1536;

    FastParticleSystem();
    ~FastParticleSystem() override;
    FastParticleSystem(const FastParticleSystem&) = delete;
    FastParticleSystem& operator=(const FastParticleSystem&) = delete;

    void Serialize(Serializer& serializer, const char* section) override;
    void Render() override;
    void Update(float seconds) override;
    // One particle, when a record is free and its lifetime is above 0.
    virtual void Emit();

    // Rebuilds the pool (all particles go), the texture and the colour table.
    void Allocate();
    // Moves every particle in use.
    void Translate(float dx, float dy, float dz);

    // The table entry of a record: 255 at birth, 0 at the end.
    static int ColourIndex(const FastParticle& particle);
    // 0xAARRGGBB of a table entry.
    RwUInt32 GetColour(int index) const;
    const std::array<ColorBytes, kColourTableSize>& GetColourTable() const { return m_colourTable; }

    void SetNumParticles(int count) { m_numParticles = count; }
    int GetNumParticles() const { return m_numParticles; }
    int GetAliveCount() const { return m_aliveCount; }
    int GetFreeCount() const { return static_cast<int>(m_freeList.size()); }
    const std::vector<FastParticle>& GetPool() const { return m_pool; }
    Texture* GetTexture() const { return m_texture; }
    float GetAccumulator() const { return m_accumulator; }

    void SetEmissionRate(float particlesPerSecond) { m_emissionRate = particlesPerSecond; }
    void SetAutomaticGeneration(bool on) { m_automaticGeneration = on; }
    void SetGravity(const Vector3& gravity) { m_gravity = gravity; }
    void SetColor(int index, const Color& colour) { m_colours[static_cast<size_t>(index)] = colour; }
    void SetFadeShares(float fadeIn, float fadeOut)
    {
        m_fadeInShare = fadeIn;
        m_fadeOutShare = fadeOut;
    }
    void SetTextureNames(const std::string& texture, const std::string& alpha)
    {
        m_textureName = texture;
        m_textureAlphaName = alpha;
    }
    void SetAbsolutePosition(bool on) { m_absolutePosition = on; }
    bool GetAbsolutePosition() const { return m_absolutePosition; }
    int GetBlendSource() const { return m_blendSource; }
    int GetBlendDestination() const { return m_blendDestination; }
    bool GetZWrite() const { return m_zWrite; }
    bool GetZTest() const { return m_zTest; }

    GenericVectorEmitter& GetPositionEmitter() { return m_positionEmitter; }
    GenericVectorEmitter& GetVelocityEmitter() { return m_velocityEmitter; }
    GenericFloatEmitter& GetAngleEmitter() { return m_angleEmitter; }
    GenericFloatEmitter& GetAngularSpeedEmitter() { return m_angularSpeedEmitter; }
    GenericFloatEmitter& GetSizeEmitter() { return m_sizeEmitter; }
    GenericFloatEmitter& GetSizeGrowthEmitter() { return m_sizeGrowthEmitter; }
    GenericFloatEmitter& GetLifetimeEmitter() { return m_lifetimeEmitter; }

protected:
    // The head of the free list with the start values drawn into it; null
    // when none is free or the lifetime drawn is not above 0.
    FastParticle* EmitRecord();
    // Emits the due particles of the step.
    void EmitDue(float seconds);
    // Ages and moves every record in use, freeing those whose time ran out;
    // returns how many stay in use. With trail, the trail positions follow.
    int MoveRecords(float seconds, bool trail);
    // Where a record's position is drawn: as stored, or moved by the system's
    // placement when positions are relative to it.
    Vector3 DrawnPosition(const Vector3& position) const;
    // The drawing states, set before the first batch.
    void SetRenderStates(RenderStateStack& states) const;
    void Release(int index) { m_freeList.push_back(index); }

    std::vector<FastParticle> m_pool;
    // Free records; the back is the head, so a freed record is taken next.
    std::vector<int> m_freeList;
    int m_aliveCount = 0;
    Texture* m_texture = nullptr;
    Vector3 m_gravity{0.0f, -9.81f, 0.0f};

private:
    void BuildColourTable();

    int m_numParticles = 0;
    std::array<ColorBytes, kColourTableSize> m_colourTable{};
    float m_accumulator = 0.0f;
    float m_emissionRate = 100.0f;
    GenericVectorEmitter m_positionEmitter;
    GenericVectorEmitter m_velocityEmitter;
    GenericFloatEmitter m_angleEmitter;
    GenericFloatEmitter m_angularSpeedEmitter;
    GenericFloatEmitter m_sizeEmitter;
    GenericFloatEmitter m_sizeGrowthEmitter;
    GenericFloatEmitter m_lifetimeEmitter;
    bool m_automaticGeneration = true;
    std::array<Color, 4> m_colours{Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f),
                                   Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f)};
    float m_fadeInShare = 0.1f;
    float m_fadeOutShare = 0.1f;
    std::string m_textureName;
    std::string m_textureAlphaName;
    int m_blendSource = 5;
    int m_blendDestination = 6;
    bool m_consoleBlend = false;
    int m_blendA = 0;
    int m_blendB = 0;
    int m_blendC = 0;
    int m_blendD = 0;
    int m_fix = 128;
    bool m_zWrite = false;
    bool m_zTest = true;
    bool m_absolutePosition = true;
};
