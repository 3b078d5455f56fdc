#include "core/FileSystem.h"
#include "core/XmlParser.h"
#include "framework/NDSCameraManager.h"
#include "framework/NDSSoundEngine.h"
#include "framework/gui/GraphicsManager.h"
#include "framework/gui/NDSMessageBox.h"
#include "framework/gui/ParallaxLayer.h"
#include "framework/gui/PcMenuBar.h"
#include "fuzz/common/FatalStop.h"
#include "fuzz/common/ScratchFolder.h"
#include "pet/Config.h"
#include "pet/GameData.h"
#include "states/PettingState.h"
#include "states/base/ButtonHud.h"
#include "states/base/InfoBox.h"
#include "states/base/NDSHud.h"
#include "states/base/ParallaxView.h"
#include "states/base/PetEmotionHud.h"
#include "states/base/SpriteListEntry.h"
#include "states/base/StatisticsHud.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The first byte picks the reader, the rest is the file it reads.
enum XmlFileKind
{
    kHudLayouts,
    kSoundList,
    kSpriteList,
    kParallaxLayers,
    kPettingZones,
    kConfigFile,
    kXmlFileKindCount,
};

// The folder "<PP>" stands for while an input is read: it holds only the
// file under test, so every picture or sound it names is missing.
class XmlFilesFolder
{
public:
    XmlFilesFolder()
        : m_path(FuzzScratchFolder("xmlfiles").string())
    {
    }
    ~XmlFilesFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    XmlFilesFolder(const XmlFilesFolder&) = delete;
    XmlFilesFolder& operator=(const XmlFilesFolder&) = delete;

    const std::string& Path() const { return m_path; }

    void Write(const std::string& relative, const uint8_t* data, size_t size) const
    {
        const std::filesystem::path path = std::filesystem::path(m_path) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    std::string m_path;
};

const char* const kHudFiles[] = {"ButtonHud.xml",     "InfoBox.xml",       "AuthorityHud.xml", "PetEmotionHud.xml",
                                 "StatisticsHud.xml", "MessageBox.xml",    "PcMenuBar.xml"};

// Every panel reads its own layout file as it is built.
void ReadHudLayouts(const XmlFilesFolder& folder, const uint8_t* data, size_t size)
{
    for (const char* file : kHudFiles)
        folder.Write(std::string("HUD/") + file, data, size);
    {
        ButtonHud buttons(true);
        buttons.Update(0.5f);
        buttons.ReloadLayout();
    }
    {
        // The box slides to every height of the file, a still frame first.
        InfoBox box(4);
        for (int height = InfoBox::kHidden; height <= InfoBox::kHighest; ++height)
        {
            box.ShowText("title", "body", height);
            for (float seconds : {0.0f, 0.5f, 100.0f})
                box.Update(seconds);
        }
        box.Hide();
        box.Update(100.0f);
        box.ReloadLayout();
    }
    {
        NDSHud authority(nullptr, 2);
        authority.Update(0.5f, true, false, 100);
        authority.ReloadLayout();
    }
    // The portrait's place is picked by the career's breed.
    for (int breed : {0, GameData::kBreedCount - 1})
    {
        GameData::Instance()->SetBreedAndCharacter(breed, 0);
        PetEmotionHud emotions("Rex", 4);
        emotions.Update(0.5f);
        emotions.ReloadLayout();
    }
    {
        StatisticsHud statistics(4);
        statistics.Update(0.5f);
        statistics.ReloadLayout();
    }
    {
        NDSMessageBox message("title", "body", NDSMessageBox::kOk, 2);
        message.Update(0.5f);
    }
    {
        PcMenuBar menu("<PP>\\HUD\\icons.tga", 7, nullptr, 4, false);
        menu.Update(0.5f);
        menu.ReloadLayout();
    }
}

void ReadSoundList(const XmlFilesFolder& folder, const uint8_t* data, size_t size)
{
    folder.Write("Sound/Sounds.xml", data, size);
    NDSSoundEngine* engine = NDSSoundEngine::Instance();
    engine->LoadSoundList();
    size_t length = 0;
    for (int id = -1; id <= NDSSoundEngine::kSoundCount; ++id)
    {
        length += engine->GetEntry(id).filePath.size();
        // No device: looking a sound up must give none, not fail.
        (void)engine->GetSound(id);
    }
    (void)length;
}

void ReadSpriteList(const XmlFilesFolder& folder, const uint8_t* data, size_t size)
{
    folder.Write("Walkies/Sprites.xml", data, size);
    std::vector<SpriteListEntry> entries = SpriteListEntry::LoadList("<PP>\\Walkies\\Sprites.xml", "<PP>\\Walkies\\");
    SpriteListEntry::Characters characters;
    characters.avatarX = 300;
    characters.avatarY = 400;
    characters.petX = 340;
    characters.petY = 420;
    characters.avatarDepth = 40;
    characters.petDepth = 41;
    int depths = 0;
    for (const SpriteListEntry& entry : entries)
    {
        for (int scroll : {-100000, 0, 512, 2147483647})
            depths += entry.GetOverlayDepth(scroll, scroll / 2, characters);
    }
    (void)depths;
    SpriteListEntry::UnloadTextures(entries);
}

void ReadParallaxLayers(const XmlFilesFolder& folder, const uint8_t* data, size_t size)
{
    folder.Write("Parallax/Parallax.xml", data, size);
    XmlParser parser;
    std::unique_ptr<XmlNode> root = parser.Open("<PP>\\Parallax\\Parallax.xml");
    if (root == nullptr)
        return;
    ParallaxView view;
    view.LoadLayers(root->FindChild("Layers"));
    int texels = 0;
    for (float target : {0.0f, 40000.0f, 3.0e38f})
    {
        view.UpdateScroll(1.0f / 30.0f, target);
        for (int i = 0; i < view.GetLayerCount(); ++i)
            texels += view.GetLayer(i).GetStartTexel();
    }
    (void)texels;
    view.Release();
}

void ReadPettingZones(const XmlFilesFolder& folder, const uint8_t* data, size_t size)
{
    folder.Write("Petting/PettingHusky.xml", data, size);
    PettingState state;
    state.LoadZones(0);
    int inside = 0;
    for (int side = 0; side < PettingState::kSideCount; ++side)
    {
        for (int index = 0; index < PettingState::kHotSpotCount; ++index)
        {
            for (float blend : {0.0f, 0.5f, 1.0f})
            {
                inside += state.GetStrokeZone(side, index).At(blend).Contains(512, 384) ? 1 : 0;
                inside += state.GetHotSpot(side, index).At(blend).Contains(0, 0) ? 1 : 0;
            }
        }
    }
    inside += state.GetBigRubZone().At(0.25f).Contains(1023, 767) ? 1 : 0;
    (void)inside;
}

void ReadConfig(const XmlFilesFolder& folder, const uint8_t* data, size_t size)
{
    folder.Write("Config.xml", data, size);
    Config* config = Config::Instance();
    config->Load();
    // The start of a career takes the numbers as they are.
    GameData::Instance()->SetBreedAndCharacter(config->breedIndex, config->characterIndex);
    int count = 0;
    (void)GameData::Instance()->GetCourse(&count);
}
}

