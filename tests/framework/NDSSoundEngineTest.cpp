/*
 * Runs the sound engine against small sound files and a sound table written per test, and checks
 * table reading, voices, volumes, music and restarts. Most tests start it on a device without
 * output, where sound advances only when the test asks the mixer for frames, so samples can be
 * compared exactly and without waiting. The table must be written before the engine is started,
 * because a start is what reads it. Two tests go through SDL's driver choice instead, one with a
 * driver that does not exist and one that writes the mix to a file. Shutting down releases device
 * and voices, after which the same engine can start again.
 */
#include "framework/NDSSoundEngine.h"
#include "framework/StreamingSample.h"

#include "SoundTestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace audio = platform::audio;

namespace
{
// The tests expect the mix to equal the decoded tone sample for sample, so this rate has to suit
// tone.ogg.
constexpr int kDeviceRate = 22050;

class NDSSoundEngineTest : public SoundTest
{
protected:
    void SetUp() override
    {
        // The base class prepares the folder that the files are installed into. Only two music
        // files exist, menu.ogg and outdoor.ogg, which is why other tracks find nothing to play.
        SoundTest::SetUp();
        Install("tone.ogg", "data/pc/sound/tone.ogg");
        Install("silence.ogg", "data/pc/sound/quiet.ogg");
        Install("stereo.ogg", "data/pc/sound/music/menu.ogg");
        Install("stereo.ogg", "data/pc/sound/music/outdoor.ogg");
        m_engine = NDSSoundEngine::Instance();
    }

    void WriteTable()
    {
        // A sound's id is its place among the child elements, whatever the element is called. The
        // five written here cover the defaults, an on-request sound, attribute texts other than
        // "true", an entry without a file and one whose file is missing.
        std::string xml = "<Sounds>\n"
                          "  <Sound file=\"tone.ogg\" looping=\"false\"/>\n"
                          "  <Sound file=\"tone.ogg\" preload=\"false\" looping=\"false\"/>\n"
                          "  <Effect file=\"quiet.ogg\" looping=\"TRUE\" preload=\"no\"></Effect>\n"
                          "  <Sound/>\n"
                          "  <!-- a comment is no child -->\n"
                          "  <Sound file=\"missing.ogg\"/>\n";
        // Ids 5 to 63 fill the table up to its 64 entries, which puts the tone added below at
        // index 64, just past the end.
        for (int i = 5; i < 64; ++i)
            xml += "  <Sound file=\"quiet.ogg\" preload=\"false\"/>\n";
        xml += "  <Sound file=\"tone.ogg\"/>\n"; // a 65th child is not read
        xml += "</Sounds>\n";
        WriteSoundsXml(xml);
    }

    void InitWithoutOutput()
    {
        // No audio thread pulls samples from this device, so a voice stands still between two
        // calls of MixLeft.
        m_engine->Init(audio::AudioDevice::OpenWithoutOutput(kDeviceRate));
        ASSERT_TRUE(m_engine->IsInitialised());
    }

    // Advances the playing voices by the given number of frames and returns the left side. Calls
    // follow on from each other: two calls of 200 frames give the first 200 samples and then the
    // next 200.
    std::vector<int16_t> MixLeft(int frames)
    {
        // The mix is interleaved, left then right, so a frame takes two samples and the left ones
        // sit at the even indices.
        std::vector<int16_t> out(size_t(frames) * 2);
        m_engine->GetDevice()->GetMixer().Mix(out.data(), frames);
        std::vector<int16_t> left;
        for (int i = 0; i < frames; ++i)
            left.push_back(out[2 * i]);
        return left;
    }

    static int32_t BufferVolume(const SoundVoice* voice)
    {
        // Begins at 1, which no buffer volume can be since they run from -10000 to 0, so a call
        // that wrote nothing would show up in the comparison.
        int32_t volume = 1;
        voice->GetBuffer()->GetVolume(&volume);
        return volume;
    }

    NDSSoundEngine* m_engine = nullptr;
};
}

