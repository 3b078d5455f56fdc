#include "graphics/ImmediateDraw.h"
#include "core/Serializer.h"
#include "graphics/RwGraphics.h"
#include "platform/os/Window.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwTexture.h"
#include "tests/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
RwVideoMode Mode(int width, int height, int depth, int flags = rwVIDEOMODEEXCLUSIVE)
{
    return RwVideoMode{width, height, depth, flags, 60, rwRASTERFORMAT8888};
}

std::unique_ptr<platform::Window> MakeWindow()
{
    platform::WindowDesc desc;
    desc.title = "RwGraphicsTest";
    desc.width = 64;
    desc.height = 48;
    return platform::Window::Create(desc);
}
}

TEST(RwGraphicsModes, ChoosesTheDeepestModeOfTheScreenSize)
{
    const std::vector<RwVideoMode> modes = {Mode(640, 480, 32, 0), Mode(800, 600, 16), Mode(800, 600, 32),
                                            Mode(800, 600, 32), Mode(1024, 768, 32)};
    struct Case
    {
        int width, height, expected;
    };
    for (const Case& c : {Case{800, 600, 2}, Case{1024, 768, 4}, Case{1600, 1200, 0}, Case{800, 600, 2}})
        EXPECT_EQ(RwGraphics::ChooseVideoMode(modes, c.width, c.height), c.expected) << c.width;
}

TEST(RwGraphicsStart, WithoutAWindowItRefusesToStart)
{
    LogCapture log;
    RwGraphics graphics;
    EXPECT_FALSE(graphics.Initialise());
    EXPECT_TRUE(log.Contains("RwGraphics::Initialise: Invalid window specified."));
    EXPECT_EQ(graphics.GetArenaSize(), 0u);
    EXPECT_FALSE(graphics.Exit());
}

TEST(RwGraphicsStart, StartsDrawsAFrameAndStopsCleanly)
{
    LogCapture log;
    auto window = MakeWindow();
    ASSERT_NE(window, nullptr);
    {
        RwGraphics graphics;
        graphics.screenWidth = 64;
        graphics.screenHeight = 48;
        graphics.SetWindow(window.get(), -1);
        ASSERT_TRUE(graphics.Initialise());
        EXPECT_TRUE(graphics.IsStarted());
        EXPECT_FALSE(graphics.Initialise());
        EXPECT_GE(graphics.GetNumVideoModes(), 1);
        EXPECT_TRUE(log.Contains("available video modes:"));
        EXPECT_TRUE(log.Contains("RenderWare v3.7.0 initialised."));
        EXPECT_EQ(graphics.GetArenaSize(), 0x200000u);

        graphics.CreateCamera();
        PrimaryCamera* primary = graphics.GetPrimaryCamera();
        ASSERT_NE(primary, nullptr);
        RwCamera* camera = primary->GetRwCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(graphics.GetCamera(), nullptr);
        EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(camera), 0.1f);
        EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(camera), 10000.0f);
        EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera)->x, 0.8f);
        // y is corrected for the 64 x 48 raster.
        EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera)->y, 0.6f);

        graphics.SetCamera(primary, false);
        EXPECT_TRUE(graphics.BeginFrame());
        ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
        DrawQuad2D(Rect(0, 0, 32, 48), Color(0.0f, 0.0f, 1.0f, 1.0f));
        RwCameraEndUpdate(camera);
        // Read the window camera's picture the way a screenshot does.
        RwRaster* raster = RwCameraGetRaster(camera);
        const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        ASSERT_NE(pixels, nullptr);
        const RwRGBA left = RwRasterDecodePixel(RwRasterGetFormat(raster), pixels + 24 * RwRasterGetStride(raster) + 4 * 8);
        const RwRGBA right = RwRasterDecodePixel(RwRasterGetFormat(raster), pixels + 24 * RwRasterGetStride(raster) + 4 * 40);
        RwRasterUnlock(raster);
        EXPECT_EQ(left.blue, 255);
        EXPECT_EQ(right.blue, 0);
        EXPECT_TRUE(graphics.EndFrame(true));
        EXPECT_EQ(graphics.GetMetrics().numTriangles, 2u);

        graphics.DestroyCamera();
        EXPECT_EQ(graphics.GetPrimaryCamera(), nullptr);
        EXPECT_EQ(graphics.GetCamera(), nullptr);
        EXPECT_TRUE(graphics.Exit());
        EXPECT_FALSE(graphics.Exit());
        EXPECT_TRUE(log.Contains("RenderWare exited gracefully."));
    }
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}

