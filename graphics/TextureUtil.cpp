/*
 * Saves and restores texture pixels, decides and remembers whether a texture is transparent, lists
 * and moves the textures of dictionaries, and merges pixels through a mask. TextureBackup keeps
 * one copy per texture in m_saved, and the presence of that entry alone decides whether
 * BackupOrRestore saves or writes back. IsRwTextureTransparent looks for a stored answer first and
 * only then has the raster examined, storing the result through SetTransparent. The dictionary
 * functions first collect the textures into a vector and then act on that vector. Both mask copies
 * lock what they need and hand plain memory blocks to MergeByMask.
 */
#include "graphics/TextureUtil.h"

#include "core/Debug.h"
#include "platform/rw/Rw.h"

#include <cstring>

namespace
{

constexpr const char* kTransparentKey = "is_transparent";

bool IsPalettised(const RwRaster* raster)
{
    return (RwRasterGetFormat(raster) & (rwRASTERFORMATPAL8 | rwRASTERFORMATPAL4)) != 0;
}

// Meaningful only for a palettised raster: whatever lacks the PAL4 bit is given 256 entries, a
// raster without a palette included.
int PaletteSize(const RwRaster* raster)
{
    return (RwRasterGetFormat(raster) & rwRASTERFORMATPAL4) != 0 ? 16 : 256;
}

// Bytes of one row of pixels (never more than the stride holds).
int RowBytes(const RwRaster* raster)
{
    int bytes = RwRasterGetWidth(raster) * RwRasterFormatBytesPerPixel(RwRasterGetFormat(raster));
    int stride = RwRasterGetStride(raster);
    return bytes < stride ? bytes : stride;
}

// Packs the first character into the lowest byte, so 'D','X','T','1' gives 0x31545844. The casts
// through unsigned char keep a negative char from spreading its sign into the higher bytes.
constexpr RwUInt32 FourCC(char a, char b, char c, char d)
{
    return static_cast<RwUInt32>(static_cast<unsigned char>(a)) |
           (static_cast<RwUInt32>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<RwUInt32>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<RwUInt32>(static_cast<unsigned char>(d)) << 24);
}

// Looks at byte 3 of each four-byte entry and stops at the first one that is not exactly 128; 255
// counts as different too. With a count of 0 the answer is false.
bool AnyAlphaNot128(const RwUInt8* words, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (words[i * 4 + 3] != 128)
            return true;
    }
    return false;
}

// Goes from the cheapest evidence to the dearest: the compressed source format, then the pixel
// format, and only for 8888 data the alpha bytes themselves. A raster or palette that cannot be
// locked counts as not transparent.
bool DecideTransparent(RwRaster* raster)
{
    RwUInt32 fourCC = RwD3D9RasterGetSourceFourCC(raster);
    if (fourCC == FourCC('D', 'X', 'T', '2') || fourCC == FourCC('D', 'X', 'T', '4'))
        return true;
    if (fourCC == FourCC('D', 'X', 'T', '1'))
        return false;

    // Other source formats are not settled by their code and are judged by the raster format
    // below.
    int format = RwRasterGetFormat(raster);
    int pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    if (IsPalettised(raster))
    {
        // The palette bits are masked out of pixelFormat, so here it describes the palette's
        // entries. 4444 entries count as transparent without being read; only 8888 entries are
        // worth a lock.
        if (pixelFormat == rwRASTERFORMAT4444)
            return true;
        if (pixelFormat != rwRASTERFORMAT8888)
            return false;
        RwUInt8* palette = RwRasterLockPalette(raster, rwRASTERLOCKREAD);
        if (palette == nullptr)
            return false;
        bool transparent = AnyAlphaNot128(palette, static_cast<size_t>(PaletteSize(raster)));
        RwRasterUnlockPalette(raster);
        return transparent;
    }
    switch (pixelFormat)
    {
    case rwRASTERFORMAT888:
    case rwRASTERFORMATDEFAULT:
        return false;
    case rwRASTERFORMAT4444:
        return true;
    case rwRASTERFORMAT8888:
    {
        RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        if (pixels == nullptr)
            return false;
        bool transparent = false;
        int stride = RwRasterGetStride(raster);
        // Rows are stepped by the stride because a row may be padded, and only width pixels are
        // tested, so padding bytes cannot affect the answer. The loop ends after the first row
        // that has a differing alpha.
        for (int y = 0; y < RwRasterGetHeight(raster) && !transparent; ++y)
            transparent = AnyAlphaNot128(pixels + static_cast<size_t>(y) * stride,
                                         static_cast<size_t>(RwRasterGetWidth(raster)));
        RwRasterUnlock(raster);
        return transparent;
    }
    default:
        DebugWarning("RwTextureUtil::IsRwTextureTransparent: unexpected raster format! (%x)\n", format);
        return false;
    }
}

} // namespace

