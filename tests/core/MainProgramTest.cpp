/*
 * Drives the MainProgram singleton through state switches, start-up and shutdown, and compares a
 * journal of what happened with the expected order. Three registered test states write their
 * creation, calls and deletion to g_journal, and the start-up hooks add entries of their own.
 * SetProject, PushProject and PopProject leave a request that the next Update carries out after
 * the current state has had its own update. The fixture gives each test a temporary folder as
 * working directory, and afterwards clears the settings, path shortcuts and hooks, which outlive
 * the program object.
 */
#include "core/BuildStamp.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/SettingsManager.h"
#include "core/StartupHooks.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ProcessExit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// What the test states and start-up steps did, in order.
std::vector<std::string> g_journal;

void Note(const std::string& entry)
{
    g_journal.push_back(entry);
}

// Base of the test states. The constructor and destructor write entries as well, so a test sees
// when the object is made and freed and not just which methods ran.
class JournalState : public GameState
{
public:
    explicit JournalState(const char* name) : m_name(name) { Note("create " + m_name); }
    ~JournalState() override { Note("delete " + m_name); }

    void* HandleMessage(int, void*) override { return nullptr; }
    bool Init() override
    {
        Note("init " + m_name);
        // m_loaded is inherited from GameState. The start-up test expects the program to answer
        // IsLoaded() with true once this has run.
        m_loaded = true;
        return true;
    }
    bool Exit() override
    {
        Note("exit " + m_name);
        return true;
    }
    bool Update(float seconds) override
    {
        std::ostringstream text;
        // The stream's default format drops trailing zeros: 0.5f gives "0.5", 0.0f gives "0" and
        // 1.0f gives "1". The expected entries are written in that form.
        text << "update " << m_name << " " << seconds;
        Note(text.str());
        return true;
    }
    bool Render() override
    {
        Note("render " + m_name);
        return true;
    }
    int SystemMessage(const char* command, void*, void*) override
    {
        Note(m_name + " hears " + command);
        // Any value but 0 would do: the program answers 0 when it has no state, so 7 shows that
        // the reply came from here.
        return 7;
    }

private:
    std::string m_name;
};

// The program asks for a state by its class name, "TestStateA", while the journal uses the short
// name "A". Registration is per class, so three states need three classes.
class TestStateA : public JournalState
{
public:
    TestStateA() : JournalState("A") {}
};

class TestStateB : public JournalState
{
public:
    TestStateB() : JournalState("B") {}
};

class TestStateC : public JournalState
{
public:
    TestStateC() : JournalState("C") {}
};
}

// Test-only states: they exist in this test program only.
PW_REGISTER_CLASS(GameStateRegistry, GameState, TestStateA)
PW_REGISTER_CLASS(GameStateRegistry, GameState, TestStateB)
PW_REGISTER_CLASS(GameStateRegistry, GameState, TestStateC)

