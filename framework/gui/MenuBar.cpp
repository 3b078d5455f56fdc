/*
 * Runs a vertical list of icon buttons that slides in from the left, scrolls through a window of
 * kWindow entries and reports to its listeners. Update drives it: touches and keys change the
 * state, Slide advances m_slide, and Layout derives the x places from that one number, while
 * PlaceEntries and PlaceHighlight set y from m_first and m_selectedInView. Button clicks come in
 * through OnMessage and leave as "Changed" or "Selected". A listener may delete the bar during
 * such a message, so no member is touched after Send without a check. Render draws the places last
 * computed.
 */
#include "framework/gui/MenuBar.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "framework/GameLoop.h"
#include "framework/NDSImage.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/Button.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/TextDisplay.h"

#include <algorithm>

namespace
{
constexpr int kArrowSize = 64;
constexpr int kPanelX = 160;
constexpr int kPanelY = 92;
constexpr int kPanelWidth = 356;
constexpr int kPanelHeight = 584;
constexpr int kTextIndent = 16;
constexpr int kDescriptionTop = 64;
constexpr int kDescriptionWidth = 324;
constexpr int kEntryX = 24;
constexpr int kIconSize = 64;
constexpr int kIconFrames = 4;
constexpr int kMenuButtonFrames = 3;
constexpr int kTabWidth = 64;
constexpr int kTabHeight = 1024;
constexpr int kTextOffsetY = 16;
constexpr const char* kEntryFont = "sharp16";
// The tab: a touch at the left edge pulls the bar open, one right of it
// pushes it shut.
constexpr int kPullX = 32;
constexpr int kPushX = 224;

int ListHeight(int count)
{
    if (count > MenuBar::kWindow - 1)
        return 568;
    if (count < 2)
        return kIconSize * count;
    return MenuBar::kStep * count - 8;
}
}

MenuBar::MenuBar(const char* descriptionText, const char* iconPicture, int count, const std::string* textKeys,
                 bool slideIn, int depth, bool wide)
    : m_descriptionText(descriptionText != nullptr ? descriptionText : "")
    , m_count(count > 0 ? count : 0)
    , m_depth(depth)
    , m_wide(wide)
{
    if (count < 0)
        DebugError("MenuBar: %d entries asked for; the bar has none\n", count);
    // Centres the list in the 640 units below y 64: a full window gives (640 - 568) / 2 + 64 =
    // 100, one entry 352 and none 384.
    m_listTop = (640 - ListHeight(m_count)) / 2 + 64;
    // Four sprites share kPicture, so none of them owns it: deleting an owner would take the
    // texture from the rest.
    m_upArrow = MakeTextureSprite(kPicture, NDSIntRect(64, 768, 2 * kArrowSize, kArrowSize), 2, kArrowSize,
                                  kArrowSize, false);
    m_downArrow = MakeTextureSprite(kPicture, NDSIntRect(64, 832, 2 * kArrowSize, kArrowSize), 2, kArrowSize,
                                    kArrowSize, false);
    m_panel = MakeTextureSprite(kPicture, NDSIntRect(0, 0, kPanelWidth, kPanelHeight), false);
    m_highlight = MakeTextureSprite(kPicture, NDSIntRect(64, 640, 160, 77), false);
    PlaceSprite(m_panel.get(), NDSPoint3{kPanelX, kPanelY, depth});

    m_iconImage.reset(NDSImage::Create(iconPicture != nullptr ? iconPicture : ""));
    for (int i = 0; i < m_count; ++i)
    {
        // Entry i draws from row i of the icon picture, four 64-unit frames side by side, so entry
        // 2 starts at y 128. The bar keeps the image, while the button deletes the sprite.
        auto* sprite = new ImageSprite(m_iconImage.get(), NDSIntRect(0, kIconSize * i, 256, 512), kIconFrames,
                                       kIconSize, kIconSize);
        auto button = std::make_unique<Button>(sprite, kMenuButtonFrames);
        button->SetOwnsSprite(true);
        PlaceSprite(sprite, NDSPoint3{kEntryX, m_listTop + kStep * i, depth});
        button->RegisterListener(this);
        m_entries.push_back(std::move(button));
    }

    m_description = std::make_unique<NDSTextBox>(kDescriptionWidth, kPanelHeight);
    // textKeys must hold at least m_count strings. Null leaves m_entryTexts empty, which
    // SetEntryText, GetEntryText and Render allow for.
    if (textKeys != nullptr)
    {
        const bool hasFont = TextDisplay::Instance()->FindFont(kEntryFont) != nullptr;
        for (int i = 0; i < m_count; ++i)
        {
            auto text = std::make_unique<NDSTextBox>(kPanelWidth, kPanelHeight);
            if (hasFont)
                text->SetFont(kEntryFont);
            text->horizontalAlignment = kTextAlignCentre;
            text->SetText(NDSTextManager::Instance()->GetText(textKeys[i].c_str()).c_str(), 0, kTextOffsetY);
            m_entryTexts.push_back(std::move(text));
        }
    }

    PlaceSprite(m_upArrow.get(), NDSPoint3{kEntryX, m_listTop - kArrowSize, depth});
    // Directly below the visible rows: for two or more entries that do not fill the window, this
    // is m_listTop + ListHeight(m_count).
    PlaceSprite(m_downArrow.get(),
                NDSPoint3{kEntryX, std::min(m_count, kWindow) * kStep + m_listTop - 8, depth});
    PlaceSprite(m_highlight.get(), NDSPoint3{0, m_listTop - 2, depth});
    PlaceEntries();

    // 0 is closed, 1 fully open. A bar that starts open skips Slide's first step, and with it the
    // call that shows the cursor.
    m_slide = slideIn ? 0.0f : 1.0f;
    Layout();
    m_state = slideIn ? kStartOpening : kOpen;
}

