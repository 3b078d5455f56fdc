#pragma once

#include <cstdio>

#define PW_FILE_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))

// The one file interface: the same code reads a file on disk, a block in
// memory or an entry of a mounted pack archive. Files are created by the
// FileSystem and handed back to FileSystem::Close.
class File
{
public:
    // Seek origins.
    static constexpr int kSeekSet = 0;
    static constexpr int kSeekCur = 1;
    static constexpr int kSeekEnd = 2;

    virtual ~File() = default;

    // path and mode as for fopen ("rb", "w", "a", ...).
    virtual bool open(const char* path, const char* mode) = 0;
    // False when the file could not be finished: written bytes that did not
    // reach the disk, or a failed read. The file is closed either way.
    virtual bool close() = 0;
    virtual bool isOpen() = 0;
    // Returns the bytes read; fewer than asked at the end of the file.
    virtual int read(void* buffer, int count) = 0;
    virtual int write(const void* buffer, int count) = 0;
    virtual bool eof() = 0;
    virtual int tell() = 0;
    // True when the new position was taken.
    virtual bool seek(int offset, int origin) = 0;
    virtual int size() = 0;
    // Reads the next line into buffer (at most size - 1 characters, always
    // NUL-terminated) and returns buffer.
    virtual char* readLine(char* buffer, int bufferSize) = 0;
    virtual void printf(const char* format, ...) PW_FILE_PRINTF_FORMAT(2, 3) = 0;
};

// A file on disk through the C runtime's buffered files. The path is in the
// engine's Windows form: "\" becomes "/" and a name missing in the exact
// letter case is found case-insensitively (ToDiskPath). Without "b" in the
// mode a file reads CR LF as LF, as text mode does on Windows.
class StdFile : public File
{
public:
    StdFile() = default;
    ~StdFile() override;
    StdFile(const StdFile&) = delete;
    StdFile& operator=(const StdFile&) = delete;

    bool open(const char* path, const char* mode) override;
    bool close() override;
    bool isOpen() override { return m_handle != nullptr; }
    int read(void* buffer, int count) override;
    int write(const void* buffer, int count) override;
    bool eof() override;
    int tell() override;
    bool seek(int offset, int origin) override;
    int size() override;
    // Keeps the line's newline, as fgets does.
    char* readLine(char* buffer, int bufferSize) override;
    void printf(const char* format, ...) override PW_FILE_PRINTF_FORMAT(2, 3);

private:
    std::FILE* m_handle = nullptr;
    bool m_textMode = false;
};

// A file over a block of memory. The block never grows: reads and writes
// stop at its end and then set the end flag.
class MemFile : public File
{
public:
    MemFile() = default;
    ~MemFile() override;
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    // Never opened by name: always false.
    bool open(const char* path, const char* mode) override;
    bool close() override;
    bool isOpen() override { return m_data != nullptr; }
    int read(void* buffer, int count) override;
    int write(const void* buffer, int count) override;
    bool eof() override { return m_endReached; }
    int tell() override { return m_position; }
    // A position below 0 is refused; one past the end is taken, and the
    // next read there returns nothing.
    bool seek(int offset, int origin) override;
    int size() override { return m_size; }
    // Stores the line without its newline and without a final CR.
    char* readLine(char* buffer, int bufferSize) override;
    // Text longer than 16383 characters is cut.
    void printf(const char* format, ...) override PW_FILE_PRINTF_FORMAT(2, 3);

    // Adopts the block; an owned block must come from new unsigned char[]
    // and is freed on close and destruction. Position and end flag stay.
    virtual bool attach(unsigned char* data, int size, bool owns);

private:
    void Release();

    unsigned char* m_data = nullptr;
    int m_size = 0;
    bool m_owns = true;
    int m_position = 0;
    bool m_endReached = false;
};

// A read-only window onto one entry of a pack archive read through the
// archive's own file (not owned). Valid while the archive stays mounted.
class DataFile : public File
{
public:
    DataFile(File* packFile, int entryOffset, int entrySize);

    bool open(const char* path, const char* mode) override;
    bool close() override;
    bool isOpen() override { return true; }
    int read(void* buffer, int count) override;
    int write(const void* buffer, int count) override;
    bool eof() override { return m_position >= m_entrySize; }
    int tell() override { return m_position; }
    // A position below 0 is refused; an unknown origin raises an alert.
    bool seek(int offset, int origin) override;
    int size() override { return m_entrySize; }
    // Stores the line without its newline; a CR ends the stored text.
    char* readLine(char* buffer, int bufferSize) override;
    void printf(const char* format, ...) override PW_FILE_PRINTF_FORMAT(2, 3);

private:
    File* m_packFile;
    int m_entryOffset;
    int m_entrySize;
    int m_position = 0;
};
