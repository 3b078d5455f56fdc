/*
 * Drives a Mixer directly, without an audio device, and compares its output sample by sample with
 * hand-worked values. The helpers create a buffer from a description, fill it through Lock and
 * Unlock, pull frames with Mix and read back cursor and status. Time passes only when Mix is
 * called, which makes the results exact, except in the last test, where a second thread mixes
 * while buffers are created, changed and destroyed. Positions and lock ranges are in bytes, while
 * Mix counts stereo frames.
 */
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace platform::audio;

namespace
{
// Buffers made at this same rate are not resampled, so their samples can be expected unchanged in
// the output.
constexpr int kRate = 8000;

// Takes the length in frames and derives the byte fields from it: 8 mono frames give a blockAlign
// of 2 and 16 bytes, 10 stereo frames a blockAlign of 4 and 40 bytes.
BufferDesc Desc(int channels, uint32_t rate, uint32_t frames, uint32_t flags)
{
    BufferDesc desc;
    desc.flags = flags;
    desc.format.formatTag = kFormatPcm;
    desc.format.channels = uint16_t(channels);
    desc.format.samplesPerSecond = rate;
    desc.format.bitsPerSample = 16;
    desc.format.blockAlign = uint16_t(2 * channels);
    desc.format.avgBytesPerSecond = rate * desc.format.blockAlign;
    desc.bufferBytes = frames * desc.format.blockAlign;
    return desc;
}

// The samples must fill the buffer exactly, since the whole of it is locked and the byte counts
// are compared. A failed ASSERT here leaves only this helper; the calling test is marked failed
// but runs on.
void Write(SoundBuffer& buffer, const std::vector<int16_t>& samples)
{
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0;
    uint32_t bytes2 = 0;
    ASSERT_EQ(buffer.Lock(0, 0, &part1, &bytes1, &part2, &bytes2, kLockEntireBuffer), kOk);
    ASSERT_EQ(bytes1, samples.size() * 2);
    std::memcpy(part1, samples.data(), bytes1);
    ASSERT_EQ(buffer.Unlock(part1, bytes1, part2, bytes2), kOk);
}

// Stereo samples are interleaved left, right, so the frame count is the number of samples divided
// by the channels. Returns null if the mixer refuses the description.
std::unique_ptr<SoundBuffer> Make(Mixer& mixer, int channels, uint32_t rate, const std::vector<int16_t>& samples,
                                  uint32_t flags = 0)
{
    std::unique_ptr<SoundBuffer> buffer;
    EXPECT_EQ(mixer.CreateSoundBuffer(Desc(channels, rate, uint32_t(samples.size() / channels), flags), &buffer), kOk);
    if (buffer)
        Write(*buffer, samples);
    return buffer;
}

// Left channel of a stereo mix.
std::vector<int16_t> MixLeft(Mixer& mixer, int frames)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    mixer.Mix(out.data(), frames);
    std::vector<int16_t> left;
    for (int i = 0; i < frames; ++i)
        left.push_back(out[2 * i]);
    return left;
}

// Returns the play position as a byte offset into the buffer, not as a frame number.
uint32_t Cursor(const SoundBuffer& buffer)
{
    uint32_t play = 0;
    uint32_t write = 0;
    EXPECT_EQ(buffer.GetCurrentPosition(&play, &write), kOk);
    return play;
}

uint32_t Status(const SoundBuffer& buffer)
{
    uint32_t status = 0;
    EXPECT_EQ(buffer.GetStatus(&status), kOk);
    return status;
}
}

TEST(MixerTest, RefusesUnsupportedFormats)
{
    Mixer mixer(kRate);
    struct Case
    {
        const char* what;
        BufferDesc desc;
    };
    std::vector<Case> cases = {
        {"three channels", Desc(3, 8000, 10, 0)},
        {"rate below 100", Desc(1, 99, 10, 0)},
        {"rate above 200000", Desc(1, 200001, 10, 0)},
        {"empty", Desc(1, 8000, 0, 0)},
    };
    // Each description from here on starts out valid and has one field spoiled, so the refusal can
    // only come from that field.
    BufferDesc eightBit = Desc(1, 8000, 10, 0);
    eightBit.format.bitsPerSample = 8;
    cases.push_back({"8-bit", eightBit});
    BufferDesc partialFrame = Desc(2, 8000, 10, 0);
    // 42 bytes do not divide into stereo frames of 4 bytes.
    partialFrame.bufferBytes += 2;
    cases.push_back({"size not whole frames", partialFrame});
    BufferDesc notPcm = Desc(1, 8000, 10, 0);
    notPcm.format.formatTag = 3;
    cases.push_back({"not PCM", notPcm});
    for (const Case& c : cases)
    {
        std::unique_ptr<SoundBuffer> buffer;
        EXPECT_EQ(mixer.CreateSoundBuffer(c.desc, &buffer), kErrInvalidParam) << c.what;
        EXPECT_EQ(buffer, nullptr) << c.what;
    }
    // A refused request must not leave a voice behind in the mixer.
    EXPECT_EQ(mixer.BufferCount(), 0);
}