// Clearing the flag tells an Update still on the stack, which holds its own copy of the pointer,
// to touch no member again.
MenuBar::~MenuBar()
{
    *m_alive = false;
    // The entries draw from the icon picture: they go before it.
    m_entries.clear();
}

int MenuBar::VisibleEnd() const
{
    return std::min(m_count, m_first + kWindow);
}

bool MenuBar::IsEntry(int index) const
{
    if (index >= 0 && index < m_count)
        return true;
    DebugError("MenuBar: no entry %d of %d\n", index, m_count);
    return false;
}

void MenuBar::PlaceEntries()
{
    for (int i = m_first; i < VisibleEnd(); ++i)
        m_entries[static_cast<size_t>(i)]->GetSprite()->y = m_listTop + kStep * (i - m_first);
}

void MenuBar::PlaceHighlight()
{
    m_highlight->y = kStep * m_selectedInView + m_listTop - 2;
}

void MenuBar::Layout()
{
    const float d = m_wide ? 512.0f : 256.0f;
    const float s = m_slide;
    // At slide 0 each part lies d units left of its open place, at 1 on it: a wide bar halfway has
    // its panel at 512 * 0.5 + 160 - 512 = -96.
    m_highlight->x = static_cast<int>(d * s - d);
    m_panel->x = static_cast<int>(d * s + kPanelX - d);
    const int x = static_cast<int>(d * s + kEntryX - d);
    m_upArrow->x = x;
    m_downArrow->x = x;
    for (auto& entry : m_entries)
        entry->GetSprite()->x = x;
    for (auto& text : m_entryTexts)
        text->clip = NDSIntRect(m_panel->x, m_panel->y, kPanelWidth, kPanelHeight);
    m_description->clip =
        NDSIntRect(m_panel->x + kTextIndent, m_panel->y + kDescriptionTop, kDescriptionWidth, kPanelHeight);
}

void MenuBar::Slide(float seconds)
{
    if (m_state == kStartOpening)
    {
        m_state = kOpening;
        GameLoop::Instance()->SetCursorVisible(true);
    }
    if (m_state == kOpening)
    {
        m_slide += seconds;
        // The slide grows by the elapsed seconds, so opening takes about one second. An exact 1
        // stays kOpening until the next step, while closing ends at 0 itself.
        if (m_slide > 1.0f)
        {
            m_slide = 1.0f;
            m_state = kOpen;
        }
    }
    else if (m_state == kClosing)
    {
        m_slide -= seconds;
        if (m_slide <= 0.0f)
        {
            m_slide = 0.0f;
            m_state = kClosed;
        }
    }
}

