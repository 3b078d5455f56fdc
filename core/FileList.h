#pragma once

#include <string>
#include <vector>

// The files of one folder whose names match a pattern such as
// "data\textures\*.bmp".
class FileList
{
public:
    // Empties the list and adds every file (not folder) of the pattern's
    // folder whose name matches its last part, letter case ignored as the
    // original platform's search did. Names are sorted in byte order so a
    // listing is the same on every file system. False when nothing matches.
    bool List(const std::string& pattern);

    int Count() const { return static_cast<int>(m_names.size()); }
    // The i-th name; "" when i is out of range.
    std::string GetName(int index) const;
    // The pattern's folder (up to and including its last "\") followed by the
    // i-th name.
    std::string GetPath(int index) const;
    const std::string& GetFolder() const { return m_folder; }

private:
    std::string m_folder;
    std::vector<std::string> m_names;
};