// Each texture listed here has an entry, so each call below takes the restoring branch. The
// textures must still exist at this point; one that is destroyed earlier has to be passed to
// Forget first.
void TextureBackup::RestoreAll()
{
    std::vector<RwTexture*> textures;
    textures.reserve(m_saved.size());
    for (const auto& entry : m_saved)
        textures.push_back(entry.first);
    for (RwTexture* texture : textures)
        BackupOrRestore(texture);
    // With the entries gone, the next BackupOrRestore of a texture saves again instead of
    // restoring.
    m_saved.clear();
}

// A restore leaves the entry in place, so further calls write the same first copy back again. A
// null texture, one without a raster or a failed lock changes neither the texture nor the map.
void TextureBackup::BackupOrRestore(RwTexture* texture)
{
    RwRaster* raster = texture != nullptr ? RwTextureGetRaster(texture) : nullptr;
    if (raster == nullptr)
        return;
    auto found = m_saved.find(texture);
    bool restore = found != m_saved.end();
    const RwInt32 format = RwRasterGetFormat(raster);

    if (IsPalettised(raster))
    {
        // Four bytes per entry: 64 bytes for a 16-entry palette, 1024 for 256 entries. The size is
        // compared again before a restore, so a copy of another size is not written.
        size_t bytes = static_cast<size_t>(PaletteSize(raster)) * 4;
        RwUInt8* palette = RwRasterLockPalette(raster, rwRASTERLOCKREADWRITE);
        if (palette == nullptr)
            return;
        if (!restore)
            m_saved[texture] = Saved{format, std::vector<unsigned char>(palette, palette + bytes)};
        else if (found->second.bytes.size() == bytes)
            std::memcpy(palette, found->second.bytes.data(), bytes);
        RwRasterUnlockPalette(raster);
        return;
    }

    // Only level 0 is saved or written. The lock mode follows the direction of the copy.
    RwUInt8* pixels = RwRasterLock(raster, 0, restore ? rwRASTERLOCKWRITE : rwRASTERLOCKREAD);
    if (pixels == nullptr)
        return;
    // Rows are copied by the raster's own pixel size, so narrower formats are
    // never read or written past their rows.
    size_t rowBytes = static_cast<size_t>(RowBytes(raster));
    size_t width = static_cast<size_t>(RwRasterGetWidth(raster));
    size_t height = static_cast<size_t>(RwRasterGetHeight(raster));
    size_t stride = static_cast<size_t>(RwRasterGetStride(raster));
    if (!restore)
    {
        // The entry is created only after the lock has succeeded; otherwise an empty entry would
        // turn the next call into a restore.
        Saved& copy = m_saved[texture];
        copy.format = format;
        copy.bytes.resize(rowBytes * height);
        // Rows are stored without their padding: with 100 pixels of 2 bytes and a stride of 256,
        // each row takes 200 bytes, and row 3 starts at 600 in the copy but at 768 in the raster.
        for (size_t y = 0; y < height; ++y)
            std::memcpy(copy.bytes.data() + y * rowBytes, pixels + y * stride, rowBytes);
    }
    else if (found->second.format == format && found->second.bytes.size() == rowBytes * height)
    {
        for (size_t y = 0; y < height; ++y)
            std::memcpy(pixels + y * stride, found->second.bytes.data() + y * rowBytes, rowBytes);
    }
    else if ((found->second.format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) == 0)
    {
        // Tinting gave the texture a 32-bit raster of the same size: the saved
        // pixels are converted into it.
        const Saved& saved = found->second;
        const size_t savedBpp = static_cast<size_t>(RwRasterFormatBytesPerPixel(saved.format));
        const size_t bpp = static_cast<size_t>(RwRasterFormatBytesPerPixel(format));
        // The saved size must match the present width and height at the old pixel size, otherwise
        // the indexing below would not fit the copy and the pixels are left as they are.
        if (saved.bytes.size() == savedBpp * width * height)
        {
            // The two sides are addressed differently, packed rows against strided ones. For a
            // width of 64, 2-byte saved pixels and a 32-bit raster with stride 256, pixel x = 3, y
            // = 2 is read at (2 * 64 + 3) * 2 = 262 and written at 2 * 256 + 3 * 4 = 524.
            for (size_t y = 0; y < height; ++y)
                for (size_t x = 0; x < width; ++x)
                    RwRasterEncodePixel(format,
                                        RwRasterDecodePixel(saved.format, saved.bytes.data() + (y * width + x) * savedBpp),
                                        pixels + y * stride + x * bpp);
        }
    }
    RwRasterUnlock(raster);
}

