/*
 * Sends the pet along an obstacle course in which a command has to be given in time for each
 * obstacle. InitState gets the course through LoadScene and builds the sprites, the command HUD
 * and the voices. Each frame UpdateState updates the pet and the HUD, then StepCourse advances
 * m_phase for the one obstacle at m_currentObstacle. A passed command arrives in OnMessage, which
 * moves the phase on or starts the run. Beyond the finish line FinishRun leaves the state or, in
 * arena mode, shows the placing.
 */
#include "states/AgilityState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/Animation.h"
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

PW_REGISTER_CLASS(GameStateRegistry, GameState, AgilityState)

namespace agilitystate
{
// Indexed by obstacle type: command, ability trained, reaction window in
// screen units, the animation that takes the obstacle.
const AgilityState::ObstacleRule kRules[AgilityState::kObstacleTypeCount] = {
    {NDSHud::kJump, kAbilityObstacle0, 400, AgilityState::kHurdleAnimation},
    {NDSHud::kJump, kAbilityObstacle1, 400, AgilityState::kTableAnimation},
    {NDSHud::kTunnel, kAbilityObstacle2, 400, AgilityState::kTunnelAnimation},
    {NDSHud::kPole, kAbilityObstacle3, 200, AgilityState::kSlalomAnimation},
};

// The anchor is counted from the corner of the cut, not of the picture: the first cut starts at y
// 405 and is 107 high, and its anchor y of 107 is its lower edge.
struct PropCut
{
    int x, y, width, height;
    int anchorX, anchorY;
};

// Where each obstacle sprite lies in the props picture, anchored at its foot.
const PropCut kPropCuts[AgilityState::kObstacleSpriteCount] = {
    {0, 405, 84, 107, 26, 107}, {0, 256, 358, 128, 0, 128}, {0, 64, 512, 192, 0, 175},
    {128, 419, 79, 93, 40, 93}, {448, 349, 40, 164, 0, 164},
};

// The order fixes the slots of m_voices: InitState fills them by this index and AgilityVoiceIndex
// finds them again. A new sound needs a slot in both.
constexpr int kVoiceSounds[] = {AgilityState::kTunnelSound, AgilityState::kLandSound, AgilityState::kTableSound,
                                AgilityState::kPoleSound, AgilityState::kRunSound};

// A sound that is not in the table falls back to slot 0, the tunnel sound, so the result can be
// used as an index unchecked.
int AgilityVoiceIndex(int soundId)
{
    for (int i = 0; i < static_cast<int>(std::size(kVoiceSounds)); ++i)
        if (kVoiceSounds[i] == soundId)
            return i;
    return 0;
}

// An animation that is not loaded counts as being at time 0.
float AgilityAnimationTime(int id)
{
    const Animation* animation = AnimationManager::Instance()->GetPetAnimation(id);
    return animation != nullptr ? animation->GetTime() : 0.0f;
}
}

// The plain run: the career's arena level picks the course, and the end leads back without a
// placing.
AgilityState::AgilityState() : AgilityState(kLayerFile, CourseIndexForLevel(GameData::Instance()->GetArenaLevel()), false)
{
}

// The course index is taken as given; ReadSceneCourse checks it against the scene file.
AgilityState::AgilityState(const char* layerFile, int courseIndex, bool arenaMode)
    : ParallaxState(layerFile), m_courseIndex(courseIndex), m_arenaMode(arenaMode)
{
}

AgilityState::~AgilityState() = default;

// Levels up to kLastSceneCourseLevel are used directly as the index of a course in the scene file;
// higher ones run the course stored in the career.
int AgilityState::CourseIndexForLevel(int arenaLevel)
{
    return arenaLevel <= kLastSceneCourseLevel ? arenaLevel : kOwnCourse;
}

// An unknown type gets the hurdle's rule, matching how ReadSceneCourse and RenderCourse treat it.
const AgilityState::ObstacleRule& AgilityState::RuleFor(int type)
{
    return agilitystate::kRules[type >= 0 && type < kObstacleTypeCount ? type : kHurdle];
}

TextureSprite* AgilityState::GetObstacleSprite(int index) const
{
    return index >= 0 && index < kObstacleSpriteCount ? m_obstacleSprites[static_cast<size_t>(index)].get() : nullptr;
}

