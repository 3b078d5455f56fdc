/*
 * Runs a walk over a tile map on which the pet is drawn to butterflies, cans and hidden finds
 * while the player steers the avatar. InitState loads the map, places the characters and hands the
 * path object the attraction list and the finds record, which LoadScene has filled. UpdateState
 * then moves avatar, pet, view and command gauge in that order, and RenderState draws the result.
 * A passed command collects the find that holds the pet, while the info box's OK acts on the cell
 * under the avatar. ExitState writes the finds back to the career data, so what was taken stays
 * taken.
 */
#include "states/WalkiesState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/GameLoop.h"
#include "framework/gui/Button.h"
#include "framework/gui/Gauge.h"
#include "framework/gui/ScrollElement.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextureManager.h"
#include "pet/AnimationManager.h"
#include "pet/Avatar.h"
#include "pet/Butterfly.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"
#include "states/base/InfoBox.h"
#include "states/base/NDSHud.h"
#include "states/base/SceneXml.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, WalkiesState1)
PW_REGISTER_CLASS(GameStateRegistry, GameState, WalkiesState2)
PW_REGISTER_CLASS(GameStateRegistry, GameState, WalkiesState3)
PW_REGISTER_CLASS(GameStateRegistry, GameState, WalkiesState4)

namespace walkiesstate
{
// Indexed by walk, 0 to 3. UseMapFolder binds the chosen entry to the map shortcut, so the loading
// code can use the same "<map>" paths on each walk.
constexpr const char* kMapFolders[WalkiesState::kWalkCount] = {"<PP>\\Walkies\\Map01", "<PP>\\Walkies\\Map02",
                                                                "<PP>\\Walkies\\Map03", "<PP>\\Walkies\\Map04"};
// Codes run from 0 to 9, and CellNameForWalk checks against this count before it indexes the
// table.
constexpr int kCellNameCount = 10;
// Fills the slots of codes 0 and 1 and is also the answer for a walk or code outside the table, so
// callers get a printable string and never null.
constexpr const char* kUnhandled = "Unhandled";
// Per walk, the names of codes 0 to 9: text keys, or the state a cell leads to.
constexpr std::array<std::array<const char*, kCellNameCount>, WalkiesState::kWalkCount> kCellNames = {{
    {kUnhandled, kUnhandled, "Out_Infopost", "Out_Signpost_Arena1", "MainMenuState", "Out_Arena1", "Out_Infopost",
     "Out_Infopost", "Out_Signpost_Shop1", "ShopState1"},
    {kUnhandled, kUnhandled, "Out_Infopost", "Out_Signpost_Arena2", "MainMenuState", "Out_Arena2", "Out_Infopost",
     "Out_Infopost", "Out_Signpost_Shop2", "ShopState2"},
    {kUnhandled, kUnhandled, "Out_Infopost", "Out_Signpost_Arena3", "MainMenuState", "Out_Arena3", "Out_Infopost",
     "Out_Infopost", "Out_Signpost_Shop3", "ShopState3"},
    {kUnhandled, kUnhandled, "Out_Infopost", "Out_Signpost_Arena4", "MainMenuState", "Out_Arena4", "Out_Infopost",
     "Out_Infopost", "Out_Signpost_Shop4", "ShopState4"},
}};

// Number of the notice text shown while lostValue is -1, that is, while no lost item is recorded.
constexpr int kNoteMissing = 1;
// Heights at which the info box stops for the different messages. ActivateCell takes a box at
// kHintPosition for a cell hint, so a message that shares that height would be treated as one.
constexpr int kArenaPosition = 3;
constexpr int kLostNoticePosition = 4;
constexpr int kInfoPosition = 4;
constexpr int kShopSignPosition = 4;
constexpr int kClosedArenaPosition = 5;
constexpr int kPlayedTodayPosition = 3;
constexpr int kContestNoAccessoriesPosition = 4;
constexpr int kContestPosition = 3;
constexpr int kLostFoundPosition = 5;
constexpr int kBonusPosition = 3;
constexpr int kMapPosition = 4;
constexpr int kGeneralTexts = 16;
// A lost item pays the base plus a remainder below range + walk * 5. With a non-negative random
// value, walk 0 pays 10 to 24 and walk 3 pays 10 to 39.
constexpr int kLostRewardBase = 10;
constexpr int kLostRewardRange = 15;
constexpr int kLostRewardPerWalk = 5;
// Breed numbers from this one up count as cats; WalkIsCat picks the arena, its description and the
// bonus items by it.
constexpr int kFirstCatBreed = 4;
constexpr const char* kLeapArena = "LeapArenaState";
constexpr const char* kAgilityArena = "AgilityArenaState";

std::string WalkText(const char* key)
{
    return NDSTextManager::Instance()->GetText(key);
}

template <typename... Args>
std::string WalkFormat(const char* key, const Args&... args)
{
    return NDSTextManager::Instance()->FormatText(key, args...);
}

// Builds keys of numbered texts: "Out_General" and 7 give "Out_General7".
std::string NumberedKey(const char* prefix, int number)
{
    return prefix + std::to_string(number);
}

bool WalkIsCat()
{
    return GameData::Instance()->GetBreed() >= kFirstCatBreed;
}

bool WalkCanSwitch()
{
    return SwitchManager::Instance()->CanSwitch();
}

void WalkRequestSwitch(const char* name, int arg)
{
    SwitchManager::Instance()->RequestSwitch(name, GameLoop::kRequestScreen, arg);
}

// Straight-line distance in map pixels, rounded down. The coordinates become doubles before the
// subtraction, so far-apart points cannot overflow an int. An offset of 3 and 5 gives the root of
// 34, about 5.83, and so 5.
int WalkDistance(int ax, int ay, int bx, int by)
{
    const double dx = static_cast<double>(bx) - ax;
    const double dy = static_cast<double>(by) - ay;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}
}

