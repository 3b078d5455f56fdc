/*
 * Checks Ogg Vorbis decoding in two forms: OggLoader, which turns a file into one block of 16-bit
 * samples, and OggStream, which hands out the same samples piece by piece. A test installs a
 * sample file under a test folder, decodes it, and compares the samples, the SampleInfo and the
 * log text. The whole decode is the reference for the stream, so the two must agree sample for
 * sample. Where a file is to be damaged, the good decode has to come first, since the damage is
 * written into the same file.
 */
#include "framework/OggLoader.h"
#include "framework/OggStream.h"
#include "framework/SampleInfo.h"

#include "SoundTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{
class OggLoaderTest : public SoundTest
{
protected:
    // Overwrites 64 bytes three quarters into the file: the page there fails
    // its checksum and the decoder reports an error part-way.
    void DamageThreeQuartersIn(const std::string& relative) const
    {
        // Opening for reading as well as writing keeps the present content; an output-only open
        // would empty the file. The stream closes at the end of the method, which puts the bytes
        // on disk before the caller loads the file.
        std::fstream file(m_root.Disk(relative), std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        file.seekp(size * 3 / 4);
        const std::string damage(64, '\x5a');
        file.write(damage.data(), std::streamsize(damage.size()));
    }
};

// Root mean square of the samples. The sum is a double because one full-scale square is already
// about 1.07e9, so an int would overflow after a few. Empty input gives 0.0 like silence does; the
// frame count has to tell the two apart.
double Rms(const std::vector<int16_t>& samples)
{
    double sum = 0.0;
    for (int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}
}

TEST_F(OggLoaderTest, DecodesTheGeneratedFixtures)
{
    struct Case
    {
        const char* file;
        int rate;
        int channels;
        int frames;
        double rms; // of the whole file; a sine of amplitude 0.5 gives 0.5 / sqrt(2) of full scale
    };
    const Case cases[] = {
        {"tone.ogg", 22050, 1, 11025, 11585.0},
        {"silence.ogg", 22050, 1, 5513, 0.0},
        {"stereo.ogg", 44100, 2, 44100, 11585.0},
    };
    for (const Case& c : cases)
    {
        Install(c.file, std::string("sounds/") + c.file);
        SampleInfo info;
        const std::vector<int16_t> samples = Decode(std::string("sounds\\") + c.file, &info);
        EXPECT_EQ(info.sampleRate, c.rate) << c.file;
        EXPECT_EQ(info.channels, c.channels) << c.file;
        EXPECT_EQ(info.bitsPerSample, 16) << c.file;
        EXPECT_EQ(info.frames, c.frames) << c.file;
        // A frame holds one sample per channel, at two bytes each: stereo.ogg has 44100 frames and
        // so 44100 * 2 * 2 = 176400 bytes.
        EXPECT_EQ(info.bytes, c.frames * c.channels * 2) << c.file;
        EXPECT_NEAR(Rms(samples), c.rms, 600.0) << c.file;
    }
    EXPECT_NE(Log().find("OggLoader::Load sounds\\tone.ogg\n"), std::string::npos);
}

TEST_F(OggLoaderTest, StereoChannelsStayApart)
{
    Install("stereo.ogg", "stereo.ogg");
    const std::vector<int16_t> samples = Decode("stereo.ogg");
    // Left is 440 Hz, right 660 Hz: count rising zero crossings per channel.
    int crossings[2] = {0, 0};
    // The samples of the two channels alternate, so i % 2 gives the channel and i - 2 is the
    // previous sample of that same channel, which is why i starts at 2. The file lasts one second,
    // so the count of crossings equals the frequency in hertz, give or take a few.
    for (size_t i = 2; i < samples.size(); ++i)
        crossings[i % 2] += (samples[i - 2] < 0 && samples[i] >= 0) ? 1 : 0;
    EXPECT_NEAR(crossings[0], 440, 3);
    EXPECT_NEAR(crossings[1], 660, 3);
}

TEST_F(OggLoaderTest, ExistsChecksTheExtensionBeforeTheFile)
{
    // The same good Ogg data is stored under four names, so the false expected for tone.wav can
    // come from nothing but its name.
    Install("tone.ogg", "a/beep.OGG");
    Install("tone.ogg", "a/mixed.oGg");
    Install("tone.ogg", "a/lower.ogg");
    Install("tone.ogg", "a/tone.wav");
    struct Case
    {
        const char* name;
        bool exists;
    };
    const Case cases[] = {
        {"a\\beep", true},        // no '.': ".OGG" is appended
        {"a\\mixed.oGg", true},
        {"a\\lower.ogg", true},
        {"a\\tone.wav", false},   // present, but not an Ogg name
        {"a\\missing.ogg", false},
        {"a\\x.og", false},
        {"", false},
    };
    OggLoader loader;
    OggStream stream;
    for (const Case& c : cases)
    {
        EXPECT_EQ(loader.Exists(c.name), c.exists) << c.name;
        EXPECT_EQ(stream.Exists(c.name), c.exists) << c.name;
    }
    SampleInfo info;
    EXPECT_TRUE(loader.Load("a\\beep", info));
    EXPECT_EQ(info.frames, 11025);
    EXPECT_NE(Log().find("OggLoader::Load a\\beep.OGG\n"), std::string::npos);
}

TEST_F(OggLoaderTest, FilesThatAreNotOggVorbisGiveNoSound)
{
    m_root.Write("junk.ogg", std::string(5000, 'x'));
    m_root.Write("empty.ogg", "");
    OggLoader loader;
    SampleInfo info;
    EXPECT_FALSE(loader.Load("junk.ogg", info));
    EXPECT_NE(Log().find("***ERROR: OggLoader: <junk.ogg> does not appear to be an Ogg bitstream.\n"),
              std::string::npos);
    EXPECT_FALSE(loader.Load("empty.ogg", info));
    EXPECT_FALSE(loader.Load("missing.ogg", info));
    EXPECT_EQ(info.data, nullptr);

    OggStream stream;
    EXPECT_FALSE(stream.Open("junk.ogg", info));
    EXPECT_NE(Log().find("***ERROR: OggStream: Input does not appear to be an Ogg bitstream.\n"), std::string::npos);
    EXPECT_FALSE(stream.Open("empty.ogg", info));
    EXPECT_FALSE(stream.Open("missing.ogg", info));

    // A stream that fails to open a damaged file no longer plays the one
    // it had open.
    Install("stereo.ogg", "good.ogg");
    // A good file is opened and read first, so that the 0 after the failed Open shows that the old
    // file was let go.
    ASSERT_TRUE(stream.Open("good.ogg", info));
    char chunk[4096];
    EXPECT_GT(stream.Refill(chunk, sizeof(chunk)), 0);
    EXPECT_FALSE(stream.Open("junk.ogg", info));
    EXPECT_EQ(stream.Refill(chunk, sizeof(chunk)), 0);
    // Files that were read whole are not reported as a lack of memory.
    EXPECT_EQ(Log().find("not enough memory"), std::string::npos) << Log();
}

TEST_F(OggLoaderTest, DecodeErrorPartWayKeepsWhatCameBefore)
{
    Install("effect10s.ogg", "broken.ogg");
    const std::vector<int16_t> whole = Decode("broken.ogg");
    DamageThreeQuartersIn("broken.ogg");
    SampleInfo info;
    OggLoader loader;
    // Load still reports success: the decode error goes to the log, and the frames decoded up to
    // it are kept.
    ASSERT_TRUE(loader.Load("broken.ogg", info));
    EXPECT_GT(info.frames, 0);
    EXPECT_LT(info.frames, 441000);
    ASSERT_NE(info.data, nullptr);
    std::vector<int16_t> part(size_t(info.bytes) / 2);
    std::memcpy(part.data(), info.data.get(), part.size() * 2);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
    EXPECT_NE(Log().find("***ERROR: OggLoader::Load can't load ogg-file <broken.ogg> ("), std::string::npos);
}

TEST_F(OggLoaderTest, StreamDecodesThePiecesAndStartsOverAtTheEnd)
{
    Install("stereo.ogg", "music.ogg");
    const std::vector<int16_t> whole = Decode("music.ogg");
    OggStream stream;
    // A description used before: a stream has no whole-sound data of its own.
    SampleInfo info;
    info.frames = 7;
    info.bytes = 16;
    info.data.reset(static_cast<uint8_t*>(std::malloc(16)));
    // ".OGG" is appended, and the disk file is found whatever its letter case.
    ASSERT_TRUE(stream.Open("music", info));
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.frames, 0);
    EXPECT_EQ(info.data, nullptr);
    EXPECT_EQ(info.bytes, 0);

