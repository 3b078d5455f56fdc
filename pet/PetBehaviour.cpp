/*
 * Holds the pet's condition as numbers and applies the rules of passing time, sleep, illness and
 * cure to them. Init sets the starting values and reads the thresholds; the need and diagnosis
 * queries compare the properties with those thresholds and with the career day. PassTime and Sleep
 * scale many of their rates by AgeFactor, so an older pet changes more slowly. Illness is an id
 * with a counter: RollIllness starts both, Sleep and ApplyCure run the counter down, and at zero
 * or below the illness ends. Save and Load move this state through a stream in one fixed order.
 */
#include "pet/PetBehaviour.h"

#include "core/Debug.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "framework/BinaryStream.h"
#include "pet/DecimalText.h"
#include "pet/GameData.h"
#include "pet/RuleArithmetic.h"

#include <algorithm>
#include <cstdint>

// The eight properties get their names once here; Init then gives values and is also what Reset
// ends with.
PetBehaviour::PetBehaviour()
{
    energy.Init("Energy");
    confidence.Init("Confidence");
    bond.Init("Bond");
    repletion.Init("Repletion");
    hygiene.Init("Hygiene");
    hygieneHouse.Init("HygieneHouse");
    health.Init("Health");
    stamina.Init("Stamina");
    Init();
}

void PetBehaviour::Init()
{
    energy.SetValue(50000);
    confidence.SetValue(6000);
    bond.SetValue(8000);
    repletion.SetValue(50000);
    hygiene.SetValue(50000);
    hygieneHouse.SetValue(50000);
    health.SetValue(60000);
    stamina.SetValue(50000);
    for (PetProperty& ability : abilities)
    {
        ability.Init("Unknown");
        ability.SetValue(5000);
    }
    // IsImmune compares with >=, so a day of 0 still protects on day 0 and lapses from day 1.
    wormProtectionDay = 0;
    fleaProtectionDay = 0;
    ringWormProtectionDay = 0;
    std::fill(std::begin(minimumThresholds), std::end(minimumThresholds), 0);
    std::fill(std::begin(maximumThresholds), std::end(maximumThresholds), 0);
    std::fill(std::begin(emergencyThresholds), std::end(emergencyThresholds), 0);
    // Comes after the arrays are zeroed: if the file or its section is missing, all thresholds
    // stay 0.
    ReadThresholds();
}

void PetBehaviour::ReadThresholds()
{
    XmlParser parser;
    const std::unique_ptr<XmlNode> root = parser.Open(kThresholdsPath);
    if (root == nullptr)
    {
        DebugError("Cannot read the pet thresholds %s", kThresholdsPath);
        return;
    }
    const XmlNode* thresholds = root->FindChild("PropertyThresholds");
    if (thresholds == nullptr)
    {
        DebugError("%s has no PropertyThresholds", kThresholdsPath);
        return;
    }
    // Children are matched to property types by position, not by name, so their order in the file
    // must follow PetPropertyType. At most eight are read; the ability slot stays 0, and a shorter
    // list leaves the remaining types at 0.
    const int count = std::min(thresholds->GetChildCount(), static_cast<int>(kPropertyStamina) + 1);
    for (int type = 0; type < count; ++type)
    {
        const XmlNode* node = thresholds->GetChild(type);
        minimumThresholds[type] = DecimalValue(node->GetAttribute("min"));
        maximumThresholds[type] = DecimalValue(node->GetAttribute("max"));
        emergencyThresholds[type] = DecimalValue(node->GetAttribute("emergency"));
    }
}

void PetBehaviour::Reset()
{
    // The abilities are rebuilt by Init.
    energy.Reset();
    confidence.Reset();
    bond.Reset();
    repletion.Reset();
    hygiene.Reset();
    hygieneHouse.Reset();
    health.Reset();
    stamina.Reset();
    commandGiven = false;
    lastCommandPassed = false;
    illnessCounter = 0;
    trickCount = 0;
    washDirt = 0;
    commandStreak = 0;
    tugTicks = 0;
    tugForceSum = 0;
    tugPoints = 0;
    tugTimer = 0.0f;
    tugPullLimit = 0;
    lastCommandAbility = -1;
    lastCommandTime = -60000;
    illness = kIllnessNone;
    lastCureDay = -1;
    trickLevel = 1;
    Init();
}

// The pointer leads into this object, so writes through it change the pet directly. Types 9 and 10
// give null, which lets kPropertyNothing be passed in.
PetProperty* PetBehaviour::GetProperty(int type, int abilityIndex)
{
    switch (type)
    {
    case kPropertyEnergy: return &energy;
    case kPropertyConfidence: return &confidence;
    case kPropertyBond: return &bond;
    case kPropertyRepletion: return &repletion;
    case kPropertyHygiene: return &hygiene;
    case kPropertyHygieneHouse: return &hygieneHouse;
    case kPropertyHealth: return &health;
    case kPropertyStamina: return &stamina;
    case kPropertyAbility:
        if (abilityIndex >= 0 && abilityIndex < kAbilityCount)
            return &abilities[abilityIndex];
        return nullptr;
    default: return nullptr;
    }
}

