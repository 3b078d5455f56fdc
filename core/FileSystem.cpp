/*
 * Turns engine paths into real ones and serves files from mounted packs or from disk. Open runs a
 * path through ResolvePath, asks the packs in mount order when reading, and falls back to a disk
 * file. AddDataFile uses the same Open, so one pack can sit inside another; the container pointer
 * records that link and RemoveDataFileRecord follows it. Shortcuts have to be added before the
 * paths that use them are resolved. WriteReplacing builds on Open, Close, Rename and Remove to
 * swap a finished file into place.
 */
#include "core/FileSystem.h"

#include "core/Debug.h"
#include "core/DiskPath.h"
#include "core/File.h"
#include "core/FileUtil.h"
#include "core/String.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

namespace
{
// Starting capacities, not limits: the vectors grow past them.
constexpr size_t kReservedShortcuts = 10;
constexpr size_t kReservedCachedFiles = 75;

// Needed because shortcut values may end in a separator: "<SP>\a.sav" with "<SP>" = "Save\"
// expands to "Save\\a.sav", which becomes "Save\a.sav" here.
void CollapseBackslashes(std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path)
    {
        // The test looks at the last character kept, not the last one read, so a run of any length
        // shrinks to one.
        if (c == '\\' && !out.empty() && out.back() == '\\')
            continue;
        out += c;
    }
    path.swap(out);
}

// Cuts the pointer to 32 bits to suit %x. It serves the log line in AddDataFile and is no key: two
// files may share a value on a 64-bit build.
unsigned int FileIdentifier(const File* file)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(file));
}
}

FileSystem::FileSystem()
{
    m_shortcuts.reserve(kReservedShortcuts);
    m_cachedFiles.reserve(kReservedCachedFiles);
}

// Defaulted here because the header only forward-declares File, and destroying the packs'
// unique_ptr<File> needs the complete type.
FileSystem::~FileSystem() = default;

// ---------------------------------------------------------------- shortcuts

void FileSystem::AddShortcut(const std::string& name, const std::string& value)
{
    for (const auto& pair : m_shortcuts)
    {
        if (pair.first == name)
        {
            DebugPrintf("WARNING: Shortcut %s already in list. Remove it first\n", name.c_str());
            break;
        }
    }
    // Stored with "\" because UnresolvePath converts its path the same way before searching for
    // this value.
    std::string folder = value;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    m_shortcuts.emplace_back(name, folder);
}

void FileSystem::RemoveShortcut(const std::string& name)
{
    std::erase_if(m_shortcuts, [&name](const auto& pair) { return pair.first == name; });
}

bool FileSystem::ClearShortcuts()
{
    m_shortcuts.clear();
    m_cachedFiles.clear();
    return true;
}

// With "<PP>" = "data\game", "<PP>/Texts//a.csv" becomes "data\game/Texts//a.csv", then
// "data\game\Texts\a.csv". Shortcuts are tried in the order they were added. An unknown shortcut
// stays in the path as plain text.
std::string FileSystem::ResolvePath(const std::string& path) const
{
    std::string resolved = path;
    // Two passes: a shortcut used twice, or a value holding another shortcut,
    // is expanded in the second.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto& pair : m_shortcuts)
            String::Replace(resolved, pair.first, pair.second);
    }
    // Separators are unified before collapsing, so that a mixed pair such as "\/" also ends up as
    // one "\".
    std::replace(resolved.begin(), resolved.end(), '/', '\\');
    CollapseBackslashes(resolved);
    // Looked up last, since the cached names are compared with the finished form of the path. The
    // substitute is returned as it was given, without another expansion.
    return FindCachedFile(resolved);
}

// The reverse of ResolvePath in one pass, without the cached files. With "<SP>" = "Save\",
// "Save/a.sav" becomes "<SP>a.sav": the separator belongs to the value and goes with it.
std::string FileSystem::UnresolvePath(const std::string& path) const
{
    // Paths from this platform's file picker arrive with "/".
    std::string unresolved = path;
    std::replace(unresolved.begin(), unresolved.end(), '/', '\\');
    for (const auto& pair : m_shortcuts)
        String::Replace(unresolved, pair.second, pair.first);
    CollapseBackslashes(unresolved);
    return unresolved;
}

// from is kept as given, so to be found it must already have the form ResolvePath produces:
// shortcuts expanded and single "\". Letter case does not matter.
void FileSystem::AddCachedFile(const std::string& from, const std::string& to)
{
    DebugPrintf("FileSystem::AddCachedFile %s -> %s\n", from.c_str(), to.c_str());
    m_cachedFiles.emplace_back(from, to);
}

