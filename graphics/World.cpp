/*
 * Holds a RenderWare world together with the render objects, lights and material settings that go
 * with it, and recolours its textures. LoadWorld or CreateWorld replaces the world; loading also
 * names the materials, which fills the settings that Serialize, the transparency query and the
 * cull mode look up by material address. Update relinks the lights before it updates the objects,
 * while the world, opaque and transparent objects are drawn by separate calls. ModgeWorldTextures
 * runs after a load and passes each textured material to RecolourTexture, which starts from the
 * backed-up pixels and then sets alpha and scales colour.
 */
#include "graphics/World.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "graphics/RenderWareFileSystem.h"
#include "core/Serializer.h"
#include "core/Random.h"
#include "graphics/FullscreenEffectsParams.h"
#include "graphics/Light.h"
#include "graphics/TextureDescriptionList.h"
#include "graphics/TextureTinting.h"
#include "graphics/TextureUtil.h"
#include "graphics/WorldPVS.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{
constexpr RwReal kEmptyWorldHalfSize = 1000.0f;

// Textures the read callback could not find while a world was being read:
// the kit keeps such materials untextured and goes on, so the load counts
// them by standing between the kit and the callback in use.
struct TextureReadWatch
{
    // Static because the kit's callback is a plain function with no room for a context. Only one
    // watch may exist at a time: a second would save Read as its previous callback, and Read would
    // then call itself without end.
    static inline RwTextureCallBackRead previous = nullptr;
    static inline int failures = 0;

    static RwTexture* Read(const RwChar* name, const RwChar* maskName)
    {
        // With no callback installed the kit's default reader does the work, so watching does not
        // change which textures are found.
        RwTexture* texture = previous != nullptr ? previous(name, maskName) : RwTextureReadDefault(name, maskName);
        if (texture == nullptr)
            ++failures;
        return texture;
    }

    TextureReadWatch()
    {
        previous = RwTextureGetReadCallBack();
        failures = 0;
        RwTextureSetReadCallBack(&Read);
    }
    ~TextureReadWatch() { RwTextureSetReadCallBack(previous); }
    TextureReadWatch(const TextureReadWatch&) = delete;
    TextureReadWatch& operator=(const TextureReadWatch&) = delete;
};

RwStream* OpenWorldStream(const char* file)
{
    // A null name is opened as an empty one.
    File* opened = FileSystem::Instance()->Open(file != nullptr ? file : "", "rb");
    if (opened == nullptr)
        return nullptr;
    RwStreamCustom* custom = MakeFileStream(opened);
    RwStream* stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, custom);
    // The stream owns the file only once it is open.
    if (stream == nullptr)
        custom->sfnclose(custom->data);
    return stream;
}

// Erases the first match only and keeps the order of the rest, which is the order of drawing and
// updating. An item that was added twice stays in the list once.
template <typename T>
bool RemoveFirst(std::vector<T*>& list, const T* item)
{
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

RpWorldSector* CollectSector(RpWorldSector* sector, void* data)
{
    static_cast<std::vector<RpWorldSector*>*>(data)->push_back(sector);
    return sector;
}
}

World::~World()
{
    DestroyRpWorld();
}

// The settings are keyed by the addresses of the world's materials, so they must go with it; a
// later material at the same address would otherwise inherit them. Objects and lights stay in
// their lists.
void World::DestroyRpWorld()
{
    if (m_world == nullptr)
        return;
    RpWorldDestroy(m_world);
    m_world = nullptr;
    m_materialSettings.clear();
}

bool World::CreateWorld()
{
    DestroyRpWorld();
    // The corner with the largest coordinates comes first in an RwBBox.
    const RwBBox box{{kEmptyWorldHalfSize, kEmptyWorldHalfSize, kEmptyWorldHalfSize},
                     {-kEmptyWorldHalfSize, -kEmptyWorldHalfSize, -kEmptyWorldHalfSize}};
    m_world = RpWorldCreate(&box);
    if (m_world == nullptr)
    {
        DebugPrintf("RenderWare::CreateWorld: Failed.\n");
        return false;
    }
    return true;
}

