/*
 * Checks how program startup and the career work together, using small files written into the
 * fixture's temporary data folder. The GameConfig step reads Config.xml and has to run before
 * CareerData and TextTable, which use what it found. The last test installs the program's career
 * hooks, through which GameData switches the text table and learns which state is running.
 */
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/StartupHooks.h"
#include "framework/text/NDSTextManager.h"
#include "pet/ProgramStartup.h"
#include "tests/pet/PetTestSupport.h"

TEST_F(PetDataTest, ProgramStartReadsTheGameConfigAndStartsTheCareerWithIt)
{
    // Without a registered hook the later checks would say nothing about the step, so the test
    // stops here.
    ASSERT_NE(StartupHooks::Get(StartupStep::GameConfig), nullptr);
    ASSERT_NE(StartupHooks::Get(StartupStep::CareerData), nullptr);
    WriteData("Config.xml", "<Config>\n  <Breed index=\"6\"/>\n  <Character index=\"1\"/>\n</Config>\n");

    StartupHooks::Run(StartupStep::GameConfig, StartupContext());
    EXPECT_EQ(Config::Instance()->breedIndex, 6);
    EXPECT_EQ(Config::Instance()->characterIndex, 1);

    StartupHooks::Run(StartupStep::CareerData, StartupContext());
    EXPECT_EQ(GameData::Instance()->GetBreed(), 6);
    EXPECT_EQ(GameData::Instance()->GetCharacter(), 1);
}

namespace
{
class LocationTestState : public GameState
{
public:
    void* HandleMessage(int, void*) override { return nullptr; }
    bool Init() override { return true; }
    bool Exit() override { return true; }
    bool Update(float) override { return true; }
    bool Render() override { return true; }
};

// The lambda runs while this constant is initialised, so the three names are registered without
// any test having to do it.
const bool kLocationStatesRegistered = [] {
    for (const char* name : {"PettingState", "FeedingState", "FetchState"})
        GameStateRegistry().Register(name, []() -> GameState* { return new LocationTestState(); });
    return true;
}();

// Both tables use the key "Yes", so the returned text tells which language is loaded.
const char* const kEnglish = "#|\r\n#count:1\r\nYes|Yes\r\n";
const char* const kGerman = "#|\r\n#count:1\r\nYes|Ja\r\n";
}

TEST_F(PetDataTest, ProgramStartLoadsTheLanguageFileTheGameConfigNames)
{
    ASSERT_NE(StartupHooks::Get(StartupStep::TextTable), nullptr);
    // The fixture does not destroy the text manager, so a table from another test could survive
    // without this call and the one at the end.
    NDSTextManager::DestroyInstance();
    WriteData("Config.xml", "<Config>\n  <Language file=\"Texts\\German.csv\"/>\n</Config>\n");
    WriteData("Texts/German.csv", kGerman);
    StartupHooks::Run(StartupStep::GameConfig, StartupContext());
    StartupHooks::Run(StartupStep::TextTable, StartupContext());
    EXPECT_EQ(NDSTextManager::Instance()->GetText("Yes"), "Ja");
    EXPECT_NE(Log().find("Read language file: <PP>\\Texts\\German.csv"), std::string::npos);

    // A configuration without a language names the fault instead of
    // looking for a file called "<PP>\".
    WriteData("Config.xml", "<Config/>\n");
    StartupHooks::Run(StartupStep::GameConfig, StartupContext());
    StartupHooks::Run(StartupStep::TextTable, StartupContext());
    EXPECT_NE(Log().find("names no language file"), std::string::npos);
    // The count covers the whole test, so the first, valid configuration must not have logged an
    // error either.
    EXPECT_EQ(Errors(), 1);
    NDSTextManager::DestroyInstance();
}

TEST_F(PetDataTest, TheCareerChangesLanguageAndFindsItsLocationThroughTheProgram)
{
    // SetUp installs default hooks, so the program's own must be set before the career is used;
    // TearDown puts the defaults back.
    GameData::SetHooks(ProgramCareerHooks());
    NDSTextManager::DestroyInstance();
    MainProgram::DestroyInstance();
    WriteData("Texts/English.csv", kEnglish);
    WriteData("Texts/German.csv", kGerman);

    GameData* data = GameData::Instance();
    data->SetLanguage(0);
    EXPECT_EQ(NDSTextManager::Instance()->GetText("Yes"), "Ja");
    data->SetLanguage(1);
    EXPECT_EQ(NDSTextManager::Instance()->GetText("Yes"), "Yes");
    // German was loaded before English, yet there is still one entry.
    EXPECT_EQ(NDSTextManager::Instance()->GetEntryCount(), 1);
    // Another language only changes the number.
    data->SetLanguage(7);
    EXPECT_EQ(NDSTextManager::Instance()->GetText("Yes"), "Yes");

    // Without a running state the career is nowhere: no house, warnings on.
    EXPECT_FALSE(data->IsInHouse());
    EXPECT_TRUE(data->AllowsPetWarnings());
    // All three names create the same stub class, so the different answers must depend on the
    // state's name.
    const struct
    {
        const char* state;
        bool warnings;
        bool house;
    } cases[] = {{"PettingState", true, true}, {"FeedingState", false, true}, {"FetchState", true, false}};
    MainProgram* program = MainProgram::Instance();
    for (const auto& c : cases)
    {
        program->SetProject(c.state);
        program->Update(0.0f);
        EXPECT_EQ(data->AllowsPetWarnings(), c.warnings) << c.state;
        EXPECT_EQ(data->IsInHouse(), c.house) << c.state;
    }
    MainProgram::DestroyInstance();
    NDSTextManager::DestroyInstance();
}
