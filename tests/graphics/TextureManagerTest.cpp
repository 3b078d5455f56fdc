/*
 * Checks how TextureManager loads, shares, finds, serializes and removes textures, and how it
 * reads, writes and destroys the dictionaries that hold them. Tests write small dictionaries or
 * images into a temporary folder, load them through the manager, and compare its lists with
 * RenderWare's own reference counts and dictionary list. Textures are requested by name from the
 * current dictionary, so a test has to make the right one current before it calls GetTexture. The
 * current dictionary, image formats and image path belong to RenderWare and not to the manager, so
 * the fixture resets them separately.
 */
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "graphics/RenderWareFileSystem.h"
#include "core/Serializer.h"
#include "graphics/TextureManager.h"
#include "graphics/TextureUtil.h"
#include "platform/rw/Rw.h"
#include "platform/rw/RtSampleScene.h"
#include "tests/core/FullDevice.h"
#include "tests/core/OpenFiles.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Records the calls as text lines; when reading, hands out the given strings
// in order.
class ScriptSerializer : public Serializer
{
public:
    explicit ScriptSerializer(bool writing) : m_writing(writing) {}
    bool IsWriting() override { return m_writing; }
    // Calls for these value types leave no trace in the recorded lines, so a comparison of those
    // lines says nothing about them.
    void Quaternion(const char*, ::Quaternion*) override {}
    void Color(const char*, ::Color*) override {}
    void Vector(const char*, Vector3*) override {}
    void String(const char* key, std::string* value) override
    {
        // The next string is handed out whatever the key is, so a test must list its strings in
        // the order they are asked for. Once they run out, the value stays as it was.
        if (!m_writing && !reads.empty())
        {
            *value = reads.front();
            reads.erase(reads.begin());
        }
        // Recorded after the replacement, so a reading run shows the new value and not the old
        // one.
        lines.push_back(std::string("string ") + key + "=" + *value);
    }
    void Bool(const char*, bool*) override {}
    void Float(const char*, float*) override {}
    void Int(const char*, int*) override {}
    void SerializeObject(const char* key, Object* object) override
    {
        lines.push_back(std::string("object ") + key);
        // The object writes into this same serializer, so its lines follow directly after its
        // "object" line.
        object->Serialize(*this, key);
    }
    void BeginSection(const char* type, const char* name) override
    {
        // Adding a null pointer to a std::string is undefined, so a missing name is recorded as
        // empty text.
        lines.push_back(std::string("section ") + type + " " + (name != nullptr ? name : ""));
    }
    void EndSection() override { lines.push_back("end"); }
    void Hint(const char* hint, const char*) override { lines.push_back(std::string("hint ") + hint); }

    std::vector<std::string> lines;
    std::vector<std::string> reads;

private:
    bool m_writing;
};

class TextureManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Old singletons go before RenderWare is given its file functions. No dictionary may be
        // current when Init runs, because DeleteAll later brings back the one that was current at
        // that time.
        FileSystem::DestroyInstance();
        TextureManager::DestroyInstance();
        RwInstallFileSystem();
        RwTexDictionarySetCurrent(nullptr);
        m_manager = TextureManager::Instance();
        m_manager->Init();
    }
    void TearDown() override
    {
        // DeleteAll may make a dictionary current again, so the current one is cleared after it.
        // The FileSystem goes last, once RenderWare no longer has its file functions installed.
        m_manager->DeleteAll();
        TextureManager::DestroyInstance();
        RwTexDictionarySetCurrent(nullptr);
        RwUninstallFileSystem();
        // Some tests register an image format, and that registration would otherwise last into the
        // next test.
        RwImageUnregisterImageFormats();
        RwImageSetPath("");
        FileSystem::DestroyInstance();
    }

    // Writes a dictionary of 8 x 8 checker textures with the given names.
    void WriteFixture(const std::string& file, std::vector<const char*> names)
    {
        // The current dictionary is put back at the end, so writing a fixture does not change
        // where later requests look. A failed ASSERT in here leaves only this helper, and the
        // calling test goes on.
        RwTexDictionary* saved = RwTexDictionaryGetCurrent();
        RwTexDictionary* dictionary = RtSampleBuildTextures(names.data(), static_cast<int>(names.size()));
        ASSERT_NE(dictionary, nullptr);
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, m_folder.Engine(file).c_str());
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(RtPITexDictionaryStreamWrite(dictionary, stream), nullptr);
        RwStreamClose(stream, nullptr);
        // The file now holds the textures. With this copy gone, a test can only find them by
        // reading the file back.
        RwTexDictionaryDestroy(dictionary);
        RwTexDictionarySetCurrent(saved);
    }

    std::string Path(const std::string& relative) const { return m_folder.Engine(relative); }

    // Members are built before SetUp and destroyed after TearDown, so messages from both are
    // captured as well.
    LogCapture m_log;
    TempFolder m_folder;
    // Points at the singleton without owning it. A test that destroys the instance must fetch the
    // new one, since TearDown still calls through this pointer.
    TextureManager* m_manager = nullptr;
};

