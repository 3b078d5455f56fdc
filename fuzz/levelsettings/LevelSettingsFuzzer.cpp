#include "core/FileSystem.h"
#include "fuzz/common/ScratchFolder.h"
#include "graphics/AmbientLight.h"
#include "graphics/Cast.h"
#include "graphics/DirectionalLight.h"
#include "graphics/Fog.h"
#include "levelgame/GameSettings.h"
#include "levelgame/LevelSettings.h"
#include "levelgame/SaveData.h"
#include "platform/os/MessageBox.h"
#include "scene/GameElement.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <vector>

// Reads arbitrary bytes as a level settings file, once the way the level
// state reads its files (a copy in memory, names in any case) and once the
// way the menu state does (the file itself, exact names), into a cast of
// the objects those files set up. Blocks marked dynamic create their game
// element first, as both states do. Every member is then copied to a
// scratch file and pasted back, as the editor's copy and paste do (the last
// three members of the menu state's pass).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = [] {
        platform::SetMessageBoxSink([](const char*, const char*) {});
        return FuzzScratchFolder("levelsettings");
    }();
    if (size > 1 << 16)
        return 0;
    {
        std::ofstream file(folder / "settings.txt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileSystem::Instance()->RemoveShortcut("<CP>");
    FileSystem::Instance()->AddShortcut("<CP>", folder.string());

    for (const bool menuState : {false, true})
    {
        Fog fog;
        AmbientLight ambient;
        DirectionalLight directional;
        GameSettings game;
        DisplaySettings display;
        SaveGamePC saveData;
        std::vector<std::unique_ptr<GameElement>> created;
        Cast cast;
        cast.AddMember(&fog, "Fog", false);
        cast.AddMember(&ambient, "Ambient Light", false);
        cast.AddMember(&directional, "Directional Light", false);
        cast.AddMember(&game, "Game Settings", false);
        cast.AddMember(&display, "Display Settings", false);
        cast.AddMember(&saveData, "Save Data", false);

        LevelSettings::LoadOptions options;
        options.inMemory = !menuState;
        options.caseSensitiveNames = menuState;
        options.owner = menuState ? "GamePWMenu" : "GamePW";
        options.createDynamic = [&cast, &created](const std::string& classText, const std::string& name) {
            std::string className;
            if (!LevelSettings::ClassNameOf(classText, &className))
                return;
            GameElement* element = GameElementRegistry().Create(className, true);
            if (element == nullptr)
                return;
            created.emplace_back(element);
            cast.AddMember(element, name.c_str(), true);
        };
        LevelSettings::Load(&cast, "<CP>\\", "settings.txt", options);

        if (!menuState)
            continue;
        // The copy and paste files are slow to write; the last members are
        // the ones the file made, when it made any.
        const std::string scratch = (folder / "copy.txt").string();
        for (int i = std::max(0, cast.GetMemberCount() - 3); i < cast.GetMemberCount(); ++i)
        {
            CastMember* member = cast.GetMember(i);
            const std::string name = member->GetName();
            if (LevelSettings::Copy(scratch, member->GetObject(), name.c_str()))
                LevelSettings::Paste(scratch, member->GetObject());
        }
    }
    return 0;
}
