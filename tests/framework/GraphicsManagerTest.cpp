/*
 * Checks what GraphicsManager sends to the renderer by reading back the 2D draws that the
 * recording backend kept, so no pixels are involved. Coordinates go in as units of a 1024 x 768
 * virtual screen and come out as pixels of the fixture's 256 x 192 camera, a factor of 0.25. One
 * quad is recorded as two draws, which is why the tests expect counts of 2 or 4 and find a second
 * quad at index 2. Draws2D returns pointers into the backend's record, so a test that clears the
 * record has to fetch the draws again. The last two tests follow a background texture and the
 * scene lights from creation to release.
 */
#include "GuiTestSupport.h"

#include "core/Color.h"
#include "framework/gui/BackgroundImage.h"
#include "framework/gui/GraphicsManager.h"
#include "graphics/Light.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCamera.h"

namespace
{
class GraphicsManagerTest : public GuiRecordingTest
{
protected:
    // Fetched when the fixture is constructed, before SetUp installs the backend and the camera.
    // SetUp and TearDown do not recreate the manager, so a test has to undo the settings it leaves
    // in it.
    GraphicsManager* m_manager = GraphicsManager::Instance();
};
}

TEST_F(GraphicsManagerTest, RectangleIsTwoTrianglesScaledToTheCameraRaster)
{
    // Alpha 0.5 becomes 0.5 * 255 = 127.5, cut to 127, hence the 0x7F on top of the expected
    // vertex colour.
    m_manager->DrawRect(NDSIntRect(0, 0, 1024, 768), 0, Color(1.0f, 0.0f, 0.0f, 0.5f));
    const auto draws = Draws2D();
    ASSERT_EQ(draws.size(), 2u);
    // Corners run top-left, top-right, bottom-right, bottom-left. The virtual 1024 x 768 ends at
    // 1024 * 0.25 = 256 and 768 * 0.25 = 192.
    const float xs[4] = {0, 256, 256, 0};
    const float ys[4] = {0, 0, 192, 192};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(draws[0]->vertices2D[i].x, xs[i]);
        EXPECT_FLOAT_EQ(draws[0]->vertices2D[i].y, ys[i]);
        EXPECT_EQ(draws[0]->vertices2D[i].emissiveColor, 0x7FFF0000u);
    }
    // The two triangles share the diagonal from corner 0 to corner 2 and are both listed from the
    // highest corner index down.
    EXPECT_EQ(draws[0]->indices, (std::vector<RwImVertexIndex>{3, 2, 0}));
    EXPECT_EQ(draws[1]->indices, (std::vector<RwImVertexIndex>{2, 1, 0}));
    // Each recorded draw carries the render states it was issued with, so they can be checked
    // after the manager has changed them again.
    const RwRenderStates& states = draws[0]->states;
    EXPECT_EQ(states.TextureRaster(), nullptr);
    EXPECT_EQ(states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEGOURAUD);
    EXPECT_EQ(states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    EXPECT_EQ(states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA);
    // Put back afterwards.
    RwInt32 vertexAlpha = -1;
    // The variable starts at -1 so that a query which writes nothing cannot pass for the expected
    // 0.
    RwRenderStateGet(rwRENDERSTATEVERTEXALPHAENABLE, &vertexAlpha);
    EXPECT_EQ(vertexAlpha, 0);

    // A camera of another size: the same virtual rectangle covers it whole.
    Camera other;
    ASSERT_TRUE(other.Create(100, 60, false, false, 0, 0));
    RwGraphics::Instance()->SetCamera(&other, false);
    m_backend->ClearRecord();
    // The scale now follows the new raster: x 512 * 100 / 1024 = 50, the right edge 1024 gives 100
    // and the bottom edge 768 gives 60.
    m_manager->DrawRect(NDSIntRect(512, 384, 512, 384), 0, Color(1.0f, 1.0f, 1.0f));
    ASSERT_EQ(Draws2D().size(), 2u);
    EXPECT_FLOAT_EQ(Draws2D()[0]->vertices2D[0].x, 50.0f);
    EXPECT_FLOAT_EQ(Draws2D()[0]->vertices2D[2].x, 100.0f);
    EXPECT_FLOAT_EQ(Draws2D()[0]->vertices2D[2].y, 60.0f);
    // The fixture's camera has to be current again before the local one is destroyed, or
    // RwGraphics would keep pointing at a camera that is gone.
    RwGraphics::Instance()->SetCamera(&m_camera, false);
    other.Destroy();
}