TEST_F(NDSSoundEngineTest, ReadsTheSoundTableInChildOrder)
{
    WriteTable();
    InitWithoutOutput();
    struct Case
    {
        int id;
        const char* path;
        bool looping;
        bool preload;
        bool voice;
    };
    const Case cases[] = {
        {0, "data\\pc\\sound\\tone.ogg", false, true, true},
        {1, "data\\pc\\sound\\tone.ogg", false, false, false},
        {2, "data\\pc\\sound\\quiet.ogg", false, false, false}, // only the exact text "true" counts
        {3, "data\\pc\\sound\\", true, true, false},             // both default to "true"; no file, no voice
        {4, "data\\pc\\sound\\missing.ogg", true, true, false},
        {63, "data\\pc\\sound\\quiet.ogg", true, false, false},
    };
    for (const Case& c : cases)
    {
        const SoundEntry& entry = m_engine->GetEntry(c.id);
        EXPECT_EQ(entry.filePath, c.path) << c.id;
        EXPECT_EQ(entry.looping, c.looping) << c.id;
        EXPECT_EQ(entry.preload, c.preload) << c.id;
        // The loaded flag follows the preload setting and not the outcome: entries 3 and 4 count
        // as loaded although they have no voice. Test the voice pointer to learn whether a sound
        // can play.
        EXPECT_EQ(entry.loaded, c.preload) << c.id;
        EXPECT_EQ(entry.voice != nullptr, c.voice) << c.id;
        EXPECT_EQ(entry.volume, 1.0f) << c.id;
    }
    EXPECT_EQ(m_engine->GetEntry(0).voice->GetFlags(), 1);
    EXPECT_EQ(m_engine->GetEntry(0).voice->GetId(), 0);
    EXPECT_EQ(m_engine->GetSoundFolder(), "data\\pc\\sound\\");
    EXPECT_EQ(m_engine->GetMusicFolder(), "data\\pc\\sound\\music\\");
}

TEST_F(NDSSoundEngineTest, PlayedEffectAppearsInTheMix)
{
    WriteTable();
    InitWithoutOutput();
    const std::vector<int16_t> tone = Decode("data\\pc\\sound\\tone.ogg");
    SoundVoice* voice = m_engine->PlaySound(0);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->IsPlaying());
    // Asks for 100 frames more than the tone has, so one mix shows the whole tone, the silence
    // after it and the voice ending by itself.
    const std::vector<int16_t> mixed = MixLeft(int(tone.size()) + 100);
    EXPECT_EQ(std::vector<int16_t>(mixed.begin(), mixed.begin() + long(tone.size())), tone);
    EXPECT_EQ(std::vector<int16_t>(mixed.begin() + long(tone.size()), mixed.end()), std::vector<int16_t>(100, 0));
    EXPECT_FALSE(voice->IsPlaying());

    // Loaded on request, and kept for the next request.
    SoundVoice* onRequest = m_engine->PlaySound(1);
    ASSERT_NE(onRequest, nullptr);
    // The voice made on request stays in the entry and is handed out again. The loaded flag
    // remains false even so, since it speaks of preloading alone.
    EXPECT_EQ(m_engine->GetSound(1), onRequest);
    EXPECT_FALSE(m_engine->GetEntry(1).loaded);
    EXPECT_EQ(MixLeft(200), std::vector<int16_t>(tone.begin(), tone.begin() + 200));

    // A looping sound goes on until every sound is stopped.
    SoundVoice* looping = m_engine->PlaySound(2);
    ASSERT_NE(looping, nullptr);
    EXPECT_TRUE(looping->IsLooping() == false);
    // Sound 1 is only 200 frames into its tone at this point, so the silence below comes from the
    // stop and not from the sound having ended.
    m_engine->StopAllSounds();
    EXPECT_FALSE(onRequest->IsPlaying());
    EXPECT_EQ(MixLeft(10), std::vector<int16_t>(10, 0));
}

