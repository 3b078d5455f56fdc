/*
 * Pins the numbers behind caring for the pet: feeding, treats, washing, stroking, walking and the
 * conditions that unlock places. Each test sets the pet's properties to known values, calls one
 * care action and compares the exact result. Full is 65536. A change is scaled by where the
 * property stands, so the same nominal amount shows up differently from 0 and from full, and the
 * starting values are part of each expected number. The career in data supplies the day, the
 * treats, the play time and the locks that some rules depend on.
 */
#include "core/Random.h"
#include "tests/pet/PetTestSupport.h"

namespace
{
using CareRulesTest = PetRulesTest;
}

TEST_F(CareRulesTest, FeedingFillsAndRewardsByHowHungryThePetWas)
{
    // The rewards follow g: 55755 / 406 and 42022 / 306 are both about 137.3. A half-full pet on
    // food 0 gives 17578, which is g = 128, half of 256. Food 3 adds 150 to the 256 of an empty
    // pet and food 1 adds 50.
    const struct
    {
        int repletion;
        int food;
        int energy;  // from 0
        int bond;    // from 0
    } cases[] = {
        {0, 3, 55755, 6968},  // g = 406
        {0, 1, 42022, 5252},  // g = 306
        {32768, 0, 17578, 2197},
        {65536, 2, 0, 0},  // nothing to fill: g = 0
    };
    for (const auto& c : cases)
    {
        SetAll(0);
        // Both hygiene values start full so that the loss is the same in every row, whatever the
        // hunger: 4000 * 160 / 256 = 2500, and 65536 - 2500 = 63036.
        pet->hygiene.SetValue(65536);
        pet->hygieneHouse.SetValue(65536);
        pet->repletion.SetValue(c.repletion);
        pet->Feed(c.food);
        EXPECT_EQ(pet->repletion.GetValue(), 65536);
        EXPECT_EQ(pet->energy.GetValue(), c.energy) << c.repletion << " " << c.food;
        EXPECT_EQ(pet->bond.GetValue(), c.bond) << c.repletion << " " << c.food;
        // The meal always costs cleanliness: 160 / 256 of 4000 near full.
        EXPECT_EQ(pet->hygiene.GetValue(), 63036);
        EXPECT_EQ(pet->hygieneHouse.GetValue(), 63036);
    }
    SetAll(0);
    pet->Feed(3);
    EXPECT_EQ(pet->confidence.GetValue(), 4180);
    EXPECT_EQ(pet->health.GetValue(), 6968);
}

TEST_F(CareRulesTest, WormFoodProtectsForTwoDays)
{
    data->SetDay(10);
    // Food 0 leaves the protection day alone; food 1 sets it to the current day plus two, 10 + 2 =
    // 12.
    pet->Feed(0);
    EXPECT_EQ(pet->wormProtectionDay, 0);
    pet->Feed(1);
    EXPECT_EQ(pet->wormProtectionDay, 12);
}

TEST_F(CareRulesTest, TreatTakesOneAndNeverGoesBelowNone)
{
    SetAll(0);
    data->SetTreats(1);
    pet->GiveTreat();
    EXPECT_EQ(data->GetTreats(), 0);
    EXPECT_EQ(pet->bond.GetValue(), 3076);
    EXPECT_EQ(pet->confidence.GetValue(), 2197);
    EXPECT_EQ(pet->energy.GetValue(), 6152);
    EXPECT_EQ(pet->repletion.GetValue(), 4394);
    // With no treats left the call must change nothing: the count stays 0 instead of turning
    // negative, and the pet gains nothing.
    SetAll(0);
    pet->GiveTreat();
    EXPECT_EQ(data->GetTreats(), 0);
    EXPECT_EQ(pet->bond.GetValue(), 0);
    EXPECT_EQ(pet->repletion.GetValue(), 0);
}

