/*
 * Exercises saving, loading, listing and deleting careers in the game's save slots, with real
 * files under a temporary root. One set of constants and small value functions feeds three helpers
 * that must stay in step: MakeCareer puts the values into the game objects, ExpectedImage lays the
 * same values out as bytes, and ExpectCareerLoaded reads them back after a load. The tests either
 * compare the game's file with the hand-made image or change bytes in a saved file, sign it again
 * and load it. A save is Save followed by FinishSave; a load is ReadSlot followed by Load, with
 * the game and pet reset first so that nothing left in memory can pass for loaded data.
 */
#include "framework/BinaryStream.h"
#include "framework/Card.h"
#include "graphics/BlendClump.h"
#include "pet/AnimationManager.h"
#include "pet/Pet.h"
#include "tests/pet/PetTestSupport.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Written out here instead of taken from GameData, so that the hand-made image does not follow a
// change in the code under test; SlotGeometry checks that the two agree.
constexpr int kSlotSize = 2688;

// The career every slot test saves: a tabby with its special picture.
constexpr int kBreed = 5;
constexpr int kDay = 17;
// In slot order: body, neck, hat, face, tail, feet. MakeCareer and ExpectedImage both index it
// that way.
constexpr int kEquipped[6] = {1, 2, 3, 4, 3, 2};
// The order is money, treats, treat value, arena results, contest podiums, arena level and time.
// The time is in minutes, so 900 is set as hour 15, minute 0.
constexpr int kWords[7] = {123, 4, 300, 2, 1, 5, 900};  // money .. time of day
constexpr int kMapPieces[4] = {1, 2, 3, 4};
// The order is illness, illness counter, last cure day, then the worm, flea and ring-worm
// protection days.
constexpr int kPetWords[6] = {2, 600, 9, 3, 4, 5};  // illness .. ring-worm day

// Gives each property its own value, 1 for the first and 7001 for the eighth, so two swapped
// properties cannot compare equal.
int PropertyValue(int k)
{
    return k * 1000 + 1;
}
// Runs from 7 to 807 in steps of 100. No ability value equals a property value, so a block read
// from the wrong offset shows up.
int AbilityValue(int j)
{
    return j * 100 + 7;
}
// The first item owns some too, so a load that skipped it would show.
int ItemCount(int i)
{
    // Item 0 gets 1, item 5 gets 6 and item 6 gets 0, then the pattern repeats. Neighbours always
    // differ, which exposes a list shifted by one.
    return (i + 1) % 7;
}
// Uses a different period from Locked, so the two flag tables cannot be mistaken for each other:
// id 0 is visited but open, id 1 is locked but not visited, id 9 is both.
bool Visited(int id)
{
    return id % 3 == 0;
}
bool Locked(int id)
{
    return id % 4 == 1;
}

// A hand-made slot image, written byte by byte from the slot layout.
class Image
{
public:
    // Starts with the whole slot zeroed. Gaps and the tail after the stream are then expected to
    // be zero in the saved file too, as the comparison covers all 2688 bytes.
    Image() : bytes(kSlotSize, 0) {}

    // Keeps only the low eight bits of the value and does not check the offset, so callers must
    // stay inside the vector's present size.
    void U8(int at, int value) { bytes[static_cast<size_t>(at)] = static_cast<uint8_t>(value); }
    void U16(int at, int value)
    {
        U8(at, value & 0xFF);
        U8(at + 1, (value >> 8) & 0xFF);
    }
    // Writes the low half first, giving little-endian order: 0xF0E1C2D3 is stored as D3 C2 E1 F0.
    void U32(int at, uint32_t value)
    {
        U16(at, static_cast<int>(value & 0xFFFF));
        U16(at + 2, static_cast<int>(value >> 16));
    }
    uint32_t ReadU32(int at) const
    {
        // The top byte is widened to unsigned before the shift, because a byte promoted to int and
        // shifted by 24 could run into the sign bit.
        return bytes[static_cast<size_t>(at)] | bytes[static_cast<size_t>(at) + 1] << 8 |
               bytes[static_cast<size_t>(at) + 2] << 16 | static_cast<uint32_t>(bytes[static_cast<size_t>(at) + 3]) << 24;
    }
    // Stores the checksum of bytes 12.. as a saved slot has it.
    void Sign() { U32(8, BinaryStream::Crc16(bytes.data() + 12, kSlotSize - 12)); }

    std::vector<uint8_t> bytes;
};

// Builds the slot that MakeCareer should produce. Everything up to the item counts has a fixed
// offset; the course and pet blocks after them move with the number of items, so their offsets are
// computed.
Image ExpectedImage(int itemCount)
{
    Image image;
    image.U32(0, 0xF0E1C2D3);
    // Only the three letters are copied; the terminator and the rest of the name field come from
    // the zero fill.
    std::memcpy(image.bytes.data() + 12, "Rex", 3);
    image.U32(24, kDay);
    image.U32(28, 1);
    // The breed sits in the low bits and 0x40 marks the special picture: 5 | 0x40 is 0x45. The
    // picture's path is not stored anywhere in the image.
    image.U32(32, kBreed | 0x40);
    // A contest week of -1, the value a loaded career without an entry reports, as 16 bits.
    image.U16(36, 0xFFFF);
    image.U8(38, 2);  // cloth
    image.U8(39, 1);  // hat
    image.U8(40, 0);  // hair
    for (int g = 0; g < 6; ++g)
        image.U8(41 + g, kEquipped[g]);
    image.U8(47, 100);
    image.U8(48, 50);
    for (int w = 0; w < 7; ++w)
        image.U32(52 + 4 * w, static_cast<uint32_t>(kWords[w]));
    for (int id = 0; id < 28; ++id)
    {
        image.U8(80 + id, Visited(id));
        image.U8(108 + id, Locked(id));
    }
    for (int walk = 0; walk < 4; ++walk)
        image.U8(136 + walk, kMapPieces[walk]);
    image.U16(140, itemCount);
    for (int i = 0; i < itemCount; ++i)
        image.U8(142 + i, ItemCount(i));
    // The course count is a 16-bit value, so the block starts on an even offset. With 60 items 142
    // + 60 = 202 is already even; with 61 the sum 203 is rounded up to 204.
    const int p = (142 + itemCount + 1) & ~1;
    image.U16(p, 5);
    // MakeCareer sets no course, so these five positions have to come from the career as NewGame
    // leaves it.
    const int cat[5] = {600, 1000, 1280, 1600, 2200};
    for (int o = 0; o < 5; ++o)
        image.U16(p + 2 + 4 * o, cat[o]);  // all of type 0
    // The course block takes 50 bytes however many obstacles are used: 2 for the count and 48 for
    // entries of 4 bytes each. The pet block then starts on a multiple of four: 252 for 60 items,
    // and 254 rounded up to 256 for 61.
    const int q = (p + 50 + 3) & ~3;
    for (int w = 0; w < 6; ++w)
        image.U32(q + 4 * w, static_cast<uint32_t>(kPetWords[w]));
    // Properties and abilities take eight bytes each, of which only the first four carry the value
    // here; the other four are expected to be zero.
    for (int k = 0; k < 8; ++k)
        image.U32(q + 24 + 8 * k, static_cast<uint32_t>(PropertyValue(k)));
    for (int j = 0; j < 9; ++j)
        image.U32(q + 88 + 8 * j, static_cast<uint32_t>(AbilityValue(j)));
    image.U32(q + 160, 6);
    image.U32(q + 164, 3);
    // The stream length runs from the start of the slot to the end of the pet block: 252 + 168 =
    // 420 for 60 items. It lies outside the checksummed range, so a wrong length needs its own
    // check on loading.
    image.U32(4, static_cast<uint32_t>(q + 168));
    image.Sign();
    return image;
}

