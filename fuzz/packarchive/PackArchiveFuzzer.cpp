#include "core/File.h"
#include "core/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// Mounts arbitrary bytes as a pack archive, on disk and held in memory, and
// reads every entry it accepts: nothing may be read outside the archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One file per process, so several runs (fuzzing jobs, test builds) never
    // share it; removed when the process ends.
    struct ScratchFile
    {
        std::string path = (std::filesystem::temp_directory_path() /
                            ("purrwoof-fuzz-packarchive-" + std::to_string(std::random_device()()) + ".dat"))
                               .string();
        ~ScratchFile()
        {
            std::error_code error;
            std::filesystem::remove(path, error);
        }
    };
    static const ScratchFile scratch;
    const std::string& path = scratch.path;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileSystem* fileSystem = FileSystem::Instance();
    for (const bool inMemory : {false, true})
    {
        if (!fileSystem->AddDataFile(path, inMemory))
            continue;
        const DataFileInfo& info = *fileSystem->GetDataFiles().back();
        for (const DataFileEntry& entry : info.entries)
        {
            File* file = fileSystem->OpenRead(entry.name);
            if (file == nullptr)
                continue;
            char buffer[512];
            file->readLine(buffer, sizeof(buffer));
            file->seek(-1, File::kSeekEnd);
            while (file->read(buffer, sizeof(buffer)) > 0)
            {
            }
            fileSystem->Close(file);
        }
        fileSystem->RemoveDataFile(path);
    }
    return 0;
}
