/*
 * Runs the fullscreen glow pass and the helpers around it against a recording render backend, then
 * checks the logged draws: which raster they went to, the render states at that moment, their
 * vertices and colours. The main fixture opens the effects on a scene camera, notes the rasters
 * the pass moves pictures between and empties the log. A typical test then builds the lists, runs
 * them and sorts the log by target. The effect parameters and the motion blur settings are
 * singletons that outlive a test, so they have to be destroyed by hand. The parameter tests work
 * on text pages, saved and loaded through a temporary folder.
 */
#include "graphics/FullscreenEffects.h"

#include "RecordedScene.h"
#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "graphics/Camera.h"
#include "graphics/DeferredShader.h"
#include "graphics/DeferredShaderList.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/FullscreenEffectsParams.h"
#include "graphics/FullscreenStrips.h"
#include "graphics/MotionBlur.h"
#include "graphics/RenderStateStack.h"
#include "graphics/World.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Draw = RwRecordingBackend::Draw;
using Kind = RwRecordingBackend::Kind;

// The area a draw's vertices cover, in pixels of its target.
Rect Bounds(const Draw& draw)
{
    // Starts from an inside-out box so that the first vertex replaces all four edges. A draw
    // without vertices would come back with a size of -2e9, so pass draws that have some.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const RwIm2DVertex& v : draw.vertices2D)
    {
        left = std::min(left, v.x);
        top = std::min(top, v.y);
        right = std::max(right, v.x);
        bottom = std::max(bottom, v.y);
    }
    // Rect is built from a corner and a size: edges at 256 and 512 give x 256 and width 256.
    return Rect(left, top, right - left, bottom - top);
}

// Takes the top byte of the first vertex's packed colour, so 0xFFFFFFFF gives 255. The draw needs
// at least one vertex, and is judged by that one even if the others differ.
RwUInt8 Alpha(const Draw& draw)
{
    return static_cast<RwUInt8>(draw.vertices2D.front().emissiveColor >> 24);
}

// Packs an opaque grey the way the draws record it, so a brightness can be compared as one
// integer. The level must lie within 0 to 255, since the cast would wrap 280 to 24.
RwUInt32 Grey(int level)
{
    return RwIm2DPackColor(static_cast<RwUInt8>(level), static_cast<RwUInt8>(level), static_cast<RwUInt8>(level), 255);
}

// Refuses camera-texture rasters once the allowance is spent, so that making
// the effects' targets fails part of the way.
class RefusingTargetsBackend : public RwRecordingBackend
{
public:
    // Camera-texture rasters that may still be made. It drops by one per attempt, the refused ones
    // included, so it can end below zero.
    int targetsAllowed = 0;
    bool RasterCreate(RwRaster* raster) override
    {
        // The type is tested first so that other rasters, such as those of the scene camera, do
        // not use up the allowance. With an allowance of 1 the first target compares 1 and passes,
        // leaving 0; the second compares 0 and is refused.
        if ((raster->cType & rwRASTERTYPEMASK) == rwRASTERTYPECAMERATEXTURE && targetsAllowed-- <= 0)
            return false;
        return RwRecordingBackend::RasterCreate(raster);
    }
};

class FullscreenEffectsTest : public RecordedScene
{
protected:
    void SetUp() override
    {
        RecordedScene::SetUp();
        // Values left by an earlier test would leak into this one. The next Instance() starts
        // again from the defaults.
        FullscreenEffectsParams::DestroyInstance();
        // A fatal failure here makes gtest skip the test body, so the tests can count on both
        // targets being there. TearDown still runs.
        ASSERT_TRUE(effects_.Init(&camera_));
        target1_ = effects_.GetRenderTarget(1)->GetFrameRaster();
        target2_ = effects_.GetRenderTarget(2)->GetFrameRaster();
        main_ = camera_.GetFrameRaster();
        // Drops whatever setting up recorded, so that exact counts of draws hold in the tests.
        backend_->ClearRecord();
    }

    void TearDown() override
    {
        // Shut down by hand because the member's destructor would run only after the base
        // fixture's TearDown, too late for anything that still needs the scene.
        effects_.Shutdown();
        FullscreenEffectsParams::DestroyInstance();
        RecordedScene::TearDown();
    }

    // The recorded draws into one raster, in order.
    std::vector<Draw> DrawsInto(RwRaster* target, Kind kind = Kind::Im2D) const
    {
        // The records are copied, so the result stays usable after a later ClearRecord. Order is
        // kept within one target, but the order between two targets cannot be told from two such
        // lists.
        std::vector<Draw> found;
        for (const Draw& draw : backend_->draws)
            if (draw.target == target && draw.kind == kind)
                found.push_back(draw);
        return found;
    }

    std::string SavePage(Object& object)
    {
        File* out = FileSystem::Instance()->OpenWriteText(folder_.Disk("page.txt"));
        {
            // The second argument picks the direction: true writes, false reads. The inner scope
            // destroys the serializer before the file is closed, so whatever its destructor still
            // does happens on an open file.
            AsciiSerializer writer(out, true);
            object.Serialize(writer, "effects");
        }
        FileSystem::Instance()->Close(out);
        return folder_.Read("page.txt");
    }

    // Serialize is the same call as for saving; the reading serializer makes it fill the object
    // from the text. The input has a file name of its own, apart from the one SavePage writes.
    void LoadPage(Object& object, const std::string& text)
    {
        folder_.Write("in.txt", text);
        File* in = FileSystem::Instance()->OpenReadText(folder_.Disk("in.txt"));
        {
            AsciiSerializer reader(in, false);
            object.Serialize(reader, "effects");
        }
        FileSystem::Instance()->Close(in);
    }

