#include "devtools/LightMapping.h"

#include "core/FileSystem.h"
#include "core/PackWriter.h"
#include "devtools/InputDialog.h"
#include "devtools/InputDialogSerializer.h"
#include "devtools/ProgressDialog.h"
#include "graphics/AmbientLight.h"
#include "graphics/PointLight.h"
#include "graphics/World.h"
#include "platform/os/EventPump.h"
#include "platform/os/VirtualKeys.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpLtMap.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"
#include "tests/core/FullDevice.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/scene/SceneText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixels of a sector's light map (raster memory order), empty without one.
std::vector<unsigned char> LightMapPixels(RpWorldSector* sector)
{
    RwTexture* lightMap = RpLtMapWorldSectorGetLightMap(sector);
    if (lightMap == nullptr)
        return {};
    RwRaster* raster = lightMap->raster;
    const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    std::vector<unsigned char> copy(pixels, pixels + RwRasterGetStride(raster) * RwRasterGetHeight(raster));
    RwRasterUnlock(raster);
    return copy;
}

// The red of the light-map texel under the middle of a sector's triangle.
int MiddleRed(RpWorldSector* sector, size_t polygon)
{
    RwRaster* raster = RpLtMapWorldSectorGetLightMap(sector)->raster;
    const auto uv = RpLtMapWorldSectorGetTexCoords(sector);
    double u = 0.0;
    double v = 0.0;
    for (size_t k = 0; k < 3; ++k)
    {
        u += uv[polygon * 3 + k].u / 3.0;
        v += uv[polygon * 3 + k].v / 3.0;
    }
    const auto x = static_cast<int>(u * RwRasterGetWidth(raster));
    const auto y = static_cast<int>(v * RwRasterGetHeight(raster));
    const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    const int red = RwRasterDecodePixel(RwRasterGetFormat(raster), pixels + y * RwRasterGetStride(raster) + x * 4).red;
    RwRasterUnlock(raster);
    return red;
}

// A light map of the given pixels (B, G, R, A each) for a sector.
void GiveLightMap(RpWorldSector* sector, int width, int height, const std::vector<unsigned char>& pixels)
{
    RwRaster* raster = RwRasterCreate(width, height, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* data = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    std::copy(pixels.begin(), pixels.end(), data);
    RwRasterUnlock(raster);
    const std::vector<RwTexCoords> uv(sector->polygons.size() * 3, RwTexCoords{0.5f, 0.5f});
    ASSERT_TRUE(RpLtMapWorldSectorSetLightMap(sector, RwTextureCreate(raster), uv));
}

// A white ambient light on the sample ground, whose materials take half of
// the ambient light.
constexpr int kAmbientLit = 128;

std::vector<unsigned char> Counting(size_t count, unsigned char first)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(first + i);
    return bytes;
}

// The sample ground (two sectors of two triangles, 20 x 20, facing up)
// loaded into a World from a file, without its prelit colours so only the
// lights show in the maps; "<PP>" is a temporary project folder, and the
// tool's progress dialogs take their events from the test.
class LightMappingTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_log = std::make_unique<LogCapture>();
        FileSystem::Instance()->AddShortcut("<PP>", m_folder.Engine("project") + "\\");
        std::filesystem::create_directories(m_folder.Disk("project/lightmaps"));

        RpWorld* ground = RtSampleBuildWorld(nullptr);
        ASSERT_NE(ground, nullptr);
        RpWorldSetFlags(ground, RpWorldGetFlags(ground) & ~rpWORLDPRELIT);
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, m_folder.Disk("ground.bsp").c_str());
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(RpWorldStreamWrite(ground, stream), nullptr);
        RwStreamClose(stream, nullptr);
        RpWorldDestroy(ground);
        ASSERT_TRUE(m_world.LoadWorld(m_folder.Engine("ground.bsp").c_str(), ""));
        ASSERT_EQ(RpWorldGetNumWorldSectors(m_world.GetRpWorld()), 2);

        m_tool.SetTextureSize(32);
        m_tool.SetDensity(1);
        LightMapping::SetDialogSetup([this](CProgressDialog& dialog) {
            CProgressDialog::EventPort port;
            port.next = [this, &dialog](platform::Event& event) {
                m_pumpsShown.push_back(dialog.IsVisible());
                if (dialog.GetText() != "Creating Lightmaps" || ++m_illuminationPumps != m_escapeAtPump)
                    return false;
                event = platform::Event{};
                event.type = platform::EventType::KeyDown;
                event.virtualKey = platform::vk::kEscape;
                return true;
            };
            port.dispatch = [](const platform::Event&) {};
            port.present = [] {};
            dialog.SetEventPort(port);
            ++m_dialogs;
        });
    }

    void TearDown() override
    {
        LightMapping::SetDialogSetup({});
        m_world.DestroyRpWorld();
        FileSystem::DestroyInstance();
        m_log.reset();
        GuiFixture::TearDown();
    }

    RpWorldSector* Sector(int index) { return m_world.GetRpWorld()->sectors[static_cast<size_t>(index)]; }
    std::string LightMapFile(int counter) { return m_folder.Disk("project/lightmaps/lm_" + std::to_string(counter) + ".tga"); }

    TempFolder m_folder;
    std::unique_ptr<LogCapture> m_log;
    World m_world;
    LightMapping m_tool;
    int m_dialogs = 0;
    int m_illuminationPumps = 0;
    int m_escapeAtPump = -1;
    // Whether the progress window was shown at each of its pumps.
    std::vector<bool> m_pumpsShown;
};
}

