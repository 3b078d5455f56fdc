/*
 * Plays music by decoding small chunks into a circular mixer buffer ahead of the play cursor. Both
 * play calls set the play-once flag and enter Loop, which fills and starts the buffer, then starts
 * a timer whose ticks run RefillLocked. Write position, stream and end mark are used under
 * m_mutex; the shared decode buffer has its own mutex, taken second. Whoever exchanges
 * m_timerInstalled from true to false is the one that kills the timer, so two threads cannot both
 * do it.
 */
#include "framework/StreamingSample.h"

#include "core/Debug.h"
#include "framework/NDSSoundEngine.h"
#include "framework/OggStream.h"
#include "platform/os/PeriodicTimer.h"

#include <algorithm>
#include <cstring>

namespace audio = platform::audio;

namespace
{
// Every streamed chunk passes through this one buffer before it is copied
// into a mixer buffer.
std::mutex g_decodeMutex;
uint8_t g_decodeBuffer[StreamingSample::kChunkBytes];
}

StreamingSample::StreamingSample(const std::string& name, const std::string& path, int flags,
                                 std::unique_ptr<audio::SoundBuffer> buffer, std::unique_ptr<OggStream> stream)
    : Sample(name, path, flags, std::move(buffer)), m_stream(std::move(stream))
{
}

StreamingSample::~StreamingSample()
{
    // The timer callback captures this, so the timer has to end before the members are destroyed.
    StreamingSample::Unload();
}

void StreamingSample::Play()
{
    if (!m_buffer)
        return;
    m_playOnce = true;
    Loop();
}

void StreamingSample::PlayLooping()
{
    m_playOnce = false;
    Loop();
}

void StreamingSample::Loop()
{
    if (!m_buffer)
        return;
    if (m_timerInstalled.exchange(false))
    {
        DebugError("StreamingSample::Loop timer already installed");
        // The old timer would go on refilling beside the new one.
        platform::KillPeriodicTimer(m_timerId);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = false;
        audio::BufferCaps caps;
        m_buffer->GetCaps(&caps);
        m_bufferSize = static_cast<int>(caps.bufferBytes);
        // Starting level with the cursor would make the free count 0 in RefillLocked, and nothing
        // would be decoded before playback starts.
        m_writePosition = kFirstWritePosition;
        m_buffer->SetCurrentPosition(0);
        // The mutex is already held here and is not recursive, so this cannot be Refill.
        RefillLocked();
        Sample::SetVolume(m_streamVolume);
        m_buffer->Play(audio::kPlayLooping);
    }
    const uint32_t id = platform::StartPeriodicTimer(kTimerMilliseconds, [this] { TimerTick(); });
    if (id == 0)
    {
        DebugError("timeSetEvent error\n");
        return;
    }
    m_timerId = id;
    m_timerInstalled = true;
}

void StreamingSample::TimerTick()
{
    if (!NDSSoundEngine::Instance()->HasMusicStream())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stop runs with m_mutex still held, so Stop must not lock it.
    if (RefillLocked())
        Stop();
}

void StreamingSample::Stop()
{
    // Called from the caller's thread this waits for a running tick; called
    // by the tick itself it ends the timer after this call.
    if (m_timerInstalled.exchange(false))
        platform::KillPeriodicTimer(m_timerId);
    if (StreamingSample::IsPlaying())
        m_buffer->Stop();
}

void StreamingSample::Unload()
{
    // The timer is killed before the lock is taken: the kill waits for a running tick, and that
    // tick may itself be waiting for the lock.
    if (m_timerInstalled.exchange(false))
        platform::KillPeriodicTimer(m_timerId);
    // A tick that stopped its own timer may still hold the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_buffer)
    {
        if (Sample::IsPlaying())
            m_buffer->Stop();
        m_buffer.reset();
    }
    m_stream.reset();
}

bool StreamingSample::IsPlaying() const
{
    return Sample::IsPlaying();
}

void StreamingSample::SetVolume(float volume)
{
    // Kept so that Loop can apply it again at each start.
    m_streamVolume = volume;
    Sample::SetVolume(volume);
}

