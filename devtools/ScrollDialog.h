#pragma once

#include "platform/gui/GuiDialog.h"

#include <string>
#include <vector>

// A dialog whose contents can be larger than its window: it keeps a content
// rectangle and scrolls the controls in steps of 8 pixels across and 4 down.
class CScrollDialog : public platform::gui::Dialog
{
public:
    static constexpr int kHorizontalStep = 8;
    static constexpr int kVerticalStep = 4;

    // The scroll bar requests.
    enum ScrollCode
    {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kTop = 6,
        kBottom = 7,
        kEndScroll = 8,
    };

    CScrollDialog(int templateId, std::string title, int width, int height);

    int TemplateId() const { return m_templateId; }

    // Positions 0; the content rectangle becomes the client rectangle.
    virtual bool OnInitDialog();
    bool IsInitialised() const { return m_initialised; }

    void SetContentRect(const platform::gui::Rect& rect) { m_content = rect; }
    const platform::gui::Rect& ContentRect() const { return m_content; }

    void OnVScroll(int code, int thumbPosition);
    void OnHScroll(int code, int thumbPosition);
    // Scrolls back to the origin.
    void ResetScroll();
    // Recomputes the bars from the content and client sizes.
    void SetupScrollBars();

    int HorizontalPosition() const { return m_hPos; }
    int VerticalPosition() const { return m_vPos; }
    int HorizontalMaximum() const { return m_hMax; }
    int VerticalMaximum() const { return m_vMax; }

protected:
    void OnSize(int width, int height) override;
    // The GUI's own scroll bar or the wheel moved the contents: taken as
    // dragging the thumbs there.
    void OnUserScroll(int x, int y) override;

private:
    void ApplyOffset();

    int m_templateId;
    platform::gui::Rect m_content;
    int m_hPos = 0;
    int m_vPos = 0;
    int m_hMax = 0;
    int m_vMax = 0;
    int m_hOverflow = 0;
    int m_vOverflow = 0;
    bool m_initialised = false;
};

// A header for a group of controls: a triangle, the caption and an etched
// line. Clicking the triangle collapses the group (its controls disabled) or
// expands it again.
class CSectionSeparator : public platform::gui::CustomControl
{
public:
    static constexpr int kToggleWidth = 16;

    CSectionSeparator(int id, const platform::gui::Rect& rect, std::string caption);

    void AddControl(platform::gui::Control* control);
    void SetValue(unsigned value) { m_value = value; }
    unsigned GetValue() const { return m_value; }
    void Collapse();
    void Expand();
    bool IsCollapsed() const { return m_collapsed; }

    void OnLButtonDown(int x, int y);

protected:
    void Paint(platform::gui::Painter& painter, int width, int height) override;
    void OnLeftButtonDown(int x, int y) override;

private:
    bool m_collapsed = false;
    std::vector<platform::gui::Control*> m_controls;
    unsigned m_value = 0;
};
