/*
 * Builds, edits, reads and writes triangle geometry and its skin. RpGeometryCreate sizes cleared
 * arrays for the caller to fill before unlocking, while RpGeometryStreamRead checks the counts
 * against the bytes present and fills the arrays straight from them. A skin is owned by its
 * geometry and travels as a plug-in extension, read after the struct because it depends on the
 * vertex count. The size functions must agree with the write functions byte for byte, since a
 * chunk's header is written before its contents. Unlocking, sorting, setting flags and setting a
 * skin raise the revision counter.
 */
#include "platform/rw/RpGeometry.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RpStreamHelpers.h"
#include "platform/rw/RwBackend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Triangles hold 16-bit vertex indices, so 65536 vertices (0 to 65535) is the most they can
// address.
constexpr RwInt32 kMaxVertices = 65536;
constexpr RwInt32 kMaxMorphTargets = 256;

using rwscene::TakeItems;

// An explicit count in bits 16 to 23 wins over the two texture flags and is clamped to the size of
// the texCoords array: 0x00030000 asks for 3 sets. The two-set flag is tested before the one-set
// flag, so a format with both gives 2.
RwInt32 TexCoordSetsFromFlags(RwUInt32 flags)
{
    const RwInt32 sets = static_cast<RwInt32>((flags >> 16) & 0xFF);
    if (sets != 0)
        return std::min(sets, kRpMaxTexCoordSets);
    if (flags & rpGEOMETRYTEXTURED2)
        return 2;
    if (flags & rpGEOMETRYTEXTURED)
        return 1;
    return 0;
}

// The vertex count, flags, coordinate set count and number of morph targets must be set before
// this call, since the array sizes come from them. Whatever the arrays held is replaced by
// defaults: white colours and zero coordinates, positions and normals. An array the format does
// not ask for ends up empty.
void SizeVertexData(RpGeometry* geometry)
{
    const size_t n = static_cast<size_t>(geometry->numVertices);
    geometry->preLitLum.assign((geometry->flags & rpGEOMETRYPRELIT) ? n : 0, RwRGBA{255, 255, 255, 255});
    for (RwInt32 set = 0; set < kRpMaxTexCoordSets; ++set)
        geometry->texCoords[set].assign(set < geometry->numTexCoordSets ? n : 0, RwTexCoords{0.0f, 0.0f});
    for (RpMorphTarget& target : geometry->morphTargets)
    {
        target.verts.assign(n, RwV3d{0, 0, 0});
        target.normals.assign((geometry->flags & rpGEOMETRYNORMALS) ? n : 0, RwV3d{0, 0, 0});
    }
}

// A skin-to-bone matrix is stored as 4 x 4 floats, rows right, up, at, pos,
// which is a matrix's own layout; the last column is not kept, and a read
// matrix carries no flags.
static_assert(sizeof(RwMatrix) == 64 && offsetof(RwMatrix, up) == 16 && offsetof(RwMatrix, at) == 32 &&
              offsetof(RwMatrix, pos) == 48);

// Matrices are copied as raw 64-byte blocks, so the file's fourth column lands in these four
// fields. Left alone, the bits of a stored float would be taken for matrix flags.
void ClearLastColumns(RwArray<RwMatrix>& matrices)
{
    for (RwMatrix& m : matrices)
    {
        m.flags = 0;
        m.pad1 = 0;
        m.pad2 = 0;
        m.pad3 = 0;
    }
}

// Triangles are stored as (v0 << 16 | v1, v2 << 16 | material). Taking
// them notes the highest vertex index and the highest material index (a
// negative one above any), so that one comparison each tells later whether
// all are in range.
struct TriangleIndexRanges
{
    RwUInt32 highestVertex = 0;
    // Held as the sign-extended index seen as unsigned, so that a negative index compares greater
    // than a real material count.
    RwUInt32 highestMaterial = 0;
};

// A triangle's halfwords come as (v1, v0, material, v2): swapping each pair
// puts them in place.
void TakeTriangle(const RwUInt8* from, RpTriangle& triangle, RwUInt16& highestVertex, RwUInt16& highestMaterial)
{
    // The source bytes may have any alignment, hence the memcpy. Words 0x00010002 and 0x00030004
    // give the triangle (1, 2, 3) with material 4.
    RwUInt32 words[2];
    std::memcpy(words, from, sizeof(words));
    const RwUInt16 v0 = static_cast<RwUInt16>(words[0] >> 16);
    const RwUInt16 v1 = static_cast<RwUInt16>(words[0] & 0xFFFF);
    const RwUInt16 v2 = static_cast<RwUInt16>(words[1] >> 16);
    const RwUInt16 material = static_cast<RwUInt16>(words[1] & 0xFFFF);
    triangle = RpTriangle{{v0, v1, v2}, static_cast<RwInt16>(material)};
    highestVertex = std::max(highestVertex, std::max(std::max(v0, v1), v2));
    highestMaterial = std::max(highestMaterial, material);
}

