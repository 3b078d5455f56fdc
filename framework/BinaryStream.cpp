#include "framework/BinaryStream.h"

#include "core/Debug.h"
#include "framework/NDSUtil.h"

#include <cstring>

BinaryStream::BinaryStream(uint8_t* buffer, int capacity)
    : m_buffer(buffer)
    , m_capacity(buffer != nullptr && capacity > 0 ? capacity : 0)
{
}

int BinaryStream::Claim(int size, int alignment, const char* operation)
{
    const int64_t start = (static_cast<int64_t>(m_position) + alignment - 1) / alignment * alignment;
    if (m_position < 0 || start + size > m_capacity)
    {
        DebugError("BinaryStream::%s: %d bytes at position %d pass the capacity %d\n", operation, size, m_position,
                   m_capacity);
        m_position = m_capacity;
        m_overflowed = true;
        return -1;
    }
    m_position = static_cast<int>(start) + size;
    return static_cast<int>(start);
}

void BinaryStream::WriteU32(uint32_t value)
{
    const int at = Claim(4, 4, "WriteU32");
    if (at < 0)
        return;
    for (int i = 0; i < 4; ++i)
        m_buffer[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void BinaryStream::WriteU16(uint16_t value)
{
    const int at = Claim(2, 2, "WriteU16");
    if (at < 0)
        return;
    m_buffer[at] = static_cast<uint8_t>(value);
    m_buffer[at + 1] = static_cast<uint8_t>(value >> 8);
}

void BinaryStream::WriteU8(uint8_t value)
{
    const int at = Claim(1, 1, "WriteU8");
    if (at >= 0)
        m_buffer[at] = value;
}

void BinaryStream::WriteBool(bool value)
{
    const int at = Claim(1, 1, "WriteBool");
    if (at >= 0)
        m_buffer[at] = value ? 1 : 0;
}

void BinaryStream::WriteBlock(const void* data, unsigned length)
{
    if (length > static_cast<unsigned>(INT32_MAX))
    {
        Claim(INT32_MAX, 1, "WriteBlock");
        return;
    }
    const int at = Claim(static_cast<int>(length), 1, "WriteBlock");
    if (at >= 0 && length > 0)
        std::memcpy(m_buffer + at, data, length);
}

uint32_t BinaryStream::ReadU32()
{
    const int at = Claim(4, 4, "ReadU32");
    if (at < 0)
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(m_buffer[at + i]) << (8 * i);
    return value;
}

uint16_t BinaryStream::ReadU16()
{
    const int at = Claim(2, 2, "ReadU16");
    if (at < 0)
        return 0;
    return static_cast<uint16_t>(m_buffer[at] | (m_buffer[at + 1] << 8));
}

uint8_t BinaryStream::ReadU8()
{
    const int at = Claim(1, 1, "ReadU8");
    return at < 0 ? 0 : m_buffer[at];
}

bool BinaryStream::ReadBool()
{
    const int at = Claim(1, 1, "ReadBool");
    return at >= 0 && m_buffer[at] != 0;
}

void BinaryStream::ReadBlock(void* data, unsigned length)
{
    const int at = length > static_cast<unsigned>(INT32_MAX) ? Claim(INT32_MAX, 1, "ReadBlock")
                                                            : Claim(static_cast<int>(length), 1, "ReadBlock");
    if (length == 0)
        return;
    // A failed read leaves no stale bytes behind for the caller to trust.
    if (at < 0)
        std::memset(data, 0, length);
    else
        std::memcpy(data, m_buffer + at, length);
}

uint16_t BinaryStream::Crc16(int from, int to) const
{
    if (to == -1 || to > m_capacity)
        to = m_capacity;
    if (from < 0)
        from = 0;
    if (from >= to)
        return Crc16(nullptr, 0);
    return Crc16(m_buffer + from, to - from);
}

uint16_t BinaryStream::Crc16(const uint8_t* data, int length)
{
    return ::Crc16(0, length, data);
}
