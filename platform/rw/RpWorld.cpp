/*
 * Builds, draws, lights and queries worlds, whose triangles lie in a flat array of sectors. A
 * world owns its sectors and plane nodes, but lights, cameras and clumps are only linked to it:
 * each has a back pointer that must change together with the world's list, which is why they go
 * through the add and remove functions. Drawing culls and sorts the sectors, then hands each to
 * the world's render callback, which by default gathers the lights and passes the sector to the
 * backend. Line queries skip that path and test the triangles directly.
 */
#include "platform/rw/RpWorld.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RpLtMap.h"
#include "platform/rw/RpStreamHelpers.h"
#include "platform/rw/RwBackend.h"
#include "platform/rw/RwTexture.h"

#include <algorithm>
#include <cmath>

// InstallHooks points these at the two handlers below, which take a camera or light out of
// whatever world it is in.
extern void (*g_rwCameraLeaveWorld)(RwCamera* camera);
extern void (*g_rpLightLeaveWorld)(RpLight* light);

namespace
{
void CameraLeaves(RwCamera* camera)
{
    // The null test lets the hook be called for a camera that is in no world.
    if (camera->world != nullptr)
        RpWorldRemoveCamera(camera->world, camera);
}

void LightLeaves(RpLight* light)
{
    if (light->world != nullptr)
        RpWorldRemoveLight(light->world, light);
}

bool InstallHooks()
{
    g_rwCameraLeaveWorld = CameraLeaves;
    g_rpLightLeaveWorld = LightLeaves;
    return true;
}

// Initialising this constant is what installs the hooks, so it happens during static
// initialisation and needs no explicit call.
const bool g_hooksInstalled = InstallHooks();
}

RwBool RpWorldPluginAttach()
{
    return g_hooksInstalled;
}

// The registry is a function-local static, built on the first call. Plug-ins that register from
// static initialisers in other source files, as the user data plug-in does, therefore find it
// ready whatever the initialisation order.
RwPluginRegistry& RpWorldSectorPluginRegistry()
{
    static RwPluginRegistry registry("RpWorldSector", sizeof(RpWorldSector), RwArenaUse::whileReading);
    return registry;
}

RwInt32 RpWorldSectorRegisterPlugin(RwInt32 size, RwUInt32 pluginId, RwPluginObjectConstructor constructor,
                                    RwPluginObjectDestructor destructor, RwPluginObjectCopy copy)
{
    return RpWorldSectorPluginRegistry().RegisterPlugin(size, pluginId, constructor, destructor, copy);
}

RwInt32 RpWorldSectorRegisterPluginStream(RwUInt32 pluginId, RwPluginDataChunkReadCallBack read,
                                          RwPluginDataChunkWriteCallBack write,
                                          RwPluginDataChunkGetSizeCallBack getSize)
{
    return RpWorldSectorPluginRegistry().RegisterPluginStream(pluginId, read, write, getSize);
}

RwInt32 RpWorldSectorGetPluginOffset(RwUInt32 pluginId)
{
    return RpWorldSectorPluginRegistry().GetPluginOffset(pluginId);
}

RwPluginRegistry& RpWorldPluginRegistry()
{
    static RwPluginRegistry registry("RpWorld", sizeof(RpWorld), RwArenaUse::whileReading);
    return registry;
}

