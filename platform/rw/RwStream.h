#pragma once

#include "platform/rw/RwTypes.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// Streams and the binary chunk format. A chunk is a 12-byte little-endian
// header {type, payload size, library stamp} followed by its payload, which
// may hold further chunks. Every stream counts the bytes it has moved, and
// file and memory streams know their size, so a reader can check a size read
// from the data against what is really there.

enum RwStreamType : RwInt32
{
    rwNASTREAM = 0,
    rwSTREAMFILE = 1,
    rwSTREAMFILENAME = 2,
    rwSTREAMMEMORY = 3,
    rwSTREAMCUSTOM = 4,
};

enum RwStreamAccessType : RwInt32
{
    rwNASTREAMACCESS = 0,
    rwSTREAMREAD = 1,
    rwSTREAMWRITE = 2,
    rwSTREAMAPPEND = 3,
};

// Custom streams: the caller's callbacks and data.
using RwStreamCustomClose = RwBool (*)(void* data);
using RwStreamCustomRead = RwUInt32 (*)(void* data, void* buffer, RwUInt32 length);
using RwStreamCustomWrite = RwBool (*)(void* data, const void* buffer, RwUInt32 length);
using RwStreamCustomSkip = RwBool (*)(void* data, RwUInt32 offset);
// Optional: bytes left to read at open, or -1 when unknown.
using RwStreamCustomRemaining = int64_t (*)(void* data);

struct RwStreamCustom
{
    RwStreamCustomClose sfnclose;
    RwStreamCustomRead sfnread;
    RwStreamCustomWrite sfnwrite;
    RwStreamCustomSkip sfnskip;
    void* data;
    RwStreamCustomRemaining sfnremaining = nullptr;
};

// Memory streams: read from the block, or write into a growing block whose
// start and length are handed back when the stream closes with this record.
struct RwMemory
{
    RwUInt8* start;
    RwUInt32 length;
};

// A file opened by name. Every open by name in the kit (streams, image and
// texture reads) goes through the installed open hook, so the engine can route
// it through its own file system (shortcuts, packs, letter case).
class RwFile
{
public:
    virtual ~RwFile() = default;
    virtual size_t Read(void* buffer, size_t length) = 0;
    virtual size_t Write(const void* buffer, size_t length) = 0;
    // origin 0 start, 1 current, 2 end; false when the position is invalid.
    virtual bool Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;
    // Total size in bytes, or -1 when unknown.
    virtual long Size() = 0;
    virtual bool Eof() = 0;
    // Finishes the file; false when written bytes did not reach the disk.
    // Called once, by RwStreamClose or the writer that opened the file; a file
    // without an end to check says true.
    virtual bool Close() { return true; }
};

// mode is a C mode string such as "rb", "wb", "ab". Null when the file cannot be opened.
using RwFileOpenHook = std::unique_ptr<RwFile> (*)(const char* path, const char* mode);
// Installs the hook (null: back to plain disk files); returns the previous one.
RwFileOpenHook RwSetFileOpenHook(RwFileOpenHook hook);
RwFileOpenHook RwGetFileOpenHook();
std::unique_ptr<RwFile> RwFileOpen(const char* path, const char* mode);
// Whether a file exists, for the image path search; by default it tries to open it.
using RwFileExistsHook = bool (*)(const char* path);
RwFileExistsHook RwSetFileExistsHook(RwFileExistsHook hook);
// The default hook: a disk file through the C library, "\\" read as "/".
std::unique_ptr<RwFile> RwDiskFileOpen(const char* path, const char* mode);
bool RwFileExists(const char* path);

struct RwStream;

// data: const char* file name for rwSTREAMFILENAME, RwMemory* for rwSTREAMMEMORY
// (for reading the block is borrowed), RwStreamCustom* for rwSTREAMCUSTOM.
RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType access, const void* data);
// For a memory write stream, data (RwMemory*) receives the written block, which
// the caller then owns (free with RwFree); otherwise data is ignored.
RwBool RwStreamClose(RwStream* stream, void* data);
// Bytes read; fewer than asked at the end of the data.
RwUInt32 RwStreamRead(RwStream* stream, void* buffer, RwUInt32 length);
RwStream* RwStreamWrite(RwStream* stream, const void* buffer, RwUInt32 length);
RwStream* RwStreamSkip(RwStream* stream, RwUInt32 offset);
// Bytes moved through the stream since it opened.
RwUInt32 RwStreamTell(const RwStream* stream);
// Bytes still to read, or -1 when the stream cannot know (custom streams).
int64_t RwStreamRemaining(const RwStream* stream);

// Little-endian scalar arrays; length in bytes (a multiple of 4 or 2).
RwStream* RwStreamReadInt32(RwStream* stream, RwInt32* ints, RwUInt32 length);
RwStream* RwStreamWriteInt32(RwStream* stream, const RwInt32* ints, RwUInt32 length);
// Exactly length bytes or null (with nothing logged: callers name the failure).
RwStream* RwStreamReadExact(RwStream* stream, void* buffer, RwUInt32 length);
// Reads length bytes into out, growing it only as the data arrives, so a size
// taken from a damaged file cannot cause a huge allocation. False when short.
bool RwStreamReadBytes(RwStream* stream, std::vector<RwUInt8>& out, RwUInt32 length);

