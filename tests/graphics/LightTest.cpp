/*
 * Exercises the light classes and the Material view against a recording backend, which keeps what
 * each draw was lit with instead of needing a screen. Light tests set values on a wrapper and read
 * them back from the renderer light, its frame or a recorded draw. Serialization tests go through
 * Save and Load, which pass text through files in a temporary folder. Material tests wrap a
 * renderer material that the test creates and frees itself, then compare the view's float values
 * with the material's bytes.
 */
#include "graphics/AmbientLight.h"
#include "graphics/DirectionalLight.h"
#include "graphics/Material.h"
#include "graphics/PointLight.h"
#include "graphics/RenderWareLight.h"
#include "graphics/SoftSpotLight.h"
#include "graphics/SpotLight.h"

#include "LitGrid.h"
#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/MathUtil.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRecordingBackend.h"
#include "platform/rw/RwTexture.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// Gives each test a fresh FileSystem singleton and its own backend. The singleton is dropped both
// before and after, so no test inherits one from its neighbour.
class LightTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::DestroyInstance();
        auto backend = std::make_unique<RwRecordingBackend>();
        // The pointer is taken before the move, because ownership then passes to RwSetBackend.
        // m_backend only borrows the backend and must not be used once TearDown has replaced it.
        m_backend = backend.get();
        RwSetBackend(std::move(backend));
    }
    void TearDown() override
    {
        RwSetBackend(nullptr);
        FileSystem::DestroyInstance();
    }

    // Serializes the object under the name "light" and returns the text. Saving can change the
    // object: a light loses flag bits that have no entry, as WritingKeepsOnlyTheFourFlagBits
    // shows.
    std::string Save(Object& object)
    {
        File* out = FileSystem::Instance()->OpenWriteText(m_folder.Disk("out.txt"));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot stand in a function that returns a string.
        EXPECT_NE(out, nullptr);
        {
            // The inner block ends the serializer's life before the file is closed, so its
            // destructor still runs with the file open. Load does the same.
            AsciiSerializer writer(out, true);
            object.Serialize(writer, "light");
        }
        FileSystem::Instance()->Close(out);
        return m_folder.Read("out.txt");
    }

    // Reads the text into an existing object. The name in the text has to be "light" as well,
    // which is why the hand-written pages below use it. A failed ASSERT here leaves only Load, not
    // the calling test.
    void Load(Object& object, const std::string& text)
    {
        m_folder.Write("in.txt", text);
        File* in = FileSystem::Instance()->OpenReadText(m_folder.Disk("in.txt"));
        ASSERT_NE(in, nullptr);
        {
            AsciiSerializer reader(in, false);
            object.Serialize(reader, "light");
        }
        FileSystem::Instance()->Close(in);
    }

    // What the one model of the grid is lit with when it is drawn.
    const RwRecordingBackend::Draw& DrawGrid(LitGrid& grid)
    {
        // Clearing first makes the count of one draw below mean this draw alone. The returned
        // reference points into the record, so read it before calling DrawGrid again.
        m_backend->ClearRecord();
        RpClumpRender(grid.clump);
        EXPECT_EQ(m_backend->draws.size(), 1u);
        return m_backend->draws.back();
    }

    RwRecordingBackend* m_backend = nullptr;
    TempFolder m_folder;
};

// A light whose renderer kind can be changed between Inits, to see an Init fail.
class KindLight : public Light
{
public:
    int kind = rpLIGHTAMBIENT;
    bool Init() override { return CreateRpLight(kind); }
};

// Compares red, green and blue within 1e-5. Alpha is not compared, so a test that cares about it
// has to check it separately.
void ExpectColour(const RwRGBAReal& got, float r, float g, float b)
{
    EXPECT_NEAR(got.red, r, 1e-5f);
    EXPECT_NEAR(got.green, g, 1e-5f);
    EXPECT_NEAR(got.blue, b, 1e-5f);
}
}