namespace
{
// A 4 x 4 DXT1 picture of one level.
void WriteDds(const std::string& path)
{
    std::vector<RwUInt8> file = {'D', 'D', 'S', ' '};
    auto u32 = [&](RwUInt32 v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<RwUInt8>(v >> (8 * i)));
    };
    u32(124);
    u32(0x1007);
    u32(4);
    u32(4);
    file.resize(file.size() + 56, 0);
    u32(32);
    u32(4);
    u32(0x31545844);
    file.resize(128, 0);
    u32(0xF800F800);
    u32(0);
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}
}

// Textures asked for by name come from a DDS file of the name's base first,
// and from the reader that stood before the engine's otherwise.
TEST(RwGraphicsStart, TextureReadsTryTheDdsOfTheBaseNameFirst)
{
    LogCapture log;
    auto window = MakeWindow();
    ASSERT_NE(window, nullptr);
    TempFolder folder;
    RwGraphics graphics;
    graphics.screenWidth = 64;
    graphics.screenHeight = 48;
    graphics.SetWindow(window.get(), -1);
    ASSERT_TRUE(graphics.Initialise());

    WriteDds(folder.Disk("glow.dds"));
    RwImage* image = RwImageAllocatePixels(RwImageCreate(2, 2, 32));
    ASSERT_NE(image, nullptr);
    for (const char* name : {"glow.bmp", "a.b.bmp"})
        ASSERT_NE(RwImageWrite(image, folder.Disk(name).c_str()), nullptr) << name;
    RwImageDestroy(image);
    RwImageSetPath((folder.Path() + "/").c_str());

    struct Case
    {
        const char* name;
        bool fromDds;
    };
    // "glow.bmp" exists as well, but its DDS wins; "a.b.bmp" has no "a.dds"
    // and is read under its whole name.
    for (const Case& c : {Case{"glow", true}, Case{"glow.bmp", true}, Case{"glow.tga", true}, Case{"a.b.bmp", false}})
    {
        RwTexture* texture = RwTextureRead(c.name, nullptr);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(RwD3D9RasterGetSourceFourCC(RwTextureGetRaster(texture)) == 0x31545844u, c.fromDds) << c.name;
        EXPECT_EQ(RwTextureGetRaster(texture)->width, c.fromDds ? 4 : 2) << c.name;
        RwTextureDestroy(texture);
    }
    EXPECT_EQ(RwTextureRead("absent.bmp", nullptr), nullptr);

    RwImageSetPath("");
    EXPECT_TRUE(graphics.Exit());
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}

TEST(RwGraphicsStart, ResolutionChangesOnlyInFullScreen)
{
    RwGraphics graphics;
    {
        LogCapture log;
        graphics.ChangeResolution(1);
        EXPECT_TRUE(log.Contains("Resolution can't be changed in windowed mode!"));
        EXPECT_FALSE(log.Contains("This resolution is not supportet on this PC."));
    }
    graphics.fullscreen = true;
    // No mode of an offered size, and sizes that are not offered at all, are
    // both refused with the same line.
    for (int size : {2, -1, 3})
    {
        LogCapture sizeLog;
        graphics.ChangeResolution(size);
        EXPECT_TRUE(sizeLog.Contains("This resolution is not supportet on this PC.")) << size;
        EXPECT_FALSE(sizeLog.Contains("Changed resolution.")) << size;
    }
}

TEST(RwGraphicsWorld, LeavingAWorldDropsTheCamera)
{
    RwGraphics graphics;
    RpWorld first;
    RpWorld second;
    Camera owner;
    ASSERT_TRUE(owner.Create(8, 8, false, false, 0, 0));
    RwCamera* camera = owner.GetRwCamera();
    graphics.SetWorld(&first);
    graphics.SetCamera(&owner, true);
    EXPECT_EQ(RpCameraGetWorld(camera), &first);
    // The camera follows into the next world.
    graphics.SetWorld(&second);
    EXPECT_EQ(graphics.GetCamera(), &owner);
    EXPECT_EQ(RpCameraGetWorld(camera), &second);
    graphics.SetWorld(nullptr);
    EXPECT_EQ(graphics.GetCamera(), nullptr);
    EXPECT_EQ(RpCameraGetWorld(camera), nullptr);
    graphics.SetWorld(&first);
    EXPECT_EQ(graphics.GetCamera(), nullptr);
    EXPECT_EQ(RpCameraGetWorld(camera), nullptr);
    graphics.SetWorld(nullptr);
}

namespace
{
// Answers floats from a table; records what was asked.
class TableReader : public Serializer
{
public:
    std::vector<std::pair<std::string, float>> values;
    std::vector<std::string> asked;
    std::string section;

