#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/PackWriter.h"
#include "framework/BackupMemory.h"
#include "framework/BinaryStream.h"
#include "framework/Card.h"
#include "tests/core/FullDevice.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// A game root in a temporary folder made the working folder, with "<SP>" at
// "Save\" as the program sets it and the log in "log.txt".
class SaveMemoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Card::DestroyInstance();
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_root.Path());
        std::filesystem::create_directories(m_root.Disk("Save"));
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_root.Disk("log.txt").c_str()));
        FileSystem::Instance()->AddShortcut("<SP>", "Save\\");
    }

    void TearDown() override
    {
        Card::DestroyInstance();
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
        std::filesystem::current_path(m_previousFolder);
    }

    static std::vector<uint8_t> Pattern(int size, int seed)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + seed);
        return bytes;
    }

    std::string SaveFile(const char* name) const { return m_root.Read(std::string("Save/") + name); }

    TempFolder m_root;
    std::filesystem::path m_previousFolder;
};
}

TEST(EepromMemoryNames, OneFilePerOffsetInLowerCaseHex)
{
    const struct
    {
        int offset;
        const char* name;
    } cases[] = {
        {0, "<SP>\\PWSaveGame0000.bin"},
        {0x80, "<SP>\\PWSaveGame0080.bin"},
        {0xB00, "<SP>\\PWSaveGame0b00.bin"},
        {0x1580, "<SP>\\PWSaveGame1580.bin"},
        {0x1ABCD, "<SP>\\PWSaveGame1abcd.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EepromMemory::FileName(c.offset), c.name) << c.offset;
}

TEST_F(SaveMemoryTest, SlotWrittenWholeReadsBackItsHeader)
{
    const std::vector<uint8_t> slot = Pattern(2688, 3);
    Card::Instance()->Write(slot.data(), 0x80, 2688);

    const std::string stored = SaveFile("PWSaveGame0080.bin");
    ASSERT_EQ(stored.size(), 2688u);
    EXPECT_EQ(std::memcmp(stored.data(), slot.data(), slot.size()), 0);
    // The temporary file of the safe write is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_root.Disk("Save")),
                            std::filesystem::directory_iterator()),
              1);

    std::vector<uint8_t> header(36, 0xEE);
    Card::Instance()->Read(header.data(), 0x80, 36);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), slot.begin()));
}

TEST_F(SaveMemoryTest, MissingOrShortFileLeavesTheRestOfTheBufferAlone)
{
    std::vector<uint8_t> buffer(8, 0x5A);
    Card::Instance()->Read(buffer.data(), 0, 4);
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0x5A));

    m_root.Write("Save/PWSaveGame0b00.bin", std::string("\x01\x02\x03", 3));
    Card::Instance()->Read(buffer.data(), 0xB00, 8);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));
}

TEST_F(SaveMemoryTest, OffsetsNeverMergeAndTheLastWriteWins)
{
    EepromMemory* memory = Card::Instance()->GetMemory();
    const std::vector<uint8_t> first = Pattern(100, 1);
    const std::vector<uint8_t> other = Pattern(4, 9);
    memory->Write(0x80, first.data(), 100);
    memory->Write(0, other.data(), 4);
    const std::vector<uint8_t> shorter = Pattern(10, 50);
    memory->Write(0x80, shorter.data(), 10);

    // The file holds exactly the last write, not the tail of the earlier one.
    EXPECT_EQ(SaveFile("PWSaveGame0080.bin"), std::string(shorter.begin(), shorter.end()));
    EXPECT_EQ(SaveFile("PWSaveGame0000.bin"), std::string(other.begin(), other.end()));

    std::vector<uint8_t> buffer(20, 0);
    memory->Read(0x80, buffer.data(), 20);
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), buffer.begin()));
    EXPECT_EQ(buffer[10], 0);
}

