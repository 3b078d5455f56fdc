#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small named binary values kept between runs (window positions of the
// developer dialogs). One key is one text file in the user's configuration
// folder, "$XDG_CONFIG_HOME/purrwoof/" or "~/.config/purrwoof/", one value
// per line: the name, a tab, the bytes in hexadecimal.
namespace platform
{
class KeyStore
{
public:
    // keyPath: a path such as "software\Velmoor\WindowPositions"; its parts
    // make the file name. The folder is created when it is missing.
    explicit KeyStore(const std::string& keyPath);

    // False when the folder could not be created or found.
    bool IsOpen() const { return !m_file.empty(); }
    const std::string& FilePath() const { return m_file; }

    // False when the value is missing or the file cannot be read.
    bool Read(const std::string& name, std::vector<uint8_t>& bytes) const;
    // Replaces the value; the file is rewritten whole and renamed into place.
    bool Write(const std::string& name, const void* data, size_t size);

    // The folder that holds the key files.
    static std::string ConfigFolder();

private:
    std::string m_file;
};
}