    bool IsWriting() override { return false; }
    void Quaternion(const char*, ::Quaternion*) override {}
    void Color(const char*, ::Color*) override {}
    void Vector(const char*, Vector3*) override {}
    void String(const char*, std::string*) override {}
    void Bool(const char*, bool*) override {}
    void Float(const char* key, float* value) override
    {
        asked.emplace_back(key);
        for (const auto& [name, v] : values)
            if (name == key)
                *value = v;
    }
    void Int(const char*, int*) override {}
    void SerializeObject(const char*, Object*) override {}
    void BeginSection(const char* type, const char*) override { section = type; }
    void EndSection() override {}
};
}

TEST(RwGraphicsSettingsTest, ReadingAppliesClipPlanesAndViewWindowToTheWindowCamera)
{
    LogCapture log;
    auto window = MakeWindow();
    ASSERT_NE(window, nullptr);
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->screenWidth = 64;
    graphics->screenHeight = 48;
    graphics->SetWindow(window.get(), -1);
    ASSERT_TRUE(graphics->Initialise());
    graphics->CreateCamera();
    ASSERT_NE(graphics->GetPrimaryCamera(), nullptr);
    RwCamera* camera = graphics->GetPrimaryCamera()->GetRwCamera();
    ASSERT_NE(camera, nullptr);

    RwGraphicsSettings settings;
    TableReader reader;
    reader.values = {{"near clip", 2.0f}, {"far clip low", 20000.0f}, {"far clip medium", 7.0f}, {"view x", 0.5f},
                     {"view y", 0.6f}};
    settings.Serialize(reader, "RenderWare");
    EXPECT_EQ(reader.section, "RenderWare Settings");
    EXPECT_EQ(reader.asked, (std::vector<std::string>{"near clip", "far clip low", "far clip medium", "far clip high",
                                                      "view x", "view y"}));
    EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(camera), 2.0f);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(camera), 20000.0f);
    EXPECT_FLOAT_EQ(settings.farClipMedium, 7.0f);
    // view y scaled by (64 / 640) / (48 / 480) = 1, then by the raster's 48 / 64.
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera)->x, 0.5f);
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(camera)->y, 0.45f);

    graphics->DestroyCamera();
    graphics->Exit();
    EXPECT_EQ(log.Errors(), 0) << log.Text();
    // Later tests make stack instances, whose end forgets this one: free it now.
    RwGraphics::DestroyInstance();
}

TEST(RwGraphicsCamera, QueriesReadTheCurrentCameraFrame)
{
    RwGraphics graphics;
    Camera owner;
    ASSERT_TRUE(owner.Create(8, 8, false, false, 0, 0));
    RwFrame* frame = owner.GetFrame();
    const RwV3d axis = {0, 1, 0};
    RwFrameRotate(frame, &axis, 90.0f, rwCOMBINEREPLACE);
    const RwV3d position = {3, 4, 0};
    RwFrameTranslate(frame, &position, rwCOMBINEPOSTCONCAT);
    graphics.SetCamera(&owner, false);

    const Vector3* at = graphics.GetCameraAt();
    EXPECT_NEAR(at->x, 1.0f, 1e-5);
    EXPECT_NEAR(at->z, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(graphics.GetCameraDistance(Vector3(0, 0, 0)), 5.0f);
    const Matrix3 product = *graphics.GetCameraRotation() * *graphics.GetInverseCameraRotation();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5) << r << c;
    // Column 2 is the at vector.
    EXPECT_NEAR(graphics.GetCameraRotation()->m[0][2], 1.0f, 1e-5);

    graphics.SetCamera(nullptr, false);
}

TEST(RwGraphicsWorld, ACameraDestroyedInTheWorldIsForgotten)
{
    // As a level frame leaves it: the scene camera moved into the world, the
    // window camera current beside it; the scene camera then goes first.
    RwGraphics* graphics = RwGraphics::Instance();
    RpWorld world;
    Camera window;
    Camera scene;
    ASSERT_TRUE(window.Create(8, 8, false, false, 0, 0));
    ASSERT_TRUE(scene.Create(8, 8, false, false, 0, 0));
    graphics->SetWorld(&world);
    graphics->SetCamera(&scene, true);
    graphics->SetCamera(&window, false);
    scene.Destroy();
    EXPECT_TRUE(world.cameras.empty());

    // The next switch into the world must not read the destroyed camera.
    graphics->SetCamera(&window, true);
    EXPECT_EQ(graphics->GetCamera(), &window);
    EXPECT_EQ(RpCameraGetWorld(window.GetRwCamera()), &world);
    graphics->SetWorld(nullptr);
    graphics->SetCamera(nullptr, false);
}
