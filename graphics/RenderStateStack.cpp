#include "graphics/RenderStateStack.h"

#include <cstring>

namespace
{
// Reads a state as the value Set would take: true when the kit answered.
bool ReadState(RwRenderState state, uintptr_t& value)
{
    if (state == rwRENDERSTATEFOGDENSITY)
    {
        RwReal density = 0.0f;
        if (!RwRenderStateGet(state, &density))
            return false;
        uint32_t bits = 0;
        std::memcpy(&bits, &density, sizeof(bits));
        value = bits;
        return true;
    }
    if (state == rwRENDERSTATETEXTURERASTER)
    {
        RwRaster* raster = nullptr;
        if (!RwRenderStateGet(state, &raster))
            return false;
        value = reinterpret_cast<uintptr_t>(raster);
        return true;
    }
    RwInt32 current = 0;
    if (!RwRenderStateGet(state, &current))
        return false;
    // The driver reports this filter under a code of its own.
    if (state == rwRENDERSTATETEXTUREFILTER && current == 13)
        current = rwFILTERLINEAR;
    value = static_cast<uint32_t>(current);
    return true;
}

// The value Set was given, in the form ReadState produces.
uintptr_t Normalised(RwRenderState state, void* value)
{
    if (state == rwRENDERSTATEFOGDENSITY)
    {
        if (value == nullptr)
            return 0;
        uint32_t bits = 0;
        // GCC 12 specialises Set for callers that pass a small number (a
        // flag's value) and reports this read, which only the fog density
        // reaches, as out of bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
        std::memcpy(&bits, value, sizeof(bits));
#pragma GCC diagnostic pop
        return bits;
    }
    if (state == rwRENDERSTATETEXTURERASTER)
        return reinterpret_cast<uintptr_t>(value);
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
}

void WriteState(RwRenderState state, uintptr_t value)
{
    if (state == rwRENDERSTATEFOGDENSITY)
    {
        const uint32_t bits = static_cast<uint32_t>(value);
        RwReal density = 0.0f;
        std::memcpy(&density, &bits, sizeof(density));
        RwRenderStateSet(state, &density);
        return;
    }
    RwRenderStateSet(state, reinterpret_cast<void*>(value));
}
}

RenderStateStack::~RenderStateStack()
{
    Restore();
}

void RenderStateStack::Set(RwRenderState state, void* value)
{
    uintptr_t current = 0;
    if (!ReadState(state, current))
    {
        RwRenderStateSet(state, value);
        return;
    }
    if (state == rwRENDERSTATEFOGDENSITY && value == nullptr)
        return;
    if (current == Normalised(state, value))
        return;
    RwRenderStateSet(state, value);
    const uint32_t bit = 1u << (static_cast<uint32_t>(state) & 31u);
    if ((m_recordedMask & bit) != 0 || m_count >= kMaxRecords)
        return;
    m_records[m_count++] = Record{state, current};
    m_recordedMask |= bit;
}

void RenderStateStack::Restore()
{
    for (int i = 0; i < m_count; ++i)
        WriteState(m_records[i].state, m_records[i].oldValue);
    m_count = 0;
    m_recordedMask = 1;
}
