#pragma once

#include <memory>
#include <string>

class NDSTextBox;
class TextureSprite;

// A panel that slides in from the left with a title and a body line.
class MessageBar
{
public:
    static constexpr const char* kPicture = "<PP>\\HUD\\Menubar.tga";

    enum State
    {
        kOpening = 0,
        kClosing = 1,
        kOpen = 2,
        kClosed = 3,
    };

    // title or body null: that line stays empty (without a title the body
    // takes the first line's place).
    MessageBar(const char* title, const char* body, bool startClosed, int depth);
    ~MessageBar();
    MessageBar(const MessageBar&) = delete;
    MessageBar& operator=(const MessageBar&) = delete;

    void Update(float seconds);
    void Render();
    bool IsSliding() const { return m_state == kOpening || m_state == kClosing; }

    // Open marks the bar busy (nothing while it is busy); with restart it
    // slides in from the start. Close (only while busy) slides it out with
    // restart, else it just frees the bar.
    void Open(bool restart);
    void Close(bool restart);
    void StartOpening();
    void StartClosing();

    void SetTitle(const char* title);
    void SetBody(const char* body);
    int GetState() const { return m_state; }
    float GetSlide() const { return m_slide; }
    bool IsBusy() const { return m_busy; }
    const TextureSprite& GetPanel() const { return *m_panel; }
    const NDSTextBox& GetLine(int index) const { return *m_lines[index == 0 ? 0 : 1]; }

private:
    void Layout();
    void Slide(float seconds);

    std::unique_ptr<TextureSprite> m_panel;
    std::unique_ptr<NDSTextBox> m_lines[2];
    int m_state = kClosed;
    float m_slide = 0.0f;
    bool m_busy = false;
    bool m_hasTitle = false;
    std::string m_title;
    std::string m_body;
};