WalkiesState::WalkiesState()
{
    // Room for a few entries up front; the list still grows past four when a map has more.
    m_attractions.reserve(4);
}

WalkiesState::~WalkiesState() = default;

// Range-checks both indices, since the cell code comes from map data. The returned pointer refers
// to a constant string and needs no freeing.
const char* WalkiesState::CellNameForWalk(int walk, int code)
{
    if (walk < 0 || walk >= kWalkCount || code < 0 || code >= walkiesstate::kCellNameCount)
        return walkiesstate::kUnhandled;
    return walkiesstate::kCellNames[static_cast<size_t>(walk)][static_cast<size_t>(code)];
}

// Must run before a "<map>" path is opened. The walk indexes the folder table directly, so it has
// to lie from 0 to 3.
void WalkiesState::UseMapFolder(int walk)
{
    FileSystem* files = FileSystem::Instance();
    // A shortcut listed twice keeps its first value: a walk left without
    // its exit must not lead this one into the old folder.
    files->RemoveShortcut(kMapShortcut);
    files->AddShortcut(kMapShortcut, walkiesstate::kMapFolders[walk]);
    m_walkIndex = walk;
}

// The order matters: the map folder comes before the files that use it, the scene before the
// stored start that overrides its positions, and the walk grid before the check of that start. The
// path comes last of these, as it needs the map size, the attractions and the final avatar
// position.
void WalkiesState::InitState()
{
    // -1 marks a find as absent. The record is cleared before the scene loads, because LoadScene
    // has the career data fill it in.
    m_finds = WalkiesInfo{-1, -1, -1, -1, -1};
    IsoState::InitState();
    MapFolder();

    GameData* career = GameData::Instance();
    int avatarStart[2] = {};
    int petStart[2] = {};
    career->GetWalkiesStart(avatarStart, petStart);
    DebugPrintf("\nInitialAvatar: %d %d", avatarStart[0], avatarStart[1]);
    DebugPrintf("\nInitialPet: %d %d", petStart[0], petStart[1]);

    InfoBox* box = GetInfoBox();
    box->okShown = true;
    box->GetOkButton()->SetEnabled(true);
    SetBackState(kDefaultBackState);
    LoadSceneXml("<map>\\Map.xml");
    // The map's own start, should the stored one prove unusable.
    const int mapStart[4] = {avatarX, avatarY, petX, petY};

    Avatar* avatar = Avatar::Instance();
    avatar->ComposeTextures();
    Pet* pet = Pet::Instance();
    AnimationManager::Instance()->LoadPetAnimations(pet, WalkiesPath::kAnimationStartRun,
                                                    WalkiesPath::kAnimationStopRun);
    pet->Reset();
    // Overwrites the positions the scene file has just set, which is why those were saved in
    // mapStart first.
    PlaceCharacters(avatarStart[0], avatarStart[1], petStart[0], petStart[1]);

    CreateTileMap("<map>\\TileMap.xml", "<map>\\");
    LoadWalkGrid("<map>\\TileMap.nmb");
    // Both characters must stand on walkable ground. If either does not, both go back to the map's
    // start, which keeps avatar and pet near each other as the map lays them out.
    if (!IsWalkable(avatarX, avatarY) || !IsWalkable(petX, petY))
    {
        // An avatar off the walkable ground could never take a step.
        DebugError("WalkiesState: the stored start %d %d / %d %d lies off the walkable ground of %s; the map's "
                   "start %d %d / %d %d is used\n",
                   avatarX, avatarY, petX, petY, GetName(), mapStart[0], mapStart[1], mapStart[2], mapStart[3]);
        PlaceCharacters(mapStart[0], mapStart[1], mapStart[2], mapStart[3]);
    }
    // Brings the view to the characters before the first frame, so the walk does not open on a
    // scroll from elsewhere.
    ScrollView(1.0f);
    SetViewPosition(m_viewX, m_viewY);
    UpdateView();
    LoadSprites("<map>\\Sprites.xml", "<map>\\");

    Texture* items = TextureManager::Instance()->GetTexture(kItemsPicture, nullptr, false);
    if (items == nullptr)
        DebugError("WalkiesState: %s cannot be read\n", kItemsPicture);
    m_butterfly = std::make_unique<Butterfly>();
    // The item frames lie side by side in the top row of the picture, kItemFrames squares of
    // kItemSize each. The shadow is the first square of the row below.
    m_itemSprite = std::make_unique<TextureSprite>(items, NDSIntRect(0, 0, kItemSize * kItemFrames, kItemSize),
                                                   kItemFrames, kItemSize, kItemSize);
    m_itemSprite->SetAnchor(kItemSize / 2, kItemSize / 2, -1);
    // Just one of the two sprites may own the shared texture, or it would be freed twice. With no
    // texture there is nothing to own.
    m_itemSprite->owns = items != nullptr;
    m_shadowSprite = std::make_unique<TextureSprite>(items, NDSIntRect(0, kItemSize, kItemSize, kItemSize));
    m_shadowSprite->alpha = kShadowAlpha;
    m_shadowSprite->SetAnchor(kItemSize / 2, 40, -1);
    m_shadowSprite->scaleX = kShadowScale;
    m_shadowSprite->scaleY = kShadowScale;

    m_path = std::make_unique<WalkiesPath>();
    // The path gets the addresses of the attraction list, the butterfly and the finds, so these
    // must stay in place while it exists. ExitState destroys it before the butterfly for this
    // reason.
    m_path->Init(GetMapWidth(), GetMapHeight(), this, &m_attractions, m_butterfly.get(), &m_finds);
    int targetX = avatarX;
    int targetY = avatarY;
    // The first target starts at the avatar's own position and is moved to walkable ground near
    // it, so the pet has somewhere to go before the first update.
    m_path->FindWalkableNear(&targetX, &targetY, avatarX, avatarY, kFirstTargetRadius);
    m_path->SetTarget(targetX, targetY);

    pet->PlayAnimation(WalkiesPath::kAnimationRun, true, 0.0f);

    m_commandHud = std::make_unique<NDSHud>(this, kCommandHudOffset);
    m_commandHud->RegisterListener(this);
    m_commandHud->Hide();
    // The element list holds a plain pointer to a gauge owned by the HUD, so ExitState has to take
    // it out before the HUD is destroyed.
    m_guiElements.push_back(&m_commandHud->GetGauge());

    NDSSoundEngine* sound = NDSSoundEngine::Instance();
    const int sniff = GameData::Instance()->IsDog() ? kDogSniffSound : kCatSniffSound;
    m_butterflyVoice = sound->GetSound(sniff);
    m_canVoice = sound->GetSound(kCanSound);
    // Finds share the sniffing sound of the butterflies; cans have a sound of their own.
    m_findVoice = m_butterflyVoice;
    ApplyMaterial(avatar);
    m_loaded = true;
}

