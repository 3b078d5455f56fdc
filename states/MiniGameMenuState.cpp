/*
 * Turns the pet's energy into a pose when the room opens, then runs the side menu and the way out.
 * A chosen entry reaches OnMessage as an index, goes through the checks in ChooseActivity and ends
 * in a refusal box, a first-visit box or a screen switch. The back button and the leave key both
 * end in Leave, which has checks of its own. Needs and cleanliness come from the shared
 * PetBehaviour, locks and visits from the shared GameData.
 */
#include "states/MiniGameMenuState.h"

#include "app/input/Input.h"
#include "framework/Animation.h"
#include "framework/GameLoop.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/text/NDSTextManager.h"
#include "pet/AnimationManager.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"

#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, MiniGameMenuState)

const char* const MiniGameMenuState::kEntryStates[kEntryCount] = {
    "CheckUpState", "FeedingState", "WashState", "MaintenanceState", "PettingState", "SleepingState"};

namespace
{
constexpr int kCannotPlayPosition = 2;
constexpr int kHouseCleanPosition = 2;
constexpr int kPetCleanPosition = 4;
constexpr int kPetFullPosition = 4;
constexpr int kCourtyardBoxPosition = 3;

std::string MenuText(const char* key)
{
    return NDSTextManager::Instance()->GetText(key);
}

int PropertyValue(int type)
{
    return PetBehaviour::Instance()->GetProperty(type)->GetValue();
}
}

MiniGameMenuState::MiniGameMenuState() = default;

MiniGameMenuState::~MiniGameMenuState()
{
    m_background.Release();
}

void MiniGameMenuState::InitState()
{
    BaseState::InitState();
    SetBackState("MainMenuState");
    GetButtonHud()->treatBarShown = false;
    GetInfoBox()->GetOkButton()->SetEnabled(true);

    m_background.Load("<PP>\\Shared\\house_background.tga");
    LoadSceneXml("<PP>\\MiniGameMenu\\MiniGameMenu.xml");

    const std::string keys[kEntryCount] = {kEntryStates[0], kEntryStates[1], kEntryStates[2],
                                           kEntryStates[3], kEntryStates[4], kEntryStates[5]};
    m_activityMenu =
        std::make_unique<PcMenuBar>("<PP>\\MiniGameMenu\\MenuIcons.tga", kEntryCount, keys, kMenuDepth, false);
    m_activityMenu->RegisterListener(this);
    const GameData* career = GameData::Instance();
    for (int entry = 0; entry < kEntryCount; ++entry)
    {
        // Locks are read once, while the state is set up, so an activity unlocked during the visit
        // stays disabled until the state is entered again.
        if (career->IsLocked(GameData::GetLocationId(kEntryStates[entry])))
            m_activityMenu->DisableEntry(entry);
    }

    // The scene file has to be loaded by now, because the pet takes its position and rotation from
    // m_scene.
    PlacePet();
    m_loaded = true;
}

// Picks the pose once, at setup, so energy that changes during the visit does not change it. Both
// limits are strict: 50001 stands, 50000 and 25001 sit, 25000 lies.
void MiniGameMenuState::PlacePet()
{
    Pet* pet = Pet::Instance();
    AnimationManager* animations = AnimationManager::Instance();
    animations->LoadPetAnimations(pet, kSitAnimation);
    animations->LoadPetAnimations(pet, kStandAnimation);
    animations->LoadPetAnimations(pet, kLieAnimation);
    animations->LoadPetAnimations(pet, kBreathingAnimation);

    const int energy = PropertyValue(kPropertyEnergy);
    int pose = kLieAnimation;
    float breathing = 0.0f;
    if (energy > kStandingEnergy)
    {
        pose = kStandAnimation;
        breathing = 1.0f;
    }
    else if (energy > kLyingEnergy)
    {
        pose = kSitAnimation;
    }
    pet->PlayAnimation(pose, true, 0.0f);
    // The weight is set for each pose, 1 when standing and 0 when sitting or lying, so none is
    // left over from an earlier pose.
    if (Animation* overlay = animations->GetPetAnimation(kBreathingAnimation))
        overlay->SetWeight(breathing);
    pet->SetPosition(m_scene.worldPosition.x, m_scene.worldPosition.y, m_scene.worldPosition.z);
    pet->SetOrientation(m_scene.worldRotation);
}

void MiniGameMenuState::ExitState()
{
    m_activityMenu.reset();
    // Whoever leaves the house comes out at its door.
    GameData::Instance()->SetCourtyardPosition(GameData::kHouseDoor);
    BaseState::ExitState();
}