void AgilityState::InitState()
{
    ParallaxState::InitState();
    SetBackState(kDefaultBackState);
    // LoadScene leaves the course alone when the file has no "Courses" node, so obstacles of an
    // earlier load must be gone before.
    m_course.clear();
    LoadSceneXml(kSceneFile);

    Pet* pet = Pet::Instance();
    pet->ClearAnimationWeights();
    AnimationManager* animations = AnimationManager::Instance();
    animations->LoadPetAnimations(pet, kLandAnimation);
    animations->LoadPetAnimations(pet, 0, kStandAnimation);
    animations->LoadPetAnimations(pet, kRunAnimation, kStopAnimation);
    animations->LoadPetAnimations(pet, kSlideStopAnimation, kTunnelAnimation);

    CreateObstacleSprites(m_obstacleSprites);
    if (m_course.empty())
        DebugError("AgilityState: course %d has no obstacles; the run ends at once\n", m_courseIndex);
    // back() needs at least one obstacle; it is the last on the track only if the course is listed
    // in running order.
    const int lastPosition = m_course.empty() ? 0 : m_course.back().position;
    PlacePet(kPetStartX, kGroundY, lastPosition + kRunOut);

    m_commandHud = std::make_unique<NDSHud>(this, kHudDepthOffset);
    m_commandHud->RegisterListener(this);
    // The pet waits for this first "Go". The -1 takes the place of the ability that an obstacle's
    // command names.
    m_commandHud->BeginCommand(NDSHud::kGo, -1);

    NDSSoundEngine* sound = NDSSoundEngine::Instance();
    for (size_t i = 0; i < m_voices.size(); ++i)
        m_voices[i] = sound->GetSound(agilitystate::kVoiceSounds[i]);
    PetBehaviour::Instance()->ResetCommandStreak();
    m_loaded = true;
}

void AgilityState::CreateObstacleSprites(ObstacleSprites& sprites)
{
    Texture* props = TextureManager::Instance()->GetTexture(kPropsPicture, nullptr, false);
    if (props == nullptr)
        DebugError("AgilityState: %s cannot be read\n", kPropsPicture);
    for (int i = 0; i < kObstacleSpriteCount; ++i)
    {
        const agilitystate::PropCut& cut = agilitystate::kPropCuts[i];
        auto sprite = std::make_unique<TextureSprite>(props, NDSIntRect(cut.x, cut.y, cut.width, cut.height));
        sprite->SetAnchor(cut.anchorX, cut.anchorY, -1);
        sprites[static_cast<size_t>(i)] = std::move(sprite);
    }
    // One sprite gives the shared picture back.
    sprites[kTunnelFrontSprite]->owns = props != nullptr;
}

// The tunnel front owns the picture all the sprites share, so it is deleted last, when no other
// sprite refers to it.
void AgilityState::DeleteObstacleSprites(ObstacleSprites& sprites)
{
    for (int i = 0; i < kObstacleSpriteCount; ++i)
        if (i != kTunnelFrontSprite)
            sprites[static_cast<size_t>(i)].reset();
    sprites[kTunnelFrontSprite].reset();
}

void AgilityState::LoadScene(const XmlNode* node)
{
    ParallaxState::LoadScene(node);
    if (node == nullptr)
        return;
    const XmlNode* courses = node->FindChild("Courses");
    if (courses == nullptr)
        return;
    // From here on the course is replaced as a whole, so loading twice does not append the
    // obstacles twice.
    m_course.clear();
    if (m_courseIndex == kOwnCourse)
    {
        int count = 0;
        const std::unique_ptr<CourseObstacle[]> own = GameData::Instance()->GetCourse(&count);
        // The count is held between 0 and kMaxCourseObstacles before it is used as the end of the
        // copy; 0 gives an empty course.
        m_course.assign(own.get(), own.get() + std::clamp(count, 0, GameData::kMaxCourseObstacles));
        return;
    }
    ReadSceneCourse(*courses);
}

