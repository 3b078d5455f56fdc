/*
 * Runs the life cycle the game's screens share: InitState builds the HUD and a hidden modal box,
 * UpdateState counts time and reacts to the pause key, RenderOverlay draws the HUD and takes the
 * answer to the modal box, and ExitState charges the visit and tears everything down. The HUD
 * parts and the box exist only between InitState and ExitState, and the methods that use them do
 * not check for null. The info box and the modal box share m_nextState, so the one opened last
 * decides where either OK leads.
 */
#include "states/base/BaseState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/XmlParser.h"
#include "framework/GameLoop.h"
#include "framework/Model.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/text/NDSTextManager.h"
#include "pet/AnimationManager.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/ButtonHud.h"
#include "states/base/FirstVisitInfo.h"
#include "states/base/InfoBox.h"
#include "states/base/PetEmotionHud.h"
#include "states/base/StatisticsHud.h"

#include <cmath>

namespace
{
constexpr int kSwitchScreen = GameLoop::kRequestScreen;

// The screens where Escape does not open the pause menu.
const char* const kUnpausableStates[] = {"PictureState", "LanguageState", "TitleState", "StartUpState",
                                         "CreditsState", "CareerState",   "DemoEndState"};

// A null name becomes an empty one, which stands for no next state; a longer name is cut to its
// first 255 characters.
std::string Bounded(const char* name)
{
    return std::string(name != nullptr ? name : "").substr(0, BaseState::kMaxStateNameLength);
}

std::string Text(const char* key)
{
    return NDSTextManager::Instance()->GetText(key);
}
}

BaseState::BaseState() = default;

BaseState::~BaseState() = default;

void BaseState::InitState()
{
    Pet::Instance();
    CreateHud();
    // Both texts are placeholders: ShowMessageBox replaces them before it makes the box visible.
    m_messageBox = std::make_unique<NDSMessageBox>("title", "body", NDSMessageBox::kDimmed, kMessageBoxLines);
    m_messageBox->visible = false;
    GameLoop::Instance()->SetCursorVisible(m_scene.mouseIcon);
}

void BaseState::ExitState()
{
    Pet::Instance()->Reset();
    Avatar::Instance()->Reset();
    NDSSoundEngine::Instance()->StopAllSounds();

    // The visit is charged once, on leaving, by the state's own name. The illness roll follows
    // PassTime, so it works on a pet that has already lived through these minutes.
    const int minutes = GameData::GetVisitMinutes(GetName());
    GameData::Instance()->AddMinutes(minutes);
    PetBehaviour::Instance()->PassTime(minutes);
    PetBehaviour::Instance()->RollIllness();

    // Camera and lights leave the global managers before m_scene is released, so that neither
    // manager still refers to this state's scene.
    NDSCameraManager::Instance()->SetCamera(nullptr);
    GraphicsManager::Instance()->RemoveAllLights();
    DestroyHud();
    m_messageBox.reset();
    m_scene.Release();

    Pet::Instance()->Unload();
    Avatar::Instance()->Unload();
    AnimationManager::Instance()->Release();
}

void BaseState::UpdateState(float seconds)
{
    m_secondTick = false;
    m_tickTime += seconds;
    // At most one second is counted per update. Taking off 1.0 and not 1.4 leaves 0.4 s behind, so
    // each later second needs just one more; a long frame leaves its surplus for the following
    // updates.
    if (m_tickTime >= kFirstSecond)
    {
        ++m_seconds;
        m_tickTime -= 1.0f;
        m_secondTick = true;
    }
    // The 1.4 s threshold does not disturb the ticks, because the uncounted time is added back:
    // 1.25 s gives 0 + 37, and 1.5 s gives one second with 0.5 s left, so 30 + 15 = 45.
    m_ticks = kTicksPerSecond * m_seconds + static_cast<int>(static_cast<float>(kTicksPerSecond) * m_tickTime);

    NDSCameraManager::Instance()->Update(seconds);
    UpdateHud(seconds);

    if (Input::WasPressed(NDSInputMapperPW::kPause) && CanPause(GetName()))
    {
        GameLoop* loop = GameLoop::Instance();
        loop->SetPaused(true, GameLoop::kSubScreen, m_scene.mouseIcon, true);
        loop->SetPaused(true, GameLoop::kMainScreen, m_scene.mouseIcon, true);
        loop->SetCursorVisible(true);
    }
    SwitchManager::Instance()->Update(seconds);
}

