// clumpview: shows a clump file and writes a screenshot.
//
//   clumpview <clump.dff> [--anim <walk.anm>] [--textures <folder>]
//             [--out <shot.tga>] [--size <width>x<height>] [--seconds <s>]
//             [--headless]
//
// The camera circles the clump from above at an angle, lit by an ambient and
// a directional light, for the given time (2 s by default, one frame
// headless); the animation, when given, loops on the clump's hierarchy. Textures come from the dictionaries
// (*.txd) and image files of the texture folder. The last frame is written as
// a 32-bit TGA.

#include "graphics/AnimatedClump.h"
#include "graphics/AnimationControl.h"
#include "graphics/RwGraphics.h"
#include "platform/os/Clock.h"
#include "platform/os/FileFinish.h"
#include "platform/os/Window.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RpLight.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
// At exit the leak check walks every thread's thread-local storage, but the
// GL driver's libraries have been unloaded by then with their storage, and
// the walk crashes now and then. The viewer's own memory lives on the heap;
// what only the system libraries' thread-local storage still points to is
// theirs, so those libraries' blocks are not reported.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "use_tls=0";
}
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libglib-2.0.so\nleak:libSDL2-2.0.so\nleak:libsrt-gnutls.so\nleak:add_to_global_resize\n"
           "leak:_dl_map_object_deps\n";
}
#endif

namespace
{
// How far below the horizon the camera looks at the clump.
constexpr RwReal kLookDownDegrees = 30.0f;
constexpr RwReal kDegreesPerRadian = 57.2957795f;

struct Options
{
    std::string clump;
    std::string textures;
    std::string anim;
    std::string out = "clumpview.tga";
    int width = 640;
    int height = 480;
    double seconds = 2.0;
    bool headless = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--anim" && hasValue)
            options.anim = argv[++i];
        else if (arg == "--textures" && hasValue)
            options.textures = argv[++i];
        else if (arg == "--out" && hasValue)
            options.out = argv[++i];
        else if (arg == "--seconds" && hasValue)
            options.seconds = std::atof(argv[++i]);
        else if (arg == "--size" && hasValue)
        {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0 || options.width > 8192 || options.height > 8192)
                return false;
        }
        else if (arg == "--headless")
            options.headless = true;
        else if (!arg.empty() && arg[0] != '-' && options.clump.empty())
            options.clump = arg;
        else
            return false;
    }
    return !options.clump.empty();
}

// Every dictionary of the folder; the last one read becomes current.
// complete turns false (and stderr says why) when the folder or one of its
// dictionaries cannot be read.
std::vector<RwTexDictionary*> ReadDictionaries(const std::string& folder, bool& complete)
{
    std::vector<RwTexDictionary*> dictionaries;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
    {
        std::fprintf(stderr, "clumpview: cannot list the texture folder %s: %s\n", folder.c_str(),
                     error.message().c_str());
        complete = false;
    }
    for (const auto& entry : entries)
    {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".txd")
            continue;
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, entry.path().string().c_str());
        RwTexDictionary* dictionary = nullptr;
        if (stream != nullptr && RwStreamFindChunk(stream, rwID_PITEXDICTIONARY, nullptr, nullptr))
            dictionary = RtPITexDictionaryStreamRead(stream);
        if (stream != nullptr)
            RwStreamClose(stream, nullptr);
        if (dictionary == nullptr)
        {
            std::fprintf(stderr, "clumpview: %s holds no readable dictionary\n", entry.path().string().c_str());
            complete = false;
            continue;
        }
        RwTexDictionarySetCurrent(dictionary);
        dictionaries.push_back(dictionary);
    }
    return dictionaries;
}

RpAtomic* GrowSphere(RpAtomic* atomic, void* data)
{
    auto* spheres = static_cast<std::vector<RwSphere>*>(data);
    if (const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(atomic))
        spheres->push_back(*sphere);
    return atomic;
}

