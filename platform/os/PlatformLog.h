#pragma once

// The platform layers report through this hook, so they need nothing of the
// engine: the engine's log installs itself at start-up; until then (and in
// programs without the engine) messages go to stderr.
namespace platform
{
enum class LogLevel
{
    Info,
    Warning,
    Error,
};

using LogHook = void (*)(LogLevel level, const char* text);

void SetLogHook(LogHook hook);
void Log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
}