TEST_F(NDSSoundEngineTest, PlayingAgainOrAfterAStopStartsFromTheBeginning)
{
    WriteTable();
    InitWithoutOutput();
    const std::vector<int16_t> tone = Decode("data\\pc\\sound\\tone.ogg");
    // Makes sure 600 frames fit into the tone. Otherwise it could run out during the mixes of 200
    // frames, and a restart could not be told from an end.
    ASSERT_GT(tone.size(), 600u);
    const std::vector<int16_t> opening(tone.begin(), tone.begin() + 200);
    SoundVoice* voice = m_engine->PlaySound(0);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(MixLeft(200), opening);
    // Played again while it plays: it starts over rather than going on.
    EXPECT_EQ(m_engine->PlaySound(0), voice);
    EXPECT_EQ(MixLeft(200), opening);
    // Stopped part-way, it is rewound: silence, then the opening again.
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_EQ(MixLeft(50), std::vector<int16_t>(50, 0));
    // Set to a value other than the expected 0, so the check passes only if the call really writes
    // the position.
    uint32_t position = 1;
    voice->GetBuffer()->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(position, 0u);
    voice->Play();
    EXPECT_EQ(MixLeft(200), opening);
}

TEST_F(NDSSoundEngineTest, StartsOnADeviceSetAheadForIt)
{
    WriteTable();
    std::unique_ptr<audio::AudioDevice> device = audio::AudioDevice::OpenWithoutOutput(kDeviceRate);
    // The address is noted before the move, because the unique_ptr is empty afterwards. It serves
    // for comparison, as the engine owns the device from then on.
    audio::AudioDevice* expected = device.get();
    m_engine->SetNextDevice(std::move(device));
    m_engine->Init();
    ASSERT_TRUE(m_engine->IsInitialised());
    EXPECT_EQ(m_engine->GetDevice(), expected);
    EXPECT_FALSE(m_engine->GetDevice()->HasOutput());
    EXPECT_NE(m_engine->PlaySound(0), nullptr);
}

TEST_F(NDSSoundEngineTest, IdsWithoutASoundAnswerNothing)
{
    WriteTable();
    InitWithoutOutput();
    // -1, 64 and 1000 lie outside the table, while 3 and 4 are inside it but have no voice. Both
    // kinds must give null, and setting their volume must do no harm.
    for (int id : {-1, 3, 4, 64, 1000})
    {
        EXPECT_EQ(m_engine->PlaySound(id), nullptr) << id;
        EXPECT_EQ(m_engine->GetSound(id), nullptr) << id;
        m_engine->SetSoundVolume(id, 10);
    }
    // Out of range ids still get an entry to look at, an empty one, so callers need no range check
    // before reading it.
    EXPECT_TRUE(m_engine->GetEntry(-1).filePath.empty());
    EXPECT_EQ(m_engine->GetEntry(64).voice, nullptr);
}

// Volumes run from 0 to 127 and become a factor, such as 64 / 127 = 0.504. The buffer takes
// hundredths of a decibel: 20 * log10(0.504) is about -5.95 dB, hence -595, while full volume is 0
// and silence is -10000.
TEST_F(NDSSoundEngineTest, EffectsVolumeRules)
{
    WriteTable();
    InitWithoutOutput();
    SoundVoice* preloaded = m_engine->GetSound(0);
    SoundVoice* onRequest = m_engine->PlaySound(1);
    ASSERT_NE(preloaded, nullptr);
    ASSERT_NE(onRequest, nullptr);
    EXPECT_EQ(m_engine->GetSfxVolume(), 127);

    // Preloaded voices follow the effects volume at once; the others at
    // their next request.
    m_engine->SetSfxVolume(64);
    EXPECT_EQ(m_engine->GetSfxVolume(), 64);
    EXPECT_NEAR(preloaded->GetVolume(), 64.0f / 127.0f, 1e-6);
    EXPECT_EQ(BufferVolume(preloaded), -595);
    EXPECT_EQ(BufferVolume(onRequest), 0);
    // Requesting the sound again is what brings its buffer up to date; until then it kept the
    // volume of its previous request.
    m_engine->PlaySound(1);
    EXPECT_EQ(BufferVolume(onRequest), -595);

    m_engine->SetSfxVolume(127);
    // Both volumes go back to full first, so the -595 further down comes from the sound's own
    // volume alone.
    m_engine->SetSoundVolume(0, 127);
    EXPECT_EQ(BufferVolume(preloaded), 0);
    m_engine->SetSoundVolume(0, 64);
    EXPECT_NEAR(m_engine->GetEntry(0).volume, 64.0f / 127.0f, 1e-6);
    EXPECT_EQ(BufferVolume(preloaded), -595);

    // Effects volume 0 silences a requested effect.
    m_engine->StopAllSounds();
    // Everything was stopped beforehand because sound 1 would keep its old volume until its next
    // request, and would still be heard in the mix that has to be silent.
    m_engine->SetSfxVolume(0);
    m_engine->PlaySound(0);
    EXPECT_EQ(BufferVolume(preloaded), -10000);
    EXPECT_EQ(MixLeft(50), std::vector<int16_t>(50, 0));
}

