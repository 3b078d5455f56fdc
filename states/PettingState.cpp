#include "states/PettingState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "framework/Animation.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/Sprite.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/ButtonHud.h"
#include "states/base/SceneXml.h"

#include <algorithm>
#include <cmath>

PW_REGISTER_CLASS(GameStateRegistry, GameState, PettingState)

namespace
{
const char* const kPettingZoneFiles[GameData::kBreedCount] = {
    "<PP>\\Petting\\PettingHusky.xml",     "<PP>\\Petting\\PettingRetriever.xml",
    "<PP>\\Petting\\PettingDalmation.xml", "<PP>\\Petting\\PettingShepherd.xml",
    "<PP>\\Petting\\PettingSiam.xml",      "<PP>\\Petting\\PettingTabby.xml",
    "<PP>\\Petting\\PettingMainecoon.xml", "<PP>\\Petting\\PettingBritishBlue.xml"};

const char* const kPettingSideNames[PettingState::kSideCount] = {"Left", "Right", "Center"};

// Zone files name the side of each group of zones.
int PettingSideByName(const std::string& name)
{
    for (int side = 0; side < PettingState::kSideCount; ++side)
    {
        if (name == kPettingSideNames[side])
            return side;
    }
    return -1;
}

int PettingGridValue(const XmlNode& node, const char* name)
{
    return std::clamp(SceneXml::ReadInt(node, name), -PettingState::kGridLimit, PettingState::kGridLimit);
}

Animation* PettingAnimation(int id)
{
    return AnimationManager::Instance()->GetPetAnimation(id);
}

void AdvancePettingAnimation(int id, float seconds)
{
    if (Animation* animation = PettingAnimation(id))
        animation->Update(seconds);
}
}

Circle<int> PettingZone::At(float t) const
{
    const float rest = 1.0f - t;
    return Circle<int>(static_cast<int>(t * static_cast<float>(b.x)) + static_cast<int>(rest * static_cast<float>(a.x)),
                       static_cast<int>(t * static_cast<float>(b.y)) + static_cast<int>(rest * static_cast<float>(a.y)),
                       static_cast<int>(rest * static_cast<float>(a.r) + t * static_cast<float>(b.r)));
}

PettingState::PettingState() = default;

PettingState::~PettingState()
{
    m_background.Release();
}

const PettingZone& PettingState::GetStrokeZone(int side, int index) const
{
    return m_strokeZones[static_cast<size_t>(std::clamp(side, 0, kSideCount - 1))]
                        [static_cast<size_t>(std::clamp(index, 0, kStrokeZoneCount - 1))];
}

const PettingZone& PettingState::GetHotSpot(int side, int index) const
{
    return m_hotSpots[static_cast<size_t>(std::clamp(side, 0, kSideCount - 1))]
                     [static_cast<size_t>(std::clamp(index, 0, kHotSpotCount - 1))];
}

void PettingState::InitState()
{
    BaseState::InitState();
    SetBackState("MiniGameMenuState");
    GetButtonHud()->treatBarShown = false;
    LoadSceneXml("<PP>\\Petting\\Petting.xml");
    LoadZones(GameData::Instance()->GetBreed());
    m_background.Load("<PP>\\Shared\\house_background.tga");

    m_hotSpotMarker = MakeTextureSprite("<PP>\\Petting\\HotSpot.tga", NDSIntRect(0, 0, kHotSpotSize, kHotSpotSize), true);
    m_hotSpotMarker->SetAnchor(kHotSpotSize / 2, kHotSpotSize / 2, -1);
    m_hotSpotMarker->depth = kHotSpotDepth;
    m_hand = MakeTextureSprite("<PP>\\Petting\\Hands.tga", NDSIntRect(0, 0, kHandSize, kHandSize), true);
    m_hand->SetAnchor(kHandSize / 2, kHandSize / 2, -1);
    m_hand->depth = kHandDepth;
    MoveHand();

    Pet* pet = Pet::Instance();
    pet->ClearAnimationWeights();
    AnimationManager* animations = AnimationManager::Instance();
    animations->LoadPetAnimations(pet, kSitAnimation);
    animations->LoadPetAnimations(pet, kFirstPettingAnimation, kLastPettingAnimation);
    pet->PlayAnimation(kSitAnimation, true, 0.0f);
    pet->SetPosition(m_scene.worldPosition.x, m_scene.worldPosition.y, m_scene.worldPosition.z);
    pet->SetOrientation(m_scene.worldRotation);

    NewCycle();
    ApplyWeights();

    m_strokeVoice = NDSSoundEngine::Instance()->GetSound(kStrokeSound);
    m_contentmentVoice =
        NDSSoundEngine::Instance()->GetSound(GameData::Instance()->IsDog() ? kDogContentSound : kCatContentSound);
    m_loaded = true;
}

