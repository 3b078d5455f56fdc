#include "core/PackWriter.h"

#include <cstdio>
#include <string>

// pwpack <folder> <archive.dat>: packs every file under the folder into a
// pack archive the game mounts; entries are named by their path relative to
// the folder, in lower case with "\" separators.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: pwpack <folder> <archive.dat>\n");
        return 2;
    }
    std::string error;
    if (!WritePackArchive(argv[1], argv[2], error))
    {
        std::fprintf(stderr, "pwpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
