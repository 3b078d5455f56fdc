#include "core/File.h"
#include "core/FileSystem.h"
#include "core/String.h"
#include "graphics/ImageTGA.h"
#include "graphics/RenderWareFileSystem.h"
#include "platform/rw/RwImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const std::string kGameRoot = std::string(PW_BINARY_ROOT) + "/game/";

std::vector<char> ReadDisk(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GamePackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::DestroyInstance();
        ASSERT_TRUE(FileSystem::Instance()->AddDataFile(kGameRoot + "Kibblestore.dat", false));
    }
    void TearDown() override { FileSystem::DestroyInstance(); }

    // The entry's bytes, found through the file system by its name.
    static std::vector<char> ReadPacked(const std::string& name)
    {
        std::vector<char> bytes;
        File* file = FileSystem::Instance()->OpenRead(name);
        if (file == nullptr)
            return bytes;
        bytes.resize(static_cast<size_t>(file->size()));
        const long read = file->read(bytes.data(), static_cast<long>(bytes.size()));
        bytes.resize(read > 0 ? static_cast<size_t>(read) : 0);
        FileSystem::Instance()->Close(file);
        return bytes;
    }
};
}

// The archive holds the generated and the hand-written files alike, under
// their Windows names, whatever their letter case.
TEST_F(GamePackTest, HoldsTheWholeDataTreeFoundInAnyLetterCase)
{
    struct Entry
    {
        const char* name;
        const char* disk;
    };
    const Entry entries[] = {
        {"DATA\\PC\\config.txt", "data/pc/config.txt"},
        {"data\\pc\\hud\\OKBUTTON.TGA", "data/pc/HUD/okButton.tga"},
        {"Data\\Pc\\3D\\Avatar\\Textures\\BOY_BODY_MASK_HAIR.TGA.TGA",
         "data/pc/3d/avatar/textures/boy_body_mask_hair.tga.tga"},
        {"data\\pc\\3d\\dogs\\objects\\DOG_HUSK.DFF", "data/pc/3d/dogs/objects/dog_husk.dff"},
        {"data\\pc\\3d\\cats\\objects\\EGO\\happy.anm", "data/pc/3d/cats/objects/ego/happy.anm"},
        {"data\\pc\\Sound\\Music\\Menu.ogg", "data/pc/sound/music/menu.ogg"},
        {"data\\PC\\fonts\\textures\\NORMALPW.tga", "data/pc/Fonts/Textures/normalPW.tga"},
        {"data\\pc\\level01\\objects\\level.bsp", "data/pc/level01/objects/level.bsp"},
        {"data\\pc\\level01\\sky.tga", "data/pc/level01/sky.tga"},
    };
    for (const Entry& entry : entries)
    {
        const std::vector<char> packed = ReadPacked(entry.name);
        ASSERT_FALSE(packed.empty()) << entry.name;
        EXPECT_EQ(packed, ReadDisk(kGameRoot + entry.disk)) << entry.name;
    }
    // Nothing of the game root but its data folder.
    const auto& packed = FileSystem::Instance()->GetDataFiles();
    ASSERT_EQ(packed.size(), 1u);
    EXPECT_GT(packed[0]->entries.size(), 400u);
    for (const DataFileEntry& entry : packed[0]->entries)
        EXPECT_EQ(std::string(entry.name).rfind("data\\", 0), 0u) << entry.name;
}

TEST_F(GamePackTest, PicturesReadFromThePackThroughTheKit)
{
    RwInstallFileSystem();
    // A folder that does not exist: the picture can only come from the pack.
    const std::string name = "data\\pc\\Career\\CAREER.tga";
    ASSERT_FALSE(std::filesystem::exists(kGameRoot + "data/pc/Career/CAREER.tga"));
    RwImage* image = ImageReadTGA(name.c_str());
    RwUninstallFileSystem();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 192);
    EXPECT_EQ(image->height, 576);
    RwImageDestroy(image);
}

// The pack is read first, so what the game writes into its data folder and
// reads again is left out of it: the options, the settings folders the
// developer tools save into, the dictionaries and glyph tables the game
// builds. They are read from the disk.
TEST_F(GamePackTest, LeavesOutWhatTheGameWritesItself)
{
    for (const char* file : {"data/pc/level01/settings/display/display.txt", "data/common/settings/global/global.txt"})
        ASSERT_TRUE(std::filesystem::exists(kGameRoot + file)) << file;
    const auto endsWith = [](const std::string& name, const std::string& end) {
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    for (const DataFileEntry& entry : FileSystem::Instance()->GetDataFiles()[0]->entries)
    {
        std::string name = entry.name;
        String::MakeLower(name);
        EXPECT_EQ(name.find("\\settings\\"), std::string::npos) << name;
        EXPECT_FALSE(endsWith(name, "\\savegame.txt") || endsWith(name, ".dict") || endsWith(name, ".fnt")) << name;
    }
}
