#pragma once

#include "core/PackFormat.h"
#include "core/Singleton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class File;

// One mounted pack archive.
struct DataFileInfo
{
    std::string path;
    // A disk file, a view onto an entry of another pack, or a MemFile that
    // holds the whole archive.
    std::unique_ptr<File> file;
    // The archive's bytes when it is held in memory (owned by file), else null.
    unsigned char* memory = nullptr;
    int size = 0;
    // The pack whose entry this archive is read through, when it is not
    // held in memory; unmounting that pack unmounts this one too.
    const DataFileInfo* container = nullptr;
    unsigned char header[pack::kHeaderSize] = {};
    std::vector<DataFileEntry> entries;
};

// Every file of the program is opened here. Paths are in the engine's form
// ("<PP>\Texts\English.csv"): shortcuts are expanded, separators normalised
// to single "\", a cached copy may stand in, and the file is served from the
// first mounted pack that holds it, else from disk.
class FileSystem : public Singleton<FileSystem>
{
public:
    struct FoundEntry
    {
        DataFileInfo* pack = nullptr;
        const DataFileEntry* entry = nullptr;
    };

    FileSystem();
    ~FileSystem() override;

    // A name already present logs a warning and still stands twice.
    void AddShortcut(const std::string& name, const std::string& value);
    // Removes every pair of exactly that name.
    void RemoveShortcut(const std::string& name);
    // Empties the shortcuts and the cached-file substitutions; always true.
    bool ClearShortcuts();
    const std::vector<std::pair<std::string, std::string>>& GetShortcuts() const { return m_shortcuts; }

    std::string ResolvePath(const std::string& path) const;
    // Turns folders back into their shortcuts (the editor's file picker).
    std::string UnresolvePath(const std::string& path) const;
    void AddCachedFile(const std::string& from, const std::string& to);

    // Mounts a pack archive, optionally read whole into memory. False (with a
    // logged line) when it is missing, cannot be read or its directory does
    // not fit in it.
    bool AddDataFile(const std::string& path, bool holdInMemory);
    void RemoveDataFile(const std::string& path);
    const std::vector<std::unique_ptr<DataFileInfo>>& GetDataFiles() const { return m_dataFiles; }

    // A new file, or null when the path is neither in a pack (reading only,
    // when lookInPacks) nor on disk. Hand it back with Close.
    File* Open(const std::string& path, const char* mode, bool lookInPacks = true);
    File* OpenRead(const std::string& path, bool lookInPacks = true) { return Open(path, "rb", lookInPacks); }
    File* OpenWrite(const std::string& path, bool lookInPacks = true) { return Open(path, "wb", lookInPacks); }
    File* OpenReadText(const std::string& path, bool lookInPacks = true) { return Open(path, "r", lookInPacks); }
    File* OpenWriteText(const std::string& path, bool lookInPacks = true) { return Open(path, "w", lookInPacks); }
    // Closes and destroys the file; returns the close's result.
    bool Close(File* file);

    bool Exists(const std::string& path);
    // The path when it exists, else the same path under the neighbouring
    // shortcut ("<PP>" <-> "<CP>", "<LP>" <-> "<CLP>") when that exists,
    // else "".
    std::string FindWithFallback(const std::string& path);

    // Disk files only: renames a file, replacing one already at the new
    // path in a single step (so a reader sees the old or the new file, never
    // a half-written one). False when the rename failed.
    bool Rename(const std::string& from, const std::string& to);
    // Disk files only: deletes the file; false when there was none to delete.
    bool Remove(const std::string& path);

    enum class WriteResult
    {
        kWritten,
        kNotCreated, // the file beside could not be opened
        kNotWritten, // write answered false
        kNotClosed,  // the close failed: the disk did not take the data
        kNotMoved,   // the file could not be moved over the path
    };
    // Disk files only: writes the file beside its place ("<path>.tmp", opened
    // with mode) through write, which answers whether all of it was written,
    // and moves it over the path only once that and the close succeeded. A
    // failed write (a full disk, a folder in the way) leaves the file under
    // the name as it was, and no part of a file is ever left to be read later
    // as a whole one. beforeMove, when given, runs once the file beside is
    // complete, just before it is moved (to set the present file aside). The
    // caller logs the failure its own way.
    WriteResult WriteReplacing(const std::string& path, const char* mode, const std::function<bool(File&)>& write,
                               const std::function<void()>& beforeMove = nullptr);

    FoundEntry FindInDataFiles(const std::string& resolvedPath) const;
    const DataFileEntry* FindEntry(const DataFileInfo& pack, const std::string& resolvedPath) const;

    static uint32_t Hash(const char* name) { return pack::NameHash(name); }

private:
    // The name on this disk of an engine path, as StdFile opens it.
    std::string DiskName(const std::string& path) const;
    std::string FindCachedFile(const std::string& path) const;
    bool ReadDirectory(DataFileInfo& info);
    void RemoveDataFileRecord(const DataFileInfo* info);

    std::vector<std::unique_ptr<DataFileInfo>> m_dataFiles;
    std::vector<std::pair<std::string, std::string>> m_shortcuts;
    std::vector<std::pair<std::string, std::string>> m_cachedFiles;
};
