/*
 * Turns what the player asks for into a pet trick and plays it. A drawn stroke or a menu selection
 * becomes a TrickInput, TrickForInput turns that and the current posture into a trick, and
 * TryTrick ignores, refuses or performs it. Performing moves m_phase to kPerforming, which shuts
 * out further strokes and menu picks until FinishTrick sees the animation end, shows a pending
 * announcement and opens input again. The bark sound runs on its own small countdown beside the
 * phases. InitState has to run before updating or drawing, because both use the menu it builds
 * without a null test.
 */
#include "states/TricksState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/Animation.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Button.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/Gesture.h"
#include "states/base/InfoBox.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, TricksState)

namespace trickstate
{
// Indexed by the Trick values, so the order must match that enum. The names are also the first
// half of text keys: "Beg" with "Locked" gives "BegLocked", so a changed spelling needs changed
// texts too.
constexpr const char* kTrickNames[TricksState::kTrickCount] = {"Stand",     "Sit",     "Bark", "Lay",
                                                                 "LayOnBack", "GivePaw", "Beg",  "WagTail"};

struct GestureInput
{
    const char* name;
    int input;
};
// The right and left forms of a sign share one input, so the player may draw it in either
// direction.
constexpr GestureInput kGestureInputs[] = {
    {"goup", TricksState::kInputUp},           {"godown", TricksState::kInputDown},
    {"bark", TricksState::kInputBark},         {"uc_right", TricksState::kInputRollOver},
    {"uc_left", TricksState::kInputRollOver},  {"lc_right", TricksState::kInputGivePaw},
    {"lc_left", TricksState::kInputGivePaw},   {"beg", TricksState::kInputBeg},
    {"wagtail", TricksState::kInputWagTail}};

// The first menu entry each trick level leaves off (levels 0 to 7); entries
// 0 and 1, the two directions, are always on.
constexpr int kFirstLockedEntry[] = {2, 2, 3, 3, 4, 5, 6, 7};

// A delay that is not a number keeps the default and says so.
float ReadDelay(const XmlNode& timer)
{
    // A timer without a value attribute falls back to the same 0.4 as kDefaultBarkDelay.
    const std::string text = timer.GetAttribute("value", "0.4");
    float value = TricksState::kDefaultBarkDelay;
    // from_chars ignores the locale and stops at the first character that does not fit. For "0.4s"
    // it reads 0.4 but end stays on the "s", so the test below rejects the text. A negative number
    // passes, and StepBarkSound then sounds the bark on its first countdown step.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "nan" and "inf" read as numbers, yet a timer counting down from either never ends.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    {
        DebugError("TricksState: the bark delay \"%s\" of %s is not a number; %.1f s is used\n", text.c_str(),
                   timer.GetTag().c_str(), static_cast<double>(TricksState::kDefaultBarkDelay));
        return TricksState::kDefaultBarkDelay;
    }
    return value;
}

// Callers test the result for null before they use it.
Animation* TricksAnimation(int id)
{
    return AnimationManager::Instance()->GetPetAnimation(id);
}
}

TricksState::TricksState()
{
    // A scene file without its "Timer" leaves the pet barking a little after
    // it opens its mouth, as the file's own default does.
    m_barkDelays.fill(kDefaultBarkDelay);
}

// Covers a state destroyed without ExitState. The sprite, the menu and the gesture objects free
// themselves through their unique_ptr members.
TricksState::~TricksState()
{
    m_background.Release();
}

// The match is exact, including case. A null or unlisted name gives kNoInput, which TrickForInput
// turns into kNoTrick and Classify then treats as nothing to do.
int TricksState::InputForGesture(const char* name)
{
    if (name == nullptr)
        return kNoInput;
    for (const trickstate::GestureInput& entry : trickstate::kGestureInputs)
        if (std::strcmp(entry.name, name) == 0)
            return entry.input;
    return kNoInput;
}