bool RwTextureUtil::IsRwTextureTransparent(RwTexture* texture)
{
    if (texture == nullptr)
        return false;
    for (RwInt32 i = 0; i < RwTextureGetUserDataArrayCount(texture); ++i)
    {
        RpUserDataArray* array = RwTextureGetUserDataArray(texture, i);
        // The first array of this name settles the answer without touching the raster. Only the
        // value 1 means transparent; an empty array means not transparent.
        if (array != nullptr && array->name == kTransparentKey)
            return !array->ints.empty() && array->ints[0] == 1;
    }
    // Deciding can mean locking and scanning the raster, so the answer is stored at once. Pixels
    // changed afterwards do not alter it; that takes a call to SetTransparent.
    RwRaster* raster = RwTextureGetRaster(texture);
    bool transparent = raster != nullptr && DecideTransparent(raster);
    SetTransparent(texture, transparent);
    return transparent;
}

void RwTextureUtil::SetTransparent(RwTexture* texture, bool transparent)
{
    if (texture == nullptr)
        return;
    // A texture decided before is changed in place: lookups take the first
    // array of the name, so a second one would never be seen.
    RpUserDataArray* array = nullptr;
    // Arrays without elements are passed over, because element 0 is written below.
    for (RwInt32 i = 0; i < RwTextureGetUserDataArrayCount(texture) && array == nullptr; ++i)
    {
        RpUserDataArray* existing = RwTextureGetUserDataArray(texture, i);
        if (existing != nullptr && existing->name == kTransparentKey && !existing->ints.empty())
            array = existing;
    }
    if (array == nullptr)
    {
        // A negative index means the array could not be added; the answer is then not stored, and
        // the next query works it out again.
        const RwInt32 index = RwTextureAddUserDataArray(texture, kTransparentKey, rpINTUSERDATA, 1);
        array = index >= 0 ? RwTextureGetUserDataArray(texture, index) : nullptr;
    }
    if (array != nullptr)
        RpUserDataArraySetInt(array, 0, transparent ? 1 : 0);
}

namespace
{
// Returning the texture keeps the kit's walk going; a null return would end it early.
RwTexture* CollectTexture(RwTexture* texture, void* data)
{
    static_cast<std::vector<RwTexture*>*>(data)->push_back(texture);
    return texture;
}

RwTexDictionary* CollectDictionary(RwTexDictionary* dictionary, void* data)
{
    static_cast<std::vector<RwTexDictionary*>*>(data)->push_back(dictionary);
    return dictionary;
}
} // namespace

