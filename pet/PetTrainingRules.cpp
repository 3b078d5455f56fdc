/*
 * Scores training, games and contests and writes the results into the pet's abilities and needs. A
 * command is judged against AuthorityThreshold and DistanceThreshold, then settled by
 * CommandPassed or CommandFailed, which record it for a later treat and keep the obstacle streak
 * that feeds back into the next threshold. A tug game runs from TugStart through repeated TugPull
 * calls to one of four endings that share FinishTug. Learning tricks opens the hunt and fetch
 * places, and the beauty ranking combines outfit, care and career day.
 */
#include "core/Debug.h"
#include "core/Random.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"
#include "pet/RuleArithmetic.h"

#include <algorithm>
#include <cmath>

namespace
{
// A gauge this far past the perfect level counts as an overdone command.
constexpr int kOverdoneBase = 88;
// The divisor in CommandPassed is gauge minus this, so kPerfectCommandLevel must not drop below
// 64, or a gauge of 64 would divide by zero.
constexpr int kOverdoneSpan = 64;
constexpr int kNearMissDistance = 25;
constexpr int kAutoFetchLevel = 70000;
constexpr int kCatchInAirMinimumDistance = 350;
constexpr int kLearnTricksToOpenGames = 22;
constexpr int kTugTicksPerRound = 30;

int CareerDay()
{
    return GameData::Instance()->GetDay();
}

bool IsObstacle(int ability)
{
    // Relies on the four obstacle abilities having consecutive numbers.
    return ability >= kAbilityObstacle0 && ability <= kAbilityObstacle3;
}

// Body, neck and hat of each contest theme's outfit (themes 1 to 3).
struct Outfit
{
    int body;
    int neck;
    int hat;
};
// Indexed by theme minus 1; kThemeCount has to match the number of rows.
const Outfit kThemeOutfits[] = {{2, 11, 2}, {4, 10, 1}, {5, 12, 3}};
constexpr int kThemeCount = 3;

// Tricks learnt by which the level rises, for the levels 1 to 6.
const int kTrickThresholds[] = {5, 10, 20, 35, 55, 80};
}

// A tired, timid pet is harder to command: with energy and confidence empty the sum is 380 * 130 /
// 256 = 192, with both full 200 * 10 / 256 = 7. Each obstacle in the current streak adds up to 10
// more while the ability is untrained, so a streak of 3 can add 30. Fetch is left out of the
// streak term.
int PetBehaviour::AuthorityThreshold(int ability)
{
    const int64_t e = energy.Map(380, 200);
    const int64_t b = energy.Map(65, 5);
    const int64_t c = confidence.Map(65, 5);
    const PetProperty* property = ability != kAbilityFetch ? FindAbility(ability) : nullptr;
    const int64_t a = property != nullptr ? static_cast<int64_t>(property->Map(10, 0)) * commandStreak : 0;
    const int total = RuleAmount(a + Shift8(e * (b + c)));
    DebugPrintf("\nAuthority: A: %d E: %d B: %d C: %d Total: %d", RuleAmount(a), static_cast<int>(e), static_cast<int>(b),
                static_cast<int>(c), total);
    return total;
}

int PetBehaviour::DistanceThreshold(int distance) const
{
    // At distance 600 the second factor is 130, which gives 253 without bond and 101 with full
    // bond.
    return MulShift8(bond.Map(500, 200), static_cast<int64_t>(distance) * 130 / 600);
}

void PetBehaviour::RememberCommand(int ability, bool passed)
{
    // An ability without a property is stored as -1. The new command replaces the one before, so a
    // treat answers just the latest.
    lastCommandAbility = FindAbility(ability) != nullptr ? ability : -1;
    // Stored in 1/30 s, the unit GiveTreat subtracts in.
    lastCommandTime = static_cast<int>(std::trunc(static_cast<double>(GameData::Instance()->GetPlayTime()) * 30.0));
    commandGiven = true;
    lastCommandPassed = passed;
}

void PetBehaviour::CommandPassed(int gauge, int ability)
{
    int gain = 2500;
    if (gauge <= kPerfectCommandLevel)
    {
        bond.AddCurved(150);
        confidence.AddCurved(300);
        energy.Add(-500);
    }
    else
    {
        // Nears 256 as the gauge climbs. A gauge of 100 gives 12 * 256 / 36 = 85, so bond is
        // charged 85 * 1500 / 256 = 498 before its curve.
        const int64_t f = (static_cast<int64_t>(gauge) - kOverdoneBase) * 256 / (static_cast<int64_t>(gauge) - kOverdoneSpan);
        bond.SubtractCurved(MulShift8(f, 1500));
        confidence.SubtractCurved(MulShift8(f, 2000));
        energy.SubtractCurved(RuleAmount(f * 2));
        health.SubtractCurved(RuleAmount(f));
        gain = 1000;
    }
    repletion.Add(-500);
    hygiene.SubtractCurved(300);
    // Training comes before ObstacleSucceeded, whose energy cost then reads the improved skill.
    if (PetProperty* property = FindAbility(ability))
        property->AddCurved(gain);
    RememberCommand(ability, true);
    if (IsObstacle(ability))
    {
        DebugPrintf("\nAgilitySuccess!");
        ObstacleSucceeded(ability);
    }
}

