#include "core/FileSystem.h"
#include "fuzz/common/ScratchFolder.h"
#include "platform/os/MessageBox.h"
#include "states/Gesture.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// The strokes a player draws in the tricks game: lines, a circle and a
// zigzag, with the game's resample count and stroke capacity.
void DrawStrokes(const GestureSet& set)
{
    constexpr int kDirections = 20;
    constexpr int kCapacity = 90;
    Stroke stroke(kDirections, kCapacity);
    GestureTemplate candidate(kDirections);
    int64_t sum = 0;
    for (int shape = 0; shape < 4; ++shape)
    {
        stroke.Reset();
        for (int i = 0; i < 40; ++i)
        {
            const double angle = i * 0.157;
            switch (shape)
            {
            case 0: stroke.AddPoint(20 + i * 5, 100); break;
            case 1: stroke.AddPoint(120, 180 - i * 4); break;
            case 2:
                stroke.AddPoint(128 + static_cast<int>(60 * std::cos(angle)), 96 + static_cast<int>(60 * std::sin(angle)));
                break;
            default: stroke.AddPoint(10 + i * 6, (i % 4 < 2) ? 40 + i * 3 : 160 - i * 2); break;
            }
        }
        stroke.ToTemplate(candidate);
        float score = 0.0f;
        const GestureTemplate* closest = set.FindClosest(candidate, &score);
        if (closest != nullptr && closest->GetName() != nullptr)
            sum += static_cast<int64_t>(std::char_traits<char>::length(closest->GetName()));
    }
    // Every template against itself, as a stroke that drew it exactly.
    for (int i = 0; i < set.GetCount(); ++i)
    {
        const GestureTemplate& gesture = set.GetTemplate(i);
        const GestureTemplate* closest = set.FindClosest(gesture, nullptr);
        sum += closest != nullptr ? int64_t{closest->GetPointCount()} + gesture.GetBounds().width : 0;
    }
    (void)sum;
}
}

// Reads arbitrary bytes as the tricks game's gesture template file, then
// recognises a few drawn strokes against the templates loaded, as the game
// does when the player lifts the stylus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = [] {
        platform::SetMessageBoxSink([](const char*, const char*) {});
        return FuzzScratchFolder("gestures");
    }();
    if (size > 1 << 16)
        return 0;
    {
        std::ofstream file(folder / "tricks.gestures", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileSystem::Instance()->RemoveShortcut("<FZ>");
    FileSystem::Instance()->AddShortcut("<FZ>", folder.string());

    GestureSet set(8);
    set.Load("<FZ>\\tricks.gestures");
    DrawStrokes(set);
    return 0;
}
