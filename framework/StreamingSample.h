#pragma once

#include "framework/Sample.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class OggStream;

// Music: a one-second circular buffer that a periodic timer thread keeps
// filled from an OggStream, a quarter buffer short of the play cursor. The
// buffer itself always loops; playing once concerns the decoded content, and
// a play-once stream stops itself (and its timer) when the cursor passes the
// end of the track.
//
// The timer thread and the caller's thread share the write position, the
// stream and the process-wide decode buffer under one mutex. Stopping or
// unloading from the caller's thread waits for a running refill; a refill
// that reaches the end stops its own timer without waiting for itself.
class StreamingSample : public Sample
{
public:
    static constexpr int kTimerMilliseconds = 100;
    static constexpr int kMaxBytesPerRefill = 40000;
    static constexpr int kChunkBytes = 4096;
    static constexpr int kFirstWritePosition = 8;

    StreamingSample(const std::string& name, const std::string& path, int flags,
                    std::unique_ptr<platform::audio::SoundBuffer> buffer, std::unique_ptr<OggStream> stream);
    ~StreamingSample() override;

    // Play once from the stream's current place; nothing without a buffer.
    void Play() override;
    void PlayLooping() override;
    // Stops the buffer (the position stays) and the timer.
    void Stop() override;
    bool IsPlaying() const override;
    void SetVolume(float volume) override;
    float GetVolume() const override { return m_streamVolume; }

    // Stops the timer, waits for a running refill, then releases the buffer
    // and the stream; the sample cannot play again.
    virtual void Unload();
    virtual void Rewind();
    // While the timer runs: pausing stops the buffer, resuming plays it again.
    void Pause(bool pause);

    // One refill step (what each timer tick runs): decodes ahead of the play
    // cursor and returns true when a play-once stream has been played to its
    // end.
    bool Refill();

    bool IsTimerInstalled() const { return m_timerInstalled; }
    int GetWritePosition() const;
    int GetBufferSize() const;

private:
    void Loop();
    void TimerTick();
    bool RefillLocked();

    std::unique_ptr<OggStream> m_stream;
    int m_bufferSize = 0;
    std::atomic<uint32_t> m_timerId{0};
    std::atomic<bool> m_timerInstalled{false};
    int m_writePosition = 0;
    bool m_playOnce = true;
    float m_streamVolume = 1.0f;
    bool m_ending = false;
    int m_endPosition = 0;
    mutable std::mutex m_mutex;
};
