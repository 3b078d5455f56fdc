#pragma once

#include "framework/NDSIntRect.h"
#include "framework/gui/NDSMessageListener.h"
#include "framework/gui/NDSMessageServer.h"

#include <memory>
#include <string>

class Button;
class NDSTextBox;
class Strapline;
class TextureSprite;

// The text panel at the bottom of the screen through which the game talks to
// the player: a header with the game clock (time, day of the week, week), a
// title, a body, a back button and, when the text asks for confirmation, an
// OK button on a strapline with "Continue". It slides up from below the
// screen to one of five heights and back down, hides itself a moment after a
// text without OK was shown, and sends "BackClicked" and "OkClicked". Laid
// out from "<PP>\HUD\InfoBox.xml", whose y values count from the bottom of
// the screen.
class InfoBox : public NDSMessageServer, public NDSMessageListener
{
public:
    static constexpr const char* kLayoutPath = "<PP>\\HUD\\InfoBox.xml";
    static constexpr int kHeightCount = 6;
    static constexpr int kHidden = 0;
    static constexpr int kHighest = 5;
    // The current height while the box slides.
    static constexpr int kSliding = 99;
    static constexpr int kPlacementCount = 11;
    static constexpr float kDefaultFadeSpeed = 20.0f;
    static constexpr float kDefaultAutoFadeOutTime = 1.0f;
    static constexpr int kLineCount = 6;
    static constexpr int kConfirmSound = 3;

    enum Placement
    {
        kHead = 0,
        kBack = 1,
        kOk = 2,
        kOkStrapline = 3,
        kContinue = 4,
        kTitle = 5,
        kBody = 6,
        kClock = 7,
        kDayName = 8,
        kWeekLabel = 9,
        kWeekNumber = 10,
    };

    // baseDepth is added to every placement's depth.
    explicit InfoBox(int baseDepth);
    ~InfoBox() override;

    // A title without its own colour is shown in the box's colour; the box
    // slides to the height (1..5).
    void ShowText(std::string title, std::string body, int height);
    // Slides to the height (0..5), texts kept.
    void MoveTo(int height);
    // Slides down out of sight and takes the OK button away.
    void Hide();

    void Update(float dt);
    void Render();
    // On the panel or its buttons; the header's middle, over which the
    // screen behind stays visible, is not.
    bool HitTest(int x, int y);
    // Re-sends its buttons' "Clicked" as "BackClicked" and "OkClicked".
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;
    void ReloadLayout();

    int GetCurrentHeight() const { return m_current; }
    int GetTargetHeight() const { return m_target; }
    float GetOffset() const { return m_offset; }
    float GetSlideHeight(int height) const;
    const NDSPoint3& GetPlacement(int index) const;
    float GetFadeSpeed() const { return m_fadeSpeed; }
    float GetAutoFadeOutTime() const { return m_autoFadeOutTime; }
    // How long the next texts shown without OK stay up; a text already up
    // keeps the time it was shown with. A negative or not-a-number time is
    // refused (logged).
    void SetAutoFadeOutTime(float seconds);
    bool IsSliding() const { return m_current == kSliding; }
    Button* GetBackButton() const { return m_back.get(); }
    Button* GetOkButton() const { return m_okButton.get(); }
    TextureSprite* GetHeadTop() const { return m_headTop.get(); }
    const NDSTextBox& GetTitleText() const { return *m_title; }
    const NDSTextBox& GetBodyText() const { return *m_body; }
    const NDSTextBox& GetClockText() const { return *m_clock; }
    const NDSTextBox& GetDayNameText() const { return *m_dayName; }
    const NDSTextBox& GetWeekLabelText() const { return *m_weekLabel; }
    const NDSTextBox& GetWeekNumberText() const { return *m_weekNumber; }

    bool visible = true;
    bool autoFadeOut = true;
    float fadeOutTimer = kDefaultAutoFadeOutTime;
    // The OK button, its strapline and the Enter key are live.
    bool okShown = true;
    bool clockShown = true;

private:
    void ReadLayout();
    void BuildParts();
    // Everything at its placement, the sliding parts lowered by the offset.
    void PlaceParts();
    void PlaceSlidingParts();
    void SlideStep(float dt);
    void UpdateClock();
    // The head bottom and the lines below the head top, in drawing order.
    template <typename Visit>
    bool ForEachPanelPiece(Visit visit);
    bool ShowsOk() const { return okShown && m_current != kHidden && m_current != kSliding; }
    int BoundedHeight(int height, const char* caller) const;
    void WarnWhenSliding() const;

    float m_heights[kHeightCount] = {};
    NDSPoint3 m_placements[kPlacementCount];
    float m_fadeSpeed = kDefaultFadeSpeed;
    float m_autoFadeOutTime = kDefaultAutoFadeOutTime;

    std::unique_ptr<TextureSprite> m_headTop;
    std::unique_ptr<TextureSprite> m_headBottom;
    std::unique_ptr<TextureSprite> m_line;
    std::unique_ptr<Button> m_back;
    std::unique_ptr<Button> m_okButton;
    std::unique_ptr<Strapline> m_strapline;
    std::unique_ptr<NDSTextBox> m_continue;
    std::unique_ptr<NDSTextBox> m_title;
    std::unique_ptr<NDSTextBox> m_body;
    std::unique_ptr<NDSTextBox> m_clock;
    std::unique_ptr<NDSTextBox> m_dayName;
    std::unique_ptr<NDSTextBox> m_weekLabel;
    std::unique_ptr<NDSTextBox> m_weekNumber;

    std::string m_titleText;
    std::string m_bodyText;
    int m_current = kHidden;
    int m_target = kHidden;
    float m_offset = 0.0f;
    float m_slideSpeed = 0.0f;
    int m_baseDepth = 0;
    // Cleared by the destructor: a listener of "OkClicked" may delete the box.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
