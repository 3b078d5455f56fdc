#pragma once

#include <memory>
#include <string>

class DeveloperShell;
class InputMapperDefault;

// The process's application object: brings the engine up in a fixed order,
// runs one frame whenever the event queue is empty and takes everything down
// again at the end.
class CMainApp
{
public:
    static CMainApp& Instance();

    CMainApp();
    ~CMainApp();

    // Start-up, then the message loop; returns the process's exit code.
    int Run();

    bool InitInstance();
    // One frame; always true.
    bool OnIdle(long idleCount);

    bool IsFullscreen() const { return m_fullscreen; }
    InputMapperDefault* GetDefaultMapper() const { return m_defaultMapper.get(); }
    // The developer frame; none in full-screen and headless runs.
    DeveloperShell* GetDeveloperShell() const { return m_developerShell.get(); }

    // The shutdown sequence; runs once however often it is asked for.
    void Shutdown();
    void ReleaseMainWindow();

private:
    void WriteBanner();
    void CreateDeveloperShell(int width, int height);

    bool m_fullscreen = false;
    bool m_shutDown = false;
    std::unique_ptr<InputMapperDefault> m_defaultMapper;
    std::unique_ptr<DeveloperShell> m_developerShell;
};

// The current directory at start-up followed by "\".
const std::string& StartDirectory();

// The shutdown sequence of the application object.
void ShutdownProgram();
// Releases the main window after the shutdown.
void ReleaseMainWindow();
