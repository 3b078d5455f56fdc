/*
 * Plays tug of war on a rope simulated as a chain of points in screen coordinates. One end follows
 * the handle the player holds, the other the pet's mouth. Each update moves the pet's animation,
 * runs the step of the current m_phase, and then moves the rope's pet end to the mouth for the
 * next step. The game goes from ready to biting, alternates between holding and pulling, and ends
 * in kOver through a win, a snapped rope or a release, after which ResetGame starts again.
 * m_endMode tells the rope which end is loose.
 */
#include "states/TugOfWarState.h"

#include "app/input/Input.h"
#include "core/Color.h"
#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "framework/Animation.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/NDSUtil.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/Sprite.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwFrame.h"
#include "platform/rw/RwMatrix.h"
#include "states/base/NDSHud.h"
#include "states/base/ParallaxView.h"
#include "states/base/SceneXml.h"

#include <algorithm>
#include <cmath>

PW_REGISTER_CLASS(GameStateRegistry, GameState, TugOfWarState)

namespace tugofwarstate
{
// Where the pet's mouth holds the rope, in the frame of its head bone.
const Vector3 kDogMouth(0.0f, -1.458984375f, 0.81982421875f);
const Vector3 kCatMouth(0.0f, -1.3f, 0.36f);

// A missing timer is logged and gives a default-built range, which replaces whatever the member
// held. The values count updates, not seconds, since the phase steps take one off per call.
TugOfWarState::TickRange ReadTickRange(const XmlNode* timers, const char* name)
{
    TugOfWarState::TickRange range;
    const XmlNode* node = timers != nullptr ? timers->FindChild(name) : nullptr;
    if (node == nullptr)
    {
        DebugError("TugOfWarState: the scene file has no timer \"%s\"\n", name);
        return range;
    }
    range.min = SceneXml::ReadInt(*node, "min");
    range.max = SceneXml::ReadInt(*node, "max");
    return range;
}

// Callers leave the member as it was when this gives null, so a missing constant keeps its earlier
// value.
const XmlNode* FindConstant(const XmlNode* constants, const char* name)
{
    const XmlNode* node = constants != nullptr ? constants->FindChild(name) : nullptr;
    if (node == nullptr)
        DebugError("TugOfWarState: the scene file has no constant \"%s\"\n", name);
    return node;
}

// How far the scene's camera stands from the plane the pet stands on (the
// camera looks along the depth axis); the side view's reference distance
// when there is no camera.
float CameraDistanceTo(float planeZ)
{
    // The camera, its RenderWare camera and its frame are each tested, because any of them being
    // null leaves no position to measure from.
    Camera* camera = RwGraphics::Instance()->GetCamera();
    RwCamera* rwCamera = camera != nullptr ? camera->GetRwCamera() : nullptr;
    RwFrame* frame = rwCamera != nullptr ? RwCameraGetFrame(rwCamera) : nullptr;
    if (frame == nullptr)
        return ParallaxView::kPetSizeDistance;
    // The absolute value makes it irrelevant on which side of the plane the camera stands.
    return std::fabs(RwFrameGetLTM(frame)->pos.z - planeZ);
}

int DrawTicks(const TugOfWarState::TickRange& range)
{
    return RandomIntRange(range.min, range.max);
}

// The stretch band of a rope length: -1 slack, then 0 to 2 tauter and tauter.
int StretchBand(float length)
{
    // Counts the limits reached, so a length past the first two of them gives -1 + 2 = 1. This
    // needs kStretchLengths in rising order.
    int band = -1;
    for (float limit : TugOfWarState::kStretchLengths)
        if (length >= limit)
            ++band;
    return band;
}

// held lasts as long as the touch does, while released marks the touch ending. HandleInput needs
// both, because not being held is not enough to count as letting go.
struct StylusState
{
    int x = 0;
    int y = 0;
    bool held = false;
    bool released = false;
};

StylusState ReadStylus()
{
    StylusState stylus;
    stylus.x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    stylus.y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    stylus.held = Input::IsDown(NDSInputMapperPW::kTouching);
    stylus.released = Input::GetValue(NDSInputMapperPW::kTouchEnded) != 0.0f;
    return stylus;
}

// Sprites sit on whole pixels, so the fraction is cut off: 12.9 becomes 12. The rope points keep
// their fractions. A null sprite is skipped.
void PlaceAt(ImageSprite* sprite, float x, float y)
{
    if (sprite == nullptr)
        return;
    sprite->x = static_cast<int>(x);
    sprite->y = static_cast<int>(y);
}

// Does nothing while the voice is already playing, so DragPet can call it at each update without
// restarting the sound.
void PlayVoice(SoundVoice* voice)
{
    if (voice != nullptr && !voice->IsPlaying())
        voice->Play();
}

// Accepts null, which lets ResetGame run even when a sound was not found.
void StopVoice(SoundVoice* voice)
{
    if (voice != nullptr && voice->IsPlaying())
        voice->Stop();
}
}