// Sets the map coordinates and the matching world positions together. Changing one without the
// other would leave the model standing away from the point that the walk grid, view and shadows
// use.
void WalkiesState::PlaceCharacters(int avatarMapX, int avatarMapY, int petMapX, int petMapY)
{
    avatarX = avatarMapX;
    avatarY = avatarMapY;
    const Vector3 avatarGround = ScreenToWorld(avatarX, avatarY);
    Avatar::Instance()->PlaceAt(avatarGround.x, avatarGround.y, avatarGround.z);
    petX = petMapX;
    petY = petMapY;
    const Vector3 petGround = ScreenToWorld(petX, petY);
    Pet::Instance()->PlaceAt(petGround.x, petGround.y, petGround.z);
}

// Can run more than once for a map, for the root and for a breed part. A node with at least one of
// the five lists replaces the whole set: lists it lacks end up empty, not carried over.
void WalkiesState::LoadScene(const XmlNode* node)
{
    IsoState::LoadScene(node);
    if (node == nullptr)
        return;
    // A breed part that carries no lists of its own keeps the root's: only
    // lists that are there replace what was read.
    static constexpr const char* kLists[] = {"Butterflies", "Cans", "Lost", "Maps", "Bonus"};
    if (std::none_of(std::begin(kLists), std::end(kLists), [node](const char* name) { return node->HasChild(name); }))
        return;
    m_attractions.clear();
    // The path remembers its attraction as an index, which means nothing once the list is cleared.
    // During InitState the path does not exist yet, hence the test.
    if (m_path != nullptr)
        m_path->ForgetAttraction();
    int butterflies = 0;
    int cans = 0;
    ReadAttractionList(*node, "Butterflies", kAttractionButterfly, &butterflies);
    ReadAttractionList(*node, "Cans", kAttractionCan, &cans);
    ReadAttractionList(*node, "Lost", kAttractionLostItem, &m_lostCount);
    ReadAttractionList(*node, "Maps", kAttractionMapPiece, &m_mapCount);
    ReadAttractionList(*node, "Bonus", kAttractionBonus, &m_bonusCount);
    // Needs the counts read just above, since the bonus, lost and map finds each sit at one of the
    // listed places. It must therefore follow the five reads.
    GameData::Instance()->GetWalkiesInfo(&m_finds, m_walkIndex, m_bonusCount, m_lostCount, m_mapCount);
    DebugPrintf("\nWalkiesInfo: %d", m_walkIndex);
    DebugPrintf("\nMap: %d", m_finds.mapRoll);
    DebugPrintf("\nBonus: %d %d", m_finds.bonusKind, m_finds.bonusRoll);
    DebugPrintf("\nLost %d %d", m_finds.lostValue, m_finds.lostRoll);
}

