#pragma once

#include "core/XmlParser.h"
#include "fuzz/common/FatalStop.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Parses the input as an XML document and hands its root to use. A fatal stop
// in either ends the input; input the parser refuses, or over a megabyte,
// goes no further.
template <class Use>
void UseXmlInput(const uint8_t* data, size_t size, Use use)
{
    TrapFatalStops();
    if (size > 1 << 20)
        return;
    XmlParser parser;
    try
    {
        std::unique_ptr<XmlNode> root = parser.ParseText(reinterpret_cast<const char*>(data), static_cast<int>(size));
        if (root != nullptr)
            use(*root);
    }
    catch (const FuzzFatalStop&)
    {
    }
}
