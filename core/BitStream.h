#pragma once

#include <cstdint>
#include <vector>

// Single bits and multi-bit values packed most significant bit first into a
// growable byte buffer: bit i lives in byte i / 8 at bit 7 - i % 8. One
// position serves reading and writing.
class BitStream
{
public:
    BitStream() = default;
    virtual ~BitStream() = default;

    // Writes at the position, growing the buffer with zero bytes as needed;
    // returns the new length in bits.
    virtual uint32_t WriteBit(bool bit);
    // The bit at the position; bits beyond the buffer read as 0. The
    // position advances either way.
    virtual bool ReadBit();
    // Bits count-1 down to 0 of value, most significant first.
    virtual void WriteBits(int count, uint32_t value);
    // count bits; the first one read becomes bit count-1.
    virtual uint32_t ReadBits(int count);

    void Clear();
    // Replaces the contents with (bitCount + 7) / 8 bytes of data; position 0.
    void SetData(const uint8_t* data, uint32_t bitCount);

    const std::vector<uint8_t>& GetData() const { return m_buffer; }
    uint32_t GetLength() const { return m_length; }
    uint32_t GetPosition() const { return m_position; }

private:
    std::vector<uint8_t> m_buffer;
    uint32_t m_position = 0;
    uint32_t m_length = 0;
};
