#include "graphics/Clump.h"
#include "graphics/PointLight.h"
#include "graphics/World.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwStream.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"
#include "tests/platform/rwgl/GlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class Probe : public RenderObject
{
public:
    Probe(std::vector<std::string>& calls, const char* name) : m_calls(calls), m_name(name) {}
    void Render() override { m_calls.push_back(std::string("render ") + m_name); }
    void Update(float) override { m_calls.push_back(std::string("update ") + m_name); }

private:
    std::vector<std::string>& m_calls;
    const char* m_name;
};
}

TEST(WorldObjects, ListsKeepTheirOrderAndRemovalTakesTheOpaqueEntryFirst)
{
    LogCapture log;
    std::vector<std::string> calls;
    Probe a(calls, "a"), b(calls, "b"), c(calls, "c");
    World world;
    EXPECT_TRUE(world.AddRenderObject(&a, false));
    EXPECT_TRUE(world.AddRenderObject(&b, true));
    world.AddRenderObject(&c, false);
    world.AddRenderObject(&b, false);
    world.Update(0.5f);
    world.RenderOpaque();
    world.RenderTransparent();
    const std::vector<std::string> expected = {"update a", "update c", "update b", "update b",
                                               "render a", "render c", "render b", "render b"};
    EXPECT_EQ(calls, expected);

    EXPECT_TRUE(world.RemoveRenderObject(&b));
    EXPECT_EQ(world.GetOpaqueObjects(), (std::vector<RenderObject*>{&a, &c}));
    EXPECT_EQ(world.GetTransparentObjects(), (std::vector<RenderObject*>{&b}));
    EXPECT_TRUE(world.RemoveRenderObject(&b));
    EXPECT_FALSE(world.RemoveRenderObject(&b));
    EXPECT_TRUE(log.Contains("World::RemoveRenderObject object not found\n"));
}

TEST(WorldObjects, RelinkKeepsOnlyDynamicLightsInTheWorldAndLightStatesRoundTrip)
{
    LogCapture log;
    World world;
    ASSERT_TRUE(world.CreateWorld());
    PointLight dynamicLight, staticLight;
    ASSERT_TRUE(dynamicLight.Init());
    ASSERT_TRUE(staticLight.Init());
    dynamicLight.SetFlags(Light::kRendererFlags | Light::kDynamicLighting);
    staticLight.SetFlags(Light::kRendererFlags | Light::kStaticLighting);
    world.AddLight(&dynamicLight, true);
    world.AddLight(&staticLight, true);
    EXPECT_EQ(staticLight.GetRpLight()->world, world.GetRpWorld());

    world.Update(0.0f);
    EXPECT_EQ(dynamicLight.GetRpLight()->world, world.GetRpWorld());
    EXPECT_EQ(staticLight.GetRpLight()->world, nullptr);

    // The light switched off is the first: every light's state is kept and
    // set back, not the first one's alone.
    std::vector<bool> states;
    dynamicLight.Enable(false);
    world.SaveLightStates(states);
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
    world.DisableLights();
    EXPECT_FALSE(staticLight.IsEnabled());
    world.RestoreLightStates(states);
    EXPECT_FALSE(dynamicLight.IsEnabled());
    EXPECT_TRUE(staticLight.IsEnabled());

    EXPECT_TRUE(world.RemoveLight(&dynamicLight));
    EXPECT_EQ(dynamicLight.GetRpLight()->world, nullptr);
    EXPECT_FALSE(world.RemoveLight(&dynamicLight));
    EXPECT_TRUE(log.Contains("World::RemoveLight light not found\n"));
    world.RemoveLight(&staticLight);
}

// A renderer world that goes (replaced, destroyed, or with its World) lets
// go of its lights: a light left pointing at it would be taken out of freed
// memory later. A static light stays out of the world; a dynamic one added
// before there is a world joins at the next update.
TEST(WorldObjects, LightsLeaveARendererWorldThatGoesAndStaticLightsStayOut)
{
    PointLight dynamicLight, staticLight;
    ASSERT_TRUE(dynamicLight.Init());
    ASSERT_TRUE(staticLight.Init());
    dynamicLight.SetFlags(Light::kRendererFlags | Light::kDynamicLighting);
    RpLight* dynamicRp = dynamicLight.GetRpLight();
    {
        World world;
        EXPECT_TRUE(world.AddLight(&dynamicLight, true));
        EXPECT_EQ(dynamicRp->world, nullptr);
        ASSERT_TRUE(world.CreateWorld());
        const RwBBox* box = RpWorldGetBBox(world.GetRpWorld());
        for (const float low : {box->inf.x, box->inf.y, box->inf.z})
            EXPECT_EQ(low, -1000.0f);
        for (const float high : {box->sup.x, box->sup.y, box->sup.z})
            EXPECT_EQ(high, 1000.0f);
        world.Update(0.0f);
        EXPECT_EQ(dynamicRp->world, world.GetRpWorld());

        EXPECT_TRUE(world.AddLight(&staticLight, false));
        EXPECT_FALSE(staticLight.IsInWorld());
        EXPECT_EQ(staticLight.GetRpLight()->world, nullptr);
        EXPECT_TRUE(world.RemoveLight(&staticLight));

        ASSERT_TRUE(world.CreateWorld());
        EXPECT_EQ(dynamicRp->world, nullptr);
        world.Update(0.0f);
        EXPECT_EQ(dynamicRp->world, world.GetRpWorld());

        world.DestroyRpWorld();
        EXPECT_EQ(world.GetRpWorld(), nullptr);
        EXPECT_EQ(dynamicRp->world, nullptr);

        ASSERT_TRUE(world.CreateWorld());
        world.Update(0.0f);
        ASSERT_EQ(dynamicRp->world, world.GetRpWorld());
    }
    EXPECT_EQ(dynamicRp->world, nullptr);
}

