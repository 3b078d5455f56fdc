/*
 * Pins down the settings text that AsciiSerializer writes and how forgivingly it reads it back.
 * The same Serialize method of a test object serves both directions, and the serializer's mode
 * decides whether fields are written or filled. Reading first turns the text into a flat list of
 * entries with depths, and a cursor then moves over that list as sections are opened and keys are
 * asked for. Several results depend on where the cursor stands, so the order of the calls in a
 * test matters. Text comes either from a file in a temporary folder or straight from memory.
 */
#include "core/AsciiSerializer.h"
#include "core/Color.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

#include "LogCapture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Test objects at namespace scope so their class names read plainly in the
// "class type" lines.
class AsciiTestBulb : public Object
{
public:
    void Serialize(Serializer& serializer, const char* section) override
    {
        // Counted so that a test can tell whether the lamp's nested object was serialized at all.
        ++visits;
        serializer.BeginSection("Bulb", section);
        serializer.Int("watts", &watts);
        serializer.Float("hours", &hours);
        serializer.EndSection();
    }

    int watts = 40;
    float hours = 0.0f;
    int visits = 0;
};

// Has one field of each value kind plus a nested object. The hints between them must leave no
// trace in the text.
class AsciiTestLamp : public Object
{
public:
    void Serialize(Serializer& serializer, const char* section) override
    {
        serializer.BeginSection("Lamp", section);
        serializer.Hint("combobox [low][medium][high]", "");
        serializer.Int("count", &count);
        serializer.Bool("on", &on);
        serializer.Hint("angle", "");
        serializer.Float("brightness", &brightness);
        serializer.Hint("filename [Bitmap|*.bmp|All|*.*]", "");
        serializer.String("label", &label);
        serializer.Vector("position", &position);
        serializer.Color("tint", &tint);
        serializer.Quaternion("rotation", &rotation);
        serializer.SerializeObject("bulb", &bulb);
        serializer.EndSection();
    }

    int count = 0;
    bool on = false;
    float brightness = 0.0f;
    std::string label;
    Vector3 position;
    Color tint;
    Quaternion rotation;
    AsciiTestBulb bulb;
};

