/*
 * Builds pack archives, mounts them in the file system and reads their entries back, from disk and
 * from memory. A test turns a list of names and bytes into an archive in a temporary folder,
 * mounts it with AddDataFile, opens entries by name and compares content, positions and log text.
 * The file system and the debug log are process-wide instances, so the fixture makes them anew
 * around each test. Damaged archives are made by changing the bytes of a valid one. Tests that
 * mount one archive in several ways unmount it between passes, because the pack mounted first
 * would go on serving its entries.
 */
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/FileUtil.h"
#include "core/PackFormat.h"
#include "core/PackWriter.h"
#include "core/String.h"
#include "platform/os/MessageBox.h"

#include "OpenFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Rewinds first, so the result does not depend on where the file stood. A short read shrinks the
// string to what arrived, and a result of zero or less gives an empty one; a truncated entry thus
// shows up as a text difference.
std::string ReadAll(File* file)
{
    std::string content(static_cast<size_t>(file->size()), '\0');
    file->seek(0, File::kSeekSet);
    const int got = file->read(content.data(), static_cast<int>(content.size()));
    content.resize(got > 0 ? static_cast<size_t>(got) : 0u);
    return content;
}

class FileSystemPackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both instances are dropped before use, so shortcuts, mounted packs and warning or error
        // counts of an earlier test cannot leak into this one.
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
        // The recorded boxes are not tied to the two instances above, and the alert test expects
        // exactly one, so they need clearing of their own.
        platform::ClearRecordedMessageBoxes();
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_log.Disk("log.txt").c_str()));
        m_fs = FileSystem::Instance();
    }
    void TearDown() override
    {
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
    }

    std::string Log() const { return m_log.Read("log.txt"); }

    // Writes the archive's bytes to a file of the temporary folder.
    std::string WriteArchive(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        // The stream is closed when the function returns, so the bytes are in the file before the
        // caller mounts it.
        std::ofstream out(m_folder.Disk(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return m_folder.Engine(name);
    }

    // Uses EXPECT because ASSERT needs a function that returns void. If building fails, the test
    // is marked as failed but still gets a path back.
    std::string BuildArchive(const std::string& name, const std::vector<PackSource>& sources)
    {
        std::vector<unsigned char> bytes;
        std::string error;
        EXPECT_TRUE(BuildPackArchive(sources, bytes, error)) << error;
        return WriteArchive(name, bytes);
    }

    // The log has a folder of its own, apart from the archives. Both folders are members, so they
    // are still there when TearDown drops the instances that hold files open in them.
    TempFolder m_log;
    TempFolder m_folder;
    FileSystem* m_fs = nullptr;
};

TEST(PackFormatTest, NameHashWorksOnSignedBytes)
{
    // The value matches shifting by seven bits and folding in the next byte: 0x61 becomes 0x3080,
    // with 0x62 gives 0x30E2, shifted 0x187100, and with 0x63 gives 0x187163.
    EXPECT_EQ(FileSystem::Hash("abc"), 0x187163u);
    EXPECT_EQ(FileSystem::Hash(""), 0u);
    // The hash does not fold letter case, so a lookup that ignores case has to bring names to one
    // form before hashing.
    EXPECT_NE(FileSystem::Hash("ABC"), FileSystem::Hash("abc"));
    // 0xE9 widens to 0xFFFFFFE9, as a signed byte.
    EXPECT_EQ(FileSystem::Hash("a\xe9"), (97u << 7) ^ 0xFFFFFFE9u);
}

TEST(PackWriterTest, RefusesNamesTheReaderCannotHold)
{
    std::vector<unsigned char> bytes;
    std::string error;
    // A directory entry has 104 bytes for the name with its terminator, so 103 characters are the
    // longest name and 104 are refused.
    EXPECT_FALSE(BuildPackArchive({{std::string(104, 'n'), {}}}, bytes, error));
    EXPECT_NE(error.find("longer than 103 characters"), std::string::npos) << error;
    error.clear();
    // The two names differ only in letter case and slash direction. Lookups ignore both, so one
    // entry would hide the other.
    EXPECT_FALSE(BuildPackArchive({{"A/b.txt", {}}, {"a\\B.TXT", {}}}, bytes, error));
    EXPECT_NE(error.find("two entries are named"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(BuildPackArchive({{"", {}}}, bytes, error));
    EXPECT_NE(error.find("is empty"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(WritePackArchive(std::string(PW_TEST_SOURCE_DIR) + "/CMakeLists.txt", "unused.dat", error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
    EXPECT_TRUE(BuildPackArchive({{std::string(103, 'n'), Bytes("x")}}, bytes, error));
    // A header of 64 bytes, one directory entry of 128 and one byte of data, with no padding. The
    // entry count sits at byte 32 of the header, the name hash at byte 124 of the entry.
    EXPECT_EQ(bytes.size(), 64u + 128u + 1u);
    EXPECT_EQ(pack::ReadInt32(bytes.data() + 32), 1);
    EXPECT_EQ(static_cast<uint32_t>(pack::ReadInt32(bytes.data() + 64 + 124)),
              FileSystem::Hash(std::string(103, 'n').c_str()));
}

// Every case runs with the pack on disk and held in memory.
class MountedPackTest : public FileSystemPackTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        FileSystemPackTest::SetUp();
        m_folder.Write("src/Texts/English.csv", "KEY,Text\r\nHello,World");
        // Text that is easy to recognise, should a read of another entry run on into this one.
        m_folder.Write("src/Texts/German.csv", "NEXT ENTRY");
        // The length is given because the content has a zero byte, where a plain C string would
        // end.
        m_folder.Write("src/Models/Pet/Dog.dff", std::string("\x01\x00\x02\xff", 4));
        m_folder.Write("src/lines.txt", "ab\rcd\nef\n\nlast");
        m_folder.Write("inner/Sound/Bark.ogg", "woof");
        m_folder.Write("inner/Readme.txt", "inside\n");
        std::string error;
        // The inner pack is written into src before src itself is packed. This order makes it an
        // entry of Main.dat, which then has five: two texts, the model, lines.txt and Inner.dat.
        ASSERT_TRUE(WritePackArchive(m_folder.Disk("inner"), m_folder.Disk("src/Levels/Inner.dat"), error)) << error;
        ASSERT_TRUE(WritePackArchive(m_folder.Disk("src"), m_folder.Disk("Main.dat"), error)) << error;
        ASSERT_TRUE(m_fs->AddDataFile(m_folder.Engine("Main.dat"), GetParam()));
    }
};

TEST_P(MountedPackTest, ServesEntriesInAnyLetterCaseThroughShortcuts)
{
    m_fs->AddShortcut("<PP>", "texts/");
    // The shortcut ends in a slash and the path goes on with a backslash; the doubled separator
    // must fold into one for the name to match the entry.
    File* file = m_fs->OpenRead("<pp>\\ENGLISH.csv");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), 21);
    EXPECT_EQ(ReadAll(file), "KEY,Text\r\nHello,World");
    m_fs->Close(file);

    // Opening as text must not change bytes: the zero and the 0xFF come back as they were packed.
    file = m_fs->OpenReadText("models/pet/dog.dff");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), std::string("\x01\x00\x02\xff", 4));
    m_fs->Close(file);

    EXPECT_TRUE(m_fs->Exists("Models\\Pet\\DOG.DFF"));
    EXPECT_FALSE(m_fs->Exists("Models\\Pet\\Cat.dff"));
    EXPECT_EQ(FileUtil::FileLength("texts/german.csv"), 10);
    // The same entry was just found by FileLength's kind of lookup; with false as the last
    // argument the packs are left out, and there is no such file on disk.
    EXPECT_EQ(m_fs->Open("texts\\english.csv", "rb", false), nullptr);
    EXPECT_NE(Log().find("Calling FileSystem::AddDataFile: " + m_folder.Engine("Main.dat") + " (memory cached " +
                         (GetParam() ? "1" : "0") + ")\n"),
              std::string::npos);
    EXPECT_NE(Log().find("  entries in datafile: 5 info->dataFile: "), std::string::npos);
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 0);
}

