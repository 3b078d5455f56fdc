/*
 * Turns folders of files, or ready-made entries, into one archive file. The folder overloads of
 * WritePackArchive gather sources through CollectPackSources and hand them to the entry overload,
 * which has BuildPackArchive lay out the whole archive in memory before anything is written to
 * disk. Failures travel up as false with the reason in error. Names leave collection with forward
 * slashes and their letter case untouched; BuildPackArchive alone brings them to the stored form.
 */
#include "core/PackWriter.h"

#include "core/PackFormat.h"
#include "core/String.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

bool BuildPackArchive(std::vector<PackSource> entries, std::vector<unsigned char>& archive, std::string& error)
{
    for (PackSource& entry : entries)
    {
        std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        String::MakeLower(entry.name);
        if (entry.name.empty() || entry.name.size() > static_cast<size_t>(pack::kMaxNameLength))
        {
            error = "entry name \"" + entry.name + "\" is empty or longer than " +
                    std::to_string(pack::kMaxNameLength) + " characters";
            return false;
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const PackSource& a, const PackSource& b) { return a.name < b.name; });
    for (size_t i = 1; i < entries.size(); ++i)
    {
        if (entries[i].name == entries[i - 1].name)
        {
            error = "two entries are named \"" + entries[i].name + "\"";
            return false;
        }
    }

    unsigned long long total = pack::kHeaderSize + static_cast<unsigned long long>(entries.size()) * pack::kEntrySize;
    for (const PackSource& entry : entries)
        total += entry.data.size();
    // Offsets and sizes are stored as signed 32-bit numbers, so the whole archive must fit in that
    // range; the sum is kept in a wider type so that it does not wrap before this test.
    if (total > static_cast<unsigned long long>(std::numeric_limits<int32_t>::max()))
    {
        error = "the archive would reach 2 GiB";
        return false;
    }

    archive.assign(static_cast<size_t>(total), 0);
    pack::WriteInt32(archive.data() + pack::kCountOffset, static_cast<int32_t>(entries.size()));
    // Data starts right behind the directory: with two entries of 10 and 5 bytes it begins at 64 +
    // 2 * 128 = 320, the second lies at 330 and the archive ends at 335.
    size_t dataOffset = pack::kHeaderSize + entries.size() * pack::kEntrySize;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        DataFileEntry record;
        // No terminator is copied: the record's name starts zeroed, and the length check above
        // leaves at least one byte spare.
        std::copy(entries[i].name.begin(), entries[i].name.end(), record.name);
        record.offset = static_cast<int32_t>(dataOffset);
        record.size = static_cast<int32_t>(entries[i].data.size());
        pack::EncodeEntry(record, archive.data() + pack::kHeaderSize + i * pack::kEntrySize);
        std::copy(entries[i].data.begin(), entries[i].data.end(), archive.begin() + static_cast<long>(dataOffset));
        dataOffset += entries[i].data.size();
    }
    return true;
}

bool CollectPackSources(const std::string& folder, std::vector<PackSource>& entries, std::string& error,
                        const std::vector<std::string>& leaveOut)
{
    std::error_code code;
    const std::filesystem::path root(folder);
    if (!std::filesystem::is_directory(root, code))
    {
        error = "\"" + folder + "\" is not a folder";
        return false;
    }
    std::filesystem::recursive_directory_iterator it(root, code);
    for (; !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
    {
        const std::string name = it->path().filename().string();
        // Patterns are held against the bare file or folder name, not the path, and the root
        // folder itself is not tested.
        const bool left = std::any_of(leaveOut.begin(), leaveOut.end(), [&name](const std::string& pattern) {
            return WildcardMatchNoCase(pattern.c_str(), name.c_str());
        });
        if (left)
        {
            // Keeps the iterator from descending into a left-out folder; continue alone would skip
            // only the folder's own entry.
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(code))
            continue;
        PackSource source;
        source.name = std::filesystem::relative(it->path(), root, code).generic_string();
        // Read whole: the packed game data is some 90 MB, too much to take
        // a byte at a time.
        const std::uintmax_t size = std::filesystem::file_size(it->path(), code);
        std::ifstream in(it->path(), std::ios::binary);
        if (code || !in)
        {
            error = "cannot read \"" + it->path().string() + "\"";
            return false;
        }
        source.data.resize(static_cast<size_t>(size));
        // Exactly the measured size must arrive and nothing may follow, so a file that shrinks or
        // grows in between is refused rather than packed cut short.
        if (!in.read(reinterpret_cast<char*>(source.data.data()), static_cast<std::streamsize>(size)) ||
            in.peek() != std::ifstream::traits_type::eof())
        {
            error = "cannot read \"" + it->path().string() + "\" whole";
            return false;
        }
        entries.push_back(std::move(source));
    }
    // A failed increment ends the loop just as a finished walk does; only the code tells them
    // apart.
    if (code)
    {
        error = "cannot list \"" + folder + "\": " + code.message();
        return false;
    }
    return true;
}

bool WritePackArchive(const std::string& folder, const std::string& archivePath, std::string& error,
                      const std::vector<std::string>& leaveOut)
{
    std::vector<PackSource> entries;
    if (!CollectPackSources(folder, entries, error, leaveOut))
        return false;
    return WritePackArchive(std::move(entries), archivePath, error);
}

bool WritePackArchive(const std::string& folder, const std::vector<std::string>& subfolders,
                      const std::string& archivePath, std::string& error, const std::vector<std::string>& leaveOut)
{
    std::vector<PackSource> entries;
    for (const std::string& subfolder : subfolders)
    {
        // A fresh list per subfolder, so the prefix below goes only onto this subfolder's files.
        // Overlapping subfolders such as data and data/pc yield some names twice, which
        // BuildPackArchive refuses.
        std::vector<PackSource> found;
        if (!CollectPackSources((std::filesystem::path(folder) / subfolder).string(), found, error, leaveOut))
            return false;
        for (PackSource& source : found)
        {
            source.name = subfolder + "/" + source.name;
            entries.push_back(std::move(source));
        }
    }
    return WritePackArchive(std::move(entries), archivePath, error);
}

bool WritePackArchive(std::vector<PackSource> entries, const std::string& archivePath, std::string& error)
{
    std::vector<unsigned char> archive;
    if (!BuildPackArchive(std::move(entries), archive, error))
        return false;
    std::error_code code;
    const std::filesystem::path parent = std::filesystem::path(archivePath).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, code);
    // Written beside the archive and renamed over it only when complete, so
    // a full disk leaves the previous archive (or none), never a cut one.
    const std::string temporary = archivePath + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    // Closed before the test, because buffered bytes may fail to reach the disk only at this
    // point.
    out.close();
    if (!out.fail())
        std::filesystem::rename(temporary, archivePath, code);
    if (out.fail() || code)
    {
        // A separate code, so the clean-up does not overwrite the reason reported below.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        error = "cannot write \"" + archivePath + "\"" + (code ? ": " + code.message() : std::string());
        return false;
    }
    return true;
}
