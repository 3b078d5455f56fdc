#include "graphics/Hud.h"

#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/StartupHooks.h"
#include "graphics/AmbientLight.h"
#include "graphics/Camera.h"
#include "graphics/DebugDisplay.h"
#include "graphics/Font.h"
#include "graphics/OnScreenTrace.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRecordingBackend.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Notes, at each camera update, which camera opened, where it stood and how
// the world's lights stood.
class LightWatchingBackend : public RwRecordingBackend
{
public:
    struct Opening
    {
        RwCamera* camera;
        std::vector<RwUInt32> flags;
        RwInt32 projection;
        RpWorld* cameraWorld;
        Camera* current;
        RwV2d viewOffset;
    };
    RpWorld* world = nullptr;
    std::vector<Opening> openings;

    bool BeginUpdate(const RwBackendView& view) override
    {
        Opening opening{view.camera,
                        {},
                        view.projection,
                        RpCameraGetWorld(view.camera),
                        RwGraphics::Instance()->GetCamera(),
                        view.viewOffset};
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

TEST_F(HudTest, InitAgainStartsOverAndAFailedInitLeavesNothing)
{
    Hud* hud = Hud::Instance();
    ASSERT_TRUE(hud->Init());
    hud->Disable();
    ASSERT_TRUE(hud->Init());
    EXPECT_TRUE(hud->IsEnabled());
    // One HUD light beside the sun, white.
    ASSERT_EQ(m_world.lights.size(), 2u);
    RpLight* light = hud->GetLight()->GetRpLight();
    EXPECT_EQ(m_world.lights[1], light);
    const RwRGBAReal* colour = RpLightGetColor(light);
    EXPECT_FLOAT_EQ(colour->red, 1.0f);
    EXPECT_FLOAT_EQ(colour->green, 1.0f);
    EXPECT_FLOAT_EQ(colour->blue, 1.0f);
    // The HUD camera draws over the whole of the main camera's picture.
    RwRaster* raster = RwCameraGetRaster(hud->GetCamera()->GetRwCamera());
    EXPECT_EQ(RwRasterGetParent(raster), m_main.GetFrameRaster());
    EXPECT_EQ(raster->nOffsetX, 0);
    EXPECT_EQ(raster->nOffsetY, 0);
    EXPECT_EQ(RwRasterGetWidth(raster), 1024);
    EXPECT_EQ(RwRasterGetHeight(raster), 768);

    // Without a camera to draw over, the old camera and light go too.
    m_graphics->SetCamera(nullptr, true);
    EXPECT_FALSE(hud->Init());
    EXPECT_EQ(hud->GetCamera(), nullptr);
    EXPECT_EQ(hud->GetLight(), nullptr);
    EXPECT_EQ(m_world.lights.size(), 1u);
}

TEST_F(HudTest, ThePassFollowsANewMainCameraAndLeavesTheTextStyleAsItWas)
{
    Font plain;
    Font hudFont;
    TextDisplay* text = TextDisplay::Instance();
    text->AddFont("default", &plain);
    text->AddFont("hud", &hudFont);
    Hud* hud = Hud::Instance();
    ASSERT_TRUE(hud->Init());

    // The window changes size: the main camera is made again under the HUD.
    m_graphics->SetCamera(nullptr, true);
    m_main.Destroy();
    ASSERT_TRUE(m_main.Create(640, 480, true, false, 0, 0));
    m_graphics->SetCamera(&m_main, true);
    LogCapture log;
    ASSERT_TRUE(m_main.BeginUpdate());
    hud->Render();
    m_main.EndUpdate();

    RwRaster* raster = RwCameraGetRaster(hud->GetCamera()->GetRwCamera());
    EXPECT_EQ(RwRasterGetParent(raster), m_main.GetFrameRaster());
    EXPECT_EQ(RwRasterGetWidth(raster), 640);
    EXPECT_EQ(RwRasterGetHeight(raster), 480);
    EXPECT_FLOAT_EQ(hud->GetScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(hud->GetScaleY(), 0.8f);
    // Text drawn after the pass keeps the font it had.
    EXPECT_EQ(text->GetStyle().font, &plain);
    EXPECT_EQ(text->GetStyleDepth(), 0);
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}

TEST_F(HudTest, SerializeWritesAnEmptyClosedSection)
{
    FileSystem::DestroyInstance();
    TempFolder folder;
    File* out = FileSystem::Instance()->OpenWriteText(folder.Disk("hud.txt"));
    ASSERT_NE(out, nullptr);
    {
        // A second object after the HUD sits beside it, not inside it.
        AsciiSerializer writer(out, true);
        Hud::Instance()->Serialize(writer, "Hud");
        AmbientLight light;
        light.Serialize(writer, "Lamp");
    }
    FileSystem::Instance()->Close(out);
    const std::string text = folder.Read("hud.txt");
    EXPECT_EQ(text.rfind("[Hud] \"Hud\"\n{\n}\n\n[Ambient Light] \"Lamp\"\n{\n", 0), 0u) << text;
    FileSystem::DestroyInstance();
}

TEST_F(HudTest, RenderPassLightsOnlyTheHudAndPutsEverythingBack)
{
    Hud* hud = Hud::Instance();
    ASSERT_TRUE(hud->Init());
    RpLightSetFlags(m_sun, 3);
    // Whatever offset the HUD camera was left with, the pass draws without one.
    const RwV2d stray{0.25f, -0.5f};
    RwCameraSetViewOffset(hud->GetCamera()->GetRwCamera(), &stray);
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
    // The HUD camera is current and in the world, so the world's lights
    // reach what it draws.
    EXPECT_EQ(pass.current, hud->GetCamera());
    EXPECT_EQ(pass.cameraWorld, &m_world);
    EXPECT_EQ(pass.viewOffset.x, 0.0f);
    EXPECT_EQ(pass.viewOffset.y, 0.0f);
    const auto& after = m_backend->openings[1];
    EXPECT_EQ(after.camera, m_main.GetRwCamera());
    EXPECT_EQ(after.flags, (std::vector<RwUInt32>{3, 0}));
    EXPECT_FALSE(hud->GetLight()->IsEnabled());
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
    // The window camera was outside the world before the pass and stays so.
    EXPECT_EQ(RpCameraGetWorld(m_main.GetRwCamera()), nullptr);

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
