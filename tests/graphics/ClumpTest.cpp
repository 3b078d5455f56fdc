#include "ClumpScene.h"

#include "core/Serializer.h"
#include "graphics/Clump.h"
#include "graphics/TextureManager.h"
#include "platform/rw/RpGeometry.h"
#include "platform/rw/RwImage.h"
#include "tests/scene/SceneText.h"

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
    bool IsWriting() override { return false; }
    void Quaternion(const char*, ::Quaternion*) override {}
    void Color(const char*, ::Color*) override {}
    void Vector(const char* key, Vector3* value) override
    {
        if (std::string(key) == "Position")
            *value = Vector3(3.0f, 0.0f, 0.0f);
    }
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
        RwFrameRotate(RpClumpGetFrame(trio), &up, rootYawDegrees, rwCOMBINEPRECONCAT);
        RpAtomic* first = trio->atomics.front();
        for (int i = 0; i < 2; ++i)
        {
            RpAtomic* copy = RpAtomicClone(first);
            RwFrame* frame = RwFrameCreate();
            RwFrameAddChild(RpClumpGetFrame(trio), frame);
            RpAtomicSetFrame(copy, frame);
            RpClumpAddAtomic(trio, copy);
        }
        const bool written =
            WriteKit("Trio.dff", [trio](RwStream* s) { return RpClumpStreamWrite(trio, s) != nullptr; });
        RpClumpDestroy(trio);
        return written ? folder_.Engine("Trio.dff") : "";
    }
};

TEST_F(ClumpTest, LoadsASkinnedBodyFromThePackInAnyLetterCaseIntoItsBindPose)
{
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("MODELS\\body.DFF", "", kClumpLoadBindPose)) << log_.Text();
    ASSERT_NE(clump.GetRpClump(), nullptr);
    EXPECT_FALSE(clump.IsInstanced());
    EXPECT_TRUE(log_.Contains("loading Clump: \"MODELS\\body.DFF\" (\"\") (original name = MODELS\\body.DFF)"))
        << log_.Text();
    EXPECT_EQ(log_.Errors(), 0) << log_.Text();

    std::vector<RpAtomic*> atomics;
    ASSERT_EQ(clump.GetAtomics(atomics), 1);
    RpHAnimHierarchy* hierarchy = RpSkinAtomicGetHAnimHierarchy(atomics[0]);
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_NE(RpHAnimHierarchyGetFlags(hierarchy) & rpHANIMHIERARCHYLOCALSPACEMATRICES, 0);
    // The bind pose: each bone matrix is where the skin was bound to it.
    const RwMatrix* bones = RpHAnimHierarchyGetMatrixArray(hierarchy);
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
    RpAtomic* plain = RpAtomicClone(prop->atomics.front());
    RpClumpDestroy(prop);
    RpAtomicSetFrame(plain, RpClumpGetFrame(body));
    RpClumpAddAtomic(body, plain);
    RpAtomic* second = RpAtomicClone(skinned);
    RpAtomicSetFrame(second, RpClumpGetFrame(body));
    RpClumpAddAtomic(body, second);
    ASSERT_TRUE(WriteKit("Mixed.dff", [body](RwStream* s) { return RpClumpStreamWrite(body, s) != nullptr; }));
    RpClumpDestroy(body);

    Clump clump;
    ASSERT_TRUE(clump.LoadClump(folder_.Engine("Mixed.dff").c_str(), "", kClumpLoadBindPose));
    std::vector<RpAtomic*> atomics;
    ASSERT_EQ(clump.GetAtomics(atomics), 3);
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
    EXPECT_TRUE(missing.LoadClump("Models\\Nothing.dff", "", 0));
    EXPECT_TRUE(log_.Contains("Clump::LoadClump: Failed to load file <Models\\Nothing.dff>!")) << log_.Text();
    EXPECT_TRUE(log_.Contains("Clump::LoadClump: Failed to read clump, creating a dummy clump.")) << log_.Text();
    ASSERT_NE(missing.GetRpClump(), nullptr);
    std::vector<RpAtomic*> atomics;
    ASSERT_EQ(missing.GetAtomics(atomics), 1);
    const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(atomics[0]);
    EXPECT_FLOAT_EQ(sphere->radius, 1.0f);

    folder_.Write("NotAModel.dff", std::string(64, 'x'));
    Clump chunkless;
    EXPECT_TRUE(chunkless.LoadClump(folder_.Engine("NotAModel.dff").c_str(), "", 0));
    EXPECT_TRUE(log_.Contains("Clump::LoadClump: Could not find chunk.\n")) << log_.Text();
    backend_->ClearRecord();
    chunkless.Update(0.0f);
    chunkless.Render();
    EXPECT_EQ(AtomicDraws(), 0);

    Clump unnamed;
    EXPECT_FALSE(unnamed.LoadClump("", "", 0));
    EXPECT_EQ(unnamed.GetRpClump(), nullptr);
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
    ExpectNear(Pos(clump.GetFrameMatrix()), {2, 1, 0}, "moved");
    EXPECT_NEAR(clump.GetFrameMatrix()->right.x, 2.0f, 1e-5f);
    ExpectNear(Pos(RwFrameGetLTM(RpAtomicGetFrame(clump.GetRpClump()->atomics[0]))),
               {clump.GetWorldPosition().x, clump.GetWorldPosition().y, clump.GetWorldPosition().z}, "world");

    clump.SetName("trio");
    clump.SetPosition(Vector3(0, 0, 4));
    clump.SetRotation(kQuarterTurnY);
    std::unique_ptr<Clump> clone(clump.Clone());
    ASSERT_NE(clone->GetRpClump(), nullptr);
    EXPECT_NE(clone->GetRpClump(), clump.GetRpClump());
    EXPECT_STREQ(clone->GetName(), "trio");
    EXPECT_EQ(*clone->GetPosition(), Vector3(0, 0, 4));
    EXPECT_EQ(*clone->GetRotation(), kQuarterTurnY);
    clone->Update(0.0f);
    clump.Update(0.0f);
    ExpectNear(Pos(clone->GetFrameMatrix()), {0, 0, 4}, "clone");
    // Turned and scaled as its original, whose root offset is a plain lift.
    ExpectNear(clone->GetFrameMatrix()->right, clump.GetFrameMatrix()->right, "clone turned");
    ExpectNear(clone->GetFrameMatrix()->at, clump.GetFrameMatrix()->at, "clone turned");
    EXPECT_NEAR(std::abs(clone->GetFrameMatrix()->right.z), 2.0f, 1e-5f);
}

