/*
 * Moves bytes between callers and a named file, a memory block or a set of callbacks, and reads
 * and writes the chunk format on top of that. RwStreamOpen fills one stream object for its kind;
 * read, write and skip then branch on that kind and advance a shared position, which the chunk
 * readers compare with the known size before they accept a length. RwStreamClose finishes the
 * target, hands back written memory and retires the object. The open and exists hooks are global,
 * while the spare stream and the scratch buffers belong to each thread.
 */
#include "platform/rw/RwStream.h"
#include "platform/rw/RwStreamState.h"

#include "platform/os/FileFinish.h"
#include "platform/os/PlatformLog.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

static_assert(std::endian::native == std::endian::little, "stream data is little-endian and read in place");

namespace
{
class DiskFile final : public RwFile
{
public:
    // Takes ownership of the handle; the destructor closes it if nobody called Close.
    explicit DiskFile(FILE* file) : m_file(file) {}
    ~DiskFile() override { Close(); }
    size_t Read(void* buffer, size_t length) override { return std::fread(buffer, 1, length, m_file); }
    size_t Write(const void* buffer, size_t length) override { return std::fwrite(buffer, 1, length, m_file); }
    bool Seek(long offset, int origin) override
    {
        // Indexed by the kit's origin values 0, 1 and 2, so the range check below must pass before
        // the lookup.
        static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        if (origin < 0 || origin > 2)
            return false;
        return std::fseek(m_file, offset, kOrigins[origin]) == 0;
    }
    long Tell() override { return std::ftell(m_file); }
    long Size() override
    {
        // The size is measured by seeking to the end and back, so the caller's position is noted
        // first and restored before returning.
        const long here = std::ftell(m_file);
        if (here < 0 || std::fseek(m_file, 0, SEEK_END) != 0)
            return -1;
        const long size = std::ftell(m_file);
        std::fseek(m_file, here, SEEK_SET);
        return size;
    }
    bool Eof() override { return std::feof(m_file) != 0; }
    bool Close() override
    {
        // The result has to be kept before the handle is cleared. Clearing it stops the
        // destructor's own Close from passing on a handle that is already closed.
        const bool finished = platform::FinishFile(m_file);
        m_file = nullptr;
        return finished;
    }

private:
    FILE* m_file;
};

// The last closed stream object waits, cleared, for the next open on its
// thread: reading many small objects one stream after another then costs no
// heap call per stream. Under the address sanitizer it waits poisoned, so a
// use of a closed stream is still caught.
struct SpareStream
{
    // Owned by this slot while parked; null when no stream is waiting.
    RwStream* stream = nullptr;
    ~SpareStream()
    {
        if (stream == nullptr)
            return;
        // The destructor of RwStream touches the object's memory, so the poison must come off
        // before the delete.
        Unpoison(stream);
        delete stream;
    }
    static void Poison([[maybe_unused]] RwStream* stream)
    {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_POISON_MEMORY_REGION(stream, sizeof(RwStream));
#endif
    }
    static void Unpoison([[maybe_unused]] RwStream* stream)
    {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(stream, sizeof(RwStream));
#endif
    }
};
// One slot per thread, so parking and taking need no lock. A stream closed on another thread than
// the one that opened it is parked on the closing thread.
thread_local SpareStream t_spareStream;

std::unique_ptr<RwStream> NewStream()
{
    // Taking the spare also empties the slot, so a second stream opened while the first is still
    // in use gets an object of its own.
    RwStream* spare = std::exchange(t_spareStream.stream, nullptr);
    if (spare == nullptr)
        return std::make_unique<RwStream>();
    SpareStream::Unpoison(spare);
    return std::unique_ptr<RwStream>(spare);
}

void DeleteStream(RwStream* stream)
{
    // There is room for one spare. If two streams are open together, the first one closed is
    // parked and the second is freed.
    if (t_spareStream.stream != nullptr)
    {
        delete stream;
        return;
    }
    // Its file, buffers and state go now. Made anew in place: assigning a
    // fresh stream would clear a whole temporary first.
    stream->~RwStream();
    new (stream) RwStream;
    // Poisoning comes after the construction above, which still writes to this memory.
    SpareStream::Poison(stream);
    t_spareStream.stream = stream;
}

RwFileOpenHook g_openHook = nullptr;
RwFileExistsHook g_existsHook = nullptr;

// Returns the bytes delivered and leaves stream->position alone; the callers add to it.
// RwStreamSkip relies on this to count its bytes once.
RwUInt32 ReadSome(RwStream* stream, void* buffer, RwUInt32 length)
{
    switch (stream->type)
    {
    case rwSTREAMFILENAME:
        return static_cast<RwUInt32>(stream->file->Read(buffer, length));
    case rwSTREAMMEMORY:
    {
        // Worked out in 64 bits and cut to what is left: with size 10, position 8 and length 4, n
        // is 2.
        const int64_t left = stream->size - stream->position;
        const RwUInt32 n = static_cast<RwUInt32>(std::min<int64_t>(left, length));
        // An empty block may have a null start, which memcpy must not be given even for zero
        // bytes.
        if (n > 0)
            std::memcpy(buffer, stream->memoryRead + stream->position, n);
        return n;
    }
    case rwSTREAMCUSTOM:
        if (stream->custom.sfnread == nullptr)
            return 0;
        // A callback that reports more than it was asked for is cut to length, so the position
        // cannot run ahead of the request.
        return std::min(stream->custom.sfnread(stream->custom.data, buffer, length), length);
    default:
        return 0;
    }
}
}

