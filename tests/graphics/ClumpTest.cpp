/*
 * Runs Clump against model files that are written to disk and read back, then checks its frames,
 * atomics, textures, log text and recorded draws. The base fixtures supply the packed sample
 * models, the texture dictionary, the recording backend, the log and a temporary folder. Models of
 * a special shape are built from the sample kit, written with WriteKit and destroyed before
 * loading, so a test sees just what the file holds. Placement tests set position, rotation or
 * scale, call Update and then read the frame matrix. Draw tests clear the backend's record,
 * render, and read the draws, because draws pile up in that record between clears.
 */
#include "ClumpScene.h"

#include "core/Serializer.h"
#include "graphics/Clump.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RwImage.h"
#include "tests/scene/SceneText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
RwV3d Pos(const RwMatrix* m)
{
    return m->pos;
}

// Hands out the given geometry and texture strings when reading.
class ClumpSettings : public Serializer
{
public:
    ClumpSettings(std::string geometry, std::string textures)
        : m_geometry(std::move(geometry)), m_textures(std::move(textures))
    {
    }
    // Answering false makes Clump::Serialize take its values from this object instead of handing
    // its own over.
    bool IsWriting() override { return false; }
    void Quaternion(const char*, ::Quaternion*) override {}
    void Color(const char*, ::Color*) override {}
    void Vector(const char* key, Vector3* value) override
    {
        // Only "Position" is answered. Other vectors, and the values passed to the empty overrides
        // below, stay as the caller had them.
        if (std::string(key) == "Position")
            *value = Vector3(3.0f, 0.0f, 0.0f);
    }
    // Any key other than "geometry" receives the texture string, so the exact name of the texture
    // key does not matter here.
    void String(const char* key, std::string* value) override
    {
        *value = std::string(key) == "geometry" ? m_geometry : m_textures;
    }
    void Bool(const char*, bool*) override {}
    void Float(const char*, float*) override {}
    void Int(const char*, int*) override {}
    void SerializeObject(const char*, Object*) override {}
    void BeginSection(const char*, const char*) override {}
    void EndSection() override {}

private:
    std::string m_geometry;
    std::string m_textures;
};
}

class ClumpTest : public ClumpScene
{
protected:
    int AtomicDraws() const
    {
        // Counts what was recorded since the last ClearRecord, leaving out draws of other kinds.
        int count = 0;
        for (const RwRecordingBackend::Draw& draw : backend_->draws)
            count += draw.kind == RwRecordingBackend::Kind::Atomic ? 1 : 0;
        return count;
    }

    // The prop with two more atomics (clones of its cube), written beside the pack.
    std::string WriteTrio(const RwV3d& rootOffset, float rootYawDegrees = 0.0f)
    {
        RpClump* trio = RtSampleBuildProp("wood");
        RwFrameTranslate(RpClumpGetFrame(trio), &rootOffset, rwCOMBINEREPLACE);
        const RwV3d up{0, 1, 0};
        // The turn is combined in front of the translation, so it spins the model about its own
        // root and leaves rootOffset unrotated.
        RwFrameRotate(RpClumpGetFrame(trio), &up, rootYawDegrees, rwCOMBINEPRECONCAT);
        // Taken before the loop, because adding atomics changes the list that front() reads.
        RpAtomic* first = trio->atomics.front();
        for (int i = 0; i < 2; ++i)
        {
            RpAtomic* copy = RpAtomicClone(first);
            // A cloned atomic needs a frame inside this clump. A new frame is the identity, so
            // each copy sits exactly at the clump's root.
            RwFrame* frame = RwFrameCreate();
            RwFrameAddChild(RpClumpGetFrame(trio), frame);
            RpAtomicSetFrame(copy, frame);
            RpClumpAddAtomic(trio, copy);
        }
        // The result is kept so that the clump is destroyed whether or not the write worked.
        // Failure is returned as an empty path, which callers must assert on, since a fatal
        // assertion cannot be used in a function that returns a value.
        const bool written =
            WriteKit("Trio.dff", [trio](RwStream* s) { return RpClumpStreamWrite(trio, s) != nullptr; });
        RpClumpDestroy(trio);
        return written ? folder_.Engine("Trio.dff") : "";
    }

    // The first atomic's vertices where its frame puts them in the world.
    static std::vector<RwV3d> WorldVertices(const Clump& clump)
    {
        // Needs a loaded model with at least one atomic. The vertices are stored in the atomic's
        // own space, so they are run through its frame's world matrix; comparing the results
        // before and after a change shows whether the model moved.
        RpAtomic* atomic = clump.GetRpClump()->atomics[0];
        const RpMorphTarget* target = RpGeometryGetMorphTarget(RpAtomicGetGeometry(atomic), 0);
        std::vector<RwV3d> points(target->verts.size());
        RwV3dTransformPoints(points.data(), target->verts.data(), static_cast<RwInt32>(points.size()),
                             RwFrameGetLTM(RpAtomicGetFrame(atomic)));
        return points;
    }
};

TEST_F(ClumpTest, LoadsASkinnedBodyFromThePackInAnyLetterCaseIntoItsBindPose)
{
    Clump clump;
    // The pack stores this model as Models/Body.dff, so both the letter case and the backslash
    // differ from the stored name.
    ASSERT_TRUE(clump.LoadClump("MODELS\\body.DFF", "", kClumpLoadBindPose)) << log_.Text();
    ASSERT_NE(clump.GetRpClump(), nullptr);
    EXPECT_FALSE(clump.IsInstanced());
    // The log repeats the path as the caller spelled it, not as the pack stores it.
    EXPECT_TRUE(log_.Contains("loading Clump: \"MODELS\\body.DFF\" (\"\") (original name = MODELS\\body.DFF)"))
        << log_.Text();
    EXPECT_EQ(log_.Errors(), 0) << log_.Text();

    std::vector<RpAtomic*> atomics;
    ASSERT_EQ(clump.GetAtomics(atomics), 1);
    RpHAnimHierarchy* hierarchy = RpSkinAtomicGetHAnimHierarchy(atomics[0]);
    ASSERT_NE(hierarchy, nullptr);
    // This flag tells the two loads apart: it is set when loading with kClumpLoadBindPose and
    // stays clear for the plain load below.
    EXPECT_NE(RpHAnimHierarchyGetFlags(hierarchy) & rpHANIMHIERARCHYLOCALSPACEMATRICES, 0);
    // The bind pose: each bone matrix is where the skin was bound to it.
    const RwMatrix* bones = RpHAnimHierarchyGetMatrixArray(hierarchy);
    // The rest offsets added up along the skeleton: heights 1, 1 + 1 = 2 and 2 + 1 = 3 for the
    // first three bones. The two side bones hang from the one at height 2, at 2 + 0.5 = 2.5 and
    // one unit to either side.
    const RwV3d joints[rtSAMPLEBONECOUNT] = {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {1, 2.5f, 0}, {-1, 2.5f, 0}};
    for (int i = 0; i < rtSAMPLEBONECOUNT; ++i)
        ExpectNear(Pos(&bones[i]), joints[i], "bind pose bone");

    // Without the bind-pose flag the skin gets the hierarchy but its matrices stay.
    Clump plain;
    ASSERT_TRUE(plain.LoadClump("models\\Body.dff", "", 0));
    plain.GetAtomics(atomics);
    hierarchy = RpSkinAtomicGetHAnimHierarchy(atomics[0]);
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_EQ(RpHAnimHierarchyGetFlags(hierarchy) & rpHANIMHIERARCHYLOCALSPACEMATRICES, 0);
}

