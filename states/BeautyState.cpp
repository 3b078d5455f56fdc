/*
 * Steps a pet show from welcome to placing as a chain of phases held in m_phase. OnMessage starts
 * the chain when the welcome's OK arrives, and StepPhase then moves it on by timers, the ranking
 * and the end of the pet's pose. The place found in kRanking is kept in m_place, and Announce
 * turns it into ribbon, text and sound one update later. The result box lives from InitState to
 * ExitState, and both UpdateState and RenderState rely on it in between.
 */
#include "states/BeautyState.h"

#include "core/Debug.h"
#include "core/Quaternion.h"
#include "framework/Animation.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/text/NDSTextManager.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"

#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, BeautyState)

namespace beautystate
{
// The contest is staged in the dressing room.
constexpr const char* kSceneFile = "<PP>\\Accessorise\\Accessorise.xml";
constexpr const char* kBackgroundPicture = "<PP>\\Accessorise\\Background.tga";
// Indexed by ribbon less one, so the order has to follow the Ribbon enum.
constexpr const char* kPlacementKeys[] = {"FirstPlacement", "SecondPlacement", "ThirdPlacement"};
}

BeautyState::BeautyState() = default;

BeautyState::~BeautyState()
{
    m_background.Release();
}

void BeautyState::InitState()
{
    BaseState::InitState();
    SetBackState("MiniGameMenuState");
    GetButtonHud()->treatBarShown = false;
    InfoBox* info = GetInfoBox();
    // The welcome waits for the player's OK: it neither fades away by itself
    // nor lacks the button that starts the drum roll.
    info->autoFadeOut = false;
    info->GetOkButton()->SetEnabled(true);
    info->ShowText("", NDSTextManager::Instance()->GetText("BeautyContestWelcome"), kWelcomePosition);
    info->okShown = true;

    LoadSceneXml(beautystate::kSceneFile);

    Pet* pet = Pet::Instance();
    AnimationManager* animations = AnimationManager::Instance();
    animations->LoadPetAnimations(pet, kBreathingAnimation);
    animations->LoadPetAnimations(pet, kStandAnimation, kProudPoseAnimation);
    // A pet that is not a dog faces along the identity rotation instead of the one in the scene
    // file. That has to come after LoadSceneXml, which would overwrite it, and before
    // SetOrientation below, which reads it.
    if (!GameData::Instance()->IsDog())
    {
        m_scene.worldRotation = kIdentityQuaternion;
        if (Animation* breathing = animations->GetPetAnimation(kBreathingAnimation))
            breathing->SetWeight(1.0f);
    }
    pet->PlayAnimation(kStandAnimation, true, 0.0f);

    m_background.Load(beautystate::kBackgroundPicture);

    NDSSoundEngine* sounds = NDSSoundEngine::Instance();
    m_crowdVoice = sounds->GetSound(kCrowdSound);
    sounds->SetSoundVolume(kCrowdSound, kCrowdVolume);
    // Kept so that StepPhase can stop the roll that OnMessage starts by its sound number.
    m_drumRollVoice = sounds->GetSound(kDrumRollSound);

    m_resultBox = std::make_unique<NDSMessageBox>("", "", NDSMessageBox::kRibbonIcon, kResultBoxStrips);
    m_resultBox->RegisterListener(this);
    m_resultBox->visible = false;
    m_resultBox->Move(0, kResultBoxDrop);
    // The OK element is moved back by as much as the box was moved: 128 - 128 = 0.
    m_resultBox->MoveElement(0, -kResultBoxDrop, kResultBoxOkElement);

    pet->SetPosition(m_scene.worldPosition.x, m_scene.worldPosition.y, m_scene.worldPosition.z);
    pet->SetOrientation(m_scene.worldRotation);
    m_loaded = true;
}

void BeautyState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
}

void BeautyState::ExitState()
{
    m_resultBox.reset();
    // Leaving, with or without a result, uses up the week's entry.
    GameData::Instance()->ClearContestEntry();
    BaseState::ExitState();
    // The voices come from the sound engine and are not owned here, so the pointers are just
    // cleared.
    m_crowdVoice = nullptr;
    m_drumRollVoice = nullptr;
}

bool BeautyState::IsResultBoxVisible() const
{
    return m_resultBox != nullptr && m_resultBox->visible;
}