TugOfWarState::TugOfWarState() = default;

TugOfWarState::~TugOfWarState() = default;

void TugOfWarState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    if (node == nullptr)
        return;
    // Without a "Timers" node the ranges stay as they are, but a node that lacks one of the four
    // resets that one to the default range.
    if (const XmlNode* timers = node->FindChild("Timers"))
    {
        m_waitBeforePull = tugofwarstate::ReadTickRange(timers, "WaitBeforePull");
        m_firstPullTime = tugofwarstate::ReadTickRange(timers, "FirstPullTime");
        m_breakTime = tugofwarstate::ReadTickRange(timers, "BreakTime");
        m_pullTime = tugofwarstate::ReadTickRange(timers, "PullTime");
    }
    if (const XmlNode* constants = node->FindChild("Constants"))
    {
        if (const XmlNode* win = tugofwarstate::FindConstant(constants, "PetWinPoint"))
            m_petWinPoint = SceneXml::ReadBoundedInt(*win, "value", "TugOfWarState");
        if (const XmlNode* lose = tugofwarstate::FindConstant(constants, "PetLoosePoint"))
            m_petLosePoint = SceneXml::ReadBoundedInt(*lose, "value", "TugOfWarState");
        if (const XmlNode* factor = tugofwarstate::FindConstant(constants, "RubberLenFactor"))
            m_rubberLengthFactor = SceneXml::ReadFloat(*factor, "value");
    }
}

// The scene file, the sprites and the sounds must be ready before ResetGame at the end, which
// places the sprites and stops the drag voice.
void TugOfWarState::InitState()
{
    BaseState::InitState();
    const bool dog = GameData::Instance()->IsDog();
    // The moment in the grab animation when the jaws close; StepBiting compares the animation's
    // time with it.
    m_biteTime = dog ? kDogBiteTime : kCatBiteTime;
    m_mouthOffset = dog ? tugofwarstate::kDogMouth : tugofwarstate::kCatMouth;

    Pet* pet = Pet::Instance();
    pet->ClearAnimationWeights();
    AnimationManager* animations = AnimationManager::Instance();
    animations->LoadPetAnimations(pet, kStandAnimation);
    animations->LoadPetAnimations(pet, kGrabAnimation, kLastAnimation);
    pet->Reset();

    LoadSceneXml(kSceneFile);
    // With such a factor GetTension stays at 0, so the rope neither snaps nor drags the pet. The
    // game still runs, and the problem is only logged.
    if (m_rubberLengthFactor <= 0.0f)
        DebugError("TugOfWarState: the rubber length factor %g shows no tension\n", m_rubberLengthFactor);
    SetBackState(kDefaultBackState);
    BuildScreen();

    NDSSoundEngine* sounds = NDSSoundEngine::Instance();
    m_dragSound = sounds->GetSound(kDragSound);
    m_stretchSound = sounds->GetSound(kStretchSound);
    m_tautSound = sounds->GetSound(kTautSound);
    m_tautSound2 = sounds->GetSound(kTautSound);
    ResetGame();
}

