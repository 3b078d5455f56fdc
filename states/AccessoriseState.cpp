/*
 * Lets the player dress the pet: the menu picks an accessory group, and two arrows step through
 * what is owned in it. A menu message reaches OnMessage and ChooseEntry, which set m_currentGroup
 * and m_editing; while editing, UpdateState calls StepArrows, which moves the group's entry in
 * m_currentItem and then calls Equip. Those entries are positions in the career's item list, while
 * the career stores accessory indices, so FindEquippedItems and Equip translate between the two.
 * InitState must have run before updating or drawing, because both use the menu without checking
 * it.
 */
#include "states/AccessoriseState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/Animation.h"
#include "framework/GameLoop.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "pet/AnimationManager.h"
#include "pet/Pet.h"
#include "states/base/ButtonHud.h"
#include "states/base/SceneXml.h"

#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, AccessoriseState)

namespace accessorisestate
{
constexpr const char* kSceneFile = "<PP>\\Accessorise\\Accessorise.xml";
constexpr const char* kBackgroundPicture = "<PP>\\Accessorise\\Background.tga";
constexpr const char* kDogIcons = "<PP>\\Accessorise\\MenuIcons.tga";
constexpr const char* kCatIcons = "<PP>\\Accessorise\\MenuIcons_Cat.tga";
constexpr const char* kArrowPicture = "<PP>\\shared\\arrows.tga";
constexpr const char* kBeautyState = "BeautyState";
// The left arrow's frames lie in the picture's top half, the right arrow's
// in its bottom half.
const NDSIntRect kLeftArrowSource(0, 0, 64, 64);
const NDSIntRect kRightArrowSource(0, 64, 64, 64);

// Indexed by group number in Equip, so the order must follow the accessory group numbers.
constexpr const char* kGroupLogLines[AccessoriseState::kGroupCount] = {
    "\nITEMGROUP_BODY", "\nITEMGROUP_NECK", "\nITEMGROUP_HAT",
    "\nITEMGROUP_FACE", "\nITEMGROUP_TAIL", "\nITEMGROUP_FEET",
};

// The career has one setter for each group; a number outside the groups changes nothing.
void SetEquipped(GameData& career, int group, int index)
{
    switch (group)
    {
    case kAccessoryBody: career.SetBodyItem(index); break;
    case kAccessoryNeck: career.SetNeckItem(index); break;
    case kAccessoryHat: career.SetHatItem(index); break;
    case kAccessoryFace: career.SetFaceItem(index); break;
    case kAccessoryTail: career.SetTailItem(index); break;
    case kAccessoryFeet: career.SetFeetItem(index); break;
    default: break;
    }
}

// The item list also holds entries with a count of 0, so a matching group alone does not make an
// item selectable.
bool IsOwnedInGroup(GameData& career, int position, int group)
{
    const Item* item = career.GetItem(position);
    return item != nullptr && item->group == group && item->count > 0;
}

// The arrows stay null when their picture could not be added, which is why this helper and the
// next two accept a null sprite.
void PlaceSprite(Sprite* sprite, int x, int y)
{
    if (sprite == nullptr)
        return;
    sprite->x = x;
    sprite->y = y;
}

void ShowFrame(Sprite* sprite, int frame)
{
    if (sprite != nullptr)
        sprite->SetFrame(frame);
}

bool IsUnderStylus(const Sprite* sprite, int x, int y)
{
    return sprite != nullptr && sprite->HitTest(x, y);
}
}

AccessoriseState::AccessoriseState() = default;

AccessoriseState::~AccessoriseState()
{
    m_background.Release();
}

// Another group number gives all zeros. The fallback is static because the caller receives a
// reference that must outlive the call.
const AccessoriseState::ArrowPositions& AccessoriseState::GetArrowPositions(int group) const
{
    static const ArrowPositions kNowhere;
    return group >= 0 && group < kGroupCount ? m_arrowPositions[static_cast<size_t>(group)] : kNowhere;
}

int AccessoriseState::GetCurrentItem(int group) const
{
    return group >= 0 && group < kGroupCount ? m_currentItem[static_cast<size_t>(group)] : kNoItem;
}

