// pwsamplescene: writes the small sample scenes built by the renderer kit's
// own writers into a folder: a skinned body with its skeleton, a walk for
// it, a static prop, a ground world and the texture dictionary they use; and
// a small level: Objects/level.bsp (textured sectors with visibility masks),
// Textures/level.txd and Textures/TextureDescription.txt.
//
// With --level it writes a playable level folder the way the level state
// reads it: objects/level.bsp with its textures as pictures in the texture-set
// folder, objects/skydome.dff (a sky box around the camera) with its texture
// in the level folder, and Textures/TextureDescription.txt.

#include "graphics/ImageTGA.h"
#include "graphics/WorldPVS.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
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

// The dictionary's textures as 32-bit pictures named after them.
bool WriteTexturePictures(RwTexDictionary* textures, const char* const* names, int count,
                          const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i)
    {
        RwTexture* texture = RwTexDictionaryFindNamedTexture(textures, names[i]);
        RwRaster* raster = texture != nullptr ? RwTextureGetRaster(texture) : nullptr;
        if (raster == nullptr)
            return false;
        RwImage* image = RwImageCreate(RwRasterGetWidth(raster), RwRasterGetHeight(raster), 32);
        RwImageAllocatePixels(image);
        const std::string path = (folder / (std::string(names[i]) + ".tga")).string();
        ok = RwImageSetFromRaster(image, raster) != nullptr && ImageWriteTGAWithAlpha(image, path.c_str()) != nullptr;
        if (!ok)
            std::fprintf(stderr, "pwsamplescene: cannot write %s\n", path.c_str());
        RwImageDestroy(image);
    }
    return ok;
}

RpAtomic* ScaleAtomic(RpAtomic* atomic, void* data)
{
    const float scale = *static_cast<const float*>(data);
    RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    for (RwV3d& vertex : target->verts)
        vertex = RwV3dScale(vertex, scale);
    RpGeometryUnlock(geometry);
    return atomic;
}

// A playable level: the sample ground with its road, a sky box and the
// pictures of their textures where the level state looks for them.
bool WritePlayableLevel(const std::filesystem::path& folder, const std::string& textureSet)
{
    std::error_code error;
    std::filesystem::create_directories(folder / "objects", error);
    std::filesystem::create_directories(folder / "Textures", error);
    const char* groundNames[] = {"grass", "road"};
    const char* skyNames[] = {"sky"};
    RwTexDictionary* textures = RtSampleBuildTextures(groundNames, 2);
    RwTexDictionary* skyTextures = RtSampleBuildTextures(skyNames, 1);
    RwTexDictionarySetCurrent(textures);
    RpWorld* level = RtSampleBuildWorld("grass");
    bool ok = level != nullptr && RpWorldGetNumMaterials(level) == 2;
    if (ok)
    {
        RpMaterialSetTexture(RpWorldGetMaterial(level, 1), RwTexDictionaryFindNamedTexture(textures, "road"));
        for (RwInt32 i = 0; i < RpWorldGetNumWorldSectors(level); ++i)
            WorldPVS::SetSectorMasks(level->sectors[static_cast<size_t>(i)], {1u << i, 0});
    }
    ok = ok && WriteFile(folder / "objects" / "level.bsp",
                         [level](RwStream* s) { return RpWorldStreamWrite(level, s) != nullptr; });
    ok = ok && WriteTexturePictures(textures, groundNames, 2, folder / textureSet);

    RwTexDictionarySetCurrent(skyTextures);
    RpClump* sky = RtSampleBuildProp("sky");
    // Far beyond the level, well inside the far clip plane.
    float scale = 300.0f;
    ok = ok && sky != nullptr && RpClumpForAllAtomics(sky, ScaleAtomic, &scale) != nullptr;
    ok = ok && WriteFile(folder / "objects" / "skydome.dff",
                         [sky](RwStream* s) { return RpClumpStreamWrite(sky, s) != nullptr; });
    ok = ok && WriteTexturePictures(skyTextures, skyNames, 1, folder);
    if (ok)
    {
        std::ofstream description(folder / "Textures" / "TextureDescription.txt");
        description << "# texture,road\nroad,1\ngrass,0\n";
        ok = static_cast<bool>(description.flush());
    }
    if (sky != nullptr)
        RpClumpDestroy(sky);
    if (level != nullptr)
        RpWorldDestroy(level);
    RwTexDictionarySetCurrent(nullptr);
    RwTexDictionaryDestroy(textures);
    RwTexDictionaryDestroy(skyTextures);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--level")
    {
        if (!WorldPVS::RegisterPlugin())
        {
            std::fprintf(stderr, "pwsamplescene: cannot attach the visibility masks\n");
            return 1;
        }
        const bool written = WritePlayableLevel(argv[2], argv[3]);
        if (written)
            std::printf("pwsamplescene: wrote the playable level to %s\n", argv[2]);
        return written ? 0 : 1;
    }

    if (argc != 2)
    {
        std::fprintf(stderr, "usage: pwsamplescene <output folder>\n"
                             "       pwsamplescene --level <level folder> <texture set>\n"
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
