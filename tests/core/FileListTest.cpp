/*
 * Checks which files a folder listing picks, how it orders them and what paths it hands back. Each
 * test works in its own temporary folder, filled before it runs and deleted after it. The listing
 * takes a folder and pattern in the engine's backslash form, and the tests then read count, names
 * and joined paths from it.
 */
#include "core/FileList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
class FileListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folder.
        m_root = std::filesystem::temp_directory_path() /
                 ("pw_filelist_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        // A folder whose name fits *.bmp: a listing that took folders too would count 4 instead of
        // 3.
        std::filesystem::create_directories(m_root / "pics" / "sub.bmp");
        for (const char* name : {"b.bmp", "a.bmp", "C.BMP", "notes.txt", "a.bmp.bak", "noext"})
            std::ofstream(m_root / "pics" / name) << "x";
    }

    void TearDown() override { std::filesystem::remove_all(m_root); }

    // The root in the engine's own path form.
    std::string Folder() const
    {
        std::string folder = (m_root / "pics").string() + "\\";
        for (char& c : folder)
            if (c == '/')
                c = '\\';
        return folder;
    }

    std::filesystem::path m_root;
};
}

TEST_F(FileListTest, ListsMatchingFilesButNotFolders)
{
    FileList list;
    ASSERT_TRUE(list.List(Folder() + "*.bmp"));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetName(0), "C.BMP");   // byte order; letter case ignored in matching
    EXPECT_EQ(list.GetName(1), "a.bmp");
    EXPECT_EQ(list.GetName(2), "b.bmp");
    EXPECT_EQ(list.GetFolder(), Folder());
    EXPECT_EQ(list.GetPath(1), Folder() + "a.bmp");
    EXPECT_EQ(list.GetName(3), "");

    ASSERT_TRUE(list.List(Folder() + "*.*"));
    EXPECT_EQ(list.Count(), 6);   // "*.*" also takes names without a dot

    // A new listing replaces the old one, also when nothing matches.
    EXPECT_FALSE(list.List(Folder() + "*.wav"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.List(Folder() + "missing\\*.bmp"));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(FileListTest, FolderIsFoundWhateverItsLetterCase)
{
    std::string folder = Folder();
    // The last five characters are pics and its backslash; replacing four of them keeps the
    // separator.
    folder.replace(folder.size() - 5, 4, "PICS");
    FileList list;
    ASSERT_TRUE(list.List(folder + "a.*"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetPath(0), folder + "a.bmp");   // the path keeps the pattern's spelling
}

TEST_F(FileListTest, PatternWithoutFolderListsTheCurrentDirectory)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_root / "pics");
    FileList list;
    const bool found = list.List("?.bmp");
    // The current directory belongs to the whole process, so it is put back before an ASSERT can
    // leave the test early.
    std::filesystem::current_path(previous);

    ASSERT_TRUE(found);
    EXPECT_EQ(list.GetFolder(), "");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetPath(0), list.GetName(0));
    EXPECT_EQ(list.GetName(1), "a.bmp");
}