TEST_P(MountedPackTest, LinesNeverReachIntoTheNextEntry)
{
    File* file = m_fs->OpenRead("texts\\english.csv");
    ASSERT_NE(file, nullptr);
    char line[64];
    EXPECT_STREQ(file->readLine(line, sizeof(line)), "KEY,Text");
    EXPECT_FALSE(file->eof());
    EXPECT_STREQ(file->readLine(line, sizeof(line)), "Hello,World");
    EXPECT_TRUE(file->eof());
    // Reading on after the end gives an empty line, not the text of a neighbouring entry.
    EXPECT_STREQ(file->readLine(line, sizeof(line)), "");
    m_fs->Close(file);

    file = m_fs->OpenRead("lines.txt");
    ASSERT_NE(file, nullptr);
    // A lone carriage return is where the two kinds differ. In memory the line runs to the line
    // feed and keeps the return; on disk the text is cut at the return, yet the rest up to the
    // line feed is still consumed, so both go on with ef.
    EXPECT_STREQ(file->readLine(line, sizeof(line)), GetParam() ? "ab\rcd" : "ab");
    EXPECT_STREQ(file->readLine(line, sizeof(line)), "ef");
    EXPECT_STREQ(file->readLine(line, sizeof(line)), "");
    EXPECT_STREQ(file->readLine(line, sizeof(line)), "last");
    EXPECT_TRUE(file->eof());
    m_fs->Close(file);
}

