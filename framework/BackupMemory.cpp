#include "framework/BackupMemory.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"

#include <cstdio>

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
    FileSystem* fileSystem = FileSystem::Instance();
    const std::string temporary = path + ".tmp";
    File* file = fileSystem->Open(temporary, "wb", false);
    if (file == nullptr)
    {
        DebugError("EepromMemory::Write: could not create %s, the previous save is kept\n", temporary.c_str());
        return false;
    }
    const bool written = file->write(buffer, size) == size;
    // The close is where a full disk is noticed; an unchecked close would
    // let an empty file replace a good save.
    const bool closed = fileSystem->Close(file);
    if (written && closed && fileSystem->Rename(temporary, path))
        return true;
    fileSystem->Remove(temporary);
    DebugError("EepromMemory::Write: could not write %s (%s), the previous save is kept\n", path.c_str(),
               !written ? "short write" : !closed ? "the disk did not take the data" : "rename failed");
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