TEST_F(LightTest, InitCreatesTheRendererLightOfEachKindWithItsFrame)
{
    struct Case
    {
        std::unique_ptr<Light> light;
        RpLightType type;
    };
    Case cases[] = {{std::make_unique<AmbientLight>(), rpLIGHTAMBIENT},
                    {std::make_unique<DirectionalLight>(), rpLIGHTDIRECTIONAL},
                    {std::make_unique<PointLight>(), rpLIGHTPOINT},
                    {std::make_unique<SpotLight>(), rpLIGHTSPOT},
                    {std::make_unique<SoftSpotLight>(), rpLIGHTSPOTSOFT}};
    for (Case& c : cases)
    {
        EXPECT_EQ(c.light->GetRpLight(), nullptr);
        EXPECT_EQ(c.light->GetFrame(), nullptr);
        ASSERT_TRUE(c.light->Init()) << c.type;
        ASSERT_NE(c.light->GetRpLight(), nullptr);
        EXPECT_EQ(RpLightGetType(c.light->GetRpLight()), c.type);
        EXPECT_EQ(c.light->GetFrame(), RpLightGetFrame(c.light->GetRpLight()));
        EXPECT_NE(c.light->GetFrame(), nullptr);
        // 3 is the atomics bit (1) plus the world bit (2): a light that was given no flags lights
        // both.
        EXPECT_EQ(RpLightGetFlags(c.light->GetRpLight()), 3u);
        // A second Init replaces the light rather than leaking it.
        ASSERT_TRUE(c.light->Init());
        EXPECT_TRUE(c.light->Destroy());
        EXPECT_EQ(c.light->GetRpLight(), nullptr);
    }
}

TEST_F(LightTest, InitHandsOverWhatWasSetBeforeIt)
{
    struct Case
    {
        std::unique_ptr<Light> light;
        bool enabled;
        int flags;
        RwUInt32 rendererFlags;
    };
    // Only the two lowest bits reach the renderer: world plus dynamic is 0x102 and arrives as 2.
    // The disabled light keeps 0x103 itself but hands over 0.
    Case cases[] = {{std::make_unique<AmbientLight>(), true, Light::kLightWorld | Light::kDynamicLighting, 2u},
                    {std::make_unique<DirectionalLight>(), true, Light::kLightAtomics, 1u},
                    {std::make_unique<AmbientLight>(), false, 0x103, 0u}};
    for (Case& c : cases)
    {
        c.light->SetColor(Color(0.5f, 0.25f, 1.0f), 2.0f);
        c.light->SetFlags(c.flags);
        if (!c.enabled)
            c.light->Disable();
        ASSERT_TRUE(c.light->Init());
        // Colour times intensity, 0.5 * 2, 0.25 * 2 and 1 * 2. The blue of 2 shows that the
        // product is not cut off at 1.
        ExpectColour(*RpLightGetColor(c.light->GetRpLight()), 1.0f, 0.5f, 2.0f);
        EXPECT_EQ(RpLightGetFlags(c.light->GetRpLight()), c.rendererFlags) << c.flags;
        EXPECT_EQ(c.light->GetFlags(), c.flags);
    }
}

