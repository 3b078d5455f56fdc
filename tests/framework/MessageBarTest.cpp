#include "HudTestSupport.h"

#include "framework/gui/MessageBar.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"

namespace
{
class MessageBarTest : public HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        Picture("Menubar", 512, 1024);
    }
};
}

TEST_F(MessageBarTest, SlidesInAndOutOverOneSecond)
{
    MessageBar bar("Title", "Body", true, 7);
    EXPECT_EQ(bar.GetState(), MessageBar::kClosed);
    EXPECT_EQ(bar.GetPanel().x, -480);
    EXPECT_EQ(bar.GetPanel().depth, 7);
    bar.Open(true);
    EXPECT_TRUE(bar.IsBusy());
    EXPECT_TRUE(bar.IsSliding());
    bar.Update(0.25f);
    // The way from -480 to 32 is 512, so a quarter second gives -480 + 128 = -352; the text's clip
    // keeps 16 to the right of the panel.
    EXPECT_EQ(bar.GetPanel().x, -352);
    EXPECT_EQ(bar.GetLine(0).clip.x, -336);
    // Quarters add up exactly in floating point, so four updates make one whole second.
    for (int i = 0; i < 3; ++i)
        bar.Update(0.25f);
    EXPECT_EQ(bar.GetState(), MessageBar::kOpen);
    EXPECT_EQ(bar.GetPanel().x, 32);
    EXPECT_FLOAT_EQ(bar.GetSlide(), 1.0f);
    // A second Open while busy does nothing.
    bar.Open(true);
    EXPECT_EQ(bar.GetState(), MessageBar::kOpen);

    bar.Close(true);
    EXPECT_EQ(bar.GetState(), MessageBar::kClosing);
    for (int i = 0; i < 4; ++i)
        bar.Update(0.25f);
    EXPECT_EQ(bar.GetState(), MessageBar::kClosed);
    EXPECT_FALSE(bar.IsBusy());
    EXPECT_EQ(bar.GetPanel().x, -480);
    // Close without restart only frees a busy bar.
    bar.Open(false);
    EXPECT_EQ(bar.GetState(), MessageBar::kClosed);
    bar.Close(false);
    EXPECT_FALSE(bar.IsBusy());
}

TEST_F(MessageBarTest, TheBodyTakesTheTitlesLineWithoutOne)
{
    MessageBar titled("Title", "Body", false, 0);
    titled.Update(0.1f);
    EXPECT_EQ(titled.GetLine(0).GetText(), "Title");
    EXPECT_EQ(titled.GetLine(0).GetOffsetY(), 16);
    EXPECT_EQ(titled.GetLine(0).horizontalAlignment, 2);
    EXPECT_EQ(titled.GetLine(1).GetText(), "Body");
    EXPECT_EQ(titled.GetLine(1).GetOffsetY(), 80);
    titled.Render();
    // Stops the test here if nothing was drawn, as the next lines index the first box.
    ASSERT_EQ(Drawn("Menubar").size(), 1u);
    EXPECT_FLOAT_EQ(Drawn("Menubar")[0].left, 32.0f);
    EXPECT_FLOAT_EQ(Drawn("Menubar")[0].right, 32.0f + 356.0f);

    MessageBar untitled(nullptr, "Body", false, 0);
    untitled.Update(0.1f);
    EXPECT_EQ(untitled.GetLine(0).GetText(), "");
    // The body moves up from 80 to the title's 16.
    EXPECT_EQ(untitled.GetLine(1).GetOffsetY(), 16);
    MessageBar empty(nullptr, nullptr, false, 0);
    empty.Update(0.1f);
    EXPECT_EQ(empty.GetLine(1).GetText(), "");
}
