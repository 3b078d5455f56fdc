#include "core/FileSystem.h"
#include "framework/OggLoader.h"
#include "framework/OggStream.h"
#include "framework/SampleInfo.h"
#include "framework/SampleManager.h"
#include "framework/StreamingSample.h"
#include "fuzz/common/ScratchFolder.h"
#include "platform/audio/AudioDevice.h"
#include "platform/os/MessageBox.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Every Ogg page carries a checksum of itself, and a page whose checksum is
// wrong is skipped before the Vorbis decoder sees it: the fuzzer's changes
// would almost never reach the decoder or the code that takes its output.
// So each complete page of the input gets its checksum made right first.
uint32_t OggPageChecksum(const uint8_t* page, size_t size)
{
    static const auto table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            entries[i] = r;
        }
        return entries;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ page[i]) & 0xffu];
    return crc;
}

void MendOggChecksums(std::vector<uint8_t>& bytes)
{
    constexpr size_t kHeader = 27;
    size_t at = 0;
    while (at + kHeader <= bytes.size())
    {
        if (std::memcmp(bytes.data() + at, "OggS", 4) != 0)
        {
            ++at;
            continue;
        }
        const size_t segments = bytes[at + 26];
        if (at + kHeader + segments > bytes.size())
            break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += bytes[at + kHeader + i];
        const size_t length = kHeader + segments + body;
        if (at + length > bytes.size())
            break;
        std::memset(bytes.data() + at + 22, 0, 4);
        const uint32_t crc = OggPageChecksum(bytes.data() + at, length);
        for (int i = 0; i < 4; ++i)
            bytes[at + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
        at += length;
    }
}

// Plays a buffer for a while through the mixer, as the sound device would.
void MixFor(platform::audio::AudioDevice& device, int frames)
{
    std::vector<int16_t> output(static_cast<size_t>(frames) * 2);
    device.GetMixer().Mix(output.data(), frames);
}
}

// Reads arbitrary bytes as an Ogg Vorbis sound file both ways the sound
// engine does: decoded whole into a sound effect's buffer and played, and
// opened as a music stream whose one-second buffer is refilled as the mixer
// plays it, past the end of the track so the stream starts over. Page
// checksums are made right first, so changes reach the decoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = [] {
        platform::SetMessageBoxSink([](const char*, const char*) {});
        return FuzzScratchFolder("oggsound");
    }();
    static const std::unique_ptr<platform::audio::AudioDevice> device =
        platform::audio::AudioDevice::OpenWithoutOutput(22050);
    if (size > 1 << 16 || device == nullptr)
        return 0;
    {
        std::vector<uint8_t> bytes(data, data + size);
        MendOggChecksums(bytes);
        std::ofstream file(folder / "sound.ogg", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    FileSystem::Instance()->RemoveShortcut("<FZ>");
    FileSystem::Instance()->AddShortcut("<FZ>", folder.string());
    const std::string name = "<FZ>\\sound.ogg";

    {
        OggLoader loader;
        SampleInfo info;
        if (loader.Load(name, info))
        {
            auto buffer = SampleManager::CreateSoundBuffer(*device, info, SampleManager::kFlagVolume);
            if (buffer != nullptr)
            {
                buffer->Play(0);
                MixFor(*device, 4096);
            }
        }
    }

    auto stream = std::make_unique<OggStream>();
    SampleInfo info;
    if (!stream->Exists(name) || !stream->Open(name, info))
        return 0;
    // Exactly one second of sound, as the engine makes a music buffer.
    info.frames = info.sampleRate;
    auto buffer = SampleManager::CreateSoundBuffer(*device, info, SampleManager::kFlagVolume);
    if (buffer == nullptr)
        return 0;
    // Outside the sound engine the timer's ticks leave the stream alone, so
    // every refill after the first is made here.
    StreamingSample music("music", name, 1, std::move(buffer), std::move(stream));
    music.PlayLooping();
    for (int step = 0; step < 8; ++step)
    {
        MixFor(*device, 11025);
        music.Refill();
    }
    music.Rewind();
    music.Play();
    MixFor(*device, 2048);
    music.Refill();
    music.Unload();
    return 0;
}
