/*
 * Starts the built game as a separate process inside a throwaway folder and judges it from
 * outside, by its exit code and the log it leaves in exe/pc. The fixture makes the folder, which
 * becomes the child's working directory, and the tests read the log back as plain text. One test
 * lets the child run to its own end through RunGame; the other spawns it by hand, because it has
 * to send a signal while the child is still running.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Handing this to posix_spawn gives the child the test's whole environment, PURRWOOF_HEADLESS
// included.
extern char** environ;

namespace
{
// A temporary game root with a configuration and the log folder.
class ExecutableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X, so this must be a writable array rather
        // than a pointer to a literal.
        char pattern[] = "/tmp/pw_executable_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/data/pc");
        std::filesystem::create_directories(m_root + "/exe/pc");
    }

    void TearDown() override { std::filesystem::remove_all(m_root); }

    void WriteConfig(const std::string& text)
    {
        // The stream closes on return, so the text is on disk before a child is started.
        std::ofstream out(m_root + "/data/pc/config.txt");
        out << text;
    }

    // Runs the game in the root, headless; returns its exit code.
    int RunGame()
    {
        // Has to be an absolute path: the child changes its directory before the binary is looked
        // up.
        const std::string binary = PW_BINARY_ROOT "/main/purrwoof";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, m_root.c_str());
        const std::string out = m_root + "/stdout.txt";
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in the order they are added: the open above empties the file, and this
        // one appends to it.
        posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number, and then there is no child to wait for. The
        // negative results cannot be mistaken for an exit code, which lies between 0 and 255.
        if (spawned != 0)
            return -1;
        int status = 0;
        // A child ended by a signal has no exit code; it gives -2, as a failed wait does.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -2;
        return WEXITSTATUS(status);
    }

    std::string ReadLog() const
    {
        // While the log does not exist yet the result is an empty string, so a caller can poll
        // with this.
        std::ifstream in(m_root + "/exe/pc/log.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_root;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // Empty lines inside the text are kept, but a newline at the very end adds no further entry.
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}
}

TEST_F(ExecutableTest, UnknownFirstStateIsLoggedAndStopsWithCode3)
{
    ASSERT_EQ(getenv("PURRWOOF_HEADLESS") != nullptr ? std::string(getenv("PURRWOOF_HEADLESS")) : "", "1");
    WriteConfig("Project NoStateHasThisName\nProjectPath data\\pets\\\nTextureSet hires\n"
                "screenWidth 320\nscreenHeight 240\nfullscreen 0\n");
    EXPECT_EQ(RunGame(), 3);

    const std::string log = ReadLog();
    const std::vector<std::string> lines = Lines(log);
    // Stops the test here because the checks below index up to lines[8].
    ASSERT_GE(lines.size(), 9u) << log;
    const std::string hyphens(51, '-');
    EXPECT_EQ(lines[0], hyphens);
    EXPECT_EQ(lines[1], "Purrwoof");
    EXPECT_EQ(lines[2], hyphens);
    EXPECT_EQ(lines[3].rfind("Build: ", 0), 0u);
    EXPECT_EQ(lines[4], "Version 1.00");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6].rfind("Started at: ", 0), 0u);
    EXPECT_EQ(lines[7].rfind("Windows version: ", 0), 0u);
    // The system reports a working directory without symbolic links, so the expected path is
    // resolved the same way.
    EXPECT_EQ(lines[8], "Starting in directory " + std::filesystem::canonical(m_root).string() + "\\");

    const size_t factory = log.find("Factory: could not create\n\"NoStateHasThisName\"");
    const size_t unknown = log.find("MainProgram::SetGame Unknown Project <NoStateHasThisName>");
    EXPECT_NE(factory, std::string::npos) << log;
    EXPECT_NE(unknown, std::string::npos) << log;
    EXPECT_LT(factory, unknown);
    EXPECT_NE(log.find("Calling MainProgram::Init."), std::string::npos);
    // Also fails when the configuration line is missing, since npos is the largest size_t and less
    // than nothing.
    EXPECT_LT(log.find("loading config.txt done"), factory);
}

TEST_F(ExecutableTest, WithoutConfigurationTheWindowWaitsBlackAndClosesWithCode123)
{
    // No configuration: no state, the window waits until it is closed.
    const std::string binary = PW_BINARY_ROOT "/main/purrwoof";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, m_root.c_str());
    const std::string out = m_root + "/stdout.txt";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Once the program object has started, the window system's events run;
    // a termination request then arrives as the window's close.
    bool started = false;
    // At most 600 rounds of 20 ms, about 12 seconds, so a child that does not start cannot hang
    // the test.
    for (int i = 0; i < 600 && !started; ++i)
    {
        started = ReadLog().find("now loading config.txt") != std::string::npos;
        if (!started)
            usleep(20000);
    }
    EXPECT_TRUE(started);
    // The line found only shows that loading has begun; the child gets another 100 ms before the
    // signal.
    usleep(100000);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by SIGTERM itself would fail here, so passing means that it turned the signal
    // into an ordinary exit.
    ASSERT_TRUE(WIFEXITED(status)) << ReadLog();
    EXPECT_EQ(WEXITSTATUS(status), 123) << ReadLog();

    const std::string log = ReadLog();
    const char* order[] = {
        "RenderWindow: Exit\n",
        "MainProgram::Instance()->Exit()\n",
        "MainProgram::Instance()->Exit() ok\n",
        "InputController::Instance()->Exit() ok\n",
        "renderWindow.Destroy() \n",
        "RenderWindow Destroy\n",
        "renderWindow.Destroy() ok\n",
        "FileSystem::RemoveDataFile: Kibblestore.dat\n",
        "RenderWindow: Exit 2\n",
        "Exit2:: delete m_pMainWnd\n",
        "Exit2:: delete m_pMainWnd ok\n",
        "AfxPostQuitMesage",
    };
    size_t at = 0;
    for (const char* line : order)
    {
        // Searching on from the previous match enforces the order. The closing newline in an entry
        // matters: without it "Exit2:: delete m_pMainWnd" would also match the "ok" line after it.
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        at = found;
    }
    // The first and the last match are the same place, so the line is written no more than once.
    EXPECT_EQ(log.find("Calling MainProgram::Init."), log.rfind("Calling MainProgram::Init."));
}