void PettingState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    if (node == nullptr)
        return;
    const XmlNode* constants = node->FindChild("Constants");
    if (constants == nullptr)
        return;
    const auto rate = [&](const char* name) {
        return static_cast<float>(SceneXml::ReadInt(*constants, name)) * kRateScale;
    };
    const auto frames = [&](const char* name) { return static_cast<float>(SceneXml::ReadInt(*constants, name)); };
    strokingIncrease = rate("strokingIncrease");
    strokingDecrease = rate("strokingDecrease");
    animSpeed = rate("animSpeed");
    ticklingIncrease = rate("ticklingIncrease");
    ticklingDecrease = rate("ticklingDecrease");
    bigRubIncrease = rate("bigRubIncrease");
    bigRubDecrease = rate("bigRubDecrease");
    bigRubIdleTime = frames("bigRubIdleTime");
    bigRubMinStrokeTime = frames("bigRubMinStrokeTime");
    bigRubMaxStrokeTime = frames("bigRubMaxStrokeTime");
    DebugPrintf("\nStroke: %d %d", static_cast<int>(bigRubMinStrokeTime), static_cast<int>(bigRubMaxStrokeTime));
}

void PettingState::LoadZones(int breed)
{
    if (breed < 0 || breed >= GameData::kBreedCount)
    {
        DebugError("PettingState: breed %d has no zone file; every zone stays a small circle at the screen's corner\n",
                   breed);
        return;
    }
    const char* path = kPettingZoneFiles[breed];
    XmlParser parser;
    const std::unique_ptr<XmlNode> root = parser.Open(path);
    if (root == nullptr)
    {
        DebugError("PettingState: cannot read %s; every zone stays a small circle at the screen's corner\n", path);
        return;
    }

    // Each entry the file lacks is counted once and named in one line, so a
    // half-written file is noticed without flooding the log.
    int missing = 0;
    std::array<bool, kSideCount> sidesRead{};
    for (int i = 0; i < root->GetChildCount(); ++i)
    {
        const XmlNode& dir = *root->GetChild(i);
        if (dir.GetTag() != "Dir")
            continue;
        const std::string& name = dir.GetAttribute("name");
        const int side = PettingSideByName(name);
        if (side < 0)
        {
            DebugError("PettingState: %s names an unknown side \"%s\"; it is skipped\n", path, name.c_str());
            continue;
        }
        if (sidesRead[static_cast<size_t>(side)])
            continue;
        sidesRead[static_cast<size_t>(side)] = true;
        ReadZoneList(dir.FindChild("StrokeZones"), m_strokeZones[static_cast<size_t>(side)].data(), kStrokeZoneCount,
                     missing);
        ReadZoneList(dir.FindChild("HotSpots"), m_hotSpots[static_cast<size_t>(side)].data(), kHotSpotCount, missing);
    }
    for (int side = 0; side < kSideCount; ++side)
    {
        // A side without its group: all of its zones and both of their circles.
        if (!sidesRead[static_cast<size_t>(side)])
            missing += (kStrokeZoneCount + kHotSpotCount) * 3;
    }
    const XmlNode* bigRub = root->FindChild("BigRub");
    if (bigRub != nullptr && bigRub->GetChildCount() > 0)
        ReadZone(*bigRub->GetChild(0), m_bigRubZone, missing);
    else
        missing += 3;
    if (missing > 0)
        DebugError("PettingState: %s lacks %d zone entries (zones, times or circles); those keep the default circle\n",
                   path, missing);
}

void PettingState::ReadZoneList(const XmlNode* list, PettingZone* zones, int count, int& missing) const
{
    const int present = list != nullptr ? std::min(list->GetChildCount(), count) : 0;
    for (int i = 0; i < present; ++i)
        ReadZone(*list->GetChild(i), zones[i], missing);
    missing += (count - present) * 3;
}

void PettingState::ReadZone(const XmlNode& node, PettingZone& zone, int& missing) const
{
    if (node.HasAttribute("time"))
        zone.time = static_cast<float>(SceneXml::ReadInt(node, "time"));
    else
        ++missing;
    if (node.GetChildCount() > 0)
        zone.a = ReadCircle(*node.GetChild(0));
    else
        ++missing;
    if (node.GetChildCount() > 1)
        zone.b = ReadCircle(*node.GetChild(1));
    else
        ++missing;
}

Circle<int> PettingState::ReadCircle(const XmlNode& node) const
{
    const int x = PettingGridValue(node, "x");
    const int y = PettingGridValue(node, "y");
    const int r = PettingGridValue(node, "r");
    return Circle<int>(kScreenCentreX + kGridStep * (x - kGridCentreX),
                       kScreenCentreY + kGridStep * (y - kGridCentreY), r * kGridRadiusStep);
}

