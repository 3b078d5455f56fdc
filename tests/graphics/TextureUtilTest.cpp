/*
 * Google Test cases check the texture helpers against tiny rasters whose stored bytes are known in
 * advance. A test fills a raster, changes chosen bytes under a lock, calls the helper, then locks
 * again and compares bytes or colours. Each lock is paired with an unlock before the next helper
 * call, because the helpers lock the same rasters themselves. The backup tests share one
 * TextureBackup instance, so they destroy it before and after use to keep saved copies from
 * leaking between tests. Textures made here belong to the test and are destroyed by it.
 */
#include "graphics/TextureUtil.h"
#include "platform/rw/Rw.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// A texture of a 2 x 2 raster of the given format whose every pixel (or
// palette entry) is filled with the given bytes.
RwTexture* MakeTexture(RwInt32 format, RwInt32 depth, std::vector<RwUInt8> pixel)
{
    RwRaster* raster = RwRasterCreate(2, 2, depth, rwRASTERTYPETEXTURE | format);
    if (raster == nullptr)
        return nullptr;
    // For palette formats only the palette is filled. The index pixels are never written, so a
    // test may rely on palette entries but not on which entry a texel shows.
    if ((format & (rwRASTERFORMATPAL8 | rwRASTERFORMATPAL4)) != 0)
    {
        RwUInt8* palette = RwRasterLockPalette(raster, rwRASTERLOCKWRITE);
        // Entries take four bytes whatever colour format the palette names, so a palette case must
        // pass at least four bytes, as "palette 4444" does.
        int entries = (format & rwRASTERFORMATPAL4) != 0 ? 16 : 256;
        for (int i = 0; i < entries; ++i)
            std::memcpy(palette + i * 4, pixel.data(), 4);
        RwRasterUnlockPalette(raster);
    }
    else
    {
        RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        // Rows start at multiples of the stride, which may exceed two texels, while texels within
        // a row step by the size of the given bytes. That size must therefore match the stored
        // texel: two bytes for 16-bit formats, four for 32-bit ones.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::memcpy(pixels + y * RwRasterGetStride(raster) + x * pixel.size(), pixel.data(), pixel.size());
        RwRasterUnlock(raster);
    }
    // The texture takes the raster with it, so callers destroy only the texture.
    return RwTextureCreate(raster);
}

// The four characters as a DDS file stores its compression.
RwUInt32 FourCC(const char (&name)[5])
{
    RwUInt32 code = 0;
    // Going from the last character to the first leaves the first in the lowest byte: "DXT1" gives
    // 0x31545844. The unsigned cast keeps a character above 127 from spreading its sign over the
    // higher bytes.
    for (int i = 3; i >= 0; --i)
        code = (code << 8) | static_cast<unsigned char>(name[i]);
    return code;
}

// Reads the remembered answer straight from the user data, without going through the helper under
// test. It returns -1 when nothing is stored, which equals neither 0 nor 1, so a missing answer
// fails the comparison.
int StoredTransparency(RwTexture* texture)
{
    for (RwInt32 i = 0; i < RwTextureGetUserDataArrayCount(texture); ++i)
    {
        RpUserDataArray* array = RwTextureGetUserDataArray(texture, i);
        if (array->name == "is_transparent")
            return RpUserDataArrayGetInt(array, 0);
    }
    return -1;
}