namespace
{
// Carries the exit code from the exit hook back to the test.
struct ExitCalled
{
    int code;
};

// Installed as the exit hook. Throwing unwinds out of Init into the test's catch, so the test
// process lives on and nothing after the exit call runs.
void ThrowOnExit(int code)
{
    throw ExitCalled{code};
}

// Each test starts with a fresh program object in its own game root.
class MainProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_journal.clear();
        MainProgram::DestroyInstance();
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pw_mainprogram_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        m_previous = previous;
        // The configuration is read from data/pc and the log goes to exe/pc, both relative to the
        // root that becomes the working directory below.
        std::filesystem::create_directories(m_root + "/data/pc");
        std::filesystem::create_directories(m_root + "/exe/pc");
        ASSERT_EQ(chdir(m_root.c_str()), 0);
        // Recorded boxes outlive a test, and the unknown-state test counts exactly two of them.
        platform::ClearRecordedMessageBoxes();
    }

    void TearDown() override
    {
        MainProgram::DestroyInstance();
        SettingsManager::Instance()->Clear();
        FileSystem::Instance()->ClearShortcuts();
        // Hooks are held outside the program object, so a step left registered here would run in
        // the next test's Init.
        for (size_t i = 0; i < static_cast<size_t>(StartupStep::Count); ++i)
            StartupHooks::Register(static_cast<StartupStep>(i), nullptr);
        StartupHooks::Register(ShutdownStep::SoundEngine, nullptr);
        platform::SetExitHook(nullptr);
        // Leaves the folder before removing it, so the process is not left in a directory that no
        // longer exists.
        EXPECT_EQ(chdir(m_previous.c_str()), 0);
        std::filesystem::remove_all(m_root);
    }

    // Call this before Init, which reads the file. The stream closes on return, so the text is on
    // disk by then.
    void WriteConfig(const std::string& text)
    {
        std::ofstream out(m_root + "/data/pc/config.txt");
        out << text;
    }

    // Creates the named state the way a frame's switch does.
    void Start(const char* name)
    {
        MainProgram::Instance()->SetProject(name);
        MainProgram::Instance()->Update(0.0f);
        // Drops the create and init entries, so a test's journal begins with the state already
        // running.
        g_journal.clear();
    }

    std::string m_root;
    std::string m_previous;
};

using Journal = std::vector<std::string>;
}

TEST_F(MainProgramTest, SwitchRunsAtTheEndOfTheUpdate)
{
    MainProgram* program = MainProgram::Instance();
    Start("TestStateA");
    program->SetProject("TestStateB");
    program->Update(0.5f);
    // A still gets this frame's update. It is deleted before B is created, so the two do not exist
    // at the same time, and B gets no update in the frame that made it.
    EXPECT_EQ(g_journal, (Journal{"update A 0.5", "exit A", "delete A", "create B", "init B"}));
    EXPECT_TRUE(program->GetPendingProject().empty());
    EXPECT_EQ(program->GetCurrentName(), "TestStateB");
    g_journal.clear();
    EXPECT_TRUE(program->Render());
    EXPECT_EQ(g_journal, (Journal{"render B"}));
}

TEST_F(MainProgramTest, OnlyTheLastRequestOfAFrameIsCreated)
{
    MainProgram* program = MainProgram::Instance();
    Start("TestStateA");
    program->SetProject("TestStateB");
    program->SetProject("TestStateC");
    program->Update(0.25f);
    // The second request replaces the first, so B has no entry at all: it is not even constructed.
    EXPECT_EQ(g_journal, (Journal{"update A 0.25", "exit A", "delete A", "create C", "init C"}));
}

TEST_F(MainProgramTest, SwitchingToTheRunningStateMakesItAfresh)
{
    MainProgram* program = MainProgram::Instance();
    Start("TestStateA");
    program->SetProject("TestStateA");
    program->Update(0.0f);
    // Asking for the running state is not skipped as a request without effect; the old object goes
    // and a new one is initialised.
    EXPECT_EQ(g_journal, (Journal{"update A 0", "exit A", "delete A", "create A", "init A"}));
}

TEST_F(MainProgramTest, PushSetsTheStateAsideAndPopBringsItBack)
{
    MainProgram* program = MainProgram::Instance();
    Start("TestStateA");
    program->PushProject("TestStateB");
    program->Update(0.1f);
    // A has no exit or delete entry: it stays alive behind B, without updates, until the pop.
    EXPECT_EQ(g_journal, (Journal{"update A 0.1", "create B", "init B"}));
    EXPECT_EQ(program->GetCurrentName(), "TestStateB");

    g_journal.clear();
    program->PopProject();
    program->Update(0.2f);
    // A comes back as it was: no second Init.
    EXPECT_EQ(g_journal, (Journal{"update B 0.2", "exit B", "delete B"}));
    g_journal.clear();
    // B had the whole of the frame that popped it, so A's first update comes one frame later.
    program->Update(0.3f);
    EXPECT_EQ(g_journal, (Journal{"update A 0.3"}));
    EXPECT_EQ(program->GetCurrentName(), "TestStateA");
}

