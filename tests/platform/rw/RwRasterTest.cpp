/*
 * Exercises rasters against a backend that records uploads, draws and destroyed rasters, so the
 * tests can check what would reach the graphics device without having one. Pixels are reached by
 * locking a level, writing or reading through the pointer, and unlocking; the unlock after a write
 * is what produces an upload. The tests follow that cycle through pixel formats, mip levels,
 * palettes, sub-rasters and image conversion, and then through scaled drawing, which either goes
 * to the backend or is done on the CPU depending on the raster pushed as context.
 */
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRecordingBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Installs a fresh recording backend for each test, so counts start from zero, and removes it
// afterwards.
class RasterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<RwRecordingBackend>();
        // Taken before the move, which hands ownership to RwSetBackend. The pointer does not own
        // the backend and must not be used after TearDown.
        recorder = backend.get();
        RwSetBackend(std::move(backend));
    }
    void TearDown() override { RwSetBackend(nullptr); }
    RwRecordingBackend* recorder = nullptr;
};

void ExpectNear(const RwRGBA& a, const RwRGBA& b, int tolerance, const char* what)
{
    EXPECT_LE(std::abs(a.red - b.red), tolerance) << what;
    EXPECT_LE(std::abs(a.green - b.green), tolerance) << what;
    EXPECT_LE(std::abs(a.blue - b.blue), tolerance) << what;
    EXPECT_LE(std::abs(a.alpha - b.alpha), tolerance) << what;
}
}

TEST_F(RasterTest, EachFormatStoresAndReturnsItsPixels)
{
    struct Case
    {
        const char* name;
        RwInt32 format;
        RwInt32 depth;
        RwInt32 bytesPerPixel;
        // Largest error allowed per channel: 0 where a whole byte is kept, 8 for five-bit
        // channels, whose steps are about 255 / 31 = 8.2, and 17 for four-bit ones, whose steps
        // are 255 / 15 = 17.
        int tolerance;
        bool keepsAlpha;
    } cases[] = {
        {"8888", rwRASTERFORMAT8888, 32, 4, 0, true},    {"888", rwRASTERFORMAT888, 32, 4, 0, false},
        {"1555", rwRASTERFORMAT1555, 16, 2, 8, true},    {"565", rwRASTERFORMAT565, 16, 2, 8, false},
        {"4444", rwRASTERFORMAT4444, 16, 2, 17, true},   {"555", rwRASTERFORMAT555, 16, 2, 8, false},
        {"LUM8", rwRASTERFORMATLUM8, 8, 1, 255, false},
    };
    // Alpha is either 0 or 255 here, values that the single alpha bit of 1555 can hold exactly.
    const RwRGBA colours[3] = {{255, 0, 0, 255}, {10, 200, 30, 0}, {128, 128, 128, 255}};
    for (const Case& c : cases)
    {
        // A depth of 0 leaves the choice to the format, which the check below compares with the
        // table.
        RwRaster* raster = RwRasterCreate(3, 2, 0, rwRASTERTYPETEXTURE | c.format);
        ASSERT_NE(raster, nullptr) << c.name;
        EXPECT_EQ(RwRasterGetDepth(raster), c.depth) << c.name;
        RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        ASSERT_NE(pixels, nullptr) << c.name;
        EXPECT_EQ(RwRasterGetStride(raster), 3 * c.bytesPerPixel) << c.name;
        // A second lock is refused even for reading, and the pointer from the first one stays in
        // use below.
        EXPECT_EQ(RwRasterLock(raster, 0, rwRASTERLOCKREAD), nullptr) << "locked twice";
        // Writes into the second row, one stride further on, so the stride is put to use as well
        // as reported.
        for (int i = 0; i < 3; ++i)
            RwRasterEncodePixel(c.format, colours[i], pixels + RwRasterGetStride(raster) + i * c.bytesPerPixel);
        // Still 0 while locked: pixels go to the backend at the unlock.
        EXPECT_EQ(recorder->UploadsOf(raster), 0);
        RwRasterUnlock(raster);
        EXPECT_EQ(recorder->UploadsOf(raster), 1) << c.name;

        pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        for (int i = 0; i < 3; ++i)
        {
            RwRGBA expected = colours[i];
            // Formats without alpha read back as opaque, whatever alpha was encoded.
            if (!c.keepsAlpha)
                expected.alpha = 255;
            // One luminance value cannot give back three channels, so this format is checked with
            // a grey after the loop.
            if (c.format == rwRASTERFORMATLUM8)
                continue;
            ExpectNear(RwRasterDecodePixel(c.format, pixels + RwRasterGetStride(raster) + i * c.bytesPerPixel),
                       expected, c.tolerance, c.name);
        }
        RwRasterUnlock(raster);
        EXPECT_EQ(recorder->UploadsOf(raster), 1) << "a read lock uploads nothing";
        RwRasterDestroy(raster);
    }
    // Grey stays grey in a luminance raster.
    RwUInt8 lum;
    RwRasterEncodePixel(rwRASTERFORMATLUM8, {90, 90, 90, 255}, &lum);
    EXPECT_EQ(RwRasterDecodePixel(rwRASTERFORMATLUM8, &lum).green, 90);
}