// A write with no bytes to take from is refused, says so and keeps the save;
// a write of no bytes at all stores an empty save.
TEST_F(SaveMemoryTest, AWriteWithoutItsBytesIsRefusedAndAnEmptyOneStored)
{
    EepromMemory* memory = Card::Instance()->GetMemory();
    const std::vector<uint8_t> previous = Pattern(16, 3);
    ASSERT_TRUE(memory->Write(0x80, previous.data(), 16));
    const struct
    {
        const char* what;
        const void* buffer;
        int size;
        bool written;
        size_t stored;
    } cases[] = {
        {"a negative size", previous.data(), -1, false, 16},
        {"no buffer", nullptr, 4, false, 16},
        {"no buffer for one byte", nullptr, 1, false, 16},
        {"no bytes from a buffer", previous.data(), 0, true, 0},
        {"no bytes and no buffer", nullptr, 0, true, 0},
    };
    for (const auto& c : cases)
    {
        const int errors = Debug::Instance()->GetErrorCount();
        EXPECT_EQ(memory->Write(0x80, c.buffer, c.size), c.written) << c.what;
        EXPECT_EQ(Debug::Instance()->GetErrorCount(), errors + (c.written ? 0 : 1)) << c.what;
        EXPECT_EQ(SaveFile("PWSaveGame0080.bin"), std::string(previous.begin(), previous.begin() + c.stored)) << c.what;
        EXPECT_FALSE(m_root.Exists("Save/PWSaveGame0080.bin.tmp")) << c.what;
    }
    const std::string log = m_root.Read("log.txt");
    const std::string refusal = "EepromMemory::Write: nothing to write to <SP>\\PWSaveGame0080.bin";
    size_t refusals = 0;
    for (size_t at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 3u) << log;
}

// Reads take at most the bytes asked for, a read of nothing or into nothing
// touches nothing, and no read leaves its file open.
TEST_F(SaveMemoryTest, ReadsTakeNoMoreThanAskedAndLeaveNoFileOpen)
{
    EepromMemory* memory = Card::Instance()->GetMemory();
    ASSERT_TRUE(memory->Write(0, "\x01\x02\x03\x04", 4));
    const auto openFiles = [] {
        const std::filesystem::directory_iterator fds("/proc/self/fd");
        return std::distance(fds, std::filesystem::directory_iterator());
    };
    const auto before = openFiles();
    const struct
    {
        int size;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {1, {1, 0x5A, 0x5A, 0x5A, 0x5A}},
        {0, {0x5A, 0x5A, 0x5A, 0x5A, 0x5A}},
        {-2, {0x5A, 0x5A, 0x5A, 0x5A, 0x5A}},
        {4, {1, 2, 3, 4, 0x5A}},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> buffer(5, 0x5A);
        memory->Read(0, buffer.data(), c.size);
        EXPECT_EQ(buffer, c.bytes) << c.size;
    }
    memory->Read(0, nullptr, 4);
    EXPECT_EQ(openFiles(), before);
}

TEST_F(SaveMemoryTest, FailedWriteKeepsThePreviousSave)
{
    const std::vector<uint8_t> previous = Pattern(64, 4);
    EXPECT_TRUE(Card::Instance()->Write(previous.data(), 0xB00, 64));

    // The temporary name is taken by a folder, so the new save cannot be
    // written: the old one must survive untouched.
    std::filesystem::create_directories(m_root.Disk("Save/PWSaveGame0b00.bin.tmp"));
    const std::vector<uint8_t> next = Pattern(64, 77);
    EXPECT_FALSE(Card::Instance()->Write(next.data(), 0xB00, 64));
    EXPECT_EQ(SaveFile("PWSaveGame0b00.bin"), std::string(previous.begin(), previous.end()));

    // A save folder that is gone is made again by the next write.
    std::filesystem::remove_all(m_root.Disk("Save"));
    EXPECT_TRUE(Card::Instance()->Write(next.data(), 0x1580, 64));
    EXPECT_EQ(SaveFile("PWSaveGame1580.bin"), std::string(next.begin(), next.end()));

    // Where the folder cannot be made (a file has its name) the write fails
    // and says so.
    std::filesystem::remove_all(m_root.Disk("Save"));
    m_root.Write("Save", "not a folder");
    EXPECT_FALSE(Card::Instance()->Write(next.data(), 0x1580, 64));
    EXPECT_EQ(m_root.Read("Save"), "not a folder");
    EXPECT_NE(m_root.Read("log.txt").find("EepromMemory::Write: could not create <SP>\\PWSaveGame1580.bin.tmp"),
              std::string::npos);
    EXPECT_TRUE(Card::Instance()->IsIdle());
}

