/*
 * Gives the options block its defaults, its checksum and its settings text form, and asks the
 * running game state to store or fetch it. Saving seals the primary block before the write message
 * goes out. Loading backs the block up, sends the read message and then trusts only the checksum,
 * restoring the backup when it fails. One Serialize routine serves both reading and writing, so
 * both use the same keys in the same order.
 */
#include "levelgame/SaveData.h"

#include "core/Debug.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/MessageServer.h"
#include "core/Serializer.h"
#include "levelgame/GameParameters.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kDefaultProfileName = "Default";
constexpr int kDefaultVolume = 100;
}

ProfileRecord::ProfileRecord() : reserved(0)
{
    // Reset does not touch the reserved field, so the initializer above has to give it its first
    // value; LoadOptions compares whole blocks byte by byte.
    Reset();
}

void ProfileRecord::Reset()
{
    empty = 1;
    SetName(kDefaultProfileName);
    audioOutput = 0;
    musicVolume = kDefaultVolume;
    effectsVolume = kDefaultVolume;
    for (int32_t& value : vibration)
        value = 1;
    for (int32_t& value : layout)
        value = 0;
    autosave = 1;
    // ComputeChecksum counts these bytes but SerializeProfile does not store them. They must stay
    // zero, or a block read back would not match its checksum.
    std::memset(padding, 0, sizeof(padding));
}

void ProfileRecord::SetName(const char* text)
{
    // At most 14 of the 15 bytes are copied after the clear, so the last one remains the
    // terminator. A null text leaves an empty name. The text must not point into this field, since
    // it would be wiped before the copy.
    std::memset(name, 0, sizeof(name));
    if (text != nullptr)
        std::memcpy(name, text, strnlen(text, kMaxNameLength));
}

OptionsBlock::OptionsBlock()
{
    ResetHeader();
}

void OptionsBlock::ResetHeader()
{
    currentProfile = 0;
    checksum = 0;
}

void OptionsBlock::ResetProfiles()
{
    // The header stays as it was, so the block needs a new Seal afterwards.
    for (ProfileRecord& profile : profiles)
        profile.Reset();
}

ProfileRecord* OptionsBlock::CurrentProfile()
{
    return currentProfile >= 0 && currentProfile < kProfiles ? &profiles[currentProfile] : nullptr;
}

const ProfileRecord* OptionsBlock::CurrentProfile() const
{
    return currentProfile >= 0 && currentProfile < kProfiles ? &profiles[currentProfile] : nullptr;
}

void OptionsBlock::SetProfileName(const char* name)
{
    ProfileRecord* profile = CurrentProfile();
    if (profile == nullptr)
    {
        DebugError("OptionsBlock::SetProfileName: no profile %d\n", currentProfile);
        return;
    }
    profile->SetName(name);
}

bool OptionsBlock::GetAutosave() const
{
    const ProfileRecord* profile = CurrentProfile();
    return profile == nullptr || profile->autosave != 0;
}

int32_t OptionsBlock::ComputeChecksum() const
{
    OptionsBlock stored = *this;
    stored.currentProfile = 0;
    stored.checksum = 0;
    for (ProfileRecord& profile : stored.profiles)
    {
        profile.reserved = 0;
        // Bytes after the terminator of a name set elsewhere are not stored.
        const size_t length = strnlen(profile.name, ProfileRecord::kNameSize);
        std::memset(profile.name + length, 0, ProfileRecord::kNameSize - length);
    }

    unsigned char bytes[sizeof(OptionsBlock)];
    std::memcpy(bytes, &stored, sizeof(bytes));
    // The sum cannot overflow: 188 bytes of 255 give 47940. A default profile adds 2 for its
    // flags, 709 for the letters of "Default", 200 for the volumes and 4 for vibration, so three
    // of them give 2745.
    uint32_t sum = 0;
    for (const unsigned char byte : bytes)
        sum += byte;
    // IsValid takes a checksum of 0 for a block that was never sealed, so a real sum must not be
    // 0.
    return sum == 0 ? 1 : static_cast<int32_t>(sum);
}

