#include "graphics/Hud.h"

#include "core/StartupHooks.h"
#include "graphics/AmbientLight.h"
#include "graphics/Camera.h"
#include "graphics/DebugDisplay.h"
#include "graphics/OnScreenTrace.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwRecordingBackend.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Notes, at each camera update, which camera opened and how the world's
// lights stood.
class LightWatchingBackend : public RwRecordingBackend
{
public:
    struct Opening
    {
        RwCamera* camera;
        std::vector<RwUInt32> flags;
        RwInt32 projection;
    };
    RpWorld* world = nullptr;
    std::vector<Opening> openings;

    bool BeginUpdate(const RwBackendView& view) override
    {
        Opening opening{view.camera, {}, view.projection};
        if (world != nullptr)
            for (RpLight* light : world->lights)
                opening.flags.push_back(RpLightGetFlags(light));
        openings.push_back(opening);
        return RwRecordingBackend::BeginUpdate(view);
    }
};

class HudTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<LightWatchingBackend>();
        m_backend = backend.get();
        m_backend->world = &m_world;
        RwSetBackend(std::move(backend));
        Hud::DestroyInstance();
        TextDisplay::DestroyInstance();
        ASSERT_TRUE(m_main.Create(1024, 768, true, false, 0, 0));
        m_graphics = RwGraphics::Instance();
        m_graphics->SetWorld(&m_world);
        m_graphics->SetCamera(&m_main, true);
        m_sun = RpLightCreate(rpLIGHTDIRECTIONAL);
        RpWorldAddLight(&m_world, m_sun);
    }
    void TearDown() override
    {
        Hud::DestroyInstance();
        TextDisplay::DestroyInstance();
        RpWorldRemoveLight(&m_world, m_sun);
        RpLightDestroy(m_sun);
        m_graphics->SetWorld(nullptr);
        m_graphics->SetCamera(nullptr, false);
        m_main.Destroy();
        RwSetBackend(nullptr);
    }

    LightWatchingBackend* m_backend = nullptr;
    RwGraphics* m_graphics = nullptr;
    RpWorld m_world;
    Camera m_main;
    RpLight* m_sun = nullptr;
};
}

TEST_F(HudTest, InitMakesAParallelSubCameraAndASwitchedOffLight)
{
    Hud* hud = Hud::Instance();
    ASSERT_TRUE(hud->Init());
    SubCamera* camera = hud->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetParent(), &m_main);
    RwCamera* rw = camera->GetRwCamera();
    EXPECT_EQ(RwCameraGetProjection(rw), rwPARALLEL);
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(rw), 0.1f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(rw), 1000.0f);
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(rw)->x, 0.4f);
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(rw)->y, 0.3f);
    ASSERT_NE(hud->GetLight(), nullptr);
    EXPECT_EQ(hud->GetLight()->GetFlags(), 0x103);
    EXPECT_FALSE(hud->GetLight()->IsEnabled());
    RpLight* light = hud->GetLight()->GetRpLight();
    EXPECT_EQ(RpLightGetType(light), rpLIGHTAMBIENT);
    EXPECT_EQ(RpLightGetWorld(light), &m_world);
    EXPECT_EQ(RpLightGetFlags(light), 0u);
    EXPECT_FLOAT_EQ(RpLightGetColor(light)->red, 1.0f);

    // Exit takes the light away even when the world has already let it go.
    RpWorldRemoveLight(&m_world, light);
    hud->Exit();
    EXPECT_EQ(hud->GetLight(), nullptr);
    EXPECT_EQ(hud->GetCamera(), nullptr);
    EXPECT_EQ(m_world.lights.size(), 1u);

    // Without a camera to draw over there is nothing to make.
    LogCapture log;
    m_graphics->SetCamera(nullptr, true);
    EXPECT_FALSE(hud->Init());
    EXPECT_TRUE(log.Contains("Hud::Init: no current camera"));
}