namespace
{
// The values are picked to be awkward: a negative count, quotes inside the label, and floats with
// no exact decimal form. The plain fields all differ from their defaults, so a value that was not
// read shows up.
AsciiTestLamp FilledLamp()
{
    AsciiTestLamp lamp;
    lamp.count = -3;
    lamp.on = true;
    lamp.brightness = 0.1f;
    lamp.label = "Reading \"corner\" lamp";
    lamp.position = Vector3(1.0f, -2.5f, 1234.5678f);
    lamp.tint = Color(0.25f, 0.5f, 0.75f, 0.125f);
    lamp.rotation = Quaternion(0.5f, -0.5f, 0.5f, -0.5f);
    lamp.bulb.watts = 60;
    lamp.bulb.hours = 1.5f;
    return lamp;
}

// Four spaces per depth, six decimals for floats, inner quotes left unescaped, and a blank line
// after each closing brace. 1234.5678f prints as 1234.567749 because that is the nearest float.
// The class type line stands only before the nested object, not before the outer one.
const char* const kFilledLampText =
    "[Lamp] \"Desk\"\n"
    "{\n"
    "    \"count\" -3\n"
    "    \"on\" 1\n"
    "    \"brightness\" 0.100000\n"
    "    \"label\" \"Reading \"corner\" lamp\"\n"
    "    \"position\" 1.000000 -2.500000 1234.567749\n"
    "    \"tint\" 0.250000 0.500000 0.750000 0.125000\n"
    "    \"rotation\" 0.500000 -0.500000 0.500000 -0.500000\n"
    "    class type: \"class AsciiTestBulb\"\n"
    "    [Bulb] \"bulb\"\n"
    "    {\n"
    "        \"watts\" 60\n"
    "        \"hours\" 1.500000\n"
    "    }\n"
    "\n"
    "}\n"
    "\n";

void ExpectSameLamp(const AsciiTestLamp& read, const AsciiTestLamp& written)
{
    EXPECT_EQ(read.count, written.count);
    EXPECT_EQ(read.on, written.on);
    // The tolerances allow for the six decimals of the text, and are wider for the position, where
    // a float near 1234 is itself coarser.
    EXPECT_NEAR(read.brightness, written.brightness, 1e-6);
    EXPECT_EQ(read.label, written.label);
    EXPECT_NEAR(read.position.x, written.position.x, 1e-4);
    EXPECT_NEAR(read.position.y, written.position.y, 1e-4);
    EXPECT_NEAR(read.position.z, written.position.z, 1e-3);
    EXPECT_FLOAT_EQ(read.tint.r, written.tint.r);
    EXPECT_FLOAT_EQ(read.tint.g, written.tint.g);
    EXPECT_FLOAT_EQ(read.tint.b, written.tint.b);
    EXPECT_FLOAT_EQ(read.tint.a, written.tint.a);
    EXPECT_FLOAT_EQ(read.rotation.w, written.rotation.w);
    EXPECT_FLOAT_EQ(read.rotation.x, written.rotation.x);
    EXPECT_FLOAT_EQ(read.rotation.y, written.rotation.y);
    EXPECT_FLOAT_EQ(read.rotation.z, written.rotation.z);
    EXPECT_EQ(read.bulb.watts, written.bulb.watts);
    EXPECT_FLOAT_EQ(read.bulb.hours, written.bulb.hours);
}

// A reading serializer over text in memory (lines come without their newline).
class TextReader
{
public:
    explicit TextReader(std::string text) : m_text(std::move(text))
    {
        // Attaches m_text, the member, and not the parameter, which has already been moved from.
        m_file.attach(reinterpret_cast<unsigned char*>(m_text.data()), static_cast<int>(m_text.size()), false);
        m_serializer = std::make_unique<AsciiSerializer>(&m_file, false);
    }
    AsciiSerializer& operator*() { return *m_serializer; }
    AsciiSerializer* operator->() { return m_serializer.get(); }

private:
    // The order of these members matters: they are destroyed from the bottom up, so the serializer
    // goes first, then the file, and last the text it was attached to.
    std::string m_text;
    MemFile m_file;
    std::unique_ptr<AsciiSerializer> m_serializer;
};

void ReadFromText(const std::string& text, Object& object, const char* section)
{
    // The reader lives only for this call; what was read stays in the object.
    TextReader reader(text);
    object.Serialize(*reader, section);
}

// Writes the object to object.txt and returns the text. The file stays in the folder, so a test
// can open it again afterwards.
std::string WriteToDisk(TempFolder& folder, Object& object, const char* section)
{
    File* file = FileSystem::Instance()->OpenWriteText(folder.Disk("object.txt"), false);
    // EXPECT and an early return, since ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return "";
    {
        // The inner block ends the serializer's life before the file is closed below.
        AsciiSerializer writer(file, true);
        EXPECT_TRUE(writer.IsWriting());
        EXPECT_FALSE(writer.IsReading());
        object.Serialize(writer, section);
    }
    FileSystem::Instance()->Close(file);
    return folder.Read("object.txt");
}
}

TEST(AsciiSerializerTest, WritesTheSettingsTextFormat)
{
    TempFolder folder;
    AsciiTestLamp lamp = FilledLamp();
    EXPECT_EQ(WriteToDisk(folder, lamp, "Desk"), kFilledLampText);
}

TEST(AsciiSerializerTest, RoundTripThroughADiskFileRestoresEveryKind)
{
    TempFolder folder;
    AsciiTestLamp written = FilledLamp();
    WriteToDisk(folder, written, "Desk");

    // Lines from disk keep their newline; from memory they do not. Both read.
    AsciiTestLamp fromDisk;
    File* file = FileSystem::Instance()->OpenReadText(folder.Disk("object.txt"), false);
    ASSERT_NE(file, nullptr);
    {
        // Scoped like the writer, so the reader is gone before its file is closed.
        AsciiSerializer reader(file, false);
        EXPECT_TRUE(reader.IsReading());
        fromDisk.Serialize(reader, "Desk");
        EXPECT_FALSE(reader.IsSectionMissing());
    }
    FileSystem::Instance()->Close(file);
    ExpectSameLamp(fromDisk, written);

    AsciiTestLamp fromMemory;
    ReadFromText(kFilledLampText, fromMemory, "Desk");
    ExpectSameLamp(fromMemory, written);
}

