/*
 * Runs the sound-playing program as a separate process in a made-up game root and checks its exit
 * status and messages. A test first writes a sound table, and perhaps sound files, then calls Run,
 * which returns the status and the captured text. Neither table here can be played in full, so
 * both runs must fail and say why.
 */
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// A game root holding only what a test writes into "data/pc".
class PlaySoundsToolTest : public testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories(m_root / "data/pc/sound/music"); }

    // The temporary stream closes at the end of its statement, so the content is on disk before
    // Run starts the program. A stream creates no folders, hence SetUp.
    void Write(const std::string& relative, const std::string& content) const
    {
        std::ofstream(m_root / relative, std::ios::binary) << content;
    }

    // Runs the tool in the game root; its output (both streams) in output.
    int Run(std::string& output) const
    {
        const std::filesystem::path log = m_root / "output.txt";
        // SDL's dummy driver needs no sound device. Standard output is redirected first, so that
        // 2>&1 sends the errors to the same log.
        const std::string command = "cd \"" + m_root.string() + "\" && SDL_AUDIODRIVER=dummy \"" +
                                    PW_PLAYSOUNDS_PROGRAM + "\" --music-seconds 0 >\"" + log.string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return status;
    }

    // Declared before m_root, whose initialiser reads it.
    const TempFolder m_folder;
    const std::filesystem::path m_root{m_folder.Path()};
};
}

TEST_F(PlaySoundsToolTest, NamesEverySoundItCouldNotPlayAndFails)
{
    // Ids without a file name are gaps in the table, not failures.
    Write("data/pc/sound/Sounds.xml", "<Sounds>\n"
                                      "  <Sound file=\"gone.ogg\" looping=\"false\"/>\n"
                                      "  <Gap/>\n"
                                      "  <Sound file=\"broken.ogg\" looping=\"false\"/>\n"
                                      "</Sounds>\n");
    // Present but unreadable, unlike gone.ogg, so the two reasons are told apart.
    Write("data/pc/sound/broken.ogg", "this is not an Ogg Vorbis stream");
    Write("data/pc/sound/music/menu.ogg", "nor is this");
    std::string output;
    EXPECT_NE(Run(output), 0);
    for (const char* line : {"effect 0: data\\pc\\sound\\gone.ogg cannot be played (missing)",
                             "effect 2: data\\pc\\sound\\broken.ogg cannot be played (not a readable Ogg Vorbis file)",
                             "menu.ogg cannot be played (not a readable Ogg Vorbis file)",
                             "5 of the sounds and tracks could not be played"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    // The gap still takes up number 1, which is why broken.ogg is effect 2.
    EXPECT_EQ(output.find("effect 1:"), std::string::npos) << output;
}

TEST_F(PlaySoundsToolTest, ATableWithoutSoundsIsAFailure)
{
    Write("data/pc/sound/Sounds.xml", "");
    std::string output;
    EXPECT_NE(Run(output), 0);
    EXPECT_NE(output.find("lists no sound"), std::string::npos) << output;
    EXPECT_NE(output.find("Sounds.xml holds no XML element"), std::string::npos) << output;
}
