/*
 * Checks the pet's training rules by setting gauges to known values, calling a rule on the pet and
 * comparing the resulting integers exactly. Gauges run up to 65536, and a gain shrinks on its way
 * into a gauge: from 0 about 225/256 of it arrives, fractions dropped, so most expected numbers
 * pin truncation as well as the rule. Calls change several gauges at once and the state persists,
 * so table loops rewrite the gauges for each row. Log texts are part of the contract too, and they
 * stay searchable after later calls.
 */
#include "core/Random.h"
#include "tests/pet/PetTestSupport.h"

#include <vector>

namespace
{
using TrainingRulesTest = PetRulesTest;
}

TEST_F(TrainingRulesTest, AuthorityAndDistanceThresholds)
{
    // The threshold falls with energy and confidence. A streak of 3 lifts an untrained obstacle
    // from 54 to 84, full ability cancels that rise, and with no ability (-1) the streak is
    // ignored as it is for fetch.
    const struct
    {
        int energy;
        int confidence;
        int ability;
        int abilityValue;
        int streak;
        int threshold;
    } cases[] = {
        {65536, 0, kAbilityFetch, 0, 3, 54},  // fetch never adds the streak
        {0, 65536, kAbilityFetch, 0, 0, 103},
        {65536, 0, kAbilityObstacle0, 0, 3, 84},
        {65536, 0, kAbilityObstacle0, 65536, 3, 54},
        {65536, 0, -1, 0, 3, 54},
    };
    for (const auto& c : cases)
    {
        pet->energy.SetValue(c.energy);
        pet->confidence.SetValue(c.confidence);
        // The -1 row means no ability, so it must not be used as an index here; the rule itself is
        // still called with it.
        if (c.ability >= 0)
            pet->abilities[c.ability].SetValue(c.abilityValue);
        pet->commandStreak = c.streak;
        EXPECT_EQ(pet->AuthorityThreshold(c.ability), c.threshold) << c.energy << " " << c.ability << " " << c.abilityValue;
    }
    // More bond lowers the threshold: for 600 it drops from 253 at no bond to 101 at full bond,
    // and a distance of 0 stays 0.
    pet->bond.SetValue(0);
    EXPECT_EQ(pet->DistanceThreshold(600), 253);
    pet->bond.SetValue(65536);
    EXPECT_EQ(pet->DistanceThreshold(600), 101);
    EXPECT_EQ(pet->DistanceThreshold(0), 0);
    EXPECT_EQ(PetBehaviour::GetPerfectCommandLevel(), 96);
}