void BaseState::RenderState()
{
    GraphicsManager::Instance()->BeginRender();
    GraphicsManager::Instance()->BeginScene();
}

void BaseState::LoadScene(const XmlNode* node)
{
    if (node == nullptr)
        return;
    m_scene.Load(*node);
    // Only a node that has this child changes the shown cursor, so a breed part without it does
    // not touch the cursor here.
    if (node->HasChild("MouseIcon"))
        GameLoop::Instance()->SetCursorVisible(m_scene.mouseIcon);
}

void BaseState::LoadSceneXml(const char* path)
{
    XmlParser parser;
    std::unique_ptr<XmlNode> root = parser.Open(path);
    if (root == nullptr)
    {
        DebugError("BaseState::LoadSceneXml: the scene file %s cannot be read\n", path);
        return;
    }
    // The root is loaded first and the breed's part second, so the part is applied on top of the
    // shared scene. LoadScene is virtual: an override can run twice for one file and must cope
    // with a node that holds only some of the children.
    LoadScene(root.get());
    if (const XmlNode* part = SceneDescription::FindBreedPart(*root, GameData::Instance()->GetBreed()))
        LoadScene(part);
}

void BaseState::SetBackState(const char* name)
{
    m_backState = Bounded(name);
}

void BaseState::SetNextState(const char* name)
{
    m_nextState = Bounded(name);
}

void BaseState::GoBack()
{
    if (SwitchManager::Instance()->CanSwitch())
        SwitchManager::Instance()->RequestSwitch(m_backState.c_str(), kSwitchScreen, 0);
}

// The next state is kept for the OK branch of OnMessage; null or empty makes OK merely hide the
// box.
void BaseState::ShowInfoBox(const char* title, const char* body, const char* nextState, int position, bool withOk)
{
    m_infoBox->ShowText(title != nullptr ? title : "", body != nullptr ? body : "", position);
    m_infoBox->okShown = withOk;
    SetNextState(nextState);
}

void BaseState::ShowFirstVisitInfo(const char* stateName)
{
    const FirstVisitInfo* info = FirstVisitInfo::ForLocation(GameData::GetLocationId(stateName));
    if (info == nullptr)
        return;
    // The strings returned by Text are temporaries that live until this statement ends, so the
    // pointers are good only during the call.
    ShowInfoBox(Text(info->GetTitleKey().c_str()).c_str(), Text(info->GetBodyKey().c_str()).c_str(), info->nextState,
                info->position, true);
    m_infoBox->okShown = true;
    m_infoBox->GetOkButton()->SetEnabled(true);
}

// Opens the box without waiting for an answer. RenderOverlay picks that up later and tests both
// the pause and the visible flag, so the two have to be set together.
void BaseState::ShowMessageBox(const char* title, const char* body, const char* nextState)
{
    NDSSoundEngine::Instance()->PlaySound(kMessageBoxSound);
    SetNextState(nextState);
    m_messageBox->SetTitle(title != nullptr ? title : "");
    m_messageBox->SetBody(body != nullptr ? body : "");
    m_messageBox->visible = true;
    GameLoop::Instance()->SetPaused(true, GameLoop::kMainScreen, true, false);
    GameLoop::Instance()->SetCursorVisible(true);
}

