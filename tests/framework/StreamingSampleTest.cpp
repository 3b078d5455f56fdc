#include "framework/OggStream.h"
#include "framework/SampleManager.h"
#include "framework/StreamingSample.h"

#include "SoundTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace audio = platform::audio;

namespace
{
constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;
constexpr int kBufferBytes = kRate * kFrameBytes;

// The whole content of a buffer, read through a lock that writes nothing.
std::vector<uint8_t> Contents(audio::SoundBuffer& buffer)
{
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    EXPECT_EQ(buffer.Lock(0, 0, &part1, &bytes1, nullptr, nullptr, audio::kLockEntireBuffer), audio::kOk);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(part1), static_cast<uint8_t*>(part1) + bytes1);
    buffer.Unlock(part1, 0, nullptr, 0);
    return bytes;
}

// Mixes frames and appends them to the record of everything mixed so far.
void MixInto(audio::Mixer& mixer, int frames, std::vector<int16_t>& record)
{
    const size_t at = record.size();
    record.resize(at + size_t(frames) * 2);
    mixer.Mix(record.data() + at, frames);
}

// What the mix must hold for a 44100 Hz stereo track played through the
// stream: two silent frames (the first write starts at byte 8), the track,
// then silence.
std::vector<int16_t> Expected(const std::vector<int16_t>& track, size_t length)
{
    std::vector<int16_t> expected(length, 0);
    for (size_t i = 0; i < track.size() && i + 4 < length; ++i)
        expected[i + 4] = track[i];
    return expected;
}

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::milliseconds(3000))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Streams outside the sound engine: the engine has no music, so the timer
// ticks leave them alone and each refill is made by the test.
class StreamingSampleTest : public SoundTest
{
protected:
    std::unique_ptr<StreamingSample> OpenStream(const std::string& name)
    {
        auto stream = std::make_unique<OggStream>();
        SampleInfo info;
        EXPECT_TRUE(stream->Open(name, info));
        info.frames = info.sampleRate;
        auto buffer = SampleManager::CreateSoundBuffer(*m_device, info, SampleManager::kFlagVolume);
        EXPECT_NE(buffer, nullptr);
        return std::make_unique<StreamingSample>("music", name, 1, std::move(buffer), std::move(stream));
    }

    std::unique_ptr<audio::AudioDevice> m_device = audio::AudioDevice::OpenWithoutOutput(kRate);
};

// Streams of the sound engine, refilled by the real timer thread while the
// test advances the mix.
class MusicStreamTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Install("stereo.ogg", "data/pc/sound/music/menu.ogg");
        Install("effect10s.ogg", "data/pc/sound/music/indoor.ogg");
        Install("stereo.ogg", "data/pc/sound/music/outdoor.ogg");
        m_engine = NDSSoundEngine::Instance();
        m_engine->Init(audio::AudioDevice::OpenWithoutOutput(kRate));
        ASSERT_TRUE(m_engine->IsInitialised());
        m_engine->SetMusicVolume(127);
        m_mixer = &m_engine->GetDevice()->GetMixer();
    }

    NDSSoundEngine* m_engine = nullptr;
    audio::Mixer* m_mixer = nullptr;
};
}

