// Frames per second of the GL renderer on the offscreen context (or the
// display when SDL_VIDEODRIVER says so): many 2D quads per frame, one clump
// drawn many times per frame, the generated level world loaded from its file
// and drawn many times per frame, and the full-screen glow pass over a scene,
// with the median and the slowest frame.
// "--size=WIDTHxHEIGHT" sets the resolution (1024x768 unless given); the
// other arguments are Google Benchmark's.

#include "graphics/FullscreenEffects.h"
#include "graphics/ImmediateDraw.h"
#include "graphics/RenderStateStack.h"
#include "graphics/RwGraphics.h"
#include "graphics/World.h"
#include "platform/os/HeapTuning.h"
#include "platform/os/Window.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwBackend.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// TakeSize may replace both before any benchmark runs. Camera reads them when it creates the
// window, so a later change would not resize it, while the quad positions and the label would
// follow the new values.
int g_width = 1024;
int g_height = 768;

// Times every frame, for the median and the slowest next to the mean.
class FrameTimes
{
public:
    template <class Frame>
    void Run(Frame frame)
    {
        const auto start = std::chrono::steady_clock::now();
        frame();
        // The end time is taken before push_back runs, so growth of the vector never counts
        // towards the frame being recorded.
        m_milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    void Report(benchmark::State& state)
    {
        if (m_milliseconds.empty())
            return;
        // Sorting in place loses the frame order, which nothing needs afterwards. The median is
        // the element at size / 2: for four frames that is index 2, the upper of the two middle
        // values.
        std::sort(m_milliseconds.begin(), m_milliseconds.end());
        state.counters["median_ms"] = m_milliseconds[m_milliseconds.size() / 2];
        state.counters["slowest_ms"] = m_milliseconds.back();
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.SetLabel(std::to_string(g_width) + "x" + std::to_string(g_height));
    }

private:
    std::vector<double> m_milliseconds;
};

// The engine on a window of its own, started on first use.
RwCamera* Camera()
{
    // Static, so the benchmarks share one window and one engine. They also share the camera, which
    // is why those that need a certain view set its frame themselves.
    static std::unique_ptr<platform::Window> window;
    if (window == nullptr)
    {
        // Does not overwrite an existing value, so the caller can choose the real display. It has
        // to come before the window is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowDesc desc;
        desc.title = "render bench";
        desc.width = g_width;
        desc.height = g_height;
        window = platform::Window::Create(desc);
        if (window == nullptr)
            return nullptr;
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->screenWidth = g_width;
        graphics->screenHeight = g_height;
        graphics->SetWindow(window.get(), -1);
        if (!graphics->Initialise())
            return nullptr;
        graphics->CreateCamera();
        graphics->SetCamera(graphics->GetPrimaryCamera(), false);
    }
    PrimaryCamera* primary = RwGraphics::Instance()->GetPrimaryCamera();
    return primary != nullptr ? primary->GetRwCamera() : nullptr;
}

// A lit sphere of rings x segments quads.
RpClump* MakeSphereClump(int rings, int segments)
{
    // Each ring repeats its first vertex at the end to close the seam. For 16 rings and 32
    // segments this gives 17 * 33 = 561 vertices and 1024 triangles.
    const int numVertices = (rings + 1) * (segments + 1);
    const int numTriangles = rings * segments * 2;
    RpGeometry* geometry =
        RpGeometryCreate(numVertices, numTriangles, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT);
    if (geometry == nullptr)
        return nullptr;
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    RwV3d* positions = RpMorphTargetGetVertices(target);
    RwV3d* normals = RpMorphTargetGetVertexNormals(target);
    for (int r = 0; r <= rings; ++r)
    {
        // Theta runs from 0 at the top pole (y = 1) to pi at the bottom one (y = -1); phi goes
        // once around the y axis.
        const float theta = static_cast<float>(M_PI) * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * static_cast<float>(M_PI) * static_cast<float>(s) / static_cast<float>(segments);
            const RwV3d n = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            // The sphere has radius 1 and is centred on the origin, so a point on it is also its
            // own unit normal.
            positions[r * (segments + 1) + s] = n;
            normals[r * (segments + 1) + s] = n;
        }
    }
    RpTriangle* triangles = RpGeometryGetTriangles(geometry);
    int t = 0;
    for (int r = 0; r < rings; ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            // a is a vertex on this ring and b the one below it on the next. With 32 segments the
            // first quad has a = 0 and b = 33 and splits into (0, 33, 1) and (1, 33, 34). Indices
            // are 16-bit, so the grid must stay within 65536 vertices.
            const auto a = static_cast<RwUInt16>(r * (segments + 1) + s);
            const auto b = static_cast<RwUInt16>(a + segments + 1);
            RpGeometryTriangleSetVertexIndices(geometry, &triangles[t++], a, b, static_cast<RwUInt16>(a + 1));
            RpGeometryTriangleSetVertexIndices(geometry, &triangles[t++], static_cast<RwUInt16>(a + 1), b,
                                               static_cast<RwUInt16>(b + 1));
        }
    }
    RpGeometryUnlock(geometry);
    RpAtomic* atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry); // the atomic holds it
    RpClump* clump = RpClumpCreate();
    RwFrame* frame = RwFrameCreate();
    RpClumpSetFrame(clump, frame);
    // The clump and its only atomic share one frame, so moving the clump's frame moves the sphere
    // directly.
    RpAtomicSetFrame(atomic, frame);
    RpClumpAddAtomic(clump, atomic);
    return clump;
}

