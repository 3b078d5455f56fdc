/*
 * Reads TGA pictures into RwImages and writes images, or a raster's alpha, as TGA files.
 * ImageReadTGA checks the header, skips the id field and hands the stream to the true-colour or
 * the colour-mapped decoder; both kinds end up with the top row first. The writers build the whole
 * file in memory, bottom row first, and write it in one call. Each public function reports failure
 * as null, and the writers return their own argument on success, not a copy.
 */
#include "graphics/ImageTGA.h"

#include "core/Debug.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// The run-length types are the plain ones plus 8.
enum TgaType
{
    kColourMapped = 1,
    kTrueColour = 2,
    kRunLengthColourMapped = 9,
    kRunLengthTrueColour = 10,
};

constexpr int kHeaderSize = 18;
// Descriptor bit that says the first stored row is the top one; when it is clear the rows run from
// the bottom up.
constexpr int kTopRowFirst = 0x20;
constexpr unsigned char kAlphaBits = 8;

// The header's fields widened to int, in file order. The zero defaults matter: ImageReadTGA prints
// depth and type even when the file could not be opened.
struct TgaHeader
{
    int idLength = 0;
    int colourMapType = 0;
    int imageType = 0;
    int firstEntry = 0;
    int colourMapLength = 0;
    int colourMapEntryBits = 0;
    int xOrigin = 0;
    int yOrigin = 0;
    int width = 0;
    int height = 0;
    int pixelDepth = 0;
    int descriptor = 0;
};

// Low byte first whatever the machine's own order, and with no alignment needed. Bytes 0x80, 0x02
// give 128 + 512 = 640.
int U16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

