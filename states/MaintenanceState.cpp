/*
 * Runs a cleaning game that turns the house's hygiene into visible dirt and the cleaning back into
 * hygiene. InitState derives a dirt percentage, DealUnits scatters it as units over the kinds of
 * dirt, and PlaceKind spreads each kind's units over places from the scene. On each cleaning frame
 * StepTool reads the stylus first, because UpdateDirt relies on its touch flag, position and
 * movement; what remains is then weighed into a new percentage. One number stands for both a kind
 * of dirt and the tool that removes it. At zero percent the phase changes, and the next update
 * shows the closing box.
 */
#include "states/MaintenanceState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "framework/GameLoop.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Button.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/gui/Strapline.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextDisplay.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"
#include "pet/PetProperty.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/SceneDescription.h"
#include "states/base/SceneXml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

PW_REGISTER_CLASS(GameStateRegistry, GameState, MaintenanceState)

namespace maintenancestate
{
// Indexed by kind, and by the selected tool as well, which comes straight from the menu entry
// number. The rows, the menu icons and the kind constants therefore have to keep the same order.
const MaintenanceState::KindInfo kKinds[MaintenanceState::kKindCount] = {
    {"StainList", 6, "sprSpray", MaintenanceState::kSpraySound, 11},
    {"FurballList", 7, "sprBroom", MaintenanceState::kBroomSound, 8},
    {"WaterpuddleList", 8, "sprMop", MaintenanceState::kMopSound, 10},
    {"PawprintList", 9, "sprBrush", MaintenanceState::kBrushSound, 9},
    {"DirtList", 10, "sprHoover", 0, MaintenanceState::kHooverRunningSound},
};

// The order in which the scene file's lists are read.
constexpr int kListOrder[MaintenanceState::kKindCount] = {
    MaintenanceState::kDirt, MaintenanceState::kWaterPuddle, MaintenanceState::kPawPrint, MaintenanceState::kFurBall,
    MaintenanceState::kStain};

// Later in the career fewer of the listed places get dirty: the share of
// them falls by one percent every five days, down to seventy.
constexpr int kFullShare = 100;
constexpr int kLowestShare = 70;
constexpr int kDaysPerShareStep = 5;
constexpr int kPercent = 100;
// Rounds the share of places to the nearest whole place.
constexpr int kRounding = 50;
constexpr float kHalfUnit = 0.5f;
// Turns weighed units back into percent: 100 units read as 20 percent. For a house to measure what
// it was dealt, this has to stay the inverse of kUnitsPerPercent.
constexpr float kPercentPerUnit = 0.2f;
// Scene positions are on the handheld's 256 x 192 grid.
constexpr int kGridScaleX = 1024 / 256;
constexpr int kGridScaleY = 768 / 192;

int16_t ClampToShort(long value)
{
    // Narrowing a larger value directly would wrap it to the other side of the screen; here 40000
    // becomes 32767.
    return static_cast<int16_t>(
        std::clamp<long>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

bool IsKind(int kind)
{
    return kind >= 0 && kind < MaintenanceState::kKindCount;
}
}

const MaintenanceState::KindInfo& MaintenanceState::Kind(int kind)
{
    // An unknown kind gets the dirt row, so the returned reference is valid for any argument.
    return maintenancestate::kKinds[maintenancestate::IsKind(kind) ? kind : kDirt];
}

MaintenanceState::MaintenanceState() = default;

MaintenanceState::~MaintenanceState()
{
    m_background.Release();
}

int MaintenanceState::GetUnits(int kind) const
{
    return maintenancestate::IsKind(kind) ? m_units[static_cast<size_t>(kind)] : 0;
}

float MaintenanceState::GetWeight(int kind) const
{
    return maintenancestate::IsKind(kind) ? m_weights[static_cast<size_t>(kind)] : 0.0f;
}

const std::vector<MaintenanceState::DirtItem>& MaintenanceState::GetDirt(int kind) const
{
    // Static, because the caller receives a reference that has to outlive this call.
    static const std::vector<DirtItem> kNoDirt;
    return maintenancestate::IsKind(kind) ? m_dirt[static_cast<size_t>(kind)] : kNoDirt;
}

int MaintenanceState::CountDirt(int kind) const
{
    const std::vector<DirtItem>& items = GetDirt(kind);
    // Cleaned items stay in their list with an amount of 0, so the list's size is not the number
    // left.
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [](const DirtItem& item) { return item.amount > 0.0f; }));
}

