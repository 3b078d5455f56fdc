#pragma once

#include "platform/audio/Mixer.h"

#include <memory>

namespace platform::audio
{
// The one sound output: SDL's audio device pulling from a mixer. SDL's
// "dummy" driver runs silent; "disk" writes the mix to SDL_DISKAUDIOFILE.
class AudioDevice
{
public:
    // Opens the default output (44100 Hz stereo unless the driver wants
    // another rate) and starts it; null on failure, with the reason logged
    // and in *result.
    static std::unique_ptr<AudioDevice> Open(Result* result = nullptr);
    // A device with no output: the owner advances the mix with GetMixer().Mix.
    static std::unique_ptr<AudioDevice> OpenWithoutOutput(int outputRate);

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Result CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* buffer);
    Mixer& GetMixer() { return *m_mixer; }
    int OutputRate() const { return m_mixer->OutputRate(); }
    bool HasOutput() const { return m_sdlDevice != 0; }

private:
    AudioDevice() = default;

    std::unique_ptr<Mixer> m_mixer;
    uint32_t m_sdlDevice = 0;
};
}
