#include "graphics/PointLight.h"

#include "LitGrid.h"
#include "tests/platform/rwgl/GlFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kCentreRow = 24;
constexpr float kGridDepth = 10.0f;
constexpr float kLightGap = 1.0f;

// The brightness (0 .. 255) the lighting model gives the point of the grid
// seen through the centre of pixel (column, kCentreRow), for a light of the
// radius 1 in front of the grid's middle: N.L times 1 - distance / radius.
float Expected(int column, float radius)
{
    // The camera's view window is 1 at distance 1 in both directions.
    const float x = (static_cast<float>(column) + 0.5f - kWidth / 2.0f) / (kWidth / 2.0f) * kGridDepth;
    const float y = (static_cast<float>(kCentreRow) + 0.5f - kHeight / 2.0f) / (kHeight / 2.0f) * kGridDepth;
    const float distance = std::sqrt(x * x + y * y + kLightGap * kLightGap);
    const float facing = kLightGap / distance;
    return 255.0f * facing * std::max(0.0f, 1.0f - distance / radius);
}

class PointLightPixelTest : public GlFixture
{
protected:
    // The centre row of a lit grid 10 ahead, lit only by a white point light
    // 1 in front of its middle.
    std::vector<RwRGBA> LitRow(float radius)
    {
        // Lit per vertex: fine enough that the colour between vertices
        // follows the fall-off closely.
        LitGrid grid(80, 10.0f, kGridDepth);
        PointLight lamp;
        EXPECT_TRUE(lamp.Init());
        lamp.SetColor(Color(1.0f, 1.0f, 1.0f), 1.0f);
        lamp.SetRadius(radius);
        lamp.SetPosition({0.0f, 0.0f, kGridDepth - kLightGap});
        RpWorldAddLight(grid.world, lamp.GetRpLight());
        SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
        EXPECT_NE(RwCameraBeginUpdate(m_camera), nullptr);
        ClearCamera(m_camera);
        RpClumpRender(grid.clump);
        RwCameraEndUpdate(m_camera);
        RwRenderStatesReset();
        RpWorldRemoveLight(grid.world, lamp.GetRpLight());
        const std::vector<RwRGBA> pixels = ReadBack(RwCameraGetRaster(m_camera));
        return {pixels.begin() + kCentreRow * kWidth, pixels.begin() + (kCentreRow + 1) * kWidth};
    }
};
}

TEST_F(PointLightPixelTest, BrightnessFallsOffToTheRadius)
{
    for (float radius : {8.0f, 16.0f})
    {
        const std::vector<RwRGBA> row = LitRow(radius);
        ASSERT_EQ(row.size(), static_cast<size_t>(kWidth));
        for (int column = 0; column < kWidth; ++column)
        {
            const RwRGBA& pixel = row[static_cast<size_t>(column)];
            EXPECT_NEAR(pixel.red, Expected(column, radius), 4.0f) << "radius " << radius << " column " << column;
            EXPECT_EQ(pixel.red, pixel.blue);
        }
        // Nothing past the radius of 8 (about 25 pixels from the middle).
        if (radius == 8.0f)
        {
            for (int column : {0, 1, 2, 61, 62, 63})
                EXPECT_LE(row[static_cast<size_t>(column)].red, 1) << column;
        }
        // The middle: the light 1 away, straight ahead.
        EXPECT_GT(row[32].red, radius == 8.0f ? 200 : 225);
    }
}
