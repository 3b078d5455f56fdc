#pragma once

#include "framework/gui/NDSMessageListener.h"
#include "framework/gui/NDSMessageServer.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class ImageSprite;
class NDSTextBox;
class TextureSprite;
struct NDSImage;

// A side bar of icon entries that slides in from the left, with a window of
// eight entries scrolled by two arrows or the Up and Down keys, a highlight
// on the chosen entry and, when wide, a panel with the entry's text and a
// description. It sends "Changed" (the highlight moved) and "Selected" (the
// highlighted entry was clicked) with the entry's index. With its tab
// enabled the player pulls it open at the screen's left edge and pushes it
// shut to the right.
class MenuBar : public NDSMessageServer, public NDSMessageListener
{
public:
    static constexpr const char* kPicture = "<PP>\\HUD\\Menubar.tga";
    static constexpr const char* kTabPicture = "<PP>\\HUD\\menuCollaps_button.tga";
    static constexpr int kWindow = 8;
    static constexpr int kStep = 72;
    static constexpr int kSlideSound = 42;

    enum State
    {
        kStartOpening = 0,
        kOpening = 1,
        kClosing = 2,
        kOpen = 3,
        kClosed = 4,
    };

    // textKeys: count keys of the entries' texts, or null for none.
    MenuBar(const char* descriptionText, const char* iconPicture, int count, const std::string* textKeys,
            bool slideIn, int depth, bool wide);
    ~MenuBar() override;

    void Update(float seconds);
    void Render();
    // Takes its entries' "Clicked" (and ends their delivery).
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    void SetSelected(int index);
    int GetSelected() const { return m_first + m_selectedInView; }
    bool IsSliding() const { return m_state == kStartOpening || m_state == kOpening || m_state == kClosing; }
    bool IsOpening() const { return m_state == kStartOpening || m_state == kOpening; }
    void SetTabEnabled(bool enabled);

    Button* GetEntry(int index) const;
    void DisableEntry(int index);
    void EnableEntry(int index);
    void SetEntryText(int index, const char* text);
    void SetEntryIcon(int index, int row);
    // The index counts modulo the entries.
    bool EntryHitTest(int index, int x, int y) const;

    int GetState() const { return m_state; }
    int GetFirst() const { return m_first; }
    int GetSelectedInView() const { return m_selectedInView; }
    int GetListTop() const { return m_listTop; }
    float GetSlide() const { return m_slide; }
    const TextureSprite& GetPanel() const { return *m_panel; }
    const TextureSprite& GetHighlight() const { return *m_highlight; }
    const TextureSprite& GetUpArrow() const { return *m_upArrow; }
    const TextureSprite& GetDownArrow() const { return *m_downArrow; }
    const NDSTextBox& GetDescription() const { return *m_description; }
    const NDSTextBox* GetEntryText(int index) const;

    // Whether the cursor shows after the tab closes the bar.
    bool cursorOnClose = true;

private:
    void Layout();
    void Slide(float seconds);
    void PlaceEntries();
    void PlaceHighlight();
    void ScrollUp();
    void ScrollDown();
    int VisibleEnd() const;
    bool IsEntry(int index) const;

    std::unique_ptr<TextureSprite> m_upArrow;
    std::unique_ptr<TextureSprite> m_downArrow;
    std::unique_ptr<TextureSprite> m_panel;
    std::unique_ptr<TextureSprite> m_highlight;
    std::unique_ptr<ImageSprite> m_tab;
    std::vector<std::unique_ptr<NDSTextBox>> m_entryTexts;
    std::unique_ptr<NDSImage> m_iconImage;
    std::vector<std::unique_ptr<Button>> m_entries;
    std::unique_ptr<NDSTextBox> m_description;
    std::string m_descriptionText;
    int m_count = 0;
    int m_depth = 0;
    int m_state = kClosed;
    bool m_tabEnabled = false;
    int m_listTop = 0;
    int m_first = 0;
    int m_selectedInView = 0;
    float m_slide = 0.0f;
    bool m_wide = false;
    // Cleared by the destructor: a listener of "Changed" or "Selected" may
    // delete the bar while its update is still running.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
