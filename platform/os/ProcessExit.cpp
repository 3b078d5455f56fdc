/*
 * Ends the process after giving an optional hook the exit code.
 */
#include "platform/os/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

namespace platform
{
namespace
{
ExitHook g_exitHook = nullptr;
}

void SetExitHook(ExitHook hook)
{
    g_exitHook = hook;
}

void ExitProcess(int code)
{
    if (g_exitHook != nullptr)
        g_exitHook(code);
    // _Exit need not flush the C streams, so buffered output could be lost without these two
    // calls.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
}