void TugOfWarState::BuildScreen()
{
    if (!m_background.Load(kBackgroundPicture))
        DebugError("TugOfWarState: the background %s cannot be read\n", kBackgroundPicture);

    m_grassSprite = std::make_unique<ImageSprite>(NDSImage::Create(kGrassPicture),
                                                  NDSIntRect(0, 0, kGardenWidth, kGardenHeight));
    m_grassSprite->owns = true;
    m_grassSprite->x = 0;
    m_grassSprite->y = kGrassY;
    m_grassSprite->depth = kGrassDepth;

    // The handle owns the icons picture; the knot and the marker only use it,
    // so they go first.
    NDSImage* icons = NDSImage::Create(kIconsPicture);
    m_handleSprite = std::make_unique<ImageSprite>(icons, NDSIntRect(0, 0, 64, 64));
    m_handleSprite->owns = true;
    // Anchored at the centre of its 64 by 64 cut-out, so the sprite's position is the point where
    // the stylus holds it.
    m_handleSprite->SetAnchor(32, 32, -1);
    m_handleSprite->depth = 0;
    m_knotSprite = std::make_unique<ImageSprite>(icons, NDSIntRect(64, 0, 16, 16));
    m_knotSprite->SetAnchor(8, 8, -1);
    m_knotSprite->depth = kKnotDepth;
    m_markerSprite = std::make_unique<ImageSprite>(icons, NDSIntRect(96, 0, 32, 64));
    // The anchor lies 8 pixels below the top of a 64-pixel picture, so the marker hangs down from
    // the rope.
    m_markerSprite->SetAnchor(12, 8, -1);
    m_markerSprite->depth = 0;

    // The gauge shows the rope's tension, not a command.
    m_commandHud = std::make_unique<NDSHud>(this, kHudDepthOffset);
    m_commandHud->chargeSoundEnabled = false;
    m_commandHud->SetIconFrame(NDSHud::kIconNeutral);
    m_commandHud->Hide();
    m_commandHud->GetGauge().value = static_cast<int>(m_ropeLength);
}

void TugOfWarState::ExitState()
{
    // Has to come before the pointer is cleared below, or the scraping sound could no longer be
    // stopped from here.
    tugofwarstate::StopVoice(m_dragSound);
    m_grassSprite.reset();
    m_knotSprite.reset();
    m_markerSprite.reset();
    m_handleSprite.reset();
    m_commandHud.reset();
    m_background.Release();
    m_dragSound = nullptr;
    m_stretchSound = nullptr;
    m_tautSound = nullptr;
    m_tautSound2 = nullptr;
    BaseState::ExitState();
}

// Puts pet, handle, rope and phase back to the start. InitState calls it for the first game, and
// afterwards HandleInput or StepOver calls it once a game is over. Clearing m_bitten matters:
// FollowMouth would otherwise move the rope's end to the mouth before the pet has bitten.
void TugOfWarState::ResetGame()
{
    tugofwarstate::StopVoice(m_dragSound);
    Pet* pet = Pet::Instance();
    pet->PlayAnimation(kStandAnimation, true, 0.0f);
    pet->PlaceAt(kPetStartX, 0.0f, 0.0f);
    pet->Rotate(0.0f, kPetTurnDegrees, 0.0f);
    // The pet has the size of the side-view games; its own camera stands
    // farther off than theirs.
    const float scale = ParallaxView::PetScaleAt(tugofwarstate::CameraDistanceTo(pet->GetPosition().z));
    pet->SetScale(scale, scale, scale);
    pet->SetMotionScale(scale, scale, scale);

    // Equal current and previous positions mean a step of zero, so the handle's jump back to the
    // start neither drags the pet nor jerks the rope.
    m_handle[0] = m_previousHandle[0] = kHandleStartX;
    m_handle[1] = m_previousHandle[1] = kHandleStartY;
    tugofwarstate::PlaceAt(m_handleSprite.get(), kHandleStartX, kHandleStartY);
    m_phase = kReady;
    m_bitten = false;
    m_petEnd[0] = kPetEndStartX;
    m_petEnd[1] = kPetEndStartY;
    tugofwarstate::PlaceAt(m_knotSprite.get(), kPetEndStartX, kPetEndStartY);
    m_endMode = kBothEndsHeld;
    if (m_commandHud != nullptr && !m_commandHud->IsHidden())
        m_commandHud->Hide();
    for (int i = 0; i < kRopePointCount; ++i)
    {
        RopePoint& point = m_rope[static_cast<size_t>(i)];
        // Each point lies a twentieth of the span further on, so point 10 starts halfway between
        // the ends. The factor is tied to the number of points: with another count the last point
        // starts somewhere else.
        point.x = kRopeStartX + (kPetEndStartX - kRopeStartX) * 0.05f * static_cast<float>(i);
        point.y = kRopeStartY;
        point.vx = 0.0f;
        point.vy = 0.0f;
    }
    // Marks the rope as slack, so the first taut band counts as a change and is heard.
    m_stretchBand = -1;
    PlaceMarker();
}

