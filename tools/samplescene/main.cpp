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

// The sky's picture: deep blue overhead fading to a pale haze at the
// horizon (the middle row) and below it. Clamped, so the filter never
// blends the top with the bottom.
RwTexture* BuildSkyTexture()
{
    constexpr int kWidth = 4;
    constexpr int kHeight = 64;
    RwRaster* raster = RwRasterCreate(kWidth, kHeight, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    if (raster == nullptr)
        return nullptr;
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    // The level's glow pass brightens the picture by about half again.
    const RwRGBA zenith = {35, 75, 160, 255};
    const RwRGBA horizon = {140, 170, 205, 255};
    const RwRGBA below = {115, 130, 150, 255};
    const auto mix = [](RwUInt8 a, RwUInt8 b, float t) { return static_cast<RwUInt8>(a + (b - a) * t + 0.5f); };
    for (int y = 0; y < kHeight; ++y)
    {
        const bool above = y < kHeight / 2;
        const float t = above ? static_cast<float>(y) / static_cast<float>(kHeight / 2 - 1)
                              : static_cast<float>(y - kHeight / 2) / static_cast<float>(kHeight / 2 - 1);
        const RwRGBA& from = above ? zenith : horizon;
        const RwRGBA& to = above ? horizon : below;
        for (int x = 0; x < kWidth; ++x)
        {
            RwUInt8* p = pixels + y * RwRasterGetStride(raster) + x * 4;
            p[0] = mix(from.blue, to.blue, t);
            p[1] = mix(from.green, to.green, t);
            p[2] = mix(from.red, to.red, t);
            p[3] = 255;
        }
    }
    RwRasterUnlock(raster);
    RwTexture* texture = RwTextureCreate(raster);
    RwTextureSetName(texture, "sky");
    RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    RwTextureSetAddressing(texture, rwTEXTUREADDRESSCLAMP);
    return texture;
}

// A sky box of the given half size around its origin, seen from inside:
// every face wound towards the centre, so it shows whichever way faces are
// culled, and unlit, so the sky keeps its picture's colours. The sides run
// the picture from top to bottom; the lid and the floor take its first and
// last rows.
RpClump* BuildSkyBox(RwTexture* sky, float halfSize)
{
    RpClump* clump = RtSampleCreateClump("Sky");
    RpGeometry* geometry = RpGeometryCreate(24, 12, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    RpMaterial* material = RpMaterialCreate();
    const RwRGBA white = {255, 255, 255, 255};
    RpMaterialSetColor(material, &white);
    RpMaterialSetTexture(material, sky);
    const RwV3d axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const RwReal corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    int v = 0;
    int t = 0;
    for (int face = 0; face < 6; ++face)
    {
        const int axis = face / 2;
        const float sign = face % 2 == 0 ? 1.0f : -1.0f;
        const RwV3d n = RwV3dScale(axes[axis], sign * halfSize);
        const RwV3d a = axes[(axis + 1) % 3];
        const RwV3d b = axes[(axis + 2) % 3];
        for (int c = 0; c < 4; ++c)
        {
            const RwV3d position =
                RwV3dAdd(n, RwV3dAdd(RwV3dScale(a, corners[c][0] * halfSize), RwV3dScale(b, corners[c][1] * halfSize)));
            target->verts[static_cast<size_t>(v + c)] = position;
            geometry->preLitLum[static_cast<size_t>(v + c)] = white;
            // Height picks the row: the top of the box is the picture's top.
            const float row = axis == 1 ? (sign > 0 ? 0.0f : 1.0f) : 0.5f - 0.5f * position.y / halfSize;
            const float across = axis == 1 ? 0.5f : 0.5f + 0.5f * corners[c][0];
            geometry->texCoords[0][static_cast<size_t>(v + c)] = {across, row};
        }
        // The same corners as a cube seen from outside, in the other order.
        const bool outward = face % 2 == 0;
        RtSampleSetQuad(geometry, t, v, outward, material);
        t += 2;
        v += 4;
    }
    RpMaterialDestroy(material);
    RpGeometryUnlock(geometry);
    RtSampleAddAtomic(clump, RpClumpGetFrame(clump), geometry);
    return clump;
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
    RwTexDictionary* skyTextures = RwTexDictionaryCreate();
    if (RwTexture* sky = BuildSkyTexture())
        RwTexDictionaryAddTexture(skyTextures, sky);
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

    // Far beyond the level, well inside the far clip plane.
    RwTexture* skyTexture = RwTexDictionaryFindNamedTexture(skyTextures, "sky");
    RpClump* sky = skyTexture != nullptr ? BuildSkyBox(skyTexture, 150.0f) : nullptr;
    ok = ok && sky != nullptr && WriteFile(folder / "objects" / "skydome.dff",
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