TEST_F(CareRulesTest, TreatAnswersTheLastCommandWithinAHundredTicks)
{
    // Confidence after the treat's own 2197 from 0, and the fetch ability
    // from 5000, by the time since the command and its outcome.
    const struct
    {
        float seconds;
        bool passed;
        int ability;
        int confidence;
        int fetch;
    } cases[] = {
        {1.5f, true, kAbilityFetch, 2368, 5344},   // 45 ticks: factor 50
        {1.5f, false, kAbilityFetch, 2186, 4990},  // a failed command is punished
        {0.0f, true, kAbilityFetch, 2539, 5689},   // factor 100
        {1.5f, true, -1, 2368, 5000},              // no ability to reward
        {4.0f, true, kAbilityFetch, 2197, 5000},   // too late
    };
    for (const auto& c : cases)
    {
        pet->Reset();
        data->AddPlayTime(10.0f);
        if (c.passed)
            pet->CommandPassed(50, c.ability);
        else
            pet->CommandFailed(50, c.ability);
        EXPECT_EQ(pet->lastCommandAbility, c.ability);
        data->AddPlayTime(c.seconds);
        // The values are set after the command, so what the command itself did to them does not
        // mix with the treat's effect. The remembered command and its time must survive this.
        SetAll(0);
        pet->abilities[kAbilityFetch].SetValue(5000);
        data->SetTreats(3);
        pet->GiveTreat();
        EXPECT_EQ(pet->confidence.GetValue(), c.confidence) << c.seconds << " " << c.passed;
        EXPECT_EQ(pet->abilities[kAbilityFetch].GetValue(), c.fetch) << c.seconds << " " << c.passed;
    }
}

TEST_F(CareRulesTest, TreatWithoutAnyCommandGivesOnlyItsOwnEffect)
{
    SetAll(0);
    pet->abilities[kAbilityFetch].SetValue(5000);
    // No command was given, so there is no outcome to reward or punish: confidence gets the
    // treat's plain 2197 and fetch does not move.
    pet->GiveTreat();
    EXPECT_EQ(pet->confidence.GetValue(), 2197);
    EXPECT_EQ(pet->abilities[kAbilityFetch].GetValue(), 5000);
}

TEST_F(CareRulesTest, SpotCountsFollowTheDirtWithTwoAtLeast)
{
    // The count is the dirty share of max plus two, capped at max: at 32768 with max 32 it is 16 +
    // 2 = 18, and at 49152 with max 16 it is 4 + 2 = 6. The cap wins over the minimum of two, so
    // max 1 gives 1 and max 0 gives none.
    const struct
    {
        int hygiene;
        int max;
        int spots;
    } cases[] = {{65536, 32, 2}, {65536, 1, 1}, {0, 32, 32}, {32768, 32, 18}, {32768, 16, 10}, {49152, 16, 6}, {0, 0, 0}};
    for (const auto& c : cases)
    {
        pet->hygiene.SetValue(c.hygiene);
        EXPECT_EQ(pet->GetDirtSpotCount(c.max), c.spots) << c.hygiene << " " << c.max;
        EXPECT_EQ(pet->GetRinseSpotCount(c.max), c.spots) << c.hygiene << " " << c.max;
    }
}

