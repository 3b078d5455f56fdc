#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "platform/os/HeapTuning.h"

#include <pugixml.hpp>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Parses the same bytes with our reader and with pugixml (load_buffer, its
// default options), checks that both see the same tree, and prints the median
// time of each and their ratio. Times are noisy on a shared machine; the
// ratio of one run is what to compare.
namespace
{
// Menu-screen-like XML of about the given size: screens of groups with
// items, labels, comments and bracketed values, every value quoted.
std::string MenuXml(size_t targetSize)
{
    std::string xml = "<!-- generated menu screens -->\n<Screens version=\"3\">\n";
    int group = 0;
    while (xml.size() < targetSize)
    {
        xml += "  <Group name=\"group" + std::to_string(group) + "\" visible=\"true\" condition=\"[flag]\">\n";
        for (int item = 0; item < 20; ++item)
        {
            xml += "    <Item name=\"item" + std::to_string(item) + "\" x=\"" + std::to_string(item * 32) + "\" y='" +
                   std::to_string(group) + "' text=\"Play the game\" font=\"hud\"/>\n";
        }
        xml += "    <!-- a comment between groups -->\n    <Label colour=\"0xFFFFFFFF\">Some text inside</Label>\n";
        xml += "  </Group>\n";
        ++group;
    }
    xml += "</Screens>\n";
    return xml;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            out += c;
    }
    return out;
}

// Tags, attributes in order, element children in order and the non-blank
// characters of the text. pugixml keeps the brackets that our reader turns
// into angle brackets, and only we keep blank text.
bool SameTree(const XmlNode& ours, const pugi::xml_node& theirs)
{
    if (ours.GetTag() != theirs.name())
        return false;
    int index = 0;
    for (const pugi::xml_attribute& attribute : theirs.attributes())
    {
        std::string value = attribute.value();
        std::replace(value.begin(), value.end(), '[', '<');
        std::replace(value.begin(), value.end(), ']', '>');
        if (index >= ours.GetAttributeCount() || ours.GetAttributeAt(index).name != attribute.name() ||
            ours.GetAttributeAt(index).value != value)
            return false;
        ++index;
    }
    if (index != ours.GetAttributeCount())
        return false;

    std::string text;
    index = 0;
    for (const pugi::xml_node& child : theirs.children())
    {
        if (child.type() == pugi::node_pcdata)
        {
            text += child.value();
            continue;
        }
        if (child.type() != pugi::node_element)
            continue;
        if (index >= ours.GetChildCount() || !SameTree(*ours.GetChild(index), child))
            return false;
        ++index;
    }
    return index == ours.GetChildCount() && WithoutBlanks(ours.GetText()) == WithoutBlanks(text);
}

// Keeps every parse's result observable.
volatile size_t g_sink = 0;

// Processor time of this (single-threaded) program: less disturbed than the
// wall clock by other work on a shared machine.
double Seconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Seconds per call of parse, from a batch of calls.
template <class Parse>
double BatchSeconds(Parse parse, int batch)
{
    const double start = Seconds();
    for (int i = 0; i < batch; ++i)
        parse();
    return (Seconds() - start) / batch;
}

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

struct Input
{
    std::string name;
    std::string bytes;
};

bool Measure(const Input& input, double& worstRatio)
{
    const std::string& bytes = input.bytes;
    XmlParser parser;
    std::unique_ptr<XmlNode> ours = parser.ParseText(bytes.data(), static_cast<int>(bytes.size()));
    pugi::xml_document theirs;
    const pugi::xml_parse_result result = theirs.load_buffer(bytes.data(), bytes.size());
    if (ours == nullptr || !result || !SameTree(*ours, theirs.document_element()))
    {
        std::printf("%-12s the two parsers disagree (pugixml: %s)\n", input.name.c_str(), result.description());
        return false;
    }

    // Enough parses per sample to last several milliseconds; the two
    // parsers take turns, so that a slow spell of the machine hits both.
    const int batch = std::max(1, static_cast<int>(16'000'000 / (bytes.size() + 1)));
    const int rounds = 21;
    std::vector<double> oursSamples;
    std::vector<double> theirsSamples;
    for (int round = 0; round < rounds; ++round)
    {
        oursSamples.push_back(BatchSeconds(
            [&] {
                XmlParser each;
                std::unique_ptr<XmlNode> root = each.ParseText(bytes.data(), static_cast<int>(bytes.size()));
                g_sink = g_sink + static_cast<size_t>(root->GetChildCount());
            },
            batch));
        theirsSamples.push_back(BatchSeconds(
            [&] {
                pugi::xml_document document;
                document.load_buffer(bytes.data(), bytes.size());
                g_sink = g_sink + (document.first_child().empty() ? 0 : 1);
            },
            batch));
    }
    const double oursSeconds = Median(oursSamples);
    const double theirsSeconds = Median(theirsSamples);
    const double ratio = oursSeconds / theirsSeconds;
    worstRatio = std::max(worstRatio, ratio);
    std::printf("%-12s %9zu bytes  ours %8.3f ms  pugixml %8.3f ms  ratio %.2f\n", input.name.c_str(), bytes.size(),
                oursSeconds * 1000.0, theirsSeconds * 1000.0, ratio);
    return true;
}
}

int main()
{
    // As the game does at start-up; both parsers run with it.
    platform::TuneHeapForSteadyFrames();
    std::vector<Input> inputs;
    inputs.push_back({"menu 1 MB", MenuXml(1 << 20)});
    inputs.push_back({"menu 4 MB", MenuXml(4 << 20)});
    inputs.push_back({"items.xml", FileBytes(PW_SOURCE_DIR "/data/pc/shared/items.xml")});

    double worstRatio = 0.0;
    bool agreed = true;
    for (const Input& input : inputs)
        agreed = Measure(input, worstRatio) && agreed;
    std::printf("slowest ratio (our time / pugixml's): %.2f\n", worstRatio);
    return agreed ? 0 : 1;
}
