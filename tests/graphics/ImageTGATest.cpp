/*
 * Builds small TGA files byte by byte, reads them with ImageReadTGA and compares pixels, palettes
 * and log text with values worked out by hand. The writers are checked the other way round: their
 * bytes are inspected, and most of the pictures are read back through the same reader. The fixture
 * gives each test its own folder and log file, and the helpers Path, Write, Read and Log work
 * inside that folder. Images and rasters are plain pointers, so a test destroys what it creates or
 * reads. Refusals are judged by a null or false result, in many cases with the logged message or
 * the absence of an output file.
 */
#include "core/Debug.h"
#include "graphics/ImageTGA.h"
#include "graphics/RenderWareUtil.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"

#include "tests/core/FullDevice.h"
#include "tests/core/OpenFiles.h"
#include "tests/core/TempFolder.h"
#include "tests/platform/rw/RwSceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Fixture shared by the tests below. File names passed to its helpers are relative to the
// temporary folder, so tests can reuse names such as "alpha.tga" without meeting each other's
// files.
class ImageTGATest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The logger is a singleton that outlives a single test. It is dropped before the log path
        // is set, so that messages from this test go to the log in this test's folder.
        Debug::DestroyInstance();
        Debug::Instance()->SetLogFile(Path("log.txt").c_str());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown before it destroys the fixture, so the logger goes while
        // m_folder, which holds its log file, still exists.
        Debug::DestroyInstance();
    }

    std::string Path(const std::string& name) const { return m_folder.Disk(name); }
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        // Opening truncates an existing file, so a loop can write the same name again. The stream
        // is closed when the function returns, which means the bytes are on file before the caller
        // passes the returned path to the reader.
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }
    std::vector<unsigned char> Read(const std::string& name) const
    {
        // A file that cannot be opened gives an empty vector, not an error, so callers compare the
        // size or the whole content.
        std::ifstream in(Path(name), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    std::string Log() const
    {
        // The log is read afresh from the start on each call and returns the text of the whole
        // test so far. A caller that cares about new lines has to remember the earlier size and
        // search from there.
        std::ifstream in(Path("log.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    const TempFolder m_folder;
};

// The 18-byte header, field by field as the format lays it out.
std::vector<unsigned char> Header(int idLength, int mapType, int type, int mapLength, int mapBits, int width,
                                  int height, int depth, int descriptor)
{
    // Two-byte fields go low byte first: a width of 300 becomes 44, 1 and a map length of 256
    // becomes 0, 1. Bits above the sixteenth are dropped. The fixed zeros are the first colour map
    // index and the picture's origin, which these tests do not vary.
    return {static_cast<unsigned char>(idLength),
            static_cast<unsigned char>(mapType),
            static_cast<unsigned char>(type),
            0,
            0,
            static_cast<unsigned char>(mapLength),
            static_cast<unsigned char>(mapLength >> 8),
            static_cast<unsigned char>(mapBits),
            0,
            0,
            0,
            0,
            static_cast<unsigned char>(width),
            static_cast<unsigned char>(width >> 8),
            static_cast<unsigned char>(height),
            static_cast<unsigned char>(height >> 8),
            static_cast<unsigned char>(depth),
            static_cast<unsigned char>(descriptor)};
}

void Append(std::vector<unsigned char>& to, std::initializer_list<int> bytes)
{
    // Taking ints lets callers write expressions such as 255 - i inside braces without a narrowing
    // error. Just the low byte of each value is kept.
    for (int b : bytes)
        to.push_back(static_cast<unsigned char>(b));
}

RwRGBA At(const RwImage* image, int x, int y)
{
    return RwImageGetPixelColour(image, x, y);
}
}

TEST_F(ImageTGATest, UncompressedRowsFollowTheDescriptor)
{
    // 1 x 2, 24-bit: stored rows blue then red.
    for (int descriptor : {0, 0x20})
    {
        std::vector<unsigned char> file = Header(0, 0, 2, 0, 0, 1, 2, 24, descriptor);
        // Channels are stored blue, green, red, so the first stored pixel is blue and the second
        // red. Descriptor 0 means bottom row first, which puts red at the top; bit 0x20 means top
        // row first, which leaves blue there.
        Append(file, {255, 0, 0, 0, 0, 255});
        RwImage* image = ImageReadTGA(Write("rows.tga", file).c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->depth, 32);
        const RwRGBA first = At(image, 0, 0);
        if (descriptor == 0)
            EXPECT_EQ(first.red, 255) << "the last stored row comes first";
        else
            EXPECT_EQ(first.blue, 255) << "rows stay as stored";
        // The file has no alpha, so widening 24-bit pixels to a 32-bit image has to fill in 255.
        EXPECT_EQ(first.alpha, 255);
        RwImageDestroy(image);
    }
}

// Every pixel of a picture with odd sides, three and four bytes a pixel,
// in both row orders, lands on its own place with its own channels.
TEST_F(ImageTGATest, PlainPicturesKeepEveryPixelInPlace)
{
    constexpr int kWidth = 33;
    constexpr int kHeight = 7;
    // One step in x changes a value by 7, one in y by 31 and one in channel by 67, so a shifted
    // column, a swapped row or exchanged channels shows up. Pixel (1, 0), for example, has red 7,
    // green 74, blue 141 and alpha 208.
    auto channel = [](int x, int y, int c) { return (x * 7 + y * 31 + c * 67) & 0xFF; };
    for (int depth : {24, 32})
        for (int descriptor : {0, 0x20})
        {
            SCOPED_TRACE(testing::Message() << depth << "-bit, descriptor " << descriptor);
            std::vector<unsigned char> file = Header(0, 0, 2, 0, 0, kWidth, kHeight, depth, descriptor);
            for (int row = 0; row < kHeight; ++row)
            {
                // With descriptor 0 the first stored row is the bottom one: row 0 carries the
                // values of y = 6. Rows follow each other without padding, and at 24 bits one row
                // is 99 bytes, which is no multiple of four, so a reader that assumed aligned rows
                // would drift.
                const int y = descriptor == 0 ? kHeight - 1 - row : row;
                for (int x = 0; x < kWidth; ++x)
                {
                    // Stored blue, green, red (and alpha).
                    Append(file, {channel(x, y, 2), channel(x, y, 1), channel(x, y, 0)});
                    if (depth == 32)
                        Append(file, {channel(x, y, 3)});
                }
            }
            RwImage* image = ImageReadTGA(Write("plain.tga", file).c_str());
            ASSERT_NE(image, nullptr);
            // Mismatches are counted and checked once, so a broken decoder gives one failure per
            // combination instead of up to 231.
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                {
                    const RwRGBA c = At(image, x, y);
                    const int alpha = depth == 32 ? channel(x, y, 3) : 255;
                    if (c.red != channel(x, y, 0) || c.green != channel(x, y, 1) || c.blue != channel(x, y, 2) ||
                        c.alpha != alpha)
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0);
            RwImageDestroy(image);
        }
}

TEST_F(ImageTGATest, ThirtyTwoBitKeepsAlphaAndTheImageIdIsSkipped)
{
    std::vector<unsigned char> file = Header(3, 0, 2, 0, 0, 2, 1, 32, 0x20);
    // The header announces three ID bytes between itself and the pixels. Were they not skipped,
    // 'I' would be read as the first pixel's blue and the rest would shift by three.
    Append(file, {'I', 'D', '!'});
    Append(file, {10, 20, 30, 40, 50, 60, 70, 80});
    RwImage* image = ImageReadTGA(Write("alpha.tga", file).c_str());
    ASSERT_NE(image, nullptr);
    const RwRGBA a = At(image, 0, 0);
    const RwRGBA b = At(image, 1, 0);
    // The first pixel is stored as 10, 20, 30, 40 in the order blue, green, red, alpha, hence red
    // 30 and blue 10.
    EXPECT_EQ(a.red, 30);
    EXPECT_EQ(a.green, 20);
    EXPECT_EQ(a.blue, 10);
    EXPECT_EQ(a.alpha, 40);
    EXPECT_EQ(b.red, 70);
    EXPECT_EQ(b.alpha, 80);
    RwImageDestroy(image);
}

TEST_F(ImageTGATest, RunLengthPacketsRepeatAndCopy)
{
    // 12 x 1: 0x85 repeats one pixel six times, 0x05 brings six literal ones.
    std::vector<unsigned char> file = Header(0, 0, 10, 0, 0, 12, 1, 24, 0x20);
    // The high bit of a packet byte marks a repeat, and the low seven bits hold the pixel count
    // less one: both 0x85 and 0x05 stand for six pixels. The repeated pixel 1, 2, 3 has red 3, and
    // the literal ones have reds 0, 10, up to 50.
    Append(file, {0x85, 1, 2, 3, 0x05});
    for (int i = 0; i < 6; ++i)
        Append(file, {0, 0, 10 * i});
    RwImage* image = ImageReadTGA(Write("rle.tga", file).c_str());
    ASSERT_NE(image, nullptr);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(At(image, x, 0).red, 3) << x;
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(At(image, 6 + x, 0).red, 10 * x) << x;
    RwImageDestroy(image);

    // A repeat that runs past the last pixel is cut there.
    std::vector<unsigned char> over = Header(0, 0, 10, 0, 0, 2, 1, 24, 0x20);
    // 0xFF asks for 128 pixels where the picture has two.
    Append(over, {0xFF, 9, 9, 9});
    image = ImageReadTGA(Write("over.tga", over).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(At(image, 1, 0).red, 9);
    RwImageDestroy(image);

    // Literal pixels past the last one are read and dropped.
    std::vector<unsigned char> literal = Header(0, 0, 10, 0, 0, 2, 1, 24, 0x20);
    // 0x03 brings four literal pixels, with reds 1 to 4, for a picture of two. Reds 1 and 2 are
    // kept.
    Append(literal, {0x03, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4});
    image = ImageReadTGA(Write("literal.tga", literal).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(At(image, 0, 0).red, 1);
    EXPECT_EQ(At(image, 1, 0).red, 2);
    RwImageDestroy(image);

    // The same cuts after earlier packets filled part of the row: each packet
    // is cut at what is left of the picture, not at its whole size.
    const std::vector<std::vector<int>> lateOver = {
        {0x00, 0, 0, 1, 0xFF, 0, 0, 2},                            // a repeat of 128 for the last two
        {0x80, 0, 0, 1, 0x03, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5}, // four literals for the last two
    };
    for (const auto& packets : lateOver)
    {
        // The picture is three pixels wide and the first packet fills one, so two are left for the
        // second. The expected reds are 1, 2, 2 for the repeat and 1, 2, 3 for the literals.
        std::vector<unsigned char> file = Header(0, 0, 10, 0, 0, 3, 1, 24, 0x20);
        file.insert(file.end(), packets.begin(), packets.end());
        image = ImageReadTGA(Write("late.tga", file).c_str());
        ASSERT_NE(image, nullptr) << packets.size();
        EXPECT_EQ(At(image, 0, 0).red, 1);
        EXPECT_EQ(At(image, 1, 0).red, 2);
        // The first packet byte tells the two cases apart: 0x00 opens the one that ends in a
        // repeat, 0x80 the one that ends in literals.
        EXPECT_EQ(At(image, 2, 0).red, packets[0] == 0 ? 2 : 3);
        RwImageDestroy(image);
    }

    // Packets whose pixels the file does not hold.
    const std::vector<std::vector<int>> cut = {
        {0x81, 9, 9},                         // a repeat without its whole pixel
        {0x01, 0, 0, 1, 0, 0},                // a literal run cut short
        {0x03, 0, 0, 1, 0, 0, 2, 0, 0, 3},    // literal pixels past the end, cut short
        {0x02, 0, 0, 1, 0, 0, 2},             // the one literal pixel past the end missing
        {0x80, 1, 2, 3},                      // a packet missing for the second pixel
    };
    for (const auto& packets : cut)
    {
        // The picture is two pixels wide. Two of the cases already supply both pixels and still
        // have to fail, because a packet that promises more pixels than the file holds makes the
        // file damaged, even if the missing ones would have been dropped.
        std::vector<unsigned char> file = Header(0, 0, 10, 0, 0, 2, 1, 24, 0x20);
        file.insert(file.end(), packets.begin(), packets.end());
        EXPECT_EQ(ImageReadTGA(Write("cut.tga", file).c_str()), nullptr) << packets.size();
    }
}

TEST_F(ImageTGATest, ColourMappedImagesWithFewColoursBecomeFourBit)
{
    // 2 x 2 using indices 200 and 7 only (200 met first).
    std::vector<unsigned char> file = Header(0, 1, 1, 256, 24, 2, 2, 8, 0x20);
    for (int i = 0; i < 256; ++i)
        Append(file, {i, 0, 255 - i}); // blue, green, red
    // Indices are renumbered in the order they are met, so 200 becomes 0 and 7 becomes 1, and the
    // palette is reordered to match. New entry 0 is old entry 200, with blue 200 and red 255 - 200
    // = 55.
    Append(file, {200, 7, 7, 200});
    RwImage* image = ImageReadTGA(Write("mapped.tga", file).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 4);
    // A 4-bit image still spends a whole byte on each index, so the second pixel is at cpPixels[1]
    // and not in the other half of the first byte.
    EXPECT_EQ(image->cpPixels[0], 0);
    EXPECT_EQ(image->cpPixels[1], 1);
    EXPECT_EQ(image->palette[0].blue, 200);
    EXPECT_EQ(image->palette[0].red, 55);
    EXPECT_EQ(image->palette[1].blue, 7);
    RwImageDestroy(image);

    // Sixteen colours still fit four bits; the rows here are stored bottom
    // first (descriptor 0), so the last stored row is the picture's top.
    std::vector<unsigned char> sixteen = Header(0, 1, 1, 16, 24, 4, 4, 8, 0);
    // Each entry has its own blue, from 0 to 240, so a pixel's blue tells which stored index it
    // came from.
    for (int i = 0; i < 16; ++i)
        Append(sixteen, {i * 16, 0, 9});
    for (int i = 0; i < 16; ++i)
        Append(sixteen, {i});
    image = ImageReadTGA(Write("sixteen.tga", sixteen).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Turns a picture position into the position in the file. The top left pixel (0, 0)
            // gives 3 * 4 + 0 = 12, so its blue must be 192.
            const int stored = (3 - y) * 4 + x;
            // The colour is looked up through the palette because the indices may have been
            // renumbered; the raw index would depend on the order in which they were met.
            const RwRGBA c = image->palette[image->cpPixels[y * image->stride + x]];
            EXPECT_EQ(c.blue, stored * 16) << x << "," << y;
            EXPECT_EQ(c.red, 9) << x << "," << y;
        }
    RwImageDestroy(image);

    // Seventeen colours keep the 8-bit image and the whole palette; run-length this time.
    std::vector<unsigned char> many = Header(0, 1, 9, 2, 32, 17, 1, 8, 0x20);
    // Two 32-bit map entries, stored blue, green, red, alpha. Entry 1 is 5, 6, 7, 8, which gives
    // red 7 and alpha 8.
    Append(many, {1, 2, 3, 4, 5, 6, 7, 8});
    // A literal packet of 0x10 + 1 = 17 indices, one more than four bits can number. Indices 2 to
    // 16 have no map entry in the file, yet the picture is still accepted.
    Append(many, {0x10});
    for (int i = 0; i < 17; ++i)
        Append(many, {i});
    image = ImageReadTGA(Write("many.tga", many).c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 8);
    EXPECT_EQ(image->cpPixels[16], 16);
    EXPECT_EQ(image->palette[1].red, 7);
    EXPECT_EQ(image->palette[1].alpha, 8);
    // The first and the last of the entries that the file leaves out.
    for (int entry : {2, 255})
    {
        const RwRGBA c = image->palette[entry];
        EXPECT_TRUE(c.red == 0 && c.green == 0 && c.blue == 0 && c.alpha == 255)
            << "entry " << entry << ": entries the file does not supply are black";
    }
    RwImageDestroy(image);
}

// A colour map may list more entries than an 8-bit index can reach: the whole
// map is read past, so the indices start where they should, and only the
// first 256 entries make the palette.
TEST_F(ImageTGATest, AColourMapLongerThan256EntriesIsReadWholeAndCut)
{
    constexpr int kEntries = 300;
    std::vector<unsigned char> file = Header(0, 1, 1, kEntries, 24, 18, 1, 8, 0x20);
    // Green holds the high part of the entry number: 0 up to entry 255 and 1 from entry 256 on.
    // Entry 299 is stored as 43, 1, 7.
    for (int i = 0; i < kEntries; ++i)
        Append(file, {i & 0xFF, i >> 8, 7}); // blue, green, red
    // These seventeen indices and the 255 after them make eighteen different ones, too many for
    // four bits, so the image stays 8-bit and its indices can be checked as stored. The 44 entries
    // past the 256th take 132 bytes, which must be passed over before the first index is read.
    for (int i = 0; i < 17; ++i)
        Append(file, {i});
    Append(file, {255});
    RwImage* image = ImageReadTGA(Write("long.tga", file).c_str());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->depth, 8);
    EXPECT_EQ(image->cpPixels[0], 0);
    EXPECT_EQ(image->cpPixels[16], 16);
    EXPECT_EQ(image->cpPixels[17], 255);
    EXPECT_EQ(image->palette[255].blue, 255);
    EXPECT_EQ(image->palette[255].green, 0) << "entry 255, not one past the palette";
    EXPECT_EQ(image->palette[255].alpha, 255) << "24-bit entries are opaque";
    EXPECT_EQ(image->palette[0].red, 7);
    EXPECT_EQ(image->palette[16].red, 7);
    RwImageDestroy(image);
}

TEST_F(ImageTGATest, UnsupportedAndDamagedFilesFailWithTheMessage)
{
    // One damaged or unsupported file: a label for the failure output, the file's bytes, and a
    // piece of text that must be found in the log.
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"16-bit true colour", Header(0, 0, 2, 0, 0, 1, 1, 16, 0), "bit depth=16 type=2"});
    std::vector<unsigned char> cut = Header(0, 0, 2, 0, 0, 4, 4, 24, 0);
    // A picture of 4 x 4 at 24 bits needs 48 bytes of pixels; three are given.
    Append(cut, {1, 2, 3});
    cases.push_back({"pixels cut short", cut, "bit depth=24 type=2"});
    std::vector<unsigned char> huge = Header(0, 0, 10, 0, 0, 65535, 65535, 32, 0);
    // The header claims about 17 GB of pixels, a size that also overflows 32-bit arithmetic. It
    // must be refused without an attempt to allocate it.
    Append(huge, {0xFF, 1, 2, 3, 4});
    cases.push_back({"run-length claiming a huge image", huge, "bit depth=32 type=10"});
    std::vector<unsigned char> hugePlain = Header(0, 0, 2, 0, 0, 65535, 65535, 32, 0);
    Append(hugePlain, {1, 2, 3, 4});
    cases.push_back({"plain pixels claiming a huge image", hugePlain, "bit depth=32 type=2"});
    // Three bytes do not fill the header, so the expected message carries no depth or type.
    cases.push_back({"truncated header", {0, 0, 2}, "ImageReadTGA format not supported"});
    std::vector<unsigned char> badMap = Header(0, 1, 1, 4, 16, 1, 1, 8, 0);
    // Four two-byte entries and one index make nine bytes. The file is complete, so the refusal
    // comes from the entry size and not from missing data.
    Append(badMap, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    cases.push_back({"16-bit colour map", badMap, "bit depth=8 type=1"});
    std::vector<unsigned char> sixteenBit = Header(0, 0, 2, 0, 0, 1, 1, 16, 0);
    // The pixel's two bytes are present, unlike in the first case, so it is the depth that is
    // refused here.
    Append(sixteenBit, {0x1F, 0x7C});
    cases.push_back({"16-bit true colour with its pixel", sixteenBit, "bit depth=16 type=2"});
    std::vector<unsigned char> wideIndices = Header(0, 1, 1, 2, 24, 1, 1, 16, 0);
    // Two whole 24-bit entries and one whole two-byte index: again nothing is missing, and the
    // index width is the reason to refuse.
    Append(wideIndices, {1, 2, 3, 4, 5, 6, 1, 0});
    cases.push_back({"16-bit colour indices", wideIndices, "bit depth=16 type=1"});
    // A whole colour map, but only five of the sixteen index bytes.
    std::vector<unsigned char> cutIndices = Header(0, 1, 1, 2, 24, 4, 4, 8, 0);
    Append(cutIndices, {1, 2, 3, 4, 5, 6, 0, 1, 0, 1, 0});
    cases.push_back({"colour indices cut short", cutIndices, "bit depth=8 type=1"});
    // Sides within the limit, but a few bytes cannot hold their packets.
    std::vector<unsigned char> shortRun = Header(0, 0, 10, 0, 0, 1024, 1024, 32, 0);
    // One packet covers at most 128 pixels, so 1024 x 1024 needs at least 8192 packets of five
    // bytes, 40960 in all. The file holds a single packet.
    Append(shortRun, {0xFF, 1, 2, 3, 4});
    cases.push_back({"run-length true colour far too short", shortRun, "bit depth=32 type=10"});
    std::vector<unsigned char> shortMappedRun = Header(0, 1, 9, 2, 24, 1024, 1024, 8, 0);
    // Six bytes of colour map, then one two-byte packet where at least 8192 would be needed.
    Append(shortMappedRun, {1, 2, 3, 4, 5, 6, 0xFF, 1});
    cases.push_back({"run-length indices far too short", shortMappedRun, "bit depth=8 type=9"});
    for (const Case& c : cases)
    {
        EXPECT_EQ(ImageReadTGA(Write("bad.tga", c.bytes).c_str()), nullptr) << c.what;
        EXPECT_NE(Log().find(c.message), std::string::npos) << c.what << "\n" << Log();
    }
    // A file that does not exist gives null as well.
    EXPECT_EQ(ImageReadTGA(Path("absent.tga").c_str()), nullptr);
}

// A side beyond what an image may have, or none at all, is refused from the
// header: decoding a run-length file first would fill a buffer of the whole
// claimed picture (gigabytes for a file of some megabytes) only to be refused
// after.
TEST_F(ImageTGATest, ASideBeyondTheImageLimitIsRefusedBeforeItsPixelsAreRead)
{
    // Collects the errors reported by the Rw layer during this test, so the loop below can tell
    // who refused the picture.
    const KitErrorLog kitErrors;
    // One side too long in each direction, then one side of zero in each direction. The other side
    // is 1, which keeps the files small.
    const int sides[][2] = {{kRwImageMaxSide + 1, 1}, {1, kRwImageMaxSide + 1}, {0, 1}, {1, 0}};
    for (const auto& side : sides)
        for (const int type : {2, 10})
        {
            SCOPED_TRACE(testing::Message() << side[0] << " x " << side[1] << ", type " << type);
            // Widened before the multiplication, so the product is computed in size_t.
            const size_t pixels = static_cast<size_t>(side[0]) * side[1];
            std::vector<unsigned char> file = Header(0, 0, type, 0, 0, side[0], side[1], 32, 0x20);
            // One packet more than pixels / 128, so the run-length data covers the whole claimed
            // picture. The size is then the one reason left to refuse it; for a zero side this
            // still writes one packet.
            for (size_t packet = 0; packet <= pixels / 128; ++packet)
                Append(file, {0xFF, 1, 2, 3, 4});
            // Plain pixels take four bytes each. The packets written above stay in front and
            // merely count as pixel data, so the file is longer than it needs to be.
            if (type == 2)
                file.resize(file.size() + pixels * 4, 7);
            // The same message is expected again for other sides, so the search starts at the
            // log's present end; a line from an earlier round would otherwise satisfy it.
            const size_t logged = Log().size();
            EXPECT_EQ(ImageReadTGA(Write("wide.tga", file).c_str()), nullptr);
            EXPECT_NE(Log().find("bit depth=32 type=" + std::to_string(type), logged), std::string::npos) << Log();
            // If this message appeared, the size would have got as far as RwImageCreate, which is
            // later than the header check this test asks for.
            EXPECT_EQ(kitErrors.Text().find("RwImageCreate: invalid image"), std::string::npos) << kitErrors.Text();
        }
}

TEST_F(ImageTGATest, ASideOfExactlyTheImageLimitIsRead)
{
    const int sides[][2] = {{kRwImageMaxSide, 1}, {1, kRwImageMaxSide}};
    for (const auto& side : sides)
    {
        SCOPED_TRACE(testing::Message() << side[0] << " x " << side[1]);
        std::vector<unsigned char> file = Header(0, 0, 2, 0, 0, side[0], side[1], 24, 0x20);
        // The other side is 1, so the pixel count equals the limit, at three bytes a pixel.
        file.resize(file.size() + static_cast<size_t>(kRwImageMaxSide) * 3, 0);
        file[file.size() - 1] = 200; // the last pixel's red
        RwImage* image = ImageReadTGA(Write("limit.tga", file).c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, side[0]);
        EXPECT_EQ(image->height, side[1]);
        // The last pixel is the one marked with 200, so finding it shows that the picture was read
        // to its end in both shapes.
        EXPECT_EQ(At(image, side[0] - 1, side[1] - 1).red, 200);
        RwImageDestroy(image);
    }
}

// The reader closes its file whether the picture reads or not: a texture
// load that kept its file would run the game out of handles.
TEST_F(ImageTGATest, ReadingLeavesNoFileOpen)
{
    std::vector<unsigned char> good = Header(0, 0, 2, 0, 0, 1, 1, 24, 0x20);
    Append(good, {1, 2, 3});
    const std::string goodPath = Write("good.tga", good);
    const std::string badPath = Write("bad.tga", Header(0, 0, 2, 0, 0, 1, 1, 16, 0));
    EXPECT_EQ(ImageReadTGA(badPath.c_str()), nullptr); // the log file is open from here on
    const auto before = OpenFileCount();
    // Each round makes one successful and one failed read. A handle kept by either kind would
    // leave the count at least three higher.
    for (int i = 0; i < 3; ++i)
    {
        RwImage* image = ImageReadTGA(goodPath.c_str());
        ASSERT_NE(image, nullptr);
        RwImageDestroy(image);
        EXPECT_EQ(ImageReadTGA(badPath.c_str()), nullptr);
    }
    EXPECT_EQ(OpenFileCount(), before);
}

TEST_F(ImageTGATest, WrittenImagesReadBackWithTheSameRows)
{
    RwImage* image = RwImageCreate(3, 2, 32);
    RwImageAllocatePixels(image);
    for (int i = 0; i < 6; ++i)
    {
        // Channels are in the order red, green, blue, alpha in memory: pixel 5 is 150, 195, 5,
        // 255. Indexing by i * 4 treats the two rows as adjacent, 12 bytes each.
        image->cpPixels[i * 4] = static_cast<unsigned char>(i * 30);
        image->cpPixels[i * 4 + 1] = static_cast<unsigned char>(200 - i);
        image->cpPixels[i * 4 + 2] = static_cast<unsigned char>(i);
        image->cpPixels[i * 4 + 3] = 255;
    }
    ASSERT_EQ(ImageWriteTGA(image, Path("round.tga").c_str()), image);
    const std::vector<unsigned char> bytes = Read("round.tga");
    // Three bytes a pixel: alpha is not written. Descriptor 0, checked below, says that the bottom
    // row comes first.
    ASSERT_EQ(bytes.size(), 18u + 6 * 3);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[16], 24);
    EXPECT_EQ(bytes[17], 0);
    RwImage* back = ImageReadTGA(Path("round.tga").c_str());
    ASSERT_NE(back, nullptr);
    // All 24 bytes can be compared, alpha included, because the source alpha is 255 and a 24-bit
    // file reads back as opaque. Another source alpha would break this check.
    EXPECT_EQ(std::memcmp(back->cpPixels, image->cpPixels, 24), 0);
    RwImageDestroy(back);

    ASSERT_TRUE(RenderWareUtil::SaveImage(image, Path("shot.tga").c_str()));
    // For the same image SaveImage must produce the very bytes that ImageWriteTGA did.
    EXPECT_EQ(Read("shot.tga"), bytes);
    EXPECT_FALSE(RenderWareUtil::SaveImage(image, Path("no/such/folder/shot.tga").c_str()));
    EXPECT_NE(Log().find("RenderWareUtil::SaveImage could not create file"), std::string::npos);
    // A disk that takes nothing: the screenshot is reported as not written,
    // and an earlier run's picture of the same name stays whole.
    const std::vector<unsigned char> earlier = {'o', 'l', 'd'};
    Write("full.tga", earlier);
    // The full device is put under the temporary name, where SaveImage writes before the finished
    // picture takes its real name. Where no such device is available the block is skipped.
    if (PointAtFullDevice(Path("full.tga.tmp")))
    {
        EXPECT_FALSE(RenderWareUtil::SaveImage(image, Path("full.tga").c_str()));
        EXPECT_NE(Log().find("RenderWareUtil::SaveImage could not write file: " + Path("full.tga")), std::string::npos);
        EXPECT_EQ(Read("full.tga"), earlier);
        // symlink_status looks at the name itself and does not follow a link, so a temporary link
        // left behind would be noticed whatever it points to.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Path("full.tga.tmp"))));
    }
    RwImageDestroy(image);
}

// Small pictures fit the C runtime's buffer, so a full disk refuses them only
// when the file is closed: each writer must still answer that it failed.
TEST_F(ImageTGATest, WritersReportAPictureTheDiskDidNotTake)
{
    // Checked before anything is created, so skipping leaves no image or raster to destroy.
    if (!PointAtFullDevice(Path("probe")))
        GTEST_SKIP() << "no full device on this machine";
    RwImage* image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
    std::memset(image->cpPixels, 0x7f, 16);
    RwRaster* raster = RwRasterCreate(2, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    // The writers take different arguments, so each is wrapped in a lambda of one common signature
    // that ignores what it does not need and turns the result into a bool. The lambdas capture
    // nothing, which lets them convert to a plain function pointer.
    struct Case
    {
        const char* name;
        bool (*write)(RwImage* image, RwRaster* raster, const char* path);
    };
    const Case cases[] = {
        {"picture.tga", [](RwImage* i, RwRaster*, const char* p) { return ImageWriteTGA(i, p) != nullptr; }},
        {"alpha.tga", [](RwImage* i, RwRaster*, const char* p) { return ImageWriteTGAWithAlpha(i, p) != nullptr; }},
        {"mask.tga", [](RwImage*, RwRaster* r, const char* p) { return WriteRasterAlphaTGA(r, p) != nullptr; }},
        {"icon.bmp", [](RwImage* i, RwRaster*, const char* p) { return RwImageWriteBMP(i, p) != nullptr; }},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // The same input is first written to an ordinary file. That has to succeed, so the failure
        // that follows can be put down to the full disk and not to the picture.
        ASSERT_TRUE(entry.write(image, raster, Path(std::string("good_") + entry.name).c_str()));
        ASSERT_TRUE(PointAtFullDevice(Path(entry.name)));
        EXPECT_FALSE(entry.write(image, raster, Path(entry.name).c_str()));
    }
    RwRasterDestroy(raster);
    RwImageDestroy(image);
}

// Nothing to write: no image, or an image whose pixels were never allocated.
TEST_F(ImageTGATest, WritersRefuseAMissingImageAndCreateNoFile)
{
    // RwImageAllocatePixels is left out on purpose: the image has a size but no pixels.
    RwImage* empty = RwImageCreate(2, 2, 32);
    ASSERT_NE(empty, nullptr);
    for (auto write : {&ImageWriteTGA, &ImageWriteTGAWithAlpha})
        for (RwImage* image : {static_cast<RwImage*>(nullptr), empty})
        {
            EXPECT_EQ(write(image, Path("none.tga").c_str()), nullptr) << (image == nullptr ? "no image" : "no pixels");
            // A null result alone is not enough: the writer has to check its input before it opens
            // the file, or an empty one would be left behind.
            EXPECT_FALSE(std::filesystem::exists(Path("none.tga")));
        }
    EXPECT_EQ(WriteRasterAlphaTGA(nullptr, Path("none.tga").c_str()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Path("none.tga")));
    RwImageDestroy(empty);
}

TEST_F(ImageTGATest, AlphaTgaOnlyFor8888Rasters)
{
    // 2 x 2, top row alphas 77 and 200, bottom row 10 and 20.
    RwRaster* raster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    // The second row starts one stride further on, which need not be the 8 bytes that two pixels
    // take.
    const int stride = RwRasterGetStride(raster);
    RwRasterEncodePixel(rwRASTERFORMAT8888, RwRGBA{1, 2, 3, 77}, pixels);
    RwRasterEncodePixel(rwRASTERFORMAT8888, RwRGBA{1, 2, 3, 200}, pixels + 4);
    RwRasterEncodePixel(rwRASTERFORMAT8888, RwRGBA{1, 2, 3, 10}, pixels + stride);
    RwRasterEncodePixel(rwRASTERFORMAT8888, RwRGBA{1, 2, 3, 20}, pixels + stride + 4);
    // Unlocked before the call, as the writer needs the raster's pixels itself.
    RwRasterUnlock(raster);
    ASSERT_EQ(WriteRasterAlphaTGA(raster, Path("alpha.tga").c_str()), raster);
    const std::vector<unsigned char> bytes = Read("alpha.tga");
    // Header, then 256 grey entries of three bytes, 768 in all, then one index byte for each of
    // the four pixels. The alpha value serves directly as the index.
    ASSERT_EQ(bytes.size(), 18u + 768 + 4);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], 1);
    // Entry 99 starts at byte 18 + 297 = 315, and its value equals its number.
    EXPECT_EQ(bytes[18 + 3 * 99], 99); // the grey ramp
    const std::vector<unsigned char> indices(bytes.begin() + 18 + 768, bytes.end());
    EXPECT_EQ(indices, (std::vector<unsigned char>{10, 20, 77, 200})) << "bottom row first";
    EXPECT_NE(RwRasterLock(raster, 0, rwRASTERLOCKREAD), nullptr) << "the raster is left unlocked";
    RwRasterUnlock(raster);
    RwImage* back = ImageReadTGA(Path("alpha.tga").c_str());
    ASSERT_NE(back, nullptr);
    // The ramp turns each alpha into a grey of the same value, so any colour channel of the
    // picture read back shows the alpha. The rows are also the right way up again.
    EXPECT_EQ(At(back, 1, 0).green, 200);
    EXPECT_EQ(At(back, 0, 1).green, 10);
    RwImageDestroy(back);
    RwRasterDestroy(raster);

    // A 565 raster has no alpha to write: the result is null, no file appears and the log names
    // the function.
    RwRaster* opaque = RwRasterCreate(2, 1, 16, rwRASTERTYPETEXTURE | rwRASTERFORMAT565);
    EXPECT_EQ(WriteRasterAlphaTGA(opaque, Path("opaque.tga").c_str()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Path("opaque.tga")));
    EXPECT_NE(Log().find("WriteRasterAlphaTGA"), std::string::npos);
    RwRasterDestroy(opaque);
}

TEST_F(ImageTGATest, ConvertRasterDepthPalettisesACopy)
{
    RwRaster* raster = RwRasterCreate(4, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    // Four pixels but three different colours, so a 16-entry palette holds them exactly and the
    // comparison needs no tolerance. The last one is half transparent, to check that the palette
    // carries alpha.
    const RwRGBA colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 128}};
    for (int i = 0; i < 4; ++i)
        RwRasterEncodePixel(rwRASTERFORMAT8888, colours[i], pixels + i * 4);
    RwRasterUnlock(raster);
    RwRaster* converted = ConvertRasterDepth(raster, 4);
    ASSERT_NE(converted, nullptr);
    // The format value can hold other bits too, so it is masked before the comparison.
    EXPECT_EQ(RwRasterGetFormat(converted) & rwRASTERFORMATPAL4, rwRASTERFORMATPAL4);
    RwImage* image = RwImageCreate(4, 1, 32);
    RwImageAllocatePixels(image);
    // Copying into a 32-bit image resolves the palette, so colours can be compared without knowing
    // which entry each one got.
    RwImageSetFromRaster(image, converted);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(At(image, i, 0).red, colours[i].red) << i;
        EXPECT_EQ(At(image, i, 0).alpha, colours[i].alpha) << i;
    }
    EXPECT_NE(Log().find("to bitdept 4"), std::string::npos);
    RwImageDestroy(image);
    // The conversion returns a raster of its own, so it and the source are destroyed separately.
    RwRasterDestroy(converted);
    RwRasterDestroy(raster);
}

