/*
 * Checks where the butterfly is drawn, which frame of its picture it shows and that it releases
 * the picture. The fixture writes a small picture under the <PP> shortcut, so a Butterfly built in
 * a test loads that one. Render then replays one drawing into the recording backend and boils the
 * recorded triangles down to a box, a texture corner and a draw count, which the tests compare
 * with the butterfly's own position and frame.
 */
#include "tests/framework/GuiTestSupport.h"

#include "framework/gui/Sprite.h"
#include "pet/Butterfly.h"

namespace
{
// The picture: six 64 x 64 frames a row, bank 0 red on top, bank 1 blue
// below.
class ButterflySpriteTest : public GuiRecordingTest
{
protected:
    void SetUp() override
    {
        GuiRecordingTest::SetUp();
        // A new FileSystem starts without shortcuts of earlier tests. The shortcut has to be in
        // place before a Butterfly is made, since its picture is found through it.
        FileSystem::DestroyInstance();
        FileSystem::Instance()->AddShortcut("<PP>", m_pictures->Folder().Engine("proj"));
        m_pictures->Write("proj/Walkies/Butterfly.tga", 384, 128, [](int, int y) {
            return y < 64 ? RwRGBA{255, 0, 0, 255} : RwRGBA{0, 0, 255, 255};
        });
    }

    void TearDown() override
    {
        GuiRecordingTest::TearDown();
        FileSystem::DestroyInstance();
    }

    // The bounding box and the smallest texel of what was drawn, and how
    // many draws (two triangles make the quad).
    struct Drawn
    {
        // The box starts inside out, so the first draw replaces all four sides. With no draws it
        // stays that way, so check draws before reading it.
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        float u = 1.0f;
        float v = 1.0f;
        size_t draws = 0;
    };
    Drawn Render(Butterfly& butterfly)
    {
        // Clearing first keeps the draws of an earlier call out of the box and the count.
        m_backend->ClearRecord();
        butterfly.Render();
        Drawn drawn;
        for (const auto* draw : Draws2D())
        {
            const Box box = VirtualBox(*draw);
            drawn.box = Box{std::min(drawn.box.left, box.left), std::min(drawn.box.top, box.top),
                            std::max(drawn.box.right, box.right), std::max(drawn.box.bottom, box.bottom)};
            for (const RwIm2DVertex& vertex : draw->vertices2D)
            {
                drawn.u = std::min(drawn.u, vertex.u);
                drawn.v = std::min(drawn.v, vertex.v);
            }
            ++drawn.draws;
        }
        return drawn;
    }
};
}

TEST_F(ButterflySpriteTest, DrawsItsFrameAtOriginPlusOffsetOncePlaced)
{
    Butterfly butterfly;
    ASSERT_NE(butterfly.GetSprite(), nullptr);
    EXPECT_EQ(butterfly.GetSprite()->GetFrameCount(), Butterfly::kFrameCount);
    EXPECT_EQ(butterfly.GetSprite()->GetDepth(), Butterfly::kDepth);
    butterfly.SetOrigin(300.0f, 200.0f);
    EXPECT_EQ(Render(butterfly).draws, 0u); // not placed yet

    // Far enough along the loop for the offset to be off the origin.
    for (int i = 0; i < 9; ++i)
        butterfly.Update(0.06f);
    float x = 0.0f;
    float y = 0.0f;
    butterfly.GetPosition(&x, &y);
    // At the bare origin the position checks below could not tell whether the offset is applied.
    ASSERT_NE(x, 300.0f);
    Drawn drawn = Render(butterfly);
    ASSERT_EQ(drawn.draws, 2u);
    EXPECT_NEAR(drawn.box.left, static_cast<float>(static_cast<int>(x)), 0.5f);
    EXPECT_NEAR(drawn.box.top, static_cast<float>(static_cast<int>(y)), 0.5f);
    EXPECT_NEAR(drawn.box.right - drawn.box.left, 64.0f, 0.5f);
    const int frame = butterfly.GetFrame();
    ASSERT_LT(frame, Butterfly::kFramesPerBank);
    // The picture is 384 wide, so frame 3 would start at u = 192 / 384 = 0.5.
    EXPECT_NEAR(drawn.u * 384.0f, 64.0f * static_cast<float>(frame), 0.5f);
    EXPECT_NEAR(drawn.v, 0.0f, 1e-3f);

    butterfly.SetBank(1);
    butterfly.Update(0.06f);
    drawn = Render(butterfly);
    ASSERT_EQ(drawn.draws, 2u);
    // One update after the bank change the butterfly shows the second frame of bank 1: column 1 at
    // texel 64, in the row that starts at v = 64 / 128 = 0.5.
    EXPECT_EQ(butterfly.GetFrame(), Butterfly::kFramesPerBank + 1);
    EXPECT_NEAR(drawn.u * 384.0f, 64.0f, 0.5f);
    EXPECT_NEAR(drawn.v, 0.5f, 1e-3f);
}

TEST_F(ButterflySpriteTest, GivesItsPictureBack)
{
    const size_t before = TextureManager::Instance()->GetTextures().size();
    {
        // The inner block ends the butterfly's life before the second count, so its destructor
        // must have released the texture.
        Butterfly butterfly;
        EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), before + 1);
    }
    EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), before);
}