std::string FileSystem::FindCachedFile(const std::string& path) const
{
    // The first match wins, so a second pair with the same from has no effect while the first
    // stands.
    for (const auto& pair : m_cachedFiles)
    {
        if (String::EqualsNoCase(pair.first, path))
        {
            DebugPrintf("FindCachedFile: Found cached file: %s -> %s\n", path.c_str(), pair.second.c_str());
            return pair.second;
        }
    }
    return path;
}

// ---------------------------------------------------------------- packs

bool FileSystem::AddDataFile(const std::string& path, bool holdInMemory)
{
    DebugPrintf("Calling FileSystem::AddDataFile: %s (memory cached %d)\n", path.c_str(), holdInMemory ? 1 : 0);
    // This resolved form is also the key that RemoveDataFile compares, so both calls must see the
    // same shortcuts.
    const std::string resolved = ResolvePath(path);
    if (!Exists(resolved))
    {
        DebugPrintf("Datafile %s not found!!\n", resolved.c_str());
        return false;
    }

    // Until the push_back at the end, info is the sole owner of what gets loaded; an early return
    // frees it.
    auto info = std::make_unique<DataFileInfo>();
    info->path = resolved;

    File* source = Open(resolved, "rb", true);
    if (source == nullptr)
    {
        // A pack that is there but cannot be read (no permission, say) is
        // left unmounted with a logged error rather than ending the program:
        // the caller sees the failure and loose files still resolve.
        DebugError("could not open datafile %s\n", resolved.c_str());
        return false;
    }
    const int size = source->size();
    if (holdInMemory && size > 0)
    {
        // Running out of memory is no failure here: with a null block the pack is mounted through
        // its file instead.
        unsigned char* block = new (std::nothrow) unsigned char[static_cast<size_t>(size)];
        if (block != nullptr)
        {
            source->seek(0, File::kSeekSet);
            if (source->read(block, size) == size)
            {
                auto memory = std::make_unique<MemFile>();
                // From here the MemFile owns the block; info->memory is a second, non-owning
                // pointer that Open uses to hand out views.
                memory->attach(block, size, true);
                info->memory = block;
                info->file = std::move(memory);
            }
            else
            {
                // After a short read the pack falls back to file access too. The moved read
                // position does no harm, as ReadDirectory seeks to the start.
                delete[] block;
            }
        }
    }
    if (info->file == nullptr)
    {
        // The source stays open for the life of the mount and now belongs to info, so it must not
        // go through Close. The container is null when the pack came from disk.
        info->file.reset(source);
        info->container = FindInDataFiles(resolved).pack;
    }
    else
    {
        // The bytes are copied, so the source can go. The container stays null, and unmounting an
        // outer pack leaves this one mounted.
        Close(source);
    }
    info->size = size;

    if (!ReadDirectory(*info))
        return false;

    DebugPrintf("  entries in datafile: %d info->dataFile: %x \n", pack::ReadInt32(info->header + pack::kCountOffset),
                FileIdentifier(info->file.get()));
    // The records are held by pointer, so their addresses survive growth of the vector. Container
    // links and FoundEntry depend on that.
    m_dataFiles.push_back(std::move(info));
    return true;
}

// Fills header and entries from info.file and checks them against info.size, so file and size must
// be set first. False rejects the pack as a whole; a single bad entry is merely skipped.
bool FileSystem::ReadDirectory(DataFileInfo& info)
{
    File& file = *info.file;
    const char* name = info.path.c_str();
    if (info.size < pack::kHeaderSize || !file.seek(0, File::kSeekSet) ||
        file.read(info.header, pack::kHeaderSize) != pack::kHeaderSize)
    {
        DebugError("FileSystem::AddDataFile: %s is too short for a datafile header (%d bytes)\n", name, info.size);
        return false;
    }
    const int32_t count = pack::ReadInt32(info.header + pack::kCountOffset);
    // Computed in 64 bits so that a huge count cannot wrap round and pass the check. The check
    // also comes before the allocation, which bounds it by the size of the pack.
    const long long directoryEnd = pack::kHeaderSize + static_cast<long long>(count) * pack::kEntrySize;
    if (count < 0 || directoryEnd > info.size)
    {
        DebugError("FileSystem::AddDataFile: the directory of %s does not fit in it (%d entries, %d bytes)\n", name,
                   count, info.size);
        return false;
    }

    std::vector<unsigned char> directory(static_cast<size_t>(count) * pack::kEntrySize);
    // Continues where the header read stopped: the directory follows the header directly.
    if (count > 0 && file.read(directory.data(), static_cast<int>(directory.size())) != static_cast<int>(directory.size()))
    {
        DebugError("FileSystem::AddDataFile: could not read the directory of %s\n", name);
        return false;
    }
    info.entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const DataFileEntry entry = pack::DecodeEntry(directory.data() + static_cast<size_t>(i) * pack::kEntrySize);
        // In a pack of 1000 bytes, offset 900 with size 100 ends at 1000 and is kept, while size
        // 200 ends at 1100 and is skipped. The sum is 64-bit because two large ints could
        // overflow. Afterwards entries may hold fewer items than the header's count.
        if (entry.offset < 0 || entry.size < 0 ||
            static_cast<long long>(entry.offset) + entry.size > static_cast<long long>(info.size))
        {
            DebugError("FileSystem::AddDataFile: entry %s of %s lies outside the datafile (offset %d, size %d), skipped\n",
                       entry.name, name, entry.offset, entry.size);
            continue;
        }
        info.entries.push_back(entry);
    }
    return true;
}

