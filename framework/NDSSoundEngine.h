#pragma once

#include "core/Singleton.h"
#include "platform/audio/AudioDevice.h"

#include <atomic>
#include <memory>
#include <string>

class StreamingSample;

// One loaded sound effect.
class SoundVoice
{
public:
    SoundVoice(int id, int flags, std::unique_ptr<platform::audio::SoundBuffer> buffer, bool looping);
    ~SoundVoice();
    SoundVoice(const SoundVoice&) = delete;
    SoundVoice& operator=(const SoundVoice&) = delete;

    // From the start; looping when the voice loops.
    platform::audio::Result Play();
    // Stops and goes back to the start.
    void Stop();
    bool IsPlaying() const;
    // Linear volume 0..1 (SampleManager::VolumeToHundredths).
    void SetVolume(float volume);
    float GetVolume() const { return m_volume; }
    int GetId() const { return m_id; }
    int GetFlags() const { return m_flags; }
    bool IsLooping() const { return m_looping; }
    platform::audio::SoundBuffer* GetBuffer() const { return m_buffer.get(); }

private:
    float m_volume = 1.0f;
    int m_id = -1;
    int m_flags = 0;
    std::unique_ptr<platform::audio::SoundBuffer> m_buffer;
    bool m_looping = false;
};

// One line of the sound table.
struct SoundEntry
{
    std::string filePath;
    bool looping = false;
    bool preload = false;
    // The voice was made by preloading.
    bool loaded = false;
    float volume = 1.0f;
    std::unique_ptr<SoundVoice> voice;
};

// The sound service of the game logic: 64 numbered effects from the sound
// table "<PP>\Sound\Sounds.xml", three streamed music tracks, and music and
// effects volumes on a 0..127 scale. Runs on the main thread; only the music
// stream's timer thread calls HasMusicStream.
class NDSSoundEngine : public Singleton<NDSSoundEngine>
{
public:
    static constexpr int kSoundCount = 64;
    static constexpr int kTrackCount = 3;
    static constexpr float kOneOver127 = 0.007874016f;

    NDSSoundEngine();
    ~NDSSoundEngine() override;

    // Starts the output (the default device when none is given), reads the
    // sound table and preloads. Nothing happens once initialised; a device
    // that cannot start leaves the engine silent and not initialised.
    void Init(std::unique_ptr<platform::audio::AudioDevice> device = nullptr);
    // The device the next Init without one takes in place of the default
    // output. The screen harness gives one without output and mixes it by
    // its fixed clock, so the sounds of a screen test last frames, not
    // moments of the machine's time.
    void SetNextDevice(std::unique_ptr<platform::audio::AudioDevice> device) { m_nextDevice = std::move(device); }
    void Shutdown();
    void Update() {}
    void LoadSoundList();
    void PreloadSounds();

    std::unique_ptr<SoundVoice> LoadSound(int id, const std::string& path, int flags, bool looping);
    // The entry's voice, loaded on first request; null for an id outside
    // 0..63 or a sound that cannot be loaded.
    SoundVoice* GetSound(int id);
    // Plays the effect at its own volume times the effects volume.
    SoundVoice* PlaySound(int id);
    void StopAllSounds();

    void SetSoundVolume(int id, int volume);
    void SetSfxVolume(int volume);
    void SetMusicVolume(int volume);
    int GetMusicVolume() const { return m_musicVolume; }
    int GetSfxVolume() const { return m_sfxVolume; }

    // Replaces the music with the track (0 "indoor.ogg", 1 "menu.ogg",
    // 2 "outdoor.ogg"), played once.
    void PlayMusic(int track);
    void StopMusic();
    bool IsMusicPlaying() const;
    int GetCurrentMusic() const { return m_currentMusic; }
    // Safe from the music timer's thread.
    bool HasMusicStream() const { return m_hasMusic.load(); }
    std::unique_ptr<StreamingSample> OpenMusicStream(int track, const std::string& path, int flags);

    // The track's file name, or null for an id that names none.
    static const char* TrackFileName(int track);

    bool IsInitialised() const { return m_initialised; }
    platform::audio::AudioDevice* GetDevice() const { return m_device.get(); }
    StreamingSample* GetMusic() const { return m_music.get(); }
    // The entry of a sound id; an empty entry outside 0..63.
    const SoundEntry& GetEntry(int id) const;
    const std::string& GetSoundFolder() const { return m_soundFolder; }
    const std::string& GetMusicFolder() const { return m_musicFolder; }

private:
    static bool IsValidId(int id) { return id >= 0 && id < kSoundCount; }
    void ReleaseMusic();

    std::unique_ptr<platform::audio::AudioDevice> m_device;
    std::unique_ptr<platform::audio::AudioDevice> m_nextDevice;
    std::unique_ptr<StreamingSample> m_music;
    std::atomic<bool> m_hasMusic{false};
    SoundEntry m_sounds[kSoundCount];
    int m_currentMusic = -1;
    int m_musicVolume = 0;
    int m_sfxVolume = 127;
    bool m_initialised = false;
    std::string m_soundFolder;
    std::string m_musicFolder;
};

// The handheld's microphone, which the PC does not have.
class MicroDS : public Singleton<MicroDS>
{
public:
    void Start() {}
    void Stop() {}
    // Clears both flags; there is never a recording to start.
    bool StartRecording()
    {
        m_recording = false;
        m_hasRecording = false;
        return false;
    }
    bool IsRecording() const { return m_recording; }
    bool HasRecording() const { return m_hasRecording; }

private:
    bool m_recording = false;
    bool m_hasRecording = false;
};
