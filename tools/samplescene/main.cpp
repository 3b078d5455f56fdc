// pwsamplescene: writes the small sample scenes built by the renderer kit's
// own writers into a folder: a skinned body with its skeleton, a walk for
// it, a static prop, a ground world and the texture dictionary they use.

#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace
{
bool WriteFile(const std::filesystem::path& path, const std::function<bool(RwStream*)>& write)
{
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.string().c_str());
    if (stream == nullptr)
    {
        std::fprintf(stderr, "pwsamplescene: cannot write %s\n", path.string().c_str());
        return false;
    }
    const bool ok = write(stream);
    RwStreamClose(stream, nullptr);
    if (!ok)
        std::fprintf(stderr, "pwsamplescene: writing %s failed\n", path.string().c_str());
    return ok;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: pwsamplescene <output folder>\n"
                             "writes body.dff, prop.dff, walk.anm, ground.bsp and scene.txd\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    const char* names[] = {"skin", "wood", "grass"};
    RwTexDictionary* textures = RtSampleBuildTextures(names, 3);
    RwTexDictionarySetCurrent(textures);
    RpClump* body = RtSampleBuildBody("skin");
    RpClump* prop = RtSampleBuildProp("wood");
    RtAnimAnimation* walk = RtSampleBuildWalk();
    RpWorld* ground = RtSampleBuildWorld("grass");

    bool ok = body != nullptr && prop != nullptr && walk != nullptr && ground != nullptr;
    ok = ok && WriteFile(folder / "body.dff", [body](RwStream* s) { return RpClumpStreamWrite(body, s) != nullptr; });
    ok = ok && WriteFile(folder / "prop.dff", [prop](RwStream* s) { return RpClumpStreamWrite(prop, s) != nullptr; });
    ok = ok && WriteFile(folder / "walk.anm",
                         [walk](RwStream* s) { return RtAnimAnimationStreamWrite(walk, s) != nullptr; });
    ok = ok && WriteFile(folder / "ground.bsp",
                         [ground](RwStream* s) { return RpWorldStreamWrite(ground, s) != nullptr; });
    ok = ok && WriteFile(folder / "scene.txd",
                         [textures](RwStream* s) { return RtPITexDictionaryStreamWrite(textures, s) != nullptr; });

    RpClumpDestroy(body);
    RpClumpDestroy(prop);
    RtAnimAnimationDestroy(walk);
    RpWorldDestroy(ground);
    RwTexDictionarySetCurrent(nullptr);
    RwTexDictionaryDestroy(textures);
    if (ok)
        std::printf("pwsamplescene: wrote the sample scene to %s\n", folder.string().c_str());
    return ok ? 0 : 1;
}