void FileSystem::RemoveDataFile(const std::string& path)
{
    DebugPrintf("FileSystem::RemoveDataFile: %s\n", path.c_str());
    const std::string resolved = ResolvePath(path);
    // An exact comparison, letter case included, unlike the lookup of entries inside a pack.
    const auto it = std::find_if(m_dataFiles.begin(), m_dataFiles.end(),
                                 [&resolved](const auto& info) { return info->path == resolved; });
    if (it == m_dataFiles.end())
    {
        DebugWarning("FileSystem::RemoveDataFile <%s> not found\n", path.c_str());
        return;
    }
    RemoveDataFileRecord(it->get());
}

// Unmounts the packs read through this one first, by recursion. If A holds B and B holds C,
// removing A erases C, then B, then A. On return info points to a destroyed record.
void FileSystem::RemoveDataFileRecord(const DataFileInfo* info)
{
    // Archives read through this one would read freed memory afterwards.
    for (;;)
    {
        // The search restarts on each round because the recursive call erases from the vector and
        // invalidates iterators.
        const auto inner = std::find_if(m_dataFiles.begin(), m_dataFiles.end(),
                                        [info](const auto& other) { return other->container == info; });
        if (inner == m_dataFiles.end())
            break;
        DebugWarning("FileSystem::RemoveDataFile: %s is inside %s, removed as well\n", (*inner)->path.c_str(),
                     info->path.c_str());
        RemoveDataFileRecord(inner->get());
    }
    const auto it = std::find_if(m_dataFiles.begin(), m_dataFiles.end(),
                                 [info](const auto& other) { return other.get() == info; });
    if (it == m_dataFiles.end())
        return;
    (*it)->file->close();
    // Destroys the record with its file and memory. Files that Open handed out from this pack
    // refer to both, so they have to be closed before.
    m_dataFiles.erase(it);
}

// The path is lowered before hashing and comparing, so an entry matches only if the directory
// stores its name in lower case. The pointer returned lives as long as the pack stays mounted.
const DataFileEntry* FileSystem::FindEntry(const DataFileInfo& pack, const std::string& resolvedPath) const
{
    std::string lower = resolvedPath;
    String::MakeLower(lower);
    const uint32_t hash = Hash(lower.c_str());
    for (const DataFileEntry& entry : pack.entries)
    {
        // The hash rules out most entries cheaply; the name comparison settles collisions.
        if (entry.hash == hash && lower == entry.name)
            return &entry;
    }
    return nullptr;
}

// Mount order is priority: when two packs hold the same name, the one added first serves it.
FileSystem::FoundEntry FileSystem::FindInDataFiles(const std::string& resolvedPath) const
{
    for (const auto& info : m_dataFiles)
    {
        if (const DataFileEntry* entry = FindEntry(*info, resolvedPath))
            return {info.get(), entry};
    }
    return {};
}

// ---------------------------------------------------------------- opening

File* FileSystem::Open(const std::string& path, const char* mode, bool lookInPacks)
{
    std::string resolved = ResolvePath(path);
    // The "X:" prefix is dropped before the lookup, so "X:\a.bmp" is searched for as "\a.bmp" in
    // packs and on disk.
    if (resolved.compare(0, 2, "X:") == 0)
        resolved.erase(0, 2);

    // Modes beginning with "w" or "a" skip the packs and go to disk, even with lookInPacks set.
    if (lookInPacks && mode != nullptr && mode[0] == 'r')
    {
        const FoundEntry found = FindInDataFiles(resolved);
        if (found.entry != nullptr)
        {
            if (found.pack->memory != nullptr)
            {
                auto* file = new MemFile();
                // A view into the pack's block; false leaves ownership with the pack.
                file->attach(found.pack->memory + found.entry->offset, found.entry->size, false);
                return file;
            }
            // Reads through the pack's own File, limited to the entry's offset and size.
            return new DataFile(found.pack->file.get(), found.entry->offset, found.entry->size);
        }
    }

    auto* file = new StdFile();
    if (file->open(resolved.c_str(), mode))
        return file;
    delete file;
    return nullptr;
}