namespace
{
// Sets the default callback at birth. RpWorldRender calls it without a null test, so it must never
// be null.
RpWorld* NewWorld()
{
    RpWorld* world = rwscene::CreateObject<RpWorld>(RpWorldPluginRegistry());
    if (world != nullptr)
        world->renderCallBack = RpWorldSectorRender;
    return world;
}

// Sets only the back pointer; the caller must still add the sector to the world's list, or
// RpWorldDestroy will not free it.
RpWorldSector* NewSector(RpWorld* world)
{
    RpWorldSector* sector = rwscene::CreateObject<RpWorldSector>(RpWorldSectorPluginRegistry());
    if (sector != nullptr)
        sector->world = world;
    return sector;
}

void FreeSector(RpWorldSector* sector)
{
    // The backend goes first, while the sector and its backendData still exist.
    RwGetBackend().WorldSectorDestroy(sector);
    rwscene::DestroyObject(RpWorldSectorPluginRegistry(), sector);
}

RwBBox BoxOf(std::span<const RwV3d> vertices)
{
    if (vertices.empty())
        return RwBBox{{0, 0, 0}, {0, 0, 0}};
    // Starts from the first vertex rather than from zero, which would stretch the box to the
    // origin: x values 5 and 7 give 5 to 7, not 0 to 7.
    RwBBox box{vertices[0], vertices[0]};
    for (const RwV3d& v : vertices)
    {
        box.inf = {std::min(box.inf.x, v.x), std::min(box.inf.y, v.y), std::min(box.inf.z, v.z)};
        box.sup = {std::max(box.sup.x, v.x), std::max(box.sup.y, v.y), std::max(box.sup.z, v.z)};
    }
    return box;
}

// An explicit count in bits 16 to 23 wins over the texture flags and is capped at 2, the number of
// texCoords arrays in a sector. So 0x00030004 gives 2 (3 capped), 0x84 gives 2 and 0x04 gives 1.
RwInt32 TexCoordSets(RwUInt32 flags)
{
    const RwInt32 sets = static_cast<RwInt32>((flags >> 16) & 0xFF);
    if (sets != 0)
        return std::min(sets, 2);
    if (flags & rpWORLDTEXTURED2)
        return 2;
    return (flags & rpWORLDTEXTURED) ? 1 : 0;
}
}

RpWorld* RpWorldCreate(const RwBBox* boundingBox)
{
    RpWorld* world = NewWorld();
    if (world == nullptr)
        return nullptr;
    world->flags = rpWORLDPOSITIONS;
    world->boundingBox = *boundingBox;
    RpWorldSector* sector = NewSector(world);
    if (sector == nullptr)
    {
        // RpWorldDestroy copes with this half-built world, since its loops simply find empty
        // lists.
        RpWorldDestroy(world);
        return nullptr;
    }
    sector->boundingBox = *boundingBox;
    world->sectors.push_back(sector);
    // With a single sector there are no plane nodes, so the root of the tree is the leaf itself.
    world->rootSector = sector;
    return world;
}

RpWorld* RpWorldCreateFromTriangles(RwUInt32 flags, std::span<RpMaterial* const> materials,
                                    std::span<const RwV3d> vertices, std::span<const RwV3d> normals,
                                    std::span<const RwRGBA> preLit, std::span<const RwTexCoords> texCoords,
                                    std::span<const RpPolygon> polygons)
{
    // Checks every index before anything is allocated, so a bad triangle costs no clean-up. The
    // indices are unsigned, so an upper bound is enough; later code such as the line query uses
    // them unchecked.
    for (const RpPolygon& polygon : polygons)
        if (polygon.matIndex >= materials.size() || polygon.vertIndex[0] >= vertices.size() ||
            polygon.vertIndex[1] >= vertices.size() || polygon.vertIndex[2] >= vertices.size())
        {
            platform::Log(platform::LogLevel::Error, "RpWorldCreateFromTriangles: triangle out of range\n");
            return nullptr;
        }
    const RwBBox box = BoxOf(vertices);
    RpWorld* world = RpWorldCreate(&box);
    if (world == nullptr)
        return nullptr;
    // Keeps the low eight flag bits only, so the set count in bits 16 to 23 survives just in
    // numTexCoordSets and has to be taken from the original argument. For example, 0x00020014
    // leaves flags 0x16 and two sets.
    world->flags = (flags & 0xFF) | rpWORLDPOSITIONS;
    world->numTexCoordSets = TexCoordSets(flags);
    for (RpMaterial* material : materials)
        world->matList.Append(material);
    RpWorldSector* sector = world->sectors[0];
    sector->vertices.assign(vertices.begin(), vertices.end());
    // Assigning and then resizing makes each vertex array either empty or exactly as long as
    // vertices. Input that is too short is padded, here with zero normals, and input that is too
    // long is cut.
    if (world->flags & rpWORLDNORMALS)
        sector->normals.assign(normals.begin(), normals.end());
    sector->normals.resize((world->flags & rpWORLDNORMALS) ? vertices.size() : 0, RwV3d{0, 0, 0});
    if (world->flags & rpWORLDPRELIT)
        sector->preLitLum.assign(preLit.begin(), preLit.end());
    // Vertices without a colour of their own get opaque white.
    sector->preLitLum.resize((world->flags & rpWORLDPRELIT) ? vertices.size() : 0, RwRGBA{255, 255, 255, 255});
    if (world->numTexCoordSets > 0)
        sector->texCoords[0].assign(texCoords.begin(), texCoords.end());
    // The caller supplies coordinates for the first set only, so a second set, when the flags ask
    // for one, is filled with zeros.
    for (RwInt32 set = 0; set < 2; ++set)
        sector->texCoords[set].resize(set < world->numTexCoordSets ? vertices.size() : 0, RwTexCoords{0, 0});
    sector->polygons.assign(polygons.begin(), polygons.end());
    return world;
}

