/*
 * Runs a particle effect from a fixed pool of plain records. Allocate sizes the pool, fills the
 * free list, fetches the texture and builds the colour table, so it has to follow a change to the
 * settings behind these; Serialize ends with it. Update emits the due particles into free records,
 * then ages and moves those in use and returns the expired ones to the free list. Render turns the
 * records in use into camera-facing quads and draws them in batches. A remaining time above 0
 * marks a record as in use throughout.
 */
#include "scene/FastParticleSystem.h"

#include "core/Matrix3.h"
#include "core/Quaternion.h"
#include "core/Serializer.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"
#include "scene/ElementSerialize.h"
#include "scene/EmissionClock.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kQuadCorners = 4;
constexpr int kQuadIndices = 6;
// In the order of Render's corners: p + a, p + b, p - a, p - b.
constexpr float kQuadUVs[kQuadCorners][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

Color Blend(const Color& from, const Color& to, float a)
{
    return Color(from.r + a * (to.r - from.r), from.g + a * (to.g - from.g), from.b + a * (to.b - from.b),
                 from.a + a * (to.a - from.a));
}
}

FastParticleSystem::FastParticleSystem() = default;

FastParticleSystem::~FastParticleSystem() = default;

void FastParticleSystem::Serialize(Serializer& serializer, const char* section)
{
    serializer.BeginSection("FastParticleSystem", section);
    serializer.Bool("autoGenerateParticles", &m_automaticGeneration);
    serializer.Int("numParticles", &m_numParticles);
    m_numParticles = BoundCount("FastParticleSystem::Serialize", "numParticles", m_numParticles, kMaxParticles);
    serializer.Float("emitter", &m_emissionRate);
    serializer.SerializeObject("position", &m_positionEmitter);
    serializer.SerializeObject("velocity", &m_velocityEmitter);
    serializer.Hint("children angle", nullptr);
    serializer.SerializeObject("angle", &m_angleEmitter);
    serializer.Hint("children angle", nullptr);
    serializer.SerializeObject("deltaAngle", &m_angularSpeedEmitter);
    serializer.SerializeObject("size", &m_sizeEmitter);
    serializer.SerializeObject("deltaSize", &m_sizeGrowthEmitter);
    serializer.SerializeObject("lifeTime", &m_lifetimeEmitter);
    serializer.Vector("gravity", &m_gravity);
    serializer.Float("fadeInTimeFactor", &m_fadeInShare);
    serializer.Float("fadeOutTimeFactor", &m_fadeOutShare);
    serializer.Color("Color 1", &m_colours[0]);
    serializer.Color("Color 2", &m_colours[1]);
    serializer.Color("Color 3", &m_colours[2]);
    serializer.Color("Color 4", &m_colours[3]);
    serializer.BeginSection("Billboard", section);
    serializer.Hint("filename", nullptr);
    serializer.String("texture", &m_textureName);
    serializer.Hint("filename", nullptr);
    serializer.String("texture alpha", &m_textureAlphaName);
    SerializeBlend(serializer, "Blend Src", &m_blendSource);
    SerializeBlend(serializer, "Blend Dest", &m_blendDestination);
    serializer.Bool("PS2 Blend enable", &m_consoleBlend);
    serializer.Hint(kConsoleColourHint, nullptr);
    serializer.Int("A of (a-b)*c + d", &m_blendA);
    serializer.Hint(kConsoleColourHint, nullptr);
    serializer.Int("B of (a-b)*c + d", &m_blendB);
    serializer.Hint(kConsoleAlphaHint, nullptr);
    serializer.Int("C of (a-b)*c + d", &m_blendC);
    serializer.Hint(kConsoleColourHint, nullptr);
    serializer.Int("D of (a-b)*c + d", &m_blendD);
    serializer.Int("FIX value when C is FIX", &m_fix);
    serializer.Bool("Z Write", &m_zWrite);
    serializer.Bool("Z Test", &m_zTest);
    serializer.Bool("absolutePosition", &m_absolutePosition);
    serializer.EndSection();
    // Called for writes as well as reads, so saving a system also drops its live particles.
    Allocate();
    serializer.EndSection();
}

