/*
 * Reads the kernel's name and release from uname, splits the release into numbers, and looks up
 * the current directory.
 */
#include "platform/os/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform
{
SystemFacts GetSystemFacts()
{
    SystemFacts facts;
    utsname names{};
    // On failure the texts stay empty and the numbers 0.
    if (uname(&names) != 0)
        return facts;
    facts.name = names.sysname;
    facts.release = names.release;
    int* const fields[3] = {&facts.major, &facts.minor, &facts.build};
    const char* p = names.release;
    // Reads up to three numbers joined by dots and stops at the first other character:
    // "6.1.0-13-amd64" gives 6, 1 and 0. Numbers that are not there stay 0.
    for (int i = 0; i < 3; ++i)
    {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p)
            break;
        *fields[i] = static_cast<int>(value);
        if (*end != '.')
            break;
        p = end + 1;
    }
    return facts;
}

std::string CurrentDirectory()
{
    // A path that does not fit in the buffer makes getcwd fail, which gives the empty result.
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return std::string();
    return std::string(buffer.data());
}
}
