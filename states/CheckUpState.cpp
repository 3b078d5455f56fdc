/*
 * Examines the pet once on entry, poses it to match the finding, shows a verdict and sells a cure
 * where one can help. The scene file supplies poses, prices and health ranges, so Examine runs
 * after it is loaded, while the cure button is built before it because LoadScene places the
 * button. A click goes through OnMessage to BuyCure, which takes the money and sets kCureBought.
 * StepPhase then gives the cure, shows the result for a while and goes back. ExitState steps in if
 * the player leaves between paying and curing.
 */
#include "states/CheckUpState.h"

#include "core/Debug.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "framework/Animation.h"
#include "framework/NDSImage.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/SceneDescription.h"
#include "states/base/SceneXml.h"

#include <algorithm>
#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, CheckUpState)

namespace checkupstate
{
// Indexed by the property number, so the order has to follow the property values from energy to
// stamina.
const char* const kDiagnosisKeys[] = {"BadEnergy",     "BadConfidence",   "BadBond",   "BadRepletion",
                                      "BadPetHygiene", "BadHouseHygiene", "BadHealth", "BadStamina"};
// Indexed by the illness number. The last two illnesses share one text, which DiagnoseIllness
// fills in differently.
const char* const kIllnessKeys[] = {"FleasText", "RingWormText", "WormsText", "ColdText", "GeneralIllnessText",
                                    "GeneralIllnessText"};
constexpr const char* kInvalidDiagnosis = "Invalid";

// The first `wanted` children of a list, or fewer when the list is short
// (logged: the places it lacks stay at their defaults).
int ListedChildren(const XmlNode& list, int wanted)
{
    const int count = list.GetChildCount();
    if (count < wanted)
        DebugError("CheckUpState: \"%s\" gives %d of %d entries; the others stay at 0\n", list.GetTag().c_str(), count,
                   wanted);
    // Surplus children are ignored as well: with 4 wanted, a list of 6 gives 4 and a list of 3
    // gives 3.
    return std::min(count, wanted);
}
}

CheckUpState::CheckUpState() = default;

CheckUpState::~CheckUpState()
{
    m_background.Release();
}

// Turns an illness into its place in the price list. Illnesses without a cure of their own, and
// unknown numbers, fall to entry 0, the general cure.
int CheckUpState::CureIndex(int illness)
{
    switch (illness)
    {
    case kIllnessFleas: return 1;
    case kIllnessRingWorm: return 2;
    case kIllnessWorms: return 3;
    default: return 0;
    }
}

// Null stands for a number outside the table; the caller then shows the invalid text instead of
// reading past the end.
const char* CheckUpState::DiagnosisKey(int property)
{
    if (property < kPropertyEnergy || property > kPropertyStamina)
        return nullptr;
    return checkupstate::kDiagnosisKeys[property];
}

const char* CheckUpState::IllnessKey(int illness)
{
    return illness >= kIllnessFleas && illness <= kIllnessLast ? checkupstate::kIllnessKeys[illness] : nullptr;
}

int CheckUpState::GaugeValue(int illnessCounter)
{
    // Widened before multiplying, so a huge counter cannot overflow, and multiplied before
    // dividing, so small counters are not rounded to 0. Half of kFullIllnessCounter gives half of
    // Gauge::kFull; a negative counter is clamped to 0.
    const long long value = static_cast<long long>(illnessCounter) * Gauge::kFull / kFullIllnessCounter;
    return static_cast<int>(std::clamp<long long>(value, 0, Gauge::kFull));
}

int CheckUpState::AmbientSound(int animation, bool dog)
{
    switch (animation)
    {
    case kStandAnimation:
    case kDogIllAnimation:
    case kDogTiredAnimation:
    case kCatTiredAnimation:
    case kCatIllAnimation:
        return dog ? kDogCalmSound : kCatCalmSound;
    case kInBedAnimation:
    case kDogVeryIllAnimation:
    case kCatVeryIllAnimation:
    {
        // One draw serves both lists, so the dog and cat lists each need kPoorlySoundChoices
        // entries.
        const int choice = RandomInt(kPoorlySoundChoices);
        return dog ? kDogPoorlySounds[choice] : kCatPoorlySounds[choice];
    }
    default:
        return kOtherAnimationSound;
    }
}

int CheckUpState::GetCurePrice(int cure) const
{
    // An index outside the list costs 0 instead of reading past the array.
    return cure >= 0 && cure < kCureCount ? m_curePrices[static_cast<size_t>(cure)] : 0;
}