// Up and down move one step along lay, sit, stand: up gives kTrickSit from lying, then kTrickStand
// from sitting, then kNoTrick. The other inputs ignore the posture here; IsAllowedFrom judges it
// later. Input and trick numbers differ, as kInputRollOver is 3 and kTrickLayOnBack is 4, so one
// must not be passed for the other.
int TricksState::TrickForInput(int input, int posture)
{
    switch (input)
    {
    case kInputUp:
        return posture == kPostureSit ? kTrickStand : posture == kPostureLay ? kTrickSit : kNoTrick;
    case kInputDown:
        return posture == kPostureStand ? kTrickSit : posture == kPostureSit ? kTrickLay : kNoTrick;
    case kInputBark:
        return kTrickBark;
    case kInputRollOver:
        return kTrickLayOnBack;
    case kInputGivePaw:
        return kTrickGivePaw;
    case kInputBeg:
        return kTrickBeg;
    case kInputWagTail:
        return kTrickWagTail;
    default:
        return kNoTrick;
    }
}

// Sitting links the other two postures: a standing pet must sit before it can lie down, and a
// lying one before it can stand. That is why kTrickSit accepts two starting postures while
// kTrickStand and kTrickLay accept just kPostureSit.
bool TricksState::IsAllowedFrom(int trick, int posture)
{
    switch (trick)
    {
    case kTrickStand:
    case kTrickLay:
    case kTrickBeg:
        return posture == kPostureSit;
    case kTrickSit:
        return posture == kPostureStand || posture == kPostureLay;
    case kTrickLayOnBack:
        return posture == kPostureLay;
    case kTrickGivePaw:
        return posture == kPostureStand;
    case kTrickBark:
    case kTrickWagTail:
        return true;
    default:
        return false;
    }
}

// FinishTrick passes a trick level here and relies on null to mean that no trick belongs to that
// level.
const char* TricksState::TrickName(int trick)
{
    return trick >= 0 && trick < kTrickCount ? trickstate::kTrickNames[trick] : nullptr;
}

// An index outside 0 to 5 gives 0 instead of reading past the array.
float TricksState::GetBarkDelay(int index) const
{
    return index >= 0 && index < kBarkDelayCount ? m_barkDelays[static_cast<size_t>(index)] : 0.0f;
}

// The order matters. m_dog selects the animations and the sound, BuildScreen creates the menu that
// SetMenuEntries changes, and the scene file is loaded before m_scene supplies the pet's place and
// rotation.
void TricksState::InitState()
{
    BaseState::InitState();
    SetBackState("MainMenuState");
    m_dog = GameData::Instance()->IsDog();
    BuildScreen();
    SetMenuEntries(PetBehaviour::Instance()->trickLevel);
    LoadSceneXml("<PP>\\Tricks\\Tricks.xml");
    GetInfoBox()->GetOkButton()->SetEnabled(true);

    Pet* pet = Pet::Instance();
    pet->ClearAnimationWeights();
    AnimationManager* animations = AnimationManager::Instance();
    animations->LoadPetAnimations(pet, kTailAnimation);
    animations->LoadPetAnimations(pet, kStandBarkAnimation);
    animations->LoadPetAnimations(pet, kLayIdleAnimation);
    animations->LoadPetAnimations(pet, kSitIdleAnimation, kStandAnimation);
    // PlayTrick uses ids between these two, such as kRollOverAnimation (26) and kBegAnimation
    // (28), without loading them itself. Narrowing the pair would leave those out.
    animations->LoadPetAnimations(pet, kOnBackAnimation, kRollBackAnimation);
    if (m_dog)
        animations->LoadPetAnimations(pet, kDogTailWagAnimation);
    else
        animations->LoadPetAnimations(pet, kCatStandTailAnimation, kCatLayTailAnimation);
    // The looping stand animation matches kPostureStand, the posture m_posture starts with.
    pet->PlayAnimation(kStandAnimation, true, 0.0f);
    pet->SetPosition(m_scene.worldPosition.x, m_scene.worldPosition.y, m_scene.worldPosition.z);
    pet->SetOrientation(m_scene.worldRotation);

    m_barkSound = NDSSoundEngine::Instance()->GetSound(m_dog ? kDogBarkSound : kCatBarkSound);
    PrepareGestures();
    m_loaded = true;
}

