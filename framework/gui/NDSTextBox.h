#pragma once

#include "framework/NDSIntRect.h"

#include <string>

// The text element of the handheld layer: a rectangle of the 1024 x 768
// virtual screen in which a text (with the text display's markup) is laid
// out with an alignment and a scale. It keeps no font and draws nothing of
// its own: Render sets the text display up for the rectangle in pixels of
// the current camera and prints through it. Owners set the alignment
// indices and the clip rectangle's size directly.
class NDSTextBox
{
public:
    // Alignment indices 0..4: horizontal left, right, centre; vertical
    // centre, top, bottom, as the text display counts them.
    static constexpr int kAlignmentCount = 5;
    static constexpr int kDefaultHorizontalAlignment = 0;
    static constexpr int kDefaultVerticalAlignment = 3;
    static constexpr float kScreenWidth = 1024.0f;
    static constexpr float kScreenHeight = 768.0f;
    // SetAlpha takes the handheld's 0..31 and stores 0..248.
    static constexpr int kAlphaScale = 8;

    NDSTextBox(int width, int height);
    ~NDSTextBox();

    // Each sets the text offset, (0, 0) unless given.
    void SetText(const char* text);
    void SetText(const char* text, int offsetX, int offsetY);
    void SetText(const char* text, const int offset[2]);
    void SetText(int offsetX, int offsetY, const char* text);

    // Origin of the clip rectangle, and the depth (kept, not drawn with).
    void SetPosition(int x, int y, int depth);
    void SetOrigin(int x, int y);
    void MoveOrigin(int dx, int dy);
    // The clip rectangle back to (0, 0, width, height).
    void ResetClip();
    void SetScale(float scaleX, float scaleY);
    // Stored times 8 for the owner, which builds its colour tag from it.
    void SetAlpha(int alpha);
    // Makes the font current in the text display for everything printed
    // afterwards; the box remembers nothing.
    void SetFont(const char* fontName);

    // Lays the text out in the clip rectangle scaled to the current camera's
    // raster and prints it; the settings stay in the text display. Nothing
    // happens without a camera.
    void Render();
    // Called with every box that Render prints (tests and tools that watch
    // what the player reads); null for none.
    using RenderObserver = void (*)(const NDSTextBox& box);
    static void SetRenderObserver(RenderObserver observer);

    const std::string& GetText() const { return m_text; }
    int GetOffsetX() const { return m_offsetX; }
    int GetOffsetY() const { return m_offsetY; }
    int GetDepth() const { return m_depth; }
    int GetAlpha() const { return m_alpha; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

    int horizontalAlignment = kDefaultHorizontalAlignment;
    int verticalAlignment = kDefaultVerticalAlignment;
    // In virtual units; x and y are the box's origin.
    NDSIntRect clip;

private:
    int m_width;
    int m_height;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_depth = 0;
    int m_alpha = 0;
    std::string m_text;
};