    std::vector<int16_t> streamed;
    char chunk[4096];
    int n = 0;
    // Refill returns the number of bytes written, and 0 at the end of the file. The file decodes
    // to 176400 bytes, so with 4096 bytes a call this takes at least 44 calls.
    while ((n = stream.Refill(chunk, sizeof(chunk))) > 0)
    {
        EXPECT_LE(n, 4096);
        EXPECT_FALSE(stream.Wrapped());
        const size_t at = streamed.size();
        streamed.resize(at + size_t(n) / 2);
        std::memcpy(streamed.data() + at, chunk, size_t(n));
    }
    EXPECT_TRUE(stream.Wrapped());
    EXPECT_EQ(streamed, whole);

    // The next piece is the start of the file again.
    n = stream.Refill(chunk, sizeof(chunk));
    ASSERT_GT(n, 0);
    EXPECT_FALSE(stream.Wrapped());
    EXPECT_EQ(std::memcmp(chunk, whole.data(), size_t(n)), 0);

    // So is the piece after a rewind.
    stream.Refill(chunk, sizeof(chunk));
    // The stream has moved past its second piece by now, so a match with the start of the file
    // shows that the rewind took effect.
    stream.Rewind();
    n = stream.Refill(chunk, sizeof(chunk));
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::memcmp(chunk, whole.data(), size_t(n)), 0);

    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(stream.Refill(chunk, sizeof(chunk)), 0);
}

