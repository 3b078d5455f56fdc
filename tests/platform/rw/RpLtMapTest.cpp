/*
 * Checks the light map data kept on worlds, sectors and materials, using a world of one triangle.
 * The first test covers the render style and the flags. The second follows a texture's reference
 * count while a sector takes it, drops it and is destroyed with its world. Each step depends on
 * the count left by the one before, so their order matters.
 */
#include "platform/rw/RpLtMap.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
RpWorld* OneTriangleWorld(RpMaterial* material)
{
    const RwV3d vertices[3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const RpPolygon polygons[1] = {{0, {0, 1, 2}}};
    // The arrays are locals and the world outlives them, so creation has to copy what it needs.
    RpMaterial* materials[1] = {material};
    return RpWorldCreateFromTriangles(rpWORLDPOSITIONS, materials, vertices, {}, {}, {}, polygons);
}
}

TEST(RpLtMapTest, WorldsStartShowingBothAndRefuseAStyleThatShowsNothing)
{
    RpMaterial* material = RpMaterialCreate();
    RpWorld* world = OneTriangleWorld(material);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(RpLtMapWorldGetRenderStyle(world), rpLTMAPSTYLERENDERBASE | rpLTMAPSTYLERENDERLIGHTMAP);
    EXPECT_TRUE(RpLtMapWorldSetRenderStyle(rpLTMAPSTYLERENDERLIGHTMAP, world));
    EXPECT_EQ(RpLtMapWorldGetRenderStyle(world), rpLTMAPSTYLERENDERLIGHTMAP);
    EXPECT_FALSE(RpLtMapWorldSetRenderStyle(0, world));
    EXPECT_FALSE(RpLtMapWorldSetRenderStyle(rpLTMAPSTYLERENDERBASE, nullptr));
    // The two refused calls must leave the earlier style in place.
    EXPECT_EQ(RpLtMapWorldGetRenderStyle(world), rpLTMAPSTYLERENDERLIGHTMAP);

    RpWorldSector* sector = world->sectors[0];
    EXPECT_EQ(RpLtMapWorldSectorGetFlags(sector), 0u);
    EXPECT_EQ(RpLtMapMaterialGetFlags(material), 0u);
    RpLtMapWorldSectorSetFlags(sector, rpLTMAPOBJECTLIGHTMAP);
    RpLtMapMaterialSetFlags(material, rpLTMAPMATERIALLIGHTMAP);
    EXPECT_EQ(RpLtMapWorldSectorGetFlags(sector), static_cast<RwUInt32>(rpLTMAPOBJECTLIGHTMAP));
    // Reading the flags through the world shows that it refers to the same material, not to a
    // copy.
    EXPECT_EQ(RpLtMapMaterialGetFlags(RpWorldGetMaterial(world, 0)), static_cast<RwUInt32>(rpLTMAPMATERIALLIGHTMAP));
    RpWorldDestroy(world);
    RpMaterialDestroy(material);
}

TEST(RpLtMapTest, ASectorKeepsItsLightMapUntilDroppedOrDestroyed)
{
    RpMaterial* material = RpMaterialCreate();
    RpWorld* world = OneTriangleWorld(material);
    // The world holds its own reference, so the material can be released at once.
    RpMaterialDestroy(material);
    RpWorldSector* sector = world->sectors[0];
    RwTexture* lightMap = RwTextureCreate(RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE));
    RwTextureAddRef(lightMap); // the test's own, to see the sector let go of its one

    const std::vector<RwTexCoords> tooFew(2, RwTexCoords{0, 0});
    // Two coordinates for three vertices are refused. The refusal must not use up a reference, or
    // the counts below would be off.
    EXPECT_FALSE(RpLtMapWorldSectorSetLightMap(sector, lightMap, tooFew));
    EXPECT_EQ(RpLtMapWorldSectorGetLightMap(sector), nullptr);

    const std::vector<RwTexCoords> corners = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
    const RwUInt32 revision = sector->revision;
    ASSERT_TRUE(RpLtMapWorldSectorSetLightMap(sector, lightMap, corners));
    EXPECT_EQ(RpLtMapWorldSectorGetLightMap(sector), lightMap);
    ASSERT_EQ(RpLtMapWorldSectorGetTexCoords(sector).size(), 3u);
    EXPECT_EQ(RpLtMapWorldSectorGetTexCoords(sector)[2].v, 0.6f);
    // The drawing side rebuilds its buffers when the light map comes or goes.
    EXPECT_NE(sector->revision, revision);

    const RwUInt32 withMap = sector->revision;
    RpLtMapWorldDestroyLightMaps(world);
    EXPECT_EQ(RpLtMapWorldSectorGetLightMap(sector), nullptr);
    EXPECT_TRUE(RpLtMapWorldSectorGetTexCoords(sector).empty());
    EXPECT_NE(sector->revision, withMap);
    EXPECT_EQ(RwTextureGetRefCount(lightMap), 1);

    // A successful set takes over one reference: the count goes from 1 to 2 here, stays 2 when
    // set, and falls to 1 with the world.
    RwTextureAddRef(lightMap);
    ASSERT_TRUE(RpLtMapWorldSectorSetLightMap(sector, lightMap, corners));
    RpWorldDestroy(world);
    EXPECT_EQ(RwTextureGetRefCount(lightMap), 1);
    RwTextureDestroy(lightMap);
}
