/*
 * Textures are saved and loaded in two forms: whole dictionaries with their pixels, and short
 * references that hold only names and sampling modes. Writers compute every chunk's length before
 * writing it, so the size functions and the write functions must change together. The dictionary
 * reader checks each record's description against its length, then against the raster it
 * allocates, before it copies pixels. A reference is resolved through RwTextureRead, so it may
 * yield a texture that others already share. In both forms the texture plug-ins' extension comes
 * last.
 */
#include "platform/os/PlatformLog.h"
#include "platform/rw/RwBackend.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"

#include <algorithm>
#include <cstring>

// Dictionary stream layout (ours, little-endian):
//   PITexDictionary (0x23)
//     Struct: texture count (u32)
//     per texture, TextureNative (0x15):
//       Struct: filter and addressing, raster format bits, raster type, width,
//               height, mip level count, maximum anisotropy, palette entries
//               (u32 each), name and mask name (32 bytes each), then the
//               palette (4 bytes per entry) and every level's pixels in the
//               raster's own format, rows packed
//       Extension: the texture plug-ins' data
namespace
{
constexpr RwUInt32 kTextureHeaderWords = 8;
// 8 words of 4 bytes and two names of 32 bytes make 96 bytes before the palette.
constexpr RwUInt32 kTextureHeaderSize = kTextureHeaderWords * 4 + 2 * kRwTextureBaseNameLength;

// Copies instead of casting, because a payload lent from a memory block can start at any
// alignment.
RwUInt32 ReadU32(const RwUInt8* p)
{
    RwUInt32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// Logs only; the readers below ignore the result and return null themselves.
bool Fail(const char* why)
{
    platform::Log(platform::LogLevel::Error, "RtPITexDictionaryStreamRead: %s\n", why);
    return false;
}

// Halves both sides, holding each at 1, until both are 1: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1,
// which is 4 levels.
RwInt32 LevelCount(RwInt32 width, RwInt32 height)
{
    RwInt32 count = 1;
    while (width > 1 || height > 1)
    {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++count;
    }
    return count;
}

bool KnownPixelFormat(RwUInt32 format)
{
    // The mask drops the palette and mip flags, which ReadTexture checks separately.
    switch (format & rwRASTERFORMATPIXELFORMATMASK)
    {
    case rwRASTERFORMAT1555:
    case rwRASTERFORMAT565:
    case rwRASTERFORMAT4444:
    case rwRASTERFORMATLUM8:
    case rwRASTERFORMAT8888:
    case rwRASTERFORMAT888:
    case rwRASTERFORMAT555:
        return true;
    default:
        return false;
    }
}

RwUInt32 LevelBytes(const RwRaster* raster, RwInt32 level)
{
    return static_cast<RwUInt32>(raster->levels[static_cast<size_t>(level)].size());
}

// The Struct's payload alone, without chunk headers or extension. It must equal what WriteTexture
// writes after the Struct header: a 4 x 4 raster of 4-byte pixels with one level and no palette
// gives 96 + 64 = 160.
RwUInt32 TexturePayloadSize(const RwTexture* texture)
{
    const RwRaster* raster = texture->raster->parent;
    RwUInt32 size = kTextureHeaderSize + static_cast<RwUInt32>(raster->paletteEntries.size()) * 4;
    for (RwInt32 level = 0; level < static_cast<RwInt32>(raster->levels.size()); ++level)
        size += LevelBytes(raster, level);
    return size;
}

// The texture needs a raster with levels, which RtPITexDictionaryStreamWrite makes sure of. False
// can come after part of the record has been written.
bool WriteTexture(const RwTexture* texture, RwStream* stream)
{
    // Levels and palette are taken from the parent raster, the same one the size was computed
    // from.
    const RwRaster* raster = texture->raster->parent;
    const RwUInt32 structSize = TexturePayloadSize(texture);
    // Covers the Struct's header, its payload and the extension, but not the outer header that
    // carries this length.
    const RwUInt32 total = kRwChunkHeaderSize + structSize + RwTexturePluginRegistry().ExtensionChunkSize(texture);
    if (RwStreamWriteChunkHeader(stream, rwID_TEXTURENATIVE, total) == nullptr ||
        RwStreamWriteChunkHeader(stream, rwID_STRUCT, structSize) == nullptr)
        return false;
    // ReadTexture picks these out by index, so the order is part of the format.
    const RwUInt32 words[kTextureHeaderWords] = {texture->filterAddressing,
                                                 static_cast<RwUInt32>(raster->format),
                                                 raster->cType,
                                                 static_cast<RwUInt32>(raster->baseWidth),
                                                 static_cast<RwUInt32>(raster->baseHeight),
                                                 static_cast<RwUInt32>(raster->levels.size()),
                                                 static_cast<RwUInt32>(texture->maxAnisotropy),
                                                 static_cast<RwUInt32>(raster->paletteEntries.size())};
    if (RwStreamWrite(stream, words, sizeof(words)) == nullptr ||
        RwStreamWrite(stream, texture->name, kRwTextureBaseNameLength) == nullptr ||
        RwStreamWrite(stream, texture->mask, kRwTextureBaseNameLength) == nullptr)
        return false;
    if (!raster->paletteEntries.empty() &&
        RwStreamWrite(stream, raster->paletteEntries.data(),
                      static_cast<RwUInt32>(raster->paletteEntries.size() * sizeof(RwRGBA))) == nullptr)
        return false;
    // The levels follow one another with no lengths between them; the reader works out their sizes
    // from the raster.
    for (const auto& level : raster->levels)
        if (RwStreamWrite(stream, level.data(), static_cast<RwUInt32>(level.size())) == nullptr)
            return false;
    return RwTexturePluginRegistry().WriteExtension(stream, texture);
}

// Starts just past the TextureNative header and, on success, ends after the extension. On failure
// it returns null and frees what it made, but leaves the stream where the reading stopped.
RwTexture* ReadTexture(RwStream* stream, RwUInt32 chunkLength)
{
    RwChunkHeaderInfo header;
    if (RwStreamReadChunkHeaderInfo(stream, &header) == nullptr || header.type != rwID_STRUCT ||
        header.length + kRwChunkHeaderSize > chunkLength || header.length < kTextureHeaderSize)
    {
        Fail("damaged texture record");
        return nullptr;
    }
    RwStreamBytes data;
    if (!data.Read(stream, header.length))
    {
        Fail("texture record runs past the end of the data");
        return nullptr;
    }
    RwUInt32 words[kTextureHeaderWords];
    for (RwUInt32 i = 0; i < kTextureHeaderWords; ++i)
        words[i] = ReadU32(data.Data() + i * 4);
    const RwUInt32 filterAddressing = words[0];
    const RwUInt32 format = words[1];
    const RwUInt32 type = words[2];
    const RwUInt32 width = words[3];
    const RwUInt32 height = words[4];
    const RwUInt32 levels = words[5];
    const RwUInt32 paletteEntries = words[7];
    // A palette must have exactly the size its flag calls for: 16 entries, 256, or none. Both
    // flags at once are refused. The limits on the sides also keep the later casts to signed
    // numbers in range.
    const bool pal4 = (format & rwRASTERFORMATPAL4) != 0;
    const bool pal8 = (format & rwRASTERFORMATPAL8) != 0;
    const RwUInt32 expectedPalette = pal4 ? 16 : pal8 ? 256 : 0;
    if ((format & ~RwUInt32(rwRASTERFORMATMASK)) != 0 || !KnownPixelFormat(format) || (pal4 && pal8) ||
        paletteEntries != expectedPalette || width == 0 || height == 0 || width > RwUInt32(kRwRasterMaxSide) ||
        height > RwUInt32(kRwRasterMaxSide) || (type != rwRASTERTYPETEXTURE && type != rwRASTERTYPENORMAL))
    {
        Fail("unsupported raster description");
        return nullptr;
    }
    // The raster makes a full chain for either mip flag, so both ask for one.
    const RwUInt32 expectedLevels = (format & (rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP))
                                        ? static_cast<RwUInt32>(LevelCount(RwInt32(width), RwInt32(height)))
                                        : 1;
    // An 8 x 8 raster must bring 4 levels with a mip flag and exactly 1 without.
    if (levels != expectedLevels)
    {
        Fail("wrong mip level count");
        return nullptr;
    }
    const RwUInt32 bpp = static_cast<RwUInt32>(RwRasterFormatBytesPerPixel(static_cast<RwInt32>(format)));
    // Summed in 64 bits so that large sides cannot wrap round to a length that fits. A 4 x 4
    // raster with 4-byte pixels and a full chain needs 96 + 64 + 16 + 4 = 180 bytes.
    uint64_t needed = kTextureHeaderSize + uint64_t(paletteEntries) * 4;
    for (RwUInt32 level = 0; level < levels; ++level)
        needed += uint64_t(std::max<RwUInt32>(1, width >> level)) * std::max<RwUInt32>(1, height >> level) * bpp;
    if (needed != header.length)
    {
        Fail("pixel data does not match the raster size");
        return nullptr;
    }
    // The low byte of the format is cleared to make room for the raster type, and a depth of 0 is
    // passed, so the format bits carry the pixel layout.
    RwRaster* raster =
        RwRasterCreate(RwInt32(width), RwInt32(height), 0, static_cast<RwInt32>(type | (format & ~RwUInt32(0xFF))));
    if (raster == nullptr)
        return nullptr;
    // Every copy is sized by what the raster allocated, and the record must
    // hold exactly that much: the header's fields alone never decide it.
    size_t allocated = raster->paletteEntries.size() * sizeof(RwRGBA);
    for (const auto& level : raster->levels)
        allocated += level.size();
    if (kTextureHeaderSize + allocated != data.Size())
    {
        Fail("stored levels do not match the raster");
        RwRasterDestroy(raster);
        return nullptr;
    }
    // Palette first, then the levels from the largest down, in the order WriteTexture put them.
    size_t offset = kTextureHeaderSize;
    if (!raster->paletteEntries.empty())
    {
        std::memcpy(raster->paletteEntries.data(), data.Data() + offset, raster->paletteEntries.size() * sizeof(RwRGBA));
        offset += raster->paletteEntries.size() * sizeof(RwRGBA);
    }
    for (auto& level : raster->levels)
    {
        std::memcpy(level.data(), data.Data() + offset, level.size());
        offset += level.size();
    }
    // Comes after the copies, so that the backend is handed a raster with its palette and levels
    // filled in.
    RwGetBackend().RasterUpload(raster);
    // From here the texture owns the raster, so a later failure destroys only the texture.
    RwTexture* texture = RwTextureCreate(raster);
    if (texture == nullptr)
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    // Replaces the defaults from RwTextureCreate with the whole stored word. The anisotropy goes
    // through its setter instead and is clamped, so a stored 0 becomes 1.
    texture->filterAddressing = filterAddressing;
    RpAnisotTextureSetMaxAnisotropy(texture, static_cast<RwInt32>(words[6]));
    // One byte longer than the stored field, so a name that fills all 32 bytes still ends in a
    // zero. The mask's copy overwrites all 32 bytes and leaves nothing of the name behind.
    char name[kRwTextureBaseNameLength + 1] = {};
    std::memcpy(name, data.Data() + kTextureHeaderWords * 4, kRwTextureBaseNameLength);
    RwTextureSetName(texture, name);
    std::memcpy(name, data.Data() + kTextureHeaderWords * 4 + kRwTextureBaseNameLength, kRwTextureBaseNameLength);
    RwTextureSetMaskName(texture, name);
    if (!RwTexturePluginRegistry().ReadExtension(stream, texture))
    {
        RwTextureDestroy(texture);
        return nullptr;
    }
    return texture;
}
}

RwTexDictionary* RtPITexDictionaryStreamWrite(RwTexDictionary* dict, RwStream* stream)
{
    if (dict == nullptr || stream == nullptr)
        return nullptr;
    // Textures without a raster or without levels are left out. Sizes, count and records all use
    // this filtered list, so they agree with each other.
    std::vector<const RwTexture*> textures;
    for (const RwTexture* texture : dict->textures)
        if (texture->raster != nullptr && !texture->raster->parent->levels.empty())
            textures.push_back(texture);
    // The dictionary's payload: the count's Struct with its header, then for each texture two
    // headers, the payload and the extension. The dictionary's own header is not counted.
    RwUInt32 total = kRwChunkHeaderSize + 4;
    for (const RwTexture* texture : textures)
        total += 2 * kRwChunkHeaderSize + TexturePayloadSize(texture) +
                 RwTexturePluginRegistry().ExtensionChunkSize(texture);
    const RwUInt32 count = static_cast<RwUInt32>(textures.size());
    if (RwStreamWriteChunkHeader(stream, rwID_PITEXDICTIONARY, total) == nullptr ||
        RwStreamWriteChunkHeader(stream, rwID_STRUCT, 4) == nullptr || RwStreamWrite(stream, &count, 4) == nullptr)
        return nullptr;
    for (const RwTexture* texture : textures)
        if (!WriteTexture(texture, stream))
            return nullptr;
    return dict;
}

// Returns the whole dictionary or null; one bad record discards the textures read before it. The
// new dictionary does not become the current one.
RwTexDictionary* RtPITexDictionaryStreamRead(RwStream* stream)
{
    RwChunkHeaderInfo header;
    RwUInt32 count = 0;
    if (RwStreamReadChunkHeaderInfo(stream, &header) == nullptr || header.type != rwID_STRUCT || header.length != 4 ||
        RwStreamReadExact(stream, &count, 4) == nullptr)
    {
        Fail("damaged dictionary header");
        return nullptr;
    }
    // A negative result means the length is unknown, and the test is skipped. Otherwise each
    // texture needs at least two 12-byte headers and 96 bytes, so a count of 10 requires 1200
    // bytes. The product is taken in 64 bits so that a huge count cannot wrap.
    const int64_t remaining = RwStreamRemaining(stream);
    if (remaining >= 0 && uint64_t(count) * (2 * kRwChunkHeaderSize + kTextureHeaderSize) > uint64_t(remaining))
    {
        Fail("texture count larger than the data");
        return nullptr;
    }
    RwTexDictionary* dict = RwTexDictionaryCreate();
    for (RwUInt32 i = 0; i < count; ++i)
    {
        RwChunkHeaderInfo textureHeader;
        if (RwStreamReadChunkHeaderInfo(stream, &textureHeader) == nullptr ||
            textureHeader.type != rwID_TEXTURENATIVE)
        {
            Fail("missing texture record");
            RwTexDictionaryDestroy(dict);
            return nullptr;
        }
        RwTexture* texture = ReadTexture(stream, textureHeader.length);
        if (texture == nullptr)
        {
            RwTexDictionaryDestroy(dict);
            return nullptr;
        }
        // Added at once, so that destroying the dictionary after a later failure frees this
        // texture too. Its single reference is the one RwTexDictionaryDestroy drops.
        RwTexDictionaryAddTexture(dict, texture);
    }
    return dict;
}

// Counts the 4-byte Struct with its header, both string chunks and the extension, but not the
// texture chunk's own header. RwTextureStreamWrite stores it as that chunk's length, so the two
// must match.
RwUInt32 RwTextureStreamGetSize(const RwTexture* texture)
{
    return kRwChunkHeaderSize + 4 + static_cast<RwUInt32>(RwStringChunkSize(texture->name)) +
           static_cast<RwUInt32>(RwStringChunkSize(texture->mask)) +
           static_cast<RwUInt32>(RwTexturePluginRegistry().ExtensionChunkSize(texture));
}

const RwTexture* RwTextureStreamWrite(const RwTexture* texture, RwStream* stream)
{
    // Only the filter and the two addressing modes are stored; the upper 16 bits are written as
    // zero.
    const RwUInt32 flags = texture->filterAddressing & 0xFFFF;
    if (RwStreamWriteChunkHeader(stream, rwID_TEXTURE, RwTextureStreamGetSize(texture)) == nullptr ||
        RwStreamWriteChunkHeader(stream, rwID_STRUCT, 4) == nullptr || RwStreamWrite(stream, &flags, 4) == nullptr ||
        RwStreamWriteString(stream, texture->name) == nullptr || RwStreamWriteString(stream, texture->mask) == nullptr ||
        !RwTexturePluginRegistry().WriteExtension(stream, texture))
        return nullptr;
    return texture;
}

// Null stands for a damaged chunk as well as for a texture that was not found; only the log tells
// them apart.
RwTexture* RwTextureStreamRead(RwStream* stream)
{
    RwChunkHeaderInfo header;
    RwUInt32 flags = 0;
    // A Struct longer than 4 bytes is accepted and the rest skipped, so the stream stands at the
    // name. The length is tested first, because the subtraction would wrap for a shorter one.
    if (RwStreamReadChunkHeaderInfo(stream, &header) == nullptr || header.type != rwID_STRUCT || header.length < 4 ||
        RwStreamReadExact(stream, &flags, 4) == nullptr || RwStreamSkip(stream, header.length - 4) == nullptr)
    {
        platform::Log(platform::LogLevel::Error, "RwTextureStreamRead: damaged texture chunk\n");
        return nullptr;
    }
    char name[kRwTextureBaseNameLength];
    char mask[kRwTextureBaseNameLength];
    if (RwStreamReadString(stream, name, sizeof(name)) == nullptr ||
        RwStreamReadString(stream, mask, sizeof(mask)) == nullptr)
        return nullptr;
    // May hand back a texture from the current dictionary with one more reference, or a fresh one
    // with its first.
    RwTexture* texture = RwTextureRead(name, mask);
    if (texture == nullptr)
    {
        // The reference is still consumed so the caller can carry on; its extension is skipped.
        RwChunkHeaderInfo extension;
        if (RwStreamReadChunkHeaderInfo(stream, &extension) != nullptr && extension.type == rwID_EXTENSION)
            RwStreamSkip(stream, extension.length);
        platform::Log(platform::LogLevel::Warning, "RwTextureStreamRead: texture %s not found\n", name);
        return nullptr;
    }
    // Runs for a shared texture as well, since the extension has to be consumed either way. On
    // failure only the reference taken by this read is given back, so a shared texture lives on.
    if (!RwTexturePluginRegistry().ReadExtension(stream, texture))
    {
        RwTextureDestroy(texture);
        return nullptr;
    }
    // The stream's sampling modes apply only to a texture read freshly.
    if (texture->refCount == 1)
        texture->filterAddressing = (texture->filterAddressing & ~0xFFFFu) | (flags & 0xFFFF);
    return texture;
}
