/*
 * Runs the pause menu as a state machine. The constructor builds the widgets once, and from then
 * on m_menuState decides what Update runs and what Render draws. Choosing an entry, by touching
 * its text or through a button's message, only stores a state; Update acts on it when it next
 * reads m_menuState. Leaving the menu, by resuming or by switching to another state, unpauses both
 * screens and ends in Reset, so the same object serves the next pause.
 */
#include "framework/PauseMenu.h"

#include "app/input/Input.h"
#include "core/Color.h"
#include "framework/GameLoop.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/OptionsOverlay.h"
#include "framework/SwitchManager.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextureManager.h"

#include <string>

namespace
{
// createOptions is read only in PauseMenu's constructor, so SetHooks has to run before the menu is
// made. careerSfxVolume is read again at each resume.
PauseMenu::Hooks g_hooks;

struct EntryInfo
{
    const char* textKey;
    PauseMenu::MenuState chosen;
};

// Indexed by PauseMenu::Entry, so the rows must keep the enum's order. The button image follows
// the same order: entry i takes its frames from row kButtonSize * i.
constexpr EntryInfo kEntries[PauseMenu::kEntryCount] = {
    {"PauseExitGame", PauseMenu::kQuitQueryRequested},
    {"PauseLoadGame", PauseMenu::kToCareer},
    {"PauseContinueGame", PauseMenu::kResume},
    {"PauseOptions", PauseMenu::kOptionsRequested},
};

constexpr float kDimAlpha = 0.6f;
constexpr int kDimDepth = 1;
constexpr int kBackgroundDepth = 1;
constexpr int kOptionsBoxWidth = 512;
constexpr int kOptionsBoxHeight = 256;
constexpr int kQuitBoxLines = 3;
// The button strip: a row of two frames per entry.
constexpr int kButtonSourceHeight = 128;
// The quit query's body moves right, its buttons up into the pause box.
constexpr int kQuitBodyShift = 128;
constexpr int kQuitButtonsShift = -132;
const char* const kHighlightOpen = "<color 0 255 0>";
const char* const kHighlightClose = "</color>";

std::string EntryText(int entry)
{
    return NDSTextManager::Instance()->FormatText(kEntries[entry].textKey);
}

std::unique_ptr<ImageSprite> WholePicture(const char* path)
{
    NDSImage* image = NDSImage::Create(path);
    auto sprite = std::make_unique<ImageSprite>(image, NDSIntRect(0, 0, image->width, image->height));
    sprite->owns = true;
    sprite->x = PauseMenu::kBackgroundX;
    sprite->y = PauseMenu::kBackgroundY;
    sprite->depth = kBackgroundDepth;
    return sprite;
}
}

void PauseMenu::SetHooks(const Hooks& hooks)
{
    g_hooks = hooks;
}

PauseMenu::PauseMenu()
{
    Build();
    if (g_hooks.createOptions != nullptr)
        m_options = g_hooks.createOptions();
    // Lets the overlay's "ReturnFromOptions" reach OnMessage, which is the way back from
    // kOptionsShown when an overlay exists.
    if (m_options != nullptr)
        m_options->RegisterListener(this);
    // Has to follow Build, because Reset writes the body of m_quitBox.
    Reset();
}

PauseMenu::~PauseMenu()
{
    // The buttons' sprites share the button image: they go first.
    for (std::unique_ptr<Button>& button : m_buttons)
        button.reset();
    // Members are destroyed only after this body ends, so their declaration order alone would drop
    // the buttons too late for this call.
    if (m_buttonImage != nullptr)
        m_buttonImage->Release();
}

void PauseMenu::BuildBackground()
{
    m_backgroundTop = WholePicture(kBackgroundTopPath);
    m_backgroundLine = WholePicture(kBackgroundLinePath);
    m_backgroundBottom = WholePicture(kBackgroundBottomPath);
}