TEST_F(TextureManagerTest, DictionaryTextureServesTgaRequestAndIsShared)
{
    WriteFixture("level.txd", {"tree", "rock"});
    RwTexDictionary* dictionary = m_manager->ReadDictionary(Path("level.txd").c_str(), false);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), dictionary);
    EXPECT_EQ(m_manager->GetDictionaryCount(), 1);

    // No such image is written. The folder and ".tga" are dropped for the lookup, which leaves the
    // dictionary's "tree", while the file path keeps its folder.
    const std::string file = Path("textures\\tree.tga");
    Texture* tree = m_manager->GetTexture(file.c_str(), nullptr, false);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetName(), "tree");
    EXPECT_EQ(tree->GetFilePath(), Path("textures\\tree"));
    EXPECT_EQ(tree->GetMaskPath(), "");
    ASSERT_NE(tree->GetRaster(), nullptr);
    EXPECT_EQ(RwRasterGetWidth(tree->GetRaster()), 8);
    // The texture refers to the dictionary's own RwTexture and not to a copy.
    EXPECT_EQ(tree->GetRwTexture(), RwTexDictionaryFindNamedTexture(dictionary, "tree"));
    EXPECT_EQ(m_manager->FindTextureByRaster(tree->GetRaster()), tree);

    // Asking again gives the same object, and the list does not grow.
    EXPECT_EQ(m_manager->GetTexture(file.c_str(), nullptr, false), tree);
    EXPECT_EQ(m_manager->GetTextures().size(), 1u);
    EXPECT_TRUE(m_log.Contains("Create New Texture: " + Path("textures\\tree") + " \n"));
}

