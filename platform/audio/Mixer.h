#pragma once

#include "platform/audio/AudioTypes.h"
#include "platform/audio/SoundBuffer.h"

#include <cstdint>
#include <memory>

namespace platform::audio
{
// Mixes every playing buffer into interleaved 16-bit stereo at the output
// rate: each buffer is resampled from its own frequency, scaled by its volume
// and pan, summed and clipped. It needs no device, so it can be advanced by
// hand; the device calls Mix from its own thread.
class Mixer
{
public:
    explicit Mixer(int outputRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int OutputRate() const;

    // Makes a silent, stopped buffer at position 0. The format must be 16-bit
    // PCM, mono or stereo, 100 to 200000 Hz, with a size that is a whole
    // number of frames.
    Result CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* buffer);

    // Writes frames stereo frames (2 x frames samples) and advances the
    // playing buffers by that much time.
    void Mix(int16_t* output, int frames);

    int BufferCount() const;

private:
    std::shared_ptr<MixerState> m_state;
};
}
