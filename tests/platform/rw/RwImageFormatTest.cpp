/*
 * Tests image decoding, file access and pixel operations on input built in memory, byte by byte,
 * so the expected pixels can be worked out by hand. Small builders write valid BMP and DDS
 * headers; a test appends pixel data, or breaks one property, and hands the buffer to a decoder.
 * Decoded images belong to the caller and are destroyed after checking. The round-trip test goes
 * through real files instead and depends on the registered formats and the search path, which are
 * shared state and must be set before reading by name.
 */
#include "platform/rw/RwImage.h"
#include "platform/rw/RwStream.h"

#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Grows a byte buffer through chained calls, each returning the object itself. Multi-byte values
// go in low byte first, as BMP and DDS files store them, whatever the byte order of the host.
class ImageBytes
{
public:
    ImageBytes& U8(RwUInt8 v)
    {
        data.push_back(v);
        return *this;
    }
    // U16(0x1234) appends 0x34, then 0x12. U32 does the same with two halves, low half first.
    ImageBytes& U16(RwUInt16 v) { return U8(static_cast<RwUInt8>(v)).U8(static_cast<RwUInt8>(v >> 8)); }
    ImageBytes& U32(RwUInt32 v) { return U16(static_cast<RwUInt16>(v)).U16(static_cast<RwUInt16>(v >> 16)); }
    ImageBytes& Fill(size_t n, RwUInt8 v = 0)
    {
        data.insert(data.end(), n, v);
        return *this;
    }
    std::vector<RwUInt8> data;
};

// A bitmap file written from the format description: headers, palette, rows.
ImageBytes BmpHeader(int32_t width, int32_t height, RwUInt16 bits, RwUInt32 paletteEntries, RwUInt32 pixelBytes)
{
    // The pixels follow a 14-byte file header, a 40-byte info header and 4 bytes per palette
    // entry; with 3 entries they start at 54 + 12 = 66.
    const RwUInt32 offset = 54 + paletteEntries * 4;
    ImageBytes b;
    b.U8('B').U8('M').U32(offset + pixelBytes).U32(0).U32(offset);
    // The cast keeps the bit pattern of a negative height: -2 is stored as 0xFFFFFFFE, which marks
    // rows running from the top down.
    b.U32(40).U32(static_cast<RwUInt32>(width)).U32(static_cast<RwUInt32>(height)).U16(1).U16(bits).U32(0);
    b.U32(pixelBytes).U32(0).U32(0).U32(paletteEntries).U32(0);
    return b;
}

RwRGBA Pixel(const RwImage* image, int x, int y)
{
    return RwImageGetPixelColour(image, x, y);
}

bool Same(const RwRGBA& a, const RwRGBA& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}

