#pragma once

// Ending the process from inside the engine (fatal errors, unknown first
// state). The hook lets a test observe the exit instead of ending the run;
// a hook that returns is followed by the real exit all the same.
namespace platform
{
using ExitHook = void (*)(int code);

void SetExitHook(ExitHook hook);

// Ends the process at once with the code: no shutdown sequence, no static
// destructors. Standard streams are flushed first.
[[noreturn]] void ExitProcess(int code);
}