TEST_F(MainProgramTest, PushWhileAStateIsSetAsideEndsTheOlderOne)
{
    MainProgram* program = MainProgram::Instance();
    Start("TestStateA");
    program->PushProject("TestStateB");
    program->Update(0.0f);
    g_journal.clear();

    program->PushProject("TestStateC");
    program->Update(0.0f);
    // There is room for one state set aside. Pushing C moves B into that place, so A, which held
    // it, is ended before C is created.
    EXPECT_EQ(g_journal, (Journal{"update B 0", "exit A", "delete A", "create C", "init C"}));

    g_journal.clear();
    program->PopProject();
    program->Update(0.0f);
    // The update before this one ended C, so this one reaches B, the state set aside last. A is
    // not brought back.
    program->Update(1.0f);
    EXPECT_EQ(g_journal, (Journal{"update C 0", "exit C", "delete C", "update B 1"}));
}

TEST_F(MainProgramTest, PopWithoutPushLeavesNoState)
{
    MainProgram* program = MainProgram::Instance();
    Start("TestStateA");
    // Nothing is set aside, so the pop just ends A.
    program->PopProject();
    program->Update(0.0f);
    EXPECT_EQ(g_journal, (Journal{"update A 0", "exit A", "delete A"}));
    g_journal.clear();
    // Without a state, Update does nothing and Render reports false.
    program->Update(1.0f);
    EXPECT_FALSE(program->Render());
    EXPECT_FALSE(program->IsLoaded());
    EXPECT_TRUE(program->GetCurrentName().empty());
    EXPECT_TRUE(g_journal.empty());
}

TEST_F(MainProgramTest, SystemMessagesGoToTheCurrentState)
{
    MainProgram* program = MainProgram::Instance();
    // No state exists yet, so there is nobody to answer and the result is 0.
    EXPECT_EQ(program->SystemMessage("reset"), 0);
    Start("TestStateA");
    EXPECT_EQ(program->SystemMessage("got focus"), 7);
    EXPECT_EQ(g_journal, (Journal{"A hears got focus"}));
}

TEST_F(MainProgramTest, UnknownFirstStateShowsTwoBoxesAndStopsWithCode3)
{
    // No class is registered under this name, so creating the first state must fail. The doubled
    // backslashes are C++ escapes; the file holds single ones.
    WriteConfig("Project NoSuchState\nProjectPath data\\pets\\\n");
    platform::SetExitHook(ThrowOnExit);
    // If Init returned without calling the exit hook, code would stay -1 and the check for 3 would
    // fail.
    int code = -1;
    try
    {
        MainProgram::Instance()->Init(nullptr);
    }
    catch (const ExitCalled& exit)
    {
        code = exit.code;
    }
    EXPECT_EQ(code, 3);
    const auto& boxes = platform::RecordedMessageBoxes();
    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(boxes.size(), 2u);
    // The factory reports the failed creation first, and the program object adds its own message
    // after it.
    EXPECT_EQ(boxes[0].text, "Factory: could not create\n\"NoSuchState\"");
    EXPECT_EQ(boxes[1].text, "MainProgram::SetGame Unknown Project <NoSuchState>");
}