    FullscreenEffects effects_;
    // These three are borrowed from the cameras and looked up once in SetUp. A test that calls
    // Init or Shutdown on effects_ again must not go on filtering by the two target pointers.
    RwRaster* target1_ = nullptr;
    RwRaster* target2_ = nullptr;
    RwRaster* main_ = nullptr;
    TempFolder folder_;
};
}

TEST_F(FullscreenEffectsTest, InitMakesTwoTargetsAndTheSharedSources)
{
    for (int index : {1, 2})
    {
        Camera* target = effects_.GetRenderTarget(index);
        RwRaster* raster = target->GetFrameRaster();
        EXPECT_EQ(RwRasterGetWidth(raster), FullscreenEffects::kTargetSize) << index;
        EXPECT_EQ(RwRasterGetHeight(raster), FullscreenEffects::kTargetSize) << index;
        EXPECT_EQ(RwRasterGetFormat(raster) & rwRASTERFORMATPIXELFORMATMASK, rwRASTERFORMAT888) << index;
        EXPECT_EQ(RwRasterGetType(raster), rwRASTERTYPECAMERATEXTURE) << index;
        EXPECT_EQ(target->GetZRaster(), nullptr) << index << ": the passes never test depth";
    }
    // A negative override means none is set: GetMotionBlurAmount then falls back to the amount in
    // the parameters.
    EXPECT_EQ(effects_.GetMotionBlurOverride(), -1.0f);
    EXPECT_FALSE(effects_.IsBuilt());
    effects_.Build();
    ASSERT_TRUE(effects_.IsBuilt());
    const DeferredShaderList* a = effects_.GetList(FullscreenEffects::ListId::A);
    EXPECT_EQ(a->GetRenderTarget(0), main_);
    EXPECT_EQ(a->GetRenderTarget(1), target1_);
    EXPECT_EQ(a->GetRenderTarget(2), target2_);
    // Slot 3 is one of the four slots but holds nothing, while 4 and -1 lie outside them. The
    // answer is null in each case, so a step has one check to make for a missing source.
    EXPECT_EQ(a->GetRenderTarget(3), nullptr);
    EXPECT_EQ(a->GetRenderTarget(4), nullptr);
    EXPECT_EQ(a->GetRenderTarget(-1), nullptr);
    // A step finds its sources through the list that owns it; without this link a copy has nothing
    // to read and draws nothing.
    for (const auto& command : a->GetCommands())
        EXPECT_EQ(command->GetOwner(), a);
    EXPECT_FALSE(FullscreenEffects().Init(nullptr));
}