// Writes a small item catalogue with count items in the named section and both items in the shared
// one. The ids are numbered separately under the prefixes Own and Both, so they never collide.
std::string Catalogue(const char* section, int count, int both)
{
    std::string xml = "<Items>\n  <" + std::string(section) + ">\n";
    for (int i = 0; i < count; ++i)
        xml += "    <Item id=\"Own" + std::to_string(i) + "\" price=\"5\"/>\n";
    xml += "  </" + std::string(section) + ">\n  <Both>\n";
    for (int i = 0; i < both; ++i)
        xml += "    <Thing id=\"Both" + std::to_string(i) + "\" count=\"1\"/>\n";
    return xml + "  </Both>\n</Items>\n";
}

// Holds the saving flag's changes in call order. A test clears it just before the operation it
// watches, since setting up a career may already have saved something.
std::vector<bool> g_savingFlags;
void RecordSavingFlag(bool saving)
{
    g_savingFlags.push_back(saving);
}

class SaveSlotsTest : public PetRulesTest
{
protected:
    // Destroys the Card instance before the base class sets up, so that the test does not start
    // with one left from elsewhere. The catalogue of 60 items chosen here is what the fixed
    // offsets in later tests (202, 206, 252, 419) depend on.
    void SetUp() override
    {
        Card::DestroyInstance();
        PetRulesTest::SetUp();
        std::filesystem::create_directories(m_root.Disk("Save"));
        FileSystem::Instance()->AddShortcut("<SP>", "Save\\");
        UseCatalogue(60);
        GameData::Hooks hooks;
        hooks.setSavingFlag = RecordSavingFlag;
        GameData::SetHooks(hooks);
        g_savingFlags.clear();
    }

    // Drops the Card instance again, after the base class has finished with its own objects.
    void TearDown() override
    {
        PetRulesTest::TearDown();
        Card::DestroyInstance();
    }

    // A cat catalogue of that many items, twenty of them shared with dogs.
    void UseCatalogue(int items) const { WriteData("shared/items.xml", Catalogue("CatOnly", items - 20, 20)); }

    // Fills the game and the pet with the values that ExpectedImage writes and ExpectCareerLoaded
    // checks. A field added to the slot has to be added in all three places. The catalogue must be
    // chosen beforehand, because the item counts are set for the items known at the time.
    void MakeCareer() const
    {
        data->NewGame();
        pet->Reset();
        data->SetPetName("Rex");
        data->SetBreedAndCharacter(kBreed, 1);
        data->SetSpecialTexture("download\\special_tabby.tga");
        data->SetDay(kDay);
        data->SetAvatarClothColour(2);
        data->SetAvatarHat(1);
        data->SetAvatarHairColour(0);
        data->SetBodyItem(kEquipped[0]);
        data->SetNeckItem(kEquipped[1]);
        data->SetHatItem(kEquipped[2]);
        data->SetFaceItem(kEquipped[3]);
        data->SetTailItem(kEquipped[4]);
        data->SetFeetItem(kEquipped[5]);
        data->SetMusicVolume(100);
        data->SetSfxVolume(50);
        // AddMoney takes a change, not a total, so the present money is subtracted to land on
        // exactly 123.
        data->AddMoney(kWords[0] - data->GetMoney());
        data->SetTreats(kWords[1]);
        data->SetTreatValue(kWords[2]);
        data->SetArenaResults(kWords[3]);
        data->SetContestPodiums(kWords[4]);
        data->SetArenaLevel(kWords[5]);
        data->SetTime(kWords[6] / 60, kWords[6] % 60);
        // Both tables are emptied first, so that afterwards only the ids picked by Visited and
        // Locked are set, whatever a new game starts with.
        data->ClearVisited();
        data->UnlockAll();
        for (int id = 0; id < GameData::kLocationCount; ++id)
        {
            if (Visited(id))
                data->SetVisited(id);
            if (Locked(id))
                data->Lock(id);
        }
        for (int walk = 0; walk < 4; ++walk)
            data->SetMapPieces(walk, kMapPieces[walk]);
        for (int i = 0; i < data->GetItemCountTotal(); ++i)
            data->GetItem(i)->count = ItemCount(i);
        pet->illness = kPetWords[0];
        pet->illnessCounter = kPetWords[1];
        pet->lastCureDay = kPetWords[2];
        pet->wormProtectionDay = kPetWords[3];
        pet->fleaProtectionDay = kPetWords[4];
        pet->ringWormProtectionDay = kPetWords[5];
        for (int k = 0; k < 8; ++k)
            pet->GetProperty(k)->SetValue(PropertyValue(k));
        for (int j = 0; j < 9; ++j)
            pet->abilities[j].SetValue(AbilityValue(j));
        pet->trickCount = 6;
        pet->trickLevel = 3;
    }