// Appends one list's points to the shared attraction list and reports how many there were. A
// missing list gives a count of 0 and adds nothing.
void WalkiesState::ReadAttractionList(const XmlNode& scene, const char* name, int kind, int* count)
{
    *count = 0;
    const XmlNode* list = scene.FindChild(name);
    if (list == nullptr)
        return;
    for (int i = 0; i < list->GetChildCount(); ++i)
    {
        const XmlNode& point = *list->GetChild(i);
        WalkiesAttraction attraction;
        attraction.x = SceneXml::ReadBoundedInt(point, "x", "WalkiesState");
        attraction.y = SceneXml::ReadBoundedInt(point, "y", "WalkiesState");
        attraction.kind = kind;
        attraction.active = true;
        attraction.coolDown = 0.0f;
        // The place within its own list, not within m_attractions. With three butterflies read
        // first, the second can has value 1 but index 4. CollectMapPiece rolls new places in the
        // same 0-based range.
        attraction.value = i;
        m_attractions.push_back(attraction);
        ++*count;
    }
}

// Saves the finds first, then releases things in reverse order of dependence: the gauge leaves the
// element list before the HUD goes, and the path goes before the butterfly it points to.
void WalkiesState::ExitState()
{
    GameData::Instance()->SetWalkiesInfo(m_walkIndex, m_finds.lostRoll, m_finds.lostValue, m_finds.bonusRoll,
                                         m_finds.bonusKind, m_finds.mapRoll);
    FileSystem::Instance()->RemoveShortcut(kMapShortcut);
    if (m_commandHud != nullptr)
        std::erase(m_guiElements, &m_commandHud->GetGauge());
    IsoState::ExitState();
    m_path.reset();
    m_butterfly.reset();
    // The item sprite owns the texture the shadow shares.
    m_shadowSprite.reset();
    m_itemSprite.reset();
    m_commandHud.reset();
    // The voices were obtained from the sound engine and are not freed here; the pointers are
    // merely dropped.
    m_butterflyVoice = nullptr;
    m_canVoice = nullptr;
    m_findVoice = nullptr;
}

// Each step uses the results of the one before: the pet follows the avatar's new position, the
// view follows both, and the gauge gets the distance between them after the move.
void WalkiesState::UpdateState(float seconds)
{
    // When the game clock reports true, the rest of the frame is skipped, so nothing below may be
    // relied on to run each frame.
    if (UpdateGameClock(seconds, false))
        return;
    IsoState::UpdateState(seconds);

    const int stylusX = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int stylusY = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    const bool held = Input::IsDown(NDSInputMapperPW::kTouching);
    const bool released = Input::GetValue(NDSInputMapperPW::kTouchEnded) != 0.0f;
    const bool onGauge = m_commandHud->HitTest(stylusX, stylusY);
    // Changes only while the stylus is down. On the frame of the release it keeps the value of the
    // touch that has just ended.
    if (held)
        stylusLocked = onGauge;

    MoveAvatar(seconds);
    MoveAvatarOnWalkableGround(seconds);
    UpdatePet(seconds);
    UpdateView();
    m_butterfly->Update(seconds);

    m_commandHud->Update(seconds, held && onGauge, released, walkiesstate::WalkDistance(avatarX, avatarY, petX, petY));
    if (IsSecondTick())
        PetBehaviour::Instance()->WalkTick();
    SetMusic(kMusicOutdoor);
    // The confirm key stands in for OK on a cell hint. At other box heights it does nothing here.
    if (GetInfoBox()->GetCurrentHeight() == kHintPosition && Input::WasPressed(NDSInputMapperPW::kConfirm))
        ActivateCell();

    // Keeps the angle below 360 so that it does not grow and lose precision on a long walk. An
    // angle of 358 advanced by 5 becomes 3.
    m_bobAngle += seconds * kBobDegreesPerSecond;
    if (m_bobAngle >= 360.0f)
        m_bobAngle -= 360.0f;
}

void WalkiesState::MoveAvatar(float /*seconds*/)
{
    IsoState::MoveAvatar();
}

