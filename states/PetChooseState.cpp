#include "states/PetChooseState.h"

#include "app/input/Input.h"
#include "app/input/KeyboardInput.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "framework/Animation.h"
#include "framework/GameLoop.h"
#include "framework/NDSImage.h"
#include "framework/NDSSoundEngine.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextureManager.h"
#include "pet/AnimationManager.h"
#include "pet/Pet.h"
#include "platform/rw/RwRaster.h"
#include "states/base/InfoBox.h"
#include "states/base/FrontEndFrame.h"
#include "states/base/SceneXml.h"

PW_REGISTER_CLASS(GameStateRegistry, GameState, PetChooseState)

namespace
{
constexpr int kFirstCatBreed = GameData::kDogBreedCount;
constexpr int kBreedsPerSpecies = 4;
constexpr int kOutsideEntryBreed = 1;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

constexpr const char* kBackgroundPath = "<PP>\\PetChoose\\background.tga";
constexpr const char* kMenuIcons = "<PP>\\PetChoose\\menuicons_pets.tga";
constexpr int kMenuOffset = 4;
constexpr int kStraplineDepth = 6;
constexpr int kNameTextWidth = 512;
constexpr int kNameTextHeight = 64;
constexpr const char* kNameBoxPath = "<PP>\\HUD\\name_box.tga";
constexpr int kNameBoxWidth = 1024;
constexpr int kNameBoxHeight = 256;
constexpr int kNameBoxDepth = 1;
constexpr const char* kNameCursorPath = "<PP>\\HUD\\name_cursor.tga";
constexpr int kNameCursorSize = 64;
constexpr const char* kOkButtonPath = "<PP>\\HUD\\okbutton.tga";
constexpr int kOkButtonFrames = 3;
constexpr int kOkButtonFrameSize = 64;
constexpr int kChooseOkHitWidth = 52;
constexpr int kChooseOkHitHeight = 53;
constexpr int kSpecialBoxLines = 7;
constexpr int kTrueColourDepths[] = {24, 32};

// The menu in entry order: the tool tip and info title, the description and
// the breed (negative: the special of that species).
constexpr int kDogSpecialBreed = -1;
constexpr int kCatSpecialBreed = -2;

struct PetEntry
{
    const char* key;
    const char* description;
    int breed;
};

constexpr PetEntry kEntries[PetChooseState::kEntryCount] = {
    {"Dog1", "DogBody1", 0},
    {"Dog2", "DogBody2", 1},
    {"Dog3", "DogBody3", 2},
    {"Dog4", "DogBody4", 3},
    {"SpecialDog", "SpecialDogSlot", kDogSpecialBreed},
    {"Cat1", "CatBody1", 4},
    {"Cat2", "CatBody2", 5},
    {"Cat3", "CatBody3", 6},
    {"Cat4", "CatBody4", 7},
    {"SpecialCat", "SpecialCatSlot", kCatSpecialBreed},
};

bool IsEntry(int entry)
{
    return entry >= 0 && entry < PetChooseState::kEntryCount;
}

float NextIdleSeconds()
{
    return PetChooseState::kIdleSeconds + PetChooseState::kIdleSpread * RandomFloat01();
}

std::string ChooseText(const char* key)
{
    return NDSTextManager::Instance()->FormatText(key);
}

// A skin the model can wear: the right size and true colour. The picture is
// loaded for the test only.
bool IsValidSpecialPicture(const char* path)
{
    NDSImage image(path, nullptr, false);
    const int width = image.width;
    const int height = image.height;
    int depth = 0;
    if (image.texture != nullptr && image.texture->GetRaster() != nullptr)
        depth = RwRasterGetDepth(image.texture->GetRaster());
    image.Release();
    bool trueColour = false;
    for (int valid : kTrueColourDepths)
        trueColour = trueColour || depth == valid;
    if (width == PetChooseState::kSpecialPictureSize && height == PetChooseState::kSpecialPictureSize && trueColour)
        return true;
    DebugPrintf("PetChooseState: %s is %d x %d of %d bits, not a %d x %d picture of 24 or 32 bits; it is not "
                "offered\n",
                path, width, height, depth, PetChooseState::kSpecialPictureSize, PetChooseState::kSpecialPictureSize);
    return false;
}

void ReadStartValues(const XmlNode* node, PetChooseState::StartValues& values)
{
    if (node == nullptr)
        return;
    if (const XmlNode* position = node->FindChild("Position"))
        values.position = SceneDescription::ReadVector(*position);
    if (const XmlNode* orientation = node->FindChild("Orientation"))
    {
        // The scene's own angle convention; the node has no position.
        Vector3 unused;
        SceneDescription::ReadTransform(*orientation, unused, values.orientation);
    }
    if (const XmlNode* speed = node->FindChild("AnimationSpeed"))
        values.animationSpeed = SceneXml::ReadFloat(*speed, "value", values.animationSpeed);
}
}

