/*
 * Checks a sky object and the texture tinting behind it against a recording render backend. The
 * fixture writes a small model to a temporary level folder, and each sky built in a test puts its
 * own light into the given world and reaches the shared "clouds" texture through its materials.
 * Tests then draw between the camera's begin and end calls and inspect the recorded draws, or
 * change the shared effect settings and read the texture's pixels back. Effect settings and saved
 * texture colours live in singletons, so they must be reset between tests. The later tests run
 * without the fixture and call the tinting functions directly on small rasters.
 */
#include "graphics/Skydome.h"

#include "RecordedScene.h"
#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "graphics/AmbientLight.h"
#include "graphics/Clump.h"
#include "graphics/DirectionalLight.h"
#include "graphics/Fog.h"
#include "graphics/FullscreenEffectsParams.h"
#include "graphics/RenderWareFileSystem.h"
#include "graphics/TextureTinting.h"
#include "graphics/TextureUtil.h"
#include "graphics/World.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwStream.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using Draw = RwRecordingBackend::Draw;
using Kind = RwRecordingBackend::Kind;

// The four channels all differ, so a swapped channel shows up, and alpha 128 is neither the 1 that
// tinting writes nor full.
constexpr RwRGBA kSkyTexel = {100, 150, 200, 128};

// The pixels of a 32-bit texture (B, G, R, A bytes) as colours.
RwRGBA Texel(RwTexture* texture, int index)
{
    RwRaster* raster = RwTextureGetRaster(texture);
    const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    // The index counts texels as if rows were packed at 4 bytes each, so this holds only for
    // 32-bit rasters whose stride is four times their width.
    const RwRGBA colour = RwRasterDecodePixel(RwRasterGetFormat(raster), pixels + index * 4);
    RwRasterUnlock(raster);
    return colour;
}

// Gives each test a world with one light in it, a "clouds" texture and a sky model on disk. The
// camera, backend and texture dictionary are inherited from the recorded scene.
class SkydomeTest : public RecordedScene
{
protected:
    // The base scene is set up first because the steps below use what it provides. If one of the
    // fatal assertions fails here, the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        RecordedScene::SetUp();
        // Both singletons outlive a single test, so they are dropped here as well as in TearDown.
        // Otherwise a tinting switch or saved colours left by an earlier test would change the
        // results.
        FullscreenEffectsParams::DestroyInstance();
        TextureBackup::DestroyInstance();
        RwRaster* raster = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        for (int i = 0; i < 16; ++i)
            RwRasterEncodePixel(RwRasterGetFormat(raster), kSkyTexel, pixels + i * 4);
        RwRasterUnlock(raster);
        sky_ = RwTextureCreate(raster);
        RwTextureSetName(sky_, "clouds");
        // The texture goes into the dictionary under the name the model uses, before any sky is
        // built. That is how the tests can watch the sky's tinting through sky_.
        RwTexDictionaryAddTexture(dictionary_, sky_);

        RpClump* model = RtSampleBuildProp("clouds");
        std::filesystem::create_directories(folder_.Disk("level/objects"));
        RwStream* stream =
            RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, folder_.Disk("level/objects/skydome.dff").c_str());
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(RpClumpStreamWrite(model, stream), nullptr);
        RwStreamClose(stream, nullptr);
        // Only the file is needed from here on; every sky reads its own copy of the model.
        RpClumpDestroy(model);
        FileSystem::Instance()->AddShortcut("<LP>", folder_.Engine("level"));
        // The models are read through the engine's file system, shortcuts and all.
        RwInstallFileSystem();

        ASSERT_TRUE(world_.CreateWorld());
        ASSERT_TRUE(sun_.Init());
        // The sun is the first light of the world, so a sky's light is expected at index 1, and a
        // count of 1 means no sky light is left.
        world_.AddLight(&sun_, true);
    }

    void TearDown() override
    {
        RwUninstallFileSystem();
        FileSystem::Instance()->RemoveShortcut("<LP>");
        // The sun is unlinked while the world still exists, and the base scene, which everything
        // here was built on, goes last.
        world_.RemoveLight(&sun_);
        world_.DestroyRpWorld();
        FullscreenEffectsParams::DestroyInstance();
        TextureBackup::DestroyInstance();
        RecordedScene::TearDown();
    }

    TempFolder folder_;
    // Handed to the dictionary in SetUp, so the fixture does not destroy it itself.
    RwTexture* sky_ = nullptr;
    World world_;
    DirectionalLight sun_;
};
}