// Follows a full pass from the scene through both targets and back. Run is entered with the
// scene's camera open, has to draw into two other cameras meanwhile, and must hand the first one
// back open.
TEST_F(FullscreenEffectsTest, TheGlowPassDrawsItsListsInOrder)
{
    effects_.Build();
    camera_.BeginUpdate();
    effects_.Run(true);
    EXPECT_TRUE(camera_.IsInUpdate()) << "the scene's camera is open again afterwards";
    EXPECT_FALSE(effects_.GetRenderTarget(1)->IsInUpdate());
    EXPECT_FALSE(effects_.GetRenderTarget(2)->IsInUpdate());
    camera_.EndUpdate();

    // List A: target 1 cleared, the scene's glowing pixels copied in, blurred.
    const std::vector<Draw> clears = DrawsInto(target1_, Kind::Clear);
    ASSERT_EQ(clears.size(), 1u);
    // Colour only, as the targets have no depth raster. Target 1 needs the clear because its
    // alpha-tested copy skips pixels, which would otherwise keep the picture of the last pass.
    EXPECT_EQ(clears[0].flags, static_cast<RwUInt32>(rwCAMERACLEARIMAGE));
    EXPECT_EQ(clears[0].colour.red, 0);
    EXPECT_EQ(clears[0].colour.green, 2);
    EXPECT_EQ(clears[0].colour.blue, 12);
    EXPECT_EQ(clears[0].colour.alpha, 25);
    EXPECT_TRUE(DrawsInto(target2_, Kind::Clear).empty());

    const std::vector<Draw> first = DrawsInto(target1_);
    // Two triangles for the copy and for each of the ten blur copies.
    ASSERT_EQ(first.size(), 22u);
    for (int i = 0; i < 2; ++i)
    {
        const Draw& copy = first[static_cast<size_t>(i)];
        EXPECT_EQ(copy.states.TextureRaster(), main_);
        // One and zero replace what is there instead of blending with it.
        EXPECT_EQ(copy.states.Get(rwRENDERSTATESRCBLEND), rwBLENDONE);
        EXPECT_EQ(copy.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDZERO);
        // LESS with a reference of 5 lets through pixels whose alpha is 0 to 4 and drops the rest.
        // This is how the glowing parts are picked out of the scene.
        EXPECT_EQ(copy.states.Get(rwRENDERSTATEALPHATESTFUNCTION), rwALPHATESTFUNCTIONLESS);
        EXPECT_EQ(copy.states.Get(rwRENDERSTATEALPHATESTFUNCTIONREF), 5);
        EXPECT_EQ(copy.states.Get(rwRENDERSTATEFOGENABLE), 0);
        EXPECT_EQ(copy.states.Get(rwRENDERSTATEZTESTENABLE), 0);
        // Clamping keeps samples at the border from wrapping round to the opposite edge of the
        // picture.
        EXPECT_EQ(copy.states.Get(rwRENDERSTATETEXTUREADDRESS), rwTEXTUREADDRESSCLAMP);
        // One triangle is enough to measure the quad: its three corners touch all four edges.
        const Rect area = Bounds(copy);
        EXPECT_EQ(area.x, 0.0f);
        EXPECT_EQ(area.y, 0.0f);
        EXPECT_EQ(area.width, 256.0f);
        EXPECT_EQ(area.height, 256.0f);
        // White vertices leave the texture's colours unchanged.
        EXPECT_EQ(copy.vertices2D.front().emissiveColor, 0xFFFFFFFFu);
    }
    // Pixel offsets of the ten copies. The first five step down the picture from 10 to 2, the last
    // five run across it from -4 to 4; the one at k = 7 is not shifted at all. List B's smear uses
    // the first five vertical offsets again.
    const float blurX[] = {0, 0, 0, 0, 0, -4, -2, 0, 2, 4};
    const float blurY[] = {10, 8, 6, 4, 2, 0, 0, 0, 0, 0};
    for (int k = 0; k < 10; ++k)
    {
        for (int half = 0; half < 2; ++half)
        {
            // Draws 0 and 1 are the copy, so blur copy k starts at 2 + 2k. The last, k = 9 with
            // half = 1, is index 21 of the 22.
            const Draw& blur = first[static_cast<size_t>(2 + 2 * k + half)];
            // The target is its own source here: the blur is laid over the picture it is read
            // from, without a further raster.
            EXPECT_EQ(blur.states.TextureRaster(), target1_) << k;
            EXPECT_EQ(blur.states.Get(rwRENDERSTATEALPHATESTFUNCTION), rwALPHATESTFUNCTIONALWAYS) << k;
            EXPECT_EQ(blur.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA) << k;
            EXPECT_EQ(blur.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA) << k;
            EXPECT_EQ(blur.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1) << k;
            // 63 of 255 is about a quarter. For an opaque texel each copy keeps some three
            // quarters of what lies below it, so white over black gives 63.
            EXPECT_EQ(Alpha(blur), 63) << k;
            const Rect area = Bounds(blur);
            EXPECT_EQ(area.x, blurX[k]) << k;
            EXPECT_EQ(area.y, blurY[k]) << k;
            // The copies are shifted, not stretched: one at x = 4 still spans 256 and so reaches
            // 260, past the target's edge.
            EXPECT_EQ(area.width, 256.0f) << k;
        }
    }

    // List B: the scene into target 2, smeared down, target 1 added mirrored.
    const std::vector<Draw> second = DrawsInto(target2_);
    // Two draws for the scene copy, 5 x 2 for the smear and two for the mirrored target 1, which
    // therefore starts at index 12.
    ASSERT_EQ(second.size(), 14u);
    EXPECT_EQ(second[0].states.TextureRaster(), main_);
    EXPECT_EQ(second[0].states.Get(rwRENDERSTATEALPHATESTFUNCTION), rwALPHATESTFUNCTIONALWAYS);
    for (int k = 0; k < 5; ++k)
    {
        // Looks at the first triangle of each pair: indices 2, 4, 6, 8 and 10.
        const Draw& smear = second[static_cast<size_t>(2 + 2 * k)];
        EXPECT_EQ(smear.states.TextureRaster(), target2_);
        EXPECT_EQ(Bounds(smear).x, -1.0f);
        EXPECT_EQ(Bounds(smear).y, blurY[k]);
        EXPECT_EQ(Alpha(smear), 63);
    }
    const Draw& mirrored = second[12];
    EXPECT_EQ(mirrored.states.TextureRaster(), target1_);
    // One and one add target 1 to the smeared scene, where the plain copy's one and zero would
    // wipe it out.
    EXPECT_EQ(mirrored.states.Get(rwRENDERSTATESRCBLEND), rwBLENDONE);
    EXPECT_EQ(mirrored.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
    EXPECT_EQ(mirrored.vertices2D.front().emissiveColor, 0xFFFFFFFFu);
    // The top of the picture samples the bottom of target 1.
    for (const RwIm2DVertex& v : mirrored.vertices2D)
        EXPECT_EQ(v.v, v.y == 0.0f ? 1.0f : 0.0f);

    // Lists C and D: target 2 then target 1 added onto the scene.
    const std::vector<Draw> added = DrawsInto(main_);
    // Each add is a single triangle strip, so two draws are two adds, unlike the copies with their
    // two draws per quad.
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].primitive, rwPRIMTYPETRISTRIP);
    EXPECT_EQ(added[0].states.TextureRaster(), target2_);
    // The first add is weighted by the alpha already in the scene's raster, the second by the
    // alpha of what is being drawn.
    EXPECT_EQ(added[0].states.Get(rwRENDERSTATESRCBLEND), rwBLENDDESTALPHA);
    EXPECT_EQ(added[1].states.TextureRaster(), target1_);
    EXPECT_EQ(added[1].states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    for (const Draw& add : added)
    {
        EXPECT_EQ(add.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
        EXPECT_EQ(add.states.Get(rwRENDERSTATEFOGENABLE), 0);
        // A brightness of 1.0, the default of both adds, gives a grey level of 80.
        EXPECT_EQ(add.vertices2D.front().emissiveColor, Grey(80));
        EXPECT_TRUE(add.inCameraUpdate);
    }

    // Every state the pass set is back.
    EXPECT_EQ(RwRenderStatesCurrent().Get(rwRENDERSTATEALPHATESTFUNCTIONREF),
              RwRenderStates{}.Get(rwRENDERSTATEALPHATESTFUNCTIONREF));
    EXPECT_EQ(RwRenderStatesCurrent().TextureRaster(), nullptr);
}

// Passing false leaves out the drawing into the targets, so whatever they already hold is added to
// the scene as it stands.
TEST_F(FullscreenEffectsTest, WithoutListAOnlyTheTargetsAreAdded)
{
    effects_.Build();
    effects_.Run(false);
    EXPECT_TRUE(DrawsInto(target1_).empty());
    EXPECT_TRUE(DrawsInto(target2_).empty());
    // No copy ran before them to leave its states: the adds set their own,
    // additive and clear of the scene's depth.
    const std::vector<Draw> added = DrawsInto(main_);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].states.TextureRaster(), target2_);
    EXPECT_EQ(added[0].states.Get(rwRENDERSTATESRCBLEND), rwBLENDDESTALPHA);
    EXPECT_EQ(added[1].states.TextureRaster(), target1_);
    EXPECT_EQ(added[1].states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    for (const Draw& add : added)
    {
        EXPECT_EQ(add.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
        // With depth test and depth write both off, the scene can neither hide the full-screen
        // quads nor have its depth overwritten by them.
        EXPECT_EQ(add.states.Get(rwRENDERSTATEZTESTENABLE), 0);
        EXPECT_EQ(add.states.Get(rwRENDERSTATEZWRITEENABLE), 0);
        EXPECT_EQ(add.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1);
    }

    // Released lists draw nothing at all, and the world the level is about
    // to free is no longer tinted by a page read.
    World world;
    // Both pointers are set so that the release can be seen to clear them. The world is a local,
    // and the singleton would keep its address past the end of this test.
    FullscreenEffectsParams::Instance()->SetEffects(&effects_);
    FullscreenEffectsParams::Instance()->SetWorld(&world);
    FullscreenEffectsParams::Instance()->ReleaseEffects();
    EXPECT_EQ(FullscreenEffectsParams::Instance()->GetEffects(), nullptr);
    EXPECT_EQ(FullscreenEffectsParams::Instance()->GetWorld(), nullptr);
    EXPECT_FALSE(effects_.IsBuilt());
    // Removes the two adds from above, so an empty record speaks for the second Run alone.
    backend_->ClearRecord();
    effects_.Run(true);
    EXPECT_TRUE(backend_->draws.empty());
}

// Edits a saved page, loads it and looks at the next draws without calling Build again: loading
// has to do that through the effects the parameters hold.
TEST_F(FullscreenEffectsTest, ReadingTheParametersRebuildsTheListsAtOnce)
{
    effects_.Build();
    FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    // Without this the parameters have no effects to rebuild, and the lists would keep the
    // brightness they were built with.
    params->SetEffects(&effects_);
    std::string page = SavePage(*params);
    const std::string key = "\"Final Blend Alpha\" 1.000000";
    // Stops here if the key is absent, since replacing at npos would throw.
    ASSERT_NE(page.find(key), std::string::npos) << page;
    page.replace(page.find(key), key.size(), "\"Final Blend Alpha\" 2.0");
    // Past 255 the grey stays full rather than wrapping to a dark one.
    const std::string sky = "\"Skydome glow Brightness\" 1.000000";
    page.replace(page.find(sky), sky.size(), "\"Skydome glow Brightness\" 3.5");
    LoadPage(*params, page);
    EXPECT_EQ(params->finalBlendAlpha, 2.0f);
    effects_.Run(false);
    const std::vector<Draw> added = DrawsInto(main_);
    ASSERT_EQ(added.size(), 2u);
    // Final Blend Alpha scales the add of target 2: 80 x 2.0 = 160. Skydome glow Brightness scales
    // that of target 1: 80 x 3.5 = 280, held at 255, where a bare cast to a byte would give 24.
    EXPECT_EQ(added[0].vertices2D.front().emissiveColor, Grey(160));
    EXPECT_EQ(added[1].vertices2D.front().emissiveColor, Grey(255));
}

// A brightness that is no number (the page says "nan") adds no light, where
// its conversion to a grey level was undefined.
TEST_F(FullscreenEffectsTest, ABrightnessThatIsNoNumberAddsNothing)
{
    effects_.Build();
    FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    params->SetEffects(&effects_);
    std::string page = SavePage(*params);
    const std::string sky = "\"Skydome glow Brightness\" 1.000000";
    ASSERT_NE(page.find(sky), std::string::npos) << page;
    page.replace(page.find(sky), sky.size(), "\"Skydome glow Brightness\" nan");
    LoadPage(*params, page);
    // NaN is unequal even to itself, so an equality check could not confirm that it was read.
    ASSERT_TRUE(std::isnan(params->skydomeGlowBrightness));
    effects_.Run(false);
    const std::vector<Draw> added = DrawsInto(main_);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].vertices2D.front().emissiveColor, Grey(80));
    // Black in an additive draw changes no pixel. The draw itself is still made, which is why the
    // count above stays at two.
    EXPECT_EQ(added[1].vertices2D.front().emissiveColor, Grey(0));
}

