#include "app/input/DXInput.h"
#include "app/input/InputController.h"
#include "app/input/KeyboardInput.h"
#include "app/input/MouseInput.h"
#include "core/StartupHooks.h"

// The program object makes sure of the input devices at start-up; they live
// above it, so the application fills those steps.
PW_REGISTER_STARTUP_STEP(KeyboardInput, [](const StartupContext&) { KeyboardInput::Instance(); })
PW_REGISTER_STARTUP_STEP(MouseInput, [](const StartupContext&) { MouseInput::Instance(); })
PW_REGISTER_STARTUP_STEP(DXInput, [](const StartupContext&) { DXInput::Instance(); })
PW_REGISTER_STARTUP_STEP(InputController, [](const StartupContext&) { InputController::Instance(); })
