#pragma once

#include <filesystem>

// Makes path a link to the system's always-full device, so that whatever is
// written there fails as it would on a full disk: small writes are taken
// into the C runtime's buffer and fail when it is flushed, large ones fail at
// once. False when the machine has no such device.
inline bool PointAtFullDevice(const std::filesystem::path& path)
{
    const std::filesystem::path device = "/dev/full";
    std::error_code error;
    if (!std::filesystem::exists(device, error))
        return false;
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::create_symlink(device, path, error);
    return !error;
}
