#pragma once

#include <string>
#include <string_view>

class XmlNode;

// Attribute reading for the scene files of the handheld states: an absent
// attribute takes the default; other text reads as the number it starts
// with (0 for none), clamped to the type's range.
namespace SceneXml
{
int ReadInt(const XmlNode& node, const char* name, int defaultValue = 0);
// Positions and lengths of a scene lie within a few screens; this many units
// either way is far beyond any, yet leaves room to scale a value to the
// screen and to measure from it without overflowing.
constexpr int kFarOff = 1 << 20;
// ReadInt for a position or length: a value beyond kFarOff either way is
// logged (naming the owner) and held at that bound.
int ReadBoundedInt(const XmlNode& node, const char* name, const char* owner, int defaultValue = 0);
float ReadFloat(const XmlNode& node, const char* name, float defaultValue = 0.0f);
// Only the text "true" counts as true.
bool ReadTrue(const XmlNode& node, const char* name, bool defaultValue);
// For the screens that refuse what the readers above would pass: the whole
// text as a decimal int; false (value untouched) for an empty text, one with
// anything after the number, or a number out of range.
bool ParseWholeNumber(std::string_view text, int& value);
}
