/*
 * Plays fetch as a cycle of phases that StepFetch advances once per frame: ready, aiming, flying,
 * running, then a leap or a pick-up from the ground, the way back and the drop, after which
 * ResetThrow starts over. Throw fixes the ball's path and asks PetBehaviour whether the dog
 * catches in the air and returns unasked; the later phases follow those two answers. Without the
 * second, the dog waits until the command gauge reports "Come" to OnMessage. Positions are kept in
 * course space, and the scroll is taken off when something is drawn or compared with the screen.
 */
#include "states/FetchState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "framework/Animation.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSIntRect.h"
#include "framework/NDSSoundEngine.h"
#include "framework/NDSUtil.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/Sprite.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "platform/rw/RwMatrix.h"
#include "states/base/NDSHud.h"

#include <algorithm>
#include <cmath>

PW_REGISTER_CLASS(GameStateRegistry, GameState, FetchState)

namespace fetchstate
{
// Where the ball sits in the frame of the head bone while the dog holds it.
const Vector3 kMouthOffset(0.0f, -1.630859375f, 0.81982421875f);

// The four animations the game cannot go on without: a missing one would
// leave the dog waiting for an end that never comes.
constexpr int kNeededAnimations[] = {FetchState::kLeapAnimation, FetchState::kRunAnimation,
                                     ParallaxState::kStandAnimation, FetchState::kStopAnimation};

int StylusX()
{
    return static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
}

int StylusY()
{
    return static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
}

bool TouchHeld()
{
    return Input::IsDown(NDSInputMapperPW::kTouching);
}

bool TouchReleased()
{
    return Input::GetValue(NDSInputMapperPW::kTouchEnded) != 0.0f;
}
}

FetchState::FetchState() : ParallaxState(kLayerFile)
{
}

FetchState::~FetchState() = default;

// ResetThrow uses the ball sprite, the arrow and the command gauge without checking them, so all
// three must exist before it is called.
void FetchState::InitState()
{
    ParallaxState::InitState();
    SetBackState(kDefaultBackState);
    LoadSceneXml(kSceneFile);

    m_commandHud = std::make_unique<NDSHud>(this, kCommandHudOffset);
    m_commandHud->RegisterListener(this);
    // Aiming has its own sound, m_throwSound. The gauge's charge sound is turned on for the "Come"
    // command and off again in ResetThrow.
    m_commandHud->chargeSoundEnabled = false;

    Pet* pet = Pet::Instance();
    pet->ClearAnimationWeights();
    AnimationManager* animations = AnimationManager::Instance();
    for (const int id : fetchstate::kNeededAnimations)
        animations->LoadPetAnimations(pet, id);
    pet->Reset();
    for (const int id : fetchstate::kNeededAnimations)
    {
        // A missing animation is noted here and the state is left from UpdateState. The loop goes
        // on so that the log names each missing one.
        if (animations->HasPetAnimation(id))
            continue;
        DebugError("FetchState: pet animation %d is missing (the game needs a dog); going back to %s\n", id,
                   GetBackState());
        m_lacksAnimations = true;
    }

    NDSImage* balls = m_scene.AddImage(kBallImageName, kBallPicture);
    m_ballSprite = std::make_unique<ImageSprite>(balls, NDSIntRect(0, 0, kBallFrames * kBallSize, kBallSize),
                                                 kBallFrames, kBallSize, kBallSize);
    m_arrowSprite = MakeOwnedImageSprite(kArrowPicture, NDSIntRect(0, 0, kArrowWidth, kArrowHeight));
    // The arrow turns about the middle of its left edge, where the ball is.
    m_arrowSprite->SetAnchor(0, kArrowHeight / 2, -1);

    m_throwSound = NDSSoundEngine::Instance()->GetSound(kThrowSound);
    ResetThrow();
    SetCourseLength(kStartScrollLimit);
    m_mouthOffset = fetchstate::kMouthOffset;
    m_loaded = true;
}

