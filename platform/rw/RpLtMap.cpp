/*
 * Hangs light-map data on world sectors, worlds and materials through their plug-in registries.
 * Static initialisation registers the three blocks and keeps their offsets, which the accessors
 * check before touching an object. Worlds and materials hold their small structs in place, while a
 * sector holds a pointer to a heap block made the first time flags or a light map are set. That
 * block owns one texture reference and the corner coordinates. Setting or dropping a light map
 * also raises the sector's revision, so that drawing data built from the old state is replaced.
 */
#include "platform/rw/RpLtMap.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwPlugin.h"
#include "platform/rw/RwTexture.h"

#include <vector>

namespace
{
// The plug-in's data is never streamed: light maps are computed by the
// tools or read from their own image files.
constexpr RwUInt32 kLtMapPluginId = 0x0253F300;

// Most sectors never get a light map: their block holds only a null pointer.
struct SectorLightMap
{
    RwUInt32 flags = 0;
    RwTexture* lightMap = nullptr;
    std::vector<RwTexCoords> texCoords;

    // Releases the block's own texture reference, so deleting a block is enough to let go of its
    // light map.
    ~SectorLightMap()
    {
        if (lightMap != nullptr)
            RwTextureDestroy(lightMap);
    }
};

struct WorldLtMap
{
    RwInt32 style;
};

struct MaterialLtMap
{
    RwUInt32 flags;
};

// Offsets into the objects; -1 means not attached. They are constant-initialised, so the values
// AttachAll stores during dynamic initialisation are not overwritten afterwards.
RwInt32 g_sectorOffset = -1;
RwInt32 g_worldOffset = -1;
RwInt32 g_materialOffset = -1;

// Returns the pointer by reference, so callers can replace or clear what the sector stores.
SectorLightMap*& SectorSlot(void* sector, RwInt32 offset)
{
    return *RWPLUGINOFFSET(SectorLightMap*, sector, offset);
}

// The reading path: it makes no block, so asking about a sector without data leaves it without.
const SectorLightMap* SectorData(const RpWorldSector* sector)
{
    if (g_sectorOffset < 0 || sector == nullptr)
        return nullptr;
    return *RWPLUGINOFFSETCONST(SectorLightMap*, sector, g_sectorOffset);
}

// The writing path: makes the block on first use. It counts on the slot being null until then, as
// no constructor is registered for sectors.
SectorLightMap* MakeSectorData(RpWorldSector* sector)
{
    if (g_sectorOffset < 0 || sector == nullptr)
        return nullptr;
    SectorLightMap*& slot = SectorSlot(sector, g_sectorOffset);
    if (slot == nullptr)
        slot = new SectorLightMap;
    return slot;
}

void* SectorDestruct(void* object, RwInt32 offset, RwInt32)
{
    delete SectorSlot(object, offset);
    SectorSlot(object, offset) = nullptr;
    return object;
}

// Drops what dst held, then gives it a block of its own. Sharing src's block would have both
// sectors' destructors delete it.
void* SectorCopy(void* dst, const void* src, RwInt32 offset, RwInt32)
{
    const SectorLightMap* from = *RWPLUGINOFFSETCONST(SectorLightMap*, src, offset);
    delete SectorSlot(dst, offset);
    SectorSlot(dst, offset) = nullptr;
    if (from != nullptr)
    {
        auto* copy = new SectorLightMap;
        copy->flags = from->flags;
        copy->texCoords = from->texCoords;
        // Both blocks now point at one texture, and each will release it once, so the copy needs
        // its own reference.
        copy->lightMap = from->lightMap != nullptr ? RwTextureAddRef(from->lightMap) : nullptr;
        SectorSlot(dst, offset) = copy;
    }
    return dst;
}

void* WorldConstruct(void* object, RwInt32 offset, RwInt32)
{
    RWPLUGINOFFSET(WorldLtMap, object, offset)->style = rpLTMAPSTYLERENDERBASE | rpLTMAPSTYLERENDERLIGHTMAP;
    return object;
}

void* WorldCopy(void* dst, const void* src, RwInt32 offset, RwInt32)
{
    *RWPLUGINOFFSET(WorldLtMap, dst, offset) = *RWPLUGINOFFSETCONST(WorldLtMap, src, offset);
    return dst;
}

void* MaterialCopy(void* dst, const void* src, RwInt32 offset, RwInt32)
{
    *RWPLUGINOFFSET(MaterialLtMap, dst, offset) = *RWPLUGINOFFSETCONST(MaterialLtMap, src, offset);
    return dst;
}

// Reuses the offset of an earlier registration, so AttachAll can run again after a partial failure
// without registering the same id twice.
RwInt32 Attach(RwPluginRegistry& registry, RwInt32 size, RwPluginObjectConstructor constructor,
               RwPluginObjectDestructor destructor, RwPluginObjectCopy copy)
{
    const RwInt32 existing = registry.GetPluginOffset(kLtMapPluginId);
    if (existing >= 0)
        return existing;
    return registry.RegisterPlugin(size, kLtMapPluginId, constructor, destructor, copy);
}

bool AttachAll()
{
    g_sectorOffset = Attach(RpWorldSectorPluginRegistry(), sizeof(SectorLightMap*), nullptr, SectorDestruct,
                            SectorCopy);
    // Allowed because SectorDestruct has nothing to free when the slot is null.
    if (g_sectorOffset >= 0)
        RpWorldSectorPluginRegistry().SetDestructorIdleWhileNull(kLtMapPluginId);
    g_worldOffset = Attach(RpWorldPluginRegistry(), sizeof(WorldLtMap), WorldConstruct, nullptr, WorldCopy);
    g_materialOffset = Attach(RpMaterialPluginRegistry(), sizeof(MaterialLtMap), nullptr, nullptr, MaterialCopy);
    return g_sectorOffset >= 0 && g_worldOffset >= 0 && g_materialOffset >= 0;
}

// Before any sector, world or material exists, so every one carries the data.
const bool g_attached = AttachAll();
}