PetChooseState::PetChooseState()
{
    m_catStart.orientation = kIdentityQuaternion;
    m_dogStart.orientation = kIdentityQuaternion;
}

PetChooseState::~PetChooseState()
{
    m_background.Release();
}

int PetChooseState::GetEntryBreed(int entry) const
{
    if (!IsEntry(entry))
        return kOutsideEntryBreed;
    const int breed = kEntries[entry].breed;
    if (breed == kDogSpecialBreed)
        return m_dogSpecial;
    if (breed == kCatSpecialBreed)
        return m_catSpecial;
    return breed;
}

int PetChooseState::GetBreedEntry(int breed)
{
    return GameData::IsDogBreed(breed) ? breed : breed + 1;
}

int PetChooseState::FindSpecial(bool dogs)
{
    const int first = dogs ? 0 : kFirstCatBreed;
    int found = kNoSpecial;
    int valid = 0;
    for (int breed = first; breed < first + kBreedsPerSpecies; ++breed)
    {
        const char* path = GameData::GetSpecialTexturePath(breed);
        if (path == nullptr || !FileSystem::Instance()->Exists(path) || !IsValidSpecialPicture(path))
            continue;
        if (valid++ == 0)
            found = breed;
    }
    return valid > 1 ? kSeveralSpecials : found;
}

void PetChooseState::InitState()
{
    m_idleTimer = NextIdleSeconds();
    BaseState::InitState();
    LoadSceneXml(kScenePath);
    SetBackState(kBackState);
    BuildScreen();
    HideHud(kHudAll);
    ShowHud(kHudInfoBox);
    InfoBox* info = GetInfoBox();
    info->autoFadeOut = false;
    info->clockShown = false;

    PlacePet();
    FindSpecials();

    GameData* career = GameData::Instance();
    const int breed = career->GetBreed();
    m_lastEntry = GetBreedEntry(breed);
    // A special skin chosen before the player went back is shown as the
    // special entry; one whose picture is no longer the valid special of the
    // breed is dropped, so the pet shown is the pet described.
    if (!career->GetSpecialTexture().empty())
    {
        const bool dog = GameData::IsDogBreed(breed);
        if ((dog ? m_dogSpecial : m_catSpecial) == breed)
        {
            m_lastEntry = dog ? kSpecialDogEntry : kSpecialCatEntry;
        }
        else
        {
            career->SetSpecialTexture("");
            Pet::Instance()->ApplyAccessories();
        }
    }
    if (m_phase != kMessage)
    {
        DescribeEntry(m_lastEntry);
        info->okShown = true;
    }
}

