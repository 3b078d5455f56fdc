/*
 * Keeps two visibility masks in plug-in memory on world sectors and uses them to choose which
 * sectors are drawn. RegisterPlugin has to come before SetupWorld, which caches the plug-in
 * offset, puts CullSector in front of an instanced world's drawing and records material
 * transparency. RenderWorld then starts the renderer, which calls back into CullSector, and that
 * passes visible sectors on to the stored drawer. The offset, the drawer and the transparency
 * records are shared by all worlds, so they follow the latest setup.
 */
#include "graphics/WorldPVS.h"

#include "graphics/TextureUtil.h"
#include "graphics/World.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr RwInt32 kMaskBytes = static_cast<RwInt32>(2 * sizeof(RwInt32));

// CullSector draws no sector while this is negative.
RwInt32 g_sectorOffset = -1;
RpWorldSectorCallBackRender g_drawSector = nullptr;
std::map<const RpMaterial*, bool> g_transparentMaterials;

// Serves as constructor and destructor alike: the masks are plain integers that own nothing, so
// there is nothing to free.
void* KeepBytes(void* object, RwInt32, RwInt32)
{
    return object;
}

void* CopyMasks(void* dst, const void* src, RwInt32 offset, RwInt32)
{
    std::memcpy(static_cast<RwUInt8*>(dst) + offset, static_cast<const RwUInt8*>(src) + offset, kMaskBytes);
    return dst;
}

RwStream* ReadMasks(RwStream* stream, RwInt32 length, void* object, RwInt32 offset, RwInt32)
{
    // Any other length is a damaged file: refusing it fails the world read.
    if (length != kMaskBytes)
        return nullptr;
    // Reading into a local array first means a failed read leaves the sector's own bytes
    // untouched.
    RwInt32 masks[2] = {};
    if (RwStreamReadInt32(stream, masks, sizeof(masks)) == nullptr)
        return nullptr;
    std::memcpy(static_cast<RwUInt8*>(object) + offset, masks, sizeof(masks));
    return stream;
}

RwStream* WriteMasks(RwStream* stream, RwInt32, const void* object, RwInt32 offset, RwInt32)
{
    RwInt32 masks[2];
    std::memcpy(masks, static_cast<const RwUInt8*>(object) + offset, sizeof(masks));
    return RwStreamWriteInt32(stream, masks, sizeof(masks));
}

RwInt32 MasksSize(const void*, RwInt32, RwInt32)
{
    return kMaskBytes;
}

RpMaterial* RecordTransparency(RpMaterial* material, void*)
{
    RwTexture* texture = RpMaterialGetTexture(material);
    g_transparentMaterials[material] = texture != nullptr && RwTextureUtil::IsRwTextureTransparent(texture);
    return material;
}
}

bool WorldPVS::RegisterPlugin()
{
    if (RpWorldSectorGetPluginOffset(kPluginId) >= 0)
        return true;
    if (RpWorldSectorRegisterPlugin(kMaskBytes, kPluginId, &KeepBytes, &KeepBytes, &CopyMasks) < 0)
        return false;
    return RpWorldSectorRegisterPluginStream(kPluginId, &ReadMasks, &WriteMasks, &MasksSize) >= 0;
}

WorldPVS::Masks WorldPVS::GetSectorMasks(const RpWorldSector* sector)
{
    Masks masks;
    const RwInt32 offset = RpWorldSectorGetPluginOffset(kPluginId);
    if (sector == nullptr || offset < 0)
        return masks;
    RwUInt32 stored[2];
    std::memcpy(stored, reinterpret_cast<const RwUInt8*>(sector) + offset, sizeof(stored));
    return {stored[0], stored[1]};
}

void WorldPVS::SetSectorMasks(RpWorldSector* sector, Masks masks)
{
    const RwInt32 offset = RpWorldSectorGetPluginOffset(kPluginId);
    if (sector == nullptr || offset < 0)
        return;
    const RwUInt32 stored[2] = {masks.a, masks.b};
    std::memcpy(reinterpret_cast<RwUInt8*>(sector) + offset, stored, sizeof(stored));
}