// The fraction is cut off and the result limited. With a factor of 0.25, a length of 250 gives 62
// and one of 600 gives 150, which is held at 127. The length is the one measured by the latest
// StepRope.
int TugOfWarState::GetTension() const
{
    // A factor from the scene file as large as a float allows still gives a
    // tension on the gauge rather than overflowing the conversion.
    return TruncateClamped(m_ropeLength * m_rubberLengthFactor, 0, kMaxTension);
}

void TugOfWarState::UpdateState(float seconds)
{
    if (UpdateGameClock(seconds, false))
        return;
    BaseState::UpdateState(seconds);
    m_commandHud->Update(seconds, false, false, -1);
    // StepGame has not run yet, so the gauge shows the tension of the rope as last measured.
    m_commandHud->GetGauge().value = GetTension();

    Pet* pet = Pet::Instance();
    // A copy is needed, because the animation moves the pet before the second reading.
    const Vector3 before = pet->GetPosition();
    pet->UpdateAnimation(seconds * kAnimationSpeed);
    pet->ApplyLocatorMotion();
    const Vector3& after = pet->GetPosition();
    // How far the animation itself carried the pet. DragPet replaces this value when the rope
    // pulls.
    m_petStep = Vector3(after.x - before.x, after.y - before.y, after.z - before.z);

    StepGame();
    SetMusic(kMusicOutdoor);
}

// Runs one phase step per update; a phase set inside it takes effect at the next update. DragPet
// sets m_dragged again if the rope still drags the pet, and otherwise the scraping sound stops.
// The mouth is followed last, after any dragging, so the rope gets the pet's final position.
void TugOfWarState::StepGame()
{
    m_dragged = false;
    switch (m_phase)
    {
    case kReady:
        StepReady();
        break;
    case kBiting:
        StepBiting();
        break;
    case kHolding:
        StepHolding();
        break;
    case kPulling:
        StepPulling();
        break;
    case kOver:
        StepOver();
        break;
    default:
        break;
    }
    if (!m_dragged)
        tugofwarstate::StopVoice(m_dragSound);
    FollowMouth();
}

// The rope hangs freely until the stylus is held over the handle. Being held is enough, so a touch
// that began elsewhere and slides onto the handle also starts the game.
void TugOfWarState::StepReady()
{
    StepRope();
    const tugofwarstate::StylusState stylus = tugofwarstate::ReadStylus();
    if (!stylus.held || m_handleSprite == nullptr || !m_handleSprite->HitTest(stylus.x, stylus.y))
        return;
    NDSSoundEngine::Instance()->PlaySound(kGrabSound);
    // Both positions are set to the stylus, so picking the handle up off-centre does not count as
    // a pull.
    m_handle[0] = m_previousHandle[0] = static_cast<float>(stylus.x);
    m_handle[1] = m_previousHandle[1] = static_cast<float>(stylus.y);
    // The first wait and the first pull have ranges of their own; StepPulling draws the later ones
    // from m_breakTime and m_pullTime.
    m_holdTicks = tugofwarstate::DrawTicks(m_waitBeforePull);
    m_pullTicks = tugofwarstate::DrawTicks(m_firstPullTime);
    PetBehaviour* behaviour = PetBehaviour::Instance();
    m_pullFactor = behaviour->GetTugPullFactor();
    // The pet's tug counters start only at its first pull; a game ended
    // before then would otherwise report the last game's pulls once more.
    behaviour->TugStart();
    m_commandHud->Show();
    Pet::Instance()->PlayAnimation(kGrabAnimation, false, 0.0f);
    m_phase = kBiting;
}

