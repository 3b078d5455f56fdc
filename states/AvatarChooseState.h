#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>

class Button;
class FrontEndFrame;
class TextureSprite;

// The new career's first choice: a boy and a girl side by side. A touch on
// a picture or Left and Right highlight one; Enter or the OK button take the
// highlighted one into the career data and go on to dressing it.
class AvatarChooseState : public BaseState
{
public:
    enum Choice
    {
        kBoy = 0,
        kGirl = 1,
    };

    static constexpr const char* kBackground = "<PP>\\AvatarChoose\\background.tga";
    static constexpr const char* kBoyPicture = "<PP>\\AvatarChoose\\dorvik.tga";
    static constexpr const char* kGirlPicture = "<PP>\\AvatarChoose\\lumsa.tga";
    static constexpr const char* kTitleKey = "ChooseCharacter";
    static constexpr const char* kNextState = "AvatarCustomizationState";
    static constexpr int kGirlX = 512;
    static constexpr int kOkX = 480;
    static constexpr int kOkY = 700;
    // Each picture holds its plain and its highlighted look side by side.
    static constexpr int kPlainFrame = 0;
    static constexpr int kHighlightedFrame = 1;

    AvatarChooseState();
    ~AvatarChooseState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "AvatarChooseState"; }
    // Nothing to read: the screen is laid out in code.
    void LoadScene(const XmlNode*) override {}
    void RenderOverlay() override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    int GetChoice() const { return m_choice; }
    TextureSprite* GetBoyPicture() const { return m_boyPicture.get(); }
    TextureSprite* GetGirlPicture() const { return m_girlPicture.get(); }
    Button* GetOkButton() const { return m_okButton.get(); }
    const FrontEndFrame* GetFrame() const { return m_frame.get(); }

private:
    void Select(int choice);
    void Confirm();
    // Selects the picture under a held stylus (not on the OK button).
    void FollowStylus();

    std::unique_ptr<TextureSprite> m_girlPicture;
    std::unique_ptr<TextureSprite> m_boyPicture;
    std::unique_ptr<Button> m_okButton;
    BackgroundImage m_background;
    int m_choice = kBoy;
    std::unique_ptr<FrontEndFrame> m_frame;
};
