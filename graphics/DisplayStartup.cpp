#include "core/StartupHooks.h"
#include "graphics/DebugDisplay.h"
#include "graphics/Hud.h"
#include "graphics/TextDisplay.h"

// The program object makes sure the display singletons exist before it reads
// the configuration; each state starts and stops them itself.
PW_REGISTER_STARTUP_STEP(TextDisplay, [](const StartupContext&) { TextDisplay::Instance(); })
PW_REGISTER_STARTUP_STEP(Hud, [](const StartupContext&) { Hud::Instance(); })
PW_REGISTER_STARTUP_STEP(DebugDisplay, [](const StartupContext&) { DebugDisplay::Instance(); })