// Appends the obstacles in file order. StepCourse takes them strictly in that order, so the file
// must list them by rising position. An index outside the file leaves the course empty, and the
// run then ends at once.
void AgilityState::ReadSceneCourse(const XmlNode& courses)
{
    if (m_courseIndex < 0 || m_courseIndex >= courses.GetChildCount())
    {
        DebugError("AgilityState: the scene file has %d courses, course %d is not among them\n",
                   courses.GetChildCount(), m_courseIndex);
        return;
    }
    const XmlNode& course = *courses.GetChild(m_courseIndex);
    for (int i = 0; i < course.GetChildCount(); ++i)
    {
        const XmlNode& entry = *course.GetChild(i);
        CourseObstacle obstacle;
        // File positions are a quarter of the units used here: a pos of 300 becomes 1200.
        obstacle.position = SceneXml::ReadBoundedInt(entry, "pos", "AgilityState") * 4;
        obstacle.type = SceneXml::ReadInt(entry, "type");
        if (obstacle.type < 0 || obstacle.type >= kObstacleTypeCount)
        {
            DebugError("AgilityState: obstacle %d of course %d has the type %d; it is taken as a hurdle\n", i,
                       m_courseIndex, obstacle.type);
            obstacle.type = kHurdle;
        }
        m_course.push_back(obstacle);
    }
}

void AgilityState::ExitState()
{
    DeleteObstacleSprites(m_obstacleSprites);
    m_course.clear();
    m_commandHud.reset();
    // The voices are only dropped, not deleted; PlayOnce and PlayUnlessPlaying accept null slots.
    m_voices.fill(nullptr);
    ParallaxState::ExitState();
}

// Only the horizontal part of the projected position is used. It is compared with obstacle
// positions and the finish line, so all three must share one scale.
int AgilityState::GetPetX() const
{
    const Vector3& position = Pet::Instance()->GetPosition();
    int screen[2] = {};
    WorldToScreen(screen, position.x, position.y, position.z);
    return screen[0];
}

int AgilityState::GetFinishX() const
{
    return GetCourseLength() + kFinishLine;
}

void AgilityState::UpdateState(float seconds)
{
    if (UpdateGameClock(seconds, false))
        return;
    ParallaxState::UpdateState(seconds);
    UpdatePet(seconds);

    const int stylusX = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int stylusY = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    // A touch charges the command only while the stylus is on the HUD; a release is reported
    // wherever it happens.
    const bool charging = Input::IsDown(NDSInputMapperPW::kTouching) && m_commandHud->HitTest(stylusX, stylusY);
    const bool released = Input::GetValue(NDSInputMapperPW::kTouchEnded) != 0.0f;
    m_commandHud->Update(seconds, charging, released, -1);

    // Comes after UpdatePet so that the distances are measured from this frame's position.
    StepCourse();
    FollowPet(seconds);
    SetMusic(kMusicOutdoor);
    if (Pet::Instance()->GetCurrentAnimation() == kRunAnimation)
        PlayUnlessPlaying(kRunSound);
}

// Once the last obstacle is done, the pet simply runs on until it passes the finish line. An empty
// course counts as finished in the first frame.
void AgilityState::StepCourse()
{
    const int x = GetPetX();
    if (x > GetFinishX() || m_course.empty())
    {
        FinishRun();
        return;
    }
    if (m_currentObstacle >= static_cast<int>(m_course.size()))
        return;
    const CourseObstacle& obstacle = m_course[static_cast<size_t>(m_currentObstacle)];
    StepObstacle(obstacle, obstacle.position - x);
}

// Called again in each frame beyond the finish line, so m_finished lets GoBack happen once and
// IsResultShown keeps the placing from being worked out again.
void AgilityState::FinishRun()
{
    if (!m_arenaMode)
    {
        if (!m_finished)
            GoBack();
        m_finished = true;
        return;
    }
    if (IsResultShown())
        return;
    if (m_course.empty())
    {
        // Nothing was run, so nothing is won.
        if (!m_finished)
            GoBack();
        m_finished = true;
        return;
    }
    // The placing depends on the refusals counted in OnMessage during this run.
    const int placing = PetBehaviour::Instance()->AgilityArenaPlace(m_refusals);
    ShowArenaResult(placing, m_courseIndex);
    m_finished = true;
}

