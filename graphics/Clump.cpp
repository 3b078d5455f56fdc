/*
 * Loads a renderer clump, places it, draws it and can write it back instanced. LoadClump reads the
 * model, or builds a dummy, and takes the root frame's exported transform as an offset; Update
 * combines that offset with position, rotation and scale into the root frame, and Render draws
 * with an optional hook on either side. Atomics are addressed by their index in visiting order, as
 * GetAtomics lists them. The alternate texture functions fill parallel lists, which the hooks use
 * to swap textures around each draw. Unload drops the model but keeps the extra frames.
 */
#include "graphics/Clump.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "graphics/RenderWareMath.h"
#include "core/Serializer.h"
#include "graphics/Camera.h"
#include "graphics/RwGraphics.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RpClump.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RwCamera.h"
#include "platform/rw/RwCameraUpdate.h"
#include "platform/rw/RwImage.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"

#include <algorithm>

PW_REGISTER_CLASS(RenderObjectRegistry, RenderObject, Clump)

namespace
{
// Callback for RpClumpForAllAtomics; data is the vector to fill. Returning the atomic keeps the
// visit going, as null would end it early.
RpAtomic* CollectAtomic(RpAtomic* atomic, void* data)
{
    static_cast<std::vector<RpAtomic*>*>(data)->push_back(atomic);
    return atomic;
}

// Takes every atomic out of the clump and adds them back in visiting order,
// so later visits (and the written stream) keep that order.
void ReorderAtomics(RpClump* clump, std::vector<RpAtomic*>& scratch)
{
    scratch.clear();
    // The atomics are collected before the first removal, because taking them out during the visit
    // would change the list being walked.
    RpClumpForAllAtomics(clump, CollectAtomic, &scratch);
    for (RpAtomic* atomic : scratch)
        RpClumpRemoveAtomic(clump, atomic);
    for (RpAtomic* atomic : scratch)
        RpClumpAddAtomic(clump, atomic);
    scratch.clear();
}

// Gives null for any index out of range, so callers need one null check: with 3 atomics,
// atomicIndex may be 0 to 2, and materialIndex is then checked against that atomic's own geometry.
RpMaterial* MaterialAt(const Clump& clump, int atomicIndex, int materialIndex)
{
    std::vector<RpAtomic*> atomics;
    if (atomicIndex < 0 || atomicIndex >= clump.GetAtomics(atomics))
        return nullptr;
    RpGeometry* geometry = RpAtomicGetGeometry(atomics[static_cast<size_t>(atomicIndex)]);
    if (geometry == nullptr || materialIndex < 0 || materialIndex >= RpGeometryGetNumMaterials(geometry))
        return nullptr;
    return RpGeometryGetMaterial(geometry, materialIndex);
}

// Null means that the file did not open, held no clump chunk or could not be read; LoadClump
// treats these alike. Once opened, the stream is closed on each path.
RpClump* ReadClumpFile(const std::string& path)
{
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.c_str());
    if (stream == nullptr)
    {
        DebugError("Clump::LoadClump: Failed to load file <%s>!\n", path.c_str());
        return nullptr;
    }
    RpClump* clump = nullptr;
    // Skips ahead to the clump chunk and leaves the stream at its contents, which is where
    // RpClumpStreamRead has to start.
    if (RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr))
        clump = RpClumpStreamRead(stream);
    else
        DebugError("Clump::LoadClump: Could not find chunk.\n");
    RwStreamClose(stream, nullptr);
    return clump;
}
}

Clump::~Clump()
{
    // The model goes before the extra frames, because Unload compares atomic frames with
    // m_extraFrames to detach them.
    if (m_clump != nullptr)
        Unload();
    // Gives back what SetAlternateTexture obtained from the manager, one removal for each entry.
    for (Texture* texture : m_obtainedTextures)
        TextureManager::Instance()->RemoveTexture(texture);
    for (RwTexture* saved : m_savedTextures)
        RwTextureDestroy(saved);
    // Frames not created by this object are left to their owner.
    if (m_ownsExtraFrames)
        for (RwFrame* frame : m_extraFrames)
            RwFrameDestroy(frame);
}

