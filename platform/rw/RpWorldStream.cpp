/*
 * Reads a world chunk into a live RpWorld and writes one back. Reading goes from the header to the
 * material list and then recursively down the sector tree, with ReadNode choosing ReadLeaf or
 * ReadPlane by the flag stored in the parent; new sectors are also put in the world's flat lists.
 * The material list has to come before the tree because the triangles are checked against it.
 * Writing runs the other way: a chunk header carries its length, so child chunks are built in
 * memory first and wrapped by their parents, and the target stream is touched last.
 */
#include "platform/os/PlatformLog.h"
#include "platform/rw/RpStreamHelpers.h"
#include "platform/rw/RpWorld.h"

#include <algorithm>
#include <cstring>

// World chunk: Struct {root is a leaf, inverse origin, [surface properties
// before 3.4], triangle count, vertex count, plane sector count, leaf count,
// collision sector size, format flags, bounding box (sup, inf)}, the material
// list, the root of the sector tree, Extension.
// Plane sector: Struct {axis (0, 4, 8 for x, y, z), value, left is a leaf,
// right is a leaf, left value, right value}, then the left and right subtrees.
// Leaf (atomic sector): Struct {material base, triangle count, vertex count,
// inf, sup, two unused words, positions, normals (4 signed bytes each, when
// the world has normals), prelit colours, texture coordinate sets, triangles
// (material, v1, v2, v3 as 16-bit words)}, Extension.
namespace
{
const char* const kWho = "RpWorldStreamRead";
// The readers recurse once per tree level, so this bounds the call stack that a stored tree can
// use. The root has depth 0 and depth 128 is still accepted.
constexpr int kMaxTreeDepth = 128;

// Holds the world while it is being read. Any early return in RpWorldStreamRead destroys the
// partly built world through the destructor; success hands it over by clearing the pointer first.
struct WorldBuild
{
    RpWorld* world = nullptr;
    // Number of coordinate sets per vertex in each leaf. It comes from the world header and must
    // be set before the first leaf is read, since it is part of the leaf's size calculation.
    RwInt32 texCoordSets = 0;
    ~WorldBuild()
    {
        if (world != nullptr)
            RpWorldDestroy(world);
    }
};

// Registers the sector with the world before it has any content, so a leaf that fails halfway is
// already in the list of the world that WorldBuild destroys, and ReadLeaf can simply return null.
RpWorldSector* NewLeaf(RpWorld* world)
{
    RpWorldSector* sector = rwscene::CreateObject<RpWorldSector>(RpWorldSectorPluginRegistry());
    if (sector == nullptr)
        return nullptr;
    sector->world = world;
    world->sectors.push_back(sector);
    return sector;
}

// Declared ahead because ReadPlane and ReadNode call each other.
void* ReadNode(RwStream* stream, WorldBuild& build, RwUInt32 type, int depth);

// Reads the counts, proves that the payload can hold the arrays they promise, and only then
// creates the sector and fills it. The arrays have no offsets of their own, so they must be taken
// in stored order. The Extension lies outside the Struct and is read from the stream afterwards.
void* ReadLeaf(RwStream* stream, WorldBuild& build)
{
    RwStreamBytes payload;
    RwUInt32 end = 0;
    if (!rwscene::ReadChunkWithStruct(stream, rwID_ATOMICSECT, payload, nullptr, &end, kWho))
        return nullptr;
    rwscene::ByteReader reader(payload);
    RwInt32 base = 0;
    RwInt32 numTriangles = 0;
    RwInt32 numVertices = 0;
    RwBBox box{};
    reader.I32(base);
    reader.I32(numTriangles);
    reader.I32(numVertices);
    reader.V3d(box.inf);
    reader.V3d(box.sup);
    reader.Skip(8);
    RpWorld* world = build.world;
    const RwUInt32 flags = world->flags;
    // Stored bytes per vertex: 12 for the position, 4 for a packed normal, 4 for a colour and 8
    // per coordinate set. With normals, colours and one set that is 12 + 4 + 4 + 8 = 28.
    const size_t perVertex = 12 + ((flags & rpWORLDNORMALS) ? 4 : 0) + ((flags & rpWORLDPRELIT) ? 4 : 0) +
                             size_t(build.texCoordSets) * 8;
    // Triangles hold 16-bit vertex indices, so 65536 vertices, numbered 0 to 65535, are the most
    // that can be addressed. The size test covers all arrays together: 100 vertices at 28 bytes
    // and 50 triangles need 2800 + 400 = 3200 bytes. The takes below rely on this test.
    if (!reader.Ok() || numVertices < 0 || numVertices > 65536 || !reader.Count(numTriangles, 8) ||
        !reader.Has(size_t(numVertices) * perVertex + size_t(numTriangles) * 8))
    {
        rwscene::Error(kWho, "bad sector counts (%d vertices, %d triangles)", numVertices, numTriangles);
        return nullptr;
    }
    RpWorldSector* sector = NewLeaf(world);
    if (sector == nullptr)
        return nullptr;
    // Every array is made at its size without clearing it, and filled from
    // the bytes (counted above) in one pass.
    const size_t n = static_cast<size_t>(numVertices);
    sector->matListWindowBase = base;
    sector->boundingBox = box;
    rwscene::TakeItems(reader, sector->vertices, n);
    if (flags & rpWORLDNORMALS)
    {
        sector->normals = RwArrayUninitialized<RwV3d>(n);
        const RwUInt8* packed = reader.Take(n * 4);
        for (RwV3d& normal : sector->normals)
        {
            // Signed bytes become fractions of 128: 64 gives 0.5, -128 gives -1 and 127 gives
            // about 0.992. The fourth byte is padding and is stepped over.
            normal = {static_cast<RwInt8>(packed[0]) / 128.0f, static_cast<RwInt8>(packed[1]) / 128.0f,
                      static_cast<RwInt8>(packed[2]) / 128.0f};
            packed += 4;
        }
    }
    if (flags & rpWORLDPRELIT)
        rwscene::TakeItems(reader, sector->preLitLum, n);
    for (RwInt32 set = 0; set < build.texCoordSets; ++set)
        rwscene::TakeItems(reader, sector->texCoords[set], n);
    sector->polygons = RwArrayUninitialized<RpPolygon>(static_cast<size_t>(numTriangles));
    const RwInt32 numMaterials = RpWorldGetNumMaterials(world);
    const RwUInt8* stored = reader.Take(static_cast<size_t>(numTriangles) * 8);
    for (RpPolygon& polygon : sector->polygons)
    {
        RwUInt16 words[4];
        std::memcpy(words, stored, sizeof(words));
        stored += sizeof(words);
        // Stored material numbers are relative to the leaf's base. With base 3, a stored 2 means
        // material 5 of the world's list, and that absolute number is what the polygon keeps.
        const RwInt32 material = base + words[0];
        // Vertex indices count from the start of this leaf's own arrays, so they are compared with
        // its vertex count and not with the world's.
        if (material >= numMaterials || words[1] >= n || words[2] >= n || words[3] >= n)
        {
            rwscene::Error(kWho, "sector triangle (%u, %u, %u) material %d out of range", words[1], words[2],
                           words[3], material);
            return nullptr;
        }
        polygon.matIndex = static_cast<RwUInt16>(material);
        polygon.vertIndex[0] = words[1];
        polygon.vertIndex[1] = words[2];
        polygon.vertIndex[2] = words[3];
    }
    if (!RpWorldSectorPluginRegistry().ReadExtension(stream, sector) || !rwscene::FinishChunk(stream, end, kWho))
        return nullptr;
    return sector;
}

// Reads the split itself, then both subtrees, which are nested inside this plane's chunk. The end
// position taken on entry is therefore used only after the right subtree has been read.
void* ReadPlane(RwStream* stream, WorldBuild& build, int depth)
{
    RwStreamBytes payload;
    RwUInt32 end = 0;
    if (!rwscene::ReadChunkWithStruct(stream, rwID_PLANESECT, payload, nullptr, &end, kWho))
        return nullptr;
    rwscene::ByteReader reader(payload);
    auto plane = RwReaderNew<RpPlaneSector>();
    if (plane == nullptr)
        return nullptr;
    // Listed before its children are read, which gives the world the plane during a failed read
    // and puts parents ahead of their descendants in the list.
    build.world->planeSectors.push_back(plane);
    RwInt32 leftIsLeaf = 0;
    RwInt32 rightIsLeaf = 0;
    reader.I32(plane->type);
    reader.F32(plane->value);
    reader.I32(leftIsLeaf);
    reader.I32(rightIsLeaf);
    reader.F32(plane->leftValue);
    reader.F32(plane->rightValue);
    // The axis must be one of the three stored values. Rejecting others here also keeps a plane's
    // type apart from the leaf type that IsLeaf looks for.
    if (!reader.Ok() || (plane->type != 0 && plane->type != 4 && plane->type != 8))
    {
        rwscene::Error(kWho, "damaged plane sector (axis %d)", plane->type);
        return nullptr;
    }
    plane->leftSubTree = ReadNode(stream, build, leftIsLeaf ? rwID_ATOMICSECT : rwID_PLANESECT, depth + 1);
    if (plane->leftSubTree == nullptr)
        return nullptr;
    plane->rightSubTree = ReadNode(stream, build, rightIsLeaf ? rwID_ATOMICSECT : rwID_PLANESECT, depth + 1);
    if (plane->rightSubTree == nullptr || !rwscene::FinishChunk(stream, end, kWho))
        return nullptr;
    return plane;
}

// Single point of descent for the tree, so the depth limit is tested here for leaves and planes
// alike. The type comes from the parent's flag, and the reader called then expects a chunk of that
// type.
void* ReadNode(RwStream* stream, WorldBuild& build, RwUInt32 type, int depth)
{
    if (depth > kMaxTreeDepth)
    {
        rwscene::Error(kWho, "sector tree deeper than %d", kMaxTreeDepth);
        return nullptr;
    }
    return type == rwID_ATOMICSECT ? ReadLeaf(stream, build) : ReadPlane(stream, build, depth);
}

}

