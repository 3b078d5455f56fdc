/*
 * Slides a panel with two lines of text in from the left and back out. One fraction, 0 for hidden
 * and 1 for fully out, drives the motion: Update advances it while a slide runs, and the panel's x
 * and both lines' clip rectangles are worked out from it. A separate busy flag gates Open and
 * Close; Open sets it, and it clears when a closing slide ends or when Close is called without
 * restart.
 */
#include "framework/gui/MessageBar.h"

#include "framework/gui/HudParts.h"
#include "framework/gui/NDSTextBox.h"
#include "framework/gui/Sprite.h"
#include "graphics/TextDisplay.h"

namespace
{
constexpr int kMessagePanelWidth = 356;
constexpr int kMessagePanelHeight = 584;
constexpr int kMessagePanelX = 32;
constexpr int kMessagePanelY = 92;
constexpr int kLineWidth = 324;
constexpr int kLineHeight = 584;
constexpr int kLineIndent = 16;
// Where the panel stands when fully out, and how far it travels.
constexpr int kTravel = 512;
constexpr int kHiddenX = 480;
constexpr int kFirstLineY = 16;
constexpr int kSecondLineY = 80;
}

MessageBar::MessageBar(const char* title, const char* body, bool startClosed, int depth)
{
    SetTitle(title);
    SetBody(body);
    m_panel = MakeTextureSprite(kPicture, NDSIntRect(0, 0, kMessagePanelWidth, kMessagePanelHeight), false);
    PlaceSprite(m_panel.get(), NDSPoint3{kMessagePanelX, kMessagePanelY, depth});
    for (int i = 0; i < 2; ++i)
    {
        m_lines[i] = std::make_unique<NDSTextBox>(kLineWidth, kLineHeight);
        m_lines[i]->SetPosition(kMessagePanelX + kLineIndent, kMessagePanelY, depth);
        m_lines[i]->SetText("");
    }
    m_lines[0]->horizontalAlignment = kTextAlignCentre;
    m_slide = startClosed ? 0.0f : 1.0f;
    m_state = startClosed ? kClosed : kOpen;
    Layout();
}

MessageBar::~MessageBar() = default;

void MessageBar::SetTitle(const char* title)
{
    m_hasTitle = title != nullptr;
    m_title = m_hasTitle ? title : "";
}

void MessageBar::SetBody(const char* body)
{
    m_body = body != nullptr ? body : "";
}

void MessageBar::Layout()
{
    // Slide 0 gives x = -480, so the 356 wide panel ends at -124, off the screen; slide 1 gives
    // 512 - 480 = 32, which is kMessagePanelX.
    m_panel->x = static_cast<int>(kTravel * m_slide - kHiddenX);
    for (auto& line : m_lines)
        line->clip = NDSIntRect(m_panel->x + kLineIndent, m_panel->y, kLineWidth, kLineHeight);
}

void MessageBar::Slide(float seconds)
{
    if (m_state == kOpening)
    {
        // The fraction grows by one per second, so a full slide lasts a second; the clamp below
        // stops a long frame from carrying the panel too far.
        m_slide += seconds;
        if (m_slide >= 1.0f)
        {
            m_slide = 1.0f;
            m_state = kOpen;
        }
    }
    else if (m_state == kClosing)
    {
        m_slide -= seconds;
        if (m_slide <= 0.0f)
        {
            m_slide = 0.0f;
            m_state = kClosed;
            // After Close with restart the bar stays busy up to this point, so Open does nothing
            // while the panel is still leaving.
            m_busy = false;
        }
    }
    Layout();
}

void MessageBar::Update(float seconds)
{
    m_lines[0]->SetText(m_title.c_str(), 0, kFirstLineY);
    m_lines[1]->SetText(m_body.c_str(), 0, m_hasTitle ? kSecondLineY : kFirstLineY);
    if (m_state != kOpen && m_state != kClosed)
        Slide(seconds);
}

void MessageBar::Render()
{
    m_panel->Render();
    m_lines[0]->Render();
    m_lines[1]->Render();
}

void MessageBar::Open(bool restart)
{
    if (m_busy)
        return;
    m_busy = true;
    if (restart)
        StartOpening();
}

void MessageBar::Close(bool restart)
{
    // The constructor never sets the busy flag, so even a bar built open ignores Close until Open
    // has been called.
    if (!m_busy)
        return;
    if (restart)
        StartClosing();
    else
        m_busy = false;
}

void MessageBar::StartOpening()
{
    m_slide = 0.0f;
    Layout();
    m_state = kOpening;
}

void MessageBar::StartClosing()
{
    m_slide = 1.0f;
    Layout();
    m_state = kClosing;
}