void PetChooseState::BuildScreen()
{
    m_background.Load(kBackgroundPath);
    std::string keys[kEntryCount];
    for (int entry = 0; entry < kEntryCount; ++entry)
        keys[entry] = kEntries[entry].key;
    m_petMenu = std::make_unique<PcMenuBar>(kMenuIcons, kEntryCount, keys, kMenuOffset, true);
    m_petMenu->RegisterListener(this);

    m_frame = std::make_unique<FrontEndFrame>("ChoosePet", kStraplineDepth);

    m_nameText = std::make_unique<NDSTextBox>(kNameTextWidth, kNameTextHeight);
    m_nameText->SetOrigin(m_positions[kNameTextPosition][0], m_positions[kNameTextPosition][1]);
    m_nameText->SetText("");

    m_nameBox = MakeOwnedImageSprite(kNameBoxPath, NDSIntRect(0, 0, kNameBoxWidth, kNameBoxHeight));
    PlaceSprite(m_nameBox.get(), {m_positions[kNameBoxPosition][0], m_positions[kNameBoxPosition][1], kNameBoxDepth});
    m_nameCursor = MakeOwnedImageSprite(kNameCursorPath, NDSIntRect(0, 0, kNameCursorSize, kNameCursorSize));
    PlaceSprite(m_nameCursor.get(), {m_positions[kNameCursorPosition][0], m_positions[kNameCursorPosition][1], 0});

    auto okSprite = MakeOwnedImageSprite(kOkButtonPath,
                                         NDSIntRect(0, 0, kOkButtonFrames * kOkButtonFrameSize, kOkButtonFrameSize),
                                         kOkButtonFrames, kOkButtonFrameSize, kOkButtonFrameSize);
    m_okButton = std::make_unique<Button>(okSprite.release(), kOkButtonFrames);
    m_okButton->SetOwnsSprite(true);
    PlaceButton(m_okButton.get(), {m_positions[kOkButtonPosition][0], m_positions[kOkButtonPosition][1], 0});
    m_okButton->SetHitRect(NDSIntRect(0, 0, kChooseOkHitWidth, kChooseOkHitHeight));
    m_okButton->RegisterListener(this);
    m_okButton->Disable();

    m_specialBox = std::make_unique<NDSMessageBox>("", "", NDSMessageBox::kPlain, kSpecialBoxLines);
    m_specialBox->RegisterListener(this);
    m_specialBox->visible = false;
}

void PetChooseState::LoadScene(const XmlNode* node)
{
    BaseState::LoadScene(node);
    if (node == nullptr)
        return;
    ReadStartValues(node->FindChild("DogStartValues"), m_dogStart);
    ReadStartValues(node->FindChild("CatStartValues"), m_catStart);
    if (const XmlNode* positions = node->FindChild("Positions"))
    {
        for (int index = 0; index < kPositionCount && index < positions->GetChildCount(); ++index)
            SceneDescription::ReadPoint(*positions->GetChild(index), m_positions[index]);
    }
}

const PetChooseState::StartValues& PetChooseState::StartFor(int breed) const
{
    return GameData::IsDogBreed(breed) ? m_dogStart : m_catStart;
}

void PetChooseState::LoadPetAnimations() const
{
    Pet* pet = Pet::Instance();
    AnimationManager* animations = AnimationManager::Instance();
    animations->LoadPetAnimations(pet, kSelectInAnimation, kSelectOutAnimation);
    animations->LoadPetAnimations(pet, kBreathingAnimation);
    if (Animation* breathing = animations->GetPetAnimation(kBreathingAnimation))
        breathing->SetWeight(1.0f);
}

void PetChooseState::PlacePet()
{
    Pet* pet = Pet::Instance();
    LoadPetAnimations();
    const StartValues& start = StartFor(GameData::Instance()->GetBreed());
    pet->SetPosition(start.position.x, start.position.y, start.position.z);
    pet->SetOrientation(start.orientation);
    m_animationSpeed = start.animationSpeed;
    pet->PlayAnimation(kSelectInAnimation, true, 0.0f);
}

void PetChooseState::FindSpecials()
{
    m_catSpecial = FindSpecial(false);
    if (m_catSpecial == kSeveralSpecials)
    {
        m_specialBox->SetBody(ChooseText("SpecialCatMultiple"));
        m_specialBox->visible = true;
        m_phase = kMessage;
    }
    if (m_catSpecial < 0)
        m_petMenu->DisableEntry(kSpecialCatEntry);

    m_dogSpecial = FindSpecial(true);
    if (m_dogSpecial == kSeveralSpecials)
    {
        // One notice at a time: the cats' explanation stays when both groups
        // have several pictures.
        if (!m_specialBox->visible)
        {
            m_specialBox->SetBody(ChooseText("SpecialDogMultiple"));
            m_specialBox->visible = true;
        }
        m_phase = kMessage;
    }
    if (m_dogSpecial < 0)
        m_petMenu->DisableEntry(kSpecialDogEntry);
}

void PetChooseState::DescribeEntry(int entry)
{
    if (!IsEntry(entry))
        return;
    GetInfoBox()->ShowText(ChooseText(kEntries[entry].key), ChooseText(kEntries[entry].description), kInfoPosition);
}

