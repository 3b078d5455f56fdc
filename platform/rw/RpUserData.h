#pragma once

#include "platform/rw/RwTypes.h"

#include <string>
#include <vector>

enum RpUserDataFormat : RwInt32
{
    rpNAUSERDATAFORMAT = 0,
    rpINTUSERDATA = 1,
    rpREALUSERDATA = 2,
    rpSTRINGUSERDATA = 3,
};

// The format a number read from a file names; false (and the format left
// alone) for a number outside the three formats, which must never be cast.
bool RpUserDataFormatFromNumber(RwInt32 number, RpUserDataFormat* format);

// A named array of integers, reals or strings that objects carry for the
// engine's own use (such as a texture's cached "is_transparent" answer).
struct RpUserDataArray
{
    std::string name;
    RpUserDataFormat format = rpNAUSERDATAFORMAT;
    std::vector<RwInt32> ints;
    std::vector<RwReal> reals;
    std::vector<std::string> strings;
};

// A list of arrays, embedded in each object that carries user data.
struct RpUserDataList
{
    std::vector<RpUserDataArray> arrays;

    RwInt32 Add(const RwChar* name, RpUserDataFormat format, RwInt32 numElements); // index, or -1
    bool Remove(RwInt32 index);
    RpUserDataArray* Get(RwInt32 index);
    RwInt32 Count() const { return static_cast<RwInt32>(arrays.size()); }
    // Index of the first array with that name, or -1.
    RwInt32 Find(const RwChar* name) const;
};

const RwChar* RpUserDataArrayGetName(const RpUserDataArray* array);
RwInt32 RpUserDataArrayGetNumElements(const RpUserDataArray* array);
RwInt32 RpUserDataArrayGetInt(const RpUserDataArray* array, RwInt32 index);
RwReal RpUserDataArrayGetReal(const RpUserDataArray* array, RwInt32 index);
const RwChar* RpUserDataArrayGetString(const RpUserDataArray* array, RwInt32 index);
void RpUserDataArraySetInt(RpUserDataArray* array, RwInt32 index, RwInt32 value);
void RpUserDataArraySetReal(RpUserDataArray* array, RwInt32 index, RwReal value);
