/*
 * Wraps one sound buffer as a sample whose every start, looping or not, goes through Restart and
 * begins at position 0. Without a buffer the playback calls do nothing, while volume and frequency
 * are still remembered.
 */
#include "framework/Sample.h"

#include "framework/SampleManager.h"

namespace audio = platform::audio;

Sample::Sample(const std::string& name, const std::string& path, int flags, std::unique_ptr<audio::SoundBuffer> buffer)
    : m_flags(flags), m_name(name), m_path(path), m_buffer(std::move(buffer))
{
    uint32_t hz = 0;
    // If the query fails, m_baseFrequency keeps its initial value.
    if (m_buffer && audio::Succeeded(m_buffer->GetFrequency(&hz)))
        m_baseFrequency = static_cast<float>(hz);
}

Sample::~Sample()
{
    if (Sample::IsPlaying())
        m_buffer->Stop();
}

void Sample::Restart(bool looping)
{
    if (!m_buffer)
        return;
    if (IsPlaying())
        m_buffer->Stop();
    m_buffer->SetCurrentPosition(0);
    m_buffer->Play(looping ? audio::kPlayLooping : 0);
}

void Sample::Play()
{
    Restart(false);
}

void Sample::PlayLooping()
{
    Restart(true);
}

void Sample::Stop()
{
    if (!m_buffer)
        return;
    m_buffer->Stop();
    m_buffer->SetCurrentPosition(0);
}

bool Sample::IsPlaying() const
{
    uint32_t status = 0;
    return m_buffer && audio::Succeeded(m_buffer->GetStatus(&status)) && (status & audio::kStatusPlaying) != 0;
}

void Sample::SetFrequency(int hz)
{
    m_frequency = static_cast<float>(hz);
    // Every negative hz reaches the buffer as UINT32_MAX, where a plain cast would turn -5 into
    // 4294967291; m_frequency keeps the negative number.
    if (m_buffer)
        m_buffer->SetFrequency(hz < 0 ? UINT32_MAX : static_cast<uint32_t>(hz));
}

void Sample::SetVolume(float volume)
{
    m_volume = volume;
    if (m_buffer)
        m_buffer->SetVolume(SampleManager::VolumeToHundredths(volume));
}
