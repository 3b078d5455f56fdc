/*
 * Draws the sky as a model that is moved to the camera each time it is rendered. The constructor
 * loads the clump, routes its atomics through RenderSkyAtomic, prepares the textures and adds a
 * switched-off light to the world. Render saves the world's light states, leaves just the sky
 * light on, draws the fog and then the clump with depth off, and puts the states back. The atomic
 * callback is static, so the renderer's own callback is kept in a file-level variable shared by
 * all sky domes.
 */
#include "graphics/Skydome.h"

#include "core/Serializer.h"
#include "graphics/AmbientLight.h"
#include "graphics/Clump.h"
#include "graphics/Fog.h"
#include "graphics/FullscreenEffectsParams.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureTinting.h"
#include "graphics/TextureUtil.h"
#include "graphics/World.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"

#include <vector>

namespace
{
// Holds only until the first Render, which sets the light to kRenderLightIntensity.
constexpr float kCreatedLightIntensity = 0.5f;
constexpr float kRenderLightIntensity = 1.0f;
constexpr int kSkyLightFlags = Light::kDynamicLighting | Light::kRendererFlags;
// Texels of the sky get this alpha, which the glow pass lets through.
constexpr uint8_t kGlowingAlpha = 1;

// One callback serves every sky atomic: the one the renderer had installed.
RpAtomicCallBackRender g_atomicRender = nullptr;

// Visits by material, so a texture used by two materials is visited twice; the visitor must
// tolerate that. Atomics without geometry and materials without a texture are skipped.
template <typename Visit>
void ForEachTexture(Clump& clump, Visit visit)
{
    std::vector<RpAtomic*> atomics;
    clump.GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
    {
        RpGeometry* geometry = RpAtomicGetGeometry(atomic);
        if (geometry == nullptr)
            continue;
        for (RwInt32 i = 0; i < RpGeometryGetNumMaterials(geometry); ++i)
        {
            RpMaterial* material = RpGeometryGetMaterial(geometry, i);
            if (RwTexture* texture = material != nullptr ? RpMaterialGetTexture(material) : nullptr)
                visit(texture);
        }
    }
}
}

Skydome::Skydome(World* world)
    : m_clump(std::make_unique<Clump>()),
      m_fog(std::make_unique<Fog>()),
      m_light(std::make_unique<AmbientLight>()),
      m_world(world)
{
    m_clump->LoadClump(kModelFile, kTextureFolder, kClumpLoadBindPose);
    std::vector<RpAtomic*> atomics;
    m_clump->GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
    {
        const RpAtomicCallBackRender installed = RpAtomicGetRenderCallBack(atomic);
        // Recording the sky's own callback here would make RenderSkyAtomic call itself without
        // end.
        if (installed != &Skydome::RenderSkyAtomic)
            g_atomicRender = installed;
        RpAtomicSetRenderCallBack(atomic, &Skydome::RenderSkyAtomic);
    }
    // A virtual call from a constructor runs this class's version, even when a derived object is
    // being built.
    ApplyTextureSettings();

    m_light->Init();
    m_light->SetColor(Color(1.0f, 1.0f, 1.0f), kCreatedLightIntensity);
    m_light->SetFlags(kSkyLightFlags);
    // Stays off outside Render so that it does not light the rest of the scene.
    m_light->Disable();
    if (m_world != nullptr)
        m_world->AddLight(m_light.get(), true);
}

Skydome::~Skydome()
{
    // Another sky dome may be registered by now; its entry must stay.
    if (FullscreenEffectsParams::HasInstance() && FullscreenEffectsParams::Instance()->GetSkydome() == this)
        FullscreenEffectsParams::Instance()->SetSkydome(nullptr);
    // The textures are reached through the clump, which is still alive here because members are
    // destroyed after this body.
    ForEachTexture(*m_clump, [](RwTexture* texture) { TextureBackup::Instance()->Forget(texture); });
    // The world would otherwise list a light that is gone.
    if (m_world != nullptr)
        m_world->RemoveLight(m_light.get());
}

void Skydome::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Skydome Emitter", name);
    serializer.Hint("popup", "");
    serializer.SerializeObject("Fog", m_fog.get());
    serializer.EndSection();
}

void Skydome::SetPosition(const Vector3& position)
{
    RenderObject::SetPosition(position);
    m_clump->SetPosition(position);
}

void Skydome::Update(float seconds)
{
    m_clump->Update(seconds);
}

void Skydome::Render()
{
    RwGraphics* graphics = RwGraphics::Instance();
    // Following the camera keeps the sky at a constant distance; without a camera position it
    // stays where it was.
    if (const Vector3* camera = graphics->GetCameraPosition())
        SetPosition(*camera);
    // Zero seconds, so that drawing does not advance time on top of Update.
    m_clump->Update(0.0f);

    World* world = m_world;
    std::vector<bool> lightStates;
    if (world != nullptr)
    {
        // Saved before the first switch, so that the states put back after drawing are those from
        // before the sky.
        world->SaveLightStates(lightStates);
        world->DisableLights();
        m_light->Enable(true);
        world->RelinkLights();
    }
    m_light->SetColor(Color(1.0f, 1.0f, 1.0f), kRenderLightIntensity);
    {
        RenderStateStack depth;
        // With no depth written or tested, whatever is drawn later covers the sky at any distance.
        depth.Set(rwRENDERSTATEZWRITEENABLE, uintptr_t{0});
        depth.Set(rwRENDERSTATEZTESTENABLE, uintptr_t{0});
        m_fog->Render();
        // A second stack, opened after the fog, so that the fog is drawn with only the depth
        // states changed.
        RenderStateStack states;
        states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDONE));
        states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDZERO));
        states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{1});
        states.Set(rwRENDERSTATESHADEMODE, static_cast<uintptr_t>(rwSHADEMODEFLAT));
        m_clump->Render();
    }
    if (world != nullptr)
    {
        world->RestoreLightStates(lightStates);
        world->RelinkLights();
    }
}

RpAtomic* Skydome::RenderSkyAtomic(RpAtomic* atomic)
{
    RenderStateStack states;
    // Set again for each atomic, replacing the vertex alpha state Render chose. ONE / ZERO gives
    // source x 1 + destination x 0, so the sky covers the picture fully although its texels have
    // an alpha of 1.
    states.Set(rwRENDERSTATEVERTEXALPHAENABLE, uintptr_t{0});
    states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDONE));
    states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDZERO));
    const RpAtomicCallBackRender render = g_atomicRender != nullptr ? g_atomicRender : &AtomicDefaultRenderCallBack;
    return render(atomic);
}

void Skydome::ApplyTextureSettings()
{
    const FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    ForEachTexture(*m_clump, [params](RwTexture* texture) {
        // Must come before the scaling, or the darkening would build up: a factor of 0.5 applied
        // twice would leave 0.25 of the colour. With recolouring off, this step is the only one.
        TextureBackup::Instance()->BackupOrRestore(texture);
        if (!params->recolourTextures)
            return;
        ApplyTexturePixelFunction(texture, [](const Color&) { return kGlowingAlpha; });
        const float darkening = params->skydomeTextureDarkening;
        ScaleTextureColours(texture, darkening, darkening, darkening, false);
        // Our renderer keeps no separate has-alpha mark: the sky's ONE / ZERO
        // blending already draws it opaque.
    });
}
