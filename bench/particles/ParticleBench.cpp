// Frames per second of 10,000 particles stepped and drawn each frame on the
// offscreen context (or the display when SDL_VIDEODRIVER says so), at
// 1024 x 768: the particle system of billboard particles and the fast
// system of pooled records. Google Benchmark's arguments apply.

#include "graphics/Immediate3DCache.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"
#include "platform/os/Window.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"
#include "scene/FastParticleSystem.h"
#include "scene/ParticleFactory.h"
#include "scene/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kParticles = 10000;
constexpr float kFrameSeconds = 1.0f / 60.0f;
// The 150 warm-up frames cover 2.5 seconds, longer than this lifetime, so particles are already
// dying and being replaced when timing starts.
constexpr float kLifetime = 2.0f;
// Enough frames of emission that the pool stays full.
constexpr int kWarmUpFrames = 150;

// The engine on an offscreen window with the camera 40 units back from the
// particles, and a small texture "spark" in the current dictionary; null
// when there is no OpenGL context.
RwCamera* StartEngine()
{
    // Static, so both benchmarks share one engine and only the first call starts it. If start-up
    // fails after the window exists, camera stays null and later calls return null again without
    // retrying.
    static std::unique_ptr<platform::Window> window;
    static RwCamera* camera = nullptr;
    if (window != nullptr)
        return camera;
    // The last argument 0 keeps a value already in the environment, which is how a run on the real
    // display is chosen. It must be set before the window is created.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::WindowDesc desc;
    desc.title = "particle bench";
    desc.width = kWidth;
    desc.height = kHeight;
    window = platform::Window::Create(desc);
    RwGraphics* graphics = RwGraphics::Instance();
    if (window == nullptr)
        return nullptr;
    graphics->screenWidth = kWidth;
    graphics->screenHeight = kHeight;
    graphics->SetWindow(window.get(), -1);
    if (!graphics->Initialise())
        return nullptr;
    graphics->CreateCamera();
    graphics->SetCamera(graphics->GetPrimaryCamera(), false);
    camera = graphics->GetPrimaryCamera()->GetRwCamera();
    const RwV3d back = {0, 0, -40};
    RwFrameTranslate(RwCameraGetFrame(camera), &back, rwCOMBINEREPLACE);
    Immediate3DCache::Instance()->Init();

    RwTexDictionary* dictionary = RwTexDictionaryCreate();
    RwTexture* spark = RwTextureCreate(RwRasterCreate(32, 32, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
    // This name is the link to the benchmarks: one looks the texture up as "spark", the other
    // passes the same name to its system.
    RwTextureSetName(spark, "spark");
    RwTexDictionaryAddTexture(dictionary, spark);
    RwTexDictionarySetCurrent(dictionary);
    return camera;
}

// Runs frame after frame: clear, step, draw, present.
template <class System>
void RunFrames(benchmark::State& state, RwCamera* camera, System& system, int (*alive)(const System&))
{
    // System needs only Update and Render; alive supplies the particle count because the two
    // systems name that getter differently.
    const RwRGBA black = {0, 0, 0, 255};
    auto frame = [&] {
        RwGraphics::Instance()->BeginFrame();
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
        system.Update(kFrameSeconds);
        system.Render();
        RwCameraEndUpdate(camera);
        RwGraphics::Instance()->EndFrame(true);
    };
    // Warm-up frames run outside the state loop, so neither the filling of the pool nor first-use
    // costs enter the timing.
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    for (auto _ : state)
        frame();
    // Read after the last frame, this shows whether the run really carried the intended load.
    state.counters["particles"] = alive(system);
    // A rate counter is divided by the elapsed time, which is wall time here because both
    // benchmarks are registered with UseRealTime.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BillboardParticles(benchmark::State& state)
{
    RwCamera* camera = StartEngine();
    if (camera == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Texture* spark = TextureManager::Instance()->GetTexture("spark", nullptr, false);
    // Declared before the system that is given its address, so it is destroyed after it.
    BillboardParticleFactory factory;
    factory.Init(spark, rwBLENDSRCALPHA, rwBLENDONE, 1, 1);
    ParticleSystem system;
    system.SetParticleFactory(&factory);
    system.SetMaxParticles(kParticles);
    // 10000 / 2 * 1.1 is 5500 particles per second. Over a two-second lifetime that would sustain
    // 11000, so the maximum of 10000 is the limit and the count stays at it.
    system.SetEmitterSpeed(kParticles / kLifetime * 1.1f);
    system.GetPositionEmitter().ChangeType(VectorEmitter::kBox);
    // The cast relies on the ChangeType call just before it; the emitter has to be a box by now.
    static_cast<BoxEmitter*>(system.GetPositionEmitter().GetEmitter())->Set(Vector3(), Vector3(15, 10, 5));
    system.GetVelocityEmitter().ChangeType(VectorEmitter::kSphere);
    static_cast<SphereEmitter*>(system.GetVelocityEmitter().GetEmitter())->Set(Vector3(), 2.0f);
    // No ChangeType precedes the size and lifetime casts, so they depend on those emitters being
    // constant ones from the start.
    static_cast<ConstantEmitter*>(system.GetSizeEmitter().GetEmitter())->SetValue(0.2f);
    static_cast<ConstantEmitter*>(system.GetLifetimeEmitter().GetEmitter())->SetValue(kLifetime);
    // The template argument is spelled out because a lambda converts to the function pointer
    // parameter only once System is known.
    RunFrames<ParticleSystem>(state, camera, system, [](const ParticleSystem& s) { return s.GetParticleCount(); });
}
BENCHMARK(BillboardParticles)->Unit(benchmark::kMillisecond)->UseRealTime();

void FastParticles(benchmark::State& state)
{
    RwCamera* camera = StartEngine();
    if (camera == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    FastParticleSystem system;
    system.SetNumParticles(kParticles);
    system.SetTextureNames("spark", "");
    // The same 5500 per second as in the billboard benchmark, so the two systems carry comparable
    // loads.
    system.SetEmissionRate(kParticles / kLifetime * 1.1f);
    system.GetPositionEmitter().ChangeType(VectorEmitter::kBox);
    static_cast<BoxEmitter*>(system.GetPositionEmitter().GetEmitter())->Set(Vector3(), Vector3(15, 10, 5));
    system.GetVelocityEmitter().ChangeType(VectorEmitter::kSphere);
    static_cast<SphereEmitter*>(system.GetVelocityEmitter().GetEmitter())->Set(Vector3(0, 5, 0), 2.0f);
    static_cast<ConstantEmitter*>(system.GetSizeEmitter().GetEmitter())->SetValue(0.2f);
    static_cast<ConstantEmitter*>(system.GetLifetimeEmitter().GetEmitter())->SetValue(kLifetime);
    // Comes after the particle count, textures and emitters are set and before the first Update.
    system.Allocate();
    RunFrames<FastParticleSystem>(state, camera, system,
                                  [](const FastParticleSystem& s) { return s.GetAliveCount(); });
}
BENCHMARK(FastParticles)->Unit(benchmark::kMillisecond)->UseRealTime();
}
