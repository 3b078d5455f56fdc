/*
 * Tests how engine paths become disk files: shortcuts such as <PP> expand to folders, separators
 * are unified, a cached file may take the path's place, and the result is found on disk whatever
 * its letter case. Each test starts with a new file system and a new log, registers the shortcuts
 * it needs, and then compares resolved paths, file content or the exact log text. Shortcuts and
 * cached files are state of the shared instance, so they must be registered before a path that
 * uses them is resolved.
 */
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/FileUtil.h"

#include "OpenFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class FileSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The instances outlive a test, so they are dropped first; several tests compare the whole
        // log or the number of shortcuts, which leftovers would change.
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_log.Disk("log.txt").c_str()));
        m_fs = FileSystem::Instance();
    }
    void TearDown() override
    {
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
    }

    std::string Log() const { return m_log.Read("log.txt"); }

    TempFolder m_log;
    TempFolder m_folder;
    FileSystem* m_fs = nullptr;
};

TEST_F(FileSystemTest, ShortcutsResolveInAnyLetterCase)
{
    m_fs->AddShortcut("<PP>", "data/pc/");
    m_fs->AddShortcut("<CP>", "data\\common");
    // A shortcut may contain another: <LP>Park first becomes <PP>levels\Park, then
    // data\pc\levels\Park.
    m_fs->AddShortcut("<LP>", "<PP>levels\\");
    struct Case
    {
        const char* path;
        const char* resolved;
    };
    // Replacement is limited. The third <PP> in one path stays as it is, as does an unregistered
    // shortcut. The results fit two passes over the list, each replacing one occurrence per
    // shortcut.
    const Case cases[] = {
        {"<pp>/Texts/English.csv", "data\\pc\\Texts\\English.csv"},
        {"<PP>a<PP>b<PP>c", "data\\pc\\adata\\pc\\b<PP>c"},
        {"a\\\\b\\\\\\c//d", "a\\b\\c\\d"},
        {"<CP>\\Fonts\\x.dict", "data\\common\\Fonts\\x.dict"},
        {"<LP>Park\\level.txt", "data\\pc\\levels\\Park\\level.txt"},
        {"<SP>save.bin", "<SP>save.bin"},
        {"plain.txt", "plain.txt"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_fs->ResolvePath(c.path), c.resolved) << c.path;
}

TEST_F(FileSystemTest, UnresolveTurnsFoldersBackIntoShortcuts)
{
    m_fs->AddShortcut("<PP>", "data\\pc\\");
    m_fs->AddShortcut("<CP>", "data\\common\\");
    // An empty folder is a prefix of all paths; it must not match, or elsewhere\x would come back
    // with <EMPTY> in front.
    m_fs->AddShortcut("<EMPTY>", "");
    EXPECT_EQ(m_fs->UnresolvePath("DATA\\PC\\Textures\\cat.tga"), "<PP>Textures\\cat.tga");
    EXPECT_EQ(m_fs->UnresolvePath("data\\common\\Fonts\\\\a.dat"), "<CP>Fonts\\a.dat");
    EXPECT_EQ(m_fs->UnresolvePath("elsewhere\\x"), "elsewhere\\x");
    EXPECT_EQ(m_fs->UnresolvePath("data/pc/Sound/bark.ogg"), "<PP>Sound\\bark.ogg");
}

TEST_F(FileSystemTest, ShortcutListKeepsDuplicatesAndRemovesByExactName)
{
    m_fs->AddShortcut("<PP>", "first\\");
    m_fs->AddShortcut("<PP>", "second\\");
    EXPECT_EQ(Log(), "WARNING: Shortcut <PP> already in list. Remove it first\n");
    ASSERT_EQ(m_fs->GetShortcuts().size(), 2u);
    // Both entries of the same name take part: the first replaces the first occurrence, the second
    // the next.
    EXPECT_EQ(m_fs->ResolvePath("<PP>x<PP>y"), "first\\xsecond\\y");

    m_fs->AddShortcut("<pp>", "lower\\");
    // Removes both entries named <PP> but leaves <pp>. Removal respects letter case, although
    // resolving does not.
    m_fs->RemoveShortcut("<PP>");
    ASSERT_EQ(m_fs->GetShortcuts().size(), 1u);
    EXPECT_EQ(m_fs->GetShortcuts()[0].first, "<pp>");

    m_fs->AddCachedFile("a.txt", "b.txt");
    EXPECT_TRUE(m_fs->ClearShortcuts());
    EXPECT_TRUE(m_fs->GetShortcuts().empty());
    // Clearing the shortcuts also drops the cached files, so a.txt no longer turns into b.txt.
    EXPECT_EQ(m_fs->ResolvePath("a.txt"), "a.txt");
}

TEST_F(FileSystemTest, CachedFilesStandInForTheirPath)
{
    m_fs->AddShortcut("<PP>", "data\\pc\\");
    m_fs->AddCachedFile("data\\pc\\big.txd", "cache\\big.txd");
    // The shortcut is expanded before the cached files are searched, and that search ignores
    // letter case. Only a hit is logged, so small.txd leaves no line.
    EXPECT_EQ(m_fs->ResolvePath("<PP>/BIG.txd"), "cache\\big.txd");
    EXPECT_EQ(m_fs->ResolvePath("<PP>/small.txd"), "data\\pc\\small.txd");
    EXPECT_EQ(Log(), "FileSystem::AddCachedFile data\\pc\\big.txd -> cache\\big.txd\n"
                     "FindCachedFile: Found cached file: data\\pc\\BIG.txd -> cache\\big.txd\n");
}

TEST_F(FileSystemTest, OpensDiskFilesThroughShortcutsAndChecksExistence)
{
    m_folder.Write("Data/PC/Config.txt", "Project TitleState\r\n");
    m_fs->AddShortcut("<PP>", m_folder.Engine("data\\pc\\"));

    File* file = m_fs->OpenReadText("<PP>config.txt");
    ASSERT_NE(file, nullptr);
    char line[64];
    // A loose file opened as text turns CR LF into a line feed and keeps it in the line, while the
    // length below counts both bytes: 18 + 2 = 20.
    EXPECT_STREQ(file->readLine(line, sizeof(line)), "Project TitleState\n");
    EXPECT_TRUE(m_fs->Close(file));

    EXPECT_TRUE(m_fs->Exists("<PP>CONFIG.TXT"));
    EXPECT_FALSE(m_fs->Exists("<PP>missing.txt"));
    EXPECT_EQ(m_fs->Open("<PP>missing.txt", "rb"), nullptr);
    EXPECT_EQ(FileUtil::FileLength("<pp>/config.txt"), 20);

    // The drive prefix ahead of the shortcut does not keep the file from landing in the shortcut's
    // folder.
    File* written = m_fs->OpenWrite("X:<PP>out.bin");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->write("abc", 3), 3);
    m_fs->Close(written);
    EXPECT_EQ(m_folder.Read("Data/PC/out.bin"), "abc");
    EXPECT_EQ(Log(), "");
}