// A state machine that takes at most one step in a frame. The usual way is approach, command,
// passed, take and finish; a missed command goes through refusing, waiting for "Go" and a new
// run-up back to the approach of the same obstacle. The distance shrinks as the pet nears the
// obstacle and turns negative behind it.
void AgilityState::StepObstacle(const CourseObstacle& obstacle, int distance)
{
    const ObstacleRule& rule = RuleFor(obstacle.type);
    Pet* pet = Pet::Instance();
    switch (m_phase)
    {
    case kApproach:
        if (distance < kCommandDistance)
            m_phase = kBeginCommand;
        break;
    // A phase of its own, so that the command is started once and not in each frame of the window.
    case kBeginCommand:
        m_commandHud->BeginCommand(rule.command, rule.ability);
        m_phase = kCommandWindow;
        break;
    case kCommandWindow:
        // A pass sends "CommandPassed", which moves on to kPassed.
        if (distance < std::max(rule.window, kShortestEvaluation) && !m_commandHud->EvaluateCommand(-1))
        {
            m_commandHud->Hide();
            m_phase = kRefuse;
        }
        break;
    case kRefuse:
        pet->PlayAnimation(kStopAnimation, true, 0.0f);
        m_phase = kRefusing;
        break;
    case kRefusing:
        if (pet->IsAnimationDone())
        {
            m_commandHud->BeginCommand(NDSHud::kGo, -1);
            m_phase = kWaitForGo;
        }
        break;
    // Only OnMessage leads out of here, when the "Go" command is passed.
    case kWaitForGo:
        break;
    case kRunUp:
        // The pet runs away from the obstacle, so the distance grows. Beyond kCommandDistance, and
        // at the end of a run cycle, it slides to a stop, turns round and approaches again with
        // room for a new command.
        if (pet->GetCurrentAnimation() == kRunAnimation && distance > kCommandDistance && pet->IsAnimationDone())
        {
            pet->PlayAnimation(kSlideStopAnimation, true, 0.0f);
        }
        else if (pet->GetCurrentAnimation() == kSlideStopAnimation && pet->IsAnimationDone())
        {
            pet->Turn(kTurnDegrees);
            pet->PlayAnimation(kRunAnimation, true, 0.0f);
            m_phase = kApproach;
        }
        break;
    case kPassed:
        // An early pass still waits for the right spot: a hurdle at 1600 with window 400 is taken
        // from x = 1201, poles at the same place with window 200 from x = 1401.
        if (distance < rule.window)
            m_phase = kTakeObstacle;
        break;
    case kTakeObstacle:
        TakeObstacle(obstacle);
        break;
    case kTableFirstPart:
        if (pet->IsAnimationDone())
        {
            // The table takes two animations, up and down. Clearing the flag between them lets the
            // landing sound follow the table sound.
            pet->PlayAnimation(kLandAnimation, true, 0.0f);
            m_jumpSoundPlayed = false;
            m_phase = kFinishing;
        }
        else if (pet->GetCurrentAnimation() == kTableAnimation && !m_jumpSoundPlayed &&
                 agilitystate::AgilityAnimationTime(kTableAnimation) >= kJumpSoundTime)
        {
            PlayOnce(kTableSound);
        }
        break;
    case kFinishing:
        FinishObstacle(obstacle, distance);
        break;
    default:
        break;
    }
}

// Most types go straight to kFinishing; the table first has its own phase for getting up. Tunnel
// and poles leave the sound flag alone, as their sounds do not depend on it.
void AgilityState::TakeObstacle(const CourseObstacle& obstacle)
{
    Pet* pet = Pet::Instance();
    pet->PlayAnimation(RuleFor(obstacle.type).animation, true, 0.0f);
    m_phase = kFinishing;
    if (obstacle.type == kHurdle)
    {
        m_jumpSoundPlayed = false;
    }
    else if (obstacle.type == kTable)
    {
        m_jumpSoundPlayed = false;
        m_phase = kTableFirstPart;
    }
}

// Plays the sounds that belong to the running animation and waits for the obstacle to be over.
// Then the run resumes and the next obstacle becomes current.
void AgilityState::FinishObstacle(const CourseObstacle& obstacle, int distance)
{
    Pet* pet = Pet::Instance();
    const int current = pet->GetCurrentAnimation();
    bool done = pet->IsAnimationDone();
    if (obstacle.type == kTunnel)
    {
        if (distance < kTunnelSoundDistance)
            PlayUnlessPlaying(kTunnelSound);
        // The end of the animation is not enough in the tunnel; the pet must also have come closer
        // than kTunnelExit.
        done = done && distance < kTunnelExit;
    }
    // kLandAnimation is included for the second half of the table. The flag limits the sound to
    // once, although the time stays past the mark for many frames.
    if ((current == kHurdleAnimation || current == kLandAnimation) && !m_jumpSoundPlayed &&
        agilitystate::AgilityAnimationTime(current) >= kJumpSoundTime)
        PlayOnce(kLandSound);
    if (current == kSlalomAnimation)
        PlayUnlessPlaying(kPoleSound);
    if (!done)
        return;
    pet->PlayAnimation(kRunAnimation, true, kRunBlend);
    pet->ApplyLocatorMotion();
    // The phase is reset together with the index, so the next obstacle starts from its approach.
    m_phase = kApproach;
    ++m_currentObstacle;
}

