#pragma once

#include "core/Object.h"

class Particle;
class Texture;

// Makes and destroys the particles of a particle system.
class ParticleFactory : public Object
{
public:
    virtual Particle* CreateParticle() = 0;
    virtual void DestroyParticle(Particle* particle) = 0;
};

// Makes billboard particles of one texture, blending and frame grid.
class BillboardParticleFactory : public ParticleFactory
{
public:
    static constexpr int kDefaultFix = 128;

    // The texture is not owned. The console blending is off, depth test on
    // and depth writing off.
    void Init(Texture* texture, int sourceBlend, int destinationBlend, int rows, int columns);

    void Serialize(Serializer& serializer, const char* section) override;
    Particle* CreateParticle() override;
    void DestroyParticle(Particle* particle) override;

    // The console's blend word: A | B << 2 | C << 4 | D << 6 | fix << 24.
    unsigned int GetConsoleBlendWord() const;

    Texture* GetTexture() const { return m_texture; }
    int GetBlendSource() const { return m_blendSource; }
    int GetBlendDestination() const { return m_blendDestination; }
    bool GetConsoleBlend() const { return m_consoleBlend; }
    bool GetZWrite() const { return m_zWrite; }
    bool GetZTest() const { return m_zTest; }
    int GetRowCount() const { return m_rowCount; }
    int GetColumnCount() const { return m_columnCount; }
    int GetFrameCount() const { return m_frameCount; }

private:
    Texture* m_texture = nullptr;
    int m_blendSource = 5;
    int m_blendDestination = 6;
    bool m_consoleBlend = false;
    int m_blendA = 0;
    int m_blendB = 0;
    int m_blendC = 0;
    int m_blendD = 0;
    int m_fix = kDefaultFix;
    bool m_zWrite = false;
    bool m_zTest = true;
    int m_rowCount = 1;
    int m_columnCount = 1;
    int m_frameCount = 1;
};