void MaintenanceState::InitState()
{
    BaseState::InitState();
    SetBackState("MiniGameMenuState");
    GetButtonHud()->treatBarShown = false;
    m_units.fill(0);
    m_weights.fill(0.0f);
    m_stylus[0] = m_stylus[1] = 0;
    m_stylusMovement[0] = m_stylusMovement[1] = 0;
    for (std::vector<DirtItem>& items : m_dirt)
        items.clear();
    // Has to be false before the scene is loaded, or LoadScene would deal no units.
    m_unitsDealt = false;
    m_finishedShown = false;
    m_menuCoolDown = 0.0f;
    m_cleaning = false;
    MicroDS::Instance()->Start();

    const int hygiene = PetBehaviour::Instance()->GetProperty(kPropertyHygieneHouse)->GetValue();
    // The share of hygiene that is missing, in whole percent: a house at three quarters of kFull
    // is 25 percent dirty. It is needed before the scene loads, because LoadScene deals units from
    // it.
    m_dirtyPercent = std::clamp((maintenancestate::kPercent * (PetProperty::kFull - hygiene)) / PetProperty::kFull, 0,
                                maintenancestate::kPercent);

    LoadSceneXml(kScenePath);
    m_background.Load(kBackgroundPath);
    m_toolMenu = std::make_unique<PcMenuBar>(kToolIconsPath, kKindCount, nullptr, kMenuOffset, false);
    m_toolMenu->Open();
    m_toolMenu->RegisterListener(this);
    m_dirtTextBox = std::make_unique<NDSTextBox>(kTextWidth, kTextHeight);
    m_dirtTextBox->SetFont(kTextFont);
    m_dirtTextBox->horizontalAlignment = kTextAlignRight;
    // The text box and the strapline are created after the scene is loaded, since their positions
    // are read from it.
    m_dirtTextBox->SetOrigin(m_textPosition[0], m_textPosition[1]);
    m_strapline =
        std::make_unique<Strapline>(kStraplinePath, m_straplinePosition[0], m_straplinePosition[1], kStraplineDepth);
    m_phase = kCleaning;
    // A step of zero seconds cleans nothing but measures what was placed, and may already set the
    // phase to finished. The phase therefore has to be set to cleaning before this call, not after
    // it.
    UpdateDirt(0.0f);
    // The percentage is shown while there is cleaning to do; a spotless house
    // goes straight to its congratulation with the line left empty.
    if (m_phase == kCleaning)
        RefreshDirtText();

    m_selectedTool = kHoover;
    m_previousTool = kHoover;
    m_toolSprite = GetSprite(Kind(kHoover).toolSprite);
    if (m_toolSprite == nullptr)
        DebugError("MaintenanceState: the scene defines no tool sprite '%s'\n", Kind(kHoover).toolSprite);
    // Not the running state, so the first touch makes StepTool start the running sound.
    m_toolSoundState = kHooverSwitchedOn;
    PlayToolSound(kHooverOnSound);
    m_loaded = true;
}

void MaintenanceState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    if (node == nullptr)
        return;
    // The breed's part of the file lays its own places over the first
    // level's; dealing the units again would pile a second house of dirt on
    // top (and could never end once every kind is full).
    const bool firstLevel = !m_unitsDealt;
    if (firstLevel)
        DealUnits(m_dirtyPercent);
    // A later level replaces just the kinds it lists; the others keep the places they already
    // have, which is why a missing list is reported for the first level alone.
    for (const int kind : maintenancestate::kListOrder)
    {
        const char* name = Kind(kind).listName;
        if (const XmlNode* list = node->FindChild(name))
            PlaceKind(kind, *list);
        else if (firstLevel)
            DebugError("MaintenanceState: the scene has no \"%s\"; no dirt of that kind\n", name);
    }
    if (const XmlNode* positions = node->FindChild("Positions"))
        ReadPositions(*positions);
}

void MaintenanceState::DealUnits(int dirtyPercent)
{
    m_unitsDealt = true;
    // The units dealt at 100 percent must not exceed kKindCount times kMaxUnitsPerKind. Beyond
    // that every kind would be full and the redraw below would never end.
    const int total = std::clamp(dirtyPercent, 0, maintenancestate::kPercent) * kUnitsPerPercent;
    for (int unit = 0; unit < total; ++unit)
    {
        int kind = RandomInt(kKindCount);
        // Draws again until it hits a kind with room, so a full kind passes its share on to the
        // others.
        while (m_units[static_cast<size_t>(kind)] >= kMaxUnitsPerKind)
            kind = RandomInt(kKindCount);
        ++m_units[static_cast<size_t>(kind)];
    }
}