void Present(RwCamera* camera)
{
    RwGraphics::Instance()->EndFrame(true);
    (void)camera;
}

void Im2DQuads(benchmark::State& state)
{
    RwCamera* camera = Camera();
    if (camera == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int quads = static_cast<int>(state.range(0));
    const RwRGBA black = {0, 0, 0, 255};
    auto frame = [&] {
        RwGraphics::Instance()->BeginFrame();
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
        for (int i = 0; i < quads; ++i)
        {
            // The strides scatter the quads, and taking the remainder by the size less 16 keeps
            // each one fully on screen. At 1024 x 768, quad 100 lands at x = 3700 % 1008 = 676 and
            // y = 5300 % 752 = 36.
            const float x = static_cast<float>((i * 37) % (g_width - 16));
            const float y = static_cast<float>((i * 53) % (g_height - 16));
            DrawQuad2D(Rect(x, y, 16, 16), Color(1.0f, 0.5f, 0.25f, 0.5f));
        }
        RwCameraEndUpdate(camera);
        Present(camera);
    };
    // The driver builds its shader variants on the first frame.
    frame();
    FrameTimes times;
    for (auto _ : state)
        times.Run(frame);
    times.Report(state);
    state.counters["quads"] = quads;
}
BENCHMARK(Im2DQuads)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void ClumpDraws(benchmark::State& state)
{
    RwCamera* camera = Camera();
    if (camera == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    RpClump* clump = MakeSphereClump(16, 32);
    if (clump == nullptr)
    {
        state.SkipWithError("no clump");
        return;
    }
    RwFrame* cameraFrame = RwCameraGetFrame(camera);
    const RwV3d back = {0, 0, -30};
    // Replaces whatever view an earlier benchmark left in the shared camera.
    RwFrameTranslate(cameraFrame, &back, rwCOMBINEREPLACE);
    const int draws = static_cast<int>(state.range(0));
    RwFrame* frame = RpClumpGetFrame(clump);
    const RwRGBA black = {0, 0, 0, 255};
    auto drawFrame = [&] {
        RwGraphics::Instance()->BeginFrame();
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
        for (int i = 0; i < draws; ++i)
        {
            // Lays the spheres out in layers of 20 columns by 15 rows, 2 units apart, which is one
            // diameter, so neighbours touch without overlapping. Draw 499 has column 19, row 24 %
            // 15 = 9 and layer 1, giving (19, 4, 2).
            const RwV3d position = {static_cast<float>(i % 20) * 2.0f - 19.0f,
                                    static_cast<float>(i / 20 % 15) * 2.0f - 14.0f, static_cast<float>(i / 300) * 2.0f};
            // Replacing, not combining, keeps positions from adding up over draws and frames. The
            // same clump is rendered at each place, so the cost measured is that of many draws,
            // not many objects.
            RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
            RpClumpRender(clump);
        }
        RwCameraEndUpdate(camera);
        Present(camera);
    };
    // One untimed frame takes the first-use costs, which would otherwise show up as the slowest
    // frame.
    drawFrame();
    FrameTimes times;
    for (auto _ : state)
        times.Run(drawFrame);
    RpClumpDestroy(clump);
    times.Report(state);
    state.counters["draws"] = draws;
}
BENCHMARK(ClumpDraws)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sample level (textured ground sectors) written to a file and loaded
// back through the engine's world loader, as a level is.
class LevelWorld
{
public:
    LevelWorld()
    {
        const char* names[] = {"grass"};
        // The textures become current before the world is built and loaded, so that the name
        // "grass" can be found.
        m_textures = RtSampleBuildTextures(names, 1);
        RwTexDictionarySetCurrent(m_textures);
        // The clock value gives each instance its own folder, since the benchmark function can be
        // entered several times.
        m_folder =
            std::filesystem::temp_directory_path() /
            ("purrwoof-world-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        // Errors are not thrown. If the folder cannot be made, the stream fails to open, written
        // stays false and Loaded reports it.
        std::error_code error;
        std::filesystem::create_directories(m_folder, error);
        const std::string file = (m_folder / "level.bsp").string();
        RpWorld* built = RtSampleBuildWorld("grass");
        RwStream* stream = built != nullptr ? RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, file.c_str()) : nullptr;
        const bool written = stream != nullptr && RpWorldStreamWrite(built, stream) != nullptr;
        // Closed before the load below, so the file is complete when it is read back.
        if (stream != nullptr)
            RwStreamClose(stream, nullptr);
        // The built world is dropped after writing; what gets drawn is the copy loaded from the
        // file.
        if (built != nullptr)
            RpWorldDestroy(built);
        std::string enginePath = file;
        // The loader is given a path with backslashes, so the native separators are converted
        // first.
        std::replace(enginePath.begin(), enginePath.end(), '/', '\\');
        m_loaded = written && m_world.LoadWorld(enginePath.c_str(), "textures\\");
    }
    ~LevelWorld()
    {
        // The world goes first because its materials use the textures. Leaving it to the
        // destructor of m_world would be too late: members are destroyed after this body, when the
        // dictionary is already gone.
        m_world.DestroyRpWorld();
        // Unset as the current dictionary before it is destroyed, so no dangling pointer stays
        // current for the next benchmark.
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(m_textures);
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    LevelWorld(const LevelWorld&) = delete;
    LevelWorld& operator=(const LevelWorld&) = delete;

    bool Loaded() const { return m_loaded && m_world.GetRpWorld() != nullptr; }
    World& Get() { return m_world; }

private:
    RwTexDictionary* m_textures = nullptr;
    std::filesystem::path m_folder;
    World m_world;
    bool m_loaded = false;
};

// The level world drawn draws times per frame. The share outside the GL
// driver is the same frames' time with the do-nothing backend installed
// (culling, sector lists, state set-up and the kit's bookkeeping) over their
// time with the GL backend.
void WorldDraws(benchmark::State& state)
{
    RwCamera* camera = Camera();
    if (camera == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    LevelWorld level;
    if (!level.Loaded())
    {
        state.SkipWithError("the level world could not be written and loaded");
        return;
    }
    RwFrame* cameraFrame = RwCameraGetFrame(camera);
    const RwV3d above = {0, 40, -60};
    RwFrameTranslate(cameraFrame, &above, rwCOMBINEREPLACE);
    const RwV3d right = {1, 0, 0};
    // Pre-concatenation applies the rotation before the translation, so the camera tilts in place
    // at (0, 40, -60) instead of swinging around the origin.
    RwFrameRotate(cameraFrame, &right, 30.0f, rwCOMBINEPRECONCAT);
    const int draws = static_cast<int>(state.range(0));
    const RwRGBA sky = {90, 140, 200, 255};
    auto drawFrame = [&] {
        RwGraphics::Instance()->BeginFrame();
        RwCameraClear(camera, &sky, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
        for (int i = 0; i < draws; ++i)
            level.Get().Render();
        RwCameraEndUpdate(camera);
        Present(camera);
    };
    drawFrame();
    FrameTimes times;
    for (auto _ : state)
        times.Run(drawFrame);
    // Must precede the backend comparison, which reads median_ms back from the counters.
    times.Report(state);

    constexpr int kOwnFrames = 30;
    // Installs the do-nothing backend and takes ownership of the GL one. The frames below call
    // drawFrame directly, so they do not enter times or the reported median.
    std::unique_ptr<RwBackend> gl = RwSetBackend(nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kOwnFrames; ++i)
        drawFrame();
    const double ownMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kOwnFrames;
    // Put back before level is destroyed at the end of the function and before another benchmark
    // draws.
    RwSetBackend(std::move(gl));
    const double median = state.counters["median_ms"];
    // An own time of 0.3 ms against a median of 1.2 ms gives 25 percent. The cap is needed because
    // a mean is compared with a median from other frames and can exceed it; a zero median yields 0
    // instead of a division by zero.
    state.counters["outside_driver_pct"] = median > 0.0 ? std::min(100.0, 100.0 * ownMilliseconds / median) : 0.0;
    state.counters["draws"] = draws;
}
BENCHMARK(WorldDraws)->Arg(1)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The glow pass as the level runs it after the opaque scene: a scene of
// quads, half of them glowing (alpha below 5), then every list of the pass.
void FullscreenGlow(benchmark::State& state)
{
    RwCamera* camera = Camera();
    if (camera == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    PrimaryCamera* primary = RwGraphics::Instance()->GetPrimaryCamera();
    FullscreenEffects effects;
    if (!effects.Init(primary))
    {
        state.SkipWithError("no render targets");
        return;
    }
    // The pass is prepared once, after Init has succeeded, so only running it is timed.
    effects.Build();
    const RwRGBA black = {0, 0, 0, 255};
    auto frame = [&] {
        RwGraphics::Instance()->BeginFrame();
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        primary->BeginUpdate();
        {
            // Written as they are, alpha included, as the world pass leaves them.
            RenderStateStack states;
            states.Set(rwRENDERSTATESRCBLEND, static_cast<uintptr_t>(rwBLENDONE));
            states.Set(rwRENDERSTATEDESTBLEND, static_cast<uintptr_t>(rwBLENDZERO));
            for (int i = 0; i < 64; ++i)
            {
                const float x = static_cast<float>((i * 97) % (g_width - 64));
                const float y = static_cast<float>((i * 61) % (g_height - 64));
                // Even quads get alpha 0.008, about 2 of 255 and so under the glow limit of 5; odd
                // ones get 255. That makes 32 of the 64 glow.
                DrawQuad2D(Rect(x, y, 64, 64), Color(1.0f, 0.8f, 0.4f, i % 2 == 0 ? 0.008f : 1.0f));
            }
        }
        // Runs after the inner block has ended the scope of its blend states, but still inside the
        // camera update.
        effects.Run(true);
        primary->EndUpdate();
        Present(camera);
    };
    frame();
    FrameTimes times;
    for (auto _ : state)
        times.Run(frame);
    times.Report(state);
}
BENCHMARK(FullscreenGlow)->Unit(benchmark::kMillisecond)->UseRealTime();

// Takes "--size=WIDTHxHEIGHT" out of the arguments; false when it is malformed.
bool TakeSize(int& argc, char** argv)
{
    const char* const kOption = "--size=";
    // Starts at 1 to keep the program name. Other arguments move down over the removed ones, so
    // their order is preserved.
    int kept = 1;
    bool ok = true;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kOption, std::strlen(kOption)) != 0)
        {
            argv[kept++] = argv[i];
            continue;
        }
        int width = 0;
        int height = 0;
        char rest = 0;
        // Exactly two conversions are accepted. "800x600" gives 2, "800" gives 1, and "800x600a"
        // gives 3 because the trailing character fills rest.
        if (std::sscanf(argv[i] + std::strlen(kOption), "%dx%d%c", &width, &height, &rest) != 2 || width < 32 ||
            height < 32 || width > 8192 || height > 8192)
        {
            std::fprintf(stderr, "render_bench: bad size \"%s\" (expected WIDTHxHEIGHT, 32 to 8192)\n", argv[i]);
            // Scanning goes on after a bad size, so each malformed one is reported before the
            // program gives up.
            ok = false;
            continue;
        }
        // When the option is repeated, the last valid size wins.
        g_width = width;
        g_height = height;
    }
    argc = kept;
    return ok;
}
}

int main(int argc, char** argv)
{
    // As the game does at start-up.
    platform::TuneHeapForSteadyFrames();
    // Has to run before Google Benchmark sees the arguments, since --size would be reported as
    // unrecognized. A bad size or an unknown argument ends the program with status 2.
    if (!TakeSize(argc, argv))
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
