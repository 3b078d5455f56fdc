/*
 * Shows the save slots as a menu and turns the player's picks into loading, deleting or starting a
 * career. m_phase decides which element is updated, which messages count and which box is drawn.
 * Input comes in two ways, as messages from the elements and as keys polled in UpdateState, and
 * both lead to the same methods. FillSlotList caches the slot headers that the rest of the screen
 * judges slots by, so it has to run again after a change on disk. Screen changes go through
 * RequestSwitch.
 */
#include "states/CareerState.h"

#include "app/input/Input.h"
#include "framework/GameLoop.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextDisplay.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/InfoBox.h"

PW_REGISTER_CLASS(GameStateRegistry, GameState, CareerState)

namespace
{
constexpr int kDaysPerWeek = 7;

// Formatted like every text of the table, so that a literal "%%" in a
// translation shows as one percent sign.
std::string Text(const char* key)
{
    return NDSTextManager::Instance()->FormatText(key);
}

// The null test comes first because the id is looked up on the sender itself. An element that has
// been destroyed is null in `from` and therefore matches no sender.
bool IsMessage(NDSMessageServer* sender, const NDSMessageServer* from, int messageId, const char* name)
{
    return sender != nullptr && sender == from && messageId == sender->GetMessageId(name);
}
}

CareerState::CareerState() = default;

CareerState::~CareerState()
{
    DestroyElements();
}

void CareerState::InitState()
{
    BaseState::InitState();
    HideHud(kHudAll);
    // Has to follow HideHud, which would hide the info box again.
    ShowHud(kHudInfoBox);
    GetInfoBox()->okShown = false;
    GetInfoBox()->GetBackButton()->Disable();

    m_background.Load(kBackground);
    m_menuImage.reset(NDSImage::Create(kSlotIcons));

    m_slotMenu = std::make_unique<PcMenuBar>(kSlotIcons, GameData::kSlotCount, nullptr, kMenuDepth, true);
    m_slotMenu->RegisterListener(this);
    // Needs the menu built above, since it writes captions and icons straight into it.
    FillSlotList();

    m_questionBox = std::make_unique<NDSMessageBox>("", Text("CareerQuestion"), NDSMessageBox::kOkCancel,
                                                    kMessageBoxLines);
    m_questionBox->RegisterListener(this);
    m_questionBox->visible = false;

    m_exitBox = std::make_unique<NDSMessageBox>(Text("PauseExitGame"), Text("PauseExitQuery"),
                                                NDSMessageBox::kOkCancel, kMessageBoxLines);
    m_exitBox->RegisterListener(this);
    m_exitBox->visible = false;

    // The title stands at the top of its full-screen box.
    m_titleText = MakeTextBox(GraphicsManager::kScreenWidth, GraphicsManager::kScreenHeight, kTextAlignCentre,
                              kTextAlignBottom, 1.0f);
    m_titleText->SetOrigin(0, kTitleY);
    m_titleText->SetText(Text("GameSlots").c_str());

    // Through an image handle: the info box's back button shares the picture.
    m_closeButton = std::make_unique<Button>(NDSImage::Create(kCloseButtonPicture), kCloseButtonFrames);
    Sprite* close = m_closeButton->GetSprite();
    // The image handle created for the button is stored nowhere else, so its sprite is told to own
    // it.
    close->owns = true;
    close->SetAnchor(kCloseButtonAnchor, kCloseButtonAnchor, -1);
    PlaceButton(m_closeButton.get(), NDSPoint3{kCloseButtonX, kCloseButtonY, 0});
    m_closeButton->RegisterListener(this);
}

// Called by both ExitState and the destructor. A second call finds null pointers and does nothing,
// so a state destroyed without ExitState is covered too.
void CareerState::DestroyElements()
{
    m_closeButton.reset();
    m_titleText.reset();
    m_slotMenu.reset();
    m_questionBox.reset();
    m_exitBox.reset();
    m_menuImage.reset();
}

void CareerState::ExitState()
{
    DestroyElements();
    m_background.Release();
    BaseState::ExitState();
}

// Returns a reference, so a slot out of range gets a static default header that outlives the call
// rather than a temporary.
const GameData::SlotHeader& CareerState::GetSlotHeader(int slot) const
{
    static const GameData::SlotHeader kNone;
    return slot >= 0 && slot < GameData::kSlotCount ? m_slotHeaders[static_cast<size_t>(slot)] : kNone;
}

bool CareerState::IsSlotUsed(int slot) const
{
    // Judges the cached header, not the disk. The range test keeps the default header of a bad
    // slot from being judged at all.
    return slot >= 0 && slot < GameData::kSlotCount && GameData::Instance()->IsSlotHeaderValid(GetSlotHeader(slot));
}

