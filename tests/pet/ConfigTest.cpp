/*
 * Checks how Config reads Config.xml and how a career starts from the result. WriteData puts the
 * file in place, Load fills the fields of the Config singleton, and SetBreedAndCharacter passes
 * the numbers on to GameData. The two stages divide the work: Load accepts whatever number the
 * text gives, and GameData checks it against its tables and falls back to 0 with a logged error.
 */
#include "tests/pet/PetTestSupport.h"

TEST_F(PetDataTest, ConfigMissingKeepsTheDefaults)
{
    // With no file, Load returns normally: the fields hold their defaults, and the log names the
    // file it wanted.
    Config::Instance()->Load();
    EXPECT_EQ(Config::Instance()->breedIndex, 0);
    EXPECT_EQ(Config::Instance()->characterIndex, 0);
    EXPECT_TRUE(Config::Instance()->languageFile.empty());
    EXPECT_NE(Log().find("Config.xml"), std::string::npos);
}

TEST_F(PetDataTest, ConfigReadsEveryTagAndTheLastOccurrenceWins)
{
    // The second Breed tag overrides the first, so the result is 5 and not 2. Tags that Config has
    // no field for are passed over without disturbing those around them.
    WriteData("Config.xml", "<Config>\n"
                            "  <Breed index=\"2\"/>\n"
                            "  <HostFiles path=\"x\"/>\n"
                            "  <Character index=\"1\"/>\n"
                            "  <Language file=\"Texts\\German.csv\"/>\n"
                            "  <Start state=\"TitleState\"/>\n"
                            "  <Breed index=\"5\"/>\n"
                            "  <VoiceRecognition on=\"1\"/>\n"
                            "</Config>\n");
    Config::Instance()->Load();
    EXPECT_EQ(Config::Instance()->breedIndex, 5);
    EXPECT_EQ(Config::Instance()->characterIndex, 1);
    EXPECT_EQ(Config::Instance()->languageFile, "Texts\\German.csv");
}

TEST_F(PetDataTest, ConfigValuesWithoutNumbersReadAsZero)
{
    // Leading digits count and the rest is ignored, so "7th" gives 7, and a leading blank is
    // skipped. Text without digits gives 0. The smallest int is written as -2147483647 - 1 because
    // 2147483648 alone does not fit an int.
    const struct
    {
        const char* file;
        int breed;
        int character;
    } cases[] = {
        {"<Config><Breed/><Character index=\"1\"/></Config>", 0, 1},
        {"<Config><Breed index=\"\"/></Config>", 0, 0},
        {"<Config><Breed index=\"cat\"/></Config>", 0, 0},
        {"<Config><Breed index=\"7th\"/><Character index=\" 1\"/></Config>", 7, 1},
        {"<Config><breed index=\"6\"/></Config>", 0, 0},  // tags are case-sensitive
        {"<Config><Breed index=\"99999999999999\"/></Config>", 2147483647, 0},
        // Far past what even 64 bits hold, and below the smallest int: both saturate.
        {"<Config><Breed index=\"99999999999999999999999999\"/></Config>", 2147483647, 0},
        {"<Config><Breed index=\"-99999999999999\"/><Character index=\"-2147483648\"/></Config>",
         -2147483647 - 1, -2147483647 - 1},
    };
    for (const auto& c : cases)
    {
        WriteData("Config.xml", c.file);
        // All cases load into the same singleton, so Load must put the fields back to their
        // defaults first: the lowercase tag after the "7th" case expects 0, not the 7 left from
        // before.
        Config::Instance()->Load();
        EXPECT_EQ(Config::Instance()->breedIndex, c.breed) << c.file;
        EXPECT_EQ(Config::Instance()->characterIndex, c.character) << c.file;
    }
}

TEST_F(PetDataTest, ConfigWithOnlyABreedStartsTheCareerWithThatBreed)
{
    WriteData("Config.xml", "<Config><Breed index=\"6\"/></Config>");
    Config* config = Config::Instance();
    config->Load();
    // Load alone does not touch the career; the numbers take effect here. Breed 6 is a cat, and
    // the character missing from the file stays 0.
    GameData::Instance()->SetBreedAndCharacter(config->breedIndex, config->characterIndex);
    EXPECT_EQ(GameData::Instance()->GetBreed(), 6);
    EXPECT_FALSE(GameData::Instance()->IsDog());
    EXPECT_EQ(GameData::Instance()->GetCharacter(), 0);
    int count = 0;
    const auto course = GameData::Instance()->GetCourse(&count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(course[0].position, 600);  // the cats' course
}

TEST_F(PetDataTest, ConfigNumbersOutsideTheTablesStartAValidCareer)
{
    // Breeds run from 0 to 7 and characters from 0 to 1. Each number is checked by itself: breed 8
    // becomes 0 while character 1 beside it is kept, and only the bad number is logged.
    const struct
    {
        const char* file;
        int breed;
        int character;
        const char* breedError;  // null: none
        const char* characterError;
    } cases[] = {
        {"<Config><Breed index=\"8\"/><Character index=\"1\"/></Config>", 0, 1, "there is no breed 8", nullptr},
        {"<Config><Breed index=\"-1\"/><Character index=\"2\"/></Config>", 0, 0, "there is no breed -1",
         "there is no avatar character 2"},
        {"<Config><Breed index=\"7\"/><Character index=\"-1\"/></Config>", 7, 0, nullptr,
         "there is no avatar character -1"},
    };
    for (const auto& c : cases)
    {
        WriteData("Config.xml", c.file);
        Config* config = Config::Instance();
        config->Load();
        // The log keeps growing over the cases, so only the part written by this call is searched;
        // an error from an earlier row would otherwise count for this one.
        const size_t logBefore = Log().size();
        GameData::Instance()->SetBreedAndCharacter(config->breedIndex, config->characterIndex);
        const std::string log = Log().substr(logBefore);
        EXPECT_EQ(log.find("there is no breed") != std::string::npos, c.breedError != nullptr) << c.file;
        EXPECT_EQ(log.find("there is no avatar character") != std::string::npos, c.characterError != nullptr) << c.file;
        for (const char* error : {c.breedError, c.characterError})
            EXPECT_TRUE(error == nullptr || log.find(error) != std::string::npos) << c.file;
        EXPECT_EQ(GameData::Instance()->GetBreed(), c.breed) << c.file;
        EXPECT_EQ(GameData::Instance()->GetCharacter(), c.character) << c.file;
        // The course follows the breed the career really has.
        int count = 0;
        // Breeds below 4 are dogs, whose course starts at 2400, and the others are cats with 600.
        // Breed 8 from the file has become 0 by now, so it gets the dogs' course.
        EXPECT_EQ(GameData::Instance()->GetCourse(&count)[0].position, c.breed < 4 ? 2400 : 600) << c.file;
    }
}

TEST_F(PetDataTest, ConfigTruncatedFileIsASafeFailure)
{
    WriteData("Config.xml", "<Config><Breed index=\"3\"/><Charac");
    // The Breed tag is complete before the cut, so it may or may not be kept; the check therefore
    // asks for no exact number.
    Config::Instance()->Load();
    // Whatever the reader salvages, the fields stay valid numbers and the program goes on.
    EXPECT_GE(Config::Instance()->breedIndex, 0);
    WriteData("Config.xml", "");
    Config::Instance()->Load();
    // An empty file gives exactly 0, even if the load before it had kept the 3.
    EXPECT_EQ(Config::Instance()->breedIndex, 0);
}
