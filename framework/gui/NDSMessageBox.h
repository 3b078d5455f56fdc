#pragma once

#include "framework/NDSIntRect.h"
#include "framework/gui/NDSMessageListener.h"
#include "framework/gui/NDSMessageServer.h"

#include <memory>
#include <string>

class Button;
class ImageSprite;
class NDSTextBox;

// The modal dialogue of the handheld layer: a title, a body, an OK button
// and, by type, a Cancel button, a trophy or ribbon picture and a background
// of strips, laid out from "<PP>\HUD\MessageBox.xml". It listens to its own
// buttons and sends "OkClicked" or "CancelClicked" to its listeners.
//
// Types: 0 OK over a dimmed screen (no background), 1 OK, 2 OK and Cancel,
// 3 a trophy, 4 a ribbon. Owners show and hide it through `visible`.
class NDSMessageBox : public NDSMessageServer, public NDSMessageListener
{
public:
    static constexpr const char* kLayoutPath = "<PP>\\HUD\\MessageBox.xml";
    static constexpr int kPositionCount = 8;

    // The layout positions, in the order of the file.
    enum Position
    {
        kBackground = 0,
        kOk = 1,
        kOkBesideCancel = 2,
        kCancel = 3,
        kRibbon = 4,
        kTrophy = 5,
        kTitle = 6,
        kBody = 7,
    };

    enum Type
    {
        kDimmed = 0,
        kPlain = 1,
        kOkCancel = 2,
        kTrophyIcon = 3,
        kRibbonIcon = 4,
    };

    // texts as shown (already looked up; they may carry text markup);
    // lineCount: the background strips between the top and the bottom one.
    NDSMessageBox(std::string title, std::string body, int type, int lineCount);
    ~NDSMessageBox() override;

    // When visible: the OK button's and, for the OK-and-Cancel type, the
    // Cancel button's stylus handling.
    void Update(float dt);
    void Render();
    // Re-sends its buttons' "Clicked"; never ends their delivery.
    bool OnMessage(NDSMessageServer* sender, int messageId, int param) override;
    // 0 on OK, 1 on Cancel (only where Cancel is shown), -1 elsewhere.
    int HitTest(int x, int y) const;

    void SetTitle(std::string title);
    void SetBody(std::string body);
    // Which of the four trophies or ribbons.
    void SetIconFrame(int frame);
    // Re-lays the box out for another type 0..4.
    void SetType(int type);
    int GetType() const { return m_type; }
    // Every position by (dx, dy), depths unchanged.
    void Move(int dx, int dy);
    // One position (0..7) only.
    void MoveElement(int dx, int dy, int index);

    const NDSPoint3& GetPosition(int index) const;
    Button* GetOkButton() const { return m_ok.get(); }
    Button* GetCancelButton() const { return m_cancel.get(); }
    ImageSprite* GetIcon() const { return m_icon.get(); }
    ImageSprite* GetBackgroundTop() const { return m_top.get(); }
    const NDSTextBox& GetTitleText() const { return *m_title; }
    const NDSTextBox& GetBodyText() const { return *m_body; }
    int GetLineCount() const { return m_lineCount; }

    bool visible = true;

private:
    void ReadLayout();
    // A two-frame button over the picture that the box listens to.
    std::unique_ptr<Button> MakeButton(const char* path);
    void CreateBackground();
    void CreateCancel();
    void CreateIcon();
    // Puts every part at its layout position.
    void PlaceParts();
    void RenderBackground();
    bool ShowsCancel() const;

    NDSPoint3 m_positions[kPositionCount];
    std::unique_ptr<Button> m_ok;
    std::unique_ptr<Button> m_cancel;
    std::unique_ptr<ImageSprite> m_top;
    std::unique_ptr<ImageSprite> m_line;
    std::unique_ptr<ImageSprite> m_bottom;
    std::unique_ptr<ImageSprite> m_icon;
    std::unique_ptr<NDSTextBox> m_title;
    std::unique_ptr<NDSTextBox> m_body;
    int m_type = kDimmed;
    int m_lineCount = 0;
    // Cleared by the destructor: a listener may delete the box while one of
    // its buttons reports.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
