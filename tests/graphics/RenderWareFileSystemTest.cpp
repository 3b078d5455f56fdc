/*
 * Exercises the bridge through which the RenderWare kit opens files in the engine's FileSystem. It
 * covers images, streams and files opened by name, and streams laid over a File that is already
 * open. The tests put their input in a temporary folder, some of them pack part of it into
 * Main.dat, and then go through the kit's own calls and compare bytes, counts and log lines. The
 * fixture installs the bridge over a fresh FileSystem for each test and removes it before that
 * FileSystem goes.
 */
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/PackWriter.h"
#include "graphics/RenderWareFileSystem.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwStream.h"

#include "tests/core/FullDevice.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
class RenderWareFileSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::DestroyInstance();
        RwInstallFileSystem();
    }
    void TearDown() override
    {
        // Taken out first, while the FileSystem it passes requests to still exists. The image
        // formats and the image path belong to the kit and would otherwise last into the next
        // test.
        RwUninstallFileSystem();
        RwImageUnregisterImageFormats();
        RwImageSetPath("");
        FileSystem::DestroyInstance();
    }

    // A 2 x 1 bitmap: red then green.
    static std::string SmallBitmap(unsigned char tint)
    {
        // A BMP file with 14 + 40 = 54 bytes of headers and 8 bytes of pixels, 62 in all. The
        // fields that follow must keep this order, as a reader finds them by their offsets.
        std::string b = "BM";
        // Puts the lowest byte first, as the format demands, whatever the byte order of the
        // machine.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(static_cast<char>(v >> (8 * i)));
        };
        auto u16 = [&](uint16_t v) {
            b.push_back(static_cast<char>(v));
            b.push_back(static_cast<char>(v >> 8));
        };
        u32(62);
        u32(0);
        u32(54);
        u32(40);
        u32(2);
        u32(1);
        u16(1);
        u16(24);
        for (int i = 0; i < 6; ++i)
            u32(0);
        // Pixels are stored as blue, green, red: 0, 0, 255 is the red one and 0, tint, 0 the green
        // one. A row is padded to a multiple of four bytes, so two zeros follow the six bytes
        // used.
        const unsigned char pixels[8] = {0, 0, 255, 0, tint, 0, 0, 0};
        b.append(reinterpret_cast<const char*>(pixels), 8);
        return b;
    }

    LogCapture m_log;
    TempFolder m_folder;
};

std::string StreamHeader(uint32_t type, uint32_t size)
{
    std::string bytes(12, '\0');
    // Twelve bytes stand before the data of a chunk, and the size counts that data only, not the
    // header itself.
    const uint32_t words[3] = {type, size, RwLibraryStampFromVersion(kRwLibraryVersion, kRwBuildNumber)};
    std::memcpy(bytes.data(), words, 12);
    return bytes;
}
}

TEST_F(RenderWareFileSystemTest, ImageReadsResolveShortcutsAndReadFromPacks)
{
    // The two bitmaps differ in their tint, 200 and 100, so the pixel read back tells which file
    // was opened.
    m_folder.Write("pack/Textures/High/tree.bmp", SmallBitmap(200));
    m_folder.Write("disk/Textures/High/rock.bmp", SmallBitmap(100));
    std::string error;
    ASSERT_TRUE(WritePackArchive(m_folder.Disk("pack"), m_folder.Disk("Main.dat"), error)) << error;
    ASSERT_TRUE(FileSystem::Instance()->AddDataFile(m_folder.Engine("Main.dat"), false));
    RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);

    FileSystem::Instance()->AddShortcut("<TP>", "Textures\\High\\");
    RwImage* image = RwImageRead("<TP>TREE.bmp"); // from the pack, in any letter case
    ASSERT_NE(image, nullptr);
    // A pixel takes four bytes in the image, so the second one begins at 4, and its green byte,
    // the tint, is at 4 + 1.
    EXPECT_EQ(image->cpPixels[4 + 1], 200);
    RwImageDestroy(image);

    // This shortcut leads to a folder on the disk, where the one above leads to a path inside the
    // pack.
    FileSystem::Instance()->AddShortcut("<DP>", m_folder.Engine("disk\\Textures\\High\\"));
    image = RwImageRead("<DP>rock.bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->cpPixels[4 + 1], 100);
    RwImageDestroy(image);

    EXPECT_EQ(RwImageRead("<TP>missing.bmp"), nullptr);
}