    // Reads the raw file from the disk without going through the game, so the bytes are checked
    // independently of the loading code.
    std::vector<uint8_t> SlotFile(const char* name) const
    {
        const std::string bytes = m_root.Read(std::string("Save/") + name);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // Replaces a slot file without the game's save path. The length is free, which lets a test
    // plant a file that is cut short.
    void WriteSlotFile(const char* name, const std::vector<uint8_t>& bytes) const
    {
        m_root.Write(std::string("Save/") + name, std::string(bytes.begin(), bytes.end()));
    }

    // A fresh career and pet, then the slot read and parsed.
    bool LoadSlot(int slot, bool* failed)
    {
        // Resetting both objects first means that a value found after the load must have come from
        // the slot or from the defaults, not from the career that was just saved.
        data->NewGame();
        pet->Reset();
        data->ReadSlot(slot);
        // ReadSlot's outcome is not looked at here; a slot that could not be read shows itself in
        // Load returning false.
        return data->Load(failed);
    }

    // Compares the game, the pet and the sound engine with the constants. It expects no contest
    // entry and the five-obstacle course, so it suits only careers made by MakeCareer with neither
    // changed.
    void ExpectCareerLoaded() const
    {
        EXPECT_STREQ(data->GetPetName(), "Rex");
        EXPECT_EQ(data->GetBreed(), kBreed);
        EXPECT_EQ(data->GetCharacter(), 1);
        // The slot holds only the 0x40 bit, so the load has to work out this path again by itself.
        EXPECT_EQ(data->GetSpecialTexture(), "download\\special_tabby.tga");
        EXPECT_EQ(data->GetDay(), kDay);
        EXPECT_EQ(data->GetContestWeek(), -1);
        EXPECT_EQ(data->GetAvatarClothColour(), 2);
        EXPECT_EQ(data->GetAvatarHat(), 1);
        EXPECT_EQ(data->GetAvatarHairColour(), 0);
        for (int g = 0; g < 6; ++g)
            EXPECT_EQ(data->GetEquippedItems()[static_cast<size_t>(g)], kEquipped[g]) << g;
        EXPECT_EQ(data->GetMusicVolume(), 100);
        EXPECT_EQ(data->GetSfxVolume(), 50);
        // Loading must pass the volumes on to the sound engine as well as storing them in the
        // career.
        EXPECT_EQ(NDSSoundEngine::Instance()->GetMusicVolume(), 100);
        EXPECT_EQ(NDSSoundEngine::Instance()->GetSfxVolume(), 50);
        EXPECT_EQ(data->GetMoney(), kWords[0]);
        EXPECT_EQ(data->GetTreats(), kWords[1]);
        EXPECT_EQ(data->GetTreatValue(), kWords[2]);
        EXPECT_EQ(data->GetArenaResults(), kWords[3]);
        EXPECT_EQ(data->GetContestPodiums(), kWords[4]);
        EXPECT_EQ(data->GetArenaLevel(), kWords[5]);
        EXPECT_EQ(data->GetTime(), kWords[6]);
        for (int id = 0; id < GameData::kLocationCount; ++id)
        {
            EXPECT_EQ(data->IsVisited(id), Visited(id)) << id;
            EXPECT_EQ(data->IsLocked(id), Locked(id)) << id;
        }
        for (int walk = 0; walk < 4; ++walk)
            EXPECT_EQ(data->GetMapPieces(walk), kMapPieces[walk]);
        for (int i = 0; i < data->GetItemCountTotal(); ++i)
            EXPECT_EQ(data->GetItem(i)->count, ItemCount(i)) << i;
        int count = 0;
        const auto course = data->GetCourse(&count);
        EXPECT_EQ(count, 5);
        EXPECT_EQ(course[4].position, 2200);
        EXPECT_EQ(pet->illness, kPetWords[0]);
        EXPECT_EQ(pet->illnessCounter, kPetWords[1]);
        EXPECT_EQ(pet->lastCureDay, kPetWords[2]);
        EXPECT_EQ(pet->ringWormProtectionDay, kPetWords[5]);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(pet->GetProperty(k)->GetValue(), PropertyValue(k)) << k;
        for (int j = 0; j < 9; ++j)
            EXPECT_EQ(pet->abilities[j].GetValue(), AbilityValue(j)) << j;
        EXPECT_EQ(pet->trickCount, 6);
        EXPECT_EQ(pet->trickLevel, 3);
    }
};
}

TEST_F(SaveSlotsTest, SlotGeometry)
{
    EXPECT_EQ(GameData::GetSlotSize(), 2688);
    // The slots follow one another without gaps from byte 128: 128 + 2688 = 2816, 2816 + 2688 =
    // 5504, and the last one ends at exactly 8192. The slot files carry these offsets in
    // hexadecimal, 0080, 0b00 and 1580.
    EXPECT_EQ(GameData::GetSlotOffset(0), 128);
    EXPECT_EQ(GameData::GetSlotOffset(1), 2816);
    EXPECT_EQ(GameData::GetSlotOffset(2), 5504);
    EXPECT_EQ(GameData::GetSlotOffset(2) + GameData::GetSlotSize(), 8192);
}

