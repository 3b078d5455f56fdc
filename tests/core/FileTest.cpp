/*
 * Checks two file classes that share the same read, write, seek and line calls: MemFile over a
 * block of memory and StdFile over a file on disk. The memory tests attach a block and follow the
 * position, the returned counts and the end flag, which a short transfer sets and reaching the
 * last byte does not. The disk tests build their files in a TempFolder and look at line ends, path
 * lookup and errors that surface while reading, writing or closing. The two classes treat line
 * ends differently: MemFile drops them, while StdFile keeps the newline.
 */
#include "core/File.h"

#include "FullDevice.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// Copies the text without a terminating zero, so attach has to be given the size as well. The
// array comes from new[] and is not deleted by the tests; they pass true as attach's last argument
// for it and false for arrays on the stack.
unsigned char* Block(const std::string& content)
{
    auto* block = new unsigned char[content.size()];
    std::memcpy(block, content.data(), content.size());
    return block;
}

TEST(MemFileTest, ReadsStopAtTheEndAndOnlyAShortReadSetsTheEndFlag)
{
    MemFile file;
    file.attach(Block("0123456789"), 10, true);
    char buffer[4];
    EXPECT_EQ(file.read(buffer, 4), 4);
    EXPECT_FALSE(file.eof());
    EXPECT_EQ(file.read(buffer, 4), 4);
    EXPECT_FALSE(file.eof());
    // After two reads of four, two of the ten bytes are left, so this request comes up short and
    // sets the flag.
    EXPECT_EQ(file.read(buffer, 4), 2);
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file.tell(), 10);
}

TEST(MemFileTest, ASeekClearsTheEndFlagSoTheLastLineCanBeReadAgain)
{
    MemFile file;
    const std::string content = "one\ntwo";
    file.attach(Block(content), static_cast<int>(content.size()), true);
    char line[64];
    file.readLine(line, sizeof(line));
    // "two" has no newline, so the reader runs into the end of the block and sets the flag while
    // still returning text. A loop that checks eof() before using the line would lose it.
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "two");
    ASSERT_TRUE(file.eof());
    // Offset 4 is the first byte after "one\n".
    ASSERT_TRUE(file.seek(4, File::kSeekSet));
    EXPECT_FALSE(file.eof());
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "two");
    EXPECT_TRUE(file.eof());
}

TEST(MemFileTest, LinesLoseTheirLineEnds)
{
    MemFile file;
    const std::string content = "first\r\nsecond";
    file.attach(Block(content), static_cast<int>(content.size()), true);
    char line[64];
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "first");
    EXPECT_FALSE(file.eof());
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "second");
    EXPECT_TRUE(file.eof());
}

TEST(MemFileTest, LongLinesAreCutAndContinueOnTheNextRead)
{
    MemFile file;
    const std::string content = "abcdefgh\nxy\n";
    file.attach(Block(content), static_cast<int>(content.size()), true);
    // Room for three characters and the terminating zero, so "abcdefgh" comes out as "abc", "def"
    // and "gh" with nothing lost between the reads.
    char line[4];
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "abc");
    EXPECT_EQ(file.tell(), 3);
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "def");
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "gh");
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "xy");
    // The newline after "xy" ended that line, so the end has not been noticed yet. It takes one
    // more read, which returns an empty line, to set the flag.
    EXPECT_FALSE(file.eof());
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "");
    EXPECT_TRUE(file.eof());
}

TEST(MemFileTest, SeeksOutsideTheBlockNeverReachMemoryBeyondIt)
{
    MemFile file;
    file.attach(Block("abcdef"), 6, true);
    char buffer[8] = {};
    // A position past the end is accepted, here 10 in a block of six bytes, but reads and writes
    // from there transfer nothing.
    EXPECT_TRUE(file.seek(10, File::kSeekSet));
    EXPECT_EQ(file.read(buffer, 4), 0);
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(file.write("zz", 2), 0);
    char line[8];
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "");

    // Targets before the start, -1 and 6 - 20 = -14, are refused and leave the position at 10.
    EXPECT_FALSE(file.seek(-1, File::kSeekSet));
    EXPECT_FALSE(file.seek(-20, File::kSeekEnd));
    EXPECT_EQ(file.tell(), 10);
    // 6 - 2 = 4, so "ef" is left and a read of eight returns two.
    EXPECT_TRUE(file.seek(-2, File::kSeekEnd));
    EXPECT_EQ(file.read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    // An unknown origin is refused too, and the position stays where the last read ended.
    EXPECT_FALSE(file.seek(0, 7));
    EXPECT_EQ(file.tell(), 6);
}

