/*
 * Creates voices and mixes the playing ones into 16-bit stereo. CreateSoundBuffer checks the
 * format, stores a zero-filled voice in the shared MixerState and hands the caller a SoundBuffer
 * pointing at it. Mix then holds the state's mutex for a whole block, lets MixVoice add each
 * playing voice to a float accumulator, and rounds and clips the sums at the end.
 */
#include "platform/audio/Mixer.h"

#include "platform/audio/MixerState.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace platform::audio
{
namespace
{
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

float GainOf(int32_t hundredthsOfDecibel)
{
    if (hundredthsOfDecibel <= kVolumeMin)
        return 0.0f;
    if (hundredthsOfDecibel >= 0)
        return 1.0f;
    // 2000 hundredths are 20 dB, a factor of ten in amplitude: -2000 gives 0.1 and -600 about 0.5.
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

bool IsSupported(const BufferDesc& desc)
{
    const WaveFormat& f = desc.format;
    if (f.formatTag != kFormatPcm || f.bitsPerSample != 16 || (f.channels != 1 && f.channels != 2))
        return false;
    if (f.blockAlign != f.channels * 2 || f.samplesPerSecond < kFrequencyMin || f.samplesPerSecond > kFrequencyMax)
        return false;
    // At least one whole frame is required, so a voice's end is never 0 when MixVoice takes the
    // position modulo it.
    return desc.bufferBytes >= f.blockAlign && desc.bufferBytes <= kMaxBufferBytes &&
           desc.bufferBytes % f.blockAlign == 0;
}

// Adds one playing voice into the float accumulator; the voice stops at the
// end of its data unless it loops.
void MixVoice(Voice& voice, float* accumulator, int frames, int outputRate)
{
    // Source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz gives 0.5, so
    // every second output frame falls halfway between two source frames.
    const uint64_t step = (uint64_t(voice.frequency) << 32) / uint64_t(outputRate);
    const uint64_t end = uint64_t(voice.frames) << 32;
    const int channels = voice.format.channels;
    const int16_t* samples = voice.samples.data();
    for (int i = 0; i < frames; ++i)
    {
        // The position stays below the end between frames, which keeps this index inside the
        // samples.
        const uint32_t index = static_cast<uint32_t>(voice.position >> 32);
        const float fraction = static_cast<float>(voice.position & 0xFFFFFFFFu) / 4294967296.0f;
        uint32_t nextIndex = index + 1;
        const bool hasNext = nextIndex < voice.frames || voice.looping;
        // A looping voice blends its last frame into its first; one that plays once fades towards
        // zero instead, as hasNext is false there.
        if (nextIndex >= voice.frames)
            nextIndex = 0;
        float left = samples[index * channels];
        // For mono, channels - 1 is 0, so both sides read the same sample.
        float right = samples[index * channels + channels - 1];
        if (fraction != 0.0f)
        {
            const float nextLeft = hasNext ? samples[nextIndex * channels] : 0.0f;
            const float nextRight = hasNext ? samples[nextIndex * channels + channels - 1] : 0.0f;
            left += (nextLeft - left) * fraction;
            right += (nextRight - right) * fraction;
        }
        accumulator[2 * i] += left * voice.gainLeft;
        accumulator[2 * i + 1] += right * voice.gainRight;

        voice.position += step;
        if (voice.position >= end)
        {
            if (voice.looping)
            {
                // The modulo keeps the overshoot, so the loop stays in time, and it also copes
                // with a step longer than the whole buffer.
                voice.position %= end;
            }
            else
            {
                // Rewinding lets the next Play start from the beginning.
                voice.position = 0;
                voice.playing = false;
                return;
            }
        }
    }
}
}

void Voice::UpdateGains()
{
    const float gain = GainOf(volume);
    // Pan only attenuates the opposite side: a pan of 2000 leaves the right at full volume and
    // scales the left by 0.1.
    gainLeft = gain * (pan > 0 ? GainOf(-pan) : 1.0f);
    gainRight = gain * (pan < 0 ? GainOf(pan) : 1.0f);
}

Mixer::Mixer(int outputRate) : m_state(std::make_shared<MixerState>(std::max(outputRate, 1)))
{
}

Mixer::~Mixer() = default;

int Mixer::OutputRate() const
{
    return m_state->outputRate;
}

Result Mixer::CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* buffer)
{
    if (buffer == nullptr)
        return kErrInvalidParam;
    // Done before the mutex is taken, because destroying an old buffer of this mixer locks the
    // same non-recursive mutex. It also leaves the caller with null on every later failure.
    buffer->reset();
    if (!IsSupported(desc))
        return kErrInvalidParam;
    auto voice = std::unique_ptr<Voice>(new (std::nothrow) Voice);
    if (!voice)
        return kErrOutOfMemory;
    voice->format = desc.format;
    voice->flags = desc.flags & (kCtrlFrequency | kCtrlPan | kCtrlVolume);
    voice->frames = desc.bufferBytes / desc.format.blockAlign;
    voice->frequency = desc.format.samplesPerSecond;
    try
    {
        voice->samples.assign(size_t(voice->frames) * desc.format.channels, 0);
    }
    catch (const std::bad_alloc&)
    {
        return kErrOutOfMemory;
    }
    Voice* raw = voice.get();
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->voices.push_back(std::move(voice));
    }
    // The buffer shares ownership of the state, so it stays usable even after the Mixer is
    // destroyed.
    buffer->reset(new SoundBuffer(m_state, raw));
    return kOk;
}

void Mixer::Mix(int16_t* output, int frames)
{
    if (output == nullptr || frames <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<float>& accumulator = m_state->accumulator;
    accumulator.assign(size_t(frames) * 2, 0.0f);
    for (const auto& voice : m_state->voices)
    {
        if (voice->playing)
            MixVoice(*voice, accumulator.data(), frames, m_state->outputRate);
    }
    for (size_t i = 0; i < accumulator.size(); ++i)
    {
        // Clipping waits until all voices are summed, so loud voices of opposite sign can still
        // cancel; a final 40000 becomes 32767.
        const float value = std::nearbyint(accumulator[i]);
        output[i] = static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
    }
}

int Mixer::BufferCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return static_cast<int>(m_state->voices.size());
}
}
