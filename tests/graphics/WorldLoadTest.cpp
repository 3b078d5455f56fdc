/*
 * Checks how a World is loaded from a file, including its textures, its failure paths and its
 * material settings page, and how the texture description list is parsed. A sample world is built
 * and written to memory once per fixture, packed into an archive, and read back through the file
 * system. The current texture dictionary, the texture read callback, the image path and the file
 * system instance are global, so each test sets the ones it needs before LoadWorld. Log text is
 * captured to tell one failure from another, as LoadWorld itself returns only true or false.
 */
#include "core/FileSystem.h"
#include "core/PackWriter.h"
#include "graphics/TextureDescriptionList.h"
#include "graphics/World.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"
#include "tests/core/LogCapture.h"
#include "tests/core/OpenFiles.h"
#include "tests/core/TempFolder.h"
#include "tests/scene/SceneText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Builds the sample world while the dictionary is current, so its grass material can find its
// texture, and then leaves no dictionary current. The result is empty if writing failed.
std::string WorldFileBytes(RwTexDictionary* textures)
{
    RwTexDictionarySetCurrent(textures);
    RpWorld* world = RtSampleBuildWorld("grass");
    RwTexDictionarySetCurrent(nullptr);
    // Starts with no buffer: the stream allocates one as it writes, and closing it hands the start
    // and length back here. The buffer then belongs to this function, which copies it before
    // RwFree.
    RwMemory memory{nullptr, 0};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    const bool written = RpWorldStreamWrite(world, stream) != nullptr;
    RwStreamClose(stream, &memory);
    RpWorldDestroy(world);
    // Built from the length, since binary data holds zero bytes that would end a C string early.
    std::string bytes = written ? std::string(reinterpret_cast<const char*>(memory.start), memory.length) : "";
    RwFree(memory.start);
    return bytes;
}

// Owns what a load test needs: a temporary folder, a dictionary holding the grass texture and the
// bytes of a valid world file. No dictionary is current after construction, so a test that wants
// one must set it.
struct WorldFiles
{
    TempFolder folder;
    RwTexDictionary* textures = nullptr;
    std::string bytes;

    WorldFiles()
    {
        const char* names[] = {"grass"};
        textures = RtSampleBuildTextures(names, 1);
        // Must come after the dictionary is built, because the sample world looks its texture up
        // there.
        bytes = WorldFileBytes(textures);
    }
    ~WorldFiles()
    {
        // The dictionary is taken out of use before it is destroyed, so the library does not keep
        // a pointer to it.
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(textures);
        // Runs before the members are destroyed, so the mounted pack is let go while the folder
        // holding it still exists.
        FileSystem::DestroyInstance();
    }
    // A copy would destroy the same dictionary a second time.
    WorldFiles(const WorldFiles&) = delete;
    WorldFiles& operator=(const WorldFiles&) = delete;

    // Mounts a pack holding Objects/level.bsp with the given content.
    void MountPack(const std::string& content)
    {
        // Stored with a forward slash and small letters, while LevelPath asks with a backslash and
        // capitals; the lookup has to match them all the same.
        folder.Write("pack/Objects/level.bsp", content);
        std::string error;
        // A failed ASSERT leaves only this method, not the test that called it.
        ASSERT_TRUE(WritePackArchive(folder.Disk("pack"), folder.Disk("Level.dat"), error)) << error;
        // A new instance has no data files, so the level can come from this pack alone.
        FileSystem::DestroyInstance();
        ASSERT_TRUE(FileSystem::Instance()->AddDataFile(folder.Engine("Level.dat"), false));
    }
    // Named as in the pack: no such file lies on the disk.
    std::string LevelPath() const { return "Objects\\LEVEL.bsp"; }
};
}

