/*
 * Builds a modal box from sprites, text boxes and buttons, and turns clicks on those buttons into
 * messages of its own. The layout positions are read once into an array, and every later change of
 * type or position goes through PlaceParts, which sets the parts from that array again. Parts a
 * type needs are created on demand and may outlive a change of type, so drawing, updating and hit
 * testing check the current type and not just whether a part exists. Listeners are called
 * synchronously from within Update and may delete the box there.
 */
#include "framework/gui/NDSMessageBox.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "framework/NDSImage.h"
#include "framework/gui/Button.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/HudLayout.h"
#include "framework/gui/HudParts.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"

namespace
{
constexpr const char* kOkPicture = "<PP>\\HUD\\okButton.tga";
constexpr const char* kCancelPicture = "<PP>\\HUD\\deleteButton.tga";
constexpr const char* kTopPicture = "<PP>\\HUD\\messageBox_bg_top.tga";
constexpr const char* kLinePicture = "<PP>\\HUD\\messageBox_bg_line.tga";
constexpr const char* kBottomPicture = "<PP>\\HUD\\messageBox_bg_bottom.tga";
constexpr const char* kTrophyPicture = "<PP>\\HUD\\Pokals.tga";
constexpr const char* kRibbonPicture = "<PP>\\HUD\\Beauty_Ribbons.tga";

constexpr int kBoxButtonFrames = 2;
constexpr int kButtonSize = 64;
const NDSIntRect kButtonHitRect(0, 0, 52, 53);
constexpr int kStripWidth = 512;
constexpr int kTopHeight = 64;
constexpr int kStripHeight = 32;
constexpr int kBoxIconFrames = 4;
constexpr int kBoxIconSize = 128;

constexpr int kTitleWidth = 512;
constexpr int kTitleHeight = 64;
constexpr int kTitleVerticalAlign = 4;
constexpr int kBodyWidth = 512;
constexpr int kBodyClipWidth = 464;
constexpr int kBodyHeight = 256;
constexpr float kBodyScale = 0.8f;

constexpr float kBoxDimAlpha = 0.6f;
// Beyond the screen's 768 units, as the box always drew it.
const NDSIntRect kDimmedArea(0, 0, 1024, 1024);

// Upper bound for IsType and for the error texts; a type added after the ribbon has to move it.
constexpr int kLastType = NDSMessageBox::kRibbonIcon;

bool IsType(int type)
{
    return type >= NDSMessageBox::kDimmed && type <= kLastType;
}
}

NDSMessageBox::NDSMessageBox(std::string title, std::string body, int type, int lineCount)
    : m_type(type)
    , m_lineCount(lineCount > 0 ? lineCount : 0)
{
    // An unknown type is logged but kept: the box still gets its texts and OK button, but no
    // background, Cancel or icon, and Render draws nothing.
    if (!IsType(type))
        DebugError("NDSMessageBox: type %d outside 0..%d\n", type, kLastType);
    ReadLayout();

    m_ok = MakeButton(kOkPicture);

    m_title = std::make_unique<NDSTextBox>(kTitleWidth, kTitleHeight);
    m_title->verticalAlignment = kTitleVerticalAlign;
    m_title->SetText(title.c_str());
    m_body = std::make_unique<NDSTextBox>(kBodyWidth, kBodyHeight);
    m_body->clip.w = kBodyClipWidth;
    m_body->SetScale(kBodyScale, kBodyScale);
    m_body->SetText(body.c_str());

    if (m_type != kDimmed && IsType(m_type))
        CreateBackground();
    if (m_type == kOkCancel)
        CreateCancel();
    if (m_type == kTrophyIcon || m_type == kRibbonIcon)
        CreateIcon();
    PlaceParts();
}

NDSMessageBox::~NDSMessageBox()
{
    *m_alive = false;
}

void NDSMessageBox::ReadLayout()
{
    // Fills the array that PlaceParts reads, so it has to run before the first placement; the
    // Position values are the indices into it.
    HudLayout(kLayoutPath).ReadPlacements("Positions", m_positions, kPositionCount);
}

