/*
 * Splits the drawing of a world by material transparency. Create installs DrawSectorPass as the
 * sector drawer, and a render of that world then draws just the materials that match the shared
 * pass. WorldPVS::SetupWorld must have recorded the materials, as unrecorded ones count as opaque.
 */
#include "graphics/WorldSectorRenderer.h"

#include "graphics/World.h"
#include "graphics/WorldPVS.h"
#include "platform/rw/RpWorld.h"

#include <vector>

WorldSectorRenderer::~WorldSectorRenderer()
{
    Destroy();
}

bool WorldSectorRenderer::Create(World* world)
{
    Destroy();
    if (world == nullptr || world->GetRpWorld() == nullptr)
        return false;
    m_world = world;
    WorldPVS::InstallSectorDrawer(world->GetRpWorld(), &DrawSectorPass);
    return true;
}

void WorldSectorRenderer::Destroy()
{
    // The world is reached through a plain pointer, so it must still exist when this or the
    // destructor runs.
    if (m_world != nullptr && m_world->GetRpWorld() != nullptr)
        WorldPVS::InstallSectorDrawer(m_world->GetRpWorld(), &RpWorldSectorRender);
    m_world = nullptr;
}

void WorldSectorRenderer::RenderTransparent()
{
    SetPass(kTransparentPass);
    if (m_world != nullptr)
        m_world->Render();
    // The pass is shared by all renderers. Left at transparent, the next ordinary world render
    // would leave out the opaque materials.
    SetPass(kOpaquePass);
}

RpWorldSector* WorldSectorRenderer::DrawSectorPass(RpWorldSector* sector)
{
    const RpWorld* world = RpWorldSectorGetWorld(sector);
    if (world == nullptr)
        return sector;
    const RwInt32 count = RpWorldGetNumMaterials(world);
    std::vector<RwUInt8> filter(static_cast<size_t>(count), 0);
    bool any = false;
    for (RwInt32 i = 0; i < count; ++i)
    {
        const bool transparent = WorldPVS::IsMaterialTransparent(RpWorldGetMaterial(world, i));
        filter[static_cast<size_t>(i)] = transparent == (s_pass == kTransparentPass) ? 1 : 0;
        any = any || filter[static_cast<size_t>(i)] != 0;
    }
    // A pass with none of the sector's materials draws nothing at all.
    if (any)
        RpWorldSectorRenderFiltered(sector, filter);
    return sector;
}
