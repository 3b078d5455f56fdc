#pragma once

#include "core/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

class File;

// Four-byte little-endian values moved through a File, as the font data file
// stores them. The readers return false at the end of the file.
bool WriteInt32(File& file, int32_t value);
bool WriteBool32(File& file, bool value);
bool WriteFloat32(File& file, float value);
bool WriteRaw(File& file, const void* data, int count);
bool ReadInt32(File& file, int32_t& value);
// True only when the stored value is exactly 1.
bool ReadBool32(File& file, bool& value);
bool ReadFloat32(File& file, float& value);
bool ReadRaw(File& file, void* data, int count);

// What a ".fnt" file holds: the glyph table of a built font (codes are not
// stored; they follow from the charset) and its metrics. The kerning table is
// not stored.
struct FontData
{
    struct Glyph
    {
        int32_t topRow = 0;
        Rect rect;
    };

    int32_t version = 0;
    std::string charset;
    std::vector<Glyph> glyphs;
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
    float spaceWidth = 0.0f;
    float spacingX = 0.0f;
    float spacingY = 0.0f;
    bool proportionalNumbers = true;
    bool onlyLowerCase = false;
    bool onlyUpperCase = false;
    float height = 0.0f;
    float fixedDigitWidth = 0.0f;
};

enum class FontDataResult
{
    Ok,
    WrongVersion, // data.version holds what the file says
    Damaged,      // error says what was wrong
};

// Reads from the file's current position to the end. Every count is checked
// against what the file can still hold before anything is sized by it, and
// every glyph must lie inside the atlas.
FontDataResult ReadFontData(File& file, FontData& data, std::string& error);
bool WriteFontData(File& file, const FontData& data);
