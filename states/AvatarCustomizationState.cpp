/*
 * Dresses the chosen character: stacked sprites preview shadow, body, head and hat, and a menu bar
 * changes clothing, hat and hair colour. InitState loads the scene file's positions first, then
 * BuildScreen places the sprites and buttons and reads the current choices from GameData. A menu
 * selection runs from OnMessage through ApplyEntry to ShowChoices, which turns the three choices
 * into sprite frames. The choices stay in members while the screen is open and go back to GameData
 * in ExitState.
 */
#include "states/AvatarCustomizationState.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/GameLoop.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/PcMenuBar.h"
#include "framework/gui/Sprite.h"
#include "pet/GameData.h"
#include "states/AvatarChooseState.h"
#include "states/base/FrontEndFrame.h"

#include <string>

PW_REGISTER_CLASS(GameStateRegistry, GameState, AvatarCustomizationState)

namespace
{
constexpr const char* kPictureFolder = "<PP>\\AvatarCustom\\";
constexpr const char* kBoyName = "dorvik";
constexpr const char* kGirlName = "lumsa";
constexpr int kLayerDepth = 3;
constexpr int kShadowDepth = 6;
constexpr int kMenuDepth = 4;
constexpr int kExitFrames = 2;
constexpr int kExitAnchor = 32;

// One layer of the preview: its picture per character ("heads_dorvik.tga"),
// the image table's name, and how the picture is cut.
struct Layer
{
    const char* prefix;
    const char* imageName;
    // The cut area may be wider than the frames need: the heads use 3 times 128, or 384, of 512
    // columns, while the bodies fill 3 times 256, or 768.
    NDSIntRect source;
    int frames;
    int frameWidth;
    int frameHeight;
    int depth;
    // Both positions are indexes into m_positions and are used unchecked, so they must stay below
    // kPositionCount.
    int girlPosition;
    int boyPosition;
};

using State = AvatarCustomizationState;
const Layer kHeads{"heads_", "HeadImage", NDSIntRect(0, 0, 512, 128), 3, 128, 128, kLayerDepth,
                   State::kHeadGirl, State::kHeadBoy};
// The hats' fourth frame is the bare head.
const Layer kHats{"huts_", "HutImage", NDSIntRect(0, 0, 512, 128), 4, 128, 128, kLayerDepth,
                  State::kHatGirl, State::kHatBoy};
const Layer kBodies{"bodys_", "BodyImage", NDSIntRect(0, 0, 768, 512), 3, 256, 512, kLayerDepth,
                    State::kBodyGirl, State::kBodyBoy};
const Layer kShadow{"shadow_", "ShadowImage", NDSIntRect(0, 0, 512, 128), 1, 512, 128, kShadowDepth,
                    State::kShadowGirl, State::kShadowBoy};

// With the prefix heads_ and girl true, the path ends in heads_lumsa.tga; a new layer needs a
// picture for both names.
std::string CharacterPicture(const char* prefix, bool girl)
{
    return std::string(kPictureFolder) + prefix + (girl ? kGirlName : kBoyName) + ".tga";
}

void RenderSprite(Sprite* sprite)
{
    if (sprite != nullptr)
        sprite->Render();
}

void RenderButton(Button* button)
{
    if (button != nullptr)
        button->Render();
}

void UpdateButton(Button* button, float seconds)
{
    if (button != nullptr)
        button->Update(seconds);
}

void ShowFrame(Sprite* sprite, int frame, const char* what)
{
    // The choices come from career data and are not checked when read, so BoundedFrame holds them
    // against the sprite before SetFrame sees them.
    if (sprite != nullptr)
        sprite->SetFrame(BoundedFrame(*sprite, frame, what));
}
}

AvatarCustomizationState::AvatarCustomizationState() = default;

AvatarCustomizationState::~AvatarCustomizationState() = default;