void PetBehaviour::CommandFailed(int /*gauge*/, int ability)
{
    bond.SubtractCurved(750);
    confidence.SubtractCurved(512);
    energy.Add(-500);
    repletion.Add(-300);
    hygiene.SubtractCurved(700);
    // Failing still teaches, by the same 1000 as an overdone success.
    if (PetProperty* property = FindAbility(ability))
        property->AddCurved(1000);
    RememberCommand(ability, false);
    if (IsObstacle(ability))
    {
        DebugPrintf("\nAgilityFailed!");
        // Failing other commands leaves the obstacle streak alone.
        commandStreak = 0;
    }
}

void PetBehaviour::ObstacleSucceeded(int ability)
{
    ++commandStreak;
    stamina.AddCurved(500);
    // The cost falls with skill, from 3125 untrained to 250 fully trained.
    if (const PetProperty* property = FindAbility(ability))
        energy.Add(-MulShift8(property->Map(1600, 128), 500));
}

bool PetBehaviour::WillAutoFetch(int /*distance*/) const
{
    // Neither value can pass the level alone, as each stops at 65536.
    return abilities[kAbilityFetch].GetValue() + bond.GetValue() > kAutoFetchLevel;
}

bool PetBehaviour::WillCatchInAir(int distance)
{
    if (distance < kCatchInAirMinimumDistance)
        return false;
    // Longer throws raise the bar, confidence and skill lower it. At distance 350 with both full,
    // the draw must beat 17500 - 65536 + 60000 = 11964.
    const int64_t needed =
        static_cast<int64_t>(distance) * 50 - (confidence.GetValue() + abilities[kAbilityFetch].GetValue()) / 2 + 60000;
    return RandomInt(50000) > needed;
}

void PetBehaviour::FetchDone(bool autoFetch, bool autoReturn, bool catchInAir, bool item)
{
    PetProperty& fetch = abilities[kAbilityFetch];
    // A bonus factor in 1/256 that multiplies up and rounds down at each step. With all four flags
    // it goes 320, 337, 355, 416, so bond is offered 650 instead of 400.
    int64_t b = catchInAir ? 320 : 256;
    if (autoFetch)
        b = Shift8(b * 270);
    if (autoReturn)
        b = Shift8(b * 270);
    if (item)
        b = Shift8(b * 300);
    bond.AddCurved(MulShift8(b, 400));
    confidence.Add(1024);
    confidence.AddCurved(RuleAmount(Shift8(b * 1024 + std::clamp<int64_t>(static_cast<int64_t>(CareerDay()) * 30, 0, 1000))));
    stamina.AddCurved(MulShift8(b, 1024));
    // Charged at the skill before this fetch, 5000 untrained down to 400; the hunger cost at the
    // end uses the skill after it.
    energy.Add(-MulShift8(fetch.Map(1600, 128), 800));
    fetch.AddCurved(MulShift8(b, 2500));
    DebugPrintf("\nAutoFetch: %i, AutoReturn: %i, CatchInAir: %i, Item: %i", autoFetch, autoReturn, catchInAir, item);
    DebugPrintf("\nFetch Ability Value: %i", fetch.GetValue());
    repletion.Add(-MulShift8(fetch.Map(1600, 128), 1500));
}

// Costs bond but raises confidence, and trains less than a miss: toy 1 gives 512 here, against
// 1536 for a near miss and 768 for a wide one.
void PetBehaviour::HuntCatch(int toy)
{
    PetProperty& hunt = abilities[kAbilityHunt];
    const int before = hunt.GetValue();
    energy.Add(-256);
    repletion.Add(-256);
    bond.SubtractCurved(196);
    confidence.Add(512);
    confidence.AddCurved(512);
    hygiene.SubtractCurved(192);
    hygieneHouse.SubtractCurved(96);
    hunt.AddCurved(RuleAmount(static_cast<int64_t>(toy) * 256 + 256));
    DebugPrintf("\nNot Catched! Ability: before: %i, after: %i", before, hunt.GetValue());
}