// A ball that is still out is lost when the player leaves. This must be settled before the sprite
// is reset: the kind of ball is known from the sprite's frame alone, and without a sprite
// GetBallFrame answers kPlainBall, which costs nothing.
void FetchState::ExitState()
{
    ParallaxState::ExitState();
    if (IsBallOut())
        LoseThrownBall();
    m_ballSprite.reset();
    m_arrowSprite.reset();
    m_commandHud.reset();
    m_throwSound = nullptr;
}

void FetchState::LoseThrownBall()
{
    const int frame = GetBallFrame();
    if (frame == kPlainBall)
        return;
    const char* id = frame == kBaseBallFrame ? kBaseBall : kSoccerBall;
    GameData* career = GameData::Instance();
    // The ball was chosen because one was owned; never count below none.
    if (career->GetItemCount(id) > 0)
        career->AddItemCount(id, -1);
    if (frame == kBaseBallFrame)
        DebugPrintf("\nLose ball: Baseball! New Count:%i", career->GetItemCount(id));
    else
        DebugPrintf("\nLose ball: SoccerBall! New Count:%i", career->GetItemCount(id));
}

int FetchState::GetBallFrame() const
{
    return m_ballSprite != nullptr ? m_ballSprite->currentFrame : kPlainBall;
}

// Puts dog, ball, arrow, gauge and flags back to the start of a throw. InitState calls it once and
// StepDropping after each return, so anything a throw changes and the next one relies on has to be
// reset here.
void FetchState::ResetThrow()
{
    m_petAnchor = kStartX;
    PlacePet(kStartX, kGroundY, GetCourseLength());

    const GameData* career = GameData::Instance();
    int frame = kPlainBall;
    // A baseball goes before a soccer ball, and the plain ball is used when neither is owned: with
    // 1 baseball and 3 soccer balls the baseball is thrown.
    if (career->GetItemCount(kBaseBall) > 0)
        frame = kBaseBallFrame;
    else if (career->GetItemCount(kSoccerBall) > 0)
        frame = kSoccerBallFrame;
    m_ballSprite->SetFrame(frame);
    m_ballSprite->x = kStartX - m_ballSprite->frameWidth / 2;
    m_ballSprite->y = kBallStartY - m_ballSprite->frameHeight / 2;
    m_ballSprite->depth = kBallDepth;
    // ScreenToWorld gets true for a place on the screen and false for a distance, such as a scroll
    // amount or a velocity.
    m_ballPosition = ScreenToWorld(kStartX, kBallStartY, true);

    m_arrowSprite->x = kStartX;
    m_arrowSprite->y = kBallStartY;
    m_arrowSprite->depth = kBallDepth;
    m_arrowSprite->scaleX = 1.0f / 4096.0f;
    m_arrowSprite->scaleY = 1.0f / 4096.0f;

    m_phase = kReady;
    m_commandHud->chargeSoundEnabled = false;
    m_commandHud->ClearText();
    m_commandHud->Show();
    m_commandHud->SetIconFrame(NDSHud::kIconNeutral);
    m_power = 0.0f;
    m_chargeStep = 1.0f;
    m_commandHud->GetGauge().value = 0;
    m_commandHud->BeginCommand(NDSHud::kNone, -1);

    m_ballHeld = false;
    m_thrown = false;
    m_autoReturn = false;
    m_catchInAir = false;
    m_caught = false;
    m_bounces = 0;
    m_animationSpeed = kNormalSpeed;
}

