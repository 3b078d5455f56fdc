#include "core/File.h"

#include "core/Debug.h"
#include "core/DiskPath.h"
#include "platform/os/FileFinish.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// Formatted output of memory files, like the engine's other fixed buffers.
constexpr int kPrintfBufferSize = 16384;

// The position an origin and offset lead to, or -1 for an unknown origin.
long long SeekTarget(int offset, int origin, int position, int size)
{
    switch (origin)
    {
    case File::kSeekSet:
        return offset;
    case File::kSeekCur:
        return static_cast<long long>(position) + offset;
    case File::kSeekEnd:
        return static_cast<long long>(size) + offset;
    default:
        return -1;
    }
}
}

// ---------------------------------------------------------------- StdFile

StdFile::~StdFile()
{
    close();
}

bool StdFile::open(const char* path, const char* mode)
{
    if (path == nullptr || path[0] == '\0' || mode == nullptr)
        return false;
    close();
    const std::string diskPath = ToDiskPath(path);
    // The C runtime here opens a folder for reading; Windows refuses it, and
    // callers take a successful open to mean that a file exists.
    std::error_code error;
    if (std::filesystem::is_directory(diskPath, error))
        return false;
    m_handle = std::fopen(diskPath.c_str(), mode);
    m_textMode = std::strchr(mode, 'b') == nullptr;
    return m_handle != nullptr;
}

bool StdFile::close()
{
    // A writer must learn that its file is incomplete before it relies on it.
    const bool finished = platform::FinishFile(m_handle);
    m_handle = nullptr;
    return finished;
}

int StdFile::read(void* buffer, int count)
{
    if (m_handle == nullptr || count <= 0)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    if (!m_textMode)
        return static_cast<int>(std::fread(out, 1, static_cast<size_t>(count), m_handle));

    // Text mode: a CR directly before a LF is dropped, so keep reading until
    // the buffer is full or the file ends.
    int stored = 0;
    while (stored < count)
    {
        const size_t got = std::fread(out + stored, 1, static_cast<size_t>(count - stored), m_handle);
        if (got == 0)
            break;
        const int end = stored + static_cast<int>(got);
        int kept = stored;
        for (int i = stored; i < end; ++i)
        {
            if (out[i] == '\r' && i + 1 < end && out[i + 1] == '\n')
                continue;
            out[kept++] = out[i];
        }
        // A CR at the end of the chunk may pair with the next byte.
        if (kept > stored && out[kept - 1] == '\r')
        {
            const int next = std::fgetc(m_handle);
            if (next == '\n')
                out[kept - 1] = '\n';
            else if (next != EOF)
                std::ungetc(next, m_handle);
        }
        stored = kept;
    }
    return stored;
}

int StdFile::write(const void* buffer, int count)
{
    if (m_handle == nullptr || count <= 0)
        return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), m_handle));
}

bool StdFile::eof()
{
    // A read error ends the file as its end does: the line loops that ask
    // here would otherwise read empty lines for ever.
    return m_handle == nullptr || std::feof(m_handle) != 0 || std::ferror(m_handle) != 0;
}

int StdFile::tell()
{
    return m_handle != nullptr ? static_cast<int>(std::ftell(m_handle)) : -1;
}

bool StdFile::seek(int offset, int origin)
{
    if (m_handle == nullptr)
        return false;
    const int whence = origin == kSeekSet ? SEEK_SET : origin == kSeekCur ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : -1;
    if (whence < 0)
        return false;
    return std::fseek(m_handle, offset, whence) == 0;
}

int StdFile::size()
{
    if (m_handle == nullptr)
        return 0;
    const long position = std::ftell(m_handle);
    std::fseek(m_handle, 0, SEEK_END);
    const long end = std::ftell(m_handle);
    std::fseek(m_handle, position, SEEK_SET);
    return static_cast<int>(end);
}

char* StdFile::readLine(char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return buffer;
    buffer[0] = '\0';
    if (m_handle == nullptr || std::fgets(buffer, bufferSize, m_handle) == nullptr)
    {
        buffer[0] = '\0';
        return buffer;
    }
    if (!m_textMode)
        return buffer;
    size_t length = std::strlen(buffer);
    if (length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n')
    {
        buffer[length - 2] = '\n';
        buffer[length - 1] = '\0';
    }
    else if (length >= 1 && buffer[length - 1] == '\r')
    {
        // The buffer filled up between the CR and its LF.
        const int next = std::fgetc(m_handle);
        if (next == '\n')
            buffer[length - 1] = '\n';
        else if (next != EOF)
            std::ungetc(next, m_handle);
    }
    return buffer;
}

void StdFile::printf(const char* format, ...)
{
    if (m_handle == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(m_handle, format, args);
    va_end(args);
}

// ---------------------------------------------------------------- MemFile

MemFile::~MemFile()
{
    Release();
}

void MemFile::Release()
{
    if (m_owns)
        delete[] m_data;
    m_data = nullptr;
    m_size = 0;
}

bool MemFile::open(const char*, const char*)
{
    return false;
}

bool MemFile::close()
{
    Release();
    return true;
}

bool MemFile::attach(unsigned char* data, int size, bool owns)
{
    Release();
    m_data = data;
    m_size = data != nullptr ? std::max(size, 0) : 0;
    m_owns = owns;
    return true;
}

int MemFile::read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    const int available = std::max(m_size - m_position, 0);
    const int taken = std::min(count, available);
    if (taken > 0)
        std::memcpy(buffer, m_data + m_position, static_cast<size_t>(taken));
    m_position += taken;
    if (taken < count)
        m_endReached = true;
    return taken;
}

int MemFile::write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    const int available = std::max(m_size - m_position, 0);
    const int taken = std::min(count, available);
    if (taken > 0)
        std::memcpy(m_data + m_position, buffer, static_cast<size_t>(taken));
    m_position += taken;
    if (taken < count)
        m_endReached = true;
    return taken;
}

