/*
 * Checks that sectors are culled by visibility masks and that opaque and transparent materials are
 * drawn in separate passes. A sample world is written to a temporary file and loaded into a World,
 * and a recording backend then notes each draw. Tests set masks on the sectors and on the shared
 * WorldPVS, render, and compare the record with the sectors expected. The mask plug-in can only be
 * attached while no sector exists, so it is registered before a world is built. WorldPVS outlives
 * each test, so the scene resets it when torn down.
 */
#include "graphics/RwGraphics.h"
#include "graphics/TextureUtil.h"
#include "graphics/World.h"
#include "graphics/WorldPVS.h"
#include "graphics/WorldSectorRenderer.h"
#include "platform/rw/RpWorld.h"
#include "platform/rw/RtSampleScene.h"
#include "platform/rw/RwPlugin.h"
#include "platform/rw/RwRecordingBackend.h"
#include "platform/rw/RwRenderState.h"
#include "platform/rw/RwStream.h"
#include "platform/rw/RwTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The stream allocates the buffer and hands it over through memory when it is closed, so the bytes
// are copied out after RwStreamClose and only then is the buffer freed.
std::string WriteWorld(const RpWorld* world)
{
    RwMemory memory{nullptr, 0};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    const bool written = RpWorldStreamWrite(world, stream) != nullptr;
    RwStreamClose(stream, &memory);
    std::string bytes = written ? std::string(reinterpret_cast<const char*>(memory.start), memory.length) : "";
    RwFree(memory.start);
    return bytes;
}

