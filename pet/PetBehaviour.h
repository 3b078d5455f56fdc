#pragma once

#include "core/Singleton.h"
#include "pet/PetProperty.h"

class BinaryStream;

// Selects one of the pet's values; also the answer of the need and
// diagnosis queries.
enum PetPropertyType
{
    kPropertyEnergy = 0,
    kPropertyConfidence = 1,
    kPropertyBond = 2,
    kPropertyRepletion = 3,
    kPropertyHygiene = 4,
    kPropertyHygieneHouse = 5,
    kPropertyHealth = 6,
    kPropertyStamina = 7,
    kPropertyAbility = 8,
    kPropertyNothing = 10,
};

enum PetAbility
{
    kAbilityFetch = 0,
    kAbilityHunt = 1,
    kAbilityWalk = 2,
    kAbilityTug = 3,
    kAbilityTricks = 4,
    kAbilityObstacle0 = 5,
    kAbilityObstacle1 = 6,
    kAbilityObstacle2 = 7,
    kAbilityObstacle3 = 8,
    kAbilityCount = 9,
};

enum IllnessId
{
    kIllnessNone = -1,
    kIllnessFleas = 0,
    kIllnessRingWorm = 1,
    kIllnessWorms = 2,
    kIllnessCold = 3,
    kIllnessGeneral = 4,
};

// The pet's mind and body in numbers: eight properties, nine abilities, the
// illness and its protections, the thresholds of
// "<PP>\Petbehaviour\Petbehaviour.xml", and the rules by which game time,
// sleep and illness move them.
class PetBehaviour : public Singleton<PetBehaviour>
{
public:
    static constexpr const char* kThresholdsPath = "<PP>\\Petbehaviour\\Petbehaviour.xml";
    static constexpr int kTypeCount = 9;

    PetBehaviour();
    ~PetBehaviour() override = default;

    void Init();
    // A new pet.
    void Reset();

    // Type 8 gives the ability of that index; other types ignore the index;
    // null outside 0..8.
    PetProperty* GetProperty(int type, int abilityIndex = 0);

    bool IsIll() const { return illness != kIllnessNone; }
    bool IsSeriouslyIll() const { return illness > 3; }
    // Below the threshold that moves from "min" on day 0 to "max" from day 90.
    bool IsBelowThreshold(int type);
    bool IsEmergency(int type);
    int GetThreshold(int type) const;
    int GetUrgentNeed();
    int GetDiagnosis();
    bool IsAllRight();
    bool CanPlay();

    void PassTime(int minutes);
    void Sleep(int minutes);
    void RollIllness();
    bool IsImmune(int illnessId) const;
    void ApplyCure();

    // The pet block of a save slot: illness, counter, cure and protection
    // days, the eight properties, the nine abilities, the trick count and level.
    void Save(BinaryStream& stream) const;
    void Load(BinaryStream& stream);

    PetProperty energy;
    PetProperty confidence;
    PetProperty bond;
    PetProperty repletion;
    PetProperty hygiene;
    PetProperty hygieneHouse;
    PetProperty health;
    PetProperty stamina;
    PetProperty abilities[kAbilityCount];

    int illness = kIllnessNone;
    int illnessCounter = 0;
    int wormProtectionDay = 0;
    int fleaProtectionDay = 0;
    int ringWormProtectionDay = 0;
    int lastCureDay = -1;
    int trickCount = 0;
    int trickLevel = 1;
    int minimumThresholds[kTypeCount] = {};
    int maximumThresholds[kTypeCount] = {};
    int emergencyThresholds[kTypeCount] = {};
    int washDirt = 0;
    int lastCommandAbility = -1;
    int lastCommandTime = -60000;
    bool commandGiven = false;
    int commandStreak = 0;
    int tugTicks = 0;
    int tugForceSum = 0;
    int tugPoints = 0;
    float tugTimer = 0.0f;
    int tugPullLimit = 0;

private:
    void ReadThresholds();
    // The age factor: 256 on day 0 falling to 128 on day 90 and later.
    static int AgeFactor();
};