TEST_F(TextureManagerTest, OnlyLowerCaseTgaLongerThanItsExtensionIsCut)
{
    WriteFixture("level.txd", {"tree", "t"});
    ASSERT_NE(m_manager->ReadDictionary(Path("level.txd").c_str(), true), nullptr);

    struct Case
    {
        const char* file;
        bool found;
    };
    // "t.tga" is one character longer than the extension and is cut to "t", while ".tga" is only
    // the extension and stays whole. The capital extensions stay on too, so those names match
    // nothing in the dictionary.
    const Case cases[] = {{"tree.tga", true}, {"t.tga", true}, {"TREE.TGA", false}, {".tga", false}, {"tree.TGA", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        Texture* texture = m_manager->GetTexture(c.file, nullptr, false);
        EXPECT_EQ(texture != nullptr, c.found);
    }
    // Failed loads leave nothing listed and say so.
    EXPECT_EQ(m_manager->GetTextures().size(), 2u);
    EXPECT_TRUE(m_log.Contains("Error creating texture: TREE.TGA \n"));
    EXPECT_TRUE(m_log.Contains("Create New Texture: .tga \n"));
}

TEST_F(TextureManagerTest, SameFileWithTwoMasksGivesTwoTextures)
{
    WriteFixture("level.txd", {"tree"});
    ASSERT_NE(m_manager->ReadDictionary(Path("level.txd").c_str(), false), nullptr);
    Texture* plain = m_manager->GetTexture("tree", nullptr, false);
    // No mask image is written here, and the texture still comes from the dictionary. The mask
    // path only tells the entries apart.
    Texture* first = m_manager->GetTexture("tree", "maskA", false);
    Texture* second = m_manager->GetTexture("tree", "maskB", false);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(plain, first);
    EXPECT_EQ(first->GetMaskPath(), "maskA");
    EXPECT_EQ(m_manager->GetTexture("tree", "maskB", false), second);
    // A mask named with ".tga" is the same mask.
    EXPECT_EQ(m_manager->GetTexture("tree.tga", "maskB.tga", false), second);
    // A null mask matches any mask; an empty one only the texture without.
    EXPECT_EQ(m_manager->FindTexture("tree", nullptr), plain);
    EXPECT_EQ(m_manager->FindTexture("tree", "maskB"), second);
    // Names are compared with regard to case.
    EXPECT_EQ(m_manager->FindTexture("Tree", nullptr), nullptr);
}

TEST_F(TextureManagerTest, RemovedTextureIsGoneForEveryHolder)
{
    WriteFixture("level.txd", {"tree"});
    RwTexDictionary* dictionary = m_manager->ReadDictionary(Path("level.txd").c_str(), false);
    ASSERT_NE(dictionary, nullptr);
    Texture* holderA = m_manager->GetTexture("tree.tga", nullptr, false);
    Texture* holderB = m_manager->GetTexture("tree.tga", nullptr, false);
    ASSERT_EQ(holderA, holderB);
    RwTexture* rwTexture = holderA->GetRwTexture();
    // One reference belongs to the dictionary and one to the shared Texture. The second request
    // added none.
    EXPECT_EQ(RwTextureGetRefCount(rwTexture), 2);

    // The manager does not count holders: this one call ends the texture for holderB too. Neither
    // pointer may be used from here on, so the checks go through rwTexture, which the dictionary
    // keeps alive.
    m_manager->RemoveTexture(holderA);
    EXPECT_TRUE(m_manager->GetTextures().empty());
    EXPECT_EQ(m_manager->FindTexture("tree", nullptr), nullptr);
    // The dictionary keeps its own reference.
    EXPECT_EQ(RwTextureGetRefCount(rwTexture), 1);

    // Null and unlisted textures are ignored.
    m_manager->RemoveTexture(nullptr);
    // This texture lives on the stack, so deleting it would be an error. The manager must
    // recognise that it is not in its list.
    Texture stray;
    m_manager->RemoveTexture(&stray);

    Texture* again = m_manager->GetTexture("tree.tga", nullptr, false);
    ASSERT_NE(again, nullptr);
    // A new Texture is made around the RwTexture that stayed in the dictionary.
    EXPECT_EQ(again->GetRwTexture(), rwTexture);
}

TEST_F(TextureManagerTest, UnreadableDictionariesFailWithWarning)
{
    const std::string missing = Path("missing.txd");
    EXPECT_EQ(m_manager->ReadDictionary(missing.c_str(), false), nullptr);
    EXPECT_TRUE(m_log.Contains("TextureManager::ReadDictionary - Could not read " + missing + ".\n"));

    // A dictionary chunk whose contents are damaged.
    WriteFixture("whole.txd", {"tree"});
    std::string bytes = m_folder.Read("whole.txd");
    // Keeps the loop below inside the string. Bytes 24 to 39 lie behind the chunk's own 12-byte
    // header, so the file is still recognised as a dictionary and fails only when its contents are
    // read.
    ASSERT_GT(bytes.size(), 40u);
    for (size_t i = 24; i < 40; ++i)
        bytes[i] = '\xFF';
    m_folder.Write("damaged.txd", bytes);
    const std::string damaged = Path("damaged.txd");
    EXPECT_EQ(m_manager->ReadDictionary(damaged.c_str(), false), nullptr);
    EXPECT_TRUE(m_log.Contains("TextureManager::ReadDictionary - Could not read " + damaged + ".\n"));

    // A file cut inside the chunk gives no dictionary either.
    bytes = m_folder.Read("whole.txd");
    // The header still announces the full size, but only half of the file is there.
    m_folder.Write("cut.txd", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(m_manager->ReadDictionary(Path("cut.txd").c_str(), false), nullptr);

    // A file without a dictionary chunk is no dictionary, silently.
    m_folder.Write("other.bin", std::string("\x10\0\0\0\0\0\0\0\0\0\0\0", 12));
    // The failures above have already warned, so the count is compared with its value at this
    // point and not with zero.
    int warnings = m_log.Warnings();
    EXPECT_EQ(m_manager->ReadDictionary(Path("other.bin").c_str(), false), nullptr);
    EXPECT_EQ(m_log.Warnings(), warnings);

    // None of the four failed reads was listed or made current.
    EXPECT_EQ(m_manager->GetDictionaryCount(), 0);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
}

TEST_F(TextureManagerTest, DictionaryLifecycle)
{
    // This dictionary is made outside the manager. The second Init runs while it is current, which
    // is why DeleteAll brings it back at the end.
    RwTexDictionary* saved = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(saved);
    m_manager->Init();

    RwTexDictionary* made = m_manager->NewDictionary();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), made);

    // The current dictionary written and read back as a temporary one.
    const char* names[] = {"grass"};
    RwTexDictionary* sample = RtSampleBuildTextures(names, 1);
    // Moving the texture out first lets the sample be destroyed without taking "grass" along.
    RwTexDictionaryUtil::MoveTextures(made, sample);
    RwTexDictionaryDestroy(sample);
    // WriteDictionary writes whichever dictionary is current, so the one to be written is set
    // explicitly.
    RwTexDictionarySetCurrent(made);
    EXPECT_EQ(m_manager->WriteDictionary(Path("out.txd").c_str()), made);
    RwTexDictionary* read = m_manager->ReadDictionary(Path("out.txd").c_str(), true);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(RwTexDictionaryFindNamedTexture(read, "grass"), nullptr);
    Texture* grass = m_manager->GetTexture("grass", nullptr, false);
    ASSERT_NE(grass, nullptr);
    // Both dictionaries now hold a "grass". The one just read is current, so the request is
    // answered from it.
    EXPECT_EQ(RwTextureGetDictionary(grass->GetRwTexture()), read);

    // Dropping the temporary one lets go of its textures and leaves none current.
    EXPECT_TRUE(m_manager->RemoveTemporaryDictionaries());
    // The first call removed the only temporary dictionary, so the second finds nothing and
    // returns false.
    EXPECT_FALSE(m_manager->RemoveTemporaryDictionaries());
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
    // The Texture object outlives its dictionary and stays listed, but it holds neither a texture
    // nor a raster any more.
    EXPECT_EQ(grass->GetRwTexture(), nullptr);
    EXPECT_EQ(grass->GetRaster(), nullptr);

    RwTexDictionary* other = RwTexDictionaryCreate();
    m_manager->AddDictionary(other, false);
    m_manager->AddDictionary(nullptr, true);
    // The two are made and other. The null dictionary was not added.
    EXPECT_EQ(m_manager->GetDictionaryCount(), 2);
    RwTexDictionarySetCurrent(made);
    EXPECT_TRUE(m_manager->RemoveDictionary(other));
    // Removing a dictionary that is not current leaves the current one alone.
    EXPECT_EQ(RwTexDictionaryGetCurrent(), made);
    EXPECT_FALSE(m_manager->RemoveDictionary(other));
    // The manager removes only dictionaries in its own list, and this one was never added.
    EXPECT_FALSE(m_manager->RemoveDictionary(saved));

    EXPECT_TRUE(m_manager->DeleteAll());
    EXPECT_TRUE(m_log.Contains("Deleting texture: grass, \n"));
    EXPECT_TRUE(m_manager->GetTextures().empty());
    EXPECT_EQ(m_manager->GetDictionaryCount(), 0);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), saved);
    std::vector<RwTexDictionary*> all;
    RwTexDictionaryUtil::GetAllDictionaries(all);
    // RenderWare's own list shows that the manager's dictionaries were really destroyed and not
    // merely dropped from its list.
    EXPECT_EQ(all, std::vector<RwTexDictionary*>{saved});
    RwTexDictionarySetCurrent(nullptr);
    // The test made this dictionary, so the test destroys it, after making sure that it is no
    // longer current.
    RwTexDictionaryDestroy(saved);
}

