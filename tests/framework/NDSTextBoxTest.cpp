/*
 * Renders text boxes against a recording backend and checks two results: the state a box leaves in
 * the shared text display, and the glyph quads that reach the backend. The fixture owns the fonts
 * and the camera, while the text display and the graphics singleton are handed plain pointers to
 * them, so setup and teardown follow a fixed order. A test chooses a raster size, sets up a box,
 * renders it and then takes the recorded draws, which also empties the record for the next step.
 * Expected positions come from a virtual screen of 1024 x 768 units stretched to the camera
 * raster.
 */
#include "framework/gui/NDSTextBox.h"

#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"
#include "platform/rw/RwRecordingBackend.h"
#include "tests/graphics/FontTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Block fonts as the text display's own tests use them: a character is 5
// wide and advances 6, a line is 9 high, before any scale.
constexpr float kAdvance = 6.0f;
constexpr float kGlyphWidth = 5.0f;
constexpr float kLine = 9.0f;
// The block fonts are made from these letters, which is why the drawn texts in the tests stay in
// lower case.
const char* const kLetters = "abcdefghijklmnopqrstuvwxyz";

// A window camera of a chosen raster size on the recording backend and a
// text display with the fonts "default" and "wide".
class NDSTextBoxTest : public FontDrawFixture
{
protected:
    void SetUp() override
    {
        FontDrawFixture::SetUp();
        ASSERT_TRUE(MakeBlockFont(*m_fonts[0], m_folder, "plain", kLetters, 5, 1.0f));
        ASSERT_TRUE(MakeBlockFont(*m_fonts[1], m_folder, "wide", kLetters, 9, 1.0f));
        // The display is a singleton, so one left over from an earlier test would bring its fonts
        // and alignment along.
        TextDisplay::DestroyInstance();
        m_text = TextDisplay::Instance();
        m_text->AddFont("default", m_fonts[0].get());
        m_text->AddFont("wide", m_fonts[1].get());
        m_text->Init();
        UseRaster(1024, 768);
    }

    void TearDown() override
    {
        // The order matters: the graphics singleton lets go of the camera before the camera is
        // destroyed, and the text display goes before the fonts it was given as plain pointers.
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_camera.reset();
        TextDisplay::DestroyInstance();
        m_fonts.clear();
        FontDrawFixture::TearDown();
    }

    void UseRaster(int width, int height)
    {
        // The old camera is detached first because the assignment below destroys it while the
        // graphics singleton would still point to it.
        RwGraphics::Instance()->SetCamera(nullptr, false);
        m_camera = std::make_unique<Camera>();
        ASSERT_TRUE(m_camera->Create(width, height, false, false, 0, 0));
        RwGraphics::Instance()->SetCamera(m_camera.get(), false);
        // Whatever the camera setup recorded is dropped, so a test sees only its own draws.
        m_backend->ClearRecord();
    }

    // The 2D draws since the last call, each as its first glyph's top left
    // corner and the number of glyphs.
    struct Glyphs
    {
        float x;
        float y;
        float width;
        float height;
        size_t count;
    };
    // Turns the record into one entry per 2D draw and clears it, so each call covers what was
    // drawn since the last one. A glyph is four vertices: the width is read from corner 0 to
    // corner 1 and the height from corner 0 to corner 3. A draw of 8 vertices therefore counts as
    // 2 glyphs.
    std::vector<Glyphs> TakeDraws()
    {
        std::vector<Glyphs> out;
        for (const auto& draw : m_backend->draws)
        {
            // Other kinds of draw are skipped, and so is a 2D draw too short to hold one glyph,
            // since corners 0 to 3 are read below.
            if (draw.kind != RwRecordingBackend::Kind::Im2D || draw.vertices2D.size() < 4)
                continue;
            const auto& v = draw.vertices2D;
            out.push_back({v[0].x, v[0].y, v[1].x - v[0].x, v[3].y - v[0].y, v.size() / 4});
        }
        m_backend->ClearRecord();
        return out;
    }

    // Built by a lambda called on the spot because a braced list would have to copy its elements,
    // and a unique_ptr cannot be copied.
    std::vector<std::unique_ptr<Font>> m_fonts = [] {
        std::vector<std::unique_ptr<Font>> fonts;
        fonts.push_back(std::make_unique<Font>());
        fonts.push_back(std::make_unique<Font>());
        return fonts;
    }();
    TextDisplay* m_text = nullptr;
    std::unique_ptr<Camera> m_camera;
};
}

