/*
 * Carries debug messages to the log file, the message window or stderr, and keeps the on-screen
 * text and the watched variables. The printf-style functions format into a fixed buffer and pass
 * it to Emit, which queues it when called off the main thread; on the main thread it first writes
 * what is queued and then hands the message to the Debug object. Platform messages enter by the
 * same functions through a hook that InitWindows installs and the destructor removes. Watches keep
 * addresses, not values, and render them to text on each update.
 */
#include "core/Debug.h"

#include "core/File.h"
#include "core/FileSystem.h"
#include "platform/os/MessageBox.h"
#include "platform/os/PlatformLog.h"
#include "platform/os/ProcessExit.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kLogPath = "exe\\pc\\log.txt";
constexpr const char* kBoxCaption = "Purrwoof";

// Shared by DebugPrintf and DebugAlert: a message produced while one of them
// runs (from inside a message box, say) is dropped instead of recursing.
bool g_busy = false;

// Kept zero-terminated, since appending finds the end with strlen.
char g_hudText[Debug::kHudTextSize];

DebugWindowsCreator g_windowsCreator = nullptr;

// The log, its file and the windows belong to the main thread (the file
// system has no locks). A message from another thread (the music refill on
// the timer thread) is queued and written by the main thread's next message
// or frame; it reaches stderr at once.
enum class DeferredKind
{
    Print,
    Error,
    Warning,
    Alert,
    Hud,
};

// Taken during static initialisation, so the thread that runs it counts as the main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();
std::mutex g_deferredMutex;
// Touched only with g_deferredMutex held.
std::vector<std::pair<DeferredKind, std::string>> g_deferred;

bool OnMainThread()
{
    return std::this_thread::get_id() == g_mainThread;
}

void Defer(DeferredKind kind, const char* text)
{
    std::fputs(text, stderr);
    const std::lock_guard<std::mutex> lock(g_deferredMutex);
    // The queue keeps its own copy, because the caller's text usually lives in a stack buffer that
    // is gone by the time of the flush.
    g_deferred.emplace_back(kind, text);
}

// Declared early because it and Emit call each other.
void FlushDeferred();

// Taking the array by reference keeps sizeof at the full buffer size. Longer messages are cut and
// still terminated; a formatting error leaves an empty text.
void Format(char (&text)[Debug::kMessageSize], const char* format, va_list args)
{
    if (std::vsnprintf(text, sizeof(text), format, args) < 0)
        text[0] = '\0';
}

void ToDebuggerOutput(const char* text)
{
    std::fputs(text, stderr);
}

void PlatformLogHook(platform::LogLevel level, const char* text)
{
    switch (level)
    {
    case platform::LogLevel::Info:
        // The text goes in as an argument, so percent signs in it are not read as conversions.
        DebugPrintf("%s", text);
        break;
    case platform::LogLevel::Warning:
        DebugWarning("%s", text);
        break;
    case platform::LogLevel::Error:
        DebugError("%s", text);
        break;
    }
}
}

namespace
{
// Writes one formatted message of the given kind; a message from another
// thread waits in the queue for the main thread.
void Emit(DeferredKind kind, const char* text)
{
    if (!OnMainThread())
    {
        Defer(kind, text);
        return;
    }
    // Errors, warnings and HUD text are not guarded and get through while a print or alert is
    // running.
    const bool guarded = kind == DeferredKind::Print || kind == DeferredKind::Alert;
    if (guarded && g_busy)
        return;
    // Older messages from other threads are written ahead of this one. It runs before g_busy is
    // set below, since queued prints and alerts would otherwise be dropped.
    FlushDeferred();
    Debug* debug = Debug::Instance();
    switch (kind)
    {
    case DeferredKind::Print:
        g_busy = true;
        ToDebuggerOutput(text);
        debug->AppendLog(text);
        // True because the line above has already sent the text to stderr; the alert case passes
        // false for the opposite reason.
        debug->AddWindowLine(text, true);
        g_busy = false;
        break;
    case DeferredKind::Error:
        debug->Error(text);
        break;
    case DeferredKind::Warning:
        debug->Warning(text);
        break;
    case DeferredKind::Alert:
        g_busy = true;
        debug->AppendLog(text);
        debug->AddWindowLine(text, false);
        platform::ShowMessageBox(kBoxCaption, text);
        g_busy = false;
        break;
    case DeferredKind::Hud:
        debug->AppendHudText(text);
        break;
    }
}

void FlushDeferred()
{
    // The queue is swapped out under the lock and written after its release. Emit calls this
    // function again for each message, and locking the same non-recursive mutex twice on one
    // thread would hang. The nested calls find the queue empty unless another thread has added to
    // it meanwhile.
    std::vector<std::pair<DeferredKind, std::string>> pending;
    {
        const std::lock_guard<std::mutex> lock(g_deferredMutex);
        pending.swap(g_deferred);
    }
    for (const auto& [kind, text] : pending)
        Emit(kind, text.c_str());
}

void EmitFormatted(DeferredKind kind, const char* format, va_list args)
{
    char text[Debug::kMessageSize];
    Format(text, format, args);
    Emit(kind, text);
}
}

void DebugPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitFormatted(DeferredKind::Print, format, args);
    va_end(args);
}

void DebugError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitFormatted(DeferredKind::Error, format, args);
    va_end(args);
}

void DebugWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitFormatted(DeferredKind::Warning, format, args);
    va_end(args);
}

void DebugFatal(const char* format, ...)
{
    char text[Debug::kMessageSize];
    va_list args;
    va_start(args, format);
    Format(text, format, args);
    va_end(args);
    // Goes to Error directly instead of through Emit: a queued message would wait for a later
    // flush, and the process exits below.
    Debug::Instance()->Error(text);
    platform::ShowMessageBox(kBoxCaption, text);
    platform::ExitProcess(1);
}

void DebugAlert(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitFormatted(DeferredKind::Alert, format, args);
    va_end(args);
}

void DebugHudPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EmitFormatted(DeferredKind::Hud, format, args);
    va_end(args);
}

// ---------------------------------------------------------------- Watch

Watch::Watch(int group, const char* name, const void* value, int type)
    : m_group(group), m_name(name != nullptr ? name : ""), m_value(value), m_type(type)
{
}

// Compares rendered text, not values, and reports whether it changed. A float going from 1 to
// 1.0000001 still prints +1.000000 and counts as unchanged.
bool Watch::Update()
{
    char line[kTextSize];
    const char* name = m_name.c_str();
    // The type selects the cast, so it must match what m_value points to, and that variable must
    // still exist at each update.
    switch (m_type)
    {
    case kInt:
        std::snprintf(line, sizeof(line), "%s: %d", name, *static_cast<const int*>(m_value));
        break;
    case kFloat:
        std::snprintf(line, sizeof(line), "%s: %+f", name, static_cast<double>(*static_cast<const float*>(m_value)));
        break;
    case kDouble:
        std::snprintf(line, sizeof(line), "%s: %+f", name, *static_cast<const double*>(m_value));
        break;
    case kString:
        std::snprintf(line, sizeof(line), "%s: %s", name, static_cast<const char*>(m_value));
        break;
    case kBool:
        std::snprintf(line, sizeof(line), "%s: %s", name, *static_cast<const bool*>(m_value) ? "true" : "false");
        break;
    case kVector3:
    {
        float xyz[3];
        // Reads three consecutive floats from the address, in the order x, y, z.
        std::memcpy(xyz, m_value, sizeof(xyz));
        std::snprintf(line, sizeof(line), "%s: x: %f y: %f z: %f", name, static_cast<double>(xyz[0]),
                      static_cast<double>(xyz[1]), static_cast<double>(xyz[2]));
        break;
    }
    default:
        std::snprintf(line, sizeof(line), "%s: UNKNOWN TYPE", name);
        break;
    }
    if (std::strcmp(line, m_text) == 0)
        return false;
    std::memcpy(m_text, line, sizeof(m_text));
    return true;
}

// ---------------------------------------------------------------- Debug

Debug::Debug()
{
    g_hudText[0] = '\0';
}

Debug::~Debug()
{
    // The hook leads to functions that use the Debug instance, so it must not stay installed after
    // the object is gone.
    platform::SetLogHook(nullptr);
}

void Debug::SetWindowsCreator(DebugWindowsCreator creator)
{
    // Takes effect at the next InitWindows, so set it before that call. With no message window,
    // lines go to stderr.
    g_windowsCreator = creator;
}

void Debug::InitWindows()
{
    if (g_windowsCreator != nullptr)
        g_windowsCreator(m_messageWindow, m_watchesWindow);
    m_errorCount = 0;
    m_warningCount = 0;
    // A failed open gets one more try, and a second failure is ignored.
    if (!SetLogFile(kLogPath))
        SetLogFile(kLogPath);
    RefreshWatches();
    // Installed last, when the windows and the log path are already set up for the messages it
    // brings.
    platform::SetLogHook(PlatformLogHook);
}

