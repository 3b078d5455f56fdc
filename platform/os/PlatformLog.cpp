/*
 * Formats each message into a fixed buffer and passes it to the hook, or to stderr without one.
 */
#include "platform/os/PlatformLog.h"

#include <cstdarg>
#include <cstdio>

namespace platform
{
namespace
{
LogHook g_hook = nullptr;
}

void SetLogHook(LogHook hook)
{
    g_hook = hook;
}

void Log(LogLevel level, const char* format, ...)
{
    char text[8192];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 8191 characters plus the terminating zero.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (g_hook != nullptr)
        g_hook(level, text);
    else
        std::fputs(text, stderr);
}
}