// Taken by value because the stream wants a writable pointer and the copy must outlive it. The
// result is null both when no world chunk is found and when the reader refuses the content; the
// stream is closed either way. A world that is returned belongs to the caller.
RpWorld* ReadWorld(std::string bytes)
{
    RwMemory memory{reinterpret_cast<RwUInt8*>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RpWorld* world = RwStreamFindChunk(stream, rwID_WORLD, nullptr, nullptr) ? RpWorldStreamRead(stream) : nullptr;
    RwStreamClose(stream, &memory);
    return world;
}

// The sample ground's two sectors, from the file form so the World owns it.
struct PassScene
{
    RwTexDictionary* textures = nullptr;
    World world;
    // Borrowed: the installed backend owns the recorder, so the pointer is good only until the
    // destructor replaces the backend.
    RwRecordingBackend* recorder = nullptr;

    // The recorder is installed last, so building and loading leave no draws in it. An ASSERT
    // cannot be used in a constructor, so a test has to check GetRpWorld() for null before it
    // touches a sector.
    PassScene()
    {
        const char* names[] = {"grass"};
        textures = RtSampleBuildTextures(names, 1);
        // Made current before the world is built and loaded, because a streamed material names its
        // texture and looks it up in the current dictionary.
        RwTexDictionarySetCurrent(textures);
        RpWorld* built = RtSampleBuildWorld("grass");
        const std::string bytes = WriteWorld(built);
        RpWorldDestroy(built);
        std::string dir = std::string(testing::TempDir()) + "pw-world-passes.bsp";
        FILE* out = std::fopen(dir.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        world.LoadWorld(dir.c_str(), "");
        std::remove(dir.c_str());
        auto backend = std::make_unique<RwRecordingBackend>();
        recorder = backend.get();
        RwSetBackend(std::move(backend));
    }
    // The world goes first, while the backend and the textures its materials refer to still exist.
    // The last two calls clear the shared WorldPVS, so that one test's masks do not reach the
    // next.
    ~PassScene()
    {
        world.DestroyRpWorld();
        RwSetBackend(nullptr);
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(textures);
        WorldPVS::Instance()->SetRenderEverything(false);
        WorldPVS::Instance()->SetCurrentMasks(0, 0);
    }
    PassScene(const PassScene&) = delete;
    PassScene& operator=(const PassScene&) = delete;

    RpWorldSector* Sector(int i) const { return world.GetRpWorld()->sectors[static_cast<size_t>(i)]; }
    std::vector<const RpWorldSector*> DrawnSectors() const
    {
        std::vector<const RpWorldSector*> sectors;
        for (const RwRecordingBackend::Draw& draw : recorder->draws)
            if (draw.kind == RwRecordingBackend::Kind::Sector)
                sectors.push_back(draw.sector);
        return sectors;
    }
};
}

TEST(WorldPVS, MasksTravelWithTheWorldStreamAndADamagedMaskChunkIsRefused)
{
    ASSERT_TRUE(WorldPVS::RegisterPlugin());
    ASSERT_TRUE(WorldPVS::RegisterPlugin());
    RpWorld* world = RtSampleBuildWorld(nullptr);
    ASSERT_EQ(world->sectors.size(), 2u);
    WorldPVS::SetSectorMasks(world->sectors[0], {0x80000001u, 0});
    WorldPVS::SetSectorMasks(world->sectors[1], {0, 0xDEADBEEFu});
    const std::string bytes = WriteWorld(world);
    RpWorldDestroy(world);

    RpWorld* read = ReadWorld(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(WorldPVS::GetSectorMasks(read->sectors[0]).a, 0x80000001u);
    EXPECT_EQ(WorldPVS::GetSectorMasks(read->sectors[0]).b, 0u);
    EXPECT_EQ(WorldPVS::GetSectorMasks(read->sectors[1]).a, 0u);
    EXPECT_EQ(WorldPVS::GetSectorMasks(read->sectors[1]).b, 0xDEADBEEFu);
    RpWorldDestroy(read);

    // Each sector's mask chunk: id, then a length of 8. A length of 4 is damage.
    const unsigned char header[] = {0xCE, 0xFA, 0xBE, 0xBA, 8, 0, 0, 0};
    std::string damaged = bytes;
    // Finds the first mask chunk. The id takes four bytes, so at + 4 is the low byte of the
    // little-endian length, which goes from 8 to 4 while the data behind it stays the same.
    const size_t at = damaged.find(std::string(reinterpret_cast<const char*>(header), sizeof(header)));
    ASSERT_NE(at, std::string::npos);
    damaged[at + 4] = 4;
    EXPECT_EQ(ReadWorld(damaged), nullptr);
}

namespace
{
// In a process whose sector family starts afresh (so the masks are not
// attached yet) and holds one live sector: what went wrong, or nothing.
std::string AttachWhileASectorLives()
{
    RwPluginRegistry& registry = RpWorldSectorPluginRegistry();
    // Each check returns at the first fault and leaves the world undestroyed, as the child process
    // ends right after.
    if (registry.LiveObjects() != 0 || !registry.Reset())
        return "the sector family could not start afresh";
    const RwBBox box{{1, 1, 1}, {0, 0, 0}};
    RpWorld* world = RpWorldCreate(&box);
    RpWorldSector* sector = world->sectors.at(0);
    if (WorldPVS::RegisterPlugin())
        return "attaching while a sector lives was reported as done";
    if (RpWorldSectorGetPluginOffset(WorldPVS::kPluginId) >= 0)
        return "the masks were attached";
    // Unattached masks: a sector keeps its bytes and is seen by no set.
    const auto* bytes = reinterpret_cast<const RwUInt8*>(sector);
    const std::vector<RwUInt8> before(bytes, bytes + registry.ObjectSize());
    WorldPVS::SetSectorMasks(sector, {0xFFFFFFFFu, 0xFFFFFFFFu});
    if (std::vector<RwUInt8>(bytes, bytes + registry.ObjectSize()) != before)
        return "setting unattached masks wrote into the sector";
    const WorldPVS::Masks masks = WorldPVS::GetSectorMasks(sector);
    if (masks.a != 0 || masks.b != 0)
        return "unattached masks read as set";
    // The only live sector goes with the world, so the registration refused above must now succeed
    // and give an offset of 0 or more.
    RpWorldDestroy(world);
    if (!WorldPVS::RegisterPlugin() || RpWorldSectorGetPluginOffset(WorldPVS::kPluginId) < 0)
        return "attaching once the sectors were gone failed";
    return "";
}
}

// The masks can only join the sectors before any exists: a refusal is
// reported, and a later attempt once the sectors are gone succeeds. The
// child process leaves this one's plug-ins as they were.
TEST(WorldPVS, AttachingTheMasksWhileSectorsLiveIsReportedAsFailed)
{
    // The renderer's threads make a plain fork unsafe: the child starts anew.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child writes its fault to stderr for gtest to show and turns it into the exit code.
    // _Exit skips static destructors and exit handlers.
    EXPECT_EXIT(
        {
            const std::string fault = AttachWhileASectorLives();
            std::fputs(fault.c_str(), stderr);
            std::_Exit(fault.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    // No sector at all: nothing to read or write.
    ASSERT_TRUE(WorldPVS::RegisterPlugin());
    WorldPVS::SetSectorMasks(nullptr, {1, 1});
    EXPECT_EQ(WorldPVS::GetSectorMasks(nullptr).a, 0u);
    EXPECT_EQ(WorldPVS::GetSectorMasks(nullptr).b, 0u);
}

TEST(WorldPVS, CullingDrawsSectorsThatShareABitWithTheCurrentMasks)
{
    ASSERT_TRUE(WorldPVS::RegisterPlugin());
    PassScene scene;
    ASSERT_NE(scene.world.GetRpWorld(), nullptr);
    scene.world.SetInstanced(true);
    WorldPVS* pvs = WorldPVS::Instance();
    pvs->SetupWorld(&scene.world);
    WorldPVS::SetSectorMasks(scene.Sector(0), {1, 0});
    WorldPVS::SetSectorMasks(scene.Sector(1), {0, 6});
    struct Case
    {
        uint32_t a, b;
        bool everything;
        std::vector<int> drawn;
    };
    // Sector 0 holds {1, 0} and sector 1 holds {0, 6}. Masks {0, 2} share a bit with 6, so only
    // sector 1 is drawn; {1, 4} meets both. {2, 1} would match both if the words were compared
    // crosswise, but draws neither. The last case shares no bit and still draws both.
    const Case cases[] = {
        {1, 0, false, {0}}, {0, 2, false, {1}}, {1, 4, false, {0, 1}}, {2, 1, false, {}}, {0, 0, true, {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a * 10 + c.b);
        pvs->SetCurrentMasks(c.a, c.b);
        pvs->SetRenderEverything(c.everything);
        scene.recorder->ClearRecord();
        pvs->RenderWorld(&scene.world);
        std::vector<const RpWorldSector*> expected;
        for (int i : c.drawn)
            expected.push_back(scene.Sector(i));
        std::vector<const RpWorldSector*> drawn = scene.DrawnSectors();
        std::sort(drawn.begin(), drawn.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(drawn, expected);
    }
    // The last case left rendering of everything on, so the masks read back as kAllVisible
    // although 0 was set.
    EXPECT_EQ(pvs->GetCurrentMasks().a, WorldPVS::kAllVisible);

    // A sector in no set at all is drawn only when everything is.
    WorldPVS::SetSectorMasks(scene.Sector(1), {0, 0});
    for (const bool everything : {false, true})
    {
        pvs->SetCurrentMasks(1, 0);
        pvs->SetRenderEverything(everything);
        scene.recorder->ClearRecord();
        pvs->RenderWorld(&scene.world);
        EXPECT_EQ(scene.DrawnSectors().size(), everything ? 2u : 1u) << everything;
    }

    pvs->SetRenderEverything(false);
    // The masks are still {1, 0}, which would let sector 0 through, so an empty record here is the
    // callback's doing.
    pvs->SetSectorCallback(&scene.world, WorldPVS::kDrawNothing);
    scene.recorder->ClearRecord();
    pvs->RenderWorld(&scene.world);
    EXPECT_TRUE(scene.DrawnSectors().empty());

    // Another mode changes nothing; culling by the masks comes back with its
    // own mode, and the world is drawn with trilinear filtering.
    pvs->SetSectorCallback(&scene.world, 2);
    pvs->RenderWorld(&scene.world);
    EXPECT_TRUE(scene.DrawnSectors().empty());
    pvs->SetSectorCallback(&scene.world, WorldPVS::kCullByMasks);
    // Set to another filter first, so that the trilinear value read back below can only come from
    // RenderWorld.
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void*>(uintptr_t{rwFILTERNEAREST}));
    pvs->RenderWorld(&scene.world);
    EXPECT_EQ(scene.DrawnSectors(), std::vector<const RpWorldSector*>{scene.Sector(0)});
    RwInt32 filter = 0;
    RwRenderStateGet(rwRENDERSTATETEXTUREFILTER, &filter);
    EXPECT_EQ(filter, rwFILTERLINEARMIPLINEAR);
    RwRenderStatesReset();

    // No World, or one without a renderer world, draws nothing.
    scene.recorder->ClearRecord();
    World bare;
    pvs->RenderWorld(&bare);
    pvs->RenderWorld(nullptr);
    EXPECT_TRUE(scene.recorder->draws.empty());
}

TEST(WorldSectorRenderer, EachPassDrawsOnlyItsTransparencyClassBehindTheCulling)
{
    ASSERT_TRUE(WorldPVS::RegisterPlugin());
    PassScene scene;
    ASSERT_NE(scene.world.GetRpWorld(), nullptr);
    RpWorld* rpWorld = scene.world.GetRpWorld();
    // Material 0 is the textured grass, made transparent; material 1 is plain.
    RwTextureUtil::SetTransparent(RpMaterialGetTexture(RpWorldGetMaterial(rpWorld, 0)), true);
    scene.world.SetInstanced(true);
    WorldPVS* pvs = WorldPVS::Instance();
    pvs->SetupWorld(&scene.world);
    WorldSectorRenderer renderer;
    ASSERT_TRUE(renderer.Create(&scene.world));
    WorldPVS::SetSectorMasks(scene.Sector(0), {1, 0});
    WorldPVS::SetSectorMasks(scene.Sector(1), {1, 0});
    pvs->SetCurrentMasks(1, 0);

    RpWorldSetRenderOrder(rpWorld, rpWORLDRENDERFRONT2BACK);
    renderer.RenderOpaque();
    pvs->RenderWorld(&scene.world);
    // One entry per material, in the world's material order, where 1 lets it be drawn: the
    // transparent grass has 0, the plain material 1. The transparent pass expects the reverse.
    const std::vector<RwUInt8> opaqueOnly = {0, 1};
    std::vector<const RpWorldSector*> opaqueOrder;
    for (const RwRecordingBackend::Draw& draw : scene.recorder->draws)
    {
        EXPECT_EQ(draw.materialFilter, opaqueOnly);
        opaqueOrder.push_back(draw.sector);
    }
    ASSERT_EQ(opaqueOrder.size(), 2u);

    scene.recorder->ClearRecord();
    renderer.RenderTransparent();
    // The pass is switched only while RenderTransparent draws; left switched, a later plain
    // RenderWorld would draw the wrong materials.
    EXPECT_EQ(WorldSectorRenderer::GetPass(), WorldSectorRenderer::kOpaquePass);
    const std::vector<RwUInt8> transparentOnly = {1, 0};
    ASSERT_EQ(scene.recorder->draws.size(), 2u);
    for (const RwRecordingBackend::Draw& draw : scene.recorder->draws)
        EXPECT_EQ(draw.materialFilter, transparentOnly);

    // Culled sectors stay culled in both passes.
    WorldPVS::SetSectorMasks(scene.Sector(1), {0, 0});
    scene.recorder->ClearRecord();
    renderer.RenderTransparent();
    EXPECT_EQ(scene.DrawnSectors(), std::vector<const RpWorldSector*>{scene.Sector(0)});

    // With nothing transparent, the transparent pass draws nothing.
    RwTextureUtil::SetTransparent(RpMaterialGetTexture(RpWorldGetMaterial(rpWorld, 0)), false);
    pvs->SetupWorld(&scene.world);
    scene.recorder->ClearRecord();
    renderer.RenderTransparent();
    EXPECT_TRUE(scene.DrawnSectors().empty());
    renderer.Destroy();

    // Setting up another world forgets this one's materials, whose memory a
    // later world may reuse.
    RpMaterial* grass = RpWorldGetMaterial(rpWorld, 0);
    RwTextureUtil::SetTransparent(RpMaterialGetTexture(grass), true);
    pvs->SetupWorld(&scene.world);
    // Checked before the switch, so that the false result below shows an entry that was dropped,
    // not one that was never there.
    EXPECT_TRUE(WorldPVS::IsMaterialTransparent(grass));
    World other;
    ASSERT_TRUE(other.CreateWorld());
    pvs->SetupWorld(&other);
    EXPECT_FALSE(WorldPVS::IsMaterialTransparent(grass));
}

// Ring positions wrap at 1: a position is within reach of one just across
// the wrap on either side; the reach itself counts as within.
TEST(WorldPVS, RingDistancesWrapAtOneAndRenderEverythingReachesAll)
{
    WorldPVS* pvs = WorldPVS::Instance();
    pvs->SetRenderEverything(false);
    struct Case
    {
        float a, b, c;
        bool in;
    };
    // The distance is the shorter way round: 0.95 and 0.02 are 0.07 apart across the wrap, within
    // 0.1, while 0.9 and 0.02 are 0.12 apart, beyond 0.05. The cases at a reach of 0.25 use
    // numbers exact in binary, so rounding cannot tip them.
    const Case cases[] = {
        {0.5f, 0.25f, 0.75f, true},  {0.5f, 0.25f, 0.25f, true},  {0.5f, 0.1f, 0.75f, false},
        {0.95f, 0.1f, 0.02f, true},  {0.02f, 0.1f, 0.95f, true},  {0.9f, 0.05f, 0.02f, false},
        {0.3f, 0.0f, 0.3f, true},    {0.3f, 0.0f, 0.31f, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(pvs->IsInRing(c.a, c.b, c.c), c.in) << c.a << " " << c.b << " " << c.c;
        pvs->SetRenderEverything(true);
        EXPECT_TRUE(pvs->IsInRing(c.a, c.b, c.c));
        pvs->SetRenderEverything(false);
    }
}