// Depth 0 to 8192, both ends included, is spread linearly over the camera's clip planes. A depth
// outside that range drops the whole draw and is not clamped.
TEST_F(GraphicsManagerTest, DepthMapsIntoTheClipRangeAndOutsideIsDropped)
{
    RwCamera* camera = m_camera.GetRwCamera();
    struct Case
    {
        int depth;
        bool drawn;
        float z; // camera distance
    };
    // With planes at 1 and 1001, depth 4096 is halfway: 1 + 1000 * 4096 / 8192 = 501. The last two
    // cases lie one step outside each end.
    const Case cases[] = {{0, true, kNear}, {8192, true, kFar}, {4096, true, 501.0f}, {-1, false, 0}, {8193, false, 0}};
    for (RwCameraProjection projection : {rwPERSPECTIVE, rwPARALLEL})
    {
        RwCameraSetProjection(camera, projection);
        for (const Case& c : cases)
        {
            m_backend->ClearRecord();
            m_manager->DrawRect(NDSIntRect(10, 10, 20, 20), c.depth, Color(1.0f, 1.0f, 1.0f));
            const auto draws = Draws2D();
            ASSERT_EQ(draws.size(), c.drawn ? 2u : 0u) << c.depth;
            if (!c.drawn)
                continue;
            // Screen z is built from the reciprocal of the distance in a perspective view and from
            // the distance itself in a parallel one, while rhw is the reciprocal in both.
            const float zs = projection == rwPERSPECTIVE ? 1.0f / c.z : c.z;
            const RwIm2DVertex& v = draws[0]->vertices2D[0];
            EXPECT_FLOAT_EQ(v.z, zs * RwCameraGetZScale(camera) + RwCameraGetZShift(camera)) << c.depth;
            EXPECT_FLOAT_EQ(v.rhw, 1.0f / c.z) << c.depth;
        }
    }
    // The loop ends in parallel projection, so perspective is set again for the checks below.
    RwCameraSetProjection(camera, rwPERSPECTIVE);
    // The near plane lands on the near screen z, the far one on the far.
    m_backend->ClearRecord();
    m_manager->DrawRect(NDSIntRect(0, 0, 1, 1), 0, Color(1.0f, 1.0f, 1.0f));
    m_manager->DrawRect(NDSIntRect(0, 0, 1, 1), 8192, Color(1.0f, 1.0f, 1.0f));
    // Index 0 is the first triangle of the near rectangle and index 2 the first of the far one,
    // since each rectangle takes two draws.
    EXPECT_NEAR(Draws2D()[0]->vertices2D[0].z, RwIm2DGetNearScreenZ(), 1e-5);
    EXPECT_NEAR(Draws2D()[2]->vertices2D[0].z, RwIm2DGetFarScreenZ(), 1e-5);
}

TEST_F(GraphicsManagerTest, TextureCoversItsRasterSizeWithFullTexelRange)
{
    Texture* texture = m_pictures->Load(m_pictures->WriteSolid("pic.bmp", 256, 128));
    ASSERT_NE(texture, nullptr);
    m_manager->DrawTexture(texture, 100, 50, 10);
    const auto draws = Draws2D();
    ASSERT_EQ(draws.size(), 2u);
    // No size is passed, so it comes from the raster: 100 + 256 = 356 on the right and 50 + 128 =
    // 178 at the bottom.
    const Box box = VirtualBox(*draws[0]);
    EXPECT_FLOAT_EQ(box.left, 100.0f);
    EXPECT_FLOAT_EQ(box.right, 356.0f);
    EXPECT_FLOAT_EQ(box.top, 50.0f);
    EXPECT_FLOAT_EQ(box.bottom, 178.0f);
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(draws[0]->vertices2D[i].u, us[i]);
        EXPECT_FLOAT_EQ(draws[0]->vertices2D[i].v, vs[i]);
    }
    const RwRenderStates& states = draws[0]->states;
    EXPECT_EQ(states.TextureRaster(), texture->GetRaster());
    // An opaque draw leaves blending off and shades flat, unlike the half-transparent rectangle in
    // the first test, which blends and uses Gouraud shading.
    EXPECT_EQ(states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 0);
    EXPECT_EQ(states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEFLAT);
    EXPECT_EQ(states.Get(rwRENDERSTATETEXTUREFILTER), rwFILTERLINEAR);
    EXPECT_EQ(states.Get(rwRENDERSTATETEXTUREADDRESSU), rwTEXTUREADDRESSCLAMP);
    EXPECT_EQ(states.Get(rwRENDERSTATEZWRITEENABLE), 1);
    EXPECT_EQ(states.Get(rwRENDERSTATEZTESTENABLE), 1);
    EXPECT_EQ(draws[0]->vertices2D[0].emissiveColor, 0xFFFFFFFFu);
}