// The order matters. The scroll is settled before the ball is projected with it, and the ball
// sprite is placed before StepFetch moves the ball, so it shows the position reached in the frame
// before. The gauge comes after StepFetch and sees a phase change at once.
void FetchState::UpdateState(float seconds)
{
    if (UpdateGameClock(seconds, false))
        return;
    ParallaxState::UpdateState(seconds);
    if (m_lacksAnimations)
    {
        GoBack();
        return;
    }
    FollowThePet(seconds);
    Pet::Instance()->ApplyLocatorMotion();
    PlaceBallSprite();
    StepFetch(seconds);
    UpdateCommandHud(seconds);
    Pet::Instance()->UpdateAnimation(2.0f * m_animationSpeed * seconds);
    SetMusic(kMusicOutdoor);
}

// Scrolls so that the dog appears m_petAnchor pixels from the left: a dog at 900 on the course
// with an anchor of 250 asks for a scroll of 650, or 500 if the course ends there. The camera
// offset uses the scroll cut to whole pixels, as BallOnScreen does, which keeps dog and ball in
// step.
void FetchState::FollowThePet(float seconds)
{
    const Vector3& at = Pet::Instance()->GetPosition();
    int screen[2];
    WorldToScreen(screen, at.x, at.y, at.z);
    const int target = Clamp(screen[0] - m_petAnchor, 0, GetCourseLength());
    UpdateScroll(seconds, static_cast<float>(target));
    m_cameraOffset = -ScreenToWorld(static_cast<int>(GetView().GetScrollPos()), 0, false);
}

void FetchState::BallOnScreen(int out[2]) const
{
    const Vector3 relative = m_ballPosition - ScreenToWorld(static_cast<int>(GetView().GetScrollPos()), 0, false);
    WorldToScreen(out, relative.x, relative.y, relative.z);
}

Vector3 FetchState::MouthPoint() const
{
    // The bones were posed where the dog was last drawn, camera offset
    // included, so the point projects without the scroll.
    RwMatrix head;
    // Without the head bone the ball stays where it was.
    if (!Pet::Instance()->GetBoneMatrix(head, kMouthBone))
        return m_ballPosition;
    const RwV3d offset{m_mouthOffset.x, m_mouthOffset.y, m_mouthOffset.z};
    RwV3d mouth;
    RwV3dTransformPoint(&mouth, &offset, &head);
    return Vector3(mouth.x, mouth.y, mouth.z);
}

// m_ballPosition changes its meaning here. A free ball is in course space and needs the scroll
// taken off; a held one comes from the posed bones, where the camera offset is already included.
// Do not compare a held ball's position with the dog's; ResetThrow puts it back into course space.
void FetchState::PlaceBallSprite()
{
    int screen[2];
    if (m_ballHeld)
    {
        m_ballPosition = MouthPoint();
        WorldToScreen(screen, m_ballPosition.x, m_ballPosition.y, m_ballPosition.z);
        m_ballSprite->depth = kHeldDepth;
    }
    else
    {
        BallOnScreen(screen);
        m_ballSprite->depth = kBallDepth;
    }
    m_ballSprite->x = screen[0] - m_ballSprite->frameWidth / 2;
    m_ballSprite->y = screen[1] - m_ballSprite->frameHeight / 2;
}

// HitsBall and StepAiming share this point, so a drag is measured from the middle of the square
// that accepts the touch.
void FetchState::GetGrabPoint(int out[2]) const
{
    WorldToScreen(out, m_ballPosition.x, m_ballPosition.y, m_ballPosition.z);
    out[0] += m_ballSprite->frameWidth / 2;
    out[1] += m_ballSprite->frameHeight / 2;
}

bool FetchState::HitsBall(int x, int y) const
{
    int grab[2];
    GetGrabPoint(grab);
    const int point[2] = {x, y};
    return NDSIntRect(grab[0] - kGrabReach, grab[1] - kGrabReach, 2 * kGrabReach, 2 * kGrabReach).Contains(point);
}

