/*
 * Checks the pet's needs, ageing, illness, cure and save block against exact numbers. The fixture
 * writes a small threshold file before it asks for the PetBehaviour singleton, because the table
 * is filled when that object is first made and again on Reset. Tests then set a few properties, or
 * the day held by GameData, call a method and compare the result with integer arithmetic worked
 * out by hand. Values stay within 0 to 65536, and many gains and losses are weighted by a curve
 * over the current value and truncated by >> 8, so the starting value decides the expected figure.
 * The illness tests seed the random generator to repeat its draws, and the save tests read or
 * patch raw bytes.
 */
#include "core/Random.h"
#include "framework/BinaryStream.h"
#include "tests/pet/PetTestSupport.h"

#include <cstdint>
#include <set>
#include <vector>

namespace
{
// Position decides which property a child belongs to, not its tag: X stands in sixth place and so
// supplies type 5. Extra is a ninth child, one more than the table takes, and its odd value 5
// would show up in slot 8 if it were stored.
const char* const kThresholds = "<PetBehaviour>\n"
                                "  <PropertyThresholds>\n"
                                "    <Energy min=\"1000\" max=\"3000\" emergency=\"500\"/>\n"
                                "    <Confidence min=\"7000\" max=\"9000\" emergency=\"600\"/>\n"
                                "    <Bond min=\"1000\" max=\"2000\" emergency=\"700\"/>\n"
                                "    <Repletion min=\"20000\" max=\"26000\" emergency=\"8000\"/>\n"
                                "    <Hygiene min=\"20000\" max=\"28000\" emergency=\"6000\"/>\n"
                                "    <X min=\"20000\" max=\"28000\" emergency=\"6000\"/>\n"
                                "    <Health min=\"30000\" max=\"35000\" emergency=\"15000\"/>\n"
                                "    <Stamina min=\"10000\" max=\"30000\" emergency=\"3000\"/>\n"
                                "    <Extra min=\"5\" max=\"5\" emergency=\"5\"/>\n"
                                "  </PropertyThresholds>\n"
                                "</PetBehaviour>\n";

class PetBehaviourTest : public PetDataTest
{
protected:
    // The file must exist before PetBehaviour::Instance() runs, or the thresholds would stay 0 and
    // the tests below would compare against an empty table.
    void SetUp() override
    {
        PetDataTest::SetUp();
        WriteData("Petbehaviour/Petbehaviour.xml", kThresholds);
        pet = PetBehaviour::Instance();
        data = GameData::Instance();
    }

    // Both point to singletons that the fixture does not own. Reset refills the same object, so
    // pet stays valid across it.
    PetBehaviour* pet = nullptr;
    GameData* data = nullptr;
};
}

// Checks the values a new pet starts with, the bounds of GetProperty and the way the threshold
// children are numbered. Other tests use these start values without setting them, so changing one
// here shifts their expected numbers too.
TEST_F(PetBehaviourTest, StartValuesAndNames)
{
    const struct
    {
        int type;
        const char* name;
        int value;
    } cases[] = {{0, "Energy", 50000},     {1, "Confidence", 6000},    {2, "Bond", 8000},    {3, "Repletion", 50000},
                 {4, "Hygiene", 50000},    {5, "HygieneHouse", 50000}, {6, "Health", 60000}, {7, "Stamina", 50000}};
    for (const auto& c : cases)
    {
        const PetProperty* property = pet->GetProperty(c.type);
        ASSERT_NE(property, nullptr);
        EXPECT_STREQ(property->GetName(), c.name);
        EXPECT_EQ(property->GetValue(), c.value);
    }
    // Type 8 stands for the whole group of abilities, and the second argument picks one of them.
    for (int i = 0; i < kAbilityCount; ++i)
    {
        EXPECT_STREQ(pet->GetProperty(8, i)->GetName(), "Unknown");
        EXPECT_EQ(pet->GetProperty(8, i)->GetValue(), 5000);
    }
    // The abilities end at index 8 and the types at 8; one step outside either range gives null
    // instead of a neighbouring object.
    EXPECT_EQ(pet->GetProperty(8, 9), nullptr);
    EXPECT_EQ(pet->GetProperty(8, -1), nullptr);
    EXPECT_EQ(pet->GetProperty(9), nullptr);
    EXPECT_EQ(pet->GetProperty(-1), nullptr);
    EXPECT_EQ(pet->illness, -1);
    EXPECT_EQ(pet->lastCureDay, -1);
    EXPECT_EQ(pet->trickLevel, 1);
    EXPECT_EQ(pet->lastCommandTime, -60000);
    // The first eight children give the types 0..7 whatever their tags; type 8 stays 0.
    EXPECT_EQ(pet->emergencyThresholds[5], 6000);
    EXPECT_EQ(pet->minimumThresholds[8], 0);
}