TEST_F(SkydomeTest, TheSkyFollowsTheCameraLitOnlyByItsOwnLightOpaqueAndWithoutDepth)
{
    // A sun the world keeps linked, so that it would light the sky if left on.
    sun_.SetFlags(Light::kDynamicLighting | Light::kRendererFlags);
    Skydome sky(&world_);
    ASSERT_NE(sky.GetClump()->GetRpClump(), nullptr);
    EXPECT_FALSE(sky.GetClump()->IsDummy());
    // Building the sky has already added its light next to the sun, but the light stays disabled
    // except while the sky draws.
    ASSERT_EQ(world_.GetLights().size(), 2u);
    EXPECT_EQ(world_.GetLights()[1], sky.GetLight());
    EXPECT_FALSE(sky.GetLight()->IsEnabled());
    // 259 is 256 + 2 + 1, so exactly three flag bits are set.
    EXPECT_EQ(sky.GetLight()->GetFlags(), 259);
    // The test links the clump into the render world itself, so it also has to take it out again
    // before the sky is destroyed at the end of the scope.
    RpWorldAddClump(world_.GetRpWorld(), sky.GetClump()->GetRpClump());

    // The three coordinates differ, so the checks below can each look at one axis in a different
    // place: x on the sky, z on its clump and y in the matrix of the recorded draw.
    PlaceCamera({5.0f, 6.0f, 7.0f}, Quaternion());
    // Read before drawing, to prove afterwards that Render puts back the depth test it switches
    // off.
    const RwInt32 depthTest = RwRenderStatesCurrent().Get(rwRENDERSTATEZTESTENABLE);
    camera_.BeginUpdate();
    sky.Render();
    camera_.EndUpdate();
    EXPECT_EQ(sky.GetPosition()->x, 5.0f);
    EXPECT_EQ(sky.GetClump()->GetPosition()->z, 7.0f);

    std::vector<Draw> atomics;
    for (const Draw& draw : backend_->draws)
        if (draw.kind == Kind::Atomic)
            atomics.push_back(draw);
    // Without this an empty recording would pass, since the loop below would check nothing.
    ASSERT_FALSE(atomics.empty());
    for (const Draw& draw : atomics)
    {
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 0);
        // One and zero make the source replace what is on the screen, so a low texture alpha, such
        // as the 1 written by tinting, does not make the sky transparent.
        EXPECT_EQ(draw.states.Get(rwRENDERSTATESRCBLEND), rwBLENDONE);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDZERO);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), 0);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATESHADEMODE), rwSHADEMODEFLAT);
        EXPECT_TRUE(draw.lights.empty()) << "the sun is off while the sky draws";
        // The sky's own light reaches the draw as full ambient, not as an entry in the list of
        // lights, which is why that list can be empty while the sky is still lit.
        EXPECT_FLOAT_EQ(draw.ambient.red, 1.0f);
        EXPECT_FLOAT_EQ(draw.ambient.green, 1.0f);
        EXPECT_FLOAT_EQ(draw.ambient.blue, 1.0f);
        EXPECT_FLOAT_EQ(draw.ltm.pos.y, 6.0f);
    }
    // The scene's lights are as they were.
    EXPECT_TRUE(sun_.IsEnabled());
    EXPECT_FALSE(sky.GetLight()->IsEnabled());
    EXPECT_EQ(RwRenderStatesCurrent().Get(rwRENDERSTATEZTESTENABLE), depthTest);
    RpWorldRemoveClump(world_.GetRpWorld(), sky.GetClump()->GetRpClump());
}