// False does not always mean that there is no world: when only textures are missing, the world
// stays loaded and its materials are named. On the earlier failures the old world is already gone
// and m_world is null.
bool World::LoadWorld(const char* file, const char* texturePath)
{
    m_instanced = false;
    DebugPrintf("loading World: <%s> <%s>\n", file != nullptr ? file : "", texturePath != nullptr ? texturePath : "");
    DestroyRpWorld();
    // Set before the read, because textures are looked up while the world is being streamed in.
    RwImageSetPath(texturePath != nullptr ? texturePath : "");

    RwStream* stream = OpenWorldStream(file);
    if (stream == nullptr)
    {
        DebugError("RenderWare::LoadWorld: failed to load stream.\n");
        return false;
    }
    if (!RwStreamFindChunk(stream, rwID_WORLD, nullptr, nullptr))
    {
        DebugError("RenderWare::LoadWorld: Failed to find chunk in loaded stream.\n");
        RwStreamClose(stream, nullptr);
        return false;
    }

    int missingTextures = 0;
    {
        // The block limits the watch to this one read; leaving it puts the earlier callback back.
        TextureReadWatch watch;
        m_world = RpWorldStreamRead(stream);
        missingTextures = TextureReadWatch::failures;
    }
    if (m_world == nullptr)
    {
        DebugPrintf("Error: failed to exec RpWorldStreamRead.\n");
        DebugError("RenderWare::LoadWorld: Failed to extract world from stream.\n");
        RwStreamClose(stream, nullptr);
        return false;
    }
    NameMaterials();
    RwStreamClose(stream, nullptr);

    if (missingTextures > 0)
    {
        DebugWarning("RenderWare::LoadWorld: (Warning) failed to load all textures.\n");
        return false;
    }
    return true;
}

// Creates the settings entry of each material, so it must run before Serialize can show any.
// Numbers start at 1 and are padded to four places: the first material with a texture called
// "wall" becomes "Material    1-wall".
void World::NameMaterials()
{
    const RwInt32 count = RpWorldGetNumMaterials(m_world);
    for (RwInt32 i = 0; i < count; ++i)
    {
        const RpMaterial* material = RpWorldGetMaterial(m_world, i);
        char name[32];
        std::snprintf(name, sizeof(name), "Material %4d", static_cast<int>(i + 1));
        std::string text = name;
        if (const RwTexture* texture = RpMaterialGetTexture(material))
            text += std::string("-") + texture->name;
        m_materialSettings[material].name = text;
    }
}

void World::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("World", name);
    serializer.Int("alpha clip", &m_alphaClip);
    // In the world's material order: the settings are keyed by address, and
    // a page written in address order would change from run to run.
    const RwInt32 count = m_world != nullptr ? RpWorldGetNumMaterials(m_world) : 0;
    for (RwInt32 i = 0; i < count; ++i)
    {
        // A lookup without insertion: a material that has no settings is left out rather than
        // given an empty section.
        const auto found = m_materialSettings.find(RpWorldGetMaterial(m_world, i));
        if (found == m_materialSettings.end())
            continue;
        MaterialSettings& settings = found->second;
        serializer.BeginSection(settings.name.c_str(), "");
        serializer.Bool("is transparent", &settings.isTransparent);
        serializer.Hint("combobox [Default][Backface][Frontface][None]", "");
        serializer.Int("cull mode", &settings.cullMode);
        serializer.EndSection();
    }
    serializer.EndSection();
}

void World::Render()
{
    if (m_world != nullptr)
        RpWorldRender(m_world);
}

void World::RenderOpaque()
{
    for (RenderObject* object : m_opaqueObjects)
        object->Render();
}

void World::RenderTransparent()
{
    for (RenderObject* object : m_transparentObjects)
        object->Render();
}

void World::Update(float seconds)
{
    // Lights go first, so the objects are updated with the world's light links already in order.
    RelinkLights();
    for (RenderObject* object : m_opaqueObjects)
        object->Update(seconds);
    for (RenderObject* object : m_transparentObjects)
        object->Update(seconds);
}

// Only the pointer is stored and World does not delete it, so an object must be removed before it
// is destroyed. Duplicates are not checked: an object added twice is drawn twice.
bool World::AddRenderObject(RenderObject* object, bool transparent)
{
    (transparent ? m_transparentObjects : m_opaqueObjects).push_back(object);
    return true;
}

bool World::RemoveRenderObject(RenderObject* object)
{
    // The transparent list is searched only when the opaque one does not hold the object, so one
    // call removes one entry.
    if (RemoveFirst(m_opaqueObjects, object) || RemoveFirst(m_transparentObjects, object))
        return true;
    DebugWarning("World::RemoveRenderObject object not found\n");
    return false;
}

// The light is listed in either case. A dynamic light added while there is no world is linked
// later by RelinkLights, provided its kDynamicLighting flag is set.
bool World::AddLight(Light* light, bool dynamic)
{
    m_lights.push_back(light);
    if (!dynamic)
        light->SetInWorld(false);
    else if (m_world != nullptr && light->GetRpLight() != nullptr)
        RpWorldAddLight(m_world, light->GetRpLight());
    return true;
}