TEST(WorldLoad, ReadsTheWorldFromAPackAndNamesItsMaterials)
{
    LogCapture log;
    WorldFiles files;
    // An empty string means the sample world could not be written, and later failures would only
    // hide that.
    ASSERT_FALSE(files.bytes.empty());
    files.MountPack(files.bytes);
    RwTexDictionarySetCurrent(files.textures);

    World world;
    // Set beforehand so the check below proves that loading resets it.
    world.SetInstanced(true);
    ASSERT_TRUE(world.LoadWorld(files.LevelPath().c_str(), "textures\\"));
    ASSERT_NE(world.GetRpWorld(), nullptr);
    EXPECT_FALSE(world.IsInstanced());
    EXPECT_TRUE(log.Contains("loading World: <" + files.LevelPath() + "> <textures\\>\n"));
    EXPECT_EQ(log.Errors(), 0);
    EXPECT_EQ(log.Warnings(), 0);

    ASSERT_EQ(RpWorldGetNumMaterials(world.GetRpWorld()), 2);
    // Names hold the material's number counted from 1, right-aligned, and the texture's name after
    // a dash. The second material has no texture, so its name ends with the number.
    EXPECT_EQ(world.GetMaterialSettings(RpWorldGetMaterial(world.GetRpWorld(), 0))->name, "Material    1-grass");
    EXPECT_EQ(world.GetMaterialSettings(RpWorldGetMaterial(world.GetRpWorld(), 1))->name, "Material    2");
    // Sectors are appended to what the list already holds.
    std::vector<RpWorldSector*> sectors(1, nullptr);
    // The return value counts only the sectors added: 2, though the vector ends with 3 entries.
    EXPECT_EQ(world.GetWorldSectors(sectors), 2);
    EXPECT_EQ(sectors, (std::vector<RpWorldSector*>{nullptr, world.GetRpWorld()->sectors[0],
                                                    world.GetRpWorld()->sectors[1]}));
}

TEST(WorldLoad, TexturesOutsideTheDictionaryAreReadAlongTheTexturePath)
{
    LogCapture log;
    WorldFiles files;
    files.MountPack(files.bytes);
    // With no dictionary current the texture cannot be found in memory and has to come from the
    // image file.
    RwTexDictionarySetCurrent(nullptr);
    RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
    // Brings the art folder into being, as the image written next needs a folder to go into.
    files.folder.Write("art/readme.txt", "");
    RwImage* image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
    // 2 x 2 pixels of 4 bytes each make 16 bytes.
    std::fill(image->cpPixels, image->cpPixels + 16, RwUInt8{0x80});
    ASSERT_NE(RwImageWrite(image, files.folder.Disk("art/grass.bmp").c_str()), nullptr);
    RwImageDestroy(image);

    World world;
    EXPECT_TRUE(world.LoadWorld(files.LevelPath().c_str(), (files.folder.Disk("art") + "/").c_str()));
    EXPECT_EQ(log.Warnings(), 0);
    ASSERT_NE(world.GetRpWorld(), nullptr);
    EXPECT_EQ(world.GetMaterialSettings(RpWorldGetMaterial(world.GetRpWorld(), 0))->name, "Material    1-grass");
    // The search path is global to the library; emptying it keeps later tests from looking in this
    // folder.
    RwImageSetPath("");
}

TEST(WorldLoad, AMissingTextureWarnsAndKeepsTheWorld)
{
    LogCapture log;
    WorldFiles files;
    files.MountPack(files.bytes);
    RwTexDictionarySetCurrent(nullptr);

    World world;
    // False does not mean that there is no world: with a texture missing, the world stays loaded,
    // so a caller has to ask GetRpWorld as well.
    EXPECT_FALSE(world.LoadWorld(files.LevelPath().c_str(), "nowhere\\"));
    EXPECT_NE(world.GetRpWorld(), nullptr);
    EXPECT_TRUE(log.Contains("RenderWare::LoadWorld: (Warning) failed to load all textures.\n"));
    // Without a texture the name loses its dash and texture part.
    EXPECT_EQ(world.GetMaterialSettings(RpWorldGetMaterial(world.GetRpWorld(), 0))->name, "Material    1");
}