TEST_F(SkydomeTest, TexturesAreTintedForTheGlowFromTheirLoadedColours)
{
    // The fixture destroyed the old instance, so this one starts with default settings, tinting
    // off.
    FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    {
        // Without the tinting switch the textures stay as loaded.
        Skydome sky(&world_);
        EXPECT_EQ(Texel(sky_, 0).red, kSkyTexel.red);
        EXPECT_EQ(Texel(sky_, 0).alpha, kSkyTexel.alpha);
    }
    EXPECT_EQ(world_.GetLights().size(), 1u) << "the sky's light leaves the world with the sky";

    // Set before the sky is built, so that the sky finds the switch on from the start.
    params->recolourTextures = true;
    params->skydomeTextureDarkening = 0.5f;
    Skydome sky(&world_);
    params->SetSkydome(&sky);
    RwRGBA texel = Texel(sky_, 5);
    EXPECT_EQ(texel.alpha, 1) << "the glow pass lets the sky through";
    // 100 / 256 x 0.5 x 255 is 49.8, stored as 49. The tolerance of 1 allows for that truncation.
    EXPECT_NEAR(texel.red, 50, 1);
    EXPECT_NEAR(texel.green, 75, 1);
    EXPECT_NEAR(texel.blue, 100, 1);

    // Applying again starts from the loaded colours, not the darkened ones;
    // a changed page reaches the sky at once.
    sky.ApplyTextureSettings();
    EXPECT_EQ(Texel(sky_, 5).red, texel.red);
    // The new factor lies above 1 to test brightening as well. Nothing calls ApplyTextureSettings
    // by hand this time; the settings have to reach the sky through the pointer given to
    // SetSkydome.
    params->skydomeTextureDarkening = 2.0f;
    params->SetEffects(nullptr);
    TempFolder pages;
    File* out = FileSystem::Instance()->OpenWriteText(pages.Disk("page.txt"));
    {
        AsciiSerializer writer(out, true);
        params->Serialize(writer, "effects");
    }
    // The serializer works on this file, so its block ends before the file is closed.
    FileSystem::Instance()->Close(out);
    texel = Texel(sky_, 5);
    // Loaded red 100 doubles to about 199, while the darkened 49 would only give about 97, so this
    // also shows that the saved colours were used. Blue 200 would double past the top of the
    // range.
    EXPECT_NEAR(texel.red, 200, 1);
    EXPECT_EQ(texel.blue, 255) << "limited to full";
    EXPECT_EQ(texel.alpha, 1);
}

TEST_F(SkydomeTest, ItsPageHoldsItsFog)
{
    // A sky can live without a world. Its light is then linked nowhere, and the fixture's world
    // still counts just the sun.
    Skydome sky(nullptr);
    EXPECT_TRUE(world_.GetLights().size() == 1u);
    sky.GetFog()->SetEnabled(true);
    sky.GetFog()->SetDistance(321.0f);
    TempFolder pages;
    File* out = FileSystem::Instance()->OpenWriteText(pages.Disk("page.txt"));
    {
        AsciiSerializer writer(out, true);
        sky.Serialize(writer, "sky");
    }
    FileSystem::Instance()->Close(out);
    const std::string page = pages.Read("page.txt");
    // A section header is the type in brackets followed by the quoted name. The fog is written as
    // a section of its own under the sky's.
    EXPECT_NE(page.find("[Skydome Emitter] \"sky\""), std::string::npos) << page;
    EXPECT_NE(page.find("[Fog] \"Fog\""), std::string::npos) << page;

    // A second sky reads the page, so the values checked below can only come from the text or its
    // own defaults. The same Serialize call reads or writes depending on the serializer's flag,
    // and the name must match the one written.
    Skydome read(nullptr);
    File* in = FileSystem::Instance()->OpenReadText(pages.Disk("page.txt"));
    {
        AsciiSerializer reader(in, false);
        read.Serialize(reader, "sky");
    }
    FileSystem::Instance()->Close(in);
    EXPECT_TRUE(read.GetFog()->IsEnabled());
    EXPECT_EQ(read.GetFog()->GetDistance(), 321.0f);
}

