#pragma once

#include "tests/states/StateTestSupport.h"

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
