#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The build step that takes out of the game root what an earlier build
// made and the current one no longer makes.
namespace
{
class GameRootPruneTest : public testing::Test
{
protected:
    static void Write(const std::filesystem::path& path, const std::string& content)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Runs the step on the root with the list of what the build makes now.
    int Prune(const std::string& made)
    {
        Write(m_build / "made.txt", made);
        const std::string command = std::string("\"") + PW_CMAKE_COMMAND + "\" \"-DROOT=" + m_root.string() +
                                    "\" \"-DLIST=" + (m_build / "made.txt").string() + "\" \"-DKEPT=" +
                                    Kept().string() + "\" -P \"" + PW_PRUNE_SCRIPT + "\" >/dev/null 2>&1";
        return std::system(command.c_str());
    }
    std::filesystem::path Kept() const { return m_build / "made.kept"; }
    bool InRoot(const std::string& relative) const { return std::filesystem::exists(m_root / relative); }

    // The build folder, and a game root whose path has a space.
    const TempFolder m_folder;
    const std::filesystem::path m_build{m_folder.Path()};
    const std::filesystem::path m_root{m_build / "game root"};
};
}

TEST_F(GameRootPruneTest, TakesOutOnlyWhatTheLastBuildMadeAndThisOneDoesNot)
{
    const char* files[] = {"data/pc/Shop/Shop0.xml", "data/pc/Shop/Shop 1.xml", "data/pc/HUD/old.tga",
                           "data/pc/Fonts/PWfonts.dict", "download/special.tga"};
    for (const char* file : files)
        Write(m_root / file, "x");

    // The first build with the step: no list of an earlier one, nothing goes.
    ASSERT_EQ(Prune("data/pc/Shop/Shop0.xml\ndata/pc/Shop/Shop 1.xml\ndata/pc/HUD/old.tga\n"), 0);
    for (const char* file : files)
        EXPECT_TRUE(InRoot(file)) << file;
    EXPECT_EQ(Read(Kept()), "data/pc/Shop/Shop0.xml\ndata/pc/Shop/Shop 1.xml\ndata/pc/HUD/old.tga\n");

    // A data file deleted and a picture no longer drawn leave the root; what
    // the build still makes, what the game wrote (the font dictionary) and
    // what was put there by hand stay.
    ASSERT_EQ(Prune("data/pc/Shop/Shop 1.xml\ndata/pc/HUD/new.tga\n"), 0);
    EXPECT_FALSE(InRoot("data/pc/Shop/Shop0.xml"));
    EXPECT_FALSE(InRoot("data/pc/HUD/old.tga"));
    EXPECT_TRUE(InRoot("data/pc/Shop/Shop 1.xml"));
    EXPECT_TRUE(InRoot("data/pc/Fonts/PWfonts.dict"));
    EXPECT_TRUE(InRoot("download/special.tga"));
    EXPECT_EQ(Read(Kept()), "data/pc/Shop/Shop 1.xml\ndata/pc/HUD/new.tga\n");

    // A file taken out and made again later is simply made again.
    Write(m_root / "data/pc/HUD/new.tga", "y");
    ASSERT_EQ(Prune("data/pc/Shop/Shop 1.xml\ndata/pc/HUD/new.tga\ndata/pc/Shop/Shop0.xml\n"), 0);
    EXPECT_TRUE(InRoot("data/pc/HUD/new.tga"));
    EXPECT_TRUE(InRoot("data/pc/Shop/Shop 1.xml"));
}

TEST_F(GameRootPruneTest, NeverFollowsAListedPathOutOfTheRoot)
{
    const std::filesystem::path outside = m_build / "outside.txt";
    Write(outside, "keep");
    Write(m_root / "data/a.txt", "x");
    Write(Kept(), "../outside.txt\n" + outside.string() + "\ndata/../../outside.txt\ndata/a.txt\n");
    ASSERT_EQ(Prune("\n"), 0);
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_FALSE(InRoot("data/a.txt"));
}