TEST(MemFileTest, WritesFillTheBlockWithoutGrowingIt)
{
    unsigned char block[8] = {};
    MemFile file;
    file.attach(block, 8, false);
    // "42-cat" takes six of the eight bytes. The next write of three therefore stores "xy",
    // returns 2 and sets the end flag.
    file.printf("%d-%s", 42, "cat");
    EXPECT_EQ(file.tell(), 6);
    EXPECT_FALSE(file.eof());
    EXPECT_EQ(file.write("xyz", 3), 2);
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), "42-catxy");
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.size(), 0);
}

// Serialisers write a byte at a time: each lands where the last one ended,
// and only a write past the block's end is short.
TEST(MemFileTest, SingleByteWritesFillTheBlockInOrder)
{
    unsigned char block[4] = {};
    MemFile file;
    file.attach(block, 4, false);
    // An empty write also returns 0, but that is not a short write: the flag is still clear after
    // the loop below.
    EXPECT_EQ(file.write("", 0), 0);
    for (const char c : std::string("abcd"))
        EXPECT_EQ(file.write(&c, 1), 1) << c;
    EXPECT_FALSE(file.eof());
    EXPECT_EQ(file.write("e", 1), 0);
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "abcd");
}

TEST(StdFileTest, LinesKeepTheirNewlineAndSizeKeepsThePosition)
{
    TempFolder folder;
    folder.Write("lines.txt", "one\ntwo\n");
    StdFile file;
    ASSERT_TRUE(file.open(folder.Engine("lines.txt").c_str(), "rb"));
    char line[32];
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "one\n");
    EXPECT_EQ(file.tell(), 4);
    // Two lines of four bytes each make 8. The position is compared before and after, since
    // measuring a file can involve moving in it.
    EXPECT_EQ(file.size(), 8);
    EXPECT_EQ(file.tell(), 4);
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "two\n");
    // Both lines ended at their newline, so the end shows only when a further read finds nothing.
    EXPECT_FALSE(file.eof());
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "");
    EXPECT_TRUE(file.eof());
    EXPECT_TRUE(file.close());
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.open("", "rb"));
}

TEST(StdFileTest, CloseReportsWritesThatNeverReachedTheDisk)
{
    TempFolder folder;
    if (!PointAtFullDevice(folder.Disk("full.bin")))
        GTEST_SKIP() << "no full device on this machine";
    // A small write is buffered and reported as done; only the close finds
    // out that the disk took nothing. A large one fails while writing.
    const std::string big(1 << 16, 'x');
    // written is the exact count expected, or -1 where the test asks only for fewer than bytes,
    // because how much of the 65536 bytes gets reported is left open.
    const struct
    {
        int bytes;
        int written;
    } cases[] = {{16, 16}, {static_cast<int>(big.size()), -1}};
    for (const auto& c : cases)
    {
        StdFile file;
        ASSERT_TRUE(file.open(folder.Engine("full.bin").c_str(), "wb"));
        const int written = file.write(big.data(), c.bytes);
        if (c.written >= 0)
            EXPECT_EQ(written, c.written);
        else
            EXPECT_LT(written, c.bytes);
        EXPECT_FALSE(file.close()) << c.bytes;
        EXPECT_FALSE(file.isOpen());
        EXPECT_TRUE(file.close());  // a second close has nothing left to report
    }

    // Text through printf fails the same way; a healthy file closes fine.
    StdFile text;
    ASSERT_TRUE(text.open(folder.Engine("full.bin").c_str(), "w"));
    text.printf("%s\n", "a line");
    EXPECT_FALSE(text.close());
    StdFile healthy;
    ASSERT_TRUE(healthy.open(folder.Engine("fine.bin").c_str(), "wb"));
    EXPECT_EQ(healthy.write("abc", 3), 3);
    EXPECT_TRUE(healthy.close());
    EXPECT_EQ(folder.Read("fine.bin"), "abc");
}

TEST(StdFileTest, AReadErrorEndsTheFileForLineLoops)
{
    // Reading the start of the process's own memory file fails with an I/O
    // error, not at an end: a loop that reads lines until the end must stop.
    TempFolder folder;
    std::error_code error;
    // The overload with an error code does not throw, so a system that refuses the link leads to a
    // skip below and not to a failure.
    std::filesystem::create_symlink("/proc/self/mem", folder.Disk("broken.txt"), error);
    StdFile file;
    if (error || !file.open(folder.Engine("broken.txt").c_str(), "r"))
        GTEST_SKIP() << "no process memory file on this machine";
    char line[64];
    int reads = 0;
    // The limit of 100 turns a loop that would run forever into a wrong count.
    while (!file.eof() && reads < 100)
    {
        EXPECT_STREQ(file.readLine(line, sizeof(line)), "");
        ++reads;
    }
    // The first read fails, returns an empty line and sets the end flag, so the loop body runs
    // once.
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(file.eof());
}

