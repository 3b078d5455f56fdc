#include "core/DiskPath.h"

#include "core/String.h"

#include <filesystem>
#include <system_error>

namespace
{
// The entry of folder whose name matches component without regard to letter
// case, or empty. Ties go to the first name in byte order, so the choice does
// not depend on the order the directory happens to list.
std::string FindNoCase(const std::filesystem::path& folder, const std::string& component)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, error);
    std::string best;
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (String::EqualsNoCase(name, component) && (best.empty() || name < best))
            best = name;
    }
    return best;
}
}

std::string ToDiskPath(const std::string& path)
{
    std::string slashed = path;
    for (char& c : slashed)
    {
        if (c == '\\')
            c = '/';
    }

    std::error_code error;
    if (slashed.empty() || std::filesystem::exists(slashed, error))
        return slashed;

    // Rebuild the path component by component, keeping the separators as
    // written so that "a//b" or a leading "/" come out unchanged.
    std::string result;
    size_t start = 0;
    bool matching = true;
    while (start <= slashed.size())
    {
        size_t end = slashed.find('/', start);
        if (end == std::string::npos)
            end = slashed.size();
        const std::string component = slashed.substr(start, end - start);
        std::string chosen = component;
        if (matching && !component.empty() && component != "." && component != "..")
        {
            const std::string candidate = result + component;
            if (!std::filesystem::exists(candidate, error))
            {
                const std::string found = FindNoCase(result, component);
                if (found.empty())
                    matching = false;
                else
                    chosen = found;
            }
        }
        result += chosen;
        if (end == slashed.size())
            break;
        result += '/';
        start = end + 1;
    }
    return result;
}