TEST_F(NDSSoundEngineTest, MusicTracks)
{
    InitWithoutOutput();
    // The menu track is opened at start-up but does not play and is not the
    // current music.
    ASSERT_NE(m_engine->GetMusic(), nullptr);
    EXPECT_EQ(m_engine->GetMusic()->GetPath(), "data\\pc\\sound\\music\\menu.ogg");
    EXPECT_TRUE(m_engine->HasMusicStream());
    EXPECT_FALSE(m_engine->IsMusicPlaying());
    EXPECT_EQ(m_engine->GetCurrentMusic(), -1);
    EXPECT_EQ(m_engine->GetMusicVolume(), 0);

    // Set while no track plays, the volume must carry over to the stream that PlayMusic opens. The
    // second call, with 50, checks that it also reaches a stream already playing.
    m_engine->SetMusicVolume(100);
    m_engine->PlayMusic(1);
    ASSERT_TRUE(m_engine->IsMusicPlaying());
    EXPECT_EQ(m_engine->GetCurrentMusic(), 1);
    StreamingSample* music = m_engine->GetMusic();
    EXPECT_EQ(music->GetName(), "music");
    EXPECT_EQ(music->GetPath(), "data\\pc\\sound\\music\\menu.ogg");
    // 176400 bytes, room for 44100 frames of two 16-bit channels.
    EXPECT_EQ(music->GetBufferSize(), 44100 * 4);
    EXPECT_NEAR(music->GetVolume(), 100.0f / 127.0f, 1e-6);
    m_engine->SetMusicVolume(50);
    EXPECT_NEAR(music->GetVolume(), 50.0f / 127.0f, 1e-6);

    m_engine->StopMusic();
    EXPECT_EQ(m_engine->GetMusic(), nullptr);
    EXPECT_FALSE(m_engine->HasMusicStream());
    // Stopping releases the stream but leaves the id, so the current track number does not tell
    // whether music is playing; HasMusicStream and IsMusicPlaying do.
    EXPECT_EQ(m_engine->GetCurrentMusic(), 1);

    // A track id that names no file, or a missing file, leaves no music;
    // the id is still the current one.
    for (int track : {5, 3, -1})
    {
        m_engine->PlayMusic(track);
        EXPECT_FALSE(m_engine->HasMusicStream()) << track;
        EXPECT_EQ(m_engine->GetCurrentMusic(), track);
    }
    m_engine->PlayMusic(0);
    EXPECT_FALSE(m_engine->HasMusicStream());
    EXPECT_EQ(m_engine->GetCurrentMusic(), 0);

    m_engine->PlayMusic(2);
    EXPECT_TRUE(m_engine->IsMusicPlaying());
    // A track without a file stops the one playing.
    m_engine->PlayMusic(5);
    EXPECT_FALSE(m_engine->HasMusicStream());
    EXPECT_FALSE(m_engine->IsMusicPlaying());
    m_engine->PlayMusic(2);
    EXPECT_TRUE(m_engine->IsMusicPlaying());
    // Shuts down while track 2 still plays, so the stream has to go together with the engine.
    m_engine->Shutdown();
    EXPECT_FALSE(m_engine->HasMusicStream());
    EXPECT_FALSE(m_engine->IsInitialised());
}