std::unique_ptr<RwFile> RwDiskFileOpen(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    // Paths come in the engine's Windows form.
    std::string diskPath = path;
    std::replace(diskPath.begin(), diskPath.end(), '\\', '/');
    FILE* file = std::fopen(diskPath.c_str(), mode);
    if (file == nullptr)
        return nullptr;
    return std::make_unique<DiskFile>(file);
}

RwFileOpenHook RwSetFileOpenHook(RwFileOpenHook hook)
{
    RwFileOpenHook previous = g_openHook;
    g_openHook = hook;
    return previous;
}

RwFileOpenHook RwGetFileOpenHook()
{
    return g_openHook;
}

std::unique_ptr<RwFile> RwFileOpen(const char* path, const char* mode)
{
    // An installed hook replaces the disk open entirely: when it returns null, the disk is not
    // tried afterwards.
    if (g_openHook != nullptr)
        return g_openHook(path, mode);
    return RwDiskFileOpen(path, mode);
}

RwFileExistsHook RwSetFileExistsHook(RwFileExistsHook hook)
{
    RwFileExistsHook previous = g_existsHook;
    g_existsHook = hook;
    return previous;
}

bool RwFileExists(const char* path)
{
    if (g_existsHook != nullptr)
        return g_existsHook(path);
    // This goes through the open hook as well, and the temporary file object is destroyed at once,
    // which closes it again.
    return RwFileOpen(path, "rb") != nullptr;
}

RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType access, const void* data)
{
    if (access != rwSTREAMREAD && access != rwSTREAMWRITE && access != rwSTREAMAPPEND)
    {
        platform::Log(platform::LogLevel::Error, "RwStreamOpen: invalid access type %d\n", access);
        return nullptr;
    }
    // Until the release at the end, the unique_ptr owns the stream, so each early return below
    // frees it.
    std::unique_ptr<RwStream> stream = NewStream();
    stream->type = type;
    stream->access = access;
    switch (type)
    {
    case rwSTREAMFILENAME:
    {
        const char* name = static_cast<const char*>(data);
        if (name == nullptr)
            return nullptr;
        const char* mode = access == rwSTREAMREAD ? "rb" : access == rwSTREAMWRITE ? "wb" : "ab";
        stream->file = RwFileOpen(name, mode);
        if (!stream->file)
            return nullptr;
        if (access == rwSTREAMREAD)
            stream->size = stream->file->Size();
        break;
    }
    case rwSTREAMMEMORY:
    {
        const RwMemory* memory = static_cast<const RwMemory*>(data);
        if (access == rwSTREAMREAD)
        {
            // A null start is accepted for a block of length zero, which opens as an empty stream.
            if (memory == nullptr || (memory->start == nullptr && memory->length > 0))
                return nullptr;
            stream->memoryRead = memory->start;
            stream->size = memory->length;
        }
        else if (access == rwSTREAMAPPEND && memory != nullptr && memory->start != nullptr)
        {
            // Appending works on a copy of the caller's block, which stays as it was. The position
            // does not move here, so RwStreamTell counts just the bytes added later.
            stream->memoryWrite.assign(memory->start, memory->start + memory->length);
        }
        break;
    }
    case rwSTREAMCUSTOM:
    {
        const RwStreamCustom* custom = static_cast<const RwStreamCustom*>(data);
        if (custom == nullptr)
            return nullptr;
        // The callback record is copied, so the caller's own may go once this returns; what its
        // data pointer refers to must last until the close.
        stream->custom = *custom;
        // Asked once, at open. The position counts from here too, so size minus position stays the
        // number of bytes left.
        if (access == rwSTREAMREAD && custom->sfnremaining != nullptr)
            stream->size = custom->sfnremaining(custom->data);
        break;
    }
    default:
        platform::Log(platform::LogLevel::Error, "RwStreamOpen: unsupported stream type %d\n", type);
        return nullptr;
    }
    return stream.release();
}

