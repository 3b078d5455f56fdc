/*
 * Checks how WorldUtil writes, reads, recolours and instances world files, and that prelighting
 * settings survive a round trip through text. A one-triangle world is written to a temporary
 * folder and, in two of the tests, read back, either into a World or with InstanceWorld, whose
 * result the caller destroys. Failures are judged by the return value, the log and the number of
 * open files. The camera test installs a global backend and a current camera and takes both out
 * again at the end.
 */
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "graphics/World.h"
#include "graphics/WorldPVS.h"
#include "graphics/WorldUtil.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwRecordingBackend.h"
#include "tests/core/LogCapture.h"
#include "tests/core/OpenFiles.h"
#include "tests/core/TempFolder.h"
#include "tests/scene/SceneText.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// One triangle with the given prelit colours.
RpWorld* PrelitTriangle(const std::vector<RwRGBA>& colours, RwUInt32 flags)
{
    const std::vector<RwV3d> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<RpPolygon> polygons = {{0, {0, 1, 2}}};
    RpMaterial* material = RpMaterialCreate();
    RpMaterial* materials[] = {material};
    RpWorld* world = RpWorldCreateFromTriangles(flags, materials, vertices, {}, colours, {}, polygons);
    // Gives up only the local reference; the world keeps its own to the material.
    RpMaterialDestroy(material);
    return world;
}
}

