#include "core/AsciiSerializer.h"
#include "core/File.h"
#include "core/Settings.h"
#include "core/XmlParser.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// About 1 MB of menu-screen-like XML: nested groups of items with attributes,
// comments and bracketed values.
const std::string& GeneratedXml()
{
    static const std::string text = [] {
        std::string xml = "<!-- generated menu screens -->\n<Screens version=\"3\">\n";
        int group = 0;
        while (xml.size() < 1024 * 1024)
        {
            xml += "  <Group name=\"group" + std::to_string(group) + "\" visible=true condition=\"[flag]\">\n";
            for (int item = 0; item < 20; ++item)
            {
                xml += "    <Item name=\"item" + std::to_string(item) + "\" x=\"" + std::to_string(item * 32) +
                       "\" y='" + std::to_string(group) + "' text=\"Play the game\" font=hud/>\n";
            }
            xml += "    <!-- a comment between groups -->\n    <Label>Some text inside</Label>\n  </Group>\n";
            ++group;
        }
        xml += "</Screens>\n";
        return xml;
    }();
    return text;
}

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
                if (line % 10 == 0)
                    settings += "# comment\n\n";
            }
            settings += "ENDSECTION\n";
        }
        return settings;
    }();
    return text;
}

void XmlParse(benchmark::State& state)
{
    const std::string& text = GeneratedXml();
    for (auto _ : state)
    {
        XmlParser parser;
        std::unique_ptr<XmlNode> root = parser.ParseText(text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(XmlParse)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.GetInt("KEY79", "font49"));
}
BENCHMARK(SettingsLookup);
}
