/*
 * Checks chunk streams over memory blocks, files and user callbacks, and the plug-in registry that
 * reads and writes extension data through them. Input is mostly laid out by hand as 12-byte
 * headers (type, payload size, library stamp) followed by payload, so that sizes can be wrong on
 * purpose. Memory read streams work directly on the caller's bytes, which must stay alive and
 * unmoved until the close. A memory stream opened for writing hands its block over when it is
 * closed, and the test then releases it with RwFree.
 */
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwStream.h"

#include "tests/core/TempFolder.h"
#include "tests/core/FullDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
// Stream bytes built by hand, as the format describes them.
class Bytes
{
public:
    // Appends the lowest byte first whatever the host's byte order: 0x1C02FFFF becomes FF FF 02
    // 1C.
    Bytes& U32(RwUInt32 v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<RwUInt8>(v >> (8 * i)));
        return *this;
    }
    // The size counts the payload without these 12 bytes and is not checked against what follows,
    // which lets a test announce more than it supplies. The default stamp stands for version
    // 0x37002, build 0xFFFF.
    Bytes& Header(RwUInt32 type, RwUInt32 size, RwUInt32 stamp = 0x1C02FFFF) { return U32(type).U32(size).U32(stamp); }
    std::vector<RwUInt8> data;
};

// The stream reads the vector's storage in place, so the vector must not grow or die while the
// stream is open.
RwStream* OpenRead(std::vector<RwUInt8>& bytes, RwMemory& memory)
{
    memory = {bytes.data(), static_cast<RwUInt32>(bytes.size())};
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
}

// Bytes behind a custom stream, read through its read callback.
struct CustomSource
{
    std::vector<RwUInt8> bytes;
    // Read position, moved on by the callbacks; it stays within bytes.size().
    size_t at = 0;
    bool closed = false;

    // The callbacks get this object's address, so it must not be moved or destroyed while a stream
    // uses it. Everything but the read callback stays null, and a test adds what it needs to the
    // returned struct.
    RwStreamCustom Reader()
    {
        RwStreamCustom custom{};
        custom.data = this;
        custom.sfnread = [](void* data, void* buffer, RwUInt32 length) -> RwUInt32 {
            auto* s = static_cast<CustomSource*>(data);
            // Near the end this gives a short count, and 0 once the bytes are used up; the stream
            // has to notice that itself.
            const size_t n = std::min<size_t>(length, s->bytes.size() - s->at);
            std::memcpy(buffer, s->bytes.data() + s->at, n);
            s->at += n;
            return static_cast<RwUInt32>(n);
        };
        return custom;
    }
};

}

TEST(RwStreamTest, LibraryStampPacksAndUnpacks)
{
    // The version's 0x7000 above 0x30000 moves up 14 bits to 0x1C000000, its low 2 goes to bit 16
    // as 0x00020000, and the build fills the lower half.
    EXPECT_EQ(RwLibraryStampFromVersion(0x37002, 0xFFFF), 0x1C02FFFFu);
    struct Case
    {
        RwUInt32 stamp;
        RwUInt32 version;
        RwUInt32 build;
    } cases[] = {
        {0x1C02FFFF, 0x37002, 0xFFFF},
        {0x1803FFFF, 0x36003, 0xFFFF},
        {0x0400FFFF, 0x31000, 0xFFFF},
        {0x00000310, 0x31000, 0}, // the old unpacked form
        {0x00000302, 0x30200, 0},
    };
    for (const Case& c : cases)
    {
        RwUInt32 version = 0;
        RwUInt32 build = 0;
        // The old form is the version without its last two hex digits: 0x302 stands for 0x30200,
        // and the build reads as 0.
        RwVersionFromLibraryStamp(c.stamp, &version, &build);
        EXPECT_EQ(version, c.version) << std::hex << c.stamp;
        EXPECT_EQ(build, c.build) << std::hex << c.stamp;
    }
}

TEST(RwStreamTest, FindChunkSkipsOtherChunksBySize)
{
    // The walk passes 12 + 8 bytes and then 12 + 4, so the clump's header starts at byte 36 and
    // its payload at byte 48.
    Bytes b;
    b.Header(0x0B, 8).U32(1).U32(2);           // a world, skipped
    b.Header(0x99, 4, 0x00000310).U32(0xAAAA); // an unknown chunk in the old stamp form
    b.Header(rwID_CLUMP, 4).U32(0x12345678);
    RwMemory memory;
    RwStream* stream = OpenRead(b.data, memory);
    RwUInt32 length = 0;
    RwUInt32 version = 0;
    // On success the stream stands right behind the found header, so the payload can be read at
    // once.
    ASSERT_TRUE(RwStreamFindChunk(stream, rwID_CLUMP, &length, &version));
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(version, 0x37002u);
    RwInt32 value = 0;
    ASSERT_NE(RwStreamReadInt32(stream, &value, 4), nullptr);
    EXPECT_EQ(value, 0x12345678);
    // The search goes on from the current position, which is now the end of the data, so the same
    // clump is not found twice.
    EXPECT_FALSE(RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr));
    RwStreamClose(stream, nullptr);
}

TEST(RwStreamTest, BadHeadersFailTheWalk)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // The header announces 1000 bytes of payload, but only 4 follow.
    cases.push_back({"size beyond the data", Bytes().Header(0x0B, 1000).U32(0)});
    cases.push_back({"version 3.0", Bytes().Header(0x0B, 0, 0x00000300)});
    cases.push_back({"version 3.8", Bytes().Header(0x0B, 0, RwLibraryStampFromVersion(0x38000, 0))});
    // Two words are 8 bytes, 4 short of a whole header.
    cases.push_back({"truncated header", Bytes().U32(0x10).U32(0)});
    for (Case& c : cases)
    {
        RwMemory memory;
        RwStream* stream = OpenRead(c.bytes.data, memory);
        EXPECT_FALSE(RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr)) << c.what;
        RwStreamClose(stream, nullptr);
    }
}