// The pet grabs the rope here, but the player can already move the handle. HandleInput may end the
// game through a release and StepTension through a snap, so the phase is checked after each. Going
// on would let the last lines turn a finished game back into kHolding.
void TugOfWarState::StepBiting()
{
    HandleInput();
    if (PhaseEnded(kBiting))
        return;
    StepRope();
    StepTension();
    if (PhaseEnded(kBiting))
        return;
    Pet* pet = Pet::Instance();
    const int current = pet->GetCurrentAnimation();
    if (current == kGrabAnimation && !m_bitten)
    {
        const Animation* grab = AnimationManager::Instance()->GetPetAnimation(kGrabAnimation);
        // From this moment FollowMouth ties the rope's end to the mouth. m_bitten keeps the sound
        // from repeating while the grab animation goes on.
        if (grab != nullptr && grab->GetTime() >= m_biteTime)
        {
            NDSSoundEngine::Instance()->PlaySound(kGrabSound);
            m_bitten = true;
        }
    }
    // Holding starts when the hold animation that follows the grab has finished, not at the bite
    // itself.
    if (current == kHoldAnimation && pet->IsAnimationDone())
        m_phase = kHolding;
}

// Serves both the wait before the first pull and the later breaks. With m_holdTicks at 3, three
// updates count down and the fourth starts the pull; a draw of 0 starts it at the first update. No
// winner is decided here, since CheckWinner is called from StepPulling alone.
void TugOfWarState::StepHolding()
{
    HandleInput();
    if (PhaseEnded(kHolding))
        return;
    StepRope();
    StepTension();
    if (PhaseEnded(kHolding))
        return;
    if (m_holdTicks <= 0)
    {
        Pet::Instance()->PlayAnimation(kPullAnimation, true, 0.0f);
        PetBehaviour::Instance()->TugStart();
        m_phase = kPulling;
    }
    else
    {
        --m_holdTicks;
    }
}

void TugOfWarState::StepPulling()
{
    PetBehaviour::Instance()->TugPull(0);
    if (m_pullTicks <= 0)
    {
        // The later breaks and pulls take the scene file's ranges, as the
        // first ones do.
        m_holdTicks = tugofwarstate::DrawTicks(m_breakTime);
        m_pullTicks = tugofwarstate::DrawTicks(m_pullTime);
        Pet::Instance()->PlayAnimation(kPulledAnimation, true, 0.0f);
        m_phase = kHolding;
    }
    else
    {
        --m_pullTicks;
        HandleInput();
        // A release in HandleInput may have ended the game, and then the rope must not be stepped
        // as if the pull went on.
        if (m_phase == kPulling)
        {
            StepRope();
            StepTension();
        }
    }
    // A game that has just ended through a release or a snap is skipped, so it does not get a
    // second result.
    if (m_phase == kPulling || m_phase == kHolding)
        CheckWinner();
}

// Lets the rope fall until it is shorter than kSlackLength, then starts a new game. A release of
// the stylus starts one sooner, through HandleInput.
void TugOfWarState::StepOver()
{
    HandleInput();
    if (PhaseEnded(kOver))
        return;
    StepRope();
    // After a snap the rope can still be long enough for full tension. Testing it again would
    // repeat the snap sound and the report to PetBehaviour.
    if (m_endMode != kPetEndFree)
        StepTension();
    if (m_phase == kOver && m_ropeLength < kSlackLength)
        ResetGame();
}

// The two results are measured at different places: the pet wins when the marker passes its point
// to the right, and the player wins when the pet's end of the rope, plus a margin, is left of the
// other point. The pet's win is tested first, so it counts if both hold.
void TugOfWarState::CheckWinner()
{
    if (m_markerSprite != nullptr && m_petWinPoint * kPointScale < m_markerSprite->x)
    {
        PetBehaviour::Instance()->TugPlayerLoses();
        EndGame(kPlayerEndFree);
    }
    else if (m_petEnd[0] + static_cast<float>(kLoseMargin) < static_cast<float>(m_petLosePoint * kPointScale))
    {
        PetBehaviour::Instance()->TugPetLoses();
        EndGame(kPetEndFree);
    }
}