void PettingState::ExitState()
{
    // Both own their pictures: deleting them gives the textures back.
    m_hand.reset();
    m_hotSpotMarker.reset();
    m_strokeVoice = nullptr;
    m_contentmentVoice = nullptr;
    BaseState::ExitState();
}

void PettingState::NewCycle()
{
    m_mode = kStroking;
    Pet::Instance()->ClearAnimationWeights();
    m_blend = 0.0f;
    m_side = RandomInt(kSideCount);
    m_animationA = kSitAnimation;
    m_animationB = kStrokeAnimation + m_side;
    // The bond decides how many hot spots the pet asks for; kept inside the
    // hot spots a side has, whatever the pet model answers.
    m_bondLevel = std::clamp(PetBehaviour::Instance()->GetBondLevel(), kMinBondLevel, kMaxBondLevel);
}

void PettingState::EnterMode(int mode, int animationA, int animationB, float blend)
{
    m_mode = mode;
    m_animationA = animationA;
    m_animationB = animationB;
    Pet::Instance()->ClearAnimationWeights();
    m_blend = blend;
    m_strokeTime = 0.0f;
    m_idleTime = 0.0f;
    m_hotSpotIndex = 0;
}

void PettingState::UpdateState(float seconds)
{
    if (UpdateGameClock(seconds, false))
        return;
    BaseState::UpdateState(seconds);
    AdvancePettingAnimation(m_animationA, seconds);
    StepMode(seconds);
    ApplyWeights();
    MoveHand();
    SetMusic(kMusicIndoor);
    m_pulseAngle = std::fmod(m_pulseAngle + seconds * kPulseDegreesPerSecond, 360.0f);
    if (m_pulseAngle < 0.0f)
        m_pulseAngle += 360.0f;
}

void PettingState::StepMode(float seconds)
{
    switch (m_mode)
    {
    case kStroking:
        StepStroking(seconds);
        break;
    case kStrokeReaction:
        StepStrokeReaction(seconds);
        break;
    case kTickling:
        StepTickling(seconds);
        break;
    case kPreparingBigRub:
        StepPreparingBigRub(seconds);
        break;
    case kBigRub:
        StepBigRub(seconds);
        break;
    case kBigRubEnding:
        StepBigRubEnding(seconds);
        break;
    default:
        break;
    }
}

bool PettingState::IsRubbing(const Circle<int>& target) const
{
    if (Input::GetValue(NDSInputMapperPW::kFastDrag) == 0.0f)
        return false;
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    return target.Contains(x, y);
}

bool PettingState::HasTarget() const
{
    return m_mode == kStroking || m_mode == kTickling || m_mode == kBigRub;
}

Circle<int> PettingState::GetTarget() const
{
    switch (m_mode)
    {
    case kStroking:
        return GetStrokeZone(m_side, 0).At(m_blend);
    case kTickling:
        return GetHotSpot(m_side, m_hotSpotIndex).At(m_blend);
    case kBigRub:
        return m_bigRubZone.At(m_blend);
    default:
        return Circle<int>();
    }
}

void PettingState::StepStroking(float seconds)
{
    bool rubbing = false;
    for (const PettingZone& zone : m_strokeZones[static_cast<size_t>(m_side)])
        rubbing = rubbing || IsRubbing(zone.At(m_blend));
    if (!rubbing)
    {
        m_blend = std::max(0.0f, m_blend - seconds * strokingDecrease);
        return;
    }
    PetBehaviour::Instance()->Stroke();
    PlayUnlessPlaying(m_strokeVoice);
    m_blend = std::min(1.0f, m_blend + seconds * strokingIncrease);
    if (m_blend < 1.0f)
        return;
    if (!GameData::Instance()->IsDog())
        PlayUnlessPlaying(m_contentmentVoice);
    EnterMode(kStrokeReaction, kStrokeAnimation + m_side, kTickleAnimation + m_side, 0.0f);
    m_rising = true;
}

void PettingState::StepStrokeReaction(float seconds)
{
    if (m_rising)
    {
        m_blend = std::min(1.0f, m_blend + seconds * animSpeed);
        if (m_blend >= 1.0f)
            m_rising = false;
        return;
    }
    m_blend = std::max(0.0f, m_blend - seconds * animSpeed);
    if (m_blend <= 0.0f)
        EnterMode(kTickling, kSitAnimation, kStrokeAnimation + m_side, 1.0f);
}