TEST_F(ClumpTest, EverySkinnedAtomicGetsTheHierarchyEvenAfterAnUnskinnedOne)
{
    RpClump* body = RtSampleBuildBody("skin");
    RpAtomic* skinned = body->atomics.front();
    RpClump* prop = RtSampleBuildProp(nullptr);
    // The clone holds its own reference to the geometry, so the prop it came from can be destroyed
    // straight away.
    RpAtomic* plain = RpAtomicClone(prop->atomics.front());
    RpClumpDestroy(prop);
    // The prop's frames went with the prop, so the clone must be given a frame of the body before
    // it is added.
    RpAtomicSetFrame(plain, RpClumpGetFrame(body));
    RpClumpAddAtomic(body, plain);
    // A second skinned atomic is added after the unskinned one, so a search that stopped at the
    // first atomic, or at the first without a skin, would leave one skin without a hierarchy.
    RpAtomic* second = RpAtomicClone(skinned);
    RpAtomicSetFrame(second, RpClumpGetFrame(body));
    RpClumpAddAtomic(body, second);
    ASSERT_TRUE(WriteKit("Mixed.dff", [body](RwStream* s) { return RpClumpStreamWrite(body, s) != nullptr; }));
    RpClumpDestroy(body);

    Clump clump;
    ASSERT_TRUE(clump.LoadClump(folder_.Engine("Mixed.dff").c_str(), "", kClumpLoadBindPose));
    std::vector<RpAtomic*> atomics;
    ASSERT_EQ(clump.GetAtomics(atomics), 3);
    // Skins are counted instead of expected at fixed positions, so the test does not depend on the
    // order in which the atomics come back. unskinnedSeen only feeds the failure message.
    int skins = 0;
    bool unskinnedSeen = false;
    for (RpAtomic* atomic : atomics)
    {
        if (RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic)) == nullptr)
        {
            unskinnedSeen = true;
            EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(atomic), nullptr);
            continue;
        }
        ++skins;
        EXPECT_NE(RpSkinAtomicGetHAnimHierarchy(atomic), nullptr) << "skin " << skins << " after unskinned "
                                                                  << unskinnedSeen;
    }
    EXPECT_EQ(skins, 2);
}

TEST_F(ClumpTest, MissingOrChunklessFilesBecomeTheDummyAndEmptyNamesAreRefused)
{
    Clump missing;
    // A file that cannot be found still counts as a successful load: the caller gets true and a
    // dummy with one atomic and a bounding sphere of radius 1.
    EXPECT_TRUE(missing.LoadClump("Models\\Nothing.dff", "", 0));
    EXPECT_TRUE(log_.Contains("Clump::LoadClump: Failed to load file <Models\\Nothing.dff>!")) << log_.Text();
    EXPECT_TRUE(log_.Contains("Clump::LoadClump: Failed to read clump, creating a dummy clump.")) << log_.Text();
    ASSERT_NE(missing.GetRpClump(), nullptr);
    std::vector<RpAtomic*> atomics;
    ASSERT_EQ(missing.GetAtomics(atomics), 1);
    const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(atomics[0]);
    EXPECT_FLOAT_EQ(sphere->radius, 1.0f);

    // This file exists and can be opened, but its 64 bytes of plain text contain no clump chunk,
    // which leads to the dummy by a different path and log message.
    folder_.Write("NotAModel.dff", std::string(64, 'x'));
    Clump chunkless;
    EXPECT_TRUE(chunkless.LoadClump(folder_.Engine("NotAModel.dff").c_str(), "", 0));
    EXPECT_TRUE(log_.Contains("Clump::LoadClump: Could not find chunk.\n")) << log_.Text();
    backend_->ClearRecord();
    // The dummy has an atomic but must not be visible, so rendering it records no atomic draw.
    chunkless.Update(0.0f);
    chunkless.Render();
    EXPECT_EQ(AtomicDraws(), 0);

    Clump unnamed;
    // An empty name is the one case here that returns false, and it leaves no dummy behind.
    EXPECT_FALSE(unnamed.LoadClump("", "", 0));
    EXPECT_EQ(unnamed.GetRpClump(), nullptr);
    // With no model loaded these calls must simply do nothing.
    unnamed.Update(0.1f);
    unnamed.Render();
    unnamed.RenderAtFrames(2);
    EXPECT_EQ(unnamed.GetFrameMatrix(), nullptr);
}

TEST_F(ClumpTest, TheRootOffsetStaysUnderThePositionAndIsNotCloned)
{
    const std::string trio = WriteTrio({0, 1, 0});
    ASSERT_FALSE(trio.empty());
    Clump clump;
    ASSERT_TRUE(clump.LoadClump(trio.c_str(), "", 0));
    clump.Update(0.0f);
    ExpectNear(Pos(clump.GetFrameMatrix()), {0, 1, 0}, "at the origin");
    clump.SetPosition(Vector3(2, 0, 0));
    clump.SetScale(Vector3(2, 2, 2));
    clump.Update(0.0f);
    // The position is added to the exported offset: (2, 0, 0) + (0, 1, 0) = (2, 1, 0). The scale
    // of 2 does not stretch the offset, which would otherwise give a height of 2.
    ExpectNear(Pos(clump.GetFrameMatrix()), {2, 1, 0}, "moved");
    // The length of the right axis carries the scale, so it is 2 while the model is unrotated.
    EXPECT_NEAR(clump.GetFrameMatrix()->right.x, 2.0f, 1e-5f);
    ExpectNear(Pos(RwFrameGetLTM(RpAtomicGetFrame(clump.GetRpClump()->atomics[0]))),
               {clump.GetWorldPosition().x, clump.GetWorldPosition().y, clump.GetWorldPosition().z}, "world");

    clump.SetName("trio");
    clump.SetPosition(Vector3(0, 0, 4));
    clump.SetRotation(kQuarterTurnY);
    // Clone hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<Clump> clone(clump.Clone());
    ASSERT_NE(clone->GetRpClump(), nullptr);
    EXPECT_NE(clone->GetRpClump(), clump.GetRpClump());
    EXPECT_STREQ(clone->GetName(), "trio");
    EXPECT_EQ(*clone->GetPosition(), Vector3(0, 0, 4));
    EXPECT_EQ(*clone->GetRotation(), kQuarterTurnY);
    clone->Update(0.0f);
    clump.Update(0.0f);
    // The original would stand at (0, 1, 4) with its offset of 1. The clone stands at the bare
    // position because the offset is not copied.
    ExpectNear(Pos(clone->GetFrameMatrix()), {0, 0, 4}, "clone");
    // Turned and scaled as its original, whose root offset is a plain lift.
    ExpectNear(clone->GetFrameMatrix()->right, clump.GetFrameMatrix()->right, "clone turned");
    ExpectNear(clone->GetFrameMatrix()->at, clump.GetFrameMatrix()->at, "clone turned");
    // A quarter turn about y moves the right axis onto z, and its length of 2 shows that the scale
    // was cloned too. The absolute value leaves the direction of the turn open.
    EXPECT_NEAR(std::abs(clone->GetFrameMatrix()->right.z), 2.0f, 1e-5f);
}