TEST_F(RenderWareFileSystemTest, StreamsByNameWriteAppendReadAndSeek)
{
    const std::string path = m_folder.Engine("out\\stream.bin");
    // Brings the folder into being, as the stream is about to create a file in it.
    m_folder.Write("out/placeholder", "");
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.c_str());
    ASSERT_NE(stream, nullptr);
    RwStreamWrite(stream, "abcd", 4);
    RwStreamClose(stream, nullptr);
    stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMAPPEND, path.c_str());
    ASSERT_NE(stream, nullptr);
    RwStreamWrite(stream, "ef", 2);
    RwStreamClose(stream, nullptr);
    EXPECT_EQ(m_folder.Read("out/stream.bin"), "abcdef");

    std::unique_ptr<RwFile> file = RwFileOpen(path.c_str(), "rb");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 6);
    // The origins are those of fseek: 2 counts from the end, so an offset of 0 lands on 6, the
    // size of the file.
    ASSERT_TRUE(file->Seek(0, 2));
    EXPECT_EQ(file->Tell(), 6);
    ASSERT_TRUE(file->Seek(1, 0)); // from the start: a mode like any other
    EXPECT_EQ(file->Tell(), 1);
    EXPECT_FALSE(m_log.Contains("Illegal Seek mode"));
    file->Seek(2, 7); // no such origin: logged, taken from the start
    EXPECT_EQ(file->Tell(), 2);
    EXPECT_TRUE(m_log.Contains("TarnwickFileSystem::SetPosition: Illegal Seek mode (7)"));

    EXPECT_EQ(RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, m_folder.Engine("none.bin").c_str()), nullptr);
    EXPECT_TRUE(m_log.Contains("TarnwickFileSystem open failed"));
}

TEST_F(RenderWareFileSystemTest, PassThroughDeviceReadsTheDiskOnly)
{
    m_folder.Write("pack/only.txt", "in pack");
    m_folder.Write("both.txt", "on disk");
    std::string error;
    ASSERT_TRUE(WritePackArchive(m_folder.Disk("pack"), m_folder.Disk("Main.dat"), error)) << error;
    ASSERT_TRUE(FileSystem::Instance()->AddDataFile(m_folder.Engine("Main.dat"), false));
    // Lets the name behind "RW:" below reach the temporary folder, which shows that this device
    // still resolves shortcuts although it passes the packs by.
    FileSystem::Instance()->AddShortcut("<F>", m_folder.Engine(""));

    EXPECT_TRUE(RwFileOpen("only.txt", "rb"));
    EXPECT_TRUE(RwFileOpen("TWK:only.txt", "rb"));
    // The file exists in the pack under this name, but "RW:" looks on the disk alone. The same
    // name was found just above, both without a device and with "TWK:".
    EXPECT_FALSE(RwFileOpen("RW:only.txt", "rb"));
    std::unique_ptr<RwFile> file = RwFileOpen("RW:<F>both.txt", "rb");
    ASSERT_TRUE(file);
    char text[8] = {};
    // Seven of the eight bytes are filled, so the last zero ends the string for the comparison.
    EXPECT_EQ(file->Read(text, 7), 7u);
    EXPECT_STREQ(text, "on disk");
    EXPECT_TRUE(RwFileExists("only.txt"));
    EXPECT_FALSE(RwFileExists("nothing.txt"));
    // A name is looked for without its device.
    EXPECT_TRUE(RwFileExists("TWK:only.txt"));
    EXPECT_TRUE(RwFileExists(("RW:" + m_folder.Engine("both.txt")).c_str()));
    EXPECT_FALSE(RwFileExists(("RW:" + m_folder.Engine("nothing.txt")).c_str()));
    // No name is no file, not a crash.
    EXPECT_FALSE(RwFileExists(nullptr));
    EXPECT_FALSE(RwFileOpen(nullptr, "rb"));

    // Once taken away, neither road reaches the packs.
    RwUninstallFileSystem();
    // TearDown uninstalls once more after this, so a repeated call has to do no harm.
    EXPECT_FALSE(RwFileSystemInstalled());
    EXPECT_FALSE(RwFileOpen("only.txt", "rb"));
    EXPECT_FALSE(RwFileExists("only.txt"));
}