TEST_F(ImageTGATest, WritingWithAlphaKeepsEveryChannel)
{
    RwImage* image = RwImageCreate(3, 2, 32);
    RwImageAllocatePixels(image);
    // The 24 bytes run from 1 to 231 and are all different, so any exchanged channel, pixel or row
    // is noticed.
    for (int i = 0; i < 3 * 2 * 4; ++i)
        image->cpPixels[i] = static_cast<RwUInt8>(i * 10 + 1);
    ASSERT_EQ(ImageWriteTGAWithAlpha(image, Path("alpha.tga").c_str()), image);
    const std::vector<unsigned char> bytes = Read("alpha.tga");
    ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 4);
    EXPECT_EQ(bytes[16], 32);
    // The low bits of the descriptor give the number of alpha bits, 8 here. Bit 0x20 is clear, so
    // the bottom row is stored first.
    EXPECT_EQ(bytes[17], 8);
    RwImage* back = ImageReadTGA(Path("alpha.tga").c_str());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->depth, 32);
    // Pixels are compared one at a time with each image's own stride, since the two may lay out
    // their rows differently.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(std::memcmp(back->cpPixels + y * back->stride + x * 4, image->cpPixels + y * image->stride + x * 4,
                                  4),
                      0)
                << x << "," << y;
    RwImageDestroy(back);
    RwImageDestroy(image);
}

