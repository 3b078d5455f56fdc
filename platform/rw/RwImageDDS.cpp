/*
 * Turns a DDS file held in memory into a list of 32-bit images, one per mip level, largest first.
 * RwImageDecodeDDS checks the header, chooses between DXT1 to DXT5 blocks and plain 24- or 32-bit
 * pixels, then walks the levels with a running offset that starts right behind the header. Block
 * data goes through DecodeBlock, which takes its palette from BlockColours; plain pixels are split
 * by the channel positions that MaskShift finds and Extract applies. The helpers share no state,
 * and refused files are logged through Fail.
 */
#include "platform/os/PlatformLog.h"
#include "platform/rw/RwImage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
constexpr RwUInt32 FourCC(char a, char b, char c, char d)
{
    // The first character lands in the lowest byte, so the result compares directly with a code
    // read by U32: "DXT1" gives 0x31545844. Going through RwUInt8 first keeps a negative char from
    // spreading its sign into the higher bytes.
    return RwUInt32(RwUInt8(a)) | (RwUInt32(RwUInt8(b)) << 8) | (RwUInt32(RwUInt8(c)) << 16) |
           (RwUInt32(RwUInt8(d)) << 24);
}

constexpr size_t kHeaderSize = 128; // magic and the 124-byte header
constexpr RwUInt32 kPixelFormatFourCC = 0x4;
constexpr RwUInt32 kPixelFormatRGB = 0x40;
constexpr RwUInt32 kPixelFormatAlphaPixels = 0x1;
constexpr RwUInt32 kHeaderFlagMipMapCount = 0x20000;

// Assembles the value byte by byte, lowest first, so p needs no alignment; four bytes must be
// readable there.
RwUInt32 U32(const RwUInt8* p)
{
    return RwUInt32(p[0]) | (RwUInt32(p[1]) << 8) | (RwUInt32(p[2]) << 16) | (RwUInt32(p[3]) << 24);
}

bool Fail(const char* why)
{
    platform::Log(platform::LogLevel::Error, "DDS: %s\n", why);
    return false;
}

// Widens 5- and 6-bit channels by repeating their top bits below, so that full intensity reaches
// 255: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
RwRGBA From565(RwUInt16 v)
{
    const RwUInt8 r = static_cast<RwUInt8>((v >> 11) & 31);
    const RwUInt8 g = static_cast<RwUInt8>((v >> 5) & 63);
    const RwUInt8 b = static_cast<RwUInt8>(v & 31);
    return {static_cast<RwUInt8>((r << 3) | (r >> 2)), static_cast<RwUInt8>((g << 2) | (g >> 4)),
            static_cast<RwUInt8>((b << 3) | (b >> 2)), 255};
}

// The four colours of a block; DXT1 blocks with c0 <= c1 have three and transparent black.
void BlockColours(const RwUInt8* block, bool dxt1, RwRGBA out[4])
{
    const RwUInt16 c0 = static_cast<RwUInt16>(block[0] | (block[1] << 8));
    const RwUInt16 c1 = static_cast<RwUInt16>(block[2] | (block[3] << 8));
    out[0] = From565(c0);
    out[1] = From565(c1);
    auto mix = [](RwUInt8 a, RwUInt8 b, int wa, int wb, int d) { return static_cast<RwUInt8>((a * wa + b * wb) / d); };
    // The order of the two stored colours selects the mode, but for DXT1 alone; the other formats
    // get four opaque colours whatever the order. With white first and black second, the two mixes
    // are 170 and 85; in the three-colour mode the single mix is 127.
    if (!dxt1 || c0 > c1)
    {
        out[2] = {mix(out[0].red, out[1].red, 2, 1, 3), mix(out[0].green, out[1].green, 2, 1, 3),
                  mix(out[0].blue, out[1].blue, 2, 1, 3), 255};
        out[3] = {mix(out[0].red, out[1].red, 1, 2, 3), mix(out[0].green, out[1].green, 1, 2, 3),
                  mix(out[0].blue, out[1].blue, 1, 2, 3), 255};
    }
    else
    {
        out[2] = {mix(out[0].red, out[1].red, 1, 1, 2), mix(out[0].green, out[1].green, 1, 1, 2),
                  mix(out[0].blue, out[1].blue, 1, 1, 2), 255};
        out[3] = {0, 0, 0, 0};
    }
}