void AvatarCustomizationState::InitState()
{
    BaseState::InitState();
    SetBackState(kBackStateName);
    // Must come before BuildScreen, which copies the positions into sprites and buttons once;
    // values read later would move nothing.
    LoadSceneXml(kSceneFile);
    BuildScreen();
    m_frame = std::make_unique<FrontEndFrame>(kTitleKey);
    HideHud(kHudAll);
}

void AvatarCustomizationState::LoadScene(const XmlNode* node)
{
    if (node == nullptr)
        return;
    const XmlNode* positions = node->FindChild("Positions");
    if (positions == nullptr)
        return;
    // Children are matched to positions by order, so the scene file must list them in the order of
    // the position indexes. Surplus children are ignored, and with too few the remaining positions
    // keep the values they had.
    const int count = positions->GetChildCount() < kPositionCount ? positions->GetChildCount() : kPositionCount;
    for (int i = 0; i < count; ++i)
    {
        int point[2] = {};
        SceneDescription::ReadPoint(*positions->GetChild(i), point);
        m_positions[i] = Point{point[0], point[1]};
    }
}

const AvatarCustomizationState::Point& AvatarCustomizationState::GetPosition(int index) const
{
    // Static because the method returns a reference, which has to stay valid after a call with a
    // bad index.
    static const Point kNone;
    return index >= 0 && index < kPositionCount ? m_positions[index] : kNone;
}

void AvatarCustomizationState::BuildScreen()
{
    m_background.Load(kBackground);
    const GameData* career = GameData::Instance();
    // Any character but the girl dresses the boy, as the menu's icons do.
    const bool girl = career->GetCharacter() == AvatarChooseState::kGirl;
    BuildSprites(girl);
    BuildButtons();

    // The path string is a temporary that dies at the end of this statement, so the menu bar must
    // not keep the pointer.
    m_menu = std::make_unique<PcMenuBar>(
        (std::string(kPictureFolder) + "menuicons_" + (girl ? kGirlName : kBoyName) + ".tga").c_str(), kEntryCount,
        nullptr, kMenuDepth, true);
    m_menu->RegisterListener(this);

    m_hat = career->GetAvatarHat();
    m_hairColour = career->GetAvatarHairColour();
    m_clothColour = career->GetAvatarClothColour();
    ShowChoices();
}

void AvatarCustomizationState::BuildSprites(bool girl)
{
    auto make = [&](const Layer& layer) -> std::unique_ptr<ImageSprite> {
        NDSImage* image = m_scene.AddImage(layer.imageName, CharacterPicture(layer.prefix, girl).c_str());
        // A missing picture leaves its layer null; rendering and ShowFrame skip it, so the rest of
        // the preview still shows.
        if (image == nullptr)
            return nullptr;
        auto sprite =
            std::make_unique<ImageSprite>(image, layer.source, layer.frames, layer.frameWidth, layer.frameHeight);
        const Point& at = m_positions[girl ? layer.girlPosition : layer.boyPosition];
        sprite->x = at.x;
        sprite->y = at.y;
        sprite->SetDepth(layer.depth);
        return sprite;
    };
    m_headSprite = make(kHeads);
    m_hatSprite = make(kHats);
    m_bodySprite = make(kBodies);
    m_shadowSprite = make(kShadow);
}

void AvatarCustomizationState::BuildButtons()
{
    const Point& ok = m_positions[kOkPosition];
    m_okButton = FrontEndFrame::MakeOkButton(m_scene, ok.x, ok.y, this);

    // Through its own image handle: the info box shares the picture.
    m_exitButton = std::make_unique<Button>(NDSImage::Create(kExitPicture), kExitFrames);
    Sprite* exitSprite = m_exitButton->GetSprite();
    // This image is created here and not through m_scene like the layers, so the sprite is made
    // its owner.
    exitSprite->owns = true;
    exitSprite->SetAnchor(kExitAnchor, kExitAnchor, -1);
    PlaceButton(m_exitButton.get(),
                NDSPoint3{m_positions[kExitPosition].x, m_positions[kExitPosition].y, FrontEndFrame::kOkDepth});
    m_exitButton->RegisterListener(this);
}

