/*
 * Turns uncompressed bitmaps of 4, 8, 24 or 32 bits into images, and writes images as 24-bit
 * bitmaps. Bitmaps store numbers low byte first, colours as blue, green, red, and rows padded to
 * four bytes, usually bottom row first; images are red first and top row first, so both directions
 * reorder. The decoder checks header, sizes, offsets and palette before it creates the image, so
 * its failures have nothing to free. The file reader and writer have the signatures that
 * RwImageRegisterImageFormat takes.
 */
#include "platform/os/PlatformLog.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwStream.h"

#include <cstring>

namespace
{
// Reading byte by byte works on any host byte order and at odd addresses; the info header starts
// at byte 14, which is not a multiple of four. The caller makes sure four bytes are there.
RwUInt32 U32(const RwUInt8* p)
{
    return RwUInt32(p[0]) | (RwUInt32(p[1]) << 8) | (RwUInt32(p[2]) << 16) | (RwUInt32(p[3]) << 24);
}

RwUInt16 U16(const RwUInt8* p)
{
    return static_cast<RwUInt16>(p[0] | (p[1] << 8));
}

void Put32(std::vector<RwUInt8>& out, RwUInt32 v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<RwUInt8>(v >> (8 * i)));
}

void Put16(std::vector<RwUInt8>& out, RwUInt16 v)
{
    out.push_back(static_cast<RwUInt8>(v));
    out.push_back(static_cast<RwUInt8>(v >> 8));
}

// Returns a null image so that a check can log and leave in one statement.
RwImage* Fail(const char* why)
{
    platform::Log(platform::LogLevel::Error, "BMP: %s\n", why);
    return nullptr;
}

constexpr size_t kFileHeaderSize = 14;
constexpr RwUInt32 kInfoHeaderSize = 40;
}

