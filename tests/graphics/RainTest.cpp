#include "graphics/Rain.h"

#include "RecordedScene.h"
#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/Random.h"
#include "core/TimeInfo.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>

namespace
{
using Draw = RwRecordingBackend::Draw;
using Kind = RwRecordingBackend::Kind;

// The streaks' generator as the rain draws from it.
class StreakDraws
{
public:
    explicit StreakDraws(uint32_t state) : m_state(state) {}
    float Next()
    {
        m_state = std::rotl(m_state, 1) * 22695477u + 1u;
        return static_cast<float>(m_state >> 16);
    }

private:
    uint32_t m_state;
};

class RainTest : public RecordedScene
{
protected:
    void SetUp() override
    {
        RecordedScene::SetUp();
        for (const char* name : {"rain1", "rain2"})
        {
            RwTexture* texture = RwTextureCreate(RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
            RwTextureSetName(texture, name);
            RwTexDictionaryAddTexture(dictionary_, texture);
        }
        RandomSeed(7);
        Rain::SeedStreaks(11);
        TimeInfo::DestroyInstance();
    }

    void TearDown() override
    {
        TimeInfo::DestroyInstance();
        RecordedScene::TearDown();
    }

    void LoadPage(Rain& rain, const std::string& body)
    {
        folder_.Write("rain.txt", "[Rain] \"rain\"\n{\n" + body + "}\n");
        File* in = FileSystem::Instance()->OpenReadText(folder_.Disk("rain.txt"));
        {
            AsciiSerializer reader(in, false);
            rain.Serialize(reader, "rain");
        }
        FileSystem::Instance()->Close(in);
    }

    std::string SavePage(Rain& rain)
    {
        File* out = FileSystem::Instance()->OpenWriteText(folder_.Disk("out.txt"));
        {
            AsciiSerializer writer(out, true);
            rain.Serialize(writer, "rain");
        }
        FileSystem::Instance()->Close(out);
        return folder_.Read("out.txt");
    }

    std::vector<Draw> Draws(Kind kind) const
    {
        std::vector<Draw> found;
        for (const Draw& draw : backend_->draws)
            if (draw.kind == kind)
                found.push_back(draw);
        return found;
    }

    TempFolder folder_;
};
}

TEST_F(RainTest, TheSharedTexturesLiveFromTheFirstRainToTheLast)
{
    EXPECT_EQ(Rain::GetDropsTexture(), nullptr);
    auto first = std::make_unique<Rain>();
    ASSERT_NE(Rain::GetDropsTexture(), nullptr);
    ASSERT_NE(Rain::GetSheetsTexture(), nullptr);
    EXPECT_EQ(Rain::GetDropsTexture()->GetRwTexture(), RwTexDictionaryFindNamedTexture(dictionary_, "rain1"));
    EXPECT_EQ(Rain::GetSheetsTexture()->GetRwTexture(), RwTexDictionaryFindNamedTexture(dictionary_, "rain2"));
    Texture* drops = Rain::GetDropsTexture();
    auto second = std::make_unique<Rain>();
    EXPECT_EQ(Rain::GetDropsTexture(), drops);
    EXPECT_EQ(Rain::GetLiveCount(), 2);
    const size_t managed = TextureManager::Instance()->GetTextures().size();
    first.reset();
    EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), managed);
    second.reset();
    EXPECT_EQ(Rain::GetLiveCount(), 0);
    EXPECT_EQ(Rain::GetDropsTexture(), nullptr);
    EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), managed - 2);

    // A new rain loads both again.
    Rain again;
    EXPECT_NE(Rain::GetDropsTexture(), nullptr);
    EXPECT_NE(Rain::GetSheetsTexture(), nullptr);
    EXPECT_EQ(TextureManager::Instance()->GetTextures().size(), managed);
}

TEST_F(RainTest, StreaksSpawnInTheBoxAboveThePositionFromTheirOwnGenerator)
{
    Rain rain;
    rain.SetPosition({100.0f, 50.0f, -20.0f});
    Rain::SeedStreaks(1234);
    rain.Reset();
    ASSERT_EQ(rain.GetStreaks().size(), 1000u);
    StreakDraws draws(1234);
    for (size_t i = 0; i < 3; ++i)
    {
        const Vector3& streak = rain.GetStreaks()[i];
        EXPECT_FLOAT_EQ(streak.x, (draws.Next() / 32768.0f - 1.0f) * 30.0f + 100.0f) << i;
        EXPECT_FLOAT_EQ(streak.y, draws.Next() / 65536.0f * 2.0f + 10.0f + 50.0f) << i;
        EXPECT_FLOAT_EQ(streak.z, (draws.Next() / 32768.0f - 1.0f) * 30.0f - 20.0f) << i;
    }
    for (const Vector3& streak : rain.GetStreaks())
    {
        EXPECT_LE(std::abs(streak.x - 100.0f), 30.0f);
        EXPECT_LE(std::abs(streak.z + 20.0f), 30.0f);
        EXPECT_GE(streak.y, 60.0f);
        EXPECT_LT(streak.y, 62.0f);
    }
}

