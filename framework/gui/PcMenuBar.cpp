/*
 * Runs a column of icon buttons that can be opened, closed and scrolled. Update reads the stylus
 * and passes it to the toggle, the arrows and the entries; the buttons answer with "Clicked",
 * which OnMessage turns into a scroll step or a "Selected" message. Entries, texts and caption
 * flags are parallel arrays with one index, and GetEntryInSlot maps a place on screen to that
 * index. Listeners may delete the bar during a message, so code that goes on after one first
 * checks a shared alive flag.
 */
#include "framework/gui/PcMenuBar.h"

#include "app/input/Input.h"
#include "core/Debug.h"
#include "core/XmlNode.h"
#include "framework/NDSInputMapperPW.h"
#include "framework/gui/Button.h"
#include "framework/gui/HudLayout.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "framework/text/NDSTextManager.h"

namespace
{
constexpr const char* kOpenBarPicture = "<PP>\\HUD\\side_menu_open.tga";
constexpr const char* kStandaloneBarPicture = "<PP>\\HUD\\side_menu_standalone.tga";
constexpr const char* kClosedTabPicture = "<PP>\\HUD\\side_menu_closed.tga";
constexpr const char* kArrowsPicture = "<PP>\\HUD\\side_menu_scroller_arrows.tga";
constexpr const char* kTogglePicture = "<PP>\\HUD\\stats_button.tga";
constexpr const char* kIconEdgePicture = "<PP>\\HUD\\side_menu_icon_edge.tga";

constexpr int kPcBarWidth = 128;
constexpr int kPcBarHeight = 512;
constexpr int kArrowWidth = 64;
constexpr int kArrowHeight = 16;
constexpr int kPcButtonFrames = 3;
constexpr int kToggleSize = 32;
constexpr int kEntryAnchor = 32;
constexpr int kIconEdgeDepth = 2;
// What of the bar and of the tab takes the stylus.
constexpr int kOpenHitWidth = 416;
constexpr int kOpenHitHeight = 80;
constexpr int kClosedHitWidth = 80;
constexpr int kClosedHitHeight = 72;
constexpr int kToolTipWidth = 512;
constexpr int kToolTipHeight = 64;
constexpr float kToolTipScale = 0.8f;

// Row 0 of the picture is the back arrow and row 1 the other one. Each row is 3 * 64 = 192 wide
// and 16 high, so row 1 starts at y 16.
std::unique_ptr<Button> MakeArrow(int row)
{
    auto sprite = MakeOwnedImageSprite(kArrowsPicture,
                                       NDSIntRect(0, kArrowHeight * row, kPcButtonFrames * kArrowWidth, kArrowHeight),
                                       kPcButtonFrames, kArrowWidth, kArrowHeight);
    // The button receives the bare pointer from release, so SetOwnsSprite must follow or nobody
    // would delete the sprite.
    auto button = std::make_unique<Button>(sprite.release(), kPcButtonFrames);
    button->SetOwnsSprite(true);
    return button;
}

int Wrapped(int value, int count)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 of 7 gives
    // -1, then 6, then 6. A count of 0 gives 0 instead of a division by zero.
    return count > 0 ? ((value % count) + count) % count : 0;
}
}

PcMenuBar::PcMenuBar(const char* iconPicture, int count, const std::string* textKeys, int baseDepth, bool standalone)
    : m_iconPicture(iconPicture != nullptr ? iconPicture : "")
    , m_count(count > 0 ? count : 0)
    , m_baseDepth(baseDepth)
    , m_standalone(standalone)
    , m_scrolling(count > kVisibleEntries)
{
    if (count < 0)
        DebugError("PcMenuBar: %d entries asked for; the bar has none\n", count);
    // All per-entry arrays get exactly m_count elements, which lets IsEntry guard them with one
    // range check. A given textKeys must therefore hold at least m_count strings.
    m_keys.resize(static_cast<size_t>(m_count));
    m_captions.assign(static_cast<size_t>(m_count), false);
    if (textKeys != nullptr)
        m_keys.assign(textKeys, textKeys + m_count);
    ReadLayout();

    m_bar = MakeOwnedImageSprite(standalone ? kStandaloneBarPicture : kOpenBarPicture,
                                 NDSIntRect(0, 0, kPcBarWidth, kPcBarHeight));
    m_closedTab = MakeOwnedImageSprite(kClosedTabPicture, NDSIntRect(0, 0, kPcBarWidth, kPcBarWidth));
    m_backArrow = MakeArrow(0);
    m_onArrow = MakeArrow(1);
    m_backArrow->RegisterListener(this);
    m_onArrow->RegisterListener(this);
    // Update skips disabled arrows, so a bar that shows all its entries at once cannot be
    // scrolled. Render still draws them.
    if (!m_scrolling)
    {
        m_backArrow->Disable();
        m_onArrow->Disable();
    }
    m_toggle = MakeOwnedImageSprite(kTogglePicture, NDSIntRect(0, 0, 2 * kToggleSize, kToggleSize), 2, kToggleSize,
                                    kToggleSize);
    m_iconEdge = MakeOwnedImageSprite(kIconEdgePicture, NDSIntRect(0, 0, kPcBarWidth, kPcBarHeight));
    // One edge sprite serves all entries. It has the same anchor as they do, so Render can copy an
    // entry's x and y to it unchanged.
    m_iconEdge->SetAnchor(kEntryAnchor, kEntryAnchor, -1);
    // Entry i takes row i of the picture: entry 2 starts at y 128 and is 192 wide, three frames of
    // 64.
    for (int i = 0; i < m_count; ++i)
        m_entries.push_back(MakeEntry(m_iconPicture.c_str(),
                                      NDSIntRect(0, kEntrySize * i, kPcButtonFrames * kEntrySize, kEntrySize)));
    m_toolTip = MakeTextBox(kToolTipWidth, kToolTipHeight, NDSTextBox::kDefaultHorizontalAlignment,
                            NDSTextBox::kDefaultVerticalAlignment, kToolTipScale);
    // Placing comes last because it reaches through the pointers to all the parts made above.
    PlaceParts();
}

