#include "core/PackWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// pwpack [--leave-out <name>]... <folder> <archive.dat> [subfolder...]:
// packs every file under the folder (or only under the given subfolders of
// it) into a pack archive the game mounts; entries are named by their path
// relative to the folder, in lower case with "\" separators. A file or
// folder whose name matches a --leave-out name ("*" and "?" as wildcards, in
// any letter case) stays out of the archive, a folder with all it holds.
int main(int argc, char** argv)
{
    std::vector<std::string> leaveOut;
    int first = 1;
    while (first + 1 < argc && std::strcmp(argv[first], "--leave-out") == 0)
    {
        leaveOut.emplace_back(argv[first + 1]);
        first += 2;
    }
    if (argc - first < 2 || std::strncmp(argv[first], "--", 2) == 0)
    {
        std::fprintf(stderr, "usage: pwpack [--leave-out <name>]... <folder> <archive.dat> [subfolder...]\n");
        return 2;
    }
    const char* folder = argv[first];
    const char* archive = argv[first + 1];
    const std::vector<std::string> subfolders(argv + first + 2, argv + argc);
    std::string error;
    const bool written = subfolders.empty() ? WritePackArchive(folder, archive, error, leaveOut)
                                            : WritePackArchive(folder, subfolders, archive, error, leaveOut);
    if (!written)
    {
        std::fprintf(stderr, "pwpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
