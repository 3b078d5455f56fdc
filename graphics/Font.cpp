/*
 * Turns a strip image of glyphs into a packed atlas texture and a table of glyph rectangles, and
 * answers width, size and texture coordinate queries from that table. Create first tries a stored
 * table together with an atlas from the current texture dictionary; otherwise Build scans the
 * strip, packs the atlas, assigns codes, then writes the table and reads it back. Glyphs and
 * characters are matched by position alone, so the strip must show its glyphs from left to right
 * in charset order.
 */
#include "graphics/Font.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Settings.h"
#include "core/Tokenizer.h"
#include "graphics/FontData.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

// Order matters: when this is the charset given to Create, the n-th character names the n-th glyph
// of the strip.
const char StandardFontCharset[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$%&/()?+'-.,;:\""
    "\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE5\xC5\xE9\xE8\xF4\xE2\x9C\xE7\xC9\xCE\xE0\xEA\xEB\xEE\xEF\xF9\xFB\xFC\xFF\xF1"
    "\xFA\xED\xF3\xA1\xB0\xE1";

namespace
{
// One or two empty columns stay inside a glyph, so a character made of separate parts, such as a
// double quote, can stay whole; three end it.
constexpr int kEmptyColumnsBetweenGlyphs = 3;
constexpr int kCodeSpace = 32;
constexpr int kFirstFixedDigit = '1';
constexpr int kLastFixedDigit = '8';
constexpr int kFoldedCodes = 256;
constexpr size_t kExtensionLength = 3; // "tga" after the dot
constexpr float kSpaceWidthShare = 0.5f;

bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Expects a character that IsHexDigit has accepted; others give meaningless numbers.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// The alpha of a 32-bit image pixel (red, green, blue, alpha bytes).
uint8_t AlphaAt(const RwImage& image, int x, int y)
{
    return image.cpPixels[static_cast<size_t>(y) * image.stride + static_cast<size_t>(x) * 4 + 3];
}

bool ColumnIsEmpty(const RwImage& image, int x)
{
    for (int y = 0; y < image.height; ++y)
    {
        if (AlphaAt(image, x, y) != 0)
            return false;
    }
    return true;
}

// Rounds up and leaves exact powers alone: 200 gives 256, 256 gives 256, and anything below 2
// gives 1.
int NextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}
}

// Gives one code per byte, except that an escape such as &x20AC; becomes the single code 0x20AC.
// An escape without its semicolon is taken as ordinary characters.
std::vector<int> DecodeFontText(std::string_view text)
{
    std::vector<int> codes;
    codes.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == 'x')
        {
            const size_t end = text.find(';', i + 2);
            if (end != std::string_view::npos)
            {
                unsigned value = 0;
                // Digits are read up to the first character that is not hexadecimal, though the
                // text is skipped to the semicolon. The mask stops long escapes from overflowing,
                // and only the low 16 bits are kept: &x12345; gives 0x2345.
                for (size_t k = i + 2; k < end && IsHexDigit(text[k]); ++k)
                    value = ((value << 4) | static_cast<unsigned>(HexValue(text[k]))) & 0xFFFFFu;
                codes.push_back(static_cast<int>(value & 0xFFFFu));
                i = end + 1;
                continue;
            }
        }
        codes.push_back(static_cast<unsigned char>(text[i]));
        ++i;
    }
    return codes;
}

Font::~Font()
{
    DestroyTexture();
}

// Destroying the texture takes its raster along, so both pointers are cleared together. m_texture
// is set only by BuildAtlas; an atlas found in the dictionary is used through m_raster alone and
// is not destroyed here.
void Font::DestroyTexture()
{
    if (m_texture != nullptr)
    {
        RwTextureDestroy(m_texture);
        m_texture = nullptr;
        m_raster = nullptr;
    }
}

std::string Font::DataFolderOf(const std::string& imageFolder)
{
    if (imageFolder.size() <= 1)
        return imageFolder;
    const size_t cut = imageFolder.find_last_of('\\', imageFolder.size() - 2);
    if (cut == std::string::npos)
        return imageFolder;
    return imageFolder.substr(0, cut + 1);
}

