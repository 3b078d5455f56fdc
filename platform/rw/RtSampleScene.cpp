/*
 * Builds small scenes in memory: a skinned figure, a cube, a split ground, a keyframe animation
 * and checker textures. The two model builders fill a new geometry's arrays, assign materials,
 * unlock it and hand it to an atomic in a clump. The ground starts as one sector and is then cut
 * in two by hand. Materials find their textures by name in the current dictionary, so that
 * dictionary has to be current before a textured scene is built. The figure and the animation
 * repeat the same bone offsets, which must be changed together.
 */
#include "platform/rw/RtSampleScene.h"

#include "platform/rw/RwRaster.h"
#include "platform/rw/RwTexture.h"

#include <cmath>

namespace
{
// The caller owns the returned material and releases it once a geometry or world has taken it up.
// A null name, no current dictionary or a name that is not found all give a plain coloured
// material, with no error reported.
RpMaterial* MakeMaterial(RwRGBA colour, const char* textureName)
{
    RpMaterial* material = RpMaterialCreate();
    RpMaterialSetColor(material, &colour);
    const RwSurfaceProperties surface = {0.5f, 0.0f, 0.8f};
    RpMaterialSetSurfaceProperties(material, &surface);
    if (textureName != nullptr)
    {
        // The dictionary that is current serves the name, when it has it.
        RwTexture* texture = nullptr;
        if (RwTexDictionary* dict = RwTexDictionaryGetCurrent())
            texture = RwTexDictionaryFindNamedTexture(dict, textureName);
        if (texture != nullptr)
            RpMaterialSetTexture(material, texture);
    }
    return material;
}
}

// Triangle firstTriangle + 1 must exist too. The two triangles share the edge between vertices 0
// and 2 of the quad. With firstVertex 12 and reversed set they become 12, 14, 13 and 12, 15, 14.
// Indices are 16-bit, so firstVertex + 3 may not exceed 65535.
void RtSampleSetQuad(RpGeometry* geometry, RwInt32 firstTriangle, RwInt32 firstVertex, RwBool reversed,
                     RpMaterial* material)
{
    RpTriangle* first = &geometry->triangles[static_cast<size_t>(firstTriangle)];
    RpTriangle* second = &geometry->triangles[static_cast<size_t>(firstTriangle) + 1];
    const RwUInt16 base = static_cast<RwUInt16>(firstVertex);
    if (reversed)
    {
        RpGeometryTriangleSetVertexIndices(geometry, first, base, base + 2, base + 1);
        RpGeometryTriangleSetVertexIndices(geometry, second, base, base + 3, base + 2);
    }
    else
    {
        RpGeometryTriangleSetVertexIndices(geometry, first, base, base + 1, base + 2);
        RpGeometryTriangleSetVertexIndices(geometry, second, base, base + 2, base + 3);
    }
    RpGeometryTriangleSetMaterial(geometry, first, material);
    RpGeometryTriangleSetMaterial(geometry, second, material);
}

RpClump* RtSampleCreateClump(const char* rootName)
{
    RpClump* clump = RpClumpCreate();
    RwFrame* root = RwFrameCreate();
    RwFrameSetName(root, rootName);
    RpClumpSetFrame(clump, root);
    return clump;
}

RwFrame* RtSampleAddBone(RwFrame* parent, const char* name, RwInt32 id, RwV3d offset)
{
    RwFrame* frame = RwFrameCreate();
    // Replacing the new frame's matrix makes the offset the whole local transform, so it is
    // measured from the parent, not from the root.
    RwFrameTranslate(frame, &offset, rwCOMBINEREPLACE);
    RwFrameSetName(frame, name);
    RpHAnimFrameSetID(frame, id);
    RwFrameAddChild(parent, frame);
    return frame;
}