TEST(StdFileTest, TextModeReadsCrLfAsLfAndBinaryModeKeepsIt)
{
    TempFolder folder;
    // Holds both kinds of \r: those directly before \n, which text mode drops, and the one inside
    // "lone\rcr", which it must keep.
    folder.Write("config.txt", "Project TitleState\r\nscreenWidth 1024\r\nlone\rcr\r\n");
    const std::string path = folder.Engine("config.txt");

    StdFile text;
    ASSERT_TRUE(text.open(path.c_str(), "r"));
    char line[64];
    EXPECT_STREQ(text.readLine(line, sizeof(line)), "Project TitleState\n");
    char rest[64] = {};
    // read() applies the same conversion as readLine(), and its count is of converted characters,
    // so it is smaller than the number of bytes on disk.
    const int got = text.read(rest, sizeof(rest));
    EXPECT_EQ(std::string(rest, got), "screenWidth 1024\nlone\rcr\n");

    StdFile binary;
    ASSERT_TRUE(binary.open(path.c_str(), "rb"));
    EXPECT_STREQ(binary.readLine(line, sizeof(line)), "Project TitleState\r\n");
}

TEST(StdFileTest, TextModeReadsTheSameTextInChunksOfAnySize)
{
    TempFolder folder;
    // In "\r\r\n" just the second \r belongs to the line end, so one \r stays. The chunk sizes
    // move the read boundaries across these places, and the joined text must come out the same.
    folder.Write("chunks.txt", "a\r\nbc\r\r\nd\re\r\n\r\n");
    for (int chunk = 1; chunk <= 8; ++chunk)
    {
        StdFile file;
        ASSERT_TRUE(file.open(folder.Engine("chunks.txt").c_str(), "r"));
        std::string text;
        char buffer[8];
        for (int got = file.read(buffer, chunk); got > 0; got = file.read(buffer, chunk))
        {
            // A dropped \r must not leave a read short in the middle of the file, because callers
            // take a short read as the end.
            EXPECT_TRUE(got == chunk || file.eof()) << chunk;
            text.append(buffer, static_cast<size_t>(got));
        }
        EXPECT_EQ(text, "a\nbc\r\nd\re\n\n") << chunk;
    }
}

TEST(StdFileTest, TextModeJoinsACrLfSplitByTheBufferSize)
{
    TempFolder folder;
    folder.Write("split.txt", "abc\r\nd\r\n");
    StdFile file;
    ASSERT_TRUE(file.open(folder.Engine("split.txt").c_str(), "r"));
    // Holds four characters and the zero. "abc\r" would already fill it and leave "\n" behind as a
    // line of its own; after conversion "abc\n" fits exactly.
    char line[5];
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "abc\n");
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "d\n");
    char buffer[3];
    // No stray "\n" is left over from the pairs joined above.
    EXPECT_EQ(file.read(buffer, 3), 0);
    EXPECT_TRUE(file.eof());
}

TEST(StdFileTest, WindowsPathsFindFilesInAnyLetterCase)
{
    TempFolder folder;
    folder.Write("Data/PC/Config.txt", "Project TitleState\r\n");
    StdFile file;
    // Both the separators and the letter case differ from Data/PC/Config.txt, so the path has to
    // be matched against the folders on disk.
    ASSERT_TRUE(file.open(folder.Engine("data\\pc\\CONFIG.TXT").c_str(), "r"));
    char line[64];
    EXPECT_STREQ(file.readLine(line, sizeof(line)), "Project TitleState\n");
    file.close();

    // A new file goes into the folder that exists, under the name as given.
    ASSERT_TRUE(file.open(folder.Engine("DATA\\pc\\NewFile.txt").c_str(), "w"));
    file.printf("%s %d\n", "saved", 1);
    file.close();
    EXPECT_EQ(folder.Read("Data/PC/NewFile.txt"), "saved 1\n");

    // Nothing matches the folder, so open reports failure.
    EXPECT_FALSE(file.open(folder.Engine("nothing\\here.txt").c_str(), "rb"));
}
}