// Returns a world that the caller owns, or null after any failure, in which case nothing of the
// partial world is kept.
RpWorld* RpWorldStreamRead(RwStream* stream)
{
    // Declared before the WorldBuild below, so it is destroyed after it: when a read fails, the
    // partial world is torn down while this scope is still open.
    RwReaderArenaScope arena;
    RwStreamBytes payload;
    RwUInt32 version = 0;
    RwUInt32 end = 0;
    if (!rwscene::EnterChunkWithStruct(stream, rwID_WORLD, payload, &version, &end, kWho))
        return nullptr;
    rwscene::ByteReader reader(payload);
    RwInt32 rootIsLeaf = 0;
    RwV3d inverseOrigin{};
    RwInt32 counts[5] = {};
    RwUInt32 flags = 0;
    RwBBox box{};
    reader.I32(rootIsLeaf);
    reader.V3d(inverseOrigin);
    if (version < 0x34000)
        reader.Skip(12);
    reader.Bytes(counts, sizeof(counts));
    reader.U32(flags);
    // The box is optional. A shorter Struct leaves it at zero and still loads.
    if (reader.Has(24))
    {
        reader.V3d(box.sup);
        reader.V3d(box.inf);
    }
    if (!reader.Ok())
    {
        rwscene::Error(kWho, "world struct too short");
        return nullptr;
    }
    // Refused before a world is created, because the leaf reader handles only the plain array
    // layout.
    if (flags & rpWORLDNATIVE)
    {
        rwscene::Error(kWho, "pre-instanced world for another platform is not supported");
        return nullptr;
    }
    WorldBuild build;
    build.world = rwscene::CreateObject<RpWorld>(RpWorldPluginRegistry());
    if (build.world == nullptr)
        return nullptr;
    RpWorld* world = build.world;
    world->renderCallBack = RpWorldSectorRender;
    world->flags = flags;
    // The file stores the negated origin. A stored (10, 0, -5) gives an origin of (-10, 0, 5), and
    // WorldPayload negates it again.
    world->origin = RwV3dScale(inverseOrigin, -1.0f);
    world->boundingBox = box;
    {
        // Bits 16 to 23 give the number of sets; 0x00010000 means one. When they are zero, the
        // texture flags decide instead, and the two-set flag wins if both are present.
        RwInt32 sets = static_cast<RwInt32>((flags >> 16) & 0xFF);
        if (sets == 0)
            sets = (flags & rpWORLDTEXTURED2) ? 2 : ((flags & rpWORLDTEXTURED) ? 1 : 0);
        build.texCoordSets = std::min(sets, 2);
        world->numTexCoordSets = build.texCoordSets;
    }
    // The stored counts size the sector lists once, when the data can hold
    // that many sectors (each takes at least a chunk header).
    const int64_t left = RwStreamRemaining(stream);
    // Reserving is only a saving, so a count that is zero, negative or too large for the remaining
    // data is ignored and the lists grow as needed. The same happens when the remaining size comes
    // back negative. The 64-bit product keeps a large count from overflowing.
    auto fits = [left](RwInt32 count) { return count > 0 && left >= 0 && int64_t(count) * kRwChunkHeaderSize <= left; };
    if (fits(counts[2]))
        world->planeSectors.reserve(static_cast<size_t>(counts[2]));
    if (fits(counts[3]))
        world->sectors.reserve(static_cast<size_t>(counts[3]));
    if (!RpMaterialListStreamRead(stream, world->matList))
        return nullptr;
    world->rootSector = ReadNode(stream, build, rootIsLeaf ? rwID_ATOMICSECT : rwID_PLANESECT, 0);
    if (world->rootSector == nullptr)
        return nullptr;
    // A chunk may end right after the sector tree; the Extension is read only if bytes remain
    // before the end.
    if (RwStreamTell(stream) < end && !RpWorldPluginRegistry().ReadExtension(stream, world))
        return nullptr;
    if (!rwscene::FinishChunk(stream, end, kWho))
        return nullptr;
    RpWorld* result = build.world;
    // Clearing the pointer releases ownership, otherwise the destructor would destroy the world
    // being returned.
    build.world = nullptr;
    return result;
}

