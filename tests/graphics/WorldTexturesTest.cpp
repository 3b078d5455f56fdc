#include "core/Color.h"
#include "core/Random.h"
#include "graphics/FullscreenEffectsParams.h"
#include "graphics/TextureUtil.h"
#include "graphics/World.h"
#include "graphics/WorldPVS.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using Rgba = std::array<int, 4>;

RwTexture* MakeTexture(const char* name, const std::vector<Rgba>& texels)
{
    RwRaster* raster = RwRasterCreate(static_cast<RwInt32>(texels.size()), 1, 32,
                                      rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    for (size_t i = 0; i < texels.size(); ++i)
    {
        // Stored blue, green, red, alpha.
        pixels[i * 4 + 0] = static_cast<RwUInt8>(texels[i][2]);
        pixels[i * 4 + 1] = static_cast<RwUInt8>(texels[i][1]);
        pixels[i * 4 + 2] = static_cast<RwUInt8>(texels[i][0]);
        pixels[i * 4 + 3] = static_cast<RwUInt8>(texels[i][3]);
    }
    RwRasterUnlock(raster);
    RwTexture* texture = RwTextureCreate(raster);
    RwTextureSetName(texture, name);
    return texture;
}

std::vector<Rgba> Texels(RwTexture* texture)
{
    RwRaster* raster = RwTextureGetRaster(texture);
    const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    std::vector<Rgba> texels;
    for (RwInt32 i = 0; i < RwRasterGetWidth(raster); ++i)
        texels.push_back({pixels[i * 4 + 2], pixels[i * 4 + 1], pixels[i * 4 + 0], pixels[i * 4 + 3]});
    RwRasterUnlock(raster);
    return texels;
}

// A level world with a road material ("Asphalt") and an opaque wall ("brick":
// this kit marks opaque pixels with alpha 128).
class WorldTextures : public testing::Test
{
protected:
    void SetUp() override
    {
        dictionary = RwTexDictionaryCreate();
        RwTexDictionaryAddTexture(dictionary, MakeTexture("Asphalt", {{128, 64, 0, 64}, {255, 255, 255, 255}}));
        RwTexDictionaryAddTexture(dictionary, MakeTexture("brick", {{101, 51, 201, 128}}));
        RwTexDictionarySetCurrent(dictionary);
        RpMaterial* road = RpMaterialCreate();
        RpMaterialSetTexture(road, RwTexDictionaryFindNamedTexture(dictionary, "Asphalt"));
        RpMaterial* wall = RpMaterialCreate();
        RpMaterialSetTexture(wall, RwTexDictionaryFindNamedTexture(dictionary, "brick"));
        RpMaterial* materials[] = {road, wall};
        const std::vector<RwV3d> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const std::vector<RpPolygon> polygons = {{0, {0, 1, 2}}, {1, {0, 2, 1}}};
        RpWorld* built = RpWorldCreateFromTriangles(rpWORLDPOSITIONS | rpWORLDTEXTURED, materials, vertices, {}, {},
                                                    {}, polygons);
        RpMaterialDestroy(road);
        RpMaterialDestroy(wall);
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, folder.Disk("level.bsp").c_str());
        RpWorldStreamWrite(built, stream);
        RwStreamClose(stream, nullptr);
        RpWorldDestroy(built);
        ASSERT_TRUE(world.LoadWorld(folder.Disk("level.bsp").c_str(), ""));
        folder.Write("TextureDescription.txt", "# road textures\nasphalt,1\nbrick,0\n");
        description = folder.Engine("TextureDescription.txt");
        FullscreenEffectsParams::DestroyInstance();
        FullscreenEffectsParams::Instance()->recolourTextures = true;
        FullscreenEffectsParams::Instance()->glowAlphaRandomness = 0.0f;
        World::SetDarkenTextures(false);
        WorldPVS::Instance()->SetupWorld(&world);
    }
    void TearDown() override
    {
        world.DestroyRpWorld();
        TextureBackup::DestroyInstance();
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(dictionary);
        FullscreenEffectsParams::DestroyInstance();
        World::SetDarkenTextures(false);
    }
    RwTexture* Texture(const char* name) const { return RwTexDictionaryFindNamedTexture(dictionary, name); }

    TempFolder folder;
    LogCapture log;
    RwTexDictionary* dictionary = nullptr;
    World world;
    std::string description;
};
}

