#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/Serializer.h"
#include "platform/os/MessageBox.h"
#include "scene/ElementAction.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// An element's section holding nothing but its action list.
class ActionHolder : public Object
{
public:
    void Serialize(Serializer& serializer, const char* section) override
    {
        serializer.BeginSection("Element", section);
        actions.Serialize(serializer, nullptr);
        serializer.EndSection();
    }

    ActionList actions;
};
}

// Reads arbitrary bytes as an element's action list, then runs the list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Unknown action types raise an alert each; recorded headless, hundreds
    // per input would pile up for the whole run. The log still names them.
    static const bool quiet = [] {
        platform::SetMessageBoxSink([](const char*, const char*) {});
        return true;
    }();
    (void)quiet;
    std::vector<unsigned char> bytes(data, data + size);
    MemFile file;
    file.attach(bytes.data(), static_cast<int>(bytes.size()), false);
    AsciiSerializer serializer(&file, false);
    ActionHolder holder;
    serializer.SerializeObject("fuzz", &holder);
    holder.actions.Attach(nullptr);
    holder.actions.Update(0.25f);
    return 0;
}