TEST_F(TextureManagerTest, RemovingCurrentDictionaryLeavesNoneCurrent)
{
    RwTexDictionary* dictionary = m_manager->NewDictionary();
    EXPECT_TRUE(m_manager->RemoveDictionary(dictionary));
    // A destroyed dictionary must not stay current, or the next lookup would go through a dead
    // pointer.
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
    EXPECT_EQ(m_manager->GetDictionaryCount(), 0);
}

TEST_F(TextureManagerTest, WriteToUnopenableFileSaysSo)
{
    m_manager->NewDictionary();
    // The folders in this path do not exist, so the file cannot be opened for writing.
    EXPECT_EQ(m_manager->WriteDictionary(Path("no\\such\\folder\\out.txd").c_str()), nullptr);
    EXPECT_TRUE(m_log.Contains("could not write dictionary\n"));
}

// An empty file would stand for the dictionary on every later start.
TEST_F(TextureManagerTest, WritingWithNoCurrentDictionaryLeavesNoFile)
{
    RwTexDictionarySetCurrent(nullptr);
    EXPECT_EQ(m_manager->WriteDictionary(Path("none.txd").c_str()), nullptr);
    // A null result alone would not reveal a file that was created before the call gave up, so the
    // disk is checked too.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Disk("none.txd")));
    EXPECT_TRUE(m_log.Contains("TextureManager::WriteDictionary: no current dictionary to write to")) << m_log.Text();
}

