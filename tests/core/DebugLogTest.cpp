/*
 * Checks the debug log through its effects: the log file's text, the error and warning counts,
 * message boxes, HUD text and watches. The fixture gives a test new singletons and an empty log in
 * a temporary folder. A message that does not end in a newline gets one written before it, hence
 * the leading newlines in the expected texts. Messages from other threads wait in a queue until
 * the main thread logs or refreshes the watches.
 */
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "platform/os/MessageBox.h"
#include "platform/os/PlatformLog.h"
#include "platform/os/ProcessExit.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
class DebugLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Counts, watches and HUD text are read from the Debug singleton, so it is dropped first;
        // otherwise an earlier test's errors would show up in this one's counts.
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
        platform::ClearRecordedMessageBoxes();
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_folder.Disk("log.txt").c_str()));
    }
    void TearDown() override
    {
        // The sink, the exit hook and the windows creator are not set through the instance, so
        // they are taken back by hand; one left behind would act in later tests.
        platform::SetMessageBoxSink(nullptr);
        platform::SetExitHook(nullptr);
        Debug::SetWindowsCreator(nullptr);
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
    }

    std::string Log() const { return m_folder.Read("log.txt"); }

    TempFolder m_folder;
};

// Traced: "a" writes "\na", "b\n" follows on the same line, the empty message writes a lone
// newline, and "3 cats\n" needs none in front.
TEST_F(DebugLogTest, LogFileHoldsEachMessageOnItsOwnLine)
{
    DebugPrintf("a");
    DebugPrintf("b\n");
    DebugPrintf("%s", "");
    DebugPrintf("%d cats\n", 3);
    EXPECT_EQ(Log(), "\nab\n\n3 cats\n");
}

TEST_F(DebugLogTest, ErrorsAndWarningsArePrefixedAndCounted)
{
    DebugError("abc\n");
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 1);
    EXPECT_EQ(Debug::Instance()->GetWarningCount(), 0);
    DebugWarning("low %s\n", "energy");
    DebugWarning("twice");
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 1);
    EXPECT_EQ(Debug::Instance()->GetWarningCount(), 2);
    EXPECT_EQ(Log(), "***ERROR: abc\n***WARNING: low energy\n\n***WARNING: twice");
}

TEST_F(DebugLogTest, MessagesFromAnotherThreadAreWrittenByTheMainThreadInOrder)
{
    DebugPrintf("main 1\n");
    std::thread worker([] {
        DebugPrintf("refill %d\n", 1);
        DebugError("decode failed\n");
        DebugWarning("late\n");
    });
    worker.join();
    // Nothing from the worker touches the file or the counts until the main
    // thread logs again.
    EXPECT_EQ(Log(), "main 1\n");
    // A queued error is counted when it is written, not when it is reported.
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 0);

    // This call first writes the queue, then its own text, so the worker's lines land before it.
    DebugPrintf("main 2\n");
    EXPECT_EQ(Log(), "main 1\nrefill 1\n***ERROR: decode failed\n***WARNING: late\nmain 2\n");
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 1);
    EXPECT_EQ(Debug::Instance()->GetWarningCount(), 1);
}

// Refreshing the watches empties the queue too, so a worker's message gets out even when the main
// thread logs nothing.
TEST_F(DebugLogTest, FrameRefreshWritesQueuedMessages)
{
    std::thread worker([] { DebugError("from the timer\n"); });
    worker.join();
    Debug::Instance()->RefreshWatches();
    EXPECT_EQ(Log(), "***ERROR: from the timer\n");
}

TEST_F(DebugLogTest, LogFileIsEmptiedWhenSet)
{
    DebugPrintf("first run\n");
    ASSERT_TRUE(Debug::Instance()->SetLogFile(m_folder.Disk("log.txt").c_str()));
    DebugPrintf("second run\n");
    EXPECT_EQ(Log(), "second run\n");
}

// An error is counted even with no file to write to, and the missing folder is not created.
TEST_F(DebugLogTest, LogFileInMissingFolderIsRefusedAndNothingIsWritten)
{
    EXPECT_FALSE(Debug::Instance()->SetLogFile(m_folder.Disk("missing/log.txt").c_str()));
    DebugPrintf("lost\n");
    DebugError("lost too\n");
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 1);
    EXPECT_FALSE(m_folder.Exists("missing"));
}

// Text that has already been formatted must not be used as a format again: a "%s" or "%n" in it
// would then look for arguments that were never passed.
TEST_F(DebugLogTest, FormattedTextIsWrittenVerbatim)
{
    platform::SetMessageBoxSink([](const char*, const char*) {});
    DebugPrintf("%s\n", "100%d %s %n");
    DebugError("%s\n", "50%x");
    DebugAlert("%s", "25%s");
    EXPECT_EQ(Log(), "100%d %s %n\n***ERROR: 50%x\n\n25%s");
}