void CareerState::FillSlotList()
{
    const GameData* career = GameData::Instance();
    for (int slot = 0; slot < GameData::kSlotCount; ++slot)
    {
        GameData::SlotHeader& header = m_slotHeaders[static_cast<size_t>(slot)];
        // Has to come before IsSlotUsed, which looks at the header just read into m_slotHeaders.
        career->ReadSlotHeader(&header, slot);
        if (IsSlotUsed(slot))
        {
            m_slotMenu->SetEntryCaption(slot, header.petName);
            // The breed doubles as the icon row, 0 to 7; a free slot takes row 8.
            m_slotMenu->SetEntryIcon(slot, header.breed);
        }
        else
        {
            m_slotMenu->SetEntryCaption(slot, Text("FreeSlot").c_str());
            m_slotMenu->SetEntryIcon(slot, kFreeSlotRow);
        }
    }
}

void CareerState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    switch (m_phase)
    {
    case kChoosing:
        m_slotMenu->Update(seconds);
        break;
    case kQuestion:
        m_questionBox->Update(seconds);
        // Updating a box can bring in a click through OnMessage and change m_phase halfway through
        // this case. The phase is therefore tested again after an update. Without that, an OK
        // click and the confirm key in one frame would load the slot twice.
        if (m_phase == kQuestion)
            m_closeButton->Update(seconds);
        if (m_phase != kQuestion)
            break;
        if (Input::WasPressed(NDSInputMapperPW::kConfirm))
            LoadSlot(m_chosenSlot);
        else if (Input::WasPressed(NDSInputMapperPW::kNoButton))
            DeleteChosenSlot();
        break;
    case kCorrupted:
        m_questionBox->Update(seconds);
        if (m_phase == kCorrupted && Input::WasPressed(NDSInputMapperPW::kConfirm))
            CloseQuestion();
        break;
    case kQuitQuery:
        m_exitBox->Update(seconds);
        if (m_phase == kQuitQuery && Input::WasPressed(NDSInputMapperPW::kConfirm))
            RequestSwitch(kQuitState);
        break;
    default:
        break;
    }
    // The phase test keeps OpenQuitQuery from storing kQuitQuery as the phase to return to, which
    // would leave the query with no way to close.
    if (m_phase != kQuitQuery && Input::WasPressed(NDSInputMapperPW::kPause))
        OpenQuitQuery();
    SetMusic(kMusicMenu);
}

void CareerState::RenderState()
{
    BaseState::RenderState();
    m_background.Render();
    m_slotMenu->Render();
    m_titleText->Render();
    // One box at a time is drawn: the quit query takes the place of the question while it is open.
    if (m_phase == kQuitQuery)
        m_exitBox->Render();
    else
        m_questionBox->Render();
    RenderOverlay();
    // Drawn after the overlay so that the info box cannot cover it.
    if (m_phase == kQuestion)
        m_closeButton->Render();
}

bool CareerState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (BaseState::OnMessage(sender, messageId, param))
        return true;
    // Messages are sorted by phase, so a click from an element that is not in use at the moment
    // has no effect. In kLeaving none of the screen's own messages is acted on.
    switch (m_phase)
    {
    case kChoosing:
        if (IsMessage(sender, m_slotMenu.get(), messageId, "Changed"))
        {
            DescribeSlot(param);
            return true;
        }
        if (IsMessage(sender, m_slotMenu.get(), messageId, "Selected"))
        {
            ChooseSlot(param);
            return true;
        }
        return false;
    case kQuestion:
        return OnQuestionMessage(sender, messageId);
    case kCorrupted:
        if (IsMessage(sender, m_questionBox.get(), messageId, "OkClicked"))
            CloseQuestion();
        // The damaged-slot message holds every input until it is closed.
        return true;
    case kQuitQuery:
        return OnQuitQueryMessage(sender, messageId);
    default:
        return false;
    }
}

bool CareerState::OnQuestionMessage(NDSMessageServer* sender, int messageId)
{
    if (IsMessage(sender, m_questionBox.get(), messageId, "OkClicked"))
    {
        LoadSlot(m_chosenSlot);
        return true;
    }
    if (IsMessage(sender, m_questionBox.get(), messageId, "CancelClicked"))
    {
        // ChooseSlot switched the fading off to hold the description on screen; it is given back
        // before the list returns.
        GetInfoBox()->autoFadeOut = true;
        GetInfoBox()->Hide();
        DeleteChosenSlot();
        return true;
    }
    if (IsMessage(sender, m_closeButton.get(), messageId, "Clicked"))
    {
        GetInfoBox()->autoFadeOut = true;
        GetInfoBox()->Hide();
        CloseQuestion();
        return false;
    }
    return false;
}

bool CareerState::OnQuitQueryMessage(NDSMessageServer* sender, int messageId)
{
    if (IsMessage(sender, m_exitBox.get(), messageId, "OkClicked"))
    {
        RequestSwitch(kQuitState);
        return true;
    }
    if (IsMessage(sender, m_exitBox.get(), messageId, "CancelClicked"))
    {
        CloseQuitQuery();
        return true;
    }
    return false;
}