TEST_F(LightMappingTest, StartsWithItsParametersAndWritesThemOnTheLightMapperPage)
{
    LightMapping fresh;
    EXPECT_EQ(fresh.GetTextureSize(), 256);
    EXPECT_EQ(fresh.GetDensity(), 1000);
    EXPECT_EQ(fresh.GetSupersample(), 1);
    EXPECT_EQ(fresh.GetDisplayMode(), LightMapping::kTexturesAndLightmaps);
    const std::string text = WriteSettings(fresh, "tool");
    for (const char* key : {"\"Texture Size\" 256", "\"Density\" 1000", "\"Supersample\" 1", "\"Display Mode\" 0"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
    EXPECT_NE(text.find("Light Mapper"), std::string::npos);
    // The section is closed: what a file holds after it is not read as part
    // of it.
    EXPECT_EQ(std::count(text.begin(), text.end(), '{'), 1);
    EXPECT_EQ(std::count(text.begin(), text.end(), '}'), 1);
}

// On the developer's page the display mode is picked from its three names,
// and the pick is what the tool reads back.
TEST_F(LightMappingTest, ThePageOffersTheDisplayModesByName)
{
    CInputDialog page;
    ASSERT_TRUE(page.Create());
    InputDialogSerializer serializer(&page);
    serializer.SetWriting(true);
    m_tool.Serialize(serializer, "tool");
    platform::gui::ComboBox* combo = nullptr;
    for (const auto& widget : page.Widgets())
    {
        for (platform::gui::Control* control : widget->Controls())
        {
            if (auto* found = dynamic_cast<platform::gui::ComboBox*>(control))
                combo = found;
        }
    }
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetItem(0), "Texture&Lightmaps");
    EXPECT_EQ(combo->GetItem(1), "Texture");
    EXPECT_EQ(combo->GetItem(2), "Lightmaps");
    EXPECT_EQ(combo->GetCurSel(), LightMapping::kTexturesAndLightmaps);

    combo->SetCurSel(2);
    page.Apply();
    serializer.SetWriting(false);
    serializer.Rewind();
    m_tool.Serialize(serializer, "tool");
    EXPECT_EQ(m_tool.GetDisplayMode(), LightMapping::kLightmaps);
}

TEST_F(LightMappingTest, DisplayModesPickRenderStylesAndReadingThePageAppliesThemAtOnce)
{
    struct Case
    {
        int mode;
        int style; // 0: the world's style stays
    };
    RpWorld* rpWorld = m_world.GetRpWorld();
    // A world read from a file shows base and light maps until told otherwise.
    EXPECT_EQ(RpLtMapWorldGetRenderStyle(rpWorld), rpLTMAPSTYLERENDERBASE | rpLTMAPSTYLERENDERLIGHTMAP);
    for (const Case& c : {Case{0, 3}, Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{-1, 0}})
    {
        EXPECT_EQ(LightMapping::RenderStyleOf(c.mode), c.style) << "mode " << c.mode;
        RpLtMapWorldSetRenderStyle(rpLTMAPSTYLERENDERBASE, rpWorld);
        m_tool.SetDisplayMode(c.mode);
        m_tool.ApplyDisplayMode(&m_world);
        EXPECT_EQ(RpLtMapWorldGetRenderStyle(rpWorld), c.style != 0 ? c.style : rpLTMAPSTYLERENDERBASE)
            << "mode " << c.mode;
    }

    // Read back with a world set: at once; without one nothing else happens.
    m_tool.SetDisplayMode(0);
    const std::string text = WriteSettings(m_tool, "tool");
    LightMapping detached;
    ReadSettings(detached, "tool", WithValue(text, "Display Mode", "2"));
    EXPECT_EQ(detached.GetDisplayMode(), 2);
    EXPECT_EQ(RpLtMapWorldGetRenderStyle(rpWorld), rpLTMAPSTYLERENDERBASE);
    m_tool.SetWorld(&m_world);
    ReadSettings(m_tool, "tool", WithValue(text, "Display Mode", "2"));
    EXPECT_EQ(RpLtMapWorldGetRenderStyle(rpWorld), rpLTMAPSTYLERENDERLIGHTMAP);
    ReadSettings(m_tool, "tool", WithValue(text, "Display Mode", "1"));
    EXPECT_EQ(RpLtMapWorldGetRenderStyle(rpWorld), rpLTMAPSTYLERENDERBASE);
}

TEST_F(LightMappingTest, SaveWritesOneFileForEachSectorWithALightMapBottomRowFirst)
{
    // Only the second sector has a light map: it is number 0.
    const std::vector<unsigned char> second = Counting(3 * 2 * 4, 1);
    GiveLightMap(Sector(1), 3, 2, second);
    m_tool.SaveLightmaps(&m_world);
    const std::vector<unsigned char> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 8};
    std::vector<unsigned char> expected = header;
    expected.insert(expected.end(), second.begin() + 12, second.end()); // the last row first
    expected.insert(expected.end(), second.begin(), second.begin() + 12);
    EXPECT_EQ(FileBytes(LightMapFile(0)), expected);
    EXPECT_FALSE(std::filesystem::exists(LightMapFile(1)));
    EXPECT_EQ(m_dialogs, 1);

    // With both, the first sector's is number 0 and the second's number 1.
    const std::vector<unsigned char> first = Counting(2 * 1 * 4, 100);
    GiveLightMap(Sector(0), 2, 1, first);
    m_tool.SaveLightmaps(&m_world);
    std::vector<unsigned char> firstFile = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 8};
    firstFile.insert(firstFile.end(), first.begin(), first.end());
    EXPECT_EQ(FileBytes(LightMapFile(0)), firstFile);
    EXPECT_EQ(FileBytes(LightMapFile(1)), expected);
}

