/*
 * Keeps named arrays of integers, reals or strings and gives checked access to their elements. An
 * array's format decides which of its three vectors holds the data, and Add sizes only that one.
 * The element functions test the index against that vector, then the format, so a mismatch yields
 * a neutral value or no write instead of touching an empty vector.
 */
#include "platform/rw/RpUserData.h"

#include <cstring>

namespace
{
constexpr RwInt32 kMaxElements = 1 << 20;

bool InRange(const RpUserDataArray* array, RwInt32 index)
{
    return array != nullptr && index >= 0 && index < RpUserDataArrayGetNumElements(array);
}
}

// Turns a raw number into a format without casting unknown values; for those, *format is left as
// it was.
bool RpUserDataFormatFromNumber(RwInt32 number, RpUserDataFormat* format)
{
    switch (number)
    {
    case rpINTUSERDATA:
        *format = rpINTUSERDATA;
        return true;
    case rpREALUSERDATA:
        *format = rpREALUSERDATA;
        return true;
    case rpSTRINGUSERDATA:
        *format = rpSTRINGUSERDATA;
        return true;
    default:
        return false;
    }
}

RwInt32 RpUserDataList::Add(const RwChar* name, RpUserDataFormat format, RwInt32 numElements)
{
    // The two format comparisons rely on the integer format being the lowest enumerator and the
    // string format the highest.
    if (name == nullptr || numElements < 0 || numElements > kMaxElements || format < rpINTUSERDATA ||
        format > rpSTRINGUSERDATA)
        return -1;
    RpUserDataArray array;
    array.name = name;
    array.format = format;
    switch (format)
    {
    case rpINTUSERDATA:
        array.ints.assign(static_cast<size_t>(numElements), 0);
        break;
    case rpREALUSERDATA:
        array.reals.assign(static_cast<size_t>(numElements), 0.0f);
        break;
    // Only the string format can arrive here, as the range test above turned away everything else.
    default:
        array.strings.assign(static_cast<size_t>(numElements), std::string());
        break;
    }
    // Names are not checked for duplicates: a second array of the same name is added, but Find
    // keeps returning the first.
    arrays.push_back(std::move(array));
    return Count() - 1;
}

bool RpUserDataList::Remove(RwInt32 index)
{
    if (index < 0 || index >= Count())
        return false;
    // Later arrays move down by one, so indices held by callers shift: after removing 0, the array
    // at 2 is found at 1.
    arrays.erase(arrays.begin() + index);
    return true;
}

RpUserDataArray* RpUserDataList::Get(RwInt32 index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    // Points into the list's own storage, so don't keep it across Add or Remove.
    return &arrays[static_cast<size_t>(index)];
}

RwInt32 RpUserDataList::Find(const RwChar* name) const
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < arrays.size(); ++i)
        if (arrays[i].name == name)
            return static_cast<RwInt32>(i);
    return -1;
}

const RwChar* RpUserDataArrayGetName(const RpUserDataArray* array)
{
    return array != nullptr ? array->name.c_str() : nullptr;
}

RwInt32 RpUserDataArrayGetNumElements(const RpUserDataArray* array)
{
    if (array == nullptr)
        return 0;
    switch (array->format)
    {
    case rpINTUSERDATA:
        return static_cast<RwInt32>(array->ints.size());
    case rpREALUSERDATA:
        return static_cast<RwInt32>(array->reals.size());
    case rpSTRINGUSERDATA:
        return static_cast<RwInt32>(array->strings.size());
    // An unknown format counts as empty, which makes InRange refuse every index.
    default:
        return 0;
    }
}

RwInt32 RpUserDataArrayGetInt(const RpUserDataArray* array, RwInt32 index)
{
    // A 0 can be a stored value or a refused read; check the format and element count first where
    // that matters.
    return InRange(array, index) && array->format == rpINTUSERDATA ? array->ints[static_cast<size_t>(index)] : 0;
}

RwReal RpUserDataArrayGetReal(const RpUserDataArray* array, RwInt32 index)
{
    return InRange(array, index) && array->format == rpREALUSERDATA ? array->reals[static_cast<size_t>(index)] : 0.0f;
}

const RwChar* RpUserDataArrayGetString(const RpUserDataArray* array, RwInt32 index)
{
    // The text still belongs to the array; null means a refused read, while an empty element gives
    // an empty string.
    return InRange(array, index) && array->format == rpSTRINGUSERDATA
               ? array->strings[static_cast<size_t>(index)].c_str()
               : nullptr;
}

void RpUserDataArraySetInt(RpUserDataArray* array, RwInt32 index, RwInt32 value)
{
    if (InRange(array, index) && array->format == rpINTUSERDATA)
        array->ints[static_cast<size_t>(index)] = value;
}

void RpUserDataArraySetReal(RpUserDataArray* array, RwInt32 index, RwReal value)
{
    if (InRange(array, index) && array->format == rpREALUSERDATA)
        array->reals[static_cast<size_t>(index)] = value;
}