void Clump::Serialize(Serializer& serializer, const char* name)
{
    serializer.BeginSection("Clump", name);
    // Copies are handed to the serializer so that, when reading, the new names can be compared
    // with the loaded ones and an unchanged model is not loaded again.
    std::string geometry = m_geometryFile;
    std::string textures = m_textureFolder;
    serializer.Hint("filename [Geometry|*.dff]", "");
    serializer.String("geometry", &geometry);
    serializer.Hint("filename [Path|*.*]", "");
    serializer.String("textures", &textures);
    if (serializer.IsReading() && (geometry != m_geometryFile || textures != m_textureFolder))
    {
        Unload();
        LoadClump(geometry.c_str(), textures.c_str(), kClumpLoadBindPose);
        // A failed load keeps the requested names so the settings survive a rewrite.
        if (m_geometryFile.empty())
            m_geometryFile = geometry;
        m_textureFolder = textures;
    }
    // Placement has to be read after the load, because LoadClump resets position and rotation;
    // read earlier, both would be lost whenever the model changes.
    serializer.Vector("Position", &m_position);
    serializer.Quaternion("Orientation", &m_rotation);
    serializer.Vector("Scale", &m_scale);
    serializer.EndSection();
}

// Measures from the root frame's matrix, not from m_position, so a new position counts only once
// Update has written it to the frame. Without a model the base class decides.
float Clump::GetCameraDistance() const
{
    RwMatrix* matrix = GetFrameMatrix();
    if (matrix == nullptr)
        return RenderObject::GetCameraDistance();
    return RwGraphics::Instance()->GetCameraDistance(Vector3(matrix->pos.x, matrix->pos.y, matrix->pos.z));
}

void Clump::Render()
{
    // Returns before the first hook, so the hooks run either both or not at all, which the texture
    // swap relies on.
    if (m_clump == nullptr)
        return;
    if (m_preRenderHook != nullptr)
        m_preRenderHook(this);
    if (m_hiddenAtomics.empty())
    {
        RpClumpRender(m_clump);
    }
    else
    {
        std::vector<RpAtomic*> atomics;
        const int count = GetAtomics(atomics);
        // Hidden entries are indices in visiting order: with 3 atomics and hidden {1}, atomics 0
        // and 2 are drawn. Indices past the end match nothing.
        for (int i = 0; i < count; ++i)
            if (std::find(m_hiddenAtomics.begin(), m_hiddenAtomics.end(), i) == m_hiddenAtomics.end())
                RpAtomicRender(atomics[static_cast<size_t>(i)]);
    }
    if (m_postRenderHook != nullptr)
        m_postRenderHook(this);
}

void Clump::Update(float /*seconds*/)
{
    RwFrame* frame = GetFrame();
    if (frame == nullptr)
        return;
    // The offset is added along the parent's axes and is not turned by m_rotation: position (1, 0,
    // 0) with offset (0, 2, 0) gives (1, 2, 0).
    const Vector3 position(m_position.x + m_rootOffsetPosition.x, m_position.y + m_rootOffsetPosition.y,
                           m_position.z + m_rootOffsetPosition.z);
    SetRwFrameTransform(position, QuaternionMultiply(m_rotation, m_rootOffsetRotation), frame);
    const RwV3d scale{m_scale.x, m_scale.y, m_scale.z};
    // Pre-concatenation scales in the model's own space, before rotation and translation, so the
    // scale changes the size and leaves the position just set alone.
    RwFrameScale(frame, &scale, rwCOMBINEPRECONCAT);
}

void Clump::RenderAtFrames(int count)
{
    if (m_clump == nullptr)
        return;
    // Asking for 5 copies with 3 extra frames draws 3; a count of zero or less draws none. Hidden
    // atomics and the render hooks play no part here.
    const int frames = std::min(count, static_cast<int>(m_extraFrames.size()));
    std::vector<RpAtomic*> atomics;
    GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
        for (int i = 0; i < frames; ++i)
        {
            RpAtomicSetFrame(atomic, m_extraFrames[static_cast<size_t>(i)]);
            RpAtomicRender(atomic);
        }
}