TEST_F(LightTest, ARendererLightLeavesItsWorldWhenReplacedOrDestroyed)
{
    // Declared before the lights so that it outlives them: freeing a renderer light takes it out
    // of the list of the world it was added to.
    RpWorld world;
    {
        AmbientLight light;
        ASSERT_TRUE(light.Init());
        RpWorldAddLight(&world, light.GetRpLight());
        ASSERT_EQ(world.lights.size(), 1u);
    }
    EXPECT_TRUE(world.lights.empty()) << "the destructor frees the renderer light";

    KindLight light;
    ASSERT_TRUE(light.Init());
    RpWorldAddLight(&world, light.GetRpLight());
    ASSERT_TRUE(light.Init());
    EXPECT_TRUE(world.lights.empty()) << "a second Init frees the first renderer light";
    // The replacement is a new renderer light that is in no world yet. It has to be added again,
    // or the empty list after the failing Init would prove nothing.
    RpWorldAddLight(&world, light.GetRpLight());

    // An Init that fails says so and leaves no light behind, old or new.
    LogCapture log;
    // 7 is a type that RenderWare::CreateLight refuses, as the next test checks directly.
    light.kind = 7;
    EXPECT_FALSE(light.Init());
    EXPECT_EQ(light.GetRpLight(), nullptr);
    EXPECT_EQ(light.GetFrame(), nullptr);
    EXPECT_TRUE(world.lights.empty());
    EXPECT_TRUE(log.Contains("RenderWare::CreateLight: Failed to create light.\n"));
}

TEST_F(LightTest, CreateLightRefusesAnUnknownTypeWithTheMessage)
{
    LogCapture log;
    // A non-null start value, so that finding null afterwards proves CreateLight cleared the
    // pointer itself on failure.
    RpLight* light = reinterpret_cast<RpLight*>(0x1);
    EXPECT_FALSE(RenderWare::CreateLight(7, light));
    EXPECT_EQ(light, nullptr);
    EXPECT_TRUE(log.Contains("RenderWare::CreateLight: Failed to create light.\n"));
}

TEST_F(LightTest, DisablingPassesNoFlagsButKeepsThem)
{
    AmbientLight light;
    ASSERT_TRUE(light.Init());
    light.SetFlags(0x103);
    EXPECT_EQ(RpLightGetFlags(light.GetRpLight()), 3u);
    light.Disable();
    EXPECT_FALSE(light.IsEnabled());
    EXPECT_EQ(RpLightGetFlags(light.GetRpLight()), 0u);
    EXPECT_EQ(light.GetFlags(), 0x103);
    light.Enable(true);
    EXPECT_EQ(RpLightGetFlags(light.GetRpLight()), 3u);
    // Flags set on an enabled light reach the renderer at once: static plus world is 0x202, of
    // which 2 is passed on.
    light.SetFlags(Light::kLightWorld | Light::kStaticLighting);
    EXPECT_EQ(RpLightGetFlags(light.GetRpLight()), 2u);
}

TEST_F(LightTest, ModelsReceiveColourTimesIntensity)
{
    LitGrid grid(1, 1.0f, 10.0f);
    AmbientLight ambient;
    DirectionalLight sun;
    ASSERT_TRUE(ambient.Init());
    ASSERT_TRUE(sun.Init());
    ambient.SetColor(Color(0.5f, 0.5f, 0.5f), 0.7f);
    const RwRGBAReal* stored = RpLightGetColor(ambient.GetRpLight());
    ExpectColour(*stored, 0.35f, 0.35f, 0.35f);
    // Alpha does not follow the intensity: it is stored as 255 while the other channels hold 0.5 *
    // 0.7 = 0.35.
    EXPECT_EQ(stored->alpha, 255.0f);
    sun.SetColor(Color(1.0f, 0.5f, 0.25f), 2.0f);
    // A quarter turn about x points the light's at vector from +z to -y.
    sun.SetRotation(QuaternionFromAxisAngle(kHalfPi, Vector3(1, 0, 0)));
    RpWorldAddLight(grid.world, ambient.GetRpLight());
    RpWorldAddLight(grid.world, sun.GetRpLight());

    const auto& lit = DrawGrid(grid);
    ExpectColour(lit.ambient, 0.35f, 0.35f, 0.35f);
    // The ambient light arrives in its own field, so the list holds the directional light alone.
    ASSERT_EQ(lit.lights.size(), 1u);
    ExpectColour(lit.lights[0].color, 2.0f, 1.0f, 0.5f);
    EXPECT_NEAR(lit.lights[0].direction.y, -1.0f, 1e-3f);
    EXPECT_NEAR(lit.lights[0].direction.z, 0.0f, 1e-3f);

    sun.SetIntensity(0.5f);
    // The unscaled colour is kept, so the new intensity applies to 1, 0.5 and 0.25 rather than to
    // the doubled values. This call clears the record, so lit must not be read from here on.
    ExpectColour(DrawGrid(grid).lights[0].color, 0.5f, 0.25f, 0.125f);
    // Off, or not lighting models: the model no longer receives it.
    sun.Disable();
    EXPECT_TRUE(DrawGrid(grid).lights.empty());
    sun.Enable(true);
    // World without atomics: the light is enabled, but models are left out.
    sun.SetFlags(Light::kLightWorld);
    EXPECT_TRUE(DrawGrid(grid).lights.empty());
    RpWorldRemoveLight(grid.world, ambient.GetRpLight());
    RpWorldRemoveLight(grid.world, sun.GetRpLight());
}

