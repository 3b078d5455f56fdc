// Frames per second of the house and the courtyard as the game runs them
// (input, the program's update and render, the picture presented) at
// 1024 x 768 on the offscreen context, or the display when SDL_VIDEODRIVER
// names one, on the built game root with a healthy new career. Beside the
// rate: the median and the slowest frame, and `outside_driver_pct`, the
// same frames timed with the do-nothing renderer backend over their time with
// OpenGL: the share of a frame that is our own code rather than the driver.
// Google Benchmark's arguments apply.

#include "platform/os/HeapTuning.h"
#include "platform/rw/RwBackend.h"
#include "tests/harness/ScreenHarness.h"
#include "tests/states/StateTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Frames of each screen before the timing: the fade in and the first loads.
constexpr int kSettleSeconds = 3;
constexpr int kOwnFrames = 60;

double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void ScreenFrames(benchmark::State& state, const char* screen)
{
    // As the game does at start-up: steadier frame times on llvmpipe.
    platform::TuneHeapForSteadyFrames();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GameData::SetHooks(ProgramCareerHooks());
    ScreenHarness::Options options = HouseScreenOptions();
    options.width = kWidth;
    options.height = kHeight;
    ScreenHarness harness(options);
    if (!harness.Start(screen))
    {
        state.SkipWithError("the screen could not be started on the game root");
        return;
    }
    // No warning box or unlock text comes up while the frames are timed.
    MakeHealthyPet();
    GameData::Instance()->UnlockAll();
    harness.Steps(kSettleSeconds * 30);
    if (harness.CurrentState() != screen)
    {
        state.SkipWithError("the screen left by itself");
        return;
    }

    std::vector<double> frames;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        harness.Step();
        frames.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["median_ms"] = median;
    state.counters["slowest_ms"] = frames.back();

    std::unique_ptr<RwBackend> gl = RwSetBackend(nullptr);
    const auto start = std::chrono::steady_clock::now();
    harness.Steps(kOwnFrames);
    const double own = Milliseconds(std::chrono::steady_clock::now() - start) / kOwnFrames;
    RwSetBackend(std::move(gl));
    state.counters["outside_driver_pct"] = median > 0.0 ? std::min(100.0, 100.0 * own / median) : 0.0;
    state.SetLabel("1024x768");
}
BENCHMARK_CAPTURE(ScreenFrames, House, "MiniGameMenuState")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ScreenFrames, Courtyard, "MainMenuState")->Unit(benchmark::kMillisecond)->UseRealTime();
}