void PetBehaviour::HuntMiss(int toy, int distance)
{
    PetProperty& hunt = abilities[kAbilityHunt];
    const int before = hunt.GetValue();
    energy.Add(-256);
    repletion.Add(-256);
    hygiene.SubtractCurved(128);
    hygieneHouse.SubtractCurved(96);
    if (distance < kNearMissDistance)
    {
        bond.AddCurved(128);
        confidence.AddCurved(1024);
        hunt.AddCurved(RuleAmount(static_cast<int64_t>(toy) * 512 + 1024));
    }
    else
    {
        bond.SubtractCurved(128);
        confidence.SubtractCurved(1024);
        hunt.AddCurved(RuleAmount(static_cast<int64_t>(toy) * 256 + 512));
    }
    DebugPrintf("\nNot Catched! Distance: %i, Ability: before: %i, after: %i", distance, before, hunt.GetValue());
}

float PetBehaviour::GetHuntSteering() const
{
    // Rises with skill from about 0.01 to 0.1, while the gravity below weakens over the same
    // range.
    return static_cast<float>(abilities[kAbilityHunt].Map(41, 409)) / 4096.0f;
}

float PetBehaviour::GetHuntGravity() const
{
    return -static_cast<float>(abilities[kAbilityHunt].Map(409, 41)) / 4096.0f;
}

float PetBehaviour::GetLureElasticity(int k)
{
    return static_cast<float>(k * 50 + 205) / 4096.0f;
}

// Has to run before the first TugPull, since it clears the counters of the previous game. The
// returned limit shrinks from 150 ticks untrained to 30 fully trained.
int PetBehaviour::TugStart()
{
    tugTicks = 0;
    tugForceSum = 0;
    tugPoints = 0;
    tugTimer = 0.0f;
    tugPullLimit = abilities[kAbilityTug].Map(150, 30);
    return tugPullLimit;
}

void PetBehaviour::TugPull(int force)
{
    // A gentle pull earns and a hard one costs: force 20 adds 4, force 80 takes 2.
    tugForceSum += 6 - force / 10;
    ++tugTicks;
    if (tugTicks % kTugTicksPerRound == 0)
    {
        energy.Add(-150);
        bond.Add(20);
        confidence.Add(150);
        repletion.Add(-150);
        hygiene.Add(-100);
        hygieneHouse.Add(-25);
        // The sum restarts each round but tugTimer keeps growing. Steady force 20 with a limit of
        // 30 earns 120, then 120 - 29 = 91, then 61.
        const int points = static_cast<int>(std::trunc(static_cast<float>(tugForceSum) - tugTimer));
        // A losing round is dropped, not deducted from earlier points.
        if (points > 0)
        {
            DebugPrintf("\nPoint add:%i", points);
            tugPoints += points;
        }
        tugForceSum = 0;
    }
    // Past its limit the pet tires: every further tick eats into the points.
    if (tugTicks > tugPullLimit)
        tugTimer += 1.0f;
}

// Uses the points of completed rounds, so ticks after the last full 30 add dirt but no skill. The
// counters stay as they are until the next TugStart.
void PetBehaviour::FinishTug(const char* ending, int abilityChange, int hygienePerTick)
{
    DebugPrintf("%s", ending);
    DebugPrintf("\nTug time:%i, points:%i, factor:%i", tugTicks, tugPoints, static_cast<int>(tugTimer));
    abilities[kAbilityTug].AddCurved(abilityChange);
    hygiene.SubtractCurved(RuleAmount(static_cast<int64_t>(tugTicks) * hygienePerTick));
    DebugPrintf("\nAbility Change:%i, Value:%i", abilityChange, abilities[kAbilityTug].GetValue());
}

void PetBehaviour::TugRopeRelease()
{
    // Letting go in time pays best: 100 points offer 200 skill here, 100 after either loss and 50
    // when the pull was too strong.
    FinishTug("\nRope release!", RuleAmount(static_cast<int64_t>(tugPoints) * 2), 48);
}

void PetBehaviour::TugRopeTooStrong()
{
    bond.SubtractCurved(1048);
    confidence.SubtractCurved(1048);
    FinishTug("\nRope to strong!", tugPoints / 2, 96);
}

void PetBehaviour::TugPetLoses()
{
    bond.SubtractCurved(128);
    confidence.SubtractCurved(128);
    FinishTug("\nDog loose!", tugPoints, 96);
}

void PetBehaviour::TugPlayerLoses()
{
    bond.SubtractCurved(256);
    confidence.AddCurved(512);
    FinishTug("\nPlayer loose!", tugPoints, 96);
}

float PetBehaviour::GetTugPullFactor() const
{
    // An untrained pet gives 0.211, a fully trained one 0.011.
    return static_cast<float>(abilities[kAbilityTug].Map(20, 0)) * 0.01f + 0.011f;
}