TEST_F(DebugLogTest, LongMessagesAreCutAt8191Characters)
{
    const std::string longText(9000, 'x');
    DebugPrintf("%s", longText.c_str());
    EXPECT_EQ(Log(), "\n" + std::string(8191, 'x'));
}

TEST_F(DebugLogTest, AlertShowsTheTextInABoxAndIsNotCounted)
{
    DebugAlert("Factory: could not create\n\"%s\"", "Nothing");
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "Factory: could not create\n\"Nothing\"");
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 0);
    EXPECT_EQ(Log(), "\nFactory: could not create\n\"Nothing\"");
}

// While an alert's box is open, plain messages and further alerts are dropped, but errors and
// warnings are still written and counted. The alert's own text reaches the log before its box
// opens, so "box" comes first.
TEST_F(DebugLogTest, MessagesFromInsideAnAlertBoxAreDroppedUnlessErrors)
{
    platform::SetMessageBoxSink([](const char*, const char*) {
        DebugPrintf("dropped\n");
        // If this opened a box, the sink would run again from inside itself without end.
        DebugAlert("dropped too\n");
        DebugError("kept\n");
        DebugWarning("kept\n");
    });
    DebugAlert("box\n");
    EXPECT_EQ(Log(), "box\n***ERROR: kept\n***WARNING: kept\n");
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 1);
    EXPECT_EQ(Debug::Instance()->GetWarningCount(), 1);
    // The flag is released afterwards.
    DebugPrintf("after\n");
    EXPECT_EQ(Log(), "box\n***ERROR: kept\n***WARNING: kept\nafter\n");
}

struct ExitCalled
{
    int code;
};

TEST_F(DebugLogTest, FatalLogsCountsShowsABoxAndExitsWithCodeOne)
{
    // Throwing leaves DebugFatal without ending the test process, and carries the exit code to the
    // catch below.
    platform::SetExitHook([](int code) { throw ExitCalled{code}; });
    try
    {
        DebugFatal("XmlParser::ParseNode: %s\n", "mismatch");
        FAIL() << "DebugFatal returned";
    }
    catch (const ExitCalled& exit)
    {
        EXPECT_EQ(exit.code, 1);
    }
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 1);
    EXPECT_EQ(Log(), "***ERROR: XmlParser::ParseNode: mismatch\n");
    // The box shows the text without the "***ERROR: " prefix that the log has.
    ASSERT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(platform::RecordedMessageBoxes()[0].text, "XmlParser::ParseNode: mismatch\n");
}

// Uses no fixture and sets no exit hook, so a process really ends. The "threadsafe" style runs the
// death test in a newly started copy of the test program, whose stderr must match the last
// argument.
TEST(DebugFatalDeathTest, EndsTheProcessWithCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DebugFatal("bad %d\n", 7), testing::ExitedWithCode(1), "bad 7");
}

class RecordingMessageWindow : public DebugMessageWindow
{
public:
    void AddLine(const char* text) override { lines.push_back(text); }
    // Static, because the window itself is handed over to Debug; the test can read the lines
    // without a pointer to it, but has to clear them first.
    static inline std::vector<std::string> lines;
};

TEST_F(DebugLogTest, InitWindowsCreatesTheWindowsAndRoutesPlatformMessages)
{
    RecordingMessageWindow::lines.clear();
    Debug::SetWindowsCreator([](std::unique_ptr<DebugMessageWindow>& messages, std::unique_ptr<DebugWatchesWindow>&) {
        messages = std::make_unique<RecordingMessageWindow>();
    });
    DebugError("before start\n");
    Debug::Instance()->InitWindows();
    // InitWindows starts the counts again, so the earlier error is gone.
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 0);
    ASSERT_NE(Debug::Instance()->GetMessageWindow(), nullptr);
    // Setting the file again empties it, which keeps the "before start" line out of the expected
    // log.
    ASSERT_TRUE(Debug::Instance()->SetLogFile(m_folder.Disk("log.txt").c_str()));

    platform::Log(platform::LogLevel::Info, "mixer %d\n", 1);
    platform::Log(platform::LogLevel::Warning, "slow\n");
    platform::Log(platform::LogLevel::Error, "lost device\n");
    EXPECT_EQ(Log(), "mixer 1\n***WARNING: slow\n***ERROR: lost device\n");
    EXPECT_EQ(RecordingMessageWindow::lines,
              (std::vector<std::string>{"mixer 1\n", "***WARNING: slow\n", "***ERROR: lost device\n"}));
    EXPECT_EQ(Debug::Instance()->GetErrorCount(), 1);
    EXPECT_EQ(Debug::Instance()->GetWarningCount(), 1);
}