void PauseMenu::Build()
{
    BuildBackground();

    m_quitBox = std::make_unique<NDSMessageBox>("", NDSTextManager::Instance()->FormatText(kQuitQueryKey),
                                                NDSMessageBox::kOkCancel, kQuitBoxLines);
    m_quitBox->MoveElement(kQuitBodyShift, 0, NDSMessageBox::kBody);
    m_quitBox->MoveElement(0, kQuitButtonsShift, NDSMessageBox::kOkBesideCancel);
    m_quitBox->MoveElement(0, kQuitButtonsShift, NDSMessageBox::kCancel);
    // The box's answers, "OkClicked" and "CancelClicked", arrive in OnMessage.
    m_quitBox->RegisterListener(this);
    // Shown only when the player chooses to exit.
    m_quitBox->visible = false;

    Texture* optionsBox = TextureManager::Instance()->GetTexture(kOptionsBoxPath, nullptr, false);
    m_optionsBox = std::make_unique<TextureSprite>(optionsBox, NDSIntRect(0, 0, kOptionsBoxWidth, kOptionsBoxHeight));
    m_optionsBox->owns = true;
    m_optionsBox->x = kBackgroundX;
    m_optionsBox->y = kBackgroundY;

    m_buttonImage.reset(NDSImage::Create(kButtonsPath));
    for (int i = 0; i < kEntryCount; ++i)
    {
        // Buttons and texts are placed from the top picture's position at build time, so moving
        // that picture later would leave them behind. With the present constants bx is 256 + 64 =
        // 320, and by is 256 + 25 + 57 * i: 281, 338, 395 and 452. The first text's origin is then
        // (360, 277).
        const int bx = m_backgroundTop->x + kButtonOffsetX;
        const int by = m_backgroundTop->y + kButtonOffsetY + kButtonSpacing * i;
        auto* sprite = new ImageSprite(m_buttonImage.get(), NDSIntRect(0, kButtonSize * i, 2 * kButtonSize, kButtonSourceHeight), 2,
                                       kButtonSize, kButtonSize);
        sprite->SetAnchor(0, 0, -1);
        sprite->x = bx;
        sprite->y = by;
        sprite->depth = 0;
        auto button = std::make_unique<Button>(sprite, 2);
        // The sprite was made with a bare new; this hands it to the button. The image under it
        // stays with m_buttonImage, shared by all four entries.
        button->SetOwnsSprite(true);
        button->RegisterListener(this);
        m_buttons[static_cast<size_t>(i)] = std::move(button);

        auto text = std::make_unique<NDSTextBox>(kTextWidth, kTextHeight);
        text->horizontalAlignment = NDSTextBox::kDefaultHorizontalAlignment;
        text->SetOrigin(bx + kTextOffsetX, by + kTextOffsetY);
        m_entryTexts[static_cast<size_t>(i)] = std::move(text);
        // Needs both the button and the text of this entry already stored in their arrays, since
        // ShowEntry dereferences both.
        ShowEntry(i, false);
    }
}

void PauseMenu::ShowEntry(int entry, bool highlighted)
{
    NDSTextBox& text = *m_entryTexts[static_cast<size_t>(entry)];
    Sprite* sprite = m_buttons[static_cast<size_t>(entry)]->GetSprite();
    if (highlighted)
    {
        text.SetText((kHighlightOpen + EntryText(entry) + kHighlightClose).c_str());
        text.SetScale(kSelectedScale, kSelectedScale);
        sprite->SetFrame(1);
    }
    else
    {
        text.SetText(EntryText(entry).c_str());
        text.SetScale(kPlainScale, kPlainScale);
        sprite->SetFrame(0);
    }
}

// Leaves m_quitBox->visible alone, so whoever closes the quit query must hide the box as well.
void PauseMenu::Reset()
{
    m_menuState = kJustReset;
    m_selected = -1;
    m_escapeReleased = false;
    m_quitBox->SetBody(NDSTextManager::Instance()->FormatText(kQuitQueryKey));
}

// Only records the state. An index outside 0..3 is ignored and the current state stays.
void PauseMenu::Select(int entry)
{
    if (entry >= 0 && entry < kEntryCount)
        m_menuState = kEntries[entry].chosen;
}

void PauseMenu::UpdateMenu(int stylusX, int stylusY)
{
    // The pause key wins over the stylus: the entries are not looked at in an update that closes
    // the menu.
    if (Input::WasPressed(NDSInputMapperPW::kPause))
    {
        m_menuState = kResume;
        return;
    }
    const int point[2] = {stylusX, stylusY};
    for (int i = 0; i < kEntryCount; ++i)
    {
        Button& button = *m_buttons[static_cast<size_t>(i)];
        button.Update(0.0f);
        // Nothing here clears m_selected, so the last entry pointed at stays highlighted after the
        // stylus moves off it.
        if (button.HitTest(stylusX, stylusY))
            m_selected = i;
        if (m_entryTexts[static_cast<size_t>(i)]->clip.Contains(point))
        {
            m_selected = i;
            // Tests for a held touch, not a fresh one, so sliding onto a text while touching also
            // chooses it. The new state keeps the next Update out of this method, so holding on
            // does not repeat the click sound.
            if (Input::IsDown(NDSInputMapperPW::kTouching))
            {
                Select(i);
                NDSSoundEngine::Instance()->PlaySound(kClickSound);
            }
        }
    }
    // Redraws all entries so that one at most is highlighted, and none while m_selected is -1.
    for (int i = 0; i < kEntryCount; ++i)
        ShowEntry(i, i == m_selected);
}

void PauseMenu::Resume()
{
    // Must come before Reset, which sets m_selected to -1 and so loses track of the entry to turn
    // plain.
    if (m_selected >= 0)
        ShowEntry(m_selected, false);
    GameLoop* loop = GameLoop::Instance();
    loop->SetPaused(false, GameLoop::kSubScreen, m_cursorAfterPause, true);
    loop->SetPaused(false, GameLoop::kMainScreen, m_cursorAfterPause, true);
    Reset();
    if (g_hooks.careerSfxVolume != nullptr)
        NDSSoundEngine::Instance()->SetSfxVolume(g_hooks.careerSfxVolume());
    loop->SetCursorVisible(m_cursorAfterPause);
}

