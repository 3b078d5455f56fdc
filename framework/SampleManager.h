#pragma once

#include "platform/audio/AudioDevice.h"

#include <memory>

struct SampleInfo;

// Turns decoded sound into mixer buffers, and linear volumes into the
// buffers' hundredths of a decibel.
class SampleManager
{
public:
    // Buffer creation flags of the sound engine.
    static constexpr int kFlagVolume = 1;
    static constexpr int kFlagFrequency = 2;

    // A buffer of info.frames frames in info's format, filled with its PCM
    // (silent when there is none); null, with the failing step logged.
    static std::unique_ptr<platform::audio::SoundBuffer> CreateSoundBuffer(platform::audio::AudioDevice& device,
                                                                           const SampleInfo& info, int flags);

    // 20 x log10(max(v x 100000, 1)) x 100 - 10000, truncated toward zero:
    // 1.0 gives 0, 0.00001 and below give -10000. Above 1.0 the result is
    // positive, which a buffer refuses.
    static int VolumeToHundredths(float volume);
};