TEST_F(CareRulesTest, WashRewardsByTheDirtAtItsStart)
{
    data->SetDay(3);
    SetAll(0);
    pet->hygieneHouse.SetValue(65536);
    // BeginWash stores 65536 minus the hygiene, here the full 65536. The later steps of the wash
    // take their reward from this stored dirt, so it has to be called before them.
    pet->BeginWash();
    EXPECT_EQ(pet->washDirt, 65536);
    // The dirt is remembered: cleaning the pet now changes no reward.
    pet->hygiene.SetValue(65536);
    pet->ShampooDone(2);
    EXPECT_EQ(pet->bond.GetValue(), 1489);
    EXPECT_EQ(pet->confidence.GetValue(), 1489);
    // Protection lasts two days from day 3. Shampoo 2 covers ringworm and shampoo 1 fleas, and
    // neither touches the other's day.
    EXPECT_EQ(pet->ringWormProtectionDay, 5);
    EXPECT_EQ(pet->fleaProtectionDay, 0);
    pet->ShampooDone(1);
    EXPECT_EQ(pet->fleaProtectionDay, 5);

    // Setting the properties to 0 leaves washDirt as it was, so the rinse and the wash below are
    // still paid for a fully dirty pet.
    SetAll(0);
    pet->RinseDone(0);
    EXPECT_EQ(pet->bond.GetValue(), 175);
    EXPECT_EQ(pet->confidence.GetValue(), 175);
    SetAll(0);
    pet->hygieneHouse.SetValue(65536);
    pet->WashDone(0);
    EXPECT_EQ(pet->bond.GetValue(), 87);
    EXPECT_EQ(pet->confidence.GetValue(), 87);
    EXPECT_EQ(pet->hygieneHouse.GetValue(), 63036);
    // A stronger shampoo rewards the rinse and the wash more: 336 / 256.
    SetAll(0);
    // Shampoo 2 lifts the rinse from 175 to 230 and the wash from 87 to 115, both about 336 / 256
    // = 1.31 times.
    pet->RinseDone(2);
    EXPECT_EQ(pet->bond.GetValue(), 230);
    EXPECT_EQ(pet->confidence.GetValue(), 230);
    SetAll(0);
    pet->WashDone(2);
    EXPECT_EQ(pet->bond.GetValue(), 115);
    EXPECT_EQ(pet->confidence.GetValue(), 115);

    pet->hygiene.SetValue(65536);
    pet->BeginWash();
    // The pet is made dirty only after BeginWash has stored a dirt of 0. A reward of 0 shows that
    // the stored value counts, not the present hygiene.
    SetAll(0);
    pet->ShampooDone(0);
    EXPECT_EQ(pet->bond.GetValue(), 0);
}

TEST_F(CareRulesTest, TowelAgainstTheFurHurts)
{
    SetAll(0);
    // The flag gives the direction of the stroke: true adds to the bond, false takes from both
    // bond and health. The second half starts from full so that the losses, 12 and 62, have room
    // to show.
    pet->TowelStroke(true);
    EXPECT_EQ(pet->bond.GetValue(), 17);
    SetAll(65536);
    pet->TowelStroke(false);
    EXPECT_EQ(pet->bond.GetValue(), 65524);
    EXPECT_EQ(pet->health.GetValue(), 65474);
}

TEST_F(CareRulesTest, StrokingAndRubbingFrames)
{
    // The bond gain grows with the day up to day 45, so day 200 still gives 25. Stroke and Rub
    // give the same bond on day 0 but differ in what they cost: 12 and 7 energy when full, 25 and
    // 21 when hungry. An empty repletion stays at 0 instead of going negative.
    const struct
    {
        bool rub;
        int day;
        int repletion;
        int bond;
        int energy;
        int repletionAfter;
    } cases[] = {
        {false, 0, 65536, 12, 49988, 65521},   // nothing curved on day 0
        {false, 6, 65536, 13, 49988, 65521},   // a third of the day curved
        {false, 45, 65536, 25, 49988, 65521},  // 15 curved from day 45
        {false, 200, 0, 25, 49975, 0},         // a hungry pet tires faster
        {true, 0, 65536, 12, 49993, 65525},
        {true, 0, 0, 12, 49979, 0},
    };
    for (const auto& c : cases)
    {
        SetAll(0);
        pet->energy.SetValue(50000);
        pet->hygiene.SetValue(100);
        pet->hygieneHouse.SetValue(100);
        pet->repletion.SetValue(c.repletion);
        data->SetDay(c.day);
        if (c.rub)
            pet->Rub();
        else
            pet->Stroke();
        EXPECT_EQ(pet->bond.GetValue(), c.bond) << c.rub << " " << c.day;
        EXPECT_EQ(pet->energy.GetValue(), c.energy) << c.rub << " " << c.day;
        EXPECT_EQ(pet->repletion.GetValue(), c.repletionAfter) << c.rub << " " << c.day;
        EXPECT_EQ(pet->hygiene.GetValue(), 90);
        EXPECT_EQ(pet->hygieneHouse.GetValue(), 90);
    }
}