void PauseMenu::SwitchTo(const char* target)
{
    SwitchManager* switches = SwitchManager::Instance();
    if (switches->CanSwitch())
        switches->RequestSwitch(target, GameLoop::kRequestScreen, 0);
    // Both screens are unpaused and the menu is reset whether or not a switch was requested.
    // Unlike Resume, this passes true and not m_cursorAfterPause.
    GameLoop* loop = GameLoop::Instance();
    loop->SetPaused(false, GameLoop::kSubScreen, true, true);
    loop->SetPaused(false, GameLoop::kMainScreen, true, true);
    Reset();
}

void PauseMenu::Update(float seconds)
{
    // A latch: once the key has been seen up it stays set until the next Reset.
    if (!m_escapeReleased && Input::IsUp(NDSInputMapperPW::kPause))
        m_escapeReleased = true;
    const int stylusX = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int stylusY = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));

    switch (m_menuState)
    {
    case kJustReset:
        m_menuState = kMenu;
        [[fallthrough]];
    case kMenu:
        if (m_escapeReleased)
            UpdateMenu(stylusX, stylusY);
        break;
    // The requested states last for one Update: they do the entry work once, then fall through so
    // the box or overlay is updated in the same call.
    case kQuitQueryRequested:
        m_menuState = kQuitQueryShown;
        m_selected = -1;
        m_quitBox->visible = true;
        [[fallthrough]];
    case kQuitQueryShown:
        m_quitBox->Update(seconds);
        break;
    case kOptionsRequested:
        m_menuState = kOptionsShown;
        for (int i = 0; i < kEntryCount; ++i)
            ShowEntry(i, false);
        [[fallthrough]];
    case kOptionsShown:
        // Without an overlay there is nothing to show: back to the menu.
        if (m_options != nullptr)
            m_options->Update(seconds);
        else
            Reset();
        break;
    case kResume:
        Resume();
        break;
    case kToCredits:
        SwitchTo(kCreditsState);
        break;
    case kToCareerByLoad:
    case kToCareer:
        SwitchTo(kCareerState);
        break;
    default:
        break;
    }
}

// Message ids are looked up by name on the sender, so the sender is identified first and its ids
// compared afterwards.
bool PauseMenu::OnMessage(NDSMessageServer* sender, int messageId, int)
{
    if (sender == m_quitBox.get())
    {
        if (messageId == sender->GetMessageId("OkClicked"))
        {
            m_menuState = kToCredits;
            m_quitBox->visible = false;
        }
        else if (messageId == sender->GetMessageId("CancelClicked"))
        {
            // Cancelling also clears m_escapeReleased, so the menu waits to see the pause key up
            // again before it takes input.
            Reset();
            m_quitBox->visible = false;
        }
        return false;
    }
    if (m_options != nullptr && sender == m_options.get())
    {
        if (messageId == sender->GetMessageId("ReturnFromOptions"))
            Reset();
        return false;
    }
    for (int i = 0; i < kEntryCount; ++i)
    {
        if (sender != m_buttons[static_cast<size_t>(i)].get())
            continue;
        // A click chooses the entry just as touching its text does; a press only moves the
        // highlight.
        if (messageId == sender->GetMessageId("Clicked"))
            Select(i);
        else if (messageId == sender->GetMessageId("Pressed"))
            m_selected = i;
        break;
    }
    return false;
}

void PauseMenu::RenderBackground()
{
    m_backgroundTop->Render();
    int y = m_backgroundTop->y + m_backgroundTop->frameHeight;
    for (int k = 0; k < kBackgroundLines; ++k)
    {
        m_backgroundLine->x = m_backgroundTop->x;
        m_backgroundLine->y = y;
        m_backgroundLine->Render();
        y += m_backgroundLine->frameHeight;
    }
    m_backgroundBottom->x = m_backgroundTop->x;
    m_backgroundBottom->y = y;
    m_backgroundBottom->Render();
}

void PauseMenu::Render()
{
    GraphicsManager::Instance()->DrawRect(
        NDSIntRect(0, 0, GraphicsManager::kScreenWidth, GraphicsManager::kScreenHeight), kDimDepth,
        Color(0.0f, 0.0f, 0.0f, kDimAlpha));
    if (m_menuState == kMenu || m_menuState == kJustReset)
    {
        RenderBackground();
        for (const std::unique_ptr<Button>& button : m_buttons)
            button->Render();
        for (const std::unique_ptr<NDSTextBox>& text : m_entryTexts)
            text->Render();
    }
    else if (m_menuState == kOptionsShown)
    {
        m_optionsBox->Render();
        if (m_options != nullptr)
            m_options->Render();
    }
    // Called in every state; the box's visible flag, set when the query opens and cleared on an
    // answer, marks whether it is showing.
    m_quitBox->Render();
}
