/*
 * Routes the RenderWare kit's file access through the engine's FileSystem in two ways: global
 * hooks that open or look up files by name, and custom streams wrapped around a File that is
 * already open. RwInstallFileSystem puts the hooks in place and keeps the earlier ones for
 * RwUninstallFileSystem to restore. In both ways the wrapper owns its File and gives it back to
 * FileSystem when closed.
 */
#include "graphics/RenderWareFileSystem.h"

#include "core/Debug.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "platform/rw/RwStream.h"

#include <cstring>
#include <string>

namespace
{
// The custom stream's data: the callback record and the file it owns.
struct FileStreamData
{
    RwStreamCustom custom{};
    File* file = nullptr;
};

// Also frees the block that contains the RwStreamCustom, so the pointer from MakeFileStream is
// dead after this call.
RwBool FileStreamClose(void* data)
{
    FileStreamData* stream = static_cast<FileStreamData*>(data);
    FileSystem::Instance()->Close(stream->file);
    delete stream;
    return true;
}

RwUInt32 FileStreamRead(void* data, void* buffer, RwUInt32 length)
{
    const int read = static_cast<FileStreamData*>(data)->file->read(buffer, static_cast<int>(length));
    // A negative result must not reach the unsigned return type, where -1 would read as 4294967295
    // bytes.
    return read > 0 ? static_cast<RwUInt32>(read) : 0;
}

RwBool FileStreamWrite(void* data, const void* buffer, RwUInt32 length)
{
    // A partial write counts as failure.
    return static_cast<FileStreamData*>(data)->file->write(buffer, static_cast<int>(length)) ==
           static_cast<int>(length);
}

RwBool FileStreamSkip(void* data, RwUInt32 offset)
{
    static_cast<FileStreamData*>(data)->file->seek(static_cast<int>(offset), File::kSeekCur);
    return true;
}

int64_t FileStreamSize(void* data)
{
    File* file = static_cast<FileStreamData*>(data)->file;
    // Bytes left from the current position, not the whole size: 100 bytes with 30 already read
    // gives 70.
    return static_cast<int64_t>(file->size()) - file->tell();
}

// A file of the engine's file system behind the kit's file interface.
class EngineFile final : public RwFile
{
public:
    explicit EngineFile(File* file) : m_file(file) {}
    ~EngineFile() override { Close(); }
    bool Close() override
    {
        // Clearing the pointer makes closing repeatable: the destructor after an explicit Close
        // finds null and does nothing.
        const bool closed = m_file == nullptr || FileSystem::Instance()->Close(m_file);
        m_file = nullptr;
        return closed;
    }
    size_t Read(void* buffer, size_t length) override
    {
        const int read = m_file->read(buffer, static_cast<int>(length));
        return read > 0 ? static_cast<size_t>(read) : 0;
    }
    size_t Write(const void* buffer, size_t length) override
    {
        const int written = m_file->write(buffer, static_cast<int>(length));
        return written > 0 ? static_cast<size_t>(written) : 0;
    }
    bool Seek(long offset, int origin) override
    {
        // An unknown origin is logged and the offset is then taken from the start of the file.
        if (origin < File::kSeekSet || origin > File::kSeekEnd)
        {
            DebugError("TarnwickFileSystem::SetPosition: Illegal Seek mode (%d)\n", origin);
            origin = File::kSeekSet;
        }
        return m_file->seek(static_cast<int>(offset), origin);
    }
    long Tell() override { return m_file->tell(); }
    long Size() override { return m_file->size(); }
    bool Eof() override { return m_file->eof(); }

private:
    File* m_file;
};

constexpr const char* kEngineDevice = "TWK:";
constexpr const char* kPassThroughDevice = "RW:";

bool g_installed = false;
// The saved hooks have meaning only while g_installed is true.
RwFileOpenHook g_previousOpen = nullptr;
RwFileExistsHook g_previousExists = nullptr;

bool HasPrefix(const char* path, const char* prefix)
{
    return std::strncmp(path, prefix, std::strlen(prefix)) == 0;
}

std::unique_ptr<RwFile> OpenThroughFileSystem(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    // Shortcuts are resolved first: they may themselves hold a device name.
    std::string resolved = FileSystem::Instance()->ResolvePath(path);
    // Only the pass-through device turns the pack search off: "RW:a.txt" and "TWK:a.txt" both open
    // "a.txt", but the first with lookInPacks false. A path without a device is treated like the
    // second.
    bool lookInPacks = true;
    if (HasPrefix(resolved.c_str(), kPassThroughDevice))
    {
        resolved.erase(0, std::strlen(kPassThroughDevice));
        lookInPacks = false;
    }
    else if (HasPrefix(resolved.c_str(), kEngineDevice))
        resolved.erase(0, std::strlen(kEngineDevice));
    File* file = FileSystem::Instance()->Open(resolved, mode, lookInPacks);
    if (file == nullptr)
    {
        DebugPrintf("TarnwickFileSystem open failed\n");
        return nullptr;
    }
    // From here the EngineFile owns the file and closes it when the kit lets go of it.
    return std::make_unique<EngineFile>(file);
}

bool ExistsThroughFileSystem(const char* path)
{
    if (path == nullptr)
        return false;
    // The device is stripped from the path as given, and both devices lead to the same lookup.
    std::string name = path;
    if (HasPrefix(path, kPassThroughDevice))
        name.erase(0, std::strlen(kPassThroughDevice));
    else if (HasPrefix(path, kEngineDevice))
        name.erase(0, std::strlen(kEngineDevice));
    return FileSystem::Instance()->Exists(name);
}
}

// Takes over the file. The result points into a larger heap block, so it must be released through
// sfnclose and not deleted directly.
RwStreamCustom* MakeFileStream(File* file)
{
    FileStreamData* data = new FileStreamData;
    data->file = file;
    data->custom.sfnclose = FileStreamClose;
    data->custom.sfnread = FileStreamRead;
    data->custom.sfnwrite = FileStreamWrite;
    data->custom.sfnskip = FileStreamSkip;
    data->custom.sfnremaining = FileStreamSize;
    // The callbacks get this pointer back and cast it to FileStreamData, so it must be the whole
    // block.
    data->custom.data = data;
    return &data->custom;
}

MemFile* CreateMemFile(unsigned char* block, int size)
{
    MemFile* file = new MemFile;
    file->attach(block, size, true);
    return file;
}

void RwInstallFileSystem()
{
    // A second install would save these hooks as the previous ones, and uninstalling could no
    // longer bring back the originals.
    if (g_installed)
        DebugFatal("PassthroughFSystemInit: File system already registered (%s)\n", "RW");
    g_previousOpen = RwSetFileOpenHook(OpenThroughFileSystem);
    g_previousExists = RwSetFileExistsHook(ExistsThroughFileSystem);
    g_installed = true;
}

void RwUninstallFileSystem()
{
    // Without an install the saved hooks may still be null, and setting them would displace
    // whatever is in place.
    if (!g_installed)
        return;
    RwSetFileOpenHook(g_previousOpen);
    RwSetFileExistsHook(g_previousExists);
    g_installed = false;
}

bool RwFileSystemInstalled()
{
    return g_installed;
}