TEST_F(TrainingRulesTest, CommandOutcomesByGauge)
{
    // The gauge decides the quality of a passed command: 96 equals GetPerfectCommandLevel(), and
    // one step more already counts as overdone. That cuts the fetch gain from 2197 to 878, lowers
    // bond and confidence below their start of 32768, and costs health (65536 to 65493), which the
    // other two rows leave alone.
    const struct
    {
        bool passed;
        int gauge;
        int bond, confidence, energy, health, repletion, hygiene, fetch;
    } cases[] = {
        {true, 96, 32867, 32967, 49500, 65536, 49500, 65349, 2197},  // perfect
        {true, 97, 32634, 32590, 49922, 65493, 49500, 65349, 878},   // overdone: f = 69
        {false, 97, 32519, 32598, 49500, 65536, 49700, 65099, 878},
    };
    for (const auto& c : cases)
    {
        // The previous row's command moved these gauges and the gains depend on where a gauge
        // starts, so each row begins from the same values.
        pet->Reset();
        pet->energy.SetValue(50000);
        pet->repletion.SetValue(50000);
        pet->hygiene.SetValue(65536);
        pet->health.SetValue(65536);
        pet->bond.SetValue(32768);
        pet->confidence.SetValue(32768);
        pet->abilities[kAbilityFetch].SetValue(0);
        data->AddPlayTime(2.0f);
        // The command's time stamp is play time in thirtieths of a second, truncated to an
        // integer: 2 seconds give 60.
        const int ticks = static_cast<int>(data->GetPlayTime() * 30.0f);
        // A failed command still trains its ability: the last row gains the same 878 as the
        // overdone pass, but loses more hygiene (437 against 187).
        if (c.passed)
            pet->CommandPassed(c.gauge, kAbilityFetch);
        else
            pet->CommandFailed(c.gauge, kAbilityFetch);
        EXPECT_EQ(pet->bond.GetValue(), c.bond) << c.passed << " " << c.gauge;
        EXPECT_EQ(pet->confidence.GetValue(), c.confidence) << c.passed << " " << c.gauge;
        EXPECT_EQ(pet->energy.GetValue(), c.energy) << c.passed << " " << c.gauge;
        EXPECT_EQ(pet->health.GetValue(), c.health) << c.passed << " " << c.gauge;
        EXPECT_EQ(pet->repletion.GetValue(), c.repletion) << c.passed << " " << c.gauge;
        EXPECT_EQ(pet->hygiene.GetValue(), c.hygiene) << c.passed << " " << c.gauge;
        EXPECT_EQ(pet->abilities[kAbilityFetch].GetValue(), c.fetch) << c.passed << " " << c.gauge;
        EXPECT_TRUE(pet->commandGiven);
        EXPECT_EQ(pet->lastCommandPassed, c.passed);
        EXPECT_EQ(pet->lastCommandAbility, kAbilityFetch);
        EXPECT_EQ(pet->lastCommandTime, ticks);
    }
}

TEST_F(TrainingRulesTest, CommandWithoutAbilityIsRememberedButTrainsNothing)
{
    // One common nonzero value for all gauges lets both a gain and a loss in any ability show up.
    SetAll(30000);
    pet->CommandPassed(50, -1);
    for (const PetProperty& ability : pet->abilities)
        EXPECT_EQ(ability.GetValue(), 30000);
    EXPECT_EQ(pet->lastCommandAbility, -1);
    EXPECT_TRUE(pet->commandGiven);
    // An index outside the nine abilities is no ability either.
    pet->CommandFailed(50, 9);
    // The stored ability is -1 rather than the 9 passed in, so later readers never see an index
    // past the end of the abilities.
    EXPECT_EQ(pet->lastCommandAbility, -1);
    EXPECT_FALSE(pet->lastCommandPassed);
}

TEST_F(TrainingRulesTest, ObstacleStreakGrowsAndAFailureEndsIt)
{
    // With stamina at 0 the gain is easy to trace: 500 * 225 / 256 = 439. The energy cost is a
    // sixteenth of what the pet has, 50000 / 16 = 3125, leaving 46875.
    SetAll(0);
    pet->energy.SetValue(50000);
    pet->ObstacleSucceeded(kAbilityObstacle1);
    EXPECT_EQ(pet->commandStreak, 1);
    EXPECT_EQ(pet->stamina.GetValue(), 439);
    EXPECT_EQ(pet->energy.GetValue(), 46875);

    // Brings the count back from 1 to 0; without it the two passes below would end at 3.
    pet->ResetCommandStreak();
    // The streak spans different obstacles: passing 0 and then 2 makes 2. A passed fetch neither
    // extends nor ends it, while a failed obstacle sets it to 0.
    pet->CommandPassed(50, kAbilityObstacle0);
    pet->CommandPassed(50, kAbilityObstacle2);
    EXPECT_EQ(pet->commandStreak, 2);
    EXPECT_TRUE(Logged("\nAgilitySuccess!"));
    pet->CommandPassed(50, kAbilityFetch);
    EXPECT_EQ(pet->commandStreak, 2);
    pet->CommandFailed(50, kAbilityObstacle3);
    EXPECT_EQ(pet->commandStreak, 0);
    EXPECT_TRUE(Logged("\nAgilityFailed!"));
    // Full energy without confidence gives the bare 54 of the threshold table, which shows that no
    // streak is left to raise it.
    pet->energy.SetValue(65536);
    pet->confidence.SetValue(0);
    EXPECT_EQ(pet->AuthorityThreshold(kAbilityObstacle3), 54);
}