bool Clump::LoadClump(const char* file, const char* textureFolder, int flags)
{
    // Refused before anything is unloaded, so the current model stays in place.
    if (file == nullptr || file[0] == '\0')
        return false;
    if (m_clump != nullptr)
        Unload();
    m_textureFolder = textureFolder != nullptr ? textureFolder : "";
    m_instanced = false;
    // Kept even when no such file exists, since WriteInstanced writes to it: "tree.dff" gives
    // "tree.dff.inst".
    m_instancingFile = std::string(file) + ".inst";
    m_geometryFile = FileSystem::Instance()->FindWithFallback(m_instancingFile);
    // The instanced file wins when it is found, unless the caller opts out: flags 2 accepts it,
    // while flags 4 or 6 go back to searching for the plain file.
    if (m_geometryFile.empty() || (flags & kClumpLoadIgnoreInstanced) != 0)
        m_geometryFile = FileSystem::Instance()->FindWithFallback(file);
    else
        m_instanced = true;
    // With neither file found, the requested name is kept for the log and the read attempt.
    if (m_geometryFile.empty())
        m_geometryFile = file;
    DebugPrintf("loading Clump: \"%s\" (\"%s\") (original name = %s)\n", m_geometryFile.c_str(),
                m_textureFolder.c_str(), file);
    // Set before the read, because the renderer may look for the model's texture images along this
    // path while the clump streams in.
    RwImageSetPath(m_textureFolder.c_str());

    m_clump = ReadClumpFile(m_geometryFile);
    if (m_clump == nullptr)
    {
        DebugError("Clump::LoadClump: Failed to read clump, creating a dummy clump.\n");
        // From here on m_clump is not null, so callers can place and draw the object even after a
        // failed read.
        CreateDummy();
    }

    RwFrame* root = RpClumpGetFrame(m_clump);
    // A root frame is needed below for the offset and later by Update, so a clump without one gets
    // a fresh frame.
    if (root == nullptr)
    {
        root = RwFrameCreate();
        RpClumpSetFrame(m_clump, root);
    }
    const RwMatrix* rootMatrix = RwFrameGetMatrix(root);
    // Keeps the exported transform apart from the placement. A root exported at (0, 2, 0) becomes
    // the offset, and with position zero the next Update puts the model back at (0, 2, 0). The
    // scale is not reset.
    m_rootOffsetRotation = QuaternionFromRwMatrix(rootMatrix);
    m_rootOffsetPosition = Vector3(rootMatrix->pos.x, rootMatrix->pos.y, rootMatrix->pos.z);
    m_position = Vector3();
    m_rotation = kIdentityQuaternion;

    // Looks at the root first, then at its direct children, and stops at the first hierarchy
    // found; deeper frames are not searched.
    RpHAnimHierarchy* hierarchy = RpHAnimFrameGetHierarchy(root);
    for (RwFrame* child = RwFrameGetChild(root); hierarchy == nullptr && child != nullptr;
         child = RwFrameGetNextSibling(child))
        hierarchy = RpHAnimFrameGetHierarchy(child);
    // No hierarchy means there is no skeleton to connect, so the load is complete.
    if (hierarchy == nullptr)
        return true;
    // Without a matrix array the skins would have no bone matrices to draw with. After this
    // refusal the object holds no model, not a dummy.
    if ((RpHAnimHierarchyGetFlags(hierarchy) & rpHANIMHIERARCHYNOMATRICES) != 0)
    {
        DebugError("Clump::LoadClump: Clump is exported with no matrices!\n");
        Unload();
        return false;
    }
    // Every skinned atomic follows the hierarchy, not only those before the
    // first unskinned one: a later skin left without it draws in a wrong pose.
    std::vector<RpAtomic*> atomics;
    GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
    {
        const RpSkin* skin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic));
        // Rigid atomics may be mixed with skinned ones and need no hierarchy.
        if (skin == nullptr)
            continue;
        RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);
        if ((flags & kClumpLoadBindPose) == 0)
            continue;
        // The matrices written below are relative to the model, not to the world; this flag tells
        // the renderer to read them so.
        RpHAnimHierarchySetFlags(hierarchy, RpHAnimHierarchyGetFlags(hierarchy) | rpHANIMHIERARCHYLOCALSPACEMATRICES);
        const RwMatrix* skinToBone = RpSkinGetSkinToBoneMatrices(skin);
        RwMatrix* matrices = RpHAnimHierarchyGetMatrixArray(hierarchy);
        // Neither array may be overrun: a skin of 40 bones on a hierarchy of 32 nodes fills 32
        // matrices.
        const int bones = std::min(RpSkinGetNumBones(skin), hierarchy->numNodes);
        // A skin-to-bone matrix takes a vertex from model space into its bone's space. Its inverse
        // is therefore the bone's bind pose, and the two cancel out when drawing, leaving the
        // vertices where they were modelled.
        for (int i = 0; skinToBone != nullptr && matrices != nullptr && i < bones; ++i)
            RwMatrixInvert(&matrices[i], &skinToBone[i]);
    }
    return true;
}

