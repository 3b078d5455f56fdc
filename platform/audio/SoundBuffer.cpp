/*
 * The caller's handle on one voice in the mixer's shared state. Each operation takes the state's
 * mutex, so a change falls between two mixed blocks and is heard from the next one on. Sample data
 * goes through a staging copy: Lock hands out the copy, the caller edits it without holding the
 * mutex, and Unlock writes it back. Play, Stop and the setters only change fields that the mixer
 * reads.
 */
#include "platform/audio/SoundBuffer.h"

#include "platform/audio/MixerState.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::audio
{
// The voice is owned by the state's list; this pointer stays valid because only the destructor
// below removes that entry.
SoundBuffer::SoundBuffer(std::shared_ptr<MixerState> state, Voice* voice) : m_state(std::move(state)), m_voice(voice)
{
}

SoundBuffer::~SoundBuffer()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto& voices = m_state->voices;
    // Under the mutex, so a voice is not freed while a block is being mixed from it.
    voices.erase(std::remove_if(voices.begin(), voices.end(), [this](const auto& v) { return v.get() == m_voice; }),
                 voices.end());
}

Result SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                         uint32_t* bytes2, uint32_t flags)
{
    if (part1 == nullptr || bytes1 == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    Voice& v = *m_voice;
    const uint32_t size = v.BufferBytes();
    if (flags & kLockEntireBuffer)
    {
        offset = 0;
        bytes = size;
    }
    // Offset and size are checked separately, since a range may run past the end and wrap to the
    // start, but may not cover more than the whole buffer.
    if (offset >= size || bytes == 0 || bytes > size)
        return kErrInvalidParam;
    // Must come before the staging resize, which could move the memory the first lock's caller is
    // still writing to.
    if (v.locked)
        return kErrInvalidCall;
    // With 1000 bytes, a lock of 300 at offset 800 gives a first part of 200 and a second of 100
    // from the buffer's start.
    const uint32_t first = std::min(bytes, size - offset);
    const uint32_t second = bytes - first;
    if (second != 0 && (part2 == nullptr || bytes2 == nullptr))
        return kErrInvalidParam;
    try
    {
        v.staging.resize(bytes);
    }
    catch (const std::bad_alloc&)
    {
        return kErrOutOfMemory;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(v.samples.data());
    // The current contents are copied in, so bytes the caller leaves alone go back unchanged. Both
    // parts lie one after the other in staging.
    std::memcpy(v.staging.data(), data + offset, first);
    if (second != 0)
        std::memcpy(v.staging.data() + first, data, second);
    v.locked = true;
    v.lockOffset = offset;
    *part1 = v.staging.data();
    *bytes1 = first;
    if (part2 != nullptr)
        *part2 = second != 0 ? v.staging.data() + first : nullptr;
    if (bytes2 != nullptr)
        *bytes2 = second;
    return kOk;
}

Result SoundBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    Voice& v = *m_voice;
    // Only the pointer that Lock returned is accepted as the first part.
    if (!v.locked || part1 != v.staging.data())
        return kErrInvalidCall;
    const uint32_t size = v.BufferBytes();
    // Repeats Lock's split from the stored offset and the staging size.
    const uint32_t first = std::min<uint32_t>(static_cast<uint32_t>(v.staging.size()), size - v.lockOffset);
    const uint32_t second = static_cast<uint32_t>(v.staging.size()) - first;
    // The caller may report fewer bytes than it locked, but not more. A refusal leaves the buffer
    // locked, so Unlock can be called again with correct values.
    if (bytes1 > first || bytes2 > second || (bytes2 != 0 && part2 != v.staging.data() + first))
        return kErrInvalidParam;
    auto* data = reinterpret_cast<uint8_t*>(v.samples.data());
    // Only the reported bytes are written; the rest of the locked range keeps its old samples.
    // Until this point a playing voice is still heard with the old data.
    std::memcpy(data + v.lockOffset, v.staging.data(), bytes1);
    if (bytes2 != 0)
        std::memcpy(data, v.staging.data() + first, bytes2);
    v.locked = false;
    v.staging.clear();
    v.staging.shrink_to_fit();
    return kOk;
}

Result SoundBuffer::Play(uint32_t flags)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // The position is left alone, so playback resumes where Stop left it. On a voice already
    // playing, this only updates the looping choice.
    m_voice->playing = true;
    m_voice->looping = (flags & kPlayLooping) != 0;
    return kOk;
}

