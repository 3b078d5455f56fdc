#include "framework/gui/ScrollElement.h"
#include "fuzz/common/XmlInput.h"

#include <cstddef>
#include <cstdint>

// Reads arbitrary bytes as a tile-map file and walks every cell of the map
// through the accessors a play field uses. Page names from the input are
// looked up in a folder that does not exist, so nothing is loaded. A
// mismatched closing tag is the XML reader's fatal stop; here it unwinds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseXmlInput(data, size, [](const XmlNode& root) {
        ScrollElement map(root, "fuzz-no-such-folder/", "fuzz");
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
    });
    return 0;
}
