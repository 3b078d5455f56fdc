/*
 * Tests sprites that draw frames of a texture or an image handle, and a band that repeats a slice
 * across the screen. The tests set a sprite's public fields, such as position, angle, scale and
 * alpha, call Render and read the recorded vertices, where one quad makes two draws. Hit tests run
 * the same placement backwards, from a screen point to a frame pixel. Ownership takes effect in
 * the sprite's destructor, which is why those cases sit in inner scopes.
 */
#include "GuiTestSupport.h"

#include "framework/NDSImage.h"
#include "framework/gui/Sprite.h"
#include "framework/gui/Strapline.h"

namespace
{
class SpriteTest : public GuiRecordingTest
{
protected:
    void SetUp() override
    {
        GuiRecordingTest::SetUp();
        m_texture = m_pictures->Load(m_pictures->WriteSolid("sheet.bmp", 256, 128));
        ASSERT_NE(m_texture, nullptr);
    }

    // Compares pointers without following them, so it can be asked about a texture that may
    // already be gone.
    bool Listed(const Texture* texture) const
    {
        const auto& textures = TextureManager::Instance()->GetTextures();
        return std::find(textures.begin(), textures.end(), texture) != textures.end();
    }

    Texture* m_texture = nullptr;
};
}

TEST_F(SpriteTest, OffScreenSpritesBeyondTwoFramesAreCulled)
{
    TextureSprite sprite(m_texture, 2, 64, 64);
    struct Case
    {
        int x, y;
        bool drawn;
    };
    // The margin is two frames of 64, or 128 units, on every side: x may run from -128 to 1024 +
    // 128 = 1152 and y from -128 to 768 + 128 = 896.
    const Case cases[] = {{1150, 100, true}, {1153, 100, false}, {-128, 0, true}, {-129, 0, false},
                          {0, 896, true},    {0, 897, false},    {0, -128, true}, {0, -129, false}};
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        sprite.x = c.x;
        sprite.y = c.y;
        sprite.Render();
        EXPECT_EQ(Draws2D().size(), c.drawn ? 2u : 0u) << c.x << "," << c.y;
    }
}

TEST_F(SpriteTest, AlphaFadesInThirtyFirsts)
{
    TextureSprite sprite(m_texture, 1, 64, 64);
    sprite.x = 100;
    // The alpha byte is alpha * 255 / 31 rounded down, so 16 gives 131. At 0 the sprite is skipped
    // altogether, and blending is switched on only for values between the two ends.
    const std::pair<int, RwUInt32> cases[] = {{31, 0xFF}, {16, 131}, {0, 0}};
    for (const auto& [alpha, byte] : cases)
    {
        m_backend->ClearRecord();
        sprite.alpha = alpha;
        sprite.Render();
        const auto draws = Draws2D();
        ASSERT_EQ(draws.size(), alpha != 0 ? 2u : 0u) << alpha;
        if (alpha == 0)
            continue;
        EXPECT_EQ(draws[0]->vertices2D[0].emissiveColor >> 24, byte) << alpha;
        EXPECT_EQ(draws[0]->states.Get(rwRENDERSTATEVERTEXALPHAENABLE), alpha != 31 ? 1 : 0);
    }
}

TEST_F(SpriteTest, FramesAreLaidOutRowByRowOrListed)
{
    // The area is 256 / 64 = 4 frames wide, so frame 5 is column 1 of row 1, and frame 3 closes
    // row 0.
    TextureSprite laidOut(m_texture, NDSIntRect(0, 0, 256, 128), 8, 64, 64);
    ASSERT_EQ(laidOut.GetFrameCount(), 8);
    EXPECT_EQ(laidOut.GetFrameRecord(5)->sourceX, 64);
    EXPECT_EQ(laidOut.GetFrameRecord(5)->sourceY, 64);
    EXPECT_EQ(laidOut.GetFrameRecord(3)->sourceX, 192);
    EXPECT_EQ(laidOut.GetFrameRecord(3)->sourceY, 0);

    // Frame positions include the area's own corner. Two frames of 64 fit its width, so frame 2
    // opens the second row at x 32 and y 16 + 32 = 48.
    TextureSprite offset(m_texture, NDSIntRect(32, 16, 128, 64), 3, 64, 32);
    EXPECT_EQ(offset.GetFrameRecord(2)->sourceX, 32);
    EXPECT_EQ(offset.GetFrameRecord(2)->sourceY, 48);

    TextureSprite whole(m_texture);
    EXPECT_EQ(whole.GetFrameCount(), 1);
    EXPECT_EQ(whole.frameWidth, 256);
    EXPECT_EQ(whole.frameHeight, 128);

    const int positions[][2] = {{10, 20}, {30, 40}};
    TextureSprite listed(m_texture, 2, positions, 16, 16);
    EXPECT_EQ(listed.GetFrameRecord(1)->sourceX, 30);
    EXPECT_EQ(listed.GetFrameRecord(1)->sourceY, 40);
    listed.SetFrameSource(1, 100, 0);
    EXPECT_EQ(listed.GetFrameRecord(1)->sourceX, 100);

    // The current frame's record is what is drawn.
    listed.x = 200;
    listed.y = 100;
    listed.SetFrame(1);
    listed.Render();
    const auto draws = Draws2D();
    ASSERT_EQ(draws.size(), 2u);
    // SetFrameSource moved frame 1 to 100, 0, so the 16-unit frame ends at texel 116 of 256.
    EXPECT_FLOAT_EQ(draws[0]->vertices2D[0].u, 100.0f / 256.0f);
    EXPECT_FLOAT_EQ(draws[0]->vertices2D[2].u, 116.0f / 256.0f);
    EXPECT_FLOAT_EQ(draws[0]->vertices2D[2].v, 16.0f / 128.0f);
}