void MaintenanceState::PlaceKind(int kind, const XmlNode& list)
{
    // Only places whose picture the scene defines can be drawn and cleaned;
    // the others are left out, so that the house can still come clean.
    // Far beyond any house, as the scene's own lists are; counting the share
    // of a longer list could overflow.
    int listed = list.GetChildCount();
    if (listed > SceneDescription::kMaxEntries)
    {
        DebugError("MaintenanceState: \"%s\" lists %d places, only the first %d are read\n", list.GetTag().c_str(),
                   listed, SceneDescription::kMaxEntries);
        listed = SceneDescription::kMaxEntries;
    }
    // Points into the scene's nodes, which is enough because the places are used only during this
    // call.
    std::vector<const XmlNode*> places;
    for (int i = 0; i < listed; ++i)
    {
        const XmlNode& place = *list.GetChild(i);
        const std::string sprite = place.GetAttribute("sprite", "none");
        if (GetSprite(sprite) == nullptr)
        {
            DebugError("MaintenanceState: entry %d of \"%s\" names the sprite '%s', which the scene does not define\n",
                       i, list.GetTag().c_str(), sprite.c_str());
            continue;
        }
        places.push_back(&place);
    }

    std::vector<DirtItem>& items = m_dirt[static_cast<size_t>(kind)];
    float& weight = m_weights[static_cast<size_t>(kind)];
    // Emptied first, so that a later level's list replaces the earlier places instead of adding to
    // them.
    items.clear();
    // A kind without places has no items, and its units count for nothing.
    weight = 0.0f;
    const int placeCount = static_cast<int>(places.size());
    if (placeCount == 0)
        return;

    const int units = m_units[static_cast<size_t>(kind)];
    // Day 50 gives a share of 90 percent; from day 150 on it stays at 70.
    const int share = std::clamp(maintenancestate::kFullShare -
                                     GameData::Instance()->GetDay() / maintenancestate::kDaysPerShareStep,
                                 maintenancestate::kLowestShare, maintenancestate::kFullShare);
    // The units act as a percentage of the places, reduced by the share. With a share of 90, 20
    // places and 50 units, 90 * 20 * 50 / 100 is 900, and (900 + 50) / 100 gives 9 places. The
    // lower bound of 1 means that even a kind with no units gets one item.
    const int count = std::clamp(
        (share * placeCount * units / maintenancestate::kPercent + maintenancestate::kRounding) /
            maintenancestate::kPercent,
        1, placeCount);
    weight = (static_cast<float>(units) + maintenancestate::kHalfUnit) / static_cast<float>(count);
    // Places are taken from the front of the list, so its order decides which ones stay clean in a
    // tidier house.
    for (int i = 0; i < count; ++i)
    {
        const XmlNode& place = *places[static_cast<size_t>(i)];
        DirtItem item;
        item.sprite = GetSprite(place.GetAttribute("sprite", "none"));
        // A grid position of 100 becomes 400 on the screen.
        item.x = maintenancestate::ClampToShort(static_cast<long>(SceneXml::ReadInt(place, "posX")) *
                                                maintenancestate::kGridScaleX);
        item.y = maintenancestate::ClampToShort(static_cast<long>(SceneXml::ReadInt(place, "posY")) *
                                                maintenancestate::kGridScaleY);
        item.angle = SceneXml::ReadFloat(place, "angle");
        items.push_back(item);
    }
}

void MaintenanceState::ReadPositions(const XmlNode& positions)
{
    // Matched by order, not by name: the first child places the text, the second the strapline. A
    // missing child leaves its position unchanged.
    int* const targets[2] = {m_textPosition, m_straplinePosition};
    const int count = std::min(positions.GetChildCount(), 2);
    for (int i = 0; i < count; ++i)
    {
        const XmlNode& point = *positions.GetChild(i);
        // Held near the screen: the strapline lays its slices out from here.
        targets[i][0] = SceneXml::ReadBoundedInt(point, "x", "MaintenanceState");
        targets[i][1] = SceneXml::ReadBoundedInt(point, "y", "MaintenanceState");
    }
}