TEST_F(TrainingRulesTest, FetchAutomaticsAndCatching)
{
    pet->abilities[kAbilityFetch].SetValue(35000);
    // The bond limit is strict: with the ability at 35000, a bond of 35000 is not enough and 35001
    // is.
    pet->bond.SetValue(35000);
    EXPECT_FALSE(pet->WillAutoFetch(0));
    pet->bond.SetValue(35001);
    EXPECT_TRUE(pet->WillAutoFetch(1000));

    // Below 350 never; far throws need more than the generator's 0..32767.
    SetAll(65536);
    // A fixed seed keeps the 300 draws the same on each run, so a failure can be repeated.
    RandomSeed(5);
    for (int i = 0; i < 300; ++i)
    {
        EXPECT_FALSE(pet->WillCatchInAir(349));
        EXPECT_FALSE(pet->WillCatchInAir(2000));
    }
    // At 350 a confident, able pet needs a draw above 11964.
    RandomSeed(11);
    // The expected answers are drawn first, then the same seed is set again so the pet sees the
    // same numbers. This holds only while WillCatchInAir takes exactly one draw per call at this
    // distance; an extra draw would shift all later comparisons.
    std::vector<bool> expected;
    for (int i = 0; i < 1000; ++i)
        expected.push_back(RandomInt(50000) > 11964);
    RandomSeed(11);
    int caught = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const bool catches = pet->WillCatchInAir(350);
        EXPECT_EQ(catches, expected[static_cast<size_t>(i)]);
        caught += catches;
    }
    // Draws of 0..32767 above 11964 make up about 63 percent, so roughly 635 catches in 1000 are
    // expected; the bounds leave room for the seed.
    EXPECT_GT(caught, 550);
    EXPECT_LT(caught, 720);
}

TEST_F(TrainingRulesTest, FetchRewardFactorThroughItsShifts)
{
    // Each added flag raises the factor b. With the catch alone b is 320: (320 * 1024) >> 8 =
    // 1280, and 1280 * 225 / 256 = 1125 stamina.
    const struct
    {
        bool autoFetch, autoReturn, catchInAir, item;
        int stamina;  // from 0, (b * 1024) >> 8 curved
    } cases[] = {
        {false, false, false, false, 900},  // b = 256
        {false, false, true, false, 1125},  // 320
        {true, false, true, false, 1184},   // 337
        {true, true, true, false, 1248},    // 355
        {true, true, true, true, 1462},     // 416
    };
    for (const auto& c : cases)
    {
        // The gain shrinks as stamina rises, so each row must start from 0 to be compared with the
        // others.
        SetAll(0);
        pet->FetchDone(c.autoFetch, c.autoReturn, c.catchInAir, c.item);
        EXPECT_EQ(pet->stamina.GetValue(), c.stamina) << c.autoFetch << c.autoReturn << c.catchInAir << c.item;
    }

    SetAll(0);
    pet->energy.SetValue(50000);
    pet->repletion.SetValue(50000);
    // Without bonuses the fetch ability gains the same 2197 as a perfect command, and energy loses
    // a tenth: 50000 - 5000 = 45000.
    pet->FetchDone(false, false, false, false);
    EXPECT_EQ(pet->abilities[kAbilityFetch].GetValue(), 2197);
    EXPECT_EQ(pet->bond.GetValue(), 351);
    EXPECT_EQ(pet->confidence.GetValue(), 1924);
    EXPECT_EQ(pet->energy.GetValue(), 45000);
    // The hunger comes from the fetch ability after its raise.
    EXPECT_EQ(pet->repletion.GetValue(), 40918);
    EXPECT_TRUE(Logged("\nAutoFetch: 0, AutoReturn: 0, CatchInAir: 0, Item: 0"));
    EXPECT_TRUE(Logged("\nFetch Ability Value: 2197"));

    SetAll(0);
    // The later day goes with a slightly larger confidence gain, 1926 against 1924. Energy and
    // repletion stay at 0 here, unlike in the run above.
    data->SetDay(40);
    pet->FetchDone(false, false, false, false);
    EXPECT_EQ(pet->confidence.GetValue(), 1926);
}