RwBool RpWorldDestroy(RpWorld* world)
{
    if (world == nullptr)
        return false;
    // Each removal erases the entry from the list, so the loop ends, and clears the light's back
    // pointer, so it does not keep pointing at a freed world.
    while (!world->lights.empty())
        RpWorldRemoveLight(world, world->lights.back());
    while (!world->cameras.empty())
        RpWorldRemoveCamera(world, world->cameras.back());
    while (!world->clumps.empty())
        RpWorldRemoveClump(world, world->clumps.back());
    // The flat list reaches every plane node the world owns, so the tree is not walked and the
    // subtree pointers are never followed here.
    for (RpPlaneSector* plane : world->planeSectors)
        RwReaderDelete(plane);
    world->planeSectors.clear();
    world->rootSector = nullptr;
    for (RpWorldSector* sector : world->sectors)
        FreeSector(sector);
    world->sectors.clear();
    rwscene::DestroyObject(RpWorldPluginRegistry(), world);
    return true;
}

RwUInt32 RpWorldGetFlags(const RpWorld* world)
{
    return world->flags;
}

RpWorld* RpWorldSetFlags(RpWorld* world, RwUInt32 flags)
{
    world->flags = flags;
    return world;
}

RwInt32 RpWorldGetNumMaterials(const RpWorld* world)
{
    return static_cast<RwInt32>(world->matList.materials.size());
}

RpMaterial* RpWorldGetMaterial(const RpWorld* world, RwInt32 index)
{
    if (index < 0 || index >= RpWorldGetNumMaterials(world))
        return nullptr;
    return world->matList.materials[static_cast<size_t>(index)];
}

RwInt32 RpWorldGetNumWorldSectors(const RpWorld* world)
{
    return static_cast<RwInt32>(world->sectors.size());
}

const RwBBox* RpWorldGetBBox(const RpWorld* world)
{
    return &world->boundingBox;
}

RpWorld* RpWorldForAllMaterials(RpWorld* world, RpMaterialCallBack callBack, void* data)
{
    // Walks a copy, so the callback may add or remove materials without upsetting the loop. A null
    // return stops the walk, though the world is returned all the same.
    const auto materials = world->matList.materials;
    for (RpMaterial* material : materials)
        if (callBack(material, data) == nullptr)
            break;
    return world;
}

RpWorld* RpWorldForAllWorldSectors(RpWorld* world, RpWorldSectorCallBack callBack, void* data)
{
    // A copy again, for the same reason; the sectors themselves must stay alive until the walk
    // ends.
    const auto sectors = world->sectors;
    for (RpWorldSector* sector : sectors)
        if (callBack(sector, data) == nullptr)
            break;
    return world;
}

RpWorld* RpWorldSetSectorRenderCallBack(RpWorld* world, RpWorldSectorCallBackRender callBack)
{
    // Null restores the default instead of being stored, which keeps the callback callable at all
    // times.
    world->renderCallBack = callBack != nullptr ? callBack : RpWorldSectorRender;
    return world;
}

RpWorldSectorCallBackRender RpWorldGetSectorRenderCallBack(const RpWorld* world)
{
    return world->renderCallBack;
}

RpWorld* RpWorldSetRenderOrder(RpWorld* world, RpWorldRenderOrder order)
{
    world->renderOrder = order;
    return world;
}

RpWorld* RpWorldInstance(RpWorld* world)
{
    world->instanced = true;
    return world;
}