// A model exported turned keeps that turn under the clump's own rotation; a
// load starts the placement afresh.
TEST_F(ClumpTest, TheExportedRootTurnStaysUnderTheRotation)
{
    const std::string trio = WriteTrio({0, 0, 0}, 90.0f);
    ASSERT_FALSE(trio.empty());
    Clump clump;
    // Set before the load so that the checks after it show the placement being reset, not merely
    // left at its defaults.
    clump.SetPosition(Vector3(5, 5, 5));
    clump.SetRotation(kQuarterTurnY);
    ASSERT_TRUE(clump.LoadClump(trio.c_str(), "", 0));
    EXPECT_EQ(*clump.GetPosition(), Vector3());
    EXPECT_EQ(*clump.GetRotation(), kIdentityQuaternion);
    clump.Update(0.0f);
    // With the clump's own rotation at identity, the exported 90 degrees alone take the x axis to
    // (0, 0, -1) and the z axis to (1, 0, 0).
    ExpectNear(clump.GetFrameMatrix()->right, {0, 0, -1}, "the exported quarter turn");
    ExpectNear(clump.GetFrameMatrix()->at, {1, 0, 0}, "the exported quarter turn");

    clump.SetRotation(kQuarterTurnY);
    clump.Update(0.0f);
    // The two quarter turns add up, 90 + 90 = 180 degrees, so both axes point the opposite way
    // from an unturned model.
    ExpectNear(clump.GetFrameMatrix()->right, {-1, 0, 0}, "a half turn in all");
    ExpectNear(clump.GetFrameMatrix()->at, {0, 0, -1}, "a half turn in all");
}

TEST_F(ClumpTest, HiddenAtomicsAndClonesInRecordedDraws)
{
    const std::string trio = WriteTrio({0, 0, 10});
    ASSERT_FALSE(trio.empty());
    Clump clump;
    ASSERT_TRUE(clump.LoadClump(trio.c_str(), "", 0));
    clump.Update(0.0f);
    std::vector<RpAtomic*> atomics;
    ASSERT_EQ(clump.GetAtomics(atomics), 3);

    struct Case
    {
        std::vector<int> hidden;
        std::vector<int> drawn;
    };
    // Each case pairs the hidden indexes with those still drawn: hiding {1} leaves 0 and 2. Index
    // 7 matches no atomic, so all three are drawn.
    const Case cases[] = {{{}, {0, 1, 2}}, {{1}, {0, 2}}, {{0, 2}, {1}}, {{0, 1, 2}, {}}, {{7}, {0, 1, 2}}};
    for (const Case& c : cases)
    {
        // Each call replaces the previous list. Were the lists added together, the case after {1}
        // would draw nothing instead of atomic 1.
        clump.SetHiddenAtomics(c.hidden);
        backend_->ClearRecord();
        clump.Render();
        std::vector<const RpAtomic*> drawn;
        for (const RwRecordingBackend::Draw& draw : backend_->draws)
            if (draw.kind == RwRecordingBackend::Kind::Atomic)
                drawn.push_back(draw.atomic);
        ASSERT_EQ(drawn.size(), c.drawn.size()) << "hidden " << c.hidden.size();
        std::vector<const RpAtomic*> expected;
        for (int index : c.drawn)
            expected.push_back(atomics[static_cast<size_t>(index)]);
        // Without hidden atomics the clump draws in its own order; compare as sets.
        for (const RpAtomic* atomic : expected)
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), atomic), drawn.end());
    }

    // A clone draws its own atomics, in the order its original was visited.
    std::unique_ptr<Clump> clone(clump.Clone());
    clone->Update(0.0f);
    std::vector<RpAtomic*> cloneAtomics;
    ASSERT_EQ(clone->GetAtomics(cloneAtomics), 3);
    backend_->ClearRecord();
    clone->Render();
    ASSERT_EQ(AtomicDraws(), 3);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(cloneAtomics[i], atomics[i]);
        // The clone has atomics of its own but shares the geometry, so changing that geometry or
        // its materials through one is seen by the other.
        EXPECT_EQ(RpAtomicGetGeometry(cloneAtomics[i]), RpAtomicGetGeometry(atomics[i]));
    }
    // The last case gave the original the list {7}, and the clone still starts with nothing
    // hidden.
    EXPECT_TRUE(clone->GetHiddenAtomics().empty());
}

