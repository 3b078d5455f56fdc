/*
 * Runs the files named in the data manifest through the readers for their kinds, so that a missing
 * or damaged one fails a test instead of the game. For each entry the tree test calls Check, which
 * guards against fatal exits and logged errors, and Check calls Parse, which picks the reader by
 * the entry's kind. The manifest tests look at the list itself and compare it with the data folder
 * of the source tree. The last test sends damaged files through the same Check to show that it
 * refuses them. A new kind needs both a branch in Parse and a place in the manifest test's set of
 * kinds.
 */
#include "tests/core/TempFolder.h"
#include "tests/data/DataTestSupport.h"
#include "tests/data/WalkGridFile.h"
#include "tools/walkgrid/WalkMap.h"

#include "core/Settings.h"
#include "framework/OggLoader.h"
#include "framework/SampleInfo.h"
#include "framework/text/NDSTextManager.h"
#include "graphics/ImageTGA.h"
#include "graphics/RenderWareFileSystem.h"
#include "graphics/TextManager.h"
#include "states/base/WalkGrid.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwStream.h"
#include "platform/os/MessageBox.h"
#include "platform/os/ProcessExit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace
{
// A reader's fatal error ends the program; here it ends only the file's check.
struct FatalExit
{
    int code;
};

// Used to compare paths without regard to case. The lambda takes an unsigned char because
// std::tolower is undefined for negative values, which a plain char can hold.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Finds the object's chunk in the bytes and hands the stream to its reader.
template <class T, class Read>
T* ReadChunkObject(std::vector<uint8_t>& bytes, RwUInt32 type, Read read)
{
    // The stream reads straight from the caller's bytes, so they must outlive it.
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (stream == nullptr)
        return nullptr;
    // Finding the chunk leaves the stream just past its header, where the reader expects to start.
    // Null means that the chunk is absent or its reader refused it; otherwise the caller owns the
    // object and destroys it with the function for its type.
    T* object = RwStreamFindChunk(stream, type, nullptr, nullptr) ? read(stream) : nullptr;
    RwStreamClose(stream, nullptr);
    return object;
}

class DataTreeTest : public GameRootTest
{
protected:
    void SetUp() override
    {
        GameRootTest::SetUp();
        // Installed after the base class has set up a fresh FileSystem, and removed before the
        // base class destroys it.
        RwInstallFileSystem();
    }
    void TearDown() override
    {
        RwUninstallFileSystem();
        GameRootTest::TearDown();
    }

    // Parses the file with the reader the game uses for its kind; false, with
    // what went wrong in why, when the reader refuses it or logs an error.
    bool Check(const ManifestEntry& entry, std::string& why)
    {
        // The error count runs on through the whole test, so just the errors added by this file
        // may count against it.
        const int errorsBefore = Errors();
        bool parsed = false;
        // Throwing from the hook unwinds out of the reader, where returning would let it carry on
        // after a fatal error.
        platform::SetExitHook([](int code) { throw FatalExit{code}; });
        try
        {
            parsed = Parse(entry, why);
        }
        catch (const FatalExit&)
        {
            // The text Parse had put into why before the reader stopped is kept, and parsed is
            // still false.
            why = "its reader stops the game: " + why;
        }
        // Reached after a normal return and after a fatal exit alike, so neither the hook nor a
        // recorded message box is left over for the next file.
        platform::SetExitHook(nullptr);
        platform::ClearRecordedMessageBoxes();
        // A file that was already refused keeps the reason given by Parse; this replaces it just
        // for a file that was read but logged an error.
        if (parsed && Errors() != errorsBefore)
        {
            why = "the reader logged an error";
            return false;
        }
        return parsed;
    }

    // The game's gesture reader keeps what it could read of a damaged file;
    // sample data holds at least one template, every record whole, nothing
    // after the last.
    static bool WholeGestureFile(const std::vector<uint8_t>& bytes, std::string& why)
    {
        // Puts a 32-bit number together from four bytes, lowest first, whatever the byte order or
        // alignment of the machine. The caller must know that four bytes are there.
        auto word = [&bytes](size_t at) {
            return static_cast<int32_t>(static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
                                        (static_cast<uint32_t>(bytes[at + 2]) << 16) |
                                        (static_cast<uint32_t>(bytes[at + 3]) << 24));
        };
        // The header takes 12 bytes, with the number of templates at offset 8. The size is tested
        // first so that word(8) stays inside the data.
        if (bytes.size() < 12 || word(8) < 1)
        {
            why = "no gesture template";
            return false;
        }
        size_t at = 12;
        for (int32_t t = 0; t < word(8); ++t)
        {
            // The order matters: 40 bytes must be left before the point count is read and before
            // 40 is subtracted, or the unsigned difference would wrap. The count must be positive
            // before it is turned into a size_t.
            if (bytes.size() - at < 40 || word(at) < 1 ||
                static_cast<size_t>(word(at)) * 12 > bytes.size() - at - 40)
            {
                why = "gesture template " + std::to_string(t) + " is cut off or has no points";
                return false;
            }
            // A template is 40 bytes and 12 for each point, so one with two points moves on by 64.
            // The test above keeps at from passing the end.
            at += 40 + static_cast<size_t>(word(at)) * 12;
        }
        // Set ahead of the comparison, so it means something only when the result is false.
        why = "data after the last gesture template";
        return at == bytes.size();
    }

    // The settings file of a cast: every object block opens with its marker,
    // the class line and the quoted name of its first section, and the
    // braces of the blocks close. Comments and blank lines stand anywhere.
    static bool WholeObjectSettings(const std::string& text, std::string& why)
    {
        std::vector<std::string> lines;
        std::stringstream stream(text);
        for (std::string line; std::getline(stream, line);)
        {
            // The text comes from a binary read, so Windows line ends leave a '\r' that would
            // spoil the whole-line comparison with the markers.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        int depth = 0;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const std::string& line = lines[i];
            if (line == "OBJECT START" || line == "DYNAMIC OBJECT START")
            {
                // The class line and the section must directly follow the marker. The bounds test
                // comes first, as it protects both lookups; rfind with position 0 asks whether the
                // line starts with the text, and two quotes stand for a quoted name.
                if (i + 2 >= lines.size() || lines[i + 1].rfind("class type: \"class ", 0) != 0 ||
                    lines[i + 2].rfind("[", 0) != 0 || std::count(lines[i + 2].begin(), lines[i + 2].end(), '"') < 2)
                {
                    why = "line " + std::to_string(i + 1) + ": an object without its class line and named section";
                    return false;
                }
            }
            // A brace counts only as the first character after any spaces, so braces further
            // along, such as in a quoted value, do not change the depth.
            const size_t start = line.find_first_not_of(' ');
            if (start != std::string::npos && line[start] == '{')
                ++depth;
            // The depth drops only for a closing brace. One brace too many makes it -1 and ends
            // the loop there; reading on could let a later opening brace bring it back to 0 and
            // hide the fault.
            if (start != std::string::npos && line[start] == '}' && --depth < 0)
                break;
        }
        if (depth != 0)
            why = "the blocks' braces do not close";
        return depth == 0;
    }

    // Most branches put their reason into why before they call the reader, so that it is there
    // even when the reader ends in a fatal exit. After a success why may therefore still hold that
    // text, and it should be read only when the result is false.
    bool Parse(const ManifestEntry& entry, std::string& why)
    {
        const std::string& path = entry.path;
        if (entry.kind == "xml")
        {
            why = "not a complete XML file";
            return ReadXml(path) != nullptr;
        }
        if (entry.kind == "settings")
        {
            Settings settings;
            why = "the settings reader cannot read it";
            // A file that loads but holds no lines is refused as well.
            return settings.Load(path.c_str()) && settings.GetLineCount() > 0;
        }
        if (entry.kind == "csv")
        {
            std::vector<NDSTextManager::Entry> entries;
            why = "not a complete language table";
            return NDSTextManager::ParseLanguageFile(ReadText(path), path.c_str(), entries) && !entries.empty();
        }
        if (entry.kind == "texts")
        {
            std::vector<uint8_t> bytes;
            if (!ReadBytes(path, bytes))
                return false;
            TextManager texts;
            texts.LoadBuffer(std::vector<unsigned char>(bytes.begin(), bytes.end()), path);
            why = "no text line the engine's language table reader takes";
            // Loading a buffer gives no result that is used here, so text number 1 being present
            // stands for a table that was read.
            return texts.HasText(1);
        }
        if (entry.kind == "walkmap")
        {
            WalkMap map;
            // The map parser explains its own refusals through why.
            return map.Parse(ReadText(path), why);
        }
        if (entry.kind == "nmb")
        {
            std::vector<uint8_t> bytes;
            if (!ReadBytes(path, bytes))
                return false;
            WalkGrid grid;
            if (!grid.Load(bytes.data(), bytes.size(), path.c_str()))
            {
                why = "the walk grid reader refuses it";
                return false;
            }
            // The game's reader forgives short grids; sample data is whole.
            WalkGridFile strict;
            return strict.Parse(bytes, why);
        }
        if (entry.kind == "tga")
        {
            RwImage* image = ImageReadTGA(path.c_str());
            why = "not a TGA picture the image reader takes";
            // Width and height are taken before the image is destroyed. A picture without any area
            // counts as unreadable.
            const bool read = image != nullptr && RwImageGetWidth(image) > 0 && RwImageGetHeight(image) > 0;
            if (image != nullptr)
                RwImageDestroy(image);
            return read;
        }
        if (entry.kind == "bmp")
        {
            RwImage* image = RwImageReadBMP(path.c_str());
            why = "not a bitmap the BMP reader takes";
            const bool read = image != nullptr && RwImageGetWidth(image) > 0 && RwImageGetHeight(image) > 0;
            if (image != nullptr)
                RwImageDestroy(image);
            return read;
        }
        if (entry.kind == "dff")
        {
            std::vector<uint8_t> bytes;
            why = "no clump the clump reader takes";
            // An unreadable file and a refused clump both end as null here and share the one
            // reason.
            RpClump* clump = ReadBytes(path, bytes) ? ReadChunkObject<RpClump>(bytes, rwID_CLUMP, RpClumpStreamRead)
                                                    : nullptr;
            if (clump == nullptr)
                return false;
            RpClumpDestroy(clump);
            return true;
        }
        if (entry.kind == "bsp")
        {
            std::vector<uint8_t> bytes;
            why = "no world the world reader takes";
            RpWorld* world = ReadBytes(path, bytes) ? ReadChunkObject<RpWorld>(bytes, rwID_WORLD, RpWorldStreamRead)
                                                    : nullptr;
            if (world == nullptr)
                return false;
            RpWorldDestroy(world);
            return true;
        }
        if (entry.kind == "anm")
        {
            std::vector<uint8_t> bytes;
            why = "no animation the animation reader takes";
            RtAnimAnimation* animation =
                ReadBytes(path, bytes)
                    ? ReadChunkObject<RtAnimAnimation>(bytes, rwID_ANIMANIMATION, RtAnimAnimationStreamRead)
                    : nullptr;
            if (animation == nullptr)
                return false;
            RtAnimAnimationDestroy(animation);
            return true;
        }
        if (entry.kind == "gestures")
        {
            std::vector<uint8_t> bytes;
            if (!ReadBytes(path, bytes))
                return false;
            return WholeGestureFile(bytes, why);
        }
        if (entry.kind == "objects")
        {
            std::vector<uint8_t> bytes;
            if (!ReadBytes(path, bytes))
                return false;
            return WholeObjectSettings(std::string(bytes.begin(), bytes.end()), why);
        }
        if (entry.kind == "pack")
        {
            FileSystem* fileSystem = FileSystem::Instance();
            why = "not a pack archive the file system mounts, or an empty one";
            if (!fileSystem->AddDataFile(path, false))
                return false;
            // The pack just added is expected last in the list. The list is tested for being empty
            // first, since back() on an empty one is undefined.
            const bool filled = !fileSystem->GetDataFiles().empty() && !fileSystem->GetDataFiles().back()->entries.empty();
            // The file system is shared by the whole run over the manifest, so the pack is
            // unmounted again before the next file is looked up.
            fileSystem->RemoveDataFile(path);
            return filled;
        }
        if (entry.kind == "ogg")
        {
            OggLoader loader;
            SampleInfo info;
            why = "no Ogg Vorbis sound the sound loader decodes";
            // Decoding must also yield at least one frame and one channel, so a sound with no
            // content does not pass.
            return loader.Load(path, info) && info.frames > 0 && info.channels > 0;
        }
        // Fails rather than skips, so a kind without a branch above cannot slip through unchecked.
        why = "unknown kind \"" + entry.kind + "\"";
        return false;
    }
};
}

