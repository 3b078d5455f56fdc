#pragma once

#include "framework/OggFile.h"
#include "framework/SampleStream.h"

#include <cstdint>
#include <vector>

// Decodes an Ogg Vorbis file held whole in memory piece by piece; at its end
// it starts over, so no file is touched while music plays.
class OggStream : public SampleStream
{
public:
    OggStream() = default;
    ~OggStream() override;
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    bool Exists(const std::string& name) override;
    bool Open(const std::string& requested, SampleInfo& info) override;
    bool Close() override;
    // At the end of the file: 0, Wrapped() true, and the next call decodes
    // from the start again. A decode error (logged) also gives 0 and starts
    // over, with Wrapped() false.
    int Refill(void* buffer, int count) override;
    void Rewind() override;
    bool Wrapped() override { return m_wrapped; }

private:
    bool Reopen();
    void ClearDecoder();

    std::vector<uint8_t> m_bytes;
    OggVorbis_File m_decoder{};
    bool m_decoderOpen = false;
    bool m_wrapped = false;
};
