/*
 * Runs a hunting game in which the player drags a toy on a springy band and the cat watches,
 * crouches, stalks and pounces. One phase variable drives the toy and another the cat; each frame
 * handles the stylus, then the toy's motion, then the cat, so the cat reacts to the toy's newest
 * place. The two sides meet in the toy sprite's position and in m_caught, which ties that sprite
 * to the mouth. ResetToy returns both to the start after a catch or once a let-go toy has dropped
 * from view, and it needs the start point from the scene file.
 */
#include "states/HuntState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/Quaternion.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "framework/Animation.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Sprite.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "platform/rw/RwMatrix.h"
#include "states/base/SceneXml.h"

#include <algorithm>
#include <cmath>
#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, HuntState)

namespace huntstate
{
constexpr const char* kToyImageName = "iconImage";
constexpr const char* kFishItem = "Fish";
constexpr const char* kMouseItem = "Mouse";
constexpr float kFramesPerSecond = 30.0f;
constexpr float kRadToDeg = 57.29578f;
// The toy damping halves the toy's speed every frame step.
constexpr float kToyDamping = 0.5f;
// The lure spring's pull is spread over this many units of band.
constexpr float kSpringSpread = 3.5f;
constexpr float kToyGravity = 60.0f;

// A value of the scene file: a whole number, or the default with a logged
// error when the attribute is missing or not a number.
int ReadHuntNumber(const XmlNode& node, const char* name, int defaultValue)
{
    if (!node.HasAttribute(name))
    {
        DebugError("HuntState: %s has no \"%s\"; %d is used\n", node.GetTag().c_str(), name, defaultValue);
        return defaultValue;
    }
    const std::string& text = node.GetAttribute(name);
    int value = 0;
    if (!SceneXml::ParseWholeNumber(text, value))
    {
        DebugError("HuntState: %s=\"%s\" of %s is not a whole number; %d is used\n", name, text.c_str(),
                   node.GetTag().c_str(), defaultValue);
        return defaultValue;
    }
    // Positions and lengths are scaled to the screen, and a wild one would
    // overflow there.
    if (value < -SceneXml::kFarOff || value > SceneXml::kFarOff)
    {
        DebugError("HuntState: %s=\"%s\" of %s lies far off any screen; %d is used\n", name, text.c_str(),
                   node.GetTag().c_str(), defaultValue);
        return defaultValue;
    }
    return value;
}

const XmlNode* FindHuntChild(const XmlNode& node, const char* tag)
{
    const XmlNode* child = node.FindChild(tag);
    if (child == nullptr)
        DebugError("HuntState: %s has no %s; its values stay as they were\n", node.GetTag().c_str(), tag);
    return child;
}

Animation* HuntAnimation(int id)
{
    return AnimationManager::Instance()->GetPetAnimation(id);
}

float HuntWeight(int id)
{
    const Animation* animation = HuntAnimation(id);
    return animation != nullptr ? animation->GetWeight() : 0.0f;
}

// Moves weight from one animation to the other, neither leaving 0..1.
void BlendHunt(int from, int to, float amount)
{
    // Each side is clamped on its own, so the two weights need not add up to 1. The upper clamp
    // lands on exactly 1.0, which HasFullWeight waits for: at 12 per second and a step of 1/30 s
    // the target goes 0, 0.4, 0.8, 1.0.
    Animation* source = HuntAnimation(from);
    Animation* target = HuntAnimation(to);
    if (source != nullptr)
        source->SetWeight(std::max(0.0f, source->GetWeight() - amount));
    if (target != nullptr)
        target->SetWeight(std::min(1.0f, target->GetWeight() + amount));
}

bool HasFullWeight(int id)
{
    return HuntWeight(id) >= 1.0f;
}

// Cutting off the fraction does not change a "less than" test against a whole limit: 99.9 becomes
// 99 and still counts as under 100, while 100.0 does not.
int TruncatedDistance(float dx, float dy)
{
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}
}

// Constructor and destructor are defined here, not in the header, because the header only
// forward-declares ImageSprite and unique_ptr needs the full type to delete it.
HuntState::HuntState() = default;

HuntState::~HuntState()
{
    m_background.Release();
}

// The offset is 512 minus the toy's x, so a toy on the right gives a negative value: x = 600 gives
// -88 and the left turn. The limits themselves still count as middle, so x = 592 (-80) does not
// turn the head.
int HuntState::TurnAnimationFor(float offset)
{
    if (offset < static_cast<float>(-kTurnOffset))
        return kTurnLeftAnimation;
    if (offset > static_cast<float>(kTurnOffset))
        return kTurnRightAnimation;
    return kTurnMiddleAnimation;
}