TEST_F(SaveSlotsTest, SavedImageIsTheLayoutByteForByte)
{
    // An even item count needs no padding, while 61 needs it before both the course block and the
    // pet block. The lengths are written as plain numbers, so a mistake in ExpectedImage's
    // arithmetic is caught as well.
    const struct
    {
        int items;
        int slot;
        const char* file;
        uint32_t length;
    } cases[] = {{60, 0, "PWSaveGame0080.bin", 420}, {61, 2, "PWSaveGame1580.bin", 424}};
    for (const auto& c : cases)
    {
        // The catalogue has to change before MakeCareer runs, since the number of items decides
        // how many counts are filled in.
        UseCatalogue(c.items);
        MakeCareer();
        ASSERT_EQ(data->GetItemCountTotal(), c.items);
        g_savingFlags.clear();
        ASSERT_TRUE(data->Save(c.slot));
        // Save only raises the flag; it comes down in FinishSave. A caller that leaves out the
        // second call would leave the flag raised.
        EXPECT_EQ(g_savingFlags, std::vector<bool>{true});
        EXPECT_TRUE(data->IsSaveComplete());
        EXPECT_TRUE(data->FinishSave());
        EXPECT_EQ(g_savingFlags, (std::vector<bool>{true, false}));

        const Image expected = ExpectedImage(c.items);
        EXPECT_EQ(expected.ReadU32(4), c.length);
        const std::vector<uint8_t> saved = SlotFile(c.file);
        ASSERT_EQ(saved.size(), expected.bytes.size());
        // Stops at the first byte that differs, whose index leads straight to the field in
        // ExpectedImage. Carrying on would bury it under the failures of a shifted block.
        for (size_t i = 0; i < saved.size(); ++i)
            ASSERT_EQ(saved[i], expected.bytes[i]) << c.items << " items, byte " << i;
        EXPECT_TRUE(Logged(("\nSlot: " + std::to_string(c.slot) + " Offset: " + std::to_string(GameData::GetSlotOffset(c.slot)) +
                            " Size: 2688 - StreamLength: " + std::to_string(c.length))
                               .c_str()));

        // The pet model follows the loaded breed: a dog before, the cat after.
        // The sound engine's volumes are the loaded career's, not what was left.
        Pet::Instance()->SetBreed(0);
        NDSSoundEngine::Instance()->SetMusicVolume(0);
        NDSSoundEngine::Instance()->SetSfxVolume(0);
        bool failed = false;
        ASSERT_TRUE(LoadSlot(c.slot, &failed));
        EXPECT_FALSE(failed);
        ExpectCareerLoaded();
        EXPECT_EQ(data->GetCurrentSlot(), c.slot);
        EXPECT_TRUE(Logged("\nBreed: 5"));
        EXPECT_TRUE(Pet::Instance()->IsLoaded());
        EXPECT_EQ(Pet::Instance()->GetPropOffset().x, 57.0f);
        EXPECT_TRUE(AnimationManager::Instance()->IsLoaded());
        EXPECT_EQ(FileSystem::Instance()->ResolvePath("<pet>"), FileSystem::Instance()->ResolvePath("<PP>\\3d\\cats"));
        EXPECT_TRUE(Logged("tabb_01_pc.tga")); // the cat's skin was asked for
    }
    // The save memory's first bytes are never touched.
    EXPECT_FALSE(m_root.Exists("Save/PWSaveGame0000.bin"));
}

namespace
{
// Counts the lines of text that hold line and name what.
int LinesNaming(const std::string& text, const char* line, const char* what)
{
    int count = 0;
    size_t at = 0;
    while ((at = text.find(line, at)) != std::string::npos)
    {
        const size_t end = text.find('\n', at);
        // The search covers the text from the marker to the end of its line, so what must come
        // after line. A line counts once even if it matches more than once.
        if (text.substr(at, end - at).find(what) != std::string::npos)
            ++count;
        // Continues at the line break. On a last line without one, end is npos, the next find
        // returns npos and the loop ends.
        at = end;
    }
    return count;
}
}

// Loading must read the cat's model exactly once whatever state the pet singleton was in before:
// absent, present but unloaded, or holding another breed's model.
TEST_F(SaveSlotsTest, ALoadReadsThePetModelOnce)
{
    enum class Before
    {
        NeverMade,
        UnloadedByAState,
        LoadedAsADog,
    };
    const struct
    {
        Before before;
        const char* what;
    } cases[] = {{Before::NeverMade, "never made"},
                 {Before::UnloadedByAState, "unloaded as a state ended"},
                 {Before::LoadedAsADog, "loaded as a dog"}};
    MakeCareer();
    ASSERT_TRUE(data->Save(0));
    data->FinishSave();
    for (const auto& c : cases)
    {
        Pet::DestroyInstance();
        AnimationManager::Instance()->Unload();
        if (c.before != Before::NeverMade)
        {
            // The breed is set to 0 before the pet is first asked for, so that the new instance is
            // the dog and not the cat that was saved.
            data->SetBreed(0);
            Pet::Instance();
        }
        if (c.before == Before::UnloadedByAState)
            Pet::Instance()->Unload();
        // Only log text written after this point is counted, which keeps the dog model read during
        // the preparation out of the result.
        const size_t logBefore = Log().size();
        bool failed = false;
        ASSERT_TRUE(LoadSlot(0, &failed)) << c.what;
        const std::string loadLog = Log().substr(logBefore);
        EXPECT_EQ(LinesNaming(loadLog, "loading Clump", "cat_tabb.dff"), 1) << c.what;
        // LoadSlot starts a new game before it reads the slot, so this also shows that the reset
        // does not bring in the dog's model on the way.
        EXPECT_EQ(LinesNaming(loadLog, "loading Clump", "dog_husk.dff"), 0) << c.what;
        EXPECT_TRUE(Pet::Instance()->IsLoaded()) << c.what;
        EXPECT_NE(Pet::Instance()->GetClump()->GetGeometryFile().find("cat_tabb.dff"), std::string::npos) << c.what;
        // The model loaded by the load serves: asking for the pet reads nothing more.
        EXPECT_EQ(LinesNaming(Log().substr(logBefore), "loading Clump", "cat_tabb.dff"), 1) << c.what;
    }
}

