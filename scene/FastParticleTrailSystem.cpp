/*
 * Draws each live record of the particle pool as one triangle facing the camera, its base at the
 * newest position and its tip at the oldest. Emit starts a record with no trail, Update adds due
 * records and moves the pool, and Render turns the records into triangles. Render collects them in
 * the shared immediate-mode cache and submits a batch each time kBatchTriangles are ready, then
 * whatever is left.
 */
#include "scene/FastParticleTrailSystem.h"

#include "core/Matrix3.h"
#include "graphics/Immediate3DCache.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"

namespace
{
constexpr int kCorners = 3;
constexpr float kTriangleUVs[kCorners][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}};
// Indexes the corners in the opposite turning order to the one they are listed in.
constexpr RwImVertexIndex kTrianglePattern[kCorners] = {0, 2, 1};
}

void FastParticleTrailSystem::Emit()
{
    if (FastParticle* particle = EmitRecord())
    {
        // With all three positions equal, base and tip share one point and the new triangle is not
        // stretched until the record moves.
        particle->newest = particle->position;
        particle->previous = particle->position;
        particle->oldest = particle->position;
    }
}

void FastParticleTrailSystem::Update(float seconds)
{
    if (m_pool.empty())
        return;
    EmitDue(seconds);
    MoveRecords(seconds, true);
}

void FastParticleTrailSystem::Render()
{
    if (m_pool.empty() || m_texture == nullptr)
        return;
    Immediate3DCache* cache = Immediate3DCache::Instance();
    cache->Reset();
    RwIm3DVertex* vertices = cache->AllocVertices(kBatchTriangles * kCorners);
    RwImVertexIndex* indices = cache->AllocIndices(kBatchTriangles * kCorners);
    const Matrix3 camera = *RwGraphics::Instance()->GetCameraRotation();
    // The apex sits at half the width, so the triangle leans along the path.
    const Vector3 offsets[kCorners] = {camera * Vector3(-1.0f, -1.0f, 0.0f), camera * Vector3(1.0f, -1.0f, 0.0f),
                                       camera * Vector3(0.5f, 1.0f, 0.0f)};

    RenderStateStack states;
    bool statesSet = false;
    bool firstBatch = true;
    int triangles = 0;
    // States are set at the first flush, so a pool without live records changes none.
    auto flush = [&]() {
        if (!statesSet)
        {
            SetRenderStates(states);
            statesSet = true;
        }
        // A null result means the transform failed; the batch is then dropped, and RwIm3DEnd is
        // called only after a successful transform.
        if (RwIm3DTransform(vertices, static_cast<RwUInt32>(triangles * kCorners), nullptr,
                            rwIM3D_VERTEXUV | rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA) != nullptr)
        {
            RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, triangles * kCorners);
            RwIm3DEnd();
        }
        // Later batches reuse the texture coordinates and indices of the first. That works because
        // a second batch exists only after a full first one, so every slot has been filled.
        firstBatch = false;
        triangles = 0;
    };

    for (const FastParticle& particle : m_pool)
    {
        // Written as a negation so that a NaN lifetime is skipped as well.
        if (!(particle.remaining > 0.0f))
            continue;
        const Vector3 newest = DrawnPosition(particle.newest);
        const Vector3 oldest = DrawnPosition(particle.oldest);
        // The base is two sizes wide, centred below the newest position; the tip lies one size up
        // and half a size across from the oldest.
        const Vector3 corners[kCorners] = {newest + offsets[0] * particle.size, newest + offsets[1] * particle.size,
                                           oldest + offsets[2] * particle.size};
        const RwUInt32 colour = GetColour(ColourIndex(particle));
        RwIm3DVertex* triangle = vertices + triangles * kCorners;
        for (int k = 0; k < kCorners; ++k)
        {
            triangle[k].objVertex = RwV3d{corners[k].x, corners[k].y, corners[k].z};
            triangle[k].color = colour;
            if (firstBatch)
            {
                triangle[k].u = kTriangleUVs[k][0];
                triangle[k].v = kTriangleUVs[k][1];
                // Triangle 2, for example, gets the indices 6, 8, 7.
                indices[triangles * kCorners + k] =
                    static_cast<RwImVertexIndex>(triangles * kCorners + kTrianglePattern[k]);
            }
        }
        if (++triangles == kBatchTriangles)
            flush();
    }
    // With 300 live records the loop flushes 256 and this draws the other 44.
    if (triangles > 0)
        flush();
    cache->Reset();
}