// The caller must have checked that count * 8 bytes are left, as the pointer from Take is used
// without a test; RpGeometryStreamRead does so with its sum of needed bytes. The range check
// itself is left to the caller, because the number of materials is not known until the material
// list has been read.
TriangleIndexRanges TakeTriangles(rwscene::ByteReader& reader, RwArray<RpTriangle>& triangles, size_t count)
{
    static_assert(sizeof(RpTriangle) == 8 && offsetof(RpTriangle, matIndex) == 6);
    // The elements can start uninitialised because the loops below write each of them exactly
    // once.
    triangles = RwArrayUninitialized<RpTriangle>(count);
    const RwUInt8* from = reader.Take(count * 8);
    RpTriangle* to = triangles.data();
    // The highest of each index as stored, 16 bits unsigned: a negative
    // material is 0x8000 or more.
    RwUInt16 highestVertex = 0;
    RwUInt16 highestMaterial = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Two triangles at a time, the pairs swapped by one shuffle per half.
    // SSE2 compares halfwords signed only, so the running maximum is kept
    // with the top bit flipped.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    // Flipped, 0 becomes -32768, the lowest signed halfword, so the first comparison takes any
    // value. With fewer than two triangles the lanes flip back to 0, the right start for the
    // scalar loop.
    __m128i highest = flip;
    for (; i + 2 <= count; i += 2)
    {
        __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 8));
        pair = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), pair);
        highest = _mm_max_epi16(highest, _mm_xor_si128(pair, flip));
    }
    RwUInt16 lanes[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(highest, flip));
    // A triangle fills four halfwords with the material last, so lanes 3 and 7 hold materials and
    // the other six hold vertex indices.
    highestVertex = std::max({lanes[0], lanes[1], lanes[2], lanes[4], lanes[5], lanes[6]});
    highestMaterial = std::max(lanes[3], lanes[7]);
#endif
    // Takes the odd last triangle after the paired loop, or the whole array where SSE2 is absent;
    // both maxima carry on from the values found so far.
    for (; i < count; ++i)
        TakeTriangle(from + i * 8, to[i], highestVertex, highestMaterial);
    TriangleIndexRanges ranges;
    ranges.highestVertex = highestVertex;
    // Going through the signed type spreads the sign bit: 0x8000 becomes 0xFFFF8000, while 5 stays
    // 5. One unsigned comparison with the material count then catches negative and too large
    // indices alike.
    ranges.highestMaterial = static_cast<RwUInt32>(RwInt32(static_cast<RwInt16>(highestMaterial)));
    return ranges;
}

// The highest of count bytes (0 for none).
RwUInt8 HighestByte(const RwUInt8* bytes, size_t count)
{
    RwUInt8 highest = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time; the last sixteen may overlap ones already seen.
    if (count >= 16)
    {
        __m128i lanes = _mm_setzero_si128();
        for (; i + 16 <= count; i += 16)
            lanes = _mm_max_epu8(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
        // With 20 bytes the loop covers 0 to 15 and this load covers 4 to 19. It needs at least 16
        // bytes in total, which the enclosing test ensures; seeing a byte twice does not change a
        // maximum.
        if (i < count)
            lanes = _mm_max_epu8(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + count - 16)));
        // Each step folds the upper half of the remaining candidates onto the lower: 16, 8, 4, 2,
        // then 1. The lowest byte ends up as the maximum of all sixteen, and the return takes just
        // that byte.
        lanes = _mm_max_epu8(lanes, _mm_srli_si128(lanes, 8));
        lanes = _mm_max_epu8(lanes, _mm_srli_si128(lanes, 4));
        lanes = _mm_max_epu8(lanes, _mm_srli_si128(lanes, 2));
        lanes = _mm_max_epu8(lanes, _mm_srli_si128(lanes, 1));
        return static_cast<RwUInt8>(_mm_cvtsi128_si32(lanes));
    }
#endif
    for (; i < count; ++i)
        highest = std::max(highest, bytes[i]);
    return highest;
}

// Skins are made with RwReaderNew, so they have to be released through RpSkinDestroy and its
// RwReaderDelete, not by a plain delete.
struct SkinDeleter
{
    void operator()(RpSkin* skin) const { RpSkinDestroy(skin); }
};

