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
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Draw = RwRecordingBackend::Draw;
using Kind = RwRecordingBackend::Kind;

// The area a draw's vertices cover, in pixels of its target.
Rect Bounds(const Draw& draw)
{
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const RwIm2DVertex& v : draw.vertices2D)
    {
        left = std::min(left, v.x);
        top = std::min(top, v.y);
        right = std::max(right, v.x);
        bottom = std::max(bottom, v.y);
    }
    return Rect(left, top, right - left, bottom - top);
}

RwUInt8 Alpha(const Draw& draw)
{
    return static_cast<RwUInt8>(draw.vertices2D.front().emissiveColor >> 24);
}

RwUInt32 Grey(int level)
{
    return RwIm2DPackColor(static_cast<RwUInt8>(level), static_cast<RwUInt8>(level), static_cast<RwUInt8>(level), 255);
}

class FullscreenEffectsTest : public RecordedScene
{
protected:
    void SetUp() override
    {
        RecordedScene::SetUp();
        FullscreenEffectsParams::DestroyInstance();
        ASSERT_TRUE(effects_.Init(&camera_));
        target1_ = effects_.GetRenderTarget(1)->GetFrameRaster();
        target2_ = effects_.GetRenderTarget(2)->GetFrameRaster();
        main_ = camera_.GetFrameRaster();
        backend_->ClearRecord();
    }

    void TearDown() override
    {
        effects_.Shutdown();
        FullscreenEffectsParams::DestroyInstance();
        RecordedScene::TearDown();
    }

    // The recorded draws into one raster, in order.
    std::vector<Draw> DrawsInto(RwRaster* target, Kind kind = Kind::Im2D) const
    {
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
            AsciiSerializer writer(out, true);
            object.Serialize(writer, "effects");
        }
        FileSystem::Instance()->Close(out);
        return folder_.Read("page.txt");
    }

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
    RwRaster* target1_ = nullptr;
    RwRaster* target2_ = nullptr;
    RwRaster* main_ = nullptr;
    TempFolder folder_;
};
}

TEST_F(FullscreenEffectsTest, InitMakesTwoTargetsAndTheSharedSources)
{
    EXPECT_EQ(RwRasterGetWidth(target1_), FullscreenEffects::kTargetSize);
    EXPECT_EQ(RwRasterGetHeight(target2_), FullscreenEffects::kTargetSize);
    EXPECT_EQ(RwRasterGetFormat(target1_) & rwRASTERFORMATPIXELFORMATMASK, rwRASTERFORMAT888);
    EXPECT_EQ(RwRasterGetType(target1_), rwRASTERTYPECAMERATEXTURE);
    EXPECT_EQ(effects_.GetMotionBlurOverride(), -1.0f);
    EXPECT_FALSE(effects_.IsBuilt());
    effects_.Build();
    ASSERT_TRUE(effects_.IsBuilt());
    const DeferredShaderList* a = effects_.GetList(FullscreenEffects::ListId::A);
    EXPECT_EQ(a->GetRenderTarget(0), main_);
    EXPECT_EQ(a->GetRenderTarget(1), target1_);
    EXPECT_EQ(a->GetRenderTarget(2), target2_);
    EXPECT_EQ(a->GetRenderTarget(3), nullptr);
    EXPECT_EQ(a->GetRenderTarget(4), nullptr);
    EXPECT_EQ(a->GetRenderTarget(-1), nullptr);
    for (const auto& command : a->GetCommands())
        EXPECT_EQ(command->GetOwner(), a);
    EXPECT_FALSE(FullscreenEffects().Init(nullptr));
}

