#include "tests/core/TempFolder.h"
#include "tests/data/DataTestSupport.h"
#include "tools/fixtureslot/CourtyardCareer.h"

#include "framework/Card.h"
#include "framework/NDSSoundEngine.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"

#include <cstring>

namespace
{
std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A test's own "Save" folder holding the fixture, beside the game's data.
class FixtureSlotTest : public GameRootTest
{
protected:
    void SetUp() override
    {
        GameRootTest::SetUp();
        Card::DestroyInstance();
        m_fixture = std::filesystem::path(PW_SLOT_FIXTURES) / "Save" / courtyard_career::kSlotFileName;
        ASSERT_TRUE(std::filesystem::exists(m_fixture)) << m_fixture;
        m_save.Write(std::string("Save/") + courtyard_career::kSlotFileName, "");
        std::filesystem::copy_file(m_fixture, m_save.Disk(std::string("Save/") + courtyard_career::kSlotFileName),
                                   std::filesystem::copy_options::overwrite_existing);
        FileSystem::Instance()->AddShortcut("<SP>", m_save.Engine("Save") + "\\");
        courtyard_career::StartPetLoading();
    }

    void TearDown() override
    {
        PetBehaviour::DestroyInstance();
        GameData::DestroyInstance();
        NDSSoundEngine::DestroyInstance();
        Card::DestroyInstance();
        courtyard_career::StopPetLoading();
        GameRootTest::TearDown();
    }

    std::filesystem::path m_fixture;
    TempFolder m_save;
};
}

TEST_F(FixtureSlotTest, LoadsAsACareerOnItsSecondDayWithTheCourtyardOpen)
{
    using namespace courtyard_career;
    GameData& data = *GameData::Instance();
    PetBehaviour& pet = *PetBehaviour::Instance();
    EXPECT_TRUE(data.HasSaveGame());
    GameData::SlotHeader header;
    data.ReadSlotHeader(&header, kSlot);
    EXPECT_TRUE(data.IsSlotHeaderValid(header));
    EXPECT_STREQ(header.petName, kPetName);
    EXPECT_EQ(header.day, kDay);

    data.NewGame();
    pet.Reset();
    data.ReadSlot(kSlot);
    bool failed = false;
    ASSERT_TRUE(data.Load(&failed)) << Log();
    EXPECT_FALSE(failed);
    EXPECT_EQ(data.GetDay(), kDay);
    EXPECT_EQ(data.GetBreed(), kBreed);
    EXPECT_EQ(data.GetCharacter(), kCharacter);
    EXPECT_STREQ(data.GetPetName(), kPetName);
    // A school day's morning after the first night's money and treats.
    EXPECT_EQ(data.GetTime(), 840);
    EXPECT_EQ(data.GetMoney(), 15);
    EXPECT_EQ(data.GetTreats(), 3);
    EXPECT_FALSE(data.IsLocked(GameData::GetLocationId("MainMenuState")));
    // Everything else of a new career stays as it was.
    EXPECT_TRUE(data.IsLocked(GameData::GetLocationId("WalkiesState1")));
    EXPECT_TRUE(data.IsVisited(GameData::GetLocationId("MiniGameMenuState")));
    // The pet needs nothing: the courtyard opens without a warning box.
    EXPECT_EQ(pet.GetUrgentNeed(), 10);
    EXPECT_TRUE(pet.CanPlay());
    EXPECT_EQ(Errors(), 0) << Log();
}

// The fixture is the game's own slot image: loading it and saving it again
// gives the same bytes, so it follows any change of the slot layout.
TEST_F(FixtureSlotTest, SavingTheLoadedCareerAgainWritesTheSameBytes)
{
    using namespace courtyard_career;
    GameData& data = *GameData::Instance();
    PetBehaviour& pet = *PetBehaviour::Instance();
    data.NewGame();
    pet.Reset();
    data.ReadSlot(kSlot);
    bool failed = false;
    ASSERT_TRUE(data.Load(&failed));

    TempFolder again;
    again.Write("Save/placeholder", "");
    FileSystem::Instance()->RemoveShortcut("<SP>");
    FileSystem::Instance()->AddShortcut("<SP>", again.Engine("Save") + "\\");
    ASSERT_TRUE(data.Save(kSlot));
    data.FinishSave();
    const std::vector<uint8_t> written = FileBytes(again.Disk(std::string("Save/") + kSlotFileName));
    EXPECT_EQ(written.size(), static_cast<size_t>(data.GetSlotSize()));
    EXPECT_EQ(written, FileBytes(m_fixture));
}