// Every row gets a new texture, because an answer remembered from one row would decide the next.
// The returned answer and the stored one are checked separately.
TEST(TextureUtilTest, TransparencyIsDecidedFromFormatAndRemembered)
{
    struct Case
    {
        const char* what;
        RwInt32 format;
        RwInt32 depth;
        std::vector<RwUInt8> pixel;
        bool transparent;
        RwUInt32 fourCC = 0; // the compression of the file it came from
    };
    // In these rows alpha 128 is the opaque value for 8888, so both 255 and 0 count as
    // transparent. 888 is opaque and 4444 transparent by format alone, whatever the bytes. A
    // palettised raster follows the format of its palette entries.
    const Case cases[] = {
        {"8888 all alpha 128", rwRASTERFORMAT8888, 32, {10, 20, 30, 128}, false},
        {"8888 with alpha 255", rwRASTERFORMAT8888, 32, {10, 20, 30, 255}, true},
        {"888", rwRASTERFORMAT888, 32, {10, 20, 30, 0}, false},
        {"4444", rwRASTERFORMAT4444, 16, {0, 0}, true},
        {"palette 8888 alpha 128", rwRASTERFORMATPAL8 | rwRASTERFORMAT8888, 8, {1, 2, 3, 128}, false},
        {"palette 8888 alpha 0", rwRASTERFORMATPAL4 | rwRASTERFORMAT8888, 4, {1, 2, 3, 0}, true},
        {"16-entry palette 8888 alpha 128", rwRASTERFORMATPAL4 | rwRASTERFORMAT8888, 4, {1, 2, 3, 128}, false},
        {"palette 4444", rwRASTERFORMATPAL8 | rwRASTERFORMAT4444, 8, {1, 2, 3, 128}, true},
        {"palette 888", rwRASTERFORMATPAL8 | rwRASTERFORMAT888, 8, {1, 2, 3, 0}, false},
        // The file's compression wins over the pixels, except where it has no say.
        {"DXT1 over alpha 255", rwRASTERFORMAT8888, 32, {10, 20, 30, 255}, false, FourCC("DXT1")},
        {"DXT2 over alpha 128", rwRASTERFORMAT8888, 32, {10, 20, 30, 128}, true, FourCC("DXT2")},
        {"DXT4 over alpha 128", rwRASTERFORMAT8888, 32, {10, 20, 30, 128}, true, FourCC("DXT4")},
        {"DXT5 by its pixels", rwRASTERFORMAT8888, 32, {10, 20, 30, 128}, false, FourCC("DXT5")},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RwTexture* texture = MakeTexture(c.format, c.depth, c.pixel);
        ASSERT_NE(texture, nullptr);
        // The compression has to be set before the first query, since that query stores its
        // answer. Rows that name no compression put 0 here.
        RwTextureGetRaster(texture)->sourceFourCC = c.fourCC;
        EXPECT_EQ(RwTextureUtil::IsRwTextureTransparent(texture), c.transparent);
        EXPECT_EQ(StoredTransparency(texture), c.transparent ? 1 : 0);
        RwTextureDestroy(texture);
    }
    // This has to come before the 565 texture below, which logs a warning on purpose. Up to here
    // every format in the table must have been accepted silently.
    EXPECT_EQ(log.Warnings(), 0);

    // An unexpected format warns and counts as opaque.
    RwTexture* odd = MakeTexture(rwRASTERFORMAT565, 16, {0xFF, 0xFF});
    ASSERT_NE(odd, nullptr);
    EXPECT_FALSE(RwTextureUtil::IsRwTextureTransparent(odd));
    EXPECT_TRUE(log.Contains("RwTextureUtil::IsRwTextureTransparent: unexpected raster format! (200)\n"));
    RwTextureDestroy(odd);
}