TEST_F(SaveSlotsTest, HeaderListsTheSlotWithoutTheSpecialBit)
{
    EXPECT_FALSE(data->HasSaveGame());
    MakeCareer();
    ASSERT_TRUE(data->Save(1));
    data->FinishSave();
    // The raw byte still has the special bit, 5 | 0x40 = 0x45, while the header read below reports
    // the plain breed 5.
    EXPECT_EQ(SlotFile("PWSaveGame0b00.bin")[32], 0x45);
    GameData::SlotHeader header;
    data->ReadSlotHeader(&header, 1);
    EXPECT_EQ(header.magic, GameData::kSlotMagic);
    EXPECT_EQ(header.length, 420);
    EXPECT_STREQ(header.petName, "Rex");
    EXPECT_EQ(header.day, kDay);
    EXPECT_EQ(header.character, 1);
    EXPECT_EQ(header.breed, 5);
    EXPECT_TRUE(data->IsSlotHeaderValid(header));
    EXPECT_TRUE(data->HasSaveGame());
    data->ReadSlotHeader(&header, 0);
    EXPECT_FALSE(data->IsSlotHeaderValid(header));

    // Each entry spoils one field of a header that is otherwise valid, so a refusal can only come
    // from that field. A length of 2688 is already too long: the stream must be shorter than the
    // slot.
    const struct
    {
        const char* what;
        void (*spoil)(GameData::SlotHeader&);
    } invalid[] = {
        {"magic", [](GameData::SlotHeader& h) { h.magic = 0xF0E1C2D4; }},
        {"breed", [](GameData::SlotHeader& h) { h.breed = 8; }},
        {"character", [](GameData::SlotHeader& h) { h.character = 2; }},
        {"day", [](GameData::SlotHeader& h) { h.day = -1; }},
        {"length", [](GameData::SlotHeader& h) { h.length = 2688; }},
        {"negative length", [](GameData::SlotHeader& h) { h.length = -4; }},
    };
    for (const auto& c : invalid)
    {
        // The header is read again for every case, so that one spoilt field does not carry over
        // into the next.
        GameData::SlotHeader spoilt;
        data->ReadSlotHeader(&spoilt, 1);
        c.spoil(spoilt);
        EXPECT_FALSE(data->IsSlotHeaderValid(spoilt)) << c.what;
    }
    // The last values inside each range still list the slot.
    const struct
    {
        const char* what;
        void (*change)(GameData::SlotHeader&);
    } valid[] = {
        {"first breed", [](GameData::SlotHeader& h) { h.breed = 0; }},
        {"last breed", [](GameData::SlotHeader& h) { h.breed = 7; }},
        {"first character", [](GameData::SlotHeader& h) { h.character = 0; }},
        {"day 0", [](GameData::SlotHeader& h) { h.day = 0; }},
        {"empty length", [](GameData::SlotHeader& h) { h.length = 0; }},
        {"longest length", [](GameData::SlotHeader& h) { h.length = 2687; }},
    };
    for (const auto& c : valid)
    {
        GameData::SlotHeader changed;
        data->ReadSlotHeader(&changed, 1);
        c.change(changed);
        EXPECT_TRUE(data->IsSlotHeaderValid(changed)) << c.what;
    }

    g_savingFlags.clear();
    EXPECT_TRUE(data->DeleteSlot(1));
    // Deleting raises and lowers the flag within the one call; no FinishSave is needed.
    EXPECT_EQ(g_savingFlags, (std::vector<bool>{true, false}));
    // A deleted slot stays on the disk as 36 zero bytes, just enough to cover the header up to the
    // end of the breed word at 32.
    EXPECT_EQ(SlotFile("PWSaveGame0b00.bin"), std::vector<uint8_t>(36, 0));
    EXPECT_FALSE(data->HasSaveGame());
}

TEST_F(SaveSlotsTest, EveryCorruptionIsRefusedWithItsReason)
{
    MakeCareer();
    ASSERT_TRUE(data->Save(0));
    data->FinishSave();
    // Kept untouched, so that each case starts from a valid file and fails for its own reason
    // only.
    const std::vector<uint8_t> good = SlotFile("PWSaveGame0080.bin");
    // The cases that end in Sign make the checksum right again, so the load gets past that test
    // and reaches the later one being checked. The checksum cases leave it wrong on purpose. One
    // of them sets a bit above the 16-bit sum, which shows that the whole stored word is compared.
    // Offsets 140 and 202 are the item count and the course count for 60 items.
    const struct
    {
        const char* reason;
        void (*spoil)(Image&);
    } cases[] = {
        {"\nInvalid magic number!", [](Image& i) { i.U8(0, 0xD4); }},
        {"\nInvalid magic number!", [](Image& i) { i.bytes.assign(kSlotSize, 0); }},
        {"\nInvalid crc!", [](Image& i) { i.U8(12, 'S'); }},
        {"\nInvalid crc!", [](Image& i) { i.U8(419, 1); }},
        {"\nInvalid crc!", [](Image& i) { i.U8(2687, 1); }},  // past the stream length
        {"\nInvalid crc!", [](Image& i) { i.U32(8, i.ReadU32(8) | 0x10000); }},
        {"\nInvalid crc!", [](Image& i) { i.bytes.resize(400); }},  // cut inside the pet block
        {"\nItem size != itemCount!", [](Image& i) { i.U16(140, 61), i.Sign(); }},
        {"\nObstacle count out of range!", [](Image& i) { i.U16(202, 12), i.Sign(); }},
        {"\nInvalid saveGame size!", [](Image& i) { i.U32(4, 424), i.Sign(); }},
        {"\nInvalid saveGame size!", [](Image& i) { i.U32(4, 0xFFFFFFFF), i.Sign(); }},
        {"\nInvalid breed: 9!", [](Image& i) { i.U32(32, 9), i.Sign(); }},
        {"\nInvalid breed: 8!", [](Image& i) { i.U32(32, 8 | 0x40), i.Sign(); }},
    };
    for (const auto& c : cases)
    {
        Image image;
        image.bytes = good;
        c.spoil(image);
        WriteSlotFile("PWSaveGame0080.bin", image.bytes);
        // The log is set anew for each case because several share a reason; a line left by an
        // earlier case would otherwise satisfy the check below.
        Debug::Instance()->SetLogFile(m_root.Disk("log.txt").c_str());
        bool failed = false;
        // Adding 1 skips the newline that starts each reason, keeping the failure message on one
        // line.
        EXPECT_FALSE(LoadSlot(0, &failed)) << c.reason + 1;
        EXPECT_TRUE(failed) << c.reason + 1;
        EXPECT_TRUE(Logged(c.reason)) << c.reason + 1;
    }

    // A catalogue that no longer matches the saved item count.
    WriteSlotFile("PWSaveGame0080.bin", good);
    UseCatalogue(59);
    Debug::Instance()->SetLogFile(m_root.Disk("log.txt").c_str());
    bool failed = false;
    EXPECT_FALSE(LoadSlot(0, &failed));
    EXPECT_TRUE(Logged("\nItem size != itemCount!"));

    // Never written, or no slot read at all.
    failed = false;
    EXPECT_FALSE(LoadSlot(2, &failed));
    EXPECT_TRUE(failed);
    data->ReadSlot(3);
    failed = false;
    EXPECT_FALSE(data->Load(&failed));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(Logged("GameData::ReadSlot: there is no save slot 3"));
    EXPECT_TRUE(Logged("GameData::Load: no save slot was read"));

    // Asking for a slot that does not exist drops the slot read before it:
    // the load must not bring back a career the player did not choose.
    WriteSlotFile("PWSaveGame0080.bin", good);
    // The file is valid again and the catalogue fits it, so slot 0 would load if it were still
    // remembered. Only then does the refusal below prove that asking for slot 3 dropped it.
    UseCatalogue(60);
    data->NewGame();
    data->SetPetName("Tom");
    data->ReadSlot(0);
    data->ReadSlot(3);
    failed = false;
    EXPECT_FALSE(data->Load(&failed));
    EXPECT_TRUE(failed);
    // The refused load must also leave the career in memory as it was.
    EXPECT_STREQ(data->GetPetName(), "Tom");

    // A read slot is parsed once; a second load without a new read has nothing.
    ASSERT_TRUE(LoadSlot(0, &failed));
    // The same message was already logged earlier in this test, so the log is started again before
    // looking for it.
    Debug::Instance()->SetLogFile(m_root.Disk("log.txt").c_str());
    failed = false;
    EXPECT_FALSE(data->Load(&failed));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(Logged("GameData::Load: no save slot was read"));
}

