#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>

class Button;
class ImageSprite;

// The choice of the game language, German or English, from two language
// icons with arrow buttons and an OK button. The choice goes into the career
// data (which loads its text table) when the state is left for the title.
class LanguageState : public BaseState
{
public:
    enum Language
    {
        kGerman = 0,
        kEnglish = 1,
    };

    static constexpr const char* kBackground = "<PP>\\Language\\languagebackground.tga";
    static constexpr const char* kArrowPicture = "<PP>\\shared\\arrows.tga";
    static constexpr const char* kOkPicture = "<PP>\\HUD\\okbutton.tga";
    static constexpr const char* kIconPicture = "<PP>\\Language\\languageicons.tga";
    static constexpr const char* kNextState = "TitleState";
    static constexpr int kNextX = 752;
    static constexpr int kPreviousX = 256;
    static constexpr int kArrowY = 384;
    static constexpr int kOkX = 480;
    static constexpr int kOkY = 700;
    static constexpr int kIconX = 256;
    static constexpr int kIconY = 128;

    LanguageState();
    ~LanguageState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "LanguageState"; }
    void LoadScene(const XmlNode*) override {}
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    int GetLanguage() const { return m_language; }
    bool IsConfirmed() const { return m_confirmed; }
    Button* GetOkButton() const { return m_okButton.get(); }
    Button* GetNextButton() const { return m_nextButton.get(); }
    Button* GetPreviousButton() const { return m_previousButton.get(); }

private:
    void Toggle();
    void Confirm();
    void DestroyElements();

    BackgroundImage m_background;
    std::unique_ptr<Button> m_previousButton;
    std::unique_ptr<Button> m_nextButton;
    std::unique_ptr<Button> m_okButton;
    std::unique_ptr<ImageSprite> m_languageIcons;
    int m_language = kGerman;
    bool m_confirmed = false;
    // The buttons' sprites; the pictures belong to the base's image table.
    std::unique_ptr<ImageSprite> m_previousSprite;
    std::unique_ptr<ImageSprite> m_nextSprite;
    std::unique_ptr<ImageSprite> m_okSprite;
};
