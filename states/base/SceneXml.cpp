/*
 * Reads typed values from XML attributes so that malformed or extreme text still yields a usable
 * number. The attribute readers return the default only when the attribute is absent; text that is
 * present but unreadable does not bring it back.
 */
#include "states/base/SceneXml.h"

#include "core/Debug.h"
#include "core/XmlNode.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace SceneXml
{
int ReadInt(const XmlNode& node, const char* name, int defaultValue)
{
    if (node.FindAttribute(name) == nullptr)
        return defaultValue;
    // Text without leading digits gives 0, and "12px" gives 12. Overflow stops at the long long
    // limits, so the tests below still catch it.
    const long long value = std::strtoll(node.GetAttribute(name).c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int ReadBoundedInt(const XmlNode& node, const char* name, const char* owner, int defaultValue)
{
    const int value = ReadInt(node, name, defaultValue);
    const int bounded = std::clamp(value, -kFarOff, kFarOff);
    if (bounded != value)
        DebugError("%s: %s=\"%s\" of %s lies far off any screen; %d is used\n", owner, name,
                   node.GetAttribute(name).c_str(), node.GetTag().c_str(), bounded);
    return bounded;
}

float ReadFloat(const XmlNode& node, const char* name, float defaultValue)
{
    if (node.FindAttribute(name) == nullptr)
        return defaultValue;
    const float value = std::strtof(node.GetAttribute(name).c_str(), nullptr);
    // "nan", "inf" and overflowing numbers become 0, not the default.
    return std::isfinite(value) ? value : 0.0f;
}

bool ParseWholeNumber(std::string_view text, int& value)
{
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be the number: "12px", " 12" and "+12" fail, leaving value untouched.
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

bool ReadTrue(const XmlNode& node, const char* name, bool defaultValue)
{
    if (node.FindAttribute(name) == nullptr)
        return defaultValue;
    return node.GetAttribute(name) == "true";
}
}