TEST(DataManifestTest, EveryLineNamesAKnownKindAndOriginAndAReader)
{
    const std::set<std::string> kinds = {"settings", "xml", "csv",      "walkmap", "tga",     "bmp", "dff",
                                         "bsp",      "anm", "ogg",      "nmb",     "gestures", "objects", "pack",     "texts"};
    const std::set<std::string> origins = {"text", "built", "pending"};
    const std::vector<ManifestEntry> entries = ReadManifest();
    // ReadManifest returns an empty list when it cannot open the file, and the loop below would
    // then pass without checking anything.
    ASSERT_GT(entries.size(), 100u);
    std::set<std::string> paths;
    for (const ManifestEntry& entry : entries)
    {
        EXPECT_EQ(kinds.count(entry.kind), 1u) << "line " << entry.line << ": " << entry.kind;
        EXPECT_EQ(origins.count(entry.origin), 1u) << "line " << entry.line << ": " << entry.origin;
        EXPECT_FALSE(entry.reader.empty()) << "line " << entry.line;
        EXPECT_EQ(entry.path.find('/'), std::string::npos) << "line " << entry.line << ": paths use \"\\\"";
        // Compared in lower case, so two lines whose paths differ only in their capitals count as
        // a repeat.
        EXPECT_TRUE(paths.insert(Lower(entry.path)).second) << "line " << entry.line << " repeats " << entry.path;
    }
}