TEST_F(GraphicsManagerTest, QuadCornersInSixteenthsTakeTheirTexelsInOrder)
{
    Texture* texture = m_pictures->Load(m_pictures->WriteSolid("pic.bmp", 64, 32));
    ASSERT_NE(texture, nullptr);
    // A quad turned a quarter: corner 0 is the source's top-left.
    const int corners[4][2] = {{160, 8}, {160, 168}, {0, 168}, {0, 8}};
    // Corner values are sixteenths of a virtual unit: 160 is 10 units, 8 is 0.5 and 168 is 10.5.
    // The source rectangle is in texels, so on a 64 x 32 picture u runs from 16 / 64 = 0.25 to 48
    // / 64 = 0.75 and v from 8 / 32 = 0.25 to 24 / 32 = 0.75.
    m_manager->DrawTextureQuad(texture, corners, 0, NDSIntRect(16, 8, 32, 16), Color(1.0f, 1.0f, 1.0f, 0.5f));
    const auto draws = Draws2D();
    ASSERT_EQ(draws.size(), 2u);
    const RwIm2DVertex* v = draws[0]->vertices2D.data();
    EXPECT_FLOAT_EQ(v[0].x, 10.0f * kScale);
    EXPECT_FLOAT_EQ(v[0].y, 0.5f * kScale);
    EXPECT_FLOAT_EQ(v[2].y, 10.5f * kScale);
    const float us[4] = {0.25f, 0.75f, 0.75f, 0.25f};
    const float vs[4] = {0.25f, 0.25f, 0.75f, 0.75f};
    // Texture coordinates follow the corner's index and not its place on screen, which is what
    // lets a caller turn a picture by reordering the corners.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].u, us[i]) << i;
        EXPECT_FLOAT_EQ(v[i].v, vs[i]) << i;
    }
    // Alpha other than 1 blends per vertex.
    EXPECT_EQ(draws[0]->states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    EXPECT_EQ(v[0].emissiveColor, 0x7FFFFFFFu);

    // Without a loaded texture nothing is drawn.
    m_backend->ClearRecord();
    m_manager->DrawTextureQuad(nullptr, corners, 0, NDSIntRect(0, 0, 1, 1), Color(1.0f, 1.0f, 1.0f));
    m_manager->DrawTexture(nullptr, 0, 0, 0);
    EXPECT_TRUE(Draws2D().empty());
}

