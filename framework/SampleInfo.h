#pragma once

#include <cstdint>
#include <vector>

// Decoded sound handed from a loader or stream to the buffer maker.
struct SampleInfo
{
    int sampleRate = 0;
    int bitsPerSample = 0;
    int channels = 0;
    int frames = 0;
    // 16-bit signed little-endian PCM, interleaved; empty for a stream, whose
    // buffer starts silent.
    std::vector<uint8_t> data;
};