// Every textured material of every sky atomic is tinted, the first as well.
TEST_F(SkydomeTest, EveryTextureOfTheSkyIsTinted)
{
    FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    params->recolourTextures = true;
    params->skydomeTextureDarkening = 0.5f;
    RwRaster* raster = RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    RwRasterEncodePixel(RwRasterGetFormat(raster), kSkyTexel, pixels);
    RwRasterUnlock(raster);
    // This texture has a single texel, so index 0 is the one index valid for both textures in the
    // loop below.
    RwTexture* haze = RwTextureCreate(raster);
    {
        Skydome sky(&world_);
        // The model's untextured materials (its first among them) get a second texture.
        std::vector<RpAtomic*> atomics;
        sky.GetClump()->GetAtomics(atomics);
        ASSERT_FALSE(atomics.empty());
        RpGeometry* geometry = RpAtomicGetGeometry(atomics[0]);
        // The test depends on the sample model having an untextured first material and at least
        // one more. If the model changes, these assertions fail instead of letting the test lose
        // its point.
        ASSERT_GE(RpGeometryGetNumMaterials(geometry), 2);
        ASSERT_EQ(RpMaterialGetTexture(RpGeometryGetMaterial(geometry, 0)), nullptr);
        // Only the empty slots are filled, so "clouds" stays in use and both textures are on the
        // sky at once.
        for (RwInt32 i = 0; i < RpGeometryGetNumMaterials(geometry); ++i)
            if (RpMaterialGetTexture(RpGeometryGetMaterial(geometry, i)) == nullptr)
                RpMaterialSetTexture(RpGeometryGetMaterial(geometry, i), haze);

        // The second texture was attached after the sky was built, so another pass is needed to
        // reach it. For "clouds" this is a repeat, and red must still be near 50, not halved again
        // to about 25.
        sky.ApplyTextureSettings();
        for (RwTexture* texture : {sky_, haze})
        {
            const RwRGBA texel = Texel(texture, 0);
            // The streamed value tells the textures apart in a failure: 0 is "clouds", 1 is the
            // second texture.
            EXPECT_EQ(texel.alpha, 1) << (texture == haze);
            EXPECT_NEAR(texel.red, 50, 1) << (texture == haze);
        }
    }
    // Released after the sky's scope has ended, when no material of that model uses it any more.
    RwTextureDestroy(haze);
}

// Each sky's section closes: a sky written after another starts at the top
// level of the page, not inside the first.
TEST_F(SkydomeTest, ASkyWrittenAfterAnotherIsNotNestedInIt)
{
    Skydome first(nullptr), second(nullptr);
    first.GetFog()->SetDistance(100.0f);
    TempFolder pages;
    File* out = FileSystem::Instance()->OpenWriteText(pages.Disk("page.txt"));
    {
        AsciiSerializer writer(out, true);
        first.Serialize(writer, "first");
        second.Serialize(writer, "second");
    }
    FileSystem::Instance()->Close(out);
    const std::string page = pages.Read("page.txt");
    // The first section's closing brace stands directly before a blank line and an unindented
    // header. A nested section would be indented and would come before that brace.
    EXPECT_NE(page.find("}\n\n[Skydome Emitter] \"second\"\n{\n    class type"), std::string::npos) << page;

    Skydome read(nullptr);
    File* in = FileSystem::Instance()->OpenReadText(pages.Disk("page.txt"));
    {
        AsciiSerializer reader(in, false);
        read.Serialize(reader, "first");
    }
    FileSystem::Instance()->Close(in);
    // Reading by name has to pick the first section's distance although another sky follows it on
    // the page.
    EXPECT_EQ(read.GetFog()->GetDistance(), 100.0f);
}