bool World::RemoveLight(Light* light)
{
    auto found = std::find(m_lights.begin(), m_lights.end(), light);
    if (found == m_lights.end())
    {
        DebugWarning("World::RemoveLight light not found\n");
        return false;
    }
    RpLight* rpLight = light->GetRpLight();
    // The kit's light is unlinked only if it is linked at all; the entry in m_lights goes in any
    // case.
    if (light->IsInWorld() && rpLight != nullptr && rpLight->world != nullptr && m_world != nullptr)
        RpWorldRemoveLight(m_world, rpLight);
    m_lights.erase(found);
    return true;
}

void World::DisableLights()
{
    for (Light* light : m_lights)
        light->Disable();
}

// Takes our lights out and puts back only those flagged kDynamicLighting, so a changed flag takes
// effect at the next Update.
void World::RelinkLights()
{
    if (m_world == nullptr)
        return;
    for (Light* light : m_lights)
    {
        RpLight* rpLight = light->GetRpLight();
        if (rpLight == nullptr)
            continue;
        // A light may sit in another world (a second scene); only ours is
        // ours to take it from.
        if (rpLight->world == m_world)
            RpWorldRemoveLight(m_world, rpLight);
        // After the removal above, a world that is still set belongs to another scene, and such a
        // light is not added here.
        if ((light->GetFlags() & Light::kDynamicLighting) != 0 && rpLight->world == nullptr)
            RpWorldAddLight(m_world, rpLight);
    }
}

void World::SaveLightStates(std::vector<bool>& states) const
{
    states.assign(m_lights.size(), false);
    for (size_t i = 0; i < m_lights.size(); ++i)
        states[i] = m_lights[i]->IsEnabled();
}

// States are matched by position, so the light list must keep its order between saving and
// restoring. If the lengths differ, only the common part is restored.
void World::RestoreLightStates(const std::vector<bool>& states)
{
    const size_t count = std::min(states.size(), m_lights.size());
    for (size_t i = 0; i < count; ++i)
        m_lights[i]->Enable(states[i]);
}

// Appends to the caller's vector and returns only the number added: 3 sectors already there and 8
// in the world give 8.
int World::GetWorldSectors(std::vector<RpWorldSector*>& sectors) const
{
    if (m_world == nullptr)
        return 0;
    const size_t before = sectors.size();
    RpWorldForAllWorldSectors(m_world, &CollectSector, &sectors);
    return static_cast<int>(sectors.size() - before);
}

const World::MaterialSettings* World::GetMaterialSettings(const RpMaterial* material) const
{
    auto found = m_materialSettings.find(material);
    return found != m_materialSettings.end() ? &found->second : nullptr;
}

bool World::IsMaterialTransparent(RpMaterial* material) const
{
    const MaterialSettings* settings = GetMaterialSettings(material);
    return settings != nullptr && settings->isTransparent;
}

// Materials without settings, and the modes default and backface, cull back faces. The state is
// set on each call, so one material's mode does not carry over to the next.
void World::ApplyMaterialCullMode(RpMaterial* material) const
{
    const MaterialSettings* settings = GetMaterialSettings(material);
    const int mode = settings != nullptr ? settings->cullMode : kCullDefault;
    RwCullMode cull = rwCULLMODECULLBACK;
    if (mode == kCullFrontface)
        cull = rwCULLMODECULLFRONT;
    else if (mode == kCullNone)
        cull = rwCULLMODECULLNONE;
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(static_cast<uintptr_t>(cull)));
}

namespace
{
constexpr float kLowestGlowAlpha = 4.0f;
constexpr float kFullAlpha = 255.0f;

// Each call draws one random number. With a draw of 0.5, randomness 0.2, minimum 0.1, contrast 2,
// glow brightness 0.4 and a texel of 0.5, the sum is 0.1 + 0.1 + 0.25 * 0.4 = 0.3, times 255 is
// 76.5. Results are held between 4 and 255.
float Glow(float brightness)
{
    const FullscreenEffectsParams* p = FullscreenEffectsParams::Instance();
    const float v = (RandomFloat01() * p->glowAlphaRandomness + p->glowAlphaMinimum +
                     std::pow(brightness, p->glowAlphaContrast) * p->glowAlphaBrightness) *
                    kFullAlpha;
    // The page's values can leave no number (a negative contrast on a black
    // texel with a brightness of 0): that is no glow, not a conversion of
    // no number to a byte.
    if (std::isnan(v))
        return kLowestGlowAlpha;
    return std::clamp(v, kLowestGlowAlpha, kFullAlpha);
}
}