// A single texel or palette entry whose alpha is not 128 decides, wherever
// it sits; the raster is left unlocked for whoever tints it next.
TEST(TextureUtilTest, OneTexelOrPaletteEntryNot128MakesATextureTransparent)
{
    // The table covers all four texels, so a scan that misses a row or column fails. For palettes
    // it takes the first and last entry, 0 and 255 or 0 and 15, which catches a loop that stops
    // short or uses the wrong entry count.
    struct Case
    {
        RwInt32 format;
        RwInt32 depth;
        int odd; // texel y * 2 + x of the 2 x 2 raster, or palette entry
    };
    const Case cases[] = {
        {rwRASTERFORMAT8888, 32, 0},
        {rwRASTERFORMAT8888, 32, 1},
        {rwRASTERFORMAT8888, 32, 2},
        {rwRASTERFORMAT8888, 32, 3},
        {rwRASTERFORMATPAL8 | rwRASTERFORMAT8888, 8, 0},
        {rwRASTERFORMATPAL8 | rwRASTERFORMAT8888, 8, 255},
        {rwRASTERFORMATPAL4 | rwRASTERFORMAT8888, 4, 0},
        {rwRASTERFORMATPAL4 | rwRASTERFORMAT8888, 4, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << std::hex << c.format << std::dec << ", odd one " << c.odd);
        RwTexture* texture = MakeTexture(c.format, c.depth, {1, 2, 3, 128});
        ASSERT_NE(texture, nullptr);
        RwRaster* raster = RwTextureGetRaster(texture);
        const bool palettised = c.depth <= 8;
        // The two lambdas hide whether the colours live in the palette or in the raster, so one
        // body serves both kinds. Lock and unlock must choose the same side.
        auto lock = [&](RwInt32 mode) {
            return palettised ? RwRasterLockPalette(raster, mode) : RwRasterLock(raster, 0, mode);
        };
        auto unlock = [&] { return palettised ? RwRasterUnlockPalette(raster) : RwRasterUnlock(raster); };
        RwUInt8* bytes = lock(rwRASTERLOCKWRITE);
        ASSERT_NE(bytes, nullptr);
        // A palette entry is four bytes wide, so entry 255 starts at byte 1020. Texel 3 splits
        // into row 1 and column 1 and starts at stride + 4.
        const int offset = palettised ? c.odd * 4 : (c.odd / 2) * RwRasterGetStride(raster) + (c.odd % 2) * 4;
        // Byte 3 of the entry or texel is its alpha. All others keep 128, so this one byte alone
        // must turn the answer.
        bytes[offset + 3] = 255;
        unlock();

        EXPECT_TRUE(RwTextureUtil::IsRwTextureTransparent(texture));
        bytes = lock(rwRASTERLOCKREAD);
        // A failed expectation lets the test go on, so the texture is still destroyed. The unlock
        // below depends on the lock having succeeded.
        EXPECT_NE(bytes, nullptr) << "still locked after the decision";
        if (bytes != nullptr)
            unlock();
        RwTextureDestroy(texture);
    }
}

// In the first two parts the pixels call for the opposite of the stored answer, so reading the
// pixels would fail. Alpha 128 alone would mean opaque, and alpha 0 transparent.
TEST(TextureUtilTest, StoredAnswerWinsOverPixels)
{
    RwTexture* texture = MakeTexture(rwRASTERFORMAT8888, 32, {1, 2, 3, 128});
    ASSERT_NE(texture, nullptr);
    RwTextureUtil::SetTransparent(texture, true);
    EXPECT_TRUE(RwTextureUtil::IsRwTextureTransparent(texture));
    RwTextureDestroy(texture);

    RwTexture* clear = MakeTexture(rwRASTERFORMAT8888, 32, {1, 2, 3, 0});
    RwTextureUtil::SetTransparent(clear, false);
    EXPECT_FALSE(RwTextureUtil::IsRwTextureTransparent(clear));
    RwTextureDestroy(clear);

    // User data of other names may come first (a texture read from a file
    // carries its own); the stored answer is still found, and changed in place.
    RwTexture* tagged = MakeTexture(rwRASTERFORMAT8888, 32, {1, 2, 3, 128});
    // The result 0 is the index of the new array, so "material" takes the first place and the
    // answer comes after it. A lookup that reads index 0 without comparing names would fail.
    ASSERT_EQ(RwTextureAddUserDataArray(tagged, "material", rpSTRINGUSERDATA, 1), 0);
    RwTextureUtil::SetTransparent(tagged, true);
    EXPECT_TRUE(RwTextureUtil::IsRwTextureTransparent(tagged));
    RwTextureUtil::SetTransparent(tagged, false);
    EXPECT_FALSE(RwTextureUtil::IsRwTextureTransparent(tagged));
    // One array is "material" and one is the answer. A third would mean that the second
    // SetTransparent added an array instead of overwriting the first value.
    EXPECT_EQ(RwTextureGetUserDataArrayCount(tagged), 2);
    RwTextureDestroy(tagged);

    // A null texture counts as opaque, and setting an answer on it must simply do nothing. The
    // last call has no expectation and passes by returning.
    EXPECT_FALSE(RwTextureUtil::IsRwTextureTransparent(nullptr));
    RwTextureUtil::SetTransparent(nullptr, true);
}

