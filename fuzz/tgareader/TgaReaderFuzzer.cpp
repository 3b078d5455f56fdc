/*
 * Points two globals at the input, then lets the TGA reader open a made-up name. The open hook
 * answers with a fresh in-memory file that reads those globals, so they must be set before the
 * read starts. The bytes are borrowed, not copied.
 */
#include "graphics/ImageTGA.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads arbitrary bytes as a TGA file, served from memory through the kit's
// open hook so nothing touches the disk.
namespace
{
const uint8_t* g_data = nullptr;
size_t g_size = 0;

// The position stays within 0 and g_size: Read clamps its length and Seek refuses targets outside.
// That keeps the subtraction in Read from wrapping.
class MemoryFile final : public RwFile
{
public:
    size_t Read(void* buffer, size_t length) override
    {
        const size_t n = std::min(length, g_size - m_position);
        std::memcpy(buffer, g_data + m_position, n);
        m_position += n;
        return n;
    }
    size_t Write(const void*, size_t) override { return 0; }
    bool Seek(long offset, int origin) override
    {
        // Origins follow fseek: start, current, then end. With 100 bytes, offset -18 from the end
        // gives 82.
        const long base = origin == 0 ? 0 : origin == 1 ? static_cast<long>(m_position) : static_cast<long>(g_size);
        if (base + offset < 0 || base + offset > static_cast<long>(g_size))
            return false;
        m_position = static_cast<size_t>(base + offset);
        return true;
    }
    long Tell() override { return static_cast<long>(m_position); }
    long Size() override { return static_cast<long>(g_size); }
    bool Eof() override { return m_position >= g_size; }

private:
    size_t m_position = 0;
};

std::unique_ptr<RwFile> OpenMemory(const char*, const char*)
{
    return std::make_unique<MemoryFile>();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_data = data;
    g_size = size;
    RwSetFileOpenHook(OpenMemory);
    if (RwImage* image = ImageReadTGA("fuzz.tga"))
        RwImageDestroy(image);
    return 0;
}