// A file written by hand in data/ that the manifest does not list would not
// be checked; one the manifest calls hand-written must be in data/.
TEST(DataManifestTest, ListsEveryHandWrittenFileOfTheDataFolder)
{
    const std::filesystem::path data = std::filesystem::path(PW_SOURCE_ROOT) / "data";
    std::set<std::string> onDisk;
    for (const auto& item : std::filesystem::recursive_directory_iterator(data))
    {
        if (!item.is_regular_file())
            continue;
        std::string relative = std::filesystem::relative(item.path(), data).generic_string();
        // These two belong to the build rather than to the game's data. Only the copies directly
        // in data/ are left out, as the whole relative path is compared.
        if (relative == "CMakeLists.txt" || relative == "manifest.txt")
            continue;
        // generic_string uses forward slashes on every platform, while manifest paths use
        // backslashes: pc/a.xml on disk becomes data\pc\a.xml.
        std::replace(relative.begin(), relative.end(), '/', '\\');
        onDisk.insert(Lower("data\\" + relative));
    }
    std::set<std::string> listed;
    std::set<std::string> handWritten;
    for (const ManifestEntry& entry : ReadManifest())
    {
        listed.insert(Lower(entry.path));
        // The full list answers whether a file on disk is known; the shorter one answers whether a
        // hand-written file is really there.
        if (entry.origin == "text")
            handWritten.insert(Lower(entry.path));
    }
    // A file still marked pending may arrive in data/ before its mark changes.
    for (const std::string& path : onDisk)
        EXPECT_EQ(listed.count(path), 1u) << path << " is in data/ but not in the manifest";
    for (const std::string& path : handWritten)
        EXPECT_EQ(onDisk.count(path), 1u) << path << " is listed as hand-written but is not in data/";
}