void BeautyState::UpdateState(float seconds)
{
    // When the clock call returns true the rest of the frame is dropped: no phase step, no
    // animation and no sound.
    if (UpdateGameClock(seconds, IsResultBoxVisible()))
        return;
    BaseState::UpdateState(seconds);
    StepPhase(seconds);
    Pet::Instance()->UpdateAnimation(seconds);
    if (Animation* breathing = AnimationManager::Instance()->GetPetAnimation(kBreathingAnimation))
    {
        // The comparison depends on the order of the Phase enum: phases 0 to 3 breathe, the proud
        // pose and finishing do not. StepPhase has already run, so a new phase counts in the same
        // frame.
        breathing->SetWeight(m_phase <= kAnnouncing ? 1.0f : 0.0f);
        breathing->Update(seconds);
    }
    if (m_crowdVoice != nullptr && !m_crowdVoice->IsPlaying())
        m_crowdVoice->Play();
    SetMusic(kMusicIndoor);
}

// Handles one phase per call. kWelcome has no way out here; OnMessage ends it.
void BeautyState::StepPhase(float seconds)
{
    switch (m_phase)
    {
    case kWelcome:
        break;
    case kDrumRoll:
        m_drumRollTime -= seconds;
        if (m_drumRollTime <= 0.0f)
        {
            if (m_drumRollVoice != nullptr)
                m_drumRollVoice->Stop();
            NDSSoundEngine::Instance()->PlaySound(kResultSound);
            m_phase = kRanking;
        }
        break;
    case kRanking:
    {
        // The phase lasts a single update, so the judges are asked once and a podium is counted
        // once.
        m_place = PetBehaviour::Instance()->GetBeautyRanking();
        GameData* career = GameData::Instance();
        if (m_place <= kLastRibbonPlace)
            career->SetContestPodiums(career->GetContestPodiums() + 1);
        m_phase = kAnnouncing;
        break;
    }
    case kAnnouncing:
        Announce();
        break;
    case kProudPose:
        m_resultBox->Update(seconds);
        if (Pet::Instance()->IsAnimationDone())
            m_phase = kFinishing;
        break;
    case kFinishing:
        m_resultBox->Update(seconds);
        // The timer may run below zero while the switch manager is busy; the state then goes back
        // at the first update that finds it free.
        m_finishingTime -= seconds;
        if (SwitchManager::Instance()->CanSwitch() && m_finishingTime <= 0.0f)
            GoBack();
        break;
    default:
        break;
    }
}

void BeautyState::Announce()
{
    // Place 0 becomes ribbon 1, with text key 0 and sound 37; place 2 becomes ribbon 3, with text
    // key 2 and sound 39. Place 3 gives kNoRibbon and skips the proud pose.
    m_ribbon = m_place >= 0 && m_place <= kLastRibbonPlace ? m_place + 1 : kNoRibbon;
    m_resultBox->SetIconFrame(m_ribbon);
    PetBehaviour::Instance()->ContestResult(m_place);
    const NDSTextManager* texts = NDSTextManager::Instance();
    if (m_ribbon == kNoRibbon)
    {
        m_resultBox->SetBody(texts->FormatText("NoPlacement", m_place));
        m_phase = kFinishing;
    }
    else
    {
        Pet::Instance()->PlayAnimation(kProudAnimation, true, 0.0f);
        m_resultBox->SetBody(texts->GetText(beautystate::kPlacementKeys[m_ribbon - 1]));
        NDSSoundEngine::Instance()->PlaySound(kFirstPlaceSound + m_ribbon - 1);
        m_phase = kProudPose;
    }
    m_resultBox->visible = true;
}

void BeautyState::RenderState()
{
    m_background.Render();
    BaseState::RenderState();
    Pet::Instance()->Render();
    m_resultBox->Render();
    RenderOverlay();
}

bool BeautyState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (BaseState::OnMessage(sender, messageId, param))
        return true;
    if (sender == nullptr)
        return false;
    // The phase test makes a second OK harmless: once the drum roll runs, it cannot be started
    // again.
    if (sender == GetInfoBox() && m_phase == kWelcome && messageId == sender->GetMessageId("OkClicked"))
    {
        NDSSoundEngine::Instance()->PlaySound(kDrumRollSound);
        m_phase = kDrumRoll;
        return true;
    }
    // OK merely hides the box; StepPhase still decides when the state ends.
    if (sender == m_resultBox.get() && messageId == sender->GetMessageId("OkClicked"))
    {
        m_resultBox->visible = false;
        return true;
    }
    return false;
}