// The threshold grows in a straight line with the day and stays at max from day 90. The figures
// for day 89 show the rounding: 89 * 256 / 90 truncates to 253, then 2000 * 253 >> 8 is 1976,
// giving 2976, where an exact division would give 2977.
TEST_F(PetBehaviourTest, ThresholdsMoveFromMinToMaxOverNinetyDays)
{
    const struct
    {
        int day;
        int energy;
        int stamina;
    } cases[] = {{0, 1000, 10000}, {45, 2000, 20000}, {89, 2976, 29765}, {90, 3000, 30000}, {300, 3000, 30000}};
    for (const auto& c : cases)
    {
        data->SetDay(c.day);
        EXPECT_EQ(pet->GetThreshold(kPropertyEnergy), c.energy) << c.day;
        EXPECT_EQ(pet->GetThreshold(kPropertyStamina), c.stamina) << c.day;
    }
    // A type outside the table has no threshold, on any day, rather than a
    // neighbouring table's number.
    for (int day : {0, 45, 90})
    {
        data->SetDay(day);
        for (int type : {-1, PetBehaviour::kTypeCount, PetBehaviour::kTypeCount + 1})
            EXPECT_EQ(pet->GetThreshold(type), 0) << type << " on day " << day;
    }
    // Halfway, Energy's line is 1000 + 2000 / 2 = 2000. The comparison is strict, so a value on
    // the line does not count as below it.
    data->SetDay(45);
    pet->energy.SetValue(1999);
    EXPECT_TRUE(pet->IsBelowThreshold(kPropertyEnergy));
    pet->energy.SetValue(2000);
    EXPECT_FALSE(pet->IsBelowThreshold(kPropertyEnergy));
}

// Properties are pushed under their emergency values from the least to the most pressing, and the
// earlier ones stay low. Each new answer therefore proves that the property ranks above those
// already low: Health, Energy, Repletion, Confidence, Bond, Stamina.
TEST_F(PetBehaviourTest, UrgentNeedIsStrictlyBelowInItsOrder)
{
    EXPECT_EQ(pet->GetUrgentNeed(), kPropertyNothing);
    pet->stamina.SetValue(0);
    EXPECT_EQ(pet->GetUrgentNeed(), kPropertyStamina);
    pet->bond.SetValue(0);
    EXPECT_EQ(pet->GetUrgentNeed(), kPropertyBond);
    pet->confidence.SetValue(0);
    EXPECT_EQ(pet->GetUrgentNeed(), kPropertyConfidence);
    pet->repletion.SetValue(7999);
    EXPECT_EQ(pet->GetUrgentNeed(), kPropertyRepletion);
    pet->energy.SetValue(0);
    EXPECT_EQ(pet->GetUrgentNeed(), kPropertyEnergy);
    // Health exactly at its emergency value of 15000 is not urgent, so Energy still wins; one
    // point less puts Health first.
    pet->health.SetValue(15000);
    EXPECT_EQ(pet->GetUrgentNeed(), kPropertyEnergy);
    pet->health.SetValue(14999);
    EXPECT_EQ(pet->GetUrgentNeed(), kPropertyHealth);
}

// Diagnosis compares with the day's threshold, not the emergency value, and ranks differently from
// GetUrgentNeed: Health, Repletion, Hygiene, Bond, Confidence, Stamina. As above, the low values
// pile up so that each answer shows a rank.
TEST_F(PetBehaviourTest, DiagnosisSkipsConfidenceUntilAGameIsOpen)
{
    // 6999 is one below the day 0 line of 7000, yet it is passed over, and IsAllRight agrees with
    // the diagnosis, while the games are locked.
    pet->confidence.SetValue(6999);
    EXPECT_TRUE(data->IsLocked(kLocationFetch));
    EXPECT_EQ(pet->GetDiagnosis(), kPropertyNothing);
    EXPECT_TRUE(pet->IsAllRight());
    pet->stamina.SetValue(9999);
    EXPECT_EQ(pet->GetDiagnosis(), kPropertyStamina);
    // Unlocking one game is enough to bring Confidence into the diagnosis, where it outranks the
    // Stamina that is still low.
    data->Unlock(kLocationHunt);
    EXPECT_EQ(pet->GetDiagnosis(), kPropertyConfidence);
    pet->bond.SetValue(999);
    EXPECT_EQ(pet->GetDiagnosis(), kPropertyBond);
    pet->hygiene.SetValue(0);
    EXPECT_EQ(pet->GetDiagnosis(), kPropertyHygiene);
    pet->repletion.SetValue(0);
    EXPECT_EQ(pet->GetDiagnosis(), kPropertyRepletion);
    pet->health.SetValue(0);
    EXPECT_EQ(pet->GetDiagnosis(), kPropertyHealth);
    EXPECT_FALSE(pet->IsAllRight());
}