// BackupOrRestore saves on the first call for a texture and restores on later ones. The test
// therefore calls it, damages the bytes, and calls it again. The three textures cover 32-bit
// texels, 16-bit texels and a palette.
TEST(TextureUtilTest, BackupRestoresPixelsAndPalettes)
{
    TextureBackup::DestroyInstance();
    TextureBackup* backup = TextureBackup::Instance();

    RwTexture* plain = MakeTexture(rwRASTERFORMAT8888, 32, {1, 2, 3, 4});
    RwTexture* narrow = MakeTexture(rwRASTERFORMAT565, 16, {5, 6});
    RwTexture* palettised = MakeTexture(rwRASTERFORMATPAL8 | rwRASTERFORMAT8888, 8, {7, 8, 9, 10});
    for (RwTexture* texture : {plain, narrow, palettised})
    {
        ASSERT_NE(texture, nullptr);
        backup->BackupOrRestore(texture);
        EXPECT_TRUE(backup->HasBackup(texture));
    }

    RwRaster* raster = RwTextureGetRaster(plain);
    // Stride + 4 is the first byte of the last texel, in row 1 and column 1, so a copy that covers
    // only the first row is caught.
    RwRasterLock(raster, 0, rwRASTERLOCKWRITE)[RwRasterGetStride(raster) + 4] = 99;
    RwRasterUnlock(raster);
    RwRaster* narrowRaster = RwTextureGetRaster(narrow);
    // Texels are two bytes here, so byte 2 begins the second one.
    RwRasterLock(narrowRaster, 0, rwRASTERLOCKWRITE)[2] = 99;
    RwRasterUnlock(narrowRaster);
    RwRaster* palRaster = RwTextureGetRaster(palettised);
    // The last palette entry is damaged, so a backup of fewer than 256 entries would leave the 99
    // in place.
    RwRasterLockPalette(palRaster, rwRASTERLOCKWRITE)[255 * 4] = 99;
    RwRasterUnlockPalette(palRaster);

    for (RwTexture* texture : {plain, narrow, palettised})
        backup->BackupOrRestore(texture);

    // Each value expected from here on is the first byte of that texture's fill: 1, 5 and 7.
    EXPECT_EQ(RwRasterLock(raster, 0, rwRASTERLOCKREAD)[RwRasterGetStride(raster) + 4], 1);
    RwRasterUnlock(raster);
    EXPECT_EQ(RwRasterLock(narrowRaster, 0, rwRASTERLOCKREAD)[2], 5);
    RwRasterUnlock(narrowRaster);
    EXPECT_EQ(RwRasterLockPalette(palRaster, rwRASTERLOCKREAD)[255 * 4], 7);
    RwRasterUnlockPalette(palRaster);

    for (RwTexture* texture : {plain, narrow, palettised})
    {
        // The copy is dropped while the texture still exists, so no backup stays filed under a
        // destroyed texture.
        backup->Forget(texture);
        RwTextureDestroy(texture);
    }
    TextureBackup::DestroyInstance();
}