int PetBehaviour::GetThreshold(int type) const
{
    if (type < 0 || type >= kTypeCount)
        return 0;
    // The weight runs from 0 to 256 and stays there after day 90. On day 45 it is 45 * 256 / 90 =
    // 128, so a minimum of 1000 and a maximum of 3000 give 2000.
    const int64_t weight = std::clamp(GameData::Instance()->GetDay() * 256 / 90, 0, 256);
    return static_cast<int>(Shift8(weight * maximumThresholds[type] + (256 - weight) * minimumThresholds[type]));
}

bool PetBehaviour::IsBelowThreshold(int type)
{
    const PetProperty* property = GetProperty(type);
    return property != nullptr && property->GetValue() < GetThreshold(type);
}

bool PetBehaviour::IsEmergency(int type)
{
    const PetProperty* property = GetProperty(type);
    // The null test comes first and also guards the array: a type outside 0 to 8 has no property,
    // so the index is not used.
    return property != nullptr && property->GetValue() < emergencyThresholds[type];
}

// The order is the priority: the first property in emergency is the answer, even if a later one is
// worse.
int PetBehaviour::GetUrgentNeed()
{
    static const int kOrder[] = {kPropertyHealth,  kPropertyEnergy,  kPropertyRepletion,    kPropertyConfidence,
                                 kPropertyBond,    kPropertyHygiene, kPropertyHygieneHouse, kPropertyStamina};
    for (int type : kOrder)
    {
        if (IsEmergency(type))
            return type;
    }
    return kPropertyNothing;
}

// Uses the day-dependent thresholds, not the emergency ones, and a different priority from
// GetUrgentNeed: confidence and stamina come last.
int PetBehaviour::GetDiagnosis()
{
    static const int kOrder[] = {kPropertyHealth,       kPropertyRepletion, kPropertyEnergy, kPropertyHygiene,
                                 kPropertyHygieneHouse, kPropertyBond};
    for (int type : kOrder)
    {
        if (IsBelowThreshold(type))
            return type;
    }
    const GameData* data = GameData::Instance();
    // Confidence only matters once the pet has a game to show it in.
    const bool playsGames = !data->IsLocked(kLocationFetch) || !data->IsLocked(kLocationHunt);
    if (playsGames && IsBelowThreshold(kPropertyConfidence))
        return kPropertyConfidence;
    if (IsBelowThreshold(kPropertyStamina))
        return kPropertyStamina;
    return kPropertyNothing;
}

bool PetBehaviour::IsAllRight()
{
    return !IsIll() && GetDiagnosis() == kPropertyNothing;
}

bool PetBehaviour::CanPlay()
{
    // Illnesses up to kIllnessCold do not stop play by themselves. Repletion exactly at its
    // emergency threshold still allows it.
    if (illness >= kIllnessGeneral || IsEmergency(kPropertyEnergy) || IsEmergency(kPropertyHealth))
        return false;
    return repletion.GetValue() >= emergencyThresholds[kPropertyRepletion];
}

int PetBehaviour::AgeFactor()
{
    return GameData::Instance()->MapByDay(256, 128);
}

void PetBehaviour::PassTime(int minutes)
{
    // The arithmetic is 64-bit because the products outgrow an int: 256 * 130 per minute passes
    // its range after about 64,500 minutes.
    const int64_t k = AgeFactor();
    const int64_t m = minutes;
    // Read before repletion drops below, so the whole span is charged at the rate it began with.
    // Under 12000 the energy loss doubles.
    const int64_t hunger = repletion.GetValue() >= 12000 ? 1 : 2;
    int64_t dirt = 0;
    if (!IsIll())
    {
        // With a factor of 256 a healthy, fed pet loses 100 energy a minute; with 128 it loses 50.
        // The rates of an ill pet in the other branch ignore age.
        energy.Add(RuleAmount(Shift8(hunger * k * m * -100)));
        dirt = Shift8(k * m * -30);
    }
    else
    {
        energy.Add(RuleAmount(hunger * m * -200));
        dirt = m * -100;
    }
    hygiene.Add(RuleAmount(dirt));
    hygieneHouse.Add(RuleAmount(dirt));
    repletion.Add(RuleAmount(Shift8(k * m * -130)));
    const int loss = RuleAmount(Shift8(k * m * 40));
    bond.SubtractCurved(loss);
    confidence.SubtractCurved(loss);
    hygiene.SubtractCurved(loss);
    hygieneHouse.SubtractCurved(loss);
    // Uses the values after the losses above, so neglect in this same span already counts. The
    // floor of -300 limits the health loss to 300 a minute, however bad all three are.
    int64_t wellBeing = repletion.Map(-400, 400) + hygieneHouse.Map(-400, 400) + hygiene.Map(-400, 400);
    wellBeing = std::max<int64_t>(wellBeing, -300);
    health.Add(RuleAmount(wellBeing * m));
}