// Applies the motion of the running animation first, then lets the path choose heading and speed
// from last frame's map position. The animation advances at that speed, and the resulting world
// position is turned back into petX and petY for the rest of the frame.
void WalkiesState::UpdatePet(float seconds)
{
    Pet* pet = Pet::Instance();
    pet->ApplyLocatorMotion();
    pet->ApplyGroundTransform();
    m_path->Update(seconds, petX, petY, avatarX, avatarY);
    pet->UpdateAnimation(seconds * m_path->GetSpeed());
    const Vector3& position = pet->GetPosition();
    int mapPosition[2] = {};
    WorldToScreen(mapPosition, position.x, position.y, position.z);
    petX = mapPosition[0];
    petY = mapPosition[1];

    if (!m_path->HasAttraction())
        return;
    const int kind = m_attractions[static_cast<size_t>(m_path->GetAttraction())].kind;
    // Starts the sound again whenever it has run out, so it repeats for as long as the attraction
    // holds the pet.
    if (SoundVoice* voice = VoiceFor(kind); voice != nullptr && !voice->IsPlaying())
        voice->Play();
    // The hidden gauge serves as the sign that no command is running. Without this test the
    // command would begin anew each frame and could not be completed.
    if (m_commandHud->IsHidden())
    {
        m_commandHud->Show();
        // A find asks for the fetch command; a butterfly or can asks for the pet to come.
        m_commandHud->BeginCommand(GameData::IsWalkiesFind(kind) ? NDSHud::kFetch : NDSHud::kCome, kAbilityWalk);
    }
}

// Kinds other than butterfly and can fall through to the find sound. The result may be null, which
// UpdatePet checks.
SoundVoice* WalkiesState::VoiceFor(int kind) const
{
    if (kind == kAttractionButterfly)
        return m_butterflyVoice;
    if (kind == kAttractionCan)
        return m_canVoice;
    return m_findVoice;
}

// Aims at the avatar, shifted a third of the way toward the pet. The distance is clamped before
// the division, so a pet that strays far cannot pull the avatar out of view. Within the limit, an
// offset of 30 shifts the aim by 10.
void WalkiesState::ScrollView(float factor)
{
    const int leanX = std::clamp(petX - avatarX, -kPetLeanX, kPetLeanX) / 3;
    const int leanY = std::clamp(petY - avatarY, -kPetLeanY, kPetLeanY) / 3;
    ScrollViewToward(avatarX + leanX, avatarY + leanY - kViewRaise, factor);
}

// Works out the depths of avatar and pet before anything is drawn, so the drawing that follows
// sees this frame's values. The base overlay is drawn after the scene, and the map's own overlay
// directly after the tiles.
void WalkiesState::RenderState()
{
    int depth[3] = {};
    const Vector3& avatarPosition = Avatar::Instance()->GetPosition();
    NDSCameraManager::Instance()->WorldToScreenDepth(avatarPosition.x, avatarPosition.y, avatarPosition.z, depth);
    avatarDepth = depth[2];
    const Vector3& petPosition = Pet::Instance()->GetPosition();
    NDSCameraManager::Instance()->WorldToScreenDepth(petPosition.x, petPosition.y, petPosition.z, depth);
    petDepth = depth[2];

    BaseState::RenderState();
    RenderTileMap();
    IsoState::RenderOverlay();
    m_commandHud->Render();

    RenderShadow(avatarX, avatarY);
    RenderShadow(petX, petY);
    Avatar::Instance()->Render();
    Pet::Instance()->Render();

    RenderAttractions();
    BaseState::RenderOverlay();
}

// Subtracts the view position to get from map to screen. RenderAttractions moves the same sprite
// about, so position and depth are set again on each call.
void WalkiesState::RenderShadow(int mapX, int mapY)
{
    m_shadowSprite->x = mapX - m_viewX;
    m_shadowSprite->y = mapY - m_viewY - 2;
    m_shadowSprite->depth = kShadowDepth;
    m_shadowSprite->Render();
}

