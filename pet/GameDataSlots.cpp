/*
 * Writes a career and its pet into one of three slots of the save memory, and lists, restores and
 * clears those slots. A save builds the whole slot image in m_saveBuffer, then patches in its
 * length and checksum and hands it to the card; the buffer and the saving flag stay up until
 * FinishSave. A load takes two calls: ReadSlot fills the same buffer and Load parses and releases
 * it. The writing and reading functions must go through the fields in the same order and widths,
 * since the image carries no field tags.
 */
#include "core/Debug.h"
#include "framework/BinaryStream.h"
#include "framework/Card.h"
#include "framework/NDSSoundEngine.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "pet/PetBehaviour.h"

#include <algorithm>
#include <cstring>

namespace
{
// The save memory's first bytes belong to others; careers never touch them.
constexpr int kReservedBytes = 128;
// The checksum covers everything after the magic, length and checksum words.
constexpr int kChecksumStart = 12;
// Byte offsets of the two words after the magic. Save returns to them once the image is complete.
constexpr int kLengthPosition = 4;
constexpr int kChecksumPosition = 8;
constexpr int kSavedNameBytes = 10;
// Shares a word with the breed, which needs only the values 0 to 7: breed 3 with its special
// picture is stored as 0x43.
constexpr uint32_t kSpecialPictureBit = 0x40u;
constexpr uint16_t kNoContestWeek = 0xFFFFu;
constexpr int kMaxVolume = 127;
constexpr int kMaxMapPieces = 4;
constexpr int kMaxObstacleType = 3;
constexpr int kAvatarHatNone = 3;
constexpr int kMaxAvatarColour = 2;
constexpr int kMinutesPerDay = 24 * 60;
// Bounds for counters no career comes near; they keep a damaged slot from
// loading values that overflow the rules' arithmetic.
constexpr int kMaxDay = 1000000;
constexpr int kMaxCounter = 1000000;
constexpr int kMaxTreats = 9999;
constexpr int kMaxTreatValue = 65536;

// Indexed by breed, so the order must follow the breed numbers, the four dogs first.
const char* const kSpecialTextures[GameData::kBreedCount] = {
    "download\\special_husky.tga", "download\\special_retriever.tga", "download\\special_dalmatian.tga",
    "download\\special_shepherd.tga", "download\\special_siam.tga",   "download\\special_tabby.tga",
    "download\\special_maine.tga",    "download\\special_british.tga",
};

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < GameData::kSlotCount;
}

// The bytes a slot image takes: the career fields, one byte per item, the
// course and the pet block, each aligned as the stream aligns it.
int64_t SlotImageLength(int64_t itemCount)
{
    // The item counts start here: twelve bytes of magic, length and checksum and the ten-byte name
    // end at 22, aligned to 24; three words end at 36, the small fields at 49, aligned to 52;
    // seven words end at 80, two flag arrays at 136, four map-piece bytes at 140 and the item
    // count at 142. A new field before the counts must move this number.
    constexpr int64_t kCountsStart = 142;
    constexpr int64_t kCourseBytes = 2 + GameData::kCourseCapacity * 4;
    constexpr int64_t kPetBlockBytes = 168;
    // Rounds up to an even position, then to a multiple of four for the pet block. With 100 items
    // the course starts at 242 and ends at 292, already aligned, so the image takes 460 bytes.
    const int64_t course = (kCountsStart + itemCount + 1) & ~int64_t{1};
    const int64_t petBlock = (course + kCourseBytes + 3) & ~int64_t{3};
    return petBlock + kPetBlockBytes;
}

int ReadInt(BinaryStream& stream)
{
    // Undoes the unsigned cast made when writing, so negative values come back negative.
    return static_cast<int32_t>(stream.ReadU32());
}

int ReadClamped(BinaryStream& stream, int low, int high)
{
    // Pulls a value outside the range to the nearer end instead of refusing the slot: a stored
    // money value of 1500 loads as 999.
    return std::clamp(ReadInt(stream), low, high);
}
}

const char* GameData::GetSpecialTexturePath(int breed)
{
    return breed >= 0 && breed < kBreedCount ? kSpecialTextures[breed] : nullptr;
}

int GameData::GetSlotSize()
{
    // A whole number of 32-bit words per slot.
    return (Card::Instance()->GetMemory()->GetSize() - kReservedBytes) / kSlotCount & ~3;
}

int GameData::GetSlotOffset(int slot)
{
    return kReservedBytes + slot * GetSlotSize();
}