TEST(MixerTest, LockWrapsIntoTwoPartsAndUnlockWritesThem)
{
    Mixer mixer(kRate);
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(mixer.CreateSoundBuffer(Desc(1, kRate, 8, 0), &buffer), kOk);
    BufferCaps caps;
    ASSERT_EQ(buffer->GetCaps(&caps), kOk);
    EXPECT_EQ(caps.bufferBytes, 16u);

    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    // Eight bytes from offset 12 of a 16-byte buffer: 12 to 15 form the first part, and the
    // remaining four wrap round to 0 to 3.
    ASSERT_EQ(buffer->Lock(12, 8, &p1, &n1, &p2, &n2), kOk);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    ASSERT_NE(p2, nullptr);
    // A second lock before the unlock is refused.
    void* q1 = nullptr;
    uint32_t m1 = 0;
    EXPECT_EQ(buffer->Lock(0, 2, &q1, &m1, nullptr, nullptr), kErrInvalidCall);
    // The first part covers samples 6 and 7, the second samples 0 and 1, which is why the tail is
    // copied to p1.
    const int16_t tail[] = {7000, 8000};
    const int16_t head[] = {1000, 2000};
    std::memcpy(p1, tail, 4);
    std::memcpy(p2, head, 4);
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), kOk);
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), kErrInvalidCall);

    // A range inside the buffer comes in one part.
    ASSERT_EQ(buffer->Lock(2, 4, &p1, &n1, &p2, &n2), kOk);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    ASSERT_EQ(buffer->Unlock(p1, 0, nullptr, 0), kOk);

    // Offsets run from 0 to 15, so 16 is already outside, and a length of 18 exceeds the whole
    // buffer.
    EXPECT_EQ(buffer->Lock(16, 2, &p1, &n1, &p2, &n2), kErrInvalidParam);
    EXPECT_EQ(buffer->Lock(0, 18, &p1, &n1, &p2, &n2), kErrInvalidParam);

    ASSERT_EQ(buffer->Play(0), kOk);
    // Samples 2 to 5 were never written and come out as zero, so a new buffer starts silent.
    EXPECT_EQ(MixLeft(mixer, 8), (std::vector<int16_t>{1000, 2000, 0, 0, 0, 0, 7000, 8000}));
}

TEST(MixerTest, LoopingBufferWraps)
{
    Mixer mixer(kRate);
    auto buffer = Make(mixer, 1, kRate, {100, 200, 300, 400});
    // Byte 4 is frame 2, the sample 300.
    ASSERT_EQ(buffer->SetCurrentPosition(4), kOk);
    ASSERT_EQ(buffer->Play(kPlayLooping), kOk);
    EXPECT_EQ(Status(*buffer), kStatusPlaying | kStatusLooping);
    EXPECT_EQ(MixLeft(mixer, 7), (std::vector<int16_t>{300, 400, 100, 200, 300, 400, 100}));
    // Starting at frame 2, seven frames lead to 9, which wraps to frame 1 of 4, or byte 2.
    EXPECT_EQ(Cursor(*buffer), 2u);
    EXPECT_EQ(Status(*buffer), kStatusPlaying | kStatusLooping);
}

TEST(MixerTest, PlayOnceStopsAtTheEndWithStatusCleared)
{
    Mixer mixer(kRate);
    auto buffer = Make(mixer, 1, kRate, {100, 200, 300, 400});
    ASSERT_EQ(buffer->Play(0), kOk);
    EXPECT_EQ(Status(*buffer), kStatusPlaying);
    EXPECT_EQ(MixLeft(mixer, 6), (std::vector<int16_t>{100, 200, 300, 400, 0, 0}));
    EXPECT_EQ(Status(*buffer), 0u);
    // Reaching the end rewinds the cursor to 0, unlike Stop, which leaves it where it was.
    EXPECT_EQ(Cursor(*buffer), 0u);
    // Played again it starts over.
    ASSERT_EQ(buffer->Play(0), kOk);
    EXPECT_EQ(MixLeft(mixer, 2), (std::vector<int16_t>{100, 200}));
}

