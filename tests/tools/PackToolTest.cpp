/*
 * Runs the pack program on small folders made for each test, then mounts the archive it wrote
 * through FileSystem and looks at the entries. Write makes the input, Quoted turns a relative path
 * into a shell argument and Run gives the exit status, so a test goes from files to command to
 * mounted archive. FileSystem is a single shared instance, which is destroyed before and after
 * each test so that no archive stays mounted from one to the next.
 */
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include "tests/core/FullDevice.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
class PackToolTest : public testing::Test
{
protected:
    // A test that expects exactly one data file would otherwise also count those mounted by an
    // earlier test in the same program.
    void SetUp() override { FileSystem::DestroyInstance(); }
    void TearDown() override { FileSystem::DestroyInstance(); }

    void Write(const std::string& relative, const std::string& content)
    {
        const std::filesystem::path path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // Waits for the program to end, so the archive is complete when this returns. Zero means
    // success; the tests compare failures only with "not zero", as the value comes from
    // std::system. Error messages are dropped.
    int Run(const std::string& arguments)
    {
        const std::string command = std::string("\"") + PW_PWPACK_PROGRAM + "\" " + arguments + " 2>/dev/null";
        return std::system(command.c_str());
    }

    std::string Quoted(const std::string& relative) const
    {
        return std::string("\"").append((m_root / relative).string()).append("\"");
    }

    // Declared before m_root, which is initialised from its path.
    const TempFolder m_folder;
    const std::filesystem::path m_root{m_folder.Path()};
};

TEST_F(PackToolTest, PacksAFolderThatTheFileSystemMounts)
{
    Write("data/Texts/English.csv", "Hello,World\r\n");
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end.
    Write("data/Sound/Music/Title.ogg", std::string("\0OggS", 5));
    ASSERT_EQ(Run(Quoted("data") + " " + Quoted("Kibblestore.dat")), 0);

    FileSystem* fs = FileSystem::Instance();
    ASSERT_TRUE(fs->AddDataFile((m_root / "Kibblestore.dat").string(), false));
    ASSERT_EQ(fs->GetDataFiles().size(), 1u);
    EXPECT_EQ(fs->GetDataFiles()[0]->entries.size(), 2u);
    // Other letter case and backslashes than on disk: the lookup must find the file all the same.
    File* file = fs->OpenRead("SOUND\\music\\title.ogg");
    ASSERT_NE(file, nullptr);
    char buffer[8] = {};
    // Asks for 8 bytes of a 5 byte file: the read returns what there is, the leading zero
    // included.
    EXPECT_EQ(file->read(buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 5), std::string("\0OggS", 5));
    fs->Close(file);
    EXPECT_TRUE(fs->Exists("texts/english.csv"));
}

TEST_F(PackToolTest, AFullDiskLeavesThePreviousArchiveWhole)
{
    Write("data/Texts/English.csv", "Hello,World\r\n");
    ASSERT_EQ(Run(Quoted("data") + " " + Quoted("Kibblestore.dat")), 0);
    const std::uintmax_t previousSize = std::filesystem::file_size(m_root / "Kibblestore.dat");
    // The program writes to this ".tmp" name first, so pointing it at a full device makes the
    // write fail while the real archive is untouched.
    if (!PointAtFullDevice(m_root / "Kibblestore.dat.tmp"))
        GTEST_SKIP() << "no full device on this machine";

    // Added after the first run, so finding it later would mean that the archive had been
    // replaced.
    Write("data/Texts/German.csv", std::string(100000, 'x'));
    EXPECT_NE(Run(Quoted("data") + " " + Quoted("Kibblestore.dat")), 0);
    // The failed run must clear its temporary file away as well as report the error.
    EXPECT_FALSE(std::filesystem::exists(m_root / "Kibblestore.dat.tmp"));
    EXPECT_EQ(std::filesystem::file_size(m_root / "Kibblestore.dat"), previousSize);
    FileSystem* fs = FileSystem::Instance();
    ASSERT_TRUE(fs->AddDataFile((m_root / "Kibblestore.dat").string(), false));
    EXPECT_TRUE(fs->Exists("texts/english.csv"));
    EXPECT_FALSE(fs->Exists("texts/german.csv"));
}

TEST_F(PackToolTest, NamedSubfoldersArePackedUnderTheirOwnNames)
{
    Write("game/data/pc/config.txt", "Project TitleState\r\n");
    Write("game/data/pc/HUD/okButton.tga", "TGA");
    Write("game/Save/PWSaveGame0000.bin", "slot");
    // With subfolders named, only those are packed, and their names stay in front of the entries.
    // Save is not named, so two of the three files go in.
    ASSERT_EQ(Run(Quoted("game") + " " + Quoted("game/Kibblestore.dat") + " data"), 0);

    FileSystem* fs = FileSystem::Instance();
    ASSERT_TRUE(fs->AddDataFile((m_root / "game/Kibblestore.dat").string(), false));
    ASSERT_EQ(fs->GetDataFiles().size(), 1u);
    EXPECT_EQ(fs->GetDataFiles()[0]->entries.size(), 2u);
    EXPECT_TRUE(fs->Exists("DATA\\PC\\hud\\OKBUTTON.TGA"));
    EXPECT_TRUE(fs->Exists("data\\pc\\config.txt"));
    EXPECT_NE(Run(Quoted("game") + " " + Quoted("other.dat") + " missing"), 0);
}

// What the game writes into its data folder stays out of the archive, which
// the game reads first: a packed copy would hide every later change.
TEST_F(PackToolTest, LeavesOutTheNamedFilesAndFoldersInAnyLetterCase)
{
    Write("game/data/pc/config.txt", "Project TitleState\r\n");
    Write("game/data/common/savegame.txt", "options");
    Write("game/data/pc/level01/Settings/display/display.txt", "display");
    Write("game/data/pc/level01/objects/level.bsp", "BSP");
    Write("game/data/pc/Fonts/PWfonts.DICT", "fonts");
    Write("game/data/pc/Misc/settings.dict.txt", "not a dictionary");
    // The pattern is in quotes so that the shell passes it on instead of expanding it.
    ASSERT_EQ(Run("--leave-out settings --leave-out savegame.txt --leave-out \"*.dict\" " + Quoted("game") + " " +
                  Quoted("game/Kibblestore.dat") + " data"),
              0);

    FileSystem* fs = FileSystem::Instance();
    ASSERT_TRUE(fs->AddDataFile((m_root / "game/Kibblestore.dat").string(), false));
    ASSERT_EQ(fs->GetDataFiles().size(), 1u);
    std::vector<std::string> names;
    for (const DataFileEntry& entry : fs->GetDataFiles()[0]->entries)
        names.emplace_back(entry.name);
    // Sorted so that the test does not depend on the order of entries in the archive.
    std::sort(names.begin(), names.end());
    // A name must match as a whole: "settings" drops the folder Settings, and "*.dict" drops
    // PWfonts.DICT, but settings.dict.txt fits neither and stays.
    EXPECT_EQ(names, (std::vector<std::string>{"data\\pc\\config.txt", "data\\pc\\level01\\objects\\level.bsp",
                                               "data\\pc\\misc\\settings.dict.txt"}));

    // The same without subfolders.
    ASSERT_EQ(Run("--leave-out settings " + Quoted("game/data/pc/level01") + " " + Quoted("Level.dat")), 0);
    // Unmounts the first archive, so that data file 0 below is Level.dat.
    FileSystem::DestroyInstance();
    ASSERT_TRUE(FileSystem::Instance()->AddDataFile((m_root / "Level.dat").string(), false));
    ASSERT_EQ(FileSystem::Instance()->GetDataFiles()[0]->entries.size(), 1u);
    EXPECT_STREQ(FileSystem::Instance()->GetDataFiles()[0]->entries[0].name, "objects\\level.bsp");
}

TEST_F(PackToolTest, FailsWithoutAFolderOrWithWrongArguments)
{
    EXPECT_NE(Run(Quoted("missing") + " " + Quoted("out.dat")), 0);
    EXPECT_FALSE(std::filesystem::exists(m_root / "out.dat"));
    EXPECT_NE(Run(""), 0);
    // The option takes the folder as its value, which leaves neither a folder nor an archive name.
    EXPECT_NE(Run("--leave-out " + Quoted("game")), 0);
    EXPECT_NE(Run("--leave-out x --unknown " + Quoted("game") + " " + Quoted("out.dat")), 0);
    EXPECT_FALSE(std::filesystem::exists(m_root / "out.dat"));
}
}