TEST_F(StreamingSampleTest, RefillsAQuarterBufferShortOfThePlayCursor)
{
    Install("effect10s.ogg", "music.ogg");
    const std::vector<int16_t> track = Decode("music.ogg");
    auto sample = OpenStream("music.ogg");
    sample->PlayLooping();
    ASSERT_EQ(sample->GetBufferSize(), kBufferBytes);
    EXPECT_TRUE(sample->IsPlaying());
    EXPECT_TRUE(sample->IsTimerInstalled());

    // The first fill starts at byte 8 and writes 4096-byte pieces at most
    // until 40000 bytes or more are written.
    const int first = sample->GetWritePosition();
    EXPECT_GE(first - 8, StreamingSample::kMaxBytesPerRefill);
    EXPECT_LT(first - 8, StreamingSample::kMaxBytesPerRefill + StreamingSample::kChunkBytes);
    const std::vector<uint8_t> bytes = Contents(*sample->GetBuffer());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(std::memcmp(bytes.data() + 8, track.data(), size_t(first - 8)), 0);

    // Each refill writes up to a quarter buffer short of the play cursor, at
    // most 40000 bytes and the rest of the last piece, across the wrap.
    std::vector<int16_t> mixed;
    for (int step = 0; step < 14; ++step)
    {
        MixInto(m_device->GetMixer(), kRate / 5, mixed);
        uint32_t cursor = 0;
        sample->GetBuffer()->GetCurrentPosition(&cursor, nullptr);
        const int before = sample->GetWritePosition();
        EXPECT_FALSE(sample->Refill());
        const int after = sample->GetWritePosition();
        const int written = (after - before + kBufferBytes) % kBufferBytes;
        int free = (int(cursor) - before + kBufferBytes) % kBufferBytes - kBufferBytes / 4;
        free = std::min(free, StreamingSample::kMaxBytesPerRefill);
        if (free < 1)
        {
            EXPECT_EQ(written, 0) << step;
        }
        else
        {
            EXPECT_GE(written, free) << step;
            EXPECT_LT(written, free + StreamingSample::kChunkBytes) << step;
        }
    }
    // 2.8 seconds went through the one-second buffer without a gap.
    EXPECT_EQ(mixed, Expected(track, mixed.size()));
    sample->Unload();
    EXPECT_FALSE(sample->IsTimerInstalled());
    EXPECT_FALSE(sample->IsPlaying());
    EXPECT_EQ(m_device->GetMixer().BufferCount(), 0);
}

TEST_F(StreamingSampleTest, PlayOnceReportsItsEndAfterTheCursorPassesIt)
{
    Install("stereo.ogg", "short.ogg");
    const std::vector<int16_t> track = Decode("short.ogg");
    auto sample = OpenStream("short.ogg");
    sample->Play();
    std::vector<int16_t> mixed;
    int finishedAt = -1;
    for (int step = 0; step < 30 && finishedAt < 0; ++step)
    {
        MixInto(m_device->GetMixer(), kRate / 20, mixed);
        if (sample->Refill())
            finishedAt = step;
    }
    // The one-second track ends at byte 8 of the second lap; the end is seen
    // once the cursor is past it, within a quarter buffer.
    const double seconds = double(mixed.size()) / 2 / kRate;
    ASSERT_GE(finishedAt, 0);
    EXPECT_GE(seconds, 1.0);
    EXPECT_LE(seconds, 1.3);
    // After the track only silence was written.
    EXPECT_EQ(mixed, Expected(track, mixed.size()));

    // Played again from the start, it is heard whole again, not as the
    // silence written after its end. (The two frames before the first write
    // keep what the buffer held.)
    sample->Stop();
    sample->Rewind();
    sample->Play();
    std::vector<int16_t> again;
    for (int step = 0; step < 20; ++step)
    {
        MixInto(m_device->GetMixer(), kRate / 20, again);
        sample->Refill();
    }
    const std::vector<int16_t> expected = Expected(track, again.size());
    EXPECT_TRUE(std::equal(again.begin() + 4, again.end(), expected.begin() + 4));
}