TEST(AsciiSerializerTest, EntriesInAnotherOrderMissingOrExtraStillRead)
{
    // The lamp asks for count first, yet it stands behind the rotation and the nested bulb, and
    // the bulb's own two keys are swapped as well. The unknown key has to be passed over.
    const std::string text = "[Lamp] \"Desk\"\n{\n"
                             "    \"unknown\" 5\n"
                             "    \"rotation\" 1 0 0 0\n"
                             "    [Bulb] \"bulb\"\n    {\n        \"hours\" 2.5\n        \"watts\" 75\n    }\n\n"
                             "    \"label\" \"x\"\n"
                             "    \"count\" 12\n"
                             "    \"position\" 1 2 3\n"
                             "}\n";
    // Starts from the filled lamp so that the keys absent from the text can be seen to keep their
    // values.
    AsciiTestLamp lamp = FilledLamp();
    ReadFromText(text, lamp, "Desk");
    EXPECT_EQ(lamp.count, 12);
    EXPECT_EQ(lamp.label, "x");
    EXPECT_FLOAT_EQ(lamp.position.z, 3.0f);
    EXPECT_FLOAT_EQ(lamp.rotation.w, 1.0f);
    EXPECT_EQ(lamp.bulb.watts, 75);
    EXPECT_FLOAT_EQ(lamp.bulb.hours, 2.5f);
    // Missing keys leave the values alone.
    EXPECT_TRUE(lamp.on);
    EXPECT_FLOAT_EQ(lamp.brightness, 0.1f);
    EXPECT_FLOAT_EQ(lamp.tint.a, 0.125f);
}

TEST(AsciiSerializerTest, ValueConversions)
{
    struct Case
    {
        const char* line;
        int expectedInt;
        bool expectedBool;
        float expectedFloat;
    };
    // Numbers are read the C way: "true" is no number and reads 0.
    const std::vector<Case> cases = {
        {"\"v\" 42", 42, true, 42.0f},
        {"\"v\" -7.9", -7, true, -7.9f},
        {"\"v\" true", 0, false, 0.0f},
        {"\"v\" 0", 0, false, 0.0f},
        {"\"v\" 99999999999", 2147483647, true, 99999999999.0f},
        {"\"v\"", 0, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The line appears three times because each read uses up one entry: Int takes the first,
        // Bool the second and Float the third.
        const std::string text = std::string("[T] \"n\"\n{\n") + c.line + "\n" + c.line + "\n" + c.line + "\n}\n";
        TextReader reader(text);
        int i = -1;
        // Starts as the opposite of the expected value, and the numbers start at -1, which no case
        // expects, so a read that did nothing would fail.
        bool b = !c.expectedBool;
        float f = -1.0f;
        reader->BeginSection("T", "n");
        reader->Int("v", &i);
        reader->Bool("v", &b);
        reader->Float("v", &f);
        EXPECT_EQ(i, c.expectedInt);
        EXPECT_EQ(b, c.expectedBool);
        EXPECT_FLOAT_EQ(f, c.expectedFloat);
    }
}

TEST(AsciiSerializerTest, StringsVectorsColoursAndQuaternionsFromShortOrOddValues)
{
    // A string runs from its first quote to the last one on the line, so inner quotes survive.
    // Without a pair of quotes the value counts as malformed and the old string stays.
    const std::string text = "[T] \"n\"\n{\n"
                             "\"quoted\" \"say \"hi\" now\"\n"
                             "\"unclosed\" \"no end\n"
                             "\"bare\" plain\n"
                             "\"short vector\" 1 2\n"
                             "\"tabbed vector\" 1\t2\t3\n"
                             "\"short colour\" 0.5 0.25\n"
                             "\"short rotation\" 0.5\n"
                             "}\n";
    // No section is opened here; the keys are still found among its entries.
    TextReader reader(text);
    std::string quoted = "old";
    std::string unclosed = "old";
    std::string bare = "old";
    // The nines tell a kept component from one set to 0. The kinds differ: a vector with too few
    // numbers is left whole, while a colour or rotation takes what is there and fills the rest
    // with 0.
    Vector3 shortVector(9, 9, 9);
    Vector3 tabbedVector;
    Color shortColour(9.0f, 9.0f, 9.0f, 9.0f);
    Quaternion shortRotation(9, 9, 9, 9);
    reader->String("quoted", &quoted);
    reader->String("unclosed", &unclosed);
    reader->String("bare", &bare);
    reader->Vector("short vector", &shortVector);
    reader->Vector("tabbed vector", &tabbedVector);
    reader->Color("short colour", &shortColour);
    reader->Quaternion("short rotation", &shortRotation);

    EXPECT_EQ(quoted, "say \"hi\" now");
    EXPECT_EQ(unclosed, "old");
    EXPECT_EQ(bare, "old");
    EXPECT_FLOAT_EQ(shortVector.x, 9.0f) << "fewer than three values keep the vector";
    EXPECT_FLOAT_EQ(tabbedVector.z, 3.0f);
    EXPECT_FLOAT_EQ(shortColour.g, 0.25f);
    EXPECT_FLOAT_EQ(shortColour.b, 0.0f) << "missing colour components read as 0";
    EXPECT_FLOAT_EQ(shortColour.a, 0.0f);
    EXPECT_FLOAT_EQ(shortRotation.w, 0.5f);
    EXPECT_FLOAT_EQ(shortRotation.z, 0.0f);
}

TEST(AsciiSerializerTest, ParsedEntries)
{
    // Only five entries come out of this. Opening braces, the class type line, the key without a
    // second quote and the line indented with a tab make none, and neither does anything after the
    // brace that closes the first section.
    TextReader reader("  [Cast] \"Hall\" extra\n"
                      "{\n"
                      "    class type: \"class Ignored\"\n"
                      "    \"no second quote\n"
                      "\t\"tabbed\" 1\n"
                      "    \"a\" 1\n"
                      "    [Light] \"Sun\"\n"
                      "    {\n"
                      "    }\n"
                      "}\n"
                      "[Cast] \"Second\"\n{\n\"b\" 2\n}\n");
    const std::vector<AsciiSerializerEntry>& entries = reader->GetEntries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].kind, AsciiSerializerEntry::kSectionStart);
    // For a section the type is kept as value and the quoted text as name; the word after the name
    // is dropped.
    EXPECT_EQ(entries[0].value, "Cast");
    EXPECT_EQ(entries[0].name, "Hall");
    EXPECT_EQ(entries[0].depth, 0);
    EXPECT_EQ(entries[1].name, "a");
    // The value is the raw rest of the line, leading space included.
    EXPECT_EQ(entries[1].value, " 1");
    EXPECT_EQ(entries[1].depth, 1);
    EXPECT_EQ(entries[1].hash, AsciiSerializer::Hash("a"));
    EXPECT_EQ(entries[2].value, "Light");
    EXPECT_EQ(entries[2].depth, 1);
    EXPECT_EQ(entries[3].kind, AsciiSerializerEntry::kSectionEnd);
    // A closing brace carries the depth of the contents it ends, one more than its section's
    // start: Light starts at 1 and ends at 2.
    EXPECT_EQ(entries[3].depth, 2);
    EXPECT_EQ(entries[4].kind, AsciiSerializerEntry::kSectionEnd);
    EXPECT_EQ(entries[4].depth, 1);
    EXPECT_EQ(entries[4].name, "");
}