TEST_F(ImageTGATest, ScreenshotsKeepSidesBeyondOneByteAndPalettedColours)
{
    // Wide and tall enough that each side needs its high byte.
    RwImage* wide = RwImageCreate(300, 260, 32);
    // 300 is 1 * 256 + 44 and 260 is 1 * 256 + 4. A writer that lost the high bytes would give a
    // picture of 44 x 4.
    RwImageAllocatePixels(wide);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
        {
            RwUInt8* p = wide->cpPixels + y * wide->stride + x * 4;
            p[0] = static_cast<RwUInt8>(x);
            p[1] = static_cast<RwUInt8>(y);
            p[2] = static_cast<RwUInt8>(x + y);
            p[3] = 255;
        }
    RwImage* paletted = RwImageCreate(3, 2, 8);
    RwImageAllocatePixels(paletted);
    paletted->palette[1] = RwRGBA{200, 10, 20, 255};
    paletted->palette[7] = RwRGBA{5, 150, 250, 255};
    // Entry 0 is used although no colour was set for it: the check below takes the wanted colour
    // from the image itself, whatever the entry holds.
    const RwUInt8 indices[] = {1, 7, 0, 7, 7, 1};
    // i / 3 is the row and i % 3 the column: i = 4 puts index 7 at row 1, column 1.
    for (int i = 0; i < 6; ++i)
        paletted->cpPixels[(i / 3) * paletted->stride + i % 3] = indices[i];

    for (RwImage* image : {wide, paletted})
    {
        SCOPED_TRACE(image->depth);
        ASSERT_TRUE(RenderWareUtil::SaveImage(image, Path("shot.tga").c_str()));
        RwImage* back = ImageReadTGA(Path("shot.tga").c_str());
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->width, image->width);
        ASSERT_EQ(back->height, image->height);
        int wrong = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
            {
                // At yields a colour for paletted and 32-bit images alike, so one comparison
                // serves both. Alpha is left out, because a 24-bit screenshot does not carry it.
                const RwRGBA want = At(image, x, y);
                const RwRGBA got = At(back, x, y);
                if (got.red != want.red || got.green != want.green || got.blue != want.blue)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        RwImageDestroy(back);
    }
    RwImageDestroy(paletted);
    RwImageDestroy(wide);
}

