/*
 * Compares the reported system name, kernel release and working directory with what the system
 * itself says.
 */
#include "platform/os/SystemInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

TEST(SystemInfo, ReleaseNumbersComeFromTheKernelRelease)
{
    const platform::SystemFacts facts = platform::GetSystemFacts();
    EXPECT_EQ(facts.name, "Linux");
    ASSERT_FALSE(facts.release.empty());
    const std::string expected = std::to_string(facts.major) + "." + std::to_string(facts.minor);
    // The release must start with the two numbers: 6 and 1 fit "6.1.0-generic".
    EXPECT_EQ(facts.release.rfind(expected, 0), 0u) << facts.release;
    EXPECT_GT(facts.major, 0);
}

TEST(SystemInfo, CurrentDirectoryIsTheProcessDirectory)
{
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
    EXPECT_EQ(platform::CurrentDirectory(), std::string(buffer));
}