const CheckUpState::HealthRange& CheckUpState::GetHealthRange(int range) const
{
    // Static, because a reference to it is returned.
    static const HealthRange kNone;
    return range >= 0 && range < kHealthRangeCount ? m_healthRanges[static_cast<size_t>(range)] : kNone;
}

const Vector3& CheckUpState::GetPosePosition(int pose) const
{
    // A pose out of range falls to the nearest one: -1 becomes 0 and a number too high becomes the
    // last pose.
    return m_posePositions[static_cast<size_t>(std::clamp(pose, 0, kPoseCount - 1))];
}

const Quaternion& CheckUpState::GetPoseOrientation(int pose) const
{
    return m_poseOrientations[static_cast<size_t>(std::clamp(pose, 0, kPoseCount - 1))];
}

void CheckUpState::InitState()
{
    BaseState::InitState();
    SetBackState("MiniGameMenuState");
    GetButtonHud()->treatBarShown = false;
    // Every flag of the info box off: the verdict, which names the cure's
    // price, stays up while the player decides, without OK and without the
    // day and time over it.
    InfoBox* info = GetInfoBox();
    info->okShown = false;
    info->autoFadeOut = false;
    info->clockShown = false;

    const bool dog = GameData::Instance()->IsDog();
    Pet* pet = Pet::Instance();
    AnimationManager* animations = AnimationManager::Instance();
    // Old weights are cleared before the breathing weight is set below; the other way round the
    // breathing would be wiped out.
    pet->ClearAnimationWeights();
    animations->LoadPetAnimations(pet, kStandAnimation);
    animations->LoadPetAnimations(pet, kBreathingAnimation);
    // Has to follow the loading, since SetBreathing does nothing while the animation is absent.
    SetBreathing(dog ? 1.0f : 0.0f);
    if (dog)
        animations->LoadPetAnimations(pet, kFirstDogAnimation, kLastDogAnimation);
    else
        animations->LoadPetAnimations(pet, kFirstCatAnimation, kLastCatAnimation);

    // Built before the scene is loaded, because LoadScene writes the button's position into its
    // sprite.
    BuildCureButton();
    m_background.Load(kBackgroundFile);
    LoadSceneXml(kSceneFile);

    // Poses, prices and health ranges must be in place by now; before LoadSceneXml they would
    // still hold their defaults.
    Examine();
    m_loaded = true;
}

// The scene holds the image and the sprite, and the button works with a borrowed pointer. A
// missing picture still gives a button, with a null sprite, because the rest of the class calls
// m_cureButton without testing it.
void CheckUpState::BuildCureButton()
{
    NDSImage* image = m_scene.AddImage(kButtonImageName, kButtonFile);
    Sprite* sprite = nullptr;
    if (image != nullptr)
        sprite = m_scene.AddSprite(kCureSpriteName,
                                   std::make_unique<ImageSprite>(image,
                                                                 NDSIntRect(0, 0, kCureFrames * kCureFrameWidth,
                                                                            kCureFrameHeight),
                                                                 kCureFrames, kCureFrameWidth, kCureFrameHeight));
    if (sprite == nullptr)
        DebugError("CheckUpState: the cure button has no picture (%s)\n", kButtonFile);
    m_cureButton = std::make_unique<Button>(sprite, kCureFrames);
    m_cureButton->RegisterListener(this);
}

void CheckUpState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    // Each section below is optional; one that is missing leaves its values as they were.
    if (node == nullptr)
        return;
    if (const XmlNode* poses = node->FindChild("Animations"))
        ReadPoses(*poses);
    if (const XmlNode* cures = node->FindChild("Cures"))
        ReadCures(*cures);
    if (const XmlNode* buttons = node->FindChild("Buttons"))
    {
        const XmlNode* cure = buttons->FindChild("Cure");
        // Null when the scene is read before the button exists or when its picture is missing; the
        // position is then skipped.
        Sprite* sprite = m_cureButton != nullptr ? m_cureButton->GetSprite() : nullptr;
        if (cure != nullptr && sprite != nullptr)
        {
            // Held near the screen, so that measuring the stylus from the
            // button stays in range.
            sprite->x = SceneXml::ReadBoundedInt(*cure, "x", "CheckUpState");
            sprite->y = SceneXml::ReadBoundedInt(*cure, "y", "CheckUpState");
        }
    }
    if (const XmlNode* ranges = node->FindChild("HealthThresholds"))
        ReadHealthRanges(*ranges);
}

