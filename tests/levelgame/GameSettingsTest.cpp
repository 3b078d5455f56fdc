/*
 * These tests check two settings singletons, one holding a display distance and one an instancing
 * cull distance: their defaults, the distance test, and a trip through settings text. The fixture
 * destroys the shared singletons around each test, so a test starts from default values. Save
 * writes an object to a file in a temporary folder and returns the text, and Load does the
 * reverse. Both pass the object's current name as the section, so the tests name an object before
 * using them.
 */
#include "levelgame/GameSettings.h"

#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "graphics/Cast.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class GameSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Runs both before and after a test, because a value left in a singleton, such as 125.5, would
    // break the test that expects 300.
    static void Reset()
    {
        GameSettings::DestroyInstance();
        DisplaySettings::DestroyInstance();
        CastManager::DestroyInstance();
        FileSystem::DestroyInstance();
    }

    // Writes the object's settings text as a cast's settings file would.
    std::string Save(Object& object, const char* file)
    {
        File* out = FileSystem::Instance()->OpenWriteText(m_folder.Disk(file));
        // A fatal ASSERT needs a function that returns void, so this one returning a string can
        // use only EXPECT, and a failed open is reported without stopping here.
        EXPECT_NE(out, nullptr);
        {
            // The inner block ends the serializer's life before its file is closed; the flag is
            // true for writing and false for reading in Load.
            AsciiSerializer writer(out, true);
            object.Serialize(writer, object.GetName());
        }
        FileSystem::Instance()->Close(out);
        return m_folder.Read(file);
    }

    void Load(Object& object, const std::string& text)
    {
        m_folder.Write("in.txt", text);
        File* in = FileSystem::Instance()->OpenReadText(m_folder.Disk("in.txt"));
        // A failure here leaves Load but not the calling test, which then goes on with unchanged
        // values.
        ASSERT_NE(in, nullptr);
        {
            AsciiSerializer reader(in, false);
            object.Serialize(reader, object.GetName());
        }
        FileSystem::Instance()->Close(in);
    }

    TempFolder m_folder;
};

TEST_F(GameSettingsTest, StartUnnamedWithTheirDefaults)
{
    EXPECT_EQ(GameSettings::Instance()->GetName(), nullptr);
    EXPECT_FLOAT_EQ(GameSettings::Instance()->GetGameElementDisplayDistance(), 300.0f);
    EXPECT_EQ(DisplaySettings::Instance()->GetName(), nullptr);
    EXPECT_FLOAT_EQ(DisplaySettings::Instance()->GetInstancingCullDistance(), 400.0f);
}

TEST_F(GameSettingsTest, DefaultDisplayDistanceShowsElementsUpTo300)
{
    const GameSettings* settings = GameSettings::Instance();
    EXPECT_TRUE(settings->IsInDisplayDistance(0.0f, 0.0f));
    EXPECT_TRUE(settings->IsInDisplayDistance(0.0f, 300.0f));
    EXPECT_FALSE(settings->IsInDisplayDistance(0.0f, 300.01f));
    // A first argument above zero is the element's own limit and replaces the global 300 in both
    // directions: 450 passes under 500, while 20.5 fails under 20.
    EXPECT_TRUE(settings->IsInDisplayDistance(500.0f, 450.0f));
    EXPECT_FALSE(settings->IsInDisplayDistance(20.0f, 20.5f));
}

TEST_F(GameSettingsTest, CastNamesThemAndTheirSettingsTextRoundTrips)
{
    Cast* global = CastManager::Instance()->CreateCast("global");
    Cast* display = CastManager::Instance()->CreateCast("display");
    // Joining a cast is what names the object: SetName is not called in this test, yet the saved
    // header carries "Game Settings".
    global->AddMember(GameSettings::Instance(), "Game Settings", false);
    display->AddMember(DisplaySettings::Instance(), "Display Settings", false);

    GameSettings::Instance()->SetGameElementDisplayDistance(125.5f);
    const std::string game = Save(*GameSettings::Instance(), "global.txt");
    EXPECT_NE(game.find("[GameSettings] \"Game Settings\""), std::string::npos) << game;
    EXPECT_NE(game.find("\"Game element display distance\" 125.5"), std::string::npos) << game;

    DisplaySettings::Instance()->SetInstancingCullDistance(90.0f);
    const std::string shown = Save(*DisplaySettings::Instance(), "display.txt");
    EXPECT_NE(shown.find("[DisplaySettings] \"Display Settings\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"instancingCullDist\" 90"), std::string::npos) << shown;

    // Both values are overwritten with 1 so that the 125.5 and 90 checked below can only have come
    // from the loaded text.
    GameSettings::Instance()->SetGameElementDisplayDistance(1.0f);
    DisplaySettings::Instance()->SetInstancingCullDistance(1.0f);
    Load(*GameSettings::Instance(), game);
    Load(*DisplaySettings::Instance(), shown);
    EXPECT_FLOAT_EQ(GameSettings::Instance()->GetGameElementDisplayDistance(), 125.5f);
    EXPECT_FLOAT_EQ(DisplaySettings::Instance()->GetInstancingCullDistance(), 90.0f);

    // Done while both settings objects still exist, since TearDown destroys them before the cast
    // manager.
    CastManager::Instance()->Clear();
}

TEST_F(GameSettingsTest, LoadedDisplayDistanceLimitsOnlyElementsWithoutTheirOwn)
{
    GameSettings::Instance()->SetName("Game Settings");
    Load(*GameSettings::Instance(), "[GameSettings] \"Game Settings\"\n{\n    \"Game element display distance\" 50\n}\n");
    const GameSettings* settings = GameSettings::Instance();
    EXPECT_TRUE(settings->IsInDisplayDistance(0.0f, 50.0f));
    EXPECT_FALSE(settings->IsInDisplayDistance(0.0f, 50.5f));
    // 150 lies beyond the loaded limit of 50 but within the element's own 200, which wins.
    EXPECT_TRUE(settings->IsInDisplayDistance(200.0f, 150.0f));

    // A file without the key leaves the value as it was.
    Load(*GameSettings::Instance(), "[GameSettings] \"Game Settings\"\n{\n}\n");
    EXPECT_FLOAT_EQ(settings->GetGameElementDisplayDistance(), 50.0f);
}

} // namespace