// The drag counts a quarter of its length in whole numbers: 103 pixels give 25. If the power so
// far plus this frame's rise is already 30, the result is 30, so pulling the stylus back does not
// weaken the throw.
float FetchState::PowerStep(float power, int dragLength, float chargeStep, float seconds)
{
    // The drag sets the power, but it never rises slower than the charge
    // step and never past the top; the lower bound wins, so the last rise
    // may carry it just beyond.
    return ClampFloat(static_cast<float>(dragLength / 4), power + seconds * chargeStep * kFramesPerSecond, kMaxPower);
}

float FetchState::PetX() const
{
    return Pet::Instance()->GetPosition().x;
}

void FetchState::StepFetch(float seconds)
{
    switch (m_phase)
    {
    case kReady:
        StepReady();
        break;
    case kAiming:
        StepAiming(seconds);
        break;
    case kFlying:
        StepFlying(seconds);
        break;
    case kRunning:
        StepRunning(seconds);
        break;
    case kCatching:
        StepCatching(seconds);
        break;
    case kOnGround:
        StepOnGround(seconds);
        break;
    case kReturning:
        StepReturning();
        break;
    case kDropping:
        StepDropping();
        break;
    default:
        // Waiting for "Come": the gauge's messages move the game on.
        break;
    }
}

// A held touch is enough, so a stylus that slides onto the ball picks it up too.
void FetchState::StepReady()
{
    if (!fetchstate::TouchHeld() || !HitsBall(fetchstate::StylusX(), fetchstate::StylusY()))
        return;
    NDSSoundEngine::Instance()->PlaySound(kBallSound);
    if (m_throwSound != nullptr)
        m_throwSound->Play();
    m_power = kStartPower;
    m_phase = kAiming;
}

void FetchState::StepAiming(float seconds)
{
    if (fetchstate::TouchHeld())
    {
        int grab[2];
        GetGrabPoint(grab);
        // Forward and upward only, and never steeper than 45 degrees.
        const int x = std::max(fetchstate::StylusX() - grab[0], 0);
        int y = std::min(fetchstate::StylusY() - grab[1], 0);
        // Screen y grows downward, so an upward drag is negative. A stylus 30 right and 80 up
        // becomes (30, -30), with length 42 and a drag power of 10. One straight above or to the
        // left becomes (0, 0): the angle is then kMaxElevation and the power grows by the charge
        // alone.
        if (x < -y)
            y = -x;
        const int length = static_cast<int>(std::sqrt(static_cast<float>(x * x + y * y)));
        m_power = PowerStep(m_power, length, m_chargeStep, seconds);
        // The step itself grows, so the charge speeds up the longer the player holds.
        m_chargeStep += seconds * kChargeStepGrowth;
        m_angle = x == 0 ? kMaxElevation : Atan2Deg(static_cast<float>(y), static_cast<float>(x));
        DebugPrintf("\nArrow: %d %d", x, y);
        m_arrowSprite->angle = m_angle;
        // The arrow is four pixels long per unit of power, the reverse of the quarter in
        // PowerStep. While the drag sets the power, the tip therefore reaches about as far as the
        // stylus was dragged.
        m_arrowSprite->scaleX = m_power * 4.0f / static_cast<float>(m_arrowSprite->frameWidth);
        m_arrowSprite->scaleY = 1.0f;
    }
    // Reaching full power throws without waiting for the release. On a release the angle and power
    // of the last held frame are used.
    if (fetchstate::TouchReleased() || m_power >= kMaxPower)
    {
        if (m_throwSound != nullptr)
            m_throwSound->Stop();
        Throw();
    }
}

