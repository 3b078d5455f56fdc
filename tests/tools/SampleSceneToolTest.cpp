/*
 * Runs the sample scene program and reads its files back with the RenderWare stream readers:
 * textures, a skinned body, its walk animation, a prop and a ground world. The dictionary is made
 * current before the models are read, because their materials find textures by name in it. The
 * animation is then set on the body's own hierarchy, which ties the two files together.
 */
#include "platform/rw/RpClump.h"
#include "platform/rw/RpHAnim.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtAnim.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"
#include "tests/core/TempFolder.h"
#include "tests/platform/rw/RwSceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(SampleSceneToolTest, WritesScenesThatReadBack)
{
    const TempFolder scratch;
    const std::filesystem::path folder = scratch.Path();
    const std::string command =
        std::string("\"") + PW_SAMPLESCENE_PROGRAM + "\" \"" + folder.string() + "\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    RwTexDictionary* textures =
        ReadFoundChunkFromFile((folder / "scene.txd").string(), rwID_PITEXDICTIONARY, RtPITexDictionaryStreamRead);
    ASSERT_NE(textures, nullptr);
    RwTexDictionary* previous = RwTexDictionaryGetCurrent();
    RwTexDictionarySetCurrent(textures);

    RpClump* body = ReadFoundChunkFromFile((folder / "body.dff").string(), rwID_CLUMP, RpClumpStreamRead);
    ASSERT_NE(body, nullptr);
    RpHAnimHierarchy* hierarchy = RpHAnimFrameFindHierarchy(RpClumpGetFrame(body));
    ASSERT_NE(hierarchy, nullptr);
    // An animation fits a hierarchy only if their node counts agree, so the walk below must have 5
    // as well.
    EXPECT_EQ(hierarchy->numNodes, 5);
    RpGeometry* geometry = RpAtomicGetGeometry(body->atomics[0]);
    EXPECT_NE(RpSkinGeometryGetSkin(geometry), nullptr);
    // One textured material is enough; the others may be plain.
    bool textured = false;
    for (RpMaterial* material : geometry->matList.materials)
        textured = textured || RpMaterialGetTexture(material) != nullptr;
    EXPECT_TRUE(textured);

    RtAnimAnimation* walk =
        ReadFoundChunkFromFile((folder / "walk.anm").string(), rwID_ANIMANIMATION, RtAnimAnimationStreamRead);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(RtAnimAnimationGetNumNodes(walk), 5);
    EXPECT_TRUE(RpHAnimHierarchySetCurrentAnim(hierarchy, walk));

    RpClump* prop = ReadFoundChunkFromFile((folder / "prop.dff").string(), rwID_CLUMP, RpClumpStreamRead);
    ASSERT_NE(prop, nullptr);
    RpWorld* ground = ReadFoundChunkFromFile((folder / "ground.bsp").string(), rwID_WORLD, RpWorldStreamRead);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(RpWorldGetNumWorldSectors(ground), 2);

    // Users go before what they use: the body's hierarchy still refers to the walk, and the
    // materials to the textures. The old dictionary is current again before this one is destroyed.
    RpWorldDestroy(ground);
    RpClumpDestroy(prop);
    RpClumpDestroy(body);
    RtAnimAnimationDestroy(walk);
    RwTexDictionarySetCurrent(previous);
    RwTexDictionaryDestroy(textures);
}
