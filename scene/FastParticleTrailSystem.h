#pragma once

#include "scene/FastParticleSystem.h"

// A fast particle system whose particles are drawn as triangles stretched
// from their newest position back along their recent path.
class FastParticleTrailSystem : public FastParticleSystem
{
public:
    static constexpr int kBatchTriangles = 256;

    void Render() override;
    void Update(float seconds) override;
    void Emit() override;
};
