#pragma once

#include <string>

class XmlNode;

// Attribute reading for the scene files of the handheld states: an absent
// attribute takes the default; other text reads as the number it starts
// with (0 for none), clamped to the type's range.
namespace SceneXml
{
int ReadInt(const XmlNode& node, const char* name, int defaultValue = 0);
float ReadFloat(const XmlNode& node, const char* name, float defaultValue = 0.0f);
// Only the text "true" counts as true.
bool ReadTrue(const XmlNode& node, const char* name, bool defaultValue);
}
