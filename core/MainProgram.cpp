/*
 * Brings the engine up in a fixed order, runs one game state at a time and takes the engine down
 * again. Init starts the managers, loads the configuration, sets the folder shortcuts and creates
 * the first state. SetProject, PushProject and PopProject merely note a request; Update carries it
 * out after the state's own update, so a state is not destroyed while its Update is running.
 * SetGame creates states by name from GameStateRegistry.
 */
#include "core/MainProgram.h"

#include "core/BuildStamp.h"
#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/GameState.h"
#include "core/SettingsManager.h"
#include "core/StartupHooks.h"
#include "platform/os/ProcessExit.h"

#include <cstdio>
#include <cstring>

namespace
{
// A plain path, since it is loaded before Init adds the shortcuts.
const char* const kConfigFile = "data\\pc\\config.txt";
// An unknown first state ends the process the way an abort does.
constexpr int kUnknownProjectExitCode = 3;

// Empty until Init has read the configuration.
std::string g_projectFolder;
std::string g_textureSetFolder;
std::string g_commonDataFolder;

// The "Project" value and friends: the first token after the key.
std::string FirstToken(const char* key)
{
    return SettingsManager::Instance()->GetString(key, nullptr);
}

// Leaves value empty when the key is missing, so the VolumeDefaults step can tell "not configured"
// from a volume of 0.
void ReadVolume(const char* key, std::optional<int>& value)
{
    SettingsManager* settings = SettingsManager::Instance();
    if (settings->HasKey(key, nullptr))
        value = settings->GetInt(key, nullptr);
}

// Run in this order, before config.txt is loaded: these steps cannot count on any setting from it.
constexpr StartupStep kManagerSteps[] = {
    StartupStep::TextDisplay,   StartupStep::Hud,        StartupStep::CastManager,
    StartupStep::DebugDisplay,  StartupStep::KeyboardInput, StartupStep::MouseInput,
    StartupStep::DXInput,       StartupStep::InputController,
};
}

const std::string& ProjectFolder()
{
    return g_projectFolder;
}

const std::string& TextureSetFolder()
{
    return g_textureSetFolder;
}

const std::string& CommonDataFolder()
{
    return g_commonDataFolder;
}

// Constructor and destructor are defined here because unique_ptr<GameState> needs the complete
// type, which the header only forward-declares.
MainProgram::MainProgram() = default;

MainProgram::~MainProgram() = default;

bool MainProgram::Init(void* window)
{
    DebugPrintf("Calling MainProgram::Init.\n");

    StartupContext context;
    context.window = window;

    FileSystem::Instance();
    for (const StartupStep step : kManagerSteps)
        StartupHooks::Run(step, context);

    DebugPrintf("%s\n", std::string(88, '-').c_str());

    DebugPrintf("now loading config.txt\n");
    SettingsManager* settings = SettingsManager::Instance();
    // Without the configuration there is no state to start. The manager steps have already run by
    // then.
    if (!settings->LoadSettings(kConfigFile))
        return false;
    DebugPrintf("loading config.txt done\n");

    const std::string project = FirstToken("Project");
    g_projectFolder = FirstToken("ProjectPath");
    // The added "\" lets "<TP>a.bmp" work; "<TP>\a.bmp" gives the same path, as ResolvePath
    // collapses the double separator.
    g_textureSetFolder = FirstToken("TextureSet") + "\\";
    g_commonDataFolder = "data\\common";

    VolumeDefaults& volumes = context.volumes;
    ReadVolume("masterMusicVolumeDefault", volumes.masterMusic);
    ReadVolume("masterSfxVolumeDefault", volumes.masterSfx);
    ReadVolume("musicVolumeDefault", volumes.music);
    ReadVolume("sfxVolumeDefault", volumes.sfx);
    ReadVolume("voiceVolumeDefault", volumes.voice);
    ReadVolume("levelSfxVolumeDefault", volumes.levelSfx);
    ReadVolume("synthSfxVolumeDefault", volumes.synthSfx);
    StartupHooks::Run(StartupStep::VolumeDefaults, context);

    FileSystem* fileSystem = FileSystem::Instance();
    // Added before the remaining steps so that these can open files through the shortcuts.
    fileSystem->AddShortcut("<PP>", g_projectFolder);
    fileSystem->AddShortcut("<TP>", g_textureSetFolder);
    fileSystem->AddShortcut("<CP>", g_commonDataFolder);
    fileSystem->AddShortcut("<SP>", "Save\\");

    StartupHooks::Run(StartupStep::GameConfig, context);
    StartupHooks::Run(StartupStep::TextTable, context);
    StartupHooks::Run(StartupStep::SoundEngine, context);
    StartupHooks::Run(StartupStep::CareerData, context);

    m_current.reset();
    m_currentName.clear();
    // A name given to SetProject before Init takes precedence over the configured project.
    if (m_pending.empty())
        m_pending = project;
    SetGame();
    return true;
}

