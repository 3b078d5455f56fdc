/*
 * Holds a text with its layout in virtual-screen units and turns it into pixels only when it is
 * printed. The setters merely store values, except SetFont, which goes straight to the shared text
 * display. Render reads the current camera's raster size, hands alignment, scale and viewport to
 * that display and prints through it, so a box follows a change of raster size without being told.
 */
#include "framework/gui/NDSTextBox.h"

#include "core/Debug.h"
#include "core/Rect.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextDisplay.h"

namespace
{
// The box's alignment indices as the text display's codes.
constexpr TextAlign kAlignments[NDSTextBox::kAlignmentCount] = {
    kTextAlignLeft, kTextAlignRight, kTextAlignCentre, kTextAlignTop, kTextAlignBottom,
};

// A virtual-screen length in pixels of a raster `size` wide (or high).
float ToPixels(int value, float size, float screenSize)
{
    // 256 units of the 1024 wide screen on a raster 1280 pixels wide give 256 * 1280 / 1024 = 320
    // pixels.
    return static_cast<float>(value) * size / screenSize;
}

TextAlign Alignment(int index, int fallback)
{
    if (index < 0 || index >= NDSTextBox::kAlignmentCount)
    {
        DebugWarning("NDSTextBox: alignment index %d is outside 0..%d; using %d\n", index,
                     NDSTextBox::kAlignmentCount - 1, fallback);
        index = fallback;
    }
    return kAlignments[index];
}
}

NDSTextBox::NDSTextBox(int width, int height) : clip(0, 0, width, height), m_width(width), m_height(height)
{
}

NDSTextBox::~NDSTextBox() = default;

void NDSTextBox::SetText(const char* text)
{
    SetText(text, 0, 0);
}

void NDSTextBox::SetText(const char* text, int offsetX, int offsetY)
{
    // A null text becomes an empty one, so Render can test m_text without a null check.
    m_text = text != nullptr ? text : "";
    m_offsetX = offsetX;
    m_offsetY = offsetY;
}

void NDSTextBox::SetText(const char* text, const int offset[2])
{
    SetText(text, offset[0], offset[1]);
}

void NDSTextBox::SetText(int offsetX, int offsetY, const char* text)
{
    SetText(text, offsetX, offsetY);
}

void NDSTextBox::SetPosition(int x, int y, int depth)
{
    SetOrigin(x, y);
    m_depth = depth;
}

void NDSTextBox::SetOrigin(int x, int y)
{
    clip.x = x;
    clip.y = y;
}

void NDSTextBox::MoveOrigin(int dx, int dy)
{
    clip.x += dx;
    clip.y += dy;
}

void NDSTextBox::ResetClip()
{
    // Owners may have changed the public clip; m_width and m_height still hold the constructor's
    // size.
    clip.Set(0, 0, m_width, m_height);
}

void NDSTextBox::SetScale(float scaleX, float scaleY)
{
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

void NDSTextBox::SetAlpha(int alpha)
{
    m_alpha = alpha * kAlphaScale;
}

void NDSTextBox::SetFont(const char* fontName)
{
    TextDisplay::Instance()->SetFont(fontName);
}

namespace
{
NDSTextBox::RenderObserver g_renderObserver = nullptr;
}

void NDSTextBox::SetRenderObserver(RenderObserver observer)
{
    g_renderObserver = observer;
}

void NDSTextBox::Render()
{
    Camera* camera = RwGraphics::Instance()->GetCamera();
    if (camera == nullptr)
        return;
    // One observer serves all boxes. It runs before the check for an empty text, so it sees empty
    // boxes too.
    if (g_renderObserver != nullptr)
        g_renderObserver(*this);
    const float width = camera->GetWidth();
    const float height = camera->GetHeight();

    TextDisplay* display = TextDisplay::Instance();
    display->SetDefaultHAlign(Alignment(horizontalAlignment, kDefaultHorizontalAlignment));
    display->SetDefaultVAlign(Alignment(verticalAlignment, kDefaultVerticalAlignment));
    // A scale of 1 on a raster 1280 pixels wide becomes 1.25, which keeps the text in proportion
    // to the viewport.
    display->SetDisplayScale(m_scaleX * width / kScreenWidth, m_scaleY * height / kScreenHeight);
    display->SetViewport(Rect(ToPixels(clip.x, width, kScreenWidth), ToPixels(clip.y, height, kScreenHeight),
                              ToPixels(clip.w, width, kScreenWidth), ToPixels(clip.h, height, kScreenHeight)));
    if (!m_text.empty())
    {
        display->PrintAt(m_text.c_str(), ToPixels(m_offsetX, width, kScreenWidth),
                         ToPixels(m_offsetY, height, kScreenHeight));
    }
}
