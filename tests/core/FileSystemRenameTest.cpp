#include "core/File.h"
#include "core/FileSystem.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

// Saves are written beside their target and renamed over it; the rename must
// resolve shortcuts and reach a target stored in another letter case.
TEST(FileSystemRenameTest, RenameReplacesTheTargetAndRemoveDeletes)
{
    TempFolder folder;
    FileSystem::DestroyInstance();
    FileSystem* fileSystem = FileSystem::Instance();
    fileSystem->AddShortcut("<SP>", folder.Engine("Save"));
    folder.Write("Save/Game.BIN", "old");
    folder.Write("Save/game.bin.tmp", "new");

    EXPECT_TRUE(fileSystem->Rename("<SP>\\game.bin.tmp", "<SP>\\game.bin"));
    EXPECT_EQ(folder.Read("Save/Game.BIN"), "new");
    EXPECT_FALSE(folder.Exists("Save/game.bin.tmp"));

    EXPECT_FALSE(fileSystem->Rename("<SP>\\missing.tmp", "<SP>\\game.bin"));
    EXPECT_EQ(folder.Read("Save/Game.BIN"), "new");

    EXPECT_TRUE(fileSystem->Remove("<SP>\\GAME.bin"));
    EXPECT_FALSE(folder.Exists("Save/Game.BIN"));
    EXPECT_FALSE(fileSystem->Remove("<SP>\\GAME.bin"));
    FileSystem::DestroyInstance();
}

// A save replaces its file only when every step worked; whatever failed is
// reported, the old file stays as it was and no file beside it is left over.
TEST(FileSystemRenameTest, WriteReplacingReportsTheStepThatFailed)
{
    using Result = FileSystem::WriteResult;
    struct Case
    {
        const char* name;
        const char* path;
        bool writes;
        Result result;
        int movesAnnounced;
        const char* left;
    };
    const Case cases[] = {
        {"written", "<SP>\\game.bin", true, Result::kWritten, 1, "new"},
        {"write refused", "<SP>\\game.bin", false, Result::kNotWritten, 0, "old"},
        {"target is a folder", "<SP>\\folder", true, Result::kNotMoved, 1, "old"},
        {"no such folder", "<SP>\\nowhere\\game.bin", true, Result::kNotCreated, 0, "old"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        FileSystem::DestroyInstance();
        FileSystem* fileSystem = FileSystem::Instance();
        fileSystem->AddShortcut("<SP>", folder.Engine("Save"));
        folder.Write("Save/game.bin", "old");
        folder.Write("Save/folder/inside.txt", "kept");
        int movesAnnounced = 0;
        const Result result = fileSystem->WriteReplacing(
            c.path, "wb",
            [&c](File& file) {
                file.write("new", 3);
                return c.writes;
            },
            [&movesAnnounced] { ++movesAnnounced; });
        EXPECT_EQ(static_cast<int>(result), static_cast<int>(c.result));
        EXPECT_EQ(movesAnnounced, c.movesAnnounced);
        EXPECT_EQ(folder.Read("Save/game.bin"), c.left);
        EXPECT_EQ(folder.Read("Save/folder/inside.txt"), "kept");
        EXPECT_FALSE(folder.Exists("Save/game.bin.tmp"));
        EXPECT_FALSE(folder.Exists("Save/folder.tmp"));
    }
    FileSystem::DestroyInstance();
}
