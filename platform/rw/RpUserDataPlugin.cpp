/*
 * Gives frames, geometry and world sectors one pointer-sized slot each, holding an optional list
 * of named arrays. Registration runs during static initialisation and leaves each class's slot
 * offset in a global, which the accessors at the end use to reach the list. A null slot means no
 * arrays, and the slot owns whatever list it points to. Reading a stream builds a full list before
 * it replaces the old one, while size and write share one serialiser and so agree on the layout.
 */
#include "platform/rw/RpUserDataPlugin.h"

#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpStreamHelpers.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RwFrame.h"

#include <memory>

namespace
{
// Upper bound on an array count taken from a stream, tested before any array is built.
constexpr RwInt32 kMaxArrays = 4096;

// The plug-in block holds a pointer to the list, made on first use.
RpUserDataList*& Slot(void* object, RwInt32 offset)
{
    // The reference is to the pointer inside the object, so callers can replace the list as well
    // as read it.
    return *RWPLUGINOFFSET(RpUserDataList*, object, offset);
}

const RpUserDataList* ConstSlot(const void* object, RwInt32 offset)
{
    return *RWPLUGINOFFSETCONST(RpUserDataList*, object, offset);
}

// Clearing the slot after the delete keeps a second call harmless, since deleting null does
// nothing.
void* Destruct(void* object, RwInt32 offset, RwInt32)
{
    delete Slot(object, offset);
    Slot(object, offset) = nullptr;
    return object;
}

// Makes a deep copy, so that each object deletes its own list. The destination's slot must be null
// or own a list on entry, because its old value is deleted first.
void* Copy(void* dst, const void* src, RwInt32 offset, RwInt32)
{
    delete Slot(dst, offset);
    const RpUserDataList* from = ConstSlot(src, offset);
    Slot(dst, offset) = from != nullptr ? new RpUserDataList(*from) : nullptr;
    return dst;
}

// The stored length counts the terminating zero: "abc" is 4, then four bytes. The length must pass
// Count before it sizes the buffer.
bool ReadString(rwscene::ByteReader& reader, std::string& out)
{
    RwInt32 length = 0;
    if (!reader.I32(length) || !reader.Count(length, 1))
        return false;
    std::string text(static_cast<size_t>(length), '\0');
    reader.Bytes(text.data(), text.size());
    out.assign(text.c_str()); // up to the terminating zero
    return reader.Ok();
}

void WriteString(rwscene::ByteWriter& writer, const std::string& text)
{
    writer.I32(static_cast<RwInt32>(text.size() + 1));
    writer.Bytes(text.c_str(), text.size() + 1);
}

// Works on a separate list until the whole payload has parsed, so each failure returns null with
// the object's previous list untouched.
RwStream* StreamRead(RwStream* stream, RwInt32 length, void* object, RwInt32 offset, RwInt32)
{
    static const char* const who = "User data plug-in";
    RwStreamBytes payload;
    if (!rwstream::ReadBytes(stream, payload, static_cast<RwUInt32>(length)))
    {
        rwscene::Error(who, "truncated user data");
        return nullptr;
    }
    rwscene::ByteReader reader(payload);
    RwInt32 count = 0;
    // Name length, format and element count alone take 12 bytes, the figure used to hold the count
    // against the payload.
    if (!reader.I32(count) || count < 0 || count > kMaxArrays || !reader.Count(count, 12))
    {
        rwscene::Error(who, "bad array count %d", count);
        return nullptr;
    }
    auto list = std::make_unique<RpUserDataList>();
    for (RwInt32 i = 0; i < count; ++i)
    {
        std::string name;
        RwInt32 format = 0;
        RwInt32 elements = 0;
        // Four bytes is the least an element takes: an integer, a real, or the length in front of
        // a string.
        if (!ReadString(reader, name) || !reader.I32(format) || !reader.I32(elements) ||
            !reader.Count(elements, 4))
        {
            rwscene::Error(who, "damaged array %d", i);
            return nullptr;
        }
        RpUserDataFormat known = rpNAUSERDATAFORMAT;
        // An unknown format gives -1 without calling Add, so it shares the error path with a
        // refusal by Add.
        const RwInt32 index =
            RpUserDataFormatFromNumber(format, &known) ? list->Add(name.c_str(), known, elements) : -1;
        if (index < 0)
        {
            rwscene::Error(who, "array %s has format %d", name.c_str(), format);
            return nullptr;
        }
        // The loop below writes by index and so depends on Add having sized this format's vector
        // to the element count.
        RpUserDataArray* array = list->Get(index);
        for (RwInt32 e = 0; e < elements; ++e)
        {
            if (format == rpINTUSERDATA)
                reader.I32(array->ints[static_cast<size_t>(e)]);
            else if (format == rpREALUSERDATA)
                reader.F32(array->reals[static_cast<size_t>(e)]);
            else if (!ReadString(reader, array->strings[static_cast<size_t>(e)]))
                break;
        }
        // Number reads in the loop go unchecked; this test catches their failures as well as a
        // string's.
        if (!reader.Ok())
        {
            rwscene::Error(who, "array %s shorter than its count", name.c_str());
            return nullptr;
        }
    }
    delete Slot(object, offset);
    Slot(object, offset) = list.release();
    return stream;
}

// Only the vector matching the format may hold elements, because a single element count is written
// for all three loops.
rwscene::ByteWriter Serialise(const RpUserDataList& list)
{
    rwscene::ByteWriter writer;
    writer.I32(list.Count());
    for (const RpUserDataArray& array : list.arrays)
    {
        WriteString(writer, array.name);
        writer.I32(array.format);
        writer.I32(RpUserDataArrayGetNumElements(&array));
        for (RwInt32 value : array.ints)
            writer.I32(value);
        for (RwReal value : array.reals)
            writer.F32(value);
        for (const std::string& text : array.strings)
            WriteString(writer, text);
    }
    return writer;
}

// Zero covers both a missing and an empty list; otherwise the list is serialised just to measure
// it.
RwInt32 StreamSize(const void* object, RwInt32 offset, RwInt32)
{
    const RpUserDataList* list = ConstSlot(object, offset);
    if (list == nullptr || list->Count() == 0)
        return 0;
    return static_cast<RwInt32>(Serialise(*list).Size());
}

// Dereferences the slot without a test, so it may be called only where StreamSize gave more than
// zero.
RwStream* StreamWrite(RwStream* stream, RwInt32, const void* object, RwInt32 offset, RwInt32)
{
    return rwscene::WriteBytes(stream, Serialise(*ConstSlot(object, offset))) ? stream : nullptr;
}

// -1 marks a class as not registered. These are constant-initialised, so AttachAll's results,
// stored later during dynamic initialisation, are not overwritten.
RwInt32 g_frameOffset = -1;
RwInt32 g_geometryOffset = -1;
RwInt32 g_sectorOffset = -1;

// An existing registration is returned as it stands, which lets AttachAll run more than once.
RwInt32 Attach(RwPluginRegistry& registry)
{
    const RwInt32 existing = registry.GetPluginOffset(rwID_USERDATAPLUGIN);
    if (existing >= 0)
        return existing;
    // No constructor is passed: the code here takes a new object's slot to be null already.
    const RwInt32 offset =
        registry.RegisterPlugin(sizeof(RpUserDataList*), rwID_USERDATAPLUGIN, nullptr, Destruct, Copy);
    if (offset >= 0)
    {
        registry.SetDestructorIdleWhileNull(rwID_USERDATAPLUGIN);
        registry.RegisterPluginStream(rwID_USERDATAPLUGIN, StreamRead, StreamWrite, StreamSize);
    }
    return offset;
}

bool AttachAll()
{
    g_frameOffset = Attach(RwFramePluginRegistry());
    g_geometryOffset = Attach(RpGeometryPluginRegistry());
    g_sectorOffset = Attach(RpWorldSectorPluginRegistry());
    return g_frameOffset >= 0 && g_geometryOffset >= 0 && g_sectorOffset >= 0;
}

const bool g_attached = AttachAll();

// With create false, an object without a list stays without one, so lookups never allocate.
RpUserDataList* List(void* object, RwInt32 offset, bool create)
{
    if (offset < 0)
        return nullptr;
    RpUserDataList*& list = Slot(object, offset);
    if (list == nullptr && create)
        list = new RpUserDataList();
    return list;
}

RwInt32 CountOf(const void* object, RwInt32 offset)
{
    if (offset < 0)
        return 0;
    const RpUserDataList* list = ConstSlot(object, offset);
    return list != nullptr ? list->Count() : 0;
}
}