// The stream object is gone after this call whatever the result, so a caller that gets false must
// not close it again.
RwBool RwStreamClose(RwStream* stream, void* data)
{
    if (stream == nullptr)
        return false;
    RwBool result = true;
    if (stream->type == rwSTREAMCUSTOM && stream->custom.sfnclose != nullptr)
        result = stream->custom.sfnclose(stream->custom.data);
    // The file is closed here, ahead of the destructor, because a destructor could not report that
    // the data failed to reach the disk.
    if (stream->type == rwSTREAMFILENAME && stream->file != nullptr && !stream->file->Close())
    {
        platform::Log(platform::LogLevel::Error, "RwStreamClose: the file was not written completely\n");
        result = false;
    }
    if (stream->type == rwSTREAMMEMORY && stream->access != rwSTREAMREAD && data != nullptr)
    {
        RwMemory* memory = static_cast<RwMemory*>(data);
        memory->length = static_cast<RwUInt32>(stream->memoryWrite.size());
        // At least one byte is requested because malloc(0) may return null; an empty stream then
        // still yields a block to release with RwFree.
        memory->start = static_cast<RwUInt8*>(std::malloc(std::max<size_t>(1, stream->memoryWrite.size())));
        if (memory->start != nullptr && !stream->memoryWrite.empty())
            std::memcpy(memory->start, stream->memoryWrite.data(), stream->memoryWrite.size());
    }
    DeleteStream(stream);
    return result;
}

void RwFree(void* memory)
{
    // Pairs with the malloc in RwStreamClose, so the block must come from there and not from new.
    std::free(memory);
}

RwUInt32 RwStreamRead(RwStream* stream, void* buffer, RwUInt32 length)
{
    if (stream == nullptr || stream->access != rwSTREAMREAD || length == 0)
        return 0;
    const RwUInt32 n = ReadSome(stream, buffer, length);
    // Advances by what arrived, not by what was asked, so a short read leaves the position at the
    // true end of the data.
    stream->position += n;
    return n;
}

RwStream* RwStreamReadExact(RwStream* stream, void* buffer, RwUInt32 length)
{
    if (length == 0)
        return stream;
    // A short read has still consumed the bytes that were there, so after null the stream does not
    // stand where it did before the call.
    return RwStreamRead(stream, buffer, length) == length ? stream : nullptr;
}

namespace
{
// Buffers larger than this go back to the allocator: a large mesh read now
// and then must not keep its payload's memory for the rest of the run.
constexpr size_t kScratchKeepLimit = 64 * 1024;
// Together with the size limit this bounds the idle storage of a thread to 16 times 64 KiB, or 1
// MiB.
constexpr size_t kScratchPoolSize = 16;

struct ScratchPool
{
    // Used as a stack: the entries below count hold storage ready for reuse.
    std::vector<RwUInt8> buffers[kScratchPoolSize];
    size_t count = 0;
};
thread_local ScratchPool scratchPool;
}

RwScratchBytes::RwScratchBytes()
{
    // Takes over the storage of the buffer returned last. With an empty pool the vector starts
    // without storage and allocates on first use.
    if (scratchPool.count > 0)
        m_bytes = std::move(scratchPool.buffers[--scratchPool.count]);
}

RwScratchBytes::~RwScratchBytes()
{
    // A buffer with no storage is not worth a slot, and one that is too large or finds the pool
    // full is freed with this object.
    if (m_bytes.capacity() == 0 || m_bytes.capacity() > kScratchKeepLimit || scratchPool.count >= kScratchPoolSize)
        return;
    // Clearing keeps the capacity, which is the point of the pool, while the next user finds a
    // size of zero.
    m_bytes.clear();
    scratchPool.buffers[scratchPool.count++] = std::move(m_bytes);
}