RwImage* RwImageDecodeBMP(const RwUInt8* data, size_t size)
{
    // Once this has passed, the fixed header fields in the first 54 bytes can be read without
    // further checks.
    if (size < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M')
        return Fail("not a bitmap file");
    const RwUInt32 dataOffset = U32(data + 10);
    const RwUInt8* info = data + kFileHeaderSize;
    const RwUInt32 infoSize = U32(info);
    // Longer headers are accepted; their first 40 bytes are read alike, and infoSize later tells
    // where the palette starts.
    if (infoSize < kInfoHeaderSize || kFileHeaderSize + infoSize > size)
        return Fail("bad info header");
    const int32_t width = static_cast<int32_t>(U32(info + 4));
    const int32_t rawHeight = static_cast<int32_t>(U32(info + 8));
    const RwUInt16 bits = U16(info + 14);
    const RwUInt32 compression = U32(info + 16);
    RwUInt32 coloursUsed = U32(info + 32);
    // This value has no positive counterpart in 32 bits, so negating it below would overflow.
    if (rawHeight == INT32_MIN)
        return Fail("bad height");
    // A negative height marks rows stored top first: -64 means 64 rows in image order.
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    // The same limits as in RwImageCreate, so it does not refuse the size further down.
    if (width <= 0 || height <= 0 || width > kRwImageMaxSide || height > kRwImageMaxSide)
        return Fail("bad size");
    if (compression != 0 && !(compression == 3 && bits == 32))
        return Fail("compressed bitmaps are not supported");
    if (bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return Fail("unsupported bit depth");
    if (compression == 3)
    {
        // Bit fields follow the 40-byte header; only the usual layout is read.
        const RwUInt8* masks = info + kInfoHeaderSize;
        // The 12 mask bytes lie beyond the part checked so far, so their presence is tested before
        // they are read. The accepted masks mean blue, green, red byte order, which is what the
        // 32-bit case below expects.
        if (kFileHeaderSize + kInfoHeaderSize + 12 > size || U32(masks) != 0x00FF0000 ||
            U32(masks + 4) != 0x0000FF00 || U32(masks + 8) != 0x000000FF)
            return Fail("unsupported bit fields");
    }

    // Rows are rounded up to whole groups of 32 bits: 5 pixels of 24 bits are 120 bits, giving 4
    // groups or 16 bytes.
    const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    // The offset is compared first so that the subtraction cannot wrap around.
    if (dataOffset > size || rowBytes * height > size - dataOffset)
        return Fail("pixel data runs past the end of the file");

    RwImage* image = nullptr;
    if (bits <= 8)
    {
        const RwUInt32 maxColours = 1u << bits;
        // Zero stands for the full palette, 16 or 256 entries; a count too large for the depth is
        // treated the same way, which keeps the loop inside image->palette.
        if (coloursUsed == 0 || coloursUsed > maxColours)
            coloursUsed = maxColours;
        const size_t paletteStart = kFileHeaderSize + infoSize;
        // The pixel data is already known to start within the file, so a palette that ends before
        // it does too.
        if (paletteStart + static_cast<size_t>(coloursUsed) * 4 > dataOffset)
            return Fail("palette runs into the pixel data");
        image = RwImageCreate(width, height, bits);
        RwImageAllocatePixels(image);
        for (RwUInt32 i = 0; i < coloursUsed; ++i)
        {
            const RwUInt8* entry = data + paletteStart + i * 4;
            // The fourth byte of an entry is ignored and the colour made opaque. Entries the file
            // leaves out stay opaque black.
            image->palette[i] = {entry[2], entry[1], entry[0], 255};
        }
    }
    else
    {
        image = RwImageCreate(width, height, 32);
        RwImageAllocatePixels(image);
    }

    // 32-bit files often leave the fourth byte at zero: then they are opaque.
    bool anyAlpha = false;
    for (int32_t row = 0; row < height; ++row)
    {
        const RwUInt8* in = data + dataOffset + rowBytes * row;
        // In a bottom-up file of 4 rows, file row 0 goes to image row 3.
        const int32_t y = topDown ? row : height - 1 - row;
        RwUInt8* out = image->cpPixels + static_cast<size_t>(y) * image->stride;
        for (int32_t x = 0; x < width; ++x)
        {
            switch (bits)
            {
            case 4:
                // The left pixel is in the high half: byte 0x3A gives index 3, then 10.
                out[x] = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
                break;
            case 8:
                out[x] = in[x];
                break;
            case 24:
                out[x * 4] = in[x * 3 + 2];
                out[x * 4 + 1] = in[x * 3 + 1];
                out[x * 4 + 2] = in[x * 3];
                out[x * 4 + 3] = 255;
                break;
            default:
                out[x * 4] = in[x * 4 + 2];
                out[x * 4 + 1] = in[x * 4 + 1];
                out[x * 4 + 2] = in[x * 4];
                out[x * 4 + 3] = in[x * 4 + 3];
                anyAlpha = anyAlpha || in[x * 4 + 3] != 0;
                break;
            }
        }
    }
    if (bits == 32 && !anyAlpha)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image->cpPixels[static_cast<size_t>(y) * image->stride + x * 4 + 3] = 255;
    return image;
}

RwImage* RwImageReadBMP(const RwChar* imageName)
{
    std::vector<RwUInt8> bytes;
    if (!RwReadWholeFile(imageName, bytes))
    {
        platform::Log(platform::LogLevel::Error, "BMP: cannot read %s\n", imageName);
        return nullptr;
    }
    RwImage* image = RwImageDecodeBMP(bytes.data(), bytes.size());
    // The decoder has logged the reason without knowing the file; this line adds its name.
    if (image == nullptr)
        platform::Log(platform::LogLevel::Error, "BMP: %s was not read\n", imageName);
    return image;
}

// Palettised images are written as full colours, and alpha is not stored. Returns the image itself
// on success, still owned by the caller.
RwImage* RwImageWriteBMP(RwImage* image, const RwChar* imageName)
{
    if (image == nullptr || image->cpPixels == nullptr)
        return nullptr;
    // For a 2 x 2 image a row has 48 bits, which makes 8 bytes; the pixels take 16 bytes and the
    // file 70.
    const RwUInt32 rowBytes = ((static_cast<RwUInt32>(image->width) * 24 + 31) / 32) * 4;
    const RwUInt32 pixelBytes = rowBytes * static_cast<RwUInt32>(image->height);
    std::vector<RwUInt8> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + pixelBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<RwUInt32>(image->width));
    // The positive height announces bottom-up rows, so the loop below has to start with the last
    // image row.
    Put32(out, static_cast<RwUInt32>(image->height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, pixelBytes);
    Put32(out, 2835); // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (RwInt32 y = image->height - 1; y >= 0; --y)
    {
        const size_t start = out.size();
        for (RwInt32 x = 0; x < image->width; ++x)
        {
            const RwRGBA c = RwImageGetPixelColour(image, x, y);
            out.push_back(c.blue);
            out.push_back(c.green);
            out.push_back(c.red);
        }
        // Fills the row with zeros up to its padded length: a row of 2 pixels has 6 colour bytes
        // and gets 2 more.
        out.resize(start + rowBytes, 0);
    }
    // The close is where a full disk refuses the last bytes.
    std::unique_ptr<RwFile> file = RwFileOpen(imageName, "wb");
    if (!file || file->Write(out.data(), out.size()) != out.size() || !file->Close())
    {
        platform::Log(platform::LogLevel::Error, "BMP: cannot write %s\n", imageName);
        return nullptr;
    }
    return image;
}