Clump* Clump::Clone()
{
    Clump* clone = new Clump();
    CloneInto(*clone);
    return clone;
}

void Clump::CloneInto(Clump& clone)
{
    clone.SetName(GetName());
    clone.m_position = m_position;
    clone.m_rotation = m_rotation;
    clone.m_scale = m_scale;
    // RpClumpClone gives the copy its own atomics and frames but shares the geometry, and with it
    // the materials. A material texture set on one clump therefore shows on the other too.
    clone.m_clump = m_clump != nullptr ? RpClumpClone(m_clump) : nullptr;
    // A single atomic has no order to restore.
    if (clone.m_clump != nullptr && RpClumpGetNumAtomics(clone.m_clump) > 1)
    {
        // Static to reuse its storage from one clone to the next; ReorderAtomics leaves it empty,
        // and two clonings must not overlap.
        static std::vector<RpAtomic*> scratch;
        ReorderAtomics(clone.m_clump, scratch);
    }
}

RpHAnimHierarchy* Clump::FindHierarchy(RwFrame* frame)
{
    // Accepts a null frame, so the result of GetFrame can be passed without a check.
    return frame != nullptr ? RpHAnimFrameFindHierarchy(frame) : nullptr;
}

// The order matters: skins let go of the hierarchy, the hierarchy is destroyed, atomics leave the
// extra frames, and only then is the clump destroyed. Without a model it does nothing, so it can
// be called repeatedly.
void Clump::Unload()
{
    if (m_clump == nullptr)
        return;
    if (RwFrame* root = RpClumpGetFrame(m_clump))
        for (RwFrame* child = RwFrameGetChild(root); child != nullptr; child = RwFrameGetNextSibling(child))
            if (RpHAnimHierarchy* hierarchy = RpHAnimFrameGetHierarchy(child))
            {
                // Skins must not keep pointing at the destroyed hierarchy.
                std::vector<RpAtomic*> atomics;
                GetAtomics(atomics);
                for (RpAtomic* atomic : atomics)
                    if (RpSkinAtomicGetHAnimHierarchy(atomic) == hierarchy)
                        RpSkinAtomicSetHAnimHierarchy(atomic, nullptr);
                // Detached first, so that the frame does not refer to a destroyed hierarchy when
                // the clump takes its frames down.
                RpHAnimHierarchyDetach(hierarchy);
                RpHAnimHierarchyDestroy(hierarchy);
                // Handles the first child that carries a hierarchy and stops there.
                break;
            }
    // Atomics left on an extra frame by RenderAtFrames must not take that
    // frame down with them: the extra frames live on with this object.
    std::vector<RpAtomic*> atomics;
    GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
        if (std::find(m_extraFrames.begin(), m_extraFrames.end(), RpAtomicGetFrame(atomic)) != m_extraFrames.end())
            RpAtomicSetFrame(atomic, nullptr);
    RpClumpDestroy(m_clump);
    m_clump = nullptr;
    // The dummy mark belongs to the model, so it must not outlast it: a later successful load
    // would otherwise still report a dummy.
    m_dummy = false;
}

