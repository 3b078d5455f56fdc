#pragma once

#include "levelgame/menu/MenuItem.h"

#include <string>
#include <vector>

// The on-screen keyboard of the name entry ("VirtualKeyboard"): 39 keys in
// four rows (digits, letters, space, backspace and OK) labelled in the
// player's language. The direction keys move a cursor over it, a typed
// character picks its key; "menu select" runs "OnOk" for OK and "OnSelect"
// for any other key. Seven extra letters (keys 39 to 45) are only typed.
class MenuVirtualKeyboard : public MenuItem
{
public:
    static constexpr int kDrawnKeys = 39;
    static constexpr int kKeys = 46;
    static constexpr int kSpaceKey = 36;
    static constexpr int kBackspaceKey = 37;
    static constexpr int kOkKey = 38;
    static constexpr int kColumns = 10;
    // Where the cursor goes for a key without a place on the grid: "A".
    static constexpr int kOffGridCursor = 10;

    MenuVirtualKeyboard() = default;

    void* HandleMessage(int messageId, void* data) override;
    void Update(float seconds) override;
    void Create(XmlNode* element) override;
    void Render() override;
    Rect GetBounds() const override { return m_bounds; }
    bool IsSelectable() const override { return m_enabled; }
    std::string GetText() const override { return m_text; }

    // The label of the selected key in the current language.
    std::string GetSelectedKey() const;
    // Selects the first key with exactly that label; false, with nothing
    // changed, when there is none.
    bool FindKey(const std::string& label);

    int GetSelectedKeyIndex() const { return m_selectedKey; }
    int GetCursor() const { return m_cursor; }
    // The 46 labels of the player's language (English for an unknown one);
    // Latin-1 bytes.
    static std::vector<std::string> Layout();
    // Where key k (0 to 38) is drawn, in virtual-screen units before the
    // fade, for a keyboard at (x, y).
    static void KeyPlace(int key, float x, float y, float& keyX, float& keyY);
    // The markup of key k as the next Render prints it.
    std::string KeyMarkup(int key, const std::string& label) const;

private:
    void Move(int messageId);
    void Type(unsigned char character);

    Rect m_bounds;
    std::string m_text;
    std::string m_selectedText;
    float m_position[2] = {0.0f, 0.0f};
    bool m_hasAlignment = false;
    int m_alignment = 0;
    int m_selectedKey = kOkKey;
    int m_cursor = kOkKey;
    std::string m_selectScript;
};