TEST_F(ClumpTest, RenderAtFramesDrawsEveryAtomicAtEachExtraFrame)
{
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("models\\prop.dff", "", 0));
    // One more frame than is drawn first, so asking for two must leave the third place empty.
    clump.CreateInstanceFrames(true, 3);
    const RwV3d places[3] = {{1, 0, 5}, {2, 0, 5}, {3, 0, 5}};
    for (int i = 0; i < 3; ++i)
        RwFrameTranslate(clump.GetInstanceFrame(i), &places[i], rwCOMBINEREPLACE);
    backend_->ClearRecord();
    clump.RenderAtFrames(2);
    std::vector<RwV3d> drawnAt;
    // The world matrix is taken from the record because the same atomic is moved from frame to
    // frame; afterwards its own frame only tells where it was drawn last.
    for (const RwRecordingBackend::Draw& draw : backend_->draws)
        if (draw.kind == RwRecordingBackend::Kind::Atomic)
            drawnAt.push_back(draw.ltm.pos);
    ASSERT_EQ(drawnAt.size(), 2u);
    ExpectNear(drawnAt[0], places[0], "first");
    ExpectNear(drawnAt[1], places[1], "second");
    // Drawing leaves the atomic on the last frame used, index 1 of the two, and does not return it
    // to its original frame.
    EXPECT_EQ(RpAtomicGetFrame(clump.GetRpClump()->atomics[0]), clump.GetInstanceFrame(1));
    // More frames asked for than exist draws only those that exist.
    backend_->ClearRecord();
    clump.RenderAtFrames(9);
    EXPECT_EQ(AtomicDraws(), 3);

    // New frames asked for after drawing replace the old last frame the atomic
    // was left on; the atomic does not keep pointing at the destroyed frame.
    RwFrame* last = clump.GetInstanceFrame(2);
    ASSERT_EQ(RpAtomicGetFrame(clump.GetRpClump()->atomics[0]), last);
    clump.CreateInstanceFrames(true, 1);
    EXPECT_NE(RpAtomicGetFrame(clump.GetRpClump()->atomics[0]), last);
    RwFrameTranslate(clump.GetInstanceFrame(0), &places[2], rwCOMBINEREPLACE);
    backend_->ClearRecord();
    clump.RenderAtFrames(1);
    ASSERT_EQ(backend_->draws.size(), 1u);
    ExpectNear(backend_->draws[0].ltm.pos, places[2], "new frame");
}

TEST_F(ClumpTest, AnInstancingFileBesideTheModelIsPreferredUnlessIgnored)
{
        // Despite its name this clump is loaded with the skinned body, so the skin can be looked
        // for after the round trip.
        Clump prop;
    RpClump* body = RtSampleBuildBody("skin");
    ASSERT_TRUE(WriteKit("A.dff", [body](RwStream* s) { return RpClumpStreamWrite(body, s) != nullptr; }));
    RpClumpDestroy(body);

    // A.dff's own model, written back as its instancing file.
    ASSERT_TRUE(prop.LoadClump(folder_.Engine("A.dff").c_str(), "", kClumpLoadIgnoreInstanced));
    EXPECT_FALSE(prop.IsInstanced());
    // Writes the loaded model beside its source with ".inst" added to the name, and from then on
    // this clump itself counts as instanced.
    ASSERT_TRUE(prop.WriteInstanced()) << log_.Text();
    EXPECT_TRUE(prop.IsInstanced());
    EXPECT_TRUE(log_.Contains("Instancing clump to " + folder_.Engine("A.dff.inst"))) << log_.Text();
    ASSERT_TRUE(folder_.Exists("A.dff.inst"));

    Clump instanced;
    ASSERT_TRUE(instanced.LoadClump(folder_.Engine("A.dff").c_str(), "", 0));
    EXPECT_TRUE(instanced.IsInstanced());
    // GetGeometryFile names the file that was really read, not the one that was asked for.
    EXPECT_EQ(instanced.GetGeometryFile(), folder_.Engine("A.dff.inst"));
    // The instancing file holds the model itself, skin and all.
    EXPECT_FALSE(instanced.IsDummy());
    std::vector<RpAtomic*> atomics;
    ASSERT_EQ(instanced.GetAtomics(atomics), 1);
    EXPECT_NE(RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomics[0])), nullptr);
    // Loading again past the instancing file reads the model itself.
    ASSERT_TRUE(prop.LoadClump(folder_.Engine("A.dff").c_str(), "", kClumpLoadIgnoreInstanced));
    EXPECT_FALSE(prop.IsInstanced());
    Clump original;
    ASSERT_TRUE(original.LoadClump(folder_.Engine("A.dff").c_str(), "", kClumpLoadIgnoreInstanced));
    EXPECT_FALSE(original.IsInstanced());
    EXPECT_EQ(original.GetGeometryFile(), folder_.Engine("A.dff"));
}

TEST_F(ClumpTest, MaterialAndAlternateTexturesSwapOnlyWhileDrawing)
{
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("Models\\Prop.dff", "", 0));
    RpGeometry* geometry = RpAtomicGetGeometry(clump.GetRpClump()->atomics[0]);
    // The prop also has a material without a texture, so the textured one is searched for. If none
    // is found the index ends equal to the material count and the assertion below stops the test.
    int woodIndex = 0;
    while (woodIndex < RpGeometryGetNumMaterials(geometry) &&
           RpMaterialGetTexture(RpGeometryGetMaterial(geometry, woodIndex)) == nullptr)
        ++woodIndex;
    ASSERT_LT(woodIndex, RpGeometryGetNumMaterials(geometry));
    RpMaterial* wood = RpGeometryGetMaterial(geometry, woodIndex);
    RwTexture* own = RpMaterialGetTexture(wood);
    ASSERT_STREQ(RwTextureGetName(own), "wood");

    clump.SetMaterialTexture(0, woodIndex, &sheet_);
    EXPECT_EQ(RpMaterialGetTexture(wood), sheet_.GetRwTexture());
    clump.ClearMaterialTexture(0, woodIndex);
    // Clearing leaves the material with no texture at all; it does not bring back the one it had
    // before.
    EXPECT_EQ(RpMaterialGetTexture(wood), nullptr);
    clump.SetMaterialTexture(5, 0, &sheet_); // out of range: nothing
    clump.SetMaterialTexture(0, 9, &sheet_);
    // Put back by hand, because the alternate names below are built from the material's own
    // texture name.
    RpMaterialSetTexture(wood, own);

    AddTexture("old_wood");
    // The prefix joined to the own name gives "old_wood", so that texture must be in the
    // dictionary before the wrapper is made.
    ClonedClumpWrapper wrapper(clump, "old_", "");
    RwTexture* alternate = RwTexDictionaryFindNamedTexture(dictionary_, "old_wood");
    // Counted once the wrapper is in place, so the comparisons below cover just the swap, the
    // restore and the draw.
    const int references = own->refCount;
    Clump::SwapInAlternateTextures(&clump);
    EXPECT_EQ(RpMaterialGetTexture(wood), alternate);
    Clump::RestoreTextures(&clump);
    EXPECT_EQ(RpMaterialGetTexture(wood), own);
    EXPECT_EQ(own->refCount, references);
    backend_->ClearRecord();
    // Render swaps and restores by itself, so the material holds its own texture again when the
    // call returns.
    clump.Render();
    EXPECT_EQ(AtomicDraws(), 1);
    EXPECT_EQ(RpMaterialGetTexture(wood), own);
    EXPECT_EQ(own->refCount, references);

    // No "new_wood" texture exists: logged with the material's own texture name.
    Clump::SetAlternateTexture(clump, "new_", "");
    EXPECT_TRUE(log_.Contains("Clump::SetAlternateTexture, error creating texture wood.")) << log_.Text();
}