TEST_F(TrainingRulesTest, HuntCatchesAndMisses)
{
    // A miss at distance 24 is still near and teaches twice as much as one at 25 (1350 against
    // 675), and it raises bond and confidence where the farther miss lowers them. For a catch, toy
    // 2 teaches three times as much as toy 0. Distance is used only for misses.
    const struct
    {
        bool caught;
        int toy;
        int distance;
        int hunt;
        int bond;
        int confidence;
        int hygiene;
    } cases[] = {
        {false, 1, 24, 1350, 32853, 33448, 32726},  // a near miss
        {false, 1, 25, 675, 32726, 32428, 32726},
        {true, 2, 0, 675, 32703, 33620, 32705},
        {true, 0, 0, 225, 32703, 33620, 32705},
    };
    for (const auto& c : cases)
    {
        SetAll(32768);
        // Set after SetAll so that the ability grows from 0, which the logged "before: 0" also
        // relies on.
        pet->abilities[kAbilityHunt].SetValue(0);
        if (c.caught)
            pet->HuntCatch(c.toy);
        else
            pet->HuntMiss(c.toy, c.distance);
        EXPECT_EQ(pet->abilities[kAbilityHunt].GetValue(), c.hunt) << c.caught << " " << c.distance;
        EXPECT_EQ(pet->bond.GetValue(), c.bond) << c.caught << " " << c.distance;
        EXPECT_EQ(pet->confidence.GetValue(), c.confidence) << c.caught << " " << c.distance;
        EXPECT_EQ(pet->hygiene.GetValue(), c.hygiene) << c.caught << " " << c.distance;
        // These costs are the same for catches and misses, so they are not in the table: energy
        // and repletion each lose 256 from 32768.
        EXPECT_EQ(pet->hygieneHouse.GetValue(), 32737);
        EXPECT_EQ(pet->energy.GetValue(), 32512);
        EXPECT_EQ(pet->repletion.GetValue(), 32512);
    }
    // Both lines come from the first two rows; the later catches do not remove them. Only the near
    // miss logs its distance.
    EXPECT_TRUE(Logged("\nNot Catched! Distance: 24, Ability: before: 0, after: 1350"));
    EXPECT_TRUE(Logged("\nNot Catched! Ability: before: 0, after: 675"));

    pet->abilities[kAbilityHunt].SetValue(0);
    // Training makes steering stronger and gravity weaker: steering goes from 41 to 409 parts of
    // 4096, while gravity goes the opposite way and stays negative.
    EXPECT_FLOAT_EQ(pet->GetHuntSteering(), 41.0f / 4096.0f);
    EXPECT_FLOAT_EQ(pet->GetHuntGravity(), -409.0f / 4096.0f);
    pet->abilities[kAbilityHunt].SetValue(65536);
    EXPECT_FLOAT_EQ(pet->GetHuntSteering(), 409.0f / 4096.0f);
    EXPECT_FLOAT_EQ(pet->GetHuntGravity(), -41.0f / 4096.0f);
    EXPECT_FLOAT_EQ(PetBehaviour::GetLureElasticity(3), 355.0f / 4096.0f);
}