// UpdateState does not call this; a state that wants game time to pass calls it itself. The clock
// advances before the early returns, so a quiet call or a pending switch holds back only the box.
bool BaseState::UpdateGameClock(float seconds, bool quiet)
{
    m_clock.Advance(seconds, GetName());
    if (quiet)
        return false;
    // A state that asked for a switch earlier in this update is leaving: its
    // box could not be answered before the switch, which would carry the
    // pause it sets into the next state and hold that one for good. The next
    // state's own clock opens the box when it is still due.
    if (!SwitchManager::Instance()->CanSwitch())
        return false;
    const GameClock::Box box = GameClock::FindBox();
    if (!box.IsOpen())
        return false;
    std::string body;
    if (box.IsPetWarning())
    {
        GameData::Instance()->SetWarningLocation(box.warningLocation);
        body = NDSTextManager::Instance()->FormatText(box.body, GameData::Instance()->GetPetName());
    }
    else
    {
        body = Text(box.body);
    }
    ShowMessageBox(Text(box.title).c_str(), body.c_str(), box.nextState);
    return true;
}

// Asking for the track already playing leaves it running without a restart. For another track the
// first test stops the old one, and the second then finds silence and starts the new one; it also
// restarts a wanted track that has stopped.
void BaseState::SetMusic(int track)
{
    NDSSoundEngine* sound = NDSSoundEngine::Instance();
    if (sound->GetCurrentMusic() != track)
        sound->StopMusic();
    if (!sound->IsMusicPlaying())
        sound->PlayMusic(track);
}

// The choice is stored in the scene as well, because ResumeFromMessageBox restores the cursor from
// there after the modal box has forced it on.
void BaseState::SetCursorVisible(bool visible)
{
    m_scene.mouseIcon = visible;
    GameLoop::Instance()->SetCursorVisible(visible);
}

void BaseState::HideHud(int part)
{
    SetHudVisible(part, false);
}

// Showing the whole HUD also closes the statistics part; showing that part alone leaves it as it
// was.
void BaseState::ShowHud(int part)
{
    SetHudVisible(part, true);
    if (part == kHudAll)
        m_statisticsHud->Close();
}

// Each test accepts its own part or kHudAll: 4 sets all four flags, 2 only the emotion, and a
// value outside the enum changes nothing.
void BaseState::SetHudVisible(int part, bool visible)
{
    if (part == kHudTreatBar || part == kHudAll)
        m_buttonHud->visible = visible;
    if (part == kHudInfoBox || part == kHudAll)
        m_infoBox->visible = visible;
    if (part == kHudEmotion || part == kHudAll)
        m_petEmotionHud->visible = visible;
    if (part == kHudStatistics || part == kHudAll)
        m_statisticsHud->visible = visible;
}

bool BaseState::HitTestHud(int x, int y) const
{
    return m_infoBox->HitTest(x, y) || m_buttonHud->HitTest(x, y) || m_statisticsHud->HitTest(x, y) ||
           m_petEmotionHud->HitTest(x, y);
}

void BaseState::ShowPetEmotion(int emotion)
{
    m_petEmotionHud->SetEmotion(emotion, kEmotionSeconds);
}

void BaseState::ApplyMaterial(Model* model) const
{
    if (model == nullptr)
        return;
    model->SetMaterialColors(m_scene.emissive, m_scene.ambient, m_scene.diffuse, m_scene.specular);
    model->SetLightMask(m_scene.lightMask);
}

// Whole names are compared, case included. Null counts as an empty name, matches no entry and so
// allows pausing.
bool BaseState::CanPause(const char* stateName)
{
    const std::string name = stateName != nullptr ? stateName : "";
    for (const char* unpausable : kUnpausableStates)
    {
        if (name == unpausable)
            return false;
    }
    return true;
}

void BaseState::CreateHud()
{
    m_infoBox = std::make_unique<InfoBox>(kHudDepthOffset);
    // Without this registration the box's Back and OK would never reach OnMessage.
    m_infoBox->RegisterListener(this);
    m_buttonHud = std::make_unique<ButtonHud>(GameData::Instance()->IsDog());
    m_petEmotionHud = std::make_unique<PetEmotionHud>(GameData::Instance()->GetPetName(), kHudDepthOffset);
    m_statisticsHud = std::make_unique<StatisticsHud>(kHudDepthOffset);
}

