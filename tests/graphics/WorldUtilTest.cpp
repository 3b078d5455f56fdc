#include "graphics/World.h"
#include "graphics/WorldUtil.h"
#include "platform/rw/RpWorld.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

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
    WorldUtil::Instance()->ModifyVertexColors(&world, {1, 2, 0.5f}, {0.1f, 0, -0.1f});
    const RwRGBA* scaled = RpWorldSectorGetPreLightColors(world.GetRpWorld()->sectors[0]);
    struct Expected
    {
        int red, green, blue, alpha;
    };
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
    EXPECT_EQ(scaled[0].red, 35);
    EXPECT_TRUE(log.Contains("WorldUtil::ModifyVertexColors: world is already instanced, no changes done\n"));

    RpWorld* unlit = PrelitTriangle({}, rpWORLDPOSITIONS);
    EXPECT_FALSE(WorldUtil::Instance()->WriteInstancedWorld(unlit, folder.Disk("missing/dir/x.inst").c_str()));
    RpWorldDestroy(unlit);
    EXPECT_EQ(WorldUtil::Instance()->InstanceWorld(folder.Disk("absent.bsp").c_str()), nullptr);
    EXPECT_TRUE(log.Contains("WorldUtil::InstanceWorld failed to create stream"));
    RpWorld* read = WorldUtil::Instance()->InstanceWorld(path.c_str());
    EXPECT_NE(read, nullptr);
    RpWorldDestroy(read);
}