RpAtomic* RtSampleAddAtomic(RpClump* clump, RwFrame* frame, RpGeometry* geometry)
{
    RpAtomic* atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic holds its own reference by now, so this drops only the caller's. Done before
    // RpAtomicSetGeometry, it could free the geometry that is about to be attached.
    RpGeometryDestroy(geometry);
    RpAtomicSetFrame(atomic, frame);
    RpClumpAddAtomic(clump, atomic);
    return atomic;
}

RpClump* RtSampleBuildBody(const char* textureName)
{
    RpClump* clump = RtSampleCreateClump("Body");
    RwFrame* root = RpClumpGetFrame(clump);

    // Each offset is relative to the parent, and their sums must equal the joints table below:
    // ArmL is (0, 1, 0) + (0, 1, 0) + (1, 0.5, 0) = (1, 2.5, 0).
    RwFrame* hips = RtSampleAddBone(root, "Hips", rtSAMPLEBONEHIPS, {0, 1, 0});
    RwFrame* spine = RtSampleAddBone(hips, "Spine", rtSAMPLEBONESPINE, {0, 1, 0});
    RtSampleAddBone(spine, "Head", rtSAMPLEBONEHEAD, {0, 1, 0});
    RtSampleAddBone(spine, "ArmL", rtSAMPLEBONEARML, {1, 0.5f, 0});
    RtSampleAddBone(spine, "ArmR", rtSAMPLEBONEARMR, {-1, 0.5f, 0});
    // The flags describe the tree over a flat node list. Head and ArmL push the Spine matrix and
    // pop it again, so the node after them hangs from Spine as well; ArmR is the last child and
    // only pops. Reordering bones means reworking these flags.
    const RwUInt32 nodeFlags[rtSAMPLEBONECOUNT] = {0, 0, rpHANIMPUSHPARENTMATRIX | rpHANIMPOPPARENTMATRIX,
                                                   rpHANIMPUSHPARENTMATRIX | rpHANIMPOPPARENTMATRIX,
                                                   rpHANIMPOPPARENTMATRIX};
    const RwInt32 ids[rtSAMPLEBONECOUNT] = {0, 1, 2, 3, 4};
    RpHAnimHierarchy* hierarchy =
        RpHAnimHierarchyCreate(rtSAMPLEBONECOUNT, nodeFlags, ids, 0, kRpHAnimStdKeyFrameStreamSize);
    // The attach comes after the bones have their ids and the hierarchy sits on Hips, because
    // nodes are matched to frames by id.
    RpHAnimFrameSetHierarchy(hips, hierarchy);
    RpHAnimHierarchyAttach(hierarchy);

    // A vertex pair (front and back) at every joint; bone positions in body space.
    const RwV3d joints[rtSAMPLEBONECOUNT] = {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {1, 2.5f, 0}, {-1, 2.5f, 0}};
    const RwInt32 numVertices = rtSAMPLEBONECOUNT * 2;
    const RwInt32 numTriangles = 8;
    RpGeometry* geometry =
        RpGeometryCreate(numVertices, numTriangles,
                         rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYTEXTURED |
                             rpGEOMETRYMODULATEMATERIALCOLOR);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    // Each vertex has one word of bone indices and four weights. Storing the bone number alone
    // fills the first index and leaves the other three at 0, where their zero weights cancel them.
    std::vector<RwUInt32> indices(static_cast<size_t>(numVertices));
    std::vector<RwReal> weights(static_cast<size_t>(numVertices) * 4, 0.0f);
    for (RwInt32 bone = 0; bone < rtSAMPLEBONECOUNT; ++bone)
        for (RwInt32 side = 0; side < 2; ++side)
        {
            // Bone b owns vertices 2b (front, z = 0.25) and 2b + 1 (back, z = -0.25), so ArmL,
            // bone 3, has 6 and 7. The triangle table relies on this numbering.
            const size_t v = static_cast<size_t>(bone * 2 + side);
            const RwReal z = side == 0 ? 0.25f : -0.25f;
            target->verts[v] = {joints[bone].x, joints[bone].y, z};
            target->normals[v] = {0, 0, side == 0 ? 1.0f : -1.0f};
            geometry->texCoords[0][v] = {side * 1.0f, joints[bone].y / 3.0f};
            indices[v] = static_cast<RwUInt32>(bone);
            weights[v * 4] = 1.0f;
        }
    RpMaterial* skin = MakeMaterial({230, 190, 150, 255}, textureName);
    RpMaterial* cloth = MakeMaterial({40, 80, 200, 255}, nullptr);
    const RwUInt16 tris[numTriangles][3] = {{0, 2, 1}, {1, 2, 3}, {2, 4, 3}, {3, 4, 5},
                                            {2, 6, 3}, {3, 6, 7}, {2, 8, 3}, {3, 8, 9}};
    for (RwInt32 i = 0; i < numTriangles; ++i)
    {
        RpTriangle* triangle = &geometry->triangles[static_cast<size_t>(i)];
        RpGeometryTriangleSetVertexIndices(geometry, triangle, tris[i][0], tris[i][1], tris[i][2]);
        // The first four triangles join Hips, Spine and Head through vertices 0 to 5. The other
        // four run from the Spine pair 2, 3 to the arm pairs, so only the arms get the textured
        // material.
        RpGeometryTriangleSetMaterial(geometry, triangle, i < 4 ? cloth : skin);
    }
    // The triangles were given their materials above, so the geometry keeps both alive and only
    // the local references go.
    RpMaterialDestroy(skin);
    RpMaterialDestroy(cloth);
    // Skin-to-bone: the inverse of each bone's bind matrix in body space.
    std::vector<RwMatrix> skinToBone(rtSAMPLEBONECOUNT);
    for (RwInt32 bone = 0; bone < rtSAMPLEBONECOUNT; ++bone)
    {
        RwMatrix bind;
        RwMatrixSetIdentity(&bind);
        bind.pos = joints[bone];
        // The bind matrix is a pure translation, so its inverse is the opposite one: for Head at
        // (0, 3, 0) it moves a vertex by (0, -3, 0).
        RwMatrixInvert(&skinToBone[static_cast<size_t>(bone)], &bind);
    }
    RpSkinGeometrySetSkin(geometry, RpSkinCreate(numVertices, rtSAMPLEBONECOUNT, skinToBone.data(), indices.data(),
                                                 weights.data()));
    RpGeometryUnlock(geometry);

    RpSkinAtomicSetHAnimHierarchy(RtSampleAddAtomic(clump, root, geometry), hierarchy);
    return clump;
}