void MiniGameMenuState::UpdateState(float seconds)
{
    // When the clock step returns true the rest of the frame is dropped: the menu, the pet's
    // animation and the leave key all wait.
    if (UpdateGameClock(seconds, false))
        return;
    BaseState::UpdateState(seconds);
    m_activityMenu->Update(seconds);
    Pet::Instance()->UpdateAnimation(seconds);
    if (Animation* overlay = AnimationManager::Instance()->GetPetAnimation(kBreathingAnimation))
        overlay->Update(seconds);
    SetMusic(kMusicMenu);

    if (GameData::Instance()->IsLocked(kLocationMainMenu) && PetBehaviour::Instance()->TryUnlockMainMenu())
    {
        ShowInfoBox(MenuText("MainMenuUnlockBox").c_str(), MenuText("MainMenuUnlockBody").c_str(), nullptr,
                    kCourtyardBoxPosition, true);
    }
    if (Input::WasPressed(kLeaveAction))
        Leave();
}

void MiniGameMenuState::RenderState()
{
    BaseState::RenderState();
    m_background.Render();
    Pet::Instance()->Render();
    m_activityMenu->Render();
    RenderOverlay();
}

bool MiniGameMenuState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (sender != nullptr && sender == GetInfoBox())
    {
        // Back goes through Leave instead of the base class, so this button obeys the same rules
        // as the leave key.
        if (messageId == sender->GetMessageId("BackClicked"))
        {
            Leave();
            return true;
        }
        if (messageId == sender->GetMessageId("OkClicked"))
            BaseState::OnMessage(sender, messageId, param);
        return false;
    }
    if (sender == nullptr || sender != m_activityMenu.get())
        return false;
    if (messageId != sender->GetMessageId("Selected"))
        return false;
    ChooseActivity(param);
    return true;
}

// The refusals come before the switch test, so a refusal box can appear while no switch is
// possible, whereas an allowed choice is then dropped without a word.
void MiniGameMenuState::ChooseActivity(int entry)
{
    if (entry < 0 || entry >= kEntryCount)
        return;
    // The std::string makes the tests below compare characters; the bare pointers from the table
    // would compare addresses.
    const std::string state = kEntryStates[entry];
    if (state == "PettingState" && !PetBehaviour::Instance()->CanPlay())
        return ShowCannotPlay();
    // The division drops the fraction, so cleaning is refused only from a full 91 percent on: 90.9
    // becomes 90 and still passes.
    if (state == "MaintenanceState" &&
        PropertyValue(kPropertyHygieneHouse) * 100 / PetProperty::kFull > kCleanHousePercent)
        return ShowRefusal("HouseCleanBox", "HouseCleanBody", kHouseCleanPosition);
    if (state == "WashState" && PropertyValue(kPropertyHygiene) > kCleanOrFullValue)
        return ShowRefusal("PetCleanBox", "PetCleanBody", kPetCleanPosition);
    if (state == "FeedingState" && PropertyValue(kPropertyRepletion) > kCleanOrFullValue)
        return ShowRefusal("PetFullBox", "PetFullBody", kPetFullPosition);

    SwitchManager* switches = SwitchManager::Instance();
    if (!switches->CanSwitch())
        return;
    if (GameData::Instance()->IsVisited(GameData::GetLocationId(state.c_str())))
        switches->RequestSwitch(state.c_str(), GameLoop::kRequestScreen, 0);
    else
        ShowFirstVisitInfo(state.c_str());
}

void MiniGameMenuState::ShowCannotPlay()
{
    const char* name = GameData::Instance()->GetPetName();
    ShowInfoBox(MenuText("CannotPlayBox").c_str(), NDSTextManager::Instance()->FormatText("CannotPlayBody", name, name).c_str(),
                nullptr, kCannotPlayPosition, true);
}

void MiniGameMenuState::ShowRefusal(const char* boxKey, const char* bodyKey, int position)
{
    // The temporary strings live until the end of this statement, so the pointers stay valid for
    // the length of the call.
    ShowInfoBox(MenuText(boxKey).c_str(), MenuText(bodyKey).c_str(), nullptr, position, true);
}

// The order of the tests decides which box appears: a pet that cannot play is reported before a
// locked courtyard, and while no switch is possible nothing is shown at all.
void MiniGameMenuState::Leave()
{
    if (!SwitchManager::Instance()->CanSwitch())
        return;
    if (!PetBehaviour::Instance()->CanPlay())
        return ShowCannotPlay();
    if (GameData::Instance()->IsLocked(kLocationMainMenu))
    {
        ShowRefusal("MainMenuLockedBox", "MainMenuLockedBody", kCourtyardBoxPosition);
        return;
    }
    // A state already pending for the main screen is left alone, so a repeated press does not ask
    // for the way back twice.
    if (!GameLoop::Instance()->HasPendingState(GameLoop::kMainScreen))
        GoBack();
}
