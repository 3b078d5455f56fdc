#pragma once

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/File.h"
#include "core/XmlNode.h"
#include "core/XmlParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// One line of the data manifest: a file of the game root, the kind of reader
// that parses it, where it comes from and who reads it in the game.
struct ManifestEntry
{
    std::string path;
    std::string kind;
    std::string origin;
    std::string reader;
    int line = 0;
};

// The manifest of the source tree ("data/manifest.txt").
inline std::vector<ManifestEntry> ReadManifest()
{
    std::vector<ManifestEntry> entries;
    std::ifstream in(std::filesystem::path(PW_SOURCE_ROOT) / "data" / "manifest.txt", std::ios::binary);
    std::string text;
    int number = 0;
    while (std::getline(in, text))
    {
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream fields(text);
        ManifestEntry entry;
        entry.line = number;
        fields >> entry.path >> entry.kind >> entry.origin;
        std::getline(fields >> std::ws, entry.reader);
        entries.push_back(entry);
    }
    return entries;
}

// The game root the build assembled, made the working folder, with the
// engine's file system fresh ("<PP>" at "data\pc\") and the log in a file of
// the test's own, so every file is found as the game finds it.
class GameRootTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(PW_GAME_ROOT);
        FileSystem::DestroyInstance();
        Debug::DestroyInstance();
        m_log = std::filesystem::temp_directory_path() /
                ("purrwoof-data-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".log");
        ASSERT_TRUE(Debug::Instance()->SetLogFile(m_log.string().c_str()));
        FileSystem::Instance()->AddShortcut("<PP>", "data\\pc\\");
    }

    void TearDown() override
    {
        Debug::DestroyInstance();
        FileSystem::DestroyInstance();
        std::filesystem::current_path(m_previousFolder);
        std::error_code error;
        std::filesystem::remove(m_log, error);
    }

    static int Errors() { return Debug::Instance()->GetErrorCount(); }

    std::string Log() const
    {
        std::ifstream in(m_log, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The whole file through the file system; false when it cannot be read.
    static bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes)
    {
        File* file = FileSystem::Instance()->OpenRead(path);
        if (file == nullptr)
            return false;
        const int size = file->size();
        bytes.assign(static_cast<size_t>(size > 0 ? size : 0), 0);
        const bool read = size >= 0 && (size == 0 || file->read(bytes.data(), size) == size);
        FileSystem::Instance()->Close(file);
        return read;
    }

    static std::string ReadText(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        if (!ReadBytes(path, bytes))
            return {};
        return std::string(bytes.begin(), bytes.end());
    }

    // The file's root element through the game's XML reader, or null.
    static std::unique_ptr<XmlNode> ReadXml(const std::string& path)
    {
        File* file = FileSystem::Instance()->OpenRead(path);
        if (file == nullptr)
            return nullptr;
        XmlParser parser;
        return parser.Parse(file, true);
    }

    std::filesystem::path m_previousFolder;
    std::filesystem::path m_log;
};