// The scene file is loaded first, since the arrow picture is added to the scene and the pet is
// placed by the scene's world position and rotation. The pet's animations are loaded before one of
// them is played.
void AccessoriseState::InitState()
{
    BaseState::InitState();
    SetBackState("MiniGameMenuState");
    GetButtonHud()->treatBarShown = false;

    LoadSceneXml(accessorisestate::kSceneFile);

    Pet* pet = Pet::Instance();
    AnimationManager::Instance()->LoadPetAnimations(pet, kStandAnimation);
    AnimationManager::Instance()->LoadPetAnimations(pet, kBreathingAnimation);
    pet->PlayAnimation(kStandAnimation, true, 0.0f);

    m_background.Load(accessorisestate::kBackgroundPicture);
    BuildMenu();
    CreateArrows();
    DebugPrintf("\ncurrent theme: %i", GameData::Instance()->GetContestTheme());
    // Takes over what the pet already wears, so the first arrow press steps on from that item
    // instead of from none.
    FindEquippedItems();

    pet->SetPosition(m_scene.worldPosition.x, m_scene.worldPosition.y, m_scene.worldPosition.z);
    pet->SetOrientation(m_scene.worldRotation);
    m_loaded = true;
}

// Entries 0 to 5 carry the group numbers themselves and entry 6 is the contest, so ChooseEntry can
// use the selected entry directly as a group. The pictures differ for dog and cat, but the entry
// order is the same.
void AccessoriseState::BuildMenu()
{
    GameData* career = GameData::Instance();
    m_menu = std::make_unique<PcMenuBar>(career->IsDog() ? accessorisestate::kDogIcons : accessorisestate::kCatIcons,
                                         kMenuEntryCount, nullptr, kMenuDepth, false);
    // The selection and the opening of the bar come back through OnMessage.
    m_menu->RegisterListener(this);
    for (int group = 0; group < kGroupCount; ++group)
    {
        // A group without owned items could only ever show none, so its entry is disabled.
        if (career->CountOwnedInGroup(group) == 0)
            m_menu->DisableEntry(group);
    }
    if (!career->IsContestDay())
        m_menu->DisableEntry(kContestEntry);
}

// Without the picture both arrow pointers stay null; stepping by the left and right inputs still
// works then.
void AccessoriseState::CreateArrows()
{
    NDSImage* arrows = m_scene.AddImage("arrowImage", accessorisestate::kArrowPicture);
    if (arrows == nullptr)
        return;
    // Each frame is as high as the source rectangle, so the three frames lie side by side and take
    // 3 * 16 = 48 of its 64 pixels in width.
    auto left = std::make_unique<ImageSprite>(arrows, accessorisestate::kLeftArrowSource, kArrowFrames,
                                              kArrowFrameWidth, kArrowFrameHeight);
    auto right = std::make_unique<ImageSprite>(arrows, accessorisestate::kRightArrowSource, kArrowFrames,
                                               kArrowFrameWidth, kArrowFrameHeight);
    left->depth = kArrowDepth;
    right->depth = kArrowDepth;
    // Ownership moves to the scene here; the returned plain pointers are only for placing, testing
    // and drawing.
    m_leftArrow = m_scene.AddSprite("LeftArrow", std::move(left));
    m_rightArrow = m_scene.AddSprite("RightArrow", std::move(right));
}

// Searches the item list once for each group for an owned item whose accessory index equals the
// one the career has equipped. The first match wins, and a group without a match is left at
// kNoItem.
void AccessoriseState::FindEquippedItems()
{
    GameData* career = GameData::Instance();
    const auto& equipped = career->GetEquippedItems();
    for (int group = 0; group < kGroupCount; ++group)
    {
        int& current = m_currentItem[static_cast<size_t>(group)];
        current = kNoItem;
        for (int position = 0; position < career->GetItemCountTotal(); ++position)
        {
            if (!accessorisestate::IsOwnedInGroup(*career, position, group))
                continue;
            if (GameData::GetAccessoryIndex(career->GetItem(position)->id.c_str()) ==
                equipped[static_cast<size_t>(group)])
            {
                current = position;
                break;
            }
        }
    }
}