TEST_F(TrainingRulesTest, TugPullsScoreUntilThePetTires)
{
    pet->abilities[kAbilityTug].SetValue(0);
    // TugStart returns the number of ticks the pet can pull before it tires, 150 untrained and 30
    // fully trained.
    EXPECT_EQ(pet->TugStart(), 150);
    // A pull of 60 is the balance point and adds nothing; 100 takes 4 from the sum, while the
    // pulls of 0 below add 6 each.
    pet->TugPull(60);
    EXPECT_EQ(pet->tugForceSum, 0);
    pet->TugPull(100);
    EXPECT_EQ(pet->tugForceSum, -4);

    // An untrained pet pulls 150 ticks before it tires: two full rounds score.
    SetAll(0);
    pet->energy.SetValue(50000);
    pet->repletion.SetValue(50000);
    pet->hygiene.SetValue(50000);
    pet->hygieneHouse.SetValue(50000);
    pet->TugStart();
    // Points are credited per round of 30 ticks: 30 * 6 = 180, so 60 pulls give 360. Energy falls
    // by 5 a pull, 300 in all.
    for (int i = 0; i < 60; ++i)
        pet->TugPull(0);
    EXPECT_EQ(pet->tugPoints, 360);
    EXPECT_EQ(pet->energy.GetValue(), 49700);
    EXPECT_EQ(pet->bond.GetValue(), 40);
    EXPECT_EQ(pet->confidence.GetValue(), 300);
    EXPECT_EQ(pet->repletion.GetValue(), 49700);
    EXPECT_EQ(pet->hygiene.GetValue(), 49800);
    EXPECT_EQ(pet->hygieneHouse.GetValue(), 49950);
    EXPECT_TRUE(Logged("\nPoint add:180"));

    // A trained pet tires after 30: every further tick costs a point.
    pet->abilities[kAbilityTug].SetValue(65536);
    EXPECT_EQ(pet->TugStart(), 30);
    for (int i = 0; i < 60; ++i)
        pet->TugPull(0);
    // The first round pays the full 180. The second ends at tick 60 with 29 taken off for
    // tiredness, 180 - 29 = 151, which makes 331.
    EXPECT_EQ(pet->tugPoints, 331);
    for (int i = 0; i < 30; ++i)
        pet->TugPull(0);
    // Tiredness keeps growing over the rounds: the third loses 59, so it adds only 180 - 59 = 121
    // to reach 452.
    EXPECT_EQ(pet->tugPoints, 452);
    // Pulls at the balance point bring nothing while tiredness still counts, so this round ends
    // below zero. Such a round leaves the points already won untouched, though its ticks are
    // counted.
    for (int i = 0; i < 30; ++i)
        pet->TugPull(60);
    EXPECT_EQ(pet->tugPoints, 452);
    EXPECT_EQ(pet->tugTicks, 120);
}

TEST_F(TrainingRulesTest, ANewTugForgetsTheLastOnesTiredness)
{
    // A trained pet tires after 30 ticks; the next game starts fresh.
    pet->abilities[kAbilityTug].SetValue(65536);
    pet->TugStart();
    for (int i = 0; i < 60; ++i)
        pet->TugPull(0);
    // Proves that tiredness was really built up; otherwise the zero checked after the next
    // TugStart would show nothing.
    ASSERT_GT(pet->tugTimer, 0.0f);
    EXPECT_EQ(pet->TugStart(), 30);
    EXPECT_EQ(pet->tugTicks, 0);
    EXPECT_EQ(pet->tugPoints, 0);
    EXPECT_EQ(pet->tugTimer, 0.0f);
    // Ending at 180 rather than the 151 of a tired round shows that no tiredness carried over.
    for (int i = 0; i < 30; ++i)
        pet->TugPull(0);
    EXPECT_EQ(pet->tugPoints, 180);

    // A round worth a single point still scores it.
    pet->TugStart();
    // A pull of 50 adds 1 and the 29 pulls of 60 add 0, so the round's sum is exactly 1, the
    // smallest that can score.
    pet->TugPull(50);
    for (int i = 1; i < 30; ++i)
        pet->TugPull(60);
    EXPECT_EQ(pet->tugPoints, 1);
}