// The pairing is crossed: turn 70 leads to crouch 75, and turn 72 to crouch 73. An id that is
// neither side turn, the watch animation included, gives the middle crouch.
int HuntState::CrouchAnimationFor(int turnAnimation)
{
    switch (turnAnimation)
    {
    case kTurnLeftAnimation:
        return kCrouchRightAnimation;
    case kTurnRightAnimation:
        return kCrouchLeftAnimation;
    default:
        return kCrouchMiddleAnimation;
    }
}

bool HuntState::IsBandShown() const
{
    return m_petPhase != kIdle && !m_caught && m_toyPhase != kToyLetGo;
}

void HuntState::InitState()
{
    BaseState::InitState();
    SetBackState("MainMenuState");

    Pet* pet = Pet::Instance();
    pet->ClearAnimationWeights();
    AnimationManager* animations = AnimationManager::Instance();
    animations->LoadPetAnimations(pet, kSitAnimation, kStandAnimation);
    animations->LoadPetAnimations(pet, kWatchAnimation, kLandAnimation);
    m_playable = HasHuntAnimations();
    if (!m_playable)
        DebugError("HuntState: the pet has no hunting animations (breed %d); the toy stays at rest\n",
                   GameData::Instance()->GetBreed());

    // The order matters: LoadScene places the toy sprite that BuildScreen makes, and ResetToy
    // copies the start point that LoadScene stores.
    BuildScreen();
    LoadSceneXml("<PP>\\Hunt\\Hunt.xml");
    ResetToy();
    pet->PlayAnimation(kWatchAnimation, true, 0.0f);
    m_loaded = true;
}

bool HuntState::HasHuntAnimations() const
{
    // Relies on the hunting ids running without a gap from 69 to 78. An animation added outside
    // that range would not be checked here.
    for (int id = kWatchAnimation; id <= kLandAnimation; ++id)
        if (huntstate::HuntAnimation(id) == nullptr)
            return false;
    return true;
}

void HuntState::BuildScreen()
{
    m_background.Load("<PP>\\shared\\garden_BKG.tga");

    // This image is registered with the scene under a name, so the toy sprite does not set owns as
    // the two sprites below do for the images they create.
    NDSImage* icons = m_scene.AddImage(huntstate::kToyImageName, "<PP>\\Hunt\\icons.tga");
    m_toySprite = std::make_unique<ImageSprite>(icons, NDSIntRect(0, 0, kToyFrames * kToySize, kToySize), kToyFrames,
                                                kToySize, kToySize);
    m_toySprite->SetAnchor(kToySize / 2, kToySize / 2, -1);
    m_toySprite->depth = kToyDepth;

    m_bandSprite = std::make_unique<ImageSprite>(NDSImage::Create("<PP>\\Hunt\\rubber_band.tga"),
                                                 NDSIntRect(0, 0, kBandWidth, kBandHeight));
    m_bandSprite->owns = true;
    // The band hangs from the middle of its left end. StretchBand can therefore put it at the
    // stylus, turn it and scale it in x until its far end meets the toy.
    m_bandSprite->SetAnchor(0, kBandHeight / 2, -1);
    m_bandSprite->depth = kBandDepth;

    // The garden's front edge, drawn over the pet's feet.
    m_gardenSprite = std::make_unique<ImageSprite>(NDSImage::Create("<PP>\\shared\\garden_sprite.tga"),
                                                   NDSIntRect(0, 0, kGardenWidth, kGardenHeight));
    m_gardenSprite->owns = true;
    m_gardenSprite->x = 0;
    m_gardenSprite->y = kGardenY;
    m_gardenSprite->depth = kGardenDepth;
}