TEST_F(ImageTGATest, AScreenshotWithoutPixelsIsAFailureAndNoFile)
{
    RwImage* empty = RwImageCreate(4, 4, 32);
    // The folder exists, so the missing pixels are what makes this fail.
    EXPECT_FALSE(RenderWareUtil::SaveImage(empty, Path("empty.tga").c_str()));
    EXPECT_FALSE(std::filesystem::exists(Path("empty.tga")));
    RwImageDestroy(empty);
}

TEST_F(ImageTGATest, ConvertRasterDepthGivesEachDepthItsFormatAndTheSameColours)
{
    struct Case
    {
        int depth;
        int palette; // the palette format expected, 0 for none
    };
    const Case cases[] = {{8, rwRASTERFORMATPAL8}, {32, 0}};
    // Three colours fit a 256-entry palette without loss, so exact equality is expected at both
    // depths, including the alpha of 64.
    const RwRGBA colours[3] = {{255, 0, 0, 255}, {0, 128, 255, 255}, {10, 20, 30, 64}};
    RwRaster* raster = RwRasterCreate(3, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    for (int i = 0; i < 3; ++i)
        RwRasterEncodePixel(rwRASTERFORMAT8888, colours[i], pixels + i * 4);
    RwRasterUnlock(raster);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        RwRaster* converted = ConvertRasterDepth(raster, c.depth);
        ASSERT_NE(converted, nullptr);
        EXPECT_EQ(RwRasterGetWidth(converted), 3);
        // Masked with both palette bits, so the 8-bit result must not carry the 4-bit flag, and
        // the 32-bit one must carry neither.
        EXPECT_EQ(RwRasterGetFormat(converted) & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8), c.palette);
        RwImage* image = RwImageCreate(3, 1, 32);
        RwImageAllocatePixels(image);
        RwImageSetFromRaster(image, converted);
        for (int i = 0; i < 3; ++i)
        {
            const RwRGBA got = At(image, i, 0);
            EXPECT_EQ(got.red, colours[i].red) << i;
            EXPECT_EQ(got.green, colours[i].green) << i;
            EXPECT_EQ(got.blue, colours[i].blue) << i;
            EXPECT_EQ(got.alpha, colours[i].alpha) << i;
        }
        RwImageDestroy(image);
        RwRasterDestroy(converted);
    }
    RwRasterDestroy(raster);
}
