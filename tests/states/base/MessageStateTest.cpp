/*
 * Checks a text panel made by MessageState::Create: when its text reaches the text box, which
 * alignments it accepts, and where and from which texels its background is drawn. The fixture maps
 * the PP shortcut to the test's own picture folder and writes the menu bar picture there, so each
 * panel loads a real texture. The drawing test then reads the panel's quads back from the recorded
 * draws.
 */
#include "tests/framework/GuiTestSupport.h"

#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "states/base/MessageState.h"

namespace
{
class MessageStateTest : public GuiRecordingTest
{
protected:
    void SetUp() override
    {
        GuiRecordingTest::SetUp();
        // Any earlier FileSystem is dropped first, so the shortcut goes into a fresh instance; the
        // picture must exist before a test creates its panel.
        FileSystem::DestroyInstance();
        FileSystem::Instance()->AddShortcut("<PP>", m_pictures->Folder().Engine("proj"));
        m_pictures->WriteSolid("proj/HUD/Menubar.tga", 512, 1024);
    }

    void TearDown() override
    {
        GuiRecordingTest::TearDown();
        FileSystem::DestroyInstance();
    }
};
}

TEST_F(MessageStateTest, HoldsItsTextUntilShown)
{
    std::unique_ptr<MessageState> panel = MessageState::Create("Walk the dog");
    EXPECT_EQ(panel->GetText(), "Walk the dog");
    EXPECT_EQ(panel->GetTextBox().GetText(), "");
    panel->ShowText();
    EXPECT_EQ(panel->GetTextBox().GetText(), "Walk the dog");

    // 3000 characters exceed kMaxTextLength, so SetText already cuts the stored text and ShowText
    // passes on the cut copy. A null text is stored as an empty one.
    const std::string longText(3000, 'x');
    panel->SetText(longText.c_str());
    EXPECT_EQ(panel->GetText().size(), static_cast<size_t>(MessageState::kMaxTextLength));
    panel->ShowText();
    EXPECT_EQ(panel->GetTextBox().GetText().size(), static_cast<size_t>(MessageState::kMaxTextLength));
    panel->SetText(nullptr);
    EXPECT_EQ(panel->GetText(), "");

    const NDSIntRect& clip = panel->GetTextBox().clip;
    EXPECT_EQ(clip.x, 112);
    EXPECT_EQ(clip.y, 92);
    EXPECT_EQ(clip.w, 356);
    EXPECT_EQ(clip.h, 584);
}

TEST_F(MessageStateTest, AlignmentOutOfRangeIsRefused)
{
    std::unique_ptr<MessageState> panel = MessageState::Create("");
    panel->SetAlignment(2);
    EXPECT_EQ(panel->GetTextBox().horizontalAlignment, 2);
    // kAlignmentCount is the first value past the range and -1 the last before it. Each logs one
    // error and leaves the 2 in place.
    panel->SetAlignment(NDSTextBox::kAlignmentCount);
    panel->SetAlignment(-1);
    EXPECT_EQ(panel->GetTextBox().horizontalAlignment, 2);
    EXPECT_EQ(m_log.Errors(), 2);
}

TEST_F(MessageStateTest, DrawsTheMenuBarPictureBehindTheText)
{
    std::unique_ptr<MessageState> panel = MessageState::Create("");
    const TextureSprite& background = panel->GetBackground();
    ASSERT_NE(background.texture, nullptr);
    EXPECT_EQ(background.GetDepth(), 5);
    m_backend->ClearRecord();
    panel->Render();
    const auto draws = Draws2D();
    ASSERT_FALSE(draws.empty());
    // The first draw is the background. Its right edge is 112 + 356 = 468 and its bottom 92 + 584
    // = 676, the same rectangle as the text's clip.
    const Box box = VirtualBox(*draws.front());
    EXPECT_NEAR(box.left, 112.0f, 0.5f);
    EXPECT_NEAR(box.top, 92.0f, 0.5f);
    EXPECT_NEAR(box.right, 468.0f, 0.5f);
    EXPECT_NEAR(box.bottom, 676.0f, 0.5f);
    // The picture's top-left 356 x 584 texels.
    float maxU = 0.0f;
    float maxV = 0.0f;
    for (const RwIm2DVertex& vertex : draws.front()->vertices2D)
    {
        maxU = std::max(maxU, vertex.u);
        maxV = std::max(maxV, vertex.v);
    }
    EXPECT_NEAR(maxU * 512.0f, 356.0f, 1.0f);
    EXPECT_NEAR(maxV * 1024.0f, 584.0f, 1.0f);

    // Deleting the panel gives the picture back.
    const size_t textures = TextureManager::Instance()->GetTextures().size();
    panel.reset();
    EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), textures - 1);
}