// A byte buffer lent from a per-thread pool for the life of the object. The
// scene readers read every payload whole into a buffer first; a small clump
// has dozens of them, and reusing their storage keeps the allocator out of
// reading small objects.
class RwScratchBytes
{
public:
    RwScratchBytes();
    ~RwScratchBytes();
    RwScratchBytes(const RwScratchBytes&) = delete;
    RwScratchBytes& operator=(const RwScratchBytes&) = delete;

    std::vector<RwUInt8>& Get() { return m_bytes; }

private:
    std::vector<RwUInt8> m_bytes;
};

// The next bytes of a stream, to be read in place: a memory stream lends its
// own bytes (no copy), any other stream is read into a pooled buffer. Scene
// readers read every payload whole through this, so a count found in it is
// checked against bytes that exist. The bytes stay valid while this object
// lives and the stream's memory block does.
class RwStreamBytes
{
public:
    RwStreamBytes() = default;
    RwStreamBytes(const RwStreamBytes&) = delete;
    RwStreamBytes& operator=(const RwStreamBytes&) = delete;

    // Exactly length bytes, or false (nothing logged) when the stream is short.
    bool Read(RwStream* stream, RwUInt32 length);
    const RwUInt8* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // Points at bytes someone else keeps alive (the kit's readers lend a
    // memory stream's block).
    void Lend(const RwUInt8* data, size_t size)
    {
        m_data = data;
        m_size = size;
    }

private:
    const RwUInt8* m_data = nullptr;
    size_t m_size = 0;
    std::optional<RwScratchBytes> m_copy;
};

enum RwCorePluginID : RwUInt32
{
    rwID_NAOBJECT = 0x00,
    rwID_STRUCT = 0x01,
    rwID_STRING = 0x02,
    rwID_EXTENSION = 0x03,
    rwID_CAMERA = 0x05,
    rwID_TEXTURE = 0x06,
    rwID_MATERIAL = 0x07,
    rwID_MATLIST = 0x08,
    rwID_ATOMICSECT = 0x09,
    rwID_PLANESECT = 0x0A,
    rwID_WORLD = 0x0B,
    rwID_SPLINE = 0x0C,
    rwID_MATRIX = 0x0D,
    rwID_FRAMELIST = 0x0E,
    rwID_GEOMETRY = 0x0F,
    rwID_CLUMP = 0x10,
    rwID_LIGHT = 0x12,
    rwID_UNICODESTRING = 0x13,
    rwID_ATOMIC = 0x14,
    rwID_TEXTURENATIVE = 0x15,
    rwID_TEXDICTIONARY = 0x16,
    rwID_ANIMDATABASE = 0x17,
    rwID_IMAGE = 0x18,
    rwID_SKINANIMATION = 0x19,
    rwID_GEOMETRYLIST = 0x1A,
    rwID_ANIMANIMATION = 0x1B,
    rwID_TEAM = 0x1C,
    rwID_CROWD = 0x1D,
    rwID_PITEXDICTIONARY = 0x23,
    rwID_TOC = 0x24,
};

struct RwChunkHeaderInfo
{
    RwUInt32 type;
    RwUInt32 length;  // payload bytes
    RwUInt32 version; // unpacked, e.g. 0x37002
    RwUInt32 buildNum;
    RwBool isComplex;
};

constexpr RwUInt32 kRwChunkHeaderSize = 12;
// Oldest and newest library versions whose streams we read.
constexpr RwUInt32 kRwOldestReadableVersion = 0x31000;
constexpr RwUInt32 kRwNewestReadableVersion = 0x37FFF;
constexpr RwUInt32 kRwBuildNumber = 0xFFFF;

RwUInt32 RwLibraryStampFromVersion(RwUInt32 version, RwUInt32 build);
// Unpacks both the packed stamp and the old form (version >> 8 in the low 16 bits).
void RwVersionFromLibraryStamp(RwUInt32 stamp, RwUInt32* version, RwUInt32* build);

// Reads and checks a header: a version outside 3.1 .. 3.7 or a payload larger
// than the stream's remaining bytes fails with a logged error.
RwStream* RwStreamReadChunkHeaderInfo(RwStream* stream, RwChunkHeaderInfo* info);
RwStream* RwStreamWriteChunkHeader(RwStream* stream, RwUInt32 type, RwUInt32 length);
// Walks chunks at the current level, skipping others by their size, until one
// of the type; true with its payload length and version, the stream at the payload.
RwBool RwStreamFindChunk(RwStream* stream, RwUInt32 type, RwUInt32* lengthOut, RwUInt32* versionOut);

// The readers of whole objects (clumps, worlds, splines, animations, ...)
// start just past the chunk's header, which the caller found with
// RwStreamFindChunk (or read itself). True when the stream stands exactly
// there: the last header read had the type and nothing was read since; info
// receives that header, so the reader knows where the chunk ends.
RwBool RwStreamAtChunkPayload(const RwStream* stream, RwUInt32 type, RwChunkHeaderInfo* info);

// String chunk (type 2): the text and its terminating zero padded to 4 bytes.
RwStream* RwStreamWriteString(RwStream* stream, const char* text);
RwInt32 RwStringChunkSize(const char* text); // including the header
// Reads a String chunk (header included) into text (cut to capacity - 1).
RwStream* RwStreamReadString(RwStream* stream, char* text, RwUInt32 capacity);

// Memory handed out by the kit (written memory streams).
void RwFree(void* memory);