// Tries again if the attempt during static initialisation failed.
RwBool RpUserDataPluginAttach()
{
    return g_attached || AttachAll();
}

RpUserDataArray* RwFrameGetUserDataArray(RwFrame* frame, RwInt32 index)
{
    RpUserDataList* list = List(frame, g_frameOffset, false);
    return list != nullptr ? list->Get(index) : nullptr;
}

RwInt32 RwFrameGetUserDataArrayCount(const RwFrame* frame)
{
    return CountOf(frame, g_frameOffset);
}

RwInt32 RpGeometryAddUserDataArray(RpGeometry* geometry, const RwChar* name, RpUserDataFormat format,
                                   RwInt32 numElements)
{
    // The list is created before Add is tried, so a refused array can leave an empty list behind;
    // StreamSize reports that as zero.
    RpUserDataList* list = List(geometry, g_geometryOffset, true);
    return list != nullptr ? list->Add(name, format, numElements) : -1;
}

RpUserDataArray* RpGeometryGetUserDataArray(RpGeometry* geometry, RwInt32 index)
{
    RpUserDataList* list = List(geometry, g_geometryOffset, false);
    return list != nullptr ? list->Get(index) : nullptr;
}

RwInt32 RpGeometryGetUserDataArrayCount(const RpGeometry* geometry)
{
    return CountOf(geometry, g_geometryOffset);
}
