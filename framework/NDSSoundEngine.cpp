/*
 * Plays numbered effects from fully decoded buffers and one music track at a time from a short
 * buffer refilled by a stream. Init chooses the device, reads the sound table and preloads, in
 * that order, because loading needs both the device and the paths from the table. GetSound fills
 * in voices that preloading left out, and PlaySound sets the volume anew before each start. Music
 * is replaced through ReleaseMusic and OpenMusicStream, and m_hasMusic is the one flag shared with
 * the stream's timer thread.
 */
#include "framework/NDSSoundEngine.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"
#include "framework/OggLoader.h"
#include "framework/OggStream.h"
#include "framework/SampleInfo.h"
#include "framework/SampleManager.h"
#include "framework/StreamingSample.h"

#include <algorithm>

namespace audio = platform::audio;

namespace
{
const char* const kSoundsFile = "<PP>\\Sound\\Sounds.xml";
const char* const kSoundFolder = "data\\pc\\sound\\";
const char* const kMusicFolder = "data\\pc\\sound\\music\\";
const char* const kTrackFiles[NDSSoundEngine::kTrackCount] = {"indoor.ogg", "menu.ogg", "outdoor.ogg"};
constexpr int kMenuTrack = 1;
}

SoundVoice::SoundVoice(int id, int flags, std::unique_ptr<audio::SoundBuffer> buffer, bool looping)
    : m_id(id), m_flags(flags), m_buffer(std::move(buffer)), m_looping(looping)
{
}

SoundVoice::~SoundVoice()
{
    if (IsPlaying())
        m_buffer->Stop();
}

audio::Result SoundVoice::Play()
{
    // A voice has a single buffer, so playing it again while it sounds cuts it off and restarts it
    // instead of layering a second copy.
    if (IsPlaying())
        m_buffer->Stop();
    m_buffer->SetCurrentPosition(0);
    return m_buffer->Play(m_looping ? audio::kPlayLooping : 0);
}

void SoundVoice::Stop()
{
    m_buffer->Stop();
    m_buffer->SetCurrentPosition(0);
}

bool SoundVoice::IsPlaying() const
{
    uint32_t status = 0;
    // A failed status query counts as not playing.
    return audio::Succeeded(m_buffer->GetStatus(&status)) && (status & audio::kStatusPlaying) != 0;
}

void SoundVoice::SetVolume(float volume)
{
    // The linear value is kept for GetVolume, since the buffer only receives the converted one.
    m_volume = volume;
    m_buffer->SetVolume(SampleManager::VolumeToHundredths(volume));
}

NDSSoundEngine::NDSSoundEngine() = default;

NDSSoundEngine::~NDSSoundEngine()
{
    Shutdown();
}

void NDSSoundEngine::Init(std::unique_ptr<audio::AudioDevice> device)
{
    if (m_initialised)
        return;
    // The order of preference is the argument, then the device left by SetNextDevice, then the
    // default output. The move empties m_nextDevice, so it serves one Init only.
    if (!device)
        device = std::move(m_nextDevice);
    if (!device)
    {
        audio::Result result = audio::kErrNoDevice;
        device = audio::AudioDevice::Open(&result);
        if (!device)
        {
            // Returning before m_initialised is set lets a later Init try again.
            DebugPrintf("SampleManager: DirectSoundCreate (%x)\n", result);
            return;
        }
    }
    m_device = std::move(device);
    m_soundFolder = kSoundFolder;
    m_musicFolder = kMusicFolder;
    // The folders must be set by now, because the table's file names are appended to
    // m_soundFolder.
    LoadSoundList();
    PreloadSounds();
    m_initialised = true;
}

void NDSSoundEngine::Shutdown()
{
    // Music and voices go before the device, because their buffers were created from it.
    ReleaseMusic();
    for (SoundEntry& entry : m_sounds)
        entry.voice.reset();
    m_device.reset();
    m_initialised = false;
}

void NDSSoundEngine::LoadSoundList()
{
    XmlParser parser;
    const std::unique_ptr<XmlNode> root = parser.Open(kSoundsFile);
    if (!root)
    {
        // A damaged file is reported by the parser; a missing one only here.
        if (!FileSystem::Instance()->Exists(kSoundsFile))
            DebugError("NDSSoundEngine: sound table %s not found, the game has no sounds\n", kSoundsFile);
        return;
    }
    // A child's position in the table is its sound id. Children past the 64th are ignored, and
    // with fewer the remaining entries keep their values.
    const int count = std::min(root->GetChildCount(), kSoundCount);
    int named = 0;
    for (int i = 0; i < count; ++i)
        named += root->GetChild(i)->GetAttribute("file", "").empty() ? 0 : 1;
    if (named == 0)
        DebugError("NDSSoundEngine: sound table %s names no sound file, the game has no sounds\n", kSoundsFile);
    for (int i = 0; i < count; ++i)
    {
        const XmlNode* child = root->GetChild(i);
        SoundEntry& entry = m_sounds[i];
        entry.filePath = m_soundFolder + child->GetAttribute("file", "");
        // A missing attribute counts as "true" here and for preload; any text other than exactly
        // "true" turns the setting off.
        entry.looping = child->GetAttribute("looping", "true") == "true";
        entry.preload = child->GetAttribute("preload", "true") == "true";
        entry.loaded = false;
        entry.volume = 1.0f;
        entry.voice.reset();
    }
}