// The counterpart of U16; only the low 16 bits are stored, so a value has to lie within 0..65535.
void Put16(unsigned char* p, int v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// A short read returns before any field is set, so h keeps its earlier values.
bool ReadHeader(RwStream* stream, TgaHeader& h)
{
    unsigned char b[kHeaderSize];
    if (RwStreamRead(stream, b, kHeaderSize) != kHeaderSize)
        return false;
    h.idLength = b[0];
    h.colourMapType = b[1];
    h.imageType = b[2];
    h.firstEntry = U16(b + 3);
    h.colourMapLength = U16(b + 5);
    h.colourMapEntryBits = b[7];
    h.xOrigin = U16(b + 8);
    h.yOrigin = U16(b + 10);
    h.width = U16(b + 12);
    h.height = U16(b + 14);
    h.pixelDepth = b[16];
    h.descriptor = b[17];
    return true;
}

// Bytes not set here stay 0: no id field, map starting at entry 0, origin 0, 0. A zero descriptor
// also means bottom row first, which is why the writers start at the last row.
std::vector<unsigned char> MakeHeader(int type, int colourMapType, int mapLength, int mapBits, int width, int height,
                                      int depth)
{
    std::vector<unsigned char> b(kHeaderSize, 0);
    b[1] = static_cast<unsigned char>(colourMapType);
    b[2] = static_cast<unsigned char>(type);
    Put16(&b[5], mapLength);
    b[7] = static_cast<unsigned char>(mapBits);
    Put16(&b[12], width);
    Put16(&b[14], height);
    b[16] = static_cast<unsigned char>(depth);
    return b;
}

// Pixels of bytesPerPixel each, plain or in run-length packets; a packet that
// runs past the last pixel is cut there. False when the data ends early.
bool ReadPixels(RwStream* stream, bool runLength, int bytesPerPixel, size_t count, std::vector<unsigned char>& out)
{
    const size_t total = count * bytesPerPixel;
    if (!runLength)
    {
        std::vector<RwUInt8> bytes;
        if (!RwStreamReadBytes(stream, bytes, static_cast<RwUInt32>(total)))
            return false;
        out.swap(bytes);
        return true;
    }
    const int64_t remaining = RwStreamRemaining(stream);
    // Each packet byte yields at most 128 pixels, so a tiny file cannot claim a huge image.
    if (remaining >= 0 && static_cast<uint64_t>(remaining) * 128 < count)
        return false;
    out.assign(total, 0);
    size_t filled = 0;
    // Room for the largest pixel, so bytesPerPixel must not exceed 4; the callers pass 1, 3 or 4.
    unsigned char pixel[4];
    while (filled < count)
    {
        unsigned char packet;
        if (RwStreamRead(stream, &packet, 1) != 1)
            return false;
        // The low seven bits hold the pixel count less one. Packet 0x83 stands for 4 pixels; with
        // only 2 left to fill, run is 2.
        const size_t run = std::min<size_t>((packet & 0x7F) + 1, count - filled);
        // The high bit marks a repeat, with one stored pixel for the whole run; otherwise that
        // many separate pixels follow.
        if (packet & 0x80)
        {
            if (RwStreamRead(stream, pixel, bytesPerPixel) != static_cast<RwUInt32>(bytesPerPixel))
                return false;
            for (size_t i = 0; i < run; ++i)
                std::memcpy(&out[(filled + i) * bytesPerPixel], pixel, bytesPerPixel);
            // A repeat cut at the image's end has nothing more to consume.
        }
        else
        {
            if (RwStreamRead(stream, &out[filled * bytesPerPixel], static_cast<RwUInt32>(run * bytesPerPixel)) !=
                run * bytesPerPixel)
                return false;
            // Literal pixels past the image's end are read and dropped.
            const size_t excess = (packet & 0x7F) + 1 - run;
            // Packet 0x04 with 2 pixels left has 5 literals: run is 2, and the other 3 are skipped
            // so that the stream stands at the packet's end.
            if (excess > 0 && RwStreamSkip(stream, static_cast<RwUInt32>(excess * bytesPerPixel)) == nullptr)
                return false;
        }
        filled += run;
    }
    return true;
}

// Stored pixels (blue, green, red, and alpha with four bytes) as the
// image's red, green, blue, alpha, front to back. The stored pixels may lie
// in the last three quarters of the image's own rows: pixel i's four bytes
// end before pixel i + 1's three begin, so nothing is overwritten before it
// is read.
void StoredToRgba(const unsigned char* in, unsigned char* out, size_t count, int bytesPerPixel)
{
    for (size_t i = 0; i < count; ++i, in += bytesPerPixel, out += 4)
    {
        // All the channels are read before any is written, because four-byte pixels may be
        // converted in place with in and out at the same address.
        const unsigned char blue = in[0];
        const unsigned char green = in[1];
        const unsigned char red = in[2];
        const unsigned char alpha = bytesPerPixel == 4 ? in[3] : 255;
        out[0] = red;
        out[1] = green;
        out[2] = blue;
        out[3] = alpha;
    }
}

// Expects a depth of 24 or 32, which ImageReadTGA has checked. Rows stay in stored order; the
// caller flips them when the file runs from the bottom up.
RwImage* ReadTrueColour(RwStream* stream, const TgaHeader& h)
{
    const int bytesPerPixel = h.pixelDepth / 8;
    const size_t count = static_cast<size_t>(h.width) * h.height;
    const size_t total = count * bytesPerPixel;
    // Plain pixels of a stream whose length is known go straight into the
    // image's own rows, reordered there: a screen's pictures are mostly
    // plain, and a second buffer of the whole picture doubled the memory each
    // one touched while loading. A stream too short fails before anything is
    // allocated.
    const int64_t remaining = RwStreamRemaining(stream);
    // A negative remaining means the length is unknown. The total must also fit the 32-bit size
    // that the stream's read call takes. Everything else goes through ReadPixels and a separate
    // buffer.
    const bool inPlace = h.imageType == kTrueColour && remaining >= 0 && total <= UINT32_MAX;
    if (inPlace && static_cast<uint64_t>(remaining) < total)
        return nullptr;
    std::vector<unsigned char> stored;
    if (!inPlace && !ReadPixels(stream, h.imageType == kRunLengthTrueColour, bytesPerPixel, count, stored))
        return nullptr;
    // The image is 32-bit whatever the file's depth. The conversion fills it as one run of pixels,
    // so it relies on rows of exactly width * 4 bytes with no padding.
    RwImage* image = RwImageCreate(h.width, h.height, 32);
    if (image == nullptr)
        return nullptr;
    RwImageAllocatePixels(image);
    const unsigned char* in = stored.data();
    if (inPlace)
    {
        // Three-byte pixels are placed so that they end where the image ends. For 2 x 2 pixels the
        // image has 16 bytes, and the 12 stored ones start at offset 4.
        unsigned char* into = bytesPerPixel == 4 ? image->cpPixels : image->cpPixels + count;
        if (RwStreamReadExact(stream, into, static_cast<RwUInt32>(total)) == nullptr)
        {
            // The image is not yet in the caller's hands, so a failed read has to free it here.
            RwImageDestroy(image);
            return nullptr;
        }
        in = into;
    }
    StoredToRgba(in, image->cpPixels, count, bytesPerPixel);
    return image;
}

// Unlike ReadTrueColour this returns its rows already top first, so the caller must not flip them
// again.
RwImage* ReadColourMapped(RwStream* stream, const TgaHeader& h)
{
    if (h.colourMapEntryBits != 24 && h.colourMapEntryBits != 32)
        return nullptr;
    const int entryBytes = h.colourMapEntryBits / 8;
    std::vector<RwUInt8> map;
    // The whole map is read even when it has more than 256 entries, since the pixel data starts
    // right after it.
    if (!RwStreamReadBytes(stream, map, static_cast<RwUInt32>(h.colourMapLength * entryBytes)))
        return nullptr;
    RwRGBA palette[256];
    // Indices are single bytes, so 256 entries cover each possible value. Those the file does not
    // define stay opaque black.
    for (RwRGBA& entry : palette)
        entry = {0, 0, 0, 255};
    for (int i = 0; i < std::min(h.colourMapLength, 256); ++i)
    {
        const RwUInt8* e = &map[static_cast<size_t>(i) * entryBytes];
        palette[i] = {e[2], e[1], e[0], static_cast<RwUInt8>(entryBytes == 4 ? e[3] : 255)};
    }
    std::vector<unsigned char> indices;
    if (!ReadPixels(stream, h.imageType == kRunLengthColourMapped, 1, static_cast<size_t>(h.width) * h.height,
                    indices))
        return nullptr;
    // Flipping the indices before the colours are counted makes the order of first use run from
    // the top row. The middle row of an odd height stays where it is.
    if (!(h.descriptor & kTopRowFirst))
    {
        for (int y = 0; y < h.height / 2; ++y)
            std::swap_ranges(indices.begin() + static_cast<size_t>(y) * h.width,
                             indices.begin() + static_cast<size_t>(y + 1) * h.width,
                             indices.begin() + static_cast<size_t>(h.height - 1 - y) * h.width);
    }
    // Few colours make a 4-bit image of the used entries in order of first use.
    int remap[256];
    // A value of -1 marks an index no pixel has used so far.
    std::fill(std::begin(remap), std::end(remap), -1);
    int used = 0;
    for (unsigned char index : indices)
    {
        if (remap[index] < 0)
        {
            if (used == 16)
            {
                // Any count above 16 rules out the 4-bit form, so the scan stops at the 17th
                // colour. The half-filled remap is not used after that.
                used = 17;
                break;
            }
            remap[index] = used++;
        }
    }
    // Pixels 7, 7, 200, 3 map to 0, 0, 1, 2: three colours used, so the image is 4-bit and its
    // palette starts with the old entries 7, 200 and 3.
    const bool fourBit = used <= 16;
    RwImage* image = RwImageCreate(h.width, h.height, fourBit ? 4 : 8);
    if (image == nullptr)
        return nullptr;
    RwImageAllocatePixels(image);
    if (fourBit)
    {
        for (int i = 0; i < 256; ++i)
            if (remap[i] >= 0)
                image->palette[remap[i]] = palette[i];
    }
    else
        std::copy(std::begin(palette), std::end(palette), image->palette);
    for (int y = 0; y < h.height; ++y)
    {
        // Rows are found through the stride, which may be larger than the width. Both depths take
        // one byte per pixel here.
        unsigned char* row = image->cpPixels + static_cast<size_t>(y) * image->stride;
        const unsigned char* in = &indices[static_cast<size_t>(y) * h.width];
        for (int x = 0; x < h.width; ++x)
            row[x] = fourBit ? static_cast<unsigned char>(remap[in[x]]) : in[x];
    }
    return image;
}

// Swaps whole rows from the outside inwards, padding included. With an odd height the middle row
// is left in place.
void FlipRows(RwImage* image)
{
    std::vector<unsigned char> swap(static_cast<size_t>(image->stride));
    for (int y = 0; y < image->height / 2; ++y)
    {
        unsigned char* a = image->cpPixels + static_cast<size_t>(y) * image->stride;
        unsigned char* b = image->cpPixels + static_cast<size_t>(image->height - 1 - y) * image->stride;
        std::memcpy(swap.data(), a, swap.size());
        std::memcpy(a, b, swap.size());
        std::memcpy(b, swap.data(), swap.size());
    }
}

bool WriteAll(RwStream* stream, const std::vector<unsigned char>& bytes)
{
    return RwStreamWrite(stream, bytes.data(), static_cast<RwUInt32>(bytes.size())) != nullptr;
}
}