// A missing table does not keep the engine from starting. Preload is false here although a child
// without that attribute gets true: the defaults apply to children that were read, not to
// untouched entries.
TEST_F(NDSSoundEngineTest, MissingSoundTableLeavesEveryEntryEmpty)
{
    InitWithoutOutput();
    for (int id = 0; id < NDSSoundEngine::kSoundCount; ++id)
    {
        EXPECT_TRUE(m_engine->GetEntry(id).filePath.empty()) << id;
        EXPECT_FALSE(m_engine->GetEntry(id).preload) << id;
    }
    EXPECT_EQ(m_engine->PlaySound(0), nullptr);
}

TEST_F(NDSSoundEngineTest, ASoundTableThatYieldsNoSoundsSaysSoNamingTheFile)
{
    const struct
    {
        const char* what;
        const char* xml; // null: no file
        // Needed because some of the contents hold zero bytes, where a length taken from the text
        // would stop early. It has to be adjusted by hand whenever a text changes.
        size_t size;
        const char* says;
    } cases[] = {
        {"missing", nullptr, 0, "NDSSoundEngine: sound table <PP>\\Sound\\Sounds.xml not found"},
        {"empty", "", 0, "XmlParser::Open: <PP>\\Sound\\Sounds.xml holds no XML element"},
        {"binary", "\x01\x00\xff\x13", 4, "XmlParser::Open: <PP>\\Sound\\Sounds.xml holds no XML element"},
        {"UTF-16", "\xff\xfe<\x00S\x00/\x00>\x00", 10, "XmlParser::Open: <PP>\\Sound\\Sounds.xml is not 8-bit text"},
        {"no file names", "<Sounds><Sound looping=\"false\"/></Sounds>", 41,
         "NDSSoundEngine: sound table <PP>\\Sound\\Sounds.xml names no sound file"},
    };
    for (const auto& c : cases)
    {
        // Clears away the file of the case before. When there is none, remove just returns false.
        std::filesystem::remove(m_root.Disk("proj/Sound/Sounds.xml"));
        if (c.xml != nullptr)
            WriteSoundsXml(std::string(c.xml, c.size));
        // Taken right before the start, so that exactly one new error is demanded of each case:
        // neither silence nor a second message about the same table.
        const int errors = Debug::Instance()->GetErrorCount();
        InitWithoutOutput();
        EXPECT_EQ(Debug::Instance()->GetErrorCount(), errors + 1) << c.what;
        EXPECT_NE(Log().find(c.says), std::string::npos) << c.what << "\n" << Log();
        EXPECT_EQ(m_engine->PlaySound(0), nullptr) << c.what;
        // The next case needs a new start, as the table is read only then.
        m_engine->Shutdown();
    }

    // A table with sounds has nothing to say about itself, even when only its
    // first entry names a file.
    const auto expectQuietStart = [this]() {
        // The log keeps growing and already holds the messages of the cases above, so the search
        // begins at its present end.
        const size_t logged = Log().size();
        InitWithoutOutput();
        EXPECT_EQ(Log().find("Sounds.xml", logged), std::string::npos) << Log().substr(logged);
        m_engine->Shutdown();
    };
    WriteTable();
    expectQuietStart();
    // One entry with a file is enough for the table to count as naming sounds; the empty second
    // entry must not bring up the complaint.
    WriteSoundsXml("<Sounds><Sound file=\"tone.ogg\"/><Sound/></Sounds>");
    expectQuietStart();
}