// Appends to the list without clearing it, so several dictionaries can be gathered into one. A
// null dictionary adds nothing.
void RwTexDictionaryUtil::GetTextures(RwTexDictionary* dictionary, std::vector<RwTexture*>& list)
{
    if (dictionary != nullptr)
        RwTexDictionaryForAllTextures(dictionary, CollectTexture, &list);
}

void RwTexDictionaryUtil::GetAllDictionaries(std::vector<RwTexDictionary*>& list)
{
    RwTexDictionaryForAllTexDictionaries(CollectDictionary, &list);
}

// The textures are collected before the first one is taken out, since removal changes the very
// list that the kit walks.
void RwTexDictionaryUtil::RemoveAllTextures(RwTexDictionary* dictionary)
{
    std::vector<RwTexture*> textures;
    GetTextures(dictionary, textures);
    for (RwTexture* texture : textures)
        RwTexDictionaryRemoveTexture(texture);
}

void RwTexDictionaryUtil::MoveTextures(RwTexDictionary* destination, RwTexDictionary* source)
{
    // Without a destination the textures would be taken out and belong nowhere, so nothing is
    // moved. A null source simply yields an empty list.
    if (destination == nullptr || destination == source)
        return;
    std::vector<RwTexture*> textures;
    GetTextures(source, textures);
    for (RwTexture* texture : textures)
    {
        // A texture is linked into one dictionary at a time, so it leaves the old one before it
        // joins the new.
        RwTexDictionaryRemoveTexture(texture);
        RwTexDictionaryAddTexture(destination, texture);
    }
}

void RwTexDictionaryUtil::PrintContent(RwTexDictionary* dictionary)
{
    DebugPrintf("RwTexDictionaryUtil::PrintContent\n");
    std::vector<RwTexture*> textures;
    GetTextures(dictionary, textures);
    int index = 0;
    for (RwTexture* texture : textures)
    {
        RwRaster* raster = RwTextureGetRaster(texture);
        DebugPrintf("  %3d: \"%-30s\" \"%-30s\" %3d x %3d x %3d  mipLevels: %2d\n", index++, RwTextureGetName(texture),
                    RwTextureGetMaskName(texture), raster != nullptr ? RwRasterGetWidth(raster) : 0,
                    raster != nullptr ? RwRasterGetHeight(raster) : 0, raster != nullptr ? RwRasterGetDepth(raster) : 0,
                    raster != nullptr ? RwRasterGetNumLevels(raster) : 0);
    }
}

void PrepareTextureDictionary(RwTexDictionary* /*dictionary*/, const char* /*listFileName*/)
{
}

namespace
{
// Pixels as the raster stores them: 888 keeps a fourth, always full byte.
int MaskBytesPerPixel(RwRaster* target)
{
    return RwRasterFormatBytesPerPixel(RwRasterGetFormat(target));
}

bool AllFF(const RwUInt8* pixel, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        if (pixel[i] != 0xFF)
            return false;
    }
    return true;
}

// Pixels of a block, counting only whole pixels inside it.
size_t PixelsIn(size_t blockBytes, int bytesPerPixel)
{
    return blockBytes / static_cast<size_t>(bytesPerPixel);
}

// Counts the padding at the row ends too, so the pixel count taken from it may exceed width times
// height.
size_t RasterBytes(const RwRaster* raster)
{
    return static_cast<size_t>(RwRasterGetStride(raster)) * static_cast<size_t>(RwRasterGetHeight(raster));
}

size_t ImageBytes(const RwImage* image)
{
    return static_cast<size_t>(RwImageGetStride(image)) * static_cast<size_t>(RwImageGetHeight(image));
}

// Treats the blocks as straight runs of pixels and knows no rows. Pixels line up only when target,
// source and mask share the same stride and the same pixel size, which the callers take from the
// target.
void MergeByMask(RwUInt8* target, size_t targetPixels, const RwUInt8* source, size_t sourcePixels,
                 const RwUInt8* mask, size_t maskPixels, int bytesPerPixel)
{
    // Never past the smallest of the three blocks: sizes may differ.
    size_t count = targetPixels;
    if (sourcePixels < count)
        count = sourcePixels;
    if (maskPixels < count)
        count = maskPixels;
    for (size_t i = 0; i < count; ++i)
    {
        size_t offset = i * static_cast<size_t>(bytesPerPixel);
        // A single byte below 0xFF leaves the target pixel alone: at 4 bytes, a mask of FF FF FF
        // 00 copies nothing.
        if (AllFF(mask + offset, bytesPerPixel))
            std::memcpy(target + offset, source + offset, static_cast<size_t>(bytesPerPixel));
    }
}
} // namespace