TEST_F(FullscreenEffectsTest, TheGlowPassDrawsItsListsInOrder)
{
    effects_.Build();
    camera_.BeginUpdate();
    effects_.Run(true);
    EXPECT_TRUE(camera_.IsInUpdate()) << "the scene's camera is open again afterwards";
    camera_.EndUpdate();

    // List A: target 1 cleared, the scene's glowing pixels copied in, blurred.
    const std::vector<Draw> clears = DrawsInto(target1_, Kind::Clear);
    ASSERT_EQ(clears.size(), 1u);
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
        EXPECT_EQ(copy.states.Get(rwRENDERSTATESRCBLEND), rwBLENDONE);
        EXPECT_EQ(copy.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDZERO);
        EXPECT_EQ(copy.states.Get(rwRENDERSTATEALPHATESTFUNCTION), rwALPHATESTFUNCTIONLESS);
        EXPECT_EQ(copy.states.Get(rwRENDERSTATEALPHATESTFUNCTIONREF), 5);
        EXPECT_EQ(copy.states.Get(rwRENDERSTATEFOGENABLE), 0);
        EXPECT_EQ(copy.states.Get(rwRENDERSTATEZTESTENABLE), 0);
        EXPECT_EQ(copy.states.Get(rwRENDERSTATETEXTUREADDRESS), rwTEXTUREADDRESSCLAMP);
        const Rect area = Bounds(copy);
        EXPECT_EQ(area.width, 256.0f);
        EXPECT_EQ(area.height, 256.0f);
        EXPECT_EQ(copy.vertices2D.front().emissiveColor, 0xFFFFFFFFu);
    }
    const float blurX[] = {0, 0, 0, 0, 0, -4, -2, 0, 2, 4};
    const float blurY[] = {10, 8, 6, 4, 2, 0, 0, 0, 0, 0};
    for (int k = 0; k < 10; ++k)
    {
        for (int half = 0; half < 2; ++half)
        {
            const Draw& blur = first[static_cast<size_t>(2 + 2 * k + half)];
            EXPECT_EQ(blur.states.TextureRaster(), target1_) << k;
            EXPECT_EQ(blur.states.Get(rwRENDERSTATEALPHATESTFUNCTION), rwALPHATESTFUNCTIONALWAYS) << k;
            EXPECT_EQ(blur.states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA) << k;
            EXPECT_EQ(blur.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDINVSRCALPHA) << k;
            EXPECT_EQ(blur.states.Get(rwRENDERSTATEVERTEXALPHAENABLE), 1) << k;
            EXPECT_EQ(Alpha(blur), 63) << k;
            const Rect area = Bounds(blur);
            EXPECT_EQ(area.x, blurX[k]) << k;
            EXPECT_EQ(area.y, blurY[k]) << k;
            EXPECT_EQ(area.width, 256.0f) << k;
        }
    }

    // List B: the scene into target 2, smeared down, target 1 added mirrored.
    const std::vector<Draw> second = DrawsInto(target2_);
    ASSERT_EQ(second.size(), 14u);
    EXPECT_EQ(second[0].states.TextureRaster(), main_);
    EXPECT_EQ(second[0].states.Get(rwRENDERSTATEALPHATESTFUNCTION), rwALPHATESTFUNCTIONALWAYS);
    for (int k = 0; k < 5; ++k)
    {
        const Draw& smear = second[static_cast<size_t>(2 + 2 * k)];
        EXPECT_EQ(smear.states.TextureRaster(), target2_);
        EXPECT_EQ(Bounds(smear).x, -1.0f);
        EXPECT_EQ(Bounds(smear).y, blurY[k]);
        EXPECT_EQ(Alpha(smear), 63);
    }
    const Draw& mirrored = second[12];
    EXPECT_EQ(mirrored.states.TextureRaster(), target1_);
    EXPECT_EQ(mirrored.states.Get(rwRENDERSTATESRCBLEND), rwBLENDONE);
    EXPECT_EQ(mirrored.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
    // The top of the picture samples the bottom of target 1.
    for (const RwIm2DVertex& v : mirrored.vertices2D)
        EXPECT_EQ(v.v, v.y == 0.0f ? 1.0f : 0.0f);

    // Lists C and D: target 2 then target 1 added onto the scene.
    const std::vector<Draw> added = DrawsInto(main_);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].primitive, rwPRIMTYPETRISTRIP);
    EXPECT_EQ(added[0].states.TextureRaster(), target2_);
    EXPECT_EQ(added[0].states.Get(rwRENDERSTATESRCBLEND), rwBLENDDESTALPHA);
    EXPECT_EQ(added[1].states.TextureRaster(), target1_);
    EXPECT_EQ(added[1].states.Get(rwRENDERSTATESRCBLEND), rwBLENDSRCALPHA);
    for (const Draw& add : added)
    {
        EXPECT_EQ(add.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
        EXPECT_EQ(add.states.Get(rwRENDERSTATEFOGENABLE), 0);
        EXPECT_EQ(add.vertices2D.front().emissiveColor, Grey(80));
        EXPECT_TRUE(add.inCameraUpdate);
    }

    // Every state the pass set is back.
    EXPECT_EQ(RwRenderStatesCurrent().Get(rwRENDERSTATEALPHATESTFUNCTIONREF),
              RwRenderStates{}.Get(rwRENDERSTATEALPHATESTFUNCTIONREF));
    EXPECT_EQ(RwRenderStatesCurrent().TextureRaster(), nullptr);
}

TEST_F(FullscreenEffectsTest, WithoutListAOnlyTheTargetsAreAdded)
{
    effects_.Build();
    effects_.Run(false);
    EXPECT_TRUE(DrawsInto(target1_).empty());
    EXPECT_TRUE(DrawsInto(target2_).empty());
    EXPECT_EQ(DrawsInto(main_).size(), 2u);

    // Released lists draw nothing at all.
    FullscreenEffectsParams::Instance()->SetEffects(&effects_);
    FullscreenEffectsParams::Instance()->ReleaseEffects();
    EXPECT_EQ(FullscreenEffectsParams::Instance()->GetEffects(), nullptr);
    EXPECT_FALSE(effects_.IsBuilt());
    backend_->ClearRecord();
    effects_.Run(true);
    EXPECT_TRUE(backend_->draws.empty());
}