TEST_F(SaveMemoryTest, FullDiskKeepsThePreviousSaveAndSaysSo)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no full device on this machine";
    // A whole slot and a header-sized write: both fit the C runtime's buffer,
    // so the disk's refusal only shows when the file is closed.
    for (const int size : {2688, 36})
    {
        const std::vector<uint8_t> previous = Pattern(size, 5);
        ASSERT_TRUE(Card::Instance()->Write(previous.data(), 0x80, size));
        ASSERT_TRUE(PointAtFullDevice(m_root.Disk("Save/PWSaveGame0080.bin.tmp")));

        const int errors = Debug::Instance()->GetErrorCount();
        const std::vector<uint8_t> next = Pattern(size, 99);
        EXPECT_FALSE(Card::Instance()->Write(next.data(), 0x80, size)) << size;
        EXPECT_EQ(Debug::Instance()->GetErrorCount(), errors + 1);

        // The previous save is still there and still loads whole.
        EXPECT_FALSE(std::filesystem::is_symlink(m_root.Disk("Save/PWSaveGame0080.bin")));
        EXPECT_FALSE(m_root.Exists("Save/PWSaveGame0080.bin.tmp"));
        std::vector<uint8_t> loaded(static_cast<size_t>(size), 0);
        Card::Instance()->Read(loaded.data(), 0x80, size);
        EXPECT_EQ(loaded, previous) << size;
    }
    EXPECT_NE(m_root.Read("log.txt").find("could not write <SP>\\PWSaveGame0080.bin (the disk did not take the data), "
                                          "the previous save is kept"),
              std::string::npos);
}

TEST_F(SaveMemoryTest, MountedPackIsReadBeforeTheDisk)
{
    std::vector<unsigned char> archive;
    std::string error;
    ASSERT_TRUE(BuildPackArchive({PackSource{"Save/PWSaveGame0000.bin", {9, 8, 7, 6}}}, archive, error)) << error;
    {
        std::ofstream out(m_root.Disk("saves.dat"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    }
    m_root.Write("Save/PWSaveGame0000.bin", std::string("\x01\x01\x01\x01", 4));
    ASSERT_TRUE(FileSystem::Instance()->AddDataFile("saves.dat", false));

    uint8_t buffer[4] = {};
    Card::Instance()->Read(buffer, 0, 4);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{9, 8, 7, 6}));
    FileSystem::Instance()->RemoveDataFile("saves.dat");
}

