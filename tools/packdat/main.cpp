#include "core/PackWriter.h"

#include <cstdio>
#include <string>
#include <vector>

// pwpack <folder> <archive.dat> [subfolder...]: packs every file under the
// folder (or only under the given subfolders of it) into a pack archive the
// game mounts; entries are named by their path relative to the folder, in
// lower case with "\" separators.
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: pwpack <folder> <archive.dat> [subfolder...]\n");
        return 2;
    }
    std::string error;
    const std::vector<std::string> subfolders(argv + 3, argv + argc);
    const bool written = subfolders.empty() ? WritePackArchive(argv[1], argv[2], error)
                                            : WritePackArchive(argv[1], subfolders, argv[2], error);
    if (!written)
    {
        std::fprintf(stderr, "pwpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