void PetBehaviour::Sleep(int minutes)
{
    DebugPrintf("\nSleep: %d", minutes);
    const int64_t m = minutes;
    const int64_t a = m * AgeFactor();
    repletion.SubtractCurved(RuleAmount(Shift8(a * 45)));
    stamina.SubtractCurved(RuleAmount(m * 5));
    bond.SubtractCurved(RuleAmount(Shift8(a * 20)));
    confidence.SubtractCurved(RuleAmount(Shift8(a * 20)));
    for (PetProperty& ability : abilities)
        ability.SubtractCurved(RuleAmount(Shift8(a * 5)));
    // Healthy pets return inside this branch, so the slower recovery and the illness counter below
    // concern ill pets only.
    if (!IsIll())
    {
        energy.Add(RuleAmount(m * 100));
        hygiene.SubtractCurved(RuleAmount(Shift8(a * 30)));
        hygieneHouse.SubtractCurved(RuleAmount(Shift8(a * 30)));
        health.AddCurved(RuleAmount(m * 30));
        return;
    }
    energy.Add(RuleAmount(m * 50));
    hygiene.SubtractCurved(RuleAmount(m * 70));
    hygieneHouse.SubtractCurved(RuleAmount(m * 70));
    health.AddCurved(RuleAmount(m * 15));
    // Fleas, ring worm, worms and cold wear off at half speed: 480 minutes take 240 off the
    // counter, but the full 480 for the higher ids.
    illnessCounter -= illness <= kIllnessCold ? minutes / 2 : minutes;
    if (illnessCounter <= 0)
        illness = kIllnessNone;
}

// The protection day itself still counts. Cold and the general illness have no protection.
bool PetBehaviour::IsImmune(int illnessId) const
{
    const int today = GameData::Instance()->GetDay();
    switch (illnessId)
    {
    case kIllnessFleas: return fleaProtectionDay >= today;
    case kIllnessRingWorm: return ringWormProtectionDay >= today;
    case kIllnessWorms: return wormProtectionDay >= today;
    default: return false;
    }
}

void PetBehaviour::RollIllness()
{
    if (IsIll() || health.GetValue() >= 35000)
        return;
    const int chance = health.Map(10, 1);
    DebugPrintf("\nIllness Chance: %i", chance);
    // A roll equal to the chance still leads on to an illness.
    if (RandomInt(100) > chance)
        return;
    const int id = RandomInt(5);
    // An immune pet gets off entirely; no other illness is drawn in its place.
    if (IsImmune(id))
        return;
    illness = id;
    // Poorer health allows a longer course: at 30000 the random part is drawn from 355. Health is
    // below 35000 here, so that bound is at least 305.
    illnessCounter = 500 + RandomInt((65536 - health.GetValue()) / 100);
}

// One cure need not end the illness: a counter of 700 falls to 200 and the second cure ends it.
// The counter may go negative; RollIllness sets it anew.
void PetBehaviour::ApplyCure()
{
    health.AddCurved(10000);
    illnessCounter -= 500;
    if (illnessCounter <= 0)
        illness = kIllnessNone;
    lastCureDay = GameData::Instance()->GetDay();
}

// The order and width of these writes are the format, so any change here must be mirrored in Load.
// Negative values such as kIllnessNone go out as unsigned words and regain their sign through the
// int32_t cast there.
void PetBehaviour::Save(BinaryStream& stream) const
{
    const int words[] = {illness, illnessCounter, lastCureDay, wormProtectionDay, fleaProtectionDay, ringWormProtectionDay};
    for (int word : words)
        stream.WriteU32(static_cast<uint32_t>(word));
    for (const PetProperty* property : {&energy, &confidence, &bond, &repletion, &hygiene, &hygieneHouse, &health, &stamina})
        property->Save(stream);
    for (const PetProperty& ability : abilities)
        ability.Save(stream);
    stream.WriteU32(static_cast<uint32_t>(trickCount));
    stream.WriteU32(static_cast<uint32_t>(trickLevel));
}

void PetBehaviour::Load(BinaryStream& stream)
{
    for (int* word : {&illness, &illnessCounter, &lastCureDay, &wormProtectionDay, &fleaProtectionDay, &ringWormProtectionDay})
        *word = static_cast<int32_t>(stream.ReadU32());
    for (PetProperty* property : {&energy, &confidence, &bond, &repletion, &hygiene, &hygieneHouse, &health, &stamina})
        property->Load(stream);
    for (PetProperty& ability : abilities)
        ability.Load(stream);
    trickCount = static_cast<int32_t>(stream.ReadU32());
    trickLevel = static_cast<int32_t>(stream.ReadU32());
    // A saved block is trusted only within the ranges the rules produce.
    if (illness < kIllnessNone || illness > kIllnessLast)
    {
        // An unknown id becomes no illness, and its counter goes too, since it belonged to that
        // illness.
        illness = kIllnessNone;
        illnessCounter = 0;
    }
    illnessCounter = std::clamp(illnessCounter, -kMaxIllnessCourse, kMaxIllnessCourse);
    trickCount = std::clamp(trickCount, 0, kMaxTrickCount);
    trickLevel = std::clamp(trickLevel, 1, kMaxTrickLevel);
}
