#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <signal.h>
#include <unistd.h>

// A folder of this process's own under the system's temporary folder, named
// "purrwoof-fuzz-<target>-<pid>", so runs side by side never share one. It
// goes when the process ends. A run that crashes or is killed never gets to
// remove its own, so folders of this target left by processes that are gone
// are swept first: a long campaign of failing runs leaves none behind.
inline std::filesystem::path FuzzScratchFolder(const std::string& target)
{
    const std::string prefix = "purrwoof-fuzz-" + target + "-";
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0)
            std::filesystem::remove_all(entry.path(), error);
    }
    const std::filesystem::path folder = temp / (prefix + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // One list for the whole program: the corpus test program carries every
    // target, each with its own folder.
    static std::vector<std::filesystem::path> created;
    if (created.empty())
    {
        std::atexit([] {
            std::error_code ignored;
            for (const std::filesystem::path& path : created)
                std::filesystem::remove_all(path, ignored);
        });
    }
    created.push_back(folder);
    return folder;
}
