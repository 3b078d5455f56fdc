/*
 * Scrolls a dialog's contents in whole steps and draws headers that switch groups of controls on
 * and off. Positions and limits are counted in steps; ApplyOffset alone turns them into pixels for
 * the base dialog. Scroll requests arrive as codes or as pixel offsets from the GUI, and both end
 * in the same clamped handlers. After the content rectangle changes, SetupScrollBars must run
 * before the new limits count.
 */
#include "devtools/ScrollDialog.h"

#include <algorithm>

using platform::gui::Colour;
using platform::gui::Painter;
using platform::gui::Rect;

CScrollDialog::CScrollDialog(int templateId, std::string title, int width, int height)
    : Dialog(std::move(title), width, height), m_templateId(templateId)
{
}

bool CScrollDialog::OnInitDialog()
{
    m_hPos = 0;
    m_vPos = 0;
    // Content and client are equal at first, so there is nothing to scroll until a larger
    // rectangle is set.
    m_content = Rect{0, 0, ClientWidth(), ClientHeight()};
    m_initialised = true;
    ApplyOffset();
    return true;
}

void CScrollDialog::OnSize(int width, int height)
{
    Dialog::OnSize(width, height);
    // Before OnInitDialog the content rectangle is not yet set, so there is nothing to measure.
    if (!m_initialised)
        return;
    ResetScroll();
    SetupScrollBars();
}

void CScrollDialog::ApplyOffset()
{
    SetScrollLimits(m_hMax * kHorizontalStep, m_vMax * kVerticalStep);
    SetScrollOffset(m_hPos * kHorizontalStep, m_vPos * kVerticalStep);
}

void CScrollDialog::ResetScroll()
{
    m_hPos = 0;
    m_vPos = 0;
    ApplyOffset();
}

void CScrollDialog::SetupScrollBars()
{
    // The division drops part steps: content 30 pixels higher than the client gives 30 / 4 = 7
    // steps. A larger client makes the overflow negative, which the limits below turn into 0.
    m_hOverflow = (m_content.Width() - ClientWidth()) / kHorizontalStep;
    m_vOverflow = (m_content.Height() - ClientHeight()) / kVerticalStep;
    m_hMax = std::max(m_hOverflow, 0);
    m_vMax = std::max(m_vOverflow, 0);
    m_hPos = std::min(m_hPos, m_hMax);
    m_vPos = std::min(m_vPos, m_vMax);
    ApplyOffset();
}

namespace
{
// The steps one scroll request moves, before the limits.
int ScrollSteps(int code, int thumbPosition, int position, int maximum, int pageSteps)
{
    switch (code)
    {
    case CScrollDialog::kLineUp: return -1;
    case CScrollDialog::kLineDown: return 1;
    case CScrollDialog::kPageUp: return -pageSteps;
    case CScrollDialog::kPageDown: return pageSteps;
    // The thumb gives an absolute position, turned here into a distance from the current one.
    case CScrollDialog::kThumbTrack: return thumbPosition - position;
    case CScrollDialog::kTop: return -position;
    case CScrollDialog::kBottom: return maximum - position;
    // kThumbPosition and kEndScroll land here and move nothing; the dragging itself comes as
    // kThumbTrack.
    default: return 0;
    }
}
}

void CScrollDialog::OnVScroll(int code, int thumbPosition)
{
    // A page is the whole overflow, at least one step. With an overflow of 7 and position 2, page
    // down asks for 7 steps, is clamped to 5 and ends at 7.
    const int page = m_vOverflow < 1 ? 1 : m_vOverflow;
    const int steps = std::clamp(ScrollSteps(code, thumbPosition, m_vPos, m_vMax, page), -m_vPos, m_vMax - m_vPos);
    if (steps != 0)
    {
        m_vPos += steps;
        ApplyOffset();
    }
}

void CScrollDialog::OnHScroll(int code, int thumbPosition)
{
    // Across, a page is a fixed 8 steps, which is 64 pixels.
    const int steps = std::clamp(ScrollSteps(code, thumbPosition, m_hPos, m_hMax, kHorizontalStep), -m_hPos, m_hMax - m_hPos);
    if (steps != 0)
    {
        m_hPos += steps;
        ApplyOffset();
    }
}

void CScrollDialog::OnUserScroll(int x, int y)
{
    // Adding half a step rounds to the nearest one: x = 13 gives 17 / 8 = 2, so the contents
    // settle at 16 pixels.
    if (x != ScrollX())
        OnHScroll(kThumbTrack, (x + kHorizontalStep / 2) / kHorizontalStep);
    if (y != ScrollY())
        OnVScroll(kThumbTrack, (y + kVerticalStep / 2) / kVerticalStep);
    // A request that moved nothing still puts the contents back on a step.
    ApplyOffset();
}

CSectionSeparator::CSectionSeparator(int id, const Rect& rect, std::string caption)
    : CustomControl(id, rect, std::move(caption))
{
}

void CSectionSeparator::AddControl(platform::gui::Control* control)
{
    // The pointers are borrowed: each control must outlive its use by Collapse and Expand.
    if (control != nullptr)
        m_controls.push_back(control);
}

void CSectionSeparator::Collapse()
{
    if (m_collapsed)
        return;
    for (platform::gui::Control* control : m_controls)
        control->Enable(false);
    m_collapsed = true;
}

void CSectionSeparator::Expand()
{
    if (!m_collapsed)
        return;
    // Every control in the group is enabled, whatever its state was before the collapse.
    for (platform::gui::Control* control : m_controls)
        control->Enable(true);
    m_collapsed = false;
}

void CSectionSeparator::OnLButtonDown(int x, int /*y*/)
{
    if (x >= kToggleWidth)
        return;
    if (m_collapsed)
        Expand();
    else
        Collapse();
}

void CSectionSeparator::OnLeftButtonDown(int x, int y)
{
    OnLButtonDown(x, y);
}

void CSectionSeparator::Paint(Painter& painter, int width, int height)
{
    const Colour text{255, 255, 255, 255};
    // The triangle points right when collapsed and down when expanded.
    if (m_collapsed)
        painter.FillTriangle(0, 3, 8, 7, 0, 11, text);
    else
        painter.FillTriangle(0, 3, 8, 3, 4, 11, text);
    const std::string caption = Text().substr(0, 199);
    painter.Text(kToggleWidth, 0, caption, text);
    // Two lines next to each other, grey above white, give the etched look; a height of 16 puts
    // them at 7 and 8.
    const int lineY = (height - 1) / 2;
    const int lineStart = kToggleWidth + painter.TextWidth(caption) + 4;
    const int lineEnd = width - 2;
    // A caption that fills the width leaves no room, and no line is drawn.
    if (lineStart < lineEnd)
    {
        painter.Line(lineStart, lineY, lineEnd, lineY, Colour{128, 128, 128, 255}, 1.0f);
        painter.Line(lineStart, lineY + 1, lineEnd, lineY + 1, Colour{255, 255, 255, 255}, 1.0f);
    }
}