// A texture in no dictionary is read from the model's texture folder.
TEST_F(ClumpTest, TexturesAreReadFromTheTextureFolder)
{
    // Without a registered reader for this extension, bark.bmp could not be decoded during the
    // load.
    RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
    // Writing a small file first makes the folder exist, since RwImageWrite opens its file
    // directly.
    folder_.Write("Bark/keep", "");
    RwImage* image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
    // 2 x 2 pixels at 4 bytes each make 16 bytes.
    std::memset(image->cpPixels, 0x80, 16);
    ASSERT_NE(RwImageWrite(image, folder_.Disk("Bark/bark.bmp").c_str()), nullptr);
    RwImageDestroy(image);
    // The model is built with the texture in a dictionary of its own, gone before the load.
    RwTexDictionary* building = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(building);
    RwTexture* named = RwTextureCreate(RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
    RwTextureSetName(named, "bark");
    RwTexDictionaryAddTexture(building, named);
    RpClump* tree = RtSampleBuildProp("bark");
    const bool written = WriteKit("Tree.dff", [tree](RwStream* s) { return RpClumpStreamWrite(tree, s) != nullptr; });
    RpClumpDestroy(tree);
    // The current dictionary is switched back before the temporary one is destroyed, so the
    // current one is never a destroyed one.
    RwTexDictionarySetCurrent(dictionary_);
    RwTexDictionaryDestroy(building);
    ASSERT_TRUE(written);
    // Proves that the load below cannot find the texture in memory and has to read it from the
    // folder.
    ASSERT_EQ(RwTexDictionaryFindNamedTexture(dictionary_, "bark"), nullptr);

    Clump clump;
    ASSERT_TRUE(clump.LoadClump(folder_.Engine("Tree.dff").c_str(), folder_.Engine("Bark").c_str(), 0));
    RpGeometry* geometry = RpAtomicGetGeometry(clump.GetRpClump()->atomics[0]);
    const RwTexture* bark = nullptr;
    // Stops at the first material that has a texture, as the prop has an untextured one too.
    for (int i = 0; i < RpGeometryGetNumMaterials(geometry) && bark == nullptr; ++i)
        bark = RpMaterialGetTexture(RpGeometryGetMaterial(geometry, i));
    ASSERT_NE(bark, nullptr) << log_.Text();
    EXPECT_STREQ(RwTextureGetName(bark), "bark");
}

TEST_F(ClumpTest, SettingsReloadTheModelOnlyWhenItsFilesChange)
{
    Clump clump;
    ClumpSettings first("Models\\Prop.dff", "");
    clump.Serialize(first, "prop");
    RpClump* loaded = clump.GetRpClump();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(clump.GetPosition()->x, 3.0f);
    EXPECT_EQ(clump.GetGeometryFile(), "Models\\Prop.dff");

    // A mark on the loaded model shows it was kept, not read again.
    std::vector<RpAtomic*> atomics;
    ASSERT_EQ(clump.GetAtomics(atomics), 1);
    RwFrame* marked = RpAtomicGetFrame(atomics[0]);
    const RwV3d mark{0.0f, 7.0f, 0.0f};
    RwFrameTranslate(marked, &mark, rwCOMBINEREPLACE);
    ClumpSettings same("Models\\Prop.dff", "");
    clump.Serialize(same, "prop");
    // An equal pointer is not enough proof, as a newly read model could land at the same address.
    // The height of 7 checked below could not survive a reload.
    EXPECT_EQ(clump.GetRpClump(), loaded);
    ASSERT_EQ(clump.GetAtomics(atomics), 1);
    EXPECT_EQ(RpAtomicGetFrame(atomics[0])->modelling.pos.y, 7.0f);

    ClumpSettings other("Models\\Body.dff", "");
    clump.Serialize(other, "prop");
    ASSERT_NE(clump.GetRpClump(), nullptr);
    clump.GetAtomics(atomics);
    ASSERT_EQ(atomics.size(), 1u);
    // The prop has no skin, so finding one shows that the body was really read.
    EXPECT_NE(RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomics[0])), nullptr);
    // Loading resets the placement, so the position from the settings has to be applied after the
    // model is read.
    EXPECT_EQ(clump.GetPosition()->x, 3.0f);
}