TEST_F(OggLoaderTest, StreamStartsOverAfterADecodeError)
{
    Install("effect10s.ogg", "broken.ogg");
    const std::vector<int16_t> whole = Decode("broken.ogg");
    DamageThreeQuartersIn("broken.ogg");
    SampleInfo effect;
    ASSERT_TRUE(OggLoader().Load("broken.ogg", effect));
    std::vector<int16_t> beforeError(size_t(effect.bytes) / 2);
    std::memcpy(beforeError.data(), effect.data.get(), beforeError.size() * 2);

    // The stream plays what the effect holds, then the error, then the
    // start of the file: nothing past the damage is decoded.
    OggStream stream;
    SampleInfo info;
    ASSERT_TRUE(stream.Open("broken.ogg", info));
    std::vector<int16_t> streamed;
    char chunk[4096];
    int n = 0;
    // The size test ends the loop if the stream starts over without returning 0 at the error; n is
    // then above 0 and the check after the loop fails instead of the test running on for ever.
    while ((n = stream.Refill(chunk, sizeof(chunk))) > 0 && streamed.size() <= whole.size())
    {
        const size_t at = streamed.size();
        streamed.resize(at + size_t(n) / 2);
        std::memcpy(streamed.data() + at, chunk, size_t(n));
    }
    EXPECT_EQ(n, 0);
    // Refill gives 0 both at the end of the file and at a decode error; Wrapped tells the two
    // apart.
    EXPECT_FALSE(stream.Wrapped());
    EXPECT_EQ(streamed, beforeError);
    EXPECT_NE(Log().find("***ERROR: Oggstream::Refill not ok ("), std::string::npos);
    n = stream.Refill(chunk, sizeof(chunk));
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::memcmp(chunk, whole.data(), size_t(n)), 0);
}

TEST_F(OggLoaderTest, RegistriesNameTheOggClasses)
{
    EXPECT_TRUE(SampleLoaderRegistry().Contains("OggLoader"));
    EXPECT_TRUE(SampleStreamRegistry().Contains("OggStream"));
    // Create returns a base class pointer, so dynamic_cast is used to check the real class. A null
    // pointer stays null through the cast and fails the test as well.
    std::unique_ptr<SampleLoader> loader(SampleLoaderRegistry().Create("OggLoader", false));
    std::unique_ptr<SampleStream> stream(SampleStreamRegistry().Create("OggStream", false));
    EXPECT_NE(dynamic_cast<OggLoader*>(loader.get()), nullptr);
    EXPECT_NE(dynamic_cast<OggStream*>(stream.get()), nullptr);
}