// The file has a correct checksum, item count and length, but many fields are out of range. The
// load must accept it and correct the values. Most go to the nearest allowed one, while an unknown
// accessory or illness falls back to none.
TEST_F(SaveSlotsTest, HostileButWellCheckedFieldsAreBroughtIntoRange)
{
    MakeCareer();
    ASSERT_TRUE(data->Save(0));
    data->FinishSave();
    Image image;
    image.bytes = SlotFile("PWSaveGame0080.bin");
    // Ten letters fill bytes 12 to 21; the loaded name keeps the first nine, leaving room for the
    // terminator.
    std::memcpy(image.bytes.data() + 12, "ABCDEFGHIJ", 10);  // no terminator
    image.U32(24, 0xFFFFFFFD);                                // day -3
    image.U32(28, 7);                                         // character
    image.U16(36, 5);                                         // contest week
    image.U8(38, 9);                                          // cloth
    image.U8(39, 200);                                        // avatar hat
    image.U8(40, 9);                                          // hair
    image.U8(41, 7);                                          // body: the group has 6
    // The last valid accessory is left in as a contrast: it must survive, while body 7 and feet 3
    // are beyond their groups and become 0.
    image.U8(42, 12);                                         // neck: the last of 12
    image.U8(46, 3);                                          // feet: the group has 2
    image.U8(47, 255);
    // 128 is one above the highest volume, 127, so it tests the edge where 255 tests the extreme.
    image.U8(48, 128);
    image.U32(52, 5000);        // money
    image.U32(56, 0xFFFFFFFB);  // treats -5
    image.U32(60, 0xFFFFFFFF);  // treat value -1
    image.U32(64, 0x80000000);  // arena results, the lowest int
    image.U32(72, 40);          // arena level
    image.U32(76, 99999);       // time of day
    image.U8(80, 7);            // a visited flag
    // Id 10 is not locked in the saved career, so only this byte can make it so. Any non-zero
    // value counts as true, not just 1.
    image.U8(108 + 10, 0x80);   // a lock flag
    image.U8(136, 200);         // map pieces
    // The course block is at 202 and its first entry at 204, with the position in the first two
    // bytes and the type in the next two.
    image.U16(206, 9);          // obstacle type
    // The pet block starts at 252 for 60 items. The properties follow 24 bytes later, and the
    // trick count and level are at 160 and 164.
    image.U32(252, 77);          // illness
    image.U32(252 + 4, 0x7FFFFFFF);
    image.U32(252 + 24, 0x7FFFFFFF);  // energy
    image.U32(252 + 160, 5000);       // trick count
    image.U32(252 + 164, 0);          // trick level
    // Has to come after all the edits; with the old checksum the file would be refused before any
    // value was corrected.
    image.Sign();
    WriteSlotFile("PWSaveGame0080.bin", image.bytes);

    bool failed = false;
    ASSERT_TRUE(LoadSlot(0, &failed));
    EXPECT_FALSE(failed);
    EXPECT_STREQ(data->GetPetName(), "ABCDEFGHI");
    EXPECT_EQ(data->GetDay(), 0);
    EXPECT_EQ(data->GetCharacter(), 1);
    EXPECT_EQ(data->GetContestWeek(), 5);
    EXPECT_EQ(data->GetAvatarClothColour(), 2);
    EXPECT_EQ(data->GetAvatarHat(), 3);
    EXPECT_EQ(data->GetAvatarHairColour(), 2);
    EXPECT_EQ(data->GetEquippedItems()[kAccessoryBody], 0);
    EXPECT_EQ(data->GetEquippedItems()[kAccessoryNeck], 12);
    EXPECT_EQ(data->GetEquippedItems()[kAccessoryFeet], 0);
    EXPECT_EQ(data->GetMusicVolume(), 127);
    EXPECT_EQ(data->GetSfxVolume(), 127);
    EXPECT_EQ(data->GetMoney(), 999);
    EXPECT_EQ(data->GetTreats(), 0);
    EXPECT_EQ(data->GetTreatValue(), 0);
    EXPECT_EQ(data->GetArenaResults(), 0);
    EXPECT_EQ(data->GetArenaLevel(), 9);
    EXPECT_EQ(data->GetTime(), 1440);
    EXPECT_TRUE(data->IsVisited(0));
    EXPECT_TRUE(data->IsLocked(10));
    EXPECT_EQ(data->GetMapPieces(0), 4);
    int count = 0;
    EXPECT_EQ(data->GetCourse(&count)[0].type, 3);
    EXPECT_EQ(pet->illness, kIllnessNone);
    // The illness was dropped as unknown, and its counter goes back to 0 with it instead of being
    // held at some maximum.
    EXPECT_EQ(pet->illnessCounter, 0);
    EXPECT_EQ(pet->energy.GetValue(), 65536);
    EXPECT_EQ(pet->trickCount, 80);
    EXPECT_EQ(pet->trickLevel, 1);
}

