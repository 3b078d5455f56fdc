#pragma once

#include <optional>
#include <string>

// What an arena run's place earns: the sound and text of the result box, a
// higher arena level for a win, a podium for places 1 to 3 and 50 / place
// coins.
struct ArenaResult
{
    static constexpr int kWonSound = 37;
    static constexpr int kGoodSound = 38;
    static constexpr int kBadSound = 39;
    static constexpr int kPrizeMoney = 50;
    static constexpr int kLastPodiumPlace = 3;
    static constexpr const char* kTitleKey = "ArenaBox";

    int sound = 0;
    // The body's text key, and the printf argument it is formatted with
    // (none for a win: the level is in the key).
    std::string bodyKey;
    std::optional<int> bodyArgument;
    bool raisesLevel = false;
    bool podium = false;
    int money = 0;

    // Places start at 1; any other place is refused (logged).
    static std::optional<ArenaResult> ForPlace(int place, int arenaLevel);
    // Raises the arena level, counts the podium and pays the money.
    void ApplyToCareer() const;
};