TEST_F(TrainingRulesTest, TugEndings)
{
    // The ending scales what the 100 points teach. A released rope doubles them (200 * 225 / 256 =
    // 175), a rope that is too strong halves them (50 gives 43), and the two losses keep them (100
    // gives 87). Rows must stay in the order of the switch below, which picks the ending by index.
    const struct
    {
        const char* text;
        int bond, confidence, tug, hygiene;
    } cases[] = {
        {"\nRope release!", 32768, 32768, 175, 65236},
        {"\nRope to strong!", 32421, 32421, 43, 64936},
        {"\nDog loose!", 32726, 32726, 87, 64936},
        {"\nPlayer loose!", 32683, 33108, 87, 64936},
    };
    for (int i = 0; i < 4; ++i)
    {
        const auto& c = cases[i];
        SetAll(32768);
        pet->hygiene.SetValue(65536);
        pet->abilities[kAbilityTug].SetValue(0);
        // Points and ticks are set directly instead of being played out, so each ending is tested
        // on its own with the same score.
        pet->tugPoints = 100;
        pet->tugTicks = 10;
        switch (i)
        {
        case 0: pet->TugRopeRelease(); break;
        case 1: pet->TugRopeTooStrong(); break;
        case 2: pet->TugPetLoses(); break;
        default: pet->TugPlayerLoses(); break;
        }
        EXPECT_EQ(pet->bond.GetValue(), c.bond) << c.text;
        EXPECT_EQ(pet->confidence.GetValue(), c.confidence) << c.text;
        EXPECT_EQ(pet->abilities[kAbilityTug].GetValue(), c.tug) << c.text;
        EXPECT_EQ(pet->hygiene.GetValue(), c.hygiene) << c.text;
        EXPECT_TRUE(Logged(c.text)) << c.text;
    }
    EXPECT_TRUE(Logged("\nTug time:10, points:100, factor:0"));
    EXPECT_TRUE(Logged("\nAbility Change:100, Value:87"));
}

TEST_F(TrainingRulesTest, TugPullFactorFallsWithAbility)
{
    const struct
    {
        // The factor falls linearly by 0.2 over the whole range: half ability gives 0.211 - 0.1 =
        // 0.111.
        int tug;
        float factor;
    } cases[] = {{0, 0.211f}, {32768, 0.111f}, {65536, 0.011f}};
    for (const auto& c : cases)
    {
        pet->abilities[kAbilityTug].SetValue(c.tug);
        EXPECT_NEAR(pet->GetTugPullFactor(), c.factor, 1e-6f) << c.tug;
    }
}

TEST_F(TrainingRulesTest, LearningTricksRaisesTheLevelAndOpensTheGames)
{
    // Pairs sit on both sides of a level change, such as 4 and 5 or 79 and 80. Counts must ascend,
    // because the loop moves on only after meeting the current one; a row out of order would leave
    // the rest unchecked.
    const struct
    {
        int count;
        int level;
    } checkpoints[] = {{4, 1}, {5, 2}, {9, 2}, {10, 3}, {19, 3}, {20, 4}, {35, 5}, {55, 6}, {79, 6}, {80, 7}};
    size_t next = 0;
    for (int learnt = 1; learnt <= 80; ++learnt)
    {
        const bool opened = pet->LearnTrick();
        // The return value reports the moment the games open, not whether a trick was learnt, so
        // it is true only for trick 22.
        EXPECT_EQ(opened, learnt == 22) << learnt;
        if (next < std::size(checkpoints) && checkpoints[next].count == learnt)
        {
            EXPECT_EQ(pet->trickLevel, checkpoints[next].level) << learnt;
            ++next;
        }
        if (learnt == 21)
        {
            EXPECT_TRUE(data->IsLocked(kLocationFetch));
        }
    }
    EXPECT_FALSE(data->IsLocked(kLocationFetch));
    EXPECT_FALSE(data->IsLocked(kLocationHunt));
    EXPECT_TRUE(Logged("\nUnlock Fetch!"));
    // Learning stops at 80 tricks: a further call changes neither the count nor the level.
    EXPECT_FALSE(pet->LearnTrick());
    EXPECT_EQ(pet->trickCount, 80);
    EXPECT_EQ(pet->trickLevel, 7);

    // Indexed by level. Levels 1 to 6 give the count that ends them; 0 and 7 fall back to 5.
    const int thresholds[] = {5, 5, 10, 20, 35, 55, 80, 5};
    for (int level = 0; level <= 7; ++level)
    {
        pet->trickLevel = level;
        EXPECT_EQ(pet->GetTrickThreshold(), thresholds[level]) << level;
    }
}