TEST(WorldLoad, DamagedOrMissingFilesAreRefusedWithNoWorldLeft)
{
    struct Case
    {
        const char* what;
        std::string content;
        const char* message;
    };
    WorldFiles probe;
    const size_t whole = probe.bytes.size();
    // A stream chunk starts with three 32-bit fields: its type, its size and the library's version
    // stamp.
    constexpr size_t kChunkHeaderSize = 12;
    // The world chunk's header stays whole; everything inside it is 0xFF, so
    // every count and size read from it is huge.
    std::string scrambled = probe.bytes;
    std::fill(scrambled.begin() + kChunkHeaderSize, scrambled.end(), '\xff');
    const char* noChunk = "RenderWare::LoadWorld: Failed to find chunk in loaded stream.\n";
    // The first three contents fail in the search for a world chunk, the last only when the chunk
    // is read, which is why its message differs.
    const Case cases[] = {
        {"no world chunk", std::string(64, 'x'), noChunk},
        // A cut file: its world chunk claims more bytes than remain.
        {"cut in the middle", probe.bytes.substr(0, whole / 2), noChunk},
        {"last byte missing", probe.bytes.substr(0, whole - 1), noChunk},
        {"scrambled inside", scrambled, "RenderWare::LoadWorld: Failed to extract world from stream.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so a message logged by an earlier one cannot satisfy the
        // check.
        LogCapture log;
        WorldFiles files;
        RwTexDictionarySetCurrent(files.textures);
        files.MountPack(c.content);
        World world;
        // An existing world is put in place first: a refused load must drop it too, not just fail
        // to make a new one.
        ASSERT_TRUE(world.CreateWorld());
        EXPECT_FALSE(world.LoadWorld(files.LevelPath().c_str(), ""));
        EXPECT_EQ(world.GetRpWorld(), nullptr);
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }

    LogCapture log;
    World world;
    EXPECT_FALSE(world.LoadWorld("<LP>\\Objects\\absent.bsp", ""));
    EXPECT_EQ(world.GetRpWorld(), nullptr);
    EXPECT_TRUE(log.Contains("RenderWare::LoadWorld: failed to load stream.\n"));
    std::vector<RpWorldSector*> sectors;
    // With no renderer world, nothing is appended and the count is 0.
    EXPECT_EQ(world.GetWorldSectors(sectors), 0);
    EXPECT_TRUE(sectors.empty());
}

// The load stands between the kit and the read callback in use (the
// renderer's own): textures still come through it, and it is in use again
// afterwards.
TEST(WorldLoad, TexturesComeThroughTheReadCallbackInUse)
{
    LogCapture log;
    WorldFiles files;
    files.MountPack(files.bytes);
    RwTexDictionarySetCurrent(nullptr);
    // The callback is a plain function pointer, so the lambda can capture nothing and records
    // names in a static. That outlives the test, hence the clear before use.
    static std::vector<std::string> asked;
    asked.clear();
    const RwTextureCallBackRead before = RwTextureGetReadCallBack();
    const RwTextureCallBackRead ours = [](const RwChar* name, const RwChar*) {
        asked.emplace_back(name);
        // Makes a texture for whatever name it is asked, so the load succeeds although the texture
        // path leads nowhere.
        RwTexture* texture = RwTextureCreate(RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
        RwTextureSetName(texture, name);
        return texture;
    };
    RwTextureSetReadCallBack(ours);
    World world;
    const bool loaded = world.LoadWorld(files.LevelPath().c_str(), "nowhere\\");
    const RwTextureCallBackRead after = RwTextureGetReadCallBack();
    // Put back before the checks, so a failing ASSERT cannot leave this test's callback installed
    // for later tests.
    RwTextureSetReadCallBack(before);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(after, ours);
    // Exactly one request: the second material has no texture to ask for.
    EXPECT_EQ(asked, std::vector<std::string>{"grass"});
    EXPECT_EQ(log.Warnings(), 0);
    ASSERT_NE(world.GetRpWorld(), nullptr);
    EXPECT_EQ(world.GetMaterialSettings(RpWorldGetMaterial(world.GetRpWorld(), 0))->name, "Material    1-grass");
}

// Every level load, whether it reads the world or refuses the file, closes
// the file it opened.
TEST(WorldLoad, AReadOrRefusedWorldLeavesNoFileOpen)
{
    WorldFiles files;
    RwTexDictionarySetCurrent(files.textures);
    // The world chunk's header whole, everything inside it damaged.
    std::string scrambled = files.bytes;
    // Skips the same 12 header bytes, so the chunk is found and the failure comes while the world
    // is being read.
    std::fill(scrambled.begin() + 12, scrambled.end(), '\xff');
    // One content that loads and two that are refused at different stages, since each way out of
    // LoadWorld has to close the file.
    for (const std::string& content : {files.bytes, scrambled, std::string(64, 'x')})
    {
        LogCapture log;
        files.folder.Write("level.bsp", content);
        World world;
        // Taken right before the load, after the test file was written, so only files opened by
        // LoadWorld can change the count.
        const long before = OpenFileCount();
        EXPECT_EQ(world.LoadWorld(files.folder.Disk("level.bsp").c_str(), ""), content == files.bytes);
        EXPECT_EQ(world.GetRpWorld() != nullptr, content == files.bytes);
        EXPECT_EQ(OpenFileCount(), before);
    }
}

TEST(TextureDescriptionList, ReadsRoadFlagsSkipsCommentsAndShortLinesAndTheLaterLineWins)
{
    TempFolder folder;
    const std::string longName(300, 'n');
    // As long as a line may be: read whole, its road flag included.
    const std::string longestLine = std::string(TextureDescriptionList::kMaxLineLength - 2, 'm') + ",1";
    // Each line covers one rule. "ab" is too short to count, while "a,1" is long enough, so the
    // limit applies to the line and not to the name. "tree" has no flag and is listed without
    // being a road. "wall,0" is overruled by the later "Wall,1". A carriage return or a stray
    // letter after the 1 does not spoil the flag.
    folder.Write("TextureDescription.txt", "# comment,1\n"
                                           "ab\n"
                                           "a,1\n"
                                           "Asphalt,1\r\n"
                                           "tree\n"
                                           "wall,0\n"
                                           "Wall,1\n"
                                           "kerb,1x\n" +
                                               longestLine + "\n" + longName + ",1\n");
    TextureDescriptionList list;
    const long openBefore = OpenFileCount();
    ASSERT_TRUE(list.Read(folder.Engine("TextureDescription.txt").c_str()));
    EXPECT_EQ(OpenFileCount(), openBefore);
    struct Case
    {
        const char* name;
        bool listed;
        bool road;
    };
    // Names are found whatever their case: "asphalt" finds "Asphalt" and "TREE" finds "tree".
    const Case cases[] = {
        {"asphalt", true, true}, {"TREE", true, false}, {"wall", true, true},   {"kerb", true, true},
        {"ab", false, false},    {"# comment", false, false}, {"grass", false, false}, {"a", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Find and IsRoad are checked apart, because IsRoad is false both for an unlisted name and
        // for a listed one that is no road.
        EXPECT_EQ(list.Find(c.name) != nullptr, c.listed);
        EXPECT_EQ(list.IsRoad(c.name), c.road);
    }
    // The 300-character name is cut to its record, wherever the line broke.
    for (const TextureDescriptionList::Entry& entry : list.GetEntries())
        EXPECT_LE(entry.name.size(), TextureDescriptionList::kMaxNameLength);
    // Looked up by the first kMaxNameLength letters, which is all that an entry keeps.
    EXPECT_NE(list.Find(std::string(TextureDescriptionList::kMaxNameLength, 'n').c_str()), nullptr);
    EXPECT_TRUE(list.IsRoad(std::string(TextureDescriptionList::kMaxNameLength, 'm').c_str()));

    // A failed read also empties the list, so entries from the earlier file do not linger.
    EXPECT_FALSE(list.Read(folder.Engine("absent.txt").c_str()));
    EXPECT_TRUE(list.GetEntries().empty());
    EXPECT_FALSE(list.IsRoad("asphalt"));
}

TEST(WorldLoad, TheMaterialSettingsPageListsTheMaterialsInOrderAndReadsBack)
{
    LogCapture log;
    WorldFiles files;
    files.MountPack(files.bytes);
    RwTexDictionarySetCurrent(files.textures);
    World world;
    ASSERT_TRUE(world.LoadWorld(files.LevelPath().c_str(), "textures\\"));
    RpWorld* rpWorld = world.GetRpWorld();

    const std::string page = WriteSettings(world, "level");
    // Both headings include the closing bracket, so each search matches a material's full name.
    const size_t first = page.find("[Material    1-grass]");
    const size_t second = page.find("[Material    2]");
    ASSERT_NE(first, std::string::npos) << page;
    ASSERT_NE(second, std::string::npos) << page;
    EXPECT_LT(first, second) << page;
    // Each material is a section of its own, one level inside the world's.
    EXPECT_EQ(page.rfind('\n', first), first - 5) << page;
    // The line break lies 5 characters before the bracket, which leaves 4 characters of
    // indentation.
    EXPECT_EQ(page.rfind('\n', second), second - 5) << page;
    EXPECT_EQ(page.substr(page.size() - 4), "\n}\n\n") << page;

    // The second material's settings changed on the page come back to it
    // alone.
    std::string edited = page;
    // The search starts at the second heading, so it passes over the first material's cull mode.
    const size_t cull = edited.find("cull mode", second);
    ASSERT_NE(cull, std::string::npos) << page;
    const size_t value = edited.find_first_of("0123456789", cull);
    // One digit replaces one digit, so the rest of the page keeps its place and the rewritten page
    // can be compared as a whole.
    edited.replace(value, 1, "3");
    ReadSettings(world, "level", edited);
    EXPECT_EQ(world.GetMaterialSettings(RpWorldGetMaterial(rpWorld, 1))->cullMode, 3);
    EXPECT_NE(world.GetMaterialSettings(RpWorldGetMaterial(rpWorld, 0))->cullMode, 3);
    EXPECT_EQ(WriteSettings(world, "level"), edited);

    // The alpha clip and a material's transparency come back from the page
    // too; the first "is transparent" and "cull mode" are the first
    // material's.
    edited = WithValue(WithValue(edited, "alpha clip", "128"), "is transparent", "1");
    ReadSettings(world, "level", edited);
    EXPECT_EQ(world.GetAlphaClip(), 128);
    EXPECT_TRUE(world.IsMaterialTransparent(RpWorldGetMaterial(rpWorld, 0)));
    EXPECT_FALSE(world.IsMaterialTransparent(RpWorldGetMaterial(rpWorld, 1)));
    EXPECT_EQ(WriteSettings(world, "level"), edited);

    // Each material's cull mode becomes the renderer's culling; a material
    // with no record culls back faces.
    const auto culling = [&](const RpMaterial* material) {
        // Starts from no culling, so a result of back or front can only come from
        // ApplyMaterialCullMode.
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(uintptr_t{rwCULLMODECULLNONE}));
        world.ApplyMaterialCullMode(const_cast<RpMaterial*>(material));
        RwInt32 cull = 0;
        RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
        return cull;
    };
    EXPECT_EQ(culling(RpWorldGetMaterial(rpWorld, 0)), rwCULLMODECULLBACK);
    // The second material still has the mode 3 given to it above, which turns culling off.
    EXPECT_EQ(culling(RpWorldGetMaterial(rpWorld, 1)), rwCULLMODECULLNONE);
    // Mode 1 culls back faces and mode 2 front faces. WithValue changes the first "cull mode" on
    // the page, which is that of material 0.
    for (const auto& [mode, cull] : {std::pair{"1", rwCULLMODECULLBACK}, std::pair{"2", rwCULLMODECULLFRONT}})
    {
        ReadSettings(world, "level", WithValue(edited, "cull mode", mode));
        EXPECT_EQ(culling(RpWorldGetMaterial(rpWorld, 0)), cull) << mode;
    }
    EXPECT_EQ(culling(nullptr), rwCULLMODECULLBACK);
    // The culling calls changed global render state, which is reset here for later tests.
    RwRenderStatesReset();

    // The settings go with the renderer world: a later world's materials
    // must not take them over where memory is reused.
    const RpMaterial* grass = RpWorldGetMaterial(rpWorld, 0);
    // From here on grass is only an address to look up; the material it pointed to went with the
    // renderer world.
    world.DestroyRpWorld();
    EXPECT_EQ(world.GetMaterialSettings(grass), nullptr);

    // Without a renderer world the page holds the alpha clip alone.
    World empty;
    // This World never had a renderer world, so there are no materials to list, yet writing its
    // page must still work.
    const std::string bare = WriteSettings(empty, "menu");
    EXPECT_NE(bare.find("\"alpha clip\""), std::string::npos) << bare;
    EXPECT_EQ(bare.find("[Material"), std::string::npos) << bare;
}