void PettingState::StepTickling(float seconds)
{
    const PettingZone& spot = GetHotSpot(m_side, m_hotSpotIndex);
    if (!IsRubbing(spot.At(m_blend)))
    {
        m_blend = std::max(0.0f, m_blend - seconds * ticklingDecrease);
        if (m_blend <= 0.0f)
            NewCycle();
        return;
    }
    PlayUnlessPlaying(m_strokeVoice);
    m_blend = std::min(1.0f, m_blend + seconds * ticklingIncrease);
    m_strokeTime += seconds * kFramesPerSecond;
    if (m_strokeTime <= spot.time)
        return;
    if (m_hotSpotIndex == m_bondLevel - 1)
    {
        PetBehaviour::Instance()->TickleSequenceDone(m_bondLevel);
        EnterMode(kPreparingBigRub, m_animationA, m_animationB, std::trunc(m_blend));
        m_rising = false;
        return;
    }
    if (!GameData::Instance()->IsDog())
        PlayUnlessPlaying(m_contentmentVoice);
    PetBehaviour::Instance()->TickleSpot(m_hotSpotIndex);
    m_strokeTime = 0.0f;
    ++m_hotSpotIndex;
}

void PettingState::StepPreparingBigRub(float seconds)
{
    if (!m_rising)
    {
        m_blend = std::max(0.0f, m_blend - seconds * animSpeed);
        if (m_blend <= 0.0f)
        {
            m_animationA = kSitAnimation;
            m_animationB = kRubPoseAnimation;
            m_rising = true;
        }
        return;
    }
    m_blend = std::min(1.0f, m_blend + seconds * animSpeed);
    if (m_blend >= 1.0f)
        EnterMode(kBigRub, kRubPoseAnimation, kRubIdleAnimation, 0.0f);
}

void PettingState::StepBigRub(float seconds)
{
    AdvancePettingAnimation(m_animationB, seconds);
    AdvancePettingAnimation(kRubReactionAnimation, seconds);
    m_rubReactionShown = false;
    if (!IsRubbing(m_bigRubZone.At(m_blend)))
    {
        m_blend = std::max(0.0f, m_blend - seconds * bigRubDecrease);
        if (m_blend > 0.0f)
            return;
        m_idleTime += seconds * kFramesPerSecond;
        // Given up, or stopped after a fair try: the cycle ends unrewarded.
        if (m_idleTime > bigRubIdleTime || m_strokeTime > bigRubMinStrokeTime)
            EnterMode(kBigRubEnding, kRubPoseAnimation, kSitAnimation, 0.0f);
        return;
    }
    PlayUnlessPlaying(m_strokeVoice);
    PetBehaviour::Instance()->Rub();
    m_strokeTime += seconds * kFramesPerSecond;
    m_blend = std::min(1.0f, m_blend + seconds * bigRubIncrease);
    if (m_blend < 1.0f)
        return;
    PlayUnlessPlaying(m_contentmentVoice);
    m_rubReactionShown = true;
    if (m_strokeTime > bigRubMaxStrokeTime)
    {
        EnterMode(kBigRubEnding, kRubIdleAnimation, kSitAnimation, 0.0f);
        PetBehaviour::Instance()->BigRubDone();
        m_rubReactionShown = false;
    }
}

void PettingState::StepBigRubEnding(float seconds)
{
    m_blend = std::min(1.0f, m_blend + seconds * animSpeed);
    if (m_blend >= 1.0f)
        NewCycle();
}

void PettingState::ApplyWeights() const
{
    if (Animation* a = PettingAnimation(m_animationA))
        a->SetWeight(1.0f - m_blend);
    if (Animation* b = PettingAnimation(m_animationB))
        b->SetWeight(m_blend);
    if (m_mode == kBigRub)
    {
        if (Animation* reaction = PettingAnimation(kRubReactionAnimation))
            reaction->SetWeight(m_rubReactionShown ? 1.0f : 0.0f);
    }
}

void PettingState::PlayUnlessPlaying(SoundVoice* voice) const
{
    if (voice != nullptr && !voice->IsPlaying())
        voice->Play();
}

void PettingState::MoveHand()
{
    if (!m_hand)
        return;
    m_hand->x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    m_hand->y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
}

void PettingState::PlaceHotSpotMarker()
{
    // Drawn where the spot answers: with the blend the hit test uses, so the
    // marker never points the player away from the sensitive area.
    const Circle<int> spot = GetHotSpot(m_side, m_hotSpotIndex).At(m_blend);
    const float pulse = 1.0f + kHotSpotPulse * std::sin(m_pulseAngle * kDegToRad);
    const float scale = pulse * static_cast<float>(spot.r) / kHotSpotSize;
    m_hotSpotMarker->x = spot.x;
    m_hotSpotMarker->y = spot.y;
    m_hotSpotMarker->depth = kHotSpotDepth;
    m_hotSpotMarker->scaleX = scale;
    m_hotSpotMarker->scaleY = scale;
}

void PettingState::RenderState()
{
    m_background.Render();
    BaseState::RenderState();
    Pet::Instance()->Render();
    if (m_mode == kTickling && m_hotSpotMarker)
    {
        PlaceHotSpotMarker();
        m_hotSpotMarker->Render();
    }
    if (m_hand)
        m_hand->Render();
    RenderOverlay();
}
