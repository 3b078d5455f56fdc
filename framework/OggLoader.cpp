/*
 * Decodes a compressed sound into one growing block of 16-bit PCM and hands that block to the
 * caller's SampleInfo. The file is read whole first, and the decoder works on those bytes until it
 * is cleared at the end of Load. The info is filled only when every allocation for growth
 * succeeded.
 */
#include "framework/OggLoader.h"

#include "core/Debug.h"
#include "framework/OggFile.h"
#include "framework/SampleInfo.h"

#include <cstdlib>

PW_REGISTER_CLASS(SampleLoaderRegistry, SampleLoader, OggLoader)

namespace
{
constexpr size_t kGrowBytes = 65536;
constexpr int kChunkBytes = 4096;
}

bool OggLoader::Exists(const std::string& name)
{
    return OggFile::Exists(name);
}

bool OggLoader::Load(const std::string& requested, SampleInfo& info)
{
    if (!Exists(requested))
        return false;
    const std::string name = OggFile::FileName(requested);
    DebugPrintf("OggLoader::Load %s\n", name.c_str());

    std::vector<uint8_t> bytes;
    const OggFile::ReadResult read = OggFile::ReadWhole(name, bytes);
    if (read == OggFile::ReadResult::NoMemory)
        DebugError("not enough memory\n");
    if (read != OggFile::ReadResult::Ok)
        return false;

    OggVorbis_File decoder;
    if (!OggFile::OpenDecoder(decoder, bytes))
    {
        DebugError("OggLoader: <%s> does not appear to be an Ogg bitstream.\n", name.c_str());
        return false;
    }

    PcmData pcm;
    size_t capacity = 0;
    size_t used = 0;
    bool ok = true;
    for (;;)
    {
        // Keeps room for a full chunk before each read. The first pass allocates 65536 bytes, and
        // the block grows to 131072 once used reaches 61440.
        if (used + kChunkBytes >= capacity)
        {
            // realloc extends a large block in place where it can.
            auto* grown = static_cast<uint8_t*>(std::realloc(pcm.get(), capacity + kGrowBytes));
            if (grown == nullptr)
            {
                // Out of memory fails this sound only, like the other errors.
                DebugError("OggLoader: realloc not ok\n");
                ok = false;
                break;
            }
            (void)pcm.release();
            // realloc has already dealt with the old block, so pcm had to let go of it without
            // freeing it.
            pcm.reset(grown);
            capacity += kGrowBytes;
        }
        const long result = OggFile::Read(decoder, pcm.get() + used, kChunkBytes);
        if (result == 0)
            break;
        if (result < 0)
        {
            DebugError("OggLoader::Load can't load ogg-file <%s> (%ld)!\n", name.c_str(), result);
            break;
        }
        used += static_cast<size_t>(result);
    }

    if (ok)
    {
        // Avoids a realloc to size 0, whose result varies between libraries. If shrinking fails,
        // the larger block is still valid and is kept.
        if (used == 0)
        {
            pcm.reset();
        }
        else if (auto* shrunk = static_cast<uint8_t*>(std::realloc(pcm.get(), used)))
        {
            (void)pcm.release();
            pcm.reset(shrunk);
        }
        const vorbis_info* format = ov_info(&decoder, -1);
        info.sampleRate = format != nullptr ? static_cast<int>(format->rate) : 0;
        info.channels = format != nullptr ? format->channels : 0;
        info.bitsPerSample = 16;
        info.bytes = static_cast<int>(used);
        // Two bytes per sample and channel: 4096 bytes of stereo are 1024 frames.
        info.frames = info.channels > 0 ? static_cast<int>(used / (static_cast<size_t>(info.channels) * 2)) : 0;
        info.data = std::move(pcm);
    }
    // Reached after failure as well, and only after the format was read, since ov_info points into
    // the decoder.
    ov_clear(&decoder);
    return ok;
}