void MenuBar::ScrollUp()
{
    // The highlight moves inside the window first; the window scrolls only once the highlight is
    // at its edge. At the first entry neither moves, but the sound and the message still go out.
    if (m_selectedInView > 0)
        --m_selectedInView;
    else if (m_first > 0)
        --m_first;
    NDSSoundEngine::Instance()->PlaySound(kSlideSound);
    Send("Changed", GetSelected());
}

void MenuBar::ScrollDown()
{
    // The last row is min(m_count, kWindow) - 1, so a list shorter than the window stops at its
    // own end and never scrolls.
    if (m_selectedInView < std::min(m_count, kWindow) - 1)
        ++m_selectedInView;
    else if (m_first + kWindow < m_count)
        ++m_first;
    NDSSoundEngine::Instance()->PlaySound(kSlideSound);
    Send("Changed", GetSelected());
}

void MenuBar::Update(float seconds)
{
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    if (m_tabEnabled)
    {
        if (Input::GetValue(NDSInputMapperPW::kTouching) != 0.0f)
        {
            // A change of state made here reaches Slide further down in this same Update.
            if (x < kPullX && m_state == kClosed)
                m_state = kStartOpening;
            else if (x > kPushX && m_state == kOpen)
            {
                m_state = kClosing;
                GameLoop::Instance()->SetCursorVisible(cursorOnClose);
            }
        }
        if (Input::WasPressed(NDSInputMapperPW::kConfirm) && m_state == kClosed)
            m_state = kStartOpening;
    }
    if (m_state == kOpen)
    {
        const bool touchBegan = Input::GetValue(NDSInputMapperPW::kTouchBegan) != 0.0f;
        const bool overUp = m_upArrow->HitTest(x, y);
        const bool overDown = m_downArrow->HitTest(x, y);
        m_upArrow->SetFrame(overUp ? 1 : 0);
        m_downArrow->SetFrame(overDown ? 1 : 0);
        // A listener of "Changed" or "Selected" may delete the bar.
        const std::shared_ptr<bool> alive = m_alive;
        if ((overUp && touchBegan) || Input::WasPressed(NDSInputMapperPW::kUp))
            ScrollUp();
        // The local copy keeps the flag readable after the bar is deleted, when m_alive itself is
        // gone.
        if (!*alive)
            return;
        if ((overDown && touchBegan) || Input::WasPressed(NDSInputMapperPW::kDown))
            ScrollDown();
        if (!*alive)
            return;
        // Done after scrolling and before the buttons update, so that they work with their new
        // rows.
        PlaceEntries();
        PlaceHighlight();
        for (auto& entry : m_entries)
        {
            entry->Update(seconds);
            // Leaves before the loop steps on, since the vector it walks went with the bar.
            if (!*alive)
                return;
        }
    }
    else if (m_state != kClosed)
    {
        Slide(seconds);
    }
    // Runs in every state and after Slide, so that x matches this step's slide.
    Layout();
    if (m_wide)
        m_description->SetText(m_descriptionText.c_str());
}

bool MenuBar::OnMessage(NDSMessageServer* sender, int messageId, int)
{
    if (messageId != sender->GetMessageId("Clicked"))
        return false;
    const int selected = GetSelected();
    // A click on the entry already selected confirms it; a click on another visible one only moves
    // the selection there. The bound keeps an empty bar from indexing m_entries.
    if (selected < m_count && sender == m_entries[static_cast<size_t>(selected)].get())
    {
        Send("Selected", selected);
        return true;
    }
    for (int i = m_first; i < VisibleEnd(); ++i)
    {
        if (sender == m_entries[static_cast<size_t>(i)].get())
        {
            m_selectedInView = i - m_first;
            PlaceHighlight();
            Send("Changed", i);
            // The listener may have deleted the bar, so the loop must not test its condition
            // again.
            break;
        }
    }
    return true;
}

