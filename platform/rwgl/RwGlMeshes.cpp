// Meshes of geometries and world sectors: vertex buffers, lighting and the draws.
#include "platform/rwgl/RwGlBackendImpl.h"

#include "platform/os/PlatformLog.h"
#include "platform/rw/RpLtMap.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwTexture.h"
#include "platform/rwgl/RwGlShaders.h"

#include <cmath>

using namespace rwgl;

namespace
{
using platform::Log;
using platform::LogLevel;

// The triangles of a geometry or sector as (material, vertices), leaving out
// any that name a vertex the mesh does not have.
template <typename Triangles>
std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>> MeshTriangles(const Triangles& source, size_t vertexCount)
{
    // Indices are checked against the vertex count because the GPU would otherwise fetch past the
    // end of the vertex buffer. With 4 vertices, a triangle (1, 2, 4) is dropped and (1, 2, 3) is
    // kept. The reserve covers the case where nothing is dropped.
    std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>> triangles;
    triangles.reserve(source.size());
    for (const auto& t : source)
    {
        if (t.vertIndex[0] >= vertexCount || t.vertIndex[1] >= vertexCount || t.vertIndex[2] >= vertexCount)
            continue;
        triangles.push_back({t.matIndex, {t.vertIndex[0], t.vertIndex[1], t.vertIndex[2]}});
    }
    return triangles;
}
}

// Frees the GL objects and the GlMesh behind an owner's backendData slot. The slot is taken by
// reference and nulled, so a second call does nothing and a later draw of the same owner builds a
// new mesh. The GL context must be current.
void RwGlBackend::Impl::ReleaseMesh(void*& backendData)
{
    auto* mesh = static_cast<GlMesh*>(backendData);
    if (mesh == nullptr)
        return;
    glDeleteVertexArrays(1, &mesh->vao);
    glDeleteBuffers(1, &mesh->vertices);
    glDeleteBuffers(1, &mesh->indices);
    delete mesh;
    backendData = nullptr;
}

// Returns the mesh kept in the owner's backendData slot, creating the GL objects on first use and
// refilling the buffers only when the revision differs. The caller passes its own revision plus
// one and must call ReleaseMesh on the slot before the owner goes away. When the revision already
// matches, the vertices, triangles and prelitAlpha passed in are ignored.
GlMesh* RwGlBackend::Impl::MeshFor(void*& backendData, RwUInt32 revision, const std::vector<MeshVertex>& vertices,
                                   const std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>>& triangles,
                                   bool prelitAlpha)
{
    auto* mesh = static_cast<GlMesh*>(backendData);
    if (mesh == nullptr)
    {
        mesh = new GlMesh;
        backendData = mesh;
        glGenVertexArrays(1, &mesh->vao);
        glGenBuffers(1, &mesh->vertices);
        glGenBuffers(1, &mesh->indices);
        // The vertex array must be bound before the index buffer, because the
        // GL_ELEMENT_ARRAY_BUFFER binding is stored in it. The array buffer binding is not stored;
        // each attribute pointer captures the buffer bound at the time of its call. The attribute
        // numbers match the layout locations in kMeshVertexShader.
        glBindVertexArray(mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indices);
        const GLsizei stride = sizeof(MeshVertex);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        // Prelit bytes are normalised, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, prelit)));
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // Bone numbers go through the integer variant because the shader declares them as uvec4
        // and indexes its matrix array with them.
        glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, bones)));
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, weights)));
        glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, lightMapUv)));
        for (GLuint i = 0; i < 7; ++i)
            glEnableVertexAttribArray(i);
        glBindVertexArray(0);
        ++counters.resourceAllocations;
    }
    else if (mesh->revision == revision)
    {
        return mesh;
    }
    // Reached by a new mesh and by a stale one alike; the GL objects of a stale mesh are kept and
    // only their contents are replaced.
    mesh->revision = revision;
    mesh->prelitAlpha = prelitAlpha;
    // Triangles grouped by material so each material draws in one run.
    std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>> sorted = triangles;
    // The stable sort keeps the source order of triangles within one material, which matters when
    // they blend over each other.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RwUInt16> indices;
    indices.reserve(sorted.size() * 3);
    mesh->runs.clear();
    for (const auto& [material, corners] : sorted)
    {
        // A change of material opens a new run at the current end of the index list. Triangles
        // with materials 0, 1, 0 sort to 0, 0, 1 and give two runs: material 0 with first 0 and
        // count 6, then material 1 with first 6 and count 3. Both numbers count indices, not
        // triangles.
        if (mesh->runs.empty() || mesh->runs.back().material != material)
            mesh->runs.push_back(MeshRun{material, static_cast<GLsizei>(indices.size()), 0});
        indices.insert(indices.end(), corners.begin(), corners.end());
        mesh->runs.back().count += 3;
    }
    // Binding the vertex array also brings back its index buffer, which the second glBufferData
    // call below writes to. The vertex buffer has to be bound by hand, as the vertex array does
    // not restore that binding point.
    glBindVertexArray(mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(RwUInt16)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    return mesh;
}