// The sky's draws are fogged by the sky's own fog, whatever the scene had set.
TEST_F(SkydomeTest, TheSkyDrawsUnderItsOwnFog)
{
    Skydome sky(&world_);
    RpWorldAddClump(world_.GetRpWorld(), sky.GetClump()->GetRpClump());
    for (bool fogged : {true, false})
    {
        SCOPED_TRACE(fogged);
        // The scene's fog is set to the opposite of the sky's, so a draw that merely inherited the
        // scene's state would fail in both rounds.
        RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(uintptr_t{fogged ? 0u : 1u}));
        sky.GetFog()->SetEnabled(fogged);
        sky.GetFog()->SetColor(Color(0.0f, 0.5f, 1.0f, 0.0f));
        // Drops the previous round's draws, which were made with the other fog setting.
        backend_->ClearRecord();
        camera_.BeginUpdate();
        sky.Render();
        camera_.EndUpdate();
        bool drawn = false;
        for (const Draw& draw : backend_->draws)
        {
            if (draw.kind != Kind::Atomic)
                continue;
            drawn = true;
            EXPECT_EQ(draw.states.Get(rwRENDERSTATEFOGENABLE), fogged ? 1 : 0);
            // The colour is packed as alpha, red, green, blue: 0.5 x 255 is 127.5, truncated to
            // 0x7F. Alpha is expected as 0xFF although the fog colour was given 0. The cast is
            // needed because the value has its top bit set and would compare as negative. The
            // colour is checked with fog off as well.
            EXPECT_EQ(static_cast<RwUInt32>(draw.states.Get(rwRENDERSTATEFOGCOLOR)), 0xFF007FFFu);
        }
        EXPECT_TRUE(drawn);
    }
    RpWorldRemoveClump(world_.GetRpWorld(), sky.GetClump()->GetRpClump());
}

// The effects keep a pointer to the sky shown; only that sky's going clears
// it, and a sky that goes takes the saved colours of its textures with it.
TEST_F(SkydomeTest, OnlyTheShownSkyIsTakenFromTheEffectsWhenItGoes)
{
    FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    // Held by pointer so that the test can choose the moment the sky goes, while the effects still
    // exist to be asked about it.
    auto shown = std::make_unique<Skydome>(&world_);
    params->SetSkydome(shown.get());
    // The colours are saved once the sky is shown, even though this test does not switch tinting
    // on.
    EXPECT_TRUE(TextureBackup::Instance()->HasBackup(sky_));
    {
        Skydome other(&world_);
    }
    EXPECT_EQ(params->GetSkydome(), shown.get()) << "another sky going leaves the shown one";
    shown.reset();
    EXPECT_EQ(params->GetSkydome(), nullptr);
    EXPECT_FALSE(TextureBackup::Instance()->HasBackup(sky_));
    EXPECT_EQ(world_.GetLights().size(), 1u);
}

