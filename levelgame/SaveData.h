#pragma once

#include "core/Object.h"
#include "core/Singleton.h"

#include <cstdint>
#include <type_traits>

// One player profile of the options block, laid out byte for byte as the
// block is checksummed (60 bytes, little-endian ints).
struct ProfileRecord
{
    static constexpr int kNameSize = 15;
    static constexpr int kMaxNameLength = kNameSize - 1;
    static constexpr int kControllers = 4;
    static constexpr int kPlayers = 2;

    ProfileRecord();

    // Every stored field back to its default; the reserved field is kept.
    void Reset();
    // The name cut to kMaxNameLength characters. The rest of the field is
    // cleared, so the bytes of a profile depend only on what is stored.
    void SetName(const char* text);

    uint8_t empty;
    char name[kNameSize];
    int32_t audioOutput;
    int32_t musicVolume;
    int32_t effectsVolume;
    int32_t reserved;
    int32_t vibration[kControllers];
    int32_t layout[kPlayers];
    uint8_t autosave;
    uint8_t padding[3];
};

// The player's options: the current profile index, three profiles and a
// byte checksum (188 bytes).
struct OptionsBlock
{
    static constexpr int kProfiles = 3;

    OptionsBlock();

    void ResetHeader();
    void ResetProfiles();
    // Names the current profile; an index outside the three profiles is
    // logged and changes nothing.
    void SetProfileName(const char* name);
    // The current profile's autosave flag (true for an index outside them).
    bool GetAutosave() const;

    // The sum of the block's stored bytes as unsigned values, 0 given as 1.
    // The fields that the settings text does not hold (current profile
    // index, reserved fields, checksum) count as zero, so a block read back
    // from its file checks out exactly when the file is intact.
    int32_t ComputeChecksum() const;
    void Seal() { checksum = ComputeChecksum(); }
    bool IsValid() const { return checksum != 0 && ComputeChecksum() == checksum; }

    // The current profile, or null for an index outside the three.
    ProfileRecord* CurrentProfile();
    const ProfileRecord* CurrentProfile() const;

    int32_t currentProfile;
    ProfileRecord profiles[kProfiles];
    int32_t checksum;
};

static_assert(sizeof(ProfileRecord) == 60 && sizeof(OptionsBlock) == 188);
// The checksum reads every byte: the block has no hidden padding.
static_assert(std::has_unique_object_representations_v<OptionsBlock>);

// The primary options block as an object, so that the menu front end stores
// it as a settings text ("savegame.txt" in "<CP>\", cast "savedata").
class SaveGamePC : public Object, public Singleton<SaveGamePC>
{
public:
    SaveGamePC() = default;

    void Serialize(Serializer& serializer, const char* section) override;
};

// Seals the primary block and asks the current game state to write it
// ("write game data"). False, with a logged error, when there is no state to
// ask.
bool SaveOptions();
// Keeps a copy of the primary block, asks the current game state to read it
// back ("read game data") and puts the copy back when what was read does not
// check out (an error, unless nothing was read at all). True when the block
// read is valid.
bool LoadOptions();
