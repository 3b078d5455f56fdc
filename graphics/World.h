#pragma once

#include "graphics/RenderObject.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Color;
class Light;
struct RpMaterial;
struct RpWorld;
struct RpWorldSector;

// The static level geometry (or an empty world for scenes that only hold
// objects), the render objects drawn with it in an opaque and a transparent
// list, the scene's lights and a settings record per material that is saved
// with the world's parameters.
class World : public RenderObject
{
public:
    enum CullMode : int
    {
        kCullDefault = 0,
        kCullBackface = 1,
        kCullFrontface = 2,
        kCullNone = 3,
    };

    struct MaterialSettings
    {
        std::string name = "not set";
        bool isTransparent = false;
        int cullMode = kCullDefault;
    };

    World() = default;
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Serialize(Serializer& serializer, const char* name) override;
    void Render() override;
    void Update(float seconds) override;
    virtual void RenderOpaque();
    virtual void RenderTransparent();
    virtual void DestroyRpWorld();

    // An empty world of the box (-1000, -1000, -1000)..(1000, 1000, 1000).
    bool CreateWorld();
    // A level world from a file (packs included); textures are looked up
    // along texturePath. False without a world on a damaged file; false with
    // the world kept when some of its textures could not be read.
    bool LoadWorld(const char* file, const char* texturePath);

    // Recolours the material textures from the full-screen effects parameters
    // and the level's texture description file (road or not); repeated calls
    // start again from the loaded colours.
    void ModgeWorldTextures(const char* descriptionPath = kTextureDescriptionPath);
    // Darkens road textures by the effects' darkening and leaves the other
    // textures' colours alone (set when a level world is loaded).
    static void SetDarkenTextures(bool on) { s_darkenTextures = on; }
    static bool GetDarkenTextures() { return s_darkenTextures; }

    RpWorld* GetRpWorld() const { return m_world; }
    bool IsInstanced() const { return m_instanced; }
    void SetInstanced(bool instanced) { m_instanced = instanced; }

    bool AddRenderObject(RenderObject* object, bool transparent);
    // The opaque list is searched first; only the first match goes.
    bool RemoveRenderObject(RenderObject* object);
    const std::vector<RenderObject*>& GetOpaqueObjects() const { return m_opaqueObjects; }
    const std::vector<RenderObject*>& GetTransparentObjects() const { return m_transparentObjects; }

    // A dynamic light's renderer light joins the renderer world; a static one
    // is marked as kept out of it.
    bool AddLight(Light* light, bool dynamic);
    bool RemoveLight(Light* light);
    void DisableLights();
    // Takes every light out of the renderer world and puts back those whose
    // flags ask for dynamic lighting.
    void RelinkLights();
    void SaveLightStates(std::vector<bool>& states) const;
    void RestoreLightStates(const std::vector<bool>& states);
    const std::vector<Light*>& GetLights() const { return m_lights; }

    // Appends every sector; returns the count appended.
    int GetWorldSectors(std::vector<RpWorldSector*>& sectors) const;

    bool IsMaterialTransparent(RpMaterial* material) const;
    void ApplyMaterialCullMode(RpMaterial* material) const;
    // Null when the material has no record.
    const MaterialSettings* GetMaterialSettings(const RpMaterial* material) const;
    int GetAlphaClip() const { return m_alphaClip; }

private:
    static constexpr const char* kTextureDescriptionPath = "<LP>\\Textures\\TextureDescription.txt";

    void NameMaterials();
    void RecolourTexture(RpMaterial* material, bool road);

    static inline bool s_darkenTextures = false;

    RpWorld* m_world = nullptr;
    bool m_instanced = false;
    std::vector<RenderObject*> m_opaqueObjects;
    std::vector<RenderObject*> m_transparentObjects;
    std::vector<Light*> m_lights;
    std::map<const RpMaterial*, MaterialSettings> m_materialSettings;
    int m_alphaClip = 0;
};

// The new alpha of a world texture's texel from its channels (byte / 256),
// drawing from the engine's random numbers.
namespace WorldTextureAlpha
{
// Every texel of a world texture: one random number drawn, alpha 4.
uint8_t World(const Color& channels);
// Road texels glow by their brightness, with some randomness.
uint8_t Road(const Color& channels);
// The glow of one channel alone.
uint8_t Channel(float channel);
}
