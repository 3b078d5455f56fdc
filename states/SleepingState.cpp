/*
 * Runs the bed screen: a menu of three naps beside the pet lying in bed. The menu's messages
 * arrive in OnMessage, which fills the info box on "Changed" and hands the minutes to Nap on
 * "Selected". Nap moves the clock first, and the new time decides between the save screen and a
 * plain sleep followed by the way back. PutPetToBed is static and touches only the shared pet and
 * animation manager, so it needs no instance, just a scene description.
 */
#include "states/SleepingState.h"

#include "framework/Animation.h"
#include "framework/GameLoop.h"
#include "framework/SwitchManager.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/text/NDSTextManager.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"

#include <cstdio>
#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, SleepingState)

SleepingState::SleepingState() = default;

SleepingState::~SleepingState()
{
    m_background.Release();
}

// Entry 1 gives 180; 3 or -1 gives 0, so the unchecked parameter of "Selected" cannot read outside
// the table.
int SleepingState::NapMinutes(int entry)
{
    return entry >= 0 && entry < kNapCount ? kNapMinutes[entry] : 0;
}

void SleepingState::PutPetToBed(const SceneDescription& scene)
{
    Pet* pet = Pet::Instance();
    AnimationManager* animations = AnimationManager::Instance();
    pet->ClearAnimationWeights();
    animations->LoadPetAnimations(pet, kInBedAnimation);
    animations->LoadPetAnimations(pet, kBreathingAnimation);
    pet->Reset();
    pet->PlayAnimation(kInBedAnimation, true, 0.0f);
    // Breathing is loaded but starts at weight 0, which leaves the in-bed pose alone at first. The
    // lookup can give null, hence the test.
    if (Animation* breathing = animations->GetPetAnimation(kBreathingAnimation))
        breathing->SetWeight(0.0f);
    pet->SetPosition(scene.worldPosition.x, scene.worldPosition.y, scene.worldPosition.z);
    pet->SetOrientation(scene.worldRotation);
}

void SleepingState::InitState()
{
    BaseState::InitState();
    SetBackState("MiniGameMenuState");
    GetButtonHud()->treatBarShown = false;
    GetInfoBox()->okShown = false;
    LoadSceneXml("<PP>\\Sleeping\\Sleeping.xml");
    m_background.Load("<PP>\\Sleeping\\bed_BKG.tga");

    const std::string keys[kNapCount] = {"Sleep1", "Sleep2", "Sleep3"};
    m_napMenu = std::make_unique<PcMenuBar>("<PP>\\Sleeping\\sleepingicons.tga", kNapCount, keys, kMenuDepth, false);
    m_napMenu->RegisterListener(this);
    // Takes the bed's place and rotation from m_scene, so it has to stay behind the scene load
    // above.
    PutPetToBed(m_scene);
    m_loaded = true;
}

void SleepingState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
}

void SleepingState::ExitState()
{
    // Only the menu goes here; the background picture is kept until the destructor.
    m_napMenu.reset();
    BaseState::ExitState();
}

void SleepingState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    m_napMenu->Update(seconds);
    Pet::Instance()->UpdateAnimation(seconds);
    SetMusic(kMusicIndoor);
}

void SleepingState::RenderState()
{
    BaseState::RenderState();
    Pet::Instance()->Render();
    RenderOverlay();
}

void SleepingState::RenderOverlay()
{
    m_background.Render();
    m_napMenu->Render();
    BaseState::RenderOverlay();
}

bool SleepingState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    // While no switch is possible, messages are swallowed before the base or the menu branches see
    // them, so a further click cannot move the clock again.
    if (!SwitchManager::Instance()->CanSwitch())
        return true;
    if (BaseState::OnMessage(sender, messageId, param))
        return true;
    if (sender == nullptr || sender != m_napMenu.get())
        return true;
    if (messageId == sender->GetMessageId("Changed"))
    {
        if (param < 0 || param >= kNapCount)
            return true;
        char bodyKey[32];
        // Entries count from 0 and text keys from 1: entry 2 reads "SleepBody3".
        std::snprintf(bodyKey, sizeof bodyKey, "SleepBody%i", param + 1);
        const NDSTextManager* texts = NDSTextManager::Instance();
        const char* titleKeys[kNapCount] = {"Sleep1", "Sleep2", "Sleep3"};
        GetInfoBox()->ShowText(texts->FormatText(titleKeys[param]),
                               texts->FormatText(bodyKey, GameData::Instance()->GetPetName()), kDescriptionPosition);
        return true;
    }
    if (messageId == sender->GetMessageId("Selected"))
    {
        Nap(NapMinutes(param));
        return false;
    }
    return true;
}

void SleepingState::Nap(int minutes)
{
    GameData* career = GameData::Instance();
    career->AddMinutes(minutes);
    // The test uses the time after the nap, and the limit itself counts as evening: from 900
    // (15:00) a nap of 180 gives 1080 and ends the day, while one of 60 gives 960 and lets the pet
    // sleep.
    if (career->GetTime() >= kEvening)
    {
        // The night's sleep takes the place of the nap's own effects.
        SwitchManager::Instance()->RequestSwitch("SaveState", GameLoop::kRequestScreen, 0);
        return;
    }
    PetBehaviour::Instance()->Sleep(minutes);
    GoBack();
}
