// The sound-effect loader against a bare vorbisfile decode of the same
// bytes: the ratio of the two times is what the loader adds (file system,
// growing PCM buffer, final shrink).
#include "framework/OggLoader.h"
#include "framework/SampleInfo.h"

#include <benchmark/benchmark.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const std::string kEffect = std::string(PW_SOUND_FIXTURES) + "/effect10s.ogg";

void OggLoaderLoad(benchmark::State& state)
{
    // One loader serves all iterations, while each iteration gets a fresh SampleInfo, so no load
    // reuses the previous one's record.
    OggLoader loader;
    size_t bytes = 0;
    for (auto _ : state)
    {
        SampleInfo info;
        if (!loader.Load(kEffect, info))
        {
            state.SkipWithError("the generated effect did not load");
            return;
        }
        bytes = size_t(info.bytes);
        benchmark::DoNotOptimize(info.data.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BareVorbisfileDecode(benchmark::State& state)
{
    std::ifstream in(kEffect, std::ios::binary);
    // The file is read once, before the timed loop, so this side measures decoding without file
    // access.
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Ten seconds at 44100 frames of 4 bytes (16-bit stereo) are 1,764,000 bytes; the extra 65536
    // leave slack.
    std::vector<char> pcm(10 * 44100 * 4 + 65536);
    size_t bytes = 0;
    for (auto _ : state)
    {
        OggVorbis_File decoder;
        // With no data source, vorbisfile decodes from the initial bytes alone, here the whole
        // file.
        if (file.empty() || ov_open(nullptr, &decoder, file.data(), long(file.size())) != 0)
        {
            state.SkipWithError("the generated effect did not open");
            return;
        }
        size_t used = 0;
        int bitstream = 0;
        long n = 0;
        // Stops at the end of the stream (0), on an error (negative), or when fewer than 4096
        // bytes of room remain. The arguments 0, 2, 1 ask for little-endian, 16-bit, signed
        // samples.
        while (used + 4096 <= pcm.size() && (n = ov_read(&decoder, pcm.data() + used, 4096, 0, 2, 1, &bitstream)) > 0)
            used += size_t(n);
        ov_clear(&decoder);
        bytes = used;
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
}

BENCHMARK(OggLoaderLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BareVorbisfileDecode)->Unit(benchmark::kMillisecond);