// Collects the sectors that pass the frustum test, orders them, and only then calls the callback.
// With no current view nothing is culled and every distance stays 0, so the stable sorts leave the
// sectors in tree order.
RpWorld* RpWorldRender(RpWorld* world)
{
    const RwBackendView* view = RwBackendCurrentView();
    RwCamera* camera = view != nullptr ? view->camera : nullptr;
    struct Entry
    {
        RpWorldSector* sector;
        RwReal distance;
    };
    std::vector<Entry> visible;
    for (RpWorldSector* sector : world->sectors)
    {
        const RwBBox& box = sector->boundingBox;
        const RwV3d centre = RwV3dScale(RwV3dAdd(box.inf, box.sup), 0.5f);
        RwReal distance = 0.0f;
        if (camera != nullptr)
        {
            // The sphere around the box has half its diagonal as radius: a box from 0 to 2 on each
            // axis gives centre (1, 1, 1) and radius about 1.73. It encloses the box, so a sector
            // just outside the view may be drawn, but one inside is not dropped.
            const RwSphere sphere{centre, 0.5f * RwV3dLength(RwV3dSub(box.sup, box.inf))};
            if (RwCameraFrustumTestSphere(camera, &sphere) == rwSPHEREOUTSIDE)
                continue;
            // The view is not null here, because the camera was taken from it.
            distance = RwV3dLength(RwV3dSub(centre, view->cameraLTM.pos));
        }
        visible.push_back({sector, distance});
    }
    // Stable sorting keeps sectors at equal distance in list order from frame to frame. The third
    // order, rpWORLDRENDERNARENDERORDER, matches neither branch and leaves the list order alone.
    if (world->renderOrder == rpWORLDRENDERFRONT2BACK)
        std::stable_sort(visible.begin(), visible.end(),
                         [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
    else if (world->renderOrder == rpWORLDRENDERBACK2FRONT)
        std::stable_sort(visible.begin(), visible.end(),
                         [](const Entry& a, const Entry& b) { return a.distance > b.distance; });
    for (const Entry& entry : visible)
        world->renderCallBack(entry.sector);
    return world;
}

RpWorldSector* RpWorldSectorRender(RpWorldSector* sector)
{
    // An empty filter asks for the whole sector.
    return RpWorldSectorRenderFiltered(sector, {});
}

RpWorldSector* RpWorldSectorRenderFiltered(RpWorldSector* sector, std::span<const RwUInt8> materialFilter)
{
    if (sector->polygons.empty())
        return sector;
    RwSectorDraw draw{};
    draw.sector = sector;
    draw.world = sector->world;
    draw.materialFilter = materialFilter;
    // The draw refers to this vector's storage instead of holding its own lights, so the vector
    // has to live until DrawWorldSector returns and must be filled before it is assigned.
    std::vector<RwBackendLight> lights;
    RpWorldGatherLighting(sector->world, rpLIGHTLIGHTWORLD, &draw.lighting.ambient, lights);
    draw.lighting.lights = lights;
    draw.states = &RwRenderStatesCurrent();
    draw.target = RwBackendCurrentTarget();
    draw.view = RwBackendCurrentView();
    // Without a light map the three fields keep the zero values given by the initialiser of draw.
    if (const RwTexture* lightMap = RpLtMapWorldSectorGetLightMap(sector))
    {
        draw.lightMap = lightMap->raster;
        draw.lightMapTexCoords = RpLtMapWorldSectorGetTexCoords(sector);
        draw.lightMapStyle = RpLtMapWorldGetRenderStyle(sector->world);
    }
    RwGetBackend().DrawWorldSector(draw);
    return sector;
}

RpWorld* RpWorldSectorGetWorld(const RpWorldSector* sector)
{
    return sector->world;
}

const RwBBox* RpWorldSectorGetBBox(const RpWorldSector* sector)
{
    return &sector->boundingBox;
}

RwInt32 RpWorldSectorGetNumVertices(const RpWorldSector* sector)
{
    return static_cast<RwInt32>(sector->vertices.size());
}

RwInt32 RpWorldSectorGetNumPolygons(const RpWorldSector* sector)
{
    return static_cast<RwInt32>(sector->polygons.size());
}

RwRGBA* RpWorldSectorGetPreLightColors(RpWorldSector* sector)
{
    // An empty array gives an explicit null, since data() on an empty container need not return
    // one.
    return sector->preLitLum.empty() ? nullptr : sector->preLitLum.data();
}

RpWorldSector* RpWorldSectorVertexColorsChanged(RpWorldSector* sector)
{
    // Writing through the pointer from RpWorldSectorGetPreLightColors leaves no trace in the
    // sector, so this counter is what records the change.
    ++sector->revision;
    return sector;
}

// A light belongs to one world at a time: adding it here first takes it out of any other. The
// early return for the same world keeps it from being listed twice, which would count its light
// twice.
RpWorld* RpWorldAddLight(RpWorld* world, RpLight* light)
{
    if (light->world == world)
        return world;
    if (light->world != nullptr)
        RpWorldRemoveLight(light->world, light);
    world->lights.push_back(light);
    light->world = world;
    return world;
}

// Returns null when the light is not in this world, and then leaves its back pointer alone, as it
// may name another world.
RpWorld* RpWorldRemoveLight(RpWorld* world, RpLight* light)
{
    auto it = std::find(world->lights.begin(), world->lights.end(), light);
    if (it == world->lights.end())
        return nullptr;
    world->lights.erase(it);
    light->world = nullptr;
    return world;
}

// Follows the same rule as lights: one world at a time, with no duplicates.
RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera)
{
    if (camera->world == world)
        return world;
    if (camera->world != nullptr)
        RpWorldRemoveCamera(camera->world, camera);
    world->cameras.push_back(camera);
    camera->world = world;
    return world;
}

RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera)
{
    auto it = std::find(world->cameras.begin(), world->cameras.end(), camera);
    if (it == world->cameras.end())
        return nullptr;
    // The list entry and the back pointer go together; CameraLeaves relies on the pointer to tell
    // whether there is still something to remove.
    world->cameras.erase(it);
    camera->world = nullptr;
    return world;
}

