#pragma once

#include "platform/audio/AudioTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// What the mixer and its buffers share; one mutex guards all of it, so the
// device thread and every caller see whole operations.
namespace platform::audio
{
struct Voice
{
    WaveFormat format;
    uint32_t flags = 0;
    std::vector<int16_t> samples; // interleaved, frames x channels
    uint32_t frames = 0;
    uint64_t position = 0; // in frames, 32.32 fixed point
    uint32_t frequency = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    bool playing = false;
    bool looping = false;
    bool locked = false;
    uint32_t lockOffset = 0;
    std::vector<uint8_t> staging;

    uint32_t BufferBytes() const { return frames * format.blockAlign; }
    uint32_t CursorBytes() const { return static_cast<uint32_t>(position >> 32) * format.blockAlign; }
    void UpdateGains();
};

struct MixerState
{
    explicit MixerState(int rate) : outputRate(rate) {}

    const int outputRate;
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<float> accumulator;
};
}
