/*
 * Checks that the registry makes render objects by name and that their settings survive being
 * written as text and read again. Save and Load send an object through an AsciiSerializer and a
 * file in a temporary folder. The round trip compares the text of an object with the text of a
 * second one loaded from it, which covers the written settings without listing them. The fixture
 * destroys the FileSystem before and after each test, so none inherits open state from another.
 */
#include "graphics/RenderObject.h"

#include "graphics/Fog.h"

#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class RenderObjectRegistryTest : public testing::Test
{
protected:
    void SetUp() override { FileSystem::DestroyInstance(); }
    void TearDown() override { FileSystem::DestroyInstance(); }

    std::string Save(Object& object)
    {
        File* out = FileSystem::Instance()->OpenWriteText(m_folder.Disk("out.txt"));
        // A fatal ASSERT returns without a value, so it cannot be used in a function that returns
        // a string; Load returns nothing and can use it.
        EXPECT_NE(out, nullptr);
        {
            // The inner scope ends the serializer's life before the file it works on is closed.
            AsciiSerializer writer(out, true);
            object.Serialize(writer, object.GetName());
        }
        FileSystem::Instance()->Close(out);
        return m_folder.Read("out.txt");
    }

    void Load(Object& object, const std::string& text)
    {
        m_folder.Write("in.txt", text);
        File* in = FileSystem::Instance()->OpenReadText(m_folder.Disk("in.txt"));
        ASSERT_NE(in, nullptr);
        {
            AsciiSerializer reader(in, false);
            object.Serialize(reader, object.GetName());
        }
        FileSystem::Instance()->Close(in);
    }

    TempFolder m_folder;
};

// Every kind the registry must offer, the start of its settings text and
// how to give it values other than its defaults.
struct ObjectKind
{
    const char* name;
    const char* start;
    // Called on the original only. The copy starts from its defaults, so a setting that is not
    // read back shows up as a difference in the text.
    void (*change)(RenderObject& object);
};
void Unchanged(RenderObject&)
{
}
void ChangeFog(RenderObject& object)
{
    // A cast to a reference throws when the registry made some other type under this name, so the
    // test fails here instead of changing the wrong object.
    Fog& fog = dynamic_cast<Fog&>(object);
    fog.SetEnabled(true);
    fog.SetType(Fog::kExponential2);
    fog.SetColor(Color(0.25f, 0.5f, 0.75f));
    fog.SetDensity(0.01f);
    fog.SetDistance(150.0f);
}
// A billboard takes its values from its owner: it has no text of its own.
const ObjectKind kKinds[] = {
    {"Billboard", "", &Unchanged},
    {"Fog", "[Fog] \"kept\"\n{\n    \"enable\" 1\n    \"type\" 2\n", &ChangeFog},
    {"RenderObjectsList", "[RenderObjectsList] \"kept\"", &Unchanged},
};
}

TEST_F(RenderObjectRegistryTest, EveryKindIsCreatedByNameAndItsSettingsTextRoundTrips)
{
    for (const ObjectKind& kind : kKinds)
    {
        std::unique_ptr<RenderObject> original(RenderObjectRegistry().Create(kind.name, false));
        ASSERT_NE(original, nullptr) << kind.name;
        original->SetName("kept");
        kind.change(*original);
        const std::string text = Save(*original);
        // Searching backwards from position 0 can match only at the very start, so 0 means that
        // the text begins with kind.start.
        EXPECT_EQ(text.rfind(kind.start, 0), 0u) << text;
        // A section left open would swallow whatever the page holds next.
        if (!text.empty())
        {
            EXPECT_EQ(text.substr(text.size() - 4), "\n}\n\n") << text;
        }

        std::unique_ptr<RenderObject> copy(RenderObjectRegistry().Create(kind.name, false));
        ASSERT_NE(copy, nullptr);
        // Load passes the object's name to Serialize, and the section in the text is headed by
        // that name, so the copy needs it before loading.
        copy->SetName("kept");
        Load(*copy, text);
        EXPECT_EQ(Save(*copy), text) << kind.name;
    }
}

TEST_F(RenderObjectRegistryTest, NamesMatchExactly)
{
    EXPECT_EQ(RenderObjectRegistry().Create("renderobjectslist", false), nullptr);
    EXPECT_EQ(RenderObjectRegistry().Create("", false), nullptr);
}

TEST_F(RenderObjectRegistryTest, EveryFogSettingIsReadAndWrittenAgain)
{
    Fog fog;
    fog.SetName("kept");
    // The fractions used are exact both in binary and in six decimals, which is why the floats can
    // be compared with EXPECT_EQ and the saved text letter by letter.
    const std::string text = "[Fog] \"kept\"\n{\n    \"enable\" 1\n    \"type\" 4\n"
                             "    \"color\" 0.250000 0.500000 0.750000 1.000000\n    \"density\" 0.125000\n"
                             "    \"distance\" 150.000000\n    \"ps2 end distance\" 321.000000\n"
                             "    \"gc start distance\" 12.000000\n    \"gc end distance\" 34.000000\n}\n\n";
    Load(fog, text);
    EXPECT_TRUE(fog.IsEnabled());
    EXPECT_EQ(fog.GetType(), Fog::kReversedExp2);
    EXPECT_EQ(fog.GetColor().r, 0.25f);
    EXPECT_EQ(fog.GetColor().g, 0.5f);
    EXPECT_EQ(fog.GetColor().b, 0.75f);
    EXPECT_EQ(fog.GetDensity(), 0.125f);
    EXPECT_EQ(fog.GetDistance(), 150.0f);
    // The other consoles' distances are never used here, yet a level saved
    // again keeps them.
    EXPECT_EQ(Save(fog), text);
}