TEST_F(RasterTest, MipLevelsLockWithTheirOwnSizeAndAutoMipmapsFollowLevelZero)
{
    RwRaster* raster = RwRasterCreate(8, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATAUTOMIPMAP);
    ASSERT_NE(raster, nullptr);
    // The sizes halve, with a minimum of 1, down to 8x4, 4x2, 2x1 and 1x1.
    EXPECT_EQ(RwRasterGetNumLevels(raster), 4);
    ASSERT_NE(RwRasterLock(raster, 2, rwRASTERLOCKREAD), nullptr);
    // While a level is locked, width, height and stride describe that level; unlocking brings back
    // those of level 0.
    EXPECT_EQ(RwRasterGetWidth(raster), 2);
    EXPECT_EQ(RwRasterGetHeight(raster), 1);
    EXPECT_EQ(RwRasterGetStride(raster), 8);
    RwRasterUnlock(raster);
    EXPECT_EQ(RwRasterGetWidth(raster), 8);
    // Four levels are numbered 0 to 3, so 4 is out of range.
    EXPECT_EQ(RwRasterLock(raster, 4, rwRASTERLOCKREAD), nullptr);

    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    for (int i = 0; i < 8 * 4; ++i)
        RwRasterEncodePixel(rwRASTERFORMAT8888, RwRGBA{200, 100, 50, 255}, pixels + i * 4);
    // Unlocking level 0 after a write refills the smaller levels. Averaging a single colour gives
    // that colour again, which is why the 1x1 level is compared with tolerance 0.
    RwRasterUnlock(raster);
    pixels = RwRasterLock(raster, 3, rwRASTERLOCKREAD);
    ExpectNear(RwRasterDecodePixel(rwRASTERFORMAT8888, pixels), {200, 100, 50, 255}, 0, "1x1 level");
    RwRasterUnlock(raster);

    RwRaster* plain = RwRasterCreate(8, 4, 32, rwRASTERTYPETEXTURE);
    EXPECT_EQ(RwRasterGetNumLevels(plain), 1);
    RwRasterDestroy(plain);
    RwRasterDestroy(raster);
}

TEST_F(RasterTest, ADestroyedRastersUploadsAreForgotten)
{
    // Whether or not the allocator hands the address to the next raster,
    // that raster starts without uploads.
    RwRaster* first = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE);
    ASSERT_NE(first, nullptr);
    // No pixel is written: a write lock counts as an upload on unlocking, whether or not anything
    // changed.
    RwRasterLock(first, 0, rwRASTERLOCKWRITE);
    RwRasterUnlock(first);
    ASSERT_EQ(recorder->UploadsOf(first), 1);
    RwRaster* other = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE);
    RwRasterLock(other, 0, rwRASTERLOCKWRITE);
    RwRasterUnlock(other);
    // Destroyed while another raster still has an upload on record, to show that the other's count
    // survives.
    RwRasterDestroy(first);
    EXPECT_EQ(recorder->UploadsOf(first), 0);
    EXPECT_EQ(recorder->UploadsOf(other), 1);
    RwRaster* next = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(recorder->UploadsOf(next), 0);
    RwRasterDestroy(next);
    RwRasterDestroy(other);
}