// Uploads the view for a program that must already be current, since glUniform calls write to the
// program in use. The depth row holds the z parts of the view matrix, so its dot product with (x,
// y, z, 1) gives the camera depth that the fragment shader uses for fog.
void RwGlBackend::Impl::SetView(const Program& program, const RwBackendView& view)
{
    GLfloat clip[16];
    RwBackendViewClipMatrix(view, clip);
    glUniformMatrix4fv(program.clip, 1, GL_FALSE, clip);
    const RwMatrix& m = view.viewMatrix;
    glUniform4f(program.depthRow, m.right.z, m.up.z, m.at.z, m.pos.z);
}

// Sends the light set to the mesh program, which must be current. Uniforms keep their values
// between draws, so each value is written again even when lit is false. With both lit and prelit
// false the shader falls back to white, unless a light map is in use.
void RwGlBackend::Impl::SetLighting(const RwBackendLighting& lighting, bool lit, bool prelit)
{
    glUniform1i(mesh.lighting, lit ? 1 : 0);
    glUniform1i(mesh.prelit, prelit ? 1 : 0);
    glUniform3f(mesh.ambient, lighting.ambient.red, lighting.ambient.green, lighting.ambient.blue);
    // Lights past kMaxLights are dropped in list order; there is no sorting by distance or
    // strength.
    const int count = std::min<int>(static_cast<int>(lighting.lights.size()), rwgl::kMaxLights);
    // The arrays start at zero and are uploaded at full length, so slots past count hold zeros
    // instead of lights from an earlier draw. The shader loop stops at numLights and does not read
    // them.
    GLint types[rwgl::kMaxLights] = {};
    GLfloat colours[rwgl::kMaxLights * 3] = {};
    GLfloat positions[rwgl::kMaxLights * 3] = {};
    GLfloat directions[rwgl::kMaxLights * 3] = {};
    GLfloat radii[rwgl::kMaxLights] = {};
    GLfloat cones[rwgl::kMaxLights] = {};
    for (int i = 0; i < count; ++i)
    {
        const RwBackendLight& light = lighting.lights[static_cast<size_t>(i)];
        types[i] = light.type;
        colours[i * 3 + 0] = light.color.red;
        colours[i * 3 + 1] = light.color.green;
        colours[i * 3 + 2] = light.color.blue;
        positions[i * 3 + 0] = light.position.x;
        positions[i * 3 + 1] = light.position.y;
        positions[i * 3 + 2] = light.position.z;
        directions[i * 3 + 0] = light.direction.x;
        directions[i * 3 + 1] = light.direction.y;
        directions[i * 3 + 2] = light.direction.z;
        radii[i] = light.radius;
        // The shader compares the cosine of the angle to the light axis with this value, which
        // saves an inverse cosine per vertex. A cone angle of 60 degrees, given in radians,
        // becomes 0.5, and vertices whose cosine is below that get no light.
        cones[i] = std::cos(light.coneAngle);
    }
    glUniform1i(mesh.numLights, count);
    glUniform1iv(mesh.lightType, rwgl::kMaxLights, types);
    glUniform3fv(mesh.lightColour, rwgl::kMaxLights, colours);
    glUniform3fv(mesh.lightPosition, rwgl::kMaxLights, positions);
    glUniform3fv(mesh.lightDirection, rwgl::kMaxLights, directions);
    glUniform1fv(mesh.lightRadius, rwgl::kMaxLights, radii);
    glUniform1fv(mesh.lightCosCone, rwgl::kMaxLights, cones);
}