void GameData::WriteSlotImage(BinaryStream& stream) const
{
    stream.WriteU32(kSlotMagic);
    // Placeholders for the length and checksum, which Save can fill in only after the rest is
    // written.
    stream.WriteU32(0);
    stream.WriteU32(0);
    stream.WriteBlock(m_petName, kSavedNameBytes);
    stream.WriteU32(static_cast<uint32_t>(m_day));
    stream.WriteU32(static_cast<uint32_t>(m_character));
    const char* special = GetSpecialTexturePath(m_breed);
    // The null test must come first, as a string cannot be compared with a null pointer. The bit
    // is set only when the current picture is the one of this breed; the path itself is not
    // stored.
    const bool specialInUse = special != nullptr && m_specialTexture == special;
    stream.WriteU32(static_cast<uint32_t>(m_breed) | (specialInUse ? kSpecialPictureBit : 0u));
    stream.WriteU16(m_contestWeek == -1 ? kNoContestWeek : static_cast<uint16_t>(m_contestWeek));
    stream.WriteU8(static_cast<uint8_t>(m_avatarClothColour));
    stream.WriteU8(static_cast<uint8_t>(m_avatarHat));
    stream.WriteU8(static_cast<uint8_t>(m_avatarHairColour));
    for (int item : m_equipped)
        stream.WriteU8(static_cast<uint8_t>(item));
    stream.WriteU8(static_cast<uint8_t>(m_musicVolume));
    stream.WriteU8(static_cast<uint8_t>(m_sfxVolume));
    for (int word : {m_money, m_treats, m_treatValue, m_arenaResults, m_contestPodiums, m_arenaLevel, m_time})
        stream.WriteU32(static_cast<uint32_t>(word));
    stream.WriteBlock(m_visited.data(), kLocationCount);
    stream.WriteBlock(m_locked.data(), kLocationCount);
    for (int pieces : m_mapPieces)
        stream.WriteU8(static_cast<uint8_t>(pieces));
    stream.WriteU16(static_cast<uint16_t>(m_items.size()));
    // Counts are stored by position without item ids, so they fit only an item list of the same
    // length and order.
    for (const Item& item : m_items)
        stream.WriteU8(static_cast<uint8_t>(std::clamp(item.count, 0, 255)));
    stream.WriteU16(static_cast<uint16_t>(m_courseCount));
    // Writes all twelve entries whatever the count, which keeps the course at a fixed 50 bytes, as
    // SlotImageLength expects.
    for (const CourseObstacle& obstacle : m_course)
    {
        stream.WriteU16(static_cast<uint16_t>(obstacle.position));
        stream.WriteU16(static_cast<uint16_t>(obstacle.type));
    }
    PetBehaviour::Instance()->Save(stream);
}

// After true, the caller polls IsSaveComplete and then calls FinishSave; after false there is
// nothing left to finish.
bool GameData::Save(int slot)
{
    DebugPrintf("Saving: %d", slot);
    if (!ValidSlot(slot))
    {
        DebugError("GameData::Save: there is no save slot %d", slot);
        return false;
    }
    const int size = GetSlotSize();
    if (SlotImageLength(GetItemCountTotal()) >= size)
    {
        // An inventory too large for the slot: writing a cut image would
        // destroy the previous career for nothing. A header is valid only
        // with a length below the slot's size, so an image that fills the
        // slot exactly would be listed as a free slot.
        DebugError("GameData::Save: the career does not fit into a slot of %d bytes, slot %d is kept", size, slot);
        return false;
    }
    // The array starts zeroed, so the part of the slot behind the image has defined contents when
    // the full slot size is written.
    m_saveBuffer = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    SetSavingFlag(true);
    BinaryStream stream(m_saveBuffer.get(), size);
    WriteSlotImage(stream);
    // The position after the pet block is the image length, so it must be taken before SetPosition
    // moves back.
    const int length = stream.GetPosition();
    stream.SetPosition(kLengthPosition);
    stream.WriteU32(static_cast<uint32_t>(length));
    // Starts behind the length and checksum words, so filling them in does not change the result.
    // Load repeats the call with the same arguments on a buffer of the same size.
    const uint16_t checksum = stream.Crc16(kChecksumStart, -1);
    stream.SetPosition(kChecksumPosition);
    stream.WriteU32(checksum);
    DebugPrintf("\nSlot: %d Offset: %d Size: %d - StreamLength: %d", slot, GetSlotOffset(slot), size, length);
    if (!Card::Instance()->Write(m_saveBuffer.get(), GetSlotOffset(slot), size))
    {
        DebugError("GameData::Save: could not write save slot %d, its previous career is kept", slot);
        FinishSave();
        return false;
    }
    return true;
}

bool GameData::IsSaveComplete() const
{
    return Card::Instance()->IsIdle();
}

// Also the clean-up for a failed write. The buffer must not be released earlier on success, as the
// card was given a pointer to it.
bool GameData::FinishSave()
{
    SetSavingFlag(false);
    m_saveBuffer.reset();
    return true;
}