TEST_F(TextureManagerTest, ADictionaryTheDiskRefusedIsReportedAndRemoved)
{
    if (!PointAtFullDevice(m_folder.Disk("full.txd")))
        GTEST_SKIP() << "no full device on this machine";
    m_manager->NewDictionary();
    EXPECT_EQ(m_manager->WriteDictionary(Path("full.txd").c_str()), nullptr);
    // symlink_status looks at the name itself. A plain exists would follow a link to its target
    // and so would not tell whether the link was removed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_folder.Disk("full.txd"))));
    EXPECT_TRUE(m_log.Contains("TextureManager::WriteDictionary: could not write")) << m_log.Text();
}

TEST_F(TextureManagerTest, MipmapSwitchesAreRestored)
{
    // The two switches get opposite values, so restoring both to one fixed value would be noticed.
    // The load fails on purpose: the switches must come back on that path too.
    RwTextureSetMipmapping(false);
    RwTextureSetAutoMipmapping(true);
    EXPECT_EQ(m_manager->GetTexture("nothing.bmp", nullptr, true), nullptr);
    EXPECT_FALSE(RwTextureGetMipmapping());
    EXPECT_TRUE(RwTextureGetAutoMipmapping());
    // The fixture does not reset this switch, so the test turns it off itself.
    RwTextureSetAutoMipmapping(false);
}

TEST_F(TextureManagerTest, LoadsTextureFromImageFile)
{
    // Writing a small file creates the "art" folder, which the image below is then written into.
    m_folder.Write("art/keep", "");
    RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
    RwImage* image = RwImageCreate(4, 2, 32);
    RwImageAllocatePixels(image);
    // Four by two pixels of four bytes make 32 bytes. The largest value is 31 * 7 = 217, which
    // still fits into a byte.
    for (int i = 0; i < 4 * 2 * 4; ++i)
        RwImageGetPixels(image)[i] = static_cast<RwUInt8>(i * 7);
    RwImage* written = RwImageWrite(image, Path("art\\stone.bmp").c_str());
    RwImageDestroy(image);
    ASSERT_NE(written, nullptr) << "fixture";

    Texture* stone = m_manager->GetTexture(Path("art\\stone.bmp").c_str(), nullptr, false);
    ASSERT_NE(stone, nullptr);
    // Only ".tga" is cut, so other extensions stay part of the name. No dictionary is current
    // here, so the image file is the only source.
    EXPECT_EQ(stone->GetName(), "stone.bmp");
    ASSERT_NE(stone->GetRaster(), nullptr);
    EXPECT_EQ(RwRasterGetWidth(stone->GetRaster()), 4);
    EXPECT_EQ(RwRasterGetHeight(stone->GetRaster()), 2);
}

TEST_F(TextureManagerTest, SerializesTexturesAndReloadsOnRead)
{
    WriteFixture("level.txd", {"tree", "rock"});
    ASSERT_NE(m_manager->ReadDictionary(Path("level.txd").c_str(), false), nullptr);
    Texture* tree = m_manager->GetTexture("tree.tga", nullptr, false);
    ASSERT_NE(tree, nullptr);
    RwTexture* treeRw = tree->GetRwTexture();
    EXPECT_EQ(RwTextureGetRefCount(treeRw), 2);

    ScriptSerializer writer(true);
    m_manager->Serialize(writer, "textures");
    // The manager's section encloses one object for each listed texture. "rock" is missing because
    // it was never requested, although the dictionary holds it.
    const std::vector<std::string> expected = {"section Texture Manager textures",
                                               "hint popup",
                                               "object tree",
                                               "section Texture tree",
                                               "hint filename [Bitmap|*.bmp|All|*.*]",
                                               "string filename=tree",
                                               "hint filename [Bitmap|*.bmp|All|*.*]",
                                               "string maskname=",
                                               "end",
                                               "end"};
    EXPECT_EQ(writer.lines, expected);

    // Reading new paths loads the texture they name.
    ScriptSerializer reader(false);
    // The file name is asked for first and the mask second, as in the written lines above. The
    // empty string means no mask.
    reader.reads = {"rock", ""};
    tree->Serialize(reader, "tree");
    EXPECT_EQ(tree->GetName(), "rock");
    ASSERT_NE(tree->GetRwTexture(), nullptr);
    EXPECT_STREQ(RwTextureGetName(tree->GetRwTexture()), "rock");
    // The texture it held before is let go: only its dictionary keeps it.
    EXPECT_EQ(RwTextureGetRefCount(treeRw), 1);
    // So is it on a reload by hand.
    RwTexture* rockRw = tree->GetRwTexture();
    EXPECT_EQ(RwTextureGetRefCount(rockRw), 2);
    // Load replaces the texture inside the same object, so pointers to it stay valid while its
    // name and RwTexture change.
    ASSERT_TRUE(tree->Load("tree", nullptr));
    EXPECT_EQ(RwTextureGetRefCount(rockRw), 1);
    EXPECT_EQ(tree->GetName(), "tree");
}