// The sphere around every atomic's sphere (centre of their box).
RwSphere Bounds(RpClump* clump)
{
    std::vector<RwSphere> spheres;
    RpClumpForAllAtomics(clump, GrowSphere, &spheres);
    if (spheres.empty())
        return RwSphere{{0, 0, 0}, 1.0f};
    RwV3d low = spheres[0].center;
    RwV3d high = spheres[0].center;
    for (const RwSphere& s : spheres)
    {
        low = {std::min(low.x, s.center.x - s.radius), std::min(low.y, s.center.y - s.radius),
               std::min(low.z, s.center.z - s.radius)};
        high = {std::max(high.x, s.center.x + s.radius), std::max(high.y, s.center.y + s.radius),
                std::max(high.z, s.center.z + s.radius)};
    }
    const RwV3d centre = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    RwReal radius = 0.0f;
    for (const RwSphere& s : spheres)
        radius = std::max(radius, RwV3dLength(RwV3dSub(s.center, centre)) + s.radius);
    return RwSphere{centre, std::max(radius, 0.01f)};
}

bool WriteTga(const std::string& path, RwRaster* raster)
{
    const RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
    if (pixels == nullptr)
        return false;
    const int width = RwRasterGetWidth(raster);
    const int height = RwRasterGetHeight(raster);
    const int stride = RwRasterGetStride(raster);
    const int format = RwRasterGetFormat(raster);
    const int bpp = RwRasterFormatBytesPerPixel(format);
    std::vector<RwUInt8> file(18, 0);
    file[2] = 2; // uncompressed true colour
    file[12] = static_cast<RwUInt8>(width & 0xFF);
    file[13] = static_cast<RwUInt8>(width >> 8);
    file[14] = static_cast<RwUInt8>(height & 0xFF);
    file[15] = static_cast<RwUInt8>(height >> 8);
    file[16] = 32;
    file[17] = 0x28; // eight alpha bits, rows from the top
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const RwRGBA c = RwRasterDecodePixel(format, pixels + y * stride + x * bpp);
            file.insert(file.end(), {c.blue, c.green, c.red, c.alpha});
        }
    }
    RwRasterUnlock(raster);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (platform::FinishFile(out) && written)
        return true;
    // No half-written picture is left behind to be taken for a screenshot.
    std::remove(path.c_str());
    return false;
}
}

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: clumpview <clump.dff> [--textures <folder>] [--out <shot.tga>] "
                             "[--size <width>x<height>] [--seconds <s>] [--headless]\n");
        return 2;
    }
    if (options.headless)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);

    platform::WindowDesc desc;
    desc.title = "clumpview";
    desc.width = options.width;
    desc.height = options.height;
    std::unique_ptr<platform::Window> window = platform::Window::Create(desc);
    if (window == nullptr)
    {
        std::fprintf(stderr, "clumpview: cannot open a %d x %d window\n", options.width, options.height);
        return 1;
    }
    RwGraphics* graphics = RwGraphics::Instance();
    graphics->screenWidth = options.width;
    graphics->screenHeight = options.height;
    graphics->SetWindow(window.get(), -1);
    if (!graphics->Initialise())
    {
        std::fprintf(stderr, "clumpview: the renderer did not start\n");
        return 1;
    }
    graphics->CreateCamera();
    PrimaryCamera* primary = graphics->GetPrimaryCamera();
    RwCamera* camera = primary != nullptr ? primary->GetRwCamera() : nullptr;
    if (camera == nullptr)
    {
        std::fprintf(stderr, "clumpview: the renderer made no camera\n");
        graphics->Exit();
        return 1;
    }
    // Everything asked for was done: a part that failed still lets the
    // viewer show what it could, but the exit code says so.
    bool complete = true;
    std::vector<RwTexDictionary*> dictionaries;
    if (!options.textures.empty())
    {
        RwImageSetPath((options.textures + "/").c_str());
        dictionaries = ReadDictionaries(options.textures, complete);
    }

    // The clump plays its animation through an animated clump, looping at
    // the pace of the clock.
    AnimatedClump model;
    const std::string textureFolder = options.textures.empty() ? "" : options.textures + "/";
    if (!model.LoadClump(options.clump.c_str(), textureFolder.c_str(), 0) || model.IsDummy())
    {
        std::fprintf(stderr, "clumpview: %s holds no readable clump\n", options.clump.c_str());
        model.Unload();
        graphics->DestroyCamera();
        graphics->Exit();
        return 1;
    }
    RpClump* clump = model.GetRpClump();
    if (!options.anim.empty())
    {
        if (model.GetHierarchy() == nullptr)
        {
            std::fprintf(stderr, "clumpview: the clump has no hierarchy to animate\n");
            complete = false;
        }
        else if (!model.AddAnimation(options.anim.c_str()))
        {
            std::fprintf(stderr, "clumpview: %s holds no readable animation\n", options.anim.c_str());
            complete = false;
        }
        else
            model.SetAnimationControl(new AnimationControlLooping(1.0f));
    }
    model.Update(0.0f);

    // A world only to hold the lights: ambient and one from above and behind the camera.
    const RwBBox box = {{1000, 1000, 1000}, {-1000, -1000, -1000}};
    RpWorld* world = RpWorldCreate(&box);
    RpLight* ambient = RpLightCreate(rpLIGHTAMBIENT);
    RpLight* sun = RpLightCreate(rpLIGHTDIRECTIONAL);
    RwFrame* sunFrame = RwFrameCreate();
    const RwRGBAReal ambientColour = {0.4f, 0.4f, 0.4f, 1.0f};
    const RwRGBAReal sunColour = {0.8f, 0.8f, 0.75f, 1.0f};
    RpLightSetColor(ambient, &ambientColour);
    RpLightSetColor(sun, &sunColour);
    const RwV3d xAxis = {1, 0, 0};
    RwFrameRotate(sunFrame, &xAxis, 40.0f, rwCOMBINEREPLACE);
    RpLightSetFrame(sun, sunFrame);
    RpWorldAddLight(world, ambient);
    RpWorldAddLight(world, sun);
    graphics->SetWorld(world);

    const RwSphere bounds = Bounds(clump);
    const RwReal distance = bounds.radius / 0.8f + bounds.radius;
    RwCameraSetFarClipPlane(camera, distance + 4.0f * bounds.radius);
    RwCameraSetNearClipPlane(camera, std::max(0.01f, distance - 2.0f * bounds.radius));
    graphics->SetCamera(primary, true);

    const int64_t start = platform::CounterNow();
    const double frequency = static_cast<double>(platform::CounterFrequency());
    int frames = 0;
    double previous = 0.0;
    bool saved = false;
    const RwRGBA background = {40, 40, 60, 255};
    for (;;)
    {
        const double elapsed = static_cast<double>(platform::CounterNow() - start) / frequency;
        model.Update(static_cast<float>(elapsed - previous));
        previous = elapsed;
        // The camera circles the clump at the distance that frames it,
        // looking down on it so that a flat model is never seen edge-on.
        const RwReal angle = static_cast<RwReal>(0.8 + elapsed * 0.5);
        RwFrame* frame = RwCameraGetFrame(camera);
        const RwV3d up = {0, 1, 0};
        const RwV3d right = {1, 0, 0};
        RwFrameRotate(frame, &right, kLookDownDegrees, rwCOMBINEREPLACE);
        RwFrameRotate(frame, &up, angle * kDegreesPerRadian, rwCOMBINEPOSTCONCAT);
        const RwMatrix* m = RwFrameGetMatrix(frame);
        const RwV3d position = RwV3dSub(bounds.center, RwV3dScale(m->at, distance));
        RwFrameTranslate(frame, &position, rwCOMBINEPOSTCONCAT);

        graphics->BeginFrame();
        RwCameraClear(camera, &background, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        if (RwCameraBeginUpdate(camera) != nullptr)
        {
            // Both sides: a viewer shows whatever a model's winding is.
            RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
            model.Render();
            RwCameraEndUpdate(camera);
        }
        ++frames;
        const bool last = options.headless || elapsed >= options.seconds;
        if (last)
        {
            saved = WriteTga(options.out, RwCameraGetRaster(camera));
            if (!saved)
                std::fprintf(stderr, "clumpview: cannot write %s\n", options.out.c_str());
        }
        graphics->EndFrame(true);
        if (last)
            break;
    }

    if (saved)
        std::printf("clumpview: %d frames, screenshot %s\n", frames, options.out.c_str());
    graphics->SetWorld(nullptr);
    RpLightDestroy(ambient);
    RpLightDestroy(sun);
    RwFrameDestroy(sunFrame);
    RpWorldDestroy(world);
    model.Unload();
    for (RwTexDictionary* dictionary : dictionaries)
        RwTexDictionaryDestroy(dictionary);
    RwTexDictionarySetCurrent(nullptr);
    graphics->DestroyCamera();
    graphics->Exit();
    return saved && complete ? 0 : 1;
}