// With a known remaining size the length is checked before anything is allocated. Otherwise the
// buffer grows by at most 1 MiB ahead of the data.
bool RwStreamReadBytes(RwStream* stream, std::vector<RwUInt8>& out, RwUInt32 length)
{
    constexpr RwUInt32 kStep = 1u << 20;
    out.clear();
    const int64_t remaining = RwStreamRemaining(stream);
    if (remaining >= 0 && length > remaining)
        return false;
    if (remaining >= 0)
    {
        out.resize(length);
        return RwStreamReadExact(stream, out.data(), length) != nullptr;
    }
    // A length of 2.5 MiB is read as parts of 1, 1 and 0.5 MiB. If a huge length is claimed but 3
    // MiB exist, the fourth part fails and out has grown to just 4 MiB.
    while (out.size() < length)
    {
        const RwUInt32 part = std::min<RwUInt32>(kStep, length - static_cast<RwUInt32>(out.size()));
        const size_t at = out.size();
        out.resize(at + part);
        if (RwStreamReadExact(stream, out.data() + at, part) == nullptr)
        {
            out.clear();
            return false;
        }
    }
    return true;
}

bool RwStreamBytes::Read(RwStream* stream, RwUInt32 length)
{
    if (rwstream::IsMemoryRead(stream))
        return rwstream::ReadBytesInPlace(stream, *this, length);
    // The old view is dropped before the buffer is refilled, so a failed read leaves no bytes on
    // offer instead of a pointer to outdated ones.
    Lend(nullptr, 0);
    // The pooled buffer is borrowed on the first read that needs a copy and kept for later ones. A
    // further Read on the same object overwrites it, so pointers from the previous one must not be
    // used any more.
    if (!m_copy)
        m_copy.emplace();
    std::vector<RwUInt8>& bytes = m_copy->Get();
    if (!RwStreamReadBytes(stream, bytes, length))
        return false;
    Lend(bytes.data(), bytes.size());
    return true;
}

RwStream* RwStreamWrite(RwStream* stream, const void* buffer, RwUInt32 length)
{
    if (stream == nullptr || stream->access == rwSTREAMREAD)
        return nullptr;
    if (length == 0)
        return stream;
    bool ok = false;
    switch (stream->type)
    {
    case rwSTREAMFILENAME:
        // A partial write counts as a failure: the caller gets null and the position is not
        // advanced, though some bytes may have gone out.
        ok = stream->file->Write(buffer, length) == length;
        break;
    case rwSTREAMMEMORY:
    {
        const RwUInt8* bytes = static_cast<const RwUInt8*>(buffer);
        stream->memoryWrite.insert(stream->memoryWrite.end(), bytes, bytes + length);
        ok = true;
        break;
    }
    case rwSTREAMCUSTOM:
        ok = stream->custom.sfnwrite != nullptr && stream->custom.sfnwrite(stream->custom.data, buffer, length);
        break;
    default:
        break;
    }
    if (!ok)
        return nullptr;
    stream->position += length;
    return stream;
}

RwStream* RwStreamSkip(RwStream* stream, RwUInt32 offset)
{
    if (stream == nullptr || stream->access != rwSTREAMREAD)
        return nullptr;
    if (offset == 0)
        return stream;
    // Checked up front because fseek may accept a position past the end of a file. With size 100
    // and position 90, skipping 10 is allowed and 11 fails. The 64-bit sum cannot wrap.
    if (stream->size >= 0 && stream->position + static_cast<int64_t>(offset) > stream->size)
        return nullptr;
    bool ok = false;
    switch (stream->type)
    {
    case rwSTREAMFILENAME:
        ok = stream->file->Seek(static_cast<long>(offset), 1);
        break;
    case rwSTREAMMEMORY:
        // Nothing to move: for a memory stream the position updated below is itself the read
        // cursor.
        ok = true;
        break;
    case rwSTREAMCUSTOM:
        if (stream->custom.sfnskip != nullptr)
            ok = stream->custom.sfnskip(stream->custom.data, offset);
        else
        {
            // Without a skip callback, read and drop.
            RwUInt8 scratch[4096];
            RwUInt32 left = offset;
            ok = true;
            while (left > 0 && ok)
            {
                const RwUInt32 part = std::min<RwUInt32>(left, sizeof(scratch));
                // Uses ReadSome because the whole offset is added to the position once, at the
                // end. An offset of 10000 is read as 4096, 4096 and 1808 bytes.
                ok = ReadSome(stream, scratch, part) == part;
                left -= part;
            }
        }
        break;
    default:
        break;
    }
    if (!ok)
        return nullptr;
    stream->position += offset;
    return stream;
}