void TricksState::BuildScreen()
{
    m_background.Load("<PP>\\shared\\garden_bkg.tga");
    // The garden's front edge, drawn over the pet's feet.
    NDSImage* garden = NDSImage::Create("<PP>\\shared\\garden_sprite.tga");
    m_gardenSprite = std::make_unique<ImageSprite>(garden, NDSIntRect(0, 0, kGardenWidth, kGardenHeight));
    // The sprite takes over the picture; no other pointer to it is kept here.
    m_gardenSprite->owns = true;
    m_gardenSprite->x = 0;
    m_gardenSprite->y = kGardenY;
    m_gardenSprite->depth = kGardenDepth;

    m_trickMenu = std::make_unique<PcMenuBar>("<PP>\\Tricks\\tricksMenuIcons.tga", kMenuEntries, nullptr, kMenuDepth,
                                              false);
    // Menu clicks reach OnMessage through this registration.
    m_trickMenu->RegisterListener(this);
}

// The stroke and its template are built with the same number of directions, because ToTemplate
// writes one into the other. The single template is reused for each recognised stroke.
void TricksState::PrepareGestures()
{
    m_gestures = std::make_unique<GestureSet>(kGestureCapacity);
    m_gestures->Load("<PP>\\Tricks\\tricks.gestures");
    if (m_gestures->GetCount() == 0)
        DebugError("TricksState: no gesture templates were loaded; drawn signs are not recognised, the menu still "
                   "works\n");
    m_stroke = std::make_unique<Stroke>(kStrokeDirections, kStrokeCapacity);
    m_stroke->Reset();
    m_strokeTemplate = std::make_unique<GestureTemplate>(kStrokeDirections);
}

// Limits the level before using it as a table index, then sets each entry on or off, so it works
// whatever the entries were before. Level 4 gives a first locked entry of 4: entries 0 to 3 (up,
// down, bark, roll over) go on and 4 to 6 go off. Level 7 gives 7, which leaves all seven on.
void TricksState::SetMenuEntries(int level)
{
    if (level < 0)
        level = 0;
    if (level > PetBehaviour::kMaxTrickLevel)
        level = PetBehaviour::kMaxTrickLevel;
    const int firstLocked = trickstate::kFirstLockedEntry[level];
    for (int entry = 0; entry < kMenuEntries; ++entry)
    {
        if (entry < firstLocked)
            m_trickMenu->EnableEntry(entry);
        else
            m_trickMenu->DisableEntry(entry);
    }
}

void TricksState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    if (node == nullptr)
        return;
    const XmlNode* timers = node->FindChild("Timer");
    if (timers == nullptr)
        return;
    // Delays are matched by position, not by tag, in the order BarkDelayIndex expects: dog
    // standing, sitting, lying, then the same for the cat. With four children, the last two delays
    // take the default; children after the sixth are not read.
    for (int i = 0; i < kBarkDelayCount; ++i)
        m_barkDelays[static_cast<size_t>(i)] =
            i < timers->GetChildCount() ? trickstate::ReadDelay(*timers->GetChild(i)) : kDefaultBarkDelay;
}

// Frees what InitState built. RenderState uses the garden sprite and the menu without null tests,
// so it must not run between this and the next InitState.
void TricksState::ExitState()
{
    m_gardenSprite.reset();
    m_trickMenu.reset();
    m_gestures.reset();
    m_strokeTemplate.reset();
    m_stroke.reset();
    // The voice came from the sound engine, so the pointer is dropped and not deleted.
    m_barkSound = nullptr;
    m_background.Release();
    BaseState::ExitState();
}

void TricksState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    // When the clock call returns true, tricks, animation and music all stand still for this
    // update.
    if (UpdateGameClock(seconds, false))
        return;
    // Tricks step before the animation, so a trick begun now gets its first animation time in the
    // same update, and FinishTrick judges the state that the previous update left.
    StepTricks(seconds);
    AnimatePet(seconds);
    SetMusic(kMusicOutdoor);
}

