#pragma once

#include "graphics/RenderObject.h"

#include <string>
#include <vector>

class Serializer;
class Texture;
struct RpAtomic;
struct RpClump;
struct RpHAnimHierarchy;
struct RpMaterial;
struct RwFrame;
struct RwMatrix;
struct RwTexture;

// Flags of Clump::LoadClump.
enum ClumpLoadFlag
{
    kClumpLoadBindPose = 2,      // skinned models start in their bind pose
    kClumpLoadIgnoreInstanced = 4 // read the model even when an ".inst" file lies next to it
};

// One renderer clump (a model of atomics and frames, for characters with a
// skin hierarchy) placed from its position, rotation and scale on top of the
// transform its root frame was exported with.
class Clump : public RenderObject
{
public:
    using RenderHook = void (*)(Clump* clump);

    Clump() = default;
    Clump(const Clump&) = delete;
    Clump& operator=(const Clump&) = delete;
    ~Clump() override;

    void Serialize(Serializer& serializer, const char* name) override;
    float GetCameraDistance() const override;
    void Render() override;
    void Update(float seconds) override;
    // Draws every atomic once at each of the first count extra frames; the
    // atomics stay on the last one.
    virtual void RenderAtFrames(int count);
    // A missing or unreadable model logs why and becomes the dummy clump
    // (true); a skinned model without bone matrices is refused (false).
    virtual bool LoadClump(const char* file, const char* textureFolder, int flags);
    // A new clump owned by the caller: same name, placement and model (cloned),
    // nothing else.
    virtual Clump* Clone();

    void Unload();
    // One atomic with empty geometry and a unit bounding sphere at the origin.
    bool CreateDummy();
    // Whether the model is the dummy that stands in for one that failed to load.
    bool IsDummy() const { return m_dummy; }
    void CreateInstanceFrames(bool own, int count);
    RwFrame* GetInstanceFrame(int index) const;
    int GetAtomics(std::vector<RpAtomic*>& atomics) const;
    Vector3 GetWorldPosition() const;
    Quaternion GetWorldRotation() const;
    void SetMaterialTexture(int atomicIndex, int materialIndex, Texture* texture);
    void ClearMaterialTexture(int atomicIndex, int materialIndex);
    RpClump* GetRpClump() const { return m_clump; }
    RwFrame* GetFrame() const;
    void SetFrame(RwFrame* frame);
    RwMatrix* GetFrameMatrix() const;
    void Dump(const char* title) const;
    // Writes the model with its atomics instanced to the ".inst" file.
    bool WriteInstanced();
    // Moves the frame transform into the vertices.
    void BakeTransform();

    // Atomics (by position in clump order) that Render skips.
    void SetHiddenAtomics(std::vector<int> hidden) { m_hiddenAtomics = std::move(hidden); }
    const std::vector<int>& GetHiddenAtomics() const { return m_hiddenAtomics; }

    void SetPreRenderHook(RenderHook hook) { m_preRenderHook = hook; }
    void SetPostRenderHook(RenderHook hook) { m_postRenderHook = hook; }
    void SetScale(const Vector3& scale) { m_scale = scale; }
    const Vector3& GetScale() const { return m_scale; }
    const std::string& GetGeometryFile() const { return m_geometryFile; }
    const std::string& GetTextureFolder() const { return m_textureFolder; }
    bool IsInstanced() const { return m_instanced; }
    const Vector3& GetRootOffsetPosition() const { return m_rootOffsetPosition; }
    const Quaternion& GetRootOffsetRotation() const { return m_rootOffsetRotation; }

    // Finds for every textured material the texture named prefix + its
    // texture's name + suffix; the swapping hooks put them on while drawing.
    static void SetAlternateTexture(Clump& clump, const char* prefix, const char* suffix);
    static void SwapInAlternateTextures(Clump* clump);
    static void RestoreTextures(Clump* clump);

protected:
    // The copy Clone makes of this clump's name, placement and model into a
    // fresh object of a subclass; the atomics are put back in visiting order.
    void CloneInto(Clump& clone);
    static RpHAnimHierarchy* FindHierarchy(RwFrame* frame);

private:
    RenderHook m_preRenderHook = nullptr;
    RenderHook m_postRenderHook = nullptr;
    bool m_ownsExtraFrames = false;
    Vector3 m_scale{1.0f, 1.0f, 1.0f};
    std::string m_geometryFile;
    std::string m_instancingFile;
    std::string m_textureFolder;
    bool m_instanced = false;
    bool m_dummy = false;
    RpClump* m_clump = nullptr;
    Vector3 m_rootOffsetPosition;
    Quaternion m_rootOffsetRotation;
    std::vector<int> m_hiddenAtomics;
    std::vector<RwFrame*> m_extraFrames;
    std::vector<RpMaterial*> m_alternateMaterials;
    std::vector<RwTexture*> m_alternateTextures;
    std::vector<RwTexture*> m_savedTextures;
    std::vector<Texture*> m_obtainedTextures;
};

// Puts a clump's alternate textures on for its draws through its hooks.
class ClonedClumpWrapper
{
public:
    ClonedClumpWrapper(Clump& clump, const char* prefix, const char* suffix);
    virtual ~ClonedClumpWrapper() = default;
};