void HuntState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    if (node == nullptr)
        return;
    // The breed parts of the file need not repeat the game's values.
    const bool root = node->GetTag() != "DogOnly" && node->GetTag() != "CatOnly";
    // Whatever a node leaves out keeps its current value, so a breed part can override a few
    // values and leave the rest alone.
    const XmlNode* start = node->FindChild("StartValues");
    if (start == nullptr && root)
        DebugError("HuntState: %s has no StartValues; the toy rests at (%d, %d)\n", node->GetTag().c_str(), m_startX,
                   m_startY);
    if (start != nullptr)
    {
        if (const XmlNode* symbol = huntstate::FindHuntChild(*start, "SymbolStart"))
        {
            // The file counts in units of four pixels. The fallback is divided by 4 first because
            // the result is multiplied again: 400 goes in as 100 and comes back as 400. Nothing is
            // lost, since the defaults and all values stored this way are multiples of 4.
            m_startX = huntstate::ReadHuntNumber(*symbol, "x", m_startX / 4) * 4;
            m_startY = huntstate::ReadHuntNumber(*symbol, "y", m_startY / 4) * 4;
            m_toyX = static_cast<float>(m_startX);
            m_toyY = static_cast<float>(m_startY);
            PlaceToySprite();
        }
    }

    const XmlNode* constants = node->FindChild("Constants");
    if (constants == nullptr && root)
        DebugError("HuntState: %s has no Constants; the distances stay %d and %d\n", node->GetTag().c_str(),
                   m_attentionDistance, m_reactionDistance);
    if (constants != nullptr)
    {
        if (const XmlNode* attention = huntstate::FindHuntChild(*constants, "AttentionDistance"))
            m_attentionDistance = huntstate::ReadHuntNumber(*attention, "len", m_attentionDistance / 4) * 4;
        if (const XmlNode* reaction = huntstate::FindHuntChild(*constants, "ReactionDistance"))
            m_reactionDistance = huntstate::ReadHuntNumber(*reaction, "len", m_reactionDistance / 4) * 4;
    }

    const XmlNode* timers = node->FindChild("Timers");
    if (timers == nullptr && root)
        DebugError("HuntState: %s has no Timers; the cat stalks %d to %d frames\n", node->GetTag().c_str(),
                   m_stalkMinimum, m_stalkMaximum);
    if (timers != nullptr)
    {
        if (const XmlNode* stalk = huntstate::FindHuntChild(*timers, "StalkTimer"))
        {
            // These are frame counts at 30 per second and are not scaled by 4. Both are read
            // before either is stored, so a bad pair leaves the old pair whole.
            const int minimum = huntstate::ReadHuntNumber(*stalk, "min", m_stalkMinimum);
            const int maximum = huntstate::ReadHuntNumber(*stalk, "max", m_stalkMaximum);
            if (minimum < 0 || maximum <= minimum)
            {
                // An empty or reversed range would leave the cat stalking the
                // minimum only, or not at all.
                DebugError("HuntState: the stalk time %d to %d of %s is no range; %d to %d is kept\n", minimum,
                           maximum, node->GetTag().c_str(), m_stalkMinimum, m_stalkMaximum);
            }
            else
            {
                m_stalkMinimum = minimum;
                m_stalkMaximum = maximum;
            }
        }
    }
}

void HuntState::ExitState()
{
    // After this the sprite pointers are null, and RenderState draws through them without a test,
    // so no drawing may follow until InitState has run again.
    m_toySprite.reset();
    m_bandSprite.reset();
    m_gardenSprite.reset();
    m_background.Release();
    BaseState::ExitState();
}

void HuntState::UpdateState(float seconds)
{
    if (UpdateGameClock(seconds, false))
        return;
    BaseState::UpdateState(seconds);
    if (m_playable)
    {
        // StepPet has to come after MoveToy. MoveToy keeps moving the toy sprite even when the toy
        // is caught, and the mouth measurement inside StepPet then puts the sprite back in the
        // mouth before it is drawn.
        ReadToyInput(seconds);
        if (m_toyPhase != kToyAtRest)
            MoveToy(seconds);
        StepPet(seconds);
    }
    Pet::Instance()->UpdateAnimation(seconds);
    AdvanceJumpAnimations(seconds);
    SetMusic(kMusicOutdoor);
}

// The pet advances only its current animation; the pounce blends two more
// into it.
void HuntState::AdvanceJumpAnimations(float seconds)
{
    const int current = Pet::Instance()->GetCurrentAnimation();
    for (int id : {kCatchAnimation, kLandAnimation})
    {
        Animation* animation = huntstate::HuntAnimation(id);
        // Skipping the current animation keeps it from advancing twice in a frame. One without
        // weight waits at its start, where SetUpPounce put it, until blending begins.
        if (animation != nullptr && id != current && animation->GetWeight() > 0.0f)
            animation->Update(seconds);
    }
}

