/*
 * Opens an audio device on SDL's dummy driver, on its disk driver and with no output, and checks
 * what its mixer produces. With a driver the mix advances by itself once a buffer plays, so those
 * tests wait and then look at the play cursor or the written file. Without output nothing moves
 * until the test calls Mix on the device's mixer. The driver is chosen through process-wide
 * environment variables, which must be set before the device is opened.
 */
#include "platform/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform::audio;

namespace
{
// Restores the audio driver variables of the test program when it ends.
class DriverScope
{
public:
    // SDL reads these variables when audio starts, so a scope is declared ahead of the device.
    // Locals are destroyed in reverse order, so it then also outlives the device and its buffers.
    DriverScope(const char* driver, const std::string& file)
    {
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!file.empty())
            setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~DriverScope()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

std::unique_ptr<SoundBuffer> ConstantBuffer(AudioDevice& device, int16_t level)
{
    BufferDesc desc;
    desc.flags = kCtrlVolume;
    desc.format.channels = 1;
    desc.format.samplesPerSecond = 22050;
    desc.format.bitsPerSample = 16;
    desc.format.blockAlign = 2;
    desc.format.avgBytesPerSecond = 44100;
    // One second of mono sound: 22050 frames of 2 bytes.
    desc.bufferBytes = 22050 * 2;
    std::unique_ptr<SoundBuffer> buffer;
    EXPECT_EQ(device.CreateSoundBuffer(desc, &buffer), kOk);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, kLockEntireBuffer), kOk);
    std::vector<int16_t> samples(n1 / 2, level);
    std::memcpy(p1, samples.data(), n1);
    EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), kOk);
    return buffer;
}
}

TEST(AudioDeviceTest, DummyDriverRunsTheMixerSilently)
{
    DriverScope scope("dummy", "");
    Result result = kErrInvalidCall;
    auto device = AudioDevice::Open(&result);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(result, kOk);
    EXPECT_TRUE(device->HasOutput());
    EXPECT_GT(device->OutputRate(), 0);
    auto buffer = ConstantBuffer(*device, 1000);
    buffer->Play(0);
    // The device thread advances the cursor in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint32_t cursor = 0;
    while (cursor == 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer->GetCurrentPosition(&cursor, nullptr);
    }
    EXPECT_GT(cursor, 0u);
}

TEST(AudioDeviceTest, DiskDriverWritesTheMix)
{
    const auto file = std::filesystem::temp_directory_path() /
                      ("pw_audio_disk_" + std::to_string(getpid()) + ".raw");
    {
        DriverScope scope("disk", file.string());
        auto device = AudioDevice::Open();
        ASSERT_NE(device, nullptr);
        auto buffer = ConstantBuffer(*device, 4000);
        // -6.02 dB is a factor of 10^(-602/2000), about 0.5, so 4000 comes out near 2000, the
        // middle of the band counted below.
        ASSERT_EQ(buffer->SetVolume(-602), kOk);
        buffer->Play(kPlayLooping);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // Read only after the block above has destroyed the device, so nothing is still writing the
    // file.
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> mix(bytes.size() / 2);
    std::memcpy(mix.data(), bytes.data(), mix.size() * 2);
    std::filesystem::remove(file);
    ASSERT_FALSE(mix.empty());
    int loud = 0;
    for (int16_t v : mix)
        loud += (v >= 1990 && v <= 2010) ? 1 : 0;
    // Most of the written mix is the buffer at half amplitude on both sides.
    EXPECT_GT(loud, 1000);
}

TEST(AudioDeviceTest, WithoutOutputTheOwnerAdvancesTheMix)
{
    auto device = AudioDevice::OpenWithoutOutput(22050);
    EXPECT_FALSE(device->HasOutput());
    auto buffer = ConstantBuffer(*device, 300);
    buffer->Play(0);
    std::vector<int16_t> out(2 * 10);
    device->GetMixer().Mix(out.data(), 10);
    EXPECT_EQ(out, std::vector<int16_t>(20, 300));
    uint32_t cursor = 0;
    buffer->GetCurrentPosition(&cursor, nullptr);
    // At equal rates 10 output frames use 10 mono frames of 2 bytes.
    EXPECT_EQ(cursor, 20u);
}