TEST_F(FullscreenEffectsTest, ThePageRoundTripsEveryValueInItsSections)
{
    FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    // The fractions set here are exact in binary and fit in the six decimals the page writes, so
    // they can be compared for equality after the trip through text.
    params->enableMotionBlur = false;
    params->motionBlurAmount = 77;
    params->skydomeTextureDarkening = 0.5f;
    params->buildingBrightness = 1.5f;
    params->glowAlphaContrast = 2.25f;
    params->roadAlphaGC = 0.75f;
    params->alphaMultiplier = 3.0f;
    params->roadBrightness = {1.0f, 2.0f, 3.0f};
    params->worldBrightness = {4.0f, 5.0f, 6.0f};
    const std::string page = SavePage(*params);
    for (const char* text : {"[FullscreenEffectsParams] \"effects\"", "[Reflection effects] \"\"", "[Motion Blur] \"\"",
                             "[Bloom] \"\"", "[Road Glow] \"\"", "[Road Texture Modging] \"\"", "[Gamecube Params] \"\"",
                             "[Alpha from texture] \"\"", "[Brightness] \"\"", "\"worldBrightnessB\""})
        EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
    // Fixes the order of the two groups in the page. If the road key were absent, find would give
    // npos, which is less than nothing, and the check would fail too.
    EXPECT_LT(page.find("\"roadBrightnessB\""), page.find("\"worldBrightnessR\""));

    // A new instance ensures that the values checked below come from the page. The old params
    // pointer must not be used from here on.
    FullscreenEffectsParams::DestroyInstance();
    FullscreenEffectsParams* fresh = FullscreenEffectsParams::Instance();
    EXPECT_EQ(fresh->motionBlurAmount, 50);
    LoadPage(*fresh, page);
    EXPECT_FALSE(fresh->enableMotionBlur);
    EXPECT_EQ(fresh->motionBlurAmount, 77);
    EXPECT_EQ(fresh->skydomeTextureDarkening, 0.5f);
    EXPECT_EQ(fresh->buildingBrightness, 1.5f);
    EXPECT_EQ(fresh->glowAlphaContrast, 2.25f);
    EXPECT_EQ(fresh->roadAlphaGC, 0.75f);
    EXPECT_EQ(fresh->alphaMultiplier, 3.0f);
    EXPECT_EQ(fresh->roadBrightness.z, 3.0f);
    EXPECT_EQ(fresh->worldBrightness.x, 4.0f);
    EXPECT_EQ(fresh->textureDarkening, 0.8f) << "untouched values keep their defaults";
    // Saving again must give the same text, which also covers the values not compared one by one.
    EXPECT_EQ(SavePage(*fresh), page);
}