TEST(RwImageBmpTest, ReadsHandWrittenFilesOfEachKind)
{
    // 8-bit, bottom row first, rows padded to 4 bytes (3 pixels + 1).
    ImageBytes pal8 = BmpHeader(3, 2, 8, 3, 8);
    pal8.U32(0x000000FF).U32(0x0000FF00).U32(0x00FF0000); // blue, green, red (B, G, R, 0)
    pal8.U8(0).U8(1).U8(2).U8(0xEE);                      // bottom row
    pal8.U8(2).U8(2).U8(1).U8(0xEE);                      // top row
    RwImage* image = RwImageDecodeBMP(pal8.data.data(), pal8.data.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 8);
    // Row 0 of the decoded image is the top one although the file stores it last: its indices 2,
    // 2, 1 give red, red, green. The bottom row begins with index 0, blue.
    EXPECT_TRUE(Same(Pixel(image, 0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(Same(Pixel(image, 2, 0), {0, 255, 0, 255}));
    EXPECT_TRUE(Same(Pixel(image, 0, 1), {0, 0, 255, 255}));
    RwImageDestroy(image);

    // 4-bit: the high nibble is the left pixel.
    ImageBytes pal4 = BmpHeader(3, 1, 4, 2, 4);
    pal4.U32(0x00000000).U32(0x00FFFFFF);
    // Nibbles 1, 0 and 1 are the three pixels and the fourth is unused; the other bytes pad the
    // row to 4. Decoding spreads the indices out to one per byte, while depth still says 4.
    pal4.U8(0x10).U8(0x10).U16(0);
    image = RwImageDecodeBMP(pal4.data.data(), pal4.data.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 4);
    EXPECT_EQ(image->cpPixels[0], 1);
    EXPECT_EQ(image->cpPixels[1], 0);
    EXPECT_EQ(image->cpPixels[2], 1);
    // The palette's fourth byte is 0 in the file, yet the colour comes out opaque: that byte is
    // not taken as alpha.
    EXPECT_TRUE(Same(Pixel(image, 0, 0), {255, 255, 255, 255}));
    RwImageDestroy(image);

    // 32-bit top-down (negative height) with alpha.
    ImageBytes rgba = BmpHeader(1, -2, 32, 0, 8);
    // Bytes are stored as blue, green, red, alpha, so 1, 2, 3, 4 reads as red 3, green 2, blue 1,
    // alpha 4.
    rgba.U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8);
    image = RwImageDecodeBMP(rgba.data.data(), rgba.data.size());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Same(Pixel(image, 0, 0), {3, 2, 1, 4}));
    EXPECT_TRUE(Same(Pixel(image, 0, 1), {7, 6, 5, 8}));
    RwImageDestroy(image);

    // 24-bit with padding: 2 pixels take 6 bytes, padded to 8.
    ImageBytes rgb = BmpHeader(2, 1, 24, 0, 8);
    rgb.U8(10).U8(20).U8(30).U8(40).U8(50).U8(60).U16(0);
    image = RwImageDecodeBMP(rgb.data.data(), rgb.data.size());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Same(Pixel(image, 1, 0), {60, 50, 40, 255}));
    RwImageDestroy(image);
}

TEST(RwImageBmpTest, DamagedFilesAreRefused)
{
    struct Case
    {
        const char* what;
        ImageBytes bytes;
    };
    std::vector<Case> cases;
    ImageBytes truncated = BmpHeader(4, 4, 24, 0, 48);
    // Four pixels of 3 bytes make 12 per row, 48 for four rows; the file is a single byte short.
    truncated.Fill(47);
    cases.push_back({"pixels cut short", truncated});
    // 0x7FFFFFF pixels of 24 bits come to 3221225448 bits per row, more than a signed 32-bit
    // integer holds, so a size check done in that type would overflow.
    ImageBytes huge = BmpHeader(0x7FFFFFF, 1, 24, 0, 16);
    huge.Fill(16);
    cases.push_back({"huge width", huge});
    // With 300 entries the header puts the pixels at 54 + 1200 = 1254, but the file ends after 58
    // bytes. An 8-bit index could not reach past 256 entries either.
    ImageBytes badPalette = BmpHeader(1, 1, 8, 300, 4);
    badPalette.Fill(4);
    cases.push_back({"palette running into the pixels", badPalette});
    ImageBytes rle = BmpHeader(1, 1, 8, 0, 4);
    // Byte 30 is the low byte of the compression field: 14 bytes of file header plus 16 into the
    // info header.
    rle.data[30] = 1; // run-length compression
    // Room for a full 256-entry palette and one padded row, so that a short file is not the reason
    // for refusal.
    rle.Fill(1024 + 4);
    cases.push_back({"compressed", rle});
    ImageBytes notBmp;
    // 60 bytes exceed the 54 of the headers, so the signature is what must be rejected, not the
    // length.
    notBmp.Fill(60, 'X');
    cases.push_back({"not a bitmap", notBmp});
    // INT32_MIN has no positive counterpart in 32 bits, so turning a top-down height positive by
    // negation would overflow.
    ImageBytes minHeight = BmpHeader(1, INT32_MIN, 24, 0, 4);
    minHeight.Fill(4);
    cases.push_back({"height of INT32_MIN", minHeight});
    for (Case& c : cases)
        EXPECT_EQ(RwImageDecodeBMP(c.bytes.data.data(), c.bytes.data.size()), nullptr) << c.what;
}