TEST_F(CareRulesTest, BigRubAndTickles)
{
    SetAll(0);
    pet->BigRubDone();
    EXPECT_EQ(pet->bond.GetValue(), 46);
    EXPECT_EQ(pet->confidence.GetValue(), 10);
    SetAll(0);
    pet->repletion.SetValue(65536);
    // On day 30 a full pet gains far more from the same rub than the empty one above: 563 instead
    // of 46.
    data->SetDay(30);
    pet->BigRubDone();
    EXPECT_EQ(pet->bond.GetValue(), 563);
    EXPECT_EQ(pet->confidence.GetValue(), 131);

    SetAll(0);
    pet->repletion.SetValue(65536);
    pet->TickleSpot(2);
    EXPECT_EQ(pet->bond.GetValue(), 79);
    // Only the bond is cleared here; the pet stays full, as for the single tickle, so 167 is the
    // gain of the sequence alone.
    pet->bond.SetValue(0);
    pet->TickleSequenceDone(4);
    EXPECT_EQ(pet->bond.GetValue(), 167);
}

TEST_F(CareRulesTest, BondLevelOneToFive)
{
    // The level is one plus the whole quarters of 65536: 49152 / 16384 = 3 gives level 4. At 65535
    // it is still 4, so level 5 needs a completely full bond.
    const struct
    {
        int bond;
        int level;
    } cases[] = {{0, 1}, {16383, 1}, {16384, 2}, {49152, 4}, {65535, 4}, {65536, 5}};
    for (const auto& c : cases)
    {
        pet->bond.SetValue(c.bond);
        EXPECT_EQ(pet->GetBondLevel(), c.level) << c.bond;
    }
}

TEST_F(CareRulesTest, ADirtyPetDirtiesTheHouse)
{
    // The house loses a quarter of the pet's dirt, rounded down: 65536 / 4 = 16384 leaves 49152. A
    // dirt of 1 costs nothing and a dirt of 4 costs 1.
    const struct
    {
        int hygiene;
        int house;
    } cases[] = {{65536, 65536}, {0, 49152}, {65535, 65536}, {65532, 65535}};
    for (const auto& c : cases)
    {
        pet->hygiene.SetValue(c.hygiene);
        pet->hygieneHouse.SetValue(65536);
        pet->DirtyHouse();
        EXPECT_EQ(pet->hygieneHouse.GetValue(), c.house) << c.hygiene;
    }
}

TEST_F(CareRulesTest, WalkTickTrainsAndTires)
{
    // What the walk raises (ability, health, stamina) starts at 0, and what it uses up (energy,
    // repletion, hygiene) starts high, so no change is hidden by a limit.
    SetAll(0);
    pet->energy.SetValue(50000);
    pet->repletion.SetValue(50000);
    pet->hygiene.SetValue(65536);
    pet->WalkTick();
    EXPECT_EQ(pet->abilities[kAbilityWalk].GetValue(), 131);
    // The walk ability's map is taken after its raise: 1597, not 1600.
    EXPECT_EQ(pet->energy.GetValue(), 49806);
    EXPECT_EQ(pet->repletion.GetValue(), 49813);
    EXPECT_EQ(pet->health.GetValue(), 17);
    EXPECT_EQ(pet->hygiene.GetValue(), 65531);
    EXPECT_EQ(pet->stamina.GetValue(), 43);
}

