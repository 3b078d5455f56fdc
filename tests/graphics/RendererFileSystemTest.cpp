#include "core/FileSystem.h"
#include "core/PackWriter.h"
#include "graphics/RenderWareFileSystem.h"
#include "graphics/RwGraphics.h"
#include "platform/os/Window.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwStream.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"
#include "tests/platform/rw/RwSceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The renderer's start-up routes every file the kit opens by name through the
// FileSystem (packs, shortcuts, letter case), and its shutdown takes that
// route away again.
namespace
{
// A 2 x 1 true-colour picture, top row first: red, then green.
std::string SmallTga()
{
    const unsigned char bytes[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20,
                                   0, 0, 255, 0, 255, 0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

std::string ClumpFileBytes()
{
    RpClump* prop = RtSampleBuildProp(nullptr);
    RwMemory memory{nullptr, 0};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    const bool written = RpClumpStreamWrite(prop, stream) != nullptr;
    RwStreamClose(stream, &memory);
    RpClumpDestroy(prop);
    std::string bytes = written ? std::string(reinterpret_cast<const char*>(memory.start), memory.length) : "";
    RwFree(memory.start);
    return bytes;
}

RpClump* ReadClumpByName(const std::string& name)
{
    return ReadFoundChunkFromFile(name, rwID_CLUMP, RpClumpStreamRead);
}
}

TEST(RendererFileSystem, StartUpReadsKitFilesFromPacksInAnyLetterCaseAndShutdownRemovesTheRoute)
{
    LogCapture log;
    TempFolder folder;
    folder.Write("pack/Textures/Bowl.tga", SmallTga());
    const std::string clumpBytes = ClumpFileBytes();
    ASSERT_FALSE(clumpBytes.empty());
    folder.Write("pack/Models/Kennel.dff", clumpBytes);
    std::string error;
    ASSERT_TRUE(WritePackArchive(folder.Disk("pack"), folder.Disk("Kibble.dat"), error)) << error;
    FileSystem::DestroyInstance();
    ASSERT_TRUE(FileSystem::Instance()->AddDataFile(folder.Engine("Kibble.dat"), false));
    ASSERT_FALSE(RwFileSystemInstalled());
    const RwFileOpenHook diskHook = RwGetFileOpenHook();

    platform::WindowDesc desc;
    desc.width = 32;
    desc.height = 24;
    std::unique_ptr<platform::Window> window = platform::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    {
        RwGraphics graphics;
        graphics.screenWidth = 32;
        graphics.screenHeight = 24;
        graphics.SetWindow(window.get(), -1);
        ASSERT_TRUE(graphics.Initialise());
        EXPECT_TRUE(RwFileSystemInstalled());

        // Neither file is on disk: both come out of the pack, by names in other letter case.
        RwImage* image = RwImageRead("TEXTURES\\bowl.TGA");
        ASSERT_NE(image, nullptr) << log.Text();
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->cpPixels[0], 255);
        EXPECT_EQ(image->cpPixels[4 + 1], 255);
        RwImageDestroy(image);
        RpClump* clump = ReadClumpByName("models\\KENNEL.DFF");
        ASSERT_NE(clump, nullptr) << log.Text();
        EXPECT_EQ(RpClumpGetNumAtomics(clump), 1);
        RpClumpDestroy(clump);

        EXPECT_TRUE(graphics.Exit());
        EXPECT_FALSE(RwFileSystemInstalled());
        EXPECT_EQ(RwGetFileOpenHook(), diskHook);
        EXPECT_EQ(ReadClumpByName("models\\KENNEL.DFF"), nullptr);

        // A second start installs the route again.
        graphics.SetWindow(window.get(), -1);
        ASSERT_TRUE(graphics.Initialise());
        clump = ReadClumpByName("Models\\Kennel.dff");
        ASSERT_NE(clump, nullptr);
        RpClumpDestroy(clump);
    }
    // Destroying a started renderer stops it and removes the route too.
    EXPECT_FALSE(RwFileSystemInstalled());
    EXPECT_EQ(RwGetFileOpenHook(), diskHook);
    FileSystem::DestroyInstance();
}