RwTexture* Font::FindAtlasTexture() const
{
    RwTexDictionary* dictionary = RwTexDictionaryGetCurrent();
    if (dictionary == nullptr)
        return nullptr;
    RwTexture* texture = RwTexDictionaryFindNamedTexture(dictionary, m_imageFileName.c_str());
    // The atlas may be stored without its extension, so small.tga is also tried as small. The
    // length check keeps the shortened name from being empty.
    if (texture == nullptr && m_imageFileName.find('.') != std::string::npos && m_imageFileName.size() > 4)
        texture = RwTexDictionaryFindNamedTexture(dictionary,
                                                  m_imageFileName.substr(0, m_imageFileName.size() - 4).c_str());
    return texture;
}

bool Font::Create(const char* path, const char* mask, const char* charset)
{
    const std::string imagePath = path != nullptr ? path : "";
    DebugPrintf("Create Font: %s\n", imagePath.c_str());
    m_charset = charset != nullptr ? charset : "";
    const size_t slash = imagePath.find_last_of('\\');
    m_imageFolder = slash == std::string::npos ? std::string() : imagePath.substr(0, slash + 1);
    m_imageFileName = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
    // Build reads the image by file name alone and relies on this search path.
    if (!m_imageFolder.empty())
        RwImageSetPath(m_imageFolder.c_str());

    // Only the three letters go and the dot stays, so small.tga leaves "small." ready for fnt or
    // txt. The minimum keeps names shorter than three characters from underflowing the length.
    const std::string baseName =
        m_imageFileName.substr(0, m_imageFileName.size() - std::min(m_imageFileName.size(), kExtensionLength));
    const std::string dataPath = DataFolderOf(m_imageFolder) + baseName;

    if (FileSystem::Instance()->Exists(dataPath + "fnt"))
    {
        // The table is of use only with the atlas it describes, so if the texture is not loaded
        // the font is built from the strip.
        if (RwTexture* texture = FindAtlasTexture())
        {
            m_raster = RwTextureGetRaster(texture);
            if (ReadData((dataPath + "fnt").c_str()))
                return true;
            // A damaged table would leave the font without glyphs: build it
            // again from the strip, which replaces both the table and the atlas.
            DebugError("Font::Create - rebuilding %s from its image\n", imagePath.c_str());
            m_raster = nullptr;
            RwTexDictionaryRemoveTexture(texture);
            RwTextureDestroy(texture);
        }
    }
    return Build(imagePath, mask, dataPath);
}

// A missing file is only reported here; the failed image read below is what ends the build. The
// false results come from an unreadable image, a wrong depth or a failed atlas.
bool Font::Build(const std::string& path, const char* mask, const std::string& dataPath)
{
    if (!FileSystem::Instance()->Exists(path))
        DebugError("Font::Create - could not find %s.\n", path.c_str());
    RwImage* image = mask != nullptr ? RwImageReadMaskedImage(m_imageFileName.c_str(), mask)
                                     : RwImageRead(m_imageFileName.c_str());
    if (image == nullptr)
    {
        DebugError("could not open font %s\n", path.c_str());
        return false;
    }
    // The scan and the atlas copy both take a pixel as four bytes with alpha last, so other depths
    // are refused.
    if (RwImageGetDepth(image) != 32)
    {
        DebugAlert("font file has wrong pixel depth <%s>", path.c_str());
        RwImageDestroy(image);
        return false;
    }

    // Must come before the count check and AssignCodes, since the info file may replace the
    // charset given to Create.
    LoadInfo((dataPath + "txt").c_str());
    ScanGlyphs(*image);
    if (m_glyphs.size() != m_charset.size())
        DebugError("Font %s: %d characters found but %d characters in definition\n", path.c_str(),
                   static_cast<int>(m_glyphs.size()), static_cast<int>(m_charset.size()));
    DestroyTexture();
    const bool built = BuildAtlas(*image, m_imageFileName.c_str());
    RwImageDestroy(image);
    if (!built)
        return false;

    // Codes come first, because the digit widths are looked up by code.
    AssignCodes();
    ComputeFixedDigitWidth();
    // Read back only what was written: an older table left on disk would not
    // match the atlas just built.
    const std::string fontData = dataPath + "fnt";
    // A font that cannot be stored still works from the members already set, so a failure here
    // does not change the result.
    if (WriteData(fontData.c_str()))
        ReadData(fontData.c_str());
    return true;
}

