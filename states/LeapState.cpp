/*
 * Runs the cat along a side-view course of barrels, each leap released by a command on the gauge.
 * InitState loads the barrel positions and starts the Go command; from then on m_phase decides
 * what StepBarrel does in a frame. Phases change from two sides: StepBarrel watches the distance
 * to m_currentBarrel and the current animation, while OnMessage reacts to CommandPassed and
 * CommandFailed from m_commandHud. A failed jump sends the cat back for another run at the same
 * barrel. LeapArenaState reuses all this for a course picked by the walk, and ends with a result
 * instead of going straight back.
 */
#include "states/LeapState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/Animation.h"
#include "framework/GameLoop.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextureManager.h"
#include "pet/AnimationManager.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/NDSHud.h"
#include "states/base/SceneXml.h"

#include <algorithm>
#include <cmath>

PW_REGISTER_CLASS(GameStateRegistry, GameState, LeapState)
PW_REGISTER_CLASS(GameStateRegistry, GameState, LeapArenaState)

namespace leapstate
{
// The upper ends of the gap classes, in screen units, and the jump ability
// each trains; a wider gap trains the last.
constexpr int kGapLimits[] = {279, 439, 599};
constexpr int kGapAbilities[] = {kAbilityObstacle0, kAbilityObstacle1, kAbilityObstacle2};

// Levels up to kLastSceneCourseLevel use the scene file's course of the same number; above that
// the player's own course is run.
int TrainingCourseIndex()
{
    const int level = GameData::Instance()->GetArenaLevel();
    return level <= LeapState::kLastSceneCourseLevel ? level : LeapState::kOwnCourse;
}

int WalkIndexOfSwitch()
{
    return GameLoop::Instance()->GetStateArg(GameLoop::kMainScreen);
}

const char* const kWalkStates[LeapArenaState::kWalkCount] = {"WalkiesState1", "WalkiesState2", "WalkiesState3",
                                                            "WalkiesState4"};
}

LeapState::LeapState() : LeapState(kLayerFile, leapstate::TrainingCourseIndex(), false)
{
}

LeapState::LeapState(const char* layerFile, int courseIndex, bool arenaMode)
    : ParallaxState(layerFile), m_courseIndex(courseIndex), m_arenaMode(arenaMode)
{
}

LeapState::~LeapState() = default;

// Each limit still belongs to its class: a gap of 279 trains kAbilityObstacle0, 280 trains
// kAbilityObstacle1, and from 600 on it is kAbilityObstacle3.
int LeapState::AbilityForGap(int gap)
{
    for (size_t i = 0; i < std::size(leapstate::kGapLimits); ++i)
        if (gap <= leapstate::kGapLimits[i])
            return leapstate::kGapAbilities[i];
    return kAbilityObstacle3;
}

// Measured from barrel to barrel, so barrels at 800 and 1200 give a gap of 400 and
// kAbilityObstacle1. Where no barrel follows, the first class is returned.
int LeapState::JumpAbility(int barrel) const
{
    if (barrel < 0 || barrel + 1 >= GetBarrelCount())
        return kAbilityObstacle0;
    return AbilityForGap(GetBarrelPosition(barrel + 1) - GetBarrelPosition(barrel));
}

int LeapState::GetBarrelPosition(int index) const
{
    return index >= 0 && index < GetBarrelCount() ? m_barrels[static_cast<size_t>(index)].position : 0;
}

int LeapState::PetCourseX()
{
    const Vector3& at = Pet::Instance()->GetPosition();
    int screen[2];
    WorldToScreen(screen, at.x, at.y, 0.0f);
    return screen[0];
}

void LeapState::LoadScene(const XmlNode* node)
{
    ParallaxState::LoadScene(node);
    if (node == nullptr)
        return;
    if (const XmlNode* courses = node->FindChild("Courses"))
        LoadCourse(*courses);
}