void CareerState::DescribeSlot(int slot)
{
    if (slot < 0 || slot >= GameData::kSlotCount)
        return;
    if (IsSlotUsed(slot))
    {
        const GameData::SlotHeader& header = GetSlotHeader(slot);
        // The header's day is any non-negative int; the day shown counts
        // from 1, one beyond what an int holds for the last day.
        const long long shownDay = static_cast<long long>(header.day) + 1;
        // Whole weeks come from integer division: day 6 is shown as week 1, day 7, and day 7 as
        // week 2, day 8.
        const std::string body = NDSTextManager::Instance()->FormatText(
            "SlotDescription", header.petName, header.day / kDaysPerWeek + 1, shownDay);
        ShowInfoBox(header.petName, body.c_str(), nullptr, kUsedSlotHeight, false);
    }
    else
    {
        ShowInfoBox(Text("FreeSlot").c_str(), "", nullptr, kFreeSlotHeight, false);
    }
}

void CareerState::ChooseSlot(int slot)
{
    if (slot < 0 || slot >= GameData::kSlotCount)
        return;
    if (IsSlotUsed(slot))
    {
        m_chosenSlot = slot;
        m_phase = kQuestion;
        // Type and text are set anew because a failed load leaves the same box plain and with the
        // damaged-slot text.
        m_questionBox->SetType(NDSMessageBox::kOkCancel);
        m_questionBox->SetTitle("");
        m_questionBox->SetBody(Text("CareerQuestion"));
        m_questionBox->visible = true;
        GetInfoBox()->autoFadeOut = false;
        return;
    }
    // The phase changes first, so the menu is no longer updated and a second pick cannot reset the
    // career again.
    m_phase = kLeaving;
    ResetCareer(slot);
    RequestSwitch(kNewCareerState);
}

// Career data and pet behaviour are separate singletons, so both are reset; otherwise one would
// carry values over from the career before.
void CareerState::ResetCareer(int slot) const
{
    GameData::Instance()->NewGame();
    GameData::Instance()->SetCurrentSlot(slot);
    PetBehaviour::Instance()->Reset();
}

// Works in a fixed order: reset, read the slot, then Load to take over its data. On success the
// phase becomes kLeaving, which stops the boxes; on failure the same question box is reused for
// the message.
void CareerState::LoadSlot(int slot)
{
    ResetCareer(slot);
    GameData* career = GameData::Instance();
    career->ReadSlot(slot);
    bool failed = false;
    const bool loaded = career->Load(&failed);
    // Load reports trouble both by its result and through the flag, and either one counts as
    // damage.
    if (!loaded || failed)
    {
        m_loadFailed = true;
        m_questionBox->SetType(NDSMessageBox::kPlain);
        m_questionBox->SetBody(Text("CorruptedSlot"));
        m_questionBox->visible = true;
        GetInfoBox()->autoFadeOut = true;
        GetInfoBox()->Hide();
        m_phase = kCorrupted;
        return;
    }
    Pet* pet = Pet::Instance();
    // The pet object is shared between careers, so its accessories and material are brought in
    // line with the loaded data before the house is shown.
    pet->ApplyAccessories();
    ApplyMaterial(pet);
    RequestSwitch(kHouseState);
    m_phase = kLeaving;
}

void CareerState::DeleteChosenSlot()
{
    // A refused delete is logged by the career data; the list shows the slot
    // as it stands on disk either way.
    GameData::Instance()->DeleteSlot(m_chosenSlot);
    FillSlotList();
    m_questionBox->visible = false;
    // Cleared here but not in CloseQuestion, so after a failed load the flag stays set while the
    // list is shown again.
    m_loadFailed = false;
    m_phase = kChoosing;
}

void CareerState::CloseQuestion()
{
    // Serves both the question and the damaged-slot message. m_chosenSlot keeps its value until
    // another used slot is picked.
    m_questionBox->visible = false;
    m_phase = kChoosing;
}

void CareerState::OpenQuitQuery()
{
    // Saved before m_phase is overwritten, since CloseQuitQuery returns to it.
    m_phaseBeforeQuit = m_phase;
    m_phase = kQuitQuery;
    m_exitBox->visible = true;
    GetInfoBox()->autoFadeOut = false;
}

void CareerState::CloseQuitQuery()
{
    // Restored first, because the fading below depends on the phase returned to: off for
    // kQuestion, on for kChoosing.
    m_phase = m_phaseBeforeQuit;
    m_exitBox->visible = false;
    // Back in the question the slot's description has to stay up while the
    // player decides; anywhere else the info box fades out again by itself.
    GetInfoBox()->autoFadeOut = m_phase != kQuestion;
}

void CareerState::RequestSwitch(const char* state)
{
    // A switch already under way (into the house, say) runs its course.
    SwitchManager* switches = SwitchManager::Instance();
    // A request that comes too early is dropped, not queued; the player has to ask again.
    if (switches->CanSwitch())
        switches->RequestSwitch(state, GameLoop::kRequestScreen, 0);
}