TEST_F(LightTest, OnlyTheKindsThatTurnOrMoveDoSo)
{
    DirectionalLight sun;
    ASSERT_TRUE(sun.Init());
    // A directional light ignores a position altogether: neither the stored value nor the frame
    // changes.
    sun.SetPosition({5, 6, 7});
    EXPECT_EQ(sun.GetPosition(), Vector3());
    EXPECT_EQ(RwFrameGetMatrix(sun.GetFrame())->pos.x, 0.0f);

    AmbientLight ambient;
    ASSERT_TRUE(ambient.Init());
    ambient.SetRotation(Quaternion(0, 0, 1, 0));
    EXPECT_EQ(ambient.GetRotation(), Quaternion());
    // An ambient light is placed as given, for the editor to show.
    ambient.SetPosition({5, 6, 7});
    EXPECT_EQ(ambient.GetPosition(), Vector3(5, 6, 7));
    EXPECT_EQ(RwFrameGetMatrix(ambient.GetFrame())->pos.y, 6.0f);

    // Point and spot lights turn first, then move, whichever was set last.
    SpotLight spot;
    ASSERT_TRUE(spot.Init());
    spot.SetPosition({1, 2, 3});
    // Set after the position on purpose. Turning the already moved frame half way about y would
    // swing it to (-1, 2, -3), but it has to stay at (1, 2, 3) while only the at vector flips.
    spot.SetRotation(QuaternionFromAxisAngle(kPi, Vector3(0, 1, 0)));
    const RwMatrix* m = RwFrameGetMatrix(spot.GetFrame());
    EXPECT_NEAR(m->pos.x, 1.0f, 1e-5f);
    EXPECT_NEAR(m->pos.y, 2.0f, 1e-5f);
    EXPECT_NEAR(m->pos.z, 3.0f, 1e-5f);
    EXPECT_NEAR(m->at.z, -1.0f, 1e-3f);
    spot.SetRadius(12.0f);
    spot.SetConeAngle(0.5f);
    EXPECT_EQ(RpLightGetRadius(spot.GetRpLight()), 12.0f);
    EXPECT_EQ(RpLightGetConeAngle(spot.GetRpLight()), 0.5f);
}

TEST_F(LightTest, WritingKeepsOnlyTheFourFlagBits)
{
    AmbientLight light;
    ASSERT_TRUE(light.Init());
    // 0x107 is dynamic (0x100), world (2), atomics (1) and bit 4, which has no entry in the text.
    light.SetFlags(0x107);
    const std::string text = Save(light);
    EXPECT_EQ(text, "[Ambient Light] \"light\"\n"
                    "{\n"
                    "    \"Enabled\" 1\n"
                    "    \"Static Lighting\" 0\n"
                    "    \"Dynamic Lighting\" 1\n"
                    "    \"Light World\" 1\n"
                    "    \"Light Atomics\" 1\n"
                    "    \"Color\" 1.000000 1.000000 1.000000 1.000000\n"
                    "    \"Intensity\" 1.000000\n"
                    "}\n\n");
    // Writing alters the light itself: bit 4 is gone from the object too, not just from the text.
    EXPECT_EQ(light.GetFlags(), 0x103);
}