TEST_F(ClumpTest, SettingsTextKeepsTheFilesAndThePlacement)
{
    Clump written;
    ASSERT_TRUE(written.LoadClump("Models\\Prop.dff", "Textures\\Wood", 0));
    // The components differ from one another in both position and scale, so a swapped axis would
    // show.
    written.SetPosition(Vector3(1.0f, 2.0f, 3.0f));
    written.SetRotation(Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
    written.SetScale(Vector3(2.0f, 3.0f, 4.0f));
    const std::string text = WriteSettings(written, "prop");
    // The section closes after the placement, so whatever follows stays apart.
    EXPECT_NE(text.find("\"Scale\" 2.000000 3.000000 4.000000\n}\n"), std::string::npos) << text;

    Clump read;
    // No LoadClump call is made on this object: the model has to come from the file names in the
    // text.
    ReadSettings(read, "prop", text);
    ASSERT_NE(read.GetRpClump(), nullptr) << text;
    EXPECT_FALSE(read.IsDummy());
    EXPECT_EQ(read.GetGeometryFile(), "Models\\Prop.dff");
    EXPECT_EQ(read.GetTextureFolder(), "Textures\\Wood");
    EXPECT_EQ(*read.GetPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(*read.GetRotation(), Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(read.GetScale(), Vector3(2.0f, 3.0f, 4.0f));
}

// Things are sorted for drawing by where the model stands, its exported root
// offset included; without a model the object's own position counts.
TEST_F(ClumpTest, TheCameraDistanceIsTheModelFramesAndWithoutAModelThePositions)
{
    const std::string trio = WriteTrio({2, 4, 6});
    ASSERT_FALSE(trio.empty());
    Clump clump;
    ASSERT_TRUE(clump.LoadClump(trio.c_str(), "", 0));
    clump.SetPosition(Vector3(1.0f, 0.0f, 3.0f));
    clump.Update(0.0f);
    ExpectNear(Pos(clump.GetFrameMatrix()), {3, 4, 9}, "offset on every axis");
    // Measured from the origin to (3, 4, 9): the square root of 9 + 16 + 81 = 106, about 10.3. The
    // position alone would give the square root of 10, about 3.2.
    EXPECT_NEAR(clump.GetCameraDistance(), std::sqrt(3.0f * 3.0f + 4.0f * 4.0f + 9.0f * 9.0f), 1e-4f);

    Clump empty;
    empty.SetPosition(Vector3(0.0f, 0.0f, 7.0f));
    EXPECT_NEAR(empty.GetCameraDistance(), 7.0f, 1e-4f);
}

TEST_F(ClumpTest, TheRegistryMakesEmptyClumpsAndDumpLogsTheFrame)
{
    // The registry returns a new object that the caller owns.
    std::unique_ptr<RenderObject> made(RenderObjectRegistry().Create("Clump", false));
    ASSERT_NE(dynamic_cast<Clump*>(made.get()), nullptr);
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("Models\\Prop.dff", "", 0));
    clump.SetPosition(Vector3(1, 2, 3));
    clump.Update(0.0f);
    clump.Dump(nullptr);
    EXPECT_TRUE(log_.Contains("--- Clump\n  transformation:\n    pos  : 1.000000 2.000000 3.000000\n")) << log_.Text();
    // Only the reset position is checked here; what happens to the vertices is covered by the
    // baking test further down.
    clump.BakeTransform();
    EXPECT_EQ(clump.GetPosition()->x, 0.0f);
}

// Unloading lets the model go at once, its geometry with it, and leaves an
// object that draws nothing and is no longer the dummy, whatever it held.
TEST_F(ClumpTest, UnloadingLetsTheModelGoAndLeavesNothingToDraw)
{
    struct Case
    {
        const char* file;
        bool dummy;
    };
    // The last file does not exist, so the load yields the dummy and unloading is tested on that
    // as well.
    const Case cases[] = {{"Models\\Prop.dff", false}, {"Models\\Body.dff", false}, {"Models\\Nothing.dff", true}};
    for (const Case& c : cases)
    {
        Clump clump;
        ASSERT_TRUE(clump.LoadClump(c.file, "", kClumpLoadBindPose)) << c.file;
        EXPECT_EQ(clump.IsDummy(), c.dummy) << c.file;
        std::vector<RpAtomic*> atomics;
        ASSERT_EQ(clump.GetAtomics(atomics), 1) << c.file;
        // After Unload this pointer refers to freed memory, so it may be compared with the
        // destroyed list but not followed.
        const RpGeometry* geometry = RpAtomicGetGeometry(atomics[0]);
        backend_->ClearRecord();
        clump.Unload();
        EXPECT_EQ(clump.GetRpClump(), nullptr) << c.file;
        EXPECT_FALSE(clump.IsDummy()) << c.file;
        const std::vector<RpGeometry*>& gone = backend_->geometriesDestroyed;
        EXPECT_NE(std::find(gone.begin(), gone.end(), geometry), gone.end()) << c.file;
        EXPECT_EQ(clump.GetAtomics(atomics), 0) << c.file;
        EXPECT_EQ(clump.GetFrameMatrix(), nullptr) << c.file;
        EXPECT_EQ(clump.GetWorldPosition(), Vector3()) << c.file;
        EXPECT_EQ(clump.GetWorldRotation(), kIdentityQuaternion) << c.file;
        clump.Update(0.0f);
        // Updating and drawing an unloaded object must be harmless, just as for one that never had
        // a model.
        clump.Render();
        EXPECT_EQ(AtomicDraws(), 0) << c.file;
    }
}

// Baking moves the model's placement (its exported root offset and its own
// position and turn) into the vertices: the model stays where it stood, with
// plain frames and nothing left to apply a second time.
TEST_F(ClumpTest, BakingMovesThePlacementIntoTheVertices)
{
    RpClump* turned = RtSampleBuildProp("wood");
    const RwV3d lift{0, 1, 0};
    RwFrameTranslate(RpClumpGetFrame(turned), &lift, rwCOMBINEREPLACE);
    const RwV3d up{0, 1, 0};
    // The exported quarter turn and the clump's own one below make a half turn together, so baking
    // only one of them would leave the vertices visibly wrong.
    RwFrameRotate(RpClumpGetFrame(turned), &up, 90.0f, rwCOMBINEPRECONCAT);
    ASSERT_TRUE(WriteKit("Turned.dff", [turned](RwStream* s) { return RpClumpStreamWrite(turned, s) != nullptr; }));
    RpClumpDestroy(turned);

    Clump clump;
    ASSERT_TRUE(clump.LoadClump(folder_.Engine("Turned.dff").c_str(), "", 0));
    clump.SetPosition(Vector3(2, 0, 3));
    clump.SetRotation(kQuarterTurnY);
    clump.Update(0.0f);
    // A copy of the world positions taken before baking, which serves as the reference for both
    // stages below.
    const std::vector<RwV3d> placed = WorldVertices(clump);
    ASSERT_FALSE(placed.empty());
    const Vector3 standing = clump.GetWorldPosition();
    // The clump's position plus the exported lift: (2, 0, 3) + (0, 1, 0) = (2, 1, 3).
    ExpectNear({standing.x, standing.y, standing.z}, {2, 1, 3}, "placed");
    ExpectNear(Pos(RwFrameGetLTM(RpAtomicGetFrame(clump.GetRpClump()->atomics[0]))), {2, 1, 3}, "placed frame");
    ExpectNear(RpAtomicGetWorldBoundingSphere(clump.GetRpClump()->atomics[0])->center, {2, 1, 3}, "placed bounds");

    clump.BakeTransform();
    EXPECT_EQ(*clump.GetPosition(), Vector3());
    EXPECT_EQ(*clump.GetRotation(), kIdentityQuaternion);
    EXPECT_EQ(clump.GetRootOffsetPosition(), Vector3());
    EXPECT_EQ(clump.GetRootOffsetRotation(), kIdentityQuaternion);
    // Fetched only after baking, so the vertices read through it are the baked ones.
    const RpMorphTarget* target = RpGeometryGetMorphTarget(RpAtomicGetGeometry(clump.GetRpClump()->atomics[0]), 0);
    const char* stages[] = {"baked", "baked and updated"};
    for (const char* stage : stages)
    {
        const std::vector<RwV3d> world = WorldVertices(clump);
        ASSERT_EQ(world.size(), placed.size());
        for (size_t i = 0; i < placed.size(); ++i)
        {
            ExpectNear(world[i], placed[i], stage);
            // The stored vertices equal the world positions only if the frames have become plain.
            // Checking both rules out a placement that is still held in a frame.
            ExpectNear(target->verts[i], placed[i], stage);
        }
        // A unit quaternion with w of 1 or -1 means no rotation; both signs stand for the same
        // turn, hence the absolute value.
        const Quaternion turn = clump.GetWorldRotation();
        EXPECT_NEAR(std::abs(turn.w), 1.0f, 1e-5f) << stage;
        // The bounds follow the moved vertices, so the model is culled where it stands.
        ExpectNear(RpAtomicGetWorldBoundingSphere(clump.GetRpClump()->atomics[0])->center, {2, 1, 3}, stage);
        // Runs between the two stages, so the second pass would catch an update that applied the
        // old placement again.
        clump.Update(0.0f);
    }
}

// Each textured material's alternate is named from its own texture's name
// between the prefix and the suffix, either of which may be missing; the
// alternates are on while the model draws, and afterwards every material has
// its own texture back with no reference left behind on either.
TEST_F(ClumpTest, AlternateTexturesAreNamedAroundTheOwnNamesAndLeaveNoReferencesBehind)
{
    struct Case
    {
        const char* prefix;
        const char* suffix;
        const char* alternates[2]; // of "skin" and of "wood"
    };
    // A missing prefix or suffix is passed as null and adds nothing: null with "_wet" turns "skin"
    // into "skin_wet".
    const Case cases[] = {{"old_", nullptr, {"old_skin", "old_wood"}},
                          {nullptr, "_wet", {"skin_wet", "wood_wet"}},
                          {"old_", "_wet", {"old_skin_wet", "old_wood_wet"}}};
    // All alternates are added before any reference count is read, so the counts compared later
    // start from a settled dictionary.
    for (const Case& c : cases)
        for (const char* alternate : c.alternates)
            AddTexture(alternate);
    RwTexture* owns[2] = {RwTexDictionaryFindNamedTexture(dictionary_, "skin"),
                          RwTexDictionaryFindNamedTexture(dictionary_, "wood")};
    const int ownReferences[2] = {owns[0]->refCount, owns[1]->refCount};
    // The render hook below captures nothing, so it can only reach its results through static
    // storage.
    static std::vector<RwTexture*> drawnWith;
    for (const Case& c : cases)
    {
        RwTexture* alternates[2];
        int alternateReferences[2];
        for (int k = 0; k < 2; ++k)
        {
            alternates[k] = RwTexDictionaryFindNamedTexture(dictionary_, c.alternates[k]);
            // Set to something other than the expected mode, so the later check proves that the
            // wrapper changed it.
            RwTextureSetFilterMode(alternates[k], rwFILTERNEAREST);
            alternateReferences[k] = alternates[k]->refCount;
        }
        {
            // The inner scope ends the wrapper's and the clump's lives before the reference counts
            // are compared; while they exist they may hold references of their own.
            Clump clump;
            ASSERT_TRUE(clump.LoadClump("Models\\Prop.dff", "", 0));
            // Every material textured: the untextured sides take "skin", so the
            // model has two textured materials, the first of them at index 0.
            RpGeometry* geometry = RpAtomicGetGeometry(clump.GetRpClump()->atomics[0]);
            ASSERT_EQ(RpGeometryGetNumMaterials(geometry), 2);
            std::vector<RpMaterial*> materials;
            std::vector<int> kinds; // index into owns of each material's own texture
            for (int i = 0; i < 2; ++i)
            {
                RpMaterial* material = RpGeometryGetMaterial(geometry, i);
                if (RpMaterialGetTexture(material) == nullptr)
                    RpMaterialSetTexture(material, owns[0]);
                materials.push_back(material);
                kinds.push_back(RpMaterialGetTexture(material) == owns[0] ? 0 : 1);
            }
            // Each kind is 0 or 1, so a sum of 1 means one material of each, in either order.
            ASSERT_EQ(kinds[0] + kinds[1], 1) << "one skin and one wood";

            // Declared after the clump, so it is destroyed first, while the clump it was made from
            // still exists.
            ClonedClumpWrapper wrapper(clump, c.prefix, c.suffix);
            // Sampled smoothly between mipmap levels, as the model's own textures are.
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(RwTextureGetFilterMode(alternates[k]), rwFILTERLINEARMIPLINEAR) << c.alternates[k];
            Clump::SwapInAlternateTextures(&clump);
            for (size_t i = 0; i < materials.size(); ++i)
                EXPECT_EQ(RpMaterialGetTexture(materials[i]), alternates[kinds[i]]) << c.alternates[kinds[i]];
            Clump::RestoreTextures(&clump);
            for (size_t i = 0; i < materials.size(); ++i)
                EXPECT_EQ(RpMaterialGetTexture(materials[i]), owns[kinds[i]]) << c.alternates[kinds[i]];

            // What the materials hold once the model is drawn, before they are put back.
            static std::vector<RpMaterial*> watched;
            watched = materials;
            // The textures are noted first and restored second. The other way round, the list
            // would hold the materials' own textures and say nothing about the draw.
            clump.SetPostRenderHook([](Clump* drawn) {
                drawnWith.clear();
                for (RpMaterial* material : watched)
                    drawnWith.push_back(RpMaterialGetTexture(material));
                Clump::RestoreTextures(drawn);
            });
            // The second draw shows that the alternates go on again after a restore, not just the
            // first time.
            for (int draw = 0; draw < 2; ++draw)
            {
                backend_->ClearRecord();
                clump.Render();
                EXPECT_EQ(AtomicDraws(), 1);
                ASSERT_EQ(drawnWith.size(), materials.size());
                for (size_t i = 0; i < materials.size(); ++i)
                {
                    EXPECT_EQ(drawnWith[i], alternates[kinds[i]]) << c.alternates[kinds[i]] << " draw " << draw;
                    EXPECT_EQ(RpMaterialGetTexture(materials[i]), owns[kinds[i]]) << c.alternates[kinds[i]];
                }
            }
        }
        for (int k = 0; k < 2; ++k)
        {
            // Equal counts mean that swapping, drawing and destroying the model took no reference
            // too many and released none too many.
            EXPECT_EQ(owns[k]->refCount, ownReferences[k]) << c.alternates[k];
            EXPECT_EQ(alternates[k]->refCount, alternateReferences[k]) << c.alternates[k];
        }
    }
}

// The dummy stands in for a model that could not be read: it takes the place
// of whatever model was there and follows the object's placement, so the
// things placed from it stand where the object does.
TEST_F(ClumpTest, TheDummyReplacesTheModelAndFollowsThePlacement)
{
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("Models\\Prop.dff", "", 0));
    // Remembered by address only: CreateDummy destroys the prop's geometry, and the pointer is
    // then just looked up in the destroyed list.
    const RpGeometry* prop = RpAtomicGetGeometry(clump.GetRpClump()->atomics[0]);
    backend_->ClearRecord();
    EXPECT_TRUE(clump.CreateDummy());
    EXPECT_TRUE(clump.IsDummy());
    const std::vector<RpGeometry*>& gone = backend_->geometriesDestroyed;
    EXPECT_NE(std::find(gone.begin(), gone.end(), prop), gone.end());
    std::vector<RpAtomic*> atomics;
    ASSERT_EQ(clump.GetAtomics(atomics), 1);

    clump.SetPosition(Vector3(1, 2, 3));
    clump.SetRotation(kQuarterTurnY);
    clump.Update(0.0f);
    const Vector3 position = clump.GetWorldPosition();
    ExpectNear({position.x, position.y, position.z}, {1, 2, 3}, "dummy placed");
    const Quaternion turn = clump.GetWorldRotation();
    // The dot product of two unit quaternions is 1 or -1 when they describe the same rotation, so
    // its absolute value is compared and the sign ignored.
    const float same = turn.w * kQuarterTurnY.w + turn.x * kQuarterTurnY.x + turn.y * kQuarterTurnY.y +
                       turn.z * kQuarterTurnY.z;
    EXPECT_NEAR(std::abs(same), 1.0f, 1e-5f);
    const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(atomics[0]);
    // The bounds follow the placement too: the centre moves to the object's position while the
    // radius stays 1.
    ExpectNear(sphere->center, {1, 2, 3}, "dummy bounds");
    EXPECT_FLOAT_EQ(sphere->radius, 1.0f);
}

// Asking for instance frames again replaces the old ones; frames are made only
// when the object is to own them, and indexes past either end give none.
TEST_F(ClumpTest, InstanceFramesAskedForAgainReplaceTheOldOnes)
{
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("models\\prop.dff", "", 0));
    struct Case
    {
        bool own;
        int count;
        int made;
    };
    // Each case runs on the frames left by the one before. With own false none are made and the
    // two earlier ones are gone, so even index 0 gives null.
    const Case cases[] = {{true, 3, 3}, {true, 2, 2}, {false, 4, 0}, {true, 1, 1}};
    for (const Case& c : cases)
    {
        clump.CreateInstanceFrames(c.own, c.count);
        EXPECT_EQ(clump.GetInstanceFrame(-1), nullptr) << c.count;
        // The number made is also the first index past the end; after three frames, index 3 must
        // give null even though 2 does not.
        EXPECT_EQ(clump.GetInstanceFrame(c.made), nullptr) << c.count;
        for (int i = 0; i < c.made; ++i)
            EXPECT_NE(clump.GetInstanceFrame(i), nullptr) << c.count << " frame " << i;
    }
    backend_->ClearRecord();
    // One frame remains from the last case, so asking for nine draws once.
    clump.RenderAtFrames(9);
    EXPECT_EQ(AtomicDraws(), 1);
}

