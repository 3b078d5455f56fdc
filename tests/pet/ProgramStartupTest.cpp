#include "core/StartupHooks.h"
#include "tests/pet/PetTestSupport.h"

TEST_F(PetDataTest, ProgramStartReadsTheGameConfigAndStartsTheCareerWithIt)
{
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