TEST_F(LightTest, FlagsTravelThroughTheirFourEntries)
{
    struct Case
    {
        int flags;
        const char* entries; // static, dynamic, world, atomics
        int kept;
    };
    // For example, 0x107 has no static bit but has the other three, so it writes "0111" and keeps
    // 0x103. The 0x40 in the third case has no entry and is dropped.
    const Case cases[] = {{0x107, "0111", 0x103},
                          {Light::kStaticLighting | Light::kLightWorld, "1010", 0x202},
                          {Light::kDynamicLighting | Light::kLightAtomics | 0x40, "0101", 0x101},
                          {0, "0000", 0}};
    const char* const keys[] = {"Static Lighting", "Dynamic Lighting", "Light World", "Light Atomics"};
    for (const Case& c : cases)
    {
        AmbientLight written;
        ASSERT_TRUE(written.Init());
        written.SetFlags(c.flags);
        const std::string text = Save(written);
        for (int i = 0; i < 4; ++i)
        {
            const std::string line = std::string("\"") + keys[i] + "\" " + c.entries[i] + "\n";
            EXPECT_NE(text.find(line), std::string::npos) << line << text;
        }
        EXPECT_EQ(written.GetFlags(), c.kept) << text;

        AmbientLight read;
        ASSERT_TRUE(read.Init());
        // Starts with all four bits set, so an entry of 0 has to clear its bit. A reader that only
        // set bits would fail here.
        read.SetFlags(0x303);
        Load(read, text);
        EXPECT_EQ(read.GetFlags(), c.kept) << text;
        EXPECT_EQ(RpLightGetFlags(read.GetRpLight()), static_cast<RwUInt32>(c.kept & Light::kRendererFlags));
    }
}

TEST_F(LightTest, ReadingAppliesColourFlagsAndPlacement)
{
    struct Case
    {
        std::unique_ptr<Light> written;
        std::unique_ptr<Light> read;
    };
    Case cases[] = {{std::make_unique<AmbientLight>(), std::make_unique<AmbientLight>()},
                    {std::make_unique<DirectionalLight>(), std::make_unique<DirectionalLight>()},
                    {std::make_unique<PointLight>(), std::make_unique<PointLight>()},
                    {std::make_unique<SpotLight>(), std::make_unique<SpotLight>()}};
    const Quaternion turn = QuaternionFromAxisAngle(0.75f, Vector3(0, 1, 0));
    for (Case& c : cases)
    {
        ASSERT_TRUE(c.written->Init());
        ASSERT_TRUE(c.read->Init());
        c.written->SetColor(Color(0.25f, 0.5f, 1.0f), 0.5f);
        c.written->SetFlags(Light::kLightAtomics | Light::kStaticLighting);
        // Disabled so that the "Enabled" entry is tested with a value other than its default. It
        // also means the renderer flags must be 0 after loading, although the light's own flags
        // are kept.
        c.written->Disable();
        // Position and rotation are set on every kind. The kinds that don't use one of them are
        // left out of the matching check by turns and moves below.
        c.written->SetPosition({4, 5, 6});
        c.written->SetRotation(turn);
        if (auto* local = dynamic_cast<LocalLight*>(c.written.get()))
            local->SetRadius(30.0f);
        if (auto* spot = dynamic_cast<SpotLight*>(c.written.get()))
            spot->SetConeAngle(0.3f);
        const std::string text = Save(*c.written);
        Load(*c.read, text);
        // Saving the loaded light must give the same text, which catches any written entry that
        // was lost in reading. The checks after it look at whether the values also reached the
        // renderer light.
        EXPECT_EQ(Save(*c.read), text);
        EXPECT_FALSE(c.read->IsEnabled()) << text;
        EXPECT_EQ(c.read->GetFlags(), Light::kLightAtomics | Light::kStaticLighting);
        EXPECT_EQ(RpLightGetFlags(c.read->GetRpLight()), 0u);
        ExpectColour(*RpLightGetColor(c.read->GetRpLight()), 0.125f, 0.25f, 0.5f);
        // Directional and spot lights keep their orientation, point and spot
        // lights their position.
        const bool turns = dynamic_cast<DirectionalLight*>(c.read.get()) != nullptr ||
                           dynamic_cast<SpotLight*>(c.read.get()) != nullptr;
        const bool moves = dynamic_cast<LocalLight*>(c.read.get()) != nullptr;
        const RwMatrix* written = RwFrameGetMatrix(c.written->GetFrame());
        const RwMatrix* read = RwFrameGetMatrix(c.read->GetFrame());
        if (turns)
        {
            // A turn of 0.75 about y takes the at vector from +z to (sin 0.75, 0, cos 0.75), so x
            // is about 0.68. It would stay 0 if the rotation had not been applied.
            EXPECT_NEAR(read->at.x, std::sin(0.75f), 1e-5f) << text;
        }
        if (moves)
        {
            EXPECT_EQ(c.read->GetPosition(), Vector3(4, 5, 6));
            EXPECT_NEAR(read->pos.z, written->pos.z, 1e-5f) << text;
            EXPECT_EQ(RpLightGetRadius(c.read->GetRpLight()), 30.0f);
        }
        if (auto* spot = dynamic_cast<SpotLight*>(c.read.get()))
        {
            EXPECT_EQ(RpLightGetConeAngle(spot->GetRpLight()), 0.3f);
        }
    }
}