// Every number of the page is written in its own section and read back, and
// the sections close where they should.
TEST_F(FullscreenEffectsTest, EveryNumberOfThePageReadsBackFromItsSection)
{
    using Params = FullscreenEffectsParams;
    struct Value
    {
        const char* section;
        const char* key;
        // Returns a reference, so one table row serves both to set the value and to read it back.
        // Lambdas without captures convert to plain function pointers, and unlike member pointers
        // they can reach into a vector, as for roadBrightness.z.
        float& (*field)(Params&);
    };
    const Value values[] = {
        {"Bloom", "Skydome glow Brightness", [](Params& p) -> float& { return p.skydomeGlowBrightness; }},
        {"Bloom", "Skydome texture darkening", [](Params& p) -> float& { return p.skydomeTextureDarkening; }},
        {"Road Glow", "Final Blend Alpha", [](Params& p) -> float& { return p.finalBlendAlpha; }},
        {"Road Glow", "Texture Darkening", [](Params& p) -> float& { return p.textureDarkening; }},
        {"Road Glow", "Building brightness", [](Params& p) -> float& { return p.buildingBrightness; }},
        {"Road Texture Modging", "glow alpha brightness", [](Params& p) -> float& { return p.glowAlphaBrightness; }},
        {"Road Texture Modging", "glow alpha contrast", [](Params& p) -> float& { return p.glowAlphaContrast; }},
        {"Road Texture Modging", "glow alpha minimum", [](Params& p) -> float& { return p.glowAlphaMinimum; }},
        {"Road Texture Modging", "glow alpha randomness", [](Params& p) -> float& { return p.glowAlphaRandomness; }},
        {"Gamecube Params", "skyDarkenGC", [](Params& p) -> float& { return p.skyDarkenGC; }},
        {"Gamecube Params", "skyAlphaGC", [](Params& p) -> float& { return p.skyAlphaGC; }},
        {"Gamecube Params", "roadAlphaGC", [](Params& p) -> float& { return p.roadAlphaGC; }},
        {"Alpha from texture", "Alpha multiplier", [](Params& p) -> float& { return p.alphaMultiplier; }},
        {"Brightness", "roadBrightnessR", [](Params& p) -> float& { return p.roadBrightness.x; }},
        {"Brightness", "roadBrightnessG", [](Params& p) -> float& { return p.roadBrightness.y; }},
        {"Brightness", "roadBrightnessB", [](Params& p) -> float& { return p.roadBrightness.z; }},
        {"Brightness", "worldBrightnessR", [](Params& p) -> float& { return p.worldBrightness.x; }},
        {"Brightness", "worldBrightnessG", [](Params& p) -> float& { return p.worldBrightness.y; }},
        {"Brightness", "worldBrightnessB", [](Params& p) -> float& { return p.worldBrightness.z; }},
    };
    // Values none of the defaults share, each its own.
    const auto valueOf = [](size_t i) { return 4.25f + 0.5f * static_cast<float>(i); };
    // The rows get 4.25, 4.75 and so on up to 13.25. They differ so that two swapped keys show up,
    // and they are exact in float and in text so that equality holds.
    for (size_t i = 0; i < std::size(values); ++i)
        values[i].field(*Params::Instance()) = valueOf(i);
    const std::string page = SavePage(*Params::Instance());

    // Where each section header and key stands: its section and its depth.
    std::vector<std::pair<std::string, int>> sections;
    // Counts the open braces around the current line. A header stands outside its own braces, so
    // "Bloom" is noted at depth 2 and its keys at depth 3.
    int depth = 0;
    std::string section;
    std::vector<std::pair<std::string, std::pair<std::string, int>>> keys;
    size_t start = 0;
    while (start < page.size())
    {
        size_t end = page.find('\n', start);
        // The last line may lack a newline. It then ends at the end of the page, and start moves
        // past that, which ends the loop.
        if (end == std::string::npos)
            end = page.size();
        std::string line = page.substr(start, end - start);
        start = end + 1;
        // Strips the indentation. On a line with nothing but spaces the search gives npos, and
        // erasing that many characters empties the line, so the tests below skip it.
        line.erase(0, line.find_first_not_of(' '));
        if (line == "{")
            ++depth;
        else if (line == "}")
            --depth;
        else if (!line.empty() && line[0] == '[')
        {
            // The name starts at 1, so its length is one less than the bracket's position: in
            // "[Bloom]" the bracket is at 6 and five characters are taken.
            section = line.substr(1, line.find(']') - 1);
            sections.emplace_back(section, depth);
        }
        else if (!line.empty() && line[0] == '"')
            keys.push_back({line.substr(1, line.find('"', 1) - 1), {section, depth}});
    }
    EXPECT_EQ(depth, 0) << page;
    // Guards the fixed indices 0 and 1 used next.
    ASSERT_GE(sections.size(), 2u) << page;
    EXPECT_EQ(sections[0], std::make_pair(std::string("FullscreenEffectsParams"), 0));
    EXPECT_EQ(sections[1], std::make_pair(std::string("Reflection effects"), 1));
    // The remaining sections are siblings within the second one. A section left unclosed would
    // push those after it to depth 3.
    for (size_t i = 2; i < sections.size(); ++i)
        EXPECT_EQ(sections[i].second, 2) << sections[i].first << "\n" << page;
    for (const Value& v : values)
    {
        // Section and depth are compared together because section holds the last header seen: a
        // key written after its section closed would still carry the right name, but at depth 2.
        const auto found = std::find_if(keys.begin(), keys.end(), [&v](const auto& k) { return k.first == v.key; });
        ASSERT_NE(found, keys.end()) << v.key << "\n" << page;
        EXPECT_EQ(found->second, std::make_pair(std::string(v.section), 3)) << v.key;
    }

    // Back to the defaults, so that a match below can come only from the page.
    Params::DestroyInstance();
    LoadPage(*Params::Instance(), page);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(values[i].field(*Params::Instance()), valueOf(i)) << values[i].key;
}