// Play is refused by a serious illness or by Health, Energy or Repletion under its emergency
// value. Each blocked value is put back to its line before the next is tried, so that one cause
// alone explains each refusal.
TEST_F(PetBehaviourTest, CanPlayNeedsHealthEnergyAndFood)
{
    EXPECT_TRUE(pet->CanPlay());
    // A cold counts as an illness but not as a serious one, so it does not stop play.
    pet->illness = kIllnessCold;
    EXPECT_TRUE(pet->CanPlay());
    EXPECT_FALSE(pet->IsSeriouslyIll());
    pet->illness = kIllnessGeneral;
    EXPECT_FALSE(pet->CanPlay());
    EXPECT_TRUE(pet->IsSeriouslyIll());
    pet->illness = kIllnessNone;
    pet->repletion.SetValue(7999);
    EXPECT_FALSE(pet->CanPlay());
    pet->repletion.SetValue(8000);
    EXPECT_TRUE(pet->CanPlay());  // at the emergency line itself the pet still plays
    pet->energy.SetValue(499);
    EXPECT_FALSE(pet->CanPlay());
    pet->energy.SetValue(500);
    pet->health.SetValue(14999);
    EXPECT_FALSE(pet->CanPlay());
}

// At day 0 the age factor is 256, which leaves the per-minute losses whole: 100 Energy and 130
// Repletion. Bond, Confidence and part of the Hygiene loss pass through the curve, which takes
// more from a high value than from a low one.
TEST_F(PetBehaviourTest, PassTimeOfAHealthyYoungPet)
{
    // No minutes means no change, not even a rounding step.
    pet->PassTime(0);
    EXPECT_EQ(pet->energy.GetValue(), 50000);
    EXPECT_EQ(pet->health.GetValue(), 60000);
    EXPECT_EQ(pet->bond.GetValue(), 8000);

    pet->PassTime(1);
    EXPECT_EQ(pet->energy.GetValue(), 49900);
    EXPECT_EQ(pet->repletion.GetValue(), 49870);
    EXPECT_EQ(pet->bond.GetValue(), 7996);        // (255 - 227) * 40 >> 8
    EXPECT_EQ(pet->confidence.GetValue(), 5996);  // (255 - 226) * 40 >> 8
    // The flat loss comes first and the curved one second: 50000 - 30 - 22 = 49948.
    EXPECT_EQ(pet->hygiene.GetValue(), 49948);    // -30, then (255 - 110) * 40 >> 8
    EXPECT_EQ(pet->hygieneHouse.GetValue(), 49948);
    EXPECT_EQ(pet->health.GetValue(), 60000 + 208 + 209 + 209);
}

TEST_F(PetBehaviourTest, PassTimeAgeingHungerAndIllness)
{
    // From day 90 the age factor is 128: half the healthy losses; hunger doubles Energy's.
    // Hunger starts below 12000 Repletion.
    data->SetDay(90);
    // Hunger is judged on the Repletion held before the time passes. Starting at 12000 the pet
    // ends at 11350, under the limit, and still loses only the ordinary 10 * 100 * 128 >> 8 = 500
    // Energy.
    const struct
    {
        int repletion;
        int energyLoss;
    } hungerCases[] = {{11999, 1000}, {12000, 500}, {12001, 500}};
    for (const auto& c : hungerCases)
    {
        pet->energy.SetValue(50000);
        pet->repletion.SetValue(c.repletion);
        pet->PassTime(10);
        EXPECT_EQ(pet->energy.GetValue(), 50000 - c.energyLoss) << c.repletion;
        // Hunger changes the Energy loss but not the Repletion loss, which is 10 * 130 * 128 >> 8
        // = 650 in all three cases.
        EXPECT_EQ(pet->repletion.GetValue(), c.repletion - 650) << c.repletion;
    }

    // Ill: Energy falls by 200 a minute, 400 when hungry, whatever the age; the
    // pet and its house get 100 a minute dirtier, then lose the age's curved share.
    const struct
    {
        // The two days sit on either side of the ageing span. Only the curved part of the Hygiene
        // loss differs between them, with a weight of 120 for three minutes on day 0 and half that
        // on day 200.
        int day;
        int hygiene;
    } illCases[] = {{0, 50000 - 300 - 67},   // (255 - 110) * 120 >> 8
                    {200, 50000 - 300 - 33}};  // (255 - 110) * 60 >> 8
    for (const auto& c : illCases)
    {
        const int day = c.day;
        data->SetDay(day);
        pet->illness = kIllnessFleas;
        pet->energy.SetValue(50000);
        // High enough that three minutes cannot bring the pet near hunger; the second half sets
        // 1000 to get the doubled loss.
        pet->repletion.SetValue(60000);
        pet->hygiene.SetValue(50000);
        pet->hygieneHouse.SetValue(50000);
        pet->PassTime(3);
        EXPECT_EQ(pet->energy.GetValue(), 50000 - 600) << day;
        EXPECT_EQ(pet->hygiene.GetValue(), c.hygiene) << day;
        EXPECT_EQ(pet->hygieneHouse.GetValue(), c.hygiene) << day;
        pet->energy.SetValue(50000);
        pet->repletion.SetValue(1000);
        pet->PassTime(3);
        EXPECT_EQ(pet->energy.GetValue(), 50000 - 1200) << day;
    }
}

