// Renders a TrueType font through FreeType into the strip image the engine's
// fonts are built from: the charset's glyphs left to right on one baseline,
// white with the coverage as alpha, at least three fully transparent columns
// apart, written as a 32-bit TGA.
//
//   pw_fontgen <out.tga> <font.ttf> <pixel height> [charset | @info.txt]
//
// The charset defaults to the engine's standard one; bytes are Windows-1252
// characters and "&x" + hex digits + ";" stands for any Unicode character.
// "@" and a path take it from a font information file's "charset" line, the
// one the engine reads beside the strip, so the two cannot disagree.

#include "graphics/Font.h"
#include "graphics/ImageTGA.h"
#include "platform/rw/RwImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kGlyphGap = 4;    // transparent columns between glyphs
constexpr int kMargin = 1;      // transparent rows above and below, columns before the first glyph
constexpr int kMinimumGap = 3;  // what the engine's scanner takes as the end of a glyph
constexpr unsigned char kBridgeAlpha = 1;

// Windows-1252 0x80..0x9F; the rest of the single bytes are Latin-1.
constexpr unsigned kWindows1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

unsigned ToUnicode(int code)
{
    if (code >= 0x80 && code < 0xA0)
        return kWindows1252[code - 0x80];
    return static_cast<unsigned>(code);
}

struct Glyph
{
    int code = 0;
    int width = 0;
    int height = 0;
    int top = 0; // rows above the baseline to the bitmap's top
    std::vector<unsigned char> coverage;
};

bool ColumnEmpty(const Glyph& glyph, int x)
{
    for (int y = 0; y < glyph.height; ++y)
    {
        if (glyph.coverage[static_cast<size_t>(y) * glyph.width + x] != 0)
            return false;
    }
    return true;
}

// -1 when the glyph has no ink at all.
int FirstInkedRow(const Glyph& glyph)
{
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.coverage[static_cast<size_t>(y) * glyph.width + x] != 0)
                return y;
    return -1;
}

// A glyph whose strokes stand three or more columns apart (a double quote
// in a large size) would be scanned as two: join them with a trace of alpha
// that no one sees.
void BridgeGaps(Glyph& glyph)
{
    const int row = FirstInkedRow(glyph);
    int runStart = -1;
    bool inked = false;
    for (int x = 0; x < glyph.width; ++x)
    {
        if (ColumnEmpty(glyph, x))
        {
            if (inked && runStart < 0)
                runStart = x;
            continue;
        }
        inked = true;
        if (runStart >= 0 && x - runStart >= kMinimumGap)
        {
            for (int column = runStart; column < x; ++column)
                glyph.coverage[static_cast<size_t>(row) * glyph.width + column] = kBridgeAlpha;
        }
        runStart = -1;
    }
}

bool Render(FT_Face face, int code, Glyph& glyph)
{
    const unsigned unicode = ToUnicode(code);
    if (FT_Load_Char(face, unicode, FT_LOAD_RENDER) != 0)
    {
        std::fprintf(stderr, "pw_fontgen: cannot render U+%04X\n", unicode);
        return false;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        std::fprintf(stderr, "pw_fontgen: U+%04X has no ink to scan\n", unicode);
        return false;
    }
    glyph.code = code;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.top = face->glyph->bitmap_top;
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = bitmap.buffer[y * bitmap.pitch + x];
    if (FirstInkedRow(glyph) < 0)
    {
        std::fprintf(stderr, "pw_fontgen: U+%04X has no ink to scan\n", unicode);
        return false;
    }
    return true;
}

// The second token of the first "charset" line of a font information file
// (blank-separated tokens, "#" comment lines, the key in any letter case).
bool ReadInfoCharset(const char* path, std::string& charset)
{
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream tokens(line);
        std::string key;
        std::string value;
        tokens >> key >> value;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (key == "charset" && !value.empty())
        {
            charset = value;
            return true;
        }
    }
    return false;
}
}

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5)
    {
        std::fprintf(stderr, "usage: pw_fontgen <out.tga> <font.ttf> <pixel height> [charset | @info.txt]\n");
        return 2;
    }
    const char* output = argv[1];
    const char* fontFile = argv[2];
    const int pixelHeight = std::atoi(argv[3]);
    std::string charset = argc == 5 ? argv[4] : StandardFontCharset;
    if (argc == 5 && argv[4][0] == '@' && !ReadInfoCharset(argv[4] + 1, charset))
    {
        std::fprintf(stderr, "pw_fontgen: no charset line in %s\n", argv[4] + 1);
        return 2;
    }
    if (pixelHeight < 4 || pixelHeight > 256)
    {
        std::fprintf(stderr, "pw_fontgen: pixel height %s out of range 4..256\n", argv[3]);
        return 2;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile, 0, &face) != 0)
    {
        std::fprintf(stderr, "pw_fontgen: cannot open %s\n", fontFile);
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight));

    std::vector<Glyph> glyphs;
    bool rendered = true;
    for (int code : DecodeFontText(charset))
    {
        Glyph glyph;
        if (!Render(face, code, glyph))
        {
            rendered = false;
            break;
        }
        BridgeGaps(glyph);
        glyphs.push_back(std::move(glyph));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!rendered || glyphs.empty())
        return 1;

    int highest = 0;
    int lowest = 0;
    int width = kMargin;
    for (const Glyph& glyph : glyphs)
    {
        highest = std::max(highest, glyph.top);
        lowest = std::max(lowest, glyph.height - glyph.top);
        width += glyph.width + kGlyphGap;
    }
    const int height = highest + lowest + 2 * kMargin;
    const int baseline = kMargin + highest;

    RwImage* image = RwImageCreate(width, height, 32);
    RwImageAllocatePixels(image);
    int penX = kMargin;
    for (const Glyph& glyph : glyphs)
    {
        const int top = baseline - glyph.top;
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.width; ++x)
            {
                RwUInt8* pixel = image->cpPixels + (top + y) * image->stride + (penX + x) * 4;
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
            }
        penX += glyph.width + kGlyphGap;
    }
    const bool written = ImageWriteTGAWithAlpha(image, output) != nullptr;
    RwImageDestroy(image);
    if (!written)
    {
        std::fprintf(stderr, "pw_fontgen: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