TEST_F(RasterTest, PalettesSubRastersAndRefusedRasters)
{
    // With no format named, depth 8 selects a palettised raster whose palette entries are 8888
    // colours.
    RwRaster* raster = RwRasterCreate(4, 4, 8, rwRASTERTYPETEXTURE);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(RwRasterGetFormat(raster) & (rwRASTERFORMATPAL8 | rwRASTERFORMATPIXELFORMATMASK),
              rwRASTERFORMATPAL8 | rwRASTERFORMAT8888);
    RwRGBA* palette = reinterpret_cast<RwRGBA*>(RwRasterLockPalette(raster, rwRASTERLOCKWRITE));
    ASSERT_NE(palette, nullptr);
    palette[7] = {1, 2, 3, 100};
    RwRasterUnlockPalette(raster);
    // Unlocking the palette after a write counts as an upload of the raster, although its pixels
    // were not touched.
    EXPECT_EQ(recorder->UploadsOf(raster), 1);
    EXPECT_TRUE(RwRasterHasAlpha(raster));

    RwRaster* big = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE);
    // Created without pixels or size; RwRasterSubRaster then makes it a view into the parent's
    // memory.
    RwRaster* sub = RwRasterCreate(0, 0, 0, rwRASTERDONTALLOCATE);
    const RwRect rect = {2, 3, 4, 4};
    ASSERT_EQ(RwRasterSubRaster(sub, big, &rect), sub);
    EXPECT_EQ(RwRasterGetParent(sub), big);
    RwUInt8* subPixels = RwRasterLock(sub, 0, rwRASTERLOCKWRITE);
    ASSERT_NE(subPixels, nullptr);
    // The stride is the parent's, 8 * 4 = 32, not 4 * 4 = 16 from the view's own width. Stepping
    // rows by width would land on the wrong texels.
    EXPECT_EQ(RwRasterGetStride(sub), 32);
    subPixels[0] = 0xAB; // pixel (2, 3) of the parent
    RwRasterUnlock(sub);
    // Writing through the view is an upload of the parent, which holds the pixels.
    EXPECT_EQ(recorder->UploadsOf(big), 1);
    RwUInt8* bigPixels = RwRasterLock(big, 0, rwRASTERLOCKREAD);
    // Row 3, column 2 of the parent: byte 3 * 32 + 2 * 4 = 104.
    EXPECT_EQ(bigPixels[3 * 32 + 2 * 4], 0xAB);
    RwRasterUnlock(big);
    // 6 + 4 = 10 reaches past the parent's 8 texels, so the rectangle is refused rather than
    // clipped.
    const RwRect outside = {6, 6, 4, 4};
    EXPECT_EQ(RwRasterSubRaster(sub, big, &outside), nullptr);
    // The view goes before the parent whose memory it points into.
    RwRasterDestroy(sub);
    RwRasterDestroy(big);
    EXPECT_EQ(recorder->destroyed.size(), 1u) << "a sub-raster owns nothing on the backend";

    RwRaster* z = RwRasterCreate(16, 16, 24, rwRASTERTYPEZBUFFER);
    ASSERT_NE(z, nullptr);
    // A depth buffer can be created but gives no pixel access.
    EXPECT_EQ(RwRasterLock(z, 0, rwRASTERLOCKREAD), nullptr);
    RwRasterDestroy(z);
    EXPECT_EQ(RwRasterCreate(0, 16, 32, rwRASTERTYPETEXTURE), nullptr);
    EXPECT_EQ(RwRasterCreate(100000, 16, 32, rwRASTERTYPETEXTURE), nullptr);
    RwRasterDestroy(raster);
}

TEST_F(RasterTest, ImagesConvertToRastersAndBack)
{
    RwImage* image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
    const RwRGBA colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 255, 255}};
    // Copying the array in one go relies on 32-bit image pixels having the layout of RwRGBA and on
    // rows without padding, 2 * 4 = 8 bytes each.
    std::memcpy(image->cpPixels, colours, sizeof(colours));

    RwInt32 width, height, depth, format;
    RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format);
    // Two of the colours are not opaque, so the format chosen has to keep eight bits of alpha.
    EXPECT_EQ(format & rwRASTERFORMATPIXELFORMATMASK, rwRASTERFORMAT8888);
    RwRaster* raster = RwRasterCreate(width, height, depth, format);
    ASSERT_NE(RwRasterSetFromImage(raster, image), nullptr);
    RwImage* back = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(back);
    ASSERT_NE(RwImageSetFromRaster(back, raster), nullptr);
    EXPECT_EQ(std::memcmp(back->cpPixels, colours, sizeof(colours)), 0);

    // Into a 4-bit palettised raster: four colours fit the palette exactly.
    RwRaster* pal = RwRasterCreate(2, 2, 4, rwRASTERTYPETEXTURE);
    ASSERT_NE(RwRasterSetFromImage(pal, image), nullptr);
    // Overwrites the earlier result. The alphas 128 and 0 must return exactly too, so palette
    // entries carry alpha along with colour.
    ASSERT_NE(RwImageSetFromRaster(back, pal), nullptr);
    EXPECT_EQ(std::memcmp(back->cpPixels, colours, sizeof(colours)), 0);

    RwImage* small = RwImageCreate(1, 1, 32);
    RwImageAllocatePixels(small);
    // A 1x1 image does not match the 2x2 raster; it is refused, not stretched.
    EXPECT_EQ(RwRasterSetFromImage(raster, small), nullptr);
    RwImageDestroy(small);
    RwImageDestroy(back);
    RwImageDestroy(image);
    RwRasterDestroy(pal);
    RwRasterDestroy(raster);
}