TEST_F(DataTreeTest, EveryFileOfTheRoadIsThereAndItsReaderTakesIt)
{
    std::vector<std::string> waiting;
    int checked = 0;
    for (const ManifestEntry& entry : ReadManifest())
    {
        if (!FileSystem::Instance()->Exists(entry.path))
        {
            // Only a file still marked pending may be absent. Once it exists it is checked like
            // the others, whatever its mark says.
            if (entry.origin == "pending")
                waiting.push_back(entry.path);
            else
                ADD_FAILURE() << entry.path << " (" << entry.origin << ", read by " << entry.reader
                              << ") is missing from the game root";
            continue;
        }
        std::string why;
        EXPECT_TRUE(Check(entry, why)) << entry.path << " (read by " << entry.reader << "): " << why;
        ++checked;
    }
    // Guards against an empty manifest or game root, with which the loop would have had nothing to
    // check.
    EXPECT_GT(checked, 0);
    if (!waiting.empty())
    {
        // Not a failure: these files' writers are not in the build yet.
        std::cout << waiting.size() << " file(s) of the road still have no writer, first " << waiting.front() << "\n";
    }
}

// The check itself: a damaged or missing file must not pass.
TEST_F(DataTreeTest, DamagedFilesOfEveryKindAreRefused)
{
    TempFolder scratch;
    // The short gesture file shows how a case is refused: it has 64 bytes, of which 52 follow the
    // 12-byte header. Taking off the template's 40 leaves 12, but its two points need 24.
    const struct
    {
        const char* kind;
        const char* name;
        // A std::string, because the binary cases contain zero bytes; they are built with an
        // explicit length, as a plain literal would end at the first zero.
        std::string content;
    } cases[] = {
        {"xml", "broken.xml", "<Root><A></B></Root>"},
        {"csv", "broken.csv", "#sep:|\r\n#count:2\r\nA|x\r\n\r\nB|y\r\n"},
        {"csv", "nocount.csv", "#sep:|\r\nA|x\r\n"},
        {"walkmap", "broken.walk.txt", "tile 64\nlegend . 1 0 grass\nmap\n..\n.x\n"},
        {"nmb", "short.nmb", std::string("\0\0\0\0\0\0\0\0\x02\0\0\0\x02\0\0\0\x02\0\0\0\x01\x02\0", 23)},
        {"tga", "broken.tga", "not a picture"},
        {"bmp", "broken.bmp", "BM not a bitmap"},
        {"objects", "unnamed.txt", "OBJECT START\nclass type: \"class Fog\"\n{\n}\n"},
        {"objects", "open.txt", "OBJECT START\nclass type: \"class Fog\"\n[Fog] \"Fog\"\n{\n    \"enable\" 0\n"},
        {"pack", "broken.dat", "not a pack"},
        {"dff", "broken.dff", "not a clump"},
        {"anm", "broken.anm", "not an animation"},
        {"ogg", "broken.ogg", "not a sound"},
        // One template of two points announced, one point's worth there.
        {"gestures", "short.gestures",
         std::string("GESTURES\x01\0\0\0\x02\0\0\0", 16) + std::string(36 + 12, '\0')},
    };
    for (const auto& c : cases)
    {
        scratch.Write(c.name, c.content);
        // The fields follow the order in ManifestEntry. Check goes by the path and the kind; the
        // rest is filler.
        ManifestEntry entry{scratch.Engine(c.name), c.kind, "text", "test", 0};
        std::string why;
        EXPECT_FALSE(Check(entry, why)) << c.name;
        // A refusal must also say why, since that text is what the tree test prints for a bad
        // file.
        EXPECT_FALSE(why.empty()) << c.name;
    }
}