TEST_F(StreamingSampleTest, AnEndInTheBuffersLastQuarterIsReportedOnceTheCursorWraps)
{
    // 1.8 s in a one-second buffer: the track ends four fifths of the way
    // round, on its second lap.
    Install("stereo1800ms.ogg", "long.ogg");
    const std::vector<int16_t> track = Decode("long.ogg");
    const int endAbsolute = StreamingSample::kFirstWritePosition + int(track.size()) * 2;
    ASSERT_GT(endAbsolute % kBufferBytes, kBufferBytes * 3 / 4);
    auto sample = OpenStream("long.ogg");
    sample->Play();
    std::vector<int16_t> mixed;
    int cursor = 0; // bytes played, not wrapped
    const int step = kBufferBytes / 10;
    // Up to the last step that stays short of the end.
    while (cursor + step < endAbsolute)
    {
        MixInto(m_device->GetMixer(), step / kFrameBytes, mixed);
        cursor += step;
        ASSERT_FALSE(sample->Refill()) << cursor;
    }
    // Then past the end and the buffer's end at once: the cursor is back at
    // the buffer's start, below the end, and the end is seen there.
    const int nextLap = (cursor / kBufferBytes + 1) * kBufferBytes;
    MixInto(m_device->GetMixer(), (nextLap - cursor) / kFrameBytes + 100, mixed);
    EXPECT_TRUE(sample->Refill());
    sample->Unload();
}

TEST_F(StreamingSampleTest, LoopingStartsTheTrackOverAndNeverReportsAnEnd)
{
    Install("stereo.ogg", "short.ogg");
    const std::vector<int16_t> track = Decode("short.ogg");
    auto sample = OpenStream("short.ogg");
    // Played once, stopped and rewound first: looping must not keep the
    // play-once setting from before.
    sample->Play();
    sample->Stop();
    sample->Rewind();
    sample->PlayLooping();
    std::vector<int16_t> mixed;
    for (int step = 0; step < 50; ++step)
    {
        MixInto(m_device->GetMixer(), kRate / 20, mixed);
        EXPECT_FALSE(sample->Refill()) << step;
    }
    EXPECT_TRUE(sample->IsPlaying());
    // Two and a half seconds: the track, again, and half of it a third time.
    std::vector<int16_t> expected(4, 0);
    while (expected.size() < mixed.size())
        expected.insert(expected.end(), track.begin(), track.end());
    expected.resize(mixed.size());
    EXPECT_EQ(mixed, expected);

    // Played once after looping, it ends again.
    sample->Stop();
    sample->Rewind();
    sample->Play();
    bool ended = false;
    for (int step = 0; step < 30 && !ended; ++step)
    {
        MixInto(m_device->GetMixer(), kRate / 20, mixed);
        ended = sample->Refill();
    }
    EXPECT_TRUE(ended);
    sample->Unload();
}

TEST_F(StreamingSampleTest, PauseHoldsThePlaceAndResumesFromIt)
{
    Install("effect10s.ogg", "music.ogg");
    const std::vector<int16_t> track = Decode("music.ogg");
    auto sample = OpenStream("music.ogg");
    // Not started: there is nothing to resume.
    sample->Pause(false);
    EXPECT_FALSE(sample->IsPlaying());

    sample->PlayLooping();
    std::vector<int16_t> heard;
    MixInto(m_device->GetMixer(), kRate / 10, heard);
    sample->Pause(true);
    sample->Pause(true);
    EXPECT_FALSE(sample->IsPlaying());
    EXPECT_TRUE(sample->IsTimerInstalled());
    std::vector<int16_t> paused;
    MixInto(m_device->GetMixer(), kRate / 10, paused);
    EXPECT_EQ(paused, std::vector<int16_t>(paused.size(), 0));
    sample->Pause(false);
    EXPECT_TRUE(sample->IsPlaying());
    MixInto(m_device->GetMixer(), kRate / 10, heard);
    // What was heard either side of the pause follows on without a gap.
    EXPECT_EQ(heard, Expected(track, heard.size()));
    sample->Unload();
}

TEST_F(StreamingSampleTest, WithoutABufferNothingPlays)
{
    StreamingSample sample("music", "", 1, nullptr, nullptr);
    sample.Play();
    sample.PlayLooping();
    EXPECT_FALSE(sample.IsPlaying());
    EXPECT_FALSE(sample.IsTimerInstalled());
    EXPECT_FALSE(sample.Refill());
    sample.SetVolume(0.5f);
    EXPECT_EQ(sample.GetVolume(), 0.5f);
    sample.Rewind();
    sample.Unload();
}