uint8_t WorldTextureAlpha::World(const Color&)
{
    // The number is not used, but drawing it advances the random sequence; without it later draws
    // would come out differently.
    RandomFloat01();
    return static_cast<uint8_t>(kLowestGlowAlpha);
}

uint8_t WorldTextureAlpha::Road(const Color& channels)
{
    // The texel's alpha is the blend weight between the lowest glow and the full one. With alpha
    // 0.5 and a multiplier of 0.25, m is 0.25; a glow of 100 then gives 0.75 * 4 + 0.25 * 100 =
    // 28.
    const float m = channels.a * FullscreenEffectsParams::Instance()->alphaMultiplier * 2.0f;
    const float v = Glow((channels.r + channels.g + channels.b) / 3.0f);
    const float alpha = (1.0f - m) * kLowestGlowAlpha + m * v;
    RandomFloat01();
    // A multiplier above one half can carry the blend past a byte, and one
    // near the float limit leaves it no number (infinity minus infinity).
    if (std::isnan(alpha))
        return static_cast<uint8_t>(kLowestGlowAlpha);
    return static_cast<uint8_t>(std::clamp(alpha, 0.0f, kFullAlpha));
}

uint8_t WorldTextureAlpha::Channel(float channel)
{
    return static_cast<uint8_t>(Glow(channel));
}

// Visits materials, not textures, so a texture shared by two materials is recoloured twice. The
// tint does not build up, because RecolourTexture restores the saved pixels before the second
// pass.
void World::ModgeWorldTextures(const char* descriptionPath)
{
    if (m_world == nullptr)
        return;
    TextureDescriptionList list;
    list.Read(descriptionPath);
    const RwInt32 count = RpWorldGetNumMaterials(m_world);
    for (RwInt32 i = 0; i < count; ++i)
    {
        RpMaterial* material = RpWorldGetMaterial(m_world, i);
        // Done before the texture check, so untextured materials lose their specular part as well.
        RwSurfaceProperties surface = *RpMaterialGetSurfaceProperties(material);
        surface.specular = 0.0f;
        RpMaterialSetSurfaceProperties(material, &surface);
        RwTexture* texture = RpMaterialGetTexture(material);
        if (texture == nullptr)
            continue;
        DebugPrintf("Modging texture %s ", texture->name);
        DebugPrintf("not XLU ");
        RecolourTexture(material, list.IsRoad(texture->name));
        DebugPrintf(" done!\n");
    }
}

// With recolourTextures off nothing happens at all; a texture tinted earlier is not restored here
// either.
void World::RecolourTexture(RpMaterial* material, bool road)
{
    const FullscreenEffectsParams* p = FullscreenEffectsParams::Instance();
    if (!p->recolourTextures)
        return;
    RwTexture* texture = RpMaterialGetTexture(material);
    // Must come before any tinting: the first call keeps the untouched pixels, and later calls
    // bring them back so that each run starts from the same colours.
    TextureBackup::Instance()->BackupOrRestore(texture);
    if (road)
    {
        DebugPrintf("as road ");
        // Alpha is computed before the colours are scaled, because Road reads the colour channels
        // and would otherwise see darkened ones.
        ApplyTexturePixelFunction(texture, &WorldTextureAlpha::Road);
        // The weighted scaling uses the alpha just written. Alpha 4 gives w = 4/256 - 1/64 = 0, so
        // the colour stays; alpha 132 gives w = 0.5, and a factor of 0.5 then leaves 0.75 of the
        // colour.
        if (s_darkenTextures)
            ScaleTextureColours(texture, p->textureDarkening, p->textureDarkening, p->textureDarkening, true);
        else
            ScaleTextureColours(texture, p->roadBrightness.x, p->roadBrightness.y, p->roadBrightness.z, false);
        return;
    }
    // A transparent material keeps the pixels left by the backup step, since the World function
    // would replace its alpha with a constant.
    if (WorldPVS::IsMaterialTransparent(material))
        return;
    DebugPrintf("as World ");
    ApplyTexturePixelFunction(texture, &WorldTextureAlpha::World);
    // With darkening on, these textures get only the new alpha and their colours stay as saved.
    if (!s_darkenTextures)
        ScaleTextureColours(texture, p->worldBrightness.x, p->worldBrightness.y, p->worldBrightness.z, false);
}