TEST_F(NDSTextBoxTest, ABoxPrintsIntoItsRectangleScaledToTheCameraRaster)
{
    // 1280 / 1024 and 960 / 768 are both 1.25, so the origin 512, 384 lands on 640, 480 and the
    // size 256 x 64 becomes 320 x 80.
    UseRaster(1280, 960);
    NDSTextBox box(256, 64);
    box.SetOrigin(512, 384);
    box.SetText("ab");
    box.Render();

    const Rect& viewport = m_text->GetViewport();
    EXPECT_FLOAT_EQ(viewport.x, 640.0f);
    EXPECT_FLOAT_EQ(viewport.y, 480.0f);
    EXPECT_FLOAT_EQ(viewport.width, 320.0f);
    EXPECT_FLOAT_EQ(viewport.height, 80.0f);
    EXPECT_FLOAT_EQ(m_text->GetDisplayScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(m_text->GetDisplayScaleY(), 1.25f);
    EXPECT_EQ(m_text->GetDefaultHAlign(), kTextAlignLeft);
    EXPECT_EQ(m_text->GetDefaultVAlign(), kTextAlignTop);

    std::vector<Glyphs> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].x, 640.0f);
    EXPECT_FLOAT_EQ(draws[0].y, 480.0f);
    EXPECT_FLOAT_EQ(draws[0].width, kGlyphWidth * 1.25f);
    EXPECT_FLOAT_EQ(draws[0].height, kLine * 1.25f);
    EXPECT_EQ(draws[0].count, 2u);

    // The box's own scale multiplies the raster's; the text offset is in
    // virtual units too.
    box.SetScale(2.0f, 0.5f);
    // The offset follows the raster scale alone: 8 * 1.25 = 10 and 16 * 1.25 = 20, although the
    // box's own scale is 2 by 0.5 here.
    box.SetText("abc", 8, 16);
    box.Render();
    EXPECT_FLOAT_EQ(m_text->GetDisplayScaleX(), 2.5f);
    EXPECT_FLOAT_EQ(m_text->GetDisplayScaleY(), 0.625f);
    draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].x, 640.0f + 10.0f);
    EXPECT_FLOAT_EQ(draws[0].y, 480.0f + 20.0f);
    EXPECT_FLOAT_EQ(draws[0].width, kGlyphWidth * 2.5f);
    EXPECT_EQ(draws[0].count, 3u);
}

TEST_F(NDSTextBoxTest, EachBoxPrintsWithItsOwnAlignment)
{
    // On a 1024 x 768 raster virtual units are pixels. "ab" is 12 wide; with
    // "b" twice as tall the line is 18 high, and the vertical alignment
    // places the shorter "a" within it.
    const float textWidth = 2 * kAdvance;
    const float lineSpare = 2 * kLine - kLine;
    // Horizontal 0, 1 and 2 are left, right and centre; vertical 3, 4 and 2 are top, bottom and
    // centre. With a text width of 12 and 9 spare in the line, right gives x = 288, centre gives x
    // = 194, bottom gives y = 59 and centre gives y = 54.5.
    const struct
    {
        int horizontal;
        int vertical;
        float x;
        float y;
    } cases[] = {
        {0, 3, 100.0f, 50.0f},
        {1, 3, 100.0f + 200.0f - textWidth, 50.0f},
        {2, 4, 100.0f + (200.0f - textWidth) / 2, 50.0f + lineSpare},
        {0, 2, 100.0f, 50.0f + lineSpare / 2},
    };
    std::vector<std::unique_ptr<NDSTextBox>> boxes;
    for (const auto& c : cases)
    {
        auto box = std::make_unique<NDSTextBox>(200, 40);
        box->SetPosition(100, 50, 7);
        box->horizontalAlignment = c.horizontal;
        box->verticalAlignment = c.vertical;
        box->SetText("a<scale 1 2>b</scale>");
        boxes.push_back(std::move(box));
    }
    // Rendered one after the other, twice: no box inherits another's setting.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            boxes[i]->Render();
            const std::vector<Glyphs> draws = TakeDraws();
            ASSERT_FALSE(draws.empty()) << i;
            // The first glyph of the first draw is the "a", the shorter letter, so its y shows the
            // vertical alignment.
            EXPECT_FLOAT_EQ(draws[0].x, cases[i].x) << i;
            EXPECT_FLOAT_EQ(draws[0].y, cases[i].y) << i;
            EXPECT_EQ(static_cast<int>(m_text->GetDefaultHAlign()), cases[i].horizontal) << i;
            EXPECT_EQ(static_cast<int>(m_text->GetDefaultVAlign()), cases[i].vertical) << i;
        }
    }
    EXPECT_EQ(boxes[0]->GetDepth(), 7);
}