TEST(AsciiSerializerTest, FindEntryFastPathSearchAndFailure)
{
    // Two entries share the key k, and deep lies one level further in, so the reads below can show
    // both the step to the next entry and the wider search.
    TextReader reader("[T] \"n\"\n{\n"
                      "\"k\" 1\n"
                      "\"k\" 2\n"
                      "\"other\" 3\n"
                      "[S] \"inner\"\n{\n\"deep\" 4\n}\n"
                      "}\n");
    int value = 0;
    reader->BeginSection("T", "n");
    // A key asked for twice reads the next entry of that name the second time.
    reader->Int("k", &value);
    EXPECT_EQ(value, 1);
    reader->Int("k", &value);
    EXPECT_EQ(value, 2);
    // Out of order: searched from the start of the cursor's run, nested
    // sections included.
    reader->Int("deep", &value);
    EXPECT_EQ(value, 4);
    // A key that is missing leaves the value and the cursor alone.
    const int cursor = reader->GetCursor();
    value = 77;
    reader->Int("missing", &value);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(reader->GetCursor(), cursor);
    // From inside the nested run the search does not climb back out.
    reader->Int("k", &value);
    EXPECT_EQ(value, 77);
    EXPECT_FALSE(reader->FindEntry("other"));
    EXPECT_EQ(reader->GetCursor(), cursor);
}

