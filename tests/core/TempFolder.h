#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test. Unique per process and per instance, so
// test programs can run side by side.
class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        m_path = (std::filesystem::temp_directory_path() /
                  ("purrwoof-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                   std::to_string(counter++)))
                     .string();
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The full disk path of a relative name ("a/b.txt").
    std::string Disk(const std::string& relative) const { return m_path + "/" + relative; }
    // The same in the engine's form, with "\" separators.
    std::string Engine(const std::string& relative) const
    {
        std::string path = Disk(relative);
        for (char& c : path)
        {
            if (c == '/')
                c = '\\';
        }
        return path;
    }

    void Write(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path path = Disk(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << content;
    }

    std::string Read(const std::string& relative) const
    {
        std::ifstream in(Disk(relative), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    bool Exists(const std::string& relative) const { return std::filesystem::exists(Disk(relative)); }

private:
    std::string m_path;
};