// Keys missing from the file leave their members as they were, but once the file has loaded the
// kerning pairs are replaced as a whole.
bool Font::LoadInfo(const char* path)
{
    if (!FileSystem::Instance()->Exists(path))
    {
        DebugWarning("No font info file for font <%s>\n", path);
        return false;
    }
    Settings info;
    if (!info.Load(path))
        return false;
    if (info.HasKey("charset"))
        m_charset = info.GetString("charset");
    if (info.HasKey("spacingX"))
        m_spacingX = info.GetFloat("spacingX");
    if (info.HasKey("spacingY"))
        m_spacingY = info.GetFloat("spacingY");
    if (info.HasKey("proportionalNumbers"))
        m_proportionalNumbers = info.GetInt("proportionalNumbers") != 0;
    if (info.HasKey("onlyLowerCase"))
        m_onlyLowerCase = info.GetInt("onlyLowerCase") != 0;
    if (info.HasKey("onlyUpperCase"))
        m_onlyUpperCase = info.GetInt("onlyUpperCase") != 0;

    m_kerning.clear();
    std::string line;
    for (int index = 0; info.GetSectionLine(&line, "kerning", index); ++index)
    {
        Tokenizer tokens(line, " \t");
        if (tokens.Count() < 2)
        {
            DebugError("Illegal Kerning Information: <%s>\n", line.c_str());
            continue;
        }
        const std::string pair = tokens.NextString();
        // A line such as "AV -2" stores -2 under AV; a later line for the same pair replaces the
        // earlier one.
        m_kerning[pair] = tokens.NextFloat();
    }
    return true;
}

// Walks the strip from left to right and cuts it into glyphs by alpha alone; colour plays no part.
// The rectangles are in strip pixels until BuildAtlas moves them.
bool Font::ScanGlyphs(const RwImage& image)
{
    m_glyphs.clear();
    m_height = 0.0f;
    if (image.depth != 32 || image.cpPixels == nullptr)
        return false;

    int x = 0;
    while (x < image.width)
    {
        if (ColumnIsEmpty(image, x))
        {
            ++x;
            continue;
        }
        const int first = x;
        int last = x;
        int emptyRun = 0;
        // With ink in columns 10 to 14 and in 17, the gap of two is bridged; columns 18 to 20 then
        // end the glyph, with last at 17 and a width of 8.
        for (++x; x < image.width && emptyRun < kEmptyColumnsBetweenGlyphs; ++x)
        {
            if (ColumnIsEmpty(image, x))
            {
                ++emptyRun;
            }
            else
            {
                last = x;
                emptyRun = 0;
            }
        }
        int top = image.height;
        int bottom = -1;
        // Finds the first and last rows with ink; one such pixel settles a row, hence the break.
        for (int y = 0; y < image.height; ++y)
        {
            for (int column = first; column <= last; ++column)
            {
                if (AlphaAt(image, column, y) != 0)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    break;
                }
            }
        }
        FontGlyph glyph;
        glyph.topRow = static_cast<int16_t>(top);
        // One row below the ink, unless the ink reaches the strip's last row.
        const int height = std::min(bottom - top + 2, image.height - top);
        glyph.rect = Rect(static_cast<float>(first), static_cast<float>(top), static_cast<float>(last - first + 1),
                          static_cast<float>(height));
        m_glyphs.push_back(glyph);
    }

    if (m_glyphs.empty())
        return true;
    // All glyphs are given the highest top and grow by the difference, so their bottoms stay where
    // they were. With a common top of 5, a glyph at row 8 and 10 high becomes one at row 5 and 13
    // high. Drawn from the same top, the glyphs then keep their relative heights.
    float commonTop = m_glyphs.front().rect.y;
    for (const FontGlyph& glyph : m_glyphs)
        commonTop = std::min(commonTop, glyph.rect.y);
    for (FontGlyph& glyph : m_glyphs)
    {
        glyph.rect.height += glyph.rect.y - commonTop;
        glyph.rect.y = commonTop;
        glyph.topRow = static_cast<int16_t>(commonTop);
        m_height = std::max(m_height, glyph.rect.height);
    }
    return true;
}

