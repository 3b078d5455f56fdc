/*
 * Reads a world from a stream, writes one back in instanced form and rescales prelit vertex
 * colours. Colour changes belong before instancing, because ModifyVertexColors turns away a world
 * marked as instanced. WriteInstancedWorld borrows the current camera and the shared WorldPVS
 * state while it works, and puts neither the world nor the camera out of use afterwards.
 */
#include "graphics/WorldUtil.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "graphics/RwGraphics.h"
#include "graphics/World.h"
#include "graphics/WorldPVS.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwStream.h"

#include <algorithm>

namespace
{
constexpr float kChannelMax = 255.0f;

// The sum is limited before the cast, which drops the fraction. With contrast 1.5 and brightness
// 0.1, 100 becomes 175.5 and is stored as 175, while 200 becomes 325.5 and is stored as 255.
RwUInt8 ScaleChannel(RwUInt8 channel, float contrast, float brightness)
{
    return static_cast<RwUInt8>(std::clamp(channel * contrast + brightness * kChannelMax, 0.0f, kChannelMax));
}
}

RpWorld* WorldUtil::InstanceWorld(const char* path)
{
    DebugPrintf("Starting to instance world.\n");
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
    if (stream == nullptr)
    {
        DebugError("WorldUtil::InstanceWorld failed to create stream %s.\n", path);
        return nullptr;
    }
    // RpWorldStreamRead expects the stream to stand just past the world chunk's header, which is
    // where a successful RwStreamFindChunk leaves it.
    RpWorld* world = RwStreamFindChunk(stream, rwID_WORLD, nullptr, nullptr) ? RpWorldStreamRead(stream) : nullptr;
    RwStreamClose(stream, nullptr);
    if (world == nullptr)
        DebugError("WorldUtil::InstanceWorld could not read a world from %s.\n", path);
    return world;
}

bool WorldUtil::WriteInstancedWorld(RpWorld* world, const char* path)
{
    if (world == nullptr)
        return false;
    Camera* camera = RwGraphics::Instance()->GetCamera();
    RwCamera* rwCamera = camera != nullptr ? camera->GetRwCamera() : nullptr;
    WorldPVS* pvs = WorldPVS::Instance();
    // Lets sectors pass CullSector whatever their masks. Each exit below switches it off again, so
    // a caller that had it on must set it anew.
    pvs->SetRenderEverything(true);
    DebugPrintf("Instancing world...");
    if (rwCamera != nullptr && RwCameraBeginUpdate(rwCamera) != nullptr)
    {
        if (RpWorldInstance(world) == nullptr)
        {
            DebugError("Error calling RpWorldInstance on world.\n");
            // A camera update that has begun must be ended on the failure path too, or the camera
            // would stay in its update.
            RwCameraEndUpdate(rwCamera);
            pvs->SetRenderEverything(false);
            return false;
        }
        RwCameraEndUpdate(rwCamera);
    }
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path);
    const bool written = stream != nullptr && RpWorldStreamWrite(world, stream) != nullptr;
    // Closing is a separate step so that the stream is released even when the write failed, and a
    // failed close also counts as a failed write.
    const bool closed = stream != nullptr && RwStreamClose(stream, nullptr);
    pvs->SetRenderEverything(false);
    if (!written || !closed)
    {
        DebugError("WorldUtil::WriteInstancedWorld could not write %s.\n", path);
        return false;
    }
    DebugPrintf("Finished world instance.\n");
    return true;
}

// Colours are overwritten in place, so repeated calls add up: contrast 0.5 applied twice leaves
// about a quarter of the original value.
void WorldUtil::ModifyVertexColors(World* world, const Vector3& contrast, const Vector3& brightness)
{
    if (world == nullptr || world->GetRpWorld() == nullptr)
        return;
    if (world->IsInstanced())
    {
        DebugPrintf("WorldUtil::ModifyVertexColors: world is already instanced, no changes done\n");
        return;
    }
    RpWorld* rpWorld = world->GetRpWorld();
    if ((RpWorldGetFlags(rpWorld) & rpWORLDPRELIT) == 0)
    {
        DebugError("WorldUtil::ModifyVertexColors: world has no vertex colors!\n");
        return;
    }
    std::vector<RpWorldSector*> sectors;
    world->GetWorldSectors(sectors);
    for (RpWorldSector* sector : sectors)
    {
        RwRGBA* colours = RpWorldSectorGetPreLightColors(sector);
        if (colours == nullptr)
            continue;
        const RwInt32 count = RpWorldSectorGetNumVertices(sector);
        for (RwInt32 i = 0; i < count; ++i)
        {
            colours[i].red = ScaleChannel(colours[i].red, contrast.x, brightness.x);
            colours[i].green = ScaleChannel(colours[i].green, contrast.y, brightness.y);
            colours[i].blue = ScaleChannel(colours[i].blue, contrast.z, brightness.z);
        }
        // One call after the loop covers all the edits made to this sector's colours.
        RpWorldSectorVertexColorsChanged(sector);
    }
}

// The default pair, contrast 1 and brightness 0, is neutral: a channel of 100 stays 100 * 1 + 0 *
// 255 = 100.
void WorldPrelightingSettings::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("WorldPrelightingSettings", name);
    serializer.Vector("contrast", &contrast);
    serializer.Vector("brightness", &brightness);
    serializer.EndSection();
}