void HuntState::ResetToy()
{
    m_toyX = static_cast<float>(m_startX);
    m_toyY = static_cast<float>(m_startY);
    m_anchorX = 0.0f;
    m_anchorY = 0.0f;
    m_toyVelocityX = 0.0f;
    m_toyVelocityY = 0.0f;
    m_bandX = 0.0f;
    m_bandY = 0.0f;
    m_bandLength = 0;
    PlaceToySprite();
    m_petPhase = kIdle;
    m_toyPhase = kToyAtRest;
    m_catchSoundPlayed = false;
    m_anchorFallSpeed = 0.0f;

    Pet* pet = Pet::Instance();
    pet->PlayAnimation(kWatchAnimation, false, 0.0f);
    pet->ResetTransform();

    // Must run before ChooseToy and before m_caught is cleared, because m_toyKind still names the
    // toy that was caught. The plain lure is not an item and costs nothing.
    if (m_caught)
    {
        GameData* career = GameData::Instance();
        if (m_toyKind == kToyFish)
            career->AddItemCount(huntstate::kFishItem, -1);
        else if (m_toyKind == kToyMouse)
            career->AddItemCount(huntstate::kMouseItem, -1);
    }
    ChooseToy();
    m_caught = false;
    m_closestDistance = -1;

    PetBehaviour* behaviour = PetBehaviour::Instance();
    m_steering = behaviour->GetHuntSteering();
    // The scaled value is an acceleration in world units per second squared: -0.2 becomes -120. It
    // has to be negative for a leap to come down again.
    m_pounceGravity = behaviour->GetHuntGravity() * kGravityScale;
    // Kinds are the even frame numbers 0, 2 and 4, so halving gives the index 0, 1 or 2. This
    // needs the kind that ChooseToy has just picked.
    m_lureSpring = PetBehaviour::GetLureElasticity(m_toyKind / 2);
}

void HuntState::ChooseToy()
{
    const GameData* career = GameData::Instance();
    if (career->HasItem(huntstate::kFishItem))
        m_toyKind = kToyFish;
    else if (career->HasItem(huntstate::kMouseItem))
        m_toyKind = kToyMouse;
    else
        m_toyKind = kToyLure;
    if (m_toySprite)
        m_toySprite->SetFrame(m_toyKind);
}

void HuntState::PlaceToySprite()
{
    if (!m_toySprite)
        return;
    // Only the sprite gets whole pixels. m_toyX and m_toyY keep their fractions, so slow movement
    // still adds up over several frames.
    m_toySprite->x = static_cast<int>(m_toyX);
    m_toySprite->y = static_cast<int>(m_toyY);
}

void HuntState::ReadToyInput(float seconds)
{
    const bool touching = Input::GetValue(NDSInputMapperPW::kTouching) != 0.0f;
    const float stylusX = Input::GetValue(NDSInputMapperPW::kStylusX);
    const float stylusY = Input::GetValue(NDSInputMapperPW::kStylusY);
    switch (m_toyPhase)
    {
    case kToyAtRest:
    {
        if (!touching)
            return;
        m_anchorX = stylusX;
        m_anchorY = stylusY;
        const int x = static_cast<int>(stylusX);
        const int y = static_cast<int>(stylusY);
        // The toy can be grabbed up to 64 pixels away on each axis, the limit included: with the
        // sprite at x = 500, from 436 to 564. The touch need not begin there, as a stylus slid
        // onto the toy grabs it too.
        if (std::abs(x - m_toySprite->x) > kToySize || std::abs(y - m_toySprite->y) > kToySize)
            return;
        m_petPhase = kWatching;
        m_toyPhase = kToyHeld;
        m_toySprite->SetFrame(m_toyKind + 1);
        NDSSoundEngine::Instance()->PlaySound(kToySound);
        return;
    }
    case kToyHeld:
        // Once the toy is in the mouth the stylus no longer counts. The phase stays kToyHeld until
        // Land resets everything, even if the player lifts the stylus.
        if (m_caught)
            return;
        if (touching)
        {
            m_anchorX = stylusX;
            m_anchorY = stylusY;
            return;
        }
        // Only a downward speed is carried over: 4 pixels per frame becomes 120 per second. For a
        // toy moving up, the fall speed is still the 0 that ResetToy left, and the anchor starts
        // to drop from rest.
        m_toyPhase = kToyLetGo;
        m_toySprite->SetFrame(m_toyKind);
        // The anchor goes on at the toy's own speed, per second rather than
        // per frame step.
        if (m_toyVelocityY > 0.0f)
            m_anchorFallSpeed = m_toyVelocityY * huntstate::kFramesPerSecond;
        return;
    case kToyLetGo:
    {
        m_anchorY += seconds * m_anchorFallSpeed;
        m_anchorFallSpeed += seconds * kAnchorGravity;
        // Phases 1 to 4 allow the reset; a pounce, its fall and the recovery put it off, so the
        // cat can finish its leap at a toy already below the screen. After a miss the reset comes
        // once the cat has climbed back to kWatching.
        if (m_toySprite->y <= NDSCameraManager::kScreenHeight || m_petPhase < kWatching || m_petPhase > kStalking)
            return;
        // Has to be noted before ResetToy, which sets the phase to kIdle. A crouched cat is then
        // placed low again and rises through kRecovering instead of jumping to its sitting height.
        const bool wasStalking = m_petPhase == kCrouching || m_petPhase == kStalking;
        ResetToy();
        if (wasStalking)
        {
            m_petPhase = kRecovering;
            Pet::Instance()->PlaceAt(0.0f, kPounceStartY, 0.0f);
        }
        return;
    }
    default:
        return;
    }
}