void GameData::ReadSlotHeader(SlotHeader* out, int slot) const
{
    if (out == nullptr)
        return;
    *out = SlotHeader{};
    if (!ValidSlot(slot))
        return;
    uint8_t bytes[kSlotHeaderSize] = {};
    Card::Instance()->Read(bytes, GetSlotOffset(slot), kSlotHeaderSize);
    BinaryStream stream(bytes, kSlotHeaderSize);
    out->magic = stream.ReadU32();
    out->length = ReadInt(stream);
    out->checksum = stream.ReadU32();
    // Ten bytes go into an eleven-byte array that was zeroed above, so the last byte still ends
    // the string.
    stream.ReadBlock(out->petName, kSavedNameBytes);
    out->day = ReadInt(stream);
    out->character = ReadInt(stream);
    out->breed = static_cast<int32_t>(stream.ReadU32() & ~kSpecialPictureBit);
}

bool GameData::IsSlotHeaderValid(const SlotHeader& header) const
{
    // Judges the header alone and leaves the checksum to Load, so a slot listed here can still be
    // refused when it is loaded.
    return header.magic == kSlotMagic && header.breed >= 0 && header.breed < kBreedCount && header.character >= 0 &&
           header.character <= 1 && header.day >= 0 && header.length >= 0 && header.length < GetSlotSize();
}

bool GameData::HasSaveGame() const
{
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        SlotHeader header;
        ReadSlotHeader(&header, slot);
        if (IsSlotHeaderValid(header))
            return true;
    }
    return false;
}

void GameData::ReadSlot(int slot)
{
    // Dropping the old buffer first means that a bad slot number leaves none, and a following Load
    // fails instead of parsing an earlier slot.
    m_saveBuffer.reset();
    if (!ValidSlot(slot))
    {
        DebugError("GameData::ReadSlot: there is no save slot %d", slot);
        return;
    }
    m_currentSlot = slot;
    DebugPrintf("Loading: %d", slot);
    const int size = GetSlotSize();
    m_saveBuffer = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    Card::Instance()->Read(m_saveBuffer.get(), GetSlotOffset(slot), size);
}

// Reads in the order of WriteSlotImage, starting right after the checksum word. Numbers out of
// range are mostly limited, but a wrong breed stops the load. Members are assigned as they are
// read, so those before the stop keep the new values.
bool GameData::ReadCareerFields(BinaryStream& stream)
{
    char name[kSavedNameBytes + 1] = {};
    stream.ReadBlock(name, kSavedNameBytes);
    SetPetName(name);
    m_day = ReadClamped(stream, 0, kMaxDay);
    m_character = ReadClamped(stream, 0, 1);
    const uint32_t breedWord = stream.ReadU32();
    const int breed = static_cast<int32_t>(breedWord & ~kSpecialPictureBit);
    if (breed < 0 || breed >= kBreedCount)
    {
        DebugPrintf("\nInvalid breed: %d!", breed);
        return false;
    }
    m_breed = breed;
    // The breed was checked above, so the path cannot be null here, which assigning to a string
    // requires.
    if ((breedWord & kSpecialPictureBit) != 0)
        m_specialTexture = GetSpecialTexturePath(breed);
    const uint16_t week = stream.ReadU16();
    m_contestWeek = week == kNoContestWeek ? -1 : week;
    m_avatarClothColour = std::min<int>(stream.ReadU8(), kMaxAvatarColour);
    m_avatarHat = std::min<int>(stream.ReadU8(), kAvatarHatNone);
    m_avatarHairColour = std::min<int>(stream.ReadU8(), kMaxAvatarColour);
    for (int group = 0; group < kAccessoryGroupCount; ++group)
    {
        // An index past its group's table would equip something that does not exist.
        const int item = stream.ReadU8();
        m_equipped[static_cast<size_t>(group)] = item <= GetAccessoryGroupSize(group) ? item : 0;
    }
    m_musicVolume = std::min<int>(stream.ReadU8(), kMaxVolume);
    m_sfxVolume = std::min<int>(stream.ReadU8(), kMaxVolume);
    m_money = ReadClamped(stream, 0, kMaxMoney);
    m_treats = ReadClamped(stream, 0, kMaxTreats);
    m_treatValue = ReadClamped(stream, 0, kMaxTreatValue);
    m_arenaResults = ReadClamped(stream, 0, kMaxCounter);
    m_contestPodiums = ReadClamped(stream, 0, kMaxCounter);
    m_arenaLevel = ReadClamped(stream, 0, kMaxArenaLevel);
    m_time = ReadClamped(stream, 0, kMinutesPerDay);
    for (auto* flags : {&m_visited, &m_locked})
    {
        stream.ReadBlock(flags->data(), kLocationCount);
        // Brings any nonzero byte to 1, so the flags hold just 0 or 1.
        for (uint8_t& flag : *flags)
            flag = flag != 0 ? 1 : 0;
    }
    for (int& pieces : m_mapPieces)
        pieces = std::min<int>(stream.ReadU8(), kMaxMapPieces);
    return true;
}