namespace
{
// An empty payload counts as success once its header is written, without a write call for zero
// bytes.
bool WriteChunk(RwStream* stream, RwUInt32 type, const std::vector<RwUInt8>& payload)
{
    return RwStreamWriteChunkHeader(stream, type, static_cast<RwUInt32>(payload.size())) != nullptr &&
           (payload.empty() || RwStreamWrite(stream, payload.data(), static_cast<RwUInt32>(payload.size())) != nullptr);
}

void Append(std::vector<RwUInt8>& out, const std::vector<RwUInt8>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Lets the stream library encode the header into a temporary memory stream, so nested chunks get
// the same header format as the outermost one. The buffer belongs to this function after the
// close; it is copied and then freed.
std::vector<RwUInt8> HeaderBytes(RwUInt32 type, RwUInt32 length)
{
    RwMemory memory{nullptr, 0};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    RwStreamWriteChunkHeader(stream, type, length);
    RwStreamClose(stream, &memory);
    std::vector<RwUInt8> bytes(memory.start, memory.start + memory.length);
    RwFree(memory.start);
    return bytes;
}

std::vector<RwUInt8> StructBytes(const rwscene::ByteWriter& writer)
{
    std::vector<RwUInt8> bytes = HeaderBytes(rwID_STRUCT, writer.Size());
    Append(bytes, writer.Data());
    return bytes;
}

// Writes the arrays in the order ReadLeaf takes them. The world's flags and set count decide which
// arrays exist, not the sector's contents, because the reader sizes each leaf from the header
// alone. A sector with a short or missing array is padded to its vertex count.
bool LeafBytes(const RpWorld* world, const RpWorldSector* sector, std::vector<RwUInt8>& out)
{
    rwscene::ByteWriter writer;
    const size_t n = sector->vertices.size();
    // The material base is written as 0 because the polygons already hold absolute material
    // numbers; writing the old base would add it a second time on reading.
    writer.I32(0);
    writer.I32(static_cast<RwInt32>(sector->polygons.size()));
    writer.I32(static_cast<RwInt32>(n));
    writer.V3d(sector->boundingBox.inf);
    writer.V3d(sector->boundingBox.sup);
    writer.I32(0);
    writer.I32(0);
    writer.Bytes(sector->vertices.data(), n * 12);
    if (world->flags & rpWORLDNORMALS)
        for (size_t i = 0; i < n; ++i)
        {
            const RwV3d normal = i < sector->normals.size() ? sector->normals[i] : RwV3d{0, 0, 0};
            // Reverses the reader's division by 128. The clamp is needed at the top: 1.0 scales to
            // 128, which does not fit a signed byte, so it becomes 127 and reads back as about
            // 0.992, while -1.0 survives exactly.
            auto pack = [](RwReal v) { return static_cast<RwInt8>(std::clamp(v * 128.0f, -128.0f, 127.0f)); };
            const RwInt8 packed[4] = {pack(normal.x), pack(normal.y), pack(normal.z), 0};
            writer.Bytes(packed, 4);
        }
    if (world->flags & rpWORLDPRELIT)
    {
        auto colours = sector->preLitLum;
        // Vertices without a colour get opaque white.
        colours.resize(n, RwRGBA{255, 255, 255, 255});
        writer.Bytes(colours.data(), n * 4);
    }
    for (RwInt32 set = 0; set < world->numTexCoordSets; ++set)
    {
        auto coords = sector->texCoords[set];
        coords.resize(n, RwTexCoords{0, 0});
        writer.Bytes(coords.data(), n * 8);
    }
    for (const RpPolygon& polygon : sector->polygons)
    {
        writer.U16(polygon.matIndex);
        writer.U16(polygon.vertIndex[0]);
        writer.U16(polygon.vertIndex[1]);
        writer.U16(polygon.vertIndex[2]);
    }
    std::vector<RwUInt8> payload = StructBytes(writer);
    RwMemory memory{nullptr, 0};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    const bool ok = RpWorldSectorPluginRegistry().WriteExtension(stream, sector);
    RwStreamClose(stream, &memory);
    if (ok)
        payload.insert(payload.end(), memory.start, memory.start + memory.length);
    RwFree(memory.start);
    if (!ok)
        return false;
    out = HeaderBytes(rwID_ATOMICSECT, static_cast<RwUInt32>(payload.size()));
    Append(out, payload);
    return true;
}

// Looks at an untyped node through the leaf type, so it needs the type field at the same position
// in both kinds of sector. The node must not be null.
bool IsLeaf(const void* node)
{
    return static_cast<const RpWorldSector*>(node)->type == rpWORLDSECTORTYPEATOMIC;
}

// Builds a subtree bottom-up, since the plane's header needs the size of both finished subtrees.
// Both child pointers must be set. The output is assigned only on success.
bool NodeBytes(const RpWorld* world, const void* node, std::vector<RwUInt8>& out)
{
    if (IsLeaf(node))
        return LeafBytes(world, static_cast<const RpWorldSector*>(node), out);
    const RpPlaneSector* plane = static_cast<const RpPlaneSector*>(node);
    std::vector<RwUInt8> left;
    std::vector<RwUInt8> right;
    if (!NodeBytes(world, plane->leftSubTree, left) || !NodeBytes(world, plane->rightSubTree, right))
        return false;
    rwscene::ByteWriter writer;
    writer.I32(plane->type);
    writer.F32(plane->value);
    writer.I32(IsLeaf(plane->leftSubTree) ? 1 : 0);
    writer.I32(IsLeaf(plane->rightSubTree) ? 1 : 0);
    writer.F32(plane->leftValue);
    writer.F32(plane->rightValue);
    std::vector<RwUInt8> payload = StructBytes(writer);
    Append(payload, left);
    Append(payload, right);
    out = HeaderBytes(rwID_PLANESECT, static_cast<RwUInt32>(payload.size()));
    Append(out, payload);
    return true;
}

// Assembles everything inside the world chunk in the order RpWorldStreamRead expects: Struct,
// material list, sector tree, Extension. A world without a root sector cannot be written.
bool WorldPayload(const RpWorld* world, std::vector<RwUInt8>& payload)
{
    if (world->rootSector == nullptr)
        return false;
    RwInt32 triangles = 0;
    RwInt32 vertices = 0;
    // The totals come from the flat sector list while the tree is written from the root, so the
    // list must hold the same leaves as the tree for the header to match.
    for (const RpWorldSector* sector : world->sectors)
    {
        triangles += static_cast<RwInt32>(sector->polygons.size());
        vertices += static_cast<RwInt32>(sector->vertices.size());
    }
    rwscene::ByteWriter writer;
    writer.I32(IsLeaf(world->rootSector) ? 1 : 0);
    writer.V3d(RwV3dScale(world->origin, -1.0f));
    writer.I32(triangles);
    writer.I32(vertices);
    writer.I32(static_cast<RwInt32>(world->planeSectors.size()));
    writer.I32(static_cast<RwInt32>(world->sectors.size()));
    writer.I32(0);
    // Keeps the low byte of the flags and puts the set count where the reader looks for it: flags
    // 0x14 with one set become 0x00010014. The other high bits are dropped.
    writer.U32((world->flags & 0xFF) | (RwUInt32(world->numTexCoordSets) << 16));
    writer.V3d(world->boundingBox.sup);
    writer.V3d(world->boundingBox.inf);
    payload = StructBytes(writer);

    RwMemory memory{nullptr, 0};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    bool ok = RpMaterialListStreamWrite(world->matList, stream);
    RwStreamClose(stream, &memory);
    if (ok)
        payload.insert(payload.end(), memory.start, memory.start + memory.length);
    RwFree(memory.start);
    std::vector<RwUInt8> tree;
    if (!ok || !NodeBytes(world, world->rootSector, tree))
        return false;
    Append(payload, tree);

    // The old buffer has just been freed, so the descriptor is cleared before another stream is
    // opened on it.
    memory = {nullptr, 0};
    stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    ok = RpWorldPluginRegistry().WriteExtension(stream, world);
    RwStreamClose(stream, &memory);
    if (ok)
        payload.insert(payload.end(), memory.start, memory.start + memory.length);
    RwFree(memory.start);
    return ok;
}
}

// The whole payload is built before the first byte goes out, so a world that cannot be encoded
// leaves the stream untouched. Returns the world itself on success and null otherwise.
const RpWorld* RpWorldStreamWrite(const RpWorld* world, RwStream* stream)
{
    std::vector<RwUInt8> payload;
    if (!WorldPayload(world, payload))
    {
        platform::Log(platform::LogLevel::Error, "RpWorldStreamWrite: the world could not be written\n");
        return nullptr;
    }
    return WriteChunk(stream, rwID_WORLD, payload) ? world : nullptr;
}