void HuntState::MoveToy(float seconds)
{
    // Raising the damping to the elapsed frame count makes it independent of the frame rate: a
    // step of 1/30 s gives 0.5, and two steps of 1/60 s give about 0.707 each, again 0.5 together.
    const float damping = std::pow(huntstate::kToyDamping, huntstate::kFramesPerSecond * seconds);
    const float pull = seconds * m_lureSpring / huntstate::kSpringSpread;
    // The spring pulls against the band as StretchBand left it last frame. With a spring of 0.05
    // and a step of 1/30 s, a band of 70 pixels takes 1 pixel per frame off the speed while
    // gravity adds 2, so the toy comes to rest about 140 pixels below the anchor.
    m_toyVelocityX = damping * m_toyVelocityX - huntstate::kFramesPerSecond * pull * m_bandX;
    m_toyVelocityY =
        damping * m_toyVelocityY - huntstate::kFramesPerSecond * pull * m_bandY + huntstate::kToyGravity * seconds;
    // Once a frame, not scaled by the step: the spring's constants are per frame.
    m_toyX += m_toyVelocityX;
    m_toyY += m_toyVelocityY;
    PlaceToySprite();
    StretchBand();
}

void HuntState::StretchBand()
{
    m_bandSprite->x = static_cast<int>(m_anchorX);
    m_bandSprite->y = static_cast<int>(m_anchorY);
    m_bandX = m_toyX - m_anchorX;
    m_bandY = m_toyY - m_anchorY;
    // Only the drawn angle and length use whole pixels; m_bandX and m_bandY keep the fraction for
    // the spring in the next MoveToy.
    const float dx = static_cast<float>(static_cast<int>(m_bandX));
    const float dy = static_cast<float>(static_cast<int>(m_bandY));
    m_bandLength = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    if (dx == 0.0f)
        m_bandSprite->angle = dy > 0.0f ? 90.0f : -90.0f;
    else
        m_bandSprite->angle = std::atan2(dy, dx) * huntstate::kRadToDeg;
    // The image is 256 pixels wide, so a toy 300 right of and 400 below the anchor gives length
    // 500, a scale of about 1.95 and an angle of about 53 degrees.
    m_bandSprite->scaleX = static_cast<float>(m_bandLength) / static_cast<float>(kBandWidth);
    m_bandSprite->scaleY = 1.0f;
}