// With food and both hygiene values at 0 the Health losses add up to a cap of 300 a minute, so two
// minutes take 600.
TEST_F(PetBehaviourTest, StarvingDirtyPetLosesAtMostThreeHundredHealthAMinute)
{
    pet->repletion.SetValue(0);
    pet->hygiene.SetValue(0);
    pet->hygieneHouse.SetValue(0);
    pet->PassTime(2);
    EXPECT_EQ(pet->health.GetValue(), 60000 - 600);
    // 1000 minutes at the cap would take 300000, far more than is left, and the value stops at 0.
    pet->PassTime(1000);
    EXPECT_EQ(pet->health.GetValue(), 0);
    // A very long span saturates instead of overflowing.
    pet->PassTime(2000000000);
    EXPECT_EQ(pet->energy.GetValue(), 0);
    EXPECT_EQ(pet->health.GetValue(), 0);
}

// Sleep adds 100 Energy a minute without the curve, while Health gains 30 a minute weighted by its
// entry. The other values fall by a rate times the minutes, weighted by 255 less their entry;
// Repletion, for instance, uses 45 * 60 = 2700.
TEST_F(PetBehaviourTest, SleepRestsAHealthyPet)
{
    pet->Sleep(60);
    EXPECT_EQ(pet->energy.GetValue(), 56000);
    // A gain uses the entry itself and a loss uses 255 minus it, so the same table makes a high
    // value slow to rise and quick to fall.
    EXPECT_EQ(pet->health.GetValue(), 60000 + 689);  // 98 * 1800 >> 8
    // The index fits steps of 2048: 50000 / 2048 gives 24, and an ability of 5000 gives 2.
    EXPECT_EQ(pet->stamina.GetValue(), 50000 - 169);  // (255 - 110) * 300 >> 8, index 24
    for (int i = 0; i < kAbilityCount; ++i)
        EXPECT_EQ(pet->abilities[i].GetValue(), 5000 - 33) << i;  // (255 - 226) * 300 >> 8, index 2
    // An hour at age factor 256 is a = 15360; each loss is curved by the value's entry.
    EXPECT_EQ(pet->repletion.GetValue(), 50000 - 1529);     // (255 - 110) * 2700 >> 8
    EXPECT_EQ(pet->bond.GetValue(), 8000 - 131);            // (255 - 227) * 1200 >> 8
    EXPECT_EQ(pet->confidence.GetValue(), 6000 - 135);      // (255 - 226) * 1200 >> 8
    EXPECT_EQ(pet->hygiene.GetValue(), 50000 - 1019);       // (255 - 110) * 1800 >> 8
    EXPECT_EQ(pet->hygieneHouse.GetValue(), 50000 - 1019);
    EXPECT_NE(Log().find("Sleep: 60"), std::string::npos);

    // An ill pet gets dirtier and heals less, whatever its age.
    pet->Reset();
    pet->illness = kIllnessFleas;
    // Long enough to outlast the ten minutes, so the whole sleep counts as ill. Hygiene then falls
    // at 70 a minute instead of 30, and Health gains 15 instead of 30.
    pet->illnessCounter = 1000;
    pet->Sleep(10);
    EXPECT_EQ(pet->hygiene.GetValue(), 50000 - 396);       // (255 - 110) * 700 >> 8
    EXPECT_EQ(pet->hygieneHouse.GetValue(), 50000 - 396);
    EXPECT_EQ(pet->health.GetValue(), 60000 + 57);         // 98 * 150 >> 8
}

