#pragma once

#include <cstdint>

// The vocabulary of our sound-buffer layer: results, flags and formats with
// the meaning the game's sound code expects of a secondary buffer.
namespace platform::audio
{
using Result = uint32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kErrInvalidParam = 0x80AD0001;      // argument out of range, unsupported format
inline constexpr Result kErrControlUnavailable = 0x80AD0002; // the buffer was made without that control
inline constexpr Result kErrInvalidCall = 0x80AD0003;        // second lock, unlock of something not locked
inline constexpr Result kErrOutOfMemory = 0x80AD0004;
inline constexpr Result kErrNoDevice = 0x80AD0005;

inline bool Succeeded(Result result)
{
    return result == kOk;
}

// Creation flags of a buffer: which settings may change after creation.
inline constexpr uint32_t kCtrlFrequency = 0x20;
inline constexpr uint32_t kCtrlPan = 0x40;
inline constexpr uint32_t kCtrlVolume = 0x80;

// Play flags.
inline constexpr uint32_t kPlayLooping = 0x1;

// Lock flags.
inline constexpr uint32_t kLockEntireBuffer = 0x2;

// Status bits.
inline constexpr uint32_t kStatusPlaying = 0x1;
inline constexpr uint32_t kStatusLooping = 0x4;

// Volume and pan in hundredths of a decibel; frequency in Hz.
inline constexpr int32_t kVolumeMin = -10000;
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;
inline constexpr uint32_t kFrequencyMin = 100;
inline constexpr uint32_t kFrequencyMax = 200000;
inline constexpr uint32_t kFrequencyOriginal = 0;

inline constexpr uint16_t kFormatPcm = 1;

struct WaveFormat
{
    uint16_t formatTag = kFormatPcm;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t avgBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

struct BufferDesc
{
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    WaveFormat format;
};

struct BufferCaps
{
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
};
}