TEST_F(LightMappingTest, CreatedLightMapsSaveAndLoadBackTheSame)
{
    PointLight lamp;
    ASSERT_TRUE(lamp.Init());
    lamp.SetFlags(Light::kRendererFlags | Light::kStaticLighting);
    lamp.SetPosition(Vector3(-3.0f, 4.0f, 2.0f));
    lamp.SetRadius(15.0f);
    m_world.AddLight(&lamp, true);
    m_tool.SetSupersample(2);
    m_tool.CreateLightmaps(&m_world);
    EXPECT_TRUE(m_log->Contains("lightmap size: 32\n"));
    EXPECT_TRUE(m_log->Contains("RtLtMapIlluminate\n"));
    EXPECT_TRUE(m_log->Contains("RtLtMapIlluminate ok\n"));
    const std::vector<unsigned char> before[2] = {LightMapPixels(Sector(0)), LightMapPixels(Sector(1))};
    ASSERT_FALSE(before[0].empty());
    ASSERT_FALSE(before[1].empty());
    EXPECT_NE(before[0], before[1]); // the lamp stands over the first sector
    EXPECT_GT(MiddleRed(Sector(0), 0), 0);

    m_tool.SaveLightmaps(&m_world);
    m_tool.LoadLightmaps(&m_world);
    EXPECT_TRUE(m_log->Contains("loading texture <<PP>\\lightmaps\\lm_0.tga>\n"));
    EXPECT_TRUE(m_log->Contains("loading texture <<PP>\\lightmaps\\lm_1.tga>\n"));
    EXPECT_TRUE(m_log->Contains("  width: 32 height: 32\n"));
    EXPECT_EQ(LightMapPixels(Sector(0)), before[0]);
    EXPECT_EQ(LightMapPixels(Sector(1)), before[1]);
    EXPECT_EQ(m_log->Errors(), 0);
    EXPECT_EQ(m_dialogs, 3);
    m_world.RemoveLight(&lamp);
}