TEST_F(SaveSlotsTest, TheFirstBreedAndCharacterTravelThroughEverySlot)
{
    for (int slot = 0; slot < GameData::kSlotCount; ++slot)
    {
        MakeCareer();
        // Breed and character 0 look the same as an empty header's fields, so a slot must not be
        // taken as free because these are zero.
        data->SetBreedAndCharacter(0, 0);
        data->SetSpecialTexture("");
        ASSERT_TRUE(data->Save(slot)) << slot;
        data->FinishSave();
        // A career in any one slot is a saved game.
        EXPECT_TRUE(data->HasSaveGame()) << slot;
        bool failed = false;
        ASSERT_TRUE(LoadSlot(slot, &failed)) << slot;
        EXPECT_EQ(data->GetBreed(), 0) << slot;
        EXPECT_EQ(data->GetCharacter(), 0) << slot;
        // Emptying the slot at the end of each pass leaves no other career on the disk, so
        // HasSaveGame in the next pass can only be answered by the slot under test.
        EXPECT_TRUE(data->DeleteSlot(slot));
        EXPECT_FALSE(data->HasSaveGame()) << slot;
    }
}

TEST_F(SaveSlotsTest, ContestEntryTravelsThroughTheSlot)
{
    MakeCareer();
    data->SetContestWeek(5);
    ASSERT_TRUE(data->Save(0));
    data->FinishSave();
    // The contest week takes two bytes; 5 fits in the low one, which comes first.
    EXPECT_EQ(SlotFile("PWSaveGame0080.bin")[36], 5);
    bool failed = false;
    ASSERT_TRUE(LoadSlot(0, &failed));
    EXPECT_EQ(data->GetContestWeek(), 5);
    // Without the special picture the breed word is the plain breed.
    data->SetSpecialTexture("");
    ASSERT_TRUE(data->Save(0));
    data->FinishSave();
    EXPECT_EQ(SlotFile("PWSaveGame0080.bin")[32], kBreed);
    ASSERT_TRUE(LoadSlot(0, &failed));
    EXPECT_EQ(data->GetSpecialTexture(), "");
}

