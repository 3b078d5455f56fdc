#include "core/FileSystem.h"
#include "core/GameState.h"
#include "core/MainProgram.h"
#include "core/MessageServer.h"
#include "fuzz/common/ScratchFolder.h"
#include "graphics/Cast.h"
#include "levelgame/GameParameters.h"
#include "levelgame/LevelSettings.h"
#include "levelgame/SaveData.h"
#include "platform/os/MessageBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Answers "read game data" as the menu state does: the cast "savedata",
// holding the options object, read from "savegame.txt" in "<CP>\" with exact
// names, the file itself rather than a copy.
class SaveGameReaderState : public GameState
{
public:
    void* HandleMessage(int messageId, void*) override
    {
        if (messageId != MessageServer::Instance()->GetMessageId("read game data"))
            return nullptr;
        Cast cast;
        cast.AddMember(SaveGamePC::Instance(), "Save Data", false);
        LevelSettings::LoadOptions options;
        options.inMemory = false;
        options.caseSensitiveNames = true;
        options.owner = "GamePWMenu";
        LevelSettings::Load(&cast, "<CP>\\", "savegame.txt", options);
        return nullptr;
    }
    bool Init() override { return m_loaded = true; }
    bool Exit() override { return true; }
    bool Update(float) override { return true; }
    bool Render() override { return true; }
};

bool ProfileNamesEnded(const OptionsBlock& block)
{
    for (const ProfileRecord& profile : block.profiles)
    {
        if (profile.name[ProfileRecord::kMaxNameLength] != '\0')
            return false;
    }
    return true;
}
}

PW_REGISTER_CLASS(GameStateRegistry, GameState, SaveGameReaderState)

// Reads arbitrary bytes as the options file "savegame.txt" through the
// options' own load: a block that reads back whole replaces the options, any
// other leaves them exactly as they were. Either way the profile names stay
// ended within their fields.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = [] {
        platform::SetMessageBoxSink([](const char*, const char*) {});
        return FuzzScratchFolder("savegame");
    }();
    if (size > 1 << 16)
        return 0;
    {
        std::ofstream file(folder / "savegame.txt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileSystem::Instance()->RemoveShortcut("<CP>");
    FileSystem::Instance()->AddShortcut("<CP>", folder.string());
    if (!MessageServer::Instance()->IsCreated())
        MessageServer::Instance()->Create();
    MainProgram* program = MainProgram::Instance();
    if (dynamic_cast<SaveGameReaderState*>(program->GetCurrentState()) == nullptr)
    {
        program->SetProject("SaveGameReaderState");
        program->Update(0.0f);
    }

    GameParameters::DestroyInstance();
    OptionsBlock* block = GameParameters::Instance()->GetOptionsBlock(true);
    block->profiles[1].SetName("Biscuit");
    block->profiles[1].empty = 0;
    block->profiles[2].musicVolume = 40;
    block->Seal();
    const OptionsBlock before = *block;

    const bool loaded = LoadOptions();
    const bool kept = std::memcmp(block, &before, sizeof(before)) == 0;
    if ((loaded && !block->IsValid()) || (!loaded && !kept) || !ProfileNamesEnded(*block))
        std::abort();
    GameParameters::DestroyInstance();
    return 0;
}