TEST(TextureTintingTest, OtherFormatsBecome32BitAndRepeatedTintingStartsFromTheSavedPixels)
{
    RwRaster* raster = RwRasterCreate(2, 2, 16, rwRASTERTYPETEXTURE | rwRASTERFORMAT565);
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    // A 565 pixel takes two bytes, hence the step of 2. Storing 100 in six bits may bring it back
    // slightly changed, so green is checked against limits and not exact values.
    for (int i = 0; i < 4; ++i)
        RwRasterEncodePixel(rwRASTERFORMAT565, RwRGBA{200, 100, 40, 255}, pixels + i * 2);
    RwRasterUnlock(raster);
    RwTexture* texture = RwTextureCreate(raster);

    TextureBackup::DestroyInstance();
    // The first call for a texture saves its pixels; a later call puts them back. Calling it
    // before each tint keeps factors from piling up.
    TextureBackup::Instance()->BackupOrRestore(texture);
    ASSERT_TRUE(ScaleTextureColours(texture, 2.0f, 2.0f, 2.0f, false));
    // Tinting replaces the 16-bit raster with a 32-bit one, so the raster has to be fetched again
    // and the old pointer must not be used after this.
    RwRaster* converted = RwTextureGetRaster(texture);
    EXPECT_EQ(RwRasterGetFormat(converted) & rwRASTERFORMATPIXELFORMATMASK, rwRASTERFORMAT8888);
    EXPECT_NE(RwRasterGetFormat(converted) & rwRASTERFORMATAUTOMIPMAP, 0);
    EXPECT_EQ(RpAnisotTextureGetMaxAnisotropy(texture), RpAnisotGetMaxSupportedMaxAnisotropy());
    const RwRGBA once = Texel(texture, 3);
    EXPECT_EQ(once.red, 255) << "clamped";
    // 100 / 256 x 2 x 255 is 199.2, so 198 leaves one step of room below.
    EXPECT_GE(once.green, 198);
    EXPECT_EQ(once.alpha, 255) << "alpha stays";

    TextureBackup::Instance()->BackupOrRestore(texture);
    EXPECT_LE(Texel(texture, 3).green, 102) << "the 16-bit pixels come back into the 32-bit raster";
    ASSERT_TRUE(ScaleTextureColours(texture, 2.0f, 2.0f, 2.0f, false));
    // Without the restore, green would be doubled a second time and end at 255.
    EXPECT_EQ(Texel(texture, 3).green, once.green);

    EXPECT_EQ(ConvertTextureTo32Bit(nullptr), nullptr);
    RwTextureDestroy(texture);
    // Removes the saved pixels so that no later test finds them.
    TextureBackup::DestroyInstance();
}

// A palettised texture is tinted through its palette (red, green, blue,
// alpha per entry): it stays palettised and its pixels keep their indices.
TEST(TextureTintingTest, PalettesAreTintedInPlace)
{
    for (const auto& [format, depth, entries] : {std::tuple{rwRASTERFORMATPAL4, 4, 16}, {rwRASTERFORMATPAL8, 8, 256}})
    {
        SCOPED_TRACE(entries);
        // The palette flag describes the pixels, while the 8888 flag describes the palette's
        // entries, so both are given.
        RwRaster* raster = RwRasterCreate(2, 2, depth, rwRASTERTYPETEXTURE | format | rwRASTERFORMAT8888);
        ASSERT_NE(raster, nullptr);
        RwUInt8* palette = RwRasterLockPalette(raster, rwRASTERLOCKWRITE);
        for (int i = 0; i < entries; ++i)
        {
            // Blue holds the entry's own number, which makes every entry different and shows
            // whether each was tinted from its own value.
            const RwUInt8 entry[4] = {200, 100, static_cast<RwUInt8>(i), 128};
            std::memcpy(palette + i * 4, entry, 4);
        }
        RwRasterUnlockPalette(raster);
        RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        // Copied while the raster is locked, with full strides, so any padding in the two rows is
        // compared too.
        const std::vector<RwUInt8> indices(pixels, pixels + RwRasterGetStride(raster) * 2);
        RwRasterUnlock(raster);
        RwTexture* texture = RwTextureCreate(raster);

        ASSERT_TRUE(ScaleTextureColours(texture, 0.5f, 1.0f, 2.0f, false));
        // Runs after the scaling, so it sees red as 99 / 256 and returns 38 for alpha.
        ASSERT_TRUE(ApplyTexturePixelFunction(texture, [](const Color& c) {
            return static_cast<RwUInt8>(c.r * 100.0f);
        }));
        // Unlike the 16-bit case, no new raster is made.
        EXPECT_EQ(RwTextureGetRaster(texture), raster);
        EXPECT_NE(RwRasterGetFormat(raster) & format, 0);
        palette = RwRasterLockPalette(raster, rwRASTERLOCKREAD);
        // The last entry gives a different blue for each format: 15 / 128 x 255 is stored as 29,
        // while 255 / 128 is held to 1 and stored as 255.
        for (int i : {0, entries - 1})
        {
            // 200 / 256 x 0.5 x 255, 100 / 256 x 255, i / 256 x 2 (at most 1)
            // x 255; alpha from the tinted red.
            EXPECT_EQ(palette[i * 4 + 0], 99) << i;
            EXPECT_EQ(palette[i * 4 + 1], 99) << i;
            EXPECT_EQ(palette[i * 4 + 2], static_cast<RwUInt8>(std::min(i / 128.0f, 1.0f) * 255.0f)) << i;
            EXPECT_EQ(palette[i * 4 + 3], static_cast<RwUInt8>(99 / 256.0f * 100.0f)) << i;
        }
        RwRasterUnlockPalette(raster);
        pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        EXPECT_EQ(std::vector<RwUInt8>(pixels, pixels + indices.size()), indices);
        RwRasterUnlock(raster);
        RwTextureDestroy(texture);
    }
}

