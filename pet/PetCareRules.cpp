/*
 * Turns everyday care into changes of the pet's needs, using integer factors in 1/256 taken from
 * the present values through Map and GetEmptiness, so hunger and dirt set the size of most
 * amounts. A wash spans several calls: BeginWash stores the dirt by which ShampooDone, RinseDone
 * and WashDone later scale their effects. GiveTreat also looks back at the command that
 * RememberCommand stored. The speed, radius and rest getters supply the walk's path finding, and
 * the two unlock checks open places once their thresholds are met.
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
constexpr int kFull = PetProperty::kFull;
// Ticks of 1/30 s after a command during which a treat still answers it.
constexpr int kTreatAnswerTicks = 100;
constexpr int kMinimumSpots = 2;

int Today()
{
    return GameData::Instance()->GetDay();
}

// (65536 - value) * max / 65536 + 2, at most max.
int SpotCount(int emptiness, int max)
{
    // Half dirty with max 10 gives 5 + 2 = 7. A negative max is raised to 0 because std::clamp
    // needs its upper bound not below the lower one.
    return std::clamp(static_cast<int>(static_cast<int64_t>(emptiness) * max / kFull) + kMinimumSpots, 0, std::max(max, 0));
}

// One frame of stroking or rubbing; a hungry pet tires faster.
void PetFrame(PetBehaviour& pet, int hungerWeight, int energyWeight)
{
    pet.bond.Add(12);
    // Reaches its cap of 15 on day 45.
    pet.bond.AddCurved(std::clamp(Today() / 3, 0, 15));
    pet.hygieneHouse.Add(-10);
    pet.hygiene.Add(-10);
    pet.energy.Add(-MulShift8(hungerWeight, energyWeight));
    pet.repletion.Add(-MulShift8(hungerWeight, 30));
}

int Truncated(double value)
{
    // The bound comes before the cast, since converting a double outside the range of int64_t is
    // undefined.
    return RuleAmount(static_cast<int64_t>(std::trunc(std::clamp(value, -1e12, 1e12))));
}
}

PetProperty* PetBehaviour::FindAbility(int ability)
{
    return GetProperty(kPropertyAbility, ability);
}

void PetBehaviour::Feed(int food)
{
    if (food == 1)
        wormProtectionDay = Today() + 2;
    // Must be read before repletion is filled, or the gain would be 0. Half empty with food 1
    // gives 32768 * 306 / 65536 = 153, so energy is offered 153 * 40000 / 256 = 23906.
    const int64_t gain = static_cast<int64_t>(repletion.GetEmptiness()) * (food * 50 + 256) / kFull;
    repletion.Add(kFull);
    energy.AddCurved(MulShift8(gain, 40000));
    bond.AddCurved(MulShift8(gain, 5000));
    confidence.AddCurved(MulShift8(gain, 3000));
    health.AddCurved(MulShift8(gain, 5000));
    hygiene.SubtractCurved(4000);
    hygieneHouse.SubtractCurved(4000);
}

void PetBehaviour::GiveTreat()
{
    GameData* data = GameData::Instance();
    const int treats = data->GetTreats();
    if (treats <= 0)
        return;
    data->SetTreats(treats - 1);
    const double value = data->GetTreatValue();
    bond.AddCurved(RuleAmount(Shift8(Truncated(value * 3500))));
    confidence.AddCurved(RuleAmount(Shift8(Truncated(value * 2500))));
    energy.AddCurved(RuleAmount(Shift8(Truncated(value * 7000))));
    repletion.AddCurved(RuleAmount(Shift8(Truncated(value * 5000))));

    if (!commandGiven)
        return;
    // lastCommandTime counts 1/30 s, hence the play time times 30.
    const int64_t elapsed = static_cast<int64_t>(Truncated(static_cast<double>(data->GetPlayTime()) * 30.0)) - lastCommandTime;
    if (elapsed >= kTreatAnswerTicks)
        return;
    // Drops from 100 at once to 50 after 45 ticks and 0 from tick 90. MulShift8 then passes factor
    // / 256 of an amount, so the largest penalty below is 500 * 100 / 256 = 195.
    const int factor = static_cast<int>(std::clamp<int64_t>(100 - elapsed * 100 / 90, 0, 100));
    PetProperty* ability = FindAbility(lastCommandAbility);
    if (lastCommandPassed)
    {
        confidence.AddCurved(MulShift8(factor, Shift8(Truncated(value * 1000))));
        if (ability != nullptr)
            ability->AddCurved(MulShift8(factor, Shift8(Truncated(value * 2000))));
    }
    else
    {
        confidence.SubtractCurved(MulShift8(factor, 500));
        if (ability != nullptr)
            ability->SubtractCurved(MulShift8(factor, 500));
    }
}

void PetBehaviour::BeginWash()
{
    // Must run before the other wash steps; their amounts then depend on the dirt at the start,
    // whatever hygiene does meanwhile.
    washDirt = hygiene.GetEmptiness();
}

int PetBehaviour::GetDirtSpotCount(int max) const
{
    return SpotCount(hygiene.GetEmptiness(), max);
}

int PetBehaviour::GetRinseSpotCount(int max) const
{
    return SpotCount(hygiene.GetEmptiness(), max);
}

void PetBehaviour::ShampooDone(int shampoo)
{
    const int64_t s = shampoo;
    // Shampoo 1 on a half dirty pet: 306 * 32768 / 65536 = 153, 153 * 500 / 256 = 298, plus 500
    // makes 798.
    const int64_t bonus = s * 500 + Shift8((s * 50 + 256) * washDirt / kFull * 500);
    bond.AddCurved(RuleAmount(bonus));
    confidence.AddCurved(RuleAmount(bonus));
    if (shampoo == 1)
        fleaProtectionDay = Today() + 2;
    else if (shampoo == 2)
        ringWormProtectionDay = Today() + 2;
}

void PetBehaviour::RinseDone(int shampoo)
{
    // Shampoo 1 on a wholly dirty pet gives 296 * 200 / 256 = 231.
    const int amount = MulShift8((static_cast<int64_t>(shampoo) * 40 + 256) * washDirt / kFull, 200);
    bond.AddCurved(amount);
    confidence.AddCurved(amount);
}

void PetBehaviour::WashDone(int shampoo)
{
    const int amount = MulShift8((static_cast<int64_t>(shampoo) * 40 + 256) * washDirt / kFull, 100);
    bond.AddCurved(amount);
    confidence.AddCurved(amount);
    // The dirt washed off lands in the house, up to 4000 before the curve.
    hygieneHouse.SubtractCurved(RuleAmount(static_cast<int64_t>(washDirt) * 4000 / kFull));
}

void PetBehaviour::TowelStroke(bool withTheFur)
{
    if (withTheFur)
    {
        bond.AddCurved(20);
        return;
    }
    bond.SubtractCurved(20);
    health.SubtractCurved(100);
}

void PetBehaviour::Stroke()
{
    PetFrame(*this, repletion.Map(256, 128), 25);
}

void PetBehaviour::Rub()
{
    // Costs 280 * 20 / 256 = 21 energy a frame when starving and 7 when full.
    PetFrame(*this, repletion.Map(280, 100), 20);
}

void PetBehaviour::BigRubDone()
{
    const int64_t r = repletion.Map(32, 256);
    // Grows by 5 a day and reaches its cap on day 26.
    const int64_t c = std::clamp<int64_t>(static_cast<int64_t>(Today()) * 5, 0, 128);
    // At most (256 + 128) * 200 / 256 = 300, which bond receives twice, once straight and once
    // curved.
    const int amount = MulShift8(r + c, 200);
    bond.Add(amount);
    bond.AddCurved(amount);
    confidence.AddCurved(MulShift8(r + c, 100));
}

void PetBehaviour::TickleSpot(int spotIndex)
{
    // The index counts from 0, so a well fed pet gives 30 for the first spot and 90 for the third.
    bond.AddCurved(MulShift8(static_cast<int64_t>(repletion.Map(32, 256)) * (spotIndex + 1), 30));
}

void PetBehaviour::TickleSequenceDone(int spots)
{
    const int64_t r = repletion.Map(32, 256);
    bond.Add(MulShift8(spots * r, 20));
    bond.AddCurved(MulShift8(spots * r, 25));
}

int PetBehaviour::GetBondLevel() const
{
    // Rounds down: level 2 starts at 16384 and level 5 needs a completely full bond.
    return bond.Map(1, 5);
}

void PetBehaviour::DirtyHouse()
{
    hygieneHouse.Add(-(hygiene.GetEmptiness() / 4));
}

void PetBehaviour::WalkTick()
{
    PetProperty& walk = abilities[kAbilityWalk];
    walk.AddCurved(150);
    // Read before stamina rises at the end, so this tick is charged at the old fitness.
    const int64_t tiredness = stamina.Map(1600, 128);
    // Costs 195 with no stamina and hardly any walking skill, but 1 when both are full.
    energy.Add(-MulShift8(Shift8(tiredness * walk.Map(1600, 128)), 5));
    repletion.Add(-MulShift8(tiredness, 30));
    health.AddCurved(20);
    hygiene.SubtractCurved(8);
    stamina.AddCurved(50);
}

float PetBehaviour::GetWalkSpeed(float distance)
{
    DebugPrintf("\nIsoWalk: %d", Truncated(distance / 100.0f));
    const int top = Truncated(static_cast<double>(RandomInt(1200)) + std::min(distance / 70.0f, 1000.0f));
    // With no energy the speed is 3000 / 4096, about 0.73, whatever the draw.
    return static_cast<float>(energy.Map(0, top) + 3000) / 4096.0f;
}

int PetBehaviour::GetWanderRadius() const
{
    // A confident pet that is not yet bonded strays further.
    const int64_t boldness = static_cast<int64_t>(confidence.GetValue() - bond.GetValue()) * 128 / kFull + 255;
    // Equal confidence and bond give 255; a lead of 32768 reaches the limit of 319.
    return MulShift8(abilities[kAbilityWalk].Map(120, 40), std::clamp<int64_t>(boldness, 191, 319));
}

int PetBehaviour::GetFindRadius() const
{
    return MulShift8(abilities[kAbilityWalk].Map(30, 120), bond.Map(220, 330));
}

int PetBehaviour::GetDistractionRadius() const
{
    return MulShift8(abilities[kAbilityWalk].Map(100, 10), confidence.Map(300, 200));
}

int PetBehaviour::GetWanderChance() const
{
    // Update rests more often the higher this is. Full energy gives -10, which makes the pet set
    // out again.
    return energy.Map(25, -10);
}

int PetBehaviour::GetRestTime() const
{
    return energy.Map(50, 0);
}

void PetBehaviour::AttractionReached(int kind)
{
    if (GameData::IsWalkiesFind(kind))
    {
        health.SubtractCurved(500);
        hygiene.SubtractCurved(500);
        energy.Add(-200);
        return;
    }
    hygiene.SubtractCurved(300);
    energy.Add(-100);
}

void PetBehaviour::FindReward()
{
    confidence.AddCurved(1000);
}

bool PetBehaviour::TryUnlockMainMenu()
{
    GameData* data = GameData::Instance();
    const bool ready = data->GetDay() >= 1 && bond.GetValue() >= 20000 && hygiene.GetValue() >= 35000 &&
                       hygieneHouse.GetValue() >= 35000 && energy.GetValue() >= 30000 && health.GetValue() >= 30000 &&
                       repletion.GetValue() >= 30000;
    if (ready)
        data->Unlock(kLocationMainMenu);
    // Tells whether the conditions hold now, so it stays true on later calls.
    return ready;
}

bool PetBehaviour::TryUnlockWalkies()
{
    GameData* data = GameData::Instance();
    // Fetch must be open first, which LearnTrick sees to.
    const bool ready = data->GetDay() >= 4 && bond.GetValue() >= 25000 && hygiene.GetValue() >= 35000 &&
                       energy.GetValue() >= 35000 && health.GetValue() >= 35000 && repletion.GetValue() >= 35000 &&
                       confidence.GetValue() >= 25000 && abilities[kAbilityTricks].GetValue() >= 25000 &&
                       !data->IsLocked(kLocationFetch);
    if (ready)
        data->Unlock(kLocationWalkies1);
    return ready;
}