namespace
{
// The settings text has no byte type: the one-byte flags go through a bool.
void SerializeFlag(Serializer& serializer, const char* key, uint8_t* flag)
{
    bool value = *flag != 0;
    serializer.Bool(key, &value);
    *flag = value ? 1 : 0;
}

void SerializeProfile(Serializer& serializer, ProfileRecord& profile)
{
    SerializeFlag(serializer, "Empty", &profile.empty);

    // The length is bounded because the field may have been filled without a terminator. When
    // reading, the name goes back through SetName, which cuts it and clears the rest.
    std::string name(profile.name, strnlen(profile.name, ProfileRecord::kNameSize));
    serializer.String("Name", &name);
    if (serializer.IsReading())
        profile.SetName(name.c_str());

    // Paired by index with the keys below, so both lists must keep the same order.
    int* const ints[] = {&profile.audioOutput, &profile.musicVolume, &profile.effectsVolume};
    const char* const intKeys[] = {"AudioOut", "MusicVol", "SfxVol"};
    for (size_t i = 0; i < std::size(ints); ++i)
        serializer.Int(intKeys[i], ints[i]);
    for (int controller = 0; controller < ProfileRecord::kControllers; ++controller)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "Vibration C%d", controller + 1);
        serializer.Int(key, &profile.vibration[controller]);
    }
    for (int player = 0; player < ProfileRecord::kPlayers; ++player)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "Layout P%d", player + 1);
        serializer.Int(key, &profile.layout[player]);
    }
    SerializeFlag(serializer, "Autosave", &profile.autosave);
}

constexpr const char* kUnnamedSection = "Unknown";

// Sends one of the save messages to the running game state.
bool AskCurrentState(const char* message)
{
    GameState* state = MainProgram::Instance()->GetCurrentState();
    MessageServer* server = MessageServer::Instance();
    if (state == nullptr || !server->IsCreated())
    {
        DebugError("Options: no game state to %s\n", message);
        return false;
    }
    // The answer is dropped: true means that the message was sent, not that a file was written or
    // read.
    server->SendMessageTo(state, server->GetMessageId(message), nullptr);
    return true;
}
}

void SaveGamePC::Serialize(Serializer& serializer, const char* section)
{
    OptionsBlock* block = GameParameters::Instance()->GetOptionsBlock(true);
    serializer.BeginSection("Save Data", section);
    int checksum = block->checksum;
    // Written as it stands, without computing it here, which is why SaveOptions seals the block
    // first.
    serializer.Int("CrcCheck", &checksum);
    block->checksum = checksum;

    serializer.BeginSection("Profile Data", kUnnamedSection);
    for (int n = 0; n < OptionsBlock::kProfiles; ++n)
    {
        char title[32];
        std::snprintf(title, sizeof(title), "Profile %d", n + 1);
        serializer.BeginSection(title, kUnnamedSection);
        SerializeProfile(serializer, block->profiles[n]);
        serializer.EndSection();
    }
    serializer.EndSection();
    serializer.EndSection();
}

bool SaveOptions()
{
    GameParameters::Instance()->GetOptionsBlock(true)->Seal();
    return AskCurrentState("write game data");
}

bool LoadOptions()
{
    GameParameters* parameters = GameParameters::Instance();
    // Must come before the message, since reading overwrites the primary block.
    parameters->BackupOptions();
    if (!AskCurrentState("read game data"))
        return false;
    const OptionsBlock* read = parameters->GetOptionsBlock(true);
    if (read->IsValid())
        return true;
    // Nothing read, as before the first save, is no fault; a block that
    // changed and does not check out is a damaged file.
    if (std::memcmp(read, parameters->GetOptionsBlock(false), sizeof(OptionsBlock)) != 0)
        DebugError("Options: the stored options do not check out; the previous ones stay\n");
    // A block that was never sealed has checksum 0, so before the first save this path is reached
    // without an error.
    parameters->RestoreOptions();
    return false;
}
