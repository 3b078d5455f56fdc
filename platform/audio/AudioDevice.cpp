/*
 * Connects SDL's audio output to a Mixer. Open starts the SDL audio subsystem, opens a device
 * whose callback gets the AudioDevice as userdata, builds the mixer at the rate obtained and only
 * then unpauses. From there SDL pulls blocks through FillStream, while sound buffers are created
 * through the same mixer. A device without output has the mixer alone, and its zero SDL handle
 * tells the destructor to leave SDL untouched.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/os/PlatformLog.h"

#include <SDL.h>

namespace platform::audio
{
namespace
{
constexpr int kPreferredRate = 44100;
constexpr int kCallbackFrames = 1024;

void SDLCALL FillStream(void* userdata, Uint8* stream, int length)
{
    auto* device = static_cast<AudioDevice*>(userdata);
    // SDL gives the length in bytes and a stereo 16-bit frame takes 4, so 4096 bytes ask for 1024
    // frames.
    device->GetMixer().Mix(reinterpret_cast<int16_t*>(stream), length / int(2 * sizeof(int16_t)));
}
}

std::unique_ptr<AudioDevice> AudioDevice::Open(Result* result)
{
    if (result != nullptr)
        *result = kErrNoDevice;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        Log(LogLevel::Error, "AudioDevice: no audio (%s)\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<AudioDevice> device(new AudioDevice);
    SDL_AudioSpec wanted{};
    wanted.freq = kPreferredRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kCallbackFrames;
    wanted.callback = FillStream;
    wanted.userdata = device.get();
    // The mixer runs at the device's rate; format and channels are converted
    // by SDL when the device differs.
    SDL_AudioSpec obtained{};
    device->m_sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device->m_sdlDevice == 0)
    {
        Log(LogLevel::Error, "AudioDevice: cannot open the output (%s)\n", SDL_GetError());
        // Balanced here because the destructor skips SDL while the handle is still 0.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The device opens paused, so the callback first runs after this.
    device->m_mixer = std::make_unique<Mixer>(obtained.freq);
    SDL_PauseAudioDevice(device->m_sdlDevice, 0);
    if (result != nullptr)
        *result = kOk;
    return device;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenWithoutOutput(int outputRate)
{
    std::unique_ptr<AudioDevice> device(new AudioDevice);
    device->m_mixer = std::make_unique<Mixer>(outputRate);
    return device;
}

AudioDevice::~AudioDevice()
{
    if (m_sdlDevice != 0)
    {
        // Closing ends the callbacks before the members are destroyed, so FillStream cannot reach
        // a mixer that is gone.
        SDL_CloseAudioDevice(m_sdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

Result AudioDevice::CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* buffer)
{
    return m_mixer->CreateSoundBuffer(desc, buffer);
}
}
