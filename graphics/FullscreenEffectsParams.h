#pragma once

#include "core/Object.h"
#include "core/Singleton.h"
#include "core/Vector3.h"

class FullscreenEffects;
class Skydome;
class World;

// The tunable values of the glow pass, the motion blur and the texture
// tinting of the level. Reading or writing the page rebuilds the held
// effects' command lists and tints the held sky dome's and world's textures
// again, so a change shows at once. Defaults are the shipped values.
class FullscreenEffectsParams : public Object, public Singleton<FullscreenEffectsParams>
{
public:
    FullscreenEffectsParams() = default;
    ~FullscreenEffectsParams() override = default;

    void Serialize(Serializer& serializer, const char* name) override;

    // What the level hands over (none owned); null forgets.
    void SetEffects(FullscreenEffects* effects) { m_effects = effects; }
    void SetSkydome(Skydome* skydome) { m_skydome = skydome; }
    void SetWorld(World* world) { m_world = world; }
    FullscreenEffects* GetEffects() const { return m_effects; }
    Skydome* GetSkydome() const { return m_skydome; }
    World* GetWorld() const { return m_world; }
    // Deletes the held effects' lists and forgets the effects, sky and world.
    void ReleaseEffects();

    // Set by the level when its texture dictionaries exist; tinting needs it.
    bool recolourTextures = false;
    bool enableMotionBlur = true; // kept on the page only
    int motionBlurAmount = 50;
    float skydomeGlowBrightness = 1.0f;
    float skydomeTextureDarkening = 1.0f;
    float finalBlendAlpha = 1.0f;
    float textureDarkening = 0.8f;
    float buildingBrightness = 1.0f; // kept on the page only
    float glowAlphaBrightness = 2.5f;
    float glowAlphaContrast = 1.8f;
    float glowAlphaMinimum = 0.03f;
    float glowAlphaRandomness = 0.2f;
    // Values of another console's version, kept on the page only.
    float skyDarkenGC = 1.0f;
    float skyAlphaGC = 1.0f;
    float roadAlphaGC = 1.0f;
    float alphaMultiplier = 1.0f;
    Vector3 roadBrightness{1.2f, 1.2f, 1.2f};
    Vector3 worldBrightness{1.2f, 1.2f, 1.2f};

private:
    // Brings what is held up to date with the values.
    void Apply();

    FullscreenEffects* m_effects = nullptr;
    Skydome* m_skydome = nullptr;
    World* m_world = nullptr;
};