void HuntState::StepPet(float seconds)
{
    Pet* pet = Pet::Instance();
    switch (m_petPhase)
    {
    case kWatching:
    case kAttentive:
        // A let-go toy is ignored: the cat keeps its phase until ReadToyInput resets the game.
        if (m_toyPhase != kToyLetGo)
            Attend();
        return;
    case kCrouching:
        if (pet->IsAnimationDone())
        {
            m_petPhase = kStalking;
            // Turns frames into seconds: the default range of 15 to 45 means roughly 0.5 to 1.5
            // seconds of stalking.
            m_stalkTimer = static_cast<float>(RandomIntRange(m_stalkMinimum, m_stalkMaximum)) /
                           huntstate::kFramesPerSecond;
        }
        return;
    case kStalking:
        m_stalkTimer -= seconds;
        if (m_stalkTimer > 0.0f)
            return;
        SetUpPounce();
        pet->PlayAnimation(kJumpAnimation, true, 0.0f);
        m_pounceStarted = false;
        m_petPhase = kPouncing;
        return;
    case kPouncing:
    case kHolding:
    case kFalling:
        break;
    case kRecovering:
    {
        const Vector3& position = pet->GetPosition();
        // From the usual -3 at 7.5 units per second the climb takes about 0.4 seconds.
        if (position.y < 0.0f)
            pet->SetPosition(position.x, position.y + kRecoverSpeed * seconds, position.z);
        else
            m_petPhase = kWatching;
        return;
    }
    default:
        return;
    }

    // The aim waits one frame after the jump animation is started, so that UpdateAnimation has run
    // in between and the mouth is read from the jump pose, not from the crouch.
    if (m_petPhase == kPouncing && !m_pounceStarted)
    {
        AimPounce();
        NDSSoundEngine::Instance()->PlaySound(kPounceSound);
        m_pounceStarted = true;
    }
    MovePet(seconds);
    const int distance = MeasureMouth();
    // -1 means that nothing has been measured yet. Without the first test no distance could ever
    // be smaller than it.
    if (m_closestDistance < 0 || distance < m_closestDistance)
        m_closestDistance = distance;

    if (m_petPhase == kPouncing)
    {
        if (distance < kCatchDistance)
        {
            // One frame within reach is enough: CatchToy fixes the toy to the mouth, so later
            // frames measure 0 and keep coming here until the catch animation has full weight,
            // after about 1/12 s.
            huntstate::BlendHunt(kJumpAnimation, kCatchAnimation, kCatchBlendSpeed * seconds);
            CatchToy();
        }
        else if (m_pounceVelocity.y < 0.0f)
        {
            // A miss shows only on the way down, and the landing pose takes about a quarter of a
            // second to reach full weight.
            huntstate::BlendHunt(kJumpAnimation, kLandAnimation, kMissBlendSpeed * seconds);
        }
        if (huntstate::HasFullWeight(kCatchAnimation))
        {
            // The bite squeaks; the toy squeaks once more as the fall begins.
            NDSSoundEngine::Instance()->PlaySound(kToySound);
            m_petPhase = kHolding;
            m_holdTimer = kHoldSeconds;
        }
    }
    else if (m_petPhase == kHolding)
    {
        // The hold time does not run while the cat still rises. From the top of the leap it holds
        // for 1/6 s, then blends into landing over about 1/3 s.
        if (m_pounceVelocity.y < 0.0f)
        {
            if (m_holdTimer > 0.0f)
                m_holdTimer -= seconds;
            else
                huntstate::BlendHunt(kCatchAnimation, kLandAnimation, kHoldBlendSpeed * seconds);
        }
    }
    else
    {
        if (distance < kCatchDistance)
        {
            // The toy can still be caught during the fall. This runs every frame while the mouth
            // is in reach, so m_catchSoundPlayed limits the squeak to one until the next ResetToy.
            CatchToy();
            if (!m_catchSoundPlayed)
            {
                NDSSoundEngine::Instance()->PlaySound(kToySound);
                m_catchSoundPlayed = true;
            }
        }
        if (pet->GetPosition().y < kLandedY)
            Land();
        return;
    }
    // Both a miss and a finished hold enter the fall here. The landing height is tested only in
    // kFalling, so the cat cannot land before this blend is complete.
    if (huntstate::HasFullWeight(kLandAnimation))
        m_petPhase = kFalling;
}

void HuntState::CatchToy()
{
    m_caught = true;
    // A toy caught late in the fall while the player still holds it shows
    // unheld too: it rides in the mouth, not on the band.
    m_toySprite->SetFrame(m_toyKind);
    // Run again now that m_caught is set, this moves the sprite to the mouth in the same frame.
    // m_closestDistance keeps the value measured before the catch.
    MeasureMouth();
}

void HuntState::Land()
{
    NDSSoundEngine::Instance()->PlaySound(kLandSound);
    PetBehaviour* behaviour = PetBehaviour::Instance();
    if (m_caught)
    {
        // Must come before ResetToy, which may choose another toy kind.
        behaviour->HuntCatch(m_toyKind / 2);
        ResetToy();
        return;
    }
    // After a miss the toy is not reset, so a player who still holds it can go straight on to the
    // next approach.
    m_petPhase = kRecovering;
    Pet* pet = Pet::Instance();
    pet->PlayAnimation(kWatchAnimation, false, 0.0f);
    pet->PlaceAt(0.0f, kPounceStartY, 0.0f);
    behaviour->HuntMiss(m_toyKind / 2, m_closestDistance);
}