// The caller owns the returned image. An id field of any length is skipped, since the map or
// pixels start only after it.
RwImage* ImageReadTGA(const char* imageName)
{
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, imageName);
    TgaHeader h;
    RwImage* image = nullptr;
    // A side beyond the image limit is refused before any pixel is decoded.
    if (stream != nullptr && ReadHeader(stream, h) && h.width > 0 && h.height > 0 && h.width <= kRwImageMaxSide &&
        h.height <= kRwImageMaxSide && RwStreamSkip(stream, static_cast<RwUInt32>(h.idLength)) != nullptr)
    {
        const bool trueColour = h.imageType == kTrueColour || h.imageType == kRunLengthTrueColour;
        const bool mapped = h.imageType == kColourMapped || h.imageType == kRunLengthColourMapped;
        if (trueColour && (h.pixelDepth == 24 || h.pixelDepth == 32))
        {
            image = ReadTrueColour(stream, h);
            if (image != nullptr && !(h.descriptor & kTopRowFirst))
                FlipRows(image);
        }
        else if (mapped && h.pixelDepth == 8)
            image = ReadColourMapped(stream, h);
    }
    // Reached on success and failure alike, so an opened stream is closed exactly once.
    if (stream != nullptr)
        RwStreamClose(stream, nullptr);
    // This also covers files that are missing, too short or too large, so the message can appear
    // for a supported depth and type.
    if (image == nullptr)
        DebugError("ImageReadTGA format not supported: bit depth=%d type=%d\n", h.pixelDepth, h.imageType);
    return image;
}