TEST(RwStreamTest, MemoryWriteThenReadRoundTrip)
{
    RwMemory written{};
    // A write stream needs no block to start with: it collects the bytes itself and hands them out
    // through the close.
    RwStream* out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(RwStreamWriteChunkHeader(out, rwID_STRUCT, 8), nullptr);
    // One negative value and one that does not fit 16 bits, so a lost sign or a narrowed integer
    // would show.
    const RwInt32 ints[2] = {-5, 70000};
    RwStreamWriteInt32(out, ints, sizeof(ints));
    RwStreamWriteString(out, "tree");
    // "tree" and its terminator take 5 bytes, padded to 8, so the string chunk is 20 bytes and the
    // total is 12 + 8 + 20 = 40.
    EXPECT_EQ(RwStreamTell(out), 12u + 8u + static_cast<RwUInt32>(RwStringChunkSize("tree")));
    RwStreamClose(out, &written);
    ASSERT_NE(written.start, nullptr);

    RwStream* in = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &written);
    RwChunkHeaderInfo info;
    ASSERT_NE(RwStreamReadChunkHeaderInfo(in, &info), nullptr);
    EXPECT_EQ(info.type, static_cast<RwUInt32>(rwID_STRUCT));
    EXPECT_EQ(info.version, 0x37002u);
    RwInt32 back[2];
    ASSERT_NE(RwStreamReadInt32(in, back, sizeof(back)), nullptr);
    EXPECT_EQ(back[0], -5);
    EXPECT_EQ(back[1], 70000);
    // Room for two characters and the terminator. The read still consumes the whole chunk, which
    // is why nothing remains afterwards.
    char name[3];
    ASSERT_NE(RwStreamReadString(in, name, sizeof(name)), nullptr);
    EXPECT_STREQ(name, "tr"); // cut to the capacity
    EXPECT_EQ(RwStreamRemaining(in), 0);
    RwStreamClose(in, nullptr);
    // Freed after the read stream is closed, because that stream was reading from this block.
    RwFree(written.start);
}

// A memory stream hands out only what is left of its block; a stream is read
// or written, never both; appending starts from the block given; the block
// given to a read stream's close is left as it was.
TEST(RwStreamTest, MemoryStreamsKeepToTheirBlockAndTheirAccess)
{
    std::vector<RwUInt8> bytes(10);
    // Byte i holds i + 1, so a value tells its position: after 6 bytes have been read, the next
    // one is 7.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<RwUInt8>(i + 1);
    RwMemory memory;
    RwStream* in = OpenRead(bytes, memory);
    ASSERT_NE(in, nullptr);
    RwUInt8 buffer[8] = {};
    EXPECT_EQ(RwStreamRead(in, buffer, 6), 6u);
    // The filler shows which bytes the short read touches: 4 of the 10 are left, so buffer[4] must
    // keep 0xEE.
    std::fill(std::begin(buffer), std::end(buffer), RwUInt8{0xEE});
    EXPECT_EQ(RwStreamRead(in, buffer, 6), 4u);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[3], 10);
    EXPECT_EQ(buffer[4], 0xEE); // nothing past the block is copied
    EXPECT_EQ(RwStreamTell(in), 10u);
    EXPECT_EQ(RwStreamRead(in, buffer, 1), 0u);
    EXPECT_EQ(RwStreamWrite(in, buffer, 1), nullptr);
    // The length of 3 differs from the stream's real 10, so a close that filled in this struct
    // would be noticed.
    RwMemory untouched{bytes.data(), 3};
    EXPECT_TRUE(RwStreamClose(in, &untouched));
    EXPECT_EQ(untouched.start, bytes.data());
    EXPECT_EQ(untouched.length, 3u);

    // The three bytes belong to the vector, while the block that comes back is given to RwFree, so
    // appending has to work on a copy.
    RwMemory existing{bytes.data(), 3};
    RwStream* out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMAPPEND, &existing);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RwStreamRead(out, buffer, 1), 0u);
    const RwUInt8 more[2] = {0x40, 0x41};
    ASSERT_NE(RwStreamWrite(out, more, 2), nullptr);
    RwMemory appended{};
    RwStreamClose(out, &appended);
    ASSERT_EQ(appended.length, 5u);
    EXPECT_EQ(std::vector<RwUInt8>(appended.start, appended.start + 5),
              (std::vector<RwUInt8>{1, 2, 3, 0x40, 0x41}));
    RwFree(appended.start);

    // Writing (not appending) starts from nothing whatever block is given,
    // and a write stream cannot skip.
    out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &existing);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RwStreamSkip(out, 1), nullptr);
    ASSERT_NE(RwStreamWrite(out, more, 1), nullptr);
    RwMemory written{};
    RwStreamClose(out, &written);
    ASSERT_EQ(written.length, 1u);
    EXPECT_EQ(written.start[0], 0x40);
    RwFree(written.start);

    RwMemory empty{nullptr, 0};
    in = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &empty);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(RwStreamRemaining(in), 0);
    RwStreamClose(in, nullptr);
    // A null start is accepted above with length 0, as an empty stream; here it claims 4 bytes
    // that do not exist, so the open is refused.
    RwMemory noBlock{nullptr, 4};
    EXPECT_EQ(RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &noBlock), nullptr);
    EXPECT_EQ(RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, nullptr), nullptr);
    EXPECT_EQ(RwStreamOpen(rwSTREAMMEMORY, rwNASTREAMACCESS, &memory), nullptr);
    EXPECT_EQ(RwStreamOpen(rwSTREAMMEMORY, static_cast<RwStreamAccessType>(4), &memory), nullptr);
}

