/*
 * Lets the player pick one of two characters from a pair of large pictures. UpdateState turns the
 * stylus and the keys into calls to Select or Confirm, and a click on the OK button reaches
 * Confirm through OnMessage. Select records the choice in m_choice and makes both pictures match
 * it, while GameData stays untouched until Confirm finds that a switch is possible.
 */
#include "states/AvatarChooseState.h"

#include "app/input/Input.h"
#include "framework/GameLoop.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/Sprite.h"
#include "pet/GameData.h"
#include "states/base/FrontEndFrame.h"

PW_REGISTER_CLASS(GameStateRegistry, GameState, AvatarChooseState)

namespace
{
constexpr int kPictureDepth = 6;
constexpr int kPictureFrames = 2;
constexpr int kPictureWidth = 512;
constexpr int kPictureHeight = 768;

// Null when the picture is missing (the image table logged it): the screen
// goes on without it and Enter still chooses.
std::unique_ptr<TextureSprite> MakePicture(NDSImage* image, int x)
{
    if (image == nullptr)
        return nullptr;
    // The source is 1024 by 768 and holds two frames, so the plain look takes columns 0 to 511 and
    // the highlighted one 512 to 1023.
    auto picture = std::make_unique<TextureSprite>(
        image->texture, NDSIntRect(0, 0, kPictureFrames * kPictureWidth, kPictureHeight), kPictureFrames,
        kPictureWidth, kPictureHeight);
    picture->x = x;
    picture->SetDepth(kPictureDepth);
    return picture;
}

void ShowFrame(Sprite* picture, int frame)
{
    if (picture != nullptr)
        picture->SetFrame(frame);
}

bool IsOver(const Sprite* picture, int x, int y)
{
    return picture != nullptr && picture->HitTest(x, y);
}
}

AvatarChooseState::AvatarChooseState() = default;

AvatarChooseState::~AvatarChooseState() = default;

void AvatarChooseState::InitState()
{
    BaseState::InitState();
    m_girlPicture = MakePicture(m_scene.AddImage("lumsaImage", kGirlPicture), kGirlX);
    m_boyPicture = MakePicture(m_scene.AddImage("dorvikImage", kBoyPicture), 0);
    m_okButton = FrontEndFrame::MakeOkButton(m_scene, kOkX, kOkY, this);
    m_background.Load(kBackground);
    m_frame = std::make_unique<FrontEndFrame>(kTitleKey);
    // Has to follow the making of the pictures, since Select passes over null ones and would then
    // set no frame.
    Select(kBoy);
    HideHud(kHudAll);
}

void AvatarChooseState::ExitState()
{
    m_frame.reset();
    m_girlPicture.reset();
    m_boyPicture.reset();
    m_okButton.reset();
    m_background.Release();
    BaseState::ExitState();
}

void AvatarChooseState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    // Goes before the keys, so a confirm in the same frame takes the picture just touched, and
    // Left or Right overrides it.
    FollowStylus();
    if (m_okButton != nullptr)
        m_okButton->Update(seconds);
    if (Input::WasPressed(NDSInputMapperPW::kConfirm))
        Confirm();
    else if (Input::WasPressed(NDSInputMapperPW::kLeft))
        Select(kBoy);
    else if (Input::WasPressed(NDSInputMapperPW::kRight))
        Select(kGirl);
    SetMusic(kMusicMenu);
}

void AvatarChooseState::FollowStylus()
{
    if (Input::GetValue(NDSInputMapperPW::kTouching) == 0.0f)
        return;
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    // The OK button's x of 480 lies within the boy picture's span of 0 to 511. Without this
    // return, pressing it could select the boy while the girl is highlighted.
    if (m_okButton != nullptr && m_okButton->HitTest(x, y))
        return;
    // Zero is kBoy, so a touch on neither picture needs a value of its own.
    int choice = -1;
    if (IsOver(m_boyPicture.get(), x, y))
        choice = kBoy;
    else if (IsOver(m_girlPicture.get(), x, y))
        choice = kGirl;
    if (choice < 0)
        return;
    if (m_okButton != nullptr)
        m_okButton->SetEnabled(true);
    Select(choice);
}

void AvatarChooseState::RenderState()
{
    BaseState::RenderState();
    RenderOverlay();
    if (m_frame != nullptr)
        m_frame->RenderTitle();
}

void AvatarChooseState::RenderOverlay()
{
    m_background.Render();
    if (m_girlPicture != nullptr)
        m_girlPicture->Render();
    if (m_boyPicture != nullptr)
        m_boyPicture->Render();
    if (m_frame != nullptr)
        m_frame->RenderLowerBand();
    if (m_okButton != nullptr)
        m_okButton->Render();
    // The pause menu's box and the hidden HUD parts.
    BaseState::RenderOverlay();
}

bool AvatarChooseState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    // The null test must come before GetMessageId, which is called on the sender.
    if (BaseState::OnMessage(sender, messageId, param) || sender == nullptr ||
        messageId != sender->GetMessageId("Clicked"))
        return true;
    if (sender == m_okButton.get())
        Confirm();
    return false;
}

void AvatarChooseState::Select(int choice)
{
    m_choice = choice;
    ShowFrame(m_boyPicture.get(), choice == kBoy ? kHighlightedFrame : kPlainFrame);
    ShowFrame(m_girlPicture.get(), choice == kGirl ? kHighlightedFrame : kPlainFrame);
}

void AvatarChooseState::Confirm()
{
    SwitchManager* switches = SwitchManager::Instance();
    if (!switches->CanSwitch())
        return;
    // Stored before the request because the next screen reads the character to choose its
    // pictures. A value other than kGirl is saved as kBoy.
    GameData::Instance()->SetCharacter(m_choice == kGirl ? kGirl : kBoy);
    switches->RequestSwitch(kNextState, GameLoop::kRequestScreen, 0);
}