void HuntState::Attend()
{
    Pet* pet = Pet::Instance();
    const int distance = huntstate::TruncatedDistance(static_cast<float>(kWatchPointX) - m_toyX,
                                                      static_cast<float>(kWatchPointY) - m_toyY);
    // The toy's own place, not its pixel: a toy a fraction past the edge is past it.
    const float offset = static_cast<float>(kWatchPointX) - m_toyX;
    // Needs kAttentive from an earlier frame, because the crouch is chosen from the turn then
    // playing. A toy grabbed at (600, 500) is 282 pixels away: the first frame plays turn 70, the
    // next, being under 400, crouch 75.
    if (distance < m_reactionDistance && m_petPhase == kAttentive)
    {
        m_petPhase = kCrouching;
        pet->PlayAnimation(CrouchAnimationFor(pet->GetCurrentAnimation()), true, 0.0f);
        return;
    }
    if (distance < m_attentionDistance)
    {
        if (m_petPhase != kAttentive)
        {
            if (m_petPhase == kWatching)
                NDSSoundEngine::Instance()->PlaySound(kAttentionSound);
            m_petPhase = kAttentive;
        }
        const int turn = TurnAnimationFor(offset);
        if (pet->GetCurrentAnimation() != turn)
            pet->PlayAnimation(turn, true, 0.0f);
        return;
    }
    // Going back to kWatching also means that the attention sound plays again when the toy next
    // comes near.
    if (m_petPhase != kWatching)
    {
        m_petPhase = kWatching;
        pet->PlayAnimation(kWatchAnimation, true, 0.0f);
    }
}

void HuntState::SetUpPounce()
{
    Pet* pet = Pet::Instance();
    pet->PlaceAt(0.0f, kPounceStartY, 0.0f);
    const Vector3& position = pet->GetPosition();
    int petScreen[2] = {};
    NDSCameraManager::Instance()->WorldToScreen(position.x, position.y, position.z, petScreen);
    // The toy's side is judged by its position plus its anchor.
    int toyAnchor[2] = {};
    m_toySprite->GetAnchor(toyAnchor);
    // The cat shifts by a random amount away from the toy and turns by 35 degrees, negative for a
    // toy on the left. A toy exactly level with the cat is treated as being on the right.
    if (m_toySprite->x + toyAnchor[0] < petScreen[0])
    {
        pet->SetPosition(position.x + static_cast<float>(RandomInt(kSideShift)), position.y, position.z);
        m_heading = -kPounceHeading;
    }
    else
    {
        pet->SetPosition(position.x - static_cast<float>(RandomInt(kSideShift)), position.y, position.z);
        m_heading = kPounceHeading;
    }
    TurnToHeading();
    // The jump's later stages blend in from nothing.
    for (int id : {kCatchAnimation, kLandAnimation})
        if (Animation* animation = huntstate::HuntAnimation(id))
        {
            // Weight left over from an earlier pounce would pass HasFullWeight at once, and
            // StepPet would leave kPouncing before the leap had begun.
            animation->Restart();
            animation->SetWeight(0.0f);
        }
}

void HuntState::TurnToHeading()
{
    Pet::Instance()->Rotate(0.0f, m_heading, 0.0f);
}

Vector3 HuntState::MouthPosition() const
{
    RwMatrix bone;
    // Without a bone matrix the pet's own position stands in for the mouth, so aiming and
    // measuring still have a point to work from.
    if (!Pet::Instance()->GetBoneMatrix(bone, kMouthBone))
        return Pet::Instance()->GetPosition();
    return Vector3(bone.pos.x, bone.pos.y, bone.pos.z);
}

Vector3 HuntState::PounceVelocity(const Vector3& mouth, const Vector3& target, float gravity)
{
    const float dx = target.x - mouth.x;
    // A target level with the mouth would leave no time to get across to it
    // and ask for an endless speed: the leap always rises a little.
    const float dy = std::max(std::fabs(target.y - mouth.y), kMinimumLeap);
    // The speed that just reaches the height dy. With gravity -120, a target 15 up and 20 across
    // gives an upward speed of 60, a rise of 0.5 s and 40 across. As dy is an absolute value, a
    // target below the mouth still gives an upward leap.
    const float up = std::sqrt(std::fabs(2.0f * dy * gravity));
    // The horizontal speed brings the mouth over the target at the top of the
    // leap; without gravity there is no top and the leap goes nowhere.
    const float rise = gravity != 0.0f ? std::fabs(up / gravity) : 0.0f;
    const float across = rise > 0.0f ? dx / rise : 0.0f;
    return Vector3(across, up, 0.0f);
}