// A string chunk holds the text and its terminator padded to whole words.
// A stored string without a terminator is cut at its chunk's end; a
// capacity of 0 only moves past the chunk.
TEST(RwStreamTest, StringChunksArePaddedToWordsAndReadWithinTheirChunk)
{
    // The padded size is the text plus its terminator, rounded up to a multiple of 4: "abc" takes
    // 4 bytes and stays at 4, "abcd" takes 5 and becomes 8.
    const struct
    {
        const char* text;
        RwUInt32 padded;
    } cases[] = {{"", 4}, {"abc", 4}, {"abcd", 8}, {"abcdefg", 8}, {"abcdefgh", 12}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(RwStringChunkSize(c.text), static_cast<RwInt32>(12 + c.padded)) << c.text;
        RwMemory written{};
        RwStream* out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        ASSERT_NE(RwStreamWriteString(out, c.text), nullptr);
        RwStreamClose(out, &written);
        ASSERT_EQ(written.length, 12 + c.padded) << c.text;
        RwUInt32 length = 0;
        // The size field is the second word of the header. It counts the padding but not the
        // header.
        std::memcpy(&length, written.start + 4, 4);
        EXPECT_EQ(length, c.padded) << c.text;
        // The last byte is the terminator or padding, and must be 0 in both cases.
        EXPECT_EQ(written.start[written.length - 1], 0) << c.text;
        RwStream* in = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &written);
        char text[16];
        ASSERT_NE(RwStreamReadString(in, text, sizeof(text)), nullptr);
        EXPECT_STREQ(text, c.text);
        RwStreamClose(in, nullptr);
        RwFree(written.start);
    }

    Bytes unterminated;
    // Written lowest byte first, the first payload is "abcd" with no terminator and the second is
    // "abc" with one.
    unterminated.Header(rwID_STRING, 4).U32(0x64636261).Header(rwID_STRING, 4).U32(0x00636261);
    RwMemory memory;
    RwStream* in = OpenRead(unterminated.data, memory);
    char text[16];
    // With the buffer full of x, the string can end after "abcd" only if the reader adds the
    // terminator itself.
    std::memset(text, 'x', sizeof(text));
    ASSERT_NE(RwStreamReadString(in, text, sizeof(text)), nullptr);
    EXPECT_STREQ(text, "abcd");
    std::memset(text, 'x', sizeof(text));
    // Not even a terminator may be written at capacity 0, so the x stays, but the call still
    // succeeds and consumes the chunk.
    ASSERT_NE(RwStreamReadString(in, text, 0), nullptr);
    EXPECT_EQ(text[0], 'x');
    EXPECT_EQ(RwStreamRemaining(in), 0);
    RwStreamClose(in, nullptr);
}

TEST(RwStreamTest, FileStreamsGoThroughTheOpenHook)
{
    const TempFolder folder;
    const std::string path = folder.Disk("hooked.bin");
    // Static because the hook is a lambda without captures and could not reach a plain local. It
    // is cleared because it would otherwise keep the entries of an earlier run in the same
    // process.
    static std::vector<std::string> opened;
    opened.clear();
    // The hook notes name and mode and then does the real open through RwDiskFileOpen. The
    // previous hook is kept so that it can be put back for later tests.
    RwFileOpenHook previous = RwSetFileOpenHook([](const char* name, const char* mode) {
        opened.push_back(std::string(name) + " " + mode);
        return RwDiskFileOpen(name, mode);
    });
    RwStream* out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.c_str());
    ASSERT_NE(out, nullptr);
    // A chunk to skip on the way: the file stream seeks past it.
    const RwUInt32 skipped[2] = {0xAAAAAAAA, 0xBBBBBBBB};
    RwStreamWriteChunkHeader(out, 0x99, sizeof(skipped));
    RwStreamWrite(out, skipped, sizeof(skipped));
    RwStreamWriteChunkHeader(out, rwID_CLUMP, 4);
    const RwInt32 payload = 0x5EED;
    RwStreamWriteInt32(out, &payload, 4);
    RwStreamClose(out, nullptr);
    RwStream* in = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.c_str());
    ASSERT_NE(in, nullptr);
    // Two headers of 12 bytes with payloads of 8 and 4 make 36.
    EXPECT_EQ(RwStreamRemaining(in), 12 + 8 + 12 + 4);
    EXPECT_TRUE(RwStreamFindChunk(in, rwID_CLUMP, nullptr, nullptr));
    RwInt32 value = 0;
    ASSERT_NE(RwStreamReadInt32(in, &value, 4), nullptr);
    EXPECT_EQ(value, payload);
    EXPECT_EQ(RwStreamSkip(in, 1), nullptr); // nothing left to skip
    RwStreamClose(in, nullptr);
    // The failed open goes through the hook as well, which accounts for the third entry counted
    // below.
    EXPECT_EQ(RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, (path + ".missing").c_str()), nullptr);
    RwSetFileOpenHook(previous);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], path + " wb");
    EXPECT_EQ(opened[1], path + " rb");
}

