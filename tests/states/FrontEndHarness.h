#pragma once

#include "tests/states/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The front-end screens on the built game root, the window the virtual
// screen's size (a stylus unit is a pixel), with a fresh career.
inline ScreenHarness::Options FrontEndOptions()
{
    ScreenHarness::Options options = HouseScreenOptions();
    options.width = 1024;
    options.height = 768;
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