// Tinting may give a texture a 32-bit raster of the same size: restoring
// converts every saved texel into it, each to its own place, and a raster of
// another size is left alone.
TEST(TextureUtilTest, RestoreConvertsSavedTexelsIntoANew32BitRaster)
{
    TextureBackup::DestroyInstance();
    TextureBackup* backup = TextureBackup::Instance();
    // Width and height differ, so swapping them or mixing up rows and columns moves texels and
    // shows.
    constexpr int kWidth = 3;
    constexpr int kHeight = 2;
    RwRaster* narrow = RwRasterCreate(kWidth, kHeight, 16, rwRASTERTYPETEXTURE | rwRASTERFORMAT565);
    ASSERT_NE(narrow, nullptr);
    // This copy is packed without row padding: texel i starts at byte i * 2, whatever stride the
    // raster has.
    std::vector<RwUInt8> saved(static_cast<size_t>(kWidth) * kHeight * 2);
    RwUInt8* pixels = RwRasterLock(narrow, 0, rwRASTERLOCKWRITE);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const int i = y * kWidth + x;
            // Red rises and blue falls by 40 per texel, so all six colours stay distinct even
            // after rounding to 565. Texel 2, for example, is encoded from red 80 and blue 175.
            const RwRGBA colour{static_cast<RwUInt8>(40 * i), 0, static_cast<RwUInt8>(255 - 40 * i), 255};
            RwRasterEncodePixel(rwRASTERFORMAT565, colour, pixels + y * RwRasterGetStride(narrow) + x * 2);
            // The bytes are taken after encoding, so the expected colours already carry the
            // precision lost in 565.
            std::memcpy(&saved[static_cast<size_t>(i) * 2], pixels + y * RwRasterGetStride(narrow) + x * 2, 2);
        }
    RwRasterUnlock(narrow);
    RwTexture* texture = RwTextureCreate(narrow);
    backup->BackupOrRestore(texture);

    RwRaster* wide = RwRasterCreate(kWidth, kHeight, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ASSERT_NE(wide, nullptr);
    // The backup belongs to the texture, not to its raster. With a new raster in place, the next
    // call still finds the 565 copy and restores it into the 32-bit one.
    RwTextureSetRaster(texture, wide);
    backup->BackupOrRestore(texture);
    pixels = RwRasterLock(wide, 0, rwRASTERLOCKREAD);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Both sides are decoded before comparing, because the same colour has different bytes
            // in the two formats. The saved side uses packed offsets, the raster side its stride.
            const RwRGBA want = RwRasterDecodePixel(rwRASTERFORMAT565, &saved[static_cast<size_t>(y * kWidth + x) * 2]);
            const RwRGBA got = RwRasterDecodePixel(rwRASTERFORMAT8888, pixels + y * RwRasterGetStride(wide) + x * 4);
            EXPECT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue && got.alpha == want.alpha)
                << x << "," << y;
        }
    RwRasterUnlock(wide);

    // The saved texels do not fit a raster of another size: it keeps its own.
    RwRaster* other = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    ASSERT_NE(other, nullptr);
    // The fill covers the padding too, four full strides, so a write anywhere in the raster would
    // show.
    std::memset(RwRasterLock(other, 0, rwRASTERLOCKWRITE), 0x5A, static_cast<size_t>(RwRasterGetStride(other)) * 4);
    RwRasterUnlock(other);
    RwTextureSetRaster(texture, other);
    backup->BackupOrRestore(texture);
    pixels = RwRasterLock(other, 0, rwRASTERLOCKREAD);
    // The bytes are copied out before the unlock, after which the pointer must not be used.
    const std::vector<RwUInt8> kept(pixels, pixels + static_cast<size_t>(RwRasterGetStride(other)) * 4);
    RwRasterUnlock(other);
    EXPECT_EQ(kept, std::vector<RwUInt8>(kept.size(), 0x5A));

    backup->Forget(texture);
    RwTextureDestroy(texture);
    TextureBackup::DestroyInstance();
}

// Unlike BackupOrRestore, RestoreAll also drops each copy after putting it back. HasBackup must
// then be false, and no Forget is needed before the textures are destroyed.
TEST(TextureUtilTest, RestoreAllPutsEveryTextureBackAndForgetsTheCopies)
{
    TextureBackup::DestroyInstance();
    TextureBackup* backup = TextureBackup::Instance();
    RwTexture* first = MakeTexture(rwRASTERFORMAT8888, 32, {1, 2, 3, 4});
    RwTexture* second = MakeTexture(rwRASTERFORMAT8888, 32, {5, 6, 7, 8});
    for (RwTexture* texture : {first, second})
    {
        ASSERT_NE(texture, nullptr);
        backup->BackupOrRestore(texture);
        RwRaster* raster = RwTextureGetRaster(texture);
        RwRasterLock(raster, 0, rwRASTERLOCKWRITE)[0] = 99;
        RwRasterUnlock(raster);
    }

    backup->RestoreAll();

    // These are the first bytes of the two fills, in the order the loop visits the textures. A
    // mix-up between the two copies would swap them.
    const int expected[] = {1, 5};
    int index = 0;
    for (RwTexture* texture : {first, second})
    {
        EXPECT_FALSE(backup->HasBackup(texture));
        RwRaster* raster = RwTextureGetRaster(texture);
        EXPECT_EQ(RwRasterLock(raster, 0, rwRASTERLOCKREAD)[0], expected[index++]);
        RwRasterUnlock(raster);
        RwTextureDestroy(texture);
    }
    TextureBackup::DestroyInstance();
}

