#include "states/base/ArenaResult.h"

#include "core/Debug.h"
#include "pet/GameData.h"

std::optional<ArenaResult> ArenaResult::ForPlace(int place, int arenaLevel)
{
    if (place < 1)
    {
        DebugError("ArenaResult::ForPlace: place %d, places start at 1\n", place);
        return std::nullopt;
    }
    ArenaResult result;
    if (place == 1)
    {
        result.sound = kWonSound;
        result.bodyKey = "Arena" + std::to_string(static_cast<long long>(arenaLevel) + 1) + "WonBody";
        result.raisesLevel = true;
    }
    else if (place <= kLastPodiumPlace)
    {
        result.sound = kGoodSound;
        result.bodyKey = "ArenaGoodBody";
        // The texts name the place itself ("you came in place %d"): one
        // more would tell a pet in second place that it came third.
        result.bodyArgument = place;
    }
    else
    {
        result.sound = kBadSound;
        result.bodyKey = "ArenaBadBody";
        result.bodyArgument = place;
    }
    result.podium = place <= kLastPodiumPlace;
    result.money = kPrizeMoney / place;
    return result;
}

void ArenaResult::ApplyToCareer() const
{
    GameData* career = GameData::Instance();
    if (raisesLevel)
        career->RaiseArenaLevel();
    if (podium)
        career->SetArenaResults(career->GetArenaResults() + 1);
    career->AddMoney(money);
}
