#pragma once

#include "framework/NDSIntRect.h"
#include "framework/gui/NDSMessageListener.h"
#include "framework/gui/NDSMessageServer.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class ImageSprite;
class NDSTextBox;

// The side menu of the mouse-driven screens: a bar of icon buttons that a
// toggle opens and closes, that scrolls with two arrows when it has more than
// five entries, and that enlarges the entry under the mouse and shows its
// text as a tool tip. It sends "Selected" (the entry clicked), "Changed" (the
// entry under the mouse, on every frame it is there), "MenuBarOpened" and
// "MenuBarClosed". A standalone bar has no toggle. Laid out from
// "<PP>\HUD\PcMenuBar.xml".
class PcMenuBar : public NDSMessageServer, public NDSMessageListener
{
public:
    static constexpr const char* kLayoutPath = "<PP>\\HUD\\PcMenuBar.xml";
    static constexpr int kPlacementCount = 8;
    static constexpr int kVisibleEntries = 5;
    static constexpr int kEntrySize = 64;
    static constexpr float kEntryScale = 0.8f;
    static constexpr float kHoveredScale = 1.0f;

    enum Placement
    {
        kOpenBar = 0,
        kStandaloneBar = 1,
        kClosedTab = 2,
        kBackArrow = 3,
        kOnArrow = 4,
        kToggleOpen = 5,
        kToggleClosed = 6,
        kFirstEntry = 7,
    };

    enum State
    {
        kClosed = 0,
        kOpen = 1,
    };

    // iconPicture holds a row of three 64 x 64 frames (up, pressed,
    // disabled) per entry; textKeys (count of them, or null) name the tool
    // tips in the text tables. baseDepth is added to every placement's depth.
    PcMenuBar(const char* iconPicture, int count, const std::string* textKeys, int baseDepth, bool standalone);
    ~PcMenuBar() override;

    void Open();
    void Close();
    void DisableEntry(int index);
    void EnableEntry(int index);
    std::string GetEntryText(int index) const;
    void SetEntryText(int index, const char* key);
    // A text shown as it stands in the entry's tool tip (a pet's name, a
    // text already looked up), in place of a key.
    void SetEntryCaption(int index, const char* text);
    Button* GetEntry(int index) const;
    // The entry's up and pressed frames from that row of its picture.
    void SetEntryIcon(int index, int row);
    // A new button for the entry: three frames inside the source rectangle
    // of another picture.
    void ReplaceEntry(int index, const char* iconPicture, const NDSIntRect& source);

    bool HitTest(int x, int y) const;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;
    void Update(float dt);
    void Render();
    void ReloadLayout();

    int GetState() const { return m_state; }
    int GetCount() const { return m_count; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetChosenEntry() const { return m_chosen; }
    bool IsScrolling() const { return m_scrolling; }
    bool IsToolTipShown() const { return m_toolTipShown; }
    const NDSTextBox& GetToolTip() const { return *m_toolTip; }
    Button* GetBackArrow() const { return m_backArrow.get(); }
    Button* GetOnArrow() const { return m_onArrow.get(); }
    ImageSprite* GetToggle() const { return m_toggle.get(); }
    const NDSPoint3& GetPlacement(int index) const;
    // The entry shown in the visible slot (0..4 of a scrolling bar).
    int GetEntryInSlot(int slot) const;

    // The owning screen sets it while a message box is up: no input.
    bool locked = false;

private:
    void ReadLayout();
    std::unique_ptr<Button> MakeEntry(const char* picture, const NDSIntRect& source);
    void PlaceParts();
    void PlaceToggle();
    // Entries at their slots: a scrolling bar's five from the first visible
    // one, another bar's all in order.
    void PlaceEntries();
    // One entry's stylus handling and its hover look; false when a listener
    // deleted the bar meanwhile.
    bool UpdateEntry(int index, int x, int y);
    bool IsEntry(int index) const;

    NDSPoint3 m_toolTipOffset;
    NDSPoint3 m_placements[kPlacementCount];
    std::unique_ptr<ImageSprite> m_bar;
    std::unique_ptr<ImageSprite> m_closedTab;
    std::unique_ptr<ImageSprite> m_toggle;
    std::unique_ptr<ImageSprite> m_iconEdge;
    std::unique_ptr<Button> m_backArrow;
    std::unique_ptr<Button> m_onArrow;
    std::vector<std::unique_ptr<Button>> m_entries;
    std::vector<std::string> m_keys;
    // Per entry: m_keys holds a caption, not a key of the text tables.
    std::vector<bool> m_captions;
    std::unique_ptr<NDSTextBox> m_toolTip;
    int m_state = kOpen;
    std::string m_iconPicture;
    int m_count = 0;
    int m_firstVisible = 0;
    int m_chosen = 0;
    int m_baseDepth = 0;
    bool m_standalone = false;
    bool m_scrolling = false;
    bool m_toolTipShown = false;
    bool m_justOpened = false;
    // Cleared by the destructor: a listener of "Selected" may delete the bar.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
