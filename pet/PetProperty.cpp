/*
 * Keeps one clamped value and changes it by fixed-point steps. The curved changes scale their
 * amount by the table entry for the present value and then pass through Add, which applies the
 * rate and the clamp.
 */
#include "pet/PetProperty.h"

#include "framework/BinaryStream.h"
#include "pet/RuleArithmetic.h"

#include <algorithm>
#include <cstdint>

// Factors in 1/256. The 33rd entry is reached by a completely full value alone.
const int PetProperty::ResponseCurve[PetProperty::kCurveSize] = {
    225, 225, 226, 227, 228, 229, 229, 228, 225, 221, 215, 209, 201, 193, 185, 177, 170,
    162, 154, 146, 138, 129, 122, 115, 110, 106, 103, 100, 99,  98,  97,  96,  95,
};

namespace
{
int ClampValue(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, PetProperty::kEmpty, PetProperty::kFull));
}
}

int PetProperty::CurveIndex(int value)
{
    return ClampValue(value) * 32 / kFull;
}

void PetProperty::Init(const char* name)
{
    // Keeps the pointer, so the text must outlive the property.
    m_name = name != nullptr ? name : "";
    Reset();
}

void PetProperty::Reset()
{
    m_value = 0;
    m_reserved = 0;
    m_increaseRate = kUnitRate;
    m_decreaseRate = kUnitRate;
}

int PetProperty::SetValue(int value)
{
    m_value = ClampValue(value);
    return m_value;
}

int PetProperty::Add(int delta)
{
    const int64_t rate = delta < 0 ? m_decreaseRate : m_increaseRate;
    m_value = ClampValue(static_cast<int64_t>(m_value) + Shift8(rate * delta));
    return m_value;
}

int PetProperty::AddCurved(int delta)
{
    // An amount of 1000 becomes 878 at value 0 and 382 at 60000.
    const int64_t change = Shift8(static_cast<int64_t>(CurveEntry(m_value)) * delta);
    return Add(static_cast<int>(std::clamp<int64_t>(change, -kFull * 2, kFull * 2)));
}

int PetProperty::SubtractCurved(int delta)
{
    // 1000 takes 117 near empty and 625 at full; small amounts can round to 0.
    const int64_t change = -Shift8(static_cast<int64_t>(255 - CurveEntry(m_value)) * delta);
    return Add(static_cast<int>(std::clamp<int64_t>(change, -kFull * 2, kFull * 2)));
}

int PetProperty::Map(int from, int to) const
{
    const int64_t value = m_value;
    // Both branches divide a non-negative product, so results round down in either direction.
    if (static_cast<int64_t>(to) - from >= 0)
        return static_cast<int>(from + value * (static_cast<int64_t>(to) - from) / kFull);
    return static_cast<int>(to + (kFull - value) * (static_cast<int64_t>(from) - to) / kFull);
}

void PetProperty::Save(BinaryStream& stream) const
{
    stream.WriteU32(static_cast<uint32_t>(m_value));
    stream.WriteU16(m_reserved);
}

void PetProperty::Load(BinaryStream& stream)
{
    // A damaged slot must not leave a value outside the range every rule assumes.
    const uint32_t value = stream.ReadU32();
    // Unsigned comparison also turns words with the top bit set into full.
    m_value = value > static_cast<uint32_t>(kFull) ? kFull : static_cast<int>(value);
    m_reserved = stream.ReadU16();
}