// Illnesses 0, 2 and 3 lose one point for two minutes of sleep, truncated, and illness 4 one point
// a minute. So 199 minutes take 99 from 100 and leave 1, while 200 or 201 take all 100 and end the
// illness.
TEST_F(PetBehaviourTest, SleepShortensTheIllness)
{
    const struct
    {
        int illness;
        int counter;
        int minutes;
        int illnessAfter;
        int counterAfter;
    } cases[] = {{0, 100, 200, -1, 0},  {3, 100, 199, 3, 1},   {2, 100, 201, -1, 0},
                 {4, 100, 99, 4, 1},    {4, 100, 100, -1, 0},  {1, 50, 0, 1, 50}};
    for (const auto& c : cases)
    {
        pet->illness = c.illness;
        pet->illnessCounter = c.counter;
        pet->energy.SetValue(1000);
        pet->Sleep(c.minutes);
        EXPECT_EQ(pet->illness, c.illnessAfter) << c.illness << " " << c.minutes;
        EXPECT_EQ(pet->illnessCounter, c.counterAfter) << c.illness << " " << c.minutes;
        // An ill pet regains 50 Energy a minute, half the healthy rate. The rate holds for the
        // whole sleep even when the illness ends with it, as after 200 minutes.
        EXPECT_EQ(pet->energy.GetValue(), 1000 + c.minutes * 50);
    }
}

// Covers the three things that keep an illness from starting: enough Health, a protection that
// covers today, and an illness already running.
TEST_F(PetBehaviourTest, IllnessStartsOnlyWhenPossible)
{
    RandomSeed(7);
    pet->health.SetValue(35000);
    // A draw equal to the chance also makes the pet ill, so even a chance of 0 would very likely
    // show itself within 500 rolls.
    for (int i = 0; i < 500; ++i)
        pet->RollIllness();
    EXPECT_FALSE(pet->IsIll());

    // Today's protections keep fleas, ring worm and worms away.
    data->SetDay(10);
    pet->fleaProtectionDay = 10;
    pet->ringWormProtectionDay = 12;
    pet->wormProtectionDay = 10;
    EXPECT_TRUE(pet->IsImmune(0));
    EXPECT_FALSE(pet->IsImmune(3));
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i)
    {
        // Health and illness are put back before each roll: a Health of 0 keeps the chance at 10,
        // and a running illness would block the roll.
        pet->health.SetValue(0);
        pet->illness = kIllnessNone;
        pet->RollIllness();
        if (pet->IsIll())
        {
            seen.insert(pet->illness);
            EXPECT_GE(pet->illnessCounter, 500);
            // The course is 500 plus a draw below (65536 - 0) / 100 = 655, so 1154 is the longest.
            EXPECT_LT(pet->illnessCounter, 500 + 655);
        }
    }
    // Both unprotected illnesses must turn up, and none of the three protected ones, in about 3000
    // * 11 / 100 = 330 hits.
    EXPECT_EQ(seen, (std::set<int>{3, 4}));

    // A running illness is never replaced.
    pet->illness = kIllnessCold;
    pet->illnessCounter = 77;
    for (int i = 0; i < 200; ++i)
        pet->RollIllness();
    EXPECT_EQ(pet->illness, kIllnessCold);
    EXPECT_EQ(pet->illnessCounter, 77);
    EXPECT_NE(Log().find("Illness Chance: 10"), std::string::npos);
}

// The stored day is the last one covered: on day 20 a protection dated 19 has run out and one
// dated 20 still holds.
TEST_F(PetBehaviourTest, EachProtectionLastsThroughItsLastDay)
{
    data->SetDay(20);
    const struct
    {
        int illness;
        // A pointer to member lets one loop drive all three fields, so each illness is paired with
        // the field that must guard it.
        int PetBehaviour::*day;
    } cases[] = {{kIllnessFleas, &PetBehaviour::fleaProtectionDay},
                 {kIllnessRingWorm, &PetBehaviour::ringWormProtectionDay},
                 {kIllnessWorms, &PetBehaviour::wormProtectionDay}};
    for (const auto& c : cases)
    {
        // All three are cleared for each case, or the protection set in the previous pass would
        // make the check on other illnesses fail.
        pet->fleaProtectionDay = 0;
        pet->ringWormProtectionDay = 0;
        pet->wormProtectionDay = 0;
        EXPECT_FALSE(pet->IsImmune(c.illness)) << c.illness;
        pet->*c.day = 19;
        EXPECT_FALSE(pet->IsImmune(c.illness)) << c.illness;
        pet->*c.day = 20;
        EXPECT_TRUE(pet->IsImmune(c.illness)) << c.illness;
        // One protection guards against its own illness only.
        for (int other = kIllnessFleas; other <= kIllnessGeneral; ++other)
        {
            if (other != c.illness)
            {
                EXPECT_FALSE(pet->IsImmune(other)) << c.illness << " " << other;
            }
        }
    }
}