RpWorld* RpCameraGetWorld(const RwCamera* camera)
{
    return camera->world;
}

// Moves the clump from its previous world, if it had one; only the links change, not the clump's
// contents.
RpWorld* RpWorldAddClump(RpWorld* world, RpClump* clump)
{
    if (clump->world == world)
        return world;
    if (clump->world != nullptr)
        RpWorldRemoveClump(clump->world, clump);
    world->clumps.push_back(clump);
    clump->world = world;
    return world;
}

RpWorld* RpWorldRemoveClump(RpWorld* world, RpClump* clump)
{
    auto it = std::find(world->clumps.begin(), world->clumps.end(), clump);
    if (it == world->clumps.end())
        return nullptr;
    world->clumps.erase(it);
    clump->world = nullptr;
    return world;
}

// Splits the matching lights in two: ambient ones are summed into a single colour, the others are
// copied into storage in list order. Both outputs are reset first, so a caller may reuse them. The
// sums are not clamped: ambient reds of 0.3 and 0.9 give 1.2, while alpha stays 1.
void RpWorldGatherLighting(const RpWorld* world, RwUInt32 lightFlag, RwRGBAReal* ambient,
                           std::vector<RwBackendLight>& storage)
{
    *ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    storage.clear();
    for (const RpLight* light : world->lights)
    {
        // Sharing one bit with lightFlag is enough for a light to take part.
        if (!(light->flags & lightFlag))
            continue;
        if (light->type == rpLIGHTAMBIENT)
        {
            ambient->red += light->color.red;
            ambient->green += light->color.green;
            ambient->blue += light->color.blue;
            continue;
        }
        RwBackendLight out{};
        out.type = light->type;
        out.color = light->color;
        out.radius = light->radius;
        out.coneAngle = light->coneAngle;
        // A light without a frame keeps this direction and a position at the origin.
        out.direction = {0, 0, 1};
        if (light->object.frame != nullptr)
        {
            const RwMatrix* ltm = RwFrameGetLTM(light->object.frame);
            out.position = ltm->pos;
            out.direction = ltm->at;
            // Any scale in the frame's matrix would lengthen the at axis, so it is brought back to
            // unit length.
            RwV3dNormalize(&out.direction, &out.direction);
        }
        storage.push_back(out);
    }
}

RwBool RpCollisionPluginAttach()
{
    return true;
}