// Packs the glyphs in rows, in strip order, and rewrites their rectangles from strip to atlas
// coordinates. On success the font holds the new texture.
bool Font::BuildAtlas(const RwImage& image, const char* textureName)
{
    if (m_glyphs.empty())
    {
        DebugError("Font %s: no glyphs found\n", textureName);
        return false;
    }
    float rowHeight = 0.0f;
    float totalAdvance = 0.0f;
    float widest = 0.0f;
    for (const FontGlyph& glyph : m_glyphs)
    {
        // The extra pixel in both directions keeps neighbouring glyphs apart in the atlas.
        rowHeight = std::max(rowHeight, glyph.rect.height + 1.0f);
        totalAdvance += glyph.rect.width + 1.0f;
        widest = std::max(widest, glyph.rect.width + 1.0f);
    }
    // Half the average advance: 50 glyphs totalling 650 pixels give a space of 6.5.
    m_spaceWidth = totalAdvance / static_cast<float>(m_glyphs.size()) * kSpaceWidthShare;

    // Wide enough for the widest glyph, so every glyph fits a row.
    int atlasWidth = NextPowerOfTwo(static_cast<int>(std::sqrt(rowHeight * totalAdvance)));
    atlasWidth = std::max(atlasWidth, NextPowerOfTwo(static_cast<int>(widest)));
    // The width starts from a square of the glyphs' total area. Rows of 20 and a total advance of
    // 2000 give a side of 200, so 256 wide and 128 high; the eight or more rows needed then double
    // the height to 256.
    int atlasHeight = std::max(1, atlasWidth / 2);
    if (atlasWidth > kRwRasterMaxSide)
    {
        DebugError("Font %s: atlas of %d pixels is too wide\n", textureName, atlasWidth);
        return false;
    }
    RwImage* atlas = RwImageCreate(atlasWidth, atlasHeight, 32);
    RwImageAllocatePixels(atlas);

    int cursorX = 0;
    int cursorY = 0;
    const int row = static_cast<int>(rowHeight);
    for (FontGlyph& glyph : m_glyphs)
    {
        const int width = static_cast<int>(glyph.rect.width);
        const int height = static_cast<int>(glyph.rect.height);
        if (atlasWidth < width + 1 + cursorX)
        {
            cursorY += row;
            cursorX = 0;
        }
        // Glyphs already placed stay in the atlas while it grows, so this relies on RwImageResize
        // keeping their pixels.
        while (atlasHeight < cursorY + row)
        {
            if (atlasHeight * 2 > kRwRasterMaxSide)
            {
                DebugError("Font %s: atlas would exceed %d pixels\n", textureName, kRwRasterMaxSide);
                RwImageDestroy(atlas);
                return false;
            }
            atlasHeight *= 2;
            RwImageResize(atlas, atlasWidth, atlasHeight);
        }
        const int sourceX = static_cast<int>(glyph.rect.x);
        const int sourceY = static_cast<int>(glyph.rect.y);
        for (int y = 0; y < height; ++y)
            std::memcpy(atlas->cpPixels + static_cast<size_t>(cursorY + y) * atlas->stride + cursorX * 4,
                        image.cpPixels + static_cast<size_t>(sourceY + y) * image.stride + sourceX * 4,
                        static_cast<size_t>(width) * 4);
        // Only now may the position change, since the copy above needed the place in the strip.
        glyph.rect.x = static_cast<float>(cursorX);
        glyph.rect.y = static_cast<float>(cursorY);
        cursorX += width + 1;
    }

    RwRaster* raster = RwRasterCreate(atlasWidth, atlasHeight, 32, rwRASTERTYPETEXTURE);
    if (raster == nullptr)
    {
        DebugError("Font %s: could not create the atlas raster\n", textureName);
        RwImageDestroy(atlas);
        return false;
    }
    RwRasterSetFromImage(raster, atlas);
    RwImageDestroy(atlas);
    RwTexture* texture = RwTextureCreate(raster);
    RwTextureSetName(texture, textureName);
    // Filed under the image's file name, which is the name FindAtlasTexture looks for first.
    if (RwTexDictionary* dictionary = RwTexDictionaryGetCurrent())
        RwTexDictionaryAddTexture(dictionary, texture);
    m_texture = texture;
    m_raster = raster;
    m_atlasWidth = atlasWidth;
    m_atlasHeight = atlasHeight;
    return true;
}