RpClump* RtSampleBuildProp(const char* textureName)
{
    RpClump* clump = RtSampleCreateClump("Prop");
    // Four vertices per face so every face has its own normal.
    RpGeometry* geometry = RpGeometryCreate(24, 12,
                                            rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT |
                                                rpGEOMETRYLIGHT | rpGEOMETRYTEXTURED |
                                                rpGEOMETRYMODULATEMATERIALCOLOR);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    RpMaterial* top = MakeMaterial({255, 255, 255, 255}, textureName);
    RpMaterial* sides = MakeMaterial({160, 110, 60, 255}, nullptr);
    const RwV3d axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int v = 0;
    int t = 0;
    for (int face = 0; face < 6; ++face)
    {
        // Faces come in pairs along x, y and z, the positive side first, so face 2 is +y, the top.
        // n is the face centre, half a unit from the origin, which is why the normal below is n
        // scaled by 2.
        const RwV3d n = RwV3dScale(axes[face / 2], face % 2 == 0 ? 0.5f : -0.5f);
        // Taking the next two axes in cyclic order makes a cross b point along the positive face
        // axis. The corner order therefore faces outward on even faces, and odd faces need the
        // reversed winding.
        const RwV3d a = axes[(face / 2 + 1) % 3];
        const RwV3d b = axes[(face / 2 + 2) % 3];
        const RwReal corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int c = 0; c < 4; ++c)
        {
            target->verts[static_cast<size_t>(v + c)] =
                RwV3dAdd(n, RwV3dAdd(RwV3dScale(a, corners[c][0]), RwV3dScale(b, corners[c][1])));
            target->normals[static_cast<size_t>(v + c)] = RwV3dScale(n, 2.0f);
            geometry->preLitLum[static_cast<size_t>(v + c)] = {64, 64, 64, 255};
            geometry->texCoords[0][static_cast<size_t>(v + c)] = {corners[c][0] + 0.5f, corners[c][1] + 0.5f};
        }
        const bool outward = face % 2 == 0;
        RtSampleSetQuad(geometry, t, v, !outward, face == 2 ? top : sides);
        t += 2;
        v += 4;
    }
    RpMaterialDestroy(top);
    RpMaterialDestroy(sides);
    // In face order the top's triangles 4 and 5 lie between those of the sides, so the sort is
    // needed to bring each material's triangles together.
    RpGeometrySortByMaterial(geometry);
    RpGeometryUnlock(geometry);
    RtSampleAddAtomic(clump, RpClumpGetFrame(clump), geometry);
    return clump;
}