// Skin plug-in stream: counts, used bones, indices, weights, matrices and
// the (empty) split data.
RwStream* SkinRead(RwStream* stream, RwInt32 length, void* object, RwInt32, RwInt32)
{
    static const char* const who = "Skin plug-in";
    RpGeometry* geometry = static_cast<RpGeometry*>(object);
    RwStreamBytes payload;
    if (!rwstream::ReadBytes(stream, payload, static_cast<RwUInt32>(length)))
    {
        rwscene::Error(who, "truncated skin data");
        return nullptr;
    }
    rwscene::ByteReader reader(payload);
    // Zeroed first, so that a payload shorter than four bytes leaves defined counts; the
    // reader.Ok() test below then refuses it.
    RwUInt8 counts[4] = {};
    reader.Bytes(counts, 4);
    const RwInt32 numBones = counts[0];
    const size_t numUsed = counts[1];
    const RwInt32 maxWeights = counts[2];
    // The payload does not store the vertex count, so the geometry must have its count set before
    // its extension is read.
    const size_t n = static_cast<size_t>(geometry->numVertices);
    // Older streams put a 4-byte marker before each matrix when the weight count is unset.
    const size_t vertexBytes = numUsed + n * 20;
    // A vertex takes 20 bytes, four index bytes and four 4-byte weights, and a marked matrix takes
    // 68, the marker plus 64. Has is asked first so that the unsigned subtraction cannot wrap
    // round.
    const bool marker =
        maxWeights == 0 && reader.Has(vertexBytes) && reader.Left() - vertexBytes >= size_t(numBones) * 68;
    const size_t matrixStride = marker ? 68 : 64;
    // This check covers everything up to the end of the matrices, and the raw index and weight
    // pointers below rely on it. The split data after the matrices is not required, so a payload
    // that ends before it is accepted.
    if (!reader.Ok() || !reader.Has(vertexBytes + size_t(numBones) * matrixStride))
    {
        rwscene::Error(who, "skin data shorter than its counts need");
        return nullptr;
    }
    // Every bone index with weight must name a bone: one pass over all the
    // index bytes finds the common case, where none is out of range at all.
    const RwUInt8* indices = reader.Here() + numUsed;
    const RwUInt8* weights = indices + n * 4;
    // With 10 bones, a highest index of 9 skips the loop altogether. A highest index of 12 runs
    // it, and the skin is refused only if a slot with an index of 10 or more has a positive
    // weight; unused slots may hold any number.
    if (HighestByte(indices, n * 4) >= numBones)
        for (size_t i = 0; i < n * 4; ++i)
        {
            // The weights follow single bytes and may be unaligned, so they are copied out instead
            // of being read through a float pointer.
            RwReal weight;
            std::memcpy(&weight, weights + i * 4, 4);
            if (weight > 0.0f && indices[i] >= numBones)
            {
                rwscene::Error(who, "vertex %zu uses bone %u of %d", i / 4, unsigned(indices[i]), numBones);
                return nullptr;
            }
        }
    std::unique_ptr<RpSkin, SkinDeleter> skin(RwReaderNew<RpSkin>());
    if (skin == nullptr)
        return nullptr;
    skin->numBones = numBones;
    // An unset weight count is stored as 4, the number of slots a vertex has. SkinWrite then emits
    // 4 and matrices without markers, and a later read, which looks for markers only when the
    // count is 0, takes them correctly.
    skin->maxWeightsPerVertex = maxWeights == 0 ? 4 : maxWeights;
    // At most 255 used bones: copied one by one, not cleared first.
    skin->usedBones.assign(reader.Here(), reader.Here() + numUsed);
    reader.Skip(numUsed);
    TakeItems(reader, skin->vertexBoneIndices, n);
    TakeItems(reader, skin->vertexBoneWeights, n * 4);
    if (marker)
    {
        skin->skinToBoneMatrices.resize(size_t(numBones));
        for (RwMatrix& matrix : skin->skinToBoneMatrices)
        {
            reader.Skip(4);
            reader.Bytes(&matrix, sizeof(matrix));
        }
    }
    else
        TakeItems(reader, skin->skinToBoneMatrices, size_t(numBones));
    ClearLastColumns(skin->skinToBoneMatrices);
    // The old skin goes only now, when the new one is complete, so the failure returns above leave
    // the geometry with the skin it had.
    RpSkinDestroy(geometry->skin);
    geometry->skin = skin.release();
    return stream;
}

// Mirrors SkinWrite: 4 count bytes, one byte per used bone, 20 per vertex, 64 per bone and three
// closing 4-byte zeros. For 100 vertices and 2 bones, both used, that is 4 + 2 + 2000 + 128 + 12 =
// 2146. Any change to the layout has to be made in both functions and in SkinRead.
RwInt32 SkinSize(const void* object, RwInt32, RwInt32)
{
    const RpGeometry* geometry = static_cast<const RpGeometry*>(object);
    const RpSkin* skin = geometry->skin;
    if (skin == nullptr)
        return 0;
    return static_cast<RwInt32>(4 + skin->usedBones.size() + size_t(geometry->numVertices) * 20 +
                                size_t(skin->numBones) * 64 + 12);
}

RwStream* SkinWrite(RwStream* stream, RwInt32, const void* object, RwInt32, RwInt32)
{
    const RpGeometry* geometry = static_cast<const RpGeometry*>(object);
    // A skin must be present here; SkinSize reports 0 for a geometry without one. The index and
    // weight arrays must match the vertex count, since SkinSize works from that count and this
    // function from the arrays.
    const RpSkin* skin = geometry->skin;
    rwscene::ByteWriter writer;
    writer.U8(static_cast<RwUInt8>(skin->numBones));
    writer.U8(static_cast<RwUInt8>(skin->usedBones.size()));
    writer.U8(static_cast<RwUInt8>(skin->maxWeightsPerVertex));
    writer.U8(0);
    writer.Bytes(skin->usedBones.data(), skin->usedBones.size());
    writer.Bytes(skin->vertexBoneIndices.data(), skin->vertexBoneIndices.size() * 4);
    writer.Bytes(skin->vertexBoneWeights.data(), skin->vertexBoneWeights.size() * 4);
    for (const RwMatrix& matrix : skin->skinToBoneMatrices)
        rwscene::WriteMatrix4x4(writer, matrix);
    writer.U32(0); // bone limit
    writer.U32(0); // split meshes
    writer.U32(0); // run-length entries
    return rwscene::WriteBytes(stream, writer) ? stream : nullptr;
}