// Advances the pet's main animation and, beside it, the separate tail animations. These are
// blended in by weight, so the dog can wag in any posture without replacing its main animation.
void TricksState::AnimatePet(float seconds)
{
    Pet* pet = Pet::Instance();
    const int current = pet->GetCurrentAnimation();
    // The test spans ids 82 to 84, which includes the sitting cat's animation. An update of 0.05 s
    // then advances the animation by 0.06 s.
    const bool catTail = current >= kCatStandTailAnimation && current <= kCatLayTailAnimation;
    pet->UpdateAnimation(catTail ? seconds * kCatTailSpeed : seconds);
    pet->ApplyLocatorMotion();

    Animation* tail = trickstate::TricksAnimation(kTailAnimation);
    Animation* wag = m_dog ? trickstate::TricksAnimation(kDogTailWagAnimation) : nullptr;
    if (tail != nullptr)
    {
        // The current animation is asked for again, because the update above may have moved on
        // from the one held in current.
        const bool breathing = pet->GetCurrentAnimation() == kStandAnimation && !m_tailWagging;
        tail->SetWeight(breathing ? 1.0f : 0.0f);
        if (breathing)
            tail->Update(seconds);
    }
    if (wag != nullptr)
    {
        // Off again once a later trick has stopped the wagging.
        wag->SetWeight(m_tailWagging ? 1.0f : 0.0f);
        if (m_tailWagging)
            wag->Update(seconds);
    }
}

void TricksState::StepTricks(float seconds)
{
    // The menu goes first so that a message it sends during its update can set m_skipStroke before
    // the stroke is read below.
    m_trickMenu->Update(seconds);
    if (m_phase == kWaitingForInput)
    {
        if (!m_skipStroke)
            ReadStroke();
        else if (Input::GetValue(NDSInputMapperPW::kTouchBegan) != 0.0f ||
                 Input::GetValue(NDSInputMapperPW::kTouchEnded) != 0.0f)
            // A press on the menu is a click, not the start of a sign, and a
            // release over it ends the sign unread. A sign that only passes
            // over the menu goes on, without the points drawn there.
            m_drawing = false;
        // The flag lasts for one waiting update; OnMessage raises it again while the menu keeps
        // sending messages.
        m_skipStroke = false;
    }
    else if (m_phase == kPerforming)
    {
        FinishTrick();
    }
    // Runs in both phases, so the countdown does not depend on when FinishTrick ends the trick.
    StepBarkSound(seconds);
}

// A press starts a new stroke, held updates add points, and the release hands the stroke to
// RecogniseStroke. A touch whose press was not read here, because it fell on the menu or during a
// trick, leaves m_drawing false, so its moves and release are ignored.
void TricksState::ReadStroke()
{
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    if (Input::GetValue(NDSInputMapperPW::kTouchBegan) != 0.0f)
    {
        m_stroke->Reset();
        m_stroke->AddPoint(x, y);
        m_drawing = true;
        return;
    }
    if (!m_drawing)
        return;
    if (Input::GetValue(NDSInputMapperPW::kTouching) != 0.0f)
    {
        m_stroke->AddPoint(x, y);
        return;
    }
    if (Input::GetValue(NDSInputMapperPW::kTouchEnded) != 0.0f)
    {
        m_drawing = false;
        RecogniseStroke();
    }
}

void TricksState::RecogniseStroke()
{
    const int length = m_stroke->GetLength();
    // A length of exactly 160 still counts as a click. The points may stay, since the next press
    // resets the stroke.
    if (length <= kShortestSign)
        return;
    m_stroke->ToTemplate(*m_strokeTemplate);
    // No limit is set on how different the match may be: whichever template comes back decides the
    // trick.
    const GestureTemplate* closest = m_gestures->FindClosest(*m_strokeTemplate, nullptr);
    if (closest == nullptr)
    {
        // No templates to match against: the sign means nothing.
        DebugPrintf("\nPathlength: %i, Gesture: none", length);
        m_stroke->Reset();
        return;
    }
    const char* name = closest->GetName() != nullptr ? closest->GetName() : "";
    DebugPrintf("\nPathlength: %i, Gesture: %s", length, name);
    TryTrick(TrickForInput(InputForGesture(name), m_posture));
    m_stroke->Reset();
}

