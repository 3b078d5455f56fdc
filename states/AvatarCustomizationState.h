#pragma once

#include "framework/gui/BackgroundImage.h"
#include "states/base/BaseState.h"

#include <memory>

class Button;
class FrontEndFrame;
class ImageSprite;
class PcMenuBar;

// Dressing the chosen avatar: a side menu of nine icons (three clothing
// colours, three hats, three hair colours) previewed on layered pictures of
// head, hat and body. The looks go into the career data when the screen is
// left; Enter or OK lead on to the pet choice, the exit button back to the
// avatar choice.
class AvatarCustomizationState : public BaseState
{
public:
    enum Position
    {
        kHeadGirl = 0,
        kHeadBoy = 1,
        kHatGirl = 2,
        kHatBoy = 3,
        kBodyGirl = 4,
        kBodyBoy = 5,
        kShadowGirl = 6,
        kShadowBoy = 7,
        kOkPosition = 8,
        kExitPosition = 9,
        kPositionCount = 10,
    };

    // The menu's entries in threes: clothing colours, hats, hair colours.
    static constexpr int kChoicesPerKind = 3;
    static constexpr int kFirstClothEntry = 0;
    static constexpr int kFirstHatEntry = 3;
    static constexpr int kFirstHairEntry = 6;
    static constexpr int kEntryCount = 9;
    static constexpr int kNoHat = 3;

    // A point of the 1024 x 768 virtual screen.
    struct Point
    {
        int x = 0;
        int y = 0;
    };

    static constexpr const char* kSceneFile = "<PP>\\AvatarCustom\\AvatarCustom.xml";
    static constexpr const char* kBackground = "<PP>\\AvatarCustom\\background.tga";
    static constexpr const char* kExitPicture = "<PP>\\HUD\\exitButton.tga";
    static constexpr const char* kTitleKey = "CustomiseCharacter";
    static constexpr const char* kBackStateName = "AvatarChooseState";
    static constexpr const char* kNextState = "PetChooseState";

    AvatarCustomizationState();
    ~AvatarCustomizationState() override;

    void InitState() override;
    void ExitState() override;
    void UpdateState(float seconds) override;
    void RenderState() override;
    const char* GetName() const override { return "AvatarCustomizationState"; }
    // Only "Positions": the first ten children's "x" and "y".
    void LoadScene(const XmlNode* node) override;
    void RenderOverlay() override;
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;

    // What a menu entry chooses (0..8; anything else is refused, logged).
    void ApplyEntry(int entry);

    const Point& GetPosition(int index) const;
    int GetHat() const { return m_hat; }
    int GetHairColour() const { return m_hairColour; }
    int GetClothColour() const { return m_clothColour; }
    bool IsDone() const { return m_done; }
    ImageSprite* GetHeadSprite() const { return m_headSprite.get(); }
    ImageSprite* GetHatSprite() const { return m_hatSprite.get(); }
    ImageSprite* GetBodySprite() const { return m_bodySprite.get(); }
    ImageSprite* GetShadowSprite() const { return m_shadowSprite.get(); }
    Button* GetOkButton() const { return m_okButton.get(); }
    Button* GetExitButton() const { return m_exitButton.get(); }
    PcMenuBar* GetMenu() const { return m_menu.get(); }
    const FrontEndFrame* GetFrame() const { return m_frame.get(); }

private:
    void BuildScreen();
    void BuildSprites(bool girl);
    void BuildButtons();
    // The hat, head and body sprites show the current choices.
    void ShowChoices();
    void GoOn();

    Point m_positions[kPositionCount];
    std::unique_ptr<ImageSprite> m_headSprite;
    std::unique_ptr<ImageSprite> m_hatSprite;
    std::unique_ptr<ImageSprite> m_bodySprite;
    std::unique_ptr<ImageSprite> m_shadowSprite;
    std::unique_ptr<Button> m_okButton;
    std::unique_ptr<Button> m_exitButton;
    std::unique_ptr<PcMenuBar> m_menu;
    BackgroundImage m_background;
    bool m_done = false;
    int m_hat = 0;
    int m_hairColour = 1;
    int m_clothColour = 0;
    std::unique_ptr<FrontEndFrame> m_frame;
};