void HuntState::AimPounce()
{
    const NDSCameraManager* camera = NDSCameraManager::Instance();
    // A held toy is aimed at where it is. A let-go toy is falling, so only its x is used and the
    // height is drawn at random.
    const int toyX = static_cast<int>(m_toyX);
    const int toyY = m_toyPhase == kToyHeld ? static_cast<int>(m_toyY)
                                            : RandomIntRange(kLetGoTargetTop, kLetGoTargetBottom);
    m_target = camera->PixelToPlaneZ(toyX, toyY);

    Pet* pet = Pet::Instance();
    Vector3 mouth = MouthPosition();
    const float beside = std::fabs(m_target.x - mouth.x);
    // With the mouth at 4 and the target at 7 the gap is 3 and the nudge -7, which puts the mouth
    // at -3, exactly 10 away. A mouth at 9 is nudged by 8 to 17. One exactly at the target moves
    // to the right.
    if (beside < kMinimumReach)
    {
        // Away from the target, so the cat leaps across toward it.
        const float nudge = mouth.x < m_target.x ? beside - kMinimumReach : kMinimumReach - beside;
        const Vector3& position = pet->GetPosition();
        pet->SetPosition(position.x + nudge, position.y, position.z);
        // The mouth was read before the pet moved, so the copy is shifted by the same amount to
        // keep the launch speed right.
        mouth.x += nudge;
    }

    m_launchMouth = mouth;
    m_pounceVelocity = PounceVelocity(mouth, m_target, m_pounceGravity);
    DebugPrintf("\nPounce: mouth (%.1f, %.1f, %.1f), target (%.1f, %.1f), velocity (%.1f, %.1f)",
                static_cast<double>(mouth.x), static_cast<double>(mouth.y), static_cast<double>(mouth.z),
                static_cast<double>(m_target.x), static_cast<double>(m_target.y),
                static_cast<double>(m_pounceVelocity.x), static_cast<double>(m_pounceVelocity.y));
}

void HuntState::MovePet(float seconds)
{
    Pet* pet = Pet::Instance();
    Vector3 step(seconds * m_pounceVelocity.x, seconds * m_pounceVelocity.y, seconds * m_pounceVelocity.z);
    // Steering works only on the way up. At 0.05 and a step of 1/30 s it closes 5 percent of the
    // gap per frame. It shifts the position and not the velocity, so the sign of
    // m_pounceVelocity.y still tells StepPet when the fall begins.
    if (m_pounceVelocity.y > 0.0f)
    {
        const Vector3 toy = NDSCameraManager::Instance()->PixelToPlaneZ(m_toySprite->x, m_toySprite->y);
        const Vector3 mouth = MouthPosition();
        const float pull = seconds * m_steering * huntstate::kFramesPerSecond;
        step.x += (toy.x - mouth.x) * pull;
        step.y += (toy.y - mouth.y) * pull;
    }
    const Vector3& position = pet->GetPosition();
    pet->PlaceAt(position.x + step.x, position.y + step.y, position.z + step.z);
    TurnToHeading();
    // Added after the move, so the first step uses the launch velocity exactly as AimPounce
    // computed it.
    m_pounceVelocity.y += seconds * m_pounceGravity;
}

int HuntState::MeasureMouth()
{
    const Vector3 mouth = MouthPosition();
    int screen[2] = {};
    NDSCameraManager::Instance()->WorldToScreen(mouth.x, mouth.y, mouth.z, screen);
    // The sprite is moved before the distance is taken, so a caught toy measures 0.
    if (m_caught)
    {
        m_toySprite->x = screen[0];
        m_toySprite->y = screen[1];
    }
    m_lastDistance = huntstate::TruncatedDistance(static_cast<float>(screen[0] - m_toySprite->x),
                                                  static_cast<float>(screen[1] - m_toySprite->y));
    return m_lastDistance;
}

void HuntState::RenderState()
{
    BaseState::RenderState();
    Pet::Instance()->Render();
    m_background.Render();
    // The sprites are used without a null test here, so InitState must have built them before the
    // first draw.
    m_toySprite->Render();
    if (IsBandShown())
        m_bandSprite->Render();
    m_gardenSprite->Render();
    RenderOverlay();
}
