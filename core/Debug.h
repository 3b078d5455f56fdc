#pragma once

#include "core/Singleton.h"

#include <memory>
#include <string>
#include <vector>

// The engine's trace functions: printf-style, each message formatted into an
// 8192-character buffer (longer text is cut) and written to the debugger
// output (stderr), the log file "exe\pc\log.txt" and the developer Messages
// window. Formatted text is always passed on verbatim, never as a format.
#define PW_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))

// The ordinary message: debugger output, log file, message window. A call
// made while another DebugPrintf or DebugAlert runs is dropped.
void DebugPrintf(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
// "***ERROR: " + message to the log and message window; counted.
void DebugError(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
// "***WARNING: " + message to the log and message window; counted.
void DebugWarning(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
// Logged and counted as an error, then a message box, then the process ends
// with exit code 1 (platform::ExitProcess).
[[noreturn]] void DebugFatal(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
// Log, message window, then a message box; returns when it is closed.
void DebugAlert(const char* format, ...) PW_PRINTF_FORMAT(1, 2);
// Appends to this frame's HUD text.
void DebugHudPrintf(const char* format, ...) PW_PRINTF_FORMAT(1, 2);

// One watched variable of the developer Watches window.
class Watch
{
public:
    enum Type
    {
        kInt = 0,
        kFloat = 1,
        kDouble = 2,
        kString = 3,
        kBool = 4,
        // Three consecutive floats x, y, z (a Vector3).
        kVector3 = 5,
    };

    // The variable is not owned and must outlive the watch. For kString,
    // value points at the first character of a NUL-terminated string.
    Watch(int group, const char* name, const void* value, int type);

    // Formats the current line; when it differs from the stored text,
    // stores it and returns true.
    bool Update();
    const char* GetText() const { return m_text; }
    int GetGroup() const { return m_group; }
    const std::string& GetName() const { return m_name; }
    int GetType() const { return m_type; }

    static constexpr int kTextSize = 128;

private:
    int m_group;
    std::string m_name;
    char m_text[kTextSize] = {};
    const void* m_value;
    int m_type;
};

// The developer Messages window: the developer tools provide it; until then
// lines that only the window would show go to stderr.
class DebugMessageWindow
{
public:
    virtual ~DebugMessageWindow() = default;
    // The window keeps at most 4095 characters and drops one trailing newline.
    virtual void AddLine(const char* text) = 0;
};

// The developer Watches window. It lists Debug::GetWatchGroups() in its
// group selector and the watches of the selected group from
// Debug::GetWatches(); with its "HUD" box ticked it adds every visited line
// to the HUD text with DebugHudPrintf("%s\n", line).
class DebugWatchesWindow
{
public:
    virtual ~DebugWatchesWindow() = default;
    // full: rewrite every line; otherwise only those whose Watch::Update
    // reports a change.
    virtual void Refresh(bool full) = 0;
};

// Filled by the developer tools at static registration: creates both windows
// (hidden) when the log starts.
using DebugWindowsCreator = void (*)(std::unique_ptr<DebugMessageWindow>& messages,
                                     std::unique_ptr<DebugWatchesWindow>& watches);

class Debug : public Singleton<Debug>
{
public:
    static constexpr int kMessageSize = 8192;
    static constexpr int kHudTextSize = 16384;

    Debug();
    ~Debug() override;

    static void SetWindowsCreator(DebugWindowsCreator creator);

    // Starts the log: creates the developer windows, zeroes the counts,
    // empties "exe\pc\log.txt" (tried twice), refreshes the watches and
    // routes the platform layers' messages into the log.
    void InitWindows();

    // Remembers the path and empties the file; false when it cannot be opened.
    bool SetLogFile(const char* path);
    const std::string& GetLogFile() const { return m_logPath; }
    // Appends the text verbatim, on a fresh line when the text does not end
    // with a newline. Nothing happens when there is no log file.
    void AppendLog(const char* text);

    void Error(const char* text);
    void Warning(const char* text);

    int GetErrorCount() const { return m_errorCount; }
    int GetWarningCount() const { return m_warningCount; }

    void RefreshWatches();

    void ClearHudText();
    // Drops the text whole when the HUD text would reach 16383 characters.
    void AppendHudText(const char* text);
    const char* GetHudText() const;

    void AddWatch(const char* name, const int* value, const char* group);
    void AddWatch(const char* name, const float* value, const char* group);
    void AddWatch(const char* name, const double* value, const char* group);
    void AddWatch(const char* name, const char* value, const char* group);
    void AddWatch(const char* name, const bool* value, const char* group);
    // Appends a watch built elsewhere (a Vector3 watch, for one).
    void AddWatch(std::unique_ptr<Watch> watch);

    // The index of the group of that exact name, appended when missing.
    int FindOrAddGroup(const char* group);
    const std::vector<std::string>& GetWatchGroups() const { return m_watchGroups; }
    const std::vector<std::unique_ptr<Watch>>& GetWatches() const { return m_watches; }

    // Where a line goes that only the Messages window would show.
    void AddWindowLine(const char* text, bool alreadyOnStderr);
    DebugMessageWindow* GetMessageWindow() const { return m_messageWindow.get(); }
    DebugWatchesWindow* GetWatchesWindow() const { return m_watchesWindow.get(); }

private:
    void AddPrefixed(const char* prefix, const char* text);

    std::unique_ptr<DebugMessageWindow> m_messageWindow;
    std::unique_ptr<DebugWatchesWindow> m_watchesWindow;
    int m_errorCount = 0;
    int m_warningCount = 0;
    std::string m_logPath;
    std::vector<std::unique_ptr<Watch>> m_watches;
    std::vector<std::string> m_watchGroups;
};