namespace
{
// A model file of one square, 2 units wide, at depth 5 and centred on x,
// prelit in one colour and unlit, so it shows in that colour.
void WriteSquare(const std::string& path, float x, const RwRGBA& colour)
{
    RpClump* clump = RtSampleCreateClump("Square");
    RpGeometry* geometry = RpGeometryCreate(4, 2, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    const RwV3d corners[4] = {{x - 1.0f, 1.0f, 5.0f}, {x + 1.0f, 1.0f, 5.0f}, {x + 1.0f, -1.0f, 5.0f},
                              {x - 1.0f, -1.0f, 5.0f}};
    for (size_t c = 0; c < 4; ++c)
    {
        target->verts[c] = corners[c];
        geometry->preLitLum[c] = colour;
    }
    RpMaterial* material = RpMaterialCreate();
    RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[0], 0, 1, 2);
    RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[1], 0, 2, 3);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[0], material);
    RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[1], material);
    RpMaterialDestroy(material);
    RpGeometryUnlock(geometry);
    RtSampleAddAtomic(clump, RpClumpGetFrame(clump), geometry);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(RpClumpStreamWrite(clump, stream), nullptr);
    RwStreamClose(stream, nullptr);
    RpClumpDestroy(clump);
}

class WorldObjectsPixelTest : public GlFixture
{
protected:
    // How many pixels of the camera show the colour after the pass.
    int PixelsOf(World& world, void (World::*pass)(), const RwRGBA& colour)
    {
        EXPECT_NE(RwCameraBeginUpdate(m_camera), nullptr);
        ClearCamera(m_camera);
        SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
        (world.*pass)();
        RwCameraEndUpdate(m_camera);
        RwRenderStatesReset();
        const std::vector<RwRGBA> pixels = ReadBack(RwCameraGetRaster(m_camera));
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [&](const RwRGBA& p) {
            return Near(p, colour.red, colour.green, colour.blue, 4);
        }));
    }
};
}

// A model in the world's opaque list shows in the opaque pass alone, one in
// the transparent list in the transparent pass alone; a removed one in none.
TEST_F(WorldObjectsPixelTest, EachObjectPassDrawsTheModelsOfItsOwnList)
{
    TempFolder folder;
    const RwRGBA red{220, 30, 30, 255};
    const RwRGBA blue{30, 30, 220, 255};
    WriteSquare(folder.Disk("red.dff"), -2.0f, red);
    WriteSquare(folder.Disk("blue.dff"), 2.0f, blue);
    Clump opaque, transparent;
    ASSERT_TRUE(opaque.LoadClump(folder.Disk("red.dff").c_str(), "", 0));
    ASSERT_TRUE(transparent.LoadClump(folder.Disk("blue.dff").c_str(), "", 0));
    ASSERT_FALSE(opaque.IsDummy());
    ASSERT_FALSE(transparent.IsDummy());

    World world;
    ASSERT_TRUE(world.CreateWorld());
    world.AddRenderObject(&opaque, false);
    world.AddRenderObject(&transparent, true);
    world.Update(0.0f);
    // The view is 10 units wide and high at depth 5, so each square covers
    // a fifth of its width and height: about 120 of the 64 x 48 pixels.
    const int square = 64 * 48 / 25 / 2;
    EXPECT_GT(PixelsOf(world, &World::RenderOpaque, red), square);
    EXPECT_EQ(PixelsOf(world, &World::RenderOpaque, blue), 0);
    EXPECT_GT(PixelsOf(world, &World::RenderTransparent, blue), square);
    EXPECT_EQ(PixelsOf(world, &World::RenderTransparent, red), 0);

    ASSERT_TRUE(world.RemoveRenderObject(&opaque));
    EXPECT_EQ(PixelsOf(world, &World::RenderOpaque, red), 0);
}