// A sector with no triangles gets no light map: saving and loading pass it
// by, and the next sector's light map is still number 0.
TEST_F(LightMappingTest, ASectorWithoutTrianglesIsPassedByAndTheNextTakesNumberZero)
{
    Sector(0)->polygons.clear();
    AmbientLight light;
    ASSERT_TRUE(light.Init());
    light.SetFlags(Light::kRendererFlags | Light::kStaticLighting);
    m_world.AddLight(&light, true);
    m_tool.CreateLightmaps(&m_world);
    m_world.RemoveLight(&light);
    ASSERT_EQ(RpLtMapWorldSectorGetLightMap(Sector(0)), nullptr);
    const std::vector<unsigned char> lit = LightMapPixels(Sector(1));
    ASSERT_FALSE(lit.empty());
    ASSERT_EQ(MiddleRed(Sector(1), 0), kAmbientLit);

    m_tool.SaveLightmaps(&m_world);
    EXPECT_TRUE(std::filesystem::exists(LightMapFile(0)));
    EXPECT_FALSE(std::filesystem::exists(LightMapFile(1)));

    m_tool.LoadLightmaps(&m_world);
    EXPECT_TRUE(m_log->Contains("loading texture null\n"));
    EXPECT_TRUE(m_log->Contains("loading texture <<PP>\\lightmaps\\lm_0.tga>\n"));
    EXPECT_FALSE(m_log->Contains("lm_1.tga"));
    EXPECT_EQ(RpLtMapWorldSectorGetLightMap(Sector(0)), nullptr);
    EXPECT_EQ(LightMapPixels(Sector(1)), lit);
    EXPECT_EQ(m_log->Errors(), 0);
}

TEST_F(LightMappingTest, AMissingFileIsReportedAndLeavesTheLightMapAsCreated)
{
    m_tool.LoadLightmaps(&m_world);
    EXPECT_TRUE(m_log->Contains("LoadTGA: could not open file <PP>\\lightmaps\\lm_0.tga\n"));
    EXPECT_TRUE(m_log->Contains("LoadTGA: could not open file <PP>\\lightmaps\\lm_1.tga\n"));
    for (int s = 0; s < 2; ++s)
    {
        const std::vector<unsigned char> pixels = LightMapPixels(Sector(s));
        ASSERT_FALSE(pixels.empty());
        for (size_t i = 0; i < pixels.size(); i += 4)
            ASSERT_EQ(pixels[i] | pixels[i + 1] | pixels[i + 2], 0) << "sector " << s << " byte " << i;
    }
}

TEST_F(LightMappingTest, ALightMapTheDiskCannotTakeIsReportedAndTheSavedOneStays)
{
    const std::vector<unsigned char> saved = Counting(16, 1);
    ASSERT_TRUE(WriteTGA("<PP>\\lightmaps\\lm_0.tga", saved.data(), 2, 2));
    const std::vector<unsigned char> before = FileBytes(LightMapFile(0));
    if (!PointAtFullDevice(LightMapFile(0) + ".tmp"))
        GTEST_SKIP() << "no full device on this machine";

    const std::vector<unsigned char> later = Counting(16, 100);
    EXPECT_FALSE(WriteTGA("<PP>\\lightmaps\\lm_0.tga", later.data(), 2, 2));

    EXPECT_TRUE(m_log->Contains("WriteTGA: could not write file <PP>\\lightmaps\\lm_0.tga\n"));
    EXPECT_EQ(FileBytes(LightMapFile(0)), before);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(LightMapFile(0) + ".tmp")));
}

