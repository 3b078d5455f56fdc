#include "framework/BackupMemory.h"

#include "core/Debug.h"
#include "core/DiskPath.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

std::string EepromMemory::FileName(int offset)
{
    char name[64];
    std::snprintf(name, sizeof(name), "<SP>\\PWSaveGame%04x.bin", static_cast<unsigned>(offset));
    return name;
}

bool EepromMemory::Write(int offset, const void* buffer, int size)
{
    const std::string path = FileName(offset);
    if (size < 0 || (buffer == nullptr && size > 0))
    {
        DebugError("EepromMemory::Write: nothing to write to %s\n", path.c_str());
        return false;
    }
    // A save folder that is gone (deleted to start afresh, say) is made
    // again: without it no night could ever be saved.
    const std::filesystem::path folder =
        std::filesystem::path(ToDiskPath(FileSystem::Instance()->ResolvePath(path))).parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        std::filesystem::create_directories(folder, error);
    // The close is where a full disk is noticed; an unchecked close would
    // let an empty file replace a good save.
    using Result = FileSystem::WriteResult;
    const Result result = FileSystem::Instance()->WriteReplacing(
        path, "wb", [buffer, size](File& file) { return file.write(buffer, size) == size; });
    if (result == Result::kWritten)
        return true;
    if (result == Result::kNotCreated)
        DebugError("EepromMemory::Write: could not create %s.tmp, the previous save is kept\n", path.c_str());
    else
        DebugError("EepromMemory::Write: could not write %s (%s), the previous save is kept\n", path.c_str(),
                   result == Result::kNotWritten  ? "short write"
                   : result == Result::kNotClosed ? "the disk did not take the data"
                                                  : "rename failed");
    return false;
}

void EepromMemory::Read(int offset, void* buffer, int size)
{
    if (size <= 0 || buffer == nullptr)
        return;
    FileSystem* fileSystem = FileSystem::Instance();
    File* file = fileSystem->Open(FileName(offset), "rb", true);
    if (file == nullptr)
        return;
    file->read(buffer, size);
    fileSystem->Close(file);
}
