// Plays every effect and then every music track of a sound table through the
// sound engine, so a person can listen to them:
//   pw_playsounds [--pp <project folder>] [--music-seconds <n>]
// Run it in the game root (the folder that holds "data\pc\sound\"); "<PP>"
// defaults to "data\pc", whose "Sound\Sounds.xml" is the sample table.
#include "core/FileSystem.h"
#include "framework/NDSSoundEngine.h"
#include "framework/StreamingSample.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
void Wait(double seconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000.0)));
}
}

int main(int argc, char** argv)
{
    std::string project = "data\\pc";
    double musicSeconds = 6.0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--pp") == 0 && i + 1 < argc)
        {
            project = argv[++i];
        }
        else if (std::strcmp(argv[i], "--music-seconds") == 0 && i + 1 < argc)
        {
            musicSeconds = std::atof(argv[++i]);
        }
        else
        {
            std::fprintf(stderr, "usage: %s [--pp <project folder>] [--music-seconds <n>]\n", argv[0]);
            return 2;
        }
    }

    FileSystem::Instance()->AddShortcut("<PP>", project);
    NDSSoundEngine* engine = NDSSoundEngine::Instance();
    engine->Init();
    if (!engine->IsInitialised())
    {
        std::fprintf(stderr, "%s: no sound output\n", argv[0]);
        return 1;
    }
    engine->SetSfxVolume(127);
    engine->SetMusicVolume(127);

    // Every sound or track that could not be played is named and counted;
    // the exit code says whether everything was heard.
    int failed = 0;
    int effects = 0;
    for (int id = 0; id < NDSSoundEngine::kSoundCount; ++id)
    {
        // An id the table leaves without a file name is only the folder.
        const SoundEntry& entry = engine->GetEntry(id);
        if (entry.filePath.empty() || entry.filePath.back() == '\\')
            continue;
        ++effects;
        SoundVoice* voice = engine->PlaySound(id);
        if (voice == nullptr)
        {
            std::printf("effect %d: %s cannot be played (%s)\n", id, entry.filePath.c_str(),
                        FileSystem::Instance()->Exists(entry.filePath) ? "not a readable Ogg Vorbis file" : "missing");
            ++failed;
            continue;
        }
        std::printf("effect %d: %s%s\n", id, entry.filePath.c_str(), entry.looping ? " (looping, 2 s)" : "");
        std::fflush(stdout);
        // A looping effect plays for two seconds; the others to their end.
        const auto start = std::chrono::steady_clock::now();
        while (voice->IsPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(entry.looping ? 2 : 10))
            Wait(0.02);
        voice->Stop();
        Wait(0.3);
    }

    for (int track = 0; track < NDSSoundEngine::kTrackCount; ++track)
    {
        engine->PlayMusic(track);
        if (!engine->IsMusicPlaying())
        {
            const std::string path = engine->GetMusicFolder() + NDSSoundEngine::TrackFileName(track);
            std::printf("music %d: %s cannot be played (%s)\n", track, path.c_str(),
                        FileSystem::Instance()->Exists(path) ? "not a readable Ogg Vorbis file" : "missing");
            ++failed;
            continue;
        }
        std::printf("music %d: %s\n", track, engine->GetMusic()->GetPath().c_str());
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        while (engine->IsMusicPlaying() &&
               std::chrono::steady_clock::now() - start < std::chrono::milliseconds(int(musicSeconds * 1000.0)))
            Wait(0.05);
        engine->StopMusic();
    }

    engine->Shutdown();
    if (effects == 0)
        std::fprintf(stderr, "%s: the sound table of %s lists no sound (see the log)\n", argv[0], project.c_str());
    if (failed > 0)
        std::fprintf(stderr, "%s: %d of the sounds and tracks could not be played\n", argv[0], failed);
    return effects > 0 && failed == 0 ? 0 : 1;
}
