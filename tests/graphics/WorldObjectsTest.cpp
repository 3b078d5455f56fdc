#include "graphics/PointLight.h"
#include "graphics/World.h"
#include "platform/rw/RpWorld.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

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
    world.AddRenderObject(&a, false);
    world.AddRenderObject(&b, true);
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

    std::vector<bool> states;
    staticLight.Enable(false);
    world.SaveLightStates(states);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    world.DisableLights();
    EXPECT_FALSE(dynamicLight.IsEnabled());
    world.RestoreLightStates(states);
    EXPECT_TRUE(dynamicLight.IsEnabled());
    EXPECT_FALSE(staticLight.IsEnabled());

    EXPECT_TRUE(world.RemoveLight(&dynamicLight));
    EXPECT_EQ(dynamicLight.GetRpLight()->world, nullptr);
    EXPECT_FALSE(world.RemoveLight(&dynamicLight));
    EXPECT_TRUE(log.Contains("World::RemoveLight light not found\n"));
    world.RemoveLight(&staticLight);
}