TEST(RwStreamTest, ClosingAFileThatTheDiskRefusedFails)
{
    const TempFolder folder;
    const std::filesystem::path path = folder.Disk("full.dff");
    if (!PointAtFullDevice(path))
        GTEST_SKIP() << "no full device on this machine";
    // The header fits the C runtime's buffer: writing it succeeds, closing
    // the stream is where the loss shows.
    RwStream* out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.string().c_str());
    ASSERT_NE(out, nullptr);
    EXPECT_NE(RwStreamWriteChunkHeader(out, rwID_CLUMP, 0), nullptr);
    EXPECT_FALSE(RwStreamClose(out, nullptr));

    // The same steps on an ordinary path must succeed, which ties the failure above to the full
    // device.
    out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, folder.Disk("fine.dff").c_str());
    ASSERT_NE(out, nullptr);
    RwStreamWriteChunkHeader(out, rwID_CLUMP, 0);
    EXPECT_TRUE(RwStreamClose(out, nullptr));
}

TEST(RwStreamTest, CustomStreamsCallTheirCallbacks)
{
    CustomSource source;
    Bytes b;
    // The search has to pass the 4-byte payload of the first chunk, which puts the skip callback
    // to work.
    b.Header(0x55, 4).U32(7).Header(rwID_TEXDICTIONARY, 0);
    source.bytes = b.data;
    RwStreamCustom custom = source.Reader();
    custom.sfnclose = [](void* data) -> RwBool {
        static_cast<CustomSource*>(data)->closed = true;
        return true;
    };
    custom.sfnskip = [](void* data, RwUInt32 offset) -> RwBool {
        auto* s = static_cast<CustomSource*>(data);
        // Checked before moving, so a refused skip leaves the position as it was.
        if (s->at + offset > s->bytes.size())
            return false;
        s->at += offset;
        return true;
    };
    RwStream* stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &custom);
    ASSERT_NE(stream, nullptr);
    // Without a callback that tells the remaining length, the stream reports -1 for unknown.
    EXPECT_EQ(RwStreamRemaining(stream), -1);
    EXPECT_TRUE(RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr));
    EXPECT_TRUE(RwStreamClose(stream, nullptr));
    EXPECT_TRUE(source.closed);

    // A source that tells its length lets the stream refuse a chunk that
    // claims more than is left, before anything of it is read.
    CustomSource sized;
    // The header announces 8 bytes but 4 follow, so the source holds 12 + 4 = 16 bytes in total.
    sized.bytes = Bytes().Header(0x55, 8).U32(7).data;
    RwStreamCustom known = sized.Reader();
    known.sfnremaining = [](void* data) -> int64_t {
        const auto* s = static_cast<CustomSource*>(data);
        return static_cast<int64_t>(s->bytes.size() - s->at);
    };
    stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &known);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(RwStreamRemaining(stream), 16);
    RwChunkHeaderInfo info;
    EXPECT_EQ(RwStreamReadChunkHeaderInfo(stream, &info), nullptr);
    // The header's 12 bytes were consumed and no more: the size was refused by comparing it with
    // the 4 bytes left.
    EXPECT_EQ(sized.at, 12u);
    RwStreamClose(stream, nullptr);
}

// A custom stream writes through its callback and fails without one.
TEST(RwStreamTest, CustomStreamsWriteThroughTheirCallback)
{
    std::vector<RwUInt8> sink;
    RwStreamCustom custom{};
    custom.data = &sink;
    // Receives the data pointer set above, so the sink must outlive the stream.
    custom.sfnwrite = [](void* data, const void* buffer, RwUInt32 length) -> RwBool {
        auto* out = static_cast<std::vector<RwUInt8>*>(data);
        const auto* bytes = static_cast<const RwUInt8*>(buffer);
        out->insert(out->end(), bytes, bytes + length);
        return true;
    };
    RwStream* stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &custom);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(RwStreamWriteChunkHeader(stream, rwID_CLUMP, 0), nullptr);
    EXPECT_EQ(RwStreamTell(stream), 12u);
    RwStreamClose(stream, nullptr);
    ASSERT_EQ(sink.size(), 12u);
    // The type is the first header word, lowest byte first, so a type below 256 shows up whole in
    // byte 0.
    EXPECT_EQ(sink[0], rwID_CLUMP);

    // Opening still succeeds without a write callback. The lack shows at the first write, which
    // fails and leaves the position at 0.
    custom.sfnwrite = nullptr;
    stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &custom);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(RwStreamWriteChunkHeader(stream, rwID_CLUMP, 0), nullptr);
    EXPECT_EQ(RwStreamTell(stream), 0u);
    RwStreamClose(stream, nullptr);
}

// From a stream of unknown length, long byte runs are read in pieces; a run
// that the source cannot fill fails and leaves nothing behind.
TEST(RwStreamTest, LongReadsFromAStreamOfUnknownLengthComeWholeOrNotAtAll)
{
    CustomSource source;
    // One and a half mebibytes, 1572864 bytes.
    source.bytes.resize((3u << 20) / 2);
    // i * 13 alone repeats every 256 bytes. Adding i >> 16 changes the pattern every 64 KiB, so a
    // piece that lands a whole number of such blocks off would differ.
    for (size_t i = 0; i < source.bytes.size(); ++i)
        source.bytes[i] = static_cast<RwUInt8>(i * 13 + (i >> 16));
    RwStreamCustom custom = source.Reader();
    RwStream* stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &custom);
    ASSERT_NE(stream, nullptr);
    // The three bytes present beforehand must be replaced, not appended to.
    std::vector<RwUInt8> out{1, 2, 3};
    ASSERT_TRUE(RwStreamReadBytes(stream, out, static_cast<RwUInt32>(source.bytes.size() - 8)));
    ASSERT_EQ(out.size(), source.bytes.size() - 8);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), source.bytes.begin()));
    // Only 8 bytes were left over, so 9 cannot be filled. The vector still holds the long run from
    // before and must come back empty.
    EXPECT_FALSE(RwStreamReadBytes(stream, out, 9));
    EXPECT_TRUE(out.empty());
    RwStreamClose(stream, nullptr);
}