TEST(WorldUtil, PrelightScalingAddsBrightnessTimesFullScaleAndClamps)
{
    TempFolder folder;
    const std::vector<RwRGBA> colours = {{10, 100, 200, 7}, {250, 0, 255, 8}, {0, 128, 64, 9}};
    RpWorld* rpWorld = PrelitTriangle(colours, rpWORLDPOSITIONS | rpWORLDPRELIT);
    ASSERT_NE(rpWorld, nullptr);
    const std::string path = folder.Disk("level.bsp");
    ASSERT_TRUE(WorldUtil::Instance()->WriteInstancedWorld(rpWorld, path.c_str()));
    RpWorldDestroy(rpWorld);

    LogCapture log;
    World world;
    ASSERT_TRUE(world.LoadWorld(path.c_str(), ""));
    // The sector is marked changed so that drawing takes up the new colours.
    const RwUInt32 revision = world.GetRpWorld()->sectors[0]->revision;
    WorldUtil::Instance()->ModifyVertexColors(&world, {1, 2, 0.5f}, {0.1f, 0, -0.1f});
    EXPECT_NE(world.GetRpWorld()->sectors[0]->revision, revision);
    // Points into the sector itself, so it also shows whether the second call below changes
    // anything.
    const RwRGBA* scaled = RpWorldSectorGetPreLightColors(world.GetRpWorld()->sectors[0]);
    struct Expected
    {
        int red, green, blue, alpha;
    };
    // Each channel is value x contrast + brightness x 255, cut to a whole number and held to
    // 0..255. Red 10 gives 10 + 25.5 = 35, blue 200 gives 100 - 25.5 = 74, and green 128 gives
    // 256, held at 255. Alpha is not touched.
    const Expected expected[] = {{35, 200, 74, 7}, {255, 0, 102, 8}, {25, 255, 6, 9}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(scaled[i].red, expected[i].red);
        EXPECT_EQ(scaled[i].green, expected[i].green);
        EXPECT_EQ(scaled[i].blue, expected[i].blue);
        EXPECT_EQ(scaled[i].alpha, expected[i].alpha);
    }

    world.SetInstanced(true);
    WorldUtil::Instance()->ModifyVertexColors(&world, {1, 1, 1}, {0.5f, 0.5f, 0.5f});
    // Had the second call gone through, red would be 35 + 127.5, cut to 162.
    EXPECT_EQ(scaled[0].red, 35);
    EXPECT_TRUE(log.Contains("WorldUtil::ModifyVertexColors: world is already instanced, no changes done\n"));

    // No World, or one without a renderer world, is left alone.
    World bare;
    WorldUtil::Instance()->ModifyVertexColors(&bare, {1, 1, 1}, {0.5f, 0.5f, 0.5f});
    WorldUtil::Instance()->ModifyVertexColors(nullptr, {1, 1, 1}, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(bare.GetRpWorld(), nullptr);
    // The refusal for the instanced world is logged, but does not count as an error.
    EXPECT_EQ(log.Errors(), 0);

    // No world, a file that cannot be opened, or one whose last bytes do not
    // reach the disk, is a failure.
    EXPECT_FALSE(WorldUtil::Instance()->WriteInstancedWorld(nullptr, folder.Disk("none.inst").c_str()));
    EXPECT_FALSE(folder.Exists("none.inst"));
    RpWorld* unlit = PrelitTriangle({}, rpWORLDPOSITIONS);
    EXPECT_FALSE(WorldUtil::Instance()->WriteInstancedWorld(unlit, folder.Disk("missing/dir/x.inst").c_str()));
    // On Linux this device can be opened but refuses the data with a disk-full error. Buffered
    // bytes may meet that only when they are flushed, so the result has to take in the close as
    // well.
    EXPECT_FALSE(WorldUtil::Instance()->WriteInstancedWorld(unlit, "/dev/full"));
    RpWorldDestroy(unlit);
    EXPECT_EQ(WorldUtil::Instance()->InstanceWorld(folder.Disk("absent.bsp").c_str()), nullptr);
    EXPECT_TRUE(log.Contains("WorldUtil::InstanceWorld failed to create stream"));
    RpWorld* read = WorldUtil::Instance()->InstanceWorld(path.c_str());
    EXPECT_NE(read, nullptr);
    RpWorldDestroy(read);
}

TEST(WorldUtil, ReadingAWorldFileClosesItAndLogsOnlyFailures)
{
    TempFolder folder;
    RpWorld* written = PrelitTriangle({}, rpWORLDPOSITIONS);
    ASSERT_NE(written, nullptr);
    ASSERT_TRUE(WorldUtil::Instance()->WriteInstancedWorld(written, folder.Disk("level.bsp").c_str()));
    RpWorldDestroy(written);
    folder.Write("notes.txt", "not a world at all\n");
    struct Case
    {
        const char* name;
        bool read;
        const char* error; // empty: none logged
    };
    const Case cases[] = {
        {"level.bsp", true, ""},
        {"notes.txt", false, "WorldUtil::InstanceWorld could not read a world from"},
        {"absent.bsp", false, "WorldUtil::InstanceWorld failed to create stream"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so the error count below belongs to that case alone.
        LogCapture log;
        const long openBefore = OpenFileCount();
        RpWorld* world = WorldUtil::Instance()->InstanceWorld(folder.Disk(c.name).c_str());
        EXPECT_EQ(world != nullptr, c.read);
        // Counted while the returned world is still alive, so the read itself must have closed the
        // file, also when it failed.
        EXPECT_EQ(OpenFileCount(), openBefore);
        EXPECT_EQ(log.Errors(), *c.error != '\0' ? 1 : 0) << log.Text();
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        if (world != nullptr)
            RpWorldDestroy(world);
    }
}

// With a camera the world is instanced inside the camera's update, which is
// ended again; culling is back on once the world is written.
TEST(WorldUtil, InstancingWithACameraMarksTheWorldAndEndsTheCameraUpdate)
{
    TempFolder folder;
    RwSetBackend(std::make_unique<RwRecordingBackend>());
    Camera camera;
    ASSERT_TRUE(camera.Create(8, 8, false, false, 0, 0));
    RwGraphics::Instance()->SetCamera(&camera, false);
    RpWorld* rpWorld = PrelitTriangle({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, rpWORLDPOSITIONS | rpWORLDPRELIT);
    ASSERT_NE(rpWorld, nullptr);
    ASSERT_FALSE(rpWorld->instanced);

    EXPECT_TRUE(WorldUtil::Instance()->WriteInstancedWorld(rpWorld, folder.Disk("level.bsp.inst").c_str()));
    // The flag is set on the caller's own world, not on a copy made for writing.
    EXPECT_TRUE(rpWorld->instanced);
    // No view is current any more, which shows that the camera update was ended.
    EXPECT_EQ(RwBackendCurrentView(), nullptr);
    EXPECT_FALSE(WorldPVS::Instance()->GetRenderEverything());
    EXPECT_TRUE(folder.Exists("level.bsp.inst"));

    RpWorldDestroy(rpWorld);
    // The camera is taken out of RwGraphics before it is destroyed, so that no pointer to the
    // local object stays behind; the backend goes last.
    RwGraphics::Instance()->SetCamera(nullptr, false);
    camera.Destroy();
    RwSetBackend(nullptr);
}

TEST(WorldUtil, PrelightSettingsRoundTripThroughTheLevelPage)
{
    WorldPrelightingSettings written;
    // All six values are different, so a swapped field would show, and exact in binary, so they
    // can be compared with == after passing through text.
    written.contrast = {1.5f, 0.75f, 2.0f};
    written.brightness = {-0.25f, 0.125f, 0.5f};
    const std::string page = WriteSettings(written, "prelighting");
    WorldPrelightingSettings read;
    ReadSettings(read, "prelighting", page);
    EXPECT_EQ(read.contrast.x, 1.5f);
    EXPECT_EQ(read.contrast.y, 0.75f);
    EXPECT_EQ(read.contrast.z, 2.0f);
    EXPECT_EQ(read.brightness.x, -0.25f);
    EXPECT_EQ(read.brightness.y, 0.125f);
    EXPECT_EQ(read.brightness.z, 0.5f);
    EXPECT_NE(page.find("[WorldPrelightingSettings] \"prelighting\""), std::string::npos) << page;
    EXPECT_EQ(page.substr(page.size() - 4), "\n}\n\n") << page;
}