TEST_F(RasterTest, RenderScaledGoesToTheContext)
{
    RwRaster* camera = RwRasterCreate(32, 32, 32, rwRASTERTYPECAMERA);
    RwRaster* source = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(source, 0, rwRASTERLOCKWRITE);
    for (int i = 0; i < 4; ++i)
        RwRasterEncodePixel(rwRASTERFORMAT8888, RwRGBA{static_cast<RwUInt8>(i * 60), 0, 0, 255}, pixels + i * 4);
    RwRasterUnlock(source);
    const RwRect rect = {4, 4, 8, 8};
    EXPECT_EQ(RwRasterRenderScaled(source, &rect), nullptr) << "no context";

    // Names the raster to be drawn into until the matching pop. Without one, the call above drew
    // nothing and returned null.
    RwRasterPushContext(camera);
    EXPECT_EQ(RwRasterRenderScaled(source, &rect), source);
    RwRasterPopContext();
    // A single draw on record also shows that the refused call left nothing behind.
    ASSERT_EQ(recorder->draws.size(), 1u);
    EXPECT_EQ(recorder->draws[0].kind, RwRecordingBackend::Kind::Raster);
    EXPECT_EQ(recorder->draws[0].target, camera);
    EXPECT_EQ(recorder->draws[0].source, source);
    EXPECT_EQ(recorder->draws[0].rect.w, 8);

    // A texture raster as context is drawn into on the CPU.
    RwRaster* canvas = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwRasterPushContext(canvas);
    const RwRect whole = {0, 0, 4, 4};
    RwRasterRenderScaled(source, &whole);
    RwRasterPopContext();
    pixels = RwRasterLock(canvas, 0, rwRASTERLOCKREAD);
    // Doubling 2x2 to 4x4 gives each source texel a 2x2 area. Texel (3, 3) takes source texel 3,
    // red 3 * 60 = 180; texel (1, 0) still takes texel 0, so its red is 0 with no blending from
    // its neighbour.
    EXPECT_EQ(RwRasterDecodePixel(rwRASTERFORMAT8888, pixels + (3 * 4 + 3) * 4).red, 180);
    EXPECT_EQ(RwRasterDecodePixel(rwRASTERFORMAT8888, pixels + 1 * 4).red, 0);
    RwRasterUnlock(canvas);
    RwRasterDestroy(canvas);
    RwRasterDestroy(source);
    RwRasterDestroy(camera);
}

TEST_F(RasterTest, RenderScaledIntoASubRasterStaysInsideIt)
{
    RwRaster* canvas = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwRaster* window = RwRasterCreate(0, 0, 0, rwRASTERDONTALLOCATE);
    const RwRect inner = {4, 4, 4, 4};
    ASSERT_EQ(RwRasterSubRaster(window, canvas, &inner), window);
    // One red texel scaled to any size is plain red, so a texel's red tells whether it was drawn.
    RwRaster* source = RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(source, 0, rwRASTERLOCKWRITE);
    RwRasterEncodePixel(rwRASTERFORMAT8888, RwRGBA{255, 0, 0, 255}, pixels);
    RwRasterUnlock(source);

    // Rectangles reaching past each side of the window: only the window's texels change.
    const RwRect rects[] = {{-2, -2, 4, 4}, {2, 2, 4, 4}, {-3, 1, 10, 2}, {1, -3, 2, 10}};
    for (const RwRect& rect : rects)
    {
        // Clears the whole canvas, so red left from the previous rectangle cannot pass for a
        // result of this one.
        pixels = RwRasterLock(canvas, 0, rwRASTERLOCKWRITE);
        std::memset(pixels, 0, 8 * 8 * 4);
        RwRasterUnlock(canvas);
        RwRasterPushContext(window);
        RwRasterRenderScaled(source, &rect);
        RwRasterPopContext();
        pixels = RwRasterLock(canvas, 0, rwRASTERLOCKREAD);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Turns canvas coordinates into window ones. For the first rectangle, canvas (5,
                // 5) is (1, 1), inside both, and must be red. (6, 6) is (2, 2), outside the
                // rectangle, and (3, 3) is (-1, -1), outside the window; both must stay 0.
                const int wx = x - inner.x;
                const int wy = y - inner.y;
                const bool inWindow = wx >= 0 && wx < inner.w && wy >= 0 && wy < inner.h;
                const bool inRect = wx >= rect.x && wx < rect.x + rect.w && wy >= rect.y && wy < rect.y + rect.h;
                EXPECT_EQ(RwRasterDecodePixel(rwRASTERFORMAT8888, pixels + (y * 8 + x) * 4).red,
                          inWindow && inRect ? 255 : 0)
                    << "texel " << x << "," << y << " for the rectangle at " << rect.x << "," << rect.y;
            }
        RwRasterUnlock(canvas);
    }
    RwRasterDestroy(source);
    RwRasterDestroy(window);
    RwRasterDestroy(canvas);
}
