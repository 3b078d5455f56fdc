#pragma once

#include "core/Rect.h"

#include <string>

class Menu;
class XmlNode;

// What the text item kinds share: their colour rules, the pulse of selected
// and glowing text, the "halign" attribute and how a text is placed,
// measured and outlined.
namespace MenuText
{
// Colour tags become "<ignore ...>" tags, which the text display skips, so
// an outer colour applies to the whole text.
std::string SwitchColoursOff(std::string text);
std::string Wrap(const std::string& text, int r, int g, int b);
std::string Wrap(const std::string& text, int r, int g, int b, int a);
// 55 .. 255 with a period of one second of running time.
int PulseAlpha();
// The text with its colours off, in pulsing white.
std::string Pulsing(const std::string& text);
// "left", "right" or "center" in any letter case. An unknown word logs a
// warning naming the owner's class and leaves both outputs alone; an absent
// attribute too, silently.
void ReadHAlign(const XmlNode* element, bool& hasAlignment, int& alignment, const char* owner = "MenuTextButton");

// Prints the markup at the virtual-screen point (x, y) of the menu's scale,
// in the given alignment when there is one, and returns the pixels it
// covers, grown to the minimum size; outlines them when the debug display's
// "Display Menu Boxes" is on.
Rect Print(const Menu& menu, const std::string& markup, float x, float y, bool hasAlignment, int alignment,
           float minWidth = 0.0f, float minHeight = 0.0f);
}