TEST(BinaryStreamTest, Crc16X25CheckValues)
{
    const struct
    {
        const char* text;
        uint16_t crc;
    } cases[] = {
        {"", 0x0000},
        {"abc", 0x9E25},
        {"123456789", 0x906E},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes(c.text, c.text + std::strlen(c.text));
        BinaryStream stream(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(stream.Crc16(0, -1), c.crc) << c.text;
        EXPECT_EQ(BinaryStream::Crc16(bytes.data(), static_cast<int>(bytes.size())), c.crc) << c.text;
    }

    // A range: "xx123456789yy" from 2 to 11, and ranges outside the buffer.
    std::string text = "xx123456789yy";
    BinaryStream stream(reinterpret_cast<uint8_t*>(text.data()), static_cast<int>(text.size()));
    EXPECT_EQ(stream.Crc16(2, 11), 0x906E);
    EXPECT_EQ(stream.Crc16(2, 100), stream.Crc16(2, -1));
    EXPECT_EQ(stream.Crc16(5, 5), 0x0000);
    EXPECT_EQ(stream.Crc16(9, 3), 0x0000);
}

TEST(BinaryStreamTest, FieldsAreAlignedLittleEndian)
{
    std::vector<uint8_t> buffer(16, 0xAA);
    BinaryStream stream(buffer.data(), 16);
    stream.SetPosition(1);
    stream.WriteU32(0x11223344);
    EXPECT_EQ(stream.GetPosition(), 8);
    stream.SetPosition(3);
    stream.WriteU16(0x5566);
    EXPECT_EQ(stream.GetPosition(), 6);
    stream.SetPosition(8);
    stream.WriteU8(0x77);
    stream.WriteBool(true);
    stream.WriteBlock("xyz", 3);
    EXPECT_EQ(stream.GetPosition(), 13);

    const std::vector<uint8_t> expected = {0xAA, 0xAA, 0xAA, 0xAA, 0x66, 0x55, 0x22, 0x11,
                                           0x77, 0x01, 'x',  'y',  'z',  0xAA, 0xAA, 0xAA};
    EXPECT_EQ(buffer, expected);

    // Reading walks the same alignment; the skipped bytes play no part.
    BinaryStream reader(buffer.data(), 16);
    reader.Skip(3);
    EXPECT_EQ(reader.ReadU16(), 0x5566);
    EXPECT_EQ(reader.ReadU16(), 0x1122);
    EXPECT_EQ(reader.ReadU8(), 0x77);
    EXPECT_TRUE(reader.ReadBool());
    char block[3];
    reader.ReadBlock(block, 3);
    EXPECT_EQ(std::string(block, 3), "xyz");
    reader.SetPosition(5);
    EXPECT_EQ(reader.ReadU32(), 0x79780177u);  // from byte 8, the next multiple of 4
    EXPECT_FALSE(reader.HasOverflowed());

    // Every kind of field can be the first in the buffer.
    const struct
    {
        void (*write)(BinaryStream&);
        std::vector<uint8_t> bytes;
    } firsts[] = {
        {[](BinaryStream& s) { s.WriteU16(0x0102); }, {0x02, 0x01, 0xAA}},
        {[](BinaryStream& s) { s.WriteU8(0x03); }, {0x03, 0xAA, 0xAA}},
        {[](BinaryStream& s) { s.WriteBool(true); }, {0x01, 0xAA, 0xAA}},
        {[](BinaryStream& s) { s.WriteBlock("ab", 2); }, {'a', 'b', 0xAA}},
    };
    for (const auto& f : firsts)
    {
        std::vector<uint8_t> bytes(3, 0xAA);
        BinaryStream first(bytes.data(), 3);
        f.write(first);
        EXPECT_EQ(bytes, f.bytes);
        EXPECT_FALSE(first.HasOverflowed());
    }
}

TEST(BinaryStreamTest, RecordRoundTripAndCorruptionIsCaught)
{
    // Written the way a save slot is: zeroed buffer, record, CRC over the body.
    std::vector<uint8_t> slot(64, 0);
    BinaryStream writer(slot.data(), 64);
    writer.WriteU32(0x50574731);
    writer.SetPosition(8);
    writer.WriteU8(3);
    writer.WriteU32(123456);
    writer.WriteU16(999);
    writer.WriteBlock("Rex", 4);
    const int end = writer.GetPosition();
    writer.SetPosition(4);
    writer.WriteU16(writer.Crc16(8, end));

    BinaryStream reader(slot.data(), 64);
    EXPECT_EQ(reader.ReadU32(), 0x50574731u);
    const uint16_t stored = reader.ReadU16();
    EXPECT_EQ(stored, reader.Crc16(8, end));
    reader.SetPosition(8);
    EXPECT_EQ(reader.ReadU8(), 3);
    EXPECT_EQ(reader.ReadU32(), 123456u);
    EXPECT_EQ(reader.ReadU16(), 999);
    char name[4];
    reader.ReadBlock(name, 4);
    EXPECT_STREQ(name, "Rex");
    EXPECT_EQ(slot[9], 0);  // alignment gap stays zero

    slot[13] ^= 0x10;
    EXPECT_NE(stored, reader.Crc16(8, end));
}

TEST(BinaryStreamTest, AccessPastTheCapacityTouchesNothing)
{
    TempFolder folder;
    Debug::DestroyInstance();
    ASSERT_TRUE(Debug::Instance()->SetLogFile(folder.Disk("log.txt").c_str()));

    std::vector<uint8_t> buffer(8, 0xAA);
    BinaryStream stream(buffer.data(), 6);
    stream.SetPosition(3);
    stream.WriteU32(0x01020304);  // would need bytes 4 to 7
    EXPECT_TRUE(stream.HasOverflowed());
    EXPECT_EQ(stream.GetPosition(), 6);
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0xAA));

    stream.WriteBlock("abcdef", 6);
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0xAA));

    BinaryStream reader(buffer.data(), 6);
    reader.SetPosition(5);
    EXPECT_EQ(reader.ReadU16(), 0);
    char block[4] = {'q', 'q', 'q', 'q'};
    reader.SetPosition(4);
    reader.ReadBlock(block, 4);
    EXPECT_EQ(std::string(block, 4), std::string(4, '\0'));
    reader.SetPosition(-2);
    EXPECT_EQ(reader.ReadU8(), 0);
    EXPECT_TRUE(reader.HasOverflowed());

    // A block longer than any stream can hold is refused before anything is copied.
    BinaryStream huge(buffer.data(), 6);
    huge.WriteBlock("x", 0x80000000u);
    EXPECT_TRUE(huge.HasOverflowed());
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0xAA));

    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 6);
    EXPECT_NE(folder.Read("log.txt").find("BinaryStream::WriteU32: 4 bytes at position 3 pass the capacity 6"),
              std::string::npos);
    Debug::DestroyInstance();
}

