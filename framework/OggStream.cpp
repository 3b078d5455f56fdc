/*
 * Decodes music piece by piece from a compressed file held in memory. Open loads the bytes and
 * reports the format, Refill then delivers PCM on each call, and Close drops everything. At the
 * end of the data or after an error the decoder is reopened on the same bytes, so later calls
 * start from the beginning without touching the disk.
 */
#include "framework/OggStream.h"

#include "core/Debug.h"
#include "framework/SampleInfo.h"

PW_REGISTER_CLASS(SampleStreamRegistry, SampleStream, OggStream)

OggStream::~OggStream()
{
    Close();
}

bool OggStream::Exists(const std::string& name)
{
    return OggFile::Exists(name);
}

bool OggStream::Open(const std::string& requested, SampleInfo& info)
{
    if (!Exists(requested))
        return false;
    Close();
    const std::string name = OggFile::FileName(requested);
    const OggFile::ReadResult read = OggFile::ReadWhole(name, m_bytes);
    if (read == OggFile::ReadResult::NoMemory)
        DebugError("OggStream: not enough memory\n");
    if (read != OggFile::ReadResult::Ok)
    {
        Close();
        return false;
    }
    if (!OggFile::OpenDecoder(m_decoder, m_bytes))
    {
        DebugError("OggStream: Input does not appear to be an Ogg bitstream.\n");
        Close();
        return false;
    }
    m_decoderOpen = true;
    const vorbis_info* format = ov_info(&m_decoder, -1);
    info.sampleRate = format != nullptr ? static_cast<int>(format->rate) : 0;
    info.channels = format != nullptr ? format->channels : 0;
    info.bitsPerSample = 16;
    // Only the format is known here; the caller chooses the buffer length itself.
    info.frames = 0;
    info.data.reset();
    info.bytes = 0;
    return true;
}

bool OggStream::Close()
{
    // The decoder goes first, because it reads from m_bytes.
    ClearDecoder();
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    return true;
}

int OggStream::Refill(void* buffer, int count)
{
    m_wrapped = false;
    // A stream without an open decoder takes the error path below, which tries to reopen it.
    const long result = m_decoderOpen ? OggFile::Read(m_decoder, buffer, count) : OV_EINVAL;
    if (result > 0)
        return static_cast<int>(result);
    if (result < 0)
    {
        DebugError("Oggstream::Refill not ok (%ld)!\n", result);
        // What follows a decode error is not decoded, as for a sound effect:
        // past a corrupt section the decoder is not safe to drive on, so the
        // next call starts the file again.
        Reopen();
        return 0;
    }
    // The end and an error both return 0; only the end sets this flag.
    m_wrapped = true;
    Reopen();
    return 0;
}

void OggStream::Rewind()
{
    Reopen();
}

bool OggStream::Reopen()
{
    ClearDecoder();
    // No bytes means nothing was opened, so the decoder stays closed.
    if (m_bytes.empty())
        return false;
    if (!OggFile::OpenDecoder(m_decoder, m_bytes))
    {
        DebugError("Input does not appear to be an Ogg bitstream.\n");
        return false;
    }
    m_decoderOpen = true;
    return true;
}

void OggStream::ClearDecoder()
{
    if (m_decoderOpen)
        ov_clear(&m_decoder);
    // Keeps a second call from clearing the same decoder twice.
    m_decoderOpen = false;
}
