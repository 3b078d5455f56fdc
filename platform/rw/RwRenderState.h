#pragma once

#include "platform/rw/RwTypes.h"

#include <array>
#include <cstdint>

struct RwRaster;

// Render states in the kit's numbering. Get returns exactly what Set stored.
// Like every enum of the kit it is int-sized with a fixed type: callers and
// stored data may hand any int, which the functions check, and a value past
// the enumerators would otherwise be undefined before that check.
enum RwRenderState : RwInt32
{
    rwRENDERSTATENARENDERSTATE = 0,
    rwRENDERSTATETEXTURERASTER = 1, // value: RwRaster* (null: no texture)
    rwRENDERSTATETEXTUREADDRESS = 2,
    rwRENDERSTATETEXTUREADDRESSU = 3,
    rwRENDERSTATETEXTUREADDRESSV = 4,
    rwRENDERSTATETEXTUREPERSPECTIVE = 5,
    rwRENDERSTATEZTESTENABLE = 6,
    rwRENDERSTATESHADEMODE = 7,
    rwRENDERSTATEZWRITEENABLE = 8,
    rwRENDERSTATETEXTUREFILTER = 9,
    rwRENDERSTATESRCBLEND = 10,
    rwRENDERSTATEDESTBLEND = 11,
    rwRENDERSTATEVERTEXALPHAENABLE = 12,
    rwRENDERSTATEBORDERCOLOR = 13, // packed 0xAARRGGBB
    rwRENDERSTATEFOGENABLE = 14,
    rwRENDERSTATEFOGCOLOR = 15, // packed 0xAARRGGBB
    rwRENDERSTATEFOGTYPE = 16,
    rwRENDERSTATEFOGDENSITY = 17, // value: pointer to an RwReal on Set and Get
    rwRENDERSTATECULLMODE = 20,
    rwRENDERSTATESTENCILENABLE = 21,
    rwRENDERSTATESTENCILFAIL = 22,
    rwRENDERSTATESTENCILZFAIL = 23,
    rwRENDERSTATESTENCILPASS = 24,
    rwRENDERSTATESTENCILFUNCTION = 25,
    rwRENDERSTATESTENCILFUNCTIONREF = 26,
    rwRENDERSTATESTENCILFUNCTIONMASK = 27,
    rwRENDERSTATESTENCILFUNCTIONWRITEMASK = 28,
    rwRENDERSTATEALPHATESTFUNCTION = 29,
    rwRENDERSTATEALPHATESTFUNCTIONREF = 30,
};
constexpr int kRwRenderStateCount = 31;

enum RwTextureFilterMode : RwInt32
{
    rwFILTERNAFILTERMODE = 0,
    rwFILTERNEAREST = 1,
    rwFILTERLINEAR = 2,
    rwFILTERMIPNEAREST = 3,
    rwFILTERMIPLINEAR = 4,
    rwFILTERLINEARMIPNEAREST = 5,
    rwFILTERLINEARMIPLINEAR = 6,
};

enum RwTextureAddressMode : RwInt32
{
    rwTEXTUREADDRESSNATEXTUREADDRESS = 0,
    rwTEXTUREADDRESSWRAP = 1,
    rwTEXTUREADDRESSMIRROR = 2,
    rwTEXTUREADDRESSCLAMP = 3,
    rwTEXTUREADDRESSBORDER = 4,
};

enum RwShadeMode : RwInt32
{
    rwSHADEMODENASHADEMODE = 0,
    rwSHADEMODEFLAT = 1,
    rwSHADEMODEGOURAUD = 2,
};

enum RwBlendFunction : RwInt32
{
    rwBLENDNABLEND = 0,
    rwBLENDZERO = 1,
    rwBLENDONE = 2,
    rwBLENDSRCCOLOR = 3,
    rwBLENDINVSRCCOLOR = 4,
    rwBLENDSRCALPHA = 5,
    rwBLENDINVSRCALPHA = 6,
    rwBLENDDESTALPHA = 7,
    rwBLENDINVDESTALPHA = 8,
    rwBLENDDESTCOLOR = 9,
    rwBLENDINVDESTCOLOR = 10,
    rwBLENDSRCALPHASAT = 11,
};

enum RwFogType : RwInt32
{
    rwFOGTYPENAFOGTYPE = 0,
    rwFOGTYPELINEAR = 1,
    rwFOGTYPEEXPONENTIAL = 2,
    rwFOGTYPEEXPONENTIAL2 = 3,
};

enum RwCullMode : RwInt32
{
    rwCULLMODENACULLMODE = 0,
    rwCULLMODECULLNONE = 1,
    rwCULLMODECULLBACK = 2,
    rwCULLMODECULLFRONT = 3,
};

enum RwAlphaTestFunction : RwInt32
{
    rwALPHATESTFUNCTIONNAALPHATESTFUNCTION = 0,
    rwALPHATESTFUNCTIONNEVER = 1,
    rwALPHATESTFUNCTIONLESS = 2,
    rwALPHATESTFUNCTIONEQUAL = 3,
    rwALPHATESTFUNCTIONLESSEQUAL = 4,
    rwALPHATESTFUNCTIONGREATER = 5,
    rwALPHATESTFUNCTIONNOTEQUAL = 6,
    rwALPHATESTFUNCTIONGREATEREQUAL = 7,
    rwALPHATESTFUNCTIONALWAYS = 8,
};

enum RwStencilOperation : RwInt32
{
    rwSTENCILOPERATIONNASTENCILOPERATION = 0,
    rwSTENCILOPERATIONKEEP = 1,
    rwSTENCILOPERATIONZERO = 2,
    rwSTENCILOPERATIONREPLACE = 3,
    rwSTENCILOPERATIONINCRSAT = 4,
    rwSTENCILOPERATIONDECRSAT = 5,
    rwSTENCILOPERATIONINVERT = 6,
    rwSTENCILOPERATIONINCR = 7,
    rwSTENCILOPERATIONDECR = 8,
};

// A copy of every state, handed to the backend with each draw.
struct RwRenderStates
{
    std::array<uintptr_t, kRwRenderStateCount> values{};
    RwReal fogDensity = 1.0f;

    RwRaster* TextureRaster() const { return reinterpret_cast<RwRaster*>(values[rwRENDERSTATETEXTURERASTER]); }
    RwInt32 Get(RwRenderState state) const { return static_cast<RwInt32>(values[state]); }
};

// Integer states take the value itself cast to a pointer, e.g.
// RwRenderStateSet(rwRENDERSTATESRCBLEND, (void*)rwBLENDSRCALPHA). Get writes an
// RwInt32 for integer states, an RwRaster* for the texture raster and an RwReal
// for the fog density. False for a number that is no state.
RwBool RwRenderStateSet(RwRenderState state, void* value);
RwBool RwRenderStateGet(RwRenderState state, void* value);
// The current states, as the backend sees them.
const RwRenderStates& RwRenderStatesCurrent();
// Back to the defaults (engine start).
void RwRenderStatesReset();
