// Writes the save-slot fixture of the screen tests: a career on its second
// day with the courtyard open, saved into slot 0 by the game's own slot code
// and read back through it.
//   pw_fixtureslot <project folder> <save folder>
// The project folder is the one "<PP>" names (its "shared\items.xml" gives
// the inventory whose counts the slot holds); the slot's file is written
// into the save folder, which is created when missing.
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "framework/Card.h"
#include "pet/GameData.h"
#include "pet/PetBehaviour.h"
#include "tools/fixtureslot/CourtyardCareer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// A disk folder as the engine writes paths, ending in a separator.
std::string EngineFolder(const std::filesystem::path& folder)
{
    std::string path = std::filesystem::absolute(folder).string();
    for (char& c : path)
    {
        if (c == '/')
            c = '\\';
    }
    return path + "\\";
}

void MakeCareer(GameData& data, PetBehaviour& pet)
{
    using namespace courtyard_career;
    data.NewGame();
    pet.Reset();
    data.SetPetName(kPetName);
    data.SetBreedAndCharacter(kBreed, kCharacter);
    data.SetCurrentSlot(kSlot);
    data.SetMusicVolume(kMusicVolume);
    data.SetSfxVolume(kSfxVolume);
    // The first night moves the career on as the game does: the day, its
    // start time, the daily money and treats.
    for (int day = 0; day < kDay; ++day)
        data.NextDay();
    data.Unlock(GameData::GetLocationId(kUnlockedLocation));
}

// The slot as the career screen would load it.
bool ReadBack(GameData& data, PetBehaviour& pet)
{
    using namespace courtyard_career;
    data.NewGame();
    pet.Reset();
    data.ReadSlot(kSlot);
    bool failed = false;
    if (!data.Load(&failed) || failed)
        return false;
    return data.GetDay() == kDay && data.GetBreed() == kBreed && std::strcmp(data.GetPetName(), kPetName) == 0 &&
           !data.IsLocked(GameData::GetLocationId(kUnlockedLocation));
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <project folder> <save folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path saveFolder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(saveFolder, error);
    if (error)
    {
        std::fprintf(stderr, "pw_fixtureslot: cannot make the folder %s\n", argv[2]);
        return 1;
    }
    const std::filesystem::path log = saveFolder.parent_path() / "fixtureslot.log";
    Debug::Instance()->SetLogFile(log.string().c_str());
    FileSystem::Instance()->AddShortcut("<PP>", EngineFolder(argv[1]));
    FileSystem::Instance()->AddShortcut("<SP>", EngineFolder(saveFolder));
    courtyard_career::StartPetLoading();

    GameData& data = *GameData::Instance();
    PetBehaviour& pet = *PetBehaviour::Instance();
    MakeCareer(data, pet);
    if (data.GetItemCountTotal() == 0)
    {
        std::fprintf(stderr, "pw_fixtureslot: no item catalogue in %s\n", argv[1]);
        return 1;
    }
    const bool saved = data.Save(courtyard_career::kSlot);
    data.FinishSave();
    if (!saved)
    {
        std::fprintf(stderr, "pw_fixtureslot: the slot could not be written into %s\n", argv[2]);
        return 1;
    }
    if (!ReadBack(data, pet))
    {
        std::fprintf(stderr, "pw_fixtureslot: the slot written into %s does not read back\n", argv[2]);
        return 1;
    }
    const int errors = Debug::Instance()->GetErrorCount();
    PetBehaviour::DestroyInstance();
    GameData::DestroyInstance();
    Card::DestroyInstance();
    courtyard_career::StopPetLoading();
    if (errors > 0)
    {
        std::fprintf(stderr, "pw_fixtureslot: %d error(s) logged, see %s\n", errors,
                     log.string().c_str());
        return 1;
    }
    return 0;
}
