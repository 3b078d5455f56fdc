/*
 * Checks how message boxes behave when nobody can answer them, how that state is detected, and how
 * the process exit can be intercepted. Without a display a box goes to a list that tests can read,
 * or to a sink function if one is set. The list, the sink, the exit hook and the environment are
 * shared by the whole process, so each test clears or restores what it changes.
 */
#include "platform/os/MessageBox.h"
#include "platform/os/ProcessExit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Restores one environment variable at the end of a test.
class ScopedEnvironment
{
public:
    // Keeps the name's pointer, not a copy, so the name must outlive the object; string literals
    // do.
    explicit ScopedEnvironment(const char* name) : m_name(name)
    {
        const char* value = std::getenv(name);
        // Unset and empty are kept apart, since the destructor removes the variable in one case
        // and sets it in the other.
        m_set = value != nullptr;
        if (m_set)
            m_value = value;
    }
    ~ScopedEnvironment()
    {
        if (m_set)
            setenv(m_name, m_value.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_set = false;
    std::string m_value;
};

TEST(MessageBoxTest, HeadlessBoxesAreRecordedInsteadOfWaiting)
{
    // Stops here otherwise, as a real box would wait for a click.
    ASSERT_TRUE(platform::IsHeadless());
    platform::ClearRecordedMessageBoxes();
    platform::ShowMessageBox("Purrwoof", "Something went wrong...\n\nThere were\n1 Errors\n0 Warnings");
    // Null for both is accepted and recorded with an empty text.
    platform::ShowMessageBox(nullptr, nullptr);
    const auto& boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Purrwoof");
    EXPECT_EQ(boxes[0].text, "Something went wrong...\n\nThere were\n1 Errors\n0 Warnings");
    EXPECT_EQ(boxes[1].text, "");
    platform::ClearRecordedMessageBoxes();
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST(MessageBoxTest, AReplacedSinkReceivesEveryBox)
{
    // The sink lambda captures nothing, so the list has to be static for it to reach; clearing it
    // lets the test run repeatedly.
    static std::vector<std::string> seen;
    seen.clear();
    platform::ClearRecordedMessageBoxes();
    platform::SetMessageBoxSink([](const char* caption, const char* text) { seen.push_back(std::string(caption) + "|" + text); });
    platform::ShowMessageBox("A", "one");
    // A null sink brings back recording, so "B" lands in the list and not in seen.
    platform::SetMessageBoxSink(nullptr);
    platform::ShowMessageBox("B", "two");
    EXPECT_EQ(seen, std::vector<std::string>{"A|one"});
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "two");
}

TEST(MessageBoxTest, HeadlessIsDetectedFromTheEnvironment)
{
    // All four are saved before the first change, and their destructors put them back on every way
    // out.
    ScopedEnvironment headless("PURRWOOF_HEADLESS");
    ScopedEnvironment driver("SDL_VIDEODRIVER");
    ScopedEnvironment display("DISPLAY");
    ScopedEnvironment wayland("WAYLAND_DISPLAY");
    unsetenv("PURRWOOF_HEADLESS");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":0", 1);
    EXPECT_FALSE(platform::IsHeadless());
    // DISPLAY is still set here and for the next check, so each of these two variables must win
    // over an available display by itself.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_TRUE(platform::IsHeadless());
    unsetenv("SDL_VIDEODRIVER");
    setenv("PURRWOOF_HEADLESS", "1", 1);
    EXPECT_TRUE(platform::IsHeadless());
    unsetenv("PURRWOOF_HEADLESS");
    unsetenv("DISPLAY");
    EXPECT_TRUE(platform::IsHeadless());
}

struct Exited
{
    int code;
};

TEST(ProcessExitTest, TheHookSeesTheExitCode)
{
    // Throwing leaves ExitProcess before it can end the test program and carries the code out.
    platform::SetExitHook([](int code) { throw Exited{code}; });
    try
    {
        platform::ExitProcess(3);
    }
    catch (const Exited& exited)
    {
        EXPECT_EQ(exited.code, 3);
    }
    // Without the hook the process really ends, so the next check runs it in a child process; the
    // "threadsafe" style starts that child afresh instead of continuing from a fork.
    platform::SetExitHook(nullptr);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(platform::ExitProcess(5), testing::ExitedWithCode(5), "");
}
}