// The loser's end is the one set free, and StepRope lets that end fly. Releases and snaps set the
// same fields themselves, because they report other results to PetBehaviour.
void TugOfWarState::EndGame(int endMode)
{
    m_endMode = endMode;
    Pet::Instance()->PlayAnimation(kLetGoAnimation, true, 0.0f);
    m_phase = kOver;
}

void TugOfWarState::HandleInput()
{
    const tugofwarstate::StylusState stylus = tugofwarstate::ReadStylus();
    if (stylus.held)
    {
        // Saved before the new position is stored, because StepRope and DragPet work out the
        // handle's step from the difference.
        m_previousHandle[0] = m_handle[0];
        m_previousHandle[1] = m_handle[1];
        m_handle[0] = static_cast<float>(stylus.x);
        m_handle[1] = static_cast<float>(stylus.y);
    }
    if (!stylus.released)
        return;
    // A player still holding on when the game ended, for example after a snap, starts the next one
    // by letting go.
    if (m_phase == kOver)
    {
        ResetGame();
        return;
    }
    // In an unfinished game, letting go ends it. Without a change to m_endMode, StepRope keeps the
    // first rope point at the handle.
    m_phase = kOver;
    // A pet that is just pulling keeps the handle on the rope.
    if (Pet::Instance()->GetCurrentAnimation() != kPullAnimation)
    {
        m_endMode = kPlayerEndFree;
        Pet::Instance()->PlayAnimation(kLetGoAnimation, true, 0.0f);
    }
    PetBehaviour::Instance()->TugRopeRelease();
}

// Measures the rope, then moves each point by a damped spring step. Speeds are in pixels per
// update, since no time is passed in. Points change in place from the player's end on, so a point
// sees its earlier neighbour already moved and its later one not yet; another order would change
// how the rope swings.
void TugOfWarState::StepRope()
{
    // Measured before the points move, so the tension and the slack test belong to the rope as the
    // last step left it.
    m_ropeLength = 0.0f;
    for (int i = 0; i < kMeasuredSegments; ++i)
    {
        const RopePoint& a = m_rope[static_cast<size_t>(i)];
        const RopePoint& b = m_rope[static_cast<size_t>(i + 1)];
        m_ropeLength += std::hypot(b.x - a.x, b.y - a.y);
    }
    // While the game waits, the handle sprite stays where ResetGame put it.
    if (m_phase != kReady)
        tugofwarstate::PlaceAt(m_handleSprite.get(), m_handle[0], m_handle[1]);

    // Only the loose ends use this. On a taut rope their neighbour pulls them; on a slack one they
    // fall instead.
    const bool taut = m_ropeLength > kSlackLength;
    for (int i = 0; i < kRopePointCount; ++i)
    {
        RopePoint& point = m_rope[static_cast<size_t>(i)];
        if (i == 0)
        {
            if (m_endMode == kPlayerEndFree)
            {
                const RopePoint& next = m_rope[1];
                const float pullX = taut ? (next.x - point.x) * kSpring : 0.0f;
                const float pullY = taut ? (next.y - point.y) * kSpring : 0.0f;
                point.vx = point.vx * kDamping + pullX;
                point.vy = point.vy * kDamping + pullY + (taut ? 0.0f : kLooseEndGravity);
            }
            else
            {
                const float handleX = m_handleSprite != nullptr ? static_cast<float>(m_handleSprite->x) : m_handle[0];
                const float handleY = m_handleSprite != nullptr ? static_cast<float>(m_handleSprite->y) : m_handle[1];
                point.x = handleX + kHandleRopeX;
                point.y = handleY + kHandleRopeY;
                // The speed points back to the previous position and is added below, so the rope
                // trails the handle by one move. If the handle goes from 100 to 110, the point
                // lands at 110 + kHandleRopeX - 10, which is 100 + kHandleRopeX.
                point.vx = m_previousHandle[0] - m_handle[0];
                point.vy = m_previousHandle[1] - m_handle[1];
            }
        }
        else if (i < kRopePointCount - 1)
        {
            const RopePoint& before = m_rope[static_cast<size_t>(i - 1)];
            const RopePoint& after = m_rope[static_cast<size_t>(i + 1)];
            // Pulls the point towards the middle of its neighbours. With neighbours at 10 and 30
            // and the point at 16, the sum is -6 + 14 = 8, a pull towards 20. At 20 the sum is 0.
            const float ax = ((before.x - point.x) + (after.x - point.x)) * kSpring;
            const float ay = ((before.y - point.y) + (after.y - point.y)) * kSpring;
            point.vx = point.vx * kDamping + ax;
            point.vy = point.vy * kDamping + ay + kRopeGravity;
        }
        else if (m_endMode == kPetEndFree)
        {
            // Mirrors the player's loose end, except that here some gravity also acts while the
            // rope is taut.
            const RopePoint& before = m_rope[static_cast<size_t>(i - 1)];
            const float pullX = taut ? (before.x - point.x) * kSpring : 0.0f;
            const float pullY = taut ? (before.y - point.y) * kSpring : 0.0f;
            point.vx = point.vx * kDamping + pullX;
            point.vy = point.vy * kDamping + pullY + (taut ? kPetEndPullGravity : kLooseEndGravity);
        }
        else
        {
            point.x = m_petEnd[0];
            point.y = m_petEnd[1];
            // Zero speed keeps the shared addition below from moving the end away from the mouth.
            point.vx = 0.0f;
            point.vy = 0.0f;
        }
        point.x += point.vx;
        point.y += point.vy;
    }

    const RopePoint& last = m_rope[kRopePointCount - 1];
    tugofwarstate::PlaceAt(m_knotSprite.get(), last.x, last.y);
    // Replaces the position set above: a loose handle hangs on the rope and no longer follows the
    // stylus.
    if (m_endMode == kPlayerEndFree)
        tugofwarstate::PlaceAt(m_handleSprite.get(), m_rope[0].x - kFreeHandleOffset, m_rope[0].y);
    PlaceMarker();
}

