/*
 * Times reading a generated configuration from memory into Settings, and looking up one value in
 * the result. Both benchmarks work on their own copy of the same text, which is built once on
 * first use. The first parses afresh in each iteration; the second parses once before its loop, so
 * just the lookup is timed.
 */
#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/Settings.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// A configuration of a few thousand lines with comments and sections.
const std::string& GeneratedSettings()
{
    static const std::string text = [] {
        std::string settings = "# generated configuration\n";
        for (int section = 0; section < 50; ++section)
        {
            settings += "SECTION font" + std::to_string(section) + "\n";
            for (int line = 0; line < 80; ++line)
            {
                settings += "  key" + std::to_string(line) + "\t" + std::to_string(line * 3) + " 0.5 1.25\n";
                // Keys 0, 10 and so on to 70 add a comment and a blank line, so a section has 1 +
                // 80 + 16 + 1 = 98 lines and the whole text 4901.
                if (line % 10 == 0)
                    settings += "# comment\n\n";
            }
            settings += "ENDSECTION\n";
        }
        return settings;
    }();
    return text;
}

void SettingsRead(benchmark::State& state)
{
    std::string text = GeneratedSettings();
    for (auto _ : state)
    {
        MemFile file;
        file.attach(reinterpret_cast<unsigned char*>(text.data()), static_cast<int>(text.size()), false);
        Settings settings;
        settings.Read(&file);
        benchmark::DoNotOptimize(settings.GetLineCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(SettingsRead)->Unit(benchmark::kMillisecond);

void SettingsLookup(benchmark::State& state)
{
    std::string text = GeneratedSettings();
    MemFile file;
    file.attach(reinterpret_cast<unsigned char*>(text.data()), static_cast<int>(text.size()), false);
    Settings settings;
    settings.Read(&file);
    // The last key of the last section, asked for in upper case where the text has key79.
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.GetInt("KEY79", "font49"));
}
BENCHMARK(SettingsLookup);
}
