/*
 * Shows the two languages as frames of one icon sprite and stores the choice in GameData.
 * InitState builds each sprite from a picture in m_scene and puts a Button on the arrows and OK; a
 * missing picture leaves the pointers null, and the update, render and click code passes over
 * them. Clicks reach OnMessage and keys are read in UpdateState, and both lead to Toggle or
 * Confirm. Confirm requests the next state, while the language itself is written later, in
 * ExitState.
 */
#include "states/LanguageState.h"

#include "app/input/Input.h"
#include "framework/GameLoop.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/Sprite.h"
#include "pet/GameData.h"

PW_REGISTER_CLASS(GameStateRegistry, GameState, LanguageState)

namespace
{
constexpr int kDepth = 1;
constexpr int kButtonFrames = 3;
constexpr int kArrowFrameWidth = 16;
constexpr int kArrowFrameHeight = 64;
constexpr int kArrowSourceSize = 64;
constexpr int kOkFrameSize = 64;
constexpr int kOkHitWidth = 52;
constexpr int kOkHitHeight = 53;
constexpr int kIconFrames = 2;
constexpr int kIconFrameSize = 512;

// Null when the picture is missing (the image table logged it); the screen
// then goes without that element.
std::unique_ptr<ImageSprite> MakeSprite(NDSImage* image, const NDSIntRect& source, int frames, int width, int height,
                                        int x, int y)
{
    if (image == nullptr)
        return nullptr;
    auto sprite = std::make_unique<ImageSprite>(image, source, frames, width, height);
    sprite->x = x;
    sprite->y = y;
    sprite->SetDepth(kDepth);
    return sprite;
}

// The button works on the caller's sprite, which the caller goes on owning, so the sprite has to
// live as long as the button. A null sprite gives a null button.
std::unique_ptr<Button> MakeButton(ImageSprite* sprite, NDSMessageListener* listener)
{
    if (sprite == nullptr)
        return nullptr;
    auto button = std::make_unique<Button>(sprite, kButtonFrames);
    button->RegisterListener(listener);
    return button;
}

void UpdateLanguageButton(Button* button, float seconds)
{
    if (button != nullptr)
        button->Update(seconds);
}

void RenderLanguageButton(Button* button)
{
    if (button != nullptr)
        button->Render();
}
}

LanguageState::LanguageState() = default;

LanguageState::~LanguageState()
{
    DestroyElements();
}

void LanguageState::InitState()
{
    BaseState::InitState();
    HideHud(kHudAll);
    m_background.Load(kBackground);

    NDSImage* arrows = m_scene.AddImage("arrowImage", kArrowPicture);
    // Both arrows share one picture: next uses the 64 x 64 square at row 64, previous the one at
    // row 0.
    m_nextSprite = MakeSprite(arrows, NDSIntRect(0, kArrowSourceSize, kArrowSourceSize, kArrowSourceSize), kButtonFrames,
                              kArrowFrameWidth, kArrowFrameHeight, kNextX, kArrowY);
    m_nextButton = MakeButton(m_nextSprite.get(), this);
    m_previousSprite = MakeSprite(arrows, NDSIntRect(0, 0, kArrowSourceSize, kArrowSourceSize), kButtonFrames,
                                  kArrowFrameWidth, kArrowFrameHeight, kPreviousX, kArrowY);
    m_previousButton = MakeButton(m_previousSprite.get(), this);

    NDSImage* ok = m_scene.AddImage("buttonImage", kOkPicture);
    m_okSprite = MakeSprite(ok, NDSIntRect(0, 0, kButtonFrames * kOkFrameSize, kOkFrameSize), kButtonFrames,
                            kOkFrameSize, kOkFrameSize, kOkX, kOkY);
    m_okButton = MakeButton(m_okSprite.get(), this);
    // Clicks count on 52 x 53 of the 64 x 64 frame, which leaves its right and lower margins out.
    if (m_okButton != nullptr)
        m_okButton->SetHitRect(NDSIntRect(0, 0, kOkHitWidth, kOkHitHeight));

    NDSImage* icons = m_scene.AddImage("iconImage", kIconPicture);
    m_languageIcons = MakeSprite(icons, NDSIntRect(0, 0, kIconFrames * kIconFrameSize, kIconFrameSize), kIconFrames,
                                 kIconFrameSize, kIconFrameSize, kIconX, kIconY);
    // The Language values serve as frame numbers: kGerman shows frame 0, kEnglish frame 1.
    if (m_languageIcons != nullptr)
        m_languageIcons->SetFrame(m_language);
}

void LanguageState::DestroyElements()
{
    // Buttons go before the sprites they point to. Left to the members' own destruction, the
    // buttons' sprites would go first, since they are declared after the buttons.
    m_previousButton.reset();
    m_nextButton.reset();
    m_okButton.reset();
    m_previousSprite.reset();
    m_nextSprite.reset();
    m_okSprite.reset();
    m_languageIcons.reset();
}

void LanguageState::ExitState()
{
    DestroyElements();
    // Written whenever the state is left, whether or not OK was pressed.
    GameData::Instance()->SetLanguage(m_language);
    BaseState::ExitState();
    m_background.Release();
}

void LanguageState::UpdateState(float seconds)
{
    BaseState::UpdateState(seconds);
    // Once confirmed, the buttons get no more updates while the switch is pending.
    if (!m_confirmed)
    {
        UpdateLanguageButton(m_okButton.get(), seconds);
        UpdateLanguageButton(m_nextButton.get(), seconds);
        UpdateLanguageButton(m_previousButton.get(), seconds);
    }
    // Enter wins over the arrow keys when both are pressed in one frame.
    if (Input::WasPressed(NDSInputMapperPW::kConfirm))
        Confirm();
    else if (Input::WasPressed(NDSInputMapperPW::kLeft) || Input::WasPressed(NDSInputMapperPW::kRight))
        Toggle();
}

void LanguageState::RenderState()
{
    BaseState::RenderState();
    m_background.Render();
    if (m_languageIcons != nullptr)
        m_languageIcons->Render();
    RenderLanguageButton(m_okButton.get());
    RenderLanguageButton(m_nextButton.get());
    RenderLanguageButton(m_previousButton.get());
    RenderOverlay();
}

bool LanguageState::OnMessage(NDSMessageServer* sender, int messageId, int param)
{
    if (BaseState::OnMessage(sender, messageId, param) || sender == nullptr ||
        messageId != sender->GetMessageId("Clicked"))
        return true;
    // A null sender has already returned above, so a missing button, which is null too, cannot be
    // matched by mistake.
    if (sender == m_okButton.get())
        Confirm();
    else if (sender == m_nextButton.get() || sender == m_previousButton.get())
        Toggle();
    return false;
}

void LanguageState::Toggle()
{
    // With two languages either arrow has the same effect, so no direction is passed.
    m_language = m_language == kGerman ? kEnglish : kGerman;
    if (m_languageIcons != nullptr)
        m_languageIcons->SetFrame(m_language);
}

void LanguageState::Confirm()
{
    m_confirmed = true;
    if (SwitchManager::Instance()->CanSwitch())
        GameLoop::Instance()->SetPendingState(kNextState, GameLoop::kMainScreen, 0);
}
