#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

// PCM from malloc, so a growing decode can be reallocated in place.
struct PcmFree
{
    void operator()(uint8_t* data) const { std::free(data); }
};
using PcmData = std::unique_ptr<uint8_t[], PcmFree>;

// Decoded sound handed from a loader or stream to the buffer maker.
struct SampleInfo
{
    int sampleRate = 0;
    int bitsPerSample = 0;
    int channels = 0;
    int frames = 0;
    // 16-bit signed little-endian PCM, interleaved; none for a stream, whose
    // buffer starts silent.
    PcmData data;
    int bytes = 0;
};