// The velocity and the gravity must be set before LandingDistance, which reads both, and the
// distance before the two questions to PetBehaviour. c and s go to the log and do not affect the
// flight.
void FetchState::Throw()
{
    m_phase = kFlying;
    const int c = static_cast<int>(CosDeg(m_angle) * m_power);
    const int s = static_cast<int>(SinDeg(m_angle) * m_power);
    DebugPrintf("\nTemp: %i,%i", c, s);
    DebugPrintf("\nfactor: %i", c / 600);

    // Always the same speed across the screen; the angle gives the rise.
    const int moveX = static_cast<int>(kThrowSpeed);
    const int moveY = static_cast<int>(kThrowSpeed * TanDeg(m_angle));
    m_ballVelocity = ScreenToWorld(moveX, moveY, false);
    // A stronger throw falls more slowly and flies farther.
    m_gravity = kGravityScale / (m_power * 0.1f);

    m_landingDistance = LandingDistance();
    m_thrown = true;
    PetBehaviour* behaviour = PetBehaviour::Instance();
    m_autoReturn = behaviour->WillAutoFetch(m_landingDistance / 4);
    m_catchInAir = behaviour->WillCatchInAir(m_landingDistance / 4);

    m_anchorSpeed = kAnchorSpeed;
    m_commandHud->Hide();
    m_commandHud->GetGauge().value = 0;
    SetCourseLength(kThrowScrollLimit);
    DebugPrintf("\nAngle: %i", static_cast<int>(m_angle));
    DebugPrintf("\nDistance: %i", m_landingDistance);
    DebugPrintf("\nMove: %i,%i", moveX, moveY);
    DebugPrintf("\nTranslation: %i", static_cast<int>(GetView().GetScrollPos()));
    DebugPrintf("\nTemp: %i,%i", c, s);
}