// Text that does not fit is refused whole, not cut: 16380 + 3 = 16383 is turned away, 16380 + 2 =
// 16382 is taken.
TEST_F(DebugLogTest, HudTextRefusesWhatWouldReachItsLimit)
{
    Debug* debug = Debug::Instance();
    EXPECT_STREQ(debug->GetHudText(), "");
    const std::string filler(16380, 'h');
    debug->AppendHudText(filler.c_str());
    debug->AppendHudText("abc");
    EXPECT_EQ(std::string(debug->GetHudText()).size(), 16380u);
    DebugHudPrintf("%s", "ab");
    EXPECT_EQ(std::string(debug->GetHudText()), filler + "ab");
    debug->ClearHudText();
    DebugHudPrintf("FPS %d\n", 60);
    EXPECT_STREQ(debug->GetHudText(), "FPS 60\n");
}

// Update returns true when the formatted text differs from the last one, so a second call with an
// unchanged value returns false. The watch reads its value through the address it was given, so
// the new speed is picked up without telling it.
TEST_F(DebugLogTest, WatchesFormatTheirValueByType)
{
    struct Case
    {
        Watch watch;
        const char* expected;
    };
    int lives = -3;
    float speed = 1.5f;
    double ratio = -0.25;
    const char name[] = "Rex";
    bool asleep = true;
    const float position[3] = {1.0f, 2.5f, -3.0f};
    const int other = 0;
    Case cases[] = {
        {Watch(0, "lives", &lives, Watch::kInt), "lives: -3"},
        {Watch(0, "speed", &speed, Watch::kFloat), "speed: +1.500000"},
        {Watch(0, "ratio", &ratio, Watch::kDouble), "ratio: -0.250000"},
        {Watch(0, "pet", name, Watch::kString), "pet: Rex"},
        {Watch(0, "asleep", &asleep, Watch::kBool), "asleep: true"},
        {Watch(0, "pos", position, Watch::kVector3), "pos: x: 1.000000 y: 2.500000 z: -3.000000"},
        {Watch(0, "odd", &other, 9), "odd: UNKNOWN TYPE"},
    };
    for (Case& c : cases)
    {
        EXPECT_TRUE(c.watch.Update()) << c.expected;
        EXPECT_STREQ(c.watch.GetText(), c.expected);
        EXPECT_FALSE(c.watch.Update()) << c.expected;
    }
    speed = 2.0f;
    EXPECT_TRUE(cases[1].watch.Update());
    EXPECT_STREQ(cases[1].watch.GetText(), "speed: +2.000000");
}

// The name counts toward the limit: "long: " takes 6 characters and leaves 121 for the value. The
// cut text must still compare equal to itself, or an unchanged value would be reported as new.
TEST_F(DebugLogTest, WatchTextIsCutAt127Characters)
{
    const std::string longValue(300, 'v');
    Watch watch(0, "long", longValue.c_str(), Watch::kString);
    EXPECT_TRUE(watch.Update());
    EXPECT_EQ(std::string(watch.GetText()), "long: " + std::string(121, 'v'));
    EXPECT_FALSE(watch.Update());
}

// A group's number is its place in the order of first use: "Pet" 0, "Camera" 1, and "pet" 2, since
// case matters. The watch type follows from the type of the pointer passed in.
TEST_F(DebugLogTest, AddWatchGroupsByExactName)
{
    Debug* debug = Debug::Instance();
    int a = 1;
    float b = 2.0f;
    bool c = false;
    debug->AddWatch("a", &a, "Pet");
    debug->AddWatch("b", &b, "Camera");
    debug->AddWatch("c", &c, "Pet");
    debug->AddWatch("d", &a, "pet");
    EXPECT_EQ(debug->GetWatchGroups(), (std::vector<std::string>{"Pet", "Camera", "pet"}));
    ASSERT_EQ(debug->GetWatches().size(), 4u);
    EXPECT_EQ(debug->GetWatches()[0]->GetGroup(), 0);
    EXPECT_EQ(debug->GetWatches()[1]->GetGroup(), 1);
    EXPECT_EQ(debug->GetWatches()[2]->GetGroup(), 0);
    EXPECT_EQ(debug->GetWatches()[3]->GetGroup(), 2);
    EXPECT_EQ(debug->GetWatches()[2]->GetType(), Watch::kBool);
}
}