void LeapState::LoadCourse(const XmlNode& courses)
{
    m_barrels.clear();
    if (m_courseIndex == kOwnCourse)
    {
        int count = 0;
        const std::unique_ptr<CourseObstacle[]> course = GameData::Instance()->GetCourse(&count);
        // The player's own positions are taken as stored; those from the scene file are multiplied
        // by kCourseScale below.
        for (int i = 0; i < count; ++i)
            m_barrels.push_back({course[static_cast<size_t>(i)].position, 0});
        return;
    }
    // A bad index leaves the course without barrels, which StepLeap answers by going back.
    if (m_courseIndex < 0 || m_courseIndex >= courses.GetChildCount())
    {
        DebugError("LeapState: the scene file has %d courses, there is no course %d\n", courses.GetChildCount(),
                   m_courseIndex);
        return;
    }
    const XmlNode* course = courses.GetChild(m_courseIndex);
    for (int i = 0; i < course->GetChildCount(); ++i)
        m_barrels.push_back({SceneXml::ReadBoundedInt(*course->GetChild(i), "pos", "LeapState") * kCourseScale, 0});
}

void LeapState::InitState()
{
    ParallaxState::InitState();
    SetBackState(kDefaultBackState);
    // LoadScene leaves the barrels alone when the file has no Courses element, so those of an
    // earlier run have to go here.
    m_barrels.clear();
    LoadSceneXml(kSceneFile);
    if (m_barrels.empty())
        DebugError("LeapState: the course has no barrels; the game ends at once\n");

    Pet* pet = Pet::Instance();
    pet->ClearAnimationWeights();
    AnimationManager* animations = AnimationManager::Instance();
    animations->LoadPetAnimations(pet, kSitAnimation);
    animations->LoadPetAnimations(pet, kStandAnimation);
    animations->LoadPetAnimations(pet, kLeapStartAnimation, kTrotAnimation);
    animations->LoadPetAnimations(pet, kJumpDownAnimation);
    PlacePet(kPetScreenX, kPetScreenY, kCourseLength);

    Texture* barrel = TextureManager::Instance()->GetTexture(kBarrelPicture, nullptr, false);
    if (barrel == nullptr)
        DebugError("LeapState: the barrel picture %s cannot be read\n", kBarrelPicture);
    m_barrelSprite = std::make_unique<TextureSprite>(barrel);
    m_barrelSprite->owns = true;
    m_barrelSprite->SetAnchor(kBarrelAnchorX, kBarrelAnchorY, -1);
    m_barrelSprite->y = kBarrelY;
    m_barrelSprite->depth = kBarrelDepth;

    m_commandHud = std::make_unique<NDSHud>(this, kHudDepthOffset);
    m_commandHud->RegisterListener(this);
    m_commandHud->BeginCommand(NDSHud::kGo, -1);
    m_currentBarrel = 0;
    m_phase = kWaitingForGo;
    m_balks = 0;
    // Both flags start as done, so no sound or landing is handled until a jump clears them.
    m_soundPlayed = true;
    m_landed = true;
    NDSSoundEngine* sounds = NDSSoundEngine::Instance();
    m_landSound = sounds->GetSound(kLandSound);
    m_jumpUpSound = sounds->GetSound(kJumpUpSound);
    PetBehaviour::Instance()->ResetCommandStreak();
}

void LeapState::ExitState()
{
    m_barrelSprite.reset();
    m_barrels.clear();
    m_commandHud.reset();
    m_landSound = nullptr;
    m_jumpUpSound = nullptr;
    ParallaxState::ExitState();
}

void LeapState::UpdateState(float seconds)
{
    // When the clock call returns true the rest of the frame is skipped, so the cat, the gauge and
    // the phase stand still.
    if (UpdateGameClock(seconds, false))
        return;
    ParallaxState::UpdateState(seconds);
    UpdatePet(seconds);

    const int stylusX = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int stylusY = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    const bool held = Input::IsDown(NDSInputMapperPW::kTouching);
    const bool released = Input::GetValue(NDSInputMapperPW::kTouchEnded) != 0.0f;
    // The gauge is told of a hold only while the stylus is on it, but of a release wherever it
    // happens.
    m_commandHud->Update(seconds, held && m_commandHud->HitTest(stylusX, stylusY), released, -1);

    StepLeap();
    FollowPet(seconds);
    SetMusic(kMusicOutdoor);
}

void LeapState::StepLeap()
{
    if (m_barrels.empty())
    {
        // Nothing to run over, and nothing won either.
        GoBack();
        return;
    }
    // The last barrel is the goal and is not leapt from. With four barrels, indexes 0 to 2 go
    // through StepBarrel, and reaching index 3 finishes the course.
    if (m_currentBarrel < GetBarrelCount() - 1)
        StepBarrel(static_cast<int>(std::trunc(static_cast<float>(GetBarrelPosition(m_currentBarrel) - PetCourseX()))));
    else
        FinishCourse();
}