bool Clump::CreateDummy()
{
    if (m_clump != nullptr)
        Unload();
    m_clump = RpClumpCreate();
    RwFrame* frame = RwFrameCreate();
    RpClumpSetFrame(m_clump, frame);
    RpAtomic* atomic = RpAtomicCreate();
    RpGeometry* geometry = RpGeometryCreate(0, 0, 0);
    // With no vertices there is nothing to compute a sphere from, so it is set by hand, before
    // RpAtomicSetGeometry takes it over for the atomic.
    if (RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0))
        target->boundingSphere = RwSphere{{0.0f, 0.0f, 0.0f}, 1.0f};
    RpAtomicSetGeometry(atomic, geometry, 0);
    // Drops only the creator's reference; the atomic holds its own, so the geometry lives as long
    // as the atomic.
    RpGeometryDestroy(geometry);
    RwFrame* atomicFrame = RwFrameCreate();
    // As a child of the root, the atomic's frame follows the clump's placement and is destroyed
    // along with it.
    RwFrameAddChild(frame, atomicFrame);
    RpAtomicSetFrame(atomic, atomicFrame);
    RpClumpAddAtomic(m_clump, atomic);
    m_dummy = true;
    return true;
}

// Replaces the earlier list, destroying its frames only if they were owned. With own set, count 4
// gives frames 0 to 3; without it the list stays empty whatever the count.
void Clump::CreateInstanceFrames(bool own, int count)
{
    if (m_ownsExtraFrames)
        for (RwFrame* frame : m_extraFrames)
            RwFrameDestroy(frame);
    m_extraFrames.clear();
    m_ownsExtraFrames = own;
    if (own)
        for (int i = 0; i < count; ++i)
            m_extraFrames.push_back(RwFrameCreate());
}

RwFrame* Clump::GetInstanceFrame(int index) const
{
    return index >= 0 && index < static_cast<int>(m_extraFrames.size()) ? m_extraFrames[static_cast<size_t>(index)]
                                                                          : nullptr;
}

// Clears the vector first, so a reused one holds no leftovers. The positions in it are the indices
// that the hidden list and SetMaterialTexture use.
int Clump::GetAtomics(std::vector<RpAtomic*>& atomics) const
{
    atomics.clear();
    if (m_clump == nullptr)
        return 0;
    atomics.reserve(static_cast<size_t>(RpClumpGetNumAtomics(m_clump)));
    RpClumpForAllAtomics(m_clump, CollectAtomic, &atomics);
    return static_cast<int>(atomics.size());
}

// Uses the first atomic's world matrix, not the root's, so that atomic's own offset within the
// model is included. Without an atomic or a frame the result is the origin.
Vector3 Clump::GetWorldPosition() const
{
    std::vector<RpAtomic*> atomics;
    if (GetAtomics(atomics) == 0 || RpAtomicGetFrame(atomics[0]) == nullptr)
        return Vector3();
    const RwMatrix* world = RwFrameGetLTM(RpAtomicGetFrame(atomics[0]));
    return Vector3(world->pos.x, world->pos.y, world->pos.z);
}

Quaternion Clump::GetWorldRotation() const
{
    std::vector<RpAtomic*> atomics;
    if (GetAtomics(atomics) == 0 || RpAtomicGetFrame(atomics[0]) == nullptr)
        return kIdentityQuaternion;
    // Same source as GetWorldPosition, with the identity rotation as the fallback.
    return QuaternionFromRwMatrix(RwFrameGetLTM(RpAtomicGetFrame(atomics[0])));
}

void Clump::SetMaterialTexture(int atomicIndex, int materialIndex, Texture* texture)
{
    // A null texture takes the material's texture off. The material holds its own reference to a
    // new texture and gives up the one on the old. Bad indices are ignored.
    if (RpMaterial* material = MaterialAt(*this, atomicIndex, materialIndex))
        RpMaterialSetTexture(material, texture != nullptr ? texture->GetRwTexture() : nullptr);
}

void Clump::ClearMaterialTexture(int atomicIndex, int materialIndex)
{
    SetMaterialTexture(atomicIndex, materialIndex, nullptr);
}

RwFrame* Clump::GetFrame() const
{
    return m_clump != nullptr ? RpClumpGetFrame(m_clump) : nullptr;
}

