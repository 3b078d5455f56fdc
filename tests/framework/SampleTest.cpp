/*
 * Checks how sound samples become playable buffers and how a Sample drives its buffer. Small PCM
 * records are built in memory, turned into buffers on a device opened without output, and heard by
 * asking the mixer for frames by hand, so each result is an exact list of 16-bit values. Mixing is
 * also what moves playback on: a buffer advances or ends as frames are pulled, so the order of
 * Play, Mix and Stop calls matters. Volume conversion is checked separately, without a device.
 */
#include "framework/Sample.h"
#include "framework/SampleInfo.h"
#include "framework/SampleManager.h"

#include "SoundTestSupport.h"

#include <limits>

namespace audio = platform::audio;

namespace
{
class SampleTest : public SoundTest
{
protected:
    // The rate matches that of the records below, so mixed frames can be compared with the source
    // values one to one.
    std::unique_ptr<audio::AudioDevice> m_device = audio::AudioDevice::OpenWithoutOutput(22050);
};

// Derives the frame count and byte size from the interleaved samples: six values in two channels
// give 3 frames and 12 bytes. An empty list leaves the data null and both sizes zero.
SampleInfo Pcm(int rate, int channels, const std::vector<int16_t>& samples)
{
    SampleInfo info;
    info.sampleRate = rate;
    info.channels = channels;
    info.bitsPerSample = 16;
    info.frames = int(samples.size()) / channels;
    info.bytes = int(samples.size() * 2);
    if (!samples.empty())
    {
        info.data.reset(static_cast<uint8_t*>(std::malloc(samples.size() * 2)));
        std::memcpy(info.data.get(), samples.data(), samples.size() * 2);
    }
    return info;
}

// Pulls interleaved stereo and keeps the even entries, the left channel. Each call continues where
// the previous one left playback.
std::vector<int16_t> MixLeft(audio::AudioDevice& device, int frames)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    device.GetMixer().Mix(out.data(), frames);
    std::vector<int16_t> left;
    for (int i = 0; i < frames; ++i)
        left.push_back(out[2 * i]);
    return left;
}
}

TEST(VolumeRuleTest, HundredthsOfADecibelFromLinearVolume)
{
    struct Case
    {
        float volume;
        int hundredths;
    };
    // The values follow 2000 * log10(volume), cut toward zero and held at -10000 from below: 0.5
    // gives -602.06, so -602. Zero and negative volumes, which have no logarithm, get the floor
    // too.
    const Case cases[] = {
        {1.0f, 0},
        {0.5f, -602},
        {0.1f, -1999}, // 0.1f is a little above 0.1, and the result is truncated toward zero
        {0.01f, -4000},
        {0.00001f, -10000},
        {0.000001f, -10000},
        {0.0f, -10000},
        {-3.0f, -10000},
        {127.0f * 0.007874016f, 0},
        {2.0f, 602}, // above full: positive, which a buffer refuses
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleManager::VolumeToHundredths(c.volume), c.hundredths) << c.volume;
}

TEST_F(SampleTest, CreateSoundBufferCopiesThePcmWithTheRequestedControls)
{
    const SampleInfo info = Pcm(22050, 2, {1, -1, 2, -2, 3, -3});
    struct Case
    {
        int flags;
        uint32_t caps;
    };
    // The extra bit 4 in the last case must not show up in the buffer's capabilities.
    const Case cases[] = {
        {0, 0},
        {SampleManager::kFlagVolume, audio::kCtrlVolume},
        {SampleManager::kFlagFrequency, audio::kCtrlFrequency},
        {SampleManager::kFlagVolume | SampleManager::kFlagFrequency | 4, audio::kCtrlVolume | audio::kCtrlFrequency},
    };
    for (const Case& c : cases)
    {
        auto buffer = SampleManager::CreateSoundBuffer(*m_device, info, c.flags);
        ASSERT_NE(buffer, nullptr);
        audio::BufferCaps caps;
        ASSERT_EQ(buffer->GetCaps(&caps), audio::kOk);
        EXPECT_EQ(caps.flags, c.caps) << c.flags;
        // Six 16-bit samples make 12 bytes, a stereo frame takes 4, and 22050 frames a second need
        // 88200.
        EXPECT_EQ(caps.bufferBytes, 12u);
        audio::WaveFormat format;
        ASSERT_EQ(buffer->GetFormat(&format), audio::kOk);
        EXPECT_EQ(format.blockAlign, 4);
        EXPECT_EQ(format.avgBytesPerSecond, 88200u);
    }
    auto buffer = SampleManager::CreateSoundBuffer(*m_device, info, 0);
    buffer->Play(0);
    // Room for four stereo frames, one more than the buffer holds, so the last pair shows silence
    // after the end.
    std::vector<int16_t> out(8);
    m_device->GetMixer().Mix(out.data(), 4);
    EXPECT_EQ(out, (std::vector<int16_t>{1, -1, 2, -2, 3, -3, 0, 0}));
}

