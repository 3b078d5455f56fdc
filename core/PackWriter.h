#pragma once

#include <string>
#include <vector>

// Writing pack archives, for the pack tool and for tests; the layout is the
// one the FileSystem reads (PackFormat.h).
struct PackSource
{
    // The entry's path relative to the archive's root, "\" or "/" separated.
    std::string name;
    std::vector<unsigned char> data;
};

// Builds the archive's bytes: names in lower case with "\" separators, the
// entries in name order, their data one after another behind the directory.
// False with a reason for an empty, too long (over 103 characters) or
// duplicate name, or an archive of 2 GiB or more.
bool BuildPackArchive(std::vector<PackSource> entries, std::vector<unsigned char>& archive, std::string& error);

// Every file under folder (a disk path), named by its path relative to it.
// A file or folder whose name matches one of leaveOut ("*" and "?" as
// wildcards, in any letter case) is left out, a folder with all it holds.
bool CollectPackSources(const std::string& folder, std::vector<PackSource>& entries, std::string& error,
                        const std::vector<std::string>& leaveOut = {});

// Packs every file under folder into the archive file (disk paths), creating
// the archive's folder when it is missing, leaving out what
// CollectPackSources leaves out.
bool WritePackArchive(const std::string& folder, const std::string& archivePath, std::string& error,
                      const std::vector<std::string>& leaveOut = {});
// Only the given subfolders of folder, their entries named from folder on
// ("data" gives "data\pc\config.txt"), leaving out what CollectPackSources
// leaves out.
bool WritePackArchive(const std::string& folder, const std::vector<std::string>& subfolders,
                      const std::string& archivePath, std::string& error,
                      const std::vector<std::string>& leaveOut = {});
// The entries as they are; the archive is written beside its place and
// renamed over it when complete.
bool WritePackArchive(std::vector<PackSource> entries, const std::string& archivePath, std::string& error);