Result SoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_voice->playing = false;
    return kOk;
}

Result SoundBuffer::SetCurrentPosition(uint32_t byteOffset)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    Voice& v = *m_voice;
    if (byteOffset >= v.BufferBytes())
        return kErrInvalidParam;
    // Rounds down to a whole frame and clears the fraction: byte 10 of a stereo buffer becomes
    // frame 2, which reads back as byte 8.
    v.position = uint64_t(byteOffset / v.format.blockAlign) << 32;
    return kOk;
}

Result SoundBuffer::GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const uint32_t cursor = m_voice->CursorBytes();
    if (playCursor != nullptr)
        *playCursor = cursor;
    // Both cursors are equal, as writes go to staging and need no distance from the play position.
    if (writeCursor != nullptr)
        *writeCursor = cursor;
    return kOk;
}

Result SoundBuffer::GetStatus(uint32_t* status) const
{
    if (status == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    *status = 0;
    // The looping bit is reported only while playing, so a stopped buffer's status is 0.
    if (m_voice->playing)
        *status = kStatusPlaying | (m_voice->looping ? kStatusLooping : 0);
    return kOk;
}

Result SoundBuffer::GetCaps(BufferCaps* caps) const
{
    if (caps == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    caps->flags = m_voice->flags;
    caps->bufferBytes = m_voice->BufferBytes();
    return kOk;
}

Result SoundBuffer::GetFormat(WaveFormat* format) const
{
    if (format == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    *format = m_voice->format;
    return kOk;
}

Result SoundBuffer::GetFrequency(uint32_t* hz) const
{
    if (hz == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    *hz = m_voice->frequency;
    return kOk;
}

Result SoundBuffer::SetFrequency(uint32_t hz)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    Voice& v = *m_voice;
    if ((v.flags & kCtrlFrequency) == 0)
        return kErrControlUnavailable;
    // Replaced before the range check, which would refuse 0.
    if (hz == kFrequencyOriginal)
        hz = v.format.samplesPerSecond;
    if (hz < kFrequencyMin || hz > kFrequencyMax)
        return kErrInvalidParam;
    // The position counts source frames, so a new rate changes the speed from here on without a
    // jump.
    v.frequency = hz;
    return kOk;
}

Result SoundBuffer::GetVolume(int32_t* hundredthsOfDecibel) const
{
    if (hundredthsOfDecibel == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    *hundredthsOfDecibel = m_voice->volume;
    return kOk;
}

Result SoundBuffer::SetVolume(int32_t hundredthsOfDecibel)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    Voice& v = *m_voice;
    if ((v.flags & kCtrlVolume) == 0)
        return kErrControlUnavailable;
    if (hundredthsOfDecibel < kVolumeMin || hundredthsOfDecibel > kVolumeMax)
        return kErrInvalidParam;
    v.volume = hundredthsOfDecibel;
    // The mixer reads only the computed gains, so they must be refreshed with every change of
    // volume or pan.
    v.UpdateGains();
    return kOk;
}

Result SoundBuffer::SetPan(int32_t pan)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    Voice& v = *m_voice;
    if ((v.flags & kCtrlPan) == 0)
        return kErrControlUnavailable;
    if (pan < kPanLeft || pan > kPanRight)
        return kErrInvalidParam;
    v.pan = pan;
    v.UpdateGains();
    return kOk;
}
}