void PetChooseState::ExitState()
{
    m_petMenu.reset();
    m_background.Release();
    m_specialBox.reset();
    m_nameText.reset();
    m_frame.reset();
    m_nameBox.reset();
    m_nameCursor.reset();
    m_okButton.reset();
    GameData::Instance()->SetPetName(m_name.c_str());
    BaseState::ExitState();
}

void PetChooseState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    Pet* pet = Pet::Instance();
    if (!m_done)
    {
        switch (m_phase)
        {
        case kMessage:
            m_specialBox->Update(seconds);
            break;
        case kChoosing:
            m_petMenu->Update(seconds);
            break;
        case kNaming:
            m_okButton->Update(seconds);
            // A name the OK button has just confirmed is final: a key typed
            // in the same frame would change (or empty) the name the pet
            // leaves with after the switch was asked for.
            if (!m_done)
                UpdateNameInput(seconds);
            m_okButton->SetEnabled(!m_name.empty());
            break;
        case kSwitching:
        case kEntering:
            StepAnimation(seconds);
            pet->ApplyLocatorMotion();
            break;
        default:
            break;
        }
    }
    UpdateIdle(seconds);
    const float step = seconds * m_animationSpeed * kAnimationRate;
    pet->UpdateAnimation(step);
    // Every start of a pose clears all weights, the breathing's too; it is
    // set again each frame so the pet breathes through all its poses.
    if (Animation* breathing = AnimationManager::Instance()->GetPetAnimation(kBreathingAnimation))
    {
        breathing->SetWeight(1.0f);
        breathing->Update(step);
    }
    SetMusic(kMusicMenu);
}

void PetChooseState::StepAnimation(float seconds)
{
    m_switchTimer -= seconds;
    Pet* pet = Pet::Instance();
    const int current = pet->GetCurrentAnimation();
    if ((current == kSelectInAnimation || current == kSelectPoseAnimation) && pet->IsAnimationDone() &&
        m_phase != kChoosing)
    {
        m_phase = kChoosing;
        pet->PlayAnimation(kSelectPoseAnimation, false, 0.0f);
        SetInfoButtonsEnabled(true);
    }
    else if (current == kSelectOutAnimation && pet->IsAnimationDone() && m_switchTimer < 0.0f &&
             m_phase == kSwitching)
    {
        SwapModel();
        m_phase = kEntering;
    }
}

void PetChooseState::SwapModel()
{
    Pet* pet = Pet::Instance();
    GameData* career = GameData::Instance();
    pet->SetBreed(m_chosenBreed);
    career->SetBreed(m_chosenBreed);
    career->LoadItems();
    ApplyMaterial(pet);
    PlacePet();
    career->SetDefaultCourse(m_chosenBreed);
}

void PetChooseState::UpdateIdle(float seconds)
{
    Pet* pet = Pet::Instance();
    if (pet->GetCurrentAnimation() != kSelectPoseAnimation)
        return;
    if (m_idleTimer <= 0.0f)
    {
        pet->PlayAnimation(kSelectIdleAnimation, false, 0.0f);
        m_idleTimer = NextIdleSeconds();
    }
    m_idleTimer -= seconds;
}

void PetChooseState::UpdateNameInput(float seconds)
{
    if (m_cursorShown)
    {
        m_blinkTimer += seconds;
        if (m_blinkTimer >= kBlinkSeconds)
        {
            m_blinkTimer = 0.0f;
            m_blinkOn = !m_blinkOn;
            const KeyboardInput* keyboard = KeyboardInput::Instance();
            DebugPrintf("\nEvent:%i, LastKey:%i", keyboard->GetLastReleased(), keyboard->GetLastKey());
        }
    }
    const int typed = static_cast<unsigned char>(Input::GetTypedChar());
    if (typed == kBackspace)
    {
        if (!m_name.empty())
            m_name.pop_back();
    }
    else if (typed == kEnter)
    {
        if (!m_name.empty())
            ConfirmName();
    }
    else if (typed != 0)
    {
        m_cursorShown = false;
        if (static_cast<int>(m_name.size()) < kMaxNameLength)
            m_name.push_back(static_cast<char>(typed));
    }
    m_nameText->SetText(m_name.c_str());
}