// Reads one entry for each group, in group order. A missing node keeps the positions as they were,
// and with only four entries given, groups 4 and 5 keep theirs.
void AccessoriseState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    if (node == nullptr)
        return;
    const XmlNode* positions = node->FindChild("ArrowPositions");
    if (positions == nullptr)
        return;
    if (positions->GetChildCount() > kGroupCount)
        DebugWarning("AccessoriseState: %d arrow positions given, the first %d are read\n",
                     positions->GetChildCount(), kGroupCount);
    for (int group = 0; group < kGroupCount && group < positions->GetChildCount(); ++group)
    {
        const XmlNode& entry = *positions->GetChild(group);
        // The grid values are scaled up to screen units: a leftX of 60 is stored as 60 * 4 = 240,
        // and the 256 x 192 grid covers 1024 x 768.
        ArrowPositions& arrows = m_arrowPositions[static_cast<size_t>(group)];
        // Held near the screen, so that scaling to it stays in range.
        arrows.leftX = SceneXml::ReadBoundedInt(entry, "leftX", "AccessoriseState") * kGridScale;
        arrows.leftY = SceneXml::ReadBoundedInt(entry, "leftY", "AccessoriseState") * kGridScale;
        arrows.rightX = SceneXml::ReadBoundedInt(entry, "rightX", "AccessoriseState") * kGridScale;
        arrows.rightY = SceneXml::ReadBoundedInt(entry, "rightY", "AccessoriseState") * kGridScale;
    }
}

// The menu goes here as well, so neither UpdateState nor RenderState may run again until InitState
// has built a new one.
void AccessoriseState::ExitState()
{
    m_menu.reset();
    // The scene's sprite table deletes the arrows with the base's release.
    m_leftArrow = nullptr;
    m_rightArrow = nullptr;
    BaseState::ExitState();
}

void AccessoriseState::UpdateState(float seconds)
{
    // When the clock update returns true, the rest of the frame is skipped, including the menu and
    // the arrows.
    if (UpdateGameClock(seconds, false))
        return;
    BaseState::UpdateState(seconds);
    m_menu->Update(seconds);
    if (m_editing)
        StepArrows();
    // The breathing animation is stepped here by hand and held at full weight each frame, beside
    // the stand animation started in InitState.
    if (Animation* breathing = AnimationManager::Instance()->GetPetAnimation(kBreathingAnimation))
    {
        breathing->SetWeight(1.0f);
        breathing->Update(seconds);
    }
    SetMusic(kMusicIndoor);
}

// Handles three cases in turn: the stylus is down, no touch has just ended, or a touch ended in
// this frame. The arrows are placed first because the hit tests below depend on their position.
void AccessoriseState::StepArrows()
{
    const ArrowPositions& place = GetArrowPositions(m_currentGroup);
    accessorisestate::PlaceSprite(m_leftArrow, place.leftX, place.leftY);
    accessorisestate::PlaceSprite(m_rightArrow, place.rightX, place.rightY);

    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    // While the stylus is held, only the highlight follows it. The step waits for the release, so
    // sliding off an arrow before letting go cancels it.
    if (Input::GetValue(NDSInputMapperPW::kTouching) != 0.0f)
    {
        accessorisestate::ShowFrame(m_leftArrow, accessorisestate::IsUnderStylus(m_leftArrow, x, y)
                                                     ? kArrowHighlightFrame
                                                     : kArrowUpFrame);
        accessorisestate::ShowFrame(m_rightArrow, accessorisestate::IsUnderStylus(m_rightArrow, x, y)
                                                      ? kArrowHighlightFrame
                                                      : kArrowUpFrame);
        return;
    }

    NDSSoundEngine* sounds = NDSSoundEngine::Instance();
    // The left and right inputs count only in frames without a touch or its release, so one frame
    // cannot step twice. If both are pressed together, left wins.
    if (Input::GetValue(NDSInputMapperPW::kTouchEnded) == 0.0f)
    {
        if (Input::WasPressed(NDSInputMapperPW::kLeft))
        {
            sounds->PlaySound(kStepBackSound);
            StepBackward();
            Equip();
        }
        else if (Input::WasPressed(NDSInputMapperPW::kRight))
        {
            sounds->PlaySound(kStepForwardSound);
            StepForward();
            Equip();
        }
        return;
    }

    // The release position decides, not where the touch began. Should the two arrows overlap, the
    // right one is taken.
    if (accessorisestate::IsUnderStylus(m_rightArrow, x, y))
    {
        sounds->PlaySound(kStepForwardSound);
        StepForward();
        Equip();
    }
    else if (accessorisestate::IsUnderStylus(m_leftArrow, x, y))
    {
        sounds->PlaySound(kStepBackSound);
        StepBackward();
        Equip();
    }
    // Clears the highlight after any release, whether or not an arrow was hit.
    accessorisestate::ShowFrame(m_leftArrow, kArrowUpFrame);
    accessorisestate::ShowFrame(m_rightArrow, kArrowUpFrame);
}