// The last key repeats the first pose, so the animation can loop without a jump.
RtAnimAnimation* RtSampleBuildWalk()
{
    const RwReal times[3] = {0.0f, 0.5f, 1.0f};
    const RwReal swing[3] = {0.0f, 30.0f, 0.0f};
    const RwV3d offsets[rtSAMPLEBONECOUNT] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}};
    const RwInt32 n = rtSAMPLEBONECOUNT;
    RtAnimAnimation* animation = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, n * 3, 0, 1.0f);
    // Keyframe order: every node at 0, then the rest by the time of the one they follow.
    for (RwInt32 key = 0; key < 3; ++key)
        for (RwInt32 node = 0; node < n; ++node)
        {
            RpHAnimKeyFrame& frame = animation->frames[static_cast<size_t>(key * n + node)];
            // Each key links to the same node's previous key by index, and -1 marks a node's
            // first. For key 2 of node 1, index 11, that is (2 - 1) * 5 + 1 = 6.
            frame.prevFrame = key == 0 ? -1 : (key - 1) * n + node;
            frame.time = times[key];
            frame.t = offsets[node];
            frame.q = node == rtSAMPLEBONESPINE ? RtQuatRotation({0, 0, 1}, swing[key]) : RtQuat{{0, 0, 0}, 1};
            if (node == rtSAMPLEBONEHIPS)
                frame.t.y += key == 1 ? 0.1f : 0.0f;
        }
    return animation;
}

