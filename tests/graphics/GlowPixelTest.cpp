#include "graphics/FullscreenEffects.h"

#include "core/Color.h"
#include "graphics/Camera.h"
#include "graphics/FullscreenEffectsParams.h"
#include "graphics/RwGraphics.h"
#include "tests/platform/rwgl/GlFixture.h"

namespace
{
constexpr int kSize = 256;
// A white square that glows (alpha 2, below the glow limit of 5) and one that does not (alpha 255), in
// the upper half so that their reflections fall into the empty lower half.
constexpr float kSquareTop = 40.0f;
constexpr float kSquareSide = 32.0f;
constexpr float kGlowingLeft = 40.0f;
constexpr float kPlainLeft = 170.0f;

class GlowPixelTest : public GlFixture
{
protected:
    void SetUp() override
    {
        GlFixture::SetUp();
        FullscreenEffectsParams::DestroyInstance();
        ASSERT_TRUE(main_.Create(kSize, kSize, true, false, 0, 0));
        main_.SetClipPlanes(1.0f, 100.0f);
        RwGraphics::Instance()->SetCamera(&main_, false);
    }

    void TearDown() override
    {
        RwGraphics::Instance()->SetCamera(nullptr, false);
        main_.Destroy();
        FullscreenEffectsParams::DestroyInstance();
        GlFixture::TearDown();
    }

    // The scene as the world pass leaves it: black, opaque, with the squares.
    void DrawScene()
    {
        main_.Clear(Color(0.0f, 0.0f, 0.0f, 1.0f), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
        SetState(rwRENDERSTATESRCBLEND, rwBLENDONE);
        SetState(rwRENDERSTATEDESTBLEND, rwBLENDZERO);
        Quad2D(kGlowingLeft, kSquareTop, kSquareSide, kSquareSide, 0x02FFFFFFu);
        Quad2D(kPlainLeft, kSquareTop, kSquareSide, kSquareSide, 0xFFFFFFFFu);
        RwRenderStatesReset();
    }

    static const RwRGBA& At(const std::vector<RwRGBA>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>(y * kSize + x)];
    }

    Camera main_;
};
}

TEST_F(GlowPixelTest, LowAlphaPixelsGlowBlurredAndReflectedOntoTheScene)
{
    FullscreenEffects effects;
    ASSERT_TRUE(effects.Init(&main_));
    effects.Build();
    ASSERT_TRUE(main_.BeginUpdate());
    DrawScene();
    effects.Run(true);
    EXPECT_TRUE(main_.IsInUpdate());
    main_.EndUpdate();
    const std::vector<RwRGBA> pixels = ReadBack(main_.GetFrameRaster());
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));

    const int glowX = static_cast<int>(kGlowingLeft + kSquareSide / 2);
    const int plainX = static_cast<int>(kPlainLeft + kSquareSide / 2);
    const int middleY = static_cast<int>(kSquareTop + kSquareSide / 2);
    const int bottom = static_cast<int>(kSquareTop + kSquareSide);

    // Away from both squares only the targets' dark blue clear colour shows,
    // added twice at the amount's grey of 80.
    EXPECT_TRUE(Near(At(pixels, 128, 128), 0, 1, 7, 2));
    EXPECT_TRUE(Near(At(pixels, glowX, middleY), 255, 255, 255));
    EXPECT_TRUE(Near(At(pixels, plainX, middleY), 255, 255, 255));

    // The glowing square's light spreads sideways (the blur reaches 4 pixels)
    // and downwards; the square of full alpha gets none of that.
    const int right = static_cast<int>(kGlowingLeft + kSquareSide);
    EXPECT_GE(At(pixels, right + 2, middleY).red, 12);
    EXPECT_LE(At(pixels, static_cast<int>(kPlainLeft + kSquareSide) + 2, middleY).red, 3);
    EXPECT_GE(At(pixels, glowX, bottom + 4).red, 12);
    EXPECT_GT(At(pixels, glowX, bottom + 4).red, At(pixels, glowX, bottom + 9).red);
    EXPECT_LE(At(pixels, glowX, bottom + 30).red, 3);

    // Its reflection: target 1 mirrored top to bottom into target 2, which is
    // added where the scene is opaque, at 80 / 255.
    const int mirroredY = kSize - 1 - middleY;
    EXPECT_TRUE(Near(At(pixels, glowX, mirroredY), 80, 81, 84, 4));
    EXPECT_LE(At(pixels, plainX, mirroredY).red, 3);
    EXPECT_TRUE(s_errors.empty());
}

TEST_F(GlowPixelTest, TheAmountsScaleWhatIsAdded)
{
    FullscreenEffectsParams::Instance()->finalBlendAlpha = 2.0f;
    FullscreenEffects effects;
    ASSERT_TRUE(effects.Init(&main_));
    effects.Build();
    ASSERT_TRUE(main_.BeginUpdate());
    DrawScene();
    effects.Run(true);
    main_.EndUpdate();
    const std::vector<RwRGBA> pixels = ReadBack(main_.GetFrameRaster());
    const int glowX = static_cast<int>(kGlowingLeft + kSquareSide / 2);
    const int mirroredY = kSize - 1 - static_cast<int>(kSquareTop + kSquareSide / 2);
    EXPECT_TRUE(Near(At(pixels, glowX, mirroredY), 160, 161, 166, 5));
}