// diff is the barrel's position minus the cat's: positive while the barrel lies ahead, shrinking
// on the run up and growing on the run back. A passed jump goes from kWaitingForJump through
// kLeaping to kJumpingOnBarrel for the next barrel; a failed one goes through kBalking,
// kTurningBack and kRunningBack to kRunningToBarrel.
void LeapState::StepBarrel(int diff)
{
    Pet* pet = Pet::Instance();
    const int current = pet->GetCurrentAnimation();
    switch (m_phase)
    {
    case kRunningToBarrel:
        if (diff <= kJumpUpDistance)
        {
            // The climb is measured on the side view's plane, as the leaps
            // are: at its own stride it covers the distance it starts from.
            pet->SetMotionScale(1.0f, 1.0f, 1.0f);
            pet->PlayAnimation(kJumpUpAnimation, true, kJumpUpBlend);
            m_soundPlayed = false;
            m_phase = kJumpingOnBarrel;
        }
        break;
    case kJumpingOnBarrel:
        if (current == kJumpUpAnimation && !m_soundPlayed)
        {
            const Animation* jump = AnimationManager::Instance()->GetPetAnimation(kJumpUpAnimation);
            if (jump != nullptr && jump->GetTime() >= kJumpUpSoundTime)
            {
                PlayOnce(m_jumpUpSound);
                m_soundPlayed = true;
            }
        }
        // Sitting means that the cat has settled on the barrel. This check also serves a cat that
        // has just leapt, since kLeaping hands over to this phase.
        if (current == kSitAnimation)
        {
            m_commandHud->BeginCommand(NDSHud::kJump, JumpAbility(m_currentBarrel));
            m_phase = kWaitingForJump;
        }
        break;
    case kLeaping:
        if (current == kLeapLandAnimation && !m_landed)
        {
            // StartLeap scales the motion in height too, so the cat is put back at the height it
            // took off from.
            const Vector3 at = pet->GetPosition();
            pet->SetPosition(at.x, m_takeOffHeight, at.z);
            PlayOnce(m_jumpUpSound);
            m_landed = true;
        }
        if (current == kSitAnimation)
        {
            const int next = m_currentBarrel + 1;
            // With four barrels, a leap to index 3 begins no command, and StepLeap finishes the
            // course in the next frame.
            if (next < GetBarrelCount() - 1)
                m_commandHud->BeginCommand(NDSHud::kJump, JumpAbility(next));
            m_currentBarrel = next;
            m_phase = kJumpingOnBarrel;
        }
        break;
    case kBalking:
        // Standing marks the end of the jump down. The balk is counted once because the phase
        // changes in the same step, and m_currentBarrel stays, so the same barrel has to be
        // climbed again.
        if (current == kStandAnimation)
        {
            ++m_balks;
            m_phase = kTurningBack;
        }
        else if (current == kJumpDownAnimation && !m_soundPlayed)
        {
            // The landing sound is timed on the jump down itself: while the
            // jump is still queued behind the sitting loop, that loop's time
            // would set it off before the cat has left the barrel.
            const Animation* jump = AnimationManager::Instance()->GetPetAnimation(kJumpDownAnimation);
            if (jump != nullptr && jump->GetTime() >= kBalkSoundTime)
            {
                PlayOnce(m_landSound);
                m_soundPlayed = true;
            }
        }
        break;
    case kTurningBack:
        pet->Turn(kTurnDegrees);
        pet->PlayAnimation(kStartTrotAnimation, false, 0.0f);
        m_phase = kRunningBack;
        break;
    case kRunningBack:
        // Far enough away, the cat turns for a new run-up. kRunningToBarrel starts no animation
        // until the climb, so the trot begun in kTurningBack carries on.
        if (diff > kRunBackDistance)
        {
            pet->Turn(kTurnDegrees);
            m_phase = kRunningToBarrel;
        }
        break;
    default:
        // Waiting for "Go" or "Jump": the command gauge moves the game on.
        break;
    }
}

void LeapState::StartLeap()
{
    Pet* pet = Pet::Instance();
    // Measured from where the cat sits, not from its barrel: with the cat at 810 and the next
    // barrel at 1200 the leap covers 390. A gap of half kLeapLength gives a scale of 0.5. There
    // must be a barrel after the current one, which StepLeap ensures before a jump can be called
    // for.
    const float gap = static_cast<float>(GetBarrelPosition(m_currentBarrel + 1) - PetCourseX());
    const float scale = gap / kLeapLength;
    pet->SetMotionScale(scale, scale, scale);
    pet->PlayAnimation(kLeapStartAnimation, true, 0.0f);
    m_landed = false;
    m_takeOffHeight = pet->GetPosition().y;
    m_phase = kLeaping;
}

