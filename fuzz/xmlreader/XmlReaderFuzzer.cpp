#include "core/XmlParser.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ProcessExit.h"

#include <cstddef>
#include <cstdint>

namespace
{
struct FatalStop
{
};

// Visits every node and attribute the way the data readers do.
size_t Walk(const XmlNode& node)
{
    size_t sum = node.GetTag().size() + node.GetText().size();
    for (int i = 0; i < node.GetAttributeCount(); ++i)
    {
        const XmlAttribute& attribute = node.GetAttributeAt(i);
        sum += node.GetAttribute(attribute.name.c_str()).size();
        sum += node.GetAttribute("name", "default").size();
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        const XmlNode* child = node.GetChild(i);
        sum += Walk(*child);
        sum += node.FindChild(child->GetTag().c_str()) != nullptr;
        sum += node.FindChildByName(child->GetTag().c_str(), child->GetAttribute("name").c_str()) != nullptr;
    }
    return sum;
}
}

// Parses arbitrary bytes as an XML data file. A mismatched closing tag is a
// fatal stop by design; here the stop unwinds instead of ending the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool configured = [] {
        platform::SetMessageBoxSink([](const char*, const char*) {});
        platform::SetExitHook([](int) { throw FatalStop(); });
        return true;
    }();
    (void)configured;
    if (size > 1 << 20)
        return 0;

    XmlParser parser;
    try
    {
        std::unique_ptr<XmlNode> root = parser.ParseText(reinterpret_cast<const char*>(data), static_cast<int>(size));
        if (root != nullptr)
            Walk(*root);
    }
    catch (const FatalStop&)
    {
    }
    return 0;
}