void CheckUpState::ReadPoses(const XmlNode& node)
{
    const int count = checkupstate::ListedChildren(node, kPoseCount);
    // A child's place in the list is its pose number.
    for (int pose = 0; pose < count; ++pose)
        SceneDescription::ReadTransform(*node.GetChild(pose), m_posePositions[static_cast<size_t>(pose)],
                                        m_poseOrientations[static_cast<size_t>(pose)]);
}

void CheckUpState::ReadCures(const XmlNode& node)
{
    const int count = checkupstate::ListedChildren(node, kCureCount);
    // The order of the list has to match CureIndex: general cure first, then fleas, ringworm and
    // worms.
    for (int cure = 0; cure < count; ++cure)
    {
        int price = SceneXml::ReadInt(*node.GetChild(cure), "price");
        // A negative price would pay the player for the cure.
        if (price < 0)
        {
            DebugError("CheckUpState: cure %d has the price %d; it is free\n", cure, price);
            price = 0;
        }
        m_curePrices[static_cast<size_t>(cure)] = price;
    }
}

void CheckUpState::ReadHealthRanges(const XmlNode& node)
{
    const int count = checkupstate::ListedChildren(node, kHealthRangeCount);
    // The order runs from healthy to very ill, as DiagnoseWeakPet reads it. The bounds are
    // compared with a percentage, not with the raw health value.
    for (int range = 0; range < count; ++range)
    {
        const XmlNode& entry = *node.GetChild(range);
        m_healthRanges[static_cast<size_t>(range)] = {SceneXml::ReadInt(entry, "min"), SceneXml::ReadInt(entry, "max")};
    }
}

// Sorts the pet into one of three cases: all right, weak without an illness, or ill. The cure
// button stays enabled just for an illness that is not serious. The first two cases return before
// BuildThermometer, so m_gauge stays null for them.
void CheckUpState::Examine()
{
    PetBehaviour* pet = PetBehaviour::Instance();
    const bool dog = GameData::Instance()->IsDog();
    if (pet->IsAllRight())
    {
        ShowText(NDSTextManager::Instance()->FormatText("AllRight", GameData::Instance()->GetPetName()),
                 kAllRightPosition);
        PlacePose(kPoseHealthy, kStandAnimation);
        m_cureButton->Disable();
        return;
    }
    if (!pet->IsIll())
    {
        DiagnoseWeakPet();
        m_cureButton->Disable();
        return;
    }
    if (dog)
    {
        // A dog keeps the full breathing weight set in InitState while it lies in bed.
        PlacePose(kPoseVeryIll, kInBedAnimation);
    }
    else
    {
        PlacePose(kPoseVeryIll, kCatVeryIllAnimation);
        SetBreathing(0.0f);
    }
    DiagnoseIllness(pet->illness);
    // The verdict and the thermometer are still shown, but there is nothing to buy; BuyCure tests
    // the same condition again.
    if (pet->IsSeriouslyIll())
        m_cureButton->Disable();
    BuildThermometer(pet->illnessCounter);
}

void CheckUpState::DiagnoseWeakPet()
{
    PetBehaviour* pet = PetBehaviour::Instance();
    const bool dog = GameData::Instance()->IsDog();
    const char* key = DiagnosisKey(pet->GetDiagnosis());
    ShowText(key != nullptr ? NDSTextManager::Instance()->FormatText(key, GameData::Instance()->GetPetName())
                            : std::string(checkupstate::kInvalidDiagnosis),
             kVerdictPosition);

    // Turns raw health into a percentage, rounded down: half of PetProperty::kFull gives 50. The
    // wider type keeps the multiplication by 100 from overflowing.
    const int percent = static_cast<int>(static_cast<long long>(pet->health.GetValue()) * 100 / PetProperty::kFull);
    // The tired pose is the starting point and also the answer when the percentage lies in none of
    // the four ranges. Ranges are tried in order, so where two overlap the healthier one wins.
    int pose = kPoseTired;
    int animation = dog ? kDogTiredAnimation : kCatTiredAnimation;
    if (m_healthRanges[0].Contains(percent))
    {
        // Healthy enough, but a tired pet still shows it.
        if (!pet->IsBelowThreshold(kPropertyEnergy))
        {
            pose = kPoseHealthy;
            animation = kStandAnimation;
        }
    }
    else if (m_healthRanges[1].Contains(percent))
    {
        // The tired pose.
    }
    else if (m_healthRanges[2].Contains(percent))
    {
        pose = kPoseIll;
        animation = dog ? kDogIllAnimation : kCatIllAnimation;
    }
    else if (m_healthRanges[3].Contains(percent))
    {
        pose = kPoseVeryIll;
        animation = dog ? kDogVeryIllAnimation : kCatVeryIllAnimation;
    }
    PlacePose(pose, animation);
    // Comes after PlacePose, which puts the former breathing weight back. Without it a dog would
    // go on breathing on top of the weaker poses.
    if (pose != kPoseHealthy)
        SetBreathing(0.0f);
}