// Draws a mesh with one draw call per material run. The caller must have made the mesh program
// current and set the view, world, skinning, lighting and light map uniforms; only the
// per-material state is set here. In this method mesh is the program with its uniform locations,
// while glMesh holds the buffers.
void RwGlBackend::Impl::DrawMeshRuns(const GlMesh& glMesh, const RpMaterialList& materials,
                                     const RwRenderStates& states, const TargetRect& rect, const RwBackendView& view,
                                     bool modulate, bool prelitAlpha, std::span<const RwUInt8> materialFilter)
{
    for (const MeshRun& run : glMesh.runs)
    {
        // A run is skipped only when the filter has an entry for its material and that entry is 0.
        // Materials beyond the end of the filter are drawn, so an empty filter hides nothing.
        if (run.material >= 0 && static_cast<size_t>(run.material) < materialFilter.size() &&
            materialFilter[static_cast<size_t>(run.material)] == 0)
            continue;
        // A negative or too large material index is not an error: the run is drawn untextured in
        // white with surface factors of 1.
        const RpMaterial* material = run.material >= 0 && static_cast<size_t>(run.material) < materials.materials.size()
                                         ? materials.materials[static_cast<size_t>(run.material)]
                                         : nullptr;
        // Each run starts from a fresh copy of the caller's states, so the filter and addressing
        // of one material's texture do not carry over to the next run.
        RwRenderStates runStates = states;
        RwRaster* texture = nullptr;
        RwRGBA colour = {255, 255, 255, 255};
        RwSurfaceProperties surface = {1.0f, 1.0f, 1.0f};
        if (material != nullptr)
        {
            colour = material->color;
            surface = material->surfaceProps;
            if (material->texture != nullptr && material->texture->raster != nullptr)
            {
                texture = material->texture->raster;
                // The filter sits in the low byte and the U and V addressing modes in the two
                // nibbles above it. A value of 0x1203 gives filter 3, U mode 2 and V mode 1.
                const RwUInt32 fa = material->texture->filterAddressing;
                runStates.values[rwRENDERSTATETEXTUREFILTER] = fa & 0xFF;
                runStates.values[rwRENDERSTATETEXTUREADDRESSU] = (fa >> 8) & 0xF;
                runStates.values[rwRENDERSTATETEXTUREADDRESSV] = (fa >> 12) & 0xF;
            }
        }
        // Written even when there is no texture, so that a raster left in the caller's states is
        // not applied to an untextured material.
        runStates.values[rwRENDERSTATETEXTURERASTER] = reinterpret_cast<uintptr_t>(texture);
        // The material's alpha counts only when modulating, because otherwise the shader does not
        // multiply by the material colour. The caller's own vertex alpha state is overridden
        // either way.
        const bool translucent = (modulate && colour.alpha != 255) || prelitAlpha;
        runStates.values[rwRENDERSTATEVERTEXALPHAENABLE] = translucent ? 1 : 0;
        // The anisotropy travels through a member instead of a render state. It is set for this
        // one ApplyStates call and put back to 0 afterwards so that it does not stick to later
        // ones.
        textureAnisotropy = material != nullptr && material->texture != nullptr ? material->texture->maxAnisotropy : 0;
        ApplyStates(mesh, runStates, rect, true, &view);
        textureAnisotropy = 0;
        // With vertex alpha off, the fragment shader replaces the interpolated alpha with 1 before
        // it multiplies by the texel.
        if (texture != nullptr)
            glUniform1i(mesh.vertexAlpha, 1);
        glUniform4f(mesh.materialColour, colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f,
                    colour.alpha / 255.0f);
        glUniform1i(mesh.modulate, modulate ? 1 : 0);
        glUniform1f(mesh.surfaceAmbient, surface.ambient);
        glUniform1f(mesh.surfaceDiffuse, surface.diffuse);
        glBindVertexArray(glMesh.vao);
        // With an index buffer bound, the last argument is a byte offset into it, not an address.
        // A run starting at index 6 begins at byte 12.
        glDrawElements(GL_TRIANGLES, run.count, GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(run.first) * sizeof(RwUInt16)));
        counters.triangles += static_cast<RwUInt32>(run.count / 3);
        counters.processedTriangles += static_cast<RwUInt32>(run.count / 3);
    }
    glBindVertexArray(0);
}