TEST_F(MusicStreamTest, TimerKeepsTheBufferFilledAheadOfThePlayCursor)
{
    const std::vector<int16_t> track = Decode("data\\pc\\sound\\music\\indoor.ogg");
    m_engine->PlayMusic(0);
    StreamingSample* music = m_engine->GetMusic();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(m_engine->IsMusicPlaying());
    std::vector<int16_t> mixed;
    for (int tick = 0; tick < 25; ++tick)
    {
        const int before = music->GetWritePosition();
        MixInto(*m_mixer, kRate / 10, mixed);
        // The next tick writes what the cursor has freed.
        ASSERT_TRUE(WaitFor([&] { return music->GetWritePosition() != before; })) << tick;
        EXPECT_TRUE(music->IsTimerInstalled());
    }
    EXPECT_EQ(mixed, Expected(track, mixed.size()));
    EXPECT_TRUE(m_engine->IsMusicPlaying());
    m_engine->StopMusic();
    EXPECT_FALSE(m_engine->HasMusicStream());
}

TEST_F(MusicStreamTest, PlayOnceTrackStopsItselfAndItsTimer)
{
    const std::vector<int16_t> track = Decode("data\\pc\\sound\\music\\outdoor.ogg");
    m_engine->PlayMusic(2);
    StreamingSample* music = m_engine->GetMusic();
    ASSERT_NE(music, nullptr);
    std::vector<int16_t> mixed;
    for (int tick = 0; tick < 40 && m_engine->IsMusicPlaying(); ++tick)
    {
        const int before = music->GetWritePosition();
        MixInto(*m_mixer, kRate / 10, mixed);
        WaitFor([&] { return music->GetWritePosition() != before || !m_engine->IsMusicPlaying(); });
    }
    ASSERT_FALSE(m_engine->IsMusicPlaying());
    EXPECT_TRUE(WaitFor([&] { return !music->IsTimerInstalled(); }));
    EXPECT_TRUE(m_engine->HasMusicStream());
    EXPECT_EQ(m_engine->GetCurrentMusic(), 2);
    const double seconds = double(mixed.size()) / 2 / kRate;
    EXPECT_GE(seconds, 1.0);
    EXPECT_LE(seconds, 1.6);
    EXPECT_EQ(mixed, Expected(track, mixed.size()));

    // No timer writes any more.
    const int position = music->GetWritePosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(music->GetWritePosition(), position);
}

// Music replaced and stopped at random moments while the device mixes ten
// times faster than real time, so refills, self-stopping tracks and unloads
// meet in every order. The sanitizer builds check that nothing is touched
// after it is freed and nothing is shared without a guard.
TEST_F(MusicStreamTest, UnloadingWhileTheTimerRunsIsClean)
{
    Install("tone.ogg", "data/pc/sound/music/menu.ogg");
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<int16_t> out(2 * 512);
        while (!done)
        {
            m_mixer->Mix(out.data(), 512);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int baseBuffers = m_mixer->BufferCount() - (m_engine->HasMusicStream() ? 1 : 0);
    for (int round = 0; round < 40; ++round)
    {
        m_engine->PlayMusic(round % 3);
        EXPECT_TRUE(m_engine->HasMusicStream());
        std::this_thread::sleep_for(std::chrono::milliseconds((round * 37) % 160));
        if (round % 4 == 3)
            m_engine->StopMusic();
        if (round % 5 == 0)
            m_engine->SetMusicVolume(round);
    }
    m_engine->StopMusic();
    done = true;
    device.join();
    EXPECT_FALSE(m_engine->HasMusicStream());
    EXPECT_EQ(m_mixer->BufferCount(), baseBuffers);
    m_engine->Shutdown();
}
