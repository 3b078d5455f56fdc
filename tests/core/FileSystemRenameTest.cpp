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