TEST_F(GraphicsManagerTest, LineIsABandOnOneSideOfTheSegment)
{
    const float from[2] = {0.0f, 0.0f};
    const float to[2] = {100.0f, 0.0f};
    // The band is offset from the segment by its width along (dy, -dx). Going right, (100, 0)
    // gives an offset of (0, -8), so the band lies above the line; going down, as below, it lies
    // to the right.
    m_manager->DrawLine(from, to, 0, 8, Color(0.0f, 1.0f, 0.0f));
    auto draws = Draws2D();
    ASSERT_EQ(draws.size(), 2u);
    const Box box = VirtualBox(*draws[0]);
    EXPECT_FLOAT_EQ(box.left, 0.0f);
    EXPECT_FLOAT_EQ(box.right, 100.0f);
    EXPECT_FLOAT_EQ(box.top, -8.0f);
    EXPECT_FLOAT_EQ(box.bottom, 0.0f);
    EXPECT_EQ(draws[0]->states.Get(rwRENDERSTATECULLMODE), rwCULLMODECULLNONE);
    EXPECT_EQ(draws[0]->states.TextureRaster(), nullptr);

    // Integer points; a vertical segment puts the band to its right.
    m_backend->ClearRecord();
    const int top[2] = {40, 0};
    const int bottom[2] = {40, 60};
    GraphicsManager::DrawLine(top, bottom, 0, 4, Color(0.0f, 1.0f, 0.0f));
    draws = Draws2D();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_FLOAT_EQ(VirtualBox(*draws[0]).left, 40.0f);
    EXPECT_FLOAT_EQ(VirtualBox(*draws[0]).right, 44.0f);

    // A segment without length has no direction: nothing, no division by zero.
    m_backend->ClearRecord();
    GraphicsManager::DrawLine(top, top, 0, 4, Color(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(Draws2D().empty());
}

TEST_F(GraphicsManagerTest, StatesAreLeftToTheCallerWhileTheSwitchIsOff)
{
    Texture* texture = m_pictures->Load(m_pictures->WriteSolid("pic.bmp", 8, 8));
    // With the switch off, both draws run with whatever states are current, here the reset
    // defaults. That is why the textured quad records no raster and the half-transparent rectangle
    // no blending.
    SetImmediate2DStates(false);
    m_manager->DrawTexture(texture, 0, 0, 0);
    m_manager->DrawRect(NDSIntRect(0, 0, 8, 8), 0, Color(1.0f, 1.0f, 1.0f, 0.5f));
    // The switch is global, so it is turned on again before the first assertion that could leave
    // the test early.
    SetImmediate2DStates(true);
    const auto draws = Draws2D();
    // DrawTexture draws nothing for a null texture, so a count of four also shows that the picture
    // was loaded.
    ASSERT_EQ(draws.size(), 4u);
    for (const auto* draw : draws)
    {
        EXPECT_EQ(draw->states.TextureRaster(), nullptr);
        EXPECT_EQ(draw->states.Get(rwRENDERSTATEZWRITEENABLE), 1); // the reset default
        EXPECT_EQ(draw->states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 0);
    }
}

TEST_F(GraphicsManagerTest, BrightnessDimsTheMainScreenThroughTheOverlay)
{
    struct Case
    {
        float brightness;
        RwUInt32 colour; // 0: nothing drawn
    };
    // The overlay is black with alpha -brightness / 16: -8 gives 0.5, stored as 0x7F, and -16
    // gives full black. Zero, positive values and values below -16 draw no overlay.
    const Case cases[] = {{-8.0f, 0x7F000000u}, {-16.0f, 0xFF000000u}, {0.0f, 0}, {-20.0f, 0}, {4.0f, 0}};
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        m_manager->SetBrightness(c.brightness, GraphicsManager::kMainScreen);
        // The value is stored as given, including -20 and 4, which the overlay then ignores.
        EXPECT_EQ(m_manager->GetBrightness(0), c.brightness);
        m_manager->DrawDimming();
        const auto draws = Draws2D();
        ASSERT_EQ(draws.size(), c.colour != 0 ? 2u : 0u) << c.brightness;
        if (c.colour == 0)
            continue;
        EXPECT_EQ(draws[0]->vertices2D[0].emissiveColor, c.colour);
        const Box box = VirtualBox(*draws[0]);
        EXPECT_FLOAT_EQ(box.right, 1024.0f);
        EXPECT_FLOAT_EQ(box.bottom, 768.0f);
        // The overlay sits on the near plane, depth 0, and covers the whole virtual screen.
        EXPECT_FLOAT_EQ(draws[0]->vertices2D[0].rhw, 1.0f / kNear);
    }
    // The sub screen is kept apart and does not dim the main one.
    m_manager->SetBrightness(0.0f, 0);
    // The main screen was set to 0 just before, so any dimming found now could come only from the
    // sub screen's -16.
    m_manager->SetBrightness(-16.0f, GraphicsManager::kSubScreen);
    EXPECT_EQ(m_manager->GetBrightness(1), -16.0f);
    EXPECT_EQ(m_manager->GetDimming(), 0.0f);
    // Put back because the manager keeps its brightness after this test.
    m_manager->SetBrightness(0.0f, 1);
    // No other screens.
    m_manager->SetBrightness(-3.0f, 2);
    EXPECT_TRUE(m_log.Contains("GraphicsManager::SetBrightness: no screen 2"));
    EXPECT_EQ(m_manager->GetBrightness(2), 0.0f);
}

// The scale comes from the current camera's raster, so without a camera rectangles and lines are
// both skipped.
TEST_F(GraphicsManagerTest, NothingIsDrawnWithoutACamera)
{
    RwGraphics::Instance()->SetCamera(nullptr, false);
    m_manager->DrawRect(NDSIntRect(0, 0, 10, 10), 0, Color(1.0f, 1.0f, 1.0f));
    const float a[2] = {0, 0};
    const float b[2] = {5, 5};
    GraphicsManager::DrawLine(a, b, 0, 2, Color(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(Draws2D().empty());
}

TEST_F(GraphicsManagerTest, BackgroundIsDrawnAtTheOriginBehindEverything)
{
    BackgroundImage missing;
    EXPECT_FALSE(missing.Load(m_pictures->Folder().Engine("none.bmp").c_str()));
    // Rendering after a failed load is allowed and draws nothing.
    missing.Render();
    EXPECT_TRUE(Draws2D().empty());

    BackgroundImage background;
    ASSERT_TRUE(background.Load(m_pictures->WriteSolid("back.bmp", 1024, 768).c_str()));
    background.Render();
    const auto draws = Draws2D();
    ASSERT_EQ(draws.size(), 2u);
    const Box box = VirtualBox(*draws[0]);
    EXPECT_FLOAT_EQ(box.left, 0.0f);
    EXPECT_FLOAT_EQ(box.right, 1024.0f);
    EXPECT_FLOAT_EQ(box.bottom, 768.0f);
    // An rhw of 1 / 1001 places the picture on the far plane, so anything drawn at a smaller depth
    // passes in front of it.
    EXPECT_FLOAT_EQ(draws[0]->vertices2D[0].rhw, 1.0f / kFar);

    // Kept only to be compared with the manager's list after the release; it must not be followed
    // from then on.
    Texture* texture = background.GetTexture();
    background.Release();
    EXPECT_EQ(background.GetTexture(), nullptr);
    const auto& listed = TextureManager::Instance()->GetTextures();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), texture), listed.end());
}