void FastParticleSystem::Allocate()
{
    // Fresh records have no time remaining, so all are unused, which matches the full free list
    // built below.
    m_pool.assign(static_cast<size_t>(m_numParticles), FastParticle{});
    m_freeList.clear();
    m_freeList.reserve(m_pool.size());
    // Taken from the back: the first record first.
    for (int i = m_numParticles - 1; i >= 0; --i)
        m_freeList.push_back(i);
    m_aliveCount = 0;
    // No texture named (the default): nothing to ask for, and asking would
    // log a failed load, counted as an error, at every rebuild.
    m_texture = m_textureName.empty()
                    ? nullptr
                    : TextureManager::Instance()->GetTexture(m_textureName.c_str(), m_textureAlphaName.c_str(), true);
    BuildColourTable();
}

// Entry i holds the colour for a remaining share of life of i / 255. With both fade shares at 0.1,
// entry 255 (t = 0) is the first colour, entry 0 (t = 1) the fourth, and entry 128 (t about 0.498)
// lies about half-way between the second and third. Fade-in is tested first, so shares adding up
// to more than 1 leave no middle stretch and the fade-out starts part-way.
void FastParticleSystem::BuildColourTable()
{
    const float fadeIn = m_fadeInShare;
    const float fadeOut = m_fadeOutShare;
    for (int i = 0; i < kColourTableSize; ++i)
    {
        // The share of life already passed.
        const float t = 1.0f - static_cast<float>(i) / 255.0f;
        Color colour;
        if (t < fadeIn)
        {
            colour = Blend(m_colours[0], m_colours[1], fadeIn != 0.0f ? t / fadeIn : 0.0f);
        }
        else if (t < 1.0f - fadeOut)
        {
            const float span = 1.0f - fadeOut - fadeIn;
            colour = Blend(m_colours[1], m_colours[2], span != 0.0f ? (t - fadeIn) / span : 0.0f);
        }
        else
        {
            // With a fade-out share of 0, t = 1 can still land here; the test avoids 0 / 0 and
            // gives the third colour.
            colour = Blend(m_colours[2], m_colours[3], fadeOut != 0.0f ? (t - (1.0f - fadeOut)) / fadeOut : 0.0f);
        }
        m_colourTable[static_cast<size_t>(i)] = colour.ToRwRGBA();
    }
}

// A lifetime of 2 with 1 left gives 127.5, so entry 127. The negated test also sends a NaN to 0,
// and limiting the share before the cast keeps the conversion within int.
int FastParticleSystem::ColourIndex(const FastParticle& particle)
{
    const float share = particle.inverseLifetime * particle.remaining * 255.0f;
    if (!(share > 0.0f))
        return 0;
    return std::min(kColourTableSize - 1, static_cast<int>(std::min(share, 255.0f)));
}

RwUInt32 FastParticleSystem::GetColour(int index) const
{
    const ColorBytes& bytes = m_colourTable[static_cast<size_t>(index)];
    return RwIm2DPackColor(bytes.red, bytes.green, bytes.blue, bytes.alpha);
}

// With relative positions the offset is in the system's own axes, since DrawnPosition rotates it
// afterwards. Free records are skipped because emission overwrites their position.
void FastParticleSystem::Translate(float dx, float dy, float dz)
{
    const Vector3 offset(dx, dy, dz);
    for (FastParticle& particle : m_pool)
        if (particle.remaining > 0.0f)
            particle.position += offset;
}