void MainProgram::ExitCurrent()
{
    if (m_current == nullptr)
        return;
    m_current->Exit();
    m_current.reset();
    m_currentName.clear();
}

// Needs a name in m_pending. The old state is ended and destroyed before the new one is created,
// so a plain switch does not hold both in memory.
void MainProgram::SetGame()
{
    if (m_current != nullptr)
    {
        ExitCurrent();
        AppendSelfRunningLog("After Exit\n");
    }

    GameState* state = GameStateRegistry().Create(m_pending, true);
    if (state == nullptr)
    {
        DebugAlert("MainProgram::SetGame Unknown Project <%s>", m_pending.c_str());
        platform::ExitProcess(kUnknownProjectExitCode);
    }
    // The state and its name are set before its Init, so code called from there already sees it as
    // the current one.
    m_current.reset(state);
    m_currentName = m_pending;
    m_current->Init();
    m_pending.clear();
}

// Requests are handled in the order switch, push, pop. A push and a pop made in the same frame
// therefore create the pushed state and end it at once.
bool MainProgram::Update(float seconds)
{
    if (m_current != nullptr)
        m_current->Update(seconds);

    if (!m_pending.empty())
        SetGame();

    if (!m_pushed.empty())
    {
        // A state already set aside would be lost under the new one: it ends
        // properly first.
        if (m_suspended != nullptr)
        {
            m_suspended->Exit();
            m_suspended.reset();
        }
        // Moving the state out leaves m_current null, so SetGame skips ExitCurrent and the
        // set-aside state gets no Exit. There is room for one such state.
        m_suspended = std::move(m_current);
        m_suspendedName = std::move(m_currentName);
        // A moved-from string has no specified content, hence the clear.
        m_currentName.clear();
        m_pending = m_pushed;
        SetGame();
        m_pushed.clear();
    }

    if (m_popRequested)
    {
        ExitCurrent();
        // The state set aside resumes without another Init. When none was set aside, m_current
        // becomes null and Render returns false until a new state is set.
        m_current = std::move(m_suspended);
        m_currentName = std::move(m_suspendedName);
        m_suspendedName.clear();
        m_popRequested = false;
    }
    return true;
}

bool MainProgram::Render()
{
    if (m_current == nullptr)
        return false;
    m_current->Render();
    return true;
}

bool MainProgram::IsLoaded() const
{
    return m_current != nullptr && m_current->IsLoaded();
}

// A null or empty name withdraws a switch that is still waiting; a second call before the next
// update replaces the first.
void MainProgram::SetProject(const char* name)
{
    m_pending = name != nullptr ? name : "";
}

void MainProgram::PushProject(const char* name)
{
    m_pushed = name != nullptr ? name : "";
}

void MainProgram::PopProject()
{
    m_popRequested = true;
}

int MainProgram::SystemMessage(const char* command, void* data, void* extra)
{
    if (m_current == nullptr)
        return 0;
    return m_current->SystemMessage(command, data, extra);
}

bool MainProgram::Exit()
{
    // The state ends first, while the sound engine and the shortcuts are still there for its Exit.
    ExitCurrent();
    StartupHooks::Run(ShutdownStep::SoundEngine);

    FileSystem* fileSystem = FileSystem::Instance();
    fileSystem->RemoveShortcut("<SP>");
    fileSystem->RemoveShortcut("<CP>");
    fileSystem->RemoveShortcut("<TP>");
    fileSystem->RemoveShortcut("<PP>");
    // Also drops the cached-file substitutions, which the removals above leave in place.
    fileSystem->ClearShortcuts();
    return true;
}

std::string MainProgram::SelfRunningLogName()
{
    return std::string("SelfRunningLog_") + BuildDate() + ".csv";
}

void MainProgram::AppendSelfRunningLog(const char* text)
{
    SettingsManager* settings = SettingsManager::Instance();
    // A missing key counts as off.
    if (!settings->HasKey("selfRunningLog", nullptr) || !settings->GetBool("selfRunningLog", nullptr))
        return;
    FileSystem* fileSystem = FileSystem::Instance();
    // Mode "a" adds to what earlier runs of the same build date wrote. The file is closed after
    // each entry, so nothing waits in a buffer between entries.
    File* file = fileSystem->Open(SelfRunningLogName(), "a", false);
    if (file == nullptr)
        return;
    file->write(text, static_cast<int>(std::strlen(text)));
    fileSystem->Close(file);
}