TEST_F(NDSTextBoxTest, SettersKeepWhatTheOwnerReadsBack)
{
    NDSTextBox box(300, 40);
    EXPECT_EQ(box.horizontalAlignment, 0);
    EXPECT_EQ(box.verticalAlignment, 3);
    EXPECT_EQ(box.clip.w, 300);
    EXPECT_EQ(box.clip.h, 40);
    EXPECT_EQ(box.GetScaleX(), 1.0f);

    box.SetText("first", 10, 20);
    EXPECT_EQ(box.GetOffsetX(), 10);
    EXPECT_EQ(box.GetOffsetY(), 20);
    // A text set without an offset puts the offset back to 0 instead of keeping the 10, 20 from
    // before.
    box.SetText("second");
    EXPECT_EQ(box.GetText(), "second");
    EXPECT_EQ(box.GetOffsetX(), 0);
    EXPECT_EQ(box.GetOffsetY(), 0);
    const int offset[2] = {3, 4};
    box.SetText("third", offset);
    EXPECT_EQ(box.GetOffsetY(), 4);
    box.SetText(5, 6, "fourth");
    EXPECT_EQ(box.GetText(), "fourth");
    EXPECT_EQ(box.GetOffsetX(), 5);
    // Null is accepted and stored as an empty text.
    box.SetText(nullptr);
    EXPECT_EQ(box.GetText(), "");

    // The alpha is read back on a larger scale than it is set: 31 comes back as 31 * 8 = 248, not
    // 255.
    box.SetAlpha(31);
    EXPECT_EQ(box.GetAlpha(), 248);
    box.SetAlpha(0);
    EXPECT_EQ(box.GetAlpha(), 0);

    box.SetPosition(10, 20, 300);
    // The move is relative, 10 + 5 and 20 - 5, and leaves the depth alone.
    box.MoveOrigin(5, -5);
    EXPECT_EQ(box.clip.x, 15);
    EXPECT_EQ(box.clip.y, 15);
    EXPECT_EQ(box.GetDepth(), 300);
    box.clip.w = 50;
    // The reset returns to the size given to the constructor and also drops the position, so x
    // goes from 15 to 0.
    box.ResetClip();
    EXPECT_EQ(box.clip.x, 0);
    EXPECT_EQ(box.clip.w, 300);

    // The font is the text display's: the box only makes it current.
    box.SetFont("wide");
    EXPECT_EQ(m_text->GetStyle().font, m_fonts[1].get());
}

TEST_F(NDSTextBoxTest, AnEmptyTextSetsTheDisplayUpAndDrawsNothing)
{
    NDSTextBox box(64, 32);
    box.SetPosition(256, 192, 0);
    box.horizontalAlignment = 2;
    box.Render();
    EXPECT_TRUE(TakeDraws().empty());
    EXPECT_FLOAT_EQ(m_text->GetViewport().x, 256.0f);
    EXPECT_EQ(m_text->GetDefaultHAlign(), kTextAlignCentre);

    // Without a camera there is nothing to print on.
    RwGraphics::Instance()->SetCamera(nullptr, false);
    box.SetText("ab");
    // The new origin would move the viewport to 0. That it stays at 256 below shows that rendering
    // without a camera leaves the display as it was.
    box.SetOrigin(0, 0);
    box.Render();
    EXPECT_TRUE(TakeDraws().empty());
    EXPECT_FLOAT_EQ(m_text->GetViewport().x, 256.0f);
}

TEST_F(NDSTextBoxTest, AnAlignmentOutsideTheTableFallsBackToTheDefault)
{
    NDSTextBox box(200, 40);
    // Both indices miss the table, one above and one below. Each axis falls back by itself and
    // logs its own line, and the text is still drawn.
    box.horizontalAlignment = 5;
    box.verticalAlignment = -1;
    box.SetText("ab");
    box.Render();
    EXPECT_EQ(m_text->GetDefaultHAlign(), kTextAlignLeft);
    EXPECT_EQ(m_text->GetDefaultVAlign(), kTextAlignTop);
    ASSERT_EQ(TakeDraws().size(), 1u);
    EXPECT_TRUE(m_log.Contains("alignment index 5 is outside 0..4"));
    EXPECT_TRUE(m_log.Contains("alignment index -1 is outside 0..4"));
}
