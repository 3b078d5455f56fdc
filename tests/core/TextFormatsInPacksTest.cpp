/*
 * Packs three small text files into one archive, writes it to a temporary folder and mounts it
 * twice, first read from disk and then held in memory. Each pass reads the entries back through
 * XmlParser, Settings and AsciiSerializer and expects identical results. Both passes share the one
 * FileSystem instance, so a pass has to unmount the pack before the next mounts it again. A
 * separate test checks who closes a file handed to the parser.
 */
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/PackWriter.h"
#include "core/Settings.h"
#include "core/XmlParser.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
PackSource Source(const char* name, const std::string& text)
{
    return PackSource{name, std::vector<unsigned char>(text.begin(), text.end())};
}
}

// The data files of a release live in pack archives; every reader must serve
// them from a pack on disk and from one held in memory alike.
TEST(TextFormatsInPacksTest, XmlSettingsAndObjectTextReadFromPacks)
{
    TempFolder folder;
    std::vector<unsigned char> archive;
    std::string error;
    ASSERT_TRUE(BuildPackArchive({Source("data/menu/Screen.xml", "<Screen name=\"title\"><Item x=\"4\"/></Screen>\n"),
                                  Source("data/pc/config.txt", "# packed\nscreenWidth 800\nlast 1"),
                                  Source("data/level/light.txt", "[Light] \"Sun\"\n{\n    \"power\" 7\n}\n\n")},
                                 archive, error))
        << error;
    {
        // The inner block destroys the stream, which flushes and closes the file before
        // AddDataFile opens it.
        std::ofstream out(folder.Disk("packed.dat"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    }

    FileSystem* fileSystem = FileSystem::Instance();
    for (const bool inMemory : {false, true})
    {
        SCOPED_TRACE(inMemory ? "held in memory" : "on disk");
        ASSERT_TRUE(fileSystem->AddDataFile(folder.Disk("packed.dat"), inMemory));

        XmlParser parser;
        // Stored as "data/menu/Screen.xml": the lookup must match across both the separator and
        // the letter case.
        std::unique_ptr<XmlNode> screen = parser.Open("data\\menu\\SCREEN.xml");
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetAttribute("name"), "title");
        ASSERT_EQ(screen->GetChildCount(), 1);
        EXPECT_EQ(screen->GetChild(0)->GetAttribute("x"), "4");

        Settings settings;
        ASSERT_TRUE(settings.Load("data\\pc\\config.txt"));
        // The "#" line counts, and so does "last 1" although no newline ends it.
        EXPECT_EQ(settings.GetLineCount(), 3);
        EXPECT_EQ(settings.GetInt("screenwidth"), 800);
        EXPECT_EQ(settings.GetInt("last"), 1);

        File* file = fileSystem->OpenReadText("data\\level\\light.txt");
        ASSERT_NE(file, nullptr);
        int power = 0;
        {
            // The block ends the reader's life before the file it reads from is closed.
            AsciiSerializer reader(file, false);
            reader.BeginSection("Light", "Sun");
            reader.Int("power", &power);
            reader.EndSection();
        }
        fileSystem->Close(file);
        EXPECT_EQ(power, 7);

        fileSystem->RemoveDataFile(folder.Disk("packed.dat"));
    }
}

TEST(TextFormatsInPacksTest, ParserLeavesAFileItDoesNotOwnOpen)
{
    std::string text = "<a><b/></a>";
    MemFile file;
    file.attach(reinterpret_cast<unsigned char*>(text.data()), static_cast<int>(text.size()), false);
    {
        XmlParser parser;
        std::unique_ptr<XmlNode> root = parser.Parse(&file, false);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetChildCount(), 1);
    }
    // The first parser is already destroyed here, so neither parsing nor its destructor may close
    // the file.
    EXPECT_TRUE(file.isOpen());
    XmlParser parser;
    EXPECT_EQ(parser.Parse(nullptr, true), nullptr);
}