RwUInt32 RwStreamTell(const RwStream* stream)
{
    return stream != nullptr ? stream->position : 0;
}

int64_t RwStreamRemaining(const RwStream* stream)
{
    if (stream == nullptr || stream->size < 0)
        return -1;
    // Clamped at zero, since a custom stream may deliver more bytes than its callback announced at
    // open.
    return std::max<int64_t>(0, stream->size - stream->position);
}

RwStream* RwStreamReadInt32(RwStream* stream, RwInt32* ints, RwUInt32 length)
{
    // No byte swapping is needed, as the build is limited to little-endian machines above.
    return RwStreamReadExact(stream, ints, length);
}

RwStream* RwStreamWriteInt32(RwStream* stream, const RwInt32* ints, RwUInt32 length)
{
    return RwStreamWrite(stream, ints, length);
}

// The version's upper digits go to the top bits, its low six bits start at bit 16, and the build
// fills the low half. Version 0x37002 with build 0xFFFF gives 0x1C000000 | 0x20000 | 0xFFFF =
// 0x1C02FFFF.
RwUInt32 RwLibraryStampFromVersion(RwUInt32 version, RwUInt32 build)
{
    return (((version - 0x30000) & 0x3FF00) << 14) | ((version & 0x3F) << 16) | (build & 0xFFFF);
}

void RwVersionFromLibraryStamp(RwUInt32 stamp, RwUInt32* version, RwUInt32* build)
{
    // An empty upper half marks the old form, which carries no build number: 0x310 becomes version
    // 0x31000. For the packed form, 0x1C02FFFF gives 0x37000 | 2 = 0x37002 and build 0xFFFF.
    if ((stamp & 0xFFFF0000) == 0)
    {
        *version = stamp << 8;
        *build = 0;
        return;
    }
    *version = (((stamp >> 14) & 0x3FF00) + 0x30000) | ((stamp >> 16) & 0x3F);
    *build = stamp & 0xFFFF;
}

RwStream* RwStreamReadChunkHeaderInfo(RwStream* stream, RwChunkHeaderInfo* info)
{
    return rwstream::ReadChunkHeader(stream, info);
}

RwStream* rwstream::ReadChunkHeaderChecked(RwStream* stream, RwChunkHeaderInfo* info)
{
    RwUInt32 words[3];
    // A memory stream with a whole header left is copied from directly. One with fewer than 12
    // bytes left takes the ordinary read, which comes back short and ends in null.
    if (rwstream::IsMemoryRead(stream) && stream->size - stream->position >= int64_t(kRwChunkHeaderSize))
    {
        std::memcpy(words, stream->memoryRead + stream->position, sizeof(words));
        stream->position += kRwChunkHeaderSize;
    }
    else if (RwStreamRead(stream, words, sizeof(words)) != sizeof(words))
        return nullptr;
    const RwUInt32 type = words[0];
    const RwUInt32 length = words[1];
    // A stream's chunks nearly all carry one library stamp: each new one is
    // unpacked and checked once.
    if (!stream->hasCheckedStamp || words[2] != stream->checkedStamp)
    {
        RwUInt32 version = 0;
        RwUInt32 build = 0;
        RwVersionFromLibraryStamp(words[2], &version, &build);
        if (version < kRwOldestReadableVersion || version > kRwNewestReadableVersion)
        {
            platform::Log(platform::LogLevel::Error, "RwStream: chunk 0x%x has unsupported version 0x%x\n", type,
                          version);
            return nullptr;
        }
        // Remembered only once the version has passed, so an unsupported stamp is unpacked and
        // refused again each time it turns up.
        stream->checkedStamp = words[2];
        stream->checkedVersion = version;
        stream->checkedBuild = build;
        stream->hasCheckedStamp = true;
        // The last position at which a whole header still fits in the block: for a size of 100
        // that is 88.
        stream->inPlaceHeaderLimit = rwstream::IsMemoryRead(stream)
                                         ? stream->size - int64_t(kRwChunkHeaderSize)
                                         : rwstream::kNoHeadersInPlace;
    }
    // The position is already past the header, so this compares the payload alone: in a 100-byte
    // stream whose first header was just read, 88 is accepted and 89 refused. A negative size
    // means unknown and skips the test.
    if (stream->size >= 0 && int64_t(length) > stream->size - int64_t(stream->position))
    {
        platform::Log(platform::LogLevel::Error, "RwStream: chunk 0x%x claims %u bytes, only %lld left\n", type,
                      length, static_cast<long long>(RwStreamRemaining(stream)));
        return nullptr;
    }
    return rwstream::RecordChunkHeader(stream, type, length, info);
}