// The size fields hold 16 bits each: a light map wider or taller than 255
// pixels keeps both bytes of its size and reads back whole, up to 65535 a side.
TEST_F(LightMappingTest, WriteTgaKeepsBothBytesOfEachSize)
{
    struct Size
    {
        int width, height;
    };
    const std::string path = "<PP>\\lightmaps\\wide.tga";
    for (const Size& c : {Size{300, 2}, Size{2, 260}, Size{0xFFFF, 1}, Size{1, 0xFFFF}})
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<unsigned char> image = Counting(static_cast<size_t>(c.width * c.height * 4), 7);
        ASSERT_TRUE(WriteTGA(path.c_str(), image.data(), c.width, c.height));
        const std::vector<unsigned char> bytes = FileBytes(m_folder.Disk("project/lightmaps/wide.tga"));
        ASSERT_EQ(bytes.size(), 18 + image.size());
        EXPECT_EQ(bytes[12] | bytes[13] << 8, c.width);
        EXPECT_EQ(bytes[14] | bytes[15] << 8, c.height);
        EXPECT_EQ(bytes[16], 32);
        // Into a raster a row taller: the image fills the rows from the
        // bottom, and the top row keeps what it had.
        const size_t rowBytes = static_cast<size_t>(c.width * 4);
        std::vector<unsigned char> raster(image.size() + rowBytes, 0xEE);
        EXPECT_TRUE(LoadTGA(path.c_str(), raster.data(), c.width, c.height + 1));
        EXPECT_TRUE(std::equal(image.begin(), image.end(), raster.begin() + static_cast<std::ptrdiff_t>(rowBytes)));
        EXPECT_TRUE(std::all_of(raster.begin(), raster.begin() + static_cast<std::ptrdiff_t>(rowBytes),
                                [](unsigned char b) { return b == 0xEE; }));
    }
}

// Sizes the file cannot hold, and a place where no file can be made, are
// reported as failures and leave nothing behind.
TEST_F(LightMappingTest, WriteTgaRefusesWhatItCannotWrite)
{
    struct Size
    {
        int width, height;
    };
    // Enough pixels for any row asked for, so a size let through reads no
    // further than the buffer.
    const std::vector<unsigned char> pixels(0x10000 * 4, 1);
    const std::string refused = m_folder.Disk("project/lightmaps/refused.tga");
    for (const Size& c : {Size{0, 2}, Size{2, 0}, Size{-3, 2}, Size{2, -1}, Size{0x10000, 1}, Size{1, 0x10000}})
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const int errors = m_log->Errors();
        EXPECT_FALSE(WriteTGA("<PP>\\lightmaps\\refused.tga", pixels.data(), c.width, c.height));
        EXPECT_EQ(m_log->Errors(), errors + 1);
        EXPECT_FALSE(std::filesystem::exists(refused));
    }

    EXPECT_FALSE(WriteTGA("<PP>\\missing\\lm_0.tga", pixels.data(), 2, 2));
    EXPECT_TRUE(m_log->Contains("WriteTGA: could not open file <PP>\\missing\\lm_0.tga\n"));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Disk("project/missing")));
}

TEST_F(LightMappingTest, LoadTgaFillsOnlyWhatTheRasterHolds)
{
    struct Case
    {
        const char* name;
        int fileWidth, fileHeight;
        int rasterWidth, rasterHeight;
    };
    const Case cases[] = {
        {"same size", 2, 2, 2, 2},
        {"wider and taller than the raster", 5, 4, 2, 3},
        {"smaller than the raster", 1, 2, 3, 3},
    };
    const std::string path = "<PP>\\lightmaps\\probe.tga";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> image = Counting(static_cast<size_t>(c.fileWidth * c.fileHeight * 4), 1);
        ASSERT_TRUE(WriteTGA(path.c_str(), image.data(), c.fileWidth, c.fileHeight));
        // Exactly the raster's bytes: reading past them would be caught.
        std::vector<unsigned char> raster(static_cast<size_t>(c.rasterWidth * c.rasterHeight * 4), 0xEE);
        EXPECT_TRUE(LoadTGA(path.c_str(), raster.data(), c.rasterWidth, c.rasterHeight));
        // The file's bottom row is the image's last: it lands on the raster's
        // last row, and so on upwards while rows remain.
        for (int y = 0; y < c.rasterHeight; ++y)
            for (int x = 0; x < c.rasterWidth; ++x)
            {
                const int fileRowFromBottom = c.rasterHeight - 1 - y;
                const int imageRow = c.fileHeight - 1 - fileRowFromBottom;
                const bool reached = fileRowFromBottom < c.fileHeight && x < c.fileWidth;
                for (int b = 0; b < 4; ++b)
                {
                    const unsigned char got = raster[static_cast<size_t>((y * c.rasterWidth + x) * 4 + b)];
                    const unsigned char want =
                        reached ? image[static_cast<size_t>((imageRow * c.fileWidth + x) * 4 + b)] : 0xEE;
                    ASSERT_EQ(got, want) << "pixel " << x << ", " << y;
                }
            }
    }

    // Not an uncompressed 32-bit image: refused, the raster untouched.
    std::vector<unsigned char> raster(16, 0xEE);
    std::ofstream(m_folder.Disk("project/lightmaps/rgb.tga"), std::ios::binary)
        << std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x18\0", 18) << std::string(12, 'x');
    EXPECT_FALSE(LoadTGA("<PP>\\lightmaps\\rgb.tga", raster.data(), 2, 2));
    EXPECT_EQ(raster, std::vector<unsigned char>(16, 0xEE));
}