// Channels are read as byte / 256 and stored x 255, truncated, so even a
// factor of 1 takes a channel one step down; weighting by alpha uses
// w = alpha / 256 - 1/64.
TEST(TextureTintingTest, ChannelsAreReadAsBytesOver256AndStoredTimes255)
{
    struct Case
    {
        RwRGBA texel;
        float factor;
        bool weighted;
        RwRGBA expected;
    };
    // In the first case 255 / 256 x 255 is just over 254, 128 gives 127.5 and 100 gives 99.6,
    // stored as 254, 127 and 99. In the weighted cases the factor becomes 0.978125, which takes
    // 128 to 124 and 200 to 194. Alpha is expected unchanged in each case.
    const Case cases[] = {
        {{255, 128, 100, 255}, 1.0f, false, {254, 127, 99, 255}},
        {{255, 128, 100, 77}, 0.5f, false, {127, 63, 49, 77}},
        {{101, 51, 201, 128}, 1.2f, false, {120, 60, 240, 128}},
        // w = 32 / 256 - 1/64 = 0.109375; factor 0.109375 x 0.8 + 0.890625.
        {{128, 64, 0, 32}, 0.8f, true, {124, 62, 0, 32}},
        {{128, 64, 200, 32}, 0.8f, true, {124, 62, 194, 32}},
        // A factor past any float (a page's 1e39 reads so): a black channel
        // times it is no number and stays black; the weight of alpha 4 is 0,
        // and 0 times it is no number too.
        {{0, 128, 255, 255}, std::numeric_limits<float>::infinity(), false, {0, 255, 255, 255}},
        {{128, 64, 0, 4}, std::numeric_limits<float>::infinity(), true, {0, 0, 0, 4}},
        {{128, 64, 0, 255}, std::numeric_limits<float>::quiet_NaN(), false, {0, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        RwRaster* raster = RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        RwRasterEncodePixel(RwRasterGetFormat(raster), c.texel, pixels);
        RwRasterUnlock(raster);
        RwTexture* texture = RwTextureCreate(raster);
        ASSERT_TRUE(ScaleTextureColours(texture, c.factor, c.factor, c.factor, c.weighted));
        const RwRGBA got = Texel(texture, 0);
        EXPECT_EQ(got.red, c.expected.red) << c.factor;
        EXPECT_EQ(got.green, c.expected.green) << c.factor;
        EXPECT_EQ(got.blue, c.expected.blue) << c.factor;
        EXPECT_EQ(got.alpha, c.expected.alpha) << c.factor;
        RwTextureDestroy(texture);
    }
}

// A texture whose pixels or palette cannot be reached (none at all, or held
// locked elsewhere) is reported as not tinted and left as it was.
TEST(TextureTintingTest, PixelsThatCannotBeReachedAreReportedAsNotTinted)
{
    const auto alphaOne = [](const Color&) { return RwUInt8{1}; };
    EXPECT_FALSE(ScaleTextureColours(nullptr, 0.5f, 0.5f, 0.5f, false));
    EXPECT_FALSE(ApplyTexturePixelFunction(nullptr, alphaOne));

    for (const auto& [format, depth] :
         {std::pair{rwRASTERFORMAT8888, 32}, {rwRASTERFORMATPAL8 | rwRASTERFORMAT8888, 8}})
    {
        SCOPED_TRACE(depth);
        const bool palettised = depth == 8;
        RwRaster* raster = RwRasterCreate(1, 1, depth, rwRASTERTYPETEXTURE | format);
        ASSERT_NE(raster, nullptr);
        RwTexture* texture = RwTextureCreate(raster);
        // Holding the lock over the next calls is what makes the pixels or palette unreachable,
        // because the tinting functions need to take the same lock.
        RwUInt8* held = palettised ? RwRasterLockPalette(raster, rwRASTERLOCKREADWRITE)
                                   : RwRasterLock(raster, 0, rwRASTERLOCKREADWRITE);
        ASSERT_NE(held, nullptr);
        // Four bytes fill one 32-bit texel or one palette entry, so the same data serves both
        // formats.
        const RwUInt8 texel[4] = {200, 100, 50, 128};
        std::memcpy(held, texel, 4);
        EXPECT_FALSE(ScaleTextureColours(texture, 0.5f, 0.5f, 0.5f, false));
        EXPECT_FALSE(ApplyTexturePixelFunction(texture, alphaOne));
        // Compared through the pointer still held, before unlocking.
        EXPECT_EQ(std::vector<RwUInt8>(held, held + 4), std::vector<RwUInt8>(texel, texel + 4));
        // The unlock has to match the kind of lock taken, or the retry below would still find the
        // texture held.
        if (palettised)
            RwRasterUnlockPalette(raster);
        else
            RwRasterUnlock(raster);

        // Once let go the same texture is tinted.
        EXPECT_TRUE(ApplyTexturePixelFunction(texture, alphaOne));
        RwTextureDestroy(texture);
    }
}

TEST(TextureTintingTest, EveryTexelOfEveryRowIsTintedOnce)
{
    // Width and height differ, so mixing up rows and columns would miss texels or touch some
    // twice. An untouched red would read 200, and one tinted twice 49.
    RwRaster* raster = RwRasterCreate(3, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    for (int i = 0; i < 6; ++i)
        RwRasterEncodePixel(RwRasterGetFormat(raster), RwRGBA{200, 100, 40, 255}, pixels + i * 4);
    RwRasterUnlock(raster);
    RwTexture* texture = RwTextureCreate(raster);
    ASSERT_TRUE(ScaleTextureColours(texture, 0.5f, 0.5f, 0.5f, false));
    for (int i = 0; i < 6; ++i)
    {
        // 200 / 256 x 0.5 x 255 and so on, truncated.
        const RwRGBA got = Texel(texture, i);
        EXPECT_EQ(got.red, 99) << i;
        EXPECT_EQ(got.green, 49) << i;
        EXPECT_EQ(got.blue, 19) << i;
    }
    RwTextureDestroy(texture);
}

TEST(TextureTintingTest, ThePixelFunctionSeesEveryChannelOver256AndSetsOnlyAlpha)
{
    RwRaster* raster = RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    RwRasterEncodePixel(RwRasterGetFormat(raster), RwRGBA{64, 128, 192, 32}, pixels);
    RwRasterUnlock(raster);
    RwTexture* texture = RwTextureCreate(raster);
    Color seen;
    // The raster has one texel, so the captured colour can only be that texel's.
    ASSERT_TRUE(ApplyTexturePixelFunction(texture, [&seen](const Color& c) {
        seen = c;
        return RwUInt8{7};
    }));
    // Exact comparison works because 64, 128, 192 and 32 over 256 are exact in binary.
    EXPECT_EQ(seen.r, 0.25f);
    EXPECT_EQ(seen.g, 0.5f);
    EXPECT_EQ(seen.b, 0.75f);
    EXPECT_EQ(seen.a, 0.125f);
    const RwRGBA got = Texel(texture, 0);
    // The colours keep their exact bytes. Scaling by a factor of 1 would have turned 64 into 63,
    // so this function must not store colour channels back through the same rounding.
    EXPECT_EQ(got.red, 64);
    EXPECT_EQ(got.green, 128);
    EXPECT_EQ(got.blue, 192);
    EXPECT_EQ(got.alpha, 7);
    RwTextureDestroy(texture);
}