// The order of the tests decides the answer. The range test comes first, so later code can rely on
// a valid trick. Posture comes before level: at level 2 a standing pet asked to beg gets
// kImpossible, and a sitting one gets kLocked because 6 is above 2. Comparing the trick with
// m_posture works because stand, sit and lay have the same values in both enums.
TricksState::Outcome TricksState::Classify(int trick) const
{
    if (trick < 0 || trick >= kTrickCount || (trick == kTrickWagTail && m_tailWagging) || trick == m_posture)
        return kSame;
    if (!IsAllowedFrom(trick, m_posture))
        return kImpossible;
    if (trick > PetBehaviour::Instance()->trickLevel)
        return kLocked;
    return kPossible;
}

void TricksState::TryTrick(int trick)
{
    const Outcome outcome = Classify(trick);
    if (outcome == kSame)
    {
        DebugPrintf("\nSame Current:%i Next:%i", m_posture, trick);
        return;
    }
    if (outcome == kImpossible || outcome == kLocked)
    {
        const char* why = outcome == kImpossible ? "Impossible" : "Locked";
        // TrickName cannot be null here, since Classify answers kSame for a number outside the
        // tricks.
        const std::string title = NDSTextManager::Instance()->GetText((std::string(TrickName(trick)) + why).c_str());
        ShowInfoBox(title.c_str(), "", nullptr, kRefusalPosition, false);
        DebugPrintf("\n%s Current:%i Next:%i", why, m_posture, trick);
        NDSSoundEngine::Instance()->PlaySound(kRefusalSound);
        return;
    }
    // A performed trick logs the same line as a locked one.
    DebugPrintf("\nLocked Current:%i Next:%i", m_posture, trick);
    m_phase = kPerforming;
    PetBehaviour* behaviour = PetBehaviour::Instance();
    // Kept from before LearnTrick, which can raise the level; the comparison below detects the
    // rise. The result waits in m_announcement until FinishTrick.
    const int levelBefore = behaviour->trickLevel;
    if (behaviour->LearnTrick())
        m_announcement = kAnnounceGamesUnlocked;
    else if (behaviour->trickLevel > levelBefore)
        m_announcement = kAnnounceNewLevel;
    behaviour->PerformTrick(trick);
    PlayTrick(trick);
}

// Closes the gap in the posture values: 0, 1 and 3 become 0, 1 and 2, and the cat's delays start
// at 3. A sitting dog uses index 1 and a lying cat 3 + 2 = 5, the last one.
int TricksState::BarkDelayIndex() const
{
    const int posture = m_posture == kPostureLay ? 2 : m_posture;
    return (m_dog ? 0 : 3) + posture;
}

// Starts the animation and sets the posture the trick ends in straight away, before the animation
// has played. That works because kPerforming keeps new tricks out until FinishTrick. Clearing
// m_tailWagging first means that any performed trick ends an earlier wag.
void TricksState::PlayTrick(int trick)
{
    Pet* pet = Pet::Instance();
    const int posture = m_posture;
    m_tailWagging = false;
    auto restartTail = [] {
        if (Animation* tail = trickstate::TricksAnimation(kTailAnimation))
            tail->Restart();
    };
    switch (trick)
    {
    case kTrickStand:
        pet->PlayAnimation(kSitStandAnimation, false, 0.0f);
        restartTail();
        m_posture = kPostureStand;
        break;
    case kTrickSit:
        pet->PlayAnimation(posture == kPostureLay ? kLaySitAnimation : kSitDownAnimation, false, 0.0f);
        m_posture = kPostureSit;
        break;
    case kTrickBark:
    {
        const int bark = posture == kPostureStand ? kStandBarkAnimation
                         : posture == kPostureSit ? kSitBarkAnimation
                                                  : kLayBarkAnimation;
        pet->PlayAnimation(bark, false, 0.0f);
        if (posture == kPostureStand)
            restartTail();
        // The timer is only loaded here. StepBarkSound starts counting once the awaited animation
        // is the current one, so a bark still queued behind another animation does not sound
        // early.
        m_barkTimer = m_barkDelays[static_cast<size_t>(BarkDelayIndex())];
        m_awaitedAnimation = bark;
        break;
    }
    case kTrickLay:
        pet->PlayAnimation(kLayDownAnimation, false, 0.0f);
        m_posture = kPostureLay;
        break;
    case kTrickLayOnBack:
        pet->PlayAnimation(kRollOverAnimation, false, 0.0f);
        m_posture = kPostureLay;
        break;
    case kTrickGivePaw:
        pet->PlayAnimation(kGivePawAnimation, false, 0.0f);
        break;
    case kTrickBeg:
        pet->PlayAnimation(kBegAnimation, false, 0.0f);
        break;
    // For the dog this sets a flag that AnimatePet turns into weight, and no main animation is
    // started. The cat has a full animation for each posture.
    case kTrickWagTail:
        if (m_dog)
            m_tailWagging = true;
        else
            pet->PlayAnimation(posture == kPostureStand ? kCatStandTailAnimation
                               : posture == kPostureSit ? kCatSitTailAnimation
                                                        : kCatLayTailAnimation,
                               false, 0.0f);
        break;
    default:
        break;
    }
}