// Files from other tools may carry an image id between the header and the
// pixels; a file that is missing or ends early is reported as a failure.
TEST_F(LightMappingTest, LoadTgaSkipsAnImageIdAndFailsOnMissingOrShortFiles)
{
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(m_folder.Disk(std::string("project/lightmaps/") + name), std::ios::binary) << bytes;
    };
    const std::string pixels = "ABCDEFGH"; // one row of two pixels
    // Image id of one byte, 2 x 1 pixels, 32 bits.
    write("id.tga", std::string("\1\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x20\x08", 18) + "z" + pixels);
    std::vector<unsigned char> raster(8, 0xEE);
    EXPECT_TRUE(LoadTGA("<PP>\\lightmaps\\id.tga", raster.data(), 2, 1));
    EXPECT_EQ(std::string(raster.begin(), raster.end()), pixels);
    // An id longer than a row of pixels.
    write("longid.tga", std::string("\x09\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x20\x08", 18) + "123456789" + "WXYZ");
    std::vector<unsigned char> single(4, 0xEE);
    EXPECT_TRUE(LoadTGA("<PP>\\lightmaps\\longid.tga", single.data(), 1, 1));
    EXPECT_EQ(std::string(single.begin(), single.end()), "WXYZ");

    // 2 x 2 pixels announced, one row there: the row read stays, and the
    // load fails.
    write("short.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x20\x08", 18) + pixels);
    std::vector<unsigned char> two(16, 0xEE);
    EXPECT_FALSE(LoadTGA("<PP>\\lightmaps\\short.tga", two.data(), 2, 2));
    EXPECT_TRUE(m_log->Contains("LoadTGA: <PP>\\lightmaps\\short.tga ends early\n"));
    EXPECT_EQ(std::string(two.begin() + 8, two.end()), pixels);
    EXPECT_EQ(std::vector<unsigned char>(two.begin(), two.begin() + 8), std::vector<unsigned char>(8, 0xEE));

    // An image id longer than the file.
    write("shortid.tga", std::string("\x09\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x20\x08", 18) + "xy");
    std::vector<unsigned char> one(4, 0xEE);
    EXPECT_FALSE(LoadTGA("<PP>\\lightmaps\\shortid.tga", one.data(), 1, 1));
    EXPECT_EQ(one, std::vector<unsigned char>(4, 0xEE));

    EXPECT_FALSE(LoadTGA("<PP>\\lightmaps\\absent.tga", one.data(), 1, 1));
    EXPECT_EQ(one, std::vector<unsigned char>(4, 0xEE));
}