FastParticle* FastParticleSystem::EmitRecord()
{
    if (m_freeList.empty())
        return nullptr;
    // Drawn before a record is taken, so a lifetime of 0, below 0 or NaN leaves the free list as
    // it was and never reaches the division below.
    const float lifetime = m_lifetimeEmitter.Emit();
    if (!(lifetime > 0.0f))
        return nullptr;
    FastParticle& particle = m_pool[static_cast<size_t>(m_freeList.back())];
    m_freeList.pop_back();
    particle.position = m_positionEmitter.Emit();
    particle.velocity = m_velocityEmitter.Emit();
    // Absolute particles take the system's placement once, at birth, so moving the system later
    // leaves them behind. Relative ones stay in local space and DrawnPosition places them at each
    // draw.
    if (m_absolutePosition)
    {
        const Matrix3 rotation = QuaternionToMatrix(m_rotation);
        particle.position = m_position + rotation * particle.position;
        particle.velocity = rotation * particle.velocity;
    }
    particle.angle = m_angleEmitter.Emit();
    particle.angularSpeed = m_angularSpeedEmitter.Emit();
    particle.size = m_sizeEmitter.Emit();
    particle.sizeGrowth = m_sizeGrowthEmitter.Emit();
    particle.lifetime = lifetime;
    particle.remaining = lifetime;
    particle.inverseLifetime = 1.0f / lifetime;
    // The trail positions are not set, so a reused record still holds its former ones; counting
    // the particle in m_aliveCount is also left to the caller.
    return &particle;
}

void FastParticleSystem::Emit()
{
    if (EmitRecord() != nullptr)
        ++m_aliveCount;
}

// At 100 per second and steps of 0.016 the accumulator reaches 1.6, so 2 are due and -0.4 stays;
// the next step reaches 1.2, giving 2 and -0.8, and the third 0.8, giving 1 and -0.2. With
// generation off the accumulator stands still, so no backlog builds up.
void FastParticleSystem::EmitDue(float seconds)
{
    if (!m_automaticGeneration)
        return;
    // At most a pool's worth in one step, so a rate without bound cannot
    // loop for ever; beyond it only emissions whose lifetime came out as
    // nothing (they take no record) could have been made, and are dropped.
    const int due = TakeDueEmissions(m_accumulator, seconds, m_emissionRate, m_numParticles);
    for (int i = 0; i < due; ++i)
        Emit();
}

int FastParticleSystem::MoveRecords(float seconds, bool trail)
{
    int alive = 0;
    const int count = static_cast<int>(m_pool.size());
    for (int i = 0; i < count; ++i)
    {
        FastParticle& particle = m_pool[static_cast<size_t>(i)];
        if (!(particle.remaining > 0.0f))
            continue;
        // Time is taken first: a record that expires is released without a last move. The test
        // above keeps a free record from being released twice.
        particle.remaining -= seconds;
        if (particle.remaining <= 0.0f)
        {
            Release(i);
            continue;
        }
        ++alive;
        // Position uses the velocity from before this step's gravity: from rest, with gravity
        // -9.81 and steps of 0.1, the first step moves nothing and the second moves -0.0981.
        particle.position += particle.velocity * seconds;
        particle.velocity += m_gravity * seconds;
        particle.angle += seconds * particle.angularSpeed;
        particle.size += seconds * particle.sizeGrowth;
        if (trail)
        {
            // Oldest first, or a position would be overwritten before it is handed on.
            particle.oldest = particle.previous;
            particle.previous = particle.newest;
            particle.newest = particle.position;
        }
    }
    return alive;
}

void FastParticleSystem::Update(float seconds)
{
    if (m_pool.empty())
        return;
    // Emission comes before the move, so new particles age by the full step at once, and one whose
    // lifetime is no longer than the step is gone before it can be drawn.
    EmitDue(seconds);
    if (m_aliveCount == 0)
        return;
    m_aliveCount = MoveRecords(seconds, false);
}

Vector3 FastParticleSystem::DrawnPosition(const Vector3& position) const
{
    if (m_absolutePosition)
        return position;
    return m_position + QuaternionToMatrix(m_rotation) * position;
}

void FastParticleSystem::SetRenderStates(RenderStateStack& states) const
{
    // m_texture has to be present; Render returns early without one.
    states.Set(rwRENDERSTATETEXTURERASTER, m_texture->GetRaster());
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
    states.Set(rwRENDERSTATESHADEMODE, uintptr_t{rwSHADEMODEFLAT});
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(m_blendSource));
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(m_blendDestination));
    states.Set(rwRENDERSTATETEXTUREADDRESS, uintptr_t{rwTEXTUREADDRESSCLAMP});
    states.Set(rwRENDERSTATEZWRITEENABLE, static_cast<uintptr_t>(m_zWrite));
    states.Set(rwRENDERSTATEZTESTENABLE, static_cast<uintptr_t>(m_zTest));
    states.Set(rwRENDERSTATEFOGENABLE, uintptr_t{0});
}