// Update and UpdateEntry hold their own reference to the flag, so they can still read it after the
// bar is gone.
PcMenuBar::~PcMenuBar()
{
    *m_alive = false;
}

void PcMenuBar::ReadLayout()
{
    const HudLayout layout(kLayoutPath);
    if (const XmlNode* constants = layout.Find("Constants"))
    {
        // Without this node the tool tip keeps the offset it had before.
        if (const XmlNode* offset = layout.FindIn(constants, "ToolTipOffset"))
            m_toolTipOffset = HudLayout::ReadPoint(*offset);
    }
    layout.ReadPlacements("Positions", m_placements, kPlacementCount);
}

std::unique_ptr<Button> PcMenuBar::MakeEntry(const char* picture, const NDSIntRect& source)
{
    auto sprite = MakeOwnedImageSprite(picture, source, kPcButtonFrames, kEntrySize, kEntrySize);
    // The anchor (32, 32) is the middle of the 64 x 64 frame.
    sprite->SetAnchor(kEntryAnchor, kEntryAnchor, -1);
    sprite->scaleX = kEntryScale;
    sprite->scaleY = kEntryScale;
    auto button = std::make_unique<Button>(sprite.release(), kPcButtonFrames);
    button->SetOwnsSprite(true);
    button->RegisterListener(this);
    return button;
}

void PcMenuBar::PlaceParts()
{
    // A bar keeps the placement of its own kind when the layout is read again.
    PlaceSprite(m_bar.get(), m_placements[m_standalone ? kStandaloneBar : kOpenBar], m_baseDepth);
    PlaceSprite(m_closedTab.get(), m_placements[kClosedTab], m_baseDepth);
    PlaceButton(m_backArrow.get(), m_placements[kBackArrow], m_baseDepth);
    PlaceButton(m_onArrow.get(), m_placements[kOnArrow], m_baseDepth);
    PlaceToggle();
    m_iconEdge->depth = m_baseDepth + kIconEdgeDepth;
    m_toolTip->SetPosition(0, 0, m_toolTipOffset.z + m_baseDepth);
    PlaceEntries();
}

void PcMenuBar::PlaceToggle()
{
    // The frame and the placement both depend on the state, so Open and Close have to call this
    // after changing it.
    const bool open = m_state == kOpen;
    m_toggle->SetFrame(open ? 1 : 0);
    PlaceSprite(m_toggle.get(), m_placements[open ? kToggleOpen : kToggleClosed], m_baseDepth);
}

void PcMenuBar::PlaceEntries()
{
    const NDSPoint3& first = m_placements[kFirstEntry];
    const int shown = m_scrolling ? kVisibleEntries : m_count;
    // Slots are 64 units apart: with the first entry at y 100, slot 2 lies at 228. Entries
    // scrolled out of view are not moved and keep their last position.
    for (int slot = 0; slot < shown; ++slot)
        PlaceButton(m_entries[static_cast<size_t>(GetEntryInSlot(slot))].get(),
                    NDSPoint3{first.x, first.y + kEntrySize * slot, first.z}, m_baseDepth);
}

void PcMenuBar::ReloadLayout()
{
    ReadLayout();
    // A reload also scrolls back to entry 0, while the open or closed state and the texts stay.
    m_firstVisible = 0;
    PlaceParts();
}