void* SkinDestructor(void* object, RwInt32, RwInt32)
{
    RpGeometry* geometry = static_cast<RpGeometry*>(object);
    RpSkinDestroy(geometry->skin);
    geometry->skin = nullptr;
    return object;
}

// The destination gets its own copy, as the destructor of each geometry frees the skin it holds. A
// source without a skin leaves the destination without one too.
void* SkinCopy(void* dst, const void* src, RwInt32, RwInt32)
{
    const RpGeometry* from = static_cast<const RpGeometry*>(src);
    RpGeometry* to = static_cast<RpGeometry*>(dst);
    RpSkinDestroy(to->skin);
    to->skin = from->skin != nullptr ? RwReaderNew<RpSkin>(*from->skin) : nullptr;
    return dst;
}

// The plug-in asks for 0 bytes because the skin sits in a field of RpGeometry, which is why the
// callbacks ignore their offset argument. An earlier attach is reported as success without
// registering again.
bool AttachSkin()
{
    RwPluginRegistry& registry = RpGeometryPluginRegistry();
    if (registry.IsPluginAttached(rwID_SKINPLUGIN))
        return true;
    return registry.RegisterPlugin(0, rwID_SKINPLUGIN, nullptr, SkinDestructor, SkinCopy) >= 0 &&
           registry.RegisterPluginStream(rwID_SKINPLUGIN, SkinRead, SkinWrite, SkinSize) >= 0;
}

const bool g_skinAttached = AttachSkin();
}

RwBool RpSkinPluginAttach()
{
    return g_skinAttached || AttachSkin();
}

RwPluginRegistry& RpGeometryPluginRegistry()
{
    // A function-local static is built on first use, so AttachSkin can register during static
    // initialisation, whatever order the program's source files are initialised in.
    static RwPluginRegistry registry("RpGeometry", sizeof(RpGeometry), RwArenaUse::whileReading);
    return registry;
}

namespace
{
// Whether a geometry can have these counts; the refusal is logged.
bool CountsFit(RwInt32 numVertices, RwInt32 numTriangles)
{
    // Signs are tested here because the counts are later cast to size_t, where a negative one
    // would become an enormous size. Triangles are limited to 1 << 24, or 16777216.
    if (numVertices < 0 || numVertices > kMaxVertices || numTriangles < 0 || numTriangles > (1 << 24))
    {
        platform::Log(platform::LogLevel::Error, "RpGeometryCreate: bad counts (%d vertices, %d triangles)\n",
                      numVertices, numTriangles);
        return false;
    }
    return true;
}

RpGeometry* NewGeometry(RwInt32 numVertices, RwInt32 numTriangles, RwUInt32 format, RwInt32 numMorphTargets)
{
    if (!CountsFit(numVertices, numTriangles))
        return nullptr;
    RpGeometry* geometry = rwscene::CreateObject<RpGeometry>(RpGeometryPluginRegistry());
    if (geometry == nullptr)
        return nullptr;
    geometry->flags = format & (rpGEOMETRYFLAGSMASK | rpGEOMETRYNATIVE);
    geometry->numTexCoordSets = TexCoordSetsFromFlags(format);
    geometry->numVertices = numVertices;
    geometry->triangles.assign(static_cast<size_t>(numTriangles), RpTriangle{{0, 0, 0}, 0});
    // There is at least one morph target even if fewer are asked for, as the base positions and
    // normals live in the first. The targets must exist before SizeVertexData, which fills the
    // arrays inside them.
    geometry->morphTargets.resize(static_cast<size_t>(std::max(1, numMorphTargets)));
    SizeVertexData(geometry);
    return geometry;
}
}

// The geometry comes back locked, with zeroed positions and with triangles that all point at
// vertex 0 and material 0. The caller fills it in and then calls RpGeometryUnlock, which works out
// the bounding spheres. Counts out of range give null.
RpGeometry* RpGeometryCreate(RwInt32 numVertices, RwInt32 numTriangles, RwUInt32 format)
{
    RpGeometry* geometry = NewGeometry(numVertices, numTriangles, format, 1);
    if (geometry != nullptr)
        geometry->locked = true;
    return geometry;
}

// Gives up one reference. While others remain, nothing is freed and the result is still true, so
// true does not mean that the geometry is gone.
RwBool RpGeometryDestroy(RpGeometry* geometry)
{
    if (geometry == nullptr)
        return false;
    if (--geometry->refCount > 0)
        return true;
    // The backend is told first because it is handed the geometry itself, which must still exist
    // during the call.
    RwGetBackend().GeometryDestroy(geometry);
    rwscene::DestroyObject(RpGeometryPluginRegistry(), geometry);
    return true;
}

RpGeometry* RpGeometryAddRef(RpGeometry* geometry)
{
    ++geometry->refCount;
    return geometry;
}

// Lock modes add up until the next unlock. Locks are not counted, so a single RpGeometryUnlock
// ends any number of them.
RpGeometry* RpGeometryLock(RpGeometry* geometry, RwInt32 lockMode)
{
    geometry->locked = true;
    geometry->lockedSinceLastInst |= lockMode;
    return geometry;
}