// Writing the instancing file is refused without a model and reported as a
// failure when the file cannot be made; either way nothing counts as instanced.
TEST_F(ClumpTest, WritingTheInstancingFileFailsWithoutAModelOrAPlaceToWrite)
{
    Clump empty;
    EXPECT_FALSE(empty.WriteInstanced());
    EXPECT_FALSE(empty.IsInstanced());

    Clump lost;
    // The folder "Missing" was never made, so the load falls back to the dummy and the instancing
    // file has nowhere to go.
    ASSERT_TRUE(lost.LoadClump(folder_.Engine("Missing/Lost.dff").c_str(), "", 0));
    ASSERT_TRUE(lost.IsDummy());
    EXPECT_FALSE(lost.WriteInstanced());
    EXPECT_FALSE(lost.IsInstanced());
    EXPECT_FALSE(folder_.Exists("Missing/Lost.dff.inst"));
    EXPECT_TRUE(log_.Contains("Clump::LoadClump: Failed to write file <" + folder_.Engine("Missing/Lost.dff.inst") +
                              ">!"))
        << log_.Text();
}

// A new root frame takes over the model's placement; without a model there is
// nothing to give it to.
TEST_F(ClumpTest, ANewRootFrameTakesOverThePlacement)
{
    Clump empty;
    RwFrame* unused = RwFrameCreate();
    empty.SetFrame(unused);
    EXPECT_EQ(empty.GetFrame(), nullptr);
    // The clump without a model did not take the frame, so it still belongs to the test and has to
    // be destroyed here.
    RwFrameDestroy(unused);

    Clump clump;
    ASSERT_TRUE(clump.LoadClump("Models\\Prop.dff", "", 0));
    RwFrame* root = RwFrameCreate();
    // From here on the frame is the model's root, and the test does not destroy it.
    clump.SetFrame(root);
    EXPECT_EQ(clump.GetFrame(), root);
    clump.SetPosition(Vector3(4, 5, 6));
    clump.Update(0.0f);
    ExpectNear(Pos(RwFrameGetMatrix(root)), {4, 5, 6}, "new root placed");
    // The same address, not merely equal values: GetFrameMatrix gives the root frame's own matrix.
    EXPECT_EQ(clump.GetFrameMatrix(), RwFrameGetMatrix(root));
}

