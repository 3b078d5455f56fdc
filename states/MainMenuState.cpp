/*
 * Runs the courtyard as a tile map whose ground codes index a table of state names. InitState
 * builds that table, reads the scene with the walk starts, and puts the avatar back where it last
 * stood. ShowCellInfo then turns the code under the avatar into a title in the info box, and the
 * box's clicks come back through OnMessage. An OK with no next state set goes to EnterCell, which
 * looks the code up again and either opens the destination or shows its first-visit text; an OK
 * with one set requests the switch.
 */
#include "states/MainMenuState.h"

#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/GameLoop.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/text/NDSTextManager.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/SceneXml.h"

PW_REGISTER_CLASS(GameStateRegistry, GameState, MainMenuState)

namespace
{
const std::string kNoState;

// A missing or malformed attribute reads as 0, and so does one far off any
// map, which would overflow once scaled.
int ReadCoordinate(const XmlNode& node, const char* name)
{
    // An absent attribute becomes the text "0", which parses, so only malformed text is logged.
    const std::string text = node.GetAttribute(name, "0");
    int value = 0;
    if (!SceneXml::ParseWholeNumber(text, value))
    {
        DebugPrintf("MainMenuState: %s=\"%s\" of %s is not a whole number; 0 is used\n", name, text.c_str(),
                    node.GetTag().c_str());
        return 0;
    }
    if (value < -SceneXml::kFarOff || value > SceneXml::kFarOff)
    {
        DebugError("MainMenuState: %s=\"%s\" of %s lies far off any map; 0 is used\n", name, text.c_str(),
                   node.GetTag().c_str());
        return 0;
    }
    // Scaled only after the range check: a written 30 becomes 120.
    return value * MainMenuState::kWalkStartScale;
}
}

MainMenuState::MainMenuState() = default;

MainMenuState::~MainMenuState() = default;

void MainMenuState::BuildCellTable()
{
    const bool dog = GameData::Instance()->IsDog();
    // The position in this list is the cell code, so the order is fixed: codes 2 to 5 have to stay
    // the walks, because EnterCell derives the walk start from them. Code 9 gives AgilityState for
    // a dog and LeapState otherwise.
    m_cells = {"non-walkable",   "walkable",
               "WalkiesState1",  "WalkiesState2",
               "WalkiesState3",  "WalkiesState4",
               "TricksState",    dog ? "FetchState" : "HuntState",
               "TugOfWarState",  dog ? "AgilityState" : "LeapState",
               "MiniGameMenuState", "EditorState"};
}

const std::string& MainMenuState::GetCellState(int code) const
{
    // The code is tested before the cast, since a negative one would turn into a huge index.
    return code >= 0 && code < kCellCount ? m_cells[static_cast<size_t>(code)] : kNoState;
}

void MainMenuState::InitState()
{
    IsoState::InitState();
    GetButtonHud()->treatBarShown = false;
    GetInfoBox()->GetBackButton()->SetEnabled(false);
    BuildCellTable();

    Avatar* avatar = Avatar::Instance();
    avatar->ComposeTextures();
    LoadSceneXml("<PP>\\MainMenu\\MainMenu.xml");
    const Vector3& position = GameData::Instance()->GetCourtyardPosition();
    avatar->PlaceAt(position.x, position.y, position.z);
    avatar->SetDirection(kFacingHouse);
    int mapPosition[2] = {};
    // The stored position is in world units, while the view and the cell lookup in EnterCell work
    // with avatarX and avatarY on the map.
    WorldToScreen(mapPosition, position.x, position.y, position.z);
    avatarX = mapPosition[0];
    avatarY = mapPosition[1];
    Pet::Instance()->PlayAnimation(kStandAnimation, true, 0.0f);

    CreateTileMap("<PP>\\MainMenu\\CourtYard.xml", "<PP>\\MainMenu\\");
    ScrollView(1.0f);
    // Taking off half the screen in each direction puts the avatar in the middle of the view.
    SetViewPosition(avatarX - kScreenWidth / 2, avatarY - kScreenHeight / 2);
    UpdateView();
    LoadWalkGrid("<PP>\\MainMenu\\CourtYard.nmb");
    LoadSprites("<PP>\\MainMenu\\Sprites.xml", "<PP>\\MainMenu\\");
    ApplyMaterial(avatar);

    NDSSoundEngine* sound = NDSSoundEngine::Instance();
    m_ambientVoice = sound->GetSound(kAmbientSound);
    if (m_ambientVoice != nullptr)
    {
        m_ambientVoice->Play();
        sound->SetSoundVolume(kAmbientSound, kAmbientSoundVolume);
    }
    m_loaded = true;
}