bool FileSystem::Close(File* file)
{
    if (file == nullptr)
        return false;
    // The file is destroyed even when its close fails, so the pointer is dead after this call
    // whatever the result.
    const bool result = file->close();
    delete file;
    return result;
}

// A disk file counts as existing when it can be opened for reading; one without read permission is
// reported as missing.
bool FileSystem::Exists(const std::string& path)
{
    if (FindInDataFiles(ResolvePath(path)).entry != nullptr)
        return true;
    File* file = Open(path, "rb", true);
    if (file == nullptr)
        return false;
    Close(file);
    return true;
}

// Returns the path still with its shortcut, ready for Open. "<PP>\a.bmp" is tried as given, then
// as "<CP>\a.bmp".
std::string FileSystem::FindWithFallback(const std::string& path)
{
    if (Exists(path))
        return path;
    std::string substitute;
    if (path.compare(0, 4, "<PP>") == 0)
        substitute = "<CP>" + path.substr(4);
    else if (path.compare(0, 4, "<LP>") == 0)
        substitute = "<CLP>" + path.substr(4);
    else if (path.compare(0, 4, "<CP>") == 0)
        substitute = "<PP>" + path.substr(4);
    else if (path.compare(0, 5, "<CLP>") == 0)
        substitute = "<LP>" + path.substr(5);
    if (!substitute.empty() && Exists(substitute))
        return substitute;
    return "";
}

// Follows the same steps as Open, so that Rename and Remove act on the file Open would have
// written.
std::string FileSystem::DiskName(const std::string& path) const
{
    std::string resolved = ResolvePath(path);
    if (resolved.compare(0, 2, "X:") == 0)
        resolved.erase(0, 2);
    return ToDiskPath(resolved);
}

bool FileSystem::Rename(const std::string& from, const std::string& to)
{
    // The error_code overload reports failure by value instead of throwing.
    std::error_code error;
    std::filesystem::rename(DiskName(from), DiskName(to), error);
    return !error;
}

bool FileSystem::Remove(const std::string& path)
{
    std::error_code error;
    return std::filesystem::remove(DiskName(path), error);
}

FileSystem::WriteResult FileSystem::WriteReplacing(const std::string& path, const char* mode,
                                                   const std::function<bool(File&)>& write,
                                                   const std::function<void()>& beforeMove)
{
    const std::string temporary = path + ".tmp";
    File* file = Open(temporary, mode, false);
    if (file == nullptr)
        return WriteResult::kNotCreated;
    // Whatever write answers, the file is closed next, so it is no longer held open when it is
    // moved or removed.
    const bool written = write(*file);
    // The close is where a full disk is noticed for a small file.
    const bool closed = Close(file);
    WriteResult result = WriteResult::kWritten;
    if (!written)
        result = WriteResult::kNotWritten;
    else if (!closed)
        result = WriteResult::kNotClosed;
    else
    {
        // Runs after a successful close, yet the move can still fail: with kNotMoved, beforeMove
        // has already done its work.
        if (beforeMove)
            beforeMove();
        if (!Rename(temporary, path))
            result = WriteResult::kNotMoved;
    }
    // Covers the failed move as well, so no ".tmp" file is meant to stay behind.
    if (result != WriteResult::kWritten)
        Remove(temporary);
    return result;
}

// ---------------------------------------------------------------- FileUtil

int FileUtil::FileLength(const std::string& path)
{
    FileSystem* fileSystem = FileSystem::Instance();
    // A pack entry's size comes from the directory in memory, without opening anything.
    const FileSystem::FoundEntry found = fileSystem->FindInDataFiles(fileSystem->ResolvePath(path));
    if (found.entry != nullptr)
        return found.entry->size;
    File* file = fileSystem->Open(path, "rb", true);
    if (file == nullptr)
    {
        DebugWarning("FileUtil::FileLength: file not found: %s\n", path.c_str());
        // An empty file also gives 0; the warning is what tells the two apart.
        return 0;
    }
    const int size = file->size();
    fileSystem->Close(file);
    return size;
}