TEST(RwImageBmpTest, WriterAndReaderRoundTripThroughThePath)
{
    // Reading and writing by file name look the format up among those registered, so this has to
    // come first.
    RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
    const TempFolder folder;
    const std::filesystem::path dir = folder.Path();
    RwImage* image = RwImageCreate(3, 2, 32);
    RwImageAllocatePixels(image);
    // Red and green differ from pixel to pixel, so flipped rows or swapped channels would show:
    // pixel 0 is (0, 255, 7), pixel 5 is (200, 250, 7).
    for (int i = 0; i < 6; ++i)
    {
        image->cpPixels[i * 4] = static_cast<RwUInt8>(i * 40);
        image->cpPixels[i * 4 + 1] = static_cast<RwUInt8>(255 - i);
        image->cpPixels[i * 4 + 2] = 7;
        image->cpPixels[i * 4 + 3] = 255;
    }
    const std::string path = (dir / "round.bmp").string();
    ASSERT_NE(RwImageWrite(image, path.c_str()), nullptr);

    RwImageSetPath((dir.string() + "/").c_str());
    RwImage* back = RwImageRead("round"); // no extension: every registered format is tried
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(Same(Pixel(back, x, y), Pixel(image, x, y))) << x << "," << y;
    RwImageDestroy(back);
    EXPECT_EQ(RwImageRead("missing.bmp"), nullptr);

    // A mask gives the image its alpha from its brightness.
    RwImage* mask = RwImageCreate(3, 2, 32);
    RwImageAllocatePixels(mask);
    std::memset(mask->cpPixels, 0, 24);
    // A row takes 3 * 4 = 12 bytes, so row 1 begins at byte 12.
    std::memset(mask->cpPixels + 12, 0xFF, 12); // bottom row white
    ASSERT_NE(RwImageWrite(mask, (dir / "round_mask.bmp").string().c_str()), nullptr);
    RwImageDestroy(mask);
    RwImage* masked = RwImageReadMaskedImage("round.bmp", "round_mask");
    ASSERT_NE(masked, nullptr);
    // The mask is black at (0, 0) and white at (2, 1), giving alpha 0 and 255, while the colour
    // still comes from the image.
    EXPECT_EQ(Pixel(masked, 0, 0).alpha, 0);
    EXPECT_EQ(Pixel(masked, 2, 1).alpha, 255);
    EXPECT_EQ(Pixel(masked, 2, 1).green, Pixel(image, 2, 1).green);
    RwImageDestroy(masked);

    // The path is a list of folders, each joined to the name with a
    // separator when it lacks one; a dot in a folder's name is no extension.
    const std::filesystem::path dotted = dir / "v1.2";
    std::filesystem::create_directories(dotted);
    std::filesystem::copy_file(path, dotted / "inner.bmp");
    // Neither the folder that does not exist nor the empty entry may end the search: inner is
    // found in the third entry and round in the last.
    const std::string list = (dir / "absent").string() + ";;" + dotted.string() + ";" + dir.string();
    RwImageSetPath(list.c_str());
    for (const char* name : {"inner", "inner.bmp", "round"})
    {
        RwImage* found = RwImageRead(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_TRUE(Same(Pixel(found, 2, 1), Pixel(image, 2, 1))) << name;
        RwImageDestroy(found);
    }
    RwImageSetPath((dir.string() + ";").c_str());
    // The dot belongs to the folder part of the name, so the name still counts as having no
    // extension and the formats are tried.
    RwImage* viaFolder = RwImageRead("v1.2/inner");
    ASSERT_NE(viaFolder, nullptr);
    RwImageDestroy(viaFolder);
    RwImageSetPath("");
    RwImageDestroy(image);
    // Registrations are not tied to any object and would otherwise carry over into later tests.
    RwImageUnregisterImageFormats();
}

TEST(RwImageDdsTest, DecodesCompressedAndUncompressedLevels)
{
    // Builds the 128 bytes before the pixels: the magic and a 124-byte header. A nonzero fourCC
    // marks the data as compressed; otherwise the four masks describe 32-bit pixels with alpha in
    // the top byte, then red, green and blue.
    auto header = [](RwUInt32 width, RwUInt32 height, RwUInt32 mips, RwUInt32 fourCC, RwUInt32 bits) {
        ImageBytes b;
        b.U8('D').U8('D').U8('S').U8(' ').U32(124).U32(0x1007 | (mips > 1 ? 0x20000 : 0)).U32(height).U32(width);
        b.U32(0).U32(0).U32(mips).Fill(44);
        b.U32(32).U32(fourCC != 0 ? 0x4 : 0x41).U32(fourCC).U32(bits);
        b.U32(0x00FF0000).U32(0x0000FF00).U32(0x000000FF).U32(0xFF000000);
        b.U32(0x1000).U32(0).U32(0).U32(0).U32(0);
        return b;
    };
    // DXT1: colour 0 pure red, colour 1 pure blue; indices 0,1,2,3 along the first row.
    ImageBytes dxt1 = header(4, 4, 1, 0x31545844, 0);
    // 0xE4 is 11 10 01 00 in binary, read from the low bits: indices 0, 1, 2, 3. As colour 0 is
    // the larger value, the block has four colours, and index 2 is two thirds red and one third
    // blue: (170, 0, 85). The zero bytes make the other rows red.
    dxt1.U16(0xF800).U16(0x001F).U8(0xE4).U8(0).U8(0).U8(0);
    std::vector<RwImage*> levels;
    RwUInt32 fourCC = 0;
    ASSERT_TRUE(RwImageDecodeDDS(dxt1.data.data(), dxt1.data.size(), levels, &fourCC));
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(fourCC, 0x31545844u);
    EXPECT_TRUE(Same(Pixel(levels[0], 0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(Same(Pixel(levels[0], 1, 0), {0, 0, 255, 255}));
    EXPECT_TRUE(Same(Pixel(levels[0], 2, 0), {170, 0, 85, 255}));
    EXPECT_TRUE(Same(Pixel(levels[0], 0, 1), {255, 0, 0, 255}));
    RwImageDestroy(levels[0]);

    // DXT5: alpha 255 and 0 interpolated; pixel 1 takes alpha index 1 (= 0).
    ImageBytes dxt5 = header(4, 4, 1, 0x35545844, 0);
    // Alpha indices are 3 bits wide, low bits first: 0x08 gives pixel 0 index 0 and pixel 1 index
    // 1.
    dxt5.U8(255).U8(0).U8(0x08).U8(0).U8(0).U8(0).U8(0).U8(0);
    dxt5.U16(0xFFFF).U16(0xFFFF).U32(0);
    ASSERT_TRUE(RwImageDecodeDDS(dxt5.data.data(), dxt5.data.size(), levels, nullptr));
    EXPECT_EQ(Pixel(levels[0], 0, 0).alpha, 255);
    EXPECT_EQ(Pixel(levels[0], 1, 0).alpha, 0);
    EXPECT_EQ(Pixel(levels[0], 0, 0).green, 255);
    RwImageDestroy(levels[0]);

    // 32-bit BGRA with two mip levels.
    ImageBytes raw = header(2, 1, 2, 0, 32);
    // Two pixels for the 2x1 level, then one for the 1x1 level. 0x80112233 splits into alpha 0x80,
    // red 0x11, green 0x22, blue 0x33.
    raw.U32(0x80112233).U32(0xFF445566).U32(0x01020304);
    ASSERT_TRUE(RwImageDecodeDDS(raw.data.data(), raw.data.size(), levels, &fourCC));
    // The vector still held the destroyed DXT5 level before this call, so a size of 2 shows that
    // decoding replaces its contents and does not append.
    ASSERT_EQ(levels.size(), 2u);
    // Uncompressed data resets the code to 0; the variable held the DXT1 code from the first
    // decode.
    EXPECT_EQ(fourCC, 0u);
    EXPECT_TRUE(Same(Pixel(levels[0], 0, 0), {0x11, 0x22, 0x33, 0x80}));
    EXPECT_TRUE(Same(Pixel(levels[1], 0, 0), {0x02, 0x03, 0x04, 0x01}));
    for (RwImage* image : levels)
        RwImageDestroy(image);

    // Damaged: pixel data cut short, unknown compression, a huge size.
    ImageBytes cut = header(8, 8, 1, 0x31545844, 0);
    // 8x8 pixels are four blocks of 8 bytes, 32 in total, but just one block is present.
    cut.Fill(8);
    EXPECT_FALSE(RwImageDecodeDDS(cut.data.data(), cut.data.size(), levels, nullptr));
    ImageBytes unknown = header(4, 4, 1, 0x30315844, 0);
    // 16 bytes are enough for one 4x4 block, so the refusal comes from the code and not the
    // length.
    unknown.Fill(16);
    EXPECT_FALSE(RwImageDecodeDDS(unknown.data.data(), unknown.data.size(), levels, nullptr));
    // 2^18 by 2^18 blocks of 8 bytes make 2^39 bytes, a size that would wrap in 32-bit arithmetic.
    ImageBytes huge = header(0x100000, 0x100000, 1, 0x31545844, 0);
    EXPECT_FALSE(RwImageDecodeDDS(huge.data.data(), huge.data.size(), levels, nullptr));
    EXPECT_TRUE(levels.empty());
}

TEST(RwImageTest, ResizeMaskAndQuantiser)
{
    RwImage* image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
    std::memset(image->cpPixels, 0x40, 16);
    // Resizing crops and extends without scaling: the second row goes, pixel 1 keeps its value and
    // a third column appears. The stride follows the new width, 3 * 4 = 12.
    ASSERT_NE(RwImageResize(image, 3, 1), nullptr);
    EXPECT_EQ(image->stride, 12);
    EXPECT_EQ(image->cpPixels[4], 0x40);
    EXPECT_EQ(image->cpPixels[8], 0); // the new column is clear

    RwImage* mask = RwImageCreate(3, 1, 8);
    RwImageAllocatePixels(mask);
    mask->palette[1] = {255, 255, 255, 255};
    // Only pixel 2 points to the white entry; the others count on fresh pixels and palette entries
    // being zero. So alpha becomes 0 at byte 3 and 255 at byte 2 * 4 + 3 = 11.
    mask->cpPixels[2] = 1;
    ASSERT_NE(RwImageApplyMask(image, mask), nullptr);
    EXPECT_EQ(image->cpPixels[3], 0);
    EXPECT_EQ(image->cpPixels[11], 255);
    RwImageDestroy(mask);

    // Many colours into 16: every pixel maps to its nearest palette entry.
    RwImage* ramp = RwImageCreate(64, 1, 32);
    RwImageAllocatePixels(ramp);
    for (int x = 0; x < 64; ++x)
    {
        ramp->cpPixels[x * 4] = static_cast<RwUInt8>(x * 4);
        ramp->cpPixels[x * 4 + 3] = 255;
    }
    // The calls go in this order: init, add images, resolve the palette, match, term. Matching
    // gets no palette argument and works from what resolving left in pq.
    RwPalQuant pq;
    RwPalQuantInit(&pq);
    RwPalQuantAddImage(&pq, ramp, 1.0f);
    RwRGBA palette[16];
    ASSERT_EQ(RwPalQuantResolvePalette(palette, 16, &pq), 16);
    std::vector<RwUInt8> indices(64);
    RwPalQuantMatchImage(indices.data(), 64, 4, false, &pq, ramp);
    // 64 reds in steps of 4 shared among 16 entries make about four shades per entry, a span of
    // 12, so a central entry is some 6 away at most; 8 leaves a little slack.
    for (int x = 0; x < 64; ++x)
        EXPECT_LE(std::abs(palette[indices[x]].red - x * 4), 8) << x;
    RwPalQuantTerm(&pq);
    RwImageDestroy(ramp);
    RwImageDestroy(image);
    EXPECT_EQ(RwImageCreate(0, 1, 32), nullptr);
    EXPECT_EQ(RwImageCreate(1, 1, 24), nullptr);
}