void DecodeBlock(RwUInt32 fourCC, const RwUInt8* block, RwRGBA pixels[16])
{
    const bool dxt1 = fourCC == FourCC('D', 'X', 'T', '1');
    // The formats with alpha store 8 bytes of it ahead of the colour block.
    const RwUInt8* colourBlock = dxt1 ? block : block + 8;
    RwRGBA colours[4];
    BlockColours(colourBlock, dxt1, colours);
    // Two bits per pixel, pixel 0 lowest, row by row: a low byte of 0xE4 gives the first four
    // pixels colours 0, 1, 2 and 3.
    const RwUInt32 indices = U32(colourBlock + 4);
    for (int i = 0; i < 16; ++i)
        pixels[i] = colours[(indices >> (2 * i)) & 3];
    if (dxt1)
        return;
    if (fourCC == FourCC('D', 'X', 'T', '2') || fourCC == FourCC('D', 'X', 'T', '3'))
    {
        for (int i = 0; i < 16; ++i)
        {
            // Four bits of alpha per pixel, the even pixel in the low half of each byte.
            // Multiplying by 17 maps 0 to 15 onto 0 to 255, so 8 becomes 136.
            const RwUInt8 a = static_cast<RwUInt8>((block[i / 2] >> ((i & 1) * 4)) & 15);
            pixels[i].alpha = static_cast<RwUInt8>(a * 17);
        }
        return;
    }
    // DXT4 and DXT5: two reference alphas and 3-bit indices.
    const RwUInt8 a0 = block[0];
    const RwUInt8 a1 = block[1];
    // The order of the references selects the table. 210 and 0 give six steps between them, 180
    // down to 30; 0 and 250 give four, 50 to 200, and leave the last two entries for fixed 0 and
    // 255.
    RwUInt8 alphas[8] = {a0, a1};
    if (a0 > a1)
        for (int i = 1; i < 7; ++i)
            alphas[i + 1] = static_cast<RwUInt8>(((7 - i) * a0 + i * a1) / 7);
    else
    {
        for (int i = 1; i < 5; ++i)
            alphas[i + 1] = static_cast<RwUInt8>(((5 - i) * a0 + i * a1) / 5);
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // Sixteen 3-bit indices fill 48 bits, so they are gathered in a 64-bit value; an index may
    // straddle a byte boundary.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        pixels[i].alpha = alphas[(bits >> (3 * i)) & 7];
}

// Position and width of a channel mask; false for masks that are not one run of bits.
bool MaskShift(RwUInt32 mask, int* shift, int* bits)
{
    // An absent channel is accepted with width 0, which Extract turns into 255.
    if (mask == 0)
    {
        *shift = 0;
        *bits = 0;
        return true;
    }
    *shift = std::countr_zero(mask);
    *bits = std::popcount(mask);
    // Shifted down, a single run equals 2^bits - 1: 0xF800 gives shift 11 and 5 bits, while 0x5
    // leaves 5 against 3 and is refused. Width 32 is treated apart because shifting a 32-bit value
    // by 32 is undefined.
    return (mask >> *shift) == ((*bits == 32) ? 0xFFFFFFFFu : ((1u << *bits) - 1));
}

RwUInt8 Extract(RwUInt32 pixel, int shift, int bits)
{
    if (bits == 0)
        return 255;
    const RwUInt32 v = (pixel >> shift) & ((bits == 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
    // Wide channels keep their top 8 bits; narrower ones are scaled so that their maximum becomes
    // 255, as in 16 of 31 giving 131.
    if (bits >= 8)
        return static_cast<RwUInt8>(v >> (bits - 8));
    return static_cast<RwUInt8>((v * 255) / ((1u << bits) - 1));
}
}

// On success the caller owns the images in levels. Clearing the list drops its old pointers
// without destroying the images, and fourCCOut is written on success alone, with 0 for
// uncompressed data.
bool RwImageDecodeDDS(const RwUInt8* data, size_t size, std::vector<RwImage*>& levels, RwUInt32* fourCCOut)
{
    levels.clear();
    if (size < kHeaderSize || U32(data) != FourCC('D', 'D', 'S', ' ') || U32(data + 4) != 124)
        return Fail("not a DDS file");
    const RwUInt32 flags = U32(data + 8);
    const RwUInt32 height = U32(data + 12);
    const RwUInt32 width = U32(data + 16);
    RwUInt32 mipCount = (flags & kHeaderFlagMipMapCount) ? U32(data + 28) : 1;
    const RwUInt8* pf = data + 76;
    const RwUInt32 pfFlags = U32(pf + 4);
    const RwUInt32 fourCC = (pfFlags & kPixelFormatFourCC) ? U32(pf + 8) : 0;
    const RwUInt32 bitCount = U32(pf + 12);
    if (width == 0 || height == 0 || width > RwUInt32(kRwImageMaxSide) || height > RwUInt32(kRwImageMaxSide))
        return Fail("bad size");
    if (mipCount == 0)
        mipCount = 1;
    // Bounds the loop whatever the header claims; the loop also ends after a 1x1 level or when the
    // data runs out.
    mipCount = std::min<RwUInt32>(mipCount, 15);

    const bool compressed = fourCC != 0;
    if (compressed && fourCC != FourCC('D', 'X', 'T', '1') && fourCC != FourCC('D', 'X', 'T', '2') &&
        fourCC != FourCC('D', 'X', 'T', '3') && fourCC != FourCC('D', 'X', 'T', '4') &&
        fourCC != FourCC('D', 'X', 'T', '5'))
        return Fail("unsupported compression");
    int shifts[4];
    int widths[4];
    if (!compressed)
    {
        if (!(pfFlags & kPixelFormatRGB) || (bitCount != 32 && bitCount != 24))
            return Fail("only 24- and 32-bit uncompressed files are supported");
        // Without the alpha flag the stored mask is ignored, and the zero used instead makes the
        // image opaque.
        const RwUInt32 alphaMask = (pfFlags & kPixelFormatAlphaPixels) ? U32(pf + 28) : 0;
        const RwUInt32 masks[4] = {U32(pf + 16), U32(pf + 20), U32(pf + 24), alphaMask};
        for (int i = 0; i < 4; ++i)
            if (!MaskShift(masks[i], &shifts[i], &widths[i]))
                return Fail("unsupported channel masks");
    }
    const size_t blockBytes = fourCC == FourCC('D', 'X', 'T', '1') ? 8 : 16;
    const size_t pixelBytes = bitCount / 8;

    size_t offset = kHeaderSize;
    RwUInt32 w = width;
    RwUInt32 h = height;
    for (RwUInt32 level = 0; level < mipCount; ++level)
    {
        // Partial blocks are stored whole, so a 5x5 DXT1 level takes 2 * 2 * 8 = 32 bytes.
        // Uncompressed rows are taken as packed without padding.
        const size_t levelBytes =
            compressed ? ((w + 3) / 4) * size_t((h + 3) / 4) * blockBytes : size_t(w) * h * pixelBytes;
        // Subtracting on this side cannot wrap, since offset grows by amounts that already passed
        // this test.
        if (levelBytes > size - offset)
        {
            if (level == 0)
                return Fail("pixel data runs past the end of the file");
            break; // keep the levels that are complete
        }
        RwImage* image = RwImageCreate(static_cast<RwInt32>(w), static_cast<RwInt32>(h), 32);
        RwImageAllocatePixels(image);
        const RwUInt8* in = data + offset;
        if (compressed)
        {
            const RwUInt32 blocksX = (w + 3) / 4;
            for (RwUInt32 by = 0; by < (h + 3) / 4; ++by)
                for (RwUInt32 bx = 0; bx < blocksX; ++bx)
                {
                    RwRGBA block[16];
                    DecodeBlock(fourCC, in + (size_t(by) * blocksX + bx) * blockBytes, block);
                    for (int i = 0; i < 16; ++i)
                    {
                        const RwUInt32 x = bx * 4 + (i & 3);
                        const RwUInt32 y = by * 4 + (i >> 2);
                        // Blocks may overhang the right and bottom edges: at width 5 the second
                        // block covers x 4 to 7 and just x 4 is stored.
                        if (x < w && y < h)
                            std::memcpy(image->cpPixels + size_t(y) * image->stride + x * 4, &block[i], 4);
                    }
                }
        }
        else
        {
            for (RwUInt32 i = 0; i < w * h; ++i)
            {
                // Cleared first because a 24-bit pixel fills three of the four bytes. The copy
                // relies on a little-endian host to match the masks.
                RwUInt32 pixel = 0;
                std::memcpy(&pixel, in + i * pixelBytes, pixelBytes);
                RwUInt8* out = image->cpPixels + size_t(i) * 4;
                for (int c = 0; c < 4; ++c)
                    out[c] = Extract(pixel, shifts[c], widths[c]);
            }
        }
        levels.push_back(image);
        offset += levelBytes;
        if (w == 1 && h == 1)
            break;
        // Each side halves, rounding down, and stays at least 1: 5x2, 2x1, 1x1.
        w = std::max<RwUInt32>(1, w / 2);
        h = std::max<RwUInt32>(1, h / 2);
    }
    if (fourCCOut != nullptr)
        *fourCCOut = fourCC;
    return true;
}