TEST_F(HudTest, RenderPassLightsOnlyTheHudAndPutsEverythingBack)
{
    Hud* hud = Hud::Instance();
    ASSERT_TRUE(hud->Init());
    RpLightSetFlags(m_sun, 3);
    ASSERT_TRUE(m_main.BeginUpdate());
    m_backend->openings.clear();
    hud->Render();

    // The main camera's update ended, the HUD camera's ran, the main one's
    // began again.
    ASSERT_EQ(m_backend->openings.size(), 2u);
    const auto& pass = m_backend->openings[0];
    EXPECT_EQ(pass.camera, hud->GetCamera()->GetRwCamera());
    EXPECT_EQ(pass.projection, rwPARALLEL);
    // During the pass the sun is off and the HUD light on.
    EXPECT_EQ(pass.flags, (std::vector<RwUInt32>{0, 3}));
    const auto& after = m_backend->openings[1];
    EXPECT_EQ(after.camera, m_main.GetRwCamera());
    EXPECT_EQ(after.flags, (std::vector<RwUInt32>{3, 0}));
    EXPECT_TRUE(m_main.IsInUpdate());
    EXPECT_FALSE(hud->GetCamera()->IsInUpdate());

    // The main camera is current again, and back in the world it was in.
    EXPECT_EQ(m_graphics->GetCamera(), &m_main);
    EXPECT_EQ(RpCameraGetWorld(m_main.GetRwCamera()), &m_world);
    EXPECT_EQ(RpCameraGetWorld(hud->GetCamera()->GetRwCamera()), nullptr);
    // The text display is scaled to the 800 x 600 virtual screen and keeps it.
    EXPECT_FLOAT_EQ(TextDisplay::Instance()->GetDisplayScaleX(), 1.28f);
    EXPECT_FLOAT_EQ(TextDisplay::Instance()->GetDisplayScaleY(), 1.28f);
    EXPECT_FLOAT_EQ(hud->GetScaleX(), 1.28f);
    EXPECT_EQ(TextDisplay::Instance()->GetStyleDepth(), 0);
    m_main.EndUpdate();

    // Switched off, the pass does nothing.
    hud->Disable();
    m_backend->openings.clear();
    hud->Render();
    EXPECT_TRUE(m_backend->openings.empty());
    hud->Enable();
    EXPECT_TRUE(hud->IsEnabled());
}

TEST_F(HudTest, AHudPassBesideASceneCameraLeavesNothingBehindOnExit)
{
    // As the level draws with its effects camera: that camera in the world,
    // the window camera current outside it while the HUD pass runs.
    Hud* hud = Hud::Instance();
    ASSERT_TRUE(hud->Init());
    Camera scene;
    ASSERT_TRUE(scene.Create(256, 256, true, true, 32, 0));
    m_graphics->SetCamera(&scene, true);
    m_graphics->SetCamera(&m_main, false);
    ASSERT_TRUE(m_main.BeginUpdate());
    hud->Render();
    m_main.EndUpdate();
    EXPECT_EQ(m_graphics->GetCamera(), &m_main);

    hud->Exit();
    // A camera moved into the world afterwards does not read the HUD
    // camera that is gone.
    m_graphics->SetCamera(&scene, true);
    EXPECT_EQ(RpCameraGetWorld(scene.GetRwCamera()), &m_world);
    m_graphics->SetCamera(&m_main, true);
    scene.Destroy();
}

TEST_F(HudTest, ProgramStartUpMakesTheDisplays)
{
    Hud::DestroyInstance();
    DebugDisplay::DestroyInstance();
    TextDisplay::DestroyInstance();
    const StartupContext context;
    for (StartupStep step : {StartupStep::TextDisplay, StartupStep::Hud, StartupStep::DebugDisplay})
        EXPECT_TRUE(StartupHooks::Run(step, context)) << StartupHooks::Name(step);
    EXPECT_TRUE(TextDisplay::HasInstance());
    EXPECT_TRUE(Hud::HasInstance());
    EXPECT_TRUE(DebugDisplay::HasInstance());
    // Nothing is set up until a state starts them.
    EXPECT_EQ(Hud::Instance()->GetCamera(), nullptr);
    EXPECT_EQ(DebugDisplay::Instance()->GetCategories(), nullptr);
}

TEST(OnScreenTraceTest, StartsEmptyAndOff)
{
    const OnScreenTrace trace;
    EXPECT_FALSE(trace.IsEnabled());
    EXPECT_EQ(trace.GetLineIndex(), 0);
    for (int line = 0; line < OnScreenTrace::kLineCount; ++line)
        EXPECT_STREQ(trace.GetLine(line), "");
    EXPECT_STREQ(trace.GetLine(OnScreenTrace::kLineCount), "");
}