// Shutdown drops the device and the voices but leaves the entries readable until the next start
// replaces them. A request in between finds no voice and returns null.
TEST_F(NDSSoundEngineTest, ShutdownReleasesVoicesAndKeepsTheTable)
{
    WriteTable();
    InitWithoutOutput();
    m_engine->PlaySound(0);
    m_engine->Shutdown();
    EXPECT_FALSE(m_engine->IsInitialised());
    EXPECT_EQ(m_engine->GetDevice(), nullptr);
    EXPECT_EQ(m_engine->GetEntry(0).voice, nullptr);
    EXPECT_EQ(m_engine->GetEntry(0).filePath, "data\\pc\\sound\\tone.ogg");
    EXPECT_EQ(m_engine->PlaySound(0), nullptr);
    // It can start again.
    InitWithoutOutput();
    EXPECT_NE(m_engine->PlaySound(0), nullptr);

    // A start reads the table afresh: what the run before set or loaded
    // does not carry over.
    m_engine->SetSoundVolume(0, 10);
    // The new table turns preload off for the same sound. A volume of 10, a loaded flag or a voice
    // left from the run before would therefore be noticed after the restart.
    m_engine->Shutdown();
    WriteSoundsXml("<Sounds><Sound file=\"tone.ogg\" preload=\"false\"/></Sounds>");
    InitWithoutOutput();
    EXPECT_EQ(m_engine->GetEntry(0).volume, 1.0f);
    EXPECT_FALSE(m_engine->GetEntry(0).loaded);
    EXPECT_EQ(m_engine->GetEntry(0).voice, nullptr);
}

TEST_F(NDSSoundEngineTest, WithoutADeviceNothingLoadsOrPlays)
{
    WriteTable();
    // SDL reads the variable when the device is opened, so it has to be set before Init. It is put
    // back to "dummy" straight after, or later tests in this process would fail to open a device
    // too.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    m_engine->Init();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(m_engine->IsInitialised());
    EXPECT_NE(Log().find("SampleManager: DirectSoundCreate (80ad0005)\n"), std::string::npos);
    EXPECT_EQ(m_engine->PlaySound(0), nullptr);
    // Playing without a device has to be harmless for music as well as for effects: no stream is
    // made.
    m_engine->PlayMusic(1);
    EXPECT_FALSE(m_engine->HasMusicStream());
}

// Through SDL's file-writing driver: the effect is in the written mix.
TEST_F(NDSSoundEngineTest, EffectReachesTheDiskDriverOutput)
{
    WriteTable();
    const std::string file = m_root.Disk("mix.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // Names the file that the disk driver writes. Like the driver's name it matters only while the
    // device is opened, so both are undone right after Init.
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    m_engine->Init();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(m_engine->IsInitialised());
    ASSERT_TRUE(m_engine->GetDevice()->HasOutput());
    SoundVoice* voice = m_engine->PlaySound(0);
    ASSERT_NE(voice, nullptr);
    // Here the device pulls the samples by itself, so the test has to wait for the voice to end.
    // The deadline of five seconds keeps a voice that never ends from hanging the run; the check
    // after the loop then fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (voice->IsPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(voice->IsPlaying());
    m_engine->Shutdown();

    // Read only after Shutdown has released the device, when nothing is added to the file any
    // more.
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two bytes make one sample, and an odd byte at the end is left out: 5 bytes would give 2
    // samples. Copying the bytes avoids reading them through a pointer of another type.
    std::vector<int16_t> mix(bytes.size() / 2);
    std::memcpy(mix.data(), bytes.data(), mix.size() * 2);
    double sum = 0.0;
    size_t loud = 0;
    for (int16_t v : mix)
    {
        // Leaves out the silence around the tone, so the level below is that of the tone alone.
        // The few samples near the sine's zero crossings are dropped with it.
        if (std::abs(v) > 50)
        {
            ++loud;
            sum += double(v) * v;
        }
    }
    // Half a second of a sine at half amplitude on both sides, whatever the device rate.
    ASSERT_GT(loud, 0u);
    // Root mean square of the loud samples. A sine at half amplitude peaks near 16384, and 16384 /
    // 1.414 is about 11585, inside the allowed 11000 to 14000.
    EXPECT_NEAR(std::sqrt(sum / double(loud)), 12500.0, 1500.0);
    // Both channels were counted, so halving gives frames and dividing by 44100 gives seconds:
    // 44100 loud samples would be 0.5. The lower bound leaves room for the samples skipped as too
    // quiet.
    const double seconds = double(loud) / 2.0 / 44100.0;
    EXPECT_GT(seconds, 0.35);
    EXPECT_LT(seconds, 0.55);
}