int PcMenuBar::GetEntryInSlot(int slot) const
{
    // With 7 entries and entry 5 first, the five slots show 5, 6, 0, 1 and 2. A bar that does not
    // scroll has its entries in slots of the same number.
    return m_scrolling ? Wrapped(m_firstVisible + slot, m_count) : slot;
}

const NDSPoint3& PcMenuBar::GetPlacement(int index) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const NDSPoint3 kNone;
    return index >= 0 && index < kPlacementCount ? m_placements[index] : kNone;
}

// Guards the methods that change an entry and logs a bad index. The getters do their own check and
// return an empty text or null without logging.
bool PcMenuBar::IsEntry(int index) const
{
    if (index >= 0 && index < m_count)
        return true;
    DebugError("PcMenuBar: no entry %d of %d\n", index, m_count);
    return false;
}

void PcMenuBar::Open()
{
    if (m_state == kOpen)
        return;
    m_state = kOpen;
    PlaceToggle();
    m_justOpened = true;
    // Sent last, since a listener may delete the bar; no member is touched afterwards. The state
    // is already the new one when the listener reads it.
    Send("MenuBarOpened");
}

void PcMenuBar::Close()
{
    if (m_state == kClosed)
        return;
    m_state = kClosed;
    PlaceToggle();
    m_justOpened = false;
    Send("MenuBarClosed");
}

void PcMenuBar::DisableEntry(int index)
{
    if (IsEntry(index))
        m_entries[static_cast<size_t>(index)]->Disable();
}

void PcMenuBar::EnableEntry(int index)
{
    if (IsEntry(index))
        m_entries[static_cast<size_t>(index)]->SetEnabled(true);
}

std::string PcMenuBar::GetEntryText(int index) const
{
    return index >= 0 && index < m_count ? m_keys[static_cast<size_t>(index)] : std::string();
}

void PcMenuBar::SetEntryText(int index, const char* key)
{
    if (!IsEntry(index))
        return;
    // Text and flag have to change together: the flag decides whether the tool tip looks the
    // string up or shows it as it stands.
    m_keys[static_cast<size_t>(index)] = key != nullptr ? key : "";
    m_captions[static_cast<size_t>(index)] = false;
}

void PcMenuBar::SetEntryCaption(int index, const char* text)
{
    if (!IsEntry(index))
        return;
    m_keys[static_cast<size_t>(index)] = text != nullptr ? text : "";
    m_captions[static_cast<size_t>(index)] = true;
}

Button* PcMenuBar::GetEntry(int index) const
{
    return index >= 0 && index < m_count ? m_entries[static_cast<size_t>(index)].get() : nullptr;
}

void PcMenuBar::SetEntryIcon(int index, int row)
{
    if (!IsEntry(index))
        return;
    if (row < 0)
    {
        DebugError("PcMenuBar::SetEntryIcon: icon row %d\n", row);
        return;
    }
    Sprite* sprite = m_entries[static_cast<size_t>(index)]->GetSprite();
    // Frames 0 and 1 lie side by side in the row: row 3 gives (0, 192) and (64, 192). Frame 2, the
    // disabled look, keeps its source.
    sprite->SetFrameSource(0, 0, kEntrySize * row);
    sprite->SetFrameSource(1, kEntrySize, kEntrySize * row);
    sprite->SetFrame(0);
}

void PcMenuBar::ReplaceEntry(int index, const char* iconPicture, const NDSIntRect& source)
{
    if (!IsEntry(index))
        return;
    std::unique_ptr<Button>& entry = m_entries[static_cast<size_t>(index)];
    const Sprite* old = entry->GetSprite();
    // The position is copied before the assignment below destroys the old button. Pointers that
    // GetEntry returned earlier for this entry are invalid afterwards.
    const NDSPoint3 at{old->x, old->y, old->depth};
    entry = MakeEntry(iconPicture != nullptr ? iconPicture : "", source);
    // No base depth is passed, because the old sprite's depth already contains it.
    PlaceButton(entry.get(), at);
}

bool PcMenuBar::HitTest(int x, int y) const
{
    if (m_state == kOpen)
        return m_bar->Contains(x, y, 0, 0, kOpenHitWidth, kOpenHitHeight);
    return m_closedTab->Contains(x, y, 0, 0, kClosedHitWidth, kClosedHitHeight);
}