TEST_F(MainProgramTest, InitRunsTheStartupStepsInOrderAndStartsTheFirstState)
{
    // TextureSet has no trailing backslash here, but the folder checked below has one. Two volumes
    // are given and the sfx volume is left out, to show that a missing setting arrives as an empty
    // optional.
    WriteConfig("Project TestStateA\nProjectPath data\\pets\\\nTextureSet hires\n"
                "musicVolumeDefault 55\nsynthSfxVolumeDefault 12\n");
    // One distinct function per step, so the journal names the step.
#define PW_NOTE_STEP(step)                                                                   \
    StartupHooks::Register(StartupStep::step, [](const StartupContext& context) {          \
        Note(std::string("step ") + #step);                                                 \
        if (StartupStep::step == StartupStep::VolumeDefaults)                               \
        {                                                                                   \
            EXPECT_EQ(context.volumes.music.value_or(-1), 55);                              \
            EXPECT_EQ(context.volumes.synthSfx.value_or(-1), 12);                           \
            EXPECT_FALSE(context.volumes.sfx.has_value());                                  \
        }                                                                                   \
        if (StartupStep::step == StartupStep::GameConfig)                                   \
            Note("PP is " + FileSystem::Instance()->ResolvePath("<PP>Config.xml"));         \
        EXPECT_EQ(context.window, reinterpret_cast<void*>(0x1234));                         \
    })
    // The macro uses its argument both as the enum value and, through #step, as the journal text.
    // Its two inner conditions are in every expansion, but each holds for one step: VolumeDefaults
    // checks the volumes, and GameConfig records that <PP> already resolves by then.
    PW_NOTE_STEP(RendererSettings);
    PW_NOTE_STEP(RendererWindow);
    PW_NOTE_STEP(TextDisplay);
    PW_NOTE_STEP(Hud);
    PW_NOTE_STEP(CastManager);
    PW_NOTE_STEP(DebugDisplay);
    PW_NOTE_STEP(KeyboardInput);
    PW_NOTE_STEP(MouseInput);
    PW_NOTE_STEP(DXInput);
    PW_NOTE_STEP(InputController);
    PW_NOTE_STEP(VolumeDefaults);
    PW_NOTE_STEP(GameConfig);
    PW_NOTE_STEP(TextTable);
    PW_NOTE_STEP(SoundEngine);
    PW_NOTE_STEP(CareerData);
#undef PW_NOTE_STEP
    StartupHooks::Register(ShutdownStep::SoundEngine, []() { Note("sound engine shut down"); });

    // The window value is a made-up number. The steps compare it with what their context holds and
    // do not follow it as a pointer.
    EXPECT_TRUE(MainProgram::Instance()->Init(reinterpret_cast<void*>(0x1234)));
    // The application's own steps are not the program object's to run.
    EXPECT_EQ(g_journal, (Journal{"step TextDisplay", "step Hud", "step CastManager", "step DebugDisplay",
                                  "step KeyboardInput", "step MouseInput", "step DXInput", "step InputController",
                                  "step VolumeDefaults", "step GameConfig", "PP is data\\pets\\Config.xml",
                                  "step TextTable", "step SoundEngine", "step CareerData", "create A", "init A"}));
    EXPECT_EQ(ProjectFolder(), "data\\pets\\");
    EXPECT_EQ(TextureSetFolder(), "hires\\");
    // The configuration names no common folder, so this is the default. It has no trailing
    // backslash, which is why the <CP> path below brings its own, while <TP> and <SP> are followed
    // directly by the file name.
    EXPECT_EQ(CommonDataFolder(), "data\\common");
    EXPECT_TRUE(MainProgram::Instance()->IsLoaded());

    FileSystem* fileSystem = FileSystem::Instance();
    EXPECT_EQ(fileSystem->ResolvePath("<TP>a.tga"), "hires\\a.tga");
    EXPECT_EQ(fileSystem->ResolvePath("<CP>\\b.txt"), "data\\common\\b.txt");
    EXPECT_EQ(fileSystem->ResolvePath("<SP>PWSaveGame0000.bin"), "Save\\PWSaveGame0000.bin");

    g_journal.clear();
    EXPECT_TRUE(MainProgram::Instance()->Exit());
    // The state is ended and deleted before the sound engine shuts down.
    EXPECT_EQ(g_journal, (Journal{"exit A", "delete A", "sound engine shut down"}));
    EXPECT_TRUE(fileSystem->GetShortcuts().empty());
    EXPECT_FALSE(MainProgram::Instance()->IsLoaded());
}

TEST_F(MainProgramTest, MissingConfigurationLeavesTheProgramWithoutState)
{
    StartupHooks::Register(StartupStep::TextDisplay, [](const StartupContext&) { Note("step TextDisplay"); });
    StartupHooks::Register(StartupStep::GameConfig, [](const StartupContext&) { Note("step GameConfig"); });
    // No configuration was written. TextDisplay runs before the file is needed and GameConfig
    // after it, so Init fails between the two and just the first leaves an entry.
    EXPECT_FALSE(MainProgram::Instance()->Init(nullptr));
    EXPECT_EQ(g_journal, (Journal{"step TextDisplay"}));
    EXPECT_TRUE(FileSystem::Instance()->GetShortcuts().empty());
    EXPECT_FALSE(MainProgram::Instance()->IsLoaded());
    EXPECT_FALSE(MainProgram::Instance()->Render());
    // Exit has to cope with a start-up that stopped halfway.
    EXPECT_TRUE(MainProgram::Instance()->Exit());
}

TEST_F(MainProgramTest, InitLogsItsStepsBeforeTheConfiguration)
{
    // Comes before Init so that Init's messages reach exe/pc/log.txt, the file read back below.
    Debug::Instance()->InitWindows();
    WriteConfig("Project TestStateA\n");
    EXPECT_TRUE(MainProgram::Instance()->Init(nullptr));
    std::ifstream in(m_root + "/exe/pc/log.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    // Searched for as one unbroken piece, so another message logged between these lines would fail
    // the test. The log is read while the program is still running, so the text must have reached
    // the disk by then.
    const std::string expected = "Calling MainProgram::Init.\n" + std::string(88, '-') +
                                 "\nnow loading config.txt\nloading config.txt done\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
}

TEST_F(MainProgramTest, SelfRunningLogGetsOneLinePerExitedState)
{
    WriteConfig("Project TestStateA\nselfRunningLog 1\n");
    MainProgram* program = MainProgram::Instance();
    ASSERT_TRUE(program->Init(nullptr));
    program->SetProject("TestStateB");
    program->Update(0.0f);
    program->SetProject("TestStateC");
    program->Update(0.0f);
    // A and B have been exited by now, which makes two lines. C is still running and adds none.
    std::ifstream in(m_root + "/" + MainProgram::SelfRunningLogName());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "After Exit\nAfter Exit\n");
    EXPECT_EQ(MainProgram::SelfRunningLogName(), std::string("SelfRunningLog_") + BuildDate() + ".csv");
}

TEST_F(MainProgramTest, BuildStampHasTheCompilersDateAndTimeForms)
{
    // The compiler pads a one-digit day with a space and not a zero, hence the blank in the first
    // set.
    EXPECT_TRUE(std::regex_match(BuildDate(), std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                         "[ 123][0-9] [0-9]{4}")))
        << BuildDate();
    EXPECT_TRUE(std::regex_match(BuildTime(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << BuildTime();
}

TEST_F(MainProgramTest, StartupTableNamesItsStepsInRunOrder)
{
    const char* expected[] = {"RendererSettings", "RendererWindow", "TextDisplay", "Hud",
                              "CastManager", "DebugDisplay", "KeyboardInput", "MouseInput", "DXInput",
                              "InputController", "VolumeDefaults", "GameConfig", "TextTable", "SoundEngine",
                              "CareerData"};
    // Keeps the casts below within the enum, and makes a newly added step fail here until it is
    // listed.
    ASSERT_EQ(std::size(expected), static_cast<size_t>(StartupStep::Count));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_STREQ(StartupHooks::Name(static_cast<StartupStep>(i)), expected[i]);
    // With no function registered for the step, Run reports false. This relies on the fixture
    // having cleared the hooks of earlier tests.
    EXPECT_FALSE(StartupHooks::Run(StartupStep::Hud, StartupContext()));
}