TEST_F(CareRulesTest, WalkPathValues)
{
    // Chance and rest fall in a line with energy: half energy gives 25 - 17.5, cut to 7, and 50 -
    // 25 = 25. The chance goes down to -10 at full energy, so its users must accept a negative
    // one. The wander radius follows the lead of confidence over bond: a full lead moves it by 30,
    // and a quarter already by 15.
    const struct
    {
        int walk;
        int confidence;
        int bond;
        int energy;
        int wander;
        int find;
        int distraction;
        int chance;
        int rest;
    } cases[] = {
        {0, 0, 0, 0, 119, 25, 117, 25, 50},
        {0, 65536, 0, 65536, 149, 25, 78, -10, 0},
        {0, 0, 65536, 32768, 89, 38, 117, 7, 25},
        {0, 16384, 0, 0, 134, 25, 107, 25, 50},  // a quarter more confident than bonded
        {65536, 65536, 65536, 0, 39, 154, 7, 25, 50},
    };
    for (const auto& c : cases)
    {
        pet->abilities[kAbilityWalk].SetValue(c.walk);
        pet->confidence.SetValue(c.confidence);
        pet->bond.SetValue(c.bond);
        pet->energy.SetValue(c.energy);
        EXPECT_EQ(pet->GetWanderRadius(), c.wander) << c.walk << " " << c.confidence << " " << c.bond;
        EXPECT_EQ(pet->GetFindRadius(), c.find) << c.walk << " " << c.bond;
        EXPECT_EQ(pet->GetDistractionRadius(), c.distraction) << c.walk << " " << c.confidence;
        EXPECT_EQ(pet->GetWanderChance(), c.chance) << c.energy;
        EXPECT_EQ(pet->GetRestTime(), c.rest) << c.energy;
    }
}

TEST_F(CareRulesTest, WalkSpeedGrowsWithEnergyAndDistance)
{
    pet->energy.SetValue(0);
    // Without energy neither the distance nor the random draw adds anything, leaving the base of
    // 3000 / 4096.
    EXPECT_FLOAT_EQ(pet->GetWalkSpeed(5000.0f), 3000.0f / 4096.0f);

    // A full pet runs at the drawn 0..1199 plus the distance's share, at most 1000.
    pet->energy.SetValue(65536);
    // The share is the distance over 70: 7000 / 70 = 100, and 70000 / 70 = 1000 reaches the cap,
    // which the last row stays at.
    const struct
    {
        float distance;
        int share;
    } cases[] = {{0.0f, 0}, {7000.0f, 100}, {70000.0f, 1000}, {5e8f, 1000}};
    for (const auto& c : cases)
    {
        // Seeding the same number twice makes GetWalkSpeed draw the value read here. This holds
        // only while that draw is the first random number it takes.
        RandomSeed(77);
        const int drawn = RandomInt(1200);
        RandomSeed(77);
        EXPECT_FLOAT_EQ(pet->GetWalkSpeed(c.distance), static_cast<float>(drawn + c.share + 3000) / 4096.0f) << c.distance;
    }
    EXPECT_TRUE(Logged("\nIsoWalk: 700"));
}

TEST_F(CareRulesTest, AttractionsTireByKind)
{
    // The butterfly and the can cost 100 energy and no health; the other named kinds cost 200 and
    // also 312 health. A kind outside the list, such as 7, is treated like the first two.
    const struct
    {
        int kind;
        int energy;
        int health;
        int hygiene;
    } cases[] = {{kAttractionButterfly, 49900, 65536, 65349},
                 {kAttractionCan, 49900, 65536, 65349},
                 {kAttractionLostItem, 49800, 65224, 65224},
                 {kAttractionMapPiece, 49800, 65224, 65224},
                 {kAttractionBonus, 49800, 65224, 65224},
                 {7, 49900, 65536, 65349}};
    for (const auto& c : cases)
    {
        SetAll(65536);
        pet->energy.SetValue(50000);
        pet->AttractionReached(c.kind);
        EXPECT_EQ(pet->energy.GetValue(), c.energy) << c.kind;
        EXPECT_EQ(pet->health.GetValue(), c.health) << c.kind;
        EXPECT_EQ(pet->hygiene.GetValue(), c.hygiene) << c.kind;
    }
    SetAll(0);
    pet->FindReward();
    EXPECT_EQ(pet->confidence.GetValue(), 878);
}

