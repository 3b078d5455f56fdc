#pragma once

struct RwStreamCustom;
class File;
class MemFile;

// The renderer kit reads through the engine's FileSystem, so its data also
// benefits from path shortcuts, pack archives and cached-file substitution.
// Two roads: a custom stream over a File the caller opened, and the kit's
// open hook, which serves every file the kit opens by name.

// Callbacks of a custom stream over file (RwStreamOpen with rwSTREAMCUSTOM).
// The stream owns the file: closing it hands the file to FileSystem::Close.
RwStreamCustom* MakeFileStream(File* file);

// A memory file that owns block (allocated with new unsigned char[]).
MemFile* CreateMemFile(unsigned char* block, int size);

// Routes the kit's opens by name through the FileSystem: a plain name (or one
// with the device "TWK:") is resolved and opened from the packs or the disk;
// the device "RW:" resolves shortcuts and opens the disk file only.
void RwInstallFileSystem();
void RwUninstallFileSystem();
bool RwFileSystemInstalled();