TEST_F(SpriteTest, FramesOutsideTheTableAreRefused)
{
    TextureSprite sprite(m_texture, 2, 64, 64);
    // A valid frame is set first, so that the refused calls can be seen to leave it in place.
    sprite.SetFrame(1);
    sprite.SetFrame(2);
    sprite.SetFrame(-1);
    EXPECT_EQ(sprite.currentFrame, 1);
    EXPECT_TRUE(m_log.Contains("Sprite::SetFrame: frame 2 outside 0..1"));
    sprite.SetAnchor(5, 5, 7);
    sprite.SetFrameSource(9, 0, 0);
    // One error each for SetFrame(2), SetFrame(-1), the anchor of frame 7 and the source of frame
    // 9.
    EXPECT_EQ(m_log.Errors(), 4);
    // A frame index set directly out of range draws nothing rather than
    // reading past the table.
    sprite.currentFrame = 5;
    sprite.Render();
    EXPECT_TRUE(Draws2D().empty());
    EXPECT_FALSE(sprite.HitTest(0, 0));
}

TEST_F(SpriteTest, AnchorLandsOnThePositionAndTurnsAndScalesAboutIt)
{
    TextureSprite sprite(m_texture, 2, 64, 64);
    sprite.x = 100;
    sprite.y = 100;
    // A frame of -1 sets the anchor of all frames, which is why it is read back from frame 1.
    sprite.SetAnchor(32, 32, -1);
    int anchor[2] = {};
    sprite.SetFrame(1);
    sprite.GetAnchor(anchor);
    EXPECT_EQ(anchor[0], 32);
    struct Case
    {
        float angle, scale;
        float low, high;
    };
    // The anchor is the middle of the frame, so the square runs from 100 - 32 = 68 to 132 and a
    // quarter turn leaves its box alone. Doubled, it reaches 64 to either side, from 36 to 164.
    const Case cases[] = {{0.0f, 1.0f, 68, 132}, {90.0f, 1.0f, 68, 132}, {0.0f, 2.0f, 36, 164}};
    for (const Case& c : cases)
    {
        m_backend->ClearRecord();
        sprite.angle = c.angle;
        sprite.scaleX = c.scale;
        sprite.scaleY = c.scale;
        sprite.Render();
        const auto draws = Draws2D();
        ASSERT_EQ(draws.size(), 2u);
        const Box box = VirtualBox(*draws[0]);
        // Turned, the truncation of sin and cos may move the square a unit.
        const float tolerance = c.angle != 0.0f ? 1.0f : 0.0f;
        EXPECT_NEAR(box.left, c.low, tolerance) << c.angle << " " << c.scale;
        EXPECT_NEAR(box.top, c.low, tolerance) << c.angle << " " << c.scale;
        EXPECT_NEAR(box.right, c.high, tolerance) << c.angle << " " << c.scale;
        EXPECT_NEAR(box.bottom, c.high, tolerance) << c.angle << " " << c.scale;
        EXPECT_NEAR(box.right - box.left, c.high - c.low, tolerance);
    }
    // Turned by 90 degrees clockwise, the frame's top-left corner lies at the
    // top right.
    sprite.scaleX = sprite.scaleY = 1.0f;
    sprite.angle = 90.0f;
    m_backend->ClearRecord();
    sprite.Render();
    EXPECT_NEAR(Draws2D()[0]->vertices2D[0].x / kScale, 132.0f, 1.0);
    EXPECT_NEAR(Draws2D()[0]->vertices2D[0].y / kScale, 68.0f, 1.0);
}

