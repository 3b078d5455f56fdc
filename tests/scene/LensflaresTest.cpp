/*
 * Tests for the lens flare element: where its flares land on the screen, how its row of flares
 * follows the settings, and what it draws. Placement is checked as plain arithmetic on
 * Lensflares::PlaceFlare, while the other tests use the RecordedScene fixture, and those that
 * render read the draws off its recording backend. Elements are set up through text: WriteSettings
 * gives the current settings, WithValue changes a value at its first match, and ReadSettings puts
 * the text back.
 */
#include "SceneText.h"

#include "graphics/ImmediateDraw.h"
#include "scene/Lensflares.h"
#include "tests/core/LogCapture.h"
#include "tests/graphics/RecordedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using LensflaresTest = RecordedScene;
}

TEST(LensFlarePlacementTest, FlaresLieOnTheLineThroughTheCentreAndFadeWithDistance)
{
    struct Case
    {
        const char* what;
        LensFlare flare;
        float px, py;
        float x, y, size, alpha, angle;
    };
    LensFlare plain;
    LensFlare mirrored;
    mirrored.distance = 2.0f;
    // At the centre the distance is 0, and the size must stay 10 rather than be divided by it.
    LensFlare scaled;
    scaled.doScale = true;
    LensFlare shifted;
    shifted.offset = 0.1f;
    LensFlare turned;
    turned.doRotate = true;
    turned.rotation = 0.5f;
    // With the light at (0.2, 0.5) the vector to the centre is (0.3, 0), 0.3 long. The mirrored
    // flare goes twice along it: 0.2 + 2 * 0.3 = 0.8, times 1024 gives 819.2. The offset runs
    // across it, and the alpha is 0.5 - 0.3 = 0.2, down to 0 at half a screen.
    const Case cases[] = {
        {"at the centre", scaled, 0.5f, 0.5f, 512.0f, 384.0f, 10.0f, 0.5f, 0.0f},
        {"at the light", plain, 0.2f, 0.5f, 204.8f, 384.0f, 10.0f, 0.2f, 0.0f},
        {"mirrored", mirrored, 0.2f, 0.5f, 819.2f, 384.0f, 10.0f, 0.2f, 0.0f},
        {"scaled by the distance", scaled, 0.2f, 0.5f, 204.8f, 384.0f, 10.0f / 0.3f, 0.2f, 0.0f},
        {"offset across the line", shifted, 0.2f, 0.5f, 204.8f, (0.5f + 0.1f * 0.3f) * 768.0f, 10.0f, 0.2f, 0.0f},
        {"turned with the line", turned, 0.2f, 0.5f, 204.8f, 384.0f, 10.0f, 0.2f, 0.5f + std::atan2(0.3f, 0.0f)},
        {"half a screen away", plain, 0.0f, 0.5f, 0.0f, 384.0f, 10.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const FlarePlacement placement = Lensflares::PlaceFlare(c.flare, c.px, c.py, 1024.0f, 768.0f, 0.5f);
        EXPECT_NEAR(placement.x, c.x, 1e-3f) << c.what;
        EXPECT_NEAR(placement.y, c.y, 1e-3f) << c.what;
        EXPECT_NEAR(placement.size, c.size, 1e-3f) << c.what;
        EXPECT_NEAR(placement.colour.a, c.alpha, 1e-5f) << c.what;
        EXPECT_NEAR(placement.angle, c.angle, 1e-5f) << c.what;
    }
}

TEST_F(LensflaresTest, CountResizesTheRowWithDefaultFlaresAndIsBounded)
{
    LogCapture log;
    Lensflares element;
    const std::string text = WriteSettings(element, "l");
    ReadSettings(element, "l", WithValue(text, "count", "3"));
    ASSERT_EQ(element.GetFlares().size(), 3u);
    const LensFlare& flare = element.GetFlares()[2];
    EXPECT_EQ(flare.size, 10.0f);
    EXPECT_EQ(flare.blendSource, rwBLENDSRCALPHA);
    EXPECT_EQ(flare.blendDestination, rwBLENDONE);
    EXPECT_EQ(flare.color, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_NE(WriteSettings(element, "l").find("\"Blend Dest\" 1"), std::string::npos);

    ReadSettings(element, "l", WithValue(text, "count", "0"));
    EXPECT_TRUE(element.GetFlares().empty());
    ReadSettings(element, "l", WithValue(text, "count", "-1"));
    EXPECT_TRUE(element.GetFlares().empty());
    ReadSettings(element, "l", WithValue(text, "count", "123456789"));
    EXPECT_EQ(element.GetFlares().size(), static_cast<size_t>(Lensflares::kMaxFlares));
    // One error each for -1 and 123456789; the counts 3 and 0 are in range and log nothing.
    EXPECT_EQ(log.Errors(), 2);
}

// The camera looks along +z from the origin, so a point straight ahead lands at half the width and
// half the height.
TEST_F(LensflaresTest, ProjectsIntoViewWindowUnitsAndRefusesPointsBehind)
{
    Vector3 projected;
    ASSERT_TRUE(Lensflares::ProjectToScreen(Vector3(0, 0, 10), &projected));
    EXPECT_NEAR(projected.x, 0.5f, 1e-5f);
    EXPECT_NEAR(projected.y, 0.5f, 1e-5f);
    EXPECT_EQ(projected.z, 0.0f);
    EXPECT_FALSE(Lensflares::ProjectToScreen(Vector3(0, 0, -10), &projected));
}

TEST_F(LensflaresTest, DrawsEachTexturedFlareAsAScreenQuadWithItsStates)
{
    Lensflares element;
    std::string text = WithValue(WriteSettings(element, "l"), "count", "2");
    // The count is read first, so that the text written next holds the two flares whose values are
    // to be changed.
    ReadSettings(element, "l", text);
    text = WriteSettings(element, "l");
    // The texture goes to the first flare alone, since WithValue changes the first match; the
    // second keeps its null texture.
    text = WithValue(text, "Texture", "\"sheet\"");
    text = WithValue(text, "Light Position", "0.0 0.0 10.0");
    text = WithValue(text, "Size", "20.0");
    ReadSettings(element, "l", text);
    ASSERT_NE(element.GetFlares()[0].texture, nullptr);
    ASSERT_EQ(element.GetFlares()[1].texture, nullptr);

    element.Render();
    ASSERT_EQ(backend_->draws.size(), 2u) << "one quad of two triangles; the flare without a texture is skipped";
    // The light at the centre of the 64 x 48 camera: a 20-pixel square there,
    // at half the flare's alpha.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& draw : backend_->draws)
    {
        EXPECT_EQ(draw.kind, RwRecordingBackend::Kind::Im2D);
        EXPECT_EQ(draw.states.TextureRaster(), element.GetFlares()[0].texture->GetRaster());
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
        EXPECT_EQ(draw.states.Get(rwRENDERSTATEZTESTENABLE), 0);
        ASSERT_FALSE(draw.vertices2D.empty());
        for (const RwIm2DVertex& vertex : draw.vertices2D)
        {
            minX = std::min(minX, vertex.x);
            maxX = std::max(maxX, vertex.x);
            // The alpha is the top byte: 0.5 * 255 = 127.5, cut to 127.
            EXPECT_EQ(vertex.emissiveColor >> 24, 127u);
        }
    }
    // 32 is the middle of 64 pixels, and half of 20 lies on either side.
    EXPECT_NEAR(minX, 22.0f, 1e-3f);
    EXPECT_NEAR(maxX, 42.0f, 1e-3f);
    EXPECT_TRUE(GetImmediate2DStates());
}

TEST_F(LensflaresTest, LightBehindTheCameraOrTooFarDrawsNothing)
{
    Lensflares element;
    ReadSettings(element, "l", WithValue(WriteSettings(element, "l"), "count", "1"));
    // Setting the texture directly makes sure that a missing texture isn't the reason why nothing
    // is drawn.
    element.GetFlares()[0].texture = &sheet_;
    element.SetPosition(Vector3(0, 0, -10));
    element.Render();
    element.SetPosition(Vector3(0, 0, 500));
    element.Render();
    EXPECT_TRUE(backend_->draws.empty());
    EXPECT_TRUE(GetImmediate2DStates());
}
