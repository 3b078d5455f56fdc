#pragma once

#include "tests/harness/ScreenHarness.h"

#include "core/MainProgram.h"
#include "framework/NDSCameraManager.h"
#include "pet/AnimationManager.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "pet/ProgramStartup.h"

#include <algorithm>
#include <iterator>

// The screens of the house on the built game root with a fresh career: a
// healthy dog that no warning bothers, at 14:00 of day 0.
inline ScreenHarness::Options HouseScreenOptions()
{
    ScreenHarness::Options options;
    options.root = ScreenHarness::Root::Game;
    options.resets = {[] { GameData::DestroyInstance(); },      [] { PetBehaviour::DestroyInstance(); },
                      [] { Pet::DestroyInstance(); },           [] { Avatar::DestroyInstance(); },
                      [] { AnimationManager::DestroyInstance(); }, [] { NDSCameraManager::DestroyInstance(); }};
    return options;
}

inline void MakeHealthyPet()
{
    PetBehaviour* pet = PetBehaviour::Instance();
    for (int type = 0; type < kPropertyAbility; ++type)
        pet->GetProperty(type)->SetValue(40000);
    std::fill(std::begin(pet->emergencyThresholds), std::end(pet->emergencyThresholds), 10000);
    pet->illness = kIllnessNone;
    GameData::Instance()->SetTime(14, 0);
}

template <typename State>
State* CurrentStateAs()
{
    return dynamic_cast<State*>(MainProgram::Instance()->GetCurrentState());
}