bool GameData::ReadInventoryAndCourse(BinaryStream& stream, std::vector<uint8_t>& counts)
{
    const int itemCount = stream.ReadU16();
    // The item list must be loaded before the comparison. Because counts carry no ids, a list of
    // another length would give them to the wrong items, so the slot is refused.
    LoadItems();
    if (itemCount != GetItemCountTotal())
    {
        DebugPrintf("\nItem size != itemCount!");
        return false;
    }
    // The counts go to the caller's vector rather than into the items, so that Load can apply them
    // once the whole slot is accepted.
    counts.resize(static_cast<size_t>(itemCount));
    stream.ReadBlock(counts.data(), static_cast<unsigned>(counts.size()));

    const int obstacleCount = stream.ReadU16();
    // At most 11 of the 12 entries may be in use, which leaves at least one entry behind the
    // counted ones.
    if (obstacleCount > kMaxCourseObstacles)
    {
        DebugPrintf("\nObstacle count out of range!");
        return false;
    }
    CourseObstacle course[kCourseCapacity];
    // Reads all twelve entries even for a short course; stopping at the count would leave the
    // stream short of the pet block.
    for (CourseObstacle& obstacle : course)
    {
        obstacle.position = stream.ReadU16();
        obstacle.type = std::min<int>(stream.ReadU16(), kMaxObstacleType);
    }
    SetCourse(course, obstacleCount);
    return true;
}

// Uses up the buffer of ReadSlot whatever the result, so each further attempt needs a new
// ReadSlot. The failed flag is only ever set, not cleared, so the caller must start it at false.
bool GameData::Load(bool* failed)
{
    bool loaded = false;
    if (m_saveBuffer == nullptr)
    {
        DebugError("GameData::Load: no save slot was read");
    }
    else
    {
        const int size = GetSlotSize();
        BinaryStream stream(m_saveBuffer.get(), size);
        std::vector<uint8_t> counts;
        if (stream.ReadU32() != kSlotMagic)
        {
            DebugPrintf("\nInvalid magic number!");
        }
        else
        {
            const int length = ReadInt(stream);
            const uint32_t checksum = stream.ReadU32();
            // Checked before any field is parsed, so a slot with a wrong checksum changes neither
            // the career nor the pet.
            if (checksum != stream.Crc16(kChecksumStart, -1))
                DebugPrintf("\nInvalid crc!");
            else if (ReadCareerFields(stream) && ReadInventoryAndCourse(stream, counts))
            {
                PetBehaviour::Instance()->Load(stream);
                // The length word lies outside the checksum and is tested here: reading must end
                // exactly where writing ended. This has to follow the pet block, the last part of
                // the image.
                if (stream.HasOverflowed() || stream.GetPosition() != length)
                    DebugPrintf("\nInvalid saveGame size!");
                else
                    loaded = true;
            }
        }
        if (loaded)
        {
            // The pet model follows the loaded breed, which it stores again;
            // the breed change loads the model, so it is not loaded before.
            Pet::InstanceWithoutLoading()->SetBreed(m_breed);
            NDSSoundEngine::Instance()->SetMusicVolume(m_musicVolume);
            NDSSoundEngine::Instance()->SetSfxVolume(m_sfxVolume);
            DebugPrintf("\nBreed: %d", m_breed);
            // The indices match because ReadInventoryAndCourse accepted the slot only with as many
            // counts as items.
            for (size_t i = 0; i < counts.size(); ++i)
                m_items[i].count = counts[i];
        }
    }
    m_saveBuffer.reset();
    if (failed != nullptr && !loaded)
        *failed = true;
    return loaded;
}

bool GameData::DeleteSlot(int slot)
{
    if (!ValidSlot(slot))
    {
        DebugError("GameData::DeleteSlot: there is no save slot %d", slot);
        return false;
    }
    SetSavingFlag(true);
    // Clearing the 36 header bytes is enough: the magic becomes zero, so both IsSlotHeaderValid
    // and Load refuse the slot, while the bytes behind the header stay as they were.
    const uint8_t zeros[kSlotHeaderSize] = {};
    const bool written = Card::Instance()->Write(zeros, GetSlotOffset(slot), kSlotHeaderSize);
    SetSavingFlag(false);
    if (!written)
        DebugError("GameData::DeleteSlot: could not clear save slot %d", slot);
    return written;
}
