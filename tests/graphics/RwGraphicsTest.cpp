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

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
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

// A manager set up to start windowed on the test window, at its size.
void SetUpOnWindow(RwGraphics& graphics, platform::Window* window)
{
    graphics.screenWidth = 64;
    graphics.screenHeight = 48;
    graphics.SetWindow(window, -1);
}
}

TEST(RwGraphicsModes, ChoosesTheDeepestModeOfTheScreenSize)
{
    const std::vector<RwVideoMode> modes = {Mode(640, 480, 32, 0), Mode(800, 600, 16), Mode(800, 600, 32),
                                            Mode(800, 600, 32), Mode(1024, 768, 32)};
    // The desktop's mode comes first; when it is the deepest of the size a
    // shallower full-screen mode after it does not displace it.
    const std::vector<RwVideoMode> desktopFirst = {Mode(800, 600, 32, 0), Mode(1024, 768, 32), Mode(800, 600, 16)};
    struct Case
    {
        const std::vector<RwVideoMode>* modes;
        int width, height, expected;
    };
    for (const Case& c : {Case{&modes, 800, 600, 2}, Case{&modes, 1024, 768, 4}, Case{&modes, 1600, 1200, 0},
                          Case{&modes, 800, 600, 2}, Case{&desktopFirst, 800, 600, 0},
                          Case{&desktopFirst, 1024, 768, 1}})
        EXPECT_EQ(RwGraphics::ChooseVideoMode(*c.modes, c.width, c.height), c.expected) << c.width;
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
        SetUpOnWindow(graphics, window.get());
        ASSERT_TRUE(graphics.Initialise());
        EXPECT_TRUE(graphics.IsStarted());
        EXPECT_FALSE(graphics.Initialise());
        // The stored list is the engine's, index for index: the positions
        // are handed back to the engine when the resolution changes.
        const int count = graphics.GetNumVideoModes();
        EXPECT_GE(count, 1);
        EXPECT_EQ(count, RwEngineGetNumVideoModes());
        for (int index = -1; index <= count; ++index)
        {
            RwVideoMode engine{};
            const RwVideoMode* stored = graphics.GetVideoMode(index);
            ASSERT_EQ(stored != nullptr, RwEngineGetVideoModeInfo(&engine, index) != nullptr) << index;
            if (stored != nullptr)
            {
                EXPECT_EQ(std::tie(stored->width, stored->height, stored->depth, stored->flags, stored->format),
                          std::tie(engine.width, engine.height, engine.depth, engine.flags, engine.format))
                    << index;
            }
        }
        EXPECT_TRUE(log.Contains("available video modes:"));
        EXPECT_TRUE(log.Contains("RenderWare v3.7.0 initialised."));
        EXPECT_EQ(graphics.GetArenaSize(), 0x200000u);

        graphics.CreateCamera();
        PrimaryCamera* primary = graphics.GetPrimaryCamera();
        ASSERT_NE(primary, nullptr);
        RwCamera* camera = primary->GetRwCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(graphics.GetCamera(), nullptr);
        {
            // The picture starts opaque black.
            RwRaster* raster = RwCameraGetRaster(camera);
            const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
            ASSERT_NE(pixels, nullptr);
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{40, 24}, std::pair{63, 47}})
            {
                const RwRGBA pixel =
                    RwRasterDecodePixel(RwRasterGetFormat(raster), pixels + y * RwRasterGetStride(raster) + 4 * x);
                EXPECT_EQ(std::tie(pixel.red, pixel.green, pixel.blue, pixel.alpha),
                          std::make_tuple(RwUInt8{0}, RwUInt8{0}, RwUInt8{0}, RwUInt8{255}))
                    << x << "," << y;
            }
            RwRasterUnlock(raster);
        }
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

        // A second start lists the modes afresh rather than after the old ones.
        ASSERT_TRUE(graphics.Initialise());
        EXPECT_EQ(graphics.GetNumVideoModes(), count);
        EXPECT_TRUE(graphics.Exit());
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
    SetUpOnWindow(graphics, window.get());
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
    int openSections = 0;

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
    void BeginSection(const char* type, const char*) override
    {
        section = type;
        ++openSections;
    }
    void EndSection() override { --openSections; }
};
}