void WorldPVS::SetupWorld(World* world)
{
    g_sectorOffset = RpWorldSectorGetPluginOffset(kPluginId);
    RpWorld* rpWorld = world != nullptr ? world->GetRpWorld() : nullptr;
    if (rpWorld == nullptr)
        return;
    if (world->IsInstanced())
    {
        const RpWorldSectorCallBackRender current = RpWorldGetSectorRenderCallBack(rpWorld);
        // On a second setup the world's callback is already CullSector. Storing that as the drawer
        // would make CullSector call itself without end.
        if (current != &CullSector)
            g_drawSector = current;
        RpWorldSetSectorRenderCallBack(rpWorld, &CullSector);
    }
    // Entries of an earlier world could name freed materials whose memory a
    // new one reuses.
    g_transparentMaterials.clear();
    RpWorldForAllMaterials(rpWorld, &RecordTransparency, nullptr);
}

void WorldPVS::InstallSectorDrawer(RpWorld* world, RpWorldSectorCallBackRender draw)
{
    if (world == nullptr)
        return;
    // With culling in front, just the drawer behind it is swapped, so the mask test stays in
    // force. Setting the world's callback directly here would switch culling off.
    if (RpWorldGetSectorRenderCallBack(world) == &CullSector)
        g_drawSector = draw;
    else
        RpWorldSetSectorRenderCallBack(world, draw);
}

// Neither mode touches g_drawSector, so going to kDrawNothing and back to kCullByMasks finds the
// same drawer as before. Other mode values leave the callback unchanged.
void WorldPVS::SetSectorCallback(World* world, int mode)
{
    RpWorld* rpWorld = world != nullptr ? world->GetRpWorld() : nullptr;
    if (rpWorld == nullptr)
        return;
    if (mode == kCullByMasks)
        RpWorldSetSectorRenderCallBack(rpWorld, &CullSector);
    else if (mode == kDrawNothing)
        RpWorldSetSectorRenderCallBack(rpWorld, &SkipSector);
}

RpWorldSector* WorldPVS::CullSector(RpWorldSector* sector)
{
    if (g_sectorOffset < 0)
        return sector;
    const Masks masks = GetSectorMasks(sector);
    // Against current masks a = 6, b = 0, a sector with a = 4 is drawn (4 & 6 = 4), while one with
    // a = 1 is skipped (1 & 6 = 0) whatever its b.
    const WorldPVS* pvs = Instance();
    // Render-everything draws even a sector that no visibility set names.
    if (!pvs->m_renderEverything && (masks.a & pvs->m_current.a) == 0 && (masks.b & pvs->m_current.b) == 0)
        return sector;
    return g_drawSector != nullptr ? g_drawSector(sector) : RpWorldSectorRender(sector);
}

RpWorldSector* WorldPVS::SkipSector(RpWorldSector* sector)
{
    return sector;
}

void WorldPVS::RenderWorld(World* world)
{
    // The all-ones masks stay after render-everything is switched off, so culling resumes only
    // once SetCurrentMasks supplies real ones.
    if (m_renderEverything)
        m_current = {kAllVisible, kAllVisible};
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void*>(static_cast<uintptr_t>(rwFILTERLINEARMIPLINEAR)));
    if (world != nullptr && world->GetRpWorld() != nullptr)
        RpWorldRender(world->GetRpWorld());
}

bool WorldPVS::IsInRing(float a, float b, float c) const
{
    if (m_renderEverything)
        return true;
    // The position c and the reach b are divided by the ring scale, but a is compared as it is and
    // must already be in turns of the ring.
    const float e = c / m_ringScale + m_ringOffset;
    // The outer two terms measure across the seam by moving one side a full turn. With scale 1 and
    // offset 0, a = 0.95 and c = 0.05 give 1.9, 0.9 and 0.1, so d is 0.1 and a reach of 0.2 counts
    // as inside.
    const float d = std::min({std::fabs(e - (a + 1.0f)), std::fabs(a - e), std::fabs(e + 1.0f - a)});
    return d <= b / m_ringScale;
}

bool WorldPVS::IsMaterialTransparent(const RpMaterial* material)
{
    // A lookup with find, unlike operator[], adds no entry for an unknown material.
    auto found = g_transparentMaterials.find(material);
    return found != g_transparentMaterials.end() && found->second;
}