// Seeds the generator, makes the expected draws itself, then seeds it again so that RollIllness
// sees the same sequence. This fixes the order and the ranges of the draws: chance first, illness
// second, length last.
TEST_F(PetBehaviourTest, IllnessRollFollowsItsDrawsAndChance)
{
    // Health 20000: chance 7, so a draw of 7 still makes the pet ill and 8 does
    // not; the course is 500 plus a draw below (65536 - 20000) / 100 = 455.
    data->SetDay(5);
    pet->wormProtectionDay = 5;
    pet->fleaProtectionDay = 4;
    pet->ringWormProtectionDay = 4;
    // These flags prove that the 300 seeds really reached the edge cases; without them the test
    // could pass with no draw of 7 or 8 and no protected illness.
    bool sawChanceItself = false;
    bool sawAboveChance = false;
    bool sawImmune = false;
    std::set<int> started;
    for (unsigned seed = 0; seed < 300; ++seed)
    {
        RandomSeed(seed);
        const int draw = RandomInt(100);
        const int id = RandomInt(5);
        const int course = 500 + RandomInt(455);
        // A draw that picks the protected illness leaves the pet healthy; no other illness is
        // picked in its place. The flea and ring worm dates are a day old and guard nothing.
        const bool ill = draw <= 7 && id != kIllnessWorms;
        sawChanceItself |= draw == 7;
        sawAboveChance |= draw == 8;
        sawImmune |= draw <= 7 && id == kIllnessWorms;

        pet->illness = kIllnessNone;
        pet->illnessCounter = 0;
        pet->health.SetValue(20000);
        RandomSeed(seed);
        pet->RollIllness();
        ASSERT_EQ(pet->IsIll(), ill) << seed;
        if (ill)
        {
            started.insert(pet->illness);
            EXPECT_EQ(pet->illness, id) << seed;
            EXPECT_EQ(pet->illnessCounter, course) << seed;
        }
    }
    EXPECT_TRUE(sawChanceItself);
    EXPECT_TRUE(sawAboveChance);
    EXPECT_TRUE(sawImmune);
    EXPECT_EQ(started.count(kIllnessWorms), 0u);
    EXPECT_NE(Log().find("Illness Chance: 7"), std::string::npos);
}

// A cure takes 500 from the illness counter and ends the illness when that reaches 0 or less. It
// also works on a healthy pet, whose counter goes below 0.
TEST_F(PetBehaviourTest, CureRaisesHealthAndEndsTheIllness)
{
    data->SetDay(4);
    pet->health.SetValue(30000);
    pet->ApplyCure();
    EXPECT_EQ(pet->health.GetValue(), 30000 + 7226);  // 185 * 10000 >> 8
    EXPECT_EQ(pet->illnessCounter, -500);
    EXPECT_FALSE(pet->IsIll());
    EXPECT_EQ(pet->lastCureDay, 4);

    pet->illness = kIllnessWorms;
    // The first cure leaves 200, so the worms stay; the second takes the counter past 0 and ends
    // them.
    pet->illnessCounter = 700;
    pet->ApplyCure();
    EXPECT_EQ(pet->illness, kIllnessWorms);
    pet->ApplyCure();
    EXPECT_EQ(pet->illness, kIllnessNone);

    // A course used up exactly by the cure is over.
    pet->illness = kIllnessCold;
    pet->illnessCounter = 500;
    pet->ApplyCure();
    EXPECT_EQ(pet->illnessCounter, 0);
    EXPECT_EQ(pet->illness, kIllnessNone);
    pet->illness = kIllnessCold;
    pet->illnessCounter = 501;
    pet->ApplyCure();
    EXPECT_EQ(pet->illnessCounter, 1);
    EXPECT_EQ(pet->illness, kIllnessCold);
}

// Each field gets a value unlike its start value first, so a field that Reset leaves out fails its
// check.
TEST_F(PetBehaviourTest, ResetStartsANewPet)
{
    pet->energy.SetValue(3);
    pet->abilities[4].SetValue(60000);
    pet->illness = 2;
    pet->trickLevel = 5;
    pet->trickCount = 9;
    pet->lastCommandAbility = 3;
    pet->tugTimer = 4.0f;
    pet->fleaProtectionDay = 30;
    pet->wormProtectionDay = 31;
    pet->ringWormProtectionDay = 32;
    pet->commandGiven = true;
    pet->lastCommandPassed = true;
    pet->lastCommandTime = 500;
    pet->illnessCounter = 40;
    pet->lastCureDay = 6;
    pet->washDirt = 7000;
    pet->commandStreak = 3;
    pet->tugTicks = 8;
    pet->tugForceSum = 9;
    pet->tugPoints = 10;
    pet->tugPullLimit = 11;
    pet->Reset();
    EXPECT_EQ(pet->energy.GetValue(), 50000);
    EXPECT_EQ(pet->abilities[4].GetValue(), 5000);
    EXPECT_EQ(pet->illness, -1);
    EXPECT_EQ(pet->trickLevel, 1);
    EXPECT_EQ(pet->trickCount, 0);
    EXPECT_EQ(pet->lastCommandAbility, -1);
    EXPECT_EQ(pet->tugTimer, 0.0f);
    EXPECT_EQ(pet->fleaProtectionDay, 0);
    EXPECT_EQ(pet->wormProtectionDay, 0);
    EXPECT_EQ(pet->ringWormProtectionDay, 0);
    EXPECT_FALSE(pet->commandGiven);
    EXPECT_FALSE(pet->lastCommandPassed);
    EXPECT_EQ(pet->lastCommandTime, -60000);
    EXPECT_EQ(pet->illnessCounter, 0);
    EXPECT_EQ(pet->lastCureDay, -1);
    EXPECT_EQ(pet->washDirt, 0);
    EXPECT_EQ(pet->commandStreak, 0);
    EXPECT_EQ(pet->tugTicks, 0);
    EXPECT_EQ(pet->tugForceSum, 0);
    EXPECT_EQ(pet->tugPoints, 0);
    EXPECT_EQ(pet->tugPullLimit, 0);
    EXPECT_EQ(pet->minimumThresholds[0], 1000);  // read again
}