TEST_F(GraphicsManagerTest, SceneLightsJoinTheWorldAndLeaveItTogether)
{
    const RwBBox bounds{{100.0f, 100.0f, 100.0f}, {-100.0f, -100.0f, -100.0f}};
    RpWorld* world = RpWorldCreate(&bounds);
    ASSERT_NE(world, nullptr);
    // AddDirectionalLight joins a new light to the world set here, so this has to come before the
    // first call.
    RwGraphics::Instance()->SetWorld(world);

    const Quaternion turned(0.7071068f, 0.0f, 0.7071068f, 0.0f);
    Light* first = m_manager->AddDirectionalLight(turned, Color(0.5f, 0.25f, 1.0f));
    Light* second = m_manager->AddDirectionalLight(Quaternion(), Color(1.0f, 1.0f, 1.0f));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_manager->GetLightCount(), 2);
    EXPECT_EQ(m_manager->GetLight(0), first);
    EXPECT_EQ(m_manager->GetLight(1), second);
    ASSERT_EQ(world->lights.size(), 2u);
    EXPECT_EQ(world->lights[0], first->GetRpLight());
    EXPECT_EQ(RpLightGetType(first->GetRpLight()), rpLIGHTDIRECTIONAL);
    // Lighting atomics and sectors, marked dynamic.
    EXPECT_EQ(first->GetFlags(), 259);
    // 259 is 256 + 3. The underlying RpLight reports only the 3, while the 256 shows up in the
    // flags of Light itself.
    EXPECT_EQ(RpLightGetFlags(first->GetRpLight()), 3u);
    EXPECT_FLOAT_EQ(RpLightGetColor(first->GetRpLight())->green, 0.25f);
    EXPECT_FLOAT_EQ(first->GetIntensity(), 1.0f);
    EXPECT_FLOAT_EQ(first->GetRotation().y, turned.y);

    // An index outside the list is refused, not read.
    EXPECT_EQ(m_manager->GetLight(2), nullptr);
    EXPECT_EQ(m_manager->GetLight(-1), nullptr);
    EXPECT_TRUE(m_log.Contains("GraphicsManager::GetLight: no light 2 of 2"));

    // Empties the manager's list and takes the lights out of the world as well, so first and
    // second are not used after this.
    m_manager->RemoveAllLights();
    EXPECT_EQ(m_manager->GetLightCount(), 0);
    EXPECT_TRUE(world->lights.empty());
    // A second call runs on an already empty list.
    m_manager->RemoveAllLights();

    // Without a world the light is kept out of any.
    RwGraphics::Instance()->SetWorld(nullptr);
    Light* loose = m_manager->AddDirectionalLight(Quaternion(), Color(1.0f, 1.0f, 1.0f));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(RpLightGetWorld(loose->GetRpLight()), nullptr);
    EXPECT_FALSE(loose->IsInWorld());
    m_manager->RemoveAllLights();
    RpWorldDestroy(world);
    RwGraphics::Instance()->SetCamera(&m_camera, false);
}