bool Debug::SetLogFile(const char* path)
{
    // Stored before the open and kept if that fails, so AppendLog tries the path again with each
    // message.
    m_logPath = path != nullptr ? path : "";
    File* file = FileSystem::Instance()->Open(m_logPath, "w", true);
    if (file == nullptr)
        return false;
    FileSystem::Instance()->Close(file);
    return true;
}

void Debug::AppendLog(const char* text)
{
    // Without a path there is no log; the message still reaches the window or stderr.
    if (m_logPath.empty())
        return;
    File* file = FileSystem::Instance()->Open(m_logPath, "a", true);
    if (file == nullptr)
        return;
    const size_t length = std::strlen(text);
    // The length test must come first: for an empty text the index would lie before the string.
    if (length == 0 || text[length - 1] != '\n')
        file->write("\n", 1);
    file->write(text, static_cast<int>(length));
    FileSystem::Instance()->Close(file);
}

void Debug::AddPrefixed(const char* prefix, const char* text)
{
    std::string line = prefix;
    line += text;
    AppendLog(line.c_str());
    AddWindowLine(line.c_str(), false);
}

void Debug::Error(const char* text)
{
    ++m_errorCount;
    AddPrefixed("***ERROR: ", text);
}

void Debug::Warning(const char* text)
{
    ++m_warningCount;
    AddPrefixed("***WARNING: ", text);
}

void Debug::AddWindowLine(const char* text, bool alreadyOnStderr)
{
    // The window takes precedence over stderr, and alreadyOnStderr matters only when there is
    // none.
    if (m_messageWindow != nullptr)
    {
        m_messageWindow->AddLine(text);
        return;
    }
    if (alreadyOnStderr)
        return;
    std::fputs(text, stderr);
    const size_t length = std::strlen(text);
    if (length == 0 || text[length - 1] != '\n')
        std::fputc('\n', stderr);
}

void Debug::RefreshWatches()
{
    // Off the main thread, a flush would only put each message back in the queue and print it to
    // stderr once more.
    if (OnMainThread())
        FlushDeferred();
    if (m_watchesWindow != nullptr)
        m_watchesWindow->Refresh(false);
}

void Debug::ClearHudText()
{
    g_hudText[0] = '\0';
}

void Debug::AppendHudText(const char* text)
{
    const size_t current = std::strlen(g_hudText);
    const size_t length = std::strlen(text);
    // Text that does not fit is dropped whole, not cut. For a buffer of N bytes the total may
    // reach N - 2 characters.
    if (current + length >= static_cast<size_t>(kHudTextSize - 1))
        return;
    // The extra byte copies the terminator.
    std::memcpy(g_hudText + current, text, length + 1);
}

const char* Debug::GetHudText() const
{
    return g_hudText;
}

// Returns the group's index, adding the group at the end if its name is new, so earlier indices
// stay valid for the watches that hold them. Null and "" share one group.
int Debug::FindOrAddGroup(const char* group)
{
    const std::string name = group != nullptr ? group : "";
    for (size_t i = 0; i < m_watchGroups.size(); ++i)
    {
        if (m_watchGroups[i] == name)
            return static_cast<int>(i);
    }
    m_watchGroups.push_back(name);
    return static_cast<int>(m_watchGroups.size()) - 1;
}

void Debug::AddWatch(const char* name, const int* value, const char* group)
{
    // Only the address is stored, so the variable must outlive the watch; this holds for the other
    // overloads as well.
    AddWatch(std::make_unique<Watch>(FindOrAddGroup(group), name, value, Watch::kInt));
}

void Debug::AddWatch(const char* name, const float* value, const char* group)
{
    AddWatch(std::make_unique<Watch>(FindOrAddGroup(group), name, value, Watch::kFloat));
}

void Debug::AddWatch(const char* name, const double* value, const char* group)
{
    AddWatch(std::make_unique<Watch>(FindOrAddGroup(group), name, value, Watch::kDouble));
}

void Debug::AddWatch(const char* name, const char* value, const char* group)
{
    // The characters are read again at each update, so a buffer may change its contents but not
    // its address.
    AddWatch(std::make_unique<Watch>(FindOrAddGroup(group), name, value, Watch::kString));
}

void Debug::AddWatch(const char* name, const bool* value, const char* group)
{
    AddWatch(std::make_unique<Watch>(FindOrAddGroup(group), name, value, Watch::kBool));
}

// Takes ownership; a null watch is ignored, so the list holds no empty entries from here.
void Debug::AddWatch(std::unique_ptr<Watch> watch)
{
    if (watch != nullptr)
        m_watches.push_back(std::move(watch));
}