void PetBehaviour::PerformTrick(int trick)
{
    const int64_t b = static_cast<int64_t>(trick) * 40 + 256;
    PetProperty& tricks = abilities[kAbilityTricks];
    // The trick matching the current level teaches most: trick 3 offers 376 * 2500 / 256 = 3671 at
    // level 3 and 2203 at other levels.
    tricks.AddCurved(MulShift8(b, trick == trickLevel ? 2500 : 1500));
    DebugPrintf("\nTrick Ability Value: %i", tricks.GetValue());
    bond.AddCurved(MulShift8(b, 128));
    confidence.Add(300);
    confidence.AddCurved(MulShift8(b, 300));
    energy.Add(-350);
    repletion.Add(-600);
    hygiene.SubtractCurved(1000);
}

int PetBehaviour::GetTrickThreshold() const
{
    // Levels outside the table's use fall back to 5. With six entries, kMaxTrickLevel must not
    // exceed 7.
    if (trickLevel < 1 || trickLevel >= kMaxTrickLevel)
        return kTrickThresholds[0];
    return kTrickThresholds[trickLevel - 1];
}

bool PetBehaviour::LearnTrick()
{
    // At the top level the count stops too.
    if (trickLevel < kMaxTrickLevel)
    {
        ++trickCount;
        if (trickCount >= GetTrickThreshold())
            ++trickLevel;
    }
    // Tested for equality, so the places open on the call that brings the count to 22 and not
    // again as it moves on.
    if (trickCount != kLearnTricksToOpenGames)
        return false;
    DebugPrintf("\nUnlock Fetch!");
    GameData::Instance()->Unlock(kLocationHunt);
    GameData::Instance()->Unlock(kLocationFetch);
    return true;
}

int PetBehaviour::LeapArenaPlace(int faults)
{
    confidence.AddCurved(1000);
    return faults + 1;
}

int PetBehaviour::AgilityArenaPlace(int faults)
{
    confidence.AddCurved(1000);
    return faults + 1;
}

int PetBehaviour::CountEquippedGroups()
{
    const auto& equipped = GameData::Instance()->GetEquippedItems();
    return static_cast<int>(std::count_if(equipped.begin(), equipped.end(), [](int item) { return item != 0; }));
}

int PetBehaviour::MatchTheme(int body, int neck, int hat)
{
    const auto& equipped = GameData::Instance()->GetEquippedItems();
    const int matches = (equipped[kAccessoryBody] == body) + (equipped[kAccessoryNeck] == neck) + (equipped[kAccessoryHat] == hat);
    // A complete mismatch still scores 1.
    return std::max(matches, 1);
}

int PetBehaviour::GetThemeFitting()
{
    const int theme = GameData::Instance()->GetContestTheme();
    // Without a known theme the outfit gets full marks.
    if (theme < 1 || theme > kThemeCount)
        return 3;
    const Outfit& outfit = kThemeOutfits[theme - 1];
    return MatchTheme(outfit.body, outfit.neck, outfit.hat);
}

int PetBehaviour::GetTopThemeMatch()
{
    int best = 0;
    for (const Outfit& outfit : kThemeOutfits)
        best = std::max(best, MatchTheme(outfit.body, outfit.neck, outfit.hat));
    return best;
}

int PetBehaviour::GetBeautyRanking()
{
    const int items = CountEquippedGroups();
    const int fitting = GetThemeFitting();
    const int same = GetTopThemeMatch();
    DebugPrintf("\nBeauty: ItemCount: %d Fitting: %d SAme: %d", items, fitting, same);
    const int points = hygiene.Map(0, 20) + items * 40 / 6 + fitting * 40 / 3 + same * 20 / 3 + confidence.Map(0, 20) +
                       health.Map(0, 10);
    // Days make the contest harder: the divisor is 7 at the start, 6 from day 18 and 2 from day
    // 90.
    const int divisor = static_cast<int>(std::clamp<int64_t>(7 - static_cast<int64_t>(CareerDay()) * 5 / 90, 2, 7));
    // With 84 points the result is 66 / 7 - 6 = 3 on day 0, but 66 / 2 - 6 = 27, cut to 20, on day
    // 90. The caller gets it counted from 0.
    const int ranking = std::clamp((150 - points) / divisor - 6, 1, 20);
    DebugPrintf("\nBeauty: Points: %d div: %d ranking: %d", points, divisor, ranking);
    return ranking - 1;
}

void PetBehaviour::ContestResult(int place)
{
    // A place below 0 is taken as the win rather than dividing by zero.
    const int a = 256 / (std::max(place, 0) + 1);
    bond.AddCurved(a * 8);
    confidence.AddCurved(a * 8);
    const int money = MulShift8(a, 50);
    // Places 0, 1 and 2 pay 50, 25 and 16. Lower places earn no money but still gain some bond and
    // confidence.
    if (place <= 2)
        GameData::Instance()->AddMoney(money);
    DebugPrintf("\nplace: %i, moneychange: %i", place, money);
}
