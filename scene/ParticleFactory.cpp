/*
 * Holds the look shared by a system's billboard particles and stamps it onto each new one. Init or
 * Serialize fills the settings, and CreateParticle copies them into the particle's billboard.
 * Later changes therefore show in particles made afterwards. Motion, colour and lifetime are left
 * for the particle system to set.
 */
#include "scene/ParticleFactory.h"

#include "core/Serializer.h"
#include "graphics/TextureManager.h"
#include "scene/ElementSerialize.h"
#include "scene/Particle.h"

void BillboardParticleFactory::Init(Texture* texture, int sourceBlend, int destinationBlend, int rows, int columns)
{
    m_texture = texture;
    m_blendSource = sourceBlend;
    m_blendDestination = destinationBlend;
    m_consoleBlend = false;
    m_blendA = m_blendB = m_blendC = m_blendD = 0;
    m_fix = kDefaultFix;
    m_zWrite = false;
    m_zTest = true;
    m_rowCount = rows;
    m_columnCount = columns;
    // A 4 x 4 grid gives 16 frames. Serialize handles the count separately from the grid, so the
    // two may differ after reading.
    m_frameCount = rows * columns;
}

unsigned int BillboardParticleFactory::GetConsoleBlendWord() const
{
    // The four selectors have two bits each, so they must stay within 0..3 to keep out of their
    // neighbours. A 0, B 1, C 0, D 1 and fix 128 give 0x80000044. The casts come before the shifts
    // because 128 << 24 does not fit a signed int.
    return static_cast<unsigned int>(m_blendA) | static_cast<unsigned int>(m_blendB) << 2 |
           static_cast<unsigned int>(m_blendC) << 4 | static_cast<unsigned int>(m_blendD) << 6 |
           static_cast<unsigned int>(m_fix) << 24;
}

void BillboardParticleFactory::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("Billboard Particle Factory", section);
    serializer.SerializeObject("texture", m_texture);
    SerializeBlend(serializer, "Blend Src", &m_blendSource);
    SerializeBlend(serializer, "Blend Dest", &m_blendDestination);
    serializer.Int("row count", &m_rowCount);
    serializer.Int("column count", &m_columnCount);
    serializer.Int("frames count", &m_frameCount);
    serializer.Bool("Z Write", &m_zWrite);
    serializer.Bool("Z Test", &m_zTest);
    serializer.Bool("PS2 Blend enable", &m_consoleBlend);
    serializer.Hint(kConsoleColourHint, nullptr);
    serializer.Int("A (a-b)*c+d", &m_blendA);
    serializer.Hint(kConsoleColourHint, nullptr);
    serializer.Int("B", &m_blendB);
    serializer.Hint(kConsoleAlphaHint, nullptr);
    serializer.Int("C", &m_blendC);
    serializer.Hint(kConsoleColourHint, nullptr);
    serializer.Int("D", &m_blendD);
    serializer.Int("FIX", &m_fix);
    serializer.EndSection();
}

// The caller owns the result and gives it back through DestroyParticle, which matches the new
// here.
Particle* BillboardParticleFactory::CreateParticle()
{
    auto* particle = new BillboardParticle;
    AnimatedBillboard& billboard = particle->GetBillboard();
    billboard.Init(m_texture, m_blendSource, m_blendDestination);
    if (m_consoleBlend)
        billboard.SetConsoleBlend(true, GetConsoleBlendWord());
    billboard.SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    billboard.SetGrid(m_rowCount, m_columnCount);
    billboard.SetFrameCount(m_frameCount);
    billboard.SetFrame(0);
    billboard.SetDepthTest(m_zTest);
    billboard.SetDepthWrite(m_zWrite);
    return particle;
}

void BillboardParticleFactory::DestroyParticle(Particle* particle)
{
    delete particle;
}