void Clump::SetFrame(RwFrame* frame)
{
    if (m_clump != nullptr)
        RpClumpSetFrame(m_clump, frame);
}

RwMatrix* Clump::GetFrameMatrix() const
{
    RwFrame* frame = GetFrame();
    return frame != nullptr ? RwFrameGetMatrix(frame) : nullptr;
}

void Clump::Dump(const char* title) const
{
    if (title != nullptr)
        DebugPrintf("--- %s\n", title);
    else
        DebugPrintf("--- Clump\n");
    DebugPrintf("  transformation:\n");
    const RwMatrix* m = GetFrameMatrix();
    // The headings are printed even without a model; only the matrix rows are left out.
    if (m == nullptr)
        return;
    DebugPrintf("    pos  : %f %f %f\n", m->pos.x, m->pos.y, m->pos.z);
    DebugPrintf("    right: %f %f %f\n", m->right.x, m->right.y, m->right.z);
    DebugPrintf("    up   : %f %f %f\n", m->up.x, m->up.y, m->up.z);
    DebugPrintf("    at   : %f %f %f\n", m->at.x, m->at.y, m->at.z);
}

bool Clump::WriteInstanced()
{
    if (m_clump == nullptr)
        return false;
    std::vector<RpAtomic*> atomics;
    PrimaryCamera* primary = RwGraphics::Instance()->GetPrimaryCamera();
    RwCamera* camera = primary != nullptr ? primary->GetRwCamera() : nullptr;
    // The renderer instances atomics for the current camera, so an update is opened around the
    // loop when the primary camera exists.
    if (camera != nullptr)
        RwCameraBeginUpdate(camera);
    GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
        RpAtomicInstance(atomic);
    if (camera != nullptr)
        RwCameraEndUpdate(camera);
    DebugPrintf("Instancing clump to %s\n", m_instancingFile.c_str());
    // Taken out and added back so that the written stream keeps the visiting order, as
    // ReorderAtomics does for clones.
    for (RpAtomic* atomic : atomics)
        RpClumpRemoveAtomic(m_clump, atomic);
    for (RpAtomic* atomic : atomics)
        RpClumpAddAtomic(m_clump, atomic);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, m_instancingFile.c_str());
    // The stream is tested first, so a failed open skips the write and ends in the same error path
    // as a failed write. m_instanced then keeps its former value.
    const bool written = stream != nullptr && RpClumpStreamWrite(m_clump, stream) != nullptr;
    if (stream != nullptr)
        RwStreamClose(stream, nullptr);
    if (!written)
    {
        DebugError("Clump::LoadClump: Failed to write file <%s>!\n", m_instancingFile.c_str());
        return false;
    }
    m_instanced = true;
    return true;
}

void Clump::BakeTransform()
{
    const RwMatrix* matrix = GetFrameMatrix();
    if (matrix == nullptr)
        return;
    // Copied by value because an atomic may sit on the root frame itself; resetting that frame in
    // the loop would otherwise change the matrix for the atomics that follow.
    const RwMatrix transform = *matrix;
    std::vector<RpAtomic*> atomics;
    GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
    {
        RpGeometry* geometry = RpAtomicGetGeometry(atomic);
        RpMorphTarget* target = geometry != nullptr ? RpGeometryGetMorphTarget(geometry, 0) : nullptr;
        if (target != nullptr && !target->verts.empty())
        {
            // The lock announces a vertex change, so that unlocking makes the renderer rebuild its
            // instanced data. The points are transformed in place, and only in morph target 0.
            RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES);
            RwV3dTransformPoints(target->verts.data(), target->verts.data(), static_cast<RwInt32>(target->verts.size()),
                                 &transform);
            RpGeometryUnlock(geometry);
        }
        if (RwFrame* frame = RpAtomicGetFrame(atomic))
            RwFrameSetIdentity(frame);
    }
    // Position and rotation are now part of the vertices. Under a position of (5, 0, 0) a vertex
    // at (1, 0, 0) has become (6, 0, 0); keeping that position would move it again at the next
    // Update.
    m_rootOffsetPosition = Vector3();
    m_position = Vector3();
    m_rootOffsetRotation = kIdentityQuaternion;
    m_rotation = kIdentityQuaternion;
}