void MaintenanceState::ExitState()
{
    m_dirtTextBox.reset();
    m_strapline.reset();
    m_toolMenu.reset();
    // Stopped before the pointer is dropped, as nothing else here could reach the voice
    // afterwards.
    StopToolVoice();
    m_toolVoice = nullptr;
    m_toolSprite = nullptr;
    for (std::vector<DirtItem>& items : m_dirt)
        items.clear();
    // Pairs with the Start in InitState.
    MicroDS::Instance()->Stop();
    BaseState::ExitState();
}

void MaintenanceState::UpdateState(float seconds)
{
    if (UpdateGameClock(seconds, false))
    {
        // The box leads away from the house; the hoover must not drone on under it.
        StopToolVoice();
        return;
    }
    BaseState::UpdateState(seconds);
    // The branch is chosen before UpdateDirt can change the phase. The frame that removes the last
    // dirt therefore still writes its 0 percent, and the closing box follows on the next update.
    if (m_phase == kCleaning)
    {
        if (!GameLoop::Instance()->IsPaused(GameLoop::kMainScreen))
        {
            const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
            const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
            // The cursor shows while the menu is open or the stylus is over it. During a pause its
            // state is left alone.
            SetCursorVisible(m_toolMenu->GetState() == PcMenuBar::kOpen || m_toolMenu->HitTest(x, y));
        }
        m_toolMenu->Update(seconds);
        StepTool(seconds);
        UpdateDirt(seconds);
        RefreshDirtText();
    }
    else if (m_phase == kFinished && !m_finishedShown)
    {
        ShowFinished();
    }
    SetMusic(kMusicIndoor);
}

void MaintenanceState::StepTool(float seconds)
{
    // Decided anew on each frame. It stays false while the menu is open and during the cool-down
    // after it closes, so the touch that chose a tool doesn't clean at once.
    m_cleaning = false;
    m_menuCoolDown = std::max(0.0f, m_menuCoolDown - seconds);

    const int16_t x = maintenancestate::ClampToShort(static_cast<long>(Input::GetValue(NDSInputMapperPW::kStylusX)));
    const int16_t y = maintenancestate::ClampToShort(static_cast<long>(Input::GetValue(NDSInputMapperPW::kStylusY)));
    // Old position minus new, so the vector points against the movement: going from 100 to 110
    // gives -10. SweepFurBalls subtracts it again, which sends a ball the way the stylus went.
    m_stylusMovement[0] = static_cast<int16_t>(m_stylus[0] - x);
    m_stylusMovement[1] = static_cast<int16_t>(m_stylus[1] - y);
    m_stylus[0] = x;
    m_stylus[1] = y;
    if (m_toolSprite != nullptr)
    {
        m_toolSprite->x = x;
        m_toolSprite->y = y;
    }

    if (m_menuCoolDown <= 0.0f && m_toolMenu->GetState() != PcMenuBar::kOpen)
        m_cleaning = Input::GetValue(NDSInputMapperPW::kTouching) != 0.0f;

    if (m_selectedTool == kHoover)
    {
        // Sounds change only when the touch begins or ends; without the state test the running
        // sound would restart on every frame.
        if (m_cleaning && m_toolSoundState != kHooverRunning)
        {
            m_toolSoundState = kHooverRunning;
            PlayToolSound(kHooverRunningSound);
        }
        else if (!m_cleaning && m_toolSoundState == kHooverRunning)
        {
            // The running voice has to be stopped first, because PlayToolSound overwrites the only
            // pointer to it.
            StopToolVoice();
            m_toolSoundState = kHooverStopped;
            PlayToolSound(kHooverOffSound);
        }
    }
    else if (m_selectedTool == kSpray && m_toolSoundState == kSpraySound && m_toolVoice != nullptr)
    {
        // The spray sounds for as long as the touch lasts, whether or not it hits a stain. The
        // broom, mop and brush are started by CleanUnderTool, on a hit.
        if (!m_cleaning)
            m_toolVoice->Stop();
        else if (!m_toolVoice->IsPlaying())
            m_toolVoice->Play();
    }
}

void MaintenanceState::UpdateDirt(float seconds)
{
    // Cleaning comes before sweeping and measuring, so a push moves its ball in the same frame and
    // the percentage includes this frame's work.
    if (m_cleaning && !IsMouseIconShown())
        CleanUnderTool(seconds);
    SweepFurBalls(seconds);
    MeasureDirt();
}

