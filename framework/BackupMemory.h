#pragma once

#include <string>

// The save device of the handheld: a small memory addressed by byte offsets.
class BackupMemory
{
public:
    static constexpr int kSize = 8192;

    virtual ~BackupMemory() = default;

    int GetSize() const { return kSize; }

    // True when every byte is stored; on false the previous contents stay.
    virtual bool Write(int offset, const void* buffer, int size) = 0;
    virtual void Read(int offset, void* buffer, int size) = 0;
    // No access is ever left pending on this platform.
    virtual bool IsIdle() { return true; }
};

// The save memory kept in files: every access goes to the file of its offset,
// "<SP>\PWSaveGame%04x.bin", which holds exactly the bytes of the last write
// there. Writes at different offsets never merge.
class EepromMemory : public BackupMemory
{
public:
    // Writes the bytes to a temporary file beside the save and renames it over
    // the save only when every byte is written and the file closed cleanly, so
    // a failed write (full disk, missing folder) keeps the previous save whole.
    // A failure is logged and answered false.
    bool Write(int offset, const void* buffer, int size) override;
    // Reads up to size bytes; the mounted packs are searched first. A missing
    // file leaves the buffer as it was, a shorter one fills only its length.
    void Read(int offset, void* buffer, int size) override;

    static std::string FileName(int offset);
};
