#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes; unique per process and instance.
class RwTempFolder
{
public:
    RwTempFolder()
    {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("purrwoof-rw-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                  std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~RwTempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    RwTempFolder(const RwTempFolder&) = delete;
    RwTempFolder& operator=(const RwTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
