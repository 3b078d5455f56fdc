/*
 * Checks the iris effect on pixels read back from the real renderer. The fixture sets up two
 * cameras of the same size. Iris clears the effects camera to red and the screen camera to blue,
 * draws the iris and returns the screen's pixels. In the result, red means the picture shows and
 * blue means it has been covered. The tests compare an amount of 0, fully open, with 255, fully
 * closed.
 */
#include "graphics/Camera.h"

#include "core/Color.h"
#include "graphics/RwGraphics.h"
#include "tests/platform/rwgl/GlFixture.h"

#include <cmath>
#include <string>

namespace
{
constexpr int kIrisWidth = 256;
constexpr int kIrisHeight = 192;

// The effects camera's picture (red) laid through the iris over the screen
// camera's own picture (blue), drawn by the real renderer.
class IrisPixelTest : public GlFixture
{
protected:
    void SetUp() override
    {
        GlFixture::SetUp();
        ASSERT_TRUE(screen_.Create(kIrisWidth, kIrisHeight, true, false, 0, 0));
        screen_.SetClipPlanes(1.0f, 100.0f);
        ASSERT_TRUE(effects_.Create(kIrisWidth, kIrisHeight, false, true, 0, 0));
        RwGraphics::Instance()->SetCamera(&screen_, false);
    }

    void TearDown() override
    {
        // Unset the current camera while screen_ still exists, then destroy effects_ before the
        // screen camera it was built on.
        RwGraphics::Instance()->SetCamera(nullptr, false);
        effects_.Destroy();
        screen_.Destroy();
        GlFixture::TearDown();
    }

    std::vector<RwRGBA> Iris(int kind, float amount)
    {
        // Both pictures are cleared on every call, so looping over kinds never reads pixels left
        // by the one before.
        effects_.Clear(Color(1.0f, 0.0f, 0.0f, 1.0f), rwCAMERACLEARIMAGE);
        screen_.Clear(Color(0.0f, 0.0f, 1.0f, 1.0f), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        effects_.RenderIris(kind, amount);
        RwRenderStatesReset();
        return ReadBack(screen_.GetFrameRaster());
    }

    static const RwRGBA& At(const std::vector<RwRGBA>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>(y * kIrisWidth + x)];
    }

    Camera screen_;
    EffectsCamera effects_{&screen_};
};
}

TEST_F(IrisPixelTest, AnOpenIrisShowsThePictureOnEveryPixel)
{
    for (int kind : {0, 1, 2, 3})
    {
        const std::vector<RwRGBA> pixels = Iris(kind, 0.0f);
        // Without this check an empty read-back would count zero uncovered pixels and pass.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kIrisWidth * kIrisHeight));
        int uncovered = 0;
        for (const RwRGBA& pixel : pixels)
            uncovered += Near(pixel, 255, 0, 0, 3) ? 0 : 1;
        EXPECT_EQ(uncovered, 0) << "kind " << kind;
    }
}

TEST_F(IrisPixelTest, AClosedIrisKeepsOnlyTheCentreDiscOfItsKind)
{
    // Kind 0 keeps the picture within 50 pixels of the centre and fades it
    // out towards the corners; kinds 2 and 3 fade everything out.
    const std::vector<RwRGBA> ring = Iris(0, 255.0f);
    EXPECT_TRUE(Near(At(ring, kIrisWidth / 2, kIrisHeight / 2), 255, 0, 0, 3));
    EXPECT_TRUE(Near(At(ring, kIrisWidth / 2 - 40, kIrisHeight / 2), 255, 0, 0, 3));
    // Along a ray the picture thins out from the disc to the rim.
    int previous = 256;
    // Samples x = 78, 68, down to 8 on the centre row. Starting previous at 256, above any byte,
    // lets the first sample pass, and equal neighbours are allowed.
    for (int x = kIrisWidth / 2 - 50; x >= 0; x -= 10)
    {
        const int red = At(ring, x, kIrisHeight / 2).red;
        EXPECT_LE(red, previous) << x;
        previous = red;
    }
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kIrisWidth - 1, 0}, std::pair{0, kIrisHeight - 1},
                               std::pair{kIrisWidth - 1, kIrisHeight - 1}})
        EXPECT_LT(At(ring, x, y).red, 40) << x << ", " << y;

    for (int kind : {2, 3})
    {
        const std::vector<RwRGBA> shut = Iris(kind, 255.0f);
        int pictureLeft = 0;
        for (const RwRGBA& pixel : shut)
            pictureLeft += Near(pixel, 0, 0, 255, 3) ? 0 : 1;
        EXPECT_EQ(pictureLeft, 0) << "kind " << kind;
    }
}
