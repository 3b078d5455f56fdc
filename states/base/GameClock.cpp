/*
 * Keeps the game day going: Advance turns real time into game minutes for GameData's clock and the
 * pet's decay in PetBehaviour, and FindBox asks both which message box is due. Only the gathered
 * fraction of a minute is held here.
 */
#include "states/base/GameClock.h"

#include "pet/GameData.h"
#include "pet/PetBehaviour.h"

namespace
{
constexpr GameClock::Box kEndOfDay{"EndOfDayBox", "EndOfDayBody", "SaveState"};
constexpr GameClock::Box kIll{"PetIsIllBox", "PetIsIllBody", "CheckUpState", kLocationCheckUp};
constexpr GameClock::Box kLowHealth{"PetLowHealthBox", "PetLowHealthBody", "CheckUpState", kLocationCheckUp};
constexpr GameClock::Box kLowEnergy{"PetLowEnergyBox", "PetLowEnergyBody", "SleepingState", kLocationSleeping};
constexpr GameClock::Box kLowRepletion{"PetLowRepletionBox", "PetLowRepletionBody", "FeedingState",
                                       kLocationFeeding};
}

int GameClock::Advance(float seconds, const char* stateName)
{
    GameData::Instance()->AddPlayTime(seconds);
    m_clockTime += seconds;
    if (m_clockTime < kSecondsPerGameMinute)
        return 0;
    // The rest carries over, and one call passes at most one minute: 1.5 s leaves about 0.17 s. It
    // is taken off even where no minute counts.
    m_clockTime -= kSecondsPerGameMinute;
    const int minutes = GameData::IsActivityLocation(stateName) ? 1 : 0;
    GameData::Instance()->AddMinutes(minutes);
    PetBehaviour::Instance()->PassTime(minutes);
    return minutes;
}

GameClock::Box GameClock::FindBox()
{
    GameData* career = GameData::Instance();
    // Tested before asking whether warnings are allowed: at 1080 the day ends even for an ill pet.
    if (career->GetTime() >= kDayEndMinutes)
        return kEndOfDay;
    if (!career->AllowsPetWarnings())
        return Box();
    PetBehaviour* pet = PetBehaviour::Instance();
    if (pet->IsSeriouslyIll())
        return kIll;
    switch (pet->GetUrgentNeed())
    {
    case kPropertyHealth:
        return kLowHealth;
    case kPropertyEnergy:
        return kLowEnergy;
    case kPropertyRepletion:
        return kLowRepletion;
    default:
        return Box();
    }
}