// Draws one geometry at the position given by draw.ltm. Rejected input returns before the target
// is bound; after that the mesh is rebuilt if it is stale, the program's uniforms are set and
// DrawMeshRuns issues the draws. The order matters, because the uniforms need the program current
// and DrawMeshRuns relies on all of them.
void RwGlBackend::DrawAtomic(const RwAtomicDraw& draw)
{
    // This runs ahead of the checks, so it also happens for an atomic that is then rejected.
    m_impl->FlushIm2D();
    Impl& impl = *m_impl;
    if (!impl.ready || draw.geometry == nullptr || draw.view == nullptr || draw.states == nullptr)
        return;
    // The const is cast away because the mesh is cached in the geometry's own backendData.
    auto* geometry = const_cast<RpGeometry*>(draw.geometry);
    // Only the first morph target is used. It must hold at least numVertices positions, as the
    // loop below indexes that many without checking again.
    if (geometry->morphTargets.empty() || geometry->morphTargets[0].verts.size() < static_cast<size_t>(geometry->numVertices) ||
        geometry->triangles.empty())
        return;
    TargetRect rect;
    if (!impl.BindViewTarget(draw.target, draw.view, rect))
        return;

    const RwUInt32 flags = geometry->flags;
    // The flag alone is not enough: if the array is shorter than the vertex count, the geometry is
    // treated as having no normals and is drawn without lighting. The prelit colours follow the
    // same rule.
    const bool hasNormals = (flags & rpGEOMETRYNORMALS) != 0 &&
                            geometry->morphTargets[0].normals.size() >= static_cast<size_t>(geometry->numVertices);
    const bool prelit = (flags & rpGEOMETRYPRELIT) != 0 &&
                        geometry->preLitLum.size() >= static_cast<size_t>(geometry->numVertices);
    // Skinning is chosen per draw, while bone data goes into the vertices whenever the geometry
    // has a skin. One mesh therefore serves draws with and without bone matrices.
    const bool skinned = !draw.boneMatrices.empty() && geometry->skin != nullptr;
    GlMesh* mesh = static_cast<GlMesh*>(geometry->backendData);
    if (mesh == nullptr || mesh->revision != geometry->revision + 1)
    {
        const size_t count = static_cast<size_t>(geometry->numVertices);
        std::vector<MeshVertex> vertices(count);
        bool prelitAlpha = false;
        const RpSkin* skin = geometry->skin;
        for (size_t i = 0; i < count; ++i)
        {
            MeshVertex& v = vertices[i];
            const RwV3d& p = geometry->morphTargets[0].verts[i];
            // The defaults are a white prelit colour and full weight on bone 0, so a vertex
            // without skin data of its own still follows the first bone matrix in a skinned draw
            // instead of collapsing to the origin.
            v = MeshVertex{{p.x, p.y, p.z}, {0, 0, 0}, {255, 255, 255, 255}, {0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0}};
            if (hasNormals)
            {
                const RwV3d& n = geometry->morphTargets[0].normals[i];
                v.normal[0] = n.x;
                v.normal[1] = n.y;
                v.normal[2] = n.z;
            }
            if (prelit)
            {
                const RwRGBA& c = geometry->preLitLum[i];
                v.prelit[0] = c.red;
                v.prelit[1] = c.green;
                v.prelit[2] = c.blue;
                v.prelit[3] = c.alpha;
                // One vertex that is not fully opaque marks the whole mesh, and DrawMeshRuns then
                // turns on vertex alpha for all its runs.
                prelitAlpha = prelitAlpha || c.alpha != 255;
            }
            if (geometry->numTexCoordSets > 0 && geometry->texCoords[0].size() > i)
            {
                v.uv[0] = geometry->texCoords[0][i].u;
                v.uv[1] = geometry->texCoords[0][i].v;
            }
            if (skin != nullptr && skin->vertexBoneIndices.size() > i && skin->vertexBoneWeights.size() >= (i + 1) * 4)
            {
                // Four bone numbers are packed one per byte, lowest byte first: 0x03020100 gives
                // bones 0, 1, 2 and 3. Each is clamped below kMaxBones, the largest number of
                // matrices a draw uploads. The weights lie in a flat array, four per vertex.
                const RwUInt32 packed = skin->vertexBoneIndices[i];
                for (int k = 0; k < 4; ++k)
                {
                    v.bones[k] = static_cast<GLubyte>(std::min<RwUInt32>((packed >> (8 * k)) & 0xFF, rwgl::kMaxBones - 1));
                    v.weights[k] = skin->vertexBoneWeights[i * 4 + static_cast<size_t>(k)];
                }
            }
        }
        const auto triangles = MeshTriangles(geometry->triangles, count);
        // Revision 0 is a real revision: keep one more so a fresh mesh is never taken as current.
        mesh = impl.MeshFor(geometry->backendData, geometry->revision + 1, vertices, triangles, prelitAlpha);
        impl.geometries.insert(geometry);
    }

    // From here on, the glUniform calls write to this program, so it has to be made current first.
    glUseProgram(impl.mesh.id);
    impl.SetView(impl.mesh, *draw.view);
    // The vectors right, up, at and pos become the four columns of a column-major matrix, so no
    // transpose is asked for. The translation ends up in the last column, with 1 in the corner.
    GLfloat world[16] = {draw.ltm.right.x, draw.ltm.right.y, draw.ltm.right.z, 0.0f,
                         draw.ltm.up.x,    draw.ltm.up.y,    draw.ltm.up.z,    0.0f,
                         draw.ltm.at.x,    draw.ltm.at.y,    draw.ltm.at.z,    0.0f,
                         draw.ltm.pos.x,   draw.ltm.pos.y,   draw.ltm.pos.z,   1.0f};
    glUniformMatrix4fv(impl.mesh.world, 1, GL_FALSE, world);
    glUniform1i(impl.mesh.skinned, skinned ? 1 : 0);
    if (skinned)
    {
        // Logged once per backend, since the same skin would otherwise report on every draw.
        if (draw.boneMatrices.size() > static_cast<size_t>(rwgl::kMaxBones) && !impl.warnedBones)
        {
            Log(LogLevel::Error, "RwGlBackend: a skin with %zu bones; the first %d are used\n",
                draw.boneMatrices.size(), rwgl::kMaxBones);
            impl.warnedBones = true;
        }
        const size_t bones = std::min<size_t>(draw.boneMatrices.size(), rwgl::kMaxBones);
        std::vector<GLfloat> matrices(bones * 16);
        for (size_t b = 0; b < bones; ++b)
        {
            const RwMatrix& m = draw.boneMatrices[b];
            const GLfloat column[16] = {m.right.x, m.right.y, m.right.z, 0.0f, m.up.x,  m.up.y,  m.up.z,  0.0f,
                                        m.at.x,    m.at.y,    m.at.z,    0.0f, m.pos.x, m.pos.y, m.pos.z, 1.0f};
            std::copy(column, column + 16, matrices.begin() + static_cast<std::ptrdiff_t>(b * 16));
        }
        glUniformMatrix4fv(impl.mesh.bones, static_cast<GLsizei>(bones), GL_FALSE, matrices.data());
    }
    impl.SetLighting(draw.lighting, (flags & rpGEOMETRYLIGHT) != 0 && hasNormals, prelit);
    // The style is a uniform that outlives the draw. Without this reset, an atomic drawn after a
    // light-mapped sector would take its colours from the light map too.
    glUniform1i(impl.mesh.lightMapStyle, 0);
    // The alpha flag is read from the mesh because it is worked out only when the vertices are
    // built; a draw that reuses the mesh has no other source for it.
    impl.DrawMeshRuns(*mesh, geometry->matList, *draw.states, rect, *draw.view,
                      (flags & rpGEOMETRYMODULATEMATERIALCOLOR) != 0, mesh->prelitAlpha, {});
    impl.counters.vertices += static_cast<RwUInt32>(geometry->numVertices);
}