void NDSSoundEngine::PreloadSounds()
{
    for (int id = 0; id < kSoundCount; ++id)
    {
        SoundEntry& entry = m_sounds[id];
        if (!entry.preload)
            continue;
        entry.voice = LoadSound(id, entry.filePath, SampleManager::kFlagVolume, entry.looping);
        // Set even when LoadSound returned null, so code that uses the voice still has to test the
        // pointer.
        entry.loaded = true;
    }
    // The menu track is opened ahead but does not play; it is not the
    // current music until PlayMusic.
    ReleaseMusic();
    m_music = OpenMusicStream(kMenuTrack, m_musicFolder + kTrackFiles[kMenuTrack], SampleManager::kFlagVolume);
    m_hasMusic = m_music != nullptr;
}

std::unique_ptr<SoundVoice> NDSSoundEngine::LoadSound(int id, const std::string& path, int flags, bool looping)
{
    if (!m_device)
        return nullptr;
    OggLoader loader;
    if (!loader.Exists(path))
        return nullptr;
    SampleInfo info;
    if (!loader.Load(path, info))
        return nullptr;
    auto buffer = SampleManager::CreateSoundBuffer(*m_device, info, flags);
    if (!buffer)
        return nullptr;
    return std::make_unique<SoundVoice>(id, flags, std::move(buffer), looping);
}

SoundVoice* NDSSoundEngine::GetSound(int id)
{
    if (!IsValidId(id))
        return nullptr;
    SoundEntry& entry = m_sounds[id];
    // A failed load leaves the voice null, so the next request tries the file again.
    if (!entry.voice)
    {
        // With volume control, so the effects volume reaches these voices too.
        entry.voice = LoadSound(id, entry.filePath, SampleManager::kFlagVolume, entry.looping);
    }
    return entry.voice.get();
}

SoundVoice* NDSSoundEngine::PlaySound(int id)
{
    SoundVoice* voice = GetSound(id);
    if (voice == nullptr)
        return nullptr;
    // GetSound has already rejected ids outside the table, so the index is valid here. With
    // SetSoundVolume at 64 and the effects volume at 64, the voice gets about 0.504 * 0.504 =
    // 0.254.
    voice->SetVolume(m_sounds[id].volume * static_cast<float>(m_sfxVolume) * kOneOver127);
    voice->Play();
    return voice;
}

void NDSSoundEngine::StopAllSounds()
{
    for (SoundEntry& entry : m_sounds)
    {
        if (entry.voice)
            entry.voice->Stop();
    }
}

void NDSSoundEngine::SetSoundVolume(int id, int volume)
{
    if (!IsValidId(id))
        return;
    SoundEntry& entry = m_sounds[id];
    entry.volume = static_cast<float>(volume) * kOneOver127;
    if (entry.voice)
        entry.voice->SetVolume(entry.volume * static_cast<float>(m_sfxVolume) * kOneOver127);
}

void NDSSoundEngine::SetSfxVolume(int volume)
{
    m_sfxVolume = volume;
    for (SoundEntry& entry : m_sounds)
    {
        if (entry.loaded && entry.voice)
            entry.voice->SetVolume(entry.volume * static_cast<float>(volume) * kOneOver127);
    }
}

void NDSSoundEngine::SetMusicVolume(int volume)
{
    // Kept even when nothing plays, because PlayMusic applies it to the next track.
    m_musicVolume = volume;
    if (m_music && m_music->IsPlaying())
        m_music->SetVolume(static_cast<float>(volume) * kOneOver127);
}

void NDSSoundEngine::PlayMusic(int track)
{
    // The old stream is gone before the new one is opened, so an unknown track or a failed open
    // leaves silence.
    ReleaseMusic();
    const char* file = TrackFileName(track);
    if (file != nullptr)
        m_music = OpenMusicStream(track, m_musicFolder + file, SampleManager::kFlagVolume);
    if (m_music)
    {
        m_hasMusic = true;
        // The stream starts muted and gets the music volume only once it reports that it is
        // playing.
        m_music->SetVolume(0.0f);
        m_music->Play();
        if (m_music->IsPlaying())
            m_music->SetVolume(static_cast<float>(m_musicVolume) * kOneOver127);
    }
    // Records the track asked for, even if it could not be opened, and StopMusic does not reset
    // it.
    m_currentMusic = track;
}

void NDSSoundEngine::StopMusic()
{
    ReleaseMusic();
}

void NDSSoundEngine::ReleaseMusic()
{
    if (!m_music)
        return;
    // The timer checks this before touching the stream.
    m_hasMusic = false;
    if (m_music->IsPlaying())
        m_music->Stop();
    m_music->Unload();
    m_music.reset();
}

bool NDSSoundEngine::IsMusicPlaying() const
{
    return m_music && m_music->IsPlaying();
}

std::unique_ptr<StreamingSample> NDSSoundEngine::OpenMusicStream(int /*track*/, const std::string& path, int flags)
{
    if (!m_device)
        return nullptr;
    auto stream = std::make_unique<OggStream>();
    SampleInfo info;
    if (!stream->Exists(path) || !stream->Open(path, info))
        return nullptr;
    // Exactly one second of sound.
    info.frames = info.sampleRate;
    // This sizes the buffer, not the track: at 44100 Hz it holds 44100 frames however long the
    // music is.
    auto buffer = SampleManager::CreateSoundBuffer(*m_device, info, flags);
    if (!buffer)
        return nullptr;
    // The sample takes over both the buffer and the stream that feeds it.
    return std::make_unique<StreamingSample>("music", path, flags, std::move(buffer), std::move(stream));
}

const SoundEntry& NDSSoundEngine::GetEntry(int id) const
{
    // Static, so the returned reference stays valid after the call.
    static const SoundEntry kNoEntry;
    return IsValidId(id) ? m_sounds[id] : kNoEntry;
}

const char* NDSSoundEngine::TrackFileName(int track)
{
    return track >= 0 && track < kTrackCount ? kTrackFiles[track] : nullptr;
}
