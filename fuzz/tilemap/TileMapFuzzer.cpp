#include "core/XmlParser.h"
#include "framework/gui/ScrollElement.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ProcessExit.h"

#include <cstddef>
#include <cstdint>

namespace
{
struct TileMapFatalStop
{
};
}

// Reads arbitrary bytes as a tile-map file and walks every cell of the map
// through the accessors a play field uses. Page names from the input are
// looked up in a folder that does not exist, so nothing is loaded. A
// mismatched closing tag is the XML reader's fatal stop; here it unwinds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool configured = [] {
        platform::SetMessageBoxSink([](const char*, const char*) {});
        platform::SetExitHook([](int) { throw TileMapFatalStop(); });
        return true;
    }();
    (void)configured;
    if (size > 1 << 20)
        return 0;

    XmlParser parser;
    try
    {
        std::unique_ptr<XmlNode> root = parser.ParseText(reinterpret_cast<const char*>(data), static_cast<int>(size));
        if (root == nullptr)
            return 0;
        ScrollElement map(*root, "fuzz-no-such-folder/", "fuzz");
        long sum = 0;
        for (int r = -1; r <= map.GetRows(); ++r)
        {
            for (int c = -1; c <= map.GetColumns(); ++c)
            {
                const ScrollElement::Tile* tile = map.GetTile(map.GetCell(r, c));
                sum += tile != nullptr ? tile->page : 0;
            }
        }
        for (int scroll : {-100, 0, 1000, 100000})
        {
            map.SetScroll(scroll, scroll);
            const ScrollElement::Window window = map.GetWindow();
            sum += window.columns + window.rows;
        }
        (void)sum;
    }
    catch (const TileMapFatalStop&)
    {
    }
    return 0;
}