void StreamingSample::Rewind()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stream)
        m_stream->Rewind();
}

void StreamingSample::Pause(bool pause)
{
    // The timer goes on ticking during a pause. With the cursor standing still, refills cease once
    // the free space is down to the quarter held back.
    if (!m_timerInstalled || !m_buffer)
        return;
    if (pause)
    {
        if (IsPlaying())
            m_buffer->Stop();
    }
    else if (!IsPlaying())
    {
        m_buffer->Play(audio::kPlayLooping);
    }
}

bool StreamingSample::Refill()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return RefillLocked();
}

int StreamingSample::GetWritePosition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writePosition;
}

int StreamingSample::GetBufferSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bufferSize;
}

// The caller must hold m_mutex. Returns true once the play cursor is found just past the end of a
// play-once track.
bool StreamingSample::RefillLocked()
{
    if (!m_buffer || !m_stream || m_bufferSize <= 0)
        return false;
    uint32_t cursor = 0;
    m_buffer->GetCurrentPosition(&cursor, nullptr);
    const int playCursor = static_cast<int>(cursor);
    const int quarter = m_bufferSize / 4;

    // Bytes from the writer round the ring to the cursor, less a quarter held back. In a buffer of
    // 176400 with the writer at 150000, a cursor at 60000 gives 86400 - 44100 = 42300, capped to
    // 40000; a cursor at 10000 gives -7700, so nothing is decoded.
    int free = playCursor - m_writePosition;
    if (free < 0)
        free += m_bufferSize;
    free -= quarter;
    free = std::min(free, kMaxBytesPerRefill);
    if (free >= 1)
    {
        // Other samples decode into the same buffer, and m_mutex covers just this one.
        std::lock_guard<std::mutex> decodeLock(g_decodeMutex);
        do
        {
            const int n = m_stream->Refill(g_decodeBuffer, kChunkBytes);
            if (n < 1)
            {
                // The first empty read fixes where the sound ends; later ones leave the mark alone
                // because m_ending is already set. A looping track simply tries again at the next
                // tick.
                if (m_playOnce && !m_ending)
                {
                    m_ending = true;
                    m_endPosition = m_writePosition;
                }
                break;
            }
            void* part1 = nullptr;
            void* part2 = nullptr;
            uint32_t bytes1 = 0;
            uint32_t bytes2 = 0;
            if (audio::Succeeded(m_buffer->Lock(static_cast<uint32_t>(m_writePosition), static_cast<uint32_t>(n),
                                                &part1, &bytes1, &part2, &bytes2)))
            {
                // After the end of a play-once track the restarted stream is
                // written as silence.
                if (m_ending)
                {
                    std::memset(part1, 0, bytes1);
                    if (part2 != nullptr)
                        std::memset(part2, 0, bytes2);
                }
                else
                {
                    std::memcpy(part1, g_decodeBuffer, bytes1);
                    if (part2 != nullptr)
                        std::memcpy(part2, g_decodeBuffer + bytes1, bytes2);
                }
                m_buffer->Unlock(part1, bytes1, part2, bytes2);
            }
            // Moves on whether or not the lock succeeded, as the chunk has already been taken from
            // the stream.
            m_writePosition = (m_writePosition + n) % m_bufferSize;
            // The last chunk may overshoot by up to 4095 bytes, which comes out of the quarter
            // held back.
            free -= n;
        } while (free > 0);
    }

    if (m_playOnce && m_ending)
    {
        // Ticks sample the cursor, so a window of a quarter buffer stands in for the exact end.
        // With a quarter of 44100 and an end at 100000, cursors from 100000 to 144100 count.
        if (m_endPosition <= playCursor && playCursor <= m_endPosition + quarter)
            return true;
        // The same window where it wraps past the buffer's end: an end at 150000 exceeds 132300,
        // so cursors below 17700 count too.
        if (m_endPosition > quarter * 3 && playCursor < m_endPosition - quarter * 3)
            return true;
    }
    return false;
}