// A broke player with no podiums, on the first arena level, saving at
// midnight in the first contest week, loads back as saved: the lowest
// values are real careers, not damage to be raised.
TEST_F(SaveSlotsTest, ACareerAtItsLowestValuesLoadsBackAsSaved)
{
    MakeCareer();
    data->AddMoney(-data->GetMoney());
    data->SetContestPodiums(0);
    data->SetArenaLevel(0);
    data->SetArenaResults(0);
    data->SetTreats(0);
    data->SetTime(0, 0);
    data->SetContestWeek(0);
    // Makes sure that the zeros were really taken before saving. Otherwise the comparison after
    // the load would not be testing the lowest values.
    ASSERT_EQ(data->GetMoney(), 0);
    ASSERT_EQ(data->GetTime(), 0);
    ASSERT_TRUE(data->Save(1));
    data->FinishSave();
    // Loaded over a career whose values are all raised.
    MakeCareer();
    bool failed = false;
    // LoadSlot is not used here because its new game would wipe the raised values, and a load that
    // skipped zeros could then go unnoticed.
    data->ReadSlot(1);
    ASSERT_TRUE(data->Load(&failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(data->GetMoney(), 0);
    EXPECT_EQ(data->GetContestPodiums(), 0);
    EXPECT_EQ(data->GetArenaLevel(), 0);
    EXPECT_EQ(data->GetArenaResults(), 0);
    EXPECT_EQ(data->GetTreats(), 0);
    EXPECT_EQ(data->GetTime(), 0);
    EXPECT_EQ(data->GetContestWeek(), 0);
}

// A course built to the editor's limit is the player's own: it must load
// back whole, not be refused as damaged.
TEST_F(SaveSlotsTest, AFullCourseTravelsThroughTheSlot)
{
    MakeCareer();
    CourseObstacle full[GameData::kMaxCourseObstacles];
    // Positions rise by 300 from 400 and the types cycle through 0 to 3, so a lost or swapped
    // entry changes at least one comparison.
    for (int i = 0; i < GameData::kMaxCourseObstacles; ++i)
        full[i] = {400 + 300 * i, i % 4};
    data->SetCourse(full, GameData::kMaxCourseObstacles);
    ASSERT_TRUE(data->Save(2));
    data->FinishSave();
    bool failed = false;
    ASSERT_TRUE(LoadSlot(2, &failed));
    EXPECT_FALSE(failed);
    int count = 0;
    const auto course = data->GetCourse(&count);
    // Must hold before the loop, which takes its bound from the loaded count and would pass on an
    // empty course.
    ASSERT_EQ(count, GameData::kMaxCourseObstacles);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(course[i].position, 400 + 300 * i) << i;
        EXPECT_EQ(course[i].type, i % 4) << i;
    }
}

// A long career finds a walk's bonus toy every day; one never played with
// piles up past what the slot's byte holds, and the loaded career must still
// own what the saved one owned.
TEST_F(SaveSlotsTest, OwnedCountsFoundOnALongCareerLoadBackAsSaved)
{
    MakeCareer();
    // A copy of the id, so that it can still be used after the load has reset the game.
    const std::string id = data->GetItem(3)->id;
    // Starting at 250, 300 finds would make 550 without a limit. Only the low byte of that, 38,
    // would fit in the slot, so the count has to stop at kMaxItemCount while the career is being
    // played.
    data->SetItemCount(id.c_str(), 250);
    for (int day = 0; day < 300; ++day)
        data->IncrementItemCount(id.c_str());
    const int owned = data->GetItemCount(id.c_str());
    EXPECT_EQ(owned, GameData::kMaxItemCount);
    ASSERT_TRUE(data->Save(0));
    data->FinishSave();
    bool failed = false;
    ASSERT_TRUE(LoadSlot(0, &failed));
    EXPECT_EQ(data->GetItemCount(id.c_str()), owned);
    // Spending one after the load still counts down from there.
    data->AddItemCount(id.c_str(), -1);
    EXPECT_EQ(data->GetItemCount(id.c_str()), owned - 1);
}

TEST_F(SaveSlotsTest, AFailedWriteIsReportedAndKeepsThePreviousCareer)
{
    MakeCareer();
    ASSERT_TRUE(data->Save(0));
    data->FinishSave();

    // The temporary name is taken by a folder: the new image cannot reach the disk.
    std::filesystem::create_directories(m_root.Disk("Save/PWSaveGame0080.bin.tmp"));
    // The day now differs from the saved 17, so ExpectCareerLoaded below can tell the old career
    // from a partly written new one.
    data->SetDay(30);
    g_savingFlags.clear();
    EXPECT_FALSE(data->Save(0));
    // A save that fails lowers the flag itself, as there is then nothing for FinishSave to
    // complete.
    EXPECT_EQ(g_savingFlags, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Logged("could not write save slot 0"));
    // Nor does a delete that cannot reach the disk report success.
    g_savingFlags.clear();
    EXPECT_FALSE(data->DeleteSlot(0));
    EXPECT_EQ(g_savingFlags, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Logged("could not clear save slot 0"));
    bool failed = false;
    ASSERT_TRUE(LoadSlot(0, &failed));
    ExpectCareerLoaded();

    // A career too large for a slot is not cut short into it.
    std::filesystem::remove_all(m_root.Disk("Save/PWSaveGame0080.bin.tmp"));
    const std::vector<uint8_t> previous = SlotFile("PWSaveGame0080.bin");
    // With 2600 items the stream would be 2960 bytes, well past the slot's 2688. LoadItems brings
    // the larger catalogue into the career already in memory.
    UseCatalogue(2600);
    data->LoadItems();
    EXPECT_FALSE(data->Save(0));
    EXPECT_TRUE(Logged("does not fit"));
    EXPECT_EQ(SlotFile("PWSaveGame0080.bin"), previous);

    EXPECT_FALSE(data->Save(3));
    EXPECT_FALSE(data->Save(-1));
    EXPECT_FALSE(data->DeleteSlot(3));
    EXPECT_TRUE(Logged("GameData::DeleteSlot: there is no save slot 3"));
    GameData::SlotHeader header;
    // Set to something other than zero beforehand, to show that reading a slot that does not exist
    // clears the header instead of leaving old contents in it.
    header.magic = 1;
    data->ReadSlotHeader(&header, 7);
    EXPECT_FALSE(data->IsSlotHeaderValid(header));
    EXPECT_EQ(header.magic, 0u);
}

// The largest inventory whose image stays below the slot's size is saved and
// listed; the next, whose image would fill the slot exactly and so read back
// as a free slot, is refused and the slot kept.
TEST_F(SaveSlotsTest, TheLargestCareerThatFitsIsSavedAndOneItemMoreIsRefused)
{
    const int size = GameData::GetSlotSize();
    // Rounding makes the length grow in steps of four. With 2324 items the pet block starts at
    // 2516 and the stream is 2684 bytes. With 2325 padding moves it to 2520, giving 2688, and 2328
    // items reach the same length without any padding.
    const struct
    {
        int items;
        bool saved;
    } cases[] = {{2324, true}, {2325, false}, {2328, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.items);
        UseCatalogue(c.items);
        data->LoadItems();
        MakeCareer();
        ASSERT_EQ(data->GetItemCountTotal(), c.items);
        const std::vector<uint8_t> previous = SlotFile("PWSaveGame0080.bin");
        ASSERT_EQ(data->Save(0), c.saved);
        if (!c.saved)
        {
            EXPECT_TRUE(Logged("does not fit"));
            // The file still holds the career of 2324 items saved in the first pass, so the order
            // of the cases matters.
            EXPECT_EQ(SlotFile("PWSaveGame0080.bin"), previous);
            continue;
        }
        ASSERT_TRUE(data->FinishSave());
        GameData::SlotHeader header;
        data->ReadSlotHeader(&header, 0);
        EXPECT_TRUE(data->IsSlotHeaderValid(header));
        // Shows that the accepted case really lies at the limit: 2684 is the only multiple of four
        // between 2680 and 2688.
        EXPECT_GT(header.length, size - 8);
        EXPECT_LT(header.length, size);
        bool failed = false;
        ASSERT_TRUE(LoadSlot(0, &failed));
        ExpectCareerLoaded();
    }
}

// A save folder deleted to start afresh is made again by the next save.
TEST_F(SaveSlotsTest, ASaveMakesAMissingSaveFolderAgain)
{
    // Removes the folder made in SetUp, so that the save has to create it before it can write its
    // file.
    std::filesystem::remove_all(m_root.Disk("Save"));
    MakeCareer();
    ASSERT_TRUE(data->Save(1));
    ASSERT_TRUE(data->FinishSave());
    EXPECT_TRUE(m_root.Exists("Save/PWSaveGame0b00.bin"));
    bool failed = false;
    ASSERT_TRUE(LoadSlot(1, &failed));
    ExpectCareerLoaded();
}

TEST_F(SaveSlotsTest, AWriteKilledBeforeItsRenameLeavesThePreviousSlotLoadable)
{
    MakeCareer();
    ASSERT_TRUE(data->Save(0));
    data->FinishSave();
    // The path is worked out before the fork, so parent and child use the same one.
    const std::string temporary = m_root.Disk("Save/PWSaveGame0080.bin.tmp");

    // A child process stands in for a game killed while saving: it has
    // written half of a new image beside the slot and dies before the rename.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const int file = open(temporary.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        const std::vector<uint8_t> half(kSlotSize / 2, 0xAB);
        // The child kills itself only once all 1344 bytes are written. SIGKILL cannot be caught,
        // so no cleanup code runs and the half-written file stays behind.
        if (file >= 0 && write(file, half.data(), half.size()) == static_cast<ssize_t>(half.size()))
            raise(SIGKILL);
        // Reached only if the file could not be written. _exit ends the child without exit
        // handlers, so it does not carry on as a second test run, and the parent's check for a
        // signal then fails.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(temporary));

    bool failed = false;
    // The load must go by the slot's own name and take no notice of the temporary file beside it.
    ASSERT_TRUE(LoadSlot(0, &failed));
    ExpectCareerLoaded();
    GameData::SlotHeader header;
    data->ReadSlotHeader(&header, 0);
    EXPECT_TRUE(data->IsSlotHeaderValid(header));

    // The next save goes through over the stale half.
    MakeCareer();
    data->SetDay(30);
    ASSERT_TRUE(data->Save(0));
    data->FinishSave();
    // The stale file is gone because the new save wrote to the same temporary name and then
    // renamed it to the slot's name.
    EXPECT_FALSE(std::filesystem::exists(temporary));
    ASSERT_TRUE(LoadSlot(0, &failed));
    EXPECT_EQ(data->GetDay(), 30);
}