// Estimates how far the ball flies before it reaches the catch line. The time is that of a fall
// from height d at rest plus 2v/g for the rise and the return to the throwing height: d = 2, g = 1
// and v = 1 give 2 + 2 = 4. The result informs the dog's decisions; the flight itself is stepped
// in StepBall.
int FetchState::LandingDistance() const
{
    const float ground = ScreenToWorld(0, kCatchLineY, true).y;
    const float d = m_ballPosition.y - ground;
    const float g = m_gravity;
    const Vector3& v = m_ballVelocity;
    float t = 0.0f;
    // With almost no gravity the division would blow up, so the time and the distance stay 0.
    if (g > 0.00001f)
        t = d > 0.0f ? std::sqrt(2.0f * d / g) + 2.0f * v.y / g : 2.0f * v.y / g - std::sqrt(std::fabs(2.0f * d / g));
    const float worldDistance = v.x * t;
    int screen[2];
    WorldToScreen(screen, worldDistance, 0.0f, 0.0f);
    DebugPrintf("gravity %f\n", static_cast<double>(g));
    DebugPrintf("Displacement %f\n", static_cast<double>(d));
    DebugPrintf("time %f\n", static_cast<double>(t));
    DebugPrintf("Move %f,%f,%f\n", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    DebugPrintf("world distance %f\n", static_cast<double>(worldDistance));
    DebugPrintf("screen distance %d\n", screen[0]);
    return screen[0];
}

// World y points up, so falling is a negative speed and the max keeps it from going beyond
// kTerminalSpeed.
void FetchState::StepBall(float seconds)
{
    m_ballPosition.x += seconds * m_ballVelocity.x;
    m_ballPosition.y += seconds * m_ballVelocity.y;
    m_ballVelocity.y -= seconds * m_gravity;
    m_ballVelocity.y = std::max(m_ballVelocity.y, kTerminalSpeed);
}

void FetchState::Bounce()
{
    m_ballVelocity.x *= kBounceKeepX;
    m_ballVelocity.y = -(m_ballVelocity.y * kBounceKeepY);
}

void FetchState::MoveAnchor(float seconds, int direction)
{
    const int step = static_cast<int>(static_cast<float>(m_anchorSpeed) * seconds);
    if (direction < 0 && m_petAnchor > kStartX)
        m_petAnchor = std::max(m_petAnchor - step, kStartX);
    else if (direction > 0 && m_petAnchor < kMaxAnchor)
        m_petAnchor = std::min(m_petAnchor + step, kMaxAnchor);
}

// The dog stands until the ball has passed kRunOffX on the screen. It sets off faster when it is
// to catch the ball in the air.
void FetchState::StepFlying(float seconds)
{
    StepBall(seconds);
    int screen[2];
    BallOnScreen(screen);
    if (screen[0] > kRunOffX)
    {
        m_phase = kRunning;
        if (m_catchInAir)
            m_animationSpeed = kFastSpeed;
        Pet::Instance()->PlayAnimation(kRunAnimation, true, 0.0f);
    }
    MoveAnchor(seconds, -1);
}

void FetchState::StepRunning(float seconds)
{
    StepBall(seconds);
    // A dog that has caught up with the ball slows down gradually. The test comes before the
    // subtraction, so the last drop may end slightly below kNormalSpeed.
    if (PetX() >= m_ballPosition.x && m_animationSpeed > kNormalSpeed)
        m_animationSpeed -= seconds * kSpeedDrop;
    int screen[2];
    BallOnScreen(screen);
    // A smaller screen y is higher up: the ball is still above the catch line.
    if (screen[1] < kCatchLineY)
        return;
    if (m_catchInAir)
    {
        m_phase = kCatching;
        m_ballHeld = false;
        Pet::Instance()->PlayAnimation(kLeapAnimation, true, 0.0f);
    }
    else
    {
        m_phase = kOnGround;
    }
}

// Serves both ways of getting the ball. After a leap the ball is caught partway through the
// animation; after a pick-up it is already held and the stop animation is playing, so the first
// block is passed over. Both then wait for the animation to end before the dog turns round.
void FetchState::StepCatching(float seconds)
{
    Pet* pet = Pet::Instance();
    if (pet->GetCurrentAnimation() == kLeapAnimation && !m_caught)
    {
        const Animation* leap = AnimationManager::Instance()->GetPetAnimation(kLeapAnimation);
        // The ball flies on until the leap reaches kCatchTime. m_caught keeps the later frames of
        // the leap from reporting the catch again.
        if (leap != nullptr && leap->GetTime() >= kCatchTime)
        {
            m_caught = true;
            NDSSoundEngine::Instance()->PlaySound(kBallSound);
            m_ballHeld = true;
            ReportFetch();
        }
    }
    if (!m_ballHeld)
        StepBall(seconds);
    MoveAnchor(seconds, 1);
    if (!pet->IsAnimationDone())
        return;
    pet->Rotate(0.0f, 180.0f, 0.0f);
    pet->Turn(180.0f);
    if (m_autoReturn)
    {
        m_phase = kReturning;
        m_animationSpeed = kFastSpeed;
        pet->PlayAnimation(kRunAnimation, true, 0.0f);
        return;
    }
    // From here OnMessage moves the game on when the gauge reports that the command passed.
    m_phase = kWaitingForCome;
    m_commandHud->chargeSoundEnabled = true;
    m_commandHud->BeginCommand(NDSHud::kCome, kAbilityFetch);
    pet->PlayAnimation(kStandAnimation, true, 0.0f);
    m_ballHeld = true;
    m_power = 0.0f;
}

void FetchState::StepOnGround(float seconds)
{
    int screen[2];
    BallOnScreen(screen);
    // The ball is lifted back to the ground line before it bounces, or it could still be below it
    // next frame and bounce again at once.
    if (screen[1] > kGroundY)
    {
        m_ballPosition.y = ScreenToWorld(0, kGroundY, true).y;
        // The count is tested before it is raised, so there are kLastBounce + 1 bounces: a limit
        // of 2 would allow the counts 0, 1 and 2. After that the speed is cleared at each touch,
        // which holds the ball on the ground against gravity.
        if (m_bounces > kLastBounce)
        {
            m_ballVelocity = Vector3();
        }
        else
        {
            NDSSoundEngine* sounds = NDSSoundEngine::Instance();
            const SoundVoice* bounce = sounds->GetSound(kBounceSound);
            // Quick bounces do not start the sound over while it is still playing.
            if (bounce == nullptr || !bounce->IsPlaying())
                sounds->PlaySound(kBounceSound);
            Bounce();
            ++m_bounces;
        }
    }
    StepBall(seconds);
    if (PetX() < m_ballPosition.x - kPickUpReach)
        return;
    NDSSoundEngine::Instance()->PlaySound(kBallSound);
    m_phase = kCatching;
    m_ballHeld = true;
    ReportFetch();
    Pet::Instance()->PlayAnimation(kStopAnimation, true, 0.0f);
}

// The dog's place is projected without the scroll, so kReturnX is a place on the course and the
// test does not depend on how far the view has followed.
void FetchState::StepReturning()
{
    const Vector3& at = Pet::Instance()->GetPosition();
    int screen[2];
    WorldToScreen(screen, at.x, at.y, at.z);
    if (screen[0] > kReturnX)
        return;
    Pet::Instance()->PlayAnimation(kStopAnimation, true, 0.0f);
    m_phase = kDropping;
}

// The ball stays in the mouth until the stop animation ends; ResetThrow then lays it at the start.
void FetchState::StepDropping()
{
    if (Pet::Instance()->IsAnimationDone())
        ResetThrow();
}

// Called once per throw, by StepCatching for a leap or by StepOnGround for a pick-up.
void FetchState::ReportFetch()
{
    PetBehaviour::Instance()->FetchDone(m_thrown, m_autoReturn, m_catchInAir, GetBallFrame() != kPlainBall);
}

void FetchState::UpdateCommandHud(float seconds)
{
    // The power may end just above its maximum, so the gauge gets a capped value.
    if (m_phase == kAiming)
        m_commandHud->GetGauge().value = std::min(static_cast<int>(m_power), static_cast<int>(kMaxPower));
    if (m_phase == kWaitingForCome)
    {
        const bool onGauge = m_commandHud->HitTest(fetchstate::StylusX(), fetchstate::StylusY());
        // Holding counts only on the gauge, but a release counts anywhere, so a charge can end
        // after the stylus has slid off.
        m_commandHud->Update(seconds, fetchstate::TouchHeld() && onGauge, fetchstate::TouchReleased(), -1);
        return;
    }
    // No command is open outside the wait for "Come": the gauge only fades
    // in or out, as Show and Hide asked.
    m_commandHud->Update(seconds, false, false, -1);
}

// The dog is moved by the camera offset just for drawing and then put back, because the game's
// tests need its course position. The position is copied, not referenced, so that the first
// SetPosition cannot change what is restored. The bones keep the shifted pose, which MouthPoint
// relies on.
void FetchState::RenderState()
{
    BaseState::RenderState();
    Pet* pet = Pet::Instance();
    const Vector3 at = pet->GetPosition();
    const Vector3 shown = at + m_cameraOffset;
    pet->SetPosition(shown.x, shown.y, shown.z);
    RenderPet();
    pet->SetPosition(at.x, at.y, at.z);
    RenderOverlay();
}

void FetchState::RenderOverlay()
{
    RenderBackLayers();
    m_commandHud->Render();
    RenderFrontLayer();
    m_ballSprite->Render();
    if (m_phase == kAiming)
        m_arrowSprite->Render();
    ParallaxState::RenderOverlay();
}

bool FetchState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (ParallaxState::OnMessage(sender, messageId, param))
        return true;
    // The phase test also drops a repeated message, since the first one has already moved on to
    // kReturning. Other messages from the gauge leave the dog waiting.
    if (sender == nullptr || sender != m_commandHud.get() || m_phase != kWaitingForCome)
        return false;
    if (messageId != sender->GetMessageId("CommandPassed"))
        return false;
    m_phase = kReturning;
    m_animationSpeed = kFastSpeed;
    Pet::Instance()->PlayAnimation(kRunAnimation, true, 0.0f);
    return true;
}