// Material textures are set by atomic and material position, the first of
// each included; positions past either end change nothing.
TEST_F(ClumpTest, MaterialTexturesAreSetByPositionAndOutOfRangeChangesNothing)
{
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("Models\\Prop.dff", "", 0));
    RpGeometry* geometry = RpAtomicGetGeometry(clump.GetRpClump()->atomics[0]);
    ASSERT_EQ(RpGeometryGetNumMaterials(geometry), 2);
    RpMaterial* materials[2] = {RpGeometryGetMaterial(geometry, 0), RpGeometryGetMaterial(geometry, 1)};
    // Either entry may be null, as one material has no texture; null is then the value to be
    // restored and compared.
    RwTexture* originals[2] = {RpMaterialGetTexture(materials[0]), RpMaterialGetTexture(materials[1])};

    struct Case
    {
        int atomic;
        int material;
        int changed; // the material that takes the texture, -1 for none
    };
    // The prop has one atomic and two materials, so atomic 1 and material 2 are the first
    // positions past the end, and -1 lies before the start.
    const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {-1, 0, -1}, {1, 0, -1}, {0, -1, -1}, {0, 2, -1}};
    for (const Case& c : cases)
    {
        // Every case starts from the original textures, because clearing in the previous one left
        // its material empty.
        for (int i = 0; i < 2; ++i)
            RpMaterialSetTexture(materials[i], originals[i]);
        clump.SetMaterialTexture(c.atomic, c.material, &sheet_);
        // Both materials are examined each time, so a texture landing on the wrong one is noticed
        // as well as one that is not set.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(RpMaterialGetTexture(materials[i]), i == c.changed ? sheet_.GetRwTexture() : originals[i])
                << "atomic " << c.atomic << " material " << c.material << " looked at " << i;
        clump.ClearMaterialTexture(c.atomic, c.material);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(RpMaterialGetTexture(materials[i]), i == c.changed ? nullptr : originals[i])
                << "cleared: atomic " << c.atomic << " material " << c.material << " looked at " << i;
    }
    // The last cases change nothing, but the materials are still handed back with the textures
    // they were loaded with.
    for (int i = 0; i < 2; ++i)
        RpMaterialSetTexture(materials[i], originals[i]);
}
