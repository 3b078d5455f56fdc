/*
 * Drives the text serializer in two stages over the same bytes. First an object asks for its
 * fields, its nested parts and a loosely named section by fixed names; then the entries the
 * serializer reports are looked up by the names and values found in the input. Both stages share
 * one serializer, so the lookups begin in whatever section state the object's calls left behind.
 */
#include "core/AsciiSerializer.h"
#include "core/Color.h"
#include "core/File.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
class FuzzPart : public Object
{
public:
    void Serialize(Serializer& serializer, const char* section) override
    {
        serializer.BeginSection("Part", section);
        serializer.Int("count", &count);
        serializer.String("label", &label);
        serializer.EndSection();
    }

    int count = 0;
    std::string label;
};

// Every entry kind, a nested object, a section found by any name and a
// section that is usually missing.
class FuzzObject : public Object
{
public:
    void Serialize(Serializer& serializer, const char* section) override
    {
        serializer.BeginSection("Object", section);
        serializer.Int("int", &integer);
        serializer.Bool("bool", &flag);
        serializer.Float("float", &real);
        serializer.String("string", &text);
        serializer.Vector("vector", &vector);
        serializer.Color("color", &color);
        serializer.Quaternion("quaternion", &rotation);
        serializer.SerializeObject("part", &part);
        serializer.BeginSection("Part", "***BADHACK***");
        // Fills the same field as both "int" reads, so its final value comes from the last of the
        // three that writes it.
        serializer.Int("count", &integer);
        serializer.EndSection();
        serializer.SerializeObject("second", &second);
        serializer.Int("int", &integer);
        serializer.EndSection();
        serializer.EndSection();
    }

    int integer = 0;
    bool flag = false;
    float real = 0.0f;
    std::string text;
    Vector3 vector;
    Color color;
    Quaternion rotation;
    FuzzPart part;
    FuzzPart second;
};
}

// Reads arbitrary bytes as an object settings text, then looks up every name
// the text holds as an entry and as a section.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy gives attach a writable buffer and, being declared first, is destroyed after the
    // file and the serializer.
    std::vector<unsigned char> bytes(data, data + size);
    MemFile file;
    file.attach(bytes.data(), static_cast<int>(bytes.size()), false);
    AsciiSerializer serializer(&file, false);

    FuzzObject object;
    object.Serialize(serializer, "fuzz");

    const std::vector<AsciiSerializerEntry> entries = serializer.GetEntries();
    size_t asked = 0;
    for (const AsciiSerializerEntry& entry : entries)
    {
        // Counts before testing, so 64 entries are looked up and the 65th ends the loop.
        if (++asked > 64)
            break;
        serializer.FindEntry(entry.name.c_str());
        // The entry's value goes first and its name second; EndSection follows whether or not a
        // section was found.
        serializer.FindSection(entry.value.c_str(), entry.name.c_str());
        serializer.EndSection();
    }
    return 0;
}