// Uses PetDataTest directly because PetBehaviourTest would write the full file before the test
// starts. It goes through a missing file, a short one and one without the threshold element.
TEST_F(PetDataTest, ThresholdFileMissingOrShort)
{
    PetBehaviour* pet = PetBehaviour::Instance();
    EXPECT_GT(Errors(), 0);
    // With no file all thresholds are 0, and as nothing is strictly below 0, even empty properties
    // raise no need.
    pet->energy.SetValue(0);
    pet->health.SetValue(0);
    EXPECT_EQ(pet->GetUrgentNeed(), kPropertyNothing);
    EXPECT_EQ(pet->GetDiagnosis(), kPropertyNothing);

    // Three children fill slots 0 to 2. A missing or non-numeric attribute reads as 0, and the
    // slots without a child are 0 as well.
    WriteData("Petbehaviour/Petbehaviour.xml", "<P><PropertyThresholds><a min=\"1\" max=\"2\" emergency=\"3\"/>"
                                               "<b min=\"x\"/><c emergency=\"9\"/></PropertyThresholds></P>");
    pet->Reset();
    EXPECT_EQ(pet->emergencyThresholds[0], 3);
    EXPECT_EQ(pet->minimumThresholds[1], 0);
    EXPECT_EQ(pet->emergencyThresholds[2], 9);
    EXPECT_EQ(pet->emergencyThresholds[3], 0);
    EXPECT_EQ(pet->maximumThresholds[7], 0);

    WriteData("Petbehaviour/Petbehaviour.xml", "<P><Other/></P>");
    const int errors = Errors();
    pet->Reset();
    EXPECT_GT(Errors(), errors);
    // Nothing of the file read before is kept.
    EXPECT_EQ(pet->minimumThresholds[0], 0);
    EXPECT_EQ(pet->maximumThresholds[0], 0);
    EXPECT_EQ(pet->emergencyThresholds[0], 0);
}