// Draws the active items with their shadows, but at most one butterfly, the one nearest the
// screen's centre. What was drawn is recorded in m_drawnItems and m_drawnButterfly, which are
// reset on each call.
void WalkiesState::RenderAttractions()
{
    m_drawnItems.clear();
    m_drawnButterfly = -1;
    // Swings between about -2 and 18 pixels: 8 at 0 degrees, 18 at 90. It is subtracted from the
    // item's y, while the shadow stays on the ground, which makes the item appear to float.
    const int bob = static_cast<int>(std::sin(m_bobAngle * 3.14159265358979 / 180.0) * 10.0 + 8.0);
    // The wide type keeps the squared distances below from overflowing.
    const long long centreX = m_viewX + kScreenWidth / 2;
    const long long centreY = m_viewY + kScreenHeight / 2;
    // Compared with squared distances, so this reach is itself a square. It shrinks to the closest
    // butterfly found so far; on a tie the earlier one stays.
    long long nearest = kButterflyReach;
    const int pulling = m_path->GetAttraction();
    for (size_t i = 0; i < m_attractions.size(); ++i)
    {
        const WalkiesAttraction& attraction = m_attractions[i];
        if (!attraction.active)
            continue;
        if (attraction.kind == kAttractionButterfly)
        {
            const long long dx = attraction.x - centreX;
            const long long dy = attraction.y - centreY;
            if (dx * dx + dy * dy < nearest)
            {
                nearest = dx * dx + dy * dy;
                m_drawnButterfly = static_cast<int>(i);
            }
            continue;
        }
        // A find shows itself only while it pulls the pet.
        if (GameData::IsWalkiesFind(attraction.kind) && static_cast<int>(i) != pulling)
            continue;
        const int sx = attraction.x - m_viewX;
        const int sy = attraction.y - m_viewY;
        // Compares the item's foot, not its centre, with the avatar's y. Larger y is lower on the
        // screen and so nearer, which decides whether the item covers the avatar.
        const bool inFront = attraction.y + kItemFootOffset > avatarY;
        DrawnItem drawn;
        drawn.index = static_cast<int>(i);
        // Frames count from 0 and item kinds from 1. Butterflies have already left the loop and
        // need no frame.
        drawn.frame = attraction.kind - 1;
        drawn.x = sx;
        drawn.y = sy - bob;
        drawn.itemDepth = inFront ? kFrontItemDepth : kBackItemDepth;
        drawn.shadowDepth = drawn.itemDepth + 1;
        m_shadowSprite->x = sx;
        m_shadowSprite->y = sy + kItemFootOffset;
        m_shadowSprite->depth = drawn.shadowDepth;
        m_shadowSprite->Render();
        m_itemSprite->SetFrame(drawn.frame);
        m_itemSprite->x = drawn.x;
        m_itemSprite->y = drawn.y;
        m_itemSprite->depth = drawn.itemDepth;
        m_itemSprite->Render();
        m_drawnItems.push_back(drawn);
    }
    if (m_drawnButterfly >= 0)
    {
        const WalkiesAttraction& point = m_attractions[static_cast<size_t>(m_drawnButterfly)];
        // Set anew each frame because the origin is in screen coordinates and shifts as the view
        // scrolls.
        m_butterfly->SetOrigin(static_cast<float>(point.x - m_viewX), static_cast<float>(point.y - m_viewY));
        m_butterfly->Render();
    }
}

int WalkiesState::GetPetAnimation() const
{
    return Pet::Instance()->GetCurrentAnimation();
}

void WalkiesState::QueuePetAnimation(int id)
{
    Pet::Instance()->PlayAnimation(id, false, 0.0f);
}

float WalkiesState::GetPetHeading() const
{
    return Pet::Instance()->GetHeading();
}

void WalkiesState::SetPetHeading(float degrees)
{
    Pet::Instance()->SetHeading(degrees);
}

bool WalkiesState::IsSwitchPending() const
{
    return !walkiesstate::WalkCanSwitch();
}

// ---------------------------------------------------------------------------
// Cells

void WalkiesState::ShowCellHint(int code)
{
    // The hint's OK opens the cell: a next state left by a first-visit box
    // the player walked away from must not take its place.
    SetNextState(nullptr);
    // The height is what marks this box as a hint: UpdateState and ActivateCell both recognise it
    // by kHintPosition.
    GetInfoBox()->ShowText(walkiesstate::WalkText(CellName(code)), "", kHintPosition);
    GetInfoBox()->okShown = true;
}

void WalkiesState::ShowCellInfo(int code)
{
    // Codes no cell is made of name nothing a player should read.
    if (code < kFirstCellCode || code > kLastCellCode)
        return;
    // Opens a hint only when no box is showing, so stepping on a cell does not replace a message
    // the player is still reading.
    if (walkiesstate::WalkCanSwitch() && GetInfoBox()->GetCurrentHeight() == InfoBox::kHidden)
        ShowCellHint(code);
}

// OK has two meanings. With no box or a hint showing, it opens the cell. With a message showing,
// it closes that message: back to the hint if the avatar stands on a cell, or away altogether on
// plain ground.
void WalkiesState::ActivateCell()
{
    const int code = GetAvatarCell();
    // Lifts the hold that a find's message put on the box, since the player has now answered it.
    keepInfoBox = false;
    const int height = GetInfoBox()->GetCurrentHeight();
    if (height == InfoBox::kHidden || height == kHintPosition)
    {
        HandleCell(code);
        return;
    }
    if (code <= IsoState::kPlainGround)
        GetInfoBox()->Hide();
    else if (code <= kLastCellCode)
        ShowCellHint(code);
}

void WalkiesState::ShowWalkBox(const std::string& title, const std::string& body, int position)
{
    ShowInfoBox(title.c_str(), body.c_str(), nullptr, position, true);
}

void WalkiesState::HandleCell(int code)
{
    using namespace walkiesstate;
    if (!WalkCanSwitch())
        return;
    switch (code)
    {
    case kCellLostNotice:
    {
        // The recorded value counts from 0 and the texts from 1, so a lostValue of 2 shows
        // "Out_Lost_3".
        const int number = m_finds.lostValue == -1 ? kNoteMissing : m_finds.lostValue + 1;
        ShowWalkBox(WalkText("Out_Lost_Box"), WalkText(NumberedKey("Out_Lost_", number).c_str()), kLostNoticePosition);
        break;
    }
    case kCellArenaSign:
        ShowWalkBox(WalkText("Out_ArenaShop_Box"),
                    WalkText(WalkIsCat() ? "Out_ArenaCat_Description" : "Out_ArenaDog_Description"), kArenaPosition);
        break;
    case kCellWayBack:
        GoBack();
        break;
    case kCellArena:
        EnterArena();
        break;
    case kCellContest:
        EnterContest();
        break;
    case kCellInfo:
        // Picks one of 16 texts at random: a remainder of 0 gives "Out_General1" and 15 gives
        // "Out_General16".
        ShowWalkBox(WalkText("Out_GeneralBox"),
                    WalkText(NumberedKey("Out_General", RandomValue() % kGeneralTexts + 1).c_str()), kInfoPosition);
        break;
    case kCellShopSign:
        ShowWalkBox(WalkText("Out_ArenaShop_Box"), WalkText("Out_Shop_Description"), kShopSignPosition);
        break;
    case kCellShop:
        EnterShop();
        break;
    default:
        break;
    }
}

