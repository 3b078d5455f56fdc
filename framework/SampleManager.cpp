/*
 * Creates a mixer buffer shaped by the decoded sound, locks the whole of it, copies the PCM in and
 * zeroes what is left, and separately converts linear volumes to the buffer's scale. Both
 * functions are static and share no state. A failure to create, lock or unlock logs the result
 * code and returns null, and the half-made buffer is released on the way out.
 */
#include "framework/SampleManager.h"

#include "core/Debug.h"
#include "framework/SampleInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio = platform::audio;

std::unique_ptr<audio::SoundBuffer> SampleManager::CreateSoundBuffer(audio::AudioDevice& device,
                                                                     const SampleInfo& info, int flags)
{
    audio::BufferDesc desc;
    desc.format.formatTag = audio::kFormatPcm;
    desc.format.channels = static_cast<uint16_t>(std::clamp(info.channels, 0, 0xFFFF));
    desc.format.samplesPerSecond = static_cast<uint32_t>(std::max(info.sampleRate, 0));
    desc.format.bitsPerSample = static_cast<uint16_t>(std::clamp(info.bitsPerSample, 0, 0xFFFF));
    // Bytes per frame over all channels: 16-bit stereo gives 16 / 8 * 2 = 4, so 44100 Hz comes to
    // 176400 bytes a second.
    desc.format.blockAlign = static_cast<uint16_t>(desc.format.bitsPerSample / 8 * desc.format.channels);
    desc.format.avgBytesPerSecond = desc.format.blockAlign * desc.format.samplesPerSecond;
    if (flags & kFlagVolume)
        desc.flags |= audio::kCtrlVolume;
    if (flags & kFlagFrequency)
        desc.flags |= audio::kCtrlFrequency;
    // The product is taken in 64 bits, so a long sound cannot overflow int before the clamp.
    desc.bufferBytes = static_cast<uint32_t>(std::clamp<int64_t>(int64_t(desc.format.blockAlign) * info.frames, 0, UINT32_MAX));

    std::unique_ptr<audio::SoundBuffer> buffer;
    audio::Result result = device.CreateSoundBuffer(desc, &buffer);
    if (!audio::Succeeded(result))
    {
        DebugPrintf("SampleManager::CreateSoundBuffer: %x\n", result);
        return nullptr;
    }

    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0;
    uint32_t bytes2 = 0;
    result = buffer->Lock(0, desc.bufferBytes, &part1, &bytes1, &part2, &bytes2);
    if (!audio::Succeeded(result))
    {
        DebugPrintf("SampleManager::Lock: %x\n", result);
        return nullptr;
    }
    // Never more than the decoded bytes: a short record leaves silence.
    const size_t available = info.data ? static_cast<size_t>(std::max(info.bytes, 0)) : 0;
    // The lock may return two parts; the second carries on where the first ended. With parts of
    // 1000 and 500 bytes and 1200 decoded, 1000 and 200 are copied and 300 zeroed.
    const size_t copy1 = std::min<size_t>(bytes1, available);
    const size_t copy2 = std::min<size_t>(bytes2, available - copy1);
    if (copy1 != 0)
        std::memcpy(part1, info.data.get(), copy1);
    std::memset(static_cast<uint8_t*>(part1) + copy1, 0, bytes1 - copy1);
    if (part2 != nullptr)
    {
        if (copy2 != 0)
            std::memcpy(part2, info.data.get() + copy1, copy2);
        std::memset(static_cast<uint8_t*>(part2) + copy2, 0, bytes2 - copy2);
    }
    result = buffer->Unlock(part1, bytes1, part2, bytes2);
    if (!audio::Succeeded(result))
    {
        DebugPrintf("SampleManager::Unlock: %x\n", result);
        return nullptr;
    }
    return buffer;
}

int SampleManager::VolumeToHundredths(float volume)
{
    // The floor of 1 keeps zero and negative volumes out of log10. A volume of 0.5 gives 50000,
    // then 9397.94 - 10000, truncated to -602.
    const double scaled = std::max(double(volume) * 100000.0, 1.0);
    return static_cast<int>(20.0 * std::log10(scaled) * 100.0 - 10000.0);
}