void MaintenanceState::CleanUnderTool(float seconds)
{
    // A tool without a picture has no place on the floor to clean.
    if (m_toolSprite == nullptr || !maintenancestate::IsKind(m_selectedTool))
        return;
    const int toolX = m_toolSprite->x;
    const int toolY = m_toolSprite->y;
    std::vector<DirtItem>& items = m_dirt[static_cast<size_t>(m_selectedTool)];
    // Takes the first match in list order, so overlapping items are cleaned one after the other.
    // The edges don't count: an item at x 400 with a width of 64 is hit from 401 to 463.
    const auto found = std::find_if(items.begin(), items.end(), [&](const DirtItem& item) {
        return item.amount > 0.0f && item.sprite != nullptr && item.x < toolX &&
               toolX < item.x + item.sprite->frameWidth && item.y < toolY && toolY < item.y + item.sprite->frameHeight;
    });
    if (found == items.end())
        return;
    if (m_toolVoice != nullptr && !m_toolVoice->IsPlaying())
        m_toolVoice->Play();

    DirtItem& item = *found;
    if (m_selectedTool == kBroom)
    {
        // The broom leaves the amount as it is and only sets the ball moving; the ball is gone
        // once SweepFurBalls finds it off the floor.
        item.speed = kBroomPushSpeed;
        const float dx = m_stylusMovement[0];
        const float dy = m_stylusMovement[1];
        // A movement of (3, 4) has length 5 and gives the direction (0.6, 0.8). A stylus at rest
        // has length 0, and the test below avoids the division and leaves the ball without a
        // direction.
        const int length = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        item.directionX = length != 0 ? dx / static_cast<float>(length) : 0.0f;
        item.directionY = length != 0 ? dy / static_cast<float>(length) : 0.0f;
        return;
    }
    // The picture's width alone decides the rate, so all items that share a sprite come off
    // equally fast.
    const float rate = item.sprite->frameWidth <= kSmallDirtWidth ? kSmallScrubRate : kLargeScrubRate;
    item.amount = std::max(0.0f, item.amount - seconds * rate);
    // CountDirt counts an item in full until its amount is exactly 0, so a barely visible
    // remainder is cut off here.
    if (item.amount < kVanishingAmount)
        item.amount = 0.0f;
}

void MaintenanceState::SweepFurBalls(float seconds)
{
    for (DirtItem& ball : m_dirt[kFurBall])
    {
        // Leaving the floor area on any side removes the ball. The test comes before the move, so
        // a ball pushed out in this frame disappears in the next one.
        if (ball.x < kFloorLeft || ball.x > kFloorRight || ball.y < kFloorTop || ball.y > kFloorBottom)
        {
            ball.amount = 0.0f;
            continue;
        }
        // Moves against the stored direction, which itself points against the stylus. With
        // direction -1, speed 300 and 0.02 seconds, x goes from 400 to 406.
        ball.x = maintenancestate::ClampToShort(
            static_cast<long>(static_cast<float>(ball.x) - seconds * ball.directionX * ball.speed));
        ball.y = maintenancestate::ClampToShort(
            static_cast<long>(static_cast<float>(ball.y) - seconds * ball.directionY * ball.speed));
        // Held at 0, as a negative speed would roll the ball back.
        ball.speed = std::max(0.0f, ball.speed - seconds * kFurBallBraking);
    }
}

void MaintenanceState::MeasureDirt()
{
    float units = 0.0f;
    for (int kind = 0; kind < kKindCount; ++kind)
        units += m_weights[static_cast<size_t>(kind)] * static_cast<float>(CountDirt(kind));
    // The cast drops fractions, so the house counts as clean once fewer than five units remain,
    // even if a light item is still lying there.
    m_dirtyPercent = std::clamp(static_cast<int>(maintenancestate::kPercentPerUnit * units), 0,
                                maintenancestate::kPercent);
    const int hygiene = std::clamp((maintenancestate::kPercent - m_dirtyPercent) * PetProperty::kFull /
                                       maintenancestate::kPercent,
                                   PetProperty::kEmpty, PetProperty::kFull);
    // Written on each measurement, so leaving early keeps the hygiene gained so far.
    PetBehaviour::Instance()->GetProperty(kPropertyHygieneHouse)->SetValue(hygiene);
    if (m_dirtyPercent == 0)
        m_phase = kFinished;
}

void MaintenanceState::RefreshDirtText()
{
    char text[256];
    std::snprintf(text, sizeof text, "%s %d%%", NDSTextManager::Instance()->GetText("DirtyAmount").c_str(),
                  m_dirtyPercent);
    m_dirtText = text;
    m_dirtTextBox->SetText(m_dirtText.c_str());
}