// A model exported turned keeps that turn under the clump's own rotation; a
// load starts the placement afresh.
TEST_F(ClumpTest, TheExportedRootTurnStaysUnderTheRotation)
{
    const std::string trio = WriteTrio({0, 0, 0}, 90.0f);
    ASSERT_FALSE(trio.empty());
    Clump clump;
    clump.SetPosition(Vector3(5, 5, 5));
    clump.SetRotation(kQuarterTurnY);
    ASSERT_TRUE(clump.LoadClump(trio.c_str(), "", 0));
    EXPECT_EQ(*clump.GetPosition(), Vector3());
    EXPECT_EQ(*clump.GetRotation(), kIdentityQuaternion);
    clump.Update(0.0f);
    ExpectNear(clump.GetFrameMatrix()->right, {0, 0, -1}, "the exported quarter turn");
    ExpectNear(clump.GetFrameMatrix()->at, {1, 0, 0}, "the exported quarter turn");

    clump.SetRotation(kQuarterTurnY);
    clump.Update(0.0f);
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
    const Case cases[] = {{{}, {0, 1, 2}}, {{1}, {0, 2}}, {{0, 2}, {1}}, {{0, 1, 2}, {}}, {{7}, {0, 1, 2}}};
    for (const Case& c : cases)
    {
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
        EXPECT_EQ(RpAtomicGetGeometry(cloneAtomics[i]), RpAtomicGetGeometry(atomics[i]));
    }
    EXPECT_TRUE(clone->GetHiddenAtomics().empty());
}

TEST_F(ClumpTest, RenderAtFramesDrawsEveryAtomicAtEachExtraFrame)
{
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("models\\prop.dff", "", 0));
    clump.CreateInstanceFrames(true, 3);
    const RwV3d places[3] = {{1, 0, 5}, {2, 0, 5}, {3, 0, 5}};
    for (int i = 0; i < 3; ++i)
        RwFrameTranslate(clump.GetInstanceFrame(i), &places[i], rwCOMBINEREPLACE);
    backend_->ClearRecord();
    clump.RenderAtFrames(2);
    std::vector<RwV3d> drawnAt;
    for (const RwRecordingBackend::Draw& draw : backend_->draws)
        if (draw.kind == RwRecordingBackend::Kind::Atomic)
            drawnAt.push_back(draw.ltm.pos);
    ASSERT_EQ(drawnAt.size(), 2u);
    ExpectNear(drawnAt[0], places[0], "first");
    ExpectNear(drawnAt[1], places[1], "second");
    EXPECT_EQ(RpAtomicGetFrame(clump.GetRpClump()->atomics[0]), clump.GetInstanceFrame(1));
    // More frames asked for than exist draws only those that exist.
    backend_->ClearRecord();
    clump.RenderAtFrames(9);
    EXPECT_EQ(AtomicDraws(), 3);
}