// Road alpha of (128, 64, 0, 64): m = 0.25 x 2 = 0.5; the glow of the mean
// 0.25 is (0.03 + 0.25^1.8 x 2.5) x 255 = 60.22; 0.5 x 4 + 0.5 x 60.22 = 32.1.
// The white texel's blend passes 255 and is held there. Colours x 1.2, read
// as byte / 256 and stored x 255: 101 becomes 120.
TEST_F(WorldTextures, RoadAndWorldTexturesAreTintedAndRepeatingStartsFromTheLoadedColours)
{
    world.ModgeWorldTextures(description.c_str());
    const std::vector<Rgba> road = {{153, 76, 0, 32}, {255, 255, 255, 255}};
    const std::vector<Rgba> wall = {{120, 60, 240, 4}};
    EXPECT_EQ(Texels(Texture("Asphalt")), road);
    EXPECT_EQ(Texels(Texture("brick")), wall);
    EXPECT_EQ(RpMaterialGetSurfaceProperties(RpWorldGetMaterial(world.GetRpWorld(), 0))->specular, 0.0f);

    world.ModgeWorldTextures(description.c_str());
    EXPECT_EQ(Texels(Texture("Asphalt")), road);
    EXPECT_EQ(Texels(Texture("brick")), wall);

    // Darkening: road colours weighted by the new alpha, w = 32/256 - 1/64,
    // factor 0.109375 x 0.8 + 0.890625; the wall keeps its colours.
    World::SetDarkenTextures(true);
    world.ModgeWorldTextures(description.c_str());
    EXPECT_EQ(Texels(Texture("Asphalt"))[0], (Rgba{124, 62, 0, 32}));
    EXPECT_EQ(Texels(Texture("brick")), (std::vector<Rgba>{{101, 51, 201, 4}}));
}

TEST_F(WorldTextures, RandomDrawsFollowTheTexelsAndSwitchesLeaveTexturesAlone)
{
    FullscreenEffectsParams::Instance()->glowAlphaRandomness = 0.2f;
    RandomSeed(77);
    world.ModgeWorldTextures(description.c_str());
    const std::vector<Rgba> first = Texels(Texture("Asphalt"));
    const int next = RandomValue();
    // Two draws per road texel, one per wall texel: five in all.
    RandomSeed(77);
    for (int i = 0; i < 5; ++i)
        RandomValue();
    EXPECT_EQ(RandomValue(), next);
    RandomSeed(77);
    world.ModgeWorldTextures(description.c_str());
    EXPECT_EQ(Texels(Texture("Asphalt")), first);

    // Without the recolour switch, or for a transparent wall, nothing changes.
    TearDown();
    SetUp();
    FullscreenEffectsParams::Instance()->recolourTextures = false;
    world.ModgeWorldTextures(description.c_str());
    EXPECT_EQ(Texels(Texture("brick")), (std::vector<Rgba>{{101, 51, 201, 128}}));
    FullscreenEffectsParams::Instance()->recolourTextures = true;
    RwTextureUtil::SetTransparent(Texture("brick"), true);
    WorldPVS::Instance()->SetupWorld(&world);
    world.ModgeWorldTextures(description.c_str());
    EXPECT_EQ(Texels(Texture("brick")), (std::vector<Rgba>{{101, 51, 201, 128}}));
    // A missing description file: no road. The asphalt's own alpha makes it a
    // transparent material, so it goes back to its loaded colours and stays so.
    world.ModgeWorldTextures(folder.Engine("absent.txt").c_str());
    EXPECT_EQ(Texels(Texture("Asphalt")), (std::vector<Rgba>{{128, 64, 0, 64}, {255, 255, 255, 255}}));
}

// Values of the effects page that leave the glow or the road blend no number
// (a negative contrast on a black texel with a brightness of 0: infinity
// times 0; a multiplier near the float limit: infinity minus infinity) give
// the lowest glow, where a conversion of no number was undefined.
TEST_F(WorldTextures, AGlowThatIsNoNumberIsTheLowestGlow)
{
    struct Case
    {
        float contrast;
        float brightness;
        float multiplier;
        Color texel;
    };
    const Case cases[] = {
        {-1.0f, 0.0f, 1.0f, Color(0.0f, 0.0f, 0.0f, 0.25f)},
        {2.25f, 2.5f, 1e38f, Color(0.5f, 0.5f, 0.5f, 0.99f)},
    };
    for (const Case& c : cases)
    {
        FullscreenEffectsParams* params = FullscreenEffectsParams::Instance();
        params->glowAlphaContrast = c.contrast;
        params->glowAlphaBrightness = c.brightness;
        params->alphaMultiplier = c.multiplier;
        EXPECT_EQ(WorldTextureAlpha::Road(c.texel), 4) << c.contrast << " " << c.multiplier;
        if (c.brightness == 0.0f)
        {
            EXPECT_EQ(WorldTextureAlpha::Channel(0.0f), 4);
        }
    }
}

// The effects' alpha multiplier scales how far a road texel's alpha blends
// from the lowest glow towards its brightness glow: m = alpha x multiplier
// x 2. For the texel (0.5, 0.25, 0, 0.25) the glow of the mean 0.25 is 60.22
// (see above).
TEST_F(WorldTextures, TheAlphaMultiplierScalesTheRoadBlend)
{
    struct Case
    {
        float multiplier;
        int alpha;
    };
    // 0.5 x 4 + 0.5 x 60.22; 0.75 x 4 + 0.25 x 60.22; the lowest glow alone.
    const Case cases[] = {{1.0f, 32}, {0.5f, 18}, {0.0f, 4}};
    for (const Case& c : cases)
    {
        FullscreenEffectsParams::Instance()->alphaMultiplier = c.multiplier;
        EXPECT_EQ(WorldTextureAlpha::Road(Color(0.5f, 0.25f, 0.0f, 0.25f)), c.alpha) << c.multiplier;
    }
}
