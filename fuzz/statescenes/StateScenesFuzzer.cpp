#include "core/FileSystem.h"
#include "core/Random.h"
#include "core/XmlNode.h"
#include "framework/NDSCameraManager.h"
#include "framework/gui/GraphicsManager.h"
#include "graphics/ImageTGA.h"
#include "fuzz/common/ScratchFolder.h"
#include "fuzz/common/XmlInput.h"
#include "pet/Avatar.h"
#include "pet/GameData.h"
#include "pet/Pet.h"
#include "platform/rw/RwImage.h"
#include "states/AccessoriseState.h"
#include "states/AgilityState.h"
#include "states/AvatarCustomizationState.h"
#include "states/BeautyState.h"
#include "states/CheckUpState.h"
#include "states/FeedingState.h"
#include "states/HuntState.h"
#include "states/KeyboardState.h"
#include "states/LeapState.h"
#include "states/MainMenuState.h"
#include "states/MaintenanceState.h"
#include "states/PetChooseState.h"
#include "states/PettingState.h"
#include "states/SleepingState.h"
#include "states/TricksState.h"
#include "states/TugOfWarState.h"
#include "states/WalkiesState.h"
#include "states/WashState.h"
#include "states/base/IsoState.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// Reads arbitrary bytes as the scene file of one of the game states and hands
// it to that state's own reader, the file's root and then its breed part, as
// the state does when it starts. The first byte chooses:
//   bits 0-4  the state (the table below, counted round)
//   bits 5-6  a variant: the walk of the walks, the arena level (0, 3, 8 or
//             one past the last scene course, the player's own) of the
//             agility and leap training
//   bit 7     a cat breed instead of a dog one
// The rest is the file. Pictures it names are served as a small picture from
// a folder of the target's own, so that sprites cut from them exist and the
// readers that look for a scene's sprites go on. A mismatched closing tag is
// the XML reader's fatal stop; here it unwinds.
namespace
{
// The play fields' base, bare.
class PlainIsoState final : public IsoState
{
public:
    const char* GetName() const override { return "IsoState"; }
};

struct Choice
{
    int variant = 0;
};

using Make = std::unique_ptr<BaseState> (*)(const Choice&);

template <class State>
std::unique_ptr<BaseState> MakePlain(const Choice&)
{
    return std::make_unique<State>();
}

std::unique_ptr<BaseState> MakeWalk(const Choice& choice)
{
    std::unique_ptr<WalkiesState> walk;
    switch (choice.variant)
    {
    case 0: walk = std::make_unique<WalkiesState1>(); break;
    case 1: walk = std::make_unique<WalkiesState2>(); break;
    case 2: walk = std::make_unique<WalkiesState3>(); break;
    default: walk = std::make_unique<WalkiesState4>(); break;
    }
    // Sets the walk the finds are read for.
    walk->MapFolder();
    return walk;
}

// The order is the seeds' first byte: keep it.
constexpr Make kStates[] = {
    MakePlain<SleepingState>,       MakePlain<TugOfWarState>,   MakePlain<TricksState>,   MakePlain<PetChooseState>,
    MakePlain<AgilityState>,        MakePlain<KeyboardState>,   MakePlain<MainMenuState>, MakePlain<LeapState>,
    MakePlain<CheckUpState>,        MakePlain<AvatarCustomizationState>,                  MakePlain<HuntState>,
    MakePlain<MaintenanceState>,    MakePlain<BeautyState>,     MakePlain<FeedingState>,  MakePlain<WashState>,
    MakeWalk,                       MakePlain<AccessoriseState>, MakePlain<PettingState>, MakePlain<PlainIsoState>,
};

constexpr int kArenaLevels[] = {0, 3, AgilityState::kLastSceneCourseLevel, AgilityState::kLastSceneCourseLevel + 1};
constexpr int kDogBreed = 1;
constexpr int kCatBreed = 5;

// An uncompressed 2 x 2 picture, 32 bits a pixel, top row first.
constexpr std::array<uint8_t, 18 + 16> kPicture = {
    0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28,
    0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF, 0x70, 0x80, 0x90, 0xFF, 0xA0, 0xB0, 0xC0, 0x80,
};

const std::filesystem::path& PictureFolder()
{
    static const std::filesystem::path folder = FuzzScratchFolder("statescenes") / "pictures";
    return folder;
}

std::string EngineForm(const std::filesystem::path& path)
{
    std::string text = path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// A plain relative picture name: no way out of the folder, no device.
bool IsPlainPicturePath(const std::string& path)
{
    constexpr size_t kLongest = 80;
    if (path.empty() || path.size() > kLongest || path.find("..") != std::string::npos || path[0] == '\\' ||
        path[0] == '/')
        return false;
    for (const char c : path)
    {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '\\' && c != '/' && c != '_' && c != '-' && c != '.')
            return false;
    }
    std::string suffix = path.substr(path.size() >= 4 ? path.size() - 4 : 0);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return suffix == ".tga";
}

// Writes the small picture under every plain picture name the block's
// "Images" and "Textures" give, a few at most.
void ServePictures(const XmlNode& block, int& budget)
{
    for (const char* list : {"Images", "Textures"})
    {
        const XmlNode* entries = block.FindChild(list);
        if (entries == nullptr)
            continue;
        for (int i = 0; i < entries->GetChildCount() && budget > 0; ++i)
        {
            std::string path = entries->GetChild(i)->GetAttribute("path");
            if (!IsPlainPicturePath(path))
                continue;
            std::replace(path.begin(), path.end(), '\\', '/');
            const std::filesystem::path file = PictureFolder() / path;
            std::error_code error;
            std::filesystem::create_directories(file.parent_path(), error);
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(kPicture.data()), static_cast<std::streamsize>(kPicture.size()));
            --budget;
        }
    }
}

void PrepareRun(const Choice& choice, bool cat)
{
    FileSystem* files = FileSystem::Instance();
    files->RemoveShortcut("<PP>");
    files->AddShortcut("<PP>", EngineForm(PictureFolder()));
    // Registering again only sets the same reader.
    RwImageRegisterImageFormat("tga", ImageReadTGA, ImageWriteTGA);
    GameData* career = GameData::Instance();
    career->SetBreed(cat ? kCatBreed : kDogBreed);
    career->SetArenaLevel(kArenaLevels[choice.variant]);
    // The dirt of the house is dealt at random.
    RandomSeed(1);
}

void FinishRun()
{
    GraphicsManager::Instance()->RemoveAllLights();
    NDSCameraManager::Instance()->SetCamera(nullptr);
    FileSystem::Instance()->RemoveShortcut(WalkiesState::kMapShortcut);
    // The models the play fields place keep no position from one input to
    // the next.
    Pet::DestroyInstance();
    Avatar::DestroyInstance();
    std::error_code error;
    std::filesystem::remove_all(PictureFolder(), error);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const Make make = kStates[static_cast<size_t>(selector & 0x1F) % std::size(kStates)];
    Choice choice;
    choice.variant = (selector >> 5) & 3;
    const bool cat = (selector & 0x80) != 0;

    UseXmlInput(data + 1, size - 1, [&](const XmlNode& root) {
        PrepareRun(choice, cat);
        const XmlNode* part = SceneDescription::FindBreedPart(root, GameData::Instance()->GetBreed());
        int budget = 8;
        ServePictures(root, budget);
        if (part != nullptr)
            ServePictures(*part, budget);
        std::unique_ptr<BaseState> state = make(choice);
        state->LoadScene(&root);
        if (part != nullptr)
            state->LoadScene(part);
        state.reset();
    });
    FinishRun();
    return 0;
}
