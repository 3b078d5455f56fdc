/*
 * Builds a material chunk by hand, reads it, compares the effect bytes the plug-in stored, then
 * writes the material and compares the whole chunk. The plug-in must be attached before the first
 * material exists, because it adds its own data to each one. The second half sends a plain
 * material through the same write and read and expects null both times.
 */
#include "RwSceneTestSupport.h"

#include "platform/rw/RpExtraPlugins.h"
#include "platform/rw/RpGeometry.h"

#include <gtest/gtest.h>

// Material effects are not drawn here, but a model that carries them passes
// through a read and a write unchanged.
TEST(RpExtraPluginsTest, MaterialEffectsDataIsKeptAndWrittenBack)
{
    ASSERT_TRUE(RpMatFXPluginAttach());
    const RwUInt8 effect[12] = {1, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD, 2, 0, 0, 0};
    FixtureBytes f;
    f.Chunk(rwID_MATERIAL, [&effect](FixtureBytes& m) {
        m.Chunk(rwID_STRUCT, [](FixtureBytes& s) {
            s.I32(0).U8(10).U8(20).U8(30).U8(255).I32(0).I32(0).F32(1).F32(0.5f).F32(1);
        });
        m.Chunk(rwID_EXTENSION, [&effect](FixtureBytes& e) {
            e.Chunk(rwID_MATERIALEFFECTSPLUGIN, [&effect](FixtureBytes& x) { x.Raw(effect, sizeof(effect)); });
        });
    });
    RpMaterial* material = ReadFoundChunk(f.bytes, rwID_MATERIAL, RpMaterialStreamRead);
    ASSERT_NE(material, nullptr);
    const std::vector<RwUInt8>* stored = RpMatFXMaterialGetStoredData(material);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, std::vector<RwUInt8>(effect, effect + sizeof(effect)));
    // The comparison covers chunk headers and sizes too, so the writer must emit the struct first
    // and then an extension holding just the effects chunk.
    EXPECT_EQ(WriteToBytes([material](RwStream* s) { return RpMaterialStreamWrite(material, s) != nullptr; }),
              f.bytes);
    RpMaterialDestroy(material);

    // A material without effects carries none and writes none.
    RpMaterial* plain = RpMaterialCreate();
    EXPECT_EQ(RpMatFXMaterialGetStoredData(plain), nullptr);
    std::vector<RwUInt8> bytes = WriteToBytes([plain](RwStream* s) { return RpMaterialStreamWrite(plain, s) != nullptr; });
    RpMaterialDestroy(plain);
    RpMaterial* back = ReadFoundChunk(bytes, rwID_MATERIAL, RpMaterialStreamRead);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RpMatFXMaterialGetStoredData(back), nullptr);
    RpMaterialDestroy(back);
}
