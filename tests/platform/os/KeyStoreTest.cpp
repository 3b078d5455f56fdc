/*
 * Checks a store that keeps named byte values in a text file, one line each: the name, a tab, then
 * the bytes as pairs of hex digits. Values go in through Write or, for damaged input, straight
 * into the file, and come back through Read on the same store or on a second one with the same
 * key. Read and Write report refusal by returning false.
 */
#include "platform/os/KeyStore.h"
#include "tests/core/FullDevice.h"
#include "tests/core/TempFolder.h"
#include "tests/platform/os/ScopedConfigHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Points the configuration folder at a fresh temporary folder.
class KeyStoreTest : public testing::Test
{
protected:
    TempFolder m_folder;
    // Declared after m_folder because it needs the folder's path; on destruction the variable is
    // put back before the folder goes.
    ScopedConfigHome m_configHome{m_folder.Path()};
};

const char* const kKey = "software\\Velmoor\\WindowPositions";
}

TEST_F(KeyStoreTest, ValuesSurviveANewStoreAndStayApart)
{
    {
        platform::KeyStore store(kKey);
        ASSERT_TRUE(store.IsOpen());
        // Finding the prefix at position 0 means the path starts with it.
        EXPECT_EQ(store.FilePath().rfind(m_folder.Path() + "/purrwoof/", 0), 0u);
        const uint8_t frame[20] = {10, 0, 0, 0, 20, 0, 0, 0, 44, 1, 0, 0, 200, 0, 0, 0, 18, 2, 0, 0};
        const uint8_t panel[3] = {1, 2, 255};
        ASSERT_TRUE(store.Write("Main Frame", frame, sizeof(frame)));
        ASSERT_TRUE(store.Write("Control Panel", panel, sizeof(panel)));
        const uint8_t replaced[2] = {7, 8};
        ASSERT_TRUE(store.Write("Control Panel", replaced, sizeof(replaced)));
    }
    // The first store is gone by now, so these values can only come from the file.
    platform::KeyStore again(kKey);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(again.Read("Main Frame", bytes));
    // The value is full of zero bytes; the full 20 show that none of them ended it early.
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[8], 44);
    EXPECT_EQ(bytes[9], 1);
    ASSERT_TRUE(again.Read("Control Panel", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 8}));
    EXPECT_FALSE(again.Read("Objects Browser", bytes));
}

TEST_F(KeyStoreTest, DamagedLinesLoseOnlyTheirOwnValue)
{
    platform::KeyStore store(kKey);
    ASSERT_TRUE(store.IsOpen());
    {
        // Written after the store was opened, so Read has to look at the file as it is now. "0a0b"
        // gives 10 and 11, "0a0" leaves half a byte over, and the 20000 digits are valid hex
        // refused for their length.
        std::ofstream out(store.FilePath());
        out << "Good\t0a0b\n"
            << "Odd\t0a0\n"
            << "NotHex\tzz\n"
            << "no tab at all\n"
            << "Huge\t" << std::string(20000, 'a') << "\n";
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(store.Read("Good", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{10, 11}));
    EXPECT_FALSE(store.Read("Odd", bytes));
    EXPECT_FALSE(store.Read("NotHex", bytes));
    EXPECT_FALSE(store.Read("Huge", bytes));
}

TEST_F(KeyStoreTest, NamesThatCannotBeStoredAreRefused)
{
    platform::KeyStore store(kKey);
    const uint8_t one = 1;
    EXPECT_FALSE(store.Write("", &one, 1));
    // A tab ends the name and a newline ends the line, so either one inside a name would corrupt
    // the file.
    EXPECT_FALSE(store.Write("a\tb", &one, 1));
    EXPECT_FALSE(store.Write("a\nb", &one, 1));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(store.Read("a\tb", bytes));
}

TEST_F(KeyStoreTest, AFullDiskKeepsThePreviousValues)
{
    platform::KeyStore store(kKey);
    ASSERT_TRUE(store.IsOpen());
    const uint8_t first[4] = {1, 2, 3, 4};
    ASSERT_TRUE(store.Write("Main Frame", first, sizeof(first)));
    // Write fills this temporary file first; with a full device in its place the write fails
    // before the real file is touched.
    if (!PointAtFullDevice(store.FilePath() + ".tmp"))
        GTEST_SKIP() << "no full device on this machine";

    const uint8_t second[4] = {9, 9, 9, 9};
    EXPECT_FALSE(store.Write("Main Frame", second, sizeof(second)));
    EXPECT_FALSE(std::filesystem::exists(store.FilePath() + ".tmp"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(store.Read("Main Frame", bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t>(first, first + 4));
}
