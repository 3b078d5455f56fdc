/*
 * Moves a font's glyph table and metrics between a FontData and a File as four-byte little-endian
 * values plus the raw charset bytes. The functions at the bottom handle one value each and report
 * failure by returning false, and ReadFontData and WriteFontData chain them in the same field
 * order. That shared order is the file format, so a field added to one must be added to the other
 * at the same place. The writer checks no values, while the reader checks sizes before allocating
 * and metrics before handing anything over.
 */
#include "graphics/FontData.h"

#include "core/File.h"
#include "graphics/Font.h"
#include "platform/rw/RwImage.h"

#include <bit>
#include <cmath>

namespace
{
// One top row and four rectangle floats: 5 * 4 = 20. This and kTrailerBytes must follow the fields
// WriteFontData emits, because the glyph count check divides what is left of the file by them.
constexpr int kGlyphRecordBytes = 20;
// Atlas size, space width, spacing x and y, three flags, height, digit width.
constexpr int kTrailerBytes = 40;

// Infinity would pass the comparison alone, so isfinite has to refuse it.
bool IsFiniteNonNegative(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

// Touching the edge is allowed: in an atlas 256 wide, x 200 with width 56 passes and width 57
// fails. Negative sizes are refused first, so a negative width cannot pull an x beyond the edge
// back inside.
bool GlyphInsideAtlas(const FontData::Glyph& glyph, int atlasWidth, int atlasHeight)
{
    const Rect& r = glyph.rect;
    return IsFiniteNonNegative(r.x) && IsFiniteNonNegative(r.y) && IsFiniteNonNegative(r.width) &&
           IsFiniteNonNegative(r.height) && r.x + r.width <= static_cast<float>(atlasWidth) &&
           r.y + r.height <= static_cast<float>(atlasHeight);
}

FontDataResult Fail(std::string& error, const char* what)
{
    error = what;
    return FontDataResult::Damaged;
}
}

bool WriteInt32(File& file, int32_t value)
{
    // Shifting the unsigned bits puts the lowest byte first whatever the byte order of the
    // machine: 258 becomes 02 01 00 00.
    const uint32_t bits = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    return file.write(bytes, 4) == 4;
}

bool WriteBool32(File& file, bool value)
{
    return WriteInt32(file, value ? 1 : 0);
}

bool WriteFloat32(File& file, float value)
{
    // The bits are kept as they are, so a float comes back exactly: 1.0f is 0x3F800000 and is
    // stored as 00 00 80 3F.
    return WriteInt32(file, std::bit_cast<int32_t>(value));
}

bool WriteRaw(File& file, const void* data, int count)
{
    return count == 0 || file.write(data, count) == count;
}

bool ReadInt32(File& file, int32_t& value)
{
    unsigned char bytes[4];
    if (file.read(bytes, 4) != 4)
        return false;
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
    // meet the sign bit of an int. After a short read, value keeps what it had.
    value = static_cast<int32_t>(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                                 (uint32_t(bytes[3]) << 24));
    return true;
}

bool ReadBool32(File& file, bool& value)
{
    int32_t stored = 0;
    if (!ReadInt32(file, stored))
        return false;
    value = stored == 1;
    return true;
}

bool ReadFloat32(File& file, float& value)
{
    int32_t stored = 0;
    if (!ReadInt32(file, stored))
        return false;
    value = std::bit_cast<float>(stored);
    return true;
}

bool ReadRaw(File& file, void* data, int count)
{
    return count == 0 || file.read(data, count) == count;
}

FontDataResult ReadFontData(File& file, FontData& data, std::string& error)
{
    const int64_t size = file.size();
    const int64_t start = file.tell();
    // Asks for the position anew on each call, so the result shrinks as fields are read.
    const auto remaining = [&] { return size - static_cast<int64_t>(file.tell()); };
    if (start < 0 || size < start)
        return Fail(error, "unreadable size");

    // Everything is read into this local and moved out at the very end, so a damaged file leaves
    // the caller's data untouched.
    FontData read;
    if (!ReadInt32(file, read.version))
        return Fail(error, "no version");
    if (read.version != Font::kDataVersion)
    {
        // The layout behind another version is unknown, so reading stops here and just the version
        // is passed out; error is not set.
        data.version = read.version;
        return FontDataResult::WrongVersion;
    }
    int32_t charsetBytes = 0;
    if (!ReadInt32(file, charsetBytes))
        return Fail(error, "no charset length");
    // The length counts the terminating zero, so 1 means an empty charset and 0 is refused.
    if (charsetBytes < 1 || charsetBytes > Font::kMaxCharsetBytes)
        return Fail(error, "charset length out of range");
    if (remaining() < charsetBytes)
        return Fail(error, "charset runs past the end");
    std::string charset(static_cast<size_t>(charsetBytes), '\0');
    if (!ReadRaw(file, charset.data(), charsetBytes))
        return Fail(error, "charset runs past the end");
    if (charset.back() != '\0')
        return Fail(error, "charset not terminated");
    // Copies up to the first zero, so a zero inside the stored bytes ends the charset early.
    read.charset.assign(charset.c_str());

    int32_t glyphCount = 0;
    if (!ReadInt32(file, glyphCount))
        return Fail(error, "no glyph count");
    // The trailer is set aside first: with 100 bytes left, (100 - 40) / 20 allows 3 glyphs and a
    // count of 4 is refused. This must come before the resize, which would otherwise allocate
    // whatever a damaged count asks for.
    if (glyphCount < 0 || (remaining() - kTrailerBytes) / kGlyphRecordBytes < glyphCount)
        return Fail(error, "glyph count does not fit the file");
    read.glyphs.resize(static_cast<size_t>(glyphCount));
    for (FontData::Glyph& glyph : read.glyphs)
    {
        if (!ReadInt32(file, glyph.topRow) || !ReadFloat32(file, glyph.rect.x) || !ReadFloat32(file, glyph.rect.y) ||
            !ReadFloat32(file, glyph.rect.width) || !ReadFloat32(file, glyph.rect.height))
            return Fail(error, "glyph table runs past the end");
    }
    if (!ReadInt32(file, read.atlasWidth) || !ReadInt32(file, read.atlasHeight) ||
        !ReadFloat32(file, read.spaceWidth) || !ReadFloat32(file, read.spacingX) ||
        !ReadFloat32(file, read.spacingY) || !ReadBool32(file, read.proportionalNumbers) ||
        !ReadBool32(file, read.onlyLowerCase) || !ReadBool32(file, read.onlyUpperCase) ||
        !ReadFloat32(file, read.height) || !ReadFloat32(file, read.fixedDigitWidth))
        return Fail(error, "metrics run past the end");
    if (read.atlasWidth < 1 || read.atlasWidth > kRwImageMaxSide || read.atlasHeight < 1 ||
        read.atlasHeight > kRwImageMaxSide)
        return Fail(error, "atlas size out of range");
    // The atlas size is stored behind the glyphs, so their rectangles cannot be checked until now.
    for (const FontData::Glyph& glyph : read.glyphs)
    {
        if (!GlyphInsideAtlas(glyph, read.atlasWidth, read.atlasHeight))
            return Fail(error, "glyph outside the atlas");
    }
    // The two spacings may be negative, which draws characters or lines closer together; the other
    // metrics may not.
    if (!IsFiniteNonNegative(read.spaceWidth) || !std::isfinite(read.spacingX) || !std::isfinite(read.spacingY) ||
        !IsFiniteNonNegative(read.height) || !IsFiniteNonNegative(read.fixedDigitWidth))
        return Fail(error, "metric out of range");
    data = std::move(read);
    return FontDataResult::Ok;
}

// The version is written as given and FontData starts it at 0, so the caller must set
// Font::kDataVersion for ReadFontData to accept the file. Three charset characters and two glyphs
// take 4 + 4 + (3 + 1) + 4 + 2 * 20 + 40 = 96 bytes.
bool WriteFontData(File& file, const FontData& data)
{
    const int32_t charsetBytes = static_cast<int32_t>(data.charset.size() + 1);
    bool ok = WriteInt32(file, data.version) && WriteInt32(file, charsetBytes) &&
              WriteRaw(file, data.charset.c_str(), charsetBytes) &&
              WriteInt32(file, static_cast<int32_t>(data.glyphs.size()));
    for (const FontData::Glyph& glyph : data.glyphs)
    {
        // Once a write fails, ok skips all later ones; what was already written stays in the file.
        ok = ok && WriteInt32(file, glyph.topRow) && WriteFloat32(file, glyph.rect.x) &&
             WriteFloat32(file, glyph.rect.y) && WriteFloat32(file, glyph.rect.width) &&
             WriteFloat32(file, glyph.rect.height);
    }
    return ok && WriteInt32(file, data.atlasWidth) && WriteInt32(file, data.atlasHeight) &&
           WriteFloat32(file, data.spaceWidth) && WriteFloat32(file, data.spacingX) &&
           WriteFloat32(file, data.spacingY) && WriteBool32(file, data.proportionalNumbers) &&
           WriteBool32(file, data.onlyLowerCase) && WriteBool32(file, data.onlyUpperCase) &&
           WriteFloat32(file, data.height) && WriteFloat32(file, data.fixedDigitWidth);
}
