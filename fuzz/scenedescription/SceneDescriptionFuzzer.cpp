#include "core/XmlParser.h"
#include "framework/NDSCameraManager.h"
#include "framework/gui/GraphicsManager.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ProcessExit.h"
#include "states/base/SceneDescription.h"

#include <cstddef>
#include <cstdint>

namespace
{
struct SceneFatalStop
{
};
}

// Reads arbitrary bytes as a handheld state's scene file, the whole file and
// then its breed parts, as a state loads it. Picture paths from the input
// name files under a "<PP>" that does not exist, so nothing is loaded. A
// mismatched closing tag is the XML reader's fatal stop; here it unwinds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool configured = [] {
        platform::SetMessageBoxSink([](const char*, const char*) {});
        platform::SetExitHook([](int) { throw SceneFatalStop(); });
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
        SceneDescription scene;
        scene.Load(*root);
        for (int breed : {0, 4})
        {
            if (const XmlNode* part = SceneDescription::FindBreedPart(*root, breed))
                scene.Load(*part);
        }
        scene.Release();
    }
    catch (const SceneFatalStop&)
    {
    }
    GraphicsManager::Instance()->RemoveAllLights();
    NDSCameraManager::Instance()->SetCamera(nullptr);
    return 0;
}