// Recomputes the bounding sphere of every morph target from its positions, whatever the lock mode
// said, so the cost grows with vertices times targets. Spheres set by hand or read from a stream
// are overwritten.
RpGeometry* RpGeometryUnlock(RpGeometry* geometry)
{
    for (RpMorphTarget& target : geometry->morphTargets)
        RpMorphTargetCalcBoundingSphere(&target, &target.boundingSphere);
    geometry->locked = false;
    geometry->lockedSinceLastInst = 0;
    ++geometry->revision;
    return geometry;
}

// The sort is stable: materials 1, 0, 1, 0 give the second, fourth, first and third triangle,
// keeping the order within a material. It moves triangles in place, so a pointer or index taken
// earlier may afterwards refer to a different triangle.
RpGeometry* RpGeometrySortByMaterial(RpGeometry* geometry)
{
    std::stable_sort(geometry->triangles.begin(), geometry->triangles.end(),
                     [](const RpTriangle& a, const RpTriangle& b) { return a.matIndex < b.matIndex; });
    ++geometry->revision;
    return geometry;
}

RwUInt32 RpGeometryGetFlags(const RpGeometry* geometry)
{
    return geometry->flags;
}

// Replaces the whole flag word but leaves the arrays and the coordinate set count as they are.
// Turning on prelighting here does not create colours; RpGeometryStreamWrite fills in white for
// those that are missing.
RpGeometry* RpGeometrySetFlags(RpGeometry* geometry, RwUInt32 flags)
{
    geometry->flags = flags;
    ++geometry->revision;
    return geometry;
}

RwInt32 RpGeometryGetNumVertices(const RpGeometry* geometry)
{
    return geometry->numVertices;
}

RwInt32 RpGeometryGetNumTriangles(const RpGeometry* geometry)
{
    return static_cast<RwInt32>(geometry->triangles.size());
}

RwInt32 RpGeometryGetNumMorphTargets(const RpGeometry* geometry)
{
    return static_cast<RwInt32>(geometry->morphTargets.size());
}

RwInt32 RpGeometryGetNumMaterials(const RpGeometry* geometry)
{
    return static_cast<RwInt32>(geometry->matList.materials.size());
}

RpMaterial* RpGeometryGetMaterial(const RpGeometry* geometry, RwInt32 index)
{
    if (index < 0 || index >= RpGeometryGetNumMaterials(geometry))
        return nullptr;
    return geometry->matList.materials[static_cast<size_t>(index)];
}

// Returns the slot of the new entry, or -1 for a null material. It does not look for an existing
// entry, so adding the same material twice is up to the caller to avoid.
RwInt32 RpGeometryAddMaterial(RpGeometry* geometry, RpMaterial* material)
{
    if (material == nullptr)
        return -1;
    return geometry->matList.Append(material);
}

RpTriangle* RpGeometryGetTriangles(RpGeometry* geometry)
{
    return geometry->triangles.empty() ? nullptr : geometry->triangles.data();
}

RwRGBA* RpGeometryGetPreLightColors(RpGeometry* geometry)
{
    return geometry->preLitLum.empty() ? nullptr : geometry->preLitLum.data();
}

RwTexCoords* RpGeometryGetVertexTexCoords(RpGeometry* geometry, RwInt32 set)
{
    // Sets are numbered from 1, so set 1 is texCoords[0]. The range tests come first and keep the
    // array from being indexed with a bad number.
    if (set < 1 || set > geometry->numTexCoordSets || geometry->texCoords[set - 1].empty())
        return nullptr;
    return geometry->texCoords[set - 1].data();
}

RpMorphTarget* RpGeometryGetMorphTarget(RpGeometry* geometry, RwInt32 index)
{
    if (index < 0 || index >= RpGeometryGetNumMorphTargets(geometry))
        return nullptr;
    return &geometry->morphTargets[static_cast<size_t>(index)];
}

RpGeometry* RpGeometryTriangleSetVertexIndices(RpGeometry* geometry, RpTriangle* triangle, RwUInt16 v1, RwUInt16 v2,
                                               RwUInt16 v3)
{
    triangle->vertIndex[0] = v1;
    triangle->vertIndex[1] = v2;
    triangle->vertIndex[2] = v3;
    return geometry;
}

RpGeometry* RpGeometryTriangleSetMaterial(RpGeometry* geometry, RpTriangle* triangle, RpMaterial* material)
{
    // An existing slot is reused, so giving many triangles the same material adds it to the list
    // once. If no index can be had, the triangle keeps its old material and null is returned.
    RwInt32 index = geometry->matList.Find(material);
    if (index < 0)
        index = RpGeometryAddMaterial(geometry, material);
    if (index < 0)
        return nullptr;
    triangle->matIndex = static_cast<RwInt16>(index);
    return geometry;
}

RwV3d* RpMorphTargetGetVertices(RpMorphTarget* target)
{
    return target->verts.empty() ? nullptr : target->verts.data();
}

RwV3d* RpMorphTargetGetVertexNormals(RpMorphTarget* target)
{
    return target->normals.empty() ? nullptr : target->normals.data();
}

const RwSphere* RpMorphTargetGetBoundingSphere(const RpMorphTarget* target)
{
    return &target->boundingSphere;
}