TEST_F(CareRulesTest, CourtyardOpensAtItsThresholds)
{
    struct Values
    {
        // These defaults are the lowest values that open the main menu location, so one less in
        // any of them must keep it locked.
        int day = 1, bond = 20000, hygiene = 35000, house = 35000, energy = 30000, health = 30000, repletion = 30000;
    };
    const auto apply = [this](const Values& p) {
        data->SetDay(p.day);
        pet->bond.SetValue(p.bond);
        pet->hygiene.SetValue(p.hygiene);
        pet->hygieneHouse.SetValue(p.house);
        pet->energy.SetValue(p.energy);
        pet->health.SetValue(p.health);
        pet->repletion.SetValue(p.repletion);
    };
    // Each entry misses a single condition. A new condition needs its own entry here, a larger
    // array and a larger loop limit.
    Values shortOf[7];
    shortOf[0].day = 0;
    shortOf[1].bond -= 1;
    shortOf[2].hygiene -= 1;
    shortOf[3].house -= 1;
    shortOf[4].energy -= 1;
    shortOf[5].health -= 1;
    shortOf[6].repletion -= 1;
    for (int i = 0; i < 7; ++i)
    {
        apply(shortOf[i]);
        EXPECT_FALSE(pet->TryUnlockMainMenu()) << i;
        EXPECT_TRUE(data->IsLocked(kLocationMainMenu)) << i;
    }
    // The passing case comes last, because it unlocks the location and the checks above expect it
    // locked.
    apply(Values{});
    EXPECT_TRUE(pet->TryUnlockMainMenu());
    EXPECT_FALSE(data->IsLocked(kLocationMainMenu));
}

TEST_F(CareRulesTest, FirstWalkNeedsDayFourAndFetch)
{
    // Puts everything exactly on its threshold. SetAll has to come before the single values, since
    // it would overwrite the 25000s with 35000. It is called again before each attempt to undo the
    // change made for the one before.
    const auto ready = [this] {
        data->SetDay(4);
        SetAll(35000);
        pet->bond.SetValue(25000);
        pet->confidence.SetValue(25000);
        pet->abilities[kAbilityTricks].SetValue(25000);
        data->Unlock(kLocationFetch);
    };
    // The table points into the live pet, so the one step down made through it hits the very
    // property that ready() has just set.
    const struct
    {
        const char* what;
        PetProperty* property;
    } shortOf[] = {{"bond", &pet->bond},           {"hygiene", &pet->hygiene}, {"energy", &pet->energy},
                   {"health", &pet->health},       {"repletion", &pet->repletion}, {"confidence", &pet->confidence},
                   {"tricks", &pet->abilities[kAbilityTricks]}};
    for (const auto& c : shortOf)
    {
        ready();
        c.property->Add(-1);
        EXPECT_FALSE(pet->TryUnlockWalkies()) << c.what;
    }
    ready();
    data->SetDay(3);
    // Even a pet full in everything is refused on day 3: the day is a condition of its own and
    // cannot be made up for.
    SetAll(65536);
    EXPECT_FALSE(pet->TryUnlockWalkies());
    ready();
    data->Lock(kLocationFetch);
    EXPECT_FALSE(pet->TryUnlockWalkies());
    EXPECT_TRUE(data->IsLocked(kLocationWalkies1));
    ready();
    EXPECT_TRUE(pet->TryUnlockWalkies());
    EXPECT_FALSE(data->IsLocked(kLocationWalkies1));
}
