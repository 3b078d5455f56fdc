#pragma once

#include <memory>
#include <string>

class NDSTextBox;
class TextureSprite;

// A full-screen text panel on the menu-bar picture: the background at
// (112, 92) and a 356 x 584 text box over it.
class MessageState
{
public:
    static constexpr int kMaxTextLength = 1023;
    static constexpr int kX = 112;
    static constexpr int kY = 92;
    static constexpr int kWidth = 356;
    static constexpr int kHeight = 584;
    static constexpr int kDepth = 5;
    static constexpr const char* kBackground = "<PP>\\HUD\\Menubar.tga";

    MessageState();
    virtual ~MessageState();
    MessageState(const MessageState&) = delete;
    MessageState& operator=(const MessageState&) = delete;

    // A panel holding a copy of the text (not yet shown).
    static std::unique_ptr<MessageState> Create(const char* text);
    // Both copies keep at most kMaxTextLength characters.
    void SetText(const char* text);
    // The text box's horizontal alignment index; one out of range is refused
    // (logged).
    void SetAlignment(int alignment);
    // Hands the text to the text box.
    void ShowText();
    // The background, then the text box.
    void Render();

    const std::string& GetText() const { return m_text; }
    const NDSTextBox& GetTextBox() const { return *m_textBox; }
    const TextureSprite& GetBackground() const { return *m_background; }

private:
    std::string m_text;
    std::unique_ptr<NDSTextBox> m_textBox;
    std::unique_ptr<TextureSprite> m_background;
};