void Font::AssignCodes()
{
    const std::vector<int> codes = DecodeFontText(m_charset);
    // The charset A&x20AC;B gives three glyphs the codes 0x41, 0x20AC and 0x42. Glyphs beyond the
    // charset get 0, and characters beyond the last glyph are ignored.
    for (size_t i = 0; i < m_glyphs.size(); ++i)
        m_glyphs[i].code = i < codes.size() ? static_cast<uint16_t>(codes[i]) : 0;
}

void Font::ComputeFixedDigitWidth()
{
    // Digits 1 to 8 answer with the running value while numbers are fixed,
    // so then only 0 and 9 set the width.
    m_fixedDigitWidth = 0.0f;
    // With fixed numbers, a 0 of width 12 sets the value, 1 to 8 answer 12, and a 9 of width 11
    // leaves it at 12. Proportional numbers measure all ten.
    for (int digit = '0'; digit <= '9'; ++digit)
        m_fixedDigitWidth = std::max(m_fixedDigitWidth, GetCharWidth(digit, false));
}

bool Font::WriteData(const char* path) const
{
    // The extra byte counts the terminator. Checking before the file is opened means a charset
    // that is too long leaves the file on disk untouched.
    if (m_charset.size() + 1 > static_cast<size_t>(kMaxCharsetBytes))
    {
        DebugError("Font %s: charset of %d bytes is too long to store\n", path, static_cast<int>(m_charset.size()));
        return false;
    }
    File* file = FileSystem::Instance()->OpenWrite(path, false);
    if (file == nullptr)
        return false;
    FontData data;
    data.version = kDataVersion;
    data.charset = m_charset;
    for (const FontGlyph& glyph : m_glyphs)
        data.glyphs.push_back({glyph.topRow, glyph.rect});
    data.atlasWidth = m_atlasWidth;
    data.atlasHeight = m_atlasHeight;
    data.spaceWidth = m_spaceWidth;
    data.spacingX = m_spacingX;
    data.spacingY = m_spacingY;
    data.proportionalNumbers = m_proportionalNumbers;
    data.onlyLowerCase = m_onlyLowerCase;
    data.onlyUpperCase = m_onlyUpperCase;
    data.height = m_height;
    data.fixedDigitWidth = m_fixedDigitWidth;
    const bool written = WriteFontData(*file, data);
    // Closed even after a failed write, and a failed close also counts as a failure.
    const bool closed = FileSystem::Instance()->Close(file);
    return written && closed;
}