// InitState reads these positions back, so a walk left for an arena or shop resumes at its door.
void WalkiesState::StoreStart() const
{
    GameData::Instance()->StoreWalkiesStart(avatarX, avatarY, petX, petY);
}

// A closed arena ends in a message. On a first visit an info box comes up and the switch waits for
// its OK in OnMessage; on later visits the switch is requested here, at most once per game day.
void WalkiesState::EnterArena()
{
    using namespace walkiesstate;
    GameData* career = GameData::Instance();
    if (career->IsArenaClosed(m_walkIndex))
    {
        ShowWalkBox(WalkText("Out_ArenaShop_Box"), WalkText("Out_Arena_No"), kClosedArenaPosition);
        return;
    }
    const char* arena = WalkIsCat() ? kLeapArena : kAgilityArena;
    StoreStart();
    if (career->IsVisited(GameData::GetLocationId(arena)))
    {
        // Checked for visited arenas only. The first visit records the day before its OK, and the
        // arena counts as visited only after it, so a player who walks away from the info box can
        // still come back that day.
        if (career->GetLastArenaDay() == career->GetDay())
        {
            ShowWalkBox(WalkText("ArenaPlayedTodayBox"), WalkText("ArenaPlayedTodayBody"), kPlayedTodayPosition);
            return;
        }
        // Both arenas are unlocked, whichever one suits the pet.
        DebugPrintf("\nUnlock agility!");
        career->Unlock(kLocationLeap);
        career->Unlock(kLocationAgility);
        career->SetLastArenaDay(career->GetDay());
        WalkRequestSwitch(arena, m_walkIndex);
        return;
    }
    career->SetLastArenaDay(career->GetDay());
    ShowFirstVisitInfo(arena);
    DebugPrintf("\nUnlock agility!");
    career->Unlock(kLocationLeap);
    career->Unlock(kLocationAgility);
}

void WalkiesState::EnterShop()
{
    GameData* career = GameData::Instance();
    StoreStart();
    const char* shop = CellName(kCellShop);
    // Shops from the second walk on also unlock the tug of war; the first walk's shop does not.
    if (m_walkIndex >= 1)
    {
        DebugPrintf("\nUnlock Tug!");
        career->Unlock(kLocationTugOfWar);
    }
    if (career->IsVisited(GameData::GetLocationId(shop)))
        walkiesstate::WalkRequestSwitch(shop, 0);
    else
        ShowFirstVisitInfo(shop);
}

void WalkiesState::EnterContest()
{
    using namespace walkiesstate;
    GameData* career = GameData::Instance();
    const std::string title = WalkText("Out_Contest_Box");
    // Tested before the career's EnterContest is called, so a pet without extra accessories is
    // turned away without an entry being attempted.
    if (!career->HasExtraAccessories())
    {
        ShowWalkBox(title, WalkText("Out_Contest_No2"), kContestNoAccessoriesPosition);
        return;
    }
    if (!career->EnterContest())
    {
        ShowWalkBox(title, WalkText("Out_Contest_No1"), kContestPosition);
        return;
    }
    static constexpr const char* kThemes[] = {"Out_Contest_NoTheme", "Out_Contest_Theme1", "Out_Contest_Theme2",
                                              "Out_Contest_Theme3"};
    const int theme = career->GetContestTheme();
    // A theme outside 0 to 3 falls back to the "no theme" text instead of reading past the table.
    const char* key = theme >= 0 && theme < 4 ? kThemes[theme] : kThemes[0];
    ShowWalkBox(title, WalkText(key), kContestPosition);
}

