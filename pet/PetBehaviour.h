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
    // No rule starts it, but it counts as serious.
    kIllnessLast = 5,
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
    static constexpr int kPerfectCommandLevel = 96;
    static constexpr int kMaxTrickLevel = 7;
    static constexpr int kMaxTrickCount = 80;
    static constexpr int kMaxIllnessCourse = 65536;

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

    // Care: feeding, treats, washing, petting and the house.
    void Feed(int food);
    // Takes one treat of the career's; a treat soon after a training command
    // also rewards (or, after a failed command, punishes) that command.
    void GiveTreat();
    void BeginWash();
    int GetDirtSpotCount(int max) const;
    int GetRinseSpotCount(int max) const;
    void ShampooDone(int shampoo);
    void RinseDone(int shampoo);
    void WashDone(int shampoo);
    void TowelStroke(bool withTheFur);
    void Stroke();
    void Rub();
    void BigRubDone();
    void TickleSpot(int spotIndex);
    void TickleSequenceDone(int spots);
    int GetBondLevel() const;
    void DirtyHouse();

    // Walks: one tick per second on the leash, the values the walk path
    // steers by, and what the pet meets on the way.
    void WalkTick();
    float GetWalkSpeed(float distance);
    int GetWanderRadius() const;
    int GetFindRadius() const;
    int GetDistractionRadius() const;
    int GetWanderChance() const;
    int GetRestTime() const;
    void AttractionReached(int kind);
    void FindReward();

    // True (and the place unlocked) once the pet is ready for it.
    bool TryUnlockMainMenu();
    bool TryUnlockWalkies();

    // Training commands given through the command gauge.
    int AuthorityThreshold(int ability);
    int DistanceThreshold(int distance) const;
    static int GetPerfectCommandLevel() { return kPerfectCommandLevel; }
    void CommandPassed(int gauge, int ability);
    void CommandFailed(int gauge, int ability);
    void ObstacleSucceeded(int ability);
    void ResetCommandStreak() { commandStreak = 0; }

    // Fetch.
    bool WillAutoFetch(int distance) const;
    bool WillCatchInAir(int distance);
    void FetchDone(bool autoFetch, bool autoReturn, bool catchInAir, bool item);

    // Hunt.
    void HuntCatch(int toy);
    void HuntMiss(int toy, int distance);
    float GetHuntSteering() const;
    float GetHuntGravity() const;
    static float GetLureElasticity(int k);

    // Tug of war.
    int TugStart();
    void TugPull(int force);
    void TugRopeRelease();
    void TugRopeTooStrong();
    void TugPetLoses();
    void TugPlayerLoses();
    // How hard the pet pulls back: 0.211 without tug ability down to 0.011.
    float GetTugPullFactor() const;

    // Tricks.
    void PerformTrick(int trick);
    // Counts one more learnt trick; true when that opens fetch and hunt.
    bool LearnTrick();
    int GetTrickThreshold() const;

    // Arenas and the beauty contest; places are 0-based, 0 wins.
    int LeapArenaPlace(int faults);
    int AgilityArenaPlace(int faults);
    int GetBeautyRanking();
    void ContestResult(int place);
    static int MatchTheme(int body, int neck, int hat);
    static int GetThemeFitting();
    static int GetTopThemeMatch();
    static int CountEquippedGroups();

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
    // Whether the last command was obeyed; decides the treat's command bonus.
    bool lastCommandPassed = false;
    int commandStreak = 0;
    int tugTicks = 0;
    int tugForceSum = 0;
    int tugPoints = 0;
    float tugTimer = 0.0f;
    int tugPullLimit = 0;

private:
    void ReadThresholds();
    // The ability of that index, or null for -1 and anything outside 0..8.
    PetProperty* FindAbility(int ability);
    void RememberCommand(int ability, bool passed);
    // The tug ability's change and the dirt of the game's ticks, logged.
    void FinishTug(const char* ending, int abilityChange, int hygienePerTick);
    // The age factor: 256 on day 0 falling to 128 on day 90 and later.
    static int AgeFactor();
};