void Clump::SetAlternateTexture(Clump& clump, const char* prefix, const char* suffix)
{
    std::vector<RpAtomic*> atomics;
    clump.GetAtomics(atomics);
    for (RpAtomic* atomic : atomics)
    {
        RpGeometry* geometry = RpAtomicGetGeometry(atomic);
        const int materials = geometry != nullptr ? RpGeometryGetNumMaterials(geometry) : 0;
        for (int i = 0; i < materials; ++i)
        {
            RpMaterial* material = RpGeometryGetMaterial(geometry, i);
            RwTexture* own = RpMaterialGetTexture(material);
            if (own == nullptr)
                continue;
            // Prefix "n_", texture "wall" and suffix "_b" ask for "n_wall_b"; a null prefix or
            // suffix adds nothing.
            const std::string name =
                std::string(prefix != nullptr ? prefix : "") + RwTextureGetName(own) + (suffix != nullptr ? suffix : "");
            Texture* texture = TextureManager::Instance()->GetTexture(name.c_str(), nullptr, false);
            if (texture == nullptr || texture->GetRwTexture() == nullptr)
            {
                // An entry without a renderer texture is of no use here, so it is given back at
                // once and the material keeps its own texture while drawing.
                if (texture != nullptr)
                    TextureManager::Instance()->RemoveTexture(texture);
                DebugError("Clump::SetAlternateTexture, error creating texture %s.\n", RwTextureGetName(own));
                continue;
            }
            RwTextureSetFilterMode(texture->GetRwTexture(), rwFILTERLINEARMIPLINEAR);
            // The first two lists run in parallel, entry i of one belonging to entry i of the
            // other. The third keeps the manager's textures in use until the destructor returns
            // them.
            clump.m_alternateMaterials.push_back(material);
            clump.m_alternateTextures.push_back(texture->GetRwTexture());
            clump.m_obtainedTextures.push_back(texture);
        }
    }
}

// Pre-render half of the swap. RestoreTextures has to follow before the next swap, because saved
// textures are appended and matched to materials by index.
void Clump::SwapInAlternateTextures(Clump* clump)
{
    for (size_t i = 0; i < clump->m_alternateMaterials.size(); ++i)
    {
        RwTexture* current = RpMaterialGetTexture(clump->m_alternateMaterials[i]);
        // RpMaterialSetTexture drops the material's reference to the old texture, which could free
        // it; this extra one keeps it alive until RestoreTextures.
        if (current != nullptr)
            RwTextureAddRef(current);
        // Null is stored too, so that the saved list stays in step with the materials.
        clump->m_savedTextures.push_back(current);
        RpMaterialSetTexture(clump->m_alternateMaterials[i], clump->m_alternateTextures[i]);
    }
}

void Clump::RestoreTextures(Clump* clump)
{
    // Nothing was swapped in, or it has already been put back.
    if (clump->m_alternateMaterials.empty() || clump->m_savedTextures.empty())
        return;
    const size_t count = std::min(clump->m_alternateMaterials.size(), clump->m_savedTextures.size());
    for (size_t i = 0; i < count; ++i)
    {
        RpMaterialSetTexture(clump->m_alternateMaterials[i], clump->m_savedTextures[i]);
        // Drops the reference taken by the swap. A texture held only by its material goes from 1
        // to 2 on the extra reference, to 1 when replaced, to 2 when put back and here to 1 again.
        if (clump->m_savedTextures[i] != nullptr)
            RwTextureDestroy(clump->m_savedTextures[i]);
    }
    // An empty list marks the swap as undone, so a second call returns at once.
    clump->m_savedTextures.clear();
}

// Fills the lists once and installs both hooks, replacing those set before. The wrapper keeps no
// link to the clump and its destructor undoes nothing, so the swapping goes on after it is gone.
ClonedClumpWrapper::ClonedClumpWrapper(Clump& clump, const char* prefix, const char* suffix)
{
    Clump::SetAlternateTexture(clump, prefix, suffix);
    clump.SetPreRenderHook(Clump::SwapInAlternateTextures);
    clump.SetPostRenderHook(Clump::RestoreTextures);
}