bool WalkiesState::OnMessage(NDSMessageServer* sender, int messageId, int /*param*/)
{
    if (sender == nullptr)
        return false;
    if (sender == GetInfoBox())
    {
        if (messageId == sender->GetMessageId("BackClicked"))
        {
            GoBack();
            return true;
        }
        if (messageId != sender->GetMessageId("OkClicked"))
            return false;
        // An empty next state means the box belongs to a cell or a message. Otherwise it is a
        // first-visit box, and its OK marks the place as visited and goes there.
        if (GetNextState().empty())
        {
            ActivateCell();
        }
        else if (walkiesstate::WalkCanSwitch())
        {
            const std::string& next = GetNextState();
            GameData::Instance()->SetVisited(GameData::GetLocationId(next.c_str()));
            // An arena runs the courses of the walk it is entered from and
            // returns there, on the first visit as on every other.
            const bool arena = next == walkiesstate::kLeapArena || next == walkiesstate::kAgilityArena;
            walkiesstate::WalkRequestSwitch(next.c_str(), arena ? m_walkIndex : 0);
        }
        return true;
    }
    if (sender == m_commandHud.get() && messageId == sender->GetMessageId("CommandPassed"))
    {
        // The find must be collected before the release, because CollectFind looks up its kind
        // through the attraction the path still holds.
        CollectFind();
        m_path->ReleaseAttraction(avatarX, avatarY);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Finds

void WalkiesState::CollectFind()
{
    // Does nothing once a switch is pending, so a find cannot be paid out while the walk is being
    // left.
    if (m_path == nullptr || !m_path->HasAttraction() || !walkiesstate::WalkCanSwitch())
        return;
    // Butterflies and cans give no reward; for them the passed command merely releases the pet.
    switch (m_attractions[static_cast<size_t>(m_path->GetAttraction())].kind)
    {
    case kAttractionLostItem:
        CollectLost();
        break;
    case kAttractionMapPiece:
        CollectMapPiece();
        break;
    case kAttractionBonus:
        CollectBonus();
        break;
    default:
        break;
    }
}

void WalkiesState::CollectLost()
{
    using namespace walkiesstate;
    DebugPrintf("\nFoundLost: %d %d", m_finds.lostValue, m_finds.lostRoll);
    PetBehaviour::Instance()->FindReward();
    const int reward = kLostRewardBase + RandomValue() % (m_walkIndex * kLostRewardPerWalk + kLostRewardRange);
    // Built from lostValue before it is cleared below. The text has the same number as the notice
    // that announced the item.
    const std::string key = NumberedKey("Out_Found_", m_finds.lostValue + 1);
    ShowWalkBox(WalkText("Out_Found_Box"), WalkFormat(key.c_str(), reward), kLostFoundPosition);
    // Keeps the reward message up until ActivateCell clears the flag. It is set after the box is
    // shown.
    keepInfoBox = true;
    GameData::Instance()->AddMoney(reward);
    // Marks the item as gone. ExitState stores these values, and until then the notice cell shows
    // the kNoteMissing text.
    m_finds.lostValue = -1;
    m_finds.lostRoll = -1;
}

void WalkiesState::CollectBonus()
{
    using namespace walkiesstate;
    DebugPrintf("\nFoundBonus: %d %d", m_finds.bonusKind, m_finds.bonusRoll);
    PetBehaviour::Instance()->FindReward();
    const bool second = m_finds.bonusKind != 0;
    // Kind 0 is a mouse for cats and a baseball for dogs; other kinds are a fish or a soccer ball.
    // The name serves as inventory key and, after "Out_", as text key, so the two must match.
    const char* item = WalkIsCat() ? (second ? "Fish" : "Mouse") : (second ? "SoccerBall" : "BaseBall");
    GameData::Instance()->IncrementItemCount(item);
    ShowWalkBox(WalkText("Out_Bonus_Box"), WalkText(("Out_" + std::string(item)).c_str()), kBonusPosition);
    keepInfoBox = true;
    m_finds.bonusKind = -1;
    m_finds.bonusRoll = -1;
}

// Counts the piece for this walk, then shows either the progress or the opening of the next walk.
// The last walk has no successor, so completing its map unlocks nothing.
void WalkiesState::CollectMapPiece()
{
    using namespace walkiesstate;
    GameData* career = GameData::Instance();
    PetBehaviour::Instance()->FindReward();
    const int pieces = career->GetMapPieces(m_walkIndex) + 1;
    career->SetMapPieces(m_walkIndex, pieces);
    if (pieces < kMapPiecesToUnlock)
    {
        ShowWalkBox(WalkText("Out_MapBox"), WalkFormat("Out_Map", pieces, kMapPiecesToUnlock), kMapPosition);
        keepInfoBox = true;
    }
    else if (m_walkIndex < kWalkCount - 1)
    {
        // The map of this walk shows the way to the next one.
        const int next = m_walkIndex + 2;
        const std::string box = "Walkies" + std::to_string(next) + "UnlockBox";
        const std::string body = "Walkies" + std::to_string(next) + "UnlockBody";
        ShowWalkBox(WalkText(box.c_str()), WalkFormat(body.c_str(), kMapPiecesToUnlock), kMapPosition);
        keepInfoBox = true;
        career->Unlock(kLocationWalkies1 + m_walkIndex + 1);
    }
    // Rolls a place for the next piece, or -1 once the map is complete. The test for an empty list
    // comes before the remainder, which would otherwise divide by zero.
    m_finds.mapRoll = pieces > kMapPiecesToUnlock - 1 || m_mapCount <= 0 ? -1 : RandomValue() % m_mapCount;
    DebugPrintf("\nFoundMap: %d %d", m_finds.mapRoll, pieces);
}
