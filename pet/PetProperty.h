#pragma once

#include <cstdint>

class BinaryStream;

// One need or skill of the pet: an integer from 0 to 65536 (65536 is full)
// with multipliers in 1/256 steps for rises and falls. The curved changes go
// through a response curve so a value climbs fast while low and slowly near
// the top, and falls slowly near the bottom and fast near the top.
class PetProperty
{
public:
    static constexpr int kEmpty = 0;
    static constexpr int kFull = 65536;
    static constexpr int kCurveSize = 33;
    static constexpr int kUnitRate = 256;
    static const int ResponseCurve[kCurveSize];

    // The curve entry for a value: index clamp(value, 0, 65536) * 32 / 65536.
    static int CurveIndex(int value);
    static int CurveEntry(int value) { return ResponseCurve[CurveIndex(value)]; }

    void Init(const char* name);
    // Value, reserved word and rates back to their start; the name stays.
    void Reset();

    const char* GetName() const { return m_name; }
    int GetValue() const { return m_value; }
    // Stores the value clamped to 0..65536 and returns what was stored.
    int SetValue(int value);
    int GetEmptiness() const { return kFull - m_value; }
    uint16_t GetReserved() const { return m_reserved; }
    int GetIncreaseRate() const { return m_increaseRate; }
    int GetDecreaseRate() const { return m_decreaseRate; }

    // Each returns the new value.
    int Add(int delta);
    int AddCurved(int delta);
    // delta is a positive amount to take away.
    int SubtractCurved(int delta);
    // The value mapped linearly onto from (at 0) .. to (at 65536), either order.
    int Map(int from, int to) const;

    // Value as an unsigned 32-bit word, then the reserved 16-bit word.
    void Save(BinaryStream& stream) const;
    void Load(BinaryStream& stream);

private:
    const char* m_name = "";
    int m_value = 0;
    uint16_t m_reserved = 0;
    uint16_t m_increaseRate = kUnitRate;
    uint16_t m_decreaseRate = kUnitRate;
};
