#pragma once

#include <cstdint>

// Little-endian writing and reading of save records in a caller's buffer.
// 32-bit fields sit at multiples of 4 and 16-bit fields at multiples of 2
// from the start of the buffer; the bytes skipped for alignment are neither
// written nor read. An access that would pass the capacity touches nothing:
// a read answers 0 (a block is zero-filled), the position moves to the
// capacity, an error is logged and HasOverflowed() turns true.
class BinaryStream
{
public:
    BinaryStream(uint8_t* buffer, int capacity);

    int GetPosition() const { return m_position; }
    void SetPosition(int position) { m_position = position; }
    void Skip(int bytes) { m_position += bytes; }
    int GetCapacity() const { return m_capacity; }
    uint8_t* GetBuffer() const { return m_buffer; }
    bool HasOverflowed() const { return m_overflowed; }

    void WriteU32(uint32_t value);
    void WriteU16(uint16_t value);
    void WriteU8(uint8_t value);
    void WriteBool(bool value);
    void WriteBlock(const void* data, unsigned length);

    uint32_t ReadU32();
    uint16_t ReadU16();
    uint8_t ReadU8();
    // True when the byte is not 0.
    bool ReadBool();
    void ReadBlock(void* data, unsigned length);

    // CRC-16/X-25 of the bytes from `from` up to, not including, `to`;
    // to = -1 means the capacity. The range is clipped to the buffer.
    uint16_t Crc16(int from, int to = -1) const;

    // CRC-16/X-25 of any bytes: reflected 0x1021, start 0xFFFF, final
    // complement ("123456789" gives 0x906E).
    static uint16_t Crc16(const uint8_t* data, int length);

private:
    // The position of an access of `size` bytes aligned to `alignment`, or -1
    // (after logging) when it does not fit.
    int Claim(int size, int alignment, const char* operation);

    uint8_t* m_buffer;
    int m_position = 0;
    int m_capacity;
    bool m_overflowed = false;
};