RwBool RwStreamAtChunkPayload(const RwStream* stream, RwUInt32 type, RwChunkHeaderInfo* info)
{
    RwUInt32 length = 0;
    // When this fails, info is left untouched.
    if (!rwstream::AtChunkPayload(stream, type, length))
        return false;
    if (info != nullptr)
        rwstream::FillHeaderInfo(stream, type, length, info);
    return true;
}

RwStream* RwStreamWriteChunkHeader(RwStream* stream, RwUInt32 type, RwUInt32 length)
{
    // The length goes out ahead of the payload, so the caller must work it out beforehand and then
    // write exactly that many bytes.
    const RwUInt32 words[3] = {type, length, RwLibraryStampFromVersion(kRwLibraryVersion, kRwBuildNumber)};
    return RwStreamWrite(stream, words, sizeof(words));
}

RwBool RwStreamFindChunk(RwStream* stream, RwUInt32 type, RwUInt32* lengthOut, RwUInt32* versionOut)
{
    RwChunkHeaderInfo info;
    while (RwStreamReadChunkHeaderInfo(stream, &info) != nullptr)
    {
        if (info.type == type)
        {
            if (lengthOut != nullptr)
                *lengthOut = info.length;
            if (versionOut != nullptr)
                *versionOut = info.version;
            return true;
        }
        // Jumps over the whole payload, so chunks nested inside it are not searched. After a match
        // the stream stands at the payload, and the caller must read or skip it before searching
        // again, or payload bytes would be taken for a header.
        if (RwStreamSkip(stream, info.length) == nullptr)
            return false;
    }
    return false;
}

RwInt32 RwStringChunkSize(const char* text)
{
    const size_t length = std::strlen(text) + 1;
    // Rounds up to a multiple of 4 with the zero included: "abc" takes 4 bytes and gives 16 with
    // the header, "abcd" takes 5, padded to 8, and gives 20. It must agree with
    // RwStreamWriteString, so that sizes computed in advance match what is written.
    return static_cast<RwInt32>(kRwChunkHeaderSize + ((length + 3) & ~size_t(3)));
}

RwStream* RwStreamWriteString(RwStream* stream, const char* text)
{
    const size_t length = std::strlen(text) + 1;
    const RwUInt32 padded = static_cast<RwUInt32>((length + 3) & ~size_t(3));
    if (RwStreamWriteChunkHeader(stream, rwID_STRING, padded) == nullptr)
        return nullptr;
    // Starts out zeroed, so the padding after the text is written as zeros.
    std::vector<char> bytes(padded, 0);
    std::memcpy(bytes.data(), text, length);
    return RwStreamWrite(stream, bytes.data(), padded);
}

RwStream* RwStreamReadString(RwStream* stream, char* text, RwUInt32 capacity)
{
    RwChunkHeaderInfo info;
    if (RwStreamReadChunkHeaderInfo(stream, &info) == nullptr)
        return nullptr;
    if (info.type != rwID_STRING)
    {
        platform::Log(platform::LogLevel::Error, "RwStream: expected a string chunk, found 0x%x\n", info.type);
        return nullptr;
    }
    RwStreamBytes bytes;
    // The full payload is consumed whatever the capacity, so the stream stands at the next chunk
    // even when the text is cut.
    if (!bytes.Read(stream, info.length))
        return nullptr;
    // With no room for a terminator, text is not touched at all.
    if (capacity == 0)
        return stream;
    size_t n = 0;
    // Stops at the first zero, at the end of the payload or with one place left for the
    // terminator, so a payload without a zero is handled too. "texture" with capacity 4 becomes
    // "tex".
    while (n < bytes.Size() && bytes.Data()[n] != 0 && n + 1 < capacity)
        ++n;
    if (n > 0)
        std::memcpy(text, bytes.Data(), n);
    text[n] = '\0';
    return stream;
}
