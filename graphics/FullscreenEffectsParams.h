#pragma once

#include "core/Singleton.h"
#include "core/Vector3.h"

// The tunable values of the full-screen effects that texture tinting reads.
// Defaults are the shipped values.
class FullscreenEffectsParams : public Singleton<FullscreenEffectsParams>
{
public:
    // Set by the level when its texture dictionaries exist; tinting needs it.
    bool recolourTextures = false;
    float textureDarkening = 0.8f;
    float glowAlphaBrightness = 2.5f;
    float glowAlphaContrast = 1.8f;
    float glowAlphaMinimum = 0.03f;
    float glowAlphaRandomness = 0.2f;
    float alphaMultiplier = 1.0f;
    Vector3 roadBrightness{1.2f, 1.2f, 1.2f};
    Vector3 worldBrightness{1.2f, 1.2f, 1.2f};
};
