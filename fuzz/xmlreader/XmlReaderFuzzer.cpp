#include "fuzz/common/XmlInput.h"

#include <cstddef>
#include <cstdint>

namespace
{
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
    UseXmlInput(data, size, [](const XmlNode& root) { Walk(root); });
    return 0;
}