TEST_P(MountedPackTest, SeeksOutsideAnEntryReadNothing)
{
    File* file = m_fs->OpenRead("texts\\english.csv");
    ASSERT_NE(file, nullptr);
    char buffer[32] = {};
    // The entry has 21 bytes, so this lands on 16 and only the five of World are left. Asking for
    // 32 must stop at the entry's end, not at the archive's.
    EXPECT_TRUE(file->seek(-5, File::kSeekEnd));
    EXPECT_EQ(file->read(buffer, 32), 5);
    EXPECT_EQ(std::string(buffer, 5), "World");
    EXPECT_TRUE(file->eof());

    // A position past the end is accepted and reads nothing, while one before the start is
    // refused: -30 from the end would be 21 - 30 = -9.
    EXPECT_TRUE(file->seek(100, File::kSeekSet));
    EXPECT_EQ(file->read(buffer, 32), 0);
    EXPECT_TRUE(file->eof());
    EXPECT_FALSE(file->seek(-1, File::kSeekSet));
    EXPECT_FALSE(file->seek(-30, File::kSeekEnd));
    EXPECT_EQ(file->write("x", 1), 0);
    // After the refused seeks and the refused write the file must still be usable.
    EXPECT_TRUE(file->seek(0, File::kSeekSet));
    EXPECT_EQ(file->read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "KEY");
    m_fs->Close(file);
}

TEST_P(MountedPackTest, ClosingAFileLeavesThePackIntact)
{
    // The second pass opens the entry again after a close. It would fail if closing an entry's
    // file also released the pack's shared data or its open archive.
    for (int i = 0; i < 2; ++i)
    {
        File* file = m_fs->OpenRead("texts\\german.csv");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAll(file), "NEXT ENTRY");
        EXPECT_TRUE(m_fs->Close(file));
    }
}

TEST_P(MountedPackTest, APackInsideAPackCanBeMounted)
{
    // The inner archive is found by its entry name in the outer pack, in another letter case, and
    // not as a file on disk.
    ASSERT_TRUE(m_fs->AddDataFile("levels/inner.dat", GetParam()));
    File* file = m_fs->OpenRead("sound\\bark.ogg");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "woof");
    m_fs->Close(file);
    EXPECT_EQ(FileUtil::FileLength("readme.txt"), 7);

    // Unmounting the outer pack takes a pack read through it along.
    m_fs->RemoveDataFile(m_folder.Engine("Main.dat"));
    // A pack in memory has its own copy of the inner archive and stays mounted. On disk the inner
    // pack reads through the outer one, so removing the outer leaves none.
    EXPECT_EQ(m_fs->GetDataFiles().size(), GetParam() ? 1u : 0u);
    EXPECT_EQ(m_fs->Exists("sound\\bark.ogg"), GetParam());
    EXPECT_FALSE(m_fs->Exists("texts\\english.csv"));
}