// Takes a weighted mean in which point 8 counts twice. With x values of 400 for the last point,
// 200 for point 8 and 220 for point 9, the marker stands at (400 + 400 + 220) / 4 = 255.
// CheckWinner reads this x for the pet's win, so other weights would shift that result too.
void TugOfWarState::PlaceMarker()
{
    if (m_markerSprite == nullptr)
        return;
    const RopePoint& last = m_rope[kRopePointCount - 1];
    const RopePoint& a = m_rope[8];
    const RopePoint& b = m_rope[9];
    m_markerSprite->x = static_cast<int>((last.x + 2.0f * a.x + b.x) / 4.0f);
    m_markerSprite->y = static_cast<int>((last.y + 2.0f * a.y + b.y) / 4.0f);
}

// Turns the rope's length into its effects: a snap at full tension, otherwise a stretch sound and
// a pull on the pet. It needs StepRope to have run first, as that measures the length.
void TugOfWarState::StepTension()
{
    const int tension = GetTension();
    // An exact comparison is enough, because GetTension never goes above kMaxTension. The return
    // matters: a snapped rope must not drag the pet.
    if (tension == kMaxTension)
    {
        NDSSoundEngine::Instance()->PlaySound(kSnapSound);
        PetBehaviour::Instance()->TugRopeTooStrong();
        Pet::Instance()->PlayAnimation(kLetGoAnimation, true, 0.0f);
        m_endMode = kPetEndFree;
        m_commandHud->Hide();
        m_phase = kOver;
        return;
    }
    // The stretch sounds follow the rope's length: the gauge tops out at
    // 127, far below the lengths at which the rope sounds tauter.
    const int band = tugofwarstate::StretchBand(m_ropeLength);
    if (band != m_stretchBand)
        PlayStretchSound(band);
    // A tension equal to kDragTension gives no pull. One above it gives 1 / kDragTensionSpan, and
    // the pull grows evenly from there.
    DragPet(tension >= kDragTension + 1 ? static_cast<float>(tension - kDragTension) / kDragTensionSpan : 0.0f);
}