void BaseState::DestroyHud()
{
    m_infoBox.reset();
    m_buttonHud.reset();
    m_petEmotionHud.reset();
    m_statisticsHud.reset();
}

void BaseState::UpdateHud(float seconds)
{
    m_infoBox->Update(seconds);
    m_buttonHud->Update(seconds);
    m_petEmotionHud->Update(seconds);
    m_statisticsHud->Update(seconds);
}

void BaseState::RenderHud()
{
    m_infoBox->Render();
    m_buttonHud->Render();
    m_statisticsHud->Render();
    m_petEmotionHud->Render();
}

void BaseState::RenderOverlay()
{
    GameLoop* loop = GameLoop::Instance();
    // The answer is read in the drawing pass, so it does not depend on UpdateState while the main
    // screen is paused. After a confirmed switch the box stays visible, but the lifted pause and
    // CanSwitch keep it from being answered twice.
    if (loop->IsPaused(GameLoop::kMainScreen) && m_messageBox->visible && SwitchManager::Instance()->CanSwitch())
    {
        if (Input::WasPressed(NDSInputMapperPW::kConfirm))
        {
            ConfirmMessageBox();
            NDSSoundEngine::Instance()->PlaySound(kClickSound);
        }
        else if (Input::GetValue(NDSInputMapperPW::kTouchBegan) != 0.0f)
        {
            const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
            const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
            const int hit = m_messageBox->HitTest(x, y);
            if (hit == kMessageBoxOk)
                ConfirmMessageBox();
            else if (hit == kMessageBoxCancel)
                CloseMessageBox();
        }
    }
    RenderHud();
    m_messageBox->Render();
}

// With a next state the box is left visible while the switch is pending; without one, a requested
// switch is cancelled and the box hides. The pause is lifted either way.
void BaseState::ConfirmMessageBox()
{
    if (!m_nextState.empty())
    {
        SwitchManager::Instance()->RequestSwitch(m_nextState.c_str(), kSwitchScreen, 0);
    }
    else
    {
        SwitchManager::Instance()->CancelSwitch();
        m_messageBox->visible = false;
    }
    ResumeFromMessageBox();
}

void BaseState::CloseMessageBox()
{
    m_messageBox->visible = false;
    ResumeFromMessageBox();
}

void BaseState::ResumeFromMessageBox()
{
    GameLoop::Instance()->SetPaused(false, GameLoop::kMainScreen, true, true);
    NDSSoundEngine::Instance()->SetSfxVolume(GameData::Instance()->GetSfxVolume());
    GameLoop::Instance()->SetCursorVisible(m_scene.mouseIcon);
}

// True means the message is dealt with. Back returns true even when a pending switch keeps it from
// acting, while OK returns false when it only hides the box or cannot switch.
bool BaseState::OnMessage(NDSMessageServer* sender, int messageId, int /*param*/)
{
    if (sender == nullptr || sender != m_infoBox.get())
        return false;
    SwitchManager* switches = SwitchManager::Instance();
    if (messageId == sender->GetMessageId("BackClicked"))
    {
        if (switches->CanSwitch())
            switches->RequestSwitch(m_backState.c_str(), kSwitchScreen, 0);
        return true;
    }
    if (messageId == sender->GetMessageId("OkClicked"))
    {
        if (m_nextState.empty())
        {
            m_infoBox->Hide();
            return false;
        }
        if (!switches->CanSwitch())
            return false;
        // The location is marked visited only at this point, when the switch is about to be
        // requested; Back or a refused OK leaves it unmarked.
        GameData::Instance()->SetVisited(GameData::GetLocationId(m_nextState.c_str()));
        switches->RequestSwitch(m_nextState.c_str(), kSwitchScreen, 0);
        return true;
    }
    return false;
}
