#pragma once

#include "core/MainProgram.h"
#include "framework/NDSCameraManager.h"
#include "pet/AnimationManager.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "pet/ProgramStartup.h"
#include "tests/harness/ScreenHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The front-end screens on the built game root, the window the virtual
// screen's size (a stylus unit is a pixel), with a fresh career.
inline ScreenHarness::Options FrontEndOptions()
{
    ScreenHarness::Options options;
    options.root = ScreenHarness::Root::Game;
    options.width = 1024;
    options.height = 768;
    options.resets = {[] { GameData::DestroyInstance(); },      [] { PetBehaviour::DestroyInstance(); },
                      [] { Pet::DestroyInstance(); },           [] { Avatar::DestroyInstance(); },
                      [] { AnimationManager::DestroyInstance(); }, [] { NDSCameraManager::DestroyInstance(); }};
    // Other tests of the program leave the career's hooks empty; the
    // language choice loads its text table through them.
    GameData::SetHooks(ProgramCareerHooks());
    return options;
}

// The generated slot fixture (slot 0, a valid career) into the harness's
// "Save\" folder.
inline bool CopySlotFixture(const ScreenHarness& harness)
{
    std::error_code error;
    std::filesystem::copy(std::filesystem::path(PW_SLOT_FIXTURES) / "Save", harness.Disk("Save"),
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive, error);
    return !error;
}

// A drawn pixel within the tolerance of the expected colour on each channel.
inline testing::AssertionResult PixelNear(const RwRGBA& pixel, const RwRGBA& expected, int tolerance = 8)
{
    if (std::abs(pixel.red - expected.red) <= tolerance && std::abs(pixel.green - expected.green) <= tolerance &&
        std::abs(pixel.blue - expected.blue) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "drawn " << int(pixel.red) << "," << int(pixel.green) << ","
                                       << int(pixel.blue) << " where " << int(expected.red) << ","
                                       << int(expected.green) << "," << int(expected.blue) << " was expected";
}

template <typename State>
State* CurrentStateAs()
{
    return dynamic_cast<State*>(MainProgram::Instance()->GetCurrentState());
}
