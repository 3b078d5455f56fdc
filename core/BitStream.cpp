/*
 * Packs bits into a byte vector through one cursor, with position and length counted in bits. The
 * multi-bit calls loop over the virtual single-bit ones, so overriding those changes both. Written
 * data is not rewound here: Clear and SetData are the calls that set the position back to 0.
 */
#include "core/BitStream.h"

#include <algorithm>

uint32_t BitStream::WriteBit(bool bit)
{
    const size_t byte = m_position / 8;
    if (byte >= m_buffer.size())
        m_buffer.resize(byte + 1, 0);
    // Position 10 lies in byte 1 with mask 0x20.
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (m_position % 8));
    // Clearing as well as setting, so writing over earlier bits replaces them.
    if (bit)
        m_buffer[byte] |= mask;
    else
        m_buffer[byte] &= static_cast<uint8_t>(~mask);
    ++m_position;
    m_length = std::max(m_length, m_position);
    return m_length;
}

bool BitStream::ReadBit()
{
    const size_t byte = m_position / 8;
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (m_position % 8));
    ++m_position;
    if (byte >= m_buffer.size())
        return false;
    return (m_buffer[byte] & mask) != 0;
}

void BitStream::WriteBits(int count, uint32_t value)
{
    // The range test comes before the shift, which is undefined for 32 or more; such leading bits
    // go out as zeros.
    for (int i = count - 1; i >= 0; --i)
        WriteBit(i < 32 && ((value >> i) & 1u) != 0);
}

uint32_t BitStream::ReadBits(int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 1) | (ReadBit() ? 1u : 0u);
    return value;
}

void BitStream::Clear()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_position = 0;
    m_length = 0;
}

void BitStream::SetData(const uint8_t* data, uint32_t bitCount)
{
    Clear();
    const size_t bytes = (static_cast<size_t>(bitCount) + 7) / 8;
    if (data != nullptr)
        m_buffer.assign(data, data + bytes);
    else
        m_buffer.assign(bytes, 0);
    m_length = bitCount;
}
