#pragma once

#include "pet/GameData.h"

// The services the career data calls on, as the program fills them at static
// registration: the handheld text tables and the running state's name.
GameData::Hooks ProgramCareerHooks();