TEST_F(TrainingRulesTest, PerformingTheCurrentLevelsTrickTrainsMore)
{
    SetAll(0);
    pet->energy.SetValue(50000);
    pet->repletion.SetValue(50000);
    pet->hygiene.SetValue(65536);
    pet->PerformTrick(1);
    EXPECT_EQ(pet->abilities[kAbilityTricks].GetValue(), 2540);
    EXPECT_EQ(pet->bond.GetValue(), 130);  // (296 * 128) >> 8 = 148, curved from 0 by 225 / 256
    EXPECT_EQ(pet->confidence.GetValue(), 604);
    EXPECT_EQ(pet->energy.GetValue(), 49650);
    EXPECT_EQ(pet->repletion.GetValue(), 49400);
    EXPECT_EQ(pet->hygiene.GetValue(), 64911);
    EXPECT_TRUE(Logged("\nTrick Ability Value: 2540"));
    // Both tricks start from ability 0, so 2540 against 1729 compares the gains themselves.
    SetAll(0);
    pet->PerformTrick(2);
    EXPECT_EQ(pet->abilities[kAbilityTricks].GetValue(), 1729);
}

TEST_F(TrainingRulesTest, ArenaPlaceIsFaultsPlusOne)
{
    SetAll(0);
    EXPECT_EQ(pet->LeapArenaPlace(0), 1);
    EXPECT_EQ(pet->confidence.GetValue(), 878);
    EXPECT_EQ(pet->AgilityArenaPlace(3), 4);
    // The second arena also adds confidence, even with three faults.
    EXPECT_GT(pet->confidence.GetValue(), 878);
}

