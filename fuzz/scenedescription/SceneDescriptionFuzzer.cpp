#include "framework/NDSCameraManager.h"
#include "framework/gui/GraphicsManager.h"
#include "fuzz/common/XmlInput.h"
#include "states/base/SceneDescription.h"

#include <cstddef>
#include <cstdint>

// Reads arbitrary bytes as a handheld state's scene file, the whole file and
// then its breed parts, as a state loads it. Picture paths from the input
// name files under a "<PP>" that does not exist, so nothing is loaded. A
// mismatched closing tag is the XML reader's fatal stop; here it unwinds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseXmlInput(data, size, [](const XmlNode& root) {
        SceneDescription scene;
        scene.Load(root);
        for (int breed : {0, 4})
        {
            if (const XmlNode* part = SceneDescription::FindBreedPart(root, breed))
                scene.Load(*part);
        }
        scene.Release();
    });
    GraphicsManager::Instance()->RemoveAllLights();
    NDSCameraManager::Instance()->SetCamera(nullptr);
    return 0;
}