// The block is 168 bytes: six words, eight properties of 8 bytes from offset 24, nine abilities of
// 8 bytes from 88, then trickCount at 160 and trickLevel at 164. Saved games depend on these
// offsets, so a field cannot move without breaking old saves.
TEST_F(PetBehaviourTest, SaveBlockLayoutAndRoundTrip)
{
    pet->illness = kIllnessNone;
    pet->illnessCounter = -500;
    pet->lastCureDay = 12;
    pet->wormProtectionDay = 3;
    pet->fleaProtectionDay = 4;
    pet->ringWormProtectionDay = 5;
    // The top of the range needs 17 bits, so it would come back as 0 from a 16-bit field.
    pet->health.SetValue(65536);
    pet->stamina.SetValue(4321);
    pet->abilities[8].SetValue(777);
    pet->trickCount = 6;
    pet->trickLevel = 3;

    // The block starts at a multiple of 4 inside the slot; 252 as with 60 items.
    std::vector<uint8_t> slot(2688, 0);
    BinaryStream out(slot.data(), static_cast<int>(slot.size()));
    out.SetPosition(252);
    pet->Save(out);
    EXPECT_EQ(out.GetPosition(), 252 + 168);
    const auto u32 = [&slot](int at) {
        // The bytes are little-endian. They are widened to unsigned before the shift, since a byte
        // of 128 or more shifted by 24 would not fit a signed int.
        return static_cast<uint32_t>(slot[at]) | static_cast<uint32_t>(slot[at + 1]) << 8 |
               static_cast<uint32_t>(slot[at + 2]) << 16 | static_cast<uint32_t>(slot[at + 3]) << 24;
    };
    EXPECT_EQ(u32(252 + 0), 0xFFFFFFFFu);
    EXPECT_EQ(u32(252 + 4), static_cast<uint32_t>(-500));
    EXPECT_EQ(u32(252 + 8), 12u);
    EXPECT_EQ(u32(252 + 20), 5u);
    EXPECT_EQ(u32(252 + 24), 50000u);          // Energy
    EXPECT_EQ(u32(252 + 24 + 8 * 6), 65536u);  // Health
    EXPECT_EQ(u32(252 + 24 + 8 * 7), 4321u);   // Stamina
    EXPECT_EQ(u32(252 + 88), 5000u);
    EXPECT_EQ(u32(252 + 88 + 8 * 8), 777u);
    EXPECT_EQ(u32(252 + 160), 6u);
    EXPECT_EQ(u32(252 + 164), 3u);
    EXPECT_EQ(slot[252 + 30], 0);  // padding after a reserved word stays 0

    // Clears what Save wrote out, so the values checked below can only come from Load.
    pet->Reset();
    BinaryStream in(slot.data(), static_cast<int>(slot.size()));
    in.SetPosition(252);
    pet->Load(in);
    EXPECT_EQ(in.GetPosition(), 420);
    EXPECT_EQ(pet->illness, -1);
    EXPECT_EQ(pet->illnessCounter, -500);
    EXPECT_EQ(pet->lastCureDay, 12);
    EXPECT_EQ(pet->wormProtectionDay, 3);
    EXPECT_EQ(pet->fleaProtectionDay, 4);
    EXPECT_EQ(pet->ringWormProtectionDay, 5);
    EXPECT_EQ(pet->health.GetValue(), 65536);
    EXPECT_EQ(pet->stamina.GetValue(), 4321);
    EXPECT_EQ(pet->abilities[8].GetValue(), 777);
    EXPECT_EQ(pet->trickCount, 6);
    EXPECT_EQ(pet->trickLevel, 3);
}

// The first two rows hold legal limits that must pass unchanged. An unknown illness becomes none
// and takes its counter with it; otherwise the counter is held to plus or minus 65536, trickCount
// to 0..80 and trickLevel to 1..7.
TEST_F(PetBehaviourTest, LoadBringsDamagedWordsBackIntoRange)
{
    const struct
    {
        int32_t illness, counter, trickCount, trickLevel;
        int illnessAfter, counterAfter, trickCountAfter, trickLevelAfter;
    } cases[] = {
        {kIllnessLast, 700, 80, 7, kIllnessLast, 700, 80, 7},
        {kIllnessNone, -500, 0, 1, kIllnessNone, -500, 0, 1},
        {kIllnessLast + 1, 700, 3, 2, kIllnessNone, 0, 3, 2},
        {99, 700, 3, 2, kIllnessNone, 0, 3, 2},
        {-2, 700, 3, 2, kIllnessNone, 0, 3, 2},
        {kIllnessCold, 100000, 81, 8, kIllnessCold, 65536, 80, 7},
        {kIllnessCold, -100000, -5, 0, kIllnessCold, -65536, 0, 1},
    };
    for (const auto& c : cases)
    {
        // Starts from a valid block, so only the four patched words can be out of range.
        pet->Reset();
        std::vector<uint8_t> slot(168, 0);
        BinaryStream out(slot.data(), static_cast<int>(slot.size()));
        pet->Save(out);
        const auto put = [&slot](int at, int32_t value) {
            for (int i = 0; i < 4; ++i)
                slot[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        };
        put(0, c.illness);
        put(4, c.counter);
        put(160, c.trickCount);
        put(164, c.trickLevel);
        BinaryStream in(slot.data(), static_cast<int>(slot.size()));
        pet->Load(in);
        EXPECT_EQ(pet->illness, c.illnessAfter) << c.illness;
        EXPECT_EQ(pet->illnessCounter, c.counterAfter) << c.illness << " " << c.counter;
        EXPECT_EQ(pet->trickCount, c.trickCountAfter) << c.trickCount;
        EXPECT_EQ(pet->trickLevel, c.trickLevelAfter) << c.trickLevel;
    }
}

// 40 bytes hold the six leading words and two properties, so the reading runs out at the third
// property.
TEST_F(PetBehaviourTest, LoadFromATruncatedBufferStopsSafely)
{
    std::vector<uint8_t> slot(40, 0xFF);
    BinaryStream in(slot.data(), static_cast<int>(slot.size()));
    pet->Load(in);
    EXPECT_TRUE(in.HasOverflowed());
    EXPECT_EQ(pet->energy.GetValue(), 65536);  // a damaged word stays inside the range
    EXPECT_EQ(pet->abilities[8].GetValue(), 0);  // past the end reads 0
}