TEST(MixerTest, StopKeepsThePosition)
{
    Mixer mixer(kRate);
    auto buffer = Make(mixer, 1, kRate, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(buffer->Play(0), kOk);
    MixLeft(mixer, 2);
    ASSERT_EQ(buffer->Stop(), kOk);
    EXPECT_EQ(Status(*buffer), 0u);
    EXPECT_EQ(MixLeft(mixer, 2), (std::vector<int16_t>{0, 0}));
    // Two frames of 2 bytes were played before the stop; the two silent frames mixed since then do
    // not count.
    EXPECT_EQ(Cursor(*buffer), 4u);
    ASSERT_EQ(buffer->Play(0), kOk);
    EXPECT_EQ(MixLeft(mixer, 2), (std::vector<int16_t>{3, 4}));
    // The buffer is 12 bytes long, so 12 is one past the last valid offset.
    EXPECT_EQ(buffer->SetCurrentPosition(12), kErrInvalidParam);
}

TEST(MixerTest, TwoVoicesSumAndClip)
{
    Mixer mixer(kRate);
    auto a = Make(mixer, 1, kRate, {100, 20000, -20000, 32000});
    auto b = Make(mixer, 1, kRate, {200, 20000, -20000, -32000});
    a->Play(0);
    b->Play(0);
    // The sums 40000 and -40000 are held at the 16-bit limits instead of wrapping round.
    EXPECT_EQ(MixLeft(mixer, 4), (std::vector<int16_t>{300, 32767, -32768, 0}));
}

TEST(MixerTest, StereoKeepsItsSidesAndMonoFillsBoth)
{
    Mixer mixer(kRate);
    auto stereo = Make(mixer, 2, kRate, {1000, -1000, 2000, -2000});
    auto mono = Make(mixer, 1, kRate, {10, 20});
    stereo->Play(0);
    mono->Play(0);
    std::vector<int16_t> out(4);
    mixer.Mix(out.data(), 2);
    // Each mono sample is added to both sides at full level: 1000 + 10 and -1000 + 10, then 2000 +
    // 20 and -2000 + 20.
    EXPECT_EQ(out, (std::vector<int16_t>{1010, -990, 2020, -1980}));
}

TEST(MixerTest, FrequencyChangeMovesTheCursorAtTheNewRate)
{
    Mixer mixer(44100);
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(mixer.CreateSoundBuffer(Desc(2, 22050, 22050, kCtrlFrequency), &buffer), kOk);
    uint32_t hz = 0;
    ASSERT_EQ(buffer->GetFrequency(&hz), kOk);
    EXPECT_EQ(hz, 22050u);
    buffer->Play(kPlayLooping);
    std::vector<int16_t> out(2 * 4410);
    mixer.Mix(out.data(), 4410); // 0.1 s at half the output rate: 2205 frames of 4 bytes
    EXPECT_EQ(Cursor(*buffer), 2205u * 4);
    ASSERT_EQ(buffer->SetFrequency(44100), kOk);
    mixer.Mix(out.data(), 4410);
    EXPECT_EQ(Cursor(*buffer), (2205u + 4410u) * 4);
    ASSERT_EQ(buffer->SetFrequency(11025), kOk);
    mixer.Mix(out.data(), 4410);
    // A quarter of the output rate makes 4410 output frames use 1102.5 buffer frames, and the
    // cursor reports whole frames only. The total of 7717 stays below the buffer's 22050 frames,
    // so looping does not disturb the sums.
    EXPECT_EQ(Cursor(*buffer), (2205u + 4410u + 1102u) * 4);
    EXPECT_EQ(buffer->SetFrequency(50), kErrInvalidParam);
    ASSERT_EQ(buffer->SetFrequency(kFrequencyOriginal), kOk);
    ASSERT_EQ(buffer->GetFrequency(&hz), kOk);
    EXPECT_EQ(hz, 22050u);

    std::unique_ptr<SoundBuffer> fixed;
    ASSERT_EQ(mixer.CreateSoundBuffer(Desc(1, 22050, 100, 0), &fixed), kOk);
    // Without kCtrlFrequency in its flags a buffer refuses even a rate that is in range.
    EXPECT_EQ(fixed->SetFrequency(44100), kErrControlUnavailable);
}

TEST(MixerTest, ResamplingInterpolatesBetweenFrames)
{
    Mixer mixer(kRate);
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(mixer.CreateSoundBuffer(Desc(1, kRate / 2, 3, 0), &buffer), kOk);
    Write(*buffer, {0, 1000, 2000});
    buffer->Play(0);
    // At half the output rate the position moves by 0.5 a frame, so every second value is the mean
    // of its neighbours. At 2.5 the last sample is blended with silence, (2000 + 0) / 2 = 1000,
    // and at 3 the buffer has ended.
    EXPECT_EQ(MixLeft(mixer, 7), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 1000, 0}));
    EXPECT_EQ(Status(*buffer), 0u);
}