// A field may end on the stream's last byte, even when it is the first in the
// buffer, and writes nothing past its own bytes. The buffer is one byte longer
// than the stream, that byte a guard.
TEST(BinaryStreamTest, AFieldFillingTheStreamToItsEndFitsAndReadsBack)
{
    const struct
    {
        const char* what;
        int capacity;
        void (*write)(BinaryStream&);
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"u32", 4, [](BinaryStream& s) { s.WriteU32(0x11223344); }, {0x44, 0x33, 0x22, 0x11}},
        {"u16", 2, [](BinaryStream& s) { s.WriteU16(0x5566); }, {0x66, 0x55}},
        {"u8", 1, [](BinaryStream& s) { s.WriteU8(0x77); }, {0x77}},
        {"true", 1, [](BinaryStream& s) { s.WriteBool(true); }, {0x01}},
        {"false", 1, [](BinaryStream& s) { s.WriteBool(false); }, {0x00}},
        {"one-byte block", 1, [](BinaryStream& s) { s.WriteBlock("q", 1); }, {'q'}},
        {"u16 after a u16", 4,
         [](BinaryStream& s) {
             s.WriteU16(0x0102);
             s.WriteU16(0x0304);
         },
         {0x02, 0x01, 0x04, 0x03}},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> buffer(static_cast<size_t>(c.capacity) + 1, 0xAA);
        BinaryStream writer(buffer.data(), c.capacity);
        c.write(writer);
        EXPECT_FALSE(writer.HasOverflowed()) << c.what;
        EXPECT_EQ(writer.GetPosition(), c.capacity) << c.what;
        std::vector<uint8_t> expected = c.bytes;
        expected.push_back(0xAA);
        EXPECT_EQ(buffer, expected) << c.what;
    }

    // Each kind of field read from the buffer's first byte.
    std::vector<uint8_t> bytes = {0x5A, 0xC3, 0x00, 0x00};
    const auto reader = [&bytes] { return BinaryStream(bytes.data(), 4); };
    BinaryStream u32 = reader();
    EXPECT_EQ(u32.ReadU32(), 0xC35Au);
    BinaryStream u16 = reader();
    EXPECT_EQ(u16.ReadU16(), 0xC35A);
    BinaryStream u8 = reader();
    EXPECT_EQ(u8.ReadU8(), 0x5A);
    BinaryStream flag = reader();
    EXPECT_TRUE(flag.ReadBool());
    BinaryStream block = reader();
    char one = '\0';
    block.ReadBlock(&one, 1);
    EXPECT_EQ(one, '\x5A');
    char two[2] = {};
    block.ReadBlock(two, 2);
    EXPECT_EQ(std::string(two, 2), std::string("\xC3\x00", 2));
    BinaryStream last = reader();
    last.SetPosition(3);
    EXPECT_FALSE(last.ReadBool());
    EXPECT_FALSE(last.HasOverflowed());
}

// Reads past the end answer zero whatever the bytes around hold, and a
// stream without a buffer holds nothing whatever capacity it is given.
TEST(BinaryStreamTest, FailedReadsAnswerZeroAndAStreamWithoutABufferHoldsNothing)
{
    // The stream starts one byte into the buffer, so the byte before it is
    // set as well.
    std::vector<uint8_t> buffer(8, 0xFF);
    BinaryStream past(buffer.data() + 1, 4);
    past.SetPosition(4);
    EXPECT_EQ(past.ReadU32(), 0u);
    EXPECT_FALSE(past.ReadBool());
    past.SetPosition(3);
    EXPECT_EQ(past.ReadU16(), 0);
    EXPECT_TRUE(past.HasOverflowed());

    for (const int capacity : {0, 1, 16})
    {
        BinaryStream empty(nullptr, capacity);
        empty.WriteU32(0x01020304);
        empty.WriteU8(1);
        EXPECT_TRUE(empty.HasOverflowed()) << capacity;
        empty.SetPosition(0);
        EXPECT_EQ(empty.ReadU8(), 0) << capacity;
    }
    BinaryStream negative(buffer.data(), -4);
    negative.WriteU8(1);
    EXPECT_TRUE(negative.HasOverflowed());
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0xFF));
}

// A checksum range reaching before the buffer starts at its first byte.
TEST(BinaryStreamTest, AChecksumRangeBeforeTheBufferStartsAtItsFirstByte)
{
    std::string text = "123456789";
    BinaryStream stream(reinterpret_cast<uint8_t*>(text.data()), static_cast<int>(text.size()));
    for (const int from : {-1, -7})
        EXPECT_EQ(stream.Crc16(from, -1), 0x906E) << from;
    EXPECT_EQ(stream.Crc16(-3, 9), stream.Crc16(0, 9));
}
