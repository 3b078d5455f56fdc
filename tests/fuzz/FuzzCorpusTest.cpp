/*
 * Replays stored fuzzing inputs through the fuzz targets as ordinary unit tests. CorpusFiles lists
 * a target's files, ReadText loads one, and DecodeHex turns its text into the bytes the target's
 * entry receives. The first test pins the decoder on fixed texts, and the second requires a
 * non-empty, decodable corpus for each target. The last one runs the inputs and skips text that
 * doesn't decode, leaving the second to report it.
 */
#include "FuzzTargets.h"

#include "platform/rw/RwStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// The kept corpora are text: two hexadecimal digits a byte, whitespace
// anywhere, lines starting with "#" are notes (scripts/fuzz writes them).
namespace
{
// Text without digits gives an empty vector; nullopt means a stray character or an odd number of
// digits.
std::optional<std::vector<uint8_t>> DecodeHex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    // The high digit waiting for its partner; -1 means none, since 0 is a valid digit.
    int pending = -1;
    bool comment = false;
    bool lineStart = true;
    for (const char c : text)
    {
        if (lineStart && c == '#')
            comment = true;
        // Updated inside notes too, so a note can directly follow another. A space before "#"
        // clears it, and the "#" is then rejected as a non-digit.
        lineStart = c == '\n';
        if (comment)
        {
            comment = c != '\n';
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        if (pending < 0)
            pending = digit;
        else
        {
            // For "7A" this is 7 * 16 + 10 = 122. Whitespace leaves pending alone, so "7 A" gives
            // the same byte.
            bytes.push_back(static_cast<uint8_t>(pending * 16 + digit));
            pending = -1;
        }
    }
    if (pending >= 0)
        return std::nullopt;
    return bytes;
}

std::vector<std::filesystem::path> CorpusFiles(const char* target)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code, a missing folder yields an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(PW_FUZZ_ROOT) / target / "corpus", error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the replay order repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}

TEST(FuzzCorpusTest, HexTextDecodesToBytes)
{
    const struct
    {
        const char* text;
        std::optional<std::vector<uint8_t>> bytes;
    } cases[] = {
        {"", std::vector<uint8_t>{}},
        {"00 ff\n7A\t1b\r\n", std::vector<uint8_t>{0x00, 0xFF, 0x7A, 0x1B}},
        {"# a note 12\n41 42\n# another\n", std::vector<uint8_t>{0x41, 0x42}},
        {"4", std::nullopt},
        {"4g", std::nullopt},
        {"41 # not at a line start", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeHex(c.text), c.bytes) << c.text;
}

TEST(FuzzCorpusTest, EveryTargetKeepsASeedCorpusOfHexText)
{
    ASSERT_GE(std::size(kFuzzTargets), 10u);
    for (const FuzzTarget& target : kFuzzTargets)
    {
        const std::vector<std::filesystem::path> files = CorpusFiles(target.name);
        EXPECT_FALSE(files.empty()) << target.name;
        for (const auto& file : files)
            EXPECT_TRUE(DecodeHex(ReadText(file)).has_value()) << file;
    }
}

// Every seed and every input a fuzzing run once failed on goes through its
// target again; under the sanitizers any over-read or undefined behaviour
// stops the test.
TEST(FuzzCorpusTest, EveryKeptInputIsReadSafely)
{
    for (const FuzzTarget& target : kFuzzTargets)
    {
        for (const auto& file : CorpusFiles(target.name))
        {
            const std::optional<std::vector<uint8_t>> bytes = DecodeHex(ReadText(file));
            if (!bytes)
                continue;
            SCOPED_TRACE(file.string());
            // The hook outlives a single call, so it is put back after each input to keep one from
            // affecting the next.
            const RwFileOpenHook hook = RwGetFileOpenHook();
            EXPECT_EQ(target.entry(bytes->data(), bytes->size()), 0);
            RwSetFileOpenHook(hook);
        }
    }
}