// Draws one world sector, following the same steps as DrawAtomic but with flags and materials
// taken from the world. The mesh has two possible layouts: vertices shared between triangles, or
// three separate vertices per triangle when a light map is used.
void RwGlBackend::DrawWorldSector(const RwSectorDraw& draw)
{
    m_impl->FlushIm2D();
    Impl& impl = *m_impl;
    if (!impl.ready || draw.sector == nullptr || draw.world == nullptr || draw.view == nullptr ||
        draw.states == nullptr)
        return;
    auto* sector = const_cast<RpWorldSector*>(draw.sector);
    if (sector->vertices.empty() || sector->polygons.empty())
        return;
    TargetRect rect;
    if (!impl.BindViewTarget(draw.target, draw.view, rect))
        return;
    const RwUInt32 flags = draw.world->flags;
    const size_t count = sector->vertices.size();
    const bool hasNormals = (flags & rpWORLDNORMALS) != 0 && sector->normals.size() >= count;
    const bool prelit = (flags & rpWORLDPRELIT) != 0 && sector->preLitLum.size() >= count;
    // A light-mapped triangle's corners get vertices of their own (its chart
    // is its own); past what 16-bit indices reach the sector draws unmapped.
    bool lightMapped = draw.lightMap != nullptr && draw.lightMapTexCoords.size() == sector->polygons.size() * 3;
    // 16-bit indices reach 65536 vertices. 21845 triangles need 65535 and fit, while 21846 need
    // 65538 and do not.
    if (lightMapped && sector->polygons.size() * 3 > 0x10000)
    {
        if (!impl.warnedLightMapSize)
            Log(LogLevel::Error, "RwGlBackend: a light-mapped sector of %zu triangles is drawn without its light map\n",
                sector->polygons.size());
        impl.warnedLightMapSize = true;
        lightMapped = false;
    }
    GlMesh* mesh = static_cast<GlMesh*>(sector->backendData);
    // The layout is part of the check, because gaining or losing the light map changes the
    // vertices even though the sector's revision stays the same.
    if (mesh == nullptr || mesh->revision != sector->revision + 1 || mesh->lightMapped != lightMapped)
    {
        bool prelitAlpha = false;
        // Besides building a vertex, this sets prelitAlpha as a side effect, so that flag is final
        // only once all vertices are made.
        auto makeVertex = [&](size_t i) {
            const RwV3d& p = sector->vertices[i];
            MeshVertex v{{p.x, p.y, p.z}, {0, 0, 0}, {255, 255, 255, 255}, {0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0}};
            if (hasNormals)
            {
                v.normal[0] = sector->normals[i].x;
                v.normal[1] = sector->normals[i].y;
                v.normal[2] = sector->normals[i].z;
            }
            if (prelit)
            {
                const RwRGBA& c = sector->preLitLum[i];
                v.prelit[0] = c.red;
                v.prelit[1] = c.green;
                v.prelit[2] = c.blue;
                v.prelit[3] = c.alpha;
                prelitAlpha = prelitAlpha || c.alpha != 255;
            }
            if (sector->texCoords[0].size() > i)
            {
                v.uv[0] = sector->texCoords[0][i].u;
                v.uv[1] = sector->texCoords[0][i].v;
            }
            return v;
        };
        std::vector<MeshVertex> vertices;
        std::vector<std::pair<RwInt32, std::array<RwUInt16, 3>>> triangles;
        if (lightMapped)
        {
            vertices.reserve(sector->polygons.size() * 3);
            for (size_t t = 0; t < sector->polygons.size(); ++t)
            {
                const RpPolygon& polygon = sector->polygons[t];
                // Light map coordinates are found by polygon number and indices by the vertices
                // emitted so far, so a skipped polygon does not shift the mapping. If polygon 0 is
                // skipped, polygon 1 still reads coordinates 3 to 5 but gets vertices 0 to 2.
                if (polygon.vertIndex[0] >= count || polygon.vertIndex[1] >= count || polygon.vertIndex[2] >= count)
                    continue;
                const auto first = static_cast<RwUInt16>(vertices.size());
                for (int k = 0; k < 3; ++k)
                {
                    MeshVertex v = makeVertex(polygon.vertIndex[k]);
                    const RwTexCoords& uv = draw.lightMapTexCoords[t * 3 + static_cast<size_t>(k)];
                    v.lightMapUv[0] = uv.u;
                    v.lightMapUv[1] = uv.v;
                    vertices.push_back(v);
                }
                triangles.push_back({polygon.matIndex,
                                     {first, static_cast<RwUInt16>(first + 1), static_cast<RwUInt16>(first + 2)}});
            }
        }
        else
        {
            vertices.reserve(count);
            for (size_t i = 0; i < count; ++i)
                vertices.push_back(makeVertex(i));
            triangles = MeshTriangles(sector->polygons, count);
        }
        // MeshFor returns early when the stored revision equals the one passed in. Storing the
        // unshifted value makes them differ by one, which forces the upload.
        if (mesh != nullptr)
            mesh->revision = sector->revision; // rebuild even when only the light map came or went
        mesh = impl.MeshFor(sector->backendData, sector->revision + 1, vertices, triangles, prelitAlpha);
        // Set only after MeshFor, which may just have created the mesh.
        mesh->lightMapped = lightMapped;
        impl.sectors.insert(sector);
    }
    glUseProgram(impl.mesh.id);
    impl.SetView(impl.mesh, *draw.view);
    // Sector vertices are already in world space.
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(impl.mesh.world, 1, GL_FALSE, identity);
    glUniform1i(impl.mesh.skinned, 0);
    impl.SetLighting(draw.lighting, (flags & rpWORLDLIGHT) != 0 && hasNormals, prelit);
    const RwInt32 style = lightMapped ? draw.lightMapStyle : 0;
    glUniform1i(impl.mesh.lightMapStyle, style);
    GLuint lightMapTexture = 0;
    // The map is looked up only when the style asks for it. If no texture comes back, the style is
    // sent again without that bit, so the sector uses its vertex light instead of sampling a
    // missing map.
    if ((style & rpLTMAPSTYLERENDERLIGHTMAP) != 0)
        lightMapTexture = impl.TextureFor(draw.lightMap, rect);
    if ((style & rpLTMAPSTYLERENDERLIGHTMAP) != 0 && lightMapTexture == 0)
        glUniform1i(impl.mesh.lightMapStyle, style & ~rpLTMAPSTYLERENDERLIGHTMAP);
    if (lightMapTexture != 0)
    {
        // The light map goes on unit 1 because unit 0 carries the material texture. Unit 0 is made
        // active again so that later texture binds do not replace the light map. Clamping keeps
        // samples at the border from wrapping round to the opposite edge.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, lightMapTexture);
        glBindSampler(1, impl.Sampler(rwFILTERLINEAR, rwTEXTUREADDRESSCLAMP, rwTEXTUREADDRESSCLAMP, 0));
        glActiveTexture(GL_TEXTURE0);
    }
    impl.DrawMeshRuns(*mesh, draw.world->matList, *draw.states, rect, *draw.view,
                      (flags & rpWORLDMODULATEMATERIALCOLOR) != 0, mesh->prelitAlpha, draw.materialFilter);
    // This counts the sector's own vertices, also when the light-mapped mesh holds three per
    // triangle.
    impl.counters.vertices += static_cast<RwUInt32>(count);
}

// Has to be called before the geometry's memory is freed, as both the mesh slot and the entry in
// geometries refer to it. A geometry that was never drawn has a null slot, and ReleaseMesh then
// does nothing.
void RwGlBackend::GeometryDestroy(RpGeometry* geometry)
{
    if (geometry == nullptr)
        return;
    m_impl->ReleaseMesh(geometry->backendData);
    m_impl->geometries.erase(geometry);
}

// The counterpart of GeometryDestroy for sectors, with the same need to run while the sector still
// exists.
void RwGlBackend::WorldSectorDestroy(RpWorldSector* sector)
{
    if (sector == nullptr)
        return;
    m_impl->ReleaseMesh(sector->backendData);
    m_impl->sectors.erase(sector);
}