// A custom stream without a skip callback skips by reading and dropping,
// in pieces when the skip is long, and fails when the bytes run out.
TEST(RwStreamTest, CustomStreamsWithoutSkipReadPastWhatTheySkip)
{
    CustomSource source;
    source.bytes.resize(10000);
    for (size_t i = 0; i < source.bytes.size(); ++i)
        source.bytes[i] = static_cast<RwUInt8>(i * 7);
    RwStreamCustom custom = source.Reader();
    RwStream* stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &custom);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(RwStreamSkip(stream, 9000), nullptr);
    EXPECT_EQ(RwStreamTell(stream), 9000u);
    // The source has moved as far as the stream: the skipped bytes really went through the read
    // callback.
    EXPECT_EQ(source.at, 9000u);
    RwUInt8 next = 0;
    ASSERT_EQ(RwStreamRead(stream, &next, 1), 1u);
    // 9000 * 7 is 63000, whose low byte is 24; a skip that was off by one would give 17 or 31.
    EXPECT_EQ(next, static_cast<RwUInt8>(9000 * 7));
    // 9001 bytes are used by now, so 999 remain, one too few.
    EXPECT_EQ(RwStreamSkip(stream, 1000), nullptr);
    RwStreamClose(stream, nullptr);
}

TEST(RwStreamTest, ReadBytesRefusesSizesBeyondTheData)
{
    std::vector<RwUInt8> bytes(16, 1);
    RwMemory memory;
    RwStream* stream = OpenRead(bytes, memory);
    std::vector<RwUInt8> out;
    // The refusal leaves the vector empty and the stream in place, so the read of all 16 bytes
    // below still works.
    EXPECT_FALSE(RwStreamReadBytes(stream, out, 0x7FFFFFFF));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(RwStreamReadBytes(stream, out, 16));
    EXPECT_EQ(out.size(), 16u);
    RwStreamClose(stream, nullptr);
}

// A memory stream lends its own bytes; any other stream's are copied. Either
// way a short stream fails and a memory stream stays where it was.
TEST(RwStreamTest, StreamBytesLendMemoryAndCopyOtherStreams)
{
    std::vector<RwUInt8> bytes(32);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<RwUInt8>(i);
    RwMemory memory;
    RwStream* stream = OpenRead(bytes, memory);
    ASSERT_NE(RwStreamSkip(stream, 4), nullptr);
    RwStreamBytes lent;
    ASSERT_TRUE(lent.Read(stream, 8));
    // The same address proves that nothing was copied, so lent data is valid only as long as the
    // caller's block.
    EXPECT_EQ(lent.Data(), bytes.data() + 4);
    EXPECT_EQ(lent.Size(), 8u);
    EXPECT_EQ(RwStreamTell(stream), 12u);
    RwStreamBytes tooLong;
    // 12 of the 32 bytes are used and 20 are left, so 21 is one too many.
    EXPECT_FALSE(tooLong.Read(stream, 21));
    EXPECT_EQ(RwStreamTell(stream), 12u);
    RwStreamBytes rest;
    ASSERT_TRUE(rest.Read(stream, 20));
    EXPECT_EQ(rest.Data()[19], 31);
    RwStreamClose(stream, nullptr);

    // Points at the original vector instead of holding a copy, so the address check below compares
    // against the true source bytes.
    struct Source
    {
        const std::vector<RwUInt8>* bytes;
        size_t at = 0;
    } source{&bytes};
    RwStreamCustom custom{};
    custom.data = &source;
    custom.sfnread = [](void* data, void* buffer, RwUInt32 length) -> RwUInt32 {
        Source& s = *static_cast<Source*>(data);
        const RwUInt32 n = static_cast<RwUInt32>(std::min<size_t>(length, s.bytes->size() - s.at));
        std::memcpy(buffer, s.bytes->data() + s.at, n);
        s.at += n;
        return n;
    };
    stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &custom);
    RwStreamBytes copied;
    ASSERT_TRUE(copied.Read(stream, 16));
    EXPECT_NE(copied.Data(), bytes.data());
    EXPECT_EQ(0, std::memcmp(copied.Data(), bytes.data(), 16));
    RwStreamBytes pastTheEnd;
    // 16 bytes are left. This stream has no callback for its remaining length, so the shortage
    // shows up as a short read.
    EXPECT_FALSE(pastTheEnd.Read(stream, 17));
    RwStreamClose(stream, nullptr);
}

// Readers nest (a clump's reader holds its payload while the geometry reader
// reads its own): buffers lent at the same time never share storage, a lent
// buffer starts empty, and only small buffers go back to be lent again.
TEST(RwStreamTest, ScratchBuffersAreEmptyDistinctAndOnlySmallOnesAreReused)
{
    // Kept for comparing addresses and not for reading, since the buffer's holder is gone by then.
    const RwUInt8* reused = nullptr;
    {
        RwScratchBytes outer;
        outer.Get().assign(100, 7);
        RwScratchBytes inner;
        EXPECT_TRUE(inner.Get().empty());
        inner.Get().assign(50, 9);
        EXPECT_NE(inner.Get().data(), outer.Get().data());
        EXPECT_EQ(outer.Get()[99], 7);
        reused = inner.Get().data();
    }
    {
        RwScratchBytes again;
        EXPECT_TRUE(again.Get().empty());
        EXPECT_GE(again.Get().capacity(), 50u);
        // Either earlier buffer may be lent again: inner's is recognised by its address, outer's
        // by its room for 100 bytes. The order in which they come back is left open.
        EXPECT_TRUE(again.Get().data() == reused || again.Get().capacity() >= 100u);
    }
    {
        RwScratchBytes large;
        large.Get().resize(1 << 20);
    }
    // Three are held at once because several buffers may be waiting to be lent; looking at a
    // single one could miss a large one that was kept.
    RwScratchBytes first;
    RwScratchBytes second;
    RwScratchBytes third;
    for (RwScratchBytes* b : {&first, &second, &third})
        EXPECT_LT(b->Get().capacity(), size_t{1} << 20) << "a large buffer was kept for later reads";
}

