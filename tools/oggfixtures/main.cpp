// Writes a small Ogg Vorbis file of generated sound, so tests and the sample
// data need no recorded audio:
//   oggfixtures <out.ogg> <rate> <channels> <seconds> <kind>
// kind: "tone:<hz>" (a sine; a stereo file has its right channel a fifth
// higher), "silence", or "melody:<n>" (a short tune, n picks its notes).
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kChunkFrames = 1024;

struct Sound
{
    int rate = 0;
    int channels = 0;
    long frames = 0;
    enum Kind { Tone, Silence, Melody } kind = Silence;
    double toneHz = 0.0;
    int melody = 0;

    // The value depends only on the frame and channel, with no state kept between calls, so Encode
    // can cut the sound into chunks anywhere without a click. The rate must not be zero.
    float Sample(long frame, int channel) const
    {
        const double t = double(frame) / rate;
        switch (kind)
        {
        case Tone:
            // With tone:440 the left or only channel sounds at 440 Hz and the right at 660 Hz.
            return float(0.5 * std::sin(2.0 * kPi * toneHz * (channel == 1 ? 1.5 : 1.0) * t));
        case Melody:
        {
            // Eighth notes at 120 beats a minute from a pentatonic scale.
            static const double kScale[] = {261.63, 293.66, 329.63, 392.00, 440.00, 523.25, 587.33, 659.25};
            // Each note lasts a quarter of a second: at t = 1.3, t * 4 is 5.2, so this is note 5
            // and inNote is 0.2.
            const long note = long(t * 4.0);
            // For melody 2 and note 5 the index is (25 + 1 + 2) % 8 = 4, which is 440 Hz. The note
            // / 4 term shifts the pattern every four notes. Neither input may be negative, or the
            // index could be too.
            const double hz = kScale[(note * (melody + 3) + note / 4 + melody) % 8];
            const double inNote = t * 4.0 - double(note);
            // Restarts at 1 on each note and falls to about 0.05 by its end, which sets repeated
            // pitches apart.
            const double envelope = std::exp(-3.0 * inNote);
            const double pan = channel == 1 ? 0.8 : 1.0;
            return float(0.35 * pan * envelope * std::sin(2.0 * kPi * hz * t));
        }
        case Silence:
            break;
        }
        return 0.0f;
    }
};

bool WritePages(ogg_stream_state& stream, FILE* out, bool flush)
{
    ogg_page page;
    // Pageout yields a page only once enough data has gathered, while flush forces out what is
    // left. The page points into the stream's own memory, so it is written before the next call.
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
    {
        if (std::fwrite(page.header, 1, page.header_len, out) != size_t(page.header_len) ||
            std::fwrite(page.body, 1, page.body_len, out) != size_t(page.body_len))
            return false;
    }
    return true;
}

bool Encode(const Sound& sound, FILE* out)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, sound.channels, sound.rate, 0.3f) != 0)
    {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "purrwoof oggfixtures");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x50570001); // fixed serial: the same bytes on every build

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Vorbis audio must begin on a fresh page, so the headers are forced out here.
    bool ok = WritePages(stream, out, true);

    long written = 0;
    bool ending = false;
    while (ok && !ending)
    {
        // 2500 frames go in as 1024, 1024 and 452; the next round finds 0 and ends the stream.
        const long count = std::min<long>(kChunkFrames, sound.frames - written);
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < sound.channels; ++c)
                    buffer[c][i] = sound.Sample(written + i, c);
            vorbis_analysis_wrote(&dsp, int(count));
            written += count;
        }
        else
        {
            // A count of zero marks the end of the sound and lets the encoder release the blocks
            // it still holds.
            vorbis_analysis_wrote(&dsp, 0);
            ending = true;
        }
        // A chunk may complete no block or several, so this drains whatever is ready.
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                ok = WritePages(stream, out, false);
            }
        }
    }
    ok = ok && WritePages(stream, out, true);

    // Reached after a failed write too. The info goes last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}
}

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: %s <out.ogg> <rate> <channels> <seconds> tone:<hz>|silence|melody:<n>\n", argv[0]);
        return 2;
    }
    Sound sound;
    sound.rate = std::atoi(argv[2]);
    sound.channels = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    const std::string kind = argv[5];
    if (sound.rate < 8000 || sound.rate > 192000 || sound.channels < 1 || sound.channels > 2 || seconds <= 0.0 ||
        seconds > 600.0)
    {
        std::fprintf(stderr, "%s: rate, channels or length out of range\n", argv[0]);
        return 2;
    }
    // Rounds to the nearest frame: 0.75 s at 11025 Hz is 8268.75, giving 8269.
    sound.frames = long(seconds * sound.rate + 0.5);
    if (kind.rfind("tone:", 0) == 0)
    {
        sound.kind = Sound::Tone;
        sound.toneHz = std::atof(kind.c_str() + 5);
    }
    else if (kind.rfind("melody:", 0) == 0)
    {
        sound.kind = Sound::Melody;
        // Keeps the number in 0 to 7, so melody:11 and melody:-11 both play tune 3.
        sound.melody = std::abs(std::atoi(kind.c_str() + 7)) % 8;
    }
    else if (kind != "silence")
    {
        std::fprintf(stderr, "%s: unknown kind \"%s\"\n", argv[0], kind.c_str());
        return 2;
    }

    // Opened only after the arguments pass, since "wb" empties an existing file.
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr)
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    const bool ok = Encode(sound, out);
    // Closing comes first in the test so that it happens even when encoding failed; it can also
    // report a late write error.
    if (std::fclose(out) != 0 || !ok)
    {
        std::fprintf(stderr, "%s: encoding %s failed\n", argv[0], argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