// A texel is taken from the source only if all four bytes of its mask texel are 0xFF. The mask has
// one black texel, one white, and two with a single byte left at 0, at either end of the texel.
TEST(TextureUtilTest, CopyByMaskTakesSourceWhereMaskIsWhite)
{
    RwTexture* target = MakeTexture(rwRASTERFORMAT8888, 32, {1, 1, 1, 1});
    RwTexture* source = MakeTexture(rwRASTERFORMAT8888, 32, {2, 3, 4, 5});
    RwTexture* mask = MakeTexture(rwRASTERFORMAT8888, 32, {0, 0, 0, 0});
    RwRaster* maskRaster = RwTextureGetRaster(mask);
    RwUInt8* maskPixels = RwRasterLock(maskRaster, 0, rwRASTERLOCKWRITE);
    std::memset(maskPixels + 4, 0xFF, 4);                               // pixel 1: white
    std::memset(maskPixels + RwRasterGetStride(maskRaster), 0xFF, 3);  // pixel 2: alpha not 0xFF
    // Stride + 4 is where pixel 3 begins, so starting at stride + 5 leaves its first byte at 0.
    std::memset(maskPixels + RwRasterGetStride(maskRaster) + 5, 0xFF, 3); // pixel 3: its first byte not 0xFF
    RwRasterUnlock(maskRaster);

    CopyTexturePixelsByMask(target, source, mask);
    for (RwTexture* texture : {source, mask})
    {
        RwRaster* raster = RwTextureGetRaster(texture);
        EXPECT_NE(RwRasterLock(raster, 0, rwRASTERLOCKREAD), nullptr) << "left locked by the copy";
        RwRasterUnlock(raster);
    }
    RwRaster* targetRaster = RwTextureGetRaster(target);
    RwUInt8* pixels = RwRasterLock(targetRaster, 0, rwRASTERLOCKREAD);
    // Eight bytes are the two texels of a row. The second row is read from the stride, which
    // leaves any padding out of the comparison.
    std::vector<RwUInt8> first(pixels, pixels + 8);
    std::vector<RwUInt8> second(pixels + RwRasterGetStride(targetRaster), pixels + RwRasterGetStride(targetRaster) + 8);
    RwRasterUnlock(targetRaster);
    EXPECT_EQ(first, (std::vector<RwUInt8>{1, 1, 1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(second, (std::vector<RwUInt8>{1, 1, 1, 1, 1, 1, 1, 1}));

    // From images: 32-bit source and mask of the same size.
    RwImage* image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
    std::memset(RwImageGetPixels(image), 9, static_cast<size_t>(RwImageGetStride(image)) * 2);
    RwImage* imageMask = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(imageMask);
    std::memset(RwImageGetPixels(imageMask), 0xFF, static_cast<size_t>(RwImageGetStride(imageMask)) * 2);
    // The image mask is white throughout, so every target texel becomes 9, including those the
    // texture mask left alone. The checks look at the first byte of the first texel and the last
    // byte of the last.
    CopyImagePixelsByMask(target, image, imageMask);
    pixels = RwRasterLock(targetRaster, 0, rwRASTERLOCKREAD);
    EXPECT_EQ(pixels[0], 9);
    EXPECT_EQ(pixels[RwRasterGetStride(targetRaster) + 7], 9);
    RwRasterUnlock(targetRaster);
    RwImageDestroy(image);
    RwImageDestroy(imageMask);

    for (RwTexture* texture : {target, source, mask})
        RwTextureDestroy(texture);
}

TEST(TextureUtilTest, CopyByMaskStepsOver888TexelsAsStored)
{
    // 888 keeps four bytes a texel (the fourth always full): a merge that
    // stepped by three would land between texels from the second one on.
    RwTexture* target = MakeTexture(rwRASTERFORMAT888, 32, {1, 1, 1, 0xFF});
    RwTexture* source = MakeTexture(rwRASTERFORMAT888, 32, {2, 3, 4, 0xFF});
    // Black in this format still has 0xFF in its fourth byte, so a mask texel is 0, 0, 0, 0xFF and
    // must not count as white.
    RwTexture* mask = MakeTexture(rwRASTERFORMAT888, 32, {0, 0, 0, 0xFF});
    RwRaster* maskRaster = RwTextureGetRaster(mask);
    RwUInt8* maskPixels = RwRasterLock(maskRaster, 0, rwRASTERLOCKWRITE);
    std::memset(maskPixels + 4, 0xFF, 4); // texel 1 white
    RwRasterUnlock(maskRaster);

    CopyTexturePixelsByMask(target, source, mask);
    RwRaster* targetRaster = RwTextureGetRaster(target);
    RwUInt8* pixels = RwRasterLock(targetRaster, 0, rwRASTERLOCKREAD);
    const std::vector<RwUInt8> row(pixels, pixels + 8);
    RwRasterUnlock(targetRaster);
    // With three-byte steps the second texel would start at byte 3, where the mask already reads
    // 0xFF. The source bytes 0xFF, 2, 3 would land there and leave byte 6 at 1 instead of 4.
    EXPECT_EQ(row, (std::vector<RwUInt8>{1, 1, 1, 0xFF, 2, 3, 4, 0xFF}));
    for (RwTexture* texture : {target, source, mask})
        RwTextureDestroy(texture);
}

// A source or mask smaller than the target merges only the texels all three
// hold; the rest of the target keeps its own.
TEST(TextureUtilTest, CopyByMaskStopsAtTheSmallestOfTheThree)
{
    // Returns a copy of a whole stride, so the raster is unlocked again before the comparison. The
    // expected rows have eight bytes, which requires a stride of exactly two 32-bit texels.
    auto rowOf = [](RwTexture* texture, int y) {
        RwRaster* raster = RwTextureGetRaster(texture);
        const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        std::vector<RwUInt8> row(pixels + y * RwRasterGetStride(raster), pixels + (y + 1) * RwRasterGetStride(raster));
        RwRasterUnlock(raster);
        return row;
    };
    const std::vector<RwUInt8> untouched(8, 1);
    const std::vector<RwUInt8> merged = {9, 9, 9, 9, 9, 9, 9, 9};

    // Texture sources: a 2 x 1 source, then a 2 x 1 mask, under a 2 x 2 target.
    for (const bool smallSource : {true, false})
    {
        SCOPED_TRACE(smallSource ? "small source" : "small mask");
        RwTexture* target = MakeTexture(rwRASTERFORMAT8888, 32, {1, 1, 1, 1});
        RwTexture* whole = MakeTexture(rwRASTERFORMAT8888, 32, {9, 9, 9, 9});
        RwRaster* small = RwRasterCreate(2, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        // The small raster has one row of two texels, eight bytes. It holds 9 when it plays the
        // source and 0xFF when it plays the mask.
        std::memset(RwRasterLock(small, 0, rwRASTERLOCKWRITE), smallSource ? 9 : 0xFF, 8);
        RwRasterUnlock(small);
        RwTexture* part = RwTextureCreate(small);
        // In the second round the small texture is itself the mask, so mask and part are the same
        // pointer.
        RwTexture* mask = smallSource ? MakeTexture(rwRASTERFORMAT8888, 32, {0xFF, 0xFF, 0xFF, 0xFF}) : part;
        CopyTexturePixelsByMask(target, smallSource ? part : whole, mask);
        EXPECT_EQ(rowOf(target, 0), merged);
        EXPECT_EQ(rowOf(target, 1), untouched);
        for (RwTexture* texture : {target, whole, part})
            RwTextureDestroy(texture);
        // Only the first round made a separate mask. In the second it was already destroyed as
        // part, and destroying it again would release it twice.
        if (smallSource)
            RwTextureDestroy(mask);
    }

    // Image sources: the same with a 2 x 1 image.
    for (const bool smallSource : {true, false})
    {
        SCOPED_TRACE(smallSource ? "small source image" : "small mask image");
        RwTexture* target = MakeTexture(rwRASTERFORMAT8888, 32, {1, 1, 1, 1});
        RwImage* small = RwImageCreate(2, 1, 32);
        RwImageAllocatePixels(small);
        std::memset(RwImageGetPixels(small), smallSource ? 9 : 0xFF, 8);
        RwImage* whole = RwImageCreate(2, 2, 32);
        RwImageAllocatePixels(whole);
        // The full-size image takes the role the small one leaves free: white mask for a small
        // source, or source of 9s for a small mask. Sixteen bytes fill both of its rows.
        std::memset(RwImageGetPixels(whole), smallSource ? 0xFF : 9, 16);
        CopyImagePixelsByMask(target, smallSource ? small : whole, smallSource ? whole : small);
        EXPECT_EQ(rowOf(target, 0), merged);
        EXPECT_EQ(rowOf(target, 1), untouched);
        RwImageDestroy(small);
        RwImageDestroy(whole);
        RwTextureDestroy(target);
    }
}

// Follows two textures from one dictionary to another and then out of both. Their order must
// survive the move, and removal must detach them without destroying them.
TEST(TextureUtilTest, DictionaryUtilities)
{
    LogCapture log;
    RwTexDictionary* from = RwTexDictionaryCreate();
    RwTexDictionary* to = RwTexDictionaryCreate();
    RwTexture* a = MakeTexture(rwRASTERFORMAT8888, 32, {0, 0, 0, 0});
    RwTexture* b = MakeTexture(rwRASTERFORMAT8888, 32, {0, 0, 0, 0});
    RwTextureSetName(a, "alpha");
    RwTextureSetName(b, "beta");
    RwTexDictionaryAddTexture(from, a);
    RwTexDictionaryAddTexture(from, b);

    RwTexDictionaryUtil::PrintContent(from);
    EXPECT_TRUE(log.Contains("RwTexDictionaryUtil::PrintContent\n"));
    // Beta was added second and is printed as entry 1. Names are padded with spaces to a fixed
    // width, followed by the width, height and depth of the raster.
    EXPECT_TRUE(log.Contains("    1: \"beta                          \" \"                              \"   2 x   2 x  32"));

    // No destination, or the source itself: the textures stay where they are.
    for (RwTexDictionary* destination : {static_cast<RwTexDictionary*>(nullptr), from})
    {
        RwTexDictionaryUtil::MoveTextures(destination, from);
        std::vector<RwTexture*> kept;
        RwTexDictionaryUtil::GetTextures(from, kept);
        EXPECT_EQ(kept, (std::vector<RwTexture*>{a, b}));
        // Checking the back pointer as well catches a move that detached the texture and left only
        // the list looking right.
        EXPECT_EQ(RwTextureGetDictionary(a), from);
    }

    RwTexDictionaryUtil::MoveTextures(to, from);
    std::vector<RwTexture*> list;
    RwTexDictionaryUtil::GetTextures(from, list);
    EXPECT_TRUE(list.empty());
    RwTexDictionaryUtil::GetTextures(to, list);
    EXPECT_EQ(list, (std::vector<RwTexture*>{a, b}));

    // Destroying a dictionary destroys the textures still in it, so it is emptied first. A
    // reference count of 1 shows that the texture survived and that the test still has to destroy
    // it.
    RwTexDictionaryUtil::RemoveAllTextures(to);
    EXPECT_EQ(RwTextureGetDictionary(a), nullptr);
    EXPECT_EQ(RwTextureGetRefCount(a), 1);
    RwTexDictionaryDestroy(from);
    RwTexDictionaryDestroy(to);
    RwTextureDestroy(a);
    RwTextureDestroy(b);
}

} // namespace