void MainMenuState::LoadScene(const XmlNode* node)
{
    IsoState::LoadScene(node);
    if (node == nullptr)
        return;
    const XmlNode* positions = node->FindChild("WalkiesPositions");
    if (positions == nullptr)
        return;
    // Stops at the shorter of the two, so walks without an entry keep the start they had. Entry 0
    // belongs to cell code 2.
    for (int walk = 0; walk < kWalkCount && walk < positions->GetChildCount(); ++walk)
    {
        const XmlNode& entry = *positions->GetChild(walk);
        WalkStart& start = m_walkStarts[static_cast<size_t>(walk)];
        start.avatarX = ReadCoordinate(entry, "avatarX");
        start.avatarY = ReadCoordinate(entry, "avatarY");
        start.petX = ReadCoordinate(entry, "petX");
        start.petY = ReadCoordinate(entry, "petY");
    }
}

void MainMenuState::StopAmbience()
{
    if (m_ambientVoice != nullptr)
        m_ambientVoice->Stop();
}

void MainMenuState::ExitState()
{
    StopAmbience();
    m_ambientVoice = nullptr;
    IsoState::ExitState();
}

void MainMenuState::UpdateState(float seconds)
{
    // When the clock call returns true, the rest of the frame is skipped, movement included.
    if (UpdateGameClock(seconds, false))
        return;
    if (GameData::Instance()->IsLocked(kLocationWalkies1) && PetBehaviour::Instance()->TryUnlockWalkies())
    {
        const NDSTextManager* texts = NDSTextManager::Instance();
        ShowInfoBox(texts->FormatText("Walkies1UnlockBox").c_str(), texts->FormatText("Walkies1UnlockBody").c_str(),
                    nullptr, kUnlockPosition, true);
        GetInfoBox()->GetOkButton()->SetEnabled(true);
        // Makes OnMessage spend the next OK on this message instead of entering the cell under the
        // avatar.
        keepInfoBox = true;
    }
    IsoState::UpdateState(seconds);
    MoveAvatarOnWalkableGround(seconds);
    UpdateView();
    MoveAvatar();
    SetMusic(kMusicMenu);
}

void MainMenuState::RenderState()
{
    // Drawn from back to front: the map and its overlay, then the avatar and the pet, and the
    // general overlay last so that it covers them.
    BaseState::RenderState();
    RenderTileMap();
    IsoState::RenderOverlay();
    Avatar::Instance()->Render();
    Pet::Instance()->Render();
    BaseState::RenderOverlay();
}

void MainMenuState::ShowCellInfo(int code)
{
    // A box that still has any height is left alone, so a cell title doesn't replace a message on
    // show.
    if (code > kLastDestination || GetInfoBox()->GetCurrentHeight() > 0)
        return;
    // With no next state left over, OnMessage sends the OK to EnterCell.
    SetNextState(nullptr);
    GetInfoBox()->ShowText(NDSTextManager::Instance()->FormatText(GetCellState(code).c_str()), "", kTitlePosition);
    GetInfoBox()->okShown = true;
    const bool locked = GameData::Instance()->IsLocked(GameData::GetLocationId(GetCellState(code).c_str()));
    GetInfoBox()->GetOkButton()->SetEnabled(!locked);
}

int MainMenuState::GetAvatarCell() const
{
    const int code = IsoState::GetAvatarCell();
    return code > kLastDestination ? kPlainGround : code;
}

bool MainMenuState::OnMessage(NDSMessageServer* sender, int messageId, int /*param*/)
{
    if (sender == nullptr || sender != GetInfoBox())
        return false;
    if (messageId == sender->GetMessageId("BackClicked"))
    {
        GoBack();
        return true;
    }
    if (messageId != sender->GetMessageId("OkClicked"))
        return false;
    if (GetNextState().empty())
    {
        if (keepInfoBox)
            keepInfoBox = false;
        else
            EnterCell();
        return false;
    }
    SwitchManager* switches = SwitchManager::Instance();
    if (switches->CanSwitch())
    {
        // Marked only when the switch can be requested; from then on EnterCell goes straight to
        // the location.
        GameData::Instance()->SetVisited(GameData::GetLocationId(GetNextState().c_str()));
        switches->RequestSwitch(GetNextState().c_str(), GameLoop::kRequestScreen, 0);
    }
    return false;
}

void MainMenuState::EnterCell()
{
    GameData* career = GameData::Instance();
    // Saved before the checks below, and read by InitState to place the avatar on the next entry.
    career->SetCourtyardPosition(Avatar::Instance()->GetPosition());
    const int code = GetCellCode(avatarX, avatarY);
    if (code < kFirstDestination || code > kLastDestination || !SwitchManager::Instance()->CanSwitch())
        return;
    if (code >= kFirstWalkCell && code <= kLastWalkCell)
    {
        // Code 2 picks start 0 and code 5 picks start 3.
        const WalkStart& start = m_walkStarts[static_cast<size_t>(code - kFirstWalkCell)];
        career->StoreWalkiesStart(start.avatarX, start.avatarY, start.petX, start.petY);
    }
    const std::string& name = GetCellState(code);
    if (career->IsVisited(GameData::GetLocationId(name.c_str())))
    {
        if (name == "MiniGameMenuState")
            PetBehaviour::Instance()->DirtyHouse();
        GameLoop::Instance()->SetPendingState(name.c_str(), GameLoop::kRequestScreen, 0);
    }
    else
    {
        ShowFirstVisitInfo(name.c_str());
    }
    StopAmbience();
}