TEST_F(RenderWareFileSystemTest, FileStreamsReadChunksAndCloseTheirFile)
{
    // A header of 12 bytes, 4 bytes of data and a second header, 28 bytes in all. To find chunk
    // 0x23 the search must pass over chunk 0x0B by the size in its header.
    const std::string content = StreamHeader(0x0B, 4) + "skip" + StreamHeader(0x23, 0);
    m_folder.Write("dict.txd", content);
    File* file = FileSystem::Instance()->OpenRead(m_folder.Engine("dict.txd"));
    ASSERT_NE(file, nullptr);
    // The stream takes the file over: closing the stream closes it, so the test does not close it
    // itself.
    RwStream* stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, MakeFileStream(file));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(RwStreamRemaining(stream), static_cast<int64_t>(content.size()));
    EXPECT_TRUE(RwStreamFindChunk(stream, 0x23, nullptr, nullptr));
    EXPECT_TRUE(RwStreamClose(stream, nullptr));

    // A chunk larger than the file is caught before anything is read or skipped.
    m_folder.Write("bad.txd", StreamHeader(0x0B, 0x7FFFFFF0));
    file = FileSystem::Instance()->OpenRead(m_folder.Engine("bad.txd"));
    stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, MakeFileStream(file));
    EXPECT_FALSE(RwStreamFindChunk(stream, 0x23, nullptr, nullptr));
    RwStreamClose(stream, nullptr);

    // Writing through a file stream.
    File* out = FileSystem::Instance()->OpenWrite(m_folder.Engine("written.bin"));
    ASSERT_NE(out, nullptr);
    stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, MakeFileStream(out));
    ASSERT_NE(RwStreamWriteChunkHeader(stream, 0x10, 0), nullptr);
    RwStreamClose(stream, nullptr);
    // Read only after the stream is closed, when the bytes have left its buffers. The comparison
    // also covers the library stamp, which the kit adds on its own.
    EXPECT_EQ(m_folder.Read("written.bin"), StreamHeader(0x10, 0));
}

// A read that reaches the end reports the bytes that were there, down to a
// single one, and a read past the end reports none; a stream over a file
// that was already read from counts only what is left.
TEST_F(RenderWareFileSystemTest, ReadsReportOnlyTheBytesThatWereThere)
{
    m_folder.Write("five.bin", "hello");
    const std::string path = m_folder.Engine("five.bin");
    File* opened = FileSystem::Instance()->OpenRead(path);
    ASSERT_NE(opened, nullptr);
    RwStream* custom = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, MakeFileStream(opened));
    RwStream* named = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.c_str());
    // Both roads must count alike: of the five bytes, the first read takes 4, the second the
    // remaining 1 and the third none.
    for (RwStream* stream : {custom, named})
    {
        ASSERT_NE(stream, nullptr);
        char bytes[4] = {};
        EXPECT_EQ(RwStreamRead(stream, bytes, 4), 4u);
        EXPECT_EQ(RwStreamRead(stream, bytes, 4), 1u);
        EXPECT_EQ(bytes[0], 'o');
        EXPECT_EQ(RwStreamRead(stream, bytes, 4), 0u);
        EXPECT_TRUE(RwStreamClose(stream, nullptr));
    }

    opened = FileSystem::Instance()->OpenRead(path);
    char first[2] = {};
    // Moves the file on by two bytes before a stream is laid over it, so 5 - 2 = 3 bytes are left
    // to report.
    ASSERT_EQ(opened->read(first, 2), 2);
    custom = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, MakeFileStream(opened));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(RwStreamRemaining(custom), 3);
    RwStreamClose(custom, nullptr);
}

// Writes by name report what the file took: all of a one-byte write, none of
// a write the disk refused.
TEST_F(RenderWareFileSystemTest, WritesReportWhatTheFileTook)
{
    m_folder.Write("out/placeholder", "");
    std::unique_ptr<RwFile> file = RwFileOpen(m_folder.Engine("out\\one.bin").c_str(), "wb");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Write("x", 1), 1u);
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(m_folder.Read("out/one.bin"), "x");

    // Makes the name lead to a device that takes no data. On a machine without one only the rest
    // of the test is skipped; the checks above have already run.
    if (!PointAtFullDevice(m_folder.Disk("full.bin")))
        GTEST_SKIP() << "no full device on this machine";
    file = RwFileOpen(m_folder.Engine("full.bin").c_str(), "wb");
    ASSERT_TRUE(file);
    // A block of 1 << 20 bytes is larger than the usual buffer of a file, so the write has to
    // reach the device and cannot seem to succeed in memory.
    const std::string block(1 << 20, 'z');
    EXPECT_EQ(file->Write(block.data(), block.size()), 0u);
}

TEST_F(RenderWareFileSystemTest, MemFilesOwnTheirBlock)
{
    // Made with new[] because the MemFile takes the block over and frees it. The test deletes only
    // the file; deleting the block as well would free it twice.
    unsigned char* block = new unsigned char[5]{'h', 'e', 'l', 'l', 'o'};
    MemFile* file = CreateMemFile(block, 5);
    char text[6] = {};
    EXPECT_EQ(file->read(text, 5), 5);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(file->size(), 5);
    delete file;
}