TEST_F(LightTest, MaterialViewReadsAndWritesBackTheMaterial)
{
    RpMaterial* rpMaterial = RpMaterialCreate();
    const RwRGBA colour{255, 128, 0, 51};
    RpMaterialSetColor(rpMaterial, &colour);
    // The initialiser order is ambient, specular, diffuse, while the page loaded below lists
    // diffuse before specular. The three values differ so that a mix-up shows.
    const RwSurfaceProperties surface{0.25f, 0.5f, 0.75f};
    RpMaterialSetSurfaceProperties(rpMaterial, &surface);
    Material view(rpMaterial);
    EXPECT_NEAR(view.GetColor().g, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(view.GetColor().a, 0.2f, 1e-6f);
    EXPECT_TRUE(view.GetColor().HasAlpha());
    EXPECT_EQ(view.GetAmbient(), 0.25f);
    EXPECT_EQ(view.GetSpecular(), 0.5f);
    EXPECT_EQ(view.GetDiffuse(), 0.75f);
    EXPECT_EQ(view.GetTextureName(), "");

    Load(view, "[Material] \"light\"\n{\n    \"Color\" 0.5 1.5 0.0 1.0\n    \"Ambient Reflection\" 0.1\n"
               "    \"Diffuse Reflection\" 0.2\n    \"Specular Reflection\" 0.3\n    \"Texture Name\" \"wood\"\n}\n");
    const RwRGBA* bytes = RpMaterialGetColor(rpMaterial);
    // 0.5 * 255 is 127.5, and the fraction is cut off rather than rounded.
    EXPECT_EQ(bytes->red, 127);
    EXPECT_EQ(bytes->green, 255); // above 1 stays full rather than wrapping
    EXPECT_EQ(bytes->blue, 0);
    EXPECT_EQ(bytes->alpha, 255);
    const RwSurfaceProperties* written = RpMaterialGetSurfaceProperties(rpMaterial);
    EXPECT_FLOAT_EQ(written->ambient, 0.1f);
    EXPECT_FLOAT_EQ(written->diffuse, 0.2f);
    EXPECT_FLOAT_EQ(written->specular, 0.3f);
    // Reading the name "wood" attaches no texture to the material.
    EXPECT_EQ(RpMaterialGetTexture(rpMaterial), nullptr);
    RpMaterialDestroy(rpMaterial);
}

TEST_F(LightTest, MaterialViewOfNothingWarnsAndKeepsDefaults)
{
    LogCapture log;
    Material view(nullptr);
    EXPECT_TRUE(log.Contains("Material::Material: Material-Ptr is null!\n"));
    EXPECT_EQ(log.Warnings(), 1);
    EXPECT_EQ(view.GetColor(), Color(0.0f, 0.0f, 0.0f, 1.0f));
    view.SetColor(Color(1.0f, 1.0f, 1.0f));
    // With no material behind it, the view still stores the colour and reflection values itself.
    EXPECT_EQ(view.GetColor(), Color(1.0f, 1.0f, 1.0f));
    Load(view, "[Material] \"light\"\n{\n    \"Ambient Reflection\" 0.1\n}\n");
    EXPECT_FLOAT_EQ(view.GetAmbient(), 0.1f);
    // Nothing to hand a texture to, and none to hand back.
    RwTexture* texture = RwTextureCreate(RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
    view.SetTexture(texture);
    EXPECT_EQ(view.GetTexture(), nullptr);
    // The view did not keep the texture, so the test frees it.
    RwTextureDestroy(texture);
}

TEST_F(LightTest, MaterialViewShowsItsTextureAndPassesChangesToTheMaterial)
{
    RpMaterial* rpMaterial = RpMaterialCreate();
    // Multiples of 51 become exact tenths: 51 / 255 = 0.2, 102 / 255 = 0.4 and 204 / 255 = 0.8.
    const RwRGBA colour{51, 102, 204, 255};
    RpMaterialSetColor(rpMaterial, &colour);
    RwTexture* wood = RwTextureCreate(RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
    RwTextureSetName(wood, "wood");
    RpMaterialSetTexture(rpMaterial, wood);
    Material view(rpMaterial);
    EXPECT_NEAR(view.GetColor().r, 0.2f, 1e-6f);
    EXPECT_NEAR(view.GetColor().g, 0.4f, 1e-6f);
    EXPECT_NEAR(view.GetColor().b, 0.8f, 1e-6f);
    EXPECT_NEAR(view.GetColor().a, 1.0f, 1e-6f);
    EXPECT_EQ(view.GetTextureName(), "wood");
    EXPECT_EQ(view.GetTexture(), wood);
    const std::string page = Save(view);
    EXPECT_NE(page.find("\"Texture Name\" \"wood\""), std::string::npos) << page;
    // Closed, so that the next material on the page is read as its own.
    EXPECT_EQ(page.substr(page.size() - 4), "\n}\n\n") << page;

    RwTexture* stone = RwTextureCreate(RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
    view.SetTexture(stone);
    EXPECT_EQ(RpMaterialGetTexture(rpMaterial), stone);
    EXPECT_EQ(view.GetTexture(), stone);
    view.SetColor(Color(1.0f, 0.0f, 0.5f, 0.25f));
    // The view returns the exact floats it was given, not values worked back from the material's
    // bytes. From the bytes, 0.5 would return as 127 / 255, about 0.498.
    EXPECT_EQ(view.GetColor(), Color(1.0f, 0.0f, 0.5f, 0.25f));
    const RwRGBA* bytes = RpMaterialGetColor(rpMaterial);
    EXPECT_EQ(bytes->red, 255);
    EXPECT_EQ(bytes->green, 0);
    EXPECT_EQ(bytes->blue, 127);
    // 0.25 * 255 is 63.75, cut to 63; rounding would give 64.
    EXPECT_EQ(bytes->alpha, 63);
    // The material goes first because it still refers to stone. The test created both textures and
    // frees both, including wood, which the material let go of when stone replaced it.
    RpMaterialDestroy(rpMaterial);
    RwTextureDestroy(stone);
    RwTextureDestroy(wood);
}