void AvatarCustomizationState::ExitState()
{
    GameData* career = GameData::Instance();
    // Saving on exit, not in GoOn, means that leaving by the exit button keeps the changes as
    // well.
    career->SetAvatarHat(m_hat);
    career->SetAvatarHairColour(m_hairColour);
    career->SetAvatarClothColour(m_clothColour);
    m_frame.reset();
    m_headSprite.reset();
    m_hatSprite.reset();
    m_bodySprite.reset();
    m_shadowSprite.reset();
    m_okButton.reset();
    m_exitButton.reset();
    m_menu.reset();
    m_background.Release();
    BaseState::ExitState();
}

void AvatarCustomizationState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    if (!m_done)
    {
        UpdateButton(m_okButton.get(), seconds);
        UpdateButton(m_exitButton.get(), seconds);
        m_menu->Update(seconds);
    }
    SetMusic(kMusicMenu);
    if (Input::WasPressed(NDSInputMapperPW::kConfirm))
        GoOn();
}

void AvatarCustomizationState::GoOn()
{
    SwitchManager* switches = SwitchManager::Instance();
    if (switches->CanSwitch())
        switches->RequestSwitch(kNextState, GameLoop::kRequestScreen, 0);
    m_done = true;
}

void AvatarCustomizationState::RenderState()
{
    BaseState::RenderState();
    RenderOverlay();
    if (m_frame != nullptr)
        m_frame->RenderTitle();
}

void AvatarCustomizationState::RenderOverlay()
{
    m_background.Render();
    // Body, head and hat share one depth, so these calls run from the bottom layer up, with the
    // hat after the head it covers.
    RenderSprite(m_shadowSprite.get());
    RenderSprite(m_bodySprite.get());
    RenderSprite(m_headSprite.get());
    RenderSprite(m_hatSprite.get());
    if (m_frame != nullptr)
        m_frame->RenderLowerBand();
    RenderButton(m_okButton.get());
    RenderButton(m_exitButton.get());
    if (m_menu != nullptr)
        m_menu->Render();
    BaseState::RenderOverlay();
}

bool AvatarCustomizationState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (BaseState::OnMessage(sender, messageId, param) || sender == nullptr)
        return true;
    if (sender == m_menu.get())
    {
        if (messageId == sender->GetMessageId("Selected"))
            ApplyEntry(param);
        return false;
    }
    if (messageId != sender->GetMessageId("Clicked"))
        return false;
    if (sender == m_okButton.get())
        GoOn();
    else if (sender == m_exitButton.get())
        GoBack();
    return false;
}

void AvatarCustomizationState::ApplyEntry(int entry)
{
    if (entry < 0 || entry >= kEntryCount)
    {
        DebugError("AvatarCustomizationState: no dressing entry %d\n", entry);
        return;
    }
    // Entries lie in blocks of kChoicesPerKind: clothing, hats, then hair colours. The remainder
    // is the place within the block, which holds only while kFirstHatEntry and kFirstHairEntry are
    // multiples of the block size. With a size of 3, for instance, entry 4 would give 1, the
    // second choice of its block.
    const int choice = entry % kChoicesPerKind;
    if (entry < kFirstHatEntry)
    {
        m_clothColour = choice;
    }
    else if (entry < kFirstHairEntry)
    {
        m_hat = choice;
    }
    else
    {
        // A new hair colour shows the bare head; a hat can be chosen again.
        m_hairColour = choice;
        m_hat = kNoHat;
    }
    // Sets the three layers afresh, as one entry can change two of them: a hair colour also
    // changes the hat.
    ShowChoices();
}

void AvatarCustomizationState::ShowChoices()
{
    // The choice is used directly as a frame number, so kNoHat must be the index of the hat
    // picture's bare frame.
    ShowFrame(m_hatSprite.get(), m_hat, "AvatarCustomizationState hat");
    ShowFrame(m_headSprite.get(), m_hairColour, "AvatarCustomizationState hair colour");
    ShowFrame(m_bodySprite.get(), m_clothColour, "AvatarCustomizationState clothing colour");
}
