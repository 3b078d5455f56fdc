#pragma once

#include "core/Singleton.h"

#include <cstdint>
#include <map>

class World;
struct RpMaterial;
struct RpWorld;
struct RpWorldSector;

// Two 32-bit visibility masks on every world sector, stored with the world.
// While culling, a sector is drawn when it shares a bit with the current
// masks: (sector A & current A) or (sector B & current B).
class WorldPVS : public Singleton<WorldPVS>
{
public:
    static constexpr uint32_t kPluginId = 0xBABEFACE;
    static constexpr uint32_t kAllVisible = 0xFFFFFFFF;

    enum SectorCallbackMode : int
    {
        kCullByMasks = 0,
        kDrawNothing = 1,
    };

    struct Masks
    {
        uint32_t a = 0;
        uint32_t b = 0;
    };

    // Attaches the masks to world sectors (and to their stream form); true
    // when they are attached, also when they already were.
    static bool RegisterPlugin();

    // Remembers the sector offset and, for an instanced world, puts the
    // culling callback in front of the world's sector callback; records
    // every material's transparency for the sector passes.
    void SetupWorld(World* world);
    // With render-everything both current masks become all ones first.
    void RenderWorld(World* world);
    void SetSectorCallback(World* world, int mode);

    void SetCurrentMasks(uint32_t a, uint32_t b) { m_current = {a, b}; }
    Masks GetCurrentMasks() const { return m_current; }
    void SetRenderEverything(bool on) { m_renderEverything = on; }
    bool GetRenderEverything() const { return m_renderEverything; }

    // The masks of a sector; zero masks when the plug-in is not attached.
    static Masks GetSectorMasks(const RpWorldSector* sector);
    static void SetSectorMasks(RpWorldSector* sector, Masks masks);

    // Whether a position c lies within b of the ring position a (positions
    // wrap at 1 after scaling); always true with render-everything.
    bool IsInRing(float a, float b, float c) const;
    float GetRingOffset() const { return m_ringOffset; }

    // Makes draw the way sectors of the world are drawn: behind the culling
    // callback when that is installed, else as the world's callback.
    static void InstallSectorDrawer(RpWorld* world, RpWorldSector* (*draw)(RpWorldSector*));

    // False for materials without texture or not recorded.
    static bool IsMaterialTransparent(const RpMaterial* material);

private:
    static RpWorldSector* CullSector(RpWorldSector* sector);
    static RpWorldSector* SkipSector(RpWorldSector* sector);

    Masks m_current;
    bool m_renderEverything = false;
    float m_ringScale = 1.0f;
    float m_ringOffset = 0.0f;
};