// Picks the text by illness and fills in the pet's name plus one value. Fleas, for example, lead
// to CureIndex 1 and so to the second price of the list. The last illness passes its price as a
// string, because it shares its text with the general illness, which passes a word.
void CheckUpState::DiagnoseIllness(int illness)
{
    const NDSTextManager* texts = NDSTextManager::Instance();
    const char* name = GameData::Instance()->GetPetName();
    const char* key = IllnessKey(illness);
    if (key == nullptr)
    {
        ShowText(checkupstate::kInvalidDiagnosis, kVerdictPosition);
        return;
    }
    // The general illness text takes a word: the name of the illness, or for
    // the last illness the price of the general cure written out.
    if (illness == kIllnessGeneral)
        ShowText(texts->FormatText(key, name, kGeneralIllnessWord), kVerdictPosition);
    else if (illness == kIllnessLast)
        ShowText(texts->FormatText(key, name, std::to_string(GetCurePrice(CureIndex(illness)))), kVerdictPosition);
    else
        ShowText(texts->FormatText(key, name, GetCurePrice(CureIndex(illness))), kVerdictPosition);
}

void CheckUpState::BuildThermometer(int illnessCounter)
{
    auto background = std::make_unique<ImageSprite>(NDSImage::Create(kThermometerBackgroundFile),
                                                    NDSIntRect(0, 0, kGaugeBackgroundWidth, kGaugeBackgroundHeight));
    // The picture was created just for this sprite, so the sprite owns it; the bar's picture below
    // belongs to the scene and is not marked that way.
    background->owns = true;
    background->x = kGaugeBackgroundX;
    background->y = kGaugeBackgroundY;
    background->depth = kGaugeBackgroundDepth;
    m_gaugeBackground = std::move(background);

    NDSImage* image = m_scene.AddImage(kGaugeImageName, kThermometerFile);
    // Without the bar m_gauge stays null, and RenderState then leaves out the background as well.
    if (image == nullptr)
    {
        DebugError("CheckUpState: the thermometer has no picture (%s)\n", kThermometerFile);
        return;
    }
    // The two frames lie one above the other, hence the doubled height of the source rectangle.
    auto* bar = new ImageSprite(image, NDSIntRect(0, 0, kGaugeWidth, 2 * kGaugeFrameHeight), 2, kGaugeWidth,
                                kGaugeFrameHeight);
    bar->x = kGaugeX;
    bar->y = kGaugeY;
    bar->depth = kGaugeDepth;
    m_gauge = std::make_unique<Gauge>(bar);
    // A counter from a damaged save must not leave the bar out of range.
    m_gauge->value = GaugeValue(illnessCounter);
}

void CheckUpState::PlacePose(int pose, int animation)
{
    Pet* pet = Pet::Instance();
    const Animation* breathing = AnimationManager::Instance()->GetPetAnimation(kBreathingAnimation);
    // The weight is read before PlayAnimation and put back after it, so starting a pose cannot
    // alter the breathing. Callers that want another weight have to set it after this method.
    const float breathingWeight = breathing != nullptr ? breathing->GetWeight() : 0.0f;
    pet->PlayAnimation(animation, true, 0.0f);
    SetBreathing(breathingWeight);
    const Vector3& position = GetPosePosition(pose);
    pet->SetPosition(position.x, position.y, position.z);
    pet->SetOrientation(GetPoseOrientation(pose));
    m_pose = pose;
}

// Does nothing when the breathing animation is not loaded.
void CheckUpState::SetBreathing(float weight)
{
    if (Animation* breathing = AnimationManager::Instance()->GetPetAnimation(kBreathingAnimation))
        breathing->SetWeight(weight);
}

void CheckUpState::ShowText(const std::string& text, int position)
{
    ShowInfoBox(text.c_str(), "", nullptr, position, false);
}

void CheckUpState::ExitState()
{
    // A cure paid for but not yet given (the player left or the day ended in
    // between) is given now: the money is already gone.
    if (m_phase == kCureBought)
        ApplyBoughtCure();
    // The button and the gauge use pictures held by m_scene, so they go before the base class
    // exits.
    m_cureButton.reset();
    m_gauge.reset();
    m_gaugeBackground.reset();
    BaseState::ExitState();
}