void PetChooseState::ConfirmName()
{
    SwitchManager* switches = SwitchManager::Instance();
    if (!switches->CanSwitch())
        return;
    GameData::Instance()->SetPetName(m_name.c_str());
    switches->RequestSwitch(kHouseState, GameLoop::kRequestScreen, 0);
    m_done = true;
}

void PetChooseState::SetInfoButtonsEnabled(bool enabled)
{
    GetInfoBox()->GetBackButton()->SetEnabled(enabled);
    GetInfoBox()->GetOkButton()->SetEnabled(enabled);
}

void PetChooseState::BackToChoosing()
{
    m_frame->SetTitle("ChoosePet");
    InfoBox* info = GetInfoBox();
    info->okShown = true;
    info->GetOkButton()->SetEnabled(true);
    m_phase = kChoosing;
    m_name.clear();
    m_nameText->SetText("");
    m_cursorShown = true;
    info->MoveTo(kInfoPosition);
}

void PetChooseState::Select(int entry)
{
    if (!IsEntry(entry))
    {
        DebugError("PetChooseState: the menu has no entry %d\n", entry);
        return;
    }
    const int breed = GetEntryBreed(entry);
    if (breed < 0)
    {
        // Only an enabled special entry has a picture behind it.
        DebugError("PetChooseState: entry %d has no special picture\n", entry);
        return;
    }
    DescribeEntry(entry);
    m_chosenBreed = breed;
    if (entry == m_lastEntry)
        return;
    GameData* career = GameData::Instance();
    const bool special = entry == kSpecialDogEntry || entry == kSpecialCatEntry;
    career->SetSpecialTexture(special ? GameData::GetSpecialTexturePath(breed) : "");
    DebugPrintf("\nCurrent Pet:%i, Next Pet:%i", career->GetBreed(), breed);
    m_lastEntry = entry;
    NDSSoundEngine::Instance()->PlaySound(GameData::IsDogBreed(breed) ? kDogChosenSound : kCatChosenSound);
    Pet::Instance()->PlayAnimation(kSelectOutAnimation, true, 0.0f);
    m_phase = kSwitching;
    m_switchTimer = kSwitchSeconds;
    SetInfoButtonsEnabled(false);
}

bool PetChooseState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (sender == nullptr)
        return true;
    InfoBox* info = GetInfoBox();
    if (sender == info)
    {
        if (messageId == sender->GetMessageId("BackClicked"))
        {
            if (m_phase == kChoosing)
                GoBack();
            else if (m_phase == kNaming)
                BackToChoosing();
        }
        else if (messageId == sender->GetMessageId("OkClicked") && m_phase == kChoosing)
        {
            m_frame->SetTitle("NamePet");
            info->Hide();
            m_phase = kNaming;
        }
        return true;
    }
    if (sender == m_petMenu.get())
    {
        if (m_phase == kChoosing && messageId == sender->GetMessageId("Selected"))
            Select(param);
        return true;
    }
    if (sender == m_specialBox.get())
    {
        if (m_phase == kMessage && messageId == sender->GetMessageId("OkClicked"))
        {
            DescribeEntry(m_lastEntry);
            info->okShown = true;
            m_specialBox->visible = false;
            m_phase = kEntering;
        }
        return true;
    }
    if (sender == m_okButton.get() && messageId == sender->GetMessageId("Clicked") && !m_name.empty())
        ConfirmName();
    return true;
}

void PetChooseState::RenderState()
{
    BaseState::RenderState();
    Pet::Instance()->Render();
    RenderOverlay();
}

void PetChooseState::RenderOverlay()
{
    m_background.Render();
    m_frame->RenderTitle();
    if (m_phase == kNaming && GetInfoBox()->GetCurrentHeight() == InfoBox::kHidden)
    {
        m_nameBox->Render();
        if (m_cursorShown && m_blinkOn)
            m_nameCursor->Render();
        m_nameText->Render();
        m_frame->RenderLowerBand();
        m_okButton->Render();
    }
    if (m_specialBox->visible)
        m_specialBox->Render();
    BaseState::RenderOverlay();
    m_petMenu->Render();
}
