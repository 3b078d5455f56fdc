#pragma once

#include "platform/os/MessageBox.h"
#include "platform/os/ProcessExit.h"

// Some inputs end the program by design (the XML reader's answer to a
// mismatched closing tag, for one). Under a fuzzer that stop unwinds to the
// target instead, which ends that input as a safe failure.
struct FuzzFatalStop
{
};

// Message boxes go nowhere and a fatal stop throws FuzzFatalStop. Targets set
// this for every input: the corpus test program runs every target in one
// process, so each must not rely on what the one before left in place.
inline void TrapFatalStops()
{
    platform::SetMessageBoxSink([](const char*, const char*) {});
    platform::SetExitHook([](int) { throw FuzzFatalStop(); });
}
