#pragma once

#include "platform/rw/RwRenderState.h"

#include <cstdint>

// Render-state changes of one drawing routine: each state's value before its
// first change is remembered and put back, in the order of the changes, when
// the stack is restored or leaves scope.
class RenderStateStack
{
public:
    RenderStateStack() = default;
    ~RenderStateStack();

    RenderStateStack(const RenderStateStack&) = delete;
    RenderStateStack& operator=(const RenderStateStack&) = delete;

    // value as the kit takes it: an integer cast to a pointer, a raster, or a
    // pointer to the fog density.
    void Set(RwRenderState state, void* value);
    void Set(RwRenderState state, uintptr_t value) { Set(state, reinterpret_cast<void*>(value)); }
    void Restore();

    int GetCount() const { return m_count; }

private:
    static constexpr int kMaxRecords = 128;

    struct Record
    {
        RwRenderState state;
        uintptr_t oldValue; // the fog density's float bits for that state
    };

    Record m_records[kMaxRecords] = {};
    int m_count = 0;
    uint32_t m_recordedMask = 1; // state 0 is never recorded
};