TEST(RwGraphicsSettingsTest, ReadingAppliesClipPlanesAndViewWindowToTheWindowCamera)
{
    LogCapture log;
    auto window = MakeWindow();
    ASSERT_NE(window, nullptr);
    RwGraphics* graphics = RwGraphics::Instance();
    SetUpOnWindow(*graphics, window.get());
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
    // A section left open would swallow whatever the file holds after it.
    EXPECT_EQ(reader.openSections, 0);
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
    const RwV3d position = {3, 4, 12};
    RwFrameTranslate(frame, &position, rwCOMBINEPOSTCONCAT);
    graphics.SetCamera(&owner, false);

    const Vector3* at = graphics.GetCameraAt();
    EXPECT_NEAR(at->x, 1.0f, 1e-5);
    EXPECT_NEAR(at->z, 0.0f, 1e-5);
    struct Case
    {
        Vector3 point;
        float distance;
    };
    for (const Case& c : {Case{Vector3(0, 0, 0), 13.0f}, Case{Vector3(3, 4, 12), 0.0f}, Case{Vector3(6, 8, 24), 13.0f},
                          Case{Vector3(3, 4, 0), 12.0f}, Case{Vector3(0, 4, 12), 3.0f}, Case{Vector3(3, 0, 12), 4.0f}})
        EXPECT_NEAR(graphics.GetCameraDistance(c.point), c.distance, 1e-5)
            << c.point.x << "," << c.point.y << "," << c.point.z;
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

// Without a current camera, or with one not made yet, the queries answer what
// they answered last rather than read a camera that is not there.
TEST(RwGraphicsCamera, QueriesWithoutACameraKeepTheLastAnswers)
{
    RwGraphics graphics;
    Camera owner;
    ASSERT_TRUE(owner.Create(8, 8, false, false, 0, 0));
    const RwV3d axis = {0, 1, 0};
    RwFrameRotate(owner.GetFrame(), &axis, 90.0f, rwCOMBINEREPLACE);
    const RwV3d offset = {3, 4, 12};
    RwFrameTranslate(owner.GetFrame(), &offset, rwCOMBINEPOSTCONCAT);
    graphics.SetCamera(&owner, false);
    const Vector3 position = *graphics.GetCameraPosition();
    const Vector3 at = *graphics.GetCameraAt();
    const Matrix3 rotation = *graphics.GetCameraRotation();

    Camera unmade;
    for (Camera* current : {static_cast<Camera*>(nullptr), &unmade})
    {
        graphics.SetCamera(current, false);
        EXPECT_EQ(*graphics.GetCameraPosition(), position);
        EXPECT_EQ(*graphics.GetCameraAt(), at);
        EXPECT_EQ(*graphics.GetCameraRotation(), rotation);
        EXPECT_EQ(*graphics.GetCameraRotationOf(current), rotation);
        EXPECT_EQ(*graphics.GetCameraAtOf(current), at);
        EXPECT_FLOAT_EQ(graphics.GetCameraDistance(Vector3(3, 4, 0)), 12.0f);
    }
    graphics.SetCamera(nullptr, false);
}

// A second manager finds the engine held by the first: it reports that it
// could not start and leaves the running engine to its owner.
TEST(RwGraphicsStart, AnEngineAlreadyRunningIsReportedAndLeftRunning)
{
    LogCapture log;
    auto window = MakeWindow();
    ASSERT_NE(window, nullptr);
    RwGraphics first;
    SetUpOnWindow(first, window.get());
    ASSERT_TRUE(first.Initialise());
    {
        RwGraphics second;
        SetUpOnWindow(second, window.get());
        EXPECT_FALSE(second.Initialise());
        EXPECT_FALSE(second.IsStarted());
        EXPECT_TRUE(log.Contains("RwGraphics::Initialise: RenderWare Engine failed to initialise."));
        EXPECT_EQ(log.Errors(), 1);
        EXPECT_FALSE(second.Exit());
    }
    // The owner still draws and then shuts the engine down for good: the
    // next manager starts it again.
    first.CreateCamera();
    ASSERT_NE(first.GetPrimaryCamera(), nullptr);
    EXPECT_TRUE(first.GetPrimaryCamera()->Clear(Color(0.0f, 1.0f, 0.0f, 1.0f), rwCAMERACLEARIMAGE));
    EXPECT_TRUE(first.EndFrame(true));
    first.DestroyCamera();
    EXPECT_TRUE(first.Exit());
    RwGraphics third;
    SetUpOnWindow(third, window.get());
    EXPECT_TRUE(third.Initialise());
    EXPECT_TRUE(third.Exit());
    EXPECT_EQ(log.Errors(), 1) << log.Text();
}

// In full screen the mode of the screen size is set on the window before the
// engine starts, at 100 Hz; a mode given to SetWindow wins over that choice.
// Shutting down gives the desktop back.
TEST(RwGraphicsStart, FullScreenStartsInTheChosenMode)
{
    LogCapture log;
    auto window = MakeWindow();
    ASSERT_NE(window, nullptr);

    // The display's modes, as a windowed start lists them: the desktop
    // first, then the full-screen ones.
    std::vector<RwVideoMode> modes;
    {
        RwGraphics probe;
        SetUpOnWindow(probe, window.get());
        ASSERT_TRUE(probe.Initialise());
        for (int i = 0; i < probe.GetNumVideoModes(); ++i)
            modes.push_back(*probe.GetVideoMode(i));
        EXPECT_TRUE(probe.Exit());
    }
    const auto isExclusive = [](const RwVideoMode& mode) { return (mode.flags & rwVIDEOMODEEXCLUSIVE) != 0; };
    const auto exclusive = std::find_if(modes.begin() + 1, modes.end(), isExclusive);
    ASSERT_NE(exclusive, modes.end()) << "the display offers no full-screen mode";
    const int index = static_cast<int>(exclusive - modes.begin());
    const int width = exclusive->width;
    const int height = exclusive->height;
    const auto ofSize = [&](int w, int h) {
        return std::count_if(modes.begin(), modes.end(),
                             [&](const RwVideoMode& m) { return m.width == w && m.height == h; });
    };
    ASSERT_EQ(ofSize(width, height), 1);
    ASSERT_EQ(ofSize(width + 7, height + 5), 0);

    struct Case
    {
        bool fullscreen;
        int videoMode;
        int screenWidth, screenHeight;
        bool inFullScreen;
    };
    for (const Case& c : {Case{true, -1, width, height, true}, Case{true, 0, width, height, false},
                          Case{true, index, width + 7, height + 5, true}, Case{true, -1, width + 7, height + 5, false},
                          Case{false, index, width, height, false}, Case{false, -1, width, height, false}})
    {
        SCOPED_TRACE(testing::Message() << "fullscreen " << c.fullscreen << " mode " << c.videoMode << " screen "
                                        << c.screenWidth << "x" << c.screenHeight);
        RwGraphics graphics;
        graphics.screenWidth = c.screenWidth;
        graphics.screenHeight = c.screenHeight;
        graphics.fullscreen = c.fullscreen;
        graphics.SetWindow(window.get(), c.videoMode);
        ASSERT_TRUE(graphics.Initialise());
        EXPECT_EQ(window->ShowsFullscreen(), c.inFullScreen);
        if (c.inFullScreen)
        {
            EXPECT_EQ(window->FullscreenRefreshRate(), 100);
        }
        EXPECT_TRUE(graphics.Exit());
        EXPECT_FALSE(window->ShowsFullscreen());
    }
    EXPECT_EQ(log.Errors(), 0) << log.Text();

    // A resolution is changed only to a full-screen mode of its size: the
    // desktop's mode is never taken for one.
    {
        RwGraphics graphics;
        graphics.screenWidth = width;
        graphics.screenHeight = height;
        graphics.fullscreen = true;
        graphics.SetWindow(window.get(), 0);
        ASSERT_TRUE(graphics.Initialise());
        graphics.CreateCamera();
        ASSERT_NE(graphics.GetPrimaryCamera(), nullptr);
        const float cameraWidth = graphics.GetPrimaryCamera()->GetWidth();
        const float cameraHeight = graphics.GetPrimaryCamera()->GetHeight();
        struct Size
        {
            int size, width, height;
        };
        for (const Size& s : {Size{0, 800, 600}, Size{1, 1024, 768}, Size{2, 1280, 960}})
        {
            const bool offered = std::any_of(modes.begin(), modes.end(), [&](const RwVideoMode& m) {
                return m.width == s.width && m.height == s.height && isExclusive(m);
            });
            LogCapture sizeLog;
            graphics.ChangeResolution(s.size);
            EXPECT_EQ(sizeLog.Contains("Changed resolution."), offered) << s.size;
            EXPECT_EQ(sizeLog.Contains("This resolution is not supportet on this PC."), !offered) << s.size;
            EXPECT_EQ(graphics.GetPrimaryCamera()->GetWidth(), offered ? s.width : cameraWidth) << s.size;
            EXPECT_EQ(graphics.GetPrimaryCamera()->GetHeight(), offered ? s.height : cameraHeight) << s.size;
            EXPECT_EQ(sizeLog.Errors(), 0) << sizeLog.Text();
        }
        graphics.DestroyCamera();
        EXPECT_TRUE(graphics.Exit());
    }
}

// Only the recorded camera's end is forgotten: another camera going away
// leaves the record, so the next switch still takes the recorded one out.
TEST(RwGraphicsWorld, AnotherCameraDestroyedKeepsTheRecord)
{
    RwGraphics* graphics = RwGraphics::Instance();
    RpWorld world;
    Camera window;
    Camera scene;
    Camera other;
    ASSERT_TRUE(window.Create(8, 8, false, false, 0, 0));
    ASSERT_TRUE(scene.Create(8, 8, false, false, 0, 0));
    ASSERT_TRUE(other.Create(8, 8, false, false, 0, 0));
    graphics->SetWorld(&world);
    graphics->SetCamera(&scene, true);
    other.Destroy();
    graphics->SetCamera(&window, true);
    EXPECT_EQ(RpCameraGetWorld(scene.GetRwCamera()), nullptr);
    EXPECT_EQ(world.cameras, (RwArray<RwCamera*>{window.GetRwCamera()}));
    graphics->SetWorld(nullptr);
    graphics->SetCamera(nullptr, false);
}

// The window camera takes the window's client area (the screen size without
// a window) and never less than a pixel a side: a bar as tall as the window
// leaves a one-row picture, not a camera without one. Making it drops the
// current camera.
TEST(RwGraphicsCamera, TheWindowCameraTakesTheClientAreaOfAtLeastOnePixel)
{
    LogCapture log;
    auto window = MakeWindow();
    ASSERT_NE(window, nullptr);
    RwGraphics engine;
    SetUpOnWindow(engine, window.get());
    ASSERT_TRUE(engine.Initialise());

    struct Case
    {
        bool withWindow;
        int screenWidth, screenHeight;
        int clientTop;
        float width, height;
    };
    for (const Case& c : {Case{false, 40, 30, 0, 40, 30}, Case{false, 0, 0, 0, 1, 1}, Case{true, 640, 480, 0, 64, 48},
                          Case{true, 640, 480, 48, 64, 1}})
    {
        SCOPED_TRACE(testing::Message() << "window " << c.withWindow << " screen " << c.screenWidth << "x"
                                        << c.screenHeight << " bar " << c.clientTop);
        RwGraphics graphics;
        graphics.screenWidth = c.screenWidth;
        graphics.screenHeight = c.screenHeight;
        graphics.SetWindow(c.withWindow ? window.get() : nullptr, -1);
        window->SetClientTop(c.clientTop);
        Camera previous;
        ASSERT_TRUE(previous.Create(8, 8, false, false, 0, 0));
        graphics.SetCamera(&previous, false);

        graphics.CreateCamera();
        PrimaryCamera* primary = graphics.GetPrimaryCamera();
        ASSERT_NE(primary, nullptr);
        EXPECT_NE(primary->GetRwCamera(), nullptr);
        EXPECT_EQ(primary->GetWidth(), c.width);
        EXPECT_EQ(primary->GetHeight(), c.height);
        EXPECT_EQ(graphics.GetCamera(), nullptr);
        graphics.DestroyCamera();
    }
    window->SetClientTop(0);
    EXPECT_TRUE(engine.Exit());
    EXPECT_EQ(log.Errors(), 0) << log.Text();
}