TEST_P(MountedPackTest, UnmountingRemovesTheEntries)
{
    // Unlike entry names, the archive's name must match in letter case. The wrong spelling only
    // logs a warning and leaves the pack mounted.
    m_fs->RemoveDataFile(m_folder.Engine("main.dat"));
    EXPECT_NE(Log().find("***WARNING: FileSystem::RemoveDataFile <" + m_folder.Engine("main.dat") + "> not found\n"),
              std::string::npos);
    EXPECT_TRUE(m_fs->Exists("texts\\english.csv"));

    m_fs->RemoveDataFile(m_folder.Engine("Main.dat"));
    EXPECT_TRUE(m_fs->GetDataFiles().empty());
    EXPECT_FALSE(m_fs->Exists("texts\\english.csv"));
    EXPECT_EQ(Debug::Instance()->GetWarningCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, MountedPackTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Memory" : "Disk"; });

TEST_F(FileSystemPackTest, ThePackMountedFirstServesASharedEntry)
{
    const std::string first = BuildArchive("first.dat", {{"shared.txt", Bytes("first")}});
    const std::string second = BuildArchive("second.dat", {{"shared.txt", Bytes("second")}, {"own.txt", Bytes("own")}});
    // One pack is on disk and the other in memory, so the order of mounting alone decides who
    // serves shared.txt. An entry that the first pack lacks is still found in the second.
    ASSERT_TRUE(m_fs->AddDataFile(first, false));
    ASSERT_TRUE(m_fs->AddDataFile(second, true));
    File* file = m_fs->OpenRead("SHARED.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "first");
    m_fs->Close(file);
    file = m_fs->OpenRead("own.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "own");
    m_fs->Close(file);
}

TEST_F(FileSystemPackTest, WritingNeverLooksInThePacks)
{
    const std::string target = m_folder.Engine("out.txt");
    // The entry is named after the full path of the target, so pack and disk both answer to the
    // same name. That path has to fit the 103 characters of an entry name, or building the archive
    // fails.
    std::string entryName = target;
    String::MakeLower(entryName);
    const std::string archive = BuildArchive("paths.dat", {{entryName, Bytes("packed")}});
    ASSERT_TRUE(m_fs->AddDataFile(archive, false));

    File* file = m_fs->OpenWriteText(target);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->write("disk", 4), 4);
    m_fs->Close(file);
    EXPECT_EQ(m_folder.Read("out.txt"), "disk");

    file = m_fs->OpenRead(target);
    ASSERT_NE(file, nullptr);
    // The disk file now holds other text, yet reading still gives the packed one: packs are
    // searched before the disk.
    EXPECT_EQ(ReadAll(file), "packed");
    m_fs->Close(file);
}

TEST_F(FileSystemPackTest, AMissingPackIsReportedAndNotMounted)
{
    EXPECT_FALSE(m_fs->AddDataFile("<PP>Kibblestore.dat", false));
    // The whole log is compared, so it also shows that a missing pack logs no ***ERROR line.
    EXPECT_EQ(Log(), "Calling FileSystem::AddDataFile: <PP>Kibblestore.dat (memory cached 0)\n"
                     "Datafile <PP>Kibblestore.dat not found!!\n");
    EXPECT_TRUE(m_fs->GetDataFiles().empty());
}

// The smallest valid archives: one that holds nothing (no more than its
// header), and one whose entries include an empty file.
TEST_F(FileSystemPackTest, AnEmptyPackAndAnEmptyEntryAreValid)
{
    for (const bool inMemory : {false, true})
    {
        std::vector<unsigned char> bytes;
        std::string error;
        ASSERT_TRUE(BuildPackArchive({}, bytes, error)) << error;
        // With no entries there is neither directory nor data, so a mount must accept an archive
        // that ends right after its header.
        EXPECT_EQ(bytes.size(), static_cast<size_t>(pack::kHeaderSize));
        const std::string nothing = WriteArchive("nothing.dat", bytes);
        EXPECT_TRUE(m_fs->AddDataFile(nothing, inMemory)) << Log();

        ASSERT_TRUE(BuildPackArchive({{"none.txt", Bytes("")}, {"some.txt", Bytes("x")}}, bytes, error)) << error;
        const std::string withEmpty = WriteArchive("empty_entry.dat", bytes);
        EXPECT_TRUE(m_fs->AddDataFile(withEmpty, inMemory)) << Log();
        // The count runs on through both passes, so an error in the first would fail the second as
        // well.
        EXPECT_EQ(Debug::Instance()->GetErrorCount(), 0) << Log();
        File* file = m_fs->OpenRead("none.txt");
        ASSERT_NE(file, nullptr) << inMemory;
        EXPECT_EQ(ReadAll(file), "");
        m_fs->Close(file);
        // Both archives are unmounted before the next pass writes them again. A pack left mounted
        // would also keep serving none.txt, and the in-memory pass would test the pack on disk.
        m_fs->RemoveDataFile(nothing);
        m_fs->RemoveDataFile(withEmpty);
    }
}

// Lines that fill the reader's buffer exactly, with and without a carriage
// return, and a last line without a line end: a pack on disk serves them
// through a view of the archive, a pack in memory through a memory file.
TEST_F(FileSystemPackTest, ALineThatFillsTheBufferExactlyKeepsItsLineEnd)
{
    const std::string archive = BuildArchive("exact.dat", {{"lines.txt", Bytes("abc\nde\r\nxy\nfgh")}});
    for (const bool inMemory : {false, true})
    {
        SCOPED_TRACE(inMemory ? "in memory" : "on disk");
        ASSERT_TRUE(m_fs->AddDataFile(archive, inMemory));
        File* file = m_fs->OpenRead("lines.txt");
        ASSERT_NE(file, nullptr);
        // Room for three characters and the terminator: abc and fgh fill it. The line feed after
        // abc must be consumed with its line, or an empty line would follow.
        char line[4];
        std::vector<std::string> lines;
        // The limit ends the loop if the end of the file is never reported; the comparison then
        // fails instead of the test hanging.
        while (!file->eof() && lines.size() < 10)
            lines.emplace_back(file->readLine(line, sizeof(line)));
        EXPECT_EQ(lines, (std::vector<std::string>{"abc", "de", "xy", "fgh"}));
        // All 14 bytes are consumed, line ends included.
        EXPECT_EQ(file->tell(), file->size());
        m_fs->Close(file);
        m_fs->RemoveDataFile(archive);
    }
}

// A pack held in memory needs its archive no more once it is read; one read
// from disk keeps it open until it is unmounted.
TEST_F(FileSystemPackTest, APackHeldInMemoryLeavesItsArchiveClosed)
{
    const std::string archive = BuildArchive("held.dat", {{"a.txt", Bytes("abc")}});
    const long before = OpenFileCount();
    ASSERT_TRUE(m_fs->AddDataFile(archive, true));
    EXPECT_EQ(OpenFileCount(), before);
    m_fs->RemoveDataFile(archive);
    ASSERT_TRUE(m_fs->AddDataFile(archive, false));
    // The one extra open file is the mounted archive; no entry has been opened.
    EXPECT_EQ(OpenFileCount(), before + 1);
    m_fs->RemoveDataFile(archive);
    EXPECT_EQ(OpenFileCount(), before);
}

// Line reading through both kinds of pack file: a last line of one character
// comes from a read of one byte, and a line longer than the buffer is cut and
// goes on in the next read, never writing past the size the caller gave; a
// blank line that ends in CR LF is blank.
TEST_F(FileSystemPackTest, LinesReadAlikeFromDiskAndMemoryForAnyBufferSize)
{
    struct Case
    {
        const char* content;
        // The size passed to readLine, terminator included. It must stay below the 80 bytes of the
        // line array, since the byte right behind it is checked.
        int bufferSize;
        std::vector<std::string> lines;
    };
    // With size 4, abcdefgh comes as abc, def and gh, and its line feed adds no blank line. With
    // size 2, each read gives one character, 17 in all.
    const Case cases[] = {
        {"ab\nc", 64, {"ab", "c"}},
        {"x", 64, {"x"}},
        {"a\r\n\r\nb", 64, {"a", "", "b"}},
        {"abcdefgh\nxy", 4, {"abc", "def", "gh", "xy"}},
        {"\n\nz", 8, {"", "", "z"}},
        {"longer than two\nok", 2, {"l", "o", "n", "g", "e", "r", " ", "t", "h", "a", "n", " ", "t", "w", "o", "o", "k"}},
    };
    std::vector<PackSource> sources;
    for (size_t i = 0; i < std::size(cases); ++i)
        sources.push_back({StringFromFormat("case%d.txt", static_cast<int>(i)), Bytes(cases[i].content)});
    const std::string archive = BuildArchive("lines.dat", sources);
    for (const bool inMemory : {false, true})
    {
        ASSERT_TRUE(m_fs->AddDataFile(archive, inMemory));
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(inMemory ? "in memory: " : "on disk: ") + c.content);
            File* file = m_fs->OpenRead(StringFromFormat("case%d.txt", static_cast<int>(i)));
            ASSERT_NE(file, nullptr);
            char line[80];
            std::vector<std::string> lines;
            while (!file->eof() && lines.size() < 30)
            {
                // Refilled before each read, so a byte written behind the given size shows in the
                // read that wrote it.
                std::fill(std::begin(line), std::end(line), '#');
                lines.emplace_back(file->readLine(line, c.bufferSize));
                EXPECT_EQ(line[c.bufferSize], '#') << "written past the buffer";
            }
            EXPECT_EQ(lines, c.lines);
            m_fs->Close(file);
        }
        m_fs->RemoveDataFile(archive);
    }
}

// Byte-sized reads, tiny line buffers and seeks from the current position (how model streams
// skip what they do not need) act alike for a file on disk, an entry held in
// memory and an entry read from the archive on disk, deep into an entry
// that lies further in than the archive's directory.
TEST_F(FileSystemPackTest, SmallReadsAndRelativeSeeksWorkOnEveryKindOfFile)
{
    // A hundred groups of four bytes, 400 in all, so the text at an offset tells where it came
    // from: offset 300 holds group 300 / 4 = 75, which reads 075.
    std::string content;
    for (int i = 0; i < 100; ++i)
        content += StringFromFormat("%03d,", i);
    m_folder.Write("loose.txt", content);
    const std::string archive = BuildArchive("walk.dat", {{"walk.txt", Bytes(content)}});
    // 0 is a loose file, 1 a pack on disk and 2 a pack in memory; only the last two mount the
    // archive.
    for (const int kind : {0, 1, 2})
    {
        SCOPED_TRACE(kind == 0 ? "loose file" : kind == 1 ? "pack on disk" : "pack in memory");
        if (kind > 0)
        {
            ASSERT_TRUE(m_fs->AddDataFile(archive, kind == 2));
        }
        File* file = kind == 0 ? m_fs->OpenRead(m_folder.Engine("loose.txt")) : m_fs->OpenRead("walk.txt");
        ASSERT_NE(file, nullptr);

        // A line buffer of one byte holds only the terminator; one of none
        // is left alone.
        char tiny[2] = {'#', '#'};
        EXPECT_STREQ(file->readLine(tiny, 1), "");
        EXPECT_EQ(tiny[1], '#');
        tiny[0] = '#';
        file->readLine(tiny, 0);
        EXPECT_EQ(tiny[0], '#');
        ASSERT_TRUE(file->seek(0, File::kSeekSet));

        char c = '\0';
        EXPECT_EQ(file->read(&c, 0), 0);
        std::string bytes;
        // The limit lets one byte more than the content through, so an entry that runs on makes
        // the comparison fail rather than being cut to the right length.
        while (file->read(&c, 1) == 1 && bytes.size() <= content.size())
            bytes += c;
        EXPECT_EQ(bytes, content);
        EXPECT_TRUE(file->eof());

        char buffer[8] = {};
        ASSERT_TRUE(file->seek(10, File::kSeekSet));
        // 10 + 290 = 300, which is also beyond byte 192, where the archive's header and single
        // directory entry end. Mixing up positions in the entry and in the archive would therefore
        // give other text.
        EXPECT_TRUE(file->seek(290, File::kSeekCur));
        EXPECT_EQ(file->tell(), 300);
        EXPECT_EQ(file->read(buffer, 4), 4);
        EXPECT_EQ(std::string(buffer, 4), "075,");
        // The read moved the position to 304, so eight back is 296, group 74.
        EXPECT_TRUE(file->seek(-8, File::kSeekCur));
        EXPECT_EQ(file->tell(), 296);
        EXPECT_EQ(file->read(buffer, 4), 4);
        EXPECT_EQ(std::string(buffer, 4), "074,");
        // One before the start: 300 - 301 = -1. A refused seek must leave the position alone.
        EXPECT_FALSE(file->seek(-301, File::kSeekCur));
        EXPECT_EQ(file->tell(), 300);
        m_fs->Close(file);
        if (kind > 0)
            m_fs->RemoveDataFile(archive);
    }
}

// The archive on disk is cut short while it is mounted (rewritten by a tool,
// say): its entry ends where the data does, so loops that read until the
// end still finish.
TEST_F(FileSystemPackTest, AnEntryCutShortOnDiskEndsWhereItsDataEnds)
{
    // Longer than any read-ahead buffer, so the cut is really met on disk.
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += StringFromFormat("line%04d\n", i);
    const std::string archive = BuildArchive("cut.dat", {{"cut.txt", Bytes(text)}});
    ASSERT_TRUE(m_fs->AddDataFile(archive, false));
    const DataFileEntry& entry = m_fs->GetDataFiles().back()->entries.at(0);
    // Each line has 9 bytes, so 2000 whole lines and the four letters of the next one survive,
    // 18004 bytes of 36000.
    const int kept = 2000 * 9 + 4;
    // The cut is made after mounting, so the directory already read still claims the full size.
    // The entry's offset is added because its data starts behind header and directory.
    std::filesystem::resize_file(m_folder.Disk("cut.dat"), static_cast<uintmax_t>(entry.offset + kept));

    File* file = m_fs->OpenRead("cut.txt");
    ASSERT_NE(file, nullptr);
    char line[64];
    std::vector<std::string> lines;
    while (!file->eof() && lines.size() < 5000)
        lines.emplace_back(file->readLine(line, sizeof(line)));
    // The 2000 whole lines and the cut one. The loop's limit of 5000 lies above the 4000 lines
    // written, so it stops only a loop that never meets the end.
    ASSERT_EQ(lines.size(), 2001u);
    EXPECT_EQ(lines[1999], "line1999");
    EXPECT_EQ(lines[2000], "line");

    std::string all(text.size(), '\0');
    ASSERT_TRUE(file->seek(0, File::kSeekSet));
    EXPECT_EQ(file->read(all.data(), static_cast<int>(all.size())), kept);
    EXPECT_TRUE(file->eof());
    // A read that starts right where the data stops finds nothing there.
    ASSERT_TRUE(file->seek(kept, File::kSeekSet));
    EXPECT_EQ(file->read(all.data(), 16), 0);
    EXPECT_TRUE(file->eof());
    m_fs->Close(file);
}

TEST_F(FileSystemPackTest, DataFileRaisesAnAlertForAnUnknownSeekOrigin)
{
    const std::string archive = BuildArchive("alert.dat", {{"a.txt", Bytes("abc")}});
    ASSERT_TRUE(m_fs->AddDataFile(archive, false));
    File* file = m_fs->OpenRead("a.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->seek(1, File::kSeekSet));
    // 5 is none of the known origins. The call must fail, leave the position at 1 and raise a
    // single alert.
    EXPECT_FALSE(file->seek(0, 5));
    EXPECT_EQ(file->tell(), 1);
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "DataFile::seek unknown mode(5)\n");
    m_fs->Close(file);
}

// A damaged archive: a valid one with its bytes changed by the case.
struct CorruptCase
{
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores
    // and must differ from the others.
    const char* name;
    void (*damage)(std::vector<unsigned char>& bytes);
    // Damage to the header or the directory's extent refuses the whole archive; damage to one
    // entry drops that entry and mounts the rest.
    bool mounts;
    const char* logged;
};

// GoogleTest finds this through the type's namespace and prints the case's name instead of its raw
// bytes.
void PrintTo(const CorruptCase& c, std::ostream* out)
{
    *out << c.name;
}

class CorruptPackTest : public FileSystemPackTest, public testing::WithParamInterface<std::tuple<CorruptCase, bool>>
{
};

// Does not check the range: the four bytes from the given offset must lie inside the vector, so
// cases use it on an archive of full length.
void SetInt(std::vector<unsigned char>& bytes, size_t at, int32_t value)
{
    pack::WriteInt32(bytes.data() + at, value);
}

// The directory starts right after the 64-byte header, and bad.txt is its first entry. Within an
// entry, the data's offset is at byte 104 and its size at 108.
constexpr size_t kFirstEntry = 64;

// The truncated directory has 64 + 128 + 20 = 212 bytes, but two entries need 64 + 256 = 320. The
// huge count times 128 wraps to -128 in 32 bits, so a check done in that width would take it for
// small.
const CorruptCase kCorruptCases[] = {
    {"ShorterThanHeader", [](std::vector<unsigned char>& b) { b.resize(40); }, false, "too short for a datafile header"},
    {"Empty", [](std::vector<unsigned char>& b) { b.clear(); }, false, "too short for a datafile header"},
    {"TruncatedDirectory", [](std::vector<unsigned char>& b) { b.resize(64 + 128 + 20); }, false, "does not fit"},
    {"HugeCount", [](std::vector<unsigned char>& b) { SetInt(b, 32, 0x7fffffff); }, false, "does not fit"},
    {"NegativeCount", [](std::vector<unsigned char>& b) { SetInt(b, 32, -2); }, false, "does not fit"},
    {"EntryPastTheEnd", [](std::vector<unsigned char>& b) { SetInt(b, kFirstEntry + 108, 1000); }, true,
     "lies outside the datafile"},
    {"EntryOffsetPastTheEnd", [](std::vector<unsigned char>& b) { SetInt(b, kFirstEntry + 104, 5000); }, true,
     "lies outside the datafile"},
    {"NegativeOffset", [](std::vector<unsigned char>& b) { SetInt(b, kFirstEntry + 104, -64); }, true,
     "lies outside the datafile"},
    {"NegativeSize", [](std::vector<unsigned char>& b) { SetInt(b, kFirstEntry + 108, -1); }, true,
     "lies outside the datafile"},
    {"OffsetPlusSizeOverflows",
     [](std::vector<unsigned char>& b) {
         // Each value is positive, but their sum is 0xFFFFFE00, or -512 as a signed 32-bit number,
         // which would pass a plain comparison with the archive's size.
         SetInt(b, kFirstEntry + 104, 0x7fffff00);
         SetInt(b, kFirstEntry + 108, 0x7fffff00);
     },
     true, "lies outside the datafile"},
};

TEST_P(CorruptPackTest, IsRefusedWithALoggedErrorAndNeverReadOutside)
{
    const CorruptCase& c = std::get<0>(GetParam());
    const bool inMemory = std::get<1>(GetParam());
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(BuildPackArchive({{"bad.txt", Bytes("0123456789")}, {"good.txt", Bytes("fine")}}, bytes, error));
    c.damage(bytes);
    const std::string archive = WriteArchive("corrupt.dat", bytes);

    EXPECT_EQ(m_fs->AddDataFile(archive, inMemory), c.mounts);
    // Exactly one error per archive: the intact good.txt must not be reported along with its
    // damaged neighbour.
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 1);
    EXPECT_NE(Log().find("***ERROR: FileSystem::AddDataFile: "), std::string::npos) << Log();
    EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    EXPECT_FALSE(m_fs->Exists("bad.txt"));
    if (c.mounts)
    {
        File* file = m_fs->OpenRead("good.txt");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAll(file), "fine");
        m_fs->Close(file);
    }
    else
    {
        EXPECT_TRUE(m_fs->GetDataFiles().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptPackTest, testing::Combine(testing::ValuesIn(kCorruptCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<CorruptCase, bool>>& info) {
                             // Ten cases, each on disk and in memory, give names such as
                             // HugeCountOnDisk; the suffix keeps the two runs of a case apart.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "InMemory" : "OnDisk");
                         });

TEST_F(FileSystemPackTest, NamesWithoutTheirNulAreCutAt103Characters)
{
    std::vector<unsigned char> bytes;
    std::string error;
    const std::string longName(103, 'q');
    ASSERT_TRUE(BuildPackArchive({{longName, Bytes("long")}}, bytes, error));
    // Overwrites the terminator, the last byte of the name field. A reader that looked for a zero
    // would run on into the offset behind it; the name must end at 103 characters instead.
    bytes[kFirstEntry + 103] = 'z';
    const std::string archive = WriteArchive("names.dat", bytes);
    ASSERT_TRUE(m_fs->AddDataFile(archive, false));
    EXPECT_TRUE(m_fs->Exists(longName));
    EXPECT_FALSE(m_fs->Exists(longName + "z"));
}

TEST_F(FileSystemPackTest, AFolderIsNoPack)
{
    // On Linux a folder can be opened for reading like a file, so a successful open does not prove
    // there is an archive to read.
    std::filesystem::create_directories(m_folder.Disk("Folder.dat"));
    EXPECT_FALSE(m_fs->Exists(m_folder.Engine("Folder.dat")));
    EXPECT_FALSE(m_fs->AddDataFile(m_folder.Engine("Folder.dat"), false));
    EXPECT_TRUE(m_fs->GetDataFiles().empty());
}
}
