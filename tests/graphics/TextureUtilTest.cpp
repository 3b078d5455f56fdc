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
    if ((format & (rwRASTERFORMATPAL8 | rwRASTERFORMATPAL4)) != 0)
    {
        RwUInt8* palette = RwRasterLockPalette(raster, rwRASTERLOCKWRITE);
        int entries = (format & rwRASTERFORMATPAL4) != 0 ? 16 : 256;
        for (int i = 0; i < entries; ++i)
            std::memcpy(palette + i * 4, pixel.data(), 4);
        RwRasterUnlockPalette(raster);
    }
    else
    {
        RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::memcpy(pixels + y * RwRasterGetStride(raster) + x * pixel.size(), pixel.data(), pixel.size());
        RwRasterUnlock(raster);
    }
    return RwTextureCreate(raster);
}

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

TEST(TextureUtilTest, TransparencyIsDecidedFromFormatAndRemembered)
{
    struct Case
    {
        const char* what;
        RwInt32 format;
        RwInt32 depth;
        std::vector<RwUInt8> pixel;
        bool transparent;
    };
    const Case cases[] = {
        {"8888 all alpha 128", rwRASTERFORMAT8888, 32, {10, 20, 30, 128}, false},
        {"8888 with alpha 255", rwRASTERFORMAT8888, 32, {10, 20, 30, 255}, true},
        {"888", rwRASTERFORMAT888, 32, {10, 20, 30, 0}, false},
        {"4444", rwRASTERFORMAT4444, 16, {0, 0}, true},
        {"palette 8888 alpha 128", rwRASTERFORMATPAL8 | rwRASTERFORMAT8888, 8, {1, 2, 3, 128}, false},
        {"palette 8888 alpha 0", rwRASTERFORMATPAL4 | rwRASTERFORMAT8888, 4, {1, 2, 3, 0}, true},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RwTexture* texture = MakeTexture(c.format, c.depth, c.pixel);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(RwTextureUtil::IsRwTextureTransparent(texture), c.transparent);
        EXPECT_EQ(StoredTransparency(texture), c.transparent ? 1 : 0);
        RwTextureDestroy(texture);
    }
    EXPECT_EQ(log.Warnings(), 0);

    // An unexpected format warns and counts as opaque.
    RwTexture* odd = MakeTexture(rwRASTERFORMAT565, 16, {0xFF, 0xFF});
    ASSERT_NE(odd, nullptr);
    EXPECT_FALSE(RwTextureUtil::IsRwTextureTransparent(odd));
    EXPECT_TRUE(log.Contains("RwTextureUtil::IsRwTextureTransparent: unexpected raster format! (200)\n"));
    RwTextureDestroy(odd);
}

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
}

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
    RwRasterLock(raster, 0, rwRASTERLOCKWRITE)[RwRasterGetStride(raster) + 4] = 99;
    RwRasterUnlock(raster);
    RwRaster* narrowRaster = RwTextureGetRaster(narrow);
    RwRasterLock(narrowRaster, 0, rwRASTERLOCKWRITE)[2] = 99;
    RwRasterUnlock(narrowRaster);
    RwRaster* palRaster = RwTextureGetRaster(palettised);
    RwRasterLockPalette(palRaster, rwRASTERLOCKWRITE)[255 * 4] = 99;
    RwRasterUnlockPalette(palRaster);

    for (RwTexture* texture : {plain, narrow, palettised})
        backup->BackupOrRestore(texture);

    EXPECT_EQ(RwRasterLock(raster, 0, rwRASTERLOCKREAD)[RwRasterGetStride(raster) + 4], 1);
    RwRasterUnlock(raster);
    EXPECT_EQ(RwRasterLock(narrowRaster, 0, rwRASTERLOCKREAD)[2], 5);
    RwRasterUnlock(narrowRaster);
    EXPECT_EQ(RwRasterLockPalette(palRaster, rwRASTERLOCKREAD)[255 * 4], 7);
    RwRasterUnlockPalette(palRaster);

    for (RwTexture* texture : {plain, narrow, palettised})
    {
        backup->Forget(texture);
        RwTextureDestroy(texture);
    }
    TextureBackup::DestroyInstance();
}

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

TEST(TextureUtilTest, CopyByMaskTakesSourceWhereMaskIsWhite)
{
    RwTexture* target = MakeTexture(rwRASTERFORMAT8888, 32, {1, 1, 1, 1});
    RwTexture* source = MakeTexture(rwRASTERFORMAT8888, 32, {2, 3, 4, 5});
    RwTexture* mask = MakeTexture(rwRASTERFORMAT8888, 32, {0, 0, 0, 0});
    RwRaster* maskRaster = RwTextureGetRaster(mask);
    RwUInt8* maskPixels = RwRasterLock(maskRaster, 0, rwRASTERLOCKWRITE);
    std::memset(maskPixels + 4, 0xFF, 4);                               // pixel 1: white
    std::memset(maskPixels + RwRasterGetStride(maskRaster), 0xFF, 3);  // pixel 2: alpha not 0xFF
    RwRasterUnlock(maskRaster);

    CopyTexturePixelsByMask(target, source, mask);
    RwRaster* targetRaster = RwTextureGetRaster(target);
    RwUInt8* pixels = RwRasterLock(targetRaster, 0, rwRASTERLOCKREAD);
    std::vector<RwUInt8> first(pixels, pixels + 8);
    std::vector<RwUInt8> second(pixels + RwRasterGetStride(targetRaster), pixels + RwRasterGetStride(targetRaster) + 4);
    RwRasterUnlock(targetRaster);
    EXPECT_EQ(first, (std::vector<RwUInt8>{1, 1, 1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(second, (std::vector<RwUInt8>{1, 1, 1, 1}));

    // From images: 32-bit source and mask of the same size.
    RwImage* image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
    std::memset(RwImageGetPixels(image), 9, static_cast<size_t>(RwImageGetStride(image)) * 2);
    RwImage* imageMask = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(imageMask);
    std::memset(RwImageGetPixels(imageMask), 0xFF, static_cast<size_t>(RwImageGetStride(imageMask)) * 2);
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
    EXPECT_EQ(row, (std::vector<RwUInt8>{1, 1, 1, 0xFF, 2, 3, 4, 0xFF}));
    for (RwTexture* texture : {target, source, mask})
        RwTextureDestroy(texture);
}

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
    EXPECT_TRUE(log.Contains("    1: \"beta                          \" \"                              \"   2 x   2 x  32"));

    RwTexDictionaryUtil::MoveTextures(to, from);
    std::vector<RwTexture*> list;
    RwTexDictionaryUtil::GetTextures(from, list);
    EXPECT_TRUE(list.empty());
    RwTexDictionaryUtil::GetTextures(to, list);
    EXPECT_EQ(list, (std::vector<RwTexture*>{a, b}));

    RwTexDictionaryUtil::RemoveAllTextures(to);
    EXPECT_EQ(RwTextureGetDictionary(a), nullptr);
    EXPECT_EQ(RwTextureGetRefCount(a), 1);
    RwTexDictionaryDestroy(from);
    RwTexDictionaryDestroy(to);
    RwTextureDestroy(a);
    RwTextureDestroy(b);
}

} // namespace
