#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <array>
#include <memory>
#include <string>

class Button;
class NDSTextBox;

// A full-screen keyboard drawn as a picture, on which the player taps the
// pet's name: letters in two cases, a case switch, a space and a delete key,
// and an OK button that starts the career in the house. The keys' rectangles
// come from "<PP>\Keyboard\Keyboard.xml".
class KeyboardState : public BaseState
{
public:
    enum Case
    {
        kUpperCase = 0,
        kLowerCase = 1,
    };

    // A key's rectangle on the 1024 x 768 screen, both ends included. The
    // highlight is kept as the file gives it; nothing draws it.
    struct Key
    {
        std::string text;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int highlight = 0;

        // An empty key never matches.
        bool Contains(int px, int py) const;
    };

    static constexpr const char* kKeyboardFile = "<PP>\\Keyboard\\Keyboard.xml";
    static constexpr const char* kLowerCasePicture = "<PP>\\Keyboard\\keyboard_lowercase.tga";
    static constexpr const char* kUpperCasePicture = "<PP>\\Keyboard\\keyboard_uppercase.tga";
    static constexpr const char* kButtonPicture = "<PP>\\shared\\hudButtons.tga";
    static constexpr const char* kBackState = "PetChooseState";
    static constexpr const char* kHouseState = "MiniGameMenuState";
    static constexpr const char* kDeleteKey = "DELETE";
    static constexpr const char* kCapsKey = "CAPS";
    static constexpr const char* kSpaceKey = "SPACE";
    static constexpr int kSpecialKeyCount = 13;
    static constexpr int kCaseKeyCount = 30;
    // The file's rectangles are on the handheld's 256 x 192 grid.
    static constexpr int kGridScale = 4;
    static constexpr int kOkX = 480;
    static constexpr int kOkY = 640;
    static constexpr int kOkFrames = 3;
    static constexpr int kOkFrameSize = 64;
    static constexpr int kOkSourceY = 128;
    // Where the typed name is shown, above the keys.
    static constexpr int kNameY = 64;
    static constexpr int kNameHeight = 96;

    KeyboardState();
    ~KeyboardState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "KeyboardState"; }
    // Reads the keyboard file's three key groups.
    void LoadScene(const XmlNode* node) override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // The key under the point: a key of both cases first, then one of the
    // current case; null for none.
    const Key* FindKey(int x, int y) const;
    int GetCase() const { return m_case; }
    const std::string& GetTypedName() const { return m_name; }
    bool IsDone() const { return m_done; }
    // Null when its picture is missing.
    Button* GetOkButton() const { return m_okButton.get(); }
    const Key& GetSpecialKey(int index) const { return m_specialKeys[static_cast<size_t>(index)]; }
    const Key& GetCaseKey(int keyCase, int index) const;
    const NDSTextBox& GetNameText() const { return *m_nameText; }

private:
    using CaseKeys = std::array<Key, kCaseKeyCount>;

    template <size_t Count>
    static void ReadKeys(const XmlNode* group, std::array<Key, Count>& keys);
    static Key ReadKey(const XmlNode& element);
    void UpdateKeyInput();
    void PressKey(const Key& key);
    void Confirm();
    void DestroyElements();

    int m_case = kUpperCase;
    std::string m_name;
    std::unique_ptr<Button> m_okButton;
    BackgroundImage m_lowerCasePicture;
    BackgroundImage m_upperCasePicture;
    std::array<Key, kSpecialKeyCount> m_specialKeys = {};
    CaseKeys m_lowerCaseKeys = {};
    CaseKeys m_upperCaseKeys = {};
    bool m_done = false;
    std::unique_ptr<NDSTextBox> m_nameText;
};
