/*
 * Builds colour markup for the text items and puts finished markup on the screen. The wrapping
 * functions only build strings, while Print works on the shared TextDisplay, whose default
 * alignment it borrows and hands back.
 */
#include "levelgame/menu/MenuText.h"

#include "core/Color.h"
#include "core/Debug.h"
#include "core/MathUtil.h"
#include "core/String.h"
#include "core/TimeInfo.h"
#include "core/XmlNode.h"
#include "graphics/DebugDisplay.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/TextDisplay.h"
#include "levelgame/menu/Menu.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kPulseMiddle = 155;
constexpr float kPulseDepth = 100.0f;
const Color kMenuBoxColour(1.0f, 0.0f, 0.0f, 0.3f);
}

namespace MenuText
{
std::string SwitchColoursOff(std::string text)
{
    // Closing tags go first, opening ones second: "<color 1 2 3>a</color>" ends as "<ignore 1 2
    // 3>a</ignore>". Neither replacement contains its search text, so both loops come to an end.
    while (String::Replace(text, "color>", "ignore>") >= 0)
    {
    }
    while (String::Replace(text, "<color", "<ignore") >= 0)
    {
    }
    return text;
}

std::string Wrap(const std::string& text, int r, int g, int b)
{
    return StringFromFormat("<color %d %d %d>", r, g, b) + text + "</color>";
}

std::string Wrap(const std::string& text, int r, int g, int b, int a)
{
    return StringFromFormat("<color %d %d %d %d>", r, g, b, a) + text + "</color>";
}

int PulseAlpha()
{
    // The value rests on running time alone, so separate items pulse in step. A quarter into a
    // second it is 155 + 100 = 255, at three quarters 155 - 100 = 55.
    const float t = TimeInfo::Instance()->GetTotalTime();
    return kPulseMiddle + static_cast<int>(kPulseDepth * std::sin(kTwoPi * t));
}

std::string Pulsing(const std::string& text)
{
    return Wrap(SwitchColoursOff(text), 255, 255, 255, PulseAlpha());
}

void ReadHAlign(const XmlNode* element, bool& hasAlignment, int& alignment, const char* owner)
{
    const XmlAttribute* halign = element != nullptr ? element->FindAttribute("halign") : nullptr;
    if (halign == nullptr)
        return;
    if (String::EqualsNoCase(halign->value, "left"))
        alignment = kTextAlignLeft;
    else if (String::EqualsNoCase(halign->value, "right"))
        alignment = kTextAlignRight;
    else if (String::EqualsNoCase(halign->value, "center"))
        alignment = kTextAlignCentre;
    else
    {
        DebugWarning("%s::Create: Unknown halign parameter: %s\n", owner, halign->value.c_str());
        return;
    }
    hasAlignment = true;
}

Rect Print(const Menu& menu, const std::string& markup, float x, float y, bool hasAlignment, int alignment,
           float minWidth, float minHeight)
{
    TextDisplay* display = TextDisplay::Instance();
    // From here on x and y are pixels.
    menu.ScalePoint(x, y);
    const TextAlign previous = display->GetDefaultHAlign();
    if (hasAlignment)
        display->SetDefaultHAlign(static_cast<TextAlign>(alignment));

    display->PrintAt(markup.c_str(), x, y);
    // Measured before the alignment is put back, so printing and measuring see the same setting.
    const Rect measured = display->MeasureText(markup.c_str());
    // The measurement is relative to the print point: 0, 0, 80, 20 printed at 300, 200 with a
    // minimum of 100 by 10 gives 300, 200, 100, 20. The minimum is compared in pixels, unscaled.
    const Rect bounds(measured.x + x, measured.y + y, std::max(measured.width, minWidth),
                      std::max(measured.height, minHeight));
    if (DebugDisplay::Instance()->SetCategory("Display Menu Boxes"))
        DrawBlendedQuad2D(bounds, kMenuBoxColour);

    if (hasAlignment)
        display->SetDefaultHAlign(previous);
    return bounds;
}
}
