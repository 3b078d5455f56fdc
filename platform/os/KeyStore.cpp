/*
 * Keeps named byte values in one small text file per key path. The constructor settles the file's
 * path once; an empty path marks a store that could not open, and Read and Write then refuse. Both
 * start from ReadAll, which parses the file afresh on each call, so no values are cached in
 * between. Write changes one entry of that map, prints the whole map to a temporary file and
 * renames it over the old one.
 */
#include "platform/os/KeyStore.h"

#include "platform/os/PlatformLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace platform
{
namespace
{
using ValueMap = std::map<std::string, std::vector<uint8_t>>;

// Values bigger than this are not ours: the file was damaged or replaced.
constexpr size_t kMaxValueBytes = 4096;

// A tab ends the name and a line break ends the entry, so a name holding either would not read
// back as it was written.
bool ValidName(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name)
    {
        if (c == '\t' || c == '\n' || c == '\r')
            return false;
    }
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An empty text is valid and gives an empty value, so a value of size 0 survives being written and
// read. After a bad digit, bytes holds the part parsed so far; it counts only when the result is
// true.
bool ParseHex(const std::string& text, std::vector<uint8_t>& bytes)
{
    if (text.size() % 2 != 0 || text.size() / 2 > kMaxValueBytes)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2)
    {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // Two digits make one byte: "1f" gives 1 * 16 + 15 = 31.
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

// Lines that do not parse are dropped: a damaged line loses only its value.
ValueMap ReadAll(const std::string& file)
{
    // A file that cannot be opened ends the loop at once and gives an empty map, the same as a
    // file with no values.
    ValueMap values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        // getline strips only the '\n'; a '\r' left by Windows line ends would fail as a hex digit
        // and cost the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::vector<uint8_t> bytes;
        const std::string name = line.substr(0, tab);
        // A name that occurs twice keeps the value of its last valid line.
        if (ValidName(name) && ParseHex(line.substr(tab + 1), bytes))
            values[name] = bytes;
    }
    return values;
}

// Each run of other characters becomes one dot, with none at either end:
// "software\Velmoor\WindowPositions" gives "software.Velmoor.WindowPositions.txt". Slashes are
// replaced too, so the file lies directly in the configuration folder.
std::string FileNameOf(const std::string& keyPath)
{
    std::string name;
    for (const char c : keyPath)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (plain)
            name += c;
        else if (!name.empty() && name.back() != '.')
            name += '.';
    }
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    if (name.empty())
        name = "default";
    return name + ".txt";
}
}

std::string KeyStore::ConfigFolder()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one falls through to HOME.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/purrwoof";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/purrwoof";
    return std::string();
}

KeyStore::KeyStore(const std::string& keyPath)
{
    const std::string folder = ConfigFolder();
    if (folder.empty())
    {
        Log(LogLevel::Warning, "KeyStore: no configuration folder for <%s>\n", keyPath.c_str());
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder itself is tested rather than the result of the creation, so one that already
    // existed passes as well.
    if (!std::filesystem::is_directory(folder, error))
    {
        Log(LogLevel::Warning, "KeyStore: could not create the folder %s\n", folder.c_str());
        return;
    }
    m_file = folder + "/" + FileNameOf(keyPath);
}

// bytes is left untouched unless the result is true.
bool KeyStore::Read(const std::string& name, std::vector<uint8_t>& bytes) const
{
    if (!IsOpen() || !ValidName(name))
        return false;
    const ValueMap values = ReadAll(m_file);
    const auto it = values.find(name);
    if (it == values.end())
        return false;
    bytes = it->second;
    return true;
}

bool KeyStore::Write(const std::string& name, const void* data, size_t size)
{
    if (!IsOpen() || !ValidName(name) || size > kMaxValueBytes || (data == nullptr && size > 0))
        return false;
    ValueMap values = ReadAll(m_file);
    const auto* bytes = static_cast<const uint8_t*>(data);
    values[name].assign(bytes, bytes + size);

    static const char kDigits[] = "0123456789abcdef";
    std::ostringstream text;
    for (const auto& [key, value] : values)
    {
        text << key << '\t';
        for (const uint8_t b : value)
            text << kDigits[b >> 4] << kDigits[b & 15];
        text << '\n';
    }
    // The temporary file lies beside the real one, so the rename stays within one file system and
    // replaces the old file in one step.
    const std::string temporary = m_file + ".tmp";
    std::ofstream out(temporary, std::ios::trunc);
    out << text.str();
    // The close is checked too: a full disk may refuse the last bytes there,
    // and the store must then keep its previous values.
    out.close();
    std::error_code error;
    if (!out.fail())
        std::filesystem::rename(temporary, m_file, error);
    if (out.fail() || error)
    {
        std::filesystem::remove(temporary, error);
        Log(LogLevel::Error, "KeyStore: could not write %s, the previous values are kept\n", m_file.c_str());
        return false;
    }
    return true;
}
}