void MaintenanceState::ShowFinished()
{
    // Keeps UpdateState from opening the box again on every later frame.
    m_finishedShown = true;
    StopToolVoice();
    m_toolMenu->Close();
    // Locked as well as closed, since the tool menu has no further use once the house is clean.
    m_toolMenu->locked = true;
    SetCursorVisible(true);
    const NDSTextManager* texts = NDSTextManager::Instance();
    ShowInfoBox(texts->GetText("MaintenanceFinishedBox").c_str(), texts->GetText("MaintenanceFinishedBody").c_str(),
                "MiniGameMenuState", kFinishedPosition, true);
    GetInfoBox()->GetOkButton()->SetEnabled(true);
}

bool MaintenanceState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    // The base class sees each message first; what it handles never reaches the tool menu code.
    if (BaseState::OnMessage(sender, messageId, param))
        return true;
    if (sender == nullptr || sender != m_toolMenu.get())
        return false;
    if (messageId == sender->GetMessageId("Selected"))
    {
        // The entry number goes on to index the table and the dirt lists, so it is checked before
        // it is stored.
        if (!maintenancestate::IsKind(param))
        {
            DebugError("MaintenanceState: the tool menu chose entry %d, which is no tool\n", param);
            return true;
        }
        m_selectedTool = param;
        SelectTool();
        m_toolMenu->Close();
        return true;
    }
    if (messageId == sender->GetMessageId("MenuBarOpened"))
    {
        // Opening the menu ends the running sound here, because the hoover may be exchanged before
        // StepTool sees the touch end.
        if (m_toolSoundState == kHooverRunning)
        {
            StopToolVoice();
            m_toolSoundState = kHooverStopped;
            PlayToolSound(kHooverOffSound);
        }
        return true;
    }
    if (messageId == sender->GetMessageId("MenuBarClosed"))
    {
        // StepTool counts this down and ignores touches until it reaches 0.
        m_menuCoolDown = kMenuCoolDownSeconds;
        SelectTool();
        return true;
    }
    return false;
}

void MaintenanceState::SelectTool()
{
    const KindInfo& tool = Kind(m_selectedTool);
    m_toolSprite = GetSprite(tool.toolSprite);
    if (m_toolSprite == nullptr)
        DebugError("MaintenanceState: the scene defines no tool sprite '%s'\n", tool.toolSprite);
    // The hoover's voice and state belong to StepTool, so its row's sound entries are not used
    // here. For the other tools the voice is only fetched; StepTool or CleanUnderTool plays it
    // later.
    if (m_selectedTool != kHoover)
    {
        m_toolSoundState = tool.soundState;
        m_toolVoice = NDSSoundEngine::Instance()->GetSound(tool.sound);
    }
    m_previousTool = m_selectedTool;
}

void MaintenanceState::PlayToolSound(int sound)
{
    // Replaces the remembered voice without stopping it, so a caller with a sound still running
    // has to call StopToolVoice first.
    m_toolVoice = NDSSoundEngine::Instance()->PlaySound(sound);
}

void MaintenanceState::StopToolVoice()
{
    // The pointer is kept, so the same voice can be started again.
    if (m_toolVoice != nullptr)
        m_toolVoice->Stop();
}

void MaintenanceState::RenderState()
{
    BaseState::RenderState();
    m_background.Render();
    if (m_phase == kCleaning)
        RenderDirt();
    m_toolMenu->Render();
    m_strapline->Render();
    m_dirtTextBox->SetFont(kTextFont);
    m_dirtTextBox->Render();
    // Drawn after the dirt, menu and text so that the tool lies on top of them, and left out while
    // the mouse icon stands in its place.
    if (m_toolSprite != nullptr && !IsMouseIconShown())
        m_toolSprite->Render();
    RenderOverlay();
}

void MaintenanceState::RenderDirt()
{
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        for (const DirtItem& item : m_dirt[static_cast<size_t>(kind)])
        {
            if (item.amount <= 0.0f || item.sprite == nullptr)
                continue;
            // Items with the same picture share one sprite object, so position, depth, angle and
            // alpha have to be set again right before each draw.
            Sprite* sprite = item.sprite;
            sprite->x = item.x;
            sprite->y = item.y;
            sprite->depth = Kind(kind).depth;
            sprite->angle = item.angle;
            // The amount doubles as opacity: at 0.5 the item is drawn half transparent, so it
            // fades as it is scrubbed.
            sprite->alpha = static_cast<int>(item.amount * static_cast<float>(Sprite::kOpaque));
            sprite->Render();
        }
    }
}
