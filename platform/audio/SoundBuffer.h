#pragma once

#include "platform/audio/AudioTypes.h"

#include <memory>

namespace platform::audio
{
struct MixerState;
struct Voice;

// One secondary buffer of the mixer: 16-bit PCM played from its own cursor at
// its own rate. Every operation may be called from any thread. Destroying the
// buffer releases it (it stops sounding at once).
class SoundBuffer
{
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // Gives the bytes [offset, offset + bytes) for writing, in two parts when
    // the range wraps past the end (part 2 then starts at byte 0; otherwise it
    // is null with 0 bytes). The parts hold the buffer's current bytes; what
    // is written reaches the buffer at Unlock, in one step. One lock at a time.
    Result Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                uint32_t flags = 0);
    // Hands back the parts of Lock; bytes1 and bytes2 say how much was written.
    Result Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);

    // Plays from the current position, once or looping (kPlayLooping). A
    // playing buffer only takes the new looping setting.
    Result Play(uint32_t flags);
    // Stops; the position stays.
    Result Stop();
    Result SetCurrentPosition(uint32_t byteOffset);
    // The play cursor in bytes; the write cursor is the same position.
    Result GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) const;
    Result GetStatus(uint32_t* status) const;
    Result GetCaps(BufferCaps* caps) const;
    Result GetFormat(WaveFormat* format) const;

    Result GetFrequency(uint32_t* hz) const;
    // Needs kCtrlFrequency; kFrequencyOriginal goes back to the format's rate.
    Result SetFrequency(uint32_t hz);
    Result GetVolume(int32_t* hundredthsOfDecibel) const;
    // Needs kCtrlVolume and kVolumeMin..kVolumeMax; otherwise refused and the
    // old volume stays.
    Result SetVolume(int32_t hundredthsOfDecibel);
    // Needs kCtrlPan; kPanLeft..kPanRight attenuate the other side.
    Result SetPan(int32_t pan);

private:
    friend class Mixer;
    SoundBuffer(std::shared_ptr<MixerState> state, Voice* voice);

    std::shared_ptr<MixerState> m_state;
    Voice* m_voice;
};
}