namespace
{
// True colour, bottom row first; with alpha the descriptor says 8 alpha bits.
RwImage* WriteTrueColour(RwImage* image, const char* imageName, bool withAlpha)
{
    if (image == nullptr || image->cpPixels == nullptr)
        return nullptr;
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, imageName);
    if (stream == nullptr)
        return nullptr;
    const int bytesPerPixel = withAlpha ? 4 : 3;
    std::vector<unsigned char> bytes =
        MakeHeader(kTrueColour, 0, 0, 0, image->width, image->height, bytesPerPixel * 8);
    // The value 8 leaves the 0x20 bit clear, so the file still counts as bottom row first.
    if (withAlpha)
        bytes[17] = kAlphaBits;
    bytes.reserve(kHeaderSize + static_cast<size_t>(image->width) * image->height * bytesPerPixel);
    // Starts at the last row to match the descriptor, and stores blue, green, red as StoredToRgba
    // expects them.
    for (int y = image->height - 1; y >= 0; --y)
        for (int x = 0; x < image->width; ++x)
        {
            const RwRGBA c = RwImageGetPixelColour(image, x, y);
            bytes.push_back(c.blue);
            bytes.push_back(c.green);
            bytes.push_back(c.red);
            if (withAlpha)
                bytes.push_back(c.alpha);
        }
    // The close is where a full disk refuses the last bytes.
    const bool written = WriteAll(stream, bytes);
    // Closed on its own line, not inside the condition below, so that a failed write still
    // releases the stream.
    const bool closed = RwStreamClose(stream, nullptr);
    return written && closed ? image : nullptr;
}
}

// Alpha is dropped, so reading the file back with ImageReadTGA gives opaque pixels.
RwImage* ImageWriteTGA(RwImage* image, const char* imageName)
{
    return WriteTrueColour(image, imageName, false);
}

// Stores 32 bits per pixel, which keeps the alpha when the file is read back.
RwImage* ImageWriteTGAWithAlpha(RwImage* image, const char* imageName)
{
    return WriteTrueColour(image, imageName, true);
}

// Writes the alpha channel as an 8-bit picture with a grey palette: the alpha is the index, and
// entry i is the grey i. An alpha of 128 thus shows as grey 128, 128, 128.
RwRaster* WriteRasterAlphaTGA(RwRaster* raster, const char* fileName)
{
    if (raster == nullptr)
        return nullptr;
    // The loop below steps four bytes per pixel and takes alpha from each, so 16-bit and
    // palettised rasters are refused.
    if ((RwRasterGetFormat(raster) & rwRASTERFORMATPIXELFORMATMASK) != rwRASTERFORMAT8888 ||
        (RwRasterGetFormat(raster) & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) != 0)
    {
        DebugError("WriteRasterAlphaTGA: raster format %x has no 8-bit alpha to write\n", RwRasterGetFormat(raster));
        return nullptr;
    }
    const int width = RwRasterGetWidth(raster);
    const int height = RwRasterGetHeight(raster);
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    if (pixels == nullptr)
        return nullptr;
    std::vector<unsigned char> bytes = MakeHeader(kColourMapped, 1, 256, 24, width, height, 8);
    // The three bytes of an entry are equal, so their colour order does not matter.
    for (int i = 0; i < 256; ++i)
        bytes.insert(bytes.end(), 3, static_cast<unsigned char>(i));
    const int stride = RwRasterGetStride(raster);
    // Bottom row first, as the zero descriptor from MakeHeader says. Rows are addressed by the
    // stride, which may exceed width * 4.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            bytes.push_back(RwRasterDecodePixel(RwRasterGetFormat(raster), pixels + y * stride + x * 4).alpha);
    // The pixels are all copied by now. Unlocking before the file is opened means that no failure
    // below can leave the raster locked.
    RwRasterUnlock(raster);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, fileName);
    if (stream == nullptr)
        return nullptr;
    const bool written = WriteAll(stream, bytes);
    const bool closed = RwStreamClose(stream, nullptr);
    return written && closed ? raster : nullptr;
}
