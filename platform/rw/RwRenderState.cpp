/*
 * Holds one global set of render states: an array indexed by state number, plus the fog density as
 * a separate real. Set and Get first check the number, then handle the texture pointer, the fog
 * density and plain integers each in their own way. Nothing here locks, so threads sharing the
 * states must synchronise themselves.
 */
#include "platform/rw/RwRenderState.h"

#include <cstring>

namespace
{
// Slots not assigned here, such as the fog density's own, keep the zero from the array's
// initialiser.
RwRenderStates MakeDefaults()
{
    RwRenderStates s;
    s.values[rwRENDERSTATETEXTURERASTER] = 0;
    s.values[rwRENDERSTATETEXTUREADDRESS] = rwTEXTUREADDRESSWRAP;
    s.values[rwRENDERSTATETEXTUREADDRESSU] = rwTEXTUREADDRESSWRAP;
    s.values[rwRENDERSTATETEXTUREADDRESSV] = rwTEXTUREADDRESSWRAP;
    s.values[rwRENDERSTATETEXTUREPERSPECTIVE] = 1;
    s.values[rwRENDERSTATEZTESTENABLE] = 1;
    s.values[rwRENDERSTATESHADEMODE] = rwSHADEMODEGOURAUD;
    s.values[rwRENDERSTATEZWRITEENABLE] = 1;
    s.values[rwRENDERSTATETEXTUREFILTER] = rwFILTERLINEAR;
    s.values[rwRENDERSTATESRCBLEND] = rwBLENDSRCALPHA;
    s.values[rwRENDERSTATEDESTBLEND] = rwBLENDINVSRCALPHA;
    s.values[rwRENDERSTATEVERTEXALPHAENABLE] = 0;
    s.values[rwRENDERSTATEBORDERCOLOR] = 0xFF000000u;
    s.values[rwRENDERSTATEFOGENABLE] = 0;
    s.values[rwRENDERSTATEFOGCOLOR] = 0xFF000000u;
    s.values[rwRENDERSTATEFOGTYPE] = rwFOGTYPELINEAR;
    s.values[rwRENDERSTATECULLMODE] = rwCULLMODECULLBACK;
    s.values[rwRENDERSTATESTENCILENABLE] = 0;
    s.values[rwRENDERSTATESTENCILFAIL] = rwSTENCILOPERATIONKEEP;
    s.values[rwRENDERSTATESTENCILZFAIL] = rwSTENCILOPERATIONKEEP;
    s.values[rwRENDERSTATESTENCILPASS] = rwSTENCILOPERATIONKEEP;
    s.values[rwRENDERSTATESTENCILFUNCTION] = rwALPHATESTFUNCTIONALWAYS;
    s.values[rwRENDERSTATESTENCILFUNCTIONREF] = 0;
    s.values[rwRENDERSTATESTENCILFUNCTIONMASK] = 0xFFFFFFFFu;
    s.values[rwRENDERSTATESTENCILFUNCTIONWRITEMASK] = 0xFFFFFFFFu;
    s.values[rwRENDERSTATEALPHATESTFUNCTION] = rwALPHATESTFUNCTIONGREATER;
    s.values[rwRENDERSTATEALPHATESTFUNCTIONREF] = 0;
    s.fogDensity = 1.0f;
    return s;
}

RwRenderStates g_states = MakeDefaults();

bool IsState(RwRenderState state)
{
    // 18 and 19 are gaps in the enum; the range test also keeps every accepted number inside the
    // array.
    return state > rwRENDERSTATENARENDERSTATE && state < kRwRenderStateCount && state != 18 && state != 19;
}
}

RwBool RwRenderStateSet(RwRenderState state, void* value)
{
    if (!IsState(state))
        return false;
    if (state == rwRENDERSTATEFOGDENSITY)
    {
        // The density is read through the pointer, so null is refused, whereas for other states
        // null is simply the value 0.
        if (value == nullptr)
            return false;
        std::memcpy(&g_states.fogDensity, value, sizeof(RwReal));
        return true;
    }
    // Only the raster needs the full pointer width. Integers are cut to 32 bits, so -1 widened to
    // a 64-bit pointer is stored as 0xFFFFFFFF.
    if (state == rwRENDERSTATETEXTURERASTER)
        g_states.values[state] = reinterpret_cast<uintptr_t>(value);
    else
        g_states.values[state] = static_cast<RwUInt32>(reinterpret_cast<uintptr_t>(value));
    // This goes one way: after setting the pair to clamp (3) and then U to wrap (1), the combined
    // state still reads 3.
    if (state == rwRENDERSTATETEXTUREADDRESS)
    {
        g_states.values[rwRENDERSTATETEXTUREADDRESSU] = g_states.values[state];
        g_states.values[rwRENDERSTATETEXTUREADDRESSV] = g_states.values[state];
    }
    return true;
}

RwBool RwRenderStateGet(RwRenderState state, void* value)
{
    if (!IsState(state) || value == nullptr)
        return false;
    if (state == rwRENDERSTATEFOGDENSITY)
    {
        std::memcpy(value, &g_states.fogDensity, sizeof(RwReal));
        return true;
    }
    if (state == rwRENDERSTATETEXTURERASTER)
    {
        // Writes a whole pointer, so value must point to an RwRaster*, not to an RwInt32.
        RwRaster* raster = g_states.TextureRaster();
        std::memcpy(value, &raster, sizeof(raster));
        return true;
    }
    // Colours come back signed: 0xFF000000 reads as -16777216, with the same bits.
    const RwInt32 v = static_cast<RwInt32>(g_states.values[state]);
    std::memcpy(value, &v, sizeof(v));
    return true;
}

const RwRenderStates& RwRenderStatesCurrent()
{
    // A reference to the live set, so a caller that needs a snapshot must copy it.
    return g_states;
}

void RwRenderStatesReset()
{
    g_states = MakeDefaults();
}