void TugOfWarState::PlayStretchSound(int band)
{
    m_stretchBand = band;
    // Both taut bands sound the one voice of the taut sound.
    SoundVoice* playing = band == 0 ? m_stretchSound : band > 0 ? (band == 1 ? m_tautSound : m_tautSound2) : nullptr;
    // Voices are compared as pointers. If both taut members hold the same voice, going from band 1
    // to 2 neither stops nor restarts it. Band -1 leaves playing null, so all three stop.
    for (SoundVoice* voice : {m_stretchSound, m_tautSound, m_tautSound2})
        if (voice != playing)
            tugofwarstate::StopVoice(voice);
    tugofwarstate::PlayVoice(playing);
}

// Moves the pet only while the handle is moving away from the rope's pet end. With that end at 500
// and the handle going from 305 to 300, the step of -5 leads away and counts; going back to 305
// does not.
void TugOfWarState::DragPet(float drag)
{
    const float handleStep = m_handle[0] - m_previousHandle[0];
    const bool away = (handleStep < 0.0f && m_petEnd[0] > m_handle[0]) || (handleStep > 0.0f && m_petEnd[0] < m_handle[0]);
    if (!away)
        return;
    // The pull goes towards negative x whichever way the handle moved. It comes on top of the
    // animation's own motion, which UpdateState has already applied.
    m_petStep = Vector3(-m_pullFactor * drag, 0.0f, 0.0f);
    if (drag > 0.0f)
    {
        // The pet's paws scrape over the grass while the rope drags it.
        m_dragged = true;
        tugofwarstate::PlayVoice(m_dragSound);
    }
    Pet* pet = Pet::Instance();
    const Vector3& at = pet->GetPosition();
    pet->SetPosition(at.x + m_petStep.x, at.y + m_petStep.y, at.z + m_petStep.z);
}

// Carries the mouth offset from the head bone's frame to the world and then to screen pixels, the
// units of the rope. Before the bite, or when the bone gives no matrix, m_petEnd keeps its last
// value.
void TugOfWarState::FollowMouth()
{
    if (!m_bitten)
        return;
    RwMatrix head;
    if (!Pet::Instance()->GetBoneMatrix(head, kMouthBone))
        return;
    const RwV3d offset = {m_mouthOffset.x, m_mouthOffset.y, m_mouthOffset.z};
    RwV3d mouth;
    RwV3dTransformPoint(&mouth, &offset, &head);
    int screen[2] = {};
    NDSCameraManager::Instance()->WorldToScreen(mouth.x, mouth.y, mouth.z, screen);
    m_petEnd[0] = static_cast<float>(screen[0]);
    m_petEnd[1] = static_cast<float>(screen[1]);
}

// The base's answer is dropped, and the message is reported as handled in either case.
bool TugOfWarState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    BaseState::OnMessage(sender, messageId, param);
    return true;
}

void TugOfWarState::RenderState()
{
    BaseState::RenderState();
    Pet::Instance()->Render();
    RenderOverlay();
}

void TugOfWarState::RenderOverlay()
{
    m_background.Render();
    if (m_grassSprite != nullptr)
        m_grassSprite->Render();
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    // Joins neighbouring points, so there is one line fewer than there are points, and the loop
    // stops before i + 1 would leave the array.
    for (int i = 0; i + 1 < kRopePointCount; ++i)
    {
        const RopePoint& a = m_rope[static_cast<size_t>(i)];
        const RopePoint& b = m_rope[static_cast<size_t>(i + 1)];
        const float from[2] = {a.x, a.y};
        const float to[2] = {b.x, b.y};
        GraphicsManager::DrawLine(from, to, kRopeDepth, kRopeWidth, red);
    }
    if (m_commandHud != nullptr)
        m_commandHud->Render();
    for (ImageSprite* sprite : {m_knotSprite.get(), m_handleSprite.get(), m_markerSprite.get()})
        if (sprite != nullptr)
            sprite->Render();
    BaseState::RenderOverlay();
}