// Reads arbitrary bytes as one of the game's XML data files, the first byte
// choosing which: the HUD panels' layouts, the sound table, a walk's sprite
// list, the side view's layers, a breed's petting zones or the start-up
// configuration. The file is read by the same code the game uses, from a
// folder that holds nothing else, and its result put to a few cheap uses.
// A mismatched closing tag is the XML reader's fatal stop; here it unwinds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TrapFatalStops();
    static const XmlFilesFolder folder;
    if (size < 1 || size > 1 << 20)
        return 0;

    FileSystem* files = FileSystem::Instance();
    files->AddShortcut("<PP>", folder.Path() + "/");
    try
    {
        const uint8_t* file = data + 1;
        const size_t fileSize = size - 1;
        switch (data[0] % kXmlFileKindCount)
        {
        case kHudLayouts:
            ReadHudLayouts(folder, file, fileSize);
            break;
        case kSoundList:
            ReadSoundList(folder, file, fileSize);
            break;
        case kSpriteList:
            ReadSpriteList(folder, file, fileSize);
            break;
        case kParallaxLayers:
            ReadParallaxLayers(folder, file, fileSize);
            break;
        case kPettingZones:
            ReadPettingZones(folder, file, fileSize);
            break;
        default:
            ReadConfig(folder, file, fileSize);
            break;
        }
    }
    catch (const FuzzFatalStop&)
    {
    }
    files->RemoveShortcut("<PP>");
    // What one input read must not reach the next.
    NDSSoundEngine::DestroyInstance();
    Config::DestroyInstance();
    GameData::DestroyInstance();
    GraphicsManager::Instance()->RemoveAllLights();
    NDSCameraManager::Instance()->SetCamera(nullptr);
    return 0;
}