// A mask's grey level becomes the texture's alpha, and a mipmap request
// gives a raster with levels that is filtered between them.
TEST_F(TextureManagerTest, ImageTextureTakesItsMaskAsAlphaAndMipmapsOnlyWhenAsked)
{
    m_folder.Write("art/keep", "");
    RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
    auto writeImage = [&](const char* name, RwRGBA left, RwRGBA right) {
        RwImage* image = RwImageCreate(2, 1, 32);
        RwImageAllocatePixels(image);
        RwUInt8* pixels = RwImageGetPixels(image);
        const RwRGBA colours[2] = {left, right};
        for (int x = 0; x < 2; ++x)
        {
            pixels[x * 4 + 0] = colours[x].red;
            pixels[x * 4 + 1] = colours[x].green;
            pixels[x * 4 + 2] = colours[x].blue;
            pixels[x * 4 + 3] = colours[x].alpha;
        }
        RwImage* written = RwImageWrite(image, Path(name).c_str());
        RwImageDestroy(image);
        return written != nullptr;
    };
    // Both pixels are fully opaque in the file, so an alpha of 0 can only come from the mask:
    // white gives 255 and black gives 0.
    ASSERT_TRUE(writeImage("art\\stone.bmp", {200, 40, 40, 255}, {40, 200, 40, 255})) << "fixture";
    ASSERT_TRUE(writeImage("art\\holes.bmp", {255, 255, 255, 255}, {0, 0, 0, 255})) << "fixture";

    // Both switches are off, so the mipmap levels checked below must come from the request's last
    // argument.
    RwTextureSetMipmapping(false);
    RwTextureSetAutoMipmapping(false);
    Texture* masked = m_manager->GetTexture(Path("art\\stone.bmp").c_str(), Path("art\\holes.bmp").c_str(), true);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->GetMaskPath(), Path("art\\holes.bmp"));
    // RenderWare holds the mask's name without its folder, while the manager keeps the whole path.
    EXPECT_STREQ(RwTextureGetMaskName(masked->GetRwTexture()), "holes.bmp");
    ASSERT_NE(masked->GetRaster(), nullptr);
    RwImage* seen = RwImageCreate(2, 1, 32);
    RwImageAllocatePixels(seen);
    ASSERT_NE(RwImageSetFromRaster(seen, masked->GetRaster()), nullptr);
    // The tolerance of 2 leaves room for small differences when the pixels pass through a raster
    // and back.
    EXPECT_NEAR(RwImageGetPixelColour(seen, 0, 0).alpha, 255, 2);
    EXPECT_NEAR(RwImageGetPixelColour(seen, 1, 0).alpha, 0, 2);
    EXPECT_NEAR(RwImageGetPixelColour(seen, 0, 0).red, 200, 2);
    RwImageDestroy(seen);
    EXPECT_NE(RwRasterGetFormat(masked->GetRaster()) & rwRASTERFORMATMIPMAP, 0);
    EXPECT_NE(RwRasterGetFormat(masked->GetRaster()) & rwRASTERFORMATAUTOMIPMAP, 0);
    EXPECT_EQ(RwTextureGetFilterMode(masked->GetRwTexture()), rwFILTERLINEARMIPLINEAR);

    // The same file without mask or mipmaps is a texture of its own.
    Texture* plain = m_manager->GetTexture(Path("art\\stone.bmp").c_str(), nullptr, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, masked);
    ASSERT_NE(plain->GetRaster(), nullptr);
    // No levels here also shows that the earlier mipmap request did not leave its switch on.
    EXPECT_EQ(RwRasterGetFormat(plain->GetRaster()) & rwRASTERFORMATMIPMAP, 0);
}