void LeapState::FinishCourse()
{
    if (!m_arenaMode)
    {
        GoBack();
        return;
    }
    // StepLeap comes here in each frame once the last barrel is reached, so the test keeps the
    // result from being shown again. The number of balks decides the place.
    if (!IsResultShown())
        ShowArenaResult(PetBehaviour::Instance()->LeapArenaPlace(m_balks), m_courseIndex);
}

void LeapState::PlayOnce(SoundVoice* voice) const
{
    if (voice != nullptr && !voice->IsPlaying())
        voice->Play();
}

bool LeapState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (ParallaxState::OnMessage(sender, messageId, param))
        return true;
    if (sender == nullptr || sender != m_commandHud.get())
        return false;
    if (messageId == sender->GetMessageId("CommandPassed"))
    {
        if (m_phase == kWaitingForGo)
        {
            Pet::Instance()->PlayAnimation(kStartTrotAnimation, false, 0.0f);
            m_phase = kRunningToBarrel;
        }
        else if (m_phase == kWaitingForJump)
        {
            StartLeap();
        }
        return true;
    }
    if (messageId == sender->GetMessageId("CommandFailed"))
    {
        // A failed Go leaves the phase alone, and the cat goes on waiting.
        if (m_phase == kWaitingForJump)
        {
            Pet* pet = Pet::Instance();
            // Back to the side view's own stride for the jump down and the
            // trot back.
            pet->SetMotionScale(ParallaxView::kPetScale, ParallaxView::kPetScale, ParallaxView::kPetScale);
            pet->PlayAnimation(kJumpDownAnimation, false, 0.0f);
            m_soundPlayed = false;
            m_commandHud->Hide();
            m_phase = kBalking;
        }
        return true;
    }
    return false;
}

void LeapState::RenderState()
{
    ParallaxState::RenderState();
    RenderPet();
    RenderBackLayers();
    RenderBarrels();
    m_commandHud->Render();
    RenderFrontLayer();
    RenderOverlay();
}

void LeapState::RenderBarrels()
{
    if (m_barrelSprite == nullptr)
        return;
    const float scroll = GetView().GetScrollPos();
    for (const CourseObstacle& barrel : m_barrels)
    {
        // A barrel at 900 with a scroll of 250.5 is drawn at 649. One sprite is moved along and
        // drawn once for each barrel.
        m_barrelSprite->x = static_cast<int>(std::trunc(static_cast<float>(barrel.position) - scroll));
        m_barrelSprite->Render();
    }
}

// ---------------------------------------------------------------------------
// The arena

LeapArenaState::LeapArenaState() : LeapArenaState(leapstate::WalkIndexOfSwitch())
{
}

LeapArenaState::LeapArenaState(int walkIndex)
    : LeapState(kArenaLayerFile, CourseForWalk(GameData::Instance()->GetArenaLevel(), walkIndex), true),
      m_walkIndex(walkIndex)
{
}

// The upper bound rises with the walk: walk 0 reaches course kCoursesPerWalk - 1, walk 1 reaches 2
// * kCoursesPerWalk - 1, and a lower arena level holds it back. Walk -1 works out at -1 and is
// raised to 0.
int LeapArenaState::CourseForWalk(int arenaLevel, int walkIndex)
{
    // A walk index from nowhere must not open the player's own course.
    return std::max(0, std::min(arenaLevel, walkIndex * kCoursesPerWalk + kCoursesPerWalk - 1));
}

const char* LeapArenaState::WalkState(int walkIndex)
{
    return walkIndex >= 0 && walkIndex < kWalkCount ? leapstate::kWalkStates[walkIndex] : nullptr;
}

void LeapArenaState::InitState()
{
    // The base's InitState sets kDefaultBackState, so the walk has to be set after it. For an
    // unknown walk the default stays.
    LeapState::InitState();
    if (const char* walk = WalkState(m_walkIndex))
        SetBackState(walk);
    else
        DebugError("LeapArenaState: there is no walk %d to go back to\n", m_walkIndex);
}