bool PcMenuBar::OnMessage(NDSMessageServer* sender, int messageId, int)
{
    if (messageId != sender->GetMessageId("Clicked"))
        return false;
    if (sender == m_backArrow.get() || sender == m_onArrow.get())
    {
        // The arrows move the view by one entry and wrap at both ends: back from entry 0 of 7
        // makes entry 6 the first.
        m_firstVisible = Wrapped(m_firstVisible + (sender == m_backArrow.get() ? -1 : 1), m_count);
        PlaceEntries();
        return false;
    }
    for (int i = 0; i < m_count; ++i)
    {
        if (sender == m_entries[static_cast<size_t>(i)].get())
        {
            // Stored before the message goes out, so that a listener can already ask
            // GetChosenEntry. After Send the loop is left without touching a member, as the bar
            // may be gone.
            m_chosen = i;
            Send("Selected", i);
            break;
        }
    }
    return false;
}

bool PcMenuBar::UpdateEntry(int index, int x, int y)
{
    // A copy of the pointer, not a reference to the member, which would vanish with the bar.
    const std::shared_ptr<bool> alive = m_alive;
    Button* entry = m_entries[static_cast<size_t>(index)].get();
    // The click arrives inside this call: the button sends "Clicked", OnMessage sends "Selected",
    // and its listener may delete the bar. Hence the check before entry is used again.
    entry->Update(0.0f);
    if (!*alive)
        return false;
    Sprite* sprite = entry->GetSprite();
    if (!entry->HitTest(x, y))
    {
        sprite->scaleX = kEntryScale;
        sprite->scaleY = kEntryScale;
        return true;
    }
    sprite->scaleX = kHoveredScale;
    sprite->scaleY = kHoveredScale;
    m_toolTipShown = true;
    m_toolTip->SetOrigin(sprite->x + m_toolTipOffset.x, sprite->y + m_toolTipOffset.y);
    const std::string& key = m_keys[static_cast<size_t>(index)];
    // SetText copies the string, so a temporary result of FormatText need only last until the end
    // of this statement.
    m_toolTip->SetText(m_captions[static_cast<size_t>(index)] ? key.c_str()
                                                              : NDSTextManager::Instance()->FormatText(key.c_str()).c_str());
    m_chosen = index;
    // The listener of this message may delete the bar as well, so the result comes from the local
    // flag and not from a member.
    Send("Changed", index);
    return *alive;
}

void PcMenuBar::Update(float)
{
    // While locked even the toggle is dead, and the hover look and tool tip stay as the last
    // update left them.
    if (locked)
        return;
    const int x = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusX));
    const int y = static_cast<int>(Input::GetValue(NDSInputMapperPW::kStylusY));
    const std::shared_ptr<bool> alive = m_alive;
    // The toggle reacts to the start of a touch only, so holding the stylus on it does not flip
    // the bar on each frame.
    if (!m_standalone && Input::GetValue(NDSInputMapperPW::kTouchBegan) != 0.0f && m_toggle->HitTest(x, y))
    {
        if (m_state == kClosed)
            Open();
        else
            Close();
        if (!*alive)
            return;
    }
    if (m_state == kClosed)
        return;
    // The tap that opened the bar selects nothing.
    if (m_justOpened)
    {
        // The frame in which the touch ends is swallowed too. Entries react from the next update
        // on.
        if (Input::GetValue(NDSInputMapperPW::kTouchEnded) != 0.0f)
            m_justOpened = false;
        return;
    }
    for (Button* arrow : {m_backArrow.get(), m_onArrow.get()})
    {
        if (arrow->IsEnabled())
            arrow->Update(0.0f);
    }
    // Cleared on each update and set again by the entry under the stylus, so the tool tip
    // disappears once no entry is hit.
    m_toolTipShown = false;
    if (m_scrolling)
    {
        for (int slot = 0; slot < kVisibleEntries; ++slot)
        {
            // False means the bar no longer exists, so the loop must not read another member.
            if (!UpdateEntry(GetEntryInSlot(slot), x, y))
                return;
        }
        return;
    }
    for (int i = 0; i < m_count; ++i)
    {
        if (m_entries[static_cast<size_t>(i)]->IsEnabled() && !UpdateEntry(i, x, y))
            return;
    }
}

void PcMenuBar::Render()
{
    if (m_state == kClosed)
    {
        m_closedTab->Render();
        m_toggle->Render();
        return;
    }
    m_bar->Render();
    m_backArrow->Render();
    m_onArrow->Render();
    if (!m_standalone)
        m_toggle->Render();
    PlaceEntries();
    const int shown = m_scrolling ? kVisibleEntries : m_count;
    for (int slot = 0; slot < shown; ++slot)
    {
        Button* entry = m_entries[static_cast<size_t>(GetEntryInSlot(slot))].get();
        entry->Render();
        const Sprite* sprite = entry->GetSprite();
        // The shared edge sprite is moved to each entry in turn and drawn straight after it.
        m_iconEdge->x = sprite->x;
        m_iconEdge->y = sprite->y;
        m_iconEdge->Render();
    }
    if (m_toolTipShown)
        m_toolTip->Render();
}
