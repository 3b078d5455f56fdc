#pragma once

#include "core/Rect.h"

#include <functional>
#include <string>

class Menu;
class MenuItem;
class XmlNode;

// What the value buttons (grid, toggle, two-way) share: reading their
// attributes, keeping a bound integer in range, the change loop that lets a
// change script refuse or skip a value, and the arrows beside the target.
namespace MenuValue
{
// A change script gives up on skipping values after this many tries.
constexpr int kMaxAttempts = 20;

// What the buttons of one value (grid, toggle) read alike: their text, its
// selected form, place and alignment, and the bound value with its range.
struct Face
{
    std::string text;
    std::string selectedText;
    float position[2] = {0.0f, 0.0f};
    bool hasAlignment = false;
    int alignment = 0;
    std::string valueName;
    int minimum = 0;
    int maximum = 0;
};

// Reads a Face from the element; owner names the kind in warnings. A text
// that is absent keeps the one read before; the selected text defaults to
// the text in the selected font.
void ReadFace(const XmlNode& element, const char* owner, Face& face);

// "%d" of the attribute, or the fallback when it is absent or not a number.
int ReadInt(const XmlNode& element, const char* attribute, int fallback);
// "%d" read as a switch: non-zero is on.
bool ReadSwitch(const XmlNode& element, const char* attribute);
// The attribute equals "true" exactly.
bool ReadTrue(const XmlNode& element, const char* attribute);

// The integer variable of the item's screen bound under name, or null.
int* Find(const MenuItem& item, const std::string& name);
// Logs the missing variable; true when it is bound.
bool CheckBound(const int* value, const std::string& name);

// The value stepped by delta; a step past either end of the int range stops
// there, so a screen's huge step or range reads as a step past its ends.
int Stepped(int value, long long delta);

// Below the minimum the value turns to the maximum and above it to the
// minimum with wrap; it is held at the ends without.
void KeepInRange(int& value, int minimum, int maximum, bool wrap);
// Whether the value stands at an end it cannot pass (never with wrap).
bool AtMin(const int* value, int minimum, bool wrap);
bool AtMax(const int* value, int maximum, bool wrap);

// Steps the bound value with step (which also keeps it in range), then runs
// the change script: -1 puts the old value back, -2 steps again,
// at most kMaxAttempts + 1 times before the old value is put back. False,
// with nothing done, when the value is not bound.
bool Change(int* value, const std::function<void(int&)>& step, const std::function<int()>& runScript);

// The pixel scale of the camera for the 800 x 600 virtual screen.
float ScaleX();
float ScaleY();

// The target item when one is named; a name no item carries raises the
// screen's alert and gives null.
const MenuItem* Target(const Menu& menu, const std::string& name);

// The "<" and ">" arrows (toggle style: grey at a closed end) beside the
// target, placed by the target's own arrow offsets.
void DrawOffsetArrows(const MenuItem& target, bool leftClosed, bool rightClosed);
// Prints the two arrow texts centred in their boxes; the text box and the
// alignment are put back after.
void DrawArrows(const std::string& left, const Rect& leftBox, const std::string& right, const Rect& rightBox);
}