TEST_F(ClumpTest, AnInstancingFileBesideTheModelIsPreferredUnlessIgnored)
{
        Clump prop;
    RpClump* body = RtSampleBuildBody("skin");
    ASSERT_TRUE(WriteKit("A.dff", [body](RwStream* s) { return RpClumpStreamWrite(body, s) != nullptr; }));
    RpClumpDestroy(body);

    // A.dff's own model, written back as its instancing file.
    ASSERT_TRUE(prop.LoadClump(folder_.Engine("A.dff").c_str(), "", kClumpLoadIgnoreInstanced));
    EXPECT_FALSE(prop.IsInstanced());
    ASSERT_TRUE(prop.WriteInstanced()) << log_.Text();
    EXPECT_TRUE(prop.IsInstanced());
    EXPECT_TRUE(log_.Contains("Instancing clump to " + folder_.Engine("A.dff.inst"))) << log_.Text();
    ASSERT_TRUE(folder_.Exists("A.dff.inst"));

    Clump instanced;
    ASSERT_TRUE(instanced.LoadClump(folder_.Engine("A.dff").c_str(), "", 0));
    EXPECT_TRUE(instanced.IsInstanced());
    EXPECT_EQ(instanced.GetGeometryFile(), folder_.Engine("A.dff.inst"));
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
    EXPECT_EQ(RpMaterialGetTexture(wood), nullptr);
    clump.SetMaterialTexture(5, 0, &sheet_); // out of range: nothing
    clump.SetMaterialTexture(0, 9, &sheet_);
    RpMaterialSetTexture(wood, own);

    AddTexture("old_wood");
    ClonedClumpWrapper wrapper(clump, "old_", "");
    RwTexture* alternate = RwTexDictionaryFindNamedTexture(dictionary_, "old_wood");
    const int references = own->refCount;
    Clump::SwapInAlternateTextures(&clump);
    EXPECT_EQ(RpMaterialGetTexture(wood), alternate);
    Clump::RestoreTextures(&clump);
    EXPECT_EQ(RpMaterialGetTexture(wood), own);
    EXPECT_EQ(own->refCount, references);
    backend_->ClearRecord();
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
    RwImageRegisterImageFormat("bmp", RwImageReadBMP, RwImageWriteBMP);
    folder_.Write("Bark/keep", "");
    RwImage* image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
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
    RwTexDictionarySetCurrent(dictionary_);
    RwTexDictionaryDestroy(building);
    ASSERT_TRUE(written);
    ASSERT_EQ(RwTexDictionaryFindNamedTexture(dictionary_, "bark"), nullptr);

    Clump clump;
    ASSERT_TRUE(clump.LoadClump(folder_.Engine("Tree.dff").c_str(), folder_.Engine("Bark").c_str(), 0));
    RpGeometry* geometry = RpAtomicGetGeometry(clump.GetRpClump()->atomics[0]);
    const RwTexture* bark = nullptr;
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
    EXPECT_EQ(clump.GetRpClump(), loaded);
    ASSERT_EQ(clump.GetAtomics(atomics), 1);
    EXPECT_EQ(RpAtomicGetFrame(atomics[0])->modelling.pos.y, 7.0f);

    ClumpSettings other("Models\\Body.dff", "");
    clump.Serialize(other, "prop");
    ASSERT_NE(clump.GetRpClump(), nullptr);
    clump.GetAtomics(atomics);
    ASSERT_EQ(atomics.size(), 1u);
    EXPECT_NE(RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomics[0])), nullptr);
    EXPECT_EQ(clump.GetPosition()->x, 3.0f);
}

TEST_F(ClumpTest, SettingsTextKeepsTheFilesAndThePlacement)
{
    Clump written;
    ASSERT_TRUE(written.LoadClump("Models\\Prop.dff", "Textures\\Wood", 0));
    written.SetPosition(Vector3(1.0f, 2.0f, 3.0f));
    written.SetRotation(Quaternion(0.0f, 0.0f, 1.0f, 0.0f));
    written.SetScale(Vector3(2.0f, 3.0f, 4.0f));
    const std::string text = WriteSettings(written, "prop");
    // The section closes after the placement, so whatever follows stays apart.
    EXPECT_NE(text.find("\"Scale\" 2.000000 3.000000 4.000000\n}\n"), std::string::npos) << text;

    Clump read;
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
    EXPECT_NEAR(clump.GetCameraDistance(), std::sqrt(3.0f * 3.0f + 4.0f * 4.0f + 9.0f * 9.0f), 1e-4f);

    Clump empty;
    empty.SetPosition(Vector3(0.0f, 0.0f, 7.0f));
    EXPECT_NEAR(empty.GetCameraDistance(), 7.0f, 1e-4f);
}

TEST_F(ClumpTest, TheRegistryMakesEmptyClumpsAndDumpLogsTheFrame)
{
    std::unique_ptr<RenderObject> made(RenderObjectRegistry().Create("Clump", false));
    ASSERT_NE(dynamic_cast<Clump*>(made.get()), nullptr);
    Clump clump;
    ASSERT_TRUE(clump.LoadClump("Models\\Prop.dff", "", 0));
    clump.SetPosition(Vector3(1, 2, 3));
    clump.Update(0.0f);
    clump.Dump(nullptr);
    EXPECT_TRUE(log_.Contains("--- Clump\n  transformation:\n    pos  : 1.000000 2.000000 3.000000\n")) << log_.Text();
    clump.BakeTransform();
    EXPECT_EQ(clump.GetPosition()->x, 0.0f);
}