TEST_F(TrainingRulesTest, ThemeMatching)
{
    data->SetBodyItem(4);
    data->SetNeckItem(10);
    data->SetHatItem(1);
    // The arguments are compared slot by slot with the equipped items 4, 10 and 1. The result
    // never drops below 1, as the rows of zeros and of another outfit show.
    const struct
    {
        int body, neck, hat, match;
    } cases[] = {{4, 10, 1, 3}, {4, 10, 2, 2}, {0, 10, 1, 2}, {4, 0, 0, 1}, {0, 0, 0, 1}, {2, 11, 2, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PetBehaviour::MatchTheme(c.body, c.neck, c.hat), c.match) << c.body << c.neck << c.hat;
    EXPECT_EQ(PetBehaviour::GetTopThemeMatch(), 3);
    EXPECT_EQ(PetBehaviour::CountEquippedGroups(), 3);
    data->SetFaceItem(2);
    EXPECT_EQ(PetBehaviour::CountEquippedGroups(), 4);
    data->SetDay(13);  // the coming week's theme is 2, the pirate outfit
    // The outfit stays the same while only the day changes: it fits in the pirate week, but a week
    // later the result is down to 1.
    EXPECT_EQ(PetBehaviour::GetThemeFitting(), 3);
    data->SetDay(20);
    EXPECT_EQ(PetBehaviour::GetThemeFitting(), 1);
    // Day 0 has no theme, so this 3 does not depend on what the pet wears.
    data->SetDay(0);
    EXPECT_EQ(PetBehaviour::GetThemeFitting(), 3);
}

TEST_F(TrainingRulesTest, BeautyRanking)
{
    // Rankings count from 0, the winner, and are one less than the logged place: 80 points log
    // ranking 4 and return 3. The divisor is the points per place, and it shrinks on later days,
    // so the same 96 points win on day 0 but come in at 6 on day 60.
    const struct
    {
        int day;
        int value;  // hygiene, confidence and health
        int body, neck, hat;
        int ranking;
    } cases[] = {
        {0, 65536, 0, 0, 0, 0},  // points 96: the winner
        {0, 0, 0, 0, 0, 7},      // points 46
        {6, 0, 2, 11, 2, 3},     // the sheriff outfit in its week
        {6, 0, 2, 0, 0, 10},
        {90, 0, 0, 0, 0, 19},  // div 2
        {0, 65536, 2, 11, 2, 0},  // points 130: first place, never above it
        {17, 65536, 0, 0, 0, 4},  // points 69, div 7
        {18, 65536, 0, 0, 0, 6},  // div 6 from the third week
        {60, 65536, 0, 0, 0, 6},  // points 96, div 4
    };
    for (const auto& c : cases)
    {
        data->SetDay(c.day);
        pet->hygiene.SetValue(c.value);
        pet->confidence.SetValue(c.value);
        pet->health.SetValue(c.value);
        data->SetBodyItem(c.body);
        data->SetNeckItem(c.neck);
        data->SetHatItem(c.hat);
        EXPECT_EQ(pet->GetBeautyRanking(), c.ranking) << c.day << " " << c.body;
    }
    EXPECT_TRUE(Logged("\nBeauty: ItemCount: 3 Fitting: 3 SAme: 3"));
    EXPECT_TRUE(Logged("\nBeauty: Points: 80 div: 7 ranking: 4"));
    EXPECT_TRUE(Logged("\nBeauty: Points: 19 div: 2 ranking: 20"));
}

TEST_F(TrainingRulesTest, BeautyWeighsEachCareValueAndTheItems)
{
    // Day 0, no theme: fitting 3 and a top match of 1 give 46 points
    // before the care values; a ranking step is 7 points wide.
    const struct
    {
        int hygiene, confidence, health;
        int face, body, neck, hat;
        int ranking;
    } cases[] = {
        {65536, 0, 0, 0, 0, 0, 0, 5},    // 20 for hygiene: 66
        {0, 65536, 0, 0, 0, 0, 0, 5},    // 20 for confidence: 66
        {0, 0, 42000, 0, 0, 0, 0, 7},    // 6 for health: 52
        {0, 0, 10000, 2, 1, 1, 9, 4},    // four items, none of an outfit: 26 + 1 + 46
    };
    data->SetDay(0);
    for (const auto& c : cases)
    {
        pet->hygiene.SetValue(c.hygiene);
        pet->confidence.SetValue(c.confidence);
        pet->health.SetValue(c.health);
        data->SetFaceItem(c.face);
        data->SetBodyItem(c.body);
        data->SetNeckItem(c.neck);
        data->SetHatItem(c.hat);
        EXPECT_EQ(pet->GetBeautyRanking(), c.ranking) << c.hygiene << " " << c.confidence << " " << c.health << " " << c.face;
    }
}

TEST_F(TrainingRulesTest, ContestPlacesPayTheFirstThree)
{
    // The prize is 50 divided by the place plus one, fractions dropped: 50, 25 and 16 on top of
    // the starting 10. From place 3 on nothing is paid, though bond and confidence still grow, and
    // -1 is treated as the first place.
    const struct
    {
        int place;
        int bond;
        int money;
    } cases[] = {{0, 1800, 60}, {1, 900, 35}, {2, 597, 26}, {3, 450, 10}, {9, 175, 10}, {-1, 1800, 60}};
    for (const auto& c : cases)
    {
        SetAll(0);
        // Taking far more than the pet's owner has leaves 0, not a debt, so the next line makes
        // the balance exactly 10 for each row.
        data->AddMoney(-1000);
        data->AddMoney(10);
        pet->ContestResult(c.place);
        EXPECT_EQ(pet->bond.GetValue(), c.bond) << c.place;
        EXPECT_EQ(pet->confidence.GetValue(), c.bond) << c.place;
        EXPECT_EQ(data->GetMoney(), c.money) << c.place;
    }
    // The log counts places from 0, so this is the fourth place: 50 / 4 = 12 is logged although
    // the balance stays at 10.
    EXPECT_TRUE(Logged("\nplace: 3, moneychange: 12"));
}