void CopyTexturePixelsByMask(RwTexture* target, RwTexture* source, RwTexture* mask)
{
    RwRaster* targetRaster = target != nullptr ? RwTextureGetRaster(target) : nullptr;
    RwRaster* sourceRaster = source != nullptr ? RwTextureGetRaster(source) : nullptr;
    RwRaster* maskRaster = mask != nullptr ? RwTextureGetRaster(mask) : nullptr;
    if (targetRaster == nullptr || sourceRaster == nullptr || maskRaster == nullptr)
        return;
    int bytesPerPixel = MaskBytesPerPixel(targetRaster);
    // Locked for reading as well as writing, because pixels outside the mask must keep their
    // present contents.
    RwUInt8* targetPixels = RwRasterLock(targetRaster, 0, rwRASTERLOCKWRITE | rwRASTERLOCKREAD);
    RwUInt8* sourcePixels = RwRasterLock(sourceRaster, 0, rwRASTERLOCKREAD);
    RwUInt8* maskPixels = RwRasterLock(maskRaster, 0, rwRASTERLOCKREAD);
    if (targetPixels != nullptr && sourcePixels != nullptr && maskPixels != nullptr)
    {
        size_t wanted = static_cast<size_t>(RwRasterGetWidth(targetRaster)) *
                        static_cast<size_t>(RwRasterGetHeight(targetRaster));
        size_t targetCount = PixelsIn(RasterBytes(targetRaster), bytesPerPixel);
        MergeByMask(targetPixels, wanted < targetCount ? wanted : targetCount, sourcePixels,
                    PixelsIn(RasterBytes(sourceRaster), bytesPerPixel), maskPixels,
                    PixelsIn(RasterBytes(maskRaster), bytesPerPixel), bytesPerPixel);
    }
    // Each lock is released only if it was obtained, so one failed lock still lets the others go.
    if (maskPixels != nullptr)
        RwRasterUnlock(maskRaster);
    if (sourcePixels != nullptr)
        RwRasterUnlock(sourceRaster);
    if (targetPixels != nullptr)
        RwRasterUnlock(targetRaster);
}

// Images give their pixels directly, so only the target raster is locked. Source and mask are read
// at the target's pixel size and must therefore be stored in the same layout.
void CopyImagePixelsByMask(RwTexture* target, RwImage* source, RwImage* mask)
{
    RwRaster* targetRaster = target != nullptr ? RwTextureGetRaster(target) : nullptr;
    if (targetRaster == nullptr || source == nullptr || mask == nullptr || RwImageGetPixels(source) == nullptr ||
        RwImageGetPixels(mask) == nullptr)
        return;
    int bytesPerPixel = MaskBytesPerPixel(targetRaster);
    RwUInt8* targetPixels = RwRasterLock(targetRaster, 0, rwRASTERLOCKWRITE | rwRASTERLOCKREAD);
    if (targetPixels == nullptr)
        return;
    size_t wanted =
        static_cast<size_t>(RwRasterGetWidth(targetRaster)) * static_cast<size_t>(RwRasterGetHeight(targetRaster));
    size_t targetCount = PixelsIn(RasterBytes(targetRaster), bytesPerPixel);
    MergeByMask(targetPixels, wanted < targetCount ? wanted : targetCount, RwImageGetPixels(source),
                PixelsIn(ImageBytes(source), bytesPerPixel), RwImageGetPixels(mask),
                PixelsIn(ImageBytes(mask), bytesPerPixel), bytesPerPixel);
    RwRasterUnlock(targetRaster);
}