TEST(AsciiSerializerTest, FindSectionAndTheAnyNameMatch)
{
    TextReader reader("[Cast] \"Hall\"\n{\n"
                      "[Light] \"Sun\"\n{\n\"power\" 1\n}\n"
                      "[Light] \"Moon\"\n{\n\"power\" 2\n}\n"
                      "}\n");
    // At the cursor, any name matches; elsewhere only an exact one.
    EXPECT_TRUE(reader->FindSection("Cast", "***BADHACK***"));
    EXPECT_FALSE(reader->FindSection("Light", "***BADHACK***"));
    EXPECT_EQ(reader->GetCursor(), 0);
    EXPECT_FALSE(reader->FindSection("light", "Sun")) << "types compare exactly";

    reader->BeginSection("Cast", "Hall");
    int power = 0;
    // Moon is read before Sun, against the order of the text: after EndSection the search still
    // covers sections that lie before the cursor.
    reader->BeginSection("Light", "Moon");
    reader->Int("power", &power);
    reader->EndSection();
    EXPECT_EQ(power, 2);
    reader->BeginSection("Light", "Sun");
    reader->Int("power", &power);
    reader->EndSection();
    EXPECT_EQ(power, 1);
    EXPECT_FALSE(reader->IsSectionMissing());

    // Asked for last, since the missing flag has to be seen clear after the good sections and set
    // after this one.
    reader->BeginSection("Light", "Star");
    EXPECT_TRUE(reader->IsSectionMissing());
}

TEST(AsciiSerializerTest, OnlyTheFirstTopLevelSectionIsRead)
{
    AsciiTestBulb bulb;
    // The list ends with the first top-level section, so b never becomes an entry. Watts comes
    // from a, and hours keeps its default instead of becoming 3.
    ReadFromText("[Bulb] \"a\"\n{\n\"watts\" 10\n}\n\n[Bulb] \"b\"\n{\n\"watts\" 20\n\"hours\" 3\n}\n", bulb, "b");
    EXPECT_EQ(bulb.watts, 10) << "the section asked for is not there; its entries are searched from the cursor";
    EXPECT_FLOAT_EQ(bulb.hours, 0.0f);
}

TEST(AsciiSerializerTest, EmptyOrTruncatedFilesAreSafe)
{
    AsciiTestLamp lamp = FilledLamp();
    // No text means no entries: every field keeps its value, and the lamp's nested object is not
    // entered.
    ReadFromText("", lamp, "Desk");
    EXPECT_EQ(lamp.bulb.visits, 0) << "nested objects are not visited without entries";
    ExpectSameLamp(lamp, FilledLamp());

    // Cut after the last value: no closing brace, the cursor runs off the end.
    AsciiTestBulb bulb;
    ReadFromText("[Bulb] \"b\"\n{\n\"watts\" 10\n\"hours\" 2", bulb, "b");
    EXPECT_EQ(bulb.watts, 10);
    EXPECT_FLOAT_EQ(bulb.hours, 2.0f);

    TextReader reader("[Bulb] \"b\"\n{\n\"watts\" 10\n");
    int watts = 0;
    reader->BeginSection("Bulb", "b");
    reader->Int("watts", &watts);
    // The list holds two entries, the section start and watts. Reading watts moves the cursor to
    // 2, one past the last.
    EXPECT_EQ(reader->GetCursor(), static_cast<int>(reader->GetEntries().size()));
    int again = 5;
    reader->Int("watts", &again);
    EXPECT_EQ(again, 5) << "nothing stands at the cursor past the last entry";
    EXPECT_FALSE(reader->FindSection("Bulb", "b"));
    reader->EndSection();
    // One more EndSection than was begun; with the cursor past the end this must do no harm.
    reader->EndSection();
    EXPECT_EQ(watts, 10);

    // Stray closing braces and sections that never open.
    AsciiTestBulb stray;
    // The 3 stands behind closing braces that match nothing and outside any section, so it is not
    // picked up and the default of 40 remains.
    ReadFromText("}\n}\n\"watts\" 3\n[Bulb] \"b\"\n", stray, "b");
    EXPECT_EQ(stray.watts, 40);

    // A section line that lost its closing bracket: the rest of the line is its type.
    TextReader unclosed("[Bulb \"b\"\r\n{\n\"watts\" 7\n}\n");
    ASSERT_EQ(unclosed->GetEntries().size(), 3u);
    EXPECT_EQ(unclosed->GetEntries()[0].value, "Bulb \"b\"");
    EXPECT_EQ(unclosed->GetEntries()[0].name, "b");
    EXPECT_EQ(unclosed->GetEntries()[1].name, "watts");
}