TEST_F(SampleTest, CreateSoundBufferWithoutDataIsSilentAndNeverReadsPastTheData)
{
    SampleInfo info = Pcm(22050, 1, {});
    // Frames are claimed by hand while the data stays null.
    info.frames = 100;
    auto silent = SampleManager::CreateSoundBuffer(*m_device, info, 1);
    ASSERT_NE(silent, nullptr);
    silent->Play(0);
    EXPECT_EQ(MixLeft(*m_device, 3), (std::vector<int16_t>{0, 0, 0}));

    // A record claiming more frames than it carries gets silence for the rest.
    SampleInfo shortInfo = Pcm(22050, 1, {5, 6});
    shortInfo.frames = 4;
    auto padded = SampleManager::CreateSoundBuffer(*m_device, shortInfo, 0);
    ASSERT_NE(padded, nullptr);
    // Only 3 of its 100 frames were mixed, so it would otherwise still be playing alongside the
    // next buffer.
    silent->Stop();
    padded->Play(0);
    EXPECT_EQ(MixLeft(*m_device, 4), (std::vector<int16_t>{5, 6, 0, 0}));
}

TEST_F(SampleTest, CreateSoundBufferFailureIsLogged)
{
    const SampleInfo threeChannels = Pcm(22050, 3, {1, 2, 3});
    EXPECT_EQ(SampleManager::CreateSoundBuffer(*m_device, threeChannels, 0), nullptr);
    const SampleInfo empty = Pcm(22050, 1, {});
    EXPECT_EQ(SampleManager::CreateSoundBuffer(*m_device, empty, 0), nullptr);
    EXPECT_NE(Log().find("SampleManager::CreateSoundBuffer: 80ad0001\n"), std::string::npos);
}

TEST_F(SampleTest, SamplePlaysStopsAndSetsItsBuffer)
{
    auto buffer = SampleManager::CreateSoundBuffer(*m_device, Pcm(22050, 1, {10, 20, 30, 40}),
                                                   SampleManager::kFlagVolume | SampleManager::kFlagFrequency);
    Sample sample("beep", "data\\pc\\sound\\beep.ogg", 3, std::move(buffer));
    EXPECT_EQ(sample.GetName(), "beep");
    // The base frequency is the buffer's rate in hertz, while GetFrequency starts at 1.0 and later
    // returns whatever SetFrequency was given.
    EXPECT_EQ(sample.GetBaseFrequency(), 22050.0f);
    EXPECT_EQ(sample.GetFrequency(), 1.0f);
    EXPECT_EQ(sample.GetVolume(), 1.0f);
    EXPECT_FALSE(sample.IsPlaying());

    sample.PlayLooping();
    EXPECT_TRUE(sample.IsPlaying());
    // Six frames from a four-frame loop leave the position at the third frame, so the next Play
    // has to rewind to begin with 10.
    EXPECT_EQ(MixLeft(*m_device, 6), (std::vector<int16_t>{10, 20, 30, 40, 10, 20}));
    // Play starts over from the beginning, once.
    sample.Play();
    EXPECT_EQ(MixLeft(*m_device, 5), (std::vector<int16_t>{10, 20, 30, 40, 0}));
    EXPECT_FALSE(sample.IsPlaying());

    sample.Play();
    MixLeft(*m_device, 2);
    sample.Stop();
    EXPECT_FALSE(sample.IsPlaying());
    // Starts nonzero so that reading 0 proves Stop rewound the buffer after two mixed frames.
    uint32_t cursor = 1;
    sample.GetBuffer()->GetCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(cursor, 0u);

    sample.SetFrequency(44100);
    EXPECT_EQ(sample.GetFrequency(), 44100.0f);
    uint32_t hz = 0;
    sample.GetBuffer()->GetFrequency(&hz);
    EXPECT_EQ(hz, 44100u);

    sample.SetVolume(0.5f);
    int32_t hundredths = 0;
    sample.GetBuffer()->GetVolume(&hundredths);
    EXPECT_EQ(hundredths, -602);
    // Above full volume the buffer refuses and keeps what it had.
    sample.SetVolume(127.0f);
    // The sample remembers the requested volume even though its buffer still holds the earlier
    // -602.
    EXPECT_EQ(sample.GetVolume(), 127.0f);
    sample.GetBuffer()->GetVolume(&hundredths);
    EXPECT_EQ(hundredths, -602);
}

TEST_F(SampleTest, SampleWithoutBufferOnlyStoresItsSettings)
{
    Sample sample("none", "", 0, nullptr);
    sample.Play();
    sample.PlayLooping();
    sample.Stop();
    EXPECT_FALSE(sample.IsPlaying());
    EXPECT_EQ(sample.GetBaseFrequency(), 0.0f);
    sample.SetFrequency(11025);
    sample.SetVolume(0.25f);
    EXPECT_EQ(sample.GetFrequency(), 11025.0f);
    EXPECT_EQ(sample.GetVolume(), 0.25f);
}
