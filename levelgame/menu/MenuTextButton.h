#pragma once

#include "levelgame/menu/MenuItem.h"

#include <string>
#include <utility>

// A selectable line ("TextButton"): orange, pulsing white while selected,
// dark when disabled. Once settled and selected it runs its "OnSelect" on
// "menu select" and moves the selection on "menu up" and "menu down".
class MenuTextButton : public MenuItem
{
public:
    // The colour that loading wraps the text in.
    static constexpr int kTextRed = 205;
    static constexpr int kTextGreen = 77;
    static constexpr int kTextBlue = 0;

    MenuTextButton() = default;

    void* HandleMessage(int messageId, void* data) override;
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    void Render() override;
    Rect GetBounds() const override { return m_bounds; }
    bool IsSelectable() const override { return m_enabled; }
    std::string GetText() const override { return m_text; }
    // Replaces the text as it is, without the colour wrapper.
    virtual void SetText(std::string text) { m_text = std::move(text); }

    const std::string& GetSelectedText() const { return m_selectedText; }
    const std::string& GetSelectScript() const { return m_selectScript; }
    bool HasAlignment() const { return m_hasAlignment; }
    int GetAlignment() const { return m_alignment; }
    // The markup the next Render prints.
    std::string ComposeText() const;

private:
    Rect m_bounds;
    std::string m_text;
    std::string m_selectedText;
    float m_position[2] = {0.0f, 0.0f};
    bool m_hasAlignment = false;
    int m_alignment = 0;
    std::string m_selectScript;
};