void MenuBar::SetSelected(int index)
{
    if (!IsEntry(index))
        return;
    // A short list never scrolls. With two entries more than kWindow, index 0 or 1 becomes the top
    // row; from index 2 on, m_first stays at 2 and the row is index - 2. No "Changed" is sent.
    if (m_count <= kWindow)
    {
        m_first = 0;
        m_selectedInView = index;
    }
    else if (index + kWindow < m_count)
    {
        m_first = index;
        m_selectedInView = 0;
    }
    else
    {
        m_first = m_count - kWindow;
        m_selectedInView = index + kWindow - m_count;
    }
    PlaceEntries();
    PlaceHighlight();
}

void MenuBar::SetTabEnabled(bool enabled)
{
    // Without the flag, Update no longer opens or closes the bar by touch or confirm; the bar
    // stays in the state it has.
    m_tabEnabled = enabled;
    if (!enabled)
    {
        m_tab.reset();
        return;
    }
    if (m_tab == nullptr)
    {
        m_tab = MakeOwnedImageSprite(kTabPicture, NDSIntRect(0, 0, kTabWidth, kTabHeight));
        m_tab->depth = m_depth;
    }
}

Button* MenuBar::GetEntry(int index) const
{
    return index >= 0 && index < m_count ? m_entries[static_cast<size_t>(index)].get() : nullptr;
}

void MenuBar::DisableEntry(int index)
{
    if (IsEntry(index))
        m_entries[static_cast<size_t>(index)]->Disable();
}

void MenuBar::EnableEntry(int index)
{
    if (IsEntry(index))
        m_entries[static_cast<size_t>(index)]->SetEnabled(true);
}

void MenuBar::SetEntryText(int index, const char* text)
{
    if (!IsEntry(index))
        return;
    if (m_entryTexts.empty())
    {
        DebugError("MenuBar::SetEntryText: the bar was made without entry texts\n");
        return;
    }
    m_entryTexts[static_cast<size_t>(index)]->SetText(text != nullptr ? text : "", 0, kTextOffsetY);
}

const NDSTextBox* MenuBar::GetEntryText(int index) const
{
    // Bounded by the texts, not by m_count, since a bar may have entries but no texts.
    return index >= 0 && index < static_cast<int>(m_entryTexts.size()) ? m_entryTexts[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

void MenuBar::SetEntryIcon(int index, int row)
{
    if (!IsEntry(index) || row < 0)
        return;
    Sprite* sprite = m_entries[static_cast<size_t>(index)]->GetSprite();
    // Row 3 puts frame 0 at (0, 192) and frame 1 at (64, 192); the other frames keep their source.
    sprite->SetFrameSource(0, 0, kIconSize * row);
    sprite->SetFrameSource(1, kIconSize, kIconSize * row);
}

bool MenuBar::EntryHitTest(int index, int x, int y) const
{
    if (m_count == 0)
        return false;
    // The index wraps both ways: with 5 entries, 5 means 0 and -1 means 4. Adding m_count is
    // needed because % keeps the sign of the dividend; the check above avoids a division by zero.
    return m_entries[static_cast<size_t>(((index % m_count) + m_count) % m_count)]->HitTest(x, y);
}

void MenuBar::Render()
{
    // The sprites share one depth, so the order of these calls settles what lies on top.
    if (m_wide)
        m_panel->Render();
    m_highlight->Render();
    m_upArrow->Render();
    m_downArrow->Render();
    if (m_tab != nullptr && m_state == kClosed)
        m_tab->Render();
    for (int i = m_first; i < VisibleEnd(); ++i)
        m_entries[static_cast<size_t>(i)]->Render();
    if (m_wide)
    {
        const int selected = GetSelected();
        // Only the selected entry shows its text; the bound skips a bar made without texts and an
        // empty one.
        if (selected < static_cast<int>(m_entryTexts.size()))
            m_entryTexts[static_cast<size_t>(selected)]->Render();
        m_description->Render();
    }
}
