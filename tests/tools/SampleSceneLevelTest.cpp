/*
 * Generates the sample level with its program, packs the folder into one archive and loads the
 * level back through the game's own file system and world classes. The texture dictionary is read
 * from the loose file first and made current, then the folder is renamed so that later reads have
 * to come from the pack. The file system and the current dictionary are global state, so the test
 * resets both at the end.
 */
#include "core/FileSystem.h"
#include "core/PackWriter.h"
#include "graphics/TextureDescriptionList.h"
#include "graphics/World.h"
#include "graphics/WorldPVS.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The sample level loads as a level does: from a pack archive, with its
// textures, road list and visibility masks.
TEST(SampleSceneLevel, TheGeneratedLevelLoadsFromAPackWithTexturesRoadsAndMasks)
{
    // The masks are plugin data on the world's sectors, so the plugin is registered before a world
    // is loaded.
    ASSERT_TRUE(WorldPVS::RegisterPlugin());
    const TempFolder scratch;
    const std::filesystem::path folder = scratch.Path();
    const std::string command =
        std::string("\"") + PW_SAMPLESCENE_PROGRAM + "\" \"" + (folder / "scene").string() + "\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string error;
    // The archive lies beside the scene folder, not in it, so it cannot pack itself.
    ASSERT_TRUE(WritePackArchive((folder / "scene").string(), (folder / "Level.dat").string(), error)) << error;

    RwStream* stream =
        RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, (folder / "scene" / "Textures" / "level.txd").string().c_str());
    ASSERT_NE(stream, nullptr);
    RwTexDictionary* textures =
        RwStreamFindChunk(stream, rwID_PITEXDICTIONARY, nullptr, nullptr) ? RtPITexDictionaryStreamRead(stream) : nullptr;
    RwStreamClose(stream, nullptr);
    ASSERT_NE(textures, nullptr);
    RwTexDictionary* previous = RwTexDictionaryGetCurrent();
    // Materials look up their textures by name in the current dictionary, so this comes before
    // LoadWorld.
    RwTexDictionarySetCurrent(textures);

    // Only the pack holds the level from here on.
    FileSystem::DestroyInstance();
    std::filesystem::rename(folder / "scene", folder / "packed");
    ASSERT_TRUE(FileSystem::Instance()->AddDataFile((folder / "Level.dat").string(), false));
    const std::string level = "Objects\\LEVEL.BSP";
    {
        // The block ends the world's life before the file system and the textures go.
        World world;
        ASSERT_TRUE(world.LoadWorld(level.c_str(), ""));
        RpWorld* rpWorld = world.GetRpWorld();
        ASSERT_EQ(RpWorldGetNumMaterials(rpWorld), 2);
        EXPECT_EQ(world.GetMaterialSettings(RpWorldGetMaterial(rpWorld, 0))->name, "Material    1-grass");
        EXPECT_EQ(world.GetMaterialSettings(RpWorldGetMaterial(rpWorld, 1))->name, "Material    2-road");
        ASSERT_EQ(RpWorldGetNumWorldSectors(rpWorld), 2);
        // Each sector has a bit of its own: 1 << 0 is 1, 1 << 1 is 2.
        EXPECT_EQ(WorldPVS::GetSectorMasks(rpWorld->sectors[0]).a, 1u);
        EXPECT_EQ(WorldPVS::GetSectorMasks(rpWorld->sectors[1]).a, 2u);

        TextureDescriptionList list;
        ASSERT_TRUE(list.Read("textures\\TextureDescription.txt"));
        EXPECT_TRUE(list.IsRoad("road"));
        EXPECT_FALSE(list.IsRoad("grass"));
        // Grass is listed, so IsRoad said no because of its entry, not because it was absent.
        EXPECT_NE(list.Find("grass"), nullptr);
    }
    FileSystem::DestroyInstance();
    RwTexDictionarySetCurrent(previous);
    RwTexDictionaryDestroy(textures);
}