TEST(AsciiSerializerTest, HashOfTheSettingsAndPackNames)
{
    // The number fits a hash that multiplies by 128 and adds the next character: 97 * 128 * 128 +
    // 98 * 128 + 99 = 1601891.
    EXPECT_EQ(AsciiSerializer::Hash("abc"), 1601891u);
    EXPECT_EQ(AsciiSerializer::Hash(""), 0u);
    // A byte of 0x80 or more is widened as a signed byte.
    EXPECT_EQ(AsciiSerializer::Hash("\xe9"), 0xFFFFFFE9u);
    // Both classes must agree on the hash; a change to one alone fails here.
    EXPECT_EQ(AsciiSerializer::Hash("abc"), FileSystem::Hash("abc"));
}

TEST(AsciiSerializerTest, HintsAreIgnoredByTheText)
{
    // A local class will do, because the outermost object writes no class type line and its C++
    // name never reaches the text.
    class Hinted : public Object
    {
    public:
        void Serialize(Serializer& serializer, const char* section) override
        {
            serializer.BeginSection("H", section);
            serializer.Hint("hide", "");
            serializer.Int("a", &a);
            serializer.EndSection();
        }
        int a = 1;
    };
    TempFolder folder;
    Hinted hinted;
    EXPECT_EQ(WriteToDisk(folder, hinted, "h"), "[H] \"h\"\n{\n    \"a\" 1\n}\n\n");

    // An object without a name writes and finds its section under "".
    EXPECT_EQ(WriteToDisk(folder, hinted, nullptr), "[H] \"\"\n{\n    \"a\" 1\n}\n\n");
    Hinted read;
    // The default is 1, the same as the value in the file, so it is cleared first to prove that
    // the read happened.
    read.a = 0;
    ReadFromText(folder.Read("object.txt"), read, nullptr);
    EXPECT_EQ(read.a, 1);
}

TEST(AsciiSerializerTest, EndSectionStepsPastEntriesLeftUnread)
{
    // The nested section holds a key its reader never asks for; closing the
    // section must still leave the cursor on the outer run so the outer
    // value after it is found.
    TextReader reader("[T] \"n\"\n{\n"
                      "[S] \"s\"\n{\n\"a\" 1\n\"extra\" 2\n}\n"
                      "\"after\" 3\n"
                      "}\n");
    int a = 0;
    int after = 0;
    reader->BeginSection("T", "n");
    reader->BeginSection("S", "s");
    reader->Int("a", &a);
    // Passes over the unread key extra as well as the closing brace.
    reader->EndSection();
    reader->Int("after", &after);
    reader->EndSection();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(after, 3);
    EXPECT_FALSE(reader->IsSectionMissing());
}

TEST(AsciiSerializerTest, LinesUpToTheLongestReadWhole)
{
    // A line of 998 characters is one entry; one character more and the
    // string's closing quote is read as a line of its own, so the value is
    // malformed and left as it was.
    struct Case
    {
        size_t lineLength;
        bool readWhole;
    };
    const std::vector<Case> cases = {{997, true}, {998, true}, {999, false}};
    const std::string head = "\"label\" \"";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lineLength);
        // The key, the space and the opening quote take 9 characters and the closing quote 1, so a
        // line of 998 carries 988 characters of content.
        const std::string content(c.lineLength - head.size() - 1, 'x');
        const std::string line = head + content + "\"";
        ASSERT_EQ(line.size(), c.lineLength);
        TextReader reader("[T] \"n\"\n{\n" + line + "\n}\n");
        std::string label = "old";
        reader->BeginSection("T", "n");
        reader->String("label", &label);
        EXPECT_EQ(label, c.readWhole ? content : "old");
    }
}

TEST(AsciiSerializerTest, FalseFlagsWriteZeroAndReadBackFalse)
{
    TempFolder folder;
    AsciiTestLamp written = FilledLamp();
    written.on = false;
    const std::string text = WriteToDisk(folder, written, "Desk");
    EXPECT_NE(text.find("    \"on\" 0\n"), std::string::npos) << text;
    // Starts with the flag on, so only a real read of the 0 can turn it off.
    AsciiTestLamp read = FilledLamp();
    ReadFromText(text, read, "Desk");
    EXPECT_FALSE(read.on);
}