TEST_F(RainTest, HalfTheStreaksMoveEachFrameAndThoseBelowTheFloorStartAgain)
{
    Rain rain;
    Rain::Parameters& p = rain.GetParameters();
    p.numParticles = 4;
    p.particleDirection = {0.5f, -1.0f, 0.0f};
    p.particleSpeed = 2.0f;
    rain.Reset();
    const std::vector<Vector3> start = rain.GetStreaks();

    TimeInfo::Instance()->SetFrameCount(6);
    rain.Update(0.1f);
    for (size_t i = 0; i < 4; ++i)
    {
        const float moved = i % 2 == 0 ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(rain.GetStreaks()[i].x, start[i].x + moved) << i;
        EXPECT_FLOAT_EQ(rain.GetStreaks()[i].y, start[i].y - 2.0f * moved) << i;
    }
    TimeInfo::Instance()->SetFrameCount(7);
    rain.Update(0.1f);
    EXPECT_FLOAT_EQ(rain.GetStreaks()[1].y, start[1].y - 2.0f);
    EXPECT_FLOAT_EQ(rain.GetStreaks()[2].y, start[2].y - 2.0f);

    // Spawned below the floor: every streak that moves starts again at once.
    p.minimumHeight = 100.0f;
    Rain::SeedStreaks(99);
    rain.Reset();
    const std::vector<Vector3> low = rain.GetStreaks();
    StreakDraws draws(99);
    for (int skipped = 0; skipped < 12; ++skipped)
        draws.Next();
    TimeInfo::Instance()->SetFrameCount(1);
    rain.Update(0.1f);
    EXPECT_EQ(rain.GetStreaks()[0].y, low[0].y);
    EXPECT_EQ(rain.GetStreaks()[2].y, low[2].y);
    for (size_t i : {size_t{1}, size_t{3}})
    {
        EXPECT_FLOAT_EQ(rain.GetStreaks()[i].x, (draws.Next() / 32768.0f - 1.0f) * 30.0f) << i;
        EXPECT_FLOAT_EQ(rain.GetStreaks()[i].y, draws.Next() / 65536.0f * 2.0f + 10.0f) << i;
        draws.Next();
    }
}

TEST_F(RainTest, ClockIntensityDropsAndSheetsFollowTheStep)
{
    Rain rain;
    Rain::Parameters& p = rain.GetParameters();
    p.numParticles = 0;
    rain.Reset();
    const std::vector<Rain::Drop> before = rain.GetDrops();
    ASSERT_EQ(before.size(), 20u);
    for (size_t i = 0; i < before.size(); ++i)
    {
        const Rain::Drop& drop = before[i];
        EXPECT_GE(drop.life, 0.5f);
        EXPECT_LE(drop.life, 4.5f);
        EXPECT_FLOAT_EQ(drop.initialLife, i > 15 ? drop.life * 3.0f : drop.life) << i;
        EXPECT_GE(drop.width, 35.0f);
        EXPECT_LE(drop.width, 44.0f);
        EXPECT_LE(std::abs(drop.height - drop.width), 4.0f);
        EXPECT_FALSE(drop.u == 0.5f && drop.v == 0.5f) << "the fourth picture is never used";
    }
    const Rain::Sheet sheet0 = rain.GetSheet(0);
    const Rain::Sheet sheet2 = rain.GetSheet(2);
    EXPECT_EQ(sheet0.speedU, 0.0f) << "the first sheet never drifts sideways";
    EXPECT_LT(sheet0.speedV, -0.2f + 1e-6f);
    EXPECT_GE(sheet0.speedV, -0.4f);
    EXPECT_LE(std::abs(sheet2.speedU), 0.6f);

    rain.SetIntensity(0.5f);
    rain.SetIntensityRate(2.0f);
    rain.Update(0.125f);
    EXPECT_FLOAT_EQ(rain.GetRainClock(), 0.25f);
    EXPECT_FLOAT_EQ(rain.GetIntensity(), 0.75f);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ(rain.GetDrops()[i].life, before[i].life - 0.125f) << i;
    const Rain::Sheet moved = rain.GetSheet(2);
    if (sheet2.expiry > 0.25f)
    {
        EXPECT_FLOAT_EQ(moved.u, 0.125f * 3.0f * sheet2.speedU);
        EXPECT_FLOAT_EQ(moved.v, 0.125f * 3.0f * sheet2.speedV);
        EXPECT_FLOAT_EQ(moved.speedU, sheet2.speedU + 0.125f * sheet2.accelerationU);
    }
    rain.Update(1.0f);
    EXPECT_EQ(rain.GetIntensity(), 1.0f);
    rain.SetIntensityRate(-10.0f);
    rain.Update(1.0f);
    EXPECT_EQ(rain.GetIntensity(), 0.0f);

    // Past their life drops start again; past their expiry sheets change course.
    for (int i = 0; i < 10; ++i)
        rain.Update(0.5f);
    for (const Rain::Drop& drop : rain.GetDrops())
    {
        EXPECT_GE(drop.life, 0.0f);
        EXPECT_EQ(drop.width, 0.0f) << "drops started while the rain is light stay invisible";
    }
    for (int k = 0; k < Rain::kMaxSheets; ++k)
    {
        EXPECT_GT(rain.GetSheet(k).expiry, rain.GetRainClock() - 1.0f) << k;
        EXPECT_LE(std::abs(rain.GetSheet(k).u), 1.0f) << k;
        EXPECT_LE(std::abs(rain.GetSheet(k).v), 1.0f) << k;
    }
}