// A release's light maps may lie in a mounted pack with no copy on the disk.
TEST_F(LightMappingTest, LoadTgaReadsALightMapFromAPack)
{
    const std::string tga = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\1\0\x20\x08", 18) + "ABCDEFGH";
    const PackSource entry{"lightmaps/packed_0.tga", std::vector<unsigned char>(tga.begin(), tga.end())};
    std::vector<unsigned char> archive;
    std::string error;
    ASSERT_TRUE(BuildPackArchive({entry}, archive, error)) << error;
    std::ofstream(m_folder.Disk("maps.dat"), std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    ASSERT_FALSE(std::filesystem::exists("lightmaps/packed_0.tga"));
    ASSERT_TRUE(FileSystem::Instance()->AddDataFile(m_folder.Disk("maps.dat"), false));

    std::vector<unsigned char> raster(8, 0xEE);
    EXPECT_TRUE(LoadTGA("lightmaps\\packed_0.tga", raster.data(), 2, 1));
    EXPECT_EQ(std::string(raster.begin(), raster.end()), "ABCDEFGH");
}

TEST_F(LightMappingTest, StaticLightsLightTheMapsAndOnlyDynamicOnesStayInTheWorld)
{
    struct Case
    {
        const char* name;
        int flags;
        bool startEnabled;
        bool lightsMaps;
        bool staysInWorld;
    };
    const Case cases[] = {
        {"static only", Light::kStaticLighting, true, true, false},
        {"dynamic only", Light::kDynamicLighting, false, false, true},
        {"both", Light::kStaticLighting | Light::kDynamicLighting, true, true, true},
        {"neither", 0, true, false, false},
        // Switched off, it lights nothing and stays off.
        {"static, switched off", Light::kStaticLighting, false, false, false},
    };
    RpWorld* rpWorld = m_world.GetRpWorld();
    for (const Case& c : cases)
    {
        for (bool creating : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (creating ? ", creating" : ", loading"));
            AmbientLight light;
            ASSERT_TRUE(light.Init());
            light.SetFlags(Light::kRendererFlags | c.flags);
            light.Enable(c.startEnabled);
            m_world.AddLight(&light, true);
            ASSERT_EQ(light.GetRpLight()->world, rpWorld);
            if (creating)
                m_tool.CreateLightmaps(&m_world);
            else
                m_tool.LoadLightmaps(&m_world);
            EXPECT_EQ(light.GetRpLight()->world == rpWorld, c.staysInWorld);
            // Those left in the world are switched on; the others keep their state.
            EXPECT_EQ(light.IsEnabled(), c.staysInWorld || c.startEnabled);
            if (creating)
            {
                EXPECT_EQ(MiddleRed(Sector(0), 0), c.lightsMaps ? kAmbientLit : 0);
            }
            m_world.RemoveLight(&light);
        }
    }
}

TEST_F(LightMappingTest, EscapeDuringTheIlluminationStopsItAndStillRearrangesTheLights)
{
    AmbientLight light;
    ASSERT_TRUE(light.Init());
    light.SetFlags(Light::kRendererFlags | Light::kStaticLighting | Light::kDynamicLighting);
    m_world.AddLight(&light, true);
    // The first pump of the illumination is its start; the second follows
    // the first triangle.
    m_escapeAtPump = 2;
    m_tool.CreateLightmaps(&m_world);
    EXPECT_TRUE(m_log->Contains("RtLtMapIlluminate ok\n"));
    EXPECT_EQ(MiddleRed(Sector(0), 0), kAmbientLit);
    EXPECT_EQ(MiddleRed(Sector(0), 1), 0);
    EXPECT_EQ(MiddleRed(Sector(1), 0), 0);
    EXPECT_EQ(light.GetRpLight()->world, m_world.GetRpWorld());
    m_world.RemoveLight(&light);
}

// Each operation shows its progress window and lets it take its events
// before the work starts; saving reports no progress of its own, so that
// first pump is all that draws its window.
TEST_F(LightMappingTest, EachOperationShowsItsProgressWindowBeforeItWorks)
{
    const struct
    {
        const char* name;
        void (LightMapping::*run)(World*);
    } cases[] = {
        {"create", &LightMapping::CreateLightmaps},
        {"save", &LightMapping::SaveLightmaps},
        {"load", &LightMapping::LoadLightmaps},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pumpsShown.clear();
        (m_tool.*c.run)(&m_world);
        ASSERT_FALSE(m_pumpsShown.empty());
        EXPECT_EQ(std::count(m_pumpsShown.begin(), m_pumpsShown.end(), false), 0);
    }
    EXPECT_EQ(m_dialogs, 3);
}

TEST_F(LightMappingTest, WithoutAWorldEachOperationReportsAndDoesNothing)
{
    World empty;
    m_tool.CreateLightmaps(&empty);
    m_tool.SaveLightmaps(nullptr);
    m_tool.LoadLightmaps(&empty);
    EXPECT_EQ(m_log->Errors(), 3);
    EXPECT_EQ(m_dialogs, 0);
}
