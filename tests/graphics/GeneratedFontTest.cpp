#include "graphics/Font.h"
#include "graphics/TextDisplay.h"
#include "tests/platform/rwgl/GlFixture.h"

#include "FontTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
// The strip the font generator drew from DejaVu Sans at build time.
const std::string kGeneratedStrip = std::string(PW_BINARY_ROOT) + "/fixtures/fonts/Fonts/Textures/sans.tga";

class GeneratedFontTest : public FontFixture
{
protected:
    // A copy, so the glyph table is written beside it and not into the build.
    std::string CopyStrip()
    {
        std::filesystem::create_directories(m_folder.Disk("Fonts/Textures"));
        std::filesystem::copy_file(kGeneratedStrip, m_folder.Disk("Fonts/Textures/sans.tga"));
        return Engine("Fonts/Textures/sans.tga");
    }
};

class GeneratedFontPixelTest : public GlFixture
{
protected:
    void SetUp() override
    {
        GlFixture::SetUp();
        FileSystem::DestroyInstance();
        RwInstallFileSystem();
        RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
        std::filesystem::create_directories(m_folder.Disk("Fonts/Textures"));
        std::filesystem::copy_file(kGeneratedStrip, m_folder.Disk("Fonts/Textures/sans.tga"));
        m_font = std::make_unique<Font>();
        ASSERT_TRUE(m_font->Create(m_folder.Engine("Fonts/Textures/sans.tga").c_str(), StandardFontCharset));
        TextDisplay::DestroyInstance();
        TextDisplay::Instance()->AddFont("default", m_font.get());
        TextDisplay::Instance()->SetViewport(Rect(0, 0, 64, 48));
    }
    void TearDown() override
    {
        TextDisplay::DestroyInstance();
        m_font.reset();
        RwImageUnregisterImageFormats();
        RwImageSetPath("");
        RwUninstallFileSystem();
        FileSystem::DestroyInstance();
        GlFixture::TearDown();
    }

    LogCapture m_log;
    TempFolder m_folder;
    std::unique_ptr<Font> m_font;
};
}

// The menus' font names its own charset in its information file, the
// standard one and the value buttons' arrows; the generator drew its strip
// from that same line, so every glyph is found and the arrows measure.
TEST_F(GeneratedFontTest, TheMenuFontCarriesTheArrowsItsInformationFileNames)
{
    const std::filesystem::path strip =
        std::filesystem::path(PW_BINARY_ROOT) / "game/data/common/misc/fonts/pc/japan.tga";
    const std::filesystem::path info = std::filesystem::path(PW_SOURCE_ROOT) / "data/common/misc/fonts/japan.txt";
    ASSERT_TRUE(std::filesystem::exists(strip)) << strip;
    // A copy, so the glyph table is written beside it and not into the build.
    std::filesystem::create_directories(m_folder.Disk("fonts/pc"));
    std::filesystem::copy_file(strip, m_folder.Disk("fonts/pc/japan.tga"));
    std::filesystem::copy_file(info, m_folder.Disk("fonts/japan.txt"));
    Font font;
    ASSERT_TRUE(font.Create(Engine("fonts/pc/japan.tga").c_str(), StandardFontCharset));
    EXPECT_EQ(m_log.Errors(), 0) << m_log.Text();
    const size_t standard = std::strlen(StandardFontCharset);
    const auto& glyphs = font.GetGlyphs();
    ASSERT_EQ(glyphs.size(), standard + 2);
    // The standard set keeps its places; the arrows follow it.
    const std::vector<int> codes = DecodeFontText(StandardFontCharset);
    for (size_t i = 0; i < standard; ++i)
        EXPECT_EQ(glyphs[i].code, codes[i]) << i;
    EXPECT_EQ(glyphs[standard].code, '<');
    EXPECT_EQ(glyphs[standard + 1].code, '>');
    Rect less, greater;
    ASSERT_TRUE(font.GetGlyphSize('<', less));
    ASSERT_TRUE(font.GetGlyphSize('>', greater));
    EXPECT_GT(less.width, 4.0f);
    EXPECT_EQ(less.width, greater.width);
}

TEST_F(GeneratedFontTest, EveryCharacterOfTheStandardSetIsFound)
{
    ASSERT_TRUE(std::filesystem::exists(kGeneratedStrip)) << kGeneratedStrip;
    Font font;
    ASSERT_TRUE(font.Create(CopyStrip().c_str(), StandardFontCharset));
    EXPECT_EQ(m_log.Errors(), 0) << m_log.Text();
    ASSERT_EQ(font.GetGlyphs().size(), 111u);
    // Shapes that any sans face has: "i" is narrower than "W"; "g" hangs
    // below the baseline, so its cell is taller than that of "a"; every
    // glyph shares the top row.
    Rect i, w, g, a;
    ASSERT_TRUE(font.GetGlyphSize('i', i));
    ASSERT_TRUE(font.GetGlyphSize('W', w));
    ASSERT_TRUE(font.GetGlyphSize('g', g));
    ASSERT_TRUE(font.GetGlyphSize('a', a));
    EXPECT_LT(i.width * 2, w.width);
    EXPECT_GT(g.height, a.height);
    EXPECT_GT(font.GetHeight(), 12.0f);
    EXPECT_LE(font.GetHeight(), 24.0f);
    // The double quote's two strokes stay one glyph; both u-umlaut cells exist
    // and the first is found.
    EXPECT_EQ(font.GetGlyphs()[77].code, '"');
    EXPECT_EQ(font.FindGlyph(0xFC), &font.GetGlyphs()[80]);
    for (const FontGlyph& glyph : font.GetGlyphs())
    {
        EXPECT_GT(glyph.rect.width, 0.0f);
        EXPECT_LE(glyph.rect.x + glyph.rect.width, font.GetAtlasWidth());
        EXPECT_LE(glyph.rect.y + glyph.rect.height, font.GetAtlasHeight());
    }
}

TEST_F(GeneratedFontPixelTest, AWordIsDrawnInItsColourWhereItWasPlaced)
{
    ClearCamera(m_camera);
    ASSERT_NE(RwCameraBeginUpdate(m_camera), nullptr);
    TextDisplay::Instance()->PrintAt("<color 255 64 0>HI</color>", 4.0f, 4.0f);
    RwCameraEndUpdate(m_camera);
    const std::vector<RwRGBA> pixels = ReadBack(RwCameraGetRaster(m_camera));
    ASSERT_EQ(pixels.size(), 64u * 48u);

    Rect h;
    ASSERT_TRUE(m_font->GetGlyphSize('H', h));
    const float wordWidth = TextDisplay::Instance()->GetTextWidth("HI");
    int inked = 0;
    int outside = 0;
    RwRGBA brightest{};
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const RwRGBA& p = pixels[y * 64 + x];
            const bool inWord = x >= 4 && x < 4 + wordWidth && y >= 4 && y < 4 + h.height;
            if (p.red > 128)
            {
                ++(inWord ? inked : outside);
                if (p.red > brightest.red)
                    brightest = p;
            }
        }
    // The stems of H and I are solid: a good share of the word's box is ink,
    // and nothing lands outside it.
    EXPECT_GT(inked, static_cast<int>(wordWidth * h.height / 5));
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(Near(brightest, 255, 64, 0, 8));
    // The H's left stem runs down its first columns; between H and I there is
    // background.
    EXPECT_TRUE(Near(pixels[(4 + static_cast<int>(h.height) / 2) * 64 + 4 + 1], 255, 64, 0, 40));
    EXPECT_TRUE(Near(pixels[40 * 64 + 60], 0, 0, 0));
}
