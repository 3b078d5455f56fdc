/*
 * Passes the tunable values through a serializer as one nested page, then pushes them into
 * whichever of the effects, sky dome and world are held. Serialize ends in Apply whether the page
 * is being read or written, so what is held follows the values after either. The three pointers
 * are borrowed and each may be null; ReleaseEffects drops them, after which a pass over the page
 * touches the values alone.
 */
#include "graphics/FullscreenEffectsParams.h"

#include "core/Serializer.h"
#include "graphics/FullscreenEffects.h"
#include "graphics/Skydome.h"
#include "graphics/World.h"

void FullscreenEffectsParams::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("FullscreenEffectsParams", name);
    serializer.BeginSection("Reflection effects", "");

    serializer.BeginSection("Motion Blur", "");
    serializer.Bool("enableMotionBlur", &enableMotionBlur);
    serializer.Int("motionBlurAmount", &motionBlurAmount);
    serializer.EndSection();

    serializer.BeginSection("Bloom", "");
    serializer.Float("Skydome glow Brightness", &skydomeGlowBrightness);
    serializer.Float("Skydome texture darkening", &skydomeTextureDarkening);
    serializer.EndSection();

    serializer.BeginSection("Road Glow", "");
    serializer.Float("Final Blend Alpha", &finalBlendAlpha);
    serializer.Float("Texture Darkening", &textureDarkening);
    serializer.Float("Building brightness", &buildingBrightness);
    serializer.EndSection();

    serializer.BeginSection("Road Texture Modging", "");
    serializer.Float("glow alpha brightness", &glowAlphaBrightness);
    serializer.Float("glow alpha contrast", &glowAlphaContrast);
    serializer.Float("glow alpha minimum", &glowAlphaMinimum);
    serializer.Float("glow alpha randomness", &glowAlphaRandomness);
    serializer.EndSection();

    serializer.BeginSection("Gamecube Params", "");
    serializer.Float("skyDarkenGC", &skyDarkenGC);
    serializer.Float("skyAlphaGC", &skyAlphaGC);
    serializer.Float("roadAlphaGC", &roadAlphaGC);
    serializer.EndSection();

    serializer.BeginSection("Alpha from texture", "");
    serializer.Float("Alpha multiplier", &alphaMultiplier);
    serializer.EndSection();

    serializer.BeginSection("Brightness", "");
    serializer.Float("roadBrightnessR", &roadBrightness.x);
    serializer.Float("roadBrightnessG", &roadBrightness.y);
    serializer.Float("roadBrightnessB", &roadBrightness.z);
    serializer.Float("worldBrightnessR", &worldBrightness.x);
    serializer.Float("worldBrightnessG", &worldBrightness.y);
    serializer.Float("worldBrightnessB", &worldBrightness.z);
    serializer.EndSection();

    // Closes "Reflection effects" first and then the page opened before it; each BeginSection
    // needs its own EndSection.
    serializer.EndSection();
    serializer.EndSection();
    Apply();
}

// Each pointer is tested on its own, so the page can be serialized before the level has handed
// over all three, or after ReleaseEffects.
void FullscreenEffectsParams::Apply()
{
    // The lists copy their amounts when built, so a new value needs new lists.
    if (m_effects != nullptr)
        m_effects->Build();
    if (m_skydome != nullptr)
        m_skydome->ApplyTextureSettings();
    if (m_world != nullptr)
        m_world->ModgeWorldTextures();
}

// The lists have to go before the pointer is cleared, because nothing here can reach them
// afterwards. The effects object itself stays with its owner.
void FullscreenEffectsParams::ReleaseEffects()
{
    if (m_effects != nullptr)
        m_effects->DeleteLists();
    m_effects = nullptr;
    m_skydome = nullptr;
    m_world = nullptr;
}