// Tests the segment from start to end against each triangle of the sectors its bounding box
// touches. Hits arrive in sector and polygon order, not by distance, so a callback that wants the
// nearest must compare the distances itself.
RpWorld* RpCollisionWorldForAllIntersections(RpWorld* world, RpIntersection* intersection,
                                             RpIntersectionCallBackWorldTriangle callBack, void* data)
{
    // The start and delta are copies, so a callback that alters the intersection's line does not
    // change the search under way. Delta is left unnormalised, which makes t run from 0 to 1 over
    // the segment.
    const RwV3d start = intersection->line.start;
    const RwV3d delta = RwV3dSub(intersection->line.end, start);
    const RwV3d lineMin = {std::min(start.x, intersection->line.end.x), std::min(start.y, intersection->line.end.y),
                           std::min(start.z, intersection->line.end.z)};
    const RwV3d lineMax = {std::max(start.x, intersection->line.end.x), std::max(start.y, intersection->line.end.y),
                           std::max(start.z, intersection->line.end.z)};
    for (RpWorldSector* sector : world->sectors)
    {
        const RwBBox& box = sector->boundingBox;
        // Separation on one axis is enough to skip the sector. The comparisons are strict, so a
        // line that merely touches the box is still tested, including one lying in the plane of a
        // flat sector.
        if (lineMax.x < box.inf.x || lineMin.x > box.sup.x || lineMax.y < box.inf.y || lineMin.y > box.sup.y ||
            lineMax.z < box.inf.z || lineMin.z > box.sup.z)
            continue;
        for (size_t i = 0; i < sector->polygons.size(); ++i)
        {
            const RpPolygon& polygon = sector->polygons[i];
            // These point into the sector's own vertex array and are handed to the callback, so
            // they hold only while that array is not resized.
            RwV3d* v[3] = {&sector->vertices[polygon.vertIndex[0]], &sector->vertices[polygon.vertIndex[1]],
                           &sector->vertices[polygon.vertIndex[2]]};
            // Moller-Trumbore, both faces.
            const RwV3d e1 = RwV3dSub(*v[1], *v[0]);
            const RwV3d e2 = RwV3dSub(*v[2], *v[0]);
            const RwV3d p = RwV3dCrossProduct(delta, e2);
            const RwReal det = RwV3dDotProduct(e1, p);
            // A determinant near zero means the line runs parallel to the triangle or the triangle
            // has no area; skipping it also avoids dividing by zero. Taking the absolute value
            // lets hits from either side through.
            if (std::fabs(det) < 1e-12f)
                continue;
            const RwReal inv = 1.0f / det;
            const RwV3d s = RwV3dSub(start, *v[0]);
            // u and w weigh the second and third vertex. For vertices (0,0,0), (1,0,0), (0,1,0)
            // and a line from (0.25,0.25,1) to (0.25,0.25,-1), det is 2, u and w are both 0.25 and
            // t is 0.5, so the hit is (0.25,0.25,0).
            const RwReal u = RwV3dDotProduct(s, p) * inv;
            if (u < 0.0f || u > 1.0f)
                continue;
            const RwV3d q = RwV3dCrossProduct(s, e1);
            const RwReal w = RwV3dDotProduct(delta, q) * inv;
            if (w < 0.0f || u + w > 1.0f)
                continue;
            const RwReal t = RwV3dDotProduct(e2, q) * inv;
            if (t < 0.0f || t > 1.0f)
                continue;
            RpCollisionTriangle triangle{};
            // The direction follows the vertex order, not the side the line came from, so it may
            // point along the line as well as against it.
            triangle.normal = RwV3dCrossProduct(e1, e2);
            RwV3dNormalize(&triangle.normal, &triangle.normal);
            triangle.point = RwV3dAdd(start, RwV3dScale(delta, t));
            triangle.index = static_cast<RwInt32>(i);
            triangle.vertices[0] = v[0];
            triangle.vertices[1] = v[1];
            triangle.vertices[2] = v[2];
            // The triangle record is a local, so the callback must copy what it wants to keep. A
            // null return ends the search across all the sectors, not just this one.
            if (callBack(intersection, sector, &triangle, t, data) == nullptr)
                return world;
        }
    }
    return world;
}