TEST(MixerTest, VolumeInHundredthsOfADecibel)
{
    Mixer mixer(kRate);
    // All samples are equal and the buffer loops, so one mixed frame shows the current level
    // wherever the cursor stands.
    auto buffer = Make(mixer, 1, kRate, std::vector<int16_t>(16, 10000), kCtrlVolume | kCtrlPan);
    buffer->Play(kPlayLooping);
    struct Case
    {
        int32_t volume;
        Result result;
        int16_t expected; // the level after the call
    };
    // The rows build on each other: a refused row expects the level left by the row before it. The
    // factor is 10^(volume / 2000), so -2000 gives 0.1 and 10000 becomes 1000.
    const Case cases[] = {
        {0, kOk, 10000},
        {-602, kOk, 5000},    // half the amplitude
        {1, kErrInvalidParam, 5000},     // positive: refused, the old volume stays
        {-2000, kOk, 1000},
        {-10001, kErrInvalidParam, 1000},
        {-10000, kOk, 0},     // silence
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(buffer->SetVolume(c.volume), c.result) << c.volume;
        EXPECT_NEAR(MixLeft(mixer, 1)[0], c.expected, 2) << c.volume;
    }
    int32_t volume = 1;
    ASSERT_EQ(buffer->GetVolume(&volume), kOk);
    EXPECT_EQ(volume, -10000);

    // Full volume again, so that the levels below show the pan alone.
    ASSERT_EQ(buffer->SetVolume(0), kOk);
    ASSERT_EQ(buffer->SetPan(-602), kOk); // towards the left: the right side at half
    std::vector<int16_t> out(2);
    mixer.Mix(out.data(), 1);
    EXPECT_EQ(out[0], 10000);
    EXPECT_NEAR(out[1], 5000, 2);
    EXPECT_EQ(buffer->SetPan(10001), kErrInvalidParam);

    // Made without control flags: even a pan of 0, which would change nothing, is refused, while
    // reading the volume still works.
    auto plain = Make(mixer, 1, kRate, {1, 2});
    EXPECT_EQ(plain->SetVolume(-100), kErrControlUnavailable);
    EXPECT_EQ(plain->SetPan(0), kErrControlUnavailable);
    ASSERT_EQ(plain->GetVolume(&volume), kOk);
    EXPECT_EQ(volume, 0);
}

TEST(MixerTest, ReleasingABufferRemovesItsVoice)
{
    Mixer mixer(kRate);
    auto a = Make(mixer, 1, kRate, {500, 500});
    auto b = Make(mixer, 1, kRate, {7, 7});
    a->Play(kPlayLooping);
    b->Play(kPlayLooping);
    EXPECT_EQ(mixer.BufferCount(), 2);
    a.reset();
    EXPECT_EQ(mixer.BufferCount(), 1);
    EXPECT_EQ(MixLeft(mixer, 2), (std::vector<int16_t>{7, 7}));
}

TEST(MixerTest, BufferOutlivingItsMixerStaysUsable)
{
    std::unique_ptr<SoundBuffer> buffer;
    {
        Mixer mixer(kRate);
        buffer = Make(mixer, 1, kRate, {1, 2});
    }
    // The mixer is already destroyed here, so both this call and the buffer's own destruction must
    // manage without it.
    EXPECT_EQ(buffer->Play(0), kOk);
    buffer.reset();
}

// Every operation from one thread while another mixes; run under the thread
// sanitizer this shows any unguarded state.
TEST(MixerTest, OperationsAreSafeWhileTheDeviceThreadMixes)
{
    Mixer mixer(44100);
    std::atomic<bool> done{false};
    // Stands in for the device thread. It uses the mixer by reference, so it has to be joined
    // before the mixer goes out of scope.
    std::thread device([&] {
        std::vector<int16_t> out(2 * 256);
        while (!done)
            mixer.Mix(out.data(), 256);
    });
    for (int round = 0; round < 200; ++round)
    {
        auto buffer = Make(mixer, 2, 22050, std::vector<int16_t>(2 * 512, int16_t(round)),
                           kCtrlVolume | kCtrlFrequency | kCtrlPan);
        buffer->Play(kPlayLooping);
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0;
        uint32_t n2 = 0;
        // The buffer holds 512 stereo frames, 2048 bytes. Locking that many from the middle gives
        // two parts of 1024 bytes, so both pointers are set.
        ASSERT_EQ(buffer->Lock(1024, 2048, &p1, &n1, &p2, &n2), kOk);
        std::memset(p1, 0, n1);
        std::memset(p2, 0, n2);
        ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), kOk);
        // With round at most 199, volume, frequency and pan all stay in range. The buffer is
        // destroyed at the end of each round, so removing a voice is also tried against the
        // running mix.
        buffer->SetVolume(-round);
        buffer->SetFrequency(22050 + round);
        buffer->SetPan(round);
        Cursor(*buffer);
        Status(*buffer);
        buffer->Stop();
    }
    done = true;
    device.join();
    EXPECT_EQ(mixer.BufferCount(), 0);
}