TEST_F(SpriteTest, HitTestUndoesPositionScaleAndTurn)
{
    TextureSprite sprite(m_texture, 1, 64, 64);
    sprite.x = 100;
    sprite.y = 100;
    sprite.SetAnchor(32, 32, -1);
    sprite.scaleX = sprite.scaleY = 2.0f;
    struct Case
    {
        int x, y;
        bool hit;
    };
    // The truncations make the hit area 35..163.
    const Case scaled[] = {{150, 150, true}, {163, 163, true}, {164, 164, false},
                           {35, 35, true},   {34, 34, false},  {100, 170, false}};
    for (const Case& c : scaled)
        EXPECT_EQ(sprite.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

    // A narrow sprite turned a quarter lies across.
    TextureSprite bar(m_texture, NDSIntRect(0, 0, 100, 10));
    bar.x = 500;
    bar.y = 300;
    EXPECT_TRUE(bar.HitTest(590, 305));
    EXPECT_FALSE(bar.HitTest(505, 390));
    bar.angle = 90.0f;
    EXPECT_FALSE(bar.HitTest(590, 305));
    EXPECT_TRUE(bar.HitTest(495, 390));
    // Contains looks at a rectangle of the frame.
    bar.angle = 0.0f;
    // The rectangle starts 10 pixels into the frame, so on screen its left edge is 510, and 509 is
    // just outside.
    EXPECT_TRUE(bar.Contains(510, 305, 10, 0, 5, 10));
    EXPECT_FALSE(bar.Contains(509, 305, 10, 0, 5, 10));
    // Scaled to nothing covers nothing.
    bar.scaleX = 0.0f;
    EXPECT_FALSE(bar.HitTest(500, 300));
}

TEST_F(SpriteTest, OwnedPicturesGoBackToTheTextureManagerAndSharedOnesStay)
{
    {
        TextureSprite shared(m_texture, 1, 64, 64);
    }
    EXPECT_TRUE(Listed(m_texture));
    {
        TextureSprite owner(m_texture, 1, 64, 64);
        owner.owns = true;
    }
    // The sprite has handed the texture back, so m_texture must not be used from here on; the rest
    // works with a picture of its own.
    EXPECT_FALSE(Listed(m_texture));

    NDSImage* image = NDSImage::Create(m_pictures->WriteSolid("icons.bmp", 128, 64).c_str());
    ASSERT_NE(image->texture, nullptr);
    EXPECT_EQ(image->width, 128);
    EXPECT_EQ(image->height, 64);
    Texture* imageTexture = image->texture;
    {
        // Not owning, the sprite leaves the shared picture to its owner.
        ImageSprite viewer(image, 2, 64, 64);
        EXPECT_EQ(viewer.GetFrameRecord(1)->sourceX, 64);
    }
    EXPECT_TRUE(Listed(imageTexture));
    ASSERT_EQ(image->texture, imageTexture);
    {
        ImageSprite owner(image, NDSIntRect(64, 0, 64, 64));
        // The sprite now gives the image up when it is destroyed, so image and its texture are not
        // followed after this scope.
        owner.owns = true;
        owner.x = 10;
        owner.Render();
        ASSERT_EQ(Draws2D().size(), 2u);
        EXPECT_FLOAT_EQ(Draws2D()[0]->vertices2D[0].u, 0.5f);
    }
    EXPECT_FALSE(Listed(imageTexture));
}

TEST_F(SpriteTest, MissingPicturesDrawNothing)
{
    // Create returns a handle even when the file is absent; the null texture and zero size mark
    // the failure.
    NDSImage* image = NDSImage::Create(m_pictures->Folder().Engine("absent.bmp").c_str());
    EXPECT_EQ(image->texture, nullptr);
    EXPECT_EQ(image->width, 0);
    EXPECT_EQ(image->height, 0);
    ImageSprite sprite(image, NDSIntRect(0, 0, 8, 8));
    sprite.owns = true;
    sprite.Render();
    TextureSprite none(nullptr, 1, 16, 16);
    none.Render();
    EXPECT_TRUE(Draws2D().empty());

    // Release empties a handle that the sprite draws through.
    NDSImage* kept = NDSImage::Create(m_pictures->WriteSolid("kept.bmp", 8, 8).c_str());
    ImageSprite viewer(kept, NDSIntRect(0, 0, 8, 8));
    // The sprite holds the handle, not the texture, so it must look at the handle again on every
    // Render to notice that it is empty.
    kept->Release();
    EXPECT_EQ(kept->width, 0);
    viewer.Render();
    EXPECT_TRUE(Draws2D().empty());
    // The viewer does not own the handle, so the test deletes it. The viewer is destroyed after
    // this line, and its destructor must therefore leave an unowned image alone.
    delete kept;
}

TEST_F(SpriteTest, StraplineRepeatsTheSliceAcrossTheScreen)
{
    Strapline band(m_pictures->WriteSolid("band.bmp", 8, 32), 0, 700, 3);
    // Slices 8 wide fill the 1024-unit screen with 1024 / 8 = 128 copies, each recorded as two
    // draws.
    EXPECT_EQ(band.GetCount(), 128);
    band.Render();
    const auto draws = Draws2D();
    ASSERT_EQ(draws.size(), 256u);
    EXPECT_FLOAT_EQ(VirtualBox(*draws.front()).left, 0.0f);
    EXPECT_FLOAT_EQ(VirtualBox(*draws.back()).right, 1024.0f);
    EXPECT_FLOAT_EQ(VirtualBox(*draws.back()).top, 700.0f);
    EXPECT_FLOAT_EQ(VirtualBox(*draws.back()).bottom, 732.0f);
    band.Release();
    m_backend->ClearRecord();
    band.Render();
    EXPECT_TRUE(Draws2D().empty());

    // A missing picture gives no slices and no division by its zero width.
    Strapline missing(m_pictures->Folder().Engine("nothing.bmp"), 0, 0, 0);
    EXPECT_EQ(missing.GetCount(), 0);
    EXPECT_TRUE(m_log.Contains("Strapline: no picture"));
}