// Looks for the next owned item of the group after the current one; running off the end means
// none. With owned items at positions 2 and 5, the presses go from none to 2, 5 and back to none.
void AccessoriseState::StepForward()
{
    if (m_currentGroup == kNoGroup)
        return;
    GameData* career = GameData::Instance();
    int& current = m_currentItem[static_cast<size_t>(m_currentGroup)];
    const int count = career->GetItemCountTotal();
    for (int position = current == kNoItem ? 0 : current + 1; position < count; ++position)
    {
        if (accessorisestate::IsOwnedInGroup(*career, position, m_currentGroup))
        {
            current = position;
            return;
        }
    }
    current = kNoItem;
}

// The mirror of StepForward: from none the search begins at the last position, so items at 2 and 5
// come up as 5, 2, none. From position 0 the loop does not run at all and the result is none.
void AccessoriseState::StepBackward()
{
    if (m_currentGroup == kNoGroup)
        return;
    GameData* career = GameData::Instance();
    int& current = m_currentItem[static_cast<size_t>(m_currentGroup)];
    for (int position = current == kNoItem ? career->GetItemCountTotal() - 1 : current - 1; position >= 0; --position)
    {
        if (accessorisestate::IsOwnedInGroup(*career, position, m_currentGroup))
        {
            current = position;
            return;
        }
    }
    current = kNoItem;
}

// Writes the group's current choice into the career and then has the pet take it up. The career
// must be written first, since ApplyAccessories is given no item of its own.
void AccessoriseState::Equip()
{
    if (m_currentGroup == kNoGroup)
        return;
    GameData* career = GameData::Instance();
    const int current = m_currentItem[static_cast<size_t>(m_currentGroup)];
    DebugPrintf("\nEquip: %d", current);
    const Item* item = current == kNoItem ? nullptr : career->GetItem(current);
    // Index 0 stands for no accessory in the group.
    const int index = item != nullptr ? GameData::GetAccessoryIndex(item->id.c_str()) : 0;
    DebugPrintf("%s", accessorisestate::kGroupLogLines[m_currentGroup]);
    accessorisestate::SetEquipped(*career, m_currentGroup, index);
    Pet::Instance()->ApplyAccessories();
    ApplyMaterial(Pet::Instance());
}

void AccessoriseState::RenderState()
{
    m_background.Render();
    BaseState::RenderState();
    Pet::Instance()->Render();
    // The arrows keep their last place and frame while hidden; StepArrows places them again once
    // editing resumes.
    if (m_editing)
    {
        if (m_rightArrow != nullptr)
            m_rightArrow->Render();
        if (m_leftArrow != nullptr)
            m_leftArrow->Render();
    }
    m_menu->Render();
    RenderOverlay();
}

bool AccessoriseState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (BaseState::OnMessage(sender, messageId, param))
        return true;
    // m_menu is null before InitState and after ExitState, so a null sender would otherwise
    // compare equal to it and be used below.
    if (sender == nullptr || sender != m_menu.get())
        return false;
    if (messageId == sender->GetMessageId("Selected"))
    {
        ChooseEntry(param);
        return true;
    }
    // The open bar and the arrows exclude each other. The group stays remembered, but without
    // m_editing nothing steps it.
    if (messageId == sender->GetMessageId("MenuBarOpened"))
    {
        m_editing = false;
        return true;
    }
    return false;
}

// Entry 6 leads to the contest, 0 to 5 start editing that group, and other numbers are ignored.
void AccessoriseState::ChooseEntry(int entry)
{
    GameData* career = GameData::Instance();
    if (entry == kContestEntry)
    {
        // The entry is disabled on other days; a stray selection must not
        // stage a contest the pet was never entered for.
        if (!career->IsContestDay())
        {
            DebugWarning("AccessoriseState: the contest was chosen on a day without a contest\n");
            return;
        }
        // A refused switch is not repeated; the menu closes either way and the player can choose
        // again.
        if (SwitchManager::Instance()->CanSwitch())
            SwitchManager::Instance()->RequestSwitch(accessorisestate::kBeautyState, GameLoop::kRequestScreen, 0);
        m_menu->Close();
        return;
    }
    if (entry < 0 || entry >= kGroupCount)
        return;
    // Disabled entries stay silent, so editing never starts on an empty group.
    if (career->CountOwnedInGroup(entry) == 0)
        return;
    // Group and flag are set together, so StepArrows runs only with a group that owns something.
    m_currentGroup = entry;
    m_editing = true;
    m_menu->Close();
}