void CheckUpState::UpdateState(float seconds)
{
    if (UpdateGameClock(seconds, false))
        return;
    BaseState::UpdateState(seconds);
    StepPhase(seconds);
    // StepPhase may just have called GoBack; from then on the button takes no more input.
    if (m_phase != kLeaving)
        m_cureButton->Update(seconds);
    Pet::Instance()->UpdateAnimation(seconds);
    if (Animation* breathing = AnimationManager::Instance()->GetPetAnimation(kBreathingAnimation))
    {
        // An exact comparison is enough, since this class sets the weight to exactly 0 or 1.
        if (breathing->GetWeight() == 1.0f)
            breathing->Update(seconds);
    }
    PlayAmbientSound(seconds);
    SetMusic(kMusicIndoor);
}

void CheckUpState::StepPhase(float seconds)
{
    switch (m_phase)
    {
    case kCureBought:
        // The cure waits until no screen switch is running. If the state ends during the wait, the
        // phase is still kCureBought and ExitState gives the cure.
        if (SwitchManager::Instance()->CanSwitch())
        {
            ApplyBoughtCure();
            if (m_gauge != nullptr)
                m_gauge->value = GaugeValue(PetBehaviour::Instance()->illnessCounter);
            // Leaving kCureBought right after the cure keeps it from being given again, here or in
            // ExitState.
            m_phase = kShowingResult;
            m_resultTimer = kResultSeconds;
        }
        break;
    case kShowingResult:
        m_resultTimer -= seconds;
        if (m_resultTimer <= 0.0f)
        {
            // Set before GoBack, so that the next update does not ask to leave again.
            m_phase = kLeaving;
            GoBack();
        }
        break;
    default:
        break;
    }
}

void CheckUpState::ApplyBoughtCure()
{
    PetBehaviour::Instance()->ApplyCure();
}

void CheckUpState::PlayAmbientSound(float seconds)
{
    // The update that brings the timer to zero or below still returns; the sound follows at the
    // next one.
    if (m_ambientTimer > 0.0f)
    {
        m_ambientTimer -= seconds;
        return;
    }
    NDSSoundEngine::Instance()->PlaySound(AmbientSound(Pet::Instance()->GetCurrentAnimation(),
                                                       GameData::Instance()->IsDog()));
    // The pause is drawn in frames and turned into seconds, so a draw equal to kFramesPerSecond
    // waits one second. The + 1 lets the longest pause be drawn too.
    m_ambientTimer = static_cast<float>(RandomIntRange(kAmbientMinFrames, kAmbientMaxFrames + 1)) / kFramesPerSecond;
}

void CheckUpState::RenderState()
{
    BaseState::RenderState();
    Pet::Instance()->Render();
    m_background.Render();
    m_cureButton->Render();
    // Null unless the pet was found ill and the bar's picture loaded.
    if (m_gauge != nullptr)
    {
        if (m_gaugeBackground != nullptr)
            m_gaugeBackground->Render();
        m_gauge->Render();
    }
    RenderOverlay();
}

bool CheckUpState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (BaseState::OnMessage(sender, messageId, param))
        return true;
    if (sender == nullptr || sender != m_cureButton.get() || messageId != sender->GetMessageId("Clicked"))
        return false;
    // The click counts as handled even when BuyCure refuses the sale.
    BuyCure();
    return true;
}

void CheckUpState::BuyCure()
{
    PetBehaviour* pet = PetBehaviour::Instance();
    // Only an examined pet with an illness the vet treats can be sold a
    // cure, and only once.
    if (m_phase != kExamining || !pet->IsIll() || pet->IsSeriouslyIll())
        return;
    GameData* career = GameData::Instance();
    const NDSTextManager* texts = NDSTextManager::Instance();
    // One cure a day. The day is tested before the price, so a pet already treated gets that
    // answer even if the player is short of money.
    if (pet->lastCureDay == career->GetDay())
    {
        ShowText(texts->GetText("CureAlreadyApplied"), kRefusalPosition);
        m_phase = kExamining;
        return;
    }
    const int price = GetCurePrice(CureIndex(pet->illness));
    // Exactly enough money will do: with 50 in hand and a price of 50 the sale goes through and
    // leaves 0.
    if (career->GetMoney() < price)
    {
        ShowText(texts->GetText("ToExpensiveMessage"), kRefusalPosition);
        m_phase = kExamining;
        return;
    }
    NDSSoundEngine::Instance()->PlaySound(kPurchaseSound);
    // From here the first test of this method turns further clicks away, so the price is taken
    // once.
    m_phase = kCureBought;
    // ReadCures lets no negative price through, so this cannot add money.
    career->AddMoney(-price);
    m_cureButton->Disable();
}
