/*
 * Collects the names in one folder that match a wildcard pattern, skipping subfolders; each List
 * call replaces the stored folder and sorted names that GetName and GetPath read by index.
 */
#include "core/FileList.h"

#include "core/DiskPath.h"
#include "core/String.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

bool FileList::List(const std::string& pattern)
{
    m_names.clear();
    // Only a backslash splits: "data\pc\*.txt" gives folder "data\pc\" and name pattern "*.txt".
    const size_t slash = pattern.find_last_of('\\');
    m_folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // "*.*" meant every file on the original platform, also names without a dot.
    if (namePattern == "*.*")
        namePattern = "*";

    // Folders written for Windows are found whatever their letter case.
    const std::string diskFolder = m_folder.empty() ? std::string(".") : ToDiskPath(m_folder);

    std::error_code error;
    std::filesystem::directory_iterator it(diskFolder, error);
    if (error)
        return false;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error))
    {
        if (error)
            break;
        // An entry whose kind cannot be determined counts as a file.
        std::error_code kindError;
        if (it->is_directory(kindError))
            continue;
        const std::string name = it->path().filename().string();
        if (WildcardMatchNoCase(namePattern.c_str(), name.c_str()))
            m_names.push_back(name);
    }
    // Directory order is unspecified; sorting by bytes keeps indexes repeatable.
    std::sort(m_names.begin(), m_names.end());
    return !m_names.empty();
}

std::string FileList::GetName(int index) const
{
    if (index < 0 || index >= Count())
        return std::string();
    return m_names[static_cast<size_t>(index)];
}

std::string FileList::GetPath(int index) const
{
    if (index < 0 || index >= Count())
        return std::string();
    // The folder keeps the pattern's spelling, not the disk's, so opening the path on disk needs
    // ToDiskPath again, as StdFile::open does.
    return m_folder + m_names[static_cast<size_t>(index)];
}
