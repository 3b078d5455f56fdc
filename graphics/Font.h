#pragma once

#include "core/Rect.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct RwImage;
struct RwRaster;
struct RwTexture;

// The 111 Windows-1252 characters every game font is drawn with: A-Z, a-z,
// 0-9, sixteen punctuation marks and the Western European letters (the
// u-umlaut stands twice, so its strip holds two cells and lookups find the
// first).
extern const char StandardFontCharset[];

// One character of a font, in strip order.
struct FontGlyph
{
    // The row of the glyph's top in the source strip; after building, the
    // common top row of all glyphs.
    int16_t topRow = 0;
    uint16_t code = 0;
    // While scanning, the cell in the strip; after building, the place in the
    // atlas (pixels).
    Rect rect;
};

// Turns text into character codes: every byte is its own code, and "&x"
// followed by hexadecimal digits and ";" stands for one code (kept to 16
// bits). An "&" without such an escape is a plain character.
std::vector<int> DecodeFontText(std::string_view text);

// A bitmap font. Its glyphs are drawn side by side in one strip of a 32-bit
// image with alpha, at least three fully transparent columns apart. The first
// creation finds them by their alpha, packs them into an atlas texture added
// to the current texture dictionary and saves the glyph table beside the
// image (".fnt"); later creations take the atlas from the dictionary and read
// the table instead of scanning again. A font information text (".txt")
// tunes the charset, spacing, case rules and kerning while building.
class Font
{
public:
    static constexpr int32_t kDataVersion = 0x10000;
    // Including the terminating zero.
    static constexpr int kMaxCharsetBytes = 10000;
    static constexpr float kDefaultSpaceWidth = 5.0f;
    static constexpr float kDefaultSpacingY = 2.0f;

    Font() = default;
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // path: the strip image ("<PP>\Fonts\Textures\normalPW.tga"); mask: an
    // image supplying the alpha, or null. True when the font is usable.
    bool Create(const char* path, const char* mask, const char* charset);
    bool Create(const char* path, const char* charset) { return Create(path, nullptr, charset); }

    // Null when the font has no glyph for the code (after case folding).
    const FontGlyph* FindGlyph(int code) const;
    // The advance without spacing; ownWidth false lets digits 1 to 8 take the
    // fixed digit width when numbers are not proportional.
    float GetCharWidth(int code, bool ownWidth) const;
    // The glyph's atlas rectangle as fractions of the atlas; zero when absent.
    void GetGlyphUV(int code, Rect& out) const;
    // (0, 0, width, height) of the glyph; zero and false when absent.
    bool GetGlyphSize(int code, Rect& out) const;
    float GetKerning(const char* pair) const;

    float GetHeight() const { return m_height; }
    float GetSpacingX() const { return m_spacingX; }
    float GetSpacingY() const { return m_spacingY; }
    float GetSpaceWidth() const { return m_spaceWidth; }
    float GetFixedDigitWidth() const { return m_fixedDigitWidth; }
    bool HasProportionalNumbers() const { return m_proportionalNumbers; }
    bool IsOnlyLowerCase() const { return m_onlyLowerCase; }
    bool IsOnlyUpperCase() const { return m_onlyUpperCase; }
    RwRaster* GetRaster() const { return m_raster; }
    RwTexture* GetTexture() const { return m_texture; }
    int GetAtlasWidth() const { return m_atlasWidth; }
    int GetAtlasHeight() const { return m_atlasHeight; }
    const std::string& GetCharset() const { return m_charset; }
    const std::vector<FontGlyph>& GetGlyphs() const { return m_glyphs; }
    const std::string& GetImageFolder() const { return m_imageFolder; }
    const std::string& GetImageFileName() const { return m_imageFileName; }

    // The steps of building, open for the tools and tests.
    // Reads the information text; false (with a warning) when it is missing.
    bool LoadInfo(const char* path);
    // Finds the glyph cells of a 32-bit strip; false when the image is not
    // 32-bit.
    bool ScanGlyphs(const RwImage& image);
    // Packs the scanned cells of the strip into the atlas texture, named
    // textureName and added to the current dictionary. False when there is
    // nothing to pack or the atlas would exceed the largest raster.
    bool BuildAtlas(const RwImage& image, const char* textureName);
    // Gives the glyphs the codes of the charset, in order.
    void AssignCodes();
    void ComputeFixedDigitWidth();
    // The ".fnt" glyph table. Reading a file of another version is fatal;
    // a damaged file is refused (logged) and leaves the font as it was.
    bool WriteData(const char* path) const;
    bool ReadData(const char* path);

    // The folder that holds the information and data files of an image in
    // imageFolder: its parent when it has one ("<PP>\Fonts\Textures\" gives
    // "<PP>\Fonts\").
    static std::string DataFolderOf(const std::string& imageFolder);

private:
    void DestroyTexture();
    bool Build(const std::string& path, const char* mask, const std::string& dataPath);
    // The atlas texture of a built font in the current dictionary, or null.
    RwTexture* FindAtlasTexture() const;

    std::string m_imageFolder;
    std::string m_imageFileName;
    std::string m_charset;
    std::vector<FontGlyph> m_glyphs;
    RwRaster* m_raster = nullptr;
    RwTexture* m_texture = nullptr;
    int m_atlasWidth = 0;
    int m_atlasHeight = 0;
    float m_spaceWidth = kDefaultSpaceWidth;
    float m_spacingX = 0.0f;
    float m_spacingY = kDefaultSpacingY;
    bool m_proportionalNumbers = true;
    bool m_onlyLowerCase = false;
    bool m_onlyUpperCase = false;
    float m_height = 0.0f;
    float m_fixedDigitWidth = 0.0f;
    std::map<std::string, float> m_kerning;
};