RpWorld* RtSampleBuildWorld(const char* textureName)
{
    RpMaterial* grass = MakeMaterial({255, 255, 255, 255}, textureName);
    RpMaterial* path = MakeMaterial({180, 170, 140, 255}, nullptr);
    RpMaterial* materials[2] = {grass, path};
    // The edge at x = 0 is stored twice, as vertices 1, 2 and 4, 7, so each half has four vertices
    // of its own and the split needs no new ones.
    const RwV3d vertices[8] = {{-10, 0, -10}, {0, 0, -10}, {0, 0, 10}, {-10, 0, 10},
                               {0, 0, -10},   {10, 0, -10}, {10, 0, 10}, {0, 0, 10}};
    RwV3d normals[8];
    RwRGBA preLit[8];
    RwTexCoords uv[8];
    for (int i = 0; i < 8; ++i)
    {
        normals[i] = {0, 1, 0};
        preLit[i] = {static_cast<RwUInt8>(100 + i * 10), 120, 100, 255};
        uv[i] = {vertices[i].x / 10.0f, vertices[i].z / 10.0f};
    }
    // Facing up (+y) seen from above.
    const RpPolygon polygons[4] = {{0, {0, 2, 1}}, {0, {0, 3, 2}}, {1, {4, 6, 5}}, {1, {4, 7, 6}}};
    RpWorld* world =
        RpWorldCreateFromTriangles(rpWORLDPOSITIONS | rpWORLDNORMALS | rpWORLDPRELIT | rpWORLDTEXTURED | rpWORLDLIGHT |
                                       rpWORLDMODULATEMATERIALCOLOR,
                                   materials, vertices, normals, preLit, uv, polygons);
    // Released before the null check, so a failed creation does not leak them.
    RpMaterialDestroy(grass);
    RpMaterialDestroy(path);
    if (world == nullptr)
        return nullptr;
    // Split the one sector in two at x = 0.
    RpWorldSector* left = world->sectors[0];
    // Sectors carry plug-in data behind the object, so the memory comes from the registry, and
    // InitObject sets that data up after the constructor has run.
    void* memory = RpWorldSectorPluginRegistry().Allocate();
    RpWorldSector* right = new (memory) RpWorldSector();
    RpWorldSectorPluginRegistry().InitObject(right);
    right->world = world;
    world->sectors.push_back(right);
    right->vertices.assign(left->vertices.begin() + 4, left->vertices.end());
    right->normals.assign(left->normals.begin() + 4, left->normals.end());
    right->preLitLum.assign(left->preLitLum.begin() + 4, left->preLitLum.end());
    right->texCoords[0].assign(left->texCoords[0].begin() + 4, left->texCoords[0].end());
    for (size_t i = 2; i < 4; ++i)
    {
        RpPolygon polygon = left->polygons[i];
        // Indices are local to a sector, so 4, 6, 5 becomes 0, 2, 1. The material index stays as
        // it is.
        for (RwUInt16& index : polygon.vertIndex)
            index = static_cast<RwUInt16>(index - 4);
        right->polygons.push_back(polygon);
    }
    // Cut only now, since the right sector was copied from these tails.
    left->vertices.resize(4);
    left->normals.resize(4);
    left->preLitLum.resize(4);
    left->texCoords[0].resize(4);
    left->polygons.resize(2);
    // The maximum corner comes first, then the minimum.
    left->boundingBox = {{0, 0, 10}, {-10, 0, -10}};
    right->boundingBox = {{10, 0, 10}, {0, 0, -10}};
    // The plane at x = 0 becomes the root, so a walk from the root reaches both halves. Both side
    // values are 0 because no polygon crosses it.
    auto plane = RwReaderNew<RpPlaneSector>();
    plane->type = 0;
    plane->value = 0.0f;
    plane->leftValue = 0.0f;
    plane->rightValue = 0.0f;
    plane->leftSubTree = left;
    plane->rightSubTree = right;
    world->planeSectors.push_back(plane);
    world->rootSector = plane;
    return world;
}

RwTexDictionary* RtSampleBuildTextures(const char* const* names, int count)
{
    RwTexDictionary* dict = RwTexDictionaryCreate();
    for (int i = 0; i < count; ++i)
    {
        RwRaster* raster = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Squares are 2 x 2 pixels, starting dark at the top left. Rows are addressed by
                // the raster's stride, which may be wider than 8 * 4 bytes.
                const bool dark = ((x / 2) + (y / 2)) % 2 == 0;
                RwUInt8* p = pixels + y * RwRasterGetStride(raster) + x * 4;
                p[0] = dark ? 40 : 200; // blue
                p[1] = dark ? 120 : 220;
                // The dark squares' red tells the textures apart: 60, 100, 140 and so on, fitting
                // a byte up to i = 4 (220).
                p[2] = static_cast<RwUInt8>(dark ? 60 + i * 40 : 240);
                p[3] = 255;
            }
        RwRasterUnlock(raster);
        RwTexture* texture = RwTextureCreate(raster);
        RwTextureSetName(texture, names[i]);
        RwTexDictionaryAddTexture(dict, texture);
    }
    return dict;
}
