#pragma once

#include <filesystem>
#include <iterator>

// How many files this process holds open: a reader that forgets to close
// its file shows as one more after it returns.
inline long OpenFileCount()
{
    return static_cast<long>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator{}));
}