TEST_F(FullscreenEffectsTest, ReadingTheParametersRebuildsTheListsAtOnce)
{
    effects_.Build();
    FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
    params->SetEffects(&effects_);
    std::string page = SavePage(*params);
    const std::string key = "\"Final Blend Alpha\" 1.000000";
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
    ASSERT_TRUE(std::isnan(params->skydomeGlowBrightness));
    effects_.Run(false);
    const std::vector<Draw> added = DrawsInto(main_);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].vertices2D.front().emissiveColor, Grey(80));
    EXPECT_EQ(added[1].vertices2D.front().emissiveColor, Grey(0));
}

TEST_F(FullscreenEffectsTest, ThePageRoundTripsEveryValueInItsSections)
{
    FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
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
    EXPECT_LT(page.find("\"roadBrightnessB\""), page.find("\"worldBrightnessR\""));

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
    EXPECT_EQ(SavePage(*fresh), page);
}

TEST_F(FullscreenEffectsTest, MotionBlurAmountFollowsTheOverrideOnceSet)
{
    EXPECT_EQ(effects_.GetMotionBlurAmount(), 50.0f);
    FullscreenEffectsParams::Instance()->motionBlurAmount = 30;
    EXPECT_EQ(effects_.GetMotionBlurAmount(), 30.0f);
    effects_.SetMotionBlurOverride(0.0f);
    EXPECT_EQ(effects_.GetMotionBlurAmount(), 0.0f);
    effects_.SetMotionBlurOverride(MotionBlur::Instance()->normalFactor * 255.0f);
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
    MotionBlur::DestroyInstance();
}

TEST_F(FullscreenEffectsTest, DestroyedEffectsAreForgottenByTheParameters)
{
    auto effects = std::make_unique<FullscreenEffects>();
    ASSERT_TRUE(effects->Init(&camera_));
    FullscreenEffectsParams::Instance()->SetEffects(effects.get());
    effects.reset();
    EXPECT_EQ(FullscreenEffectsParams::Instance()->GetEffects(), nullptr);
    LoadPage(*FullscreenEffectsParams::Instance(), SavePage(*FullscreenEffectsParams::Instance()));
}

TEST_F(FullscreenEffectsTest, ShowRenderTargetsDrawsBothSideBySide)
{
    camera_.BeginUpdate();
    effects_.ShowRenderTargets();
    camera_.EndUpdate();
    const std::vector<Draw> shown = DrawsInto(main_);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].states.TextureRaster(), target1_);
    EXPECT_EQ(shown[2].states.TextureRaster(), target2_);
    EXPECT_EQ(Bounds(shown[2]).x, 256.0f);
    EXPECT_EQ(Bounds(shown[2]).height, 128.0f);
    EXPECT_EQ(shown[0].states.Get(rwRENDERSTATESRCBLEND), rwBLENDONE);
    EXPECT_EQ(shown[0].states.Get(rwRENDERSTATEDESTBLEND), rwBLENDZERO);
    EXPECT_TRUE(GetImmediate2DStates());
}

TEST_F(FullscreenEffectsTest, StripsCoverTheWholeTargetInSixteenPixelColumns)
{
    struct Case
    {
        int width;
        size_t pairs;
    };
    for (const Case c : {Case{64, 5}, Case{200, 14}})
    {
        Camera wide;
        ASSERT_TRUE(wide.Create(c.width, 10, false, false, 0, 0));
        wide.BeginUpdate();
        backend_->ClearRecord();
        DrawFullscreenStrips(100.7f);
        DrawDepthStrips(2000.0f, 128, 10, 20, 30);
        wide.EndUpdate();
        ASSERT_EQ(backend_->draws.size(), 2u);
        const Draw& strips = backend_->draws[0];
        ASSERT_EQ(strips.vertices2D.size(), c.pairs * 2) << c.width;
        const RwIm2DVertex& last = strips.vertices2D.back();
        EXPECT_EQ(last.x, static_cast<float>(c.width));
        EXPECT_EQ(last.y, 10.0f);
        EXPECT_EQ(last.u, 1.0f);
        EXPECT_EQ(last.v, 1.0f);
        EXPECT_EQ(strips.vertices2D[2].x, 16.0f);
        EXPECT_FLOAT_EQ(strips.vertices2D[2].u, 16.0f / static_cast<float>(c.width));
        EXPECT_EQ(strips.vertices2D[0].z, 0.5f);
        EXPECT_EQ(strips.vertices2D[0].emissiveColor, Grey(100));
        // Beyond the far plane (1000) the strips stand on it.
        const Draw& deep = backend_->draws[1];
        EXPECT_FLOAT_EQ(deep.vertices2D[0].rhw, 1.0f / 1000.0f);
        EXPECT_FLOAT_EQ(deep.vertices2D[0].z, RwIm2DGetFarScreenZ());
        EXPECT_EQ(deep.vertices2D[0].emissiveColor, RwIm2DPackColor(10, 20, 30, 128));
    }
}