void TricksState::FinishTrick()
{
    Pet* pet = Pet::Instance();
    // A queued trick animation has not begun yet: the animation that ends
    // now is the one before it.
    if (pet->GetQueuedAnimation() != Pet::kNoAnimation || !pet->IsAnimationDone() ||
        pet->GetCurrentAnimation() == kRollOverAnimation)
        return;
    const NDSTextManager* texts = NDSTextManager::Instance();
    if (m_announcement == kAnnounceGamesUnlocked)
    {
        ShowInfoBox(texts->GetText(m_dog ? "FetchUnlockBox" : "HuntUnlockBox").c_str(),
                    texts->GetText(m_dog ? "FetchUnlockBody" : "HuntUnlockBody").c_str(), nullptr,
                    kAnnouncementPosition, true);
    }
    else if (m_announcement == kAnnounceNewLevel)
    {
        DebugPrintf("\nNew Trick!");
        // The level is also the number of the newly allowed trick, so level 5 shows
        // "GivePawUnlockedBox". The menu is updated even when the level has no name.
        const int level = PetBehaviour::Instance()->trickLevel;
        if (const char* name = TrickName(level))
            ShowInfoBox(texts->GetText((std::string(name) + "UnlockedBox").c_str()).c_str(),
                        texts->GetText((std::string(name) + "UnlockedBody").c_str()).c_str(), nullptr,
                        kAnnouncementPosition, true);
        SetMenuEntries(level);
    }
    m_announcement = kAnnounceNothing;
    m_phase = kWaitingForInput;
}

void TricksState::StepBarkSound(float seconds)
{
    if (m_barkCountdown)
    {
        // Without this, the bark animation, still current after the sound, would start a second
        // countdown.
        m_awaitedAnimation = -1;
        m_barkTimer -= seconds;
        if (m_barkTimer <= 0.0f)
        {
            if (m_barkSound != nullptr)
                m_barkSound->Play();
            m_barkCountdown = false;
        }
        return;
    }
    if (m_awaitedAnimation != -1 && m_awaitedAnimation == Pet::Instance()->GetCurrentAnimation())
        m_barkCountdown = true;
}

void TricksState::RenderState()
{
    BaseState::RenderState();
    Pet::Instance()->Render();
    m_background.Render();
    m_gardenSprite->Render();
    m_trickMenu->Render();
    RenderOverlay();
}

bool TricksState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (BaseState::OnMessage(sender, messageId, param))
        return true;
    // The sender is used for its message ids below, so null has to leave here.
    if (sender == nullptr)
        return false;
    if (sender == GetInfoBox() && messageId == sender->GetMessageId("OkClicked"))
    {
        // Confirming an earlier box while a trick still plays only closes
        // the box: the trick's own announcement, and with it the menu
        // entries of a new level, must still come.
        if (m_phase == kWaitingForInput)
            m_announcement = kAnnounceNothing;
        GetInfoBox()->Hide();
        return true;
    }
    if (sender != m_trickMenu.get() || m_phase != kWaitingForInput)
        return false;
    // Set for whatever message the menu sends while input is open, not just for a selection, so
    // that StepTricks leaves the stylus alone over the menu.
    m_skipStroke = true;
    if (messageId != sender->GetMessageId("Selected"))
        return false;
    // The entry number is used directly as a TrickInput, so the order of the icons must follow
    // that enum.
    TryTrick(TrickForInput(param, m_posture));
    return true;
}