TEST_F(FullscreenEffectsTest, MotionBlurAmountFollowsTheOverrideOnceSet)
{
    EXPECT_EQ(effects_.GetMotionBlurAmount(), 50.0f);
    FullscreenEffectsParams::Instance()->motionBlurAmount = 30;
    EXPECT_EQ(effects_.GetMotionBlurAmount(), 30.0f);
    // Zero is a real override and turns the blur off; only a negative value counts as none, as the
    // -0.5 further down shows by bringing back the 30.
    effects_.SetMotionBlurOverride(0.0f);
    EXPECT_EQ(effects_.GetMotionBlurAmount(), 0.0f);
    effects_.SetMotionBlurOverride(MotionBlur::Instance()->normalFactor * 255.0f);
    // 0.3 x 255 = 76.5. As 0.3 has no exact float, the comparison allows for rounding.
    EXPECT_FLOAT_EQ(effects_.GetMotionBlurAmount(), 76.5f);
    effects_.SetMotionBlurOverride(-0.5f);
    EXPECT_EQ(effects_.GetMotionBlurAmount(), 30.0f);

    MotionBlur::DestroyInstance();
    MotionBlur* blur = MotionBlur::Instance();
    blur->boostFactor = 0.9f;
    const std::string page = SavePage(*blur);
    EXPECT_NE(page.find("[MotionBlur] \"effects\""), std::string::npos) << page;
    MotionBlur::DestroyInstance();
    LoadPage(*MotionBlur::Instance(), page);
    EXPECT_EQ(MotionBlur::Instance()->boostFactor, 0.9f);
    EXPECT_EQ(MotionBlur::Instance()->normalFactor, 0.3f);
    // The fixture's TearDown does not reset this singleton, so the changed boost factor is dropped
    // here before it reaches another test.
    MotionBlur::DestroyInstance();
}

TEST_F(FullscreenEffectsTest, DestroyedEffectsAreForgottenByTheParameters)
{
    auto effects = std::make_unique<FullscreenEffects>();
    ASSERT_TRUE(effects->Init(&camera_));
    FullscreenEffectsParams::Instance()->SetEffects(effects.get());
    // The destructor has to take its own address out of the parameters, which hold a bare pointer.
    effects.reset();
    EXPECT_EQ(FullscreenEffectsParams::Instance()->GetEffects(), nullptr);
    // Loading rebuilds the held effects, so an address left behind would be followed here into
    // freed memory.
    LoadPage(*FullscreenEffectsParams::Instance(), SavePage(*FullscreenEffectsParams::Instance()));

    // Other effects going away leave the held ones in place.
    FullscreenEffectsParams::Instance()->SetEffects(&effects_);
    {
        // This one is not handed to the parameters. Its destructor must therefore compare itself
        // with the held pointer before clearing it.
        FullscreenEffects other;
        ASSERT_TRUE(other.Init(&camera_));
    }
    EXPECT_EQ(FullscreenEffectsParams::Instance()->GetEffects(), &effects_);
}

