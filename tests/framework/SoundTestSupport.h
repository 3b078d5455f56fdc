#pragma once

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "framework/NDSSoundEngine.h"
#include "framework/OggLoader.h"
#include "framework/SampleInfo.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// A game root in a temporary folder, made the working folder for the test:
// "data\pc\sound\" holds copies of the generated fixtures, "<PP>" points at
// "proj", and the log goes to "log.txt".
class SoundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        NDSSoundEngine::DestroyInstance();
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_root.Path());
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_root.Disk("log.txt").c_str()));
        FileSystem::Instance()->AddShortcut("<PP>", m_root.Engine("proj"));
    }

    void TearDown() override
    {
        NDSSoundEngine::DestroyInstance();
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
        std::filesystem::current_path(m_previousFolder);
    }

    static std::string Fixture(const std::string& name) { return std::string(PW_SOUND_FIXTURES) + "/" + name; }

    // Copies a generated fixture into the game root under a relative name.
    void Install(const std::string& fixture, const std::string& relative) const
    {
        const std::filesystem::path target = m_root.Disk(relative);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(Fixture(fixture), target, std::filesystem::copy_options::overwrite_existing);
    }

    void WriteSoundsXml(const std::string& xml) const { m_root.Write("proj/Sound/Sounds.xml", xml); }

    std::string Log() const { return m_root.Read("log.txt"); }

    // The whole fixture decoded by the loader, as 16-bit samples.
    static std::vector<int16_t> Decode(const std::string& engineName, SampleInfo* infoOut = nullptr)
    {
        OggLoader loader;
        SampleInfo info;
        EXPECT_TRUE(loader.Load(engineName, info)) << engineName;
        std::vector<int16_t> samples(size_t(info.bytes) / 2);
        if (!samples.empty())
            std::memcpy(samples.data(), info.data.get(), samples.size() * 2);
        if (infoOut != nullptr)
            *infoOut = std::move(info);
        return samples;
    }

    TempFolder m_root;
    std::filesystem::path m_previousFolder;
};