std::unique_ptr<Button> NDSMessageBox::MakeButton(const char* path)
{
    // The picture is 128 x 64, two frames of 64 x 64 side by side. The button takes a raw pointer,
    // so the sprite is released here and SetOwnsSprite makes the button responsible for deleting
    // it.
    auto* sprite = MakeOwnedImageSprite(path, NDSIntRect(0, 0, kBoxButtonFrames * kButtonSize, kButtonSize), kBoxButtonFrames,
                               kButtonSize, kButtonSize)
                       .release();
    auto button = std::make_unique<Button>(sprite, kBoxButtonFrames);
    button->SetOwnsSprite(true);
    button->SetHitRect(kButtonHitRect);
    button->RegisterListener(this);
    return button;
}

void NDSMessageBox::CreateBackground()
{
    // The strips are the same for each type that has them, so they are made once and kept, even
    // when the box turns to kDimmed.
    if (m_top != nullptr)
        return;
    m_top = MakeOwnedImageSprite(kTopPicture, NDSIntRect(0, 0, kStripWidth, kTopHeight), 1, kStripWidth, kTopHeight);
    m_line = MakeOwnedImageSprite(kLinePicture, NDSIntRect(0, 0, kStripWidth, kStripHeight), 1, kStripWidth, kStripHeight);
    m_bottom = MakeOwnedImageSprite(kBottomPicture, NDSIntRect(0, 0, kStripWidth, kStripHeight), 1, kStripWidth, kStripHeight);
}

void NDSMessageBox::CreateCancel()
{
    if (m_cancel != nullptr)
        return;
    m_cancel = MakeButton(kCancelPicture);
}

void NDSMessageBox::CreateIcon()
{
    // Unlike the strips and Cancel, the icon is made anew on each call, because trophy and ribbon
    // use different pictures. The new sprite does not carry over a frame chosen through
    // SetIconFrame.
    const char* path = m_type == kTrophyIcon ? kTrophyPicture : kRibbonPicture;
    m_icon = MakeOwnedImageSprite(path, NDSIntRect(0, 0, kBoxIconFrames * kBoxIconSize, kBoxIconSize), kBoxIconFrames, kBoxIconSize,
                         kBoxIconSize);
}

void NDSMessageBox::PlaceParts()
{
    PlaceSprite(m_top.get(), m_positions[kBackground]);
    // The dimmed type sets its title over the body's column.
    const NDSPoint3& title = m_positions[kTitle];
    m_title->SetPosition(m_type == kDimmed ? m_positions[kBody].x : title.x, title.y, title.z);
    m_body->SetPosition(m_positions[kBody].x, m_positions[kBody].y, m_positions[kBody].z);
    // OK has two places, one for standing alone and one that leaves room for Cancel.
    PlaceButton(m_ok.get(), m_positions[m_type == kOkCancel ? kOkBesideCancel : kOk]);
    PlaceButton(m_cancel.get(), m_positions[kCancel]);
    if (m_icon != nullptr)
        PlaceSprite(m_icon.get(), m_positions[m_type == kTrophyIcon ? kTrophy : kRibbon]);
}

bool NDSMessageBox::ShowsCancel() const
{
    // The type is tested too, because a Cancel button may exist while another type is showing.
    return m_cancel != nullptr && m_type == kOkCancel;
}

void NDSMessageBox::Update(float dt)
{
    if (!visible)
        return;
    // A listener of "OkClicked" may delete the box.
    const std::shared_ptr<bool> alive = m_alive;
    m_ok->Update(dt);
    // The local copy keeps the flag readable after the box is gone. It must be tested first, since
    // ShowsCancel already reads members.
    if (*alive && ShowsCancel())
        m_cancel->Update(dt);
}

