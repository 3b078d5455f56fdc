// Frames per second of the GL renderer on the offscreen context (or the
// display when SDL_VIDEODRIVER says so): many 2D quads per frame, and one
// clump drawn many times per frame.

#include "graphics/ImmediateDraw.h"
#include "graphics/RwGraphics.h"
#include "platform/os/Window.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RwCameraUpdate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The engine on a window of its own, started on first use.
RwCamera* Camera()
{
    static std::unique_ptr<platform::Window> window;
    if (window == nullptr)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowDesc desc;
        desc.title = "render bench";
        desc.width = kWidth;
        desc.height = kHeight;
        window = platform::Window::Create(desc);
        if (window == nullptr)
            return nullptr;
        RwGraphics* graphics = RwGraphics::Instance();
        graphics->screenWidth = kWidth;
        graphics->screenHeight = kHeight;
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
        const float theta = static_cast<float>(M_PI) * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * static_cast<float>(M_PI) * static_cast<float>(s) / static_cast<float>(segments);
            const RwV3d n = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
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
            const float x = static_cast<float>((i * 37) % (kWidth - 16));
            const float y = static_cast<float>((i * 53) % (kHeight - 16));
            DrawQuad2D(Rect(x, y, 16, 16), Color(1.0f, 0.5f, 0.25f, 0.5f));
        }
        RwCameraEndUpdate(camera);
        Present(camera);
    };
    // The driver builds its shader variants on the first frame.
    frame();
    for (auto _ : state)
        frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
            const RwV3d position = {static_cast<float>(i % 20) * 2.0f - 19.0f,
                                    static_cast<float>(i / 20 % 15) * 2.0f - 14.0f, static_cast<float>(i / 300) * 2.0f};
            RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
            RpClumpRender(clump);
        }
        RwCameraEndUpdate(camera);
        Present(camera);
    };
    drawFrame();
    for (auto _ : state)
        drawFrame();
    RpClumpDestroy(clump);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = draws;
}
BENCHMARK(ClumpDraws)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
}