TEST_F(FullscreenEffectsTest, ShowRenderTargetsDrawsBothSideBySide)
{
    camera_.BeginUpdate();
    effects_.ShowRenderTargets();
    camera_.EndUpdate();
    const std::vector<Draw> shown = DrawsInto(main_);
    // Two draws per quad: 0 and 1 show target 1, 2 and 3 show target 2.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].states.TextureRaster(), target1_);
    EXPECT_EQ(shown[2].states.TextureRaster(), target2_);
    EXPECT_EQ(Bounds(shown[2]).x, 256.0f);
    EXPECT_EQ(Bounds(shown[2]).height, 128.0f);
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const Draw& quad = shown[i];
        const Rect area = Bounds(quad);
        EXPECT_EQ(area.x, i < 2 ? 0.0f : 256.0f) << i;
        EXPECT_EQ(area.y, 0.0f) << i;
        EXPECT_EQ(area.width, 256.0f) << i;
        EXPECT_EQ(area.height, 128.0f) << i;
        // The whole target, as it is.
        for (const RwIm2DVertex& v : quad.vertices2D)
        {
            // Texture coordinates start afresh in each quad: the second has u = 0 at x = 256 and u
            // = 1 at x = 512. Exact comparison works because area.x was taken from these same
            // vertices.
            EXPECT_EQ(v.u, v.x == area.x ? 0.0f : 1.0f) << i;
            EXPECT_EQ(v.v, v.y == 0.0f ? 0.0f : 1.0f) << i;
            EXPECT_EQ(v.emissiveColor, 0xFFFFFFFFu) << i;
        }
        EXPECT_EQ(quad.states.Get(rwRENDERSTATESRCBLEND), rwBLENDONE) << i;
        EXPECT_EQ(quad.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDZERO) << i;
        EXPECT_EQ(quad.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1) << i;
        EXPECT_EQ(quad.states.Get(rwRENDERSTATEZTESTENABLE), 0) << i;
        EXPECT_EQ(quad.states.Get(rwRENDERSTATEZWRITEENABLE), 0) << i;
    }
    EXPECT_TRUE(GetImmediate2DStates());
}

// The scene is drawn with fog; the pass must not fog the copies it makes.
TEST_F(FullscreenEffectsTest, TheSceneFogIsOffForThePassAndBackAfterIt)
{
    effects_.Build();
    // Render state values travel as pointers, so the integer goes through uintptr_t to have the
    // right size for the cast.
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(uintptr_t{1}));
    effects_.Run(true);
    // Without any draws the loop below would pass having checked nothing.
    ASSERT_FALSE(backend_->draws.empty());
    for (const Draw& draw : backend_->draws)
        EXPECT_TRUE(draw.kind != Kind::Im2D || draw.states.Get(rwRENDERSTATEFOGENABLE) == 0);
    // The state must come back as the 1 set above, not merely be left at the 0 the pass uses.
    EXPECT_EQ(RwRenderStatesCurrent().Get(rwRENDERSTATEFOGENABLE), 1);
}

// Lists built for targets that are gone must not outlive them: a level that
// ends, or starts its effects again, keeps no list and draws nothing until
// it builds them anew.
TEST_F(FullscreenEffectsTest, ShutdownAndASecondInitLeaveNoLists)
{
    // The first round ends with Shutdown, the second with another Init on effects that are already
    // built. Both must drop the lists, but only Init leaves targets and a camera behind.
    for (const bool again : {false, true})
    {
        ASSERT_TRUE(effects_.Init(&camera_));
        effects_.Build();
        // Any value but -1 will do: it lets the check below see that Init resets the override.
        effects_.SetMotionBlurOverride(10.0f);
        if (again)
            ASSERT_TRUE(effects_.Init(&camera_));
        else
            effects_.Shutdown();
        EXPECT_FALSE(effects_.IsBuilt()) << again;
        for (const FullscreenEffects::ListId id : {FullscreenEffects::ListId::A, FullscreenEffects::ListId::B,
                                                   FullscreenEffects::ListId::C, FullscreenEffects::ListId::D})
            ASSERT_EQ(effects_.GetList(id), nullptr) << again;
        backend_->ClearRecord();
        effects_.Run(true);
        EXPECT_TRUE(backend_->draws.empty()) << again;
        if (again)
        {
            EXPECT_EQ(effects_.GetMotionBlurOverride(), -1.0f);
            EXPECT_NE(effects_.GetRenderTarget(1), nullptr);
            EXPECT_EQ(effects_.GetMainCamera(), &camera_);
        }
        else
        {
            EXPECT_EQ(effects_.GetRenderTarget(1), nullptr);
            EXPECT_EQ(effects_.GetRenderTarget(2), nullptr);
            EXPECT_EQ(effects_.GetMainCamera(), nullptr);
        }
    }
}

// The scene may be a camera of its own (the level's effects camera) rather
// than the renderer's: the adds open it for their draws and close it again,
// and only the renderer's camera is open once the pass is over.
TEST_F(FullscreenEffectsTest, TheAddsCloseASceneCameraOfItsOwn)
{
    Camera scene;
    ASSERT_TRUE(scene.Create(64, 48, true, false, 0, 0));
    FullscreenEffects effects;
    ASSERT_TRUE(effects.Init(&scene));
    effects.Build();
    effects.Run(false);
    const std::vector<Draw> added = DrawsInto(scene.GetFrameRaster());
    ASSERT_EQ(added.size(), 2u);
    for (const Draw& add : added)
        EXPECT_TRUE(add.inCameraUpdate);
    EXPECT_FALSE(scene.IsInUpdate());
    EXPECT_TRUE(camera_.IsInUpdate());
    // The pass leaves camera_ open although this test did not open it, so it is closed before the
    // fixture is taken down.
    camera_.EndUpdate();
}