// Existence and length checks run for every asset a level names: a check
// that kept its file open would run the process out of file handles.
TEST_F(FileSystemTest, ExistenceAndLengthChecksLeaveNoFileOpen)
{
    m_folder.Write("pc/here.txt", "12345");
    m_fs->AddShortcut("<PP>", m_folder.Engine("pc\\"));
    // Counted after the setup, so the open log file is already included.
    const long before = OpenFileCount();
    EXPECT_TRUE(m_fs->Exists("<PP>here.txt"));
    EXPECT_FALSE(m_fs->Exists("<PP>gone.txt"));
    EXPECT_EQ(FileUtil::FileLength("<PP>here.txt"), 5);
    EXPECT_EQ(m_fs->FindWithFallback("<PP>here.txt"), "<PP>here.txt");
    EXPECT_EQ(OpenFileCount(), before);
}

TEST_F(FileSystemTest, FileLengthOfAMissingFileWarns)
{
    // A missing file has length 0, just like an empty one; only the warning tells them apart.
    EXPECT_EQ(FileUtil::FileLength("nowhere\\none.bin"), 0);
    EXPECT_EQ(Log(), "***WARNING: FileUtil::FileLength: file not found: nowhere\\none.bin\n");
    EXPECT_EQ(Debug::Instance()->GetWarningCount(), 1);
}

TEST_F(FileSystemTest, FindWithFallbackSwapsProjectAndCommonFolders)
{
    m_folder.Write("pc/only_pc.dff", "p");
    m_folder.Write("common/only_common.dff", "c");
    m_fs->AddShortcut("<PP>", m_folder.Engine("pc\\"));
    m_fs->AddShortcut("<CP>", m_folder.Engine("common\\"));
    // <LP> names the same folder as <PP>, and <CLP> the same as <CP>, so the returned shortcut
    // shows which pair was swapped.
    m_fs->AddShortcut("<LP>", m_folder.Engine("pc\\"));
    m_fs->AddShortcut("<CLP>", m_folder.Engine("common\\"));
    struct Case
    {
        const char* path;
        const char* found;
    };
    // The result keeps its shortcut instead of the resolved folder, and is empty when neither
    // folder has the file. The swap needs the shortcut in capitals: <pp> resolves, but gets no
    // fallback.
    const Case cases[] = {
        {"<PP>only_pc.dff", "<PP>only_pc.dff"},
        {"<PP>only_common.dff", "<CP>only_common.dff"},
        {"<CP>only_pc.dff", "<PP>only_pc.dff"},
        {"<LP>only_common.dff", "<CLP>only_common.dff"},
        {"<CLP>only_pc.dff", "<LP>only_pc.dff"},
        {"<PP>neither.dff", ""},
        {"<pp>only_common.dff", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_fs->FindWithFallback(c.path), c.found) << c.path;
}
}