// The centre is the middle of the axis-aligned box and the radius the distance to the farthest
// vertex, so the sphere holds all vertices but need not be the smallest. Points (0,0,0), (4,0,0)
// and (0,2,0) give centre (2,1,0) and radius about 2.24. Without vertices the sphere is zero. The
// target is not changed unless the sphere passed in is its own.
RpMorphTarget* RpMorphTargetCalcBoundingSphere(const RpMorphTarget* target, RwSphere* sphere)
{
    if (target->verts.empty())
    {
        *sphere = RwSphere{{0, 0, 0}, 0};
        return const_cast<RpMorphTarget*>(target);
    }
    RwV3d lo = target->verts[0];
    RwV3d hi = lo;
    for (const RwV3d& v : target->verts)
    {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    const RwV3d centre = RwV3dScale(RwV3dAdd(lo, hi), 0.5f);
    RwReal radius = 0.0f;
    for (const RwV3d& v : target->verts)
        radius = std::max(radius, RwV3dLength(RwV3dSub(v, centre)));
    *sphere = RwSphere{centre, radius};
    return const_cast<RpMorphTarget*>(target);
}

// Geometry chunk: Struct {format, triangle count, vertex count, morph target
// count, [surface properties before 3.4], prelit colours, texture coordinate
// sets, triangles as (v0 << 16 | v1, v2 << 16 | material), per morph target
// {bounding sphere, has positions, has normals, positions, normals}}, the
// material list, Extension.
RpGeometry* RpGeometryStreamRead(RwStream* stream)
{
    static const char* const who = "RpGeometryStreamRead";
    RwReaderArenaScope arena;
    RwStreamBytes payload;
    RwUInt32 version = 0;
    RwUInt32 end = 0;
    if (!rwscene::EnterChunkWithStruct(stream, rwID_GEOMETRY, payload, &version, &end, who))
        return nullptr;
    rwscene::ByteReader reader(payload);
    // format, triangle count, vertex count, morph target count; streams
    // before 3.4 add the surface properties.
    RwInt32 counts[4];
    if (!reader.Bytes(counts, sizeof(counts)) || (version < 0x34000 && !reader.Skip(12)))
    {
        rwscene::Error(who, "geometry struct too short");
        return nullptr;
    }
    const RwUInt32 format = static_cast<RwUInt32>(counts[0]);
    const RwInt32 numTriangles = counts[1];
    const RwInt32 numVertices = counts[2];
    const RwInt32 numMorphTargets = counts[3];
    if (format & rpGEOMETRYNATIVE)
    {
        rwscene::Error(who, "pre-instanced geometry for another platform is not supported");
        return nullptr;
    }
    if (numVertices < 0 || numVertices > kMaxVertices || numMorphTargets < 1 || numMorphTargets > kMaxMorphTargets ||
        !reader.Count(numTriangles, 8))
    {
        rwscene::Error(who, "bad counts (%d vertices, %d triangles, %d morph targets)", numVertices, numTriangles,
                       numMorphTargets);
        return nullptr;
    }
    const RwInt32 sets = TexCoordSetsFromFlags(format);
    const size_t n = static_cast<size_t>(numVertices);
    // Bytes before the morph targets: 4 per vertex for colours, 8 per vertex and set, 8 per
    // triangle. With 100 prelit vertices, one set and 50 triangles this is 400 + 800 + 400 = 1600.
    // Checking the sum once, before anything is allocated, keeps oversized counts from reserving
    // memory.
    const size_t needed = ((format & rpGEOMETRYPRELIT) ? n * 4 : 0) + size_t(sets) * n * 8 + size_t(numTriangles) * 8;
    if (!reader.Has(needed))
    {
        rwscene::Error(who, "vertex data shorter than its counts need");
        return nullptr;
    }
    // Adds the upper limit on triangles, which the earlier count check does not test itself.
    if (!CountsFit(numVertices, numTriangles))
        return nullptr;
    // Each array is made once, straight from its bytes (the format's
    // coordinate sets are sets).
    RpGeometry* geometry = rwscene::CreateObject<RpGeometry>(RpGeometryPluginRegistry());
    if (geometry == nullptr)
        return nullptr;
    geometry->flags = format & (rpGEOMETRYFLAGSMASK | rpGEOMETRYNATIVE);
    geometry->numTexCoordSets = sets;
    geometry->numVertices = numVertices;
    if (format & rpGEOMETRYPRELIT)
        TakeItems(reader, geometry->preLitLum, n);
    for (RwInt32 set = 0; set < sets; ++set)
        TakeItems(reader, geometry->texCoords[set], n);
    // The ranges are kept until the material list has been read, because only then is the limit
    // for material indices known.
    const TriangleIndexRanges ranges = TakeTriangles(reader, geometry->triangles, size_t(numTriangles));
    // Targets are added as they are read (most geometries have one):
    // resizing would build them all through the general growth path first.
    geometry->morphTargets.reserve(static_cast<size_t>(numMorphTargets));
    bool ok = true;
    for (RwInt32 t = 0; t < numMorphTargets; ++t)
    {
        RpMorphTarget& target = geometry->morphTargets.emplace_back();
        RwInt32 hasVertices = 0;
        RwInt32 hasNormals = 0;
        // The results of these reads are not looked at one by one. Both flags start at 0, and the
        // reader.Ok() test after the loop refuses a stream that ran out.
        reader.Bytes(&target.boundingSphere, 16);
        reader.I32(hasVertices);
        reader.I32(hasNormals);
        if (!reader.Has((hasVertices ? n * 12 : 0) + (hasNormals ? n * 12 : 0)))
        {
            ok = false;
            break;
        }
        // Positions are always there (zero when not stored), normals when
        // stored or the format asks for them.
        if (hasVertices)
            TakeItems(reader, target.verts, n);
        else
            target.verts.assign(n, RwV3d{0, 0, 0});
        if (hasNormals)
            TakeItems(reader, target.normals, n);
        else if (format & rpGEOMETRYNORMALS)
            target.normals.assign(n, RwV3d{0, 0, 0});
    }
    if (!ok || !reader.Ok())
    {
        rwscene::Error(who, "morph target data shorter than its counts need");
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    if (!RpMaterialListStreamRead(stream, geometry->matList))
    {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    // A geometry without materials (the kit writes such) keeps index 0 on
    // every triangle; lookups of it find no material. Only when some index
    // is out of range is the first triangle with one looked for.
    const RwInt32 materialIndices = std::max(RpGeometryGetNumMaterials(geometry), 1);
    // With 3 materials a highest index of 3 is already out of range. A geometry with no vertices
    // and no triangles also sets this, as 0 >= 0, but the loop then finds no triangle to refuse
    // and the read goes on.
    const bool outOfRange =
        ranges.highestVertex >= RwUInt32(numVertices) || ranges.highestMaterial >= RwUInt32(materialIndices);
    if (outOfRange)
        for (const RpTriangle& triangle : geometry->triangles)
            if (triangle.vertIndex[0] >= numVertices || triangle.vertIndex[1] >= numVertices ||
                triangle.vertIndex[2] >= numVertices || triangle.matIndex < 0 || triangle.matIndex >= materialIndices)
            {
                rwscene::Error(who, "triangle (%u, %u, %u) material %d out of range", triangle.vertIndex[0],
                               triangle.vertIndex[1], triangle.vertIndex[2], triangle.matIndex);
                RpGeometryDestroy(geometry);
                return nullptr;
            }
    // Extensions come last in the chunk, and SkinRead needs the vertex count set above. A failure
    // destroys the geometry together with the materials and plug-in data read so far.
    if (!RpGeometryPluginRegistry().ReadExtension(stream, geometry) || !rwscene::FinishChunk(stream, end, who))
    {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    geometry->locked = false;
    return geometry;
}

namespace
{
// Must match what RpGeometryStreamWrite puts in the struct. The 16 is the four header words, and
// the 24 per target is the 16-byte sphere plus two 4-byte flags. For 100 prelit vertices, one
// coordinate set, 50 triangles and one target with positions and normals: 16 + 400 + 800 + 400 +
// 24 + 2400 = 4040.
RwUInt32 GeometryStructSize(const RpGeometry* geometry)
{
    const size_t n = static_cast<size_t>(geometry->numVertices);
    size_t size = 16;
    if (geometry->flags & rpGEOMETRYPRELIT)
        size += n * 4;
    size += size_t(geometry->numTexCoordSets) * n * 8;
    size += geometry->triangles.size() * 8;
    for (const RpMorphTarget& target : geometry->morphTargets)
        size += 24 + (target.verts.empty() ? 0 : n * 12) + (target.normals.empty() ? 0 : n * 12);
    return static_cast<RwUInt32>(size);
}
}

// The header counted here is that of the inner struct. The geometry's own header is left out,
// because this result is the length written into it.
RwUInt32 RpGeometryStreamGetSize(const RpGeometry* geometry)
{
    return kRwChunkHeaderSize + GeometryStructSize(geometry) + RpMaterialListStreamGetSize(geometry->matList) +
           static_cast<RwUInt32>(RpGeometryPluginRegistry().ExtensionChunkSize(geometry));
}

const RpGeometry* RpGeometryStreamWrite(const RpGeometry* geometry, RwStream* stream)
{
    const size_t n = static_cast<size_t>(geometry->numVertices);
    rwscene::ByteWriter writer;
    // The set count goes back into bits 16 to 23, where TexCoordSetsFromFlags looks for it: two
    // sets add 0x00020000.
    const RwUInt32 format = (geometry->flags & rpGEOMETRYFLAGSMASK) | (RwUInt32(geometry->numTexCoordSets) << 16);
    writer.U32(format);
    writer.I32(static_cast<RwInt32>(geometry->triangles.size()));
    writer.I32(geometry->numVertices);
    writer.I32(static_cast<RwInt32>(geometry->morphTargets.size()));
    if (geometry->flags & rpGEOMETRYPRELIT)
    {
        // Works on a copy because the array can be shorter than the vertex count, for example
        // after RpGeometrySetFlags turned prelighting on. Padding it gives the n * 4 bytes that
        // the size calculation promises and leaves the const geometry unchanged.
        auto colours = geometry->preLitLum;
        colours.resize(n, RwRGBA{255, 255, 255, 255});
        writer.Bytes(colours.data(), n * 4);
    }
    for (RwInt32 set = 0; set < geometry->numTexCoordSets; ++set)
    {
        auto coords = geometry->texCoords[set];
        coords.resize(n, RwTexCoords{0, 0});
        writer.Bytes(coords.data(), n * 8);
    }
    for (const RpTriangle& triangle : geometry->triangles)
    {
        // The reverse of TakeTriangle: (1, 2, 3) with material 4 becomes 0x00010002 and
        // 0x00030004. Casting the material to 16 unsigned bits matters for a negative index, whose
        // sign bits would otherwise overwrite the third vertex.
        writer.U32((RwUInt32(triangle.vertIndex[0]) << 16) | triangle.vertIndex[1]);
        writer.U32((RwUInt32(triangle.vertIndex[2]) << 16) | RwUInt16(triangle.matIndex));
    }
    for (const RpMorphTarget& target : geometry->morphTargets)
    {
        // A target's arrays must be either empty or one entry per vertex, since n entries are
        // written from any that is not empty.
        writer.Bytes(&target.boundingSphere, 16);
        writer.I32(target.verts.empty() ? 0 : 1);
        writer.I32(target.normals.empty() ? 0 : 1);
        if (!target.verts.empty())
            writer.Bytes(target.verts.data(), n * 12);
        if (!target.normals.empty())
            writer.Bytes(target.normals.data(), n * 12);
    }
    // The parts go out in the order RpGeometryStreamRead expects. The first failure stops the
    // chain and returns null, by which time earlier parts may already be in the stream.
    if (RwStreamWriteChunkHeader(stream, rwID_GEOMETRY, RpGeometryStreamGetSize(geometry)) == nullptr ||
        !rwscene::WriteStruct(stream, writer) || !RpMaterialListStreamWrite(geometry->matList, stream) ||
        !RpGeometryPluginRegistry().WriteExtension(stream, geometry))
        return nullptr;
    return geometry;
}

// Copies its inputs, so the caller keeps its own arrays. They must hold numBones matrices, one
// index word per vertex and four weights per vertex. The limit of 255 bones fits the single byte
// in which SkinWrite stores the count.
RpSkin* RpSkinCreate(RwInt32 numVertices, RwInt32 numBones, const RwMatrix* skinToBoneMatrices,
                     const RwUInt32* vertexBoneIndices, const RwReal* vertexBoneWeights)
{
    if (numVertices < 0 || numBones < 1 || numBones > 255)
    {
        platform::Log(platform::LogLevel::Error, "RpSkinCreate: bad counts (%d vertices, %d bones)\n", numVertices,
                      numBones);
        return nullptr;
    }
    RpSkin* skin = RwReaderNew<RpSkin>();
    if (skin == nullptr)
        return nullptr;
    const size_t n = static_cast<size_t>(numVertices);
    skin->numBones = numBones;
    skin->skinToBoneMatrices.assign(skinToBoneMatrices, skinToBoneMatrices + numBones);
    skin->vertexBoneIndices.assign(vertexBoneIndices, vertexBoneIndices + n);
    skin->vertexBoneWeights.assign(vertexBoneWeights, vertexBoneWeights + n * 4);
    std::vector<bool> used(static_cast<size_t>(numBones), false);
    for (size_t v = 0; v < n; ++v)
        for (int k = 0; k < 4; ++k)
        {
            // Slot k of a vertex is byte k of its index word, lowest first: 0x00000201 puts bone 1
            // in slot 0 and bone 2 in slot 1. A bone counts as used only when some slot gives it a
            // positive weight; indices beyond the bone count are passed over.
            const RwUInt32 bone = (vertexBoneIndices[v] >> (8 * k)) & 0xFF;
            if (vertexBoneWeights[v * 4 + k] > 0.0f && bone < used.size())
                used[bone] = true;
        }
    // Going through the flags in order lists each used bone once, in ascending order, however many
    // vertices name it.
    for (RwInt32 bone = 0; bone < numBones; ++bone)
        if (used[static_cast<size_t>(bone)])
            skin->usedBones.push_back(static_cast<RwUInt8>(bone));
    return skin;
}

RwBool RpSkinDestroy(RpSkin* skin)
{
    RwReaderDelete(skin);
    return true;
}

// The geometry takes ownership and frees the skin it held before, so one skin must not be given to
// two geometries. Setting the same skin again does not free it, and null removes the current one.
RpGeometry* RpSkinGeometrySetSkin(RpGeometry* geometry, RpSkin* skin)
{
    if (geometry->skin != skin)
        RpSkinDestroy(geometry->skin);
    geometry->skin = skin;
    ++geometry->revision;
    return geometry;
}

RpSkin* RpSkinGeometryGetSkin(const RpGeometry* geometry)
{
    return geometry->skin;
}

RwInt32 RpSkinGetNumBones(const RpSkin* skin)
{
    return skin->numBones;
}

// Points into the skin's own storage, with RpSkinGetNumBones entries, and must not be used after
// the skin is destroyed or replaced on its geometry.
const RwMatrix* RpSkinGetSkinToBoneMatrices(const RpSkin* skin)
{
    return skin->skinToBoneMatrices.data();
}

const RwUInt32* RpSkinGetVertexBoneIndices(const RpSkin* skin)
{
    return skin->vertexBoneIndices.data();
}

// Four weights per vertex in a row: the weight of slot k of vertex v is at v * 4 + k, and belongs
// to the bone in byte k of that vertex's index word.
const RwReal* RpSkinGetVertexBoneWeights(const RpSkin* skin)
{
    return skin->vertexBoneWeights.data();
}
