#include "graphics/Font.h"

#include "core/File.h"
#include "graphics/FontData.h"
#include "platform/os/ProcessExit.h"
#include "platform/rw/RwRaster.h"

#include "FontTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace
{
class FontTest : public FontFixture
{
};

void ExpectRect(const Rect& got, float x, float y, float width, float height, const std::string& what)
{
    EXPECT_EQ(got.x, x) << what;
    EXPECT_EQ(got.y, y) << what;
    EXPECT_EQ(got.width, width) << what;
    EXPECT_EQ(got.height, height) << what;
}

// The alpha of an atlas pixel (the raster stores blue, green, red, alpha).
int AtlasAlpha(RwRaster* raster, int x, int y)
{
    const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    const int alpha = pixels[y * RwRasterGetStride(raster) + x * 4 + 3];
    RwRasterUnlock(raster);
    return alpha;
}

FontData SampleData()
{
    FontData data;
    data.version = Font::kDataVersion;
    data.charset = "AB&x3042;";
    data.glyphs = {{2, Rect(0, 0, 5, 9)}, {2, Rect(6, 0, 4, 7)}, {2, Rect(11, 0, 8, 9)}};
    data.atlasWidth = 32;
    data.atlasHeight = 16;
    data.spaceWidth = 3.25f;
    data.spacingX = 1.0f;
    data.spacingY = 2.0f;
    data.proportionalNumbers = false;
    data.onlyLowerCase = false;
    data.onlyUpperCase = true;
    data.height = 9.0f;
    data.fixedDigitWidth = 4.5f;
    return data;
}

std::string Bytes(const FontData& data, const std::string& path)
{
    {
        StdFile file;
        EXPECT_TRUE(file.open(path.c_str(), "wb"));
        EXPECT_TRUE(WriteFontData(file, data));
        file.close();
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put32(std::string& bytes, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

void PutFloat(std::string& bytes, size_t offset, float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    Put32(bytes, offset, bits);
}

FontDataResult Parse(const std::string& bytes, FontData& data, std::string& error)
{
    MemFile file;
    auto* block = new unsigned char[bytes.size() + 1];
    std::memcpy(block, bytes.data(), bytes.size());
    file.attach(block, static_cast<int>(bytes.size()), true);
    return ReadFontData(file, data, error);
}

struct ExitCalled
{
    int code;
};
}

TEST_F(FontTest, ScanFindsGlyphCellsByTheirAlpha)
{
    struct Case
    {
        const char* what;
        int width;
        int height;
        std::vector<std::array<int, 4>> ink;
        std::vector<std::array<float, 4>> cells;
    };
    const Case cases[] = {
        // Two empty columns inside a glyph keep it whole; three split it.
        {"gap of two", 16, 8, {{2, 3, 2, 3}, {6, 3, 1, 3}}, {{2, 3, 5, 4}}},
        {"gap of three", 16, 8, {{2, 3, 2, 3}, {7, 3, 1, 3}}, {{2, 3, 2, 4}, {7, 3, 1, 4}}},
        // The count of empty columns starts again at each inked one, also
        // right after a glyph's first column.
        {"gaps of one and two", 16, 8, {{1, 3, 1, 3}, {3, 3, 1, 3}, {6, 3, 1, 3}}, {{1, 3, 6, 4}}},
        {"narrow then gap of two", 12, 8, {{2, 3, 1, 3}, {5, 3, 1, 3}}, {{2, 3, 4, 4}}},
        // A glyph touching the right edge ends there.
        {"right edge", 10, 8, {{1, 2, 2, 2}, {8, 2, 2, 2}}, {{1, 2, 2, 3}, {8, 2, 2, 3}}},
        // Ink in the first column and the first row belongs to a glyph; the
        // last column's glyph takes nothing from beyond the strip.
        {"both edges", 10, 8, {{0, 0, 2, 2}, {8, 2, 2, 2}}, {{0, 0, 2, 3}, {8, 0, 2, 5}}},
        // A bar whose ends are inked on the top row only, as a T's: those
        // columns belong to the glyph too.
        {"top row only", 8, 8, {{1, 0, 3, 1}, {2, 1, 1, 3}}, {{1, 0, 3, 5}}},
        // Ink on the last row: the cell stays inside the strip.
        {"last row", 8, 8, {{1, 5, 2, 3}}, {{1, 5, 2, 3}}},
        // Every glyph grows up to the highest top; faint alpha is ink too.
        {"common top", 20, 10, {{1, 4, 2, 2}, {6, 1, 3, 2}, {12, 6, 1, 1}},
         {{1, 1, 2, 6}, {6, 1, 3, 3}, {12, 1, 1, 7}}},
        {"nothing", 8, 4, {}, {}},
    };
    // One font scans every strip: each scan replaces what the last one found.
    Font font;
    for (const Case& c : cases)
    {
        Strip strip(c.width, c.height);
        for (const auto& ink : c.ink)
            strip.Ink(ink[0], ink[1], ink[2], ink[3], ink == c.ink.back() ? 1 : 255);
        ASSERT_TRUE(font.ScanGlyphs(strip.Image())) << c.what;
        ASSERT_EQ(font.GetGlyphs().size(), c.cells.size()) << c.what;
        float tallest = 0;
        for (size_t i = 0; i < c.cells.size(); ++i)
        {
            ExpectRect(font.GetGlyphs()[i].rect, c.cells[i][0], c.cells[i][1], c.cells[i][2], c.cells[i][3],
                       std::string(c.what) + " glyph " + std::to_string(i));
            EXPECT_EQ(font.GetGlyphs()[i].topRow, c.cells[i][1]) << c.what;
            tallest = std::max(tallest, c.cells[i][3]);
        }
        EXPECT_EQ(font.GetHeight(), tallest) << c.what;
    }
}

TEST_F(FontTest, ScanRefusesImagesWithoutThirtyTwoBitPixels)
{
    Strip strip(12, 6);
    strip.Ink(1, 1, 2, 4).Ink(7, 1, 3, 4);
    Font font;
    ASSERT_TRUE(font.ScanGlyphs(strip.Image()));
    ASSERT_EQ(font.GetGlyphs().size(), 2u);

    // The same inked pixels labelled with another depth, and an image whose
    // pixels were never allocated: refused, and nothing of the last scan stays.
    RwImage otherDepth = strip.Image();
    otherDepth.depth = 8;
    RwImage* unallocated = RwImageCreate(12, 6, 32);
    const std::pair<const char*, const RwImage*> refused[] = {{"other depth", &otherDepth},
                                                              {"no pixels", unallocated}};
    for (const auto& [what, image] : refused)
    {
        EXPECT_FALSE(font.ScanGlyphs(*image)) << what;
        EXPECT_TRUE(font.GetGlyphs().empty()) << what;
        EXPECT_EQ(font.GetHeight(), 0.0f) << what;
        ASSERT_TRUE(font.ScanGlyphs(strip.Image()));
    }
    RwImageDestroy(unallocated);
}

TEST_F(FontTest, FirstCreationBuildsAndSavesSecondReadsTheSavedTable)
{
    Strip strip(40, 12);
    strip.Ink(1, 2, 4, 8).Ink(9, 4, 3, 6).Ink(16, 2, 6, 9);
    ASSERT_TRUE(strip.Save(m_folder.Disk("Fonts/Textures/test.tga")));
    const std::string path = Engine("Fonts/Textures/test.tga");

    Font built;
    ASSERT_TRUE(built.Create(path.c_str(), "ABC"));
    EXPECT_TRUE(m_log.Contains("Create Font: " + path));
    EXPECT_TRUE(m_log.Contains("No font info file for font <" + Engine("Fonts/test.txt") + ">"));
    EXPECT_EQ(m_log.Errors(), 0) << m_log.Text();
    EXPECT_TRUE(m_folder.Exists("Fonts/test.fnt"));
    EXPECT_EQ(built.GetImageFolder(), Engine("Fonts/Textures/"));
    EXPECT_EQ(built.GetImageFileName(), "test.tga");
    ASSERT_EQ(built.GetGlyphs().size(), 3u);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(m_dictionary, "test.tga"), built.GetTexture());
    EXPECT_EQ(RwTextureGetRaster(built.GetTexture()), built.GetRaster());

    // Cells grew to the common top (row 2); the space is half the mean advance.
    Rect size;
    ASSERT_TRUE(built.GetGlyphSize('B', size));
    ExpectRect(size, 0, 0, 3, 9, "B");
    EXPECT_FLOAT_EQ(built.GetSpaceWidth(), (5 + 4 + 7) / 3.0f * 0.5f);
    EXPECT_EQ(built.GetHeight(), 10.0f);
    // Atlas: row height 11, advance 16: sqrt(176) = 13 gives 16 x 8, doubled
    // until the row fits; the three glyphs fill the row exactly.
    EXPECT_EQ(built.GetAtlasWidth(), 16);
    EXPECT_EQ(built.GetAtlasHeight(), 16);
    ExpectRect(built.GetGlyphs()[0].rect, 0, 0, 4, 9, "A");
    ExpectRect(built.GetGlyphs()[1].rect, 5, 0, 3, 9, "B");
    ExpectRect(built.GetGlyphs()[2].rect, 9, 0, 6, 10, "C");
    Rect uv;
    built.GetGlyphUV('C', uv);
    ExpectRect(uv, 9.0f / 16, 0.0f, 6.0f / 16, 10.0f / 16, "C uv");
    // The strip's pixels landed in the atlas: B's ink starts two rows down.
    EXPECT_EQ(AtlasAlpha(built.GetRaster(), 5, 1), 0);
    EXPECT_EQ(AtlasAlpha(built.GetRaster(), 5, 2), 255);
    EXPECT_EQ(AtlasAlpha(built.GetRaster(), 4, 2), 0);

    // Without the image the table and the dictionary's atlas still serve.
    std::filesystem::remove(m_folder.Disk("Fonts/Textures/test.tga"));
    Font again;
    ASSERT_TRUE(again.Create(path.c_str(), "ABC"));
    EXPECT_EQ(again.GetRaster(), built.GetRaster());
    EXPECT_EQ(again.GetTexture(), nullptr);
    ASSERT_EQ(again.GetGlyphs().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(again.GetGlyphs()[i].code, built.GetGlyphs()[i].code);
        ExpectRect(again.GetGlyphs()[i].rect, built.GetGlyphs()[i].rect.x, built.GetGlyphs()[i].rect.y,
                   built.GetGlyphs()[i].rect.width, built.GetGlyphs()[i].rect.height, "again");
    }
    EXPECT_EQ(again.GetSpaceWidth(), built.GetSpaceWidth());
    EXPECT_FALSE(m_log.Contains("could not find"));
}

TEST_F(FontTest, TheSavedTableFindsAnAtlasNamedWithoutItsExtension)
{
    // A texture dictionary may name the atlas "f" for the strip "f.tga".
    Strip strip(20, 8);
    strip.Ink(1, 1, 3, 5).Ink(9, 2, 2, 4);
    ASSERT_TRUE(strip.Save(m_folder.Disk("Fonts/Textures/f.tga")));
    m_folder.Write("Fonts/f.txt", "spacingY 3\n"
                                  "proportionalNumbers 0\n"
                                  "onlyUpperCase 1\n");
    const std::string path = Engine("Fonts/Textures/f.tga");
    Font built;
    ASSERT_TRUE(built.Create(path.c_str(), "AB"));
    RwTextureSetName(built.GetTexture(), "f");
    std::filesystem::remove(m_folder.Disk("Fonts/Textures/f.tga"));

    Font font;
    ASSERT_TRUE(font.Create(path.c_str(), "AB"));
    EXPECT_EQ(font.GetRaster(), built.GetRaster());
    ASSERT_EQ(font.GetGlyphs().size(), 2u);
    EXPECT_EQ(font.GetCharWidth('B', false), 2.0f);
    EXPECT_EQ(m_log.Errors(), 0) << m_log.Text();
    // The table brings back what the information text set, and the rows.
    EXPECT_EQ(font.GetSpacingY(), 3.0f);
    EXPECT_FALSE(font.HasProportionalNumbers());
    EXPECT_TRUE(font.IsOnlyUpperCase());
    EXPECT_EQ(font.GetGlyphs()[1].topRow, 1);
    EXPECT_EQ(font.GetHeight(), 6.0f);
    // Without digits there is no fixed digit width.
    EXPECT_EQ(built.GetFixedDigitWidth(), 0.0f);
    EXPECT_EQ(font.GetFixedDigitWidth(), 0.0f);
}

TEST_F(FontTest, GlyphsBeyondTheCharsetHaveNoCode)
{
    Strip strip(20, 6);
    strip.Ink(1, 1, 2, 4).Ink(6, 1, 3, 4).Ink(12, 1, 1, 4);
    ASSERT_TRUE(strip.Save(m_folder.Disk("Fonts/Textures/extra.tga")));
    Font font;
    ASSERT_TRUE(font.Create(Engine("Fonts/Textures/extra.tga").c_str(), "PQ"));
    EXPECT_TRUE(m_log.Contains("3 characters found but 2 characters in definition"));
    ASSERT_EQ(font.GetGlyphs().size(), 3u);
    EXPECT_EQ(font.GetGlyphs()[0].code, 'P');
    EXPECT_EQ(font.GetGlyphs()[1].code, 'Q');
    EXPECT_EQ(font.GetGlyphs()[2].code, 0);
}

TEST_F(FontTest, TablesThatCannotBeStoredAreNotReportedAsWritten)
{
    Strip strip(8, 6);
    strip.Ink(1, 1, 2, 4);
    ASSERT_TRUE(strip.Save(m_folder.Disk("Fonts/Textures/longest.tga")));
    ASSERT_TRUE(strip.Save(m_folder.Disk("Fonts/Textures/toolong.tga")));
    // The stored charset keeps its terminating zero inside the limit.
    const std::string longest(Font::kMaxCharsetBytes - 1, 'A');
    Font fits;
    ASSERT_TRUE(fits.Create(Engine("Fonts/Textures/longest.tga").c_str(), longest.c_str()));
    EXPECT_TRUE(m_folder.Exists("Fonts/longest.fnt"));
    EXPECT_TRUE(fits.WriteData(Engine("copy.fnt").c_str()));
    Font reread;
    ASSERT_TRUE(reread.ReadData(Engine("copy.fnt").c_str()));
    EXPECT_EQ(reread.GetCharset(), longest);

    const std::string tooLong(Font::kMaxCharsetBytes, 'A');
    Font refused;
    ASSERT_TRUE(refused.Create(Engine("Fonts/Textures/toolong.tga").c_str(), tooLong.c_str()));
    EXPECT_TRUE(m_log.Contains("charset of 10000 bytes is too long to store"));
    EXPECT_FALSE(m_folder.Exists("Fonts/toolong.fnt"));
    EXPECT_FALSE(refused.WriteData(Engine("other.fnt").c_str()));
    EXPECT_FALSE(m_folder.Exists("other.fnt"));

    // A folder that is not there cannot take the table.
    EXPECT_FALSE(fits.WriteData(Engine("absent/table.fnt").c_str()));
}

TEST_F(FontTest, InformationTextTunesTheBuild)
{
    // The charset from the information text replaces the caller's; "&x3042;"
    // is one character.
    m_folder.Write("Fonts/tuned.txt", "# tuning\n"
                                      "charset ab&x3042;10\n"
                                      "spacingX 1.5\n"
                                      "spacingY 4\n"
                                      "proportionalNumbers 0\n"
                                      "onlyUpperCase 0\n"
                                      "onlyLowerCase 1\n"
                                      "SECTION kerning\n"
                                      "ab -1.25\n"
                                      "lonely\n"
                                      "ba\t0.5 extra\n"
                                      "ENDSECTION\n");
    Strip strip(40, 10);
    strip.Ink(1, 1, 2, 5).Ink(7, 1, 3, 5).Ink(14, 1, 5, 5).Ink(23, 1, 1, 5).Ink(28, 1, 4, 5);
    ASSERT_TRUE(strip.Save(m_folder.Disk("Fonts/Textures/tuned.tga")));
    Font font;
    ASSERT_TRUE(font.Create(Engine("Fonts/Textures/tuned.tga").c_str(), StandardFontCharset));
    EXPECT_EQ(font.GetCharset(), "ab&x3042;10");
    EXPECT_EQ(font.GetSpacingX(), 1.5f);
    EXPECT_EQ(font.GetSpacingY(), 4.0f);
    EXPECT_FALSE(font.HasProportionalNumbers());
    EXPECT_TRUE(font.IsOnlyLowerCase());
    EXPECT_FALSE(font.IsOnlyUpperCase());
    EXPECT_TRUE(m_log.Contains("Illegal Kerning Information: <lonely>"));
    EXPECT_EQ(font.GetKerning("ab"), -1.25f);
    EXPECT_EQ(font.GetKerning("ba"), 0.5f);
    EXPECT_EQ(font.GetKerning("aa"), 0.0f);
    EXPECT_EQ(font.GetKerning(nullptr), 0.0f);

    // Case folding: "A" finds "a"; codes of 256 and above are not folded.
    ASSERT_NE(font.FindGlyph('A'), nullptr);
    EXPECT_EQ(font.FindGlyph('A'), font.FindGlyph('a'));
    ASSERT_NE(font.FindGlyph(0x3042), nullptr);
    EXPECT_EQ(font.FindGlyph(0x3042)->rect.width, 5.0f);
    // Only 0 and 9 ... here "1" (1 wide) and "0" (4 wide): with fixed numbers
    // "1" advances by the widest of "0" and "9".
    EXPECT_EQ(font.GetFixedDigitWidth(), 4.0f);
    EXPECT_EQ(font.GetCharWidth('1', false), 4.0f);
    EXPECT_EQ(font.GetCharWidth('1', true), 1.0f);
    EXPECT_EQ(font.GetCharWidth('0', false), 4.0f);
    EXPECT_EQ(font.GetCharWidth(' ', false), font.GetSpaceWidth());
    // The kerning table is not stored: the saved table keeps the rest.
    Font reread;
    ASSERT_TRUE(reread.ReadData(Engine("Fonts/tuned.fnt").c_str()));
    EXPECT_EQ(reread.GetCharset(), "ab&x3042;10");
    EXPECT_TRUE(reread.IsOnlyLowerCase());
    EXPECT_EQ(reread.GetKerning("ab"), 0.0f);
    EXPECT_EQ(reread.GetSpacingX(), 1.5f);
}

TEST_F(FontTest, EachInformationTextReplacesTheLastKerningTable)
{
    m_folder.Write("Fonts/first.txt", "onlyUpperCase 1\n"
                                      "SECTION kerning\n"
                                      "ab 2\n"
                                      "ENDSECTION\n");
    m_folder.Write("Fonts/second.txt", "SECTION kerning\n"
                                       "cd -1\n"
                                       "ENDSECTION\n");
    Font font;
    ASSERT_TRUE(font.LoadInfo(Engine("Fonts/first.txt").c_str()));
    EXPECT_TRUE(font.IsOnlyUpperCase());
    EXPECT_EQ(font.GetKerning("ab"), 2.0f);
    ASSERT_TRUE(font.LoadInfo(Engine("Fonts/second.txt").c_str()));
    EXPECT_EQ(font.GetKerning("ab"), 0.0f);
    EXPECT_EQ(font.GetKerning("cd"), -1.0f);
    // Keys a text leaves out keep their values.
    EXPECT_TRUE(font.IsOnlyUpperCase());

    EXPECT_FALSE(font.LoadInfo(Engine("Fonts/absent.txt").c_str()));
    EXPECT_TRUE(m_log.Contains("No font info file for font <" + Engine("Fonts/absent.txt") + ">"));
    EXPECT_EQ(font.GetKerning("cd"), -1.0f);
}

TEST_F(FontTest, FixedDigitsTakeTheWidestOfZeroAndNine)
{
    // Digits 0..9 are 3, 1, 1, 1, 1, 1, 1, 1, 6, 2 wide: "8" is the widest,
    // but with fixed numbers only "0" and "9" count.
    Strip strip(80, 6);
    strip.InkGlyphs({3, 1, 1, 1, 1, 1, 1, 1, 6, 2}, 1, 4);
    ASSERT_TRUE(strip.Save(m_folder.Disk("Fonts/Textures/digits.tga")));
    m_folder.Write("Fonts/digits.txt", "proportionalNumbers 0\n");
    Font fixed;
    ASSERT_TRUE(fixed.Create(Engine("Fonts/Textures/digits.tga").c_str(), "0123456789"));
    EXPECT_EQ(fixed.GetFixedDigitWidth(), 3.0f);
    EXPECT_EQ(fixed.GetCharWidth('8', false), 3.0f);
    EXPECT_EQ(fixed.GetCharWidth('8', true), 6.0f);
    EXPECT_EQ(fixed.GetCharWidth('0', false), 3.0f);
    EXPECT_EQ(fixed.GetCharWidth('9', false), 2.0f);

    std::filesystem::remove(m_folder.Disk("Fonts/digits.fnt"));
    RwTexDictionaryRemoveTexture(fixed.GetTexture());
    m_folder.Write("Fonts/digits.txt", "proportionalNumbers 1\n");
    Font proportional;
    ASSERT_TRUE(proportional.Create(Engine("Fonts/Textures/digits.tga").c_str(), "0123456789"));
    EXPECT_EQ(proportional.GetFixedDigitWidth(), 6.0f);
    EXPECT_EQ(proportional.GetCharWidth('8', false), 6.0f);
    EXPECT_EQ(proportional.GetCharWidth('1', false), 1.0f);

    // A "9" wider than the "0" sets the width.
    Strip nines(12, 6);
    nines.Ink(0, 1, 2, 4).Ink(5, 1, 5, 4);
    ASSERT_TRUE(nines.Save(m_folder.Disk("Fonts/Textures/nines.tga")));
    m_folder.Write("Fonts/nines.txt", "proportionalNumbers 0\n");
    Font nine;
    ASSERT_TRUE(nine.Create(Engine("Fonts/Textures/nines.tga").c_str(), "09"));
    EXPECT_EQ(nine.GetFixedDigitWidth(), 5.0f);
    Font nineAgain;
    ASSERT_TRUE(nineAgain.ReadData(Engine("Fonts/nines.fnt").c_str()));
    EXPECT_EQ(nineAgain.GetFixedDigitWidth(), 5.0f);
}

TEST_F(FontTest, FewerGlyphsThanCharactersAreLoggedAndTheRestMeasureNothing)
{
    Strip strip(20, 6);
    strip.Ink(1, 1, 2, 4).Ink(8, 1, 3, 4);
    ASSERT_TRUE(strip.Save(m_folder.Disk("Fonts/Textures/short.tga")));
    Font font;
    ASSERT_TRUE(font.Create(Engine("Fonts/Textures/short.tga").c_str(), "XYZ"));
    EXPECT_TRUE(m_log.Contains("Font " + Engine("Fonts/Textures/short.tga") + ": 2 characters found but 3 characters in definition"));
    EXPECT_EQ(font.GetCharWidth('X', false), 2.0f);
    EXPECT_EQ(font.GetCharWidth('Y', false), 3.0f);
    EXPECT_EQ(font.GetCharWidth('Z', false), 0.0f);
    EXPECT_EQ(font.FindGlyph('Z'), nullptr);
    Rect uv(1, 1, 1, 1);
    font.GetGlyphUV('Z', uv);
    ExpectRect(uv, 0, 0, 0, 0, "absent");
    Rect size(1, 1, 1, 1);
    EXPECT_FALSE(font.GetGlyphSize('Z', size));
    ExpectRect(size, 0, 0, 0, 0, "absent");
}

TEST_F(FontTest, StripsThatCannotMakeAFontAreRefused)
{
    Strip empty(16, 4);
    ASSERT_TRUE(empty.Save(m_folder.Disk("Fonts/Textures/empty.tga")));
    Font font;
    EXPECT_FALSE(font.Create(Engine("Fonts/Textures/empty.tga").c_str(), "A"));
    EXPECT_TRUE(m_log.Contains("no glyphs found"));
    EXPECT_FALSE(m_folder.Exists("Fonts/empty.fnt"));

    Font missing;
    EXPECT_FALSE(missing.Create(Engine("none.tga").c_str(), "A"));
    EXPECT_TRUE(m_log.Contains("Font::Create - could not find " + Engine("none.tga") + "."));
    EXPECT_TRUE(m_log.Contains("could not open font " + Engine("none.tga")));
}

TEST_F(FontTest, AtlasGrowsForGlyphsWiderOrTallerThanItsFirstGuess)
{
    // One glyph 300 wide, one 60 tall: both must lie inside the atlas.
    Strip strip(420, 64);
    strip.Ink(0, 0, 2, 2).Ink(10, 0, 300, 3).Ink(320, 0, 2, 62).Ink(330, 0, 1, 1);
    Font font;
    ASSERT_TRUE(font.ScanGlyphs(strip.Image()));
    ASSERT_TRUE(font.BuildAtlas(strip.Image(), "wide"));
    EXPECT_GE(font.GetAtlasWidth(), 301);
    for (const FontGlyph& glyph : font.GetGlyphs())
    {
        EXPECT_LE(glyph.rect.x + glyph.rect.width, font.GetAtlasWidth());
        EXPECT_LE(glyph.rect.y + glyph.rect.height, font.GetAtlasHeight());
    }
    EXPECT_EQ(RwRasterGetWidth(font.GetRaster()), font.GetAtlasWidth());
    EXPECT_EQ(RwRasterGetHeight(font.GetRaster()), font.GetAtlasHeight());
}

// The atlas side is the smallest power of two that holds the widest cell
// (with its gutter) and the square root of the row height times the total
// advance: a side that already is a power of two is not doubled.
TEST_F(FontTest, AtlasSidesAreTheSmallestPowersOfTwoThatFit)
{
    struct Case
    {
        const char* what;
        int width;
        std::vector<std::array<int, 4>> ink;
        int atlasWidth;
        int atlasHeight;
    };
    const Case cases[] = {
        // A cell 7 wide and 2 tall: widest 8, sqrt(3 x 8) = 4; 8 x 4.
        {"widest exactly eight", 12, {{1, 0, 7, 1}}, 8, 4},
        // A cell 8 wide: widest 9 takes the next power, 16 x 8.
        {"widest one past eight", 14, {{1, 0, 8, 1}}, 16, 8},
        // Two cells 1 wide and 3 tall: sqrt(4 x 4) = 4, widest 2; 4 x 2, the
        // row of 4 doubles the height once.
        {"root exactly four", 12, {{1, 0, 1, 2}, {6, 0, 1, 2}}, 4, 4},
    };
    for (const Case& c : cases)
    {
        Strip strip(c.width, 4);
        for (const auto& ink : c.ink)
            strip.Ink(ink[0], ink[1], ink[2], ink[3]);
        Font font;
        ASSERT_TRUE(font.ScanGlyphs(strip.Image())) << c.what;
        ASSERT_TRUE(font.BuildAtlas(strip.Image(), c.what)) << c.what;
        EXPECT_EQ(font.GetAtlasWidth(), c.atlasWidth) << c.what;
        EXPECT_EQ(font.GetAtlasHeight(), c.atlasHeight) << c.what;
        EXPECT_EQ(RwRasterGetWidth(font.GetRaster()), c.atlasWidth) << c.what;
    }
}

TEST_F(FontTest, AtlasRowsKeepAOnePixelGutterAroundEveryGlyph)
{
    // Cells 6, 9, 6 and 6 wide and 5 tall: rows of 6, an atlas 16 wide. The
    // 9-wide glyph would end on the atlas's edge after the first, so it starts
    // the next row; each new row starts at the left edge.
    Strip strip(40, 5);
    strip.Ink(0, 0, 6, 4).Ink(9, 0, 9, 4).Ink(21, 0, 6, 4).Ink(30, 0, 6, 4);
    Font font;
    ASSERT_TRUE(font.ScanGlyphs(strip.Image()));
    ASSERT_TRUE(font.BuildAtlas(strip.Image(), "rows"));
    EXPECT_EQ(font.GetAtlasWidth(), 16);
    EXPECT_EQ(font.GetAtlasHeight(), 32);
    ASSERT_EQ(font.GetGlyphs().size(), 4u);
    ExpectRect(font.GetGlyphs()[0].rect, 0, 0, 6, 5, "first row");
    ExpectRect(font.GetGlyphs()[1].rect, 0, 6, 9, 5, "second row");
    ExpectRect(font.GetGlyphs()[2].rect, 0, 12, 6, 5, "third row");
    ExpectRect(font.GetGlyphs()[3].rect, 7, 12, 6, 5, "third row, second");
    // Every row of ink came along, the first one too, and the row below it
    // stays clear.
    for (const FontGlyph& glyph : font.GetGlyphs())
    {
        const int x = static_cast<int>(glyph.rect.x);
        const int y = static_cast<int>(glyph.rect.y);
        EXPECT_EQ(AtlasAlpha(font.GetRaster(), x, y), 255) << x << "," << y;
        EXPECT_EQ(AtlasAlpha(font.GetRaster(), x, y + 3), 255) << x << "," << y;
        EXPECT_EQ(AtlasAlpha(font.GetRaster(), x, y + 4), 0) << x << "," << y;
    }
}

TEST_F(FontTest, DecodingTurnsEscapesIntoOneCode)
{
    struct Case
    {
        const char* text;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"ab", {'a', 'b'}},
        {"x&x3042;y", {'x', 0x3042, 'y'}},
        {"&xffff;", {0xFFFF}},
        {"a&b", {'a', '&', 'b'}},
        {"&x12", {'&', 'x', '1', '2'}},
        // Fewer digits, none, or a character that is no digit ending them.
        {"&x41;b", {0x41, 'b'}},
        // Every kind of digit: the top decimal one, upper and lower case letters.
        {"&x9A0f;", {0x9A0F}},
        {"&x;b;", {0, 'b', ';'}},
        {"&x4g1;", {4}},
        {"\xE4", {0xE4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeFontText(c.text), c.codes) << c.text;
    EXPECT_EQ(std::strlen(StandardFontCharset), 111u);
    EXPECT_EQ(DecodeFontText(StandardFontCharset)[80], 0xFC);
    EXPECT_EQ(DecodeFontText(StandardFontCharset)[102], 0xFC);
}

TEST_F(FontTest, DataFileRoundTripsEveryField)
{
    const FontData written = SampleData();
    const std::string bytes = Bytes(written, m_folder.Disk("sample.fnt"));
    ASSERT_EQ(bytes.size(), 4 + 4 + 10 + 4 + 3 * 20 + 40u);
    FontData read;
    std::string error;
    ASSERT_EQ(Parse(bytes, read, error), FontDataResult::Ok) << error;
    EXPECT_EQ(read.charset, written.charset);
    ASSERT_EQ(read.glyphs.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read.glyphs[i].topRow, written.glyphs[i].topRow);
        ExpectRect(read.glyphs[i].rect, written.glyphs[i].rect.x, written.glyphs[i].rect.y,
                   written.glyphs[i].rect.width, written.glyphs[i].rect.height, "glyph");
    }
    EXPECT_EQ(read.atlasWidth, 32);
    EXPECT_EQ(read.atlasHeight, 16);
    EXPECT_EQ(read.spaceWidth, 3.25f);
    EXPECT_EQ(read.spacingX, 1.0f);
    EXPECT_EQ(read.spacingY, 2.0f);
    EXPECT_FALSE(read.proportionalNumbers);
    EXPECT_FALSE(read.onlyLowerCase);
    EXPECT_TRUE(read.onlyUpperCase);
    EXPECT_EQ(read.height, 9.0f);
    EXPECT_EQ(read.fixedDigitWidth, 4.5f);

    // A font reading it assigns the codes from the stored charset.
    Font font;
    ASSERT_TRUE(font.ReadData(Engine("sample.fnt").c_str()));
    ASSERT_EQ(font.GetGlyphs().size(), 3u);
    EXPECT_EQ(font.GetGlyphs()[2].code, 0x3042);
    EXPECT_EQ(font.GetCharWidth('b', false), 4.0f); // folded to upper case
    Rect uv;
    font.GetGlyphUV(0x3042, uv);
    ExpectRect(uv, 11.0f / 32, 0, 8.0f / 32, 9.0f / 16, "uv");

    // A glyph on a lower row of the atlas: its v starts at that row.
    FontData lower = SampleData();
    lower.glyphs[2].rect.y = 4.0f;
    Bytes(lower, m_folder.Disk("lower.fnt"));
    Font below;
    ASSERT_TRUE(below.ReadData(Engine("lower.fnt").c_str()));
    below.GetGlyphUV(0x3042, uv);
    ExpectRect(uv, 11.0f / 32, 4.0f / 16, 8.0f / 32, 9.0f / 16, "lower uv");
}

TEST_F(FontTest, BooleansAreTrueOnlyWhenStoredAsOne)
{
    std::string bytes = Bytes(SampleData(), m_folder.Disk("b.fnt"));
    const size_t flags = bytes.size() - 40 + 20;
    Put32(bytes, flags, 2);      // proportional numbers
    Put32(bytes, flags + 4, 1);  // only lower case
    Put32(bytes, flags + 8, -1); // only upper case
    FontData read;
    std::string error;
    ASSERT_EQ(Parse(bytes, read, error), FontDataResult::Ok);
    EXPECT_FALSE(read.proportionalNumbers);
    EXPECT_TRUE(read.onlyLowerCase);
    EXPECT_FALSE(read.onlyUpperCase);
}

TEST_F(FontTest, DamagedDataFilesAreRefusedAndLeaveTheFontAsItWas)
{
    const std::string good = Bytes(SampleData(), m_folder.Disk("good.fnt"));
    // Every truncation is refused without reading past the end.
    for (size_t length = 0; length < good.size(); ++length)
    {
        FontData read;
        std::string error;
        EXPECT_EQ(Parse(good.substr(0, length), read, error), FontDataResult::Damaged) << length;
        EXPECT_FALSE(error.empty());
    }
    const size_t glyphCount = 8 + 10;
    const size_t firstGlyph = glyphCount + 4;
    const size_t trailer = firstGlyph + 3 * 20;
    struct Case
    {
        const char* what;
        size_t offset;
        int32_t value;
        bool isFloat;
        float floatValue;
    };
    const Case cases[] = {
        {"empty charset", 4, 0, false, 0},
        {"charset too long", 4, 10001, false, 0},
        {"charset longer than the file", 4, 9000, false, 0},
        {"charset not terminated", 4, 9, false, 0},
        {"negative glyph count", glyphCount, -1, false, 0},
        {"glyph count past the end", glyphCount, 4, false, 0},
        {"huge glyph count", glyphCount, 0x7FFFFFFF, false, 0},
        {"glyph right of the atlas", firstGlyph + 4, 0, true, 30.0f},
        {"negative glyph", firstGlyph + 12, 0, true, -1.0f},
        {"glyph not a number", firstGlyph + 8, 0x7FC00000, false, 0},
        {"atlas width zero", trailer, 0, false, 0},
        {"atlas height too large", trailer + 4, 1 << 20, false, 0},
        {"space width infinite", trailer + 8, 0x7F800000, false, 0},
    };
    Font font;
    ASSERT_TRUE(font.ReadData(Engine("good.fnt").c_str()));
    for (const Case& c : cases)
    {
        std::string bytes = good;
        if (c.isFloat)
            PutFloat(bytes, c.offset, c.floatValue);
        else
            Put32(bytes, c.offset, c.value);
        FontData read;
        std::string error;
        EXPECT_EQ(Parse(bytes, read, error), FontDataResult::Damaged) << c.what;
        m_folder.Write("bad.fnt", bytes);
        EXPECT_FALSE(font.ReadData(Engine("bad.fnt").c_str())) << c.what;
        EXPECT_EQ(font.GetGlyphs().size(), 3u) << c.what;
        EXPECT_EQ(font.GetCharset(), "AB&x3042;") << c.what;
    }
    EXPECT_TRUE(m_log.Contains("Font data " + Engine("bad.fnt") + " refused: "));
    EXPECT_FALSE(font.ReadData(Engine("absent.fnt").c_str()));
}

TEST_F(FontTest, AnotherVersionStopsTheProgram)
{
    FontData data = SampleData();
    data.version = 0x20000;
    Bytes(data, m_folder.Disk("v2.fnt"));
    platform::SetExitHook([](int code) { throw ExitCalled{code}; });
    Font font;
    bool exited = false;
    try
    {
        font.ReadData(Engine("v2.fnt").c_str());
    }
    catch (const ExitCalled& exit)
    {
        exited = exit.code == 1;
    }
    platform::SetExitHook(nullptr);
    EXPECT_TRUE(exited);
    EXPECT_TRUE(m_log.Contains("Font has wrong version (20000)"));
}

TEST_F(FontTest, ADamagedSavedTableIsRebuiltFromTheStrip)
{
    Strip strip(20, 8);
    strip.Ink(1, 1, 3, 5).Ink(9, 2, 2, 4);
    ASSERT_TRUE(strip.Save(m_folder.Disk("Fonts/Textures/fix.tga")));
    const std::string path = Engine("Fonts/Textures/fix.tga");
    {
        Font first;
        ASSERT_TRUE(first.Create(path.c_str(), "AB"));
        // Kept in the dictionary as a font dictionary would keep it.
        RwTextureAddRef(first.GetTexture());
    }
    m_folder.Write("Fonts/fix.fnt", std::string("\x00\x00\x01\x00\x05", 5));
    Font font;
    ASSERT_TRUE(font.Create(path.c_str(), "AB"));
    EXPECT_TRUE(m_log.Contains("refused"));
    ASSERT_EQ(font.GetGlyphs().size(), 2u);
    EXPECT_EQ(font.GetCharWidth('A', false), 3.0f);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(m_dictionary, "fix.tga"), font.GetTexture());
    Font reread;
    EXPECT_TRUE(reread.ReadData(Engine("Fonts/fix.fnt").c_str()));
    EXPECT_EQ(reread.GetGlyphs().size(), 2u);
}

TEST_F(FontTest, ADamagedSavedTableWithAStripThatNoLongerBuildsLeavesNoAtlas)
{
    Strip strip(20, 8);
    strip.Ink(1, 1, 3, 5);
    ASSERT_TRUE(strip.Save(m_folder.Disk("Fonts/Textures/gone.tga")));
    const std::string path = Engine("Fonts/Textures/gone.tga");
    {
        Font first;
        ASSERT_TRUE(first.Create(path.c_str(), "A"));
        RwTextureAddRef(first.GetTexture());
    }
    m_folder.Write("Fonts/gone.fnt", std::string("\x00\x00\x01\x00\x05", 5));
    Strip empty(20, 8);
    ASSERT_TRUE(empty.Save(m_folder.Disk("Fonts/Textures/gone.tga")));
    // The old atlas was destroyed for the rebuild, which then failed: the
    // font must not keep pointing at it.
    Font font;
    EXPECT_FALSE(font.Create(path.c_str(), "A"));
    EXPECT_TRUE(m_log.Contains("no glyphs found"));
    EXPECT_EQ(font.GetRaster(), nullptr);
    EXPECT_EQ(font.GetTexture(), nullptr);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(m_dictionary, "gone.tga"), nullptr);
}