// A manager that goes with dictionaries still listed takes them along.
TEST_F(TextureManagerTest, DestroyingTheManagerDestroysTheDictionariesItStillHolds)
{
    WriteFixture("level.txd", {"tree"});
    RwTexDictionary* read = m_manager->ReadDictionary(Path("level.txd").c_str(), true);
    ASSERT_NE(read, nullptr);
    // Leaves a listed texture that still refers to the dictionary, so the manager has to take both
    // down together.
    ASSERT_NE(m_manager->GetTexture("tree.tga", nullptr, false), nullptr);
    RwTexDictionary* made = m_manager->NewDictionary();

    TextureManager::DestroyInstance();
    // TearDown calls DeleteAll through m_manager, so it has to point at a living instance again.
    m_manager = TextureManager::Instance();
    std::vector<RwTexDictionary*> all;
    RwTexDictionaryUtil::GetAllDictionaries(all);
    // Both pointers are dead by now. They are only compared with the list and not followed.
    EXPECT_EQ(std::count(all.begin(), all.end(), read), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), made), 0);
}

// Every dictionary read hands its file back, whether a dictionary was in it
// or not; a level loads many.
TEST_F(TextureManagerTest, ReadingADictionaryLeavesNoFileOpen)
{
    WriteFixture("level.txd", {"tree"});
    // The length is given because the bytes contain zeros: without it, the string would end after
    // the first byte.
    m_folder.Write("other.bin", std::string("\x10\0\0\0\0\0\0\0\0\0\0\0", 12));
    // Counted after the fixtures are written, so only the two reads can change the number.
    const auto before = OpenFileCount();
    ASSERT_NE(m_manager->ReadDictionary(Path("level.txd").c_str(), true), nullptr);
    EXPECT_EQ(m_manager->ReadDictionary(Path("other.bin").c_str(), true), nullptr);
    EXPECT_EQ(OpenFileCount(), before);
}

// Temporary dictionaries go wherever they sit in the list, the first one
// too; the others stay, with their textures.
TEST_F(TextureManagerTest, RemovingTemporaryDictionariesKeepsTheOthers)
{
    WriteFixture("first.txd", {"tree"});
    WriteFixture("last.txd", {"rock"});
    // The list will hold a temporary dictionary, a lasting one and another temporary one, so
    // entries are removed at both ends around one that stays.
    RwTexDictionary* first = m_manager->ReadDictionary(Path("first.txd").c_str(), true);
    ASSERT_NE(first, nullptr);
    Texture* tree = m_manager->GetTexture("tree.tga", nullptr, false);
    ASSERT_NE(tree, nullptr);
    RwTexDictionary* kept = m_manager->NewDictionary();
    const char* names[] = {"grass"};
    RwTexDictionary* sample = RtSampleBuildTextures(names, 1);
    RwTexDictionaryUtil::MoveTextures(kept, sample);
    RwTexDictionaryDestroy(sample);
    // "grass" exists only in the lasting dictionary, so that one must be current for the request
    // to find it.
    RwTexDictionarySetCurrent(kept);
    Texture* grass = m_manager->GetTexture("grass.tga", nullptr, false);
    ASSERT_NE(grass, nullptr);
    RwTexDictionary* last = m_manager->ReadDictionary(Path("last.txd").c_str(), true);
    ASSERT_NE(last, nullptr);

    EXPECT_TRUE(m_manager->RemoveTemporaryDictionaries());
    EXPECT_EQ(m_manager->GetDictionaryCount(), 1);
    std::vector<RwTexDictionary*> all;
    RwTexDictionaryUtil::GetAllDictionaries(all);
    EXPECT_EQ(std::count(all.begin(), all.end(), first), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), last), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), kept), 1);
    // A texture from a removed dictionary is emptied, while the texture from the kept one still
    // has its RwTexture.
    EXPECT_EQ(tree->GetRwTexture(), nullptr);
    ASSERT_NE(grass->GetRwTexture(), nullptr);
    EXPECT_EQ(RwTextureGetDictionary(grass->GetRwTexture()), kept);
}

} // namespace