namespace
{
// Both fields are read and written as one run of 8 bytes starting at a, so they must stay adjacent
// 32-bit integers in this order.
struct SectorMasks
{
    RwInt32 a;
    RwInt32 b;
};

// A family of its own so the test does not disturb the frame registry.
struct TestObject
{
    int value;
};
// Distance from the start of an object to the plug-in's block, or -1 until the test has registered
// it. The callbacks are given the offset as a parameter instead.
RwInt32 g_offset = -1;

// Reads a fixed 8 bytes, so it must agree with WriteMasks and SizeMasks. The stream's result is
// passed on, and null reports a failed read.
RwStream* ReadMasks(RwStream* stream, RwInt32, void* object, RwInt32 offset, RwInt32)
{
    return RwStreamReadInt32(stream, &RWPLUGINOFFSET(SectorMasks, object, offset)->a, 8);
}

RwStream* WriteMasks(RwStream* stream, RwInt32, const void* object, RwInt32 offset, RwInt32)
{
    return RwStreamWriteInt32(stream, &RWPLUGINOFFSETCONST(SectorMasks, object, offset)->a, 8);
}

// Counts the payload alone; the registry adds the header of the sub-chunk.
RwInt32 SizeMasks(const void*, RwInt32, RwInt32)
{
    return 8;
}
}

TEST(RwPluginTest, ExtensionDataRoundTripsAndUnknownChunksAreSkipped)
{
    RwPluginRegistry registry("TestObject", sizeof(TestObject));
    g_offset = registry.RegisterPlugin(sizeof(SectorMasks), 0xBABEFACE, nullptr, nullptr,
                                       [](void* dst, const void* src, RwInt32 offset, RwInt32 size) -> void* {
                                           std::memcpy(RWPLUGINOFFSET(RwUInt8, dst, offset),
                                                       RWPLUGINOFFSETCONST(RwUInt8, src, offset), size);
                                           return dst;
                                       });
    // Plug-in blocks lie behind the object proper, so an offset below its size would overlap the
    // object's own fields.
    ASSERT_GE(g_offset, static_cast<RwInt32>(sizeof(TestObject)));
    EXPECT_EQ(registry.RegisterPlugin(4, 0xBABEFACE, nullptr, nullptr, nullptr), -1); // id taken
    ASSERT_EQ(registry.RegisterPluginStream(0xBABEFACE, ReadMasks, WriteMasks, SizeMasks), g_offset);
    EXPECT_EQ(registry.GetPluginOffset(0xBABEFACE), g_offset);

    void* object = registry.Allocate();
    // The live object was allocated without room for another block, so its family can no longer
    // grow.
    EXPECT_EQ(registry.RegisterPlugin(4, 0x1234, nullptr, nullptr, nullptr), -1); // objects alive
    *RWPLUGINOFFSET(SectorMasks, object, g_offset) = {0x0F0F, -1};
    // The extension's header, the sub-chunk's header and the 8 bytes of masks: 32 in total.
    EXPECT_EQ(registry.ExtensionChunkSize(object), 12 + 12 + 8);

    RwStream* out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_TRUE(registry.WriteExtension(out, object));
    RwMemory written{};
    RwStreamClose(out, &written);
    ASSERT_EQ(written.length, 32u);

    // Insert an unknown plug-in's chunk before ours: it is skipped by its size.
    Bytes b;
    // The extension holds a foreign sub-chunk of 12 + 6 bytes and ours of 12 + 8. The 6 bytes are
    // one word and two single bytes, so the skip must not round up to whole words.
    b.Header(rwID_EXTENSION, 12 + 6 + 20).Header(0x0253F2FE, 6).U32(0xDEAD).data.push_back(1);
    b.data.push_back(2);
    // Leaves out the 12-byte extension header that was written and takes over the sub-chunk behind
    // it, 20 bytes.
    b.data.insert(b.data.end(), written.start + 12, written.start + 32);
    RwFree(written.start);

    void* copy = registry.Allocate();
    RwMemory memory;
    RwStream* in = OpenRead(b.data, memory);
    ASSERT_TRUE(registry.ReadExtension(in, copy));
    EXPECT_EQ(RwStreamRemaining(in), 0);
    RwStreamClose(in, nullptr);
    EXPECT_EQ(RWPLUGINOFFSET(SectorMasks, copy, g_offset)->a, 0x0F0F);
    EXPECT_EQ(RWPLUGINOFFSET(SectorMasks, copy, g_offset)->b, -1);

    // A sub-chunk larger than its extension fails.
    Bytes bad;
    // Of the extension's 20 bytes the sub-chunk's header takes 12, which leaves 8 for a payload
    // announced as 64.
    bad.Header(rwID_EXTENSION, 20).Header(0xBABEFACE, 64).U32(0).U32(0);
    in = OpenRead(bad.data, memory);
    EXPECT_FALSE(registry.ReadExtension(in, copy));
    RwStreamClose(in, nullptr);

    registry.Free(object);
    registry.Free(copy);
    EXPECT_EQ(registry.LiveObjects(), 0);
}