TEST_F(RainTest, ThePageIsReadWithItsCountsBoundedAndRestartsTheRain)
{
    LogCapture log;
    Rain rain;
    LoadPage(rain, "    \"Num particles\" 12\n    \"Num drops\" 3\n    \"Num Sheets\" 5\n    \"Drops scale\" 2.0\n");
    EXPECT_EQ(rain.GetParameters().numParticles, 12);
    EXPECT_EQ(rain.GetStreaks().size(), 12u);
    EXPECT_EQ(rain.GetDrops().size(), 3u);
    EXPECT_EQ(rain.GetParameters().numSheets, 3);
    EXPECT_GE(rain.GetDrops()[0].width, 70.0f);
    EXPECT_EQ(log.Errors(), 0);

    struct Case
    {
        const char* page;
        int particles;
        int drops;
        const char* logged;
    };
    const Case cases[] = {
        {"    \"Num particles\" -5\n", 0, 3, "\"Num particles\" -5 is outside 0..100000"},
        {"    \"Num particles\" 2000000000\n", Rain::kMaxParticles, 3, "\"Num particles\" 2000000000"},
        {"    \"Num drops\" -1\n    \"Num particles\" 1\n", 1, 0, "\"Num drops\" -1 is outside 0..1000"},
        {"    \"Num drops\" 99999\n    \"Num particles\" 1\n", 1, Rain::kMaxDrops, "\"Num drops\" 99999"},
    };
    for (const Case& c : cases)
    {
        LoadPage(rain, c.page);
        EXPECT_EQ(rain.GetParameters().numParticles, c.particles) << c.page;
        EXPECT_EQ(rain.GetStreaks().size(), static_cast<size_t>(c.particles)) << c.page;
        EXPECT_EQ(rain.GetDrops().size(), static_cast<size_t>(c.drops)) << c.page;
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
    LoadPage(rain, "    \"Num Sheets\" -2\n");
    EXPECT_EQ(rain.GetParameters().numSheets, 0);

    // Written and read back, every value survives.
    Rain written;
    written.GetParameters().fogFrequency = 4.5f;
    written.GetParameters().particleDirection = {1.0f, -2.0f, 0.5f};
    written.GetParameters().displayRainSphere = false;
    written.GetParameters().fogColor = Color(0.25f, 0.5f, 0.75f, 1.0f);
    written.GetParameters().numDrops = 7;
    const std::string page = SavePage(written);
    EXPECT_NE(page.find("[Rain] \"rain\""), std::string::npos) << page;
    Rain read;
    folder_.Write("rain.txt", page);
    File* in = FileSystem::Instance()->OpenReadText(folder_.Disk("rain.txt"));
    {
        AsciiSerializer reader(in, false);
        read.Serialize(reader, "rain");
    }
    FileSystem::Instance()->Close(in);
    EXPECT_EQ(read.GetParameters().fogFrequency, 4.5f);
    EXPECT_EQ(read.GetParameters().particleDirection.y, -2.0f);
    EXPECT_FALSE(read.GetParameters().displayRainSphere);
    EXPECT_EQ(read.GetParameters().fogColor.b, 0.75f);
    EXPECT_EQ(read.GetDrops().size(), 7u);
    EXPECT_EQ(SavePage(read), page);
}

TEST_F(RainTest, RenderDrawsStreakBatchesTheSphereSheetsAndDrops)
{
    Rain rain;
    Rain::Parameters& p = rain.GetParameters();
    p.numParticles = 600;
    p.numDrops = 20;
    rain.Reset();
    camera_.BeginUpdate();
    rain.Render();
    camera_.EndUpdate();

    const std::vector<Draw> lines = Draws(Kind::Im3D);
    ASSERT_EQ(lines.size(), 4u) << "three batches of streaks and the sphere";
    const size_t sizes[] = {512, 512, 176};
    for (size_t b = 0; b < 3; ++b)
    {
        EXPECT_EQ(lines[b].primitive, rwPRIMTYPELINELIST);
        EXPECT_EQ(lines[b].vertices3D.size(), sizes[b]);
        EXPECT_EQ(lines[b].states.Get(rwRENDERSTATEDESTBLEND), rwBLENDONE);
        EXPECT_EQ(lines[b].states.TextureRaster(), nullptr);
    }
    const RwIm3DVertex& head = lines[0].vertices3D[0];
    const RwIm3DVertex& tail = lines[0].vertices3D[1];
    EXPECT_EQ(head.color, RwIm2DPackColor(30, 100, 160, 75));
    EXPECT_EQ(tail.color, RwIm2DPackColor(60, 120, 200, 150));
    EXPECT_FLOAT_EQ(tail.objVertex.y, head.objVertex.y - 5.0f);

    const Draw& sphere = lines[3];
    EXPECT_EQ(sphere.primitive, rwPRIMTYPETRILIST);
    EXPECT_EQ(sphere.vertices3D.size(), 72u);
    EXPECT_EQ(sphere.indices.size(), 432u);
    EXPECT_EQ(sphere.states.Get(rwRENDERSTATEZTESTENABLE), 0);
    EXPECT_EQ(sphere.states.Get(rwRENDERSTATECULLMODE), rwCULLMODECULLNONE);
    // The top of the sphere at clock 0 and the origin: 200 x (0.5 + sin(10) / 6).
    EXPECT_EQ(sphere.vertices3D[0].color >> 24, 81u);
    EXPECT_FLOAT_EQ(sphere.vertices3D[0].objVertex.y, 10.0f);
    EXPECT_EQ(sphere.vertices3D[0].color & 0xFFFFFFu, 0x545C67u);
    EXPECT_EQ(Immediate3DCache::Instance()->GetNumVertices(), 0);

    const std::vector<Draw> flat = Draws(Kind::Im2D);
    RwRaster* sheets = Rain::GetSheetsTexture()->GetRaster();
    RwRaster* drops = Rain::GetDropsTexture()->GetRaster();
    size_t sheetDraws = 0;
    size_t dropDraws = 0;
    for (const Draw& draw : flat)
    {
        if (draw.states.TextureRaster() == sheets)
        {
            ++sheetDraws;
            EXPECT_EQ(draw.states.Get(rwRENDERSTATETEXTUREADDRESS), rwTEXTUREADDRESSWRAP);
        }
        else if (draw.states.TextureRaster() == drops)
        {
            ++dropDraws;
        }
    }
    EXPECT_EQ(sheetDraws, 6u);
    // Drops in the first layer (15) and the second (20), where not shrunk away.
    EXPECT_GT(dropDraws, 40u);
    EXPECT_LE(dropDraws, 70u);

    // Light rain: no sphere, and drops started now are invisible.
    backend_->ClearRecord();
    rain.SetIntensity(0.5f);
    rain.Reset();
    camera_.BeginUpdate();
    rain.Render();
    camera_.EndUpdate();
    EXPECT_EQ(Draws(Kind::Im3D).size(), 3u);
    for (const Draw& draw : Draws(Kind::Im2D))
        EXPECT_NE(draw.states.TextureRaster(), drops);
    EXPECT_EQ(Draws(Kind::Im3D)[0].vertices3D[0].color >> 24, 37u) << "streak alpha scaled by the intensity";
}

TEST_F(RainTest, ColoursAndAFogClockBeyondAnyNumberStillDrawDefinedColours)
{
    // A fog clock speed near the float limit runs the clock to infinity
    // within two frames; the shimmer then is no number at all.
    Rain rain;
    LoadPage(rain, "    \"Num particles\" 4\n    \"Num drops\" 0\n    \"Fog time speed\" 3e38\n"
                   "    \"particle start color\" 1e30 0 0 1\n");
    rain.Update(1.0f);
    rain.Update(1.0f);
    ASSERT_TRUE(std::isinf(rain.GetRainClock()));
    camera_.BeginUpdate();
    rain.Render();
    camera_.EndUpdate();

    const std::vector<Draw> lines = Draws(Kind::Im3D);
    ASSERT_EQ(lines.size(), 2u) << "one batch of streaks and the sphere";
    // Red stops at the int limit and spills over green and alpha as any
    // channel past 1 does: 0x7FFFFFFF << 16 plus 255 << 24.
    EXPECT_EQ(lines[0].vertices3D[0].color, 0xFEFF0000u);
    const Draw& sphere = lines[1];
    ASSERT_EQ(sphere.vertices3D.size(), 72u);
    for (const RwIm3DVertex& vertex : sphere.vertices3D)
        EXPECT_EQ(vertex.color >> 24, 0u) << "a shimmer that is no number shows no fog";
}
