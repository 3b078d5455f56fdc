/*
 * Shared helpers for scene objects: one moves a blend mode through a serializer as a list index,
 * one holds a count to its range, and a scope object keeps alpha testing on until it is destroyed.
 */
#include "scene/ElementSerialize.h"

#include "core/Debug.h"
#include "core/Serializer.h"
#include "platform/rw/RwRenderState.h"

#include <algorithm>
#include <climits>
#include <cstdint>

const char* const kBlendHint =
    "combobox [Zero][One][Source Color][Inv. Source Color][Source Alpha][Inv. Source Alpha][Dest Alpha]"
    "[Inv. Dest Alpha][Dest Color][Inv. Dest Color][Source Alpha Sat.]";
const char* const kConsoleColourHint = "combobox [CSrc][CDest][CZero]";
const char* const kConsoleAlphaHint = "combobox [ASrc][ADest][AFix]";

void SerializeBlend(Serializer& serializer, const char* key, int* blend)
{
    // A file may hold any int; the step between index and value saturates at
    // the ends of the range instead of overflowing.
    int index = static_cast<int>(std::max<int64_t>(int64_t{*blend} - 1, INT_MIN));
    serializer.Hint(kBlendHint, nullptr);
    // Blend 5 is written as index 4, [Source Alpha] in the hint, and a 4 read back becomes 5
    // again.
    serializer.Int(key, &index);
    *blend = static_cast<int>(std::min<int64_t>(int64_t{index} + 1, INT_MAX));
}

int BoundCount(const char* owner, const char* key, int count, int limit)
{
    if (count >= 0 && count <= limit)
        return count;
    DebugError("%s: \"%s\" %d is outside 0..%d\n", owner, key, count, limit);
    // With a limit of 256, -3 becomes 0 and 300 becomes 256.
    return count < 0 ? 0 : limit;
}

AlphaClipScope::AlphaClipScope(int alphaClip)
{
    // m_active stays false here, so the destructor changes no state either.
    if (alphaClip <= 0)
        return;
    m_active = true;
    RwRenderStateGet(rwRENDERSTATEALPHATESTFUNCTIONREF, &m_savedReference);
    RwRenderStateSet(rwRENDERSTATEALPHATESTFUNCTION,
                     reinterpret_cast<void*>(uintptr_t{rwALPHATESTFUNCTIONGREATEREQUAL}));
    RwRenderStateSet(rwRENDERSTATEALPHATESTFUNCTIONREF, reinterpret_cast<void*>(static_cast<uintptr_t>(alphaClip)));
}

AlphaClipScope::~AlphaClipScope()
{
    if (!m_active)
        return;
    // The test function found on entry was not saved, so the end sets always-pass, which assumes
    // testing is off outside the scope.
    RwRenderStateSet(rwRENDERSTATEALPHATESTFUNCTION, reinterpret_cast<void*>(uintptr_t{rwALPHATESTFUNCTIONALWAYS}));
    RwRenderStateSet(rwRENDERSTATEALPHATESTFUNCTIONREF,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(m_savedReference)));
}