bool NDSMessageBox::OnMessage(NDSMessageServer* sender, int messageId, int)
{
    NDSMessageServer* ok = m_ok.get();
    NDSMessageServer* cancel = m_cancel.get();
    // Each server numbers its names itself, so the sender is matched first and "Clicked" is then
    // looked up in that button's own table.
    if (sender == ok && messageId == ok->GetMessageId("Clicked"))
        Send("OkClicked");
    else if (cancel != nullptr && sender == cancel && messageId == cancel->GetMessageId("Clicked"))
        Send("CancelClicked");
    // No member may be touched after Send, as a listener can have deleted the box. Returning false
    // lets the button's further listeners hear the click as well.
    return false;
}

int NDSMessageBox::HitTest(int x, int y) const
{
    if (m_ok->HitTest(x, y))
        return 0;
    if (ShowsCancel() && m_cancel->HitTest(x, y))
        return 1;
    return -1;
}

void NDSMessageBox::RenderBackground()
{
    if (m_top == nullptr)
        return;
    m_top->Render();
    // One line sprite is moved and drawn again for each strip, and the bottom goes where the last
    // one ends. With three lines and the top at y = 100, the lines stand at 164, 196 and 228 and
    // the bottom at 260; with none the bottom follows the top directly.
    int y = m_top->y + m_top->frameHeight;
    for (int i = 0; i < m_lineCount; ++i)
    {
        PlaceSprite(m_line.get(), NDSPoint3{m_top->x, y, m_top->depth});
        m_line->Render();
        y += m_line->frameHeight;
    }
    PlaceSprite(m_bottom.get(), NDSPoint3{m_top->x, y, m_top->depth});
    m_bottom->Render();
}

void NDSMessageBox::Render()
{
    if (!visible || !IsType(m_type))
        return;
    if (m_type == kDimmed)
        GraphicsManager::Instance()->DrawRect(kDimmedArea, GraphicsManager::kNearDepth,
                                              Color(0.0f, 0.0f, 0.0f, kBoxDimAlpha));
    else
        RenderBackground();
    // An icon left from an earlier type still exists, so the type decides whether it is drawn.
    if ((m_type == kTrophyIcon || m_type == kRibbonIcon) && m_icon != nullptr)
        m_icon->Render();
    m_title->Render();
    m_body->Render();
    m_ok->Render();
    if (ShowsCancel())
        m_cancel->Render();
}

void NDSMessageBox::SetTitle(std::string title)
{
    m_title->SetText(title.c_str());
}

void NDSMessageBox::SetBody(std::string body)
{
    m_body->SetText(body.c_str());
}

void NDSMessageBox::SetIconFrame(int frame)
{
    if (m_icon != nullptr)
        m_icon->SetFrame(frame);
}

void NDSMessageBox::SetType(int type)
{
    if (!IsType(type))
    {
        // The box keeps its previous type and parts.
        DebugError("NDSMessageBox::SetType: type %d outside 0..%d\n", type, kLastType);
        return;
    }
    m_type = type;
    if (type != kDimmed)
        CreateBackground();
    // The icon types get a Cancel button as well, but ShowsCancel keeps it from being drawn,
    // updated or hit.
    if (type == kOkCancel || type == kTrophyIcon || type == kRibbonIcon)
        CreateCancel();
    if (type == kTrophyIcon || type == kRibbonIcon)
        CreateIcon();
    PlaceParts();
}

void NDSMessageBox::Move(int dx, int dy)
{
    // The stored positions are changed, not just the sprites, so the shift adds up over calls and
    // survives a later SetType.
    for (NDSPoint3& position : m_positions)
    {
        position.x += dx;
        position.y += dy;
    }
    PlaceParts();
}

void NDSMessageBox::MoveElement(int dx, int dy, int index)
{
    if (index < 0 || index >= kPositionCount)
    {
        DebugError("NDSMessageBox::MoveElement: no position %d\n", index);
        return;
    }
    m_positions[index].x += dx;
    m_positions[index].y += dy;
    PlaceParts();
}

const NDSPoint3& NDSMessageBox::GetPosition(int index) const
{
    // Static, so the reference returned for an index out of range stays valid after the call.
    static const NDSPoint3 kNone;
    return index >= 0 && index < kPositionCount ? m_positions[index] : kNone;
}