bool MemFile::seek(int offset, int origin)
{
    const long long target = SeekTarget(offset, origin, m_position, m_size);
    if (target < 0 || target > 0x7fffffff)
        return false;
    m_position = static_cast<int>(target);
    // As a disk file's seek does: a reader that goes back to read a block
    // again must not find the end flag of its earlier pass.
    m_endReached = false;
    return true;
}

char* MemFile::readLine(char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return buffer;
    int stored = 0;
    while (stored < bufferSize - 1)
    {
        if (m_position >= m_size)
        {
            m_endReached = true;
            break;
        }
        const char c = static_cast<char>(m_data[m_position++]);
        if (c == '\n')
            break;
        buffer[stored++] = c;
        // A line that fills the buffer exactly still ends here: its newline
        // (or the end of the data) belongs to it, not to an empty next line.
        if (stored == bufferSize - 1)
        {
            if (m_position >= m_size)
                m_endReached = true;
            else if (m_data[m_position] == '\n')
                ++m_position;
        }
    }
    if (stored > 0 && buffer[stored - 1] == '\r')
        --stored;
    buffer[stored] = '\0';
    return buffer;
}

void MemFile::printf(const char* format, ...)
{
    char text[kPrintfBufferSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length > 0)
        write(text, std::min(length, kPrintfBufferSize - 1));
}

// ---------------------------------------------------------------- DataFile

DataFile::DataFile(File* packFile, int entryOffset, int entrySize)
    : m_packFile(packFile), m_entryOffset(entryOffset), m_entrySize(entrySize)
{
}

bool DataFile::open(const char*, const char*)
{
    return true;
}

bool DataFile::close()
{
    return true;
}

int DataFile::read(void* buffer, int count)
{
    if (count <= 0 || m_position >= m_entrySize)
        return 0;
    const int taken = std::min(count, m_entrySize - m_position);
    const int got = m_packFile->seek(m_entryOffset + m_position, kSeekSet) ? m_packFile->read(buffer, taken) : 0;
    m_position += std::max(got, 0);
    // The archive ends before the entry does (it was cut short on disk after
    // it was mounted): the rest cannot be read, and a reader that loops until
    // the end must reach it.
    if (got < taken)
        m_position = m_entrySize;
    return std::max(got, 0);
}

int DataFile::write(const void*, int)
{
    return 0;
}

bool DataFile::seek(int offset, int origin)
{
    const long long target = SeekTarget(offset, origin, m_position, m_entrySize);
    if (origin < kSeekSet || origin > kSeekEnd)
    {
        DebugAlert("DataFile::seek unknown mode(%d)\n", origin);
        return false;
    }
    if (target < 0 || target > 0x7fffffff - static_cast<long long>(m_entryOffset))
        return false;
    m_position = static_cast<int>(target);
    return m_packFile->seek(m_entryOffset + m_position, kSeekSet);
}

char* DataFile::readLine(char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return buffer;
    int stored = 0;
    bool crMet = false;
    // An archive cut short after it was mounted ends the entry where the
    // data stops, so that line-reading loops reach the end.
    if (m_position < m_entrySize && !m_packFile->seek(m_entryOffset + m_position, kSeekSet))
        m_position = m_entrySize;
    if (m_position < m_entrySize)
    {
        // Read in chunks, never past the entry's end.
        char chunk[256];
        bool done = false;
        while (!done && m_position < m_entrySize && stored < bufferSize - 1)
        {
            const int want = std::min<int>(static_cast<int>(sizeof(chunk)), m_entrySize - m_position);
            const int got = m_packFile->read(chunk, want);
            if (got <= 0)
            {
                m_position = m_entrySize;
                break;
            }
            int used = 0;
            while (used < got)
            {
                const char c = chunk[used++];
                if (c == '\n')
                {
                    done = true;
                    break;
                }
                if (c == '\r')
                    crMet = true;
                if (!crMet)
                    buffer[stored++] = c;
                if (stored >= bufferSize - 1)
                {
                    done = true;
                    break;
                }
            }
            m_position += used;
        }
        // A line that fills the buffer exactly still ends here: its newline
        // belongs to it, not to an empty next line.
        if (stored == bufferSize - 1 && !crMet && m_position < m_entrySize)
        {
            char next = '\0';
            if (m_packFile->seek(m_entryOffset + m_position, kSeekSet) && m_packFile->read(&next, 1) == 1 &&
                next == '\n')
                ++m_position;
        }
    }
    buffer[stored] = '\0';
    return buffer;
}

void DataFile::printf(const char*, ...)
{
}