// The flag is set even without a voice, so a missing sound is not tried again each frame.
void AgilityState::PlayOnce(int soundId)
{
    if (SoundVoice* voice = m_voices[static_cast<size_t>(agilitystate::AgilityVoiceIndex(soundId))])
        voice->Play();
    m_jumpSoundPlayed = true;
}

// Called every frame for lasting sounds; a voice still playing is left alone, so it is not cut off
// and restarted.
void AgilityState::PlayUnlessPlaying(int soundId)
{
    SoundVoice* voice = m_voices[static_cast<size_t>(agilitystate::AgilityVoiceIndex(soundId))];
    if (voice != nullptr && !voice->IsPlaying())
        voice->Play();
}

bool AgilityState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (ParallaxState::OnMessage(sender, messageId, param))
        return true;
    // The order matters: once sender is known to be the existing HUD, it can be asked for the
    // message number.
    if (m_commandHud == nullptr || sender != m_commandHud.get() || messageId != sender->GetMessageId("CommandPassed"))
        return false;
    Pet* pet = Pet::Instance();
    if (m_phase == kCommandWindow)
    {
        m_phase = kPassed;
    }
    else if (m_phase == kWaitForGo)
    {
        // A refusal is counted here, when the pet is sent off again, not when it stops.
        ++m_refusals;
        // Turns the pet away from the obstacle; the run-up in StepObstacle turns it by the same
        // angle a second time.
        pet->Turn(kTurnDegrees);
        pet->PlayAnimation(kRunAnimation, false, 0.0f);
        m_phase = kRunUp;
    }
    else
    {
        // The first "Go" starts the run.
        pet->PlayAnimation(kRunAnimation, false, 0.0f);
    }
    return true;
}

void AgilityState::RenderState()
{
    ParallaxState::RenderState();
    RenderPet();
    RenderBackLayers();
    if (m_commandHud != nullptr)
        m_commandHud->Render();
    RenderCourse(m_obstacleSprites, m_course.data(), static_cast<int>(m_course.size()), GetView().GetScrollPos());
    RenderFrontLayer();
    RenderOverlay();
}

// Draws the obstacles near the visible part. One sprite object serves every obstacle of its kind,
// so place and depth are written anew before each draw.
void AgilityState::RenderCourse(const ObstacleSprites& sprites, const CourseObstacle* course, int count, float scroll)
{
    auto draw = [&sprites](int index, int x, int y, int depth) {
        TextureSprite* sprite = sprites[static_cast<size_t>(index)].get();
        if (sprite == nullptr)
            return;
        sprite->x = x;
        sprite->y = y;
        sprite->depth = depth;
        sprite->Render();
    };
    for (int i = 0; i < count; ++i)
    {
        const CourseObstacle& obstacle = course[i];
        // Turns a course position into a screen position: 1200 at a scroll of 1000.5 gives 199.5,
        // cut to 199.
        const int d = static_cast<int>(std::trunc(static_cast<float>(obstacle.position) - scroll));
        if (d < -kDrawRange || d >= kDrawRange)
            continue;
        switch (obstacle.type)
        {
        case kPoles:
            // Alternately behind and in front of the pet, so it weaves.
            for (int j = 0; j < kPoleCount; ++j)
                draw(kPoleSprite, d + kPoleSpacing * j, kGroundY, j % 2 == 0 ? kBehindDepth : kInFrontDepth);
            break;
        case kTunnel:
            // The tunnel is drawn in two halves, one behind and one in front of the pet, so that
            // the pet appears to run through it.
            draw(kTunnelBackSprite, d + kTunnelBackOffsetX, kTunnelBackY, kBehindDepth);
            draw(kTunnelFrontSprite, d, kGroundY, kInFrontDepth);
            break;
        case kTable:
            draw(kTableSprite, d, kGroundY, kInFrontDepth);
            break;
        default:
            draw(kHurdleSprite, d, kGroundY, kInFrontDepth);
            break;
        }
    }
}
