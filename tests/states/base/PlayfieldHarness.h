#pragma once

#include "tests/harness/ScreenHarness.h"

#include "framework/NDSCameraManager.h"
#include "pet/AnimationManager.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "pet/ProgramStartup.h"

// The screen harness for the play fields: every run starts with a fresh
// career, pet, models and camera, and with the career's program hooks (other
// tests of this program leave them empty), so the career knows which screen
// the game loop shows.
inline ScreenHarness::Options PlayfieldHarnessOptions()
{
    GameData::SetHooks(ProgramCareerHooks());
    ScreenHarness::Options options;
    options.resets = {[] { GameData::DestroyInstance(); },      [] { PetBehaviour::DestroyInstance(); },
                      [] { Pet::DestroyInstance(); },           [] { Avatar::DestroyInstance(); },
                      [] { AnimationManager::DestroyInstance(); }, [] { NDSCameraManager::DestroyInstance(); }};
    return options;
}