bool Font::ReadData(const char* path)
{
    File* file = FileSystem::Instance()->OpenRead(path);
    if (file == nullptr)
        return false;
    FontData data;
    std::string error;
    const FontDataResult result = ReadFontData(*file, data, error);
    FileSystem::Instance()->Close(file);
    if (result == FontDataResult::WrongVersion)
        DebugFatal("Font has wrong version (%x)", static_cast<unsigned>(data.version));
    // Members are replaced only after the whole table has been accepted, so a refused file leaves
    // the font as it was.
    if (result != FontDataResult::Ok)
    {
        DebugError("Font data %s refused: %s\n", path, error.c_str());
        return false;
    }
    m_charset = data.charset;
    m_glyphs.assign(data.glyphs.size(), FontGlyph{});
    for (size_t i = 0; i < data.glyphs.size(); ++i)
    {
        m_glyphs[i].topRow = static_cast<int16_t>(data.glyphs[i].topRow);
        m_glyphs[i].rect = data.glyphs[i].rect;
    }
    m_atlasWidth = data.atlasWidth;
    m_atlasHeight = data.atlasHeight;
    m_spaceWidth = data.spaceWidth;
    m_spacingX = data.spacingX;
    m_spacingY = data.spacingY;
    m_proportionalNumbers = data.proportionalNumbers;
    m_onlyLowerCase = data.onlyLowerCase;
    m_onlyUpperCase = data.onlyUpperCase;
    m_height = data.height;
    m_fixedDigitWidth = data.fixedDigitWidth;
    // The table holds no codes; they are worked out again from the stored charset and the glyph
    // order.
    AssignCodes();
    return true;
}

// Searches in strip order, so when a charset names a character twice the first glyph wins. If both
// case flags are set, lower case is used.
const FontGlyph* Font::FindGlyph(int code) const
{
    // The C case functions accept only values that fit an unsigned char, so higher codes are
    // looked up unfolded.
    if (code >= 0 && code < kFoldedCodes)
    {
        if (m_onlyLowerCase)
            code = std::tolower(code);
        else if (m_onlyUpperCase)
            code = std::toupper(code);
    }
    for (const FontGlyph& glyph : m_glyphs)
    {
        if (glyph.code == code)
            return &glyph;
    }
    return nullptr;
}

// A character without a glyph has width 0. With ownWidth set, a digit answers with its glyph's
// real width even while numbers are fixed.
float Font::GetCharWidth(int code, bool ownWidth) const
{
    // Answered before the lookup, because a space has no ink for the scan to find.
    if (code == kCodeSpace)
        return m_spaceWidth;
    if (code >= kFirstFixedDigit && code <= kLastFixedDigit && !m_proportionalNumbers && !ownWidth)
        return m_fixedDigitWidth;
    const FontGlyph* glyph = FindGlyph(code);
    return glyph != nullptr ? glyph->rect.width : 0.0f;
}

void Font::GetGlyphUV(int code, Rect& out) const
{
    const FontGlyph* glyph = FindGlyph(code);
    // A missing glyph or an atlas without size gives an empty rectangle, which also avoids
    // dividing by zero.
    if (glyph == nullptr || m_atlasWidth <= 0 || m_atlasHeight <= 0)
    {
        out = Rect();
        return;
    }
    const float width = static_cast<float>(m_atlasWidth);
    const float height = static_cast<float>(m_atlasHeight);
    // Atlas pixels become shares of the atlas: x 64 and width 16 in an atlas 256 wide give 0.25
    // and 0.0625.
    out = Rect(glyph->rect.x / width, glyph->rect.y / height, glyph->rect.width / width, glyph->rect.height / height);
}

// Gives the glyph's own size, without the fixed digit width that GetCharWidth may answer with. The
// result tells a missing glyph from a real one.
bool Font::GetGlyphSize(int code, Rect& out) const
{
    const FontGlyph* glyph = FindGlyph(code);
    if (glyph == nullptr)
    {
        out = Rect();
        return false;
    }
    out = Rect(0.0f, 0.0f, glyph->rect.width, glyph->rect.height);
    return true;
}

float Font::GetKerning(const char* pair) const
{
    if (pair == nullptr)
        return 0.0f;
    // The pair must match the info file's text exactly, case included; an unlisted pair adds no
    // kerning.
    const auto found = m_kerning.find(pair);
    return found != m_kerning.end() ? found->second : 0.0f;
}