RwBool RpLtMapPluginAttach()
{
    // Tries again only if the attempt at load time failed.
    return g_attached || AttachAll();
}

RwBool RpLtMapWorldSetRenderStyle(RwInt32 style, RpWorld* world)
{
    if (world == nullptr || g_worldOffset < 0)
        return false;
    const RwInt32 known = rpLTMAPSTYLERENDERBASE | rpLTMAPSTYLERENDERLIGHTMAP;
    if ((style & known) == 0)
    {
        platform::Log(platform::LogLevel::Error, "RpLtMapWorldSetRenderStyle: style %d draws nothing\n",
                      static_cast<int>(style));
        return false;
    }
    // Unknown bits are dropped: style 5 is stored as 1 (base only), while style 4 has no known bit
    // and was refused above.
    RWPLUGINOFFSET(WorldLtMap, world, g_worldOffset)->style = style & known;
    return true;
}

RwInt32 RpLtMapWorldGetRenderStyle(const RpWorld* world)
{
    if (world == nullptr || g_worldOffset < 0)
        return rpLTMAPSTYLERENDERBASE;
    return RWPLUGINOFFSETCONST(WorldLtMap, world, g_worldOffset)->style;
}

// Makes the sector's block even when flags is 0. Null means a null sector or an unattached
// plug-in.
RpWorldSector* RpLtMapWorldSectorSetFlags(RpWorldSector* sector, RwUInt32 flags)
{
    SectorLightMap* data = MakeSectorData(sector);
    if (data == nullptr)
        return nullptr;
    data->flags = flags;
    return sector;
}

RwUInt32 RpLtMapWorldSectorGetFlags(const RpWorldSector* sector)
{
    const SectorLightMap* data = SectorData(sector);
    return data != nullptr ? data->flags : 0;
}

RpMaterial* RpLtMapMaterialSetFlags(RpMaterial* material, RwUInt32 flags)
{
    if (material == nullptr || g_materialOffset < 0)
        return nullptr;
    RWPLUGINOFFSET(MaterialLtMap, material, g_materialOffset)->flags = flags;
    return material;
}

RwUInt32 RpLtMapMaterialGetFlags(const RpMaterial* material)
{
    if (material == nullptr || g_materialOffset < 0)
        return 0;
    return RWPLUGINOFFSETCONST(MaterialLtMap, material, g_materialOffset)->flags;
}

RwTexture* RpLtMapWorldSectorGetLightMap(const RpWorldSector* sector)
{
    const SectorLightMap* data = SectorData(sector);
    return data != nullptr ? data->lightMap : nullptr;
}

// Two polygons need exactly six coordinates. On false the texture's reference stays with the
// caller; on success it belongs to the sector, with no extra reference added here.
RwBool RpLtMapWorldSectorSetLightMap(RpWorldSector* sector, RwTexture* lightMap,
                                     std::span<const RwTexCoords> texCoords)
{
    if (sector == nullptr || lightMap == nullptr || texCoords.size() != sector->polygons.size() * 3)
    {
        platform::Log(platform::LogLevel::Error, "RpLtMapWorldSectorSetLightMap: coordinates do not match the sector\n");
        return false;
    }
    SectorLightMap* data = MakeSectorData(sector);
    if (data == nullptr)
        return false;
    // The old map is released only if it is a different texture; releasing the same one could free
    // what is about to be stored.
    if (data->lightMap != nullptr && data->lightMap != lightMap)
        RwTextureDestroy(data->lightMap);
    data->lightMap = lightMap;
    data->texCoords.assign(texCoords.begin(), texCoords.end());
    // The drawing side keeps vertex buffers per revision; they now need the second set.
    ++sector->revision;
    return true;
}

// The span views the sector's own storage, so it is good only until the light map is next set or
// destroyed.
std::span<const RwTexCoords> RpLtMapWorldSectorGetTexCoords(const RpWorldSector* sector)
{
    const SectorLightMap* data = SectorData(sector);
    if (data == nullptr || data->lightMap == nullptr)
        return {};
    return data->texCoords;
}

RpWorldSector* RpLtMapWorldSectorDestroyLightMap(RpWorldSector* sector)
{
    // Looks at the slot directly rather than through MakeSectorData, so a sector without data does
    // not gain a block just to be cleared.
    SectorLightMap* data = g_sectorOffset >= 0 && sector != nullptr ? SectorSlot(sector, g_sectorOffset) : nullptr;
    if (data == nullptr || data->lightMap == nullptr)
        return sector;
    RwTextureDestroy(data->lightMap);
    // The block and its flags stay; the null pointer keeps the block's destructor from releasing
    // the texture a second time.
    data->lightMap = nullptr;
    data->texCoords.clear();
    ++sector->revision;
    return sector;
}

RpWorld* RpLtMapWorldDestroyLightMaps(RpWorld* world)
{
    if (world == nullptr)
        return nullptr;
    for (RpWorldSector* sector : world->sectors)
        RpLtMapWorldSectorDestroyLightMap(sector);
    return world;
}