TEST(RwPluginTest, FramePluginsAreConstructedCopiedAndDestroyed)
{
    // Static so that the callbacks below, which capture nothing, can count in them.
    static int constructed = 0;
    static int destroyed = 0;
    // This registers with the frames' own family, so it comes before the first frame of the test:
    // a registry refuses new plug-ins while objects are alive.
    const RwInt32 offset = RwFrameRegisterPlugin(
        sizeof(int), 0x7E57F8,
        [](void* object, RwInt32 offset, RwInt32) -> void* {
            ++constructed;
            *RWPLUGINOFFSET(int, object, offset) = 42;
            return object;
        },
        [](void* object, RwInt32, RwInt32) -> void* {
            ++destroyed;
            return object;
        },
        [](void* dst, const void* src, RwInt32 offset, RwInt32) -> void* {
            *RWPLUGINOFFSET(int, dst, offset) = *RWPLUGINOFFSETCONST(int, src, offset) + 1;
            return dst;
        });
    ASSERT_GE(offset, 0);
    RwFrame* frame = RwFrameCreate();
    EXPECT_EQ(*RWPLUGINOFFSET(int, frame, offset), 42);
    RwFrame* clone = RwFrameCloneHierarchy(frame);
    // 43 is the source's 42 plus the 1 that the copy callback adds. The clone's constructor sets
    // 42, so the copy must have run after it.
    EXPECT_EQ(*RWPLUGINOFFSET(int, clone, offset), 43);
    RwFrameDestroy(frame);
    RwFrameDestroy(clone);
    EXPECT_EQ(constructed, 2);
    EXPECT_EQ(destroyed, 2);
}

// A destructor marked idle while its pointer is null runs only for objects
// whose block holds one; plug-ins that cannot be marked say so.
TEST(RwPluginTest, DestructorsIdleWhileNullRunOnlyForObjectsThatHoldAPointer)
{
    // Log of the destructors in the order they run: 0 from the empty block, the pointed-to number
    // from the pointer block, or -1 if that one is called with null.
    static std::vector<int> freed;
    freed.clear();
    RwPluginRegistry registry("TestObject", sizeof(TestObject));
    // A block of size 0 shares its offset with the next plug-in's, yet its
    // destructor always runs.
    ASSERT_GE(registry.RegisterPlugin(0, 0x0100, nullptr,
                                      [](void* object, RwInt32, RwInt32) -> void* {
                                          freed.push_back(0);
                                          return object;
                                      },
                                      nullptr),
              0);
    const RwInt32 owned = registry.RegisterPlugin(
        sizeof(int*), 0x0101, nullptr,
        [](void* object, RwInt32 offset, RwInt32) -> void* {
            int*& slot = *RWPLUGINOFFSET(int*, object, offset);
            freed.push_back(slot != nullptr ? *slot : -1);
            delete slot;
            // Nulled after the delete so that another run on the same object could not free the
            // integer twice.
            slot = nullptr;
            return object;
        },
        nullptr);
    ASSERT_GE(owned, 0);
    ASSERT_GE(registry.RegisterPlugin(sizeof(int*), 0x0102, nullptr, nullptr, nullptr), 0);
    ASSERT_GE(registry.RegisterPlugin(2, 0x0103, nullptr,
                                      [](void* object, RwInt32, RwInt32) -> void* { return object; }, nullptr),
              0);
    // By marking it, the caller promises that the destructor has nothing to do for a null pointer,
    // as the registry then leaves it out.
    EXPECT_TRUE(registry.SetDestructorIdleWhileNull(0x0101));
    EXPECT_FALSE(registry.SetDestructorIdleWhileNull(0x0102)); // no destructor
    EXPECT_FALSE(registry.SetDestructorIdleWhileNull(0x0103)); // too small for a pointer
    EXPECT_FALSE(registry.SetDestructorIdleWhileNull(0x0999)); // unknown

    // The pointer plug-in has no constructor, so the test relies on Allocate leaving the slot
    // null.
    void* bare = registry.Allocate();
    void* holding = registry.Allocate();
    *RWPLUGINOFFSET(int*, holding, owned) = new int(7);
    registry.DeInitObject(bare);
    registry.DeInitObject(holding);
    // The bare object gives just 0, since its pointer destructor is left out. The holding one
    // gives 7 and then 0: destructors run in reverse order of registration.
    EXPECT_EQ(freed, (std::vector<int>{0, 7, 0}));
    registry.Free(bare);
    registry.Free(holding);
}

