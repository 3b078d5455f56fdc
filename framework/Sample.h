#pragma once

#include "platform/audio/SoundBuffer.h"

#include <memory>
#include <string>

// A sound in a mixer buffer. Without a buffer, playing and stopping do
// nothing, IsPlaying is false and the setters only store their value.
class Sample
{
public:
    Sample(const std::string& name, const std::string& path, int flags,
           std::unique_ptr<platform::audio::SoundBuffer> buffer);
    virtual ~Sample();
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;

    // From the start, once.
    virtual void Play();
    // Stops and goes back to the start.
    virtual void Stop();
    // From the start, looping.
    virtual void PlayLooping();
    virtual bool IsPlaying() const;
    virtual void SetFrequency(int hz);
    // Linear volume, 1.0 full; see SampleManager::VolumeToHundredths.
    virtual void SetVolume(float volume);
    // 1.0 until the first SetFrequency.
    virtual float GetFrequency() const { return m_frequency; }
    virtual float GetVolume() const { return m_volume; }

    const std::string& GetName() const { return m_name; }
    const std::string& GetPath() const { return m_path; }
    float GetBaseFrequency() const { return m_baseFrequency; }
    platform::audio::SoundBuffer* GetBuffer() const { return m_buffer.get(); }

protected:
    void Restart(bool looping);

    int m_flags;
    std::string m_name;
    std::string m_path;
    std::unique_ptr<platform::audio::SoundBuffer> m_buffer;
    float m_baseFrequency = 0.0f;
    float m_volume = 1.0f;
    float m_frequency = 1.0f;
};