void FastParticleSystem::Render()
{
    if (m_pool.empty() || m_texture == nullptr || m_aliveCount == 0)
        return;
    Immediate3DCache* cache = Immediate3DCache::Instance();
    cache->Reset();
    // Room for exactly one batch: 256 quads take 256 * 4 = 1024 vertices and 256 * 6 = 1536
    // indices. Later batches overwrite the same arrays.
    RwIm3DVertex* vertices = cache->AllocVertices(kCacheVertices);
    RwImVertexIndex* indices = cache->AllocIndices(kCacheIndices);
    const Matrix3 camera = *RwGraphics::Instance()->GetCameraRotation();
    const Vector3 x = camera.GetColumn(0);
    const Vector3 y = camera.GetColumn(1);

    RenderStateStack states;
    bool statesSet = false;
    bool firstBatch = true;
    int quads = 0;
    auto flush = [&]() {
        if (!statesSet)
        {
            SetRenderStates(states);
            statesSet = true;
        }
        // RwIm3DEnd pairs only with a transform that succeeded. On failure the batch is dropped,
        // and the next still starts at slot 0.
        if (RwIm3DTransform(vertices, static_cast<RwUInt32>(quads * kQuadCorners), nullptr,
                            rwIM3D_VERTEXUV | rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA) != nullptr)
        {
            RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, quads * kQuadIndices);
            RwIm3DEnd();
        }
        firstBatch = false;
        quads = 0;
    };

    for (const FastParticle& particle : m_pool)
    {
        if (!(particle.remaining > 0.0f))
            continue;
        const Vector3 p = DrawnPosition(particle.position);
        const float c = std::cos(particle.angle);
        const float s = std::sin(particle.angle);
        // The camera axes turned by the angle and scaled; the corners lie at their tips. With unit
        // axes, size is thus the distance from centre to corner, not the side: size 1 at angle 0
        // gives p + x, p + y, p - x and p - y, with sides about 1.41 long.
        const Vector3 a = (x * c + y * s) * particle.size;
        const Vector3 b = (y * c - x * s) * particle.size;
        const Vector3 corners[kQuadCorners] = {p + a, p + b, p - a, p - b};
        const RwUInt32 colour = GetColour(ColourIndex(particle));
        RwIm3DVertex* quad = vertices + quads * kQuadCorners;
        for (int k = 0; k < kQuadCorners; ++k)
        {
            quad[k].objVertex = RwV3d{corners[k].x, corners[k].y, corners[k].z};
            quad[k].color = colour;
            // Texture coordinates and indices depend only on the slot, so they are written once. A
            // second batch starts only after the first has filled all 256 slots, so no later quad
            // meets an unwritten one.
            if (firstBatch)
            {
                quad[k].u = kQuadUVs[k][0];
                quad[k].v = kQuadUVs[k][1];
            }
        }
        if (firstBatch)
        {
            const auto base = static_cast<RwImVertexIndex>(quads * kQuadCorners);
            RwImVertexIndex* quadIndices = indices + quads * kQuadIndices;
            // Two triangles sharing the diagonal 0-2. The second quad has base 4 and gets 4, 6, 5,
            // 4, 7, 6.
            const RwImVertexIndex pattern[kQuadIndices] = {0, 2, 1, 0, 3, 2};
            for (int k = 0; k < kQuadIndices; ++k)
                quadIndices[k] = static_cast<RwImVertexIndex>(base + pattern[k]);
        }
        if (++quads == kBatchQuads)
            flush();
    }
    // Draws the remainder: 300 particles make one batch of 256 and this one of 44.
    if (quads > 0)
        flush();
    cache->Reset();
}