// A plug-in read whole gets exactly its sub-chunk's bytes from a memory
// block (in place) and from any other stream (copied); its refusal, and
// bytes missing from a stream, fail the extension.
TEST(RwPluginTest, WholePayloadReadersGetTheirBytesFromEveryKindOfStream)
{
    struct Seen
    {
        RwUInt8 bytes[8];
        RwUInt32 length;
    };
    RwPluginRegistry registry("TestObject", sizeof(TestObject));
    const RwInt32 offset = registry.RegisterPlugin(sizeof(Seen), 0x0200, nullptr, nullptr, nullptr);
    ASSERT_GE(offset, 0);
    // Accepts up to 8 bytes and refuses a payload that starts with 0xFF, which gives the test a
    // refusal it can trigger. With length 0 the data pointer is not touched.
    const RwPluginDataChunkReadBytesCallBack keep = [](const RwUInt8* data, RwUInt32 length, void* object,
                                                       RwInt32 offset, RwInt32) -> bool {
        Seen* seen = RWPLUGINOFFSET(Seen, object, offset);
        if (length > sizeof(seen->bytes) || (length > 0 && data[0] == 0xFF))
            return false;
        if (length > 0)
            std::memcpy(seen->bytes, data, length);
        seen->length = length;
        return true;
    };
    ASSERT_EQ(registry.RegisterPluginStreamBytes(0x0200, keep, nullptr, nullptr), offset);
    EXPECT_EQ(registry.RegisterPluginStreamBytes(0x0999, keep, nullptr, nullptr), -1); // not registered

    // memory: in place; custom: through the stream's own reads.
    const auto read = [&registry](std::vector<RwUInt8> bytes, bool memory, void* object) {
        // Both sources are set up from the by-value argument and live until the lambda returns,
        // after the stream has been closed.
        RwMemory block{bytes.data(), static_cast<RwUInt32>(bytes.size())};
        CustomSource source{bytes};
        RwStreamCustom custom = source.Reader();
        RwStream* stream = memory ? RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &block)
                                  : RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &custom);
        const bool ok = registry.ReadExtension(stream, object);
        RwStreamClose(stream, nullptr);
        return ok;
    };
    for (const bool memory : {true, false})
    {
        SCOPED_TRACE(memory ? "memory" : "custom");
        void* object = registry.Allocate();
        Bytes good;
        // Our sub-chunk takes 12 + 5 bytes and an empty one 12 more. The word is stored lowest
        // byte first, so the payload reads 11 22 33 44 and then 55.
        good.Header(rwID_EXTENSION, 12 + 5 + 12).Header(0x0200, 5).U32(0x44332211);
        good.data.push_back(0x55);
        good.Header(0x0300, 0); // another plug-in's, skipped
        ASSERT_TRUE(read(good.data, memory, object));
        // Points into the object's own block, so it also shows what the next read changes.
        const Seen* seen = RWPLUGINOFFSET(Seen, object, offset);
        EXPECT_EQ(seen->length, 5u);
        EXPECT_EQ(std::vector<RwUInt8>(seen->bytes, seen->bytes + 5),
                  (std::vector<RwUInt8>{0x11, 0x22, 0x33, 0x44, 0x55}));

        Bytes empty;
        empty.Header(rwID_EXTENSION, 12).Header(0x0200, 0);
        ASSERT_TRUE(read(empty.data, memory, object));
        // The length dropping from 5 to 0 shows that the callback is called for an empty payload
        // too.
        EXPECT_EQ(seen->length, 0u);

        Bytes refused;
        // Stored lowest byte first, the word puts 0xFF at the start of the payload, which the
        // callback refuses.
        refused.Header(rwID_EXTENSION, 16).Header(0x0200, 4).U32(0xFF);
        EXPECT_FALSE(read(refused.data, memory, object));

        // The stream ends inside the payload that the headers announce.
        Bytes cut;
        // The sizes agree with each other, 12 + 8 = 20, but just 4 of the 8 payload bytes are
        // there, so the shortage lies in the stream alone.
        cut.Header(rwID_EXTENSION, 20).Header(0x0200, 8).U32(0x01);
        EXPECT_FALSE(read(cut.data, memory, object));
        registry.Free(object);
    }
}

// A closed stream's object may serve the next open: each stream starts from
// nothing of the one before (position, last header, stamp, written bytes),
// and under the sanitizer a closed stream stays out of bounds.
TEST(RwStreamTest, StreamsOpenedOneAfterAnotherStartAfresh)
{
    Bytes first;
    first.Header(rwID_STRUCT, 4, 0x1C02FFFF).U32(7);
    RwMemory memory;
    RwStream* stream = OpenRead(first.data, memory);
    ASSERT_NE(stream, nullptr);
    RwChunkHeaderInfo info;
    ASSERT_NE(RwStreamReadChunkHeaderInfo(stream, &info), nullptr);
    RwChunkHeaderInfo at{};
    // Holds while the stream stands right behind a header of the given type, and reports that
    // header without reading it again.
    ASSERT_TRUE(RwStreamAtChunkPayload(stream, rwID_STRUCT, &at));
    EXPECT_EQ(at.type, static_cast<RwUInt32>(rwID_STRUCT));
    EXPECT_EQ(at.length, 4u);
    EXPECT_EQ(at.version, 0x37002u);
    RwStreamClose(stream, nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The pointer serves as a bare address here; the closed stream itself is not read.
    EXPECT_TRUE(__asan_address_is_poisoned(stream));
#endif

    Bytes second;
    // The stamp differs from the first stream's, so a version carried over would show as 0x37002.
    second.Header(rwID_STRUCT, 0, 0x1803FFFF);
    stream = OpenRead(second.data, memory);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(RwStreamTell(stream), 0u);
    // The last header of the stream before was of this very type, so a leftover would make this
    // true.
    EXPECT_FALSE(RwStreamAtChunkPayload(stream, rwID_STRUCT, nullptr)); // nothing read yet
    ASSERT_NE(RwStreamReadChunkHeaderInfo(stream, &info), nullptr);
    EXPECT_EQ(info.version, 0x36003u); // its own stamp, not the last stream's
    RwStreamClose(stream, nullptr);

    RwStream* out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(out, nullptr);
    const RwUInt32 word = 0x01020304;
    ASSERT_NE(RwStreamWrite(out, &word, 4), nullptr);
    RwMemory written{};
    RwStreamClose(out, &written);
    EXPECT_EQ(written.length, 4u);
    RwFree(written.start);
    out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(out, nullptr);
    // written still holds the freed block and length 4 from above. The close must overwrite both,
    // or the RwFree below would release the same block again.
    RwStreamClose(out, &written);
    EXPECT_EQ(written.length, 0u); // nothing of the last stream's bytes
    RwFree(written.start);
}