// A step with nothing to read or nowhere to add draws nothing and hands its
// target on.
TEST_F(FullscreenEffectsTest, StepsWithoutASourceOrScreenDrawNothing)
{
    effects_.Build();
    Camera* target = effects_.GetRenderTarget(1);
    struct Case
    {
        const char* name;
        std::unique_ptr<DeferredShader> step;
        // Whether the step is put into the list before it runs. A step outside one has no slots to
        // look its source up in, even for index 0.
        bool owned;
    };
    Case cases[] = {{"the empty source slot", std::make_unique<DSCopySource>(3), true},
                    {"a source past the slots", std::make_unique<DSCopySource>(4), true},
                    {"a copy in no list", std::make_unique<DSCopySource>(0), false},
                    {"no screen to add to", std::make_unique<DSAddToScreen>(nullptr, true, 1.0f), true}};
    for (Case& c : cases)
    {
        DeferredShaderList list({main_, target1_, target2_, nullptr}, target);
        // The address is taken before the move, which leaves c.step empty. The step is then owned
        // by the list, or still by the case if it was not added, and both live until after
        // Execute.
        DeferredShader* step = c.step.get();
        if (c.owned)
            list.Add(std::move(c.step));
        backend_->ClearRecord();
        RenderStateStack states;
        EXPECT_EQ(step->Execute(states, target), target) << c.name;
        EXPECT_TRUE(backend_->draws.empty()) << c.name;
    }
}

TEST(FullscreenEffectsInitTest, ATargetThatCannotBeMadeFailsInitAndKeepsNothing)
{
    // With 0 the first target already fails. With 1 the first is made and the second refused, so
    // Init has to give up something it had already created.
    for (const int allowed : {0, 1})
    {
        auto backend = std::make_unique<RefusingTargetsBackend>();
        // Set before the backend is handed over, as the local pointer is empty after the move.
        backend->targetsAllowed = allowed;
        RwSetBackend(std::move(backend));
        {
            // The inner scope destroys the effects and the scene while the backend that made their
            // rasters is still installed.
            Camera scene;
            ASSERT_TRUE(scene.Create(64, 48, true, false, 0, 0));
            FullscreenEffects effects;
            EXPECT_FALSE(effects.Init(&scene)) << allowed;
            EXPECT_EQ(effects.GetRenderTarget(1), nullptr) << allowed;
            EXPECT_EQ(effects.GetRenderTarget(2), nullptr) << allowed;
            EXPECT_EQ(effects.GetMainCamera(), nullptr) << allowed;
            // Building after a failed Init must do nothing, as there is neither a camera nor a
            // target to build for.
            effects.Build();
            EXPECT_FALSE(effects.IsBuilt()) << allowed;
        }
        RwSetBackend(nullptr);
    }
}

TEST_F(FullscreenEffectsTest, StripsCoverTheWholeTargetInSixteenPixelColumns)
{
    struct Case
    {
        int width;
        // Vertex pairs along the strip: one at x = 0 and one at the end of each column. A width of
        // 64 has 4 columns and so 5 pairs; 200 has 12 full columns and one of 8 pixels, so 14
        // pairs.
        size_t pairs;
    };
    for (const Case c : {Case{64, 5}, Case{200, 14}})
    {
        Camera wide;
        ASSERT_TRUE(wide.Create(c.width, 10, false, false, 0, 0));
        wide.BeginUpdate();
        backend_->ClearRecord();
        // The fraction of the level is cut off, not rounded: 100.7 gives the grey of 100 checked
        // below.
        DrawFullscreenStrips(100.7f);
        DrawDepthStrips(2000.0f, 128, 10, 20, 30);
        wide.EndUpdate();
        ASSERT_EQ(backend_->draws.size(), 2u);
        const Draw& strips = backend_->draws[0];
        ASSERT_EQ(strips.vertices2D.size(), c.pairs * 2) << c.width;
        const RwIm2DVertex& last = strips.vertices2D.back();
        // The strip ends exactly at the target's edge even if the width is no multiple of 16: at
        // 200 the last column stops there and not at 208.
        EXPECT_EQ(last.x, static_cast<float>(c.width));
        EXPECT_EQ(last.y, 10.0f);
        EXPECT_EQ(last.u, 1.0f);
        EXPECT_EQ(last.v, 1.0f);
        // The vertices come in pairs of top and bottom, so index 2 begins the second pair. Its u
        // is 16 / 64 = 0.25 or 16 / 200 = 0.08.
        EXPECT_EQ(strips.vertices2D[2].x, 16.0f);
        EXPECT_FLOAT_EQ(strips.vertices2D[2].u, 16.0f / static_cast<float>(c.width));
        EXPECT_EQ(strips.vertices2D[0].y, 0.0f);
        EXPECT_EQ(strips.vertices2D[0].z, 0.5f);
        EXPECT_EQ(strips.vertices2D[0].rhw, 1.0f);
        EXPECT_EQ(strips.vertices2D[0].emissiveColor, Grey(100));
        // Beyond the far plane (1000) the strips stand on it.
        const Draw& deep = backend_->draws[1];
        // rhw is one over the depth, so 1/1000 shows that the requested 2000 was held at the far
        // plane; unheld it would be 1/2000.
        EXPECT_FLOAT_EQ(deep.vertices2D[0].rhw, 1.0f / 1000.0f);
        EXPECT_FLOAT_EQ(deep.vertices2D[0].z, RwIm2DGetFarScreenZ());
        // DrawDepthStrips takes the alpha, 128, ahead of the three colour values, while the
        // packing function takes it last.
        EXPECT_EQ(deep.vertices2D[0].emissiveColor, RwIm2DPackColor(10, 20, 30, 128));
    }
}
