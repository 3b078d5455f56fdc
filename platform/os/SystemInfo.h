#pragma once

#include <string>

// Facts about the machine for the log's banner.
namespace platform
{
struct SystemFacts
{
    std::string name;     // the kernel's name, such as "Linux"
    std::string release;  // its release text, such as "6.1.0-13-amd64"
    int major = 0;        // the release's first three numbers
    int minor = 0;
    int build = 0;
};

SystemFacts GetSystemFacts();

// The current directory; empty when it cannot be read.
std::string CurrentDirectory();
}
