#pragma once

#include "framework/gui/GuiElement.h"

#include <memory>

class Button;
class NDSMessageServer;
class NDSTextBox;
class TextureSprite;

// A text panel that slides up from below the screen to its place, is one
// big button while open, and slides down again when closed.
class FadeBox : public GuiElement
{
public:
    enum State
    {
        kSlidingIn = 0,
        kSlidingOut = 1,
        kOpen = 2,
        kHidden = 3,
    };

    static constexpr const char* kButtonPicture = "<PP>\\Iso\\fadebox.tga";
    static constexpr const char* kBoxPicture = "<PP>\\Iso\\onebox.tga";
    // Below the bottom edge of the screen with some room.
    static constexpr int kHiddenY = 784;
    // Units per second per unit of speed.
    static constexpr float kSlideRate = 30.0f;
    static constexpr float kDefaultSpeed = 4.0f;
    static constexpr int kArrivalSound = 42;

    FadeBox(int x, int y, const char* text);
    ~FadeBox() override;
    FadeBox(const FadeBox&) = delete;
    FadeBox& operator=(const FadeBox&) = delete;

    // The slide, then the parts placed where the panel stands.
    void Update(float seconds);
    // The same, and the button's stylus handling while open.
    void UpdateWithButton(float seconds);
    void Render();
    // Slides in (from hidden or while sliding out) with a new text.
    void Open(const char* text);
    void Close();
    void CloseIfOpen();
    void SetPosition(int x, int y);

    bool HitTest(int x, int y) override;
    bool IsEnabled() override;

    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }
    bool IsOpen() const { return m_state == kOpen; }
    // Slides in with the text it has.
    void Show() { m_state = kSlidingIn; }
    NDSMessageServer* GetButtonServer() const;
    float GetOffset() const { return m_offset; }
    const NDSTextBox& GetText() const { return *m_text; }
    Button* GetButton() const { return m_button.get(); }
    TextureSprite* GetBox() const { return m_box.get(); }

private:
    void PlaceParts();

    std::unique_ptr<Button> m_button;
    std::unique_ptr<NDSTextBox> m_text;
    std::unique_ptr<TextureSprite> m_box;
    int m_x = 0;
    int m_y = 0;
    int m_xOffset = 0;
    float m_offset = 0.0f;
    int m_state = kHidden;
    float m_speed = kDefaultSpeed;
};
