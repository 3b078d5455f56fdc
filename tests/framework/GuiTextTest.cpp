/*
 * Checks what rendering a text leaves on the shared text display: viewport, scale and alignment.
 */
#include "GuiTestSupport.h"

#include "framework/gui/GuiText.h"
#include "graphics/TextDisplay.h"

namespace
{
using GuiTextTest = GuiRecordingTest;
}

TEST_F(GuiTextTest, TextIsLaidOutInTheClipRectangleInRasterPixels)
{
    TextDisplay* display = TextDisplay::Instance();
    GuiText title;
    title.text = "Title";
    title.clip = NDSIntRect(0, 0, 256, 64);
    title.SetPosition(512, 384, 7);
    title.scaleX = 1.0f;
    title.scaleY = 0.5f;
    title.verticalAlign = kTextAlignBottom;
    title.Render();
    // The raster is a quarter of the virtual screen each way: position 512, 384 becomes 128, 96,
    // the 256 x 64 clip becomes 64 x 16, and a vertical scale of 0.5 becomes 0.125.
    EXPECT_FLOAT_EQ(display->GetViewport().x, 128.0f);
    EXPECT_FLOAT_EQ(display->GetViewport().y, 96.0f);
    EXPECT_FLOAT_EQ(display->GetViewport().width, 64.0f);
    EXPECT_FLOAT_EQ(display->GetViewport().height, 16.0f);
    EXPECT_FLOAT_EQ(display->GetStyle().scaleX, 0.25f);
    EXPECT_FLOAT_EQ(display->GetStyle().scaleY, 0.125f);
    EXPECT_EQ(display->GetDefaultVAlign(), kTextAlignBottom);

    // The next text sets its own alignment again.
    GuiText body;
    body.clip = NDSIntRect(0, 0, 100, 100);
    body.Render();
    EXPECT_EQ(display->GetDefaultVAlign(), kTextAlignTop);
    EXPECT_EQ(display->GetDefaultHAlign(), kTextAlignLeft);
    // The display is a singleton, so its state would otherwise outlast this test.
    display->Reset();
}
