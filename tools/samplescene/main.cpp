// pwsamplescene: writes the small sample scenes built by the renderer kit's
// own writers into a folder: a skinned body with its skeleton, a walk for
// it, a static prop, a ground world and the texture dictionary they use; and
// a small level: Objects/level.bsp (textured sectors with visibility masks),
// Textures/level.txd and Textures/TextureDescription.txt.

#include "graphics/WorldPVS.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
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

// The level: the ground with its second material textured as road, each
// sector visible from its own mask bit.
bool WriteLevel(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder / "Objects", error);
    std::filesystem::create_directories(folder / "Textures", error);
    const char* names[] = {"grass", "road"};
    RwTexDictionary* textures = RtSampleBuildTextures(names, 2);
    RwTexDictionarySetCurrent(textures);
    RpWorld* level = RtSampleBuildWorld("grass");
    bool ok = level != nullptr && RpWorldGetNumMaterials(level) == 2 && RpWorldGetNumWorldSectors(level) == 2;
    if (ok)
    {
        RpMaterialSetTexture(RpWorldGetMaterial(level, 1), RwTexDictionaryFindNamedTexture(textures, "road"));
        for (RwInt32 i = 0; i < RpWorldGetNumWorldSectors(level); ++i)
            WorldPVS::SetSectorMasks(level->sectors[static_cast<size_t>(i)], {1u << i, 0});
    }
    ok = ok && WriteFile(folder / "Objects" / "level.bsp",
                         [level](RwStream* s) { return RpWorldStreamWrite(level, s) != nullptr; });
    ok = ok && WriteFile(folder / "Textures" / "level.txd",
                         [textures](RwStream* s) { return RtPITexDictionaryStreamWrite(textures, s) != nullptr; });
    if (ok)
    {
        std::ofstream description(folder / "Textures" / "TextureDescription.txt");
        description << "# texture,road\nroad,1\ngrass,0\n";
        ok = static_cast<bool>(description.flush());
    }
    if (level != nullptr)
        RpWorldDestroy(level);
    RwTexDictionarySetCurrent(nullptr);
    RwTexDictionaryDestroy(textures);
    return ok;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: pwsamplescene <output folder>\n"
                             "writes body.dff, prop.dff, walk.anm, ground.bsp, scene.txd and a level\n"
                             "(Objects/level.bsp, Textures/level.txd, Textures/TextureDescription.txt)\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    // Before any sector exists: the masks travel in every world written.
    if (!WorldPVS::RegisterPlugin())
    {
        std::fprintf(stderr, "pwsamplescene: cannot attach the visibility masks\n");
        return 1;
    }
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
    ok = ok && WriteLevel(folder);
    if (ok)
        std::printf("pwsamplescene: wrote the sample scene to %s\n", folder.string().c_str());
    return ok ? 0 : 1;
}
