#pragma once

#include "core/Singleton.h"

#include <memory>
#include <string>

class GameState;

// Owns the running game state: starts the engine's managers and reads the
// configuration at start-up, creates the first state by name, runs each
// frame's update and render and switches states when asked to.
class MainProgram : public Singleton<MainProgram>
{
public:
    MainProgram();
    ~MainProgram() override;

    // window: the render window's handle, passed on to the sound engine.
    bool Init(void* window);
    bool Exit();

    bool Update(float seconds);
    bool Render();
    virtual bool IsLoaded() const;

    // The switch happens at the end of the current update.
    void SetProject(const char* name);
    // Runs the named state while the current one is set aside, until a pop.
    void PushProject(const char* name);
    void PopProject();

    int SystemMessage(const char* command, void* data = nullptr, void* extra = nullptr);

    GameState* GetCurrentState() const { return m_current.get(); }
    // The registry name the current state was created under; empty without one.
    const std::string& GetCurrentName() const { return m_currentName; }
    const std::string& GetPendingProject() const { return m_pending; }

    // Appends one entry to the self-running log when the configuration's
    // "selfRunningLog" is on.
    static void AppendSelfRunningLog(const char* text);
    // "SelfRunningLog_<build date>.csv", with BuildDate() (core/BuildStamp.h).
    static std::string SelfRunningLogName();

private:
    void SetGame();
    void ExitCurrent();

    std::unique_ptr<GameState> m_current;
    std::unique_ptr<GameState> m_suspended;
    std::string m_currentName;
    std::string m_suspendedName;
    std::string m_pending;
    std::string m_pushed;
    bool m_popRequested = false;
};

// The folders that MainProgram::Init takes from the configuration; they stay
// for the program's lifetime.
const std::string& ProjectFolder();     // "ProjectPath"
const std::string& TextureSetFolder();  // "TextureSet" + "\"
const std::string& CommonDataFolder();  // "data\common"
