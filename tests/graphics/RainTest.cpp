/*
 * Exercises the rain against a recording backend, so its state can be checked through getters and
 * its drawing through the recorded draw calls. A test usually sets parameters or loads a page,
 * calls Reset to rebuild streaks, drops and sheets, advances them with Update, and then either
 * reads the state or renders between BeginUpdate and EndUpdate. Randomness comes from two separate
 * generators, one for the streaks and the shared one for drops and sheets. Tests seed these again
 * and repeat the draws in the same order to predict exact values, so a change in the order or
 * number of draws breaks them.
 */
#include "graphics/Rain.h"

#include "RecordedScene.h"
#include "core/AsciiSerializer.h"
#include "core/FileSystem.h"
#include "core/Random.h"
#include "core/TimeInfo.h"
#include "tests/core/LogCapture.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace
{
using Draw = RwRecordingBackend::Draw;
using Kind = RwRecordingBackend::Kind;

// The streaks' generator as the rain draws from it.
class StreakDraws
{
public:
    // The state must be the seed given to Rain::SeedStreaks, with no draw taken in between, for
    // the two sequences to stay in step.
    explicit StreakDraws(uint32_t state) : m_state(state) {}
    // Gives the upper 16 bits of the new state, a whole number from 0 to 65535. Dividing by 32768
    // and subtracting 1 maps it to -1 up to just under 1; dividing by 65536 maps it to 0 up to
    // just under 1.
    float Next()
    {
        m_state = std::rotl(m_state, 1) * 22695477u + 1u;
        return static_cast<float>(m_state >> 16);
    }

private:
    uint32_t m_state;
};

// Fixture that supplies the two textures the rain looks up by name, fixed seeds for both
// generators and a folder for pages written and read by the tests.
class RainTest : public RecordedScene
{
protected:
    void SetUp() override
    {
        RecordedScene::SetUp();
        // The textures must be in the dictionary before a test creates its first Rain, because
        // that is when the shared pair is looked up.
        for (const char* name : {"rain1", "rain2"})
        {
            RwTexture* texture = RwTextureCreate(RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
            RwTextureSetName(texture, name);
            RwTexDictionaryAddTexture(dictionary_, texture);
        }
        // Drops and sheets draw from the shared generator and streaks from their own, so both are
        // seeded to make the runs repeatable.
        RandomSeed(7);
        Rain::SeedStreaks(11);
        // Some tests set the frame count, which decides which streaks move. Dropping the instance
        // here and in TearDown keeps that count from reaching another test.
        TimeInfo::DestroyInstance();
    }

    void TearDown() override
    {
        TimeInfo::DestroyInstance();
        RecordedScene::TearDown();
    }

    // Wraps the body in a section header and braces, then reads it into the rain. Reading also
    // restarts the rain, so its streaks and drops are new afterwards and references to the old
    // ones must not be kept.
    void LoadPage(Rain& rain, const std::string& body)
    {
        folder_.Write("rain.txt", "[Rain] \"rain\"\n{\n" + body + "}\n");
        File* in = FileSystem::Instance()->OpenReadText(folder_.Disk("rain.txt"));
        {
            // The inner scope ends the serializer before the file it works on is closed.
            AsciiSerializer reader(in, false);
            rain.Serialize(reader, "rain");
        }
        FileSystem::Instance()->Close(in);
    }

    // Writes the rain's page to a file and returns the text. The writer goes out of scope while
    // the file is still open, so the text is read back only after both are finished.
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

    // Returns copies in the order they were recorded, so a result stays valid after ClearRecord
    // and indices such as flat[0] follow the drawing order.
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
    // Taken while both rains live, so the count includes the shared pair. It must hold when one
    // rain goes and fall by exactly two when the last one does.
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
    // Seeded directly before Reset so that the first draw belongs to streak 0, whatever was drawn
    // earlier.
    Rain::SeedStreaks(1234);
    rain.Reset();
    ASSERT_EQ(rain.GetStreaks().size(), 1000u);
    StreakDraws draws(1234);
    // A streak takes three draws in the order x, y, z. For x, a draw of 0 gives -30 + 100 = 70 and
    // a draw of 49152 gives 15 + 100 = 115.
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
        // The height is the position's 50 plus the start height 10 plus a random part below 2,
        // hence 60 up to but not including 62.
        EXPECT_GE(streak.y, 60.0f);
        EXPECT_LT(streak.y, 62.0f);
    }
}

TEST_F(RainTest, HalfTheStreaksMoveEachFrameAndThoseBelowTheFloorStartAgain)
{
    Rain rain;
    Rain::Parameters& p = rain.GetParameters();
    p.numParticles = 4;
    // Direction times speed gives a step of (1, -2, 0) for each move. The 0.1 passed to Update
    // does not scale it.
    p.particleDirection = {0.5f, -1.0f, 0.0f};
    p.particleSpeed = 2.0f;
    rain.Reset();
    const std::vector<Vector3> start = rain.GetStreaks();

    // The parity of the frame count picks the half that moves: frame 6 moves streaks 0 and 2,
    // frame 7 moves 1 and 3.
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
    // Streak 2 still shows just its one step from frame 6, which proves that the odd frame left it
    // alone.
    EXPECT_FLOAT_EQ(rain.GetStreaks()[2].y, start[2].y - 2.0f);

    // Spawned below the floor: every streak that moves starts again at once.
    p.minimumHeight = 100.0f;
    Rain::SeedStreaks(99);
    rain.Reset();
    const std::vector<Vector3> low = rain.GetStreaks();
    StreakDraws draws(99);
    // Reset used three draws for each of the four streaks. Skipping those 12 brings this copy to
    // the draws that the restarting streaks take.
    for (int skipped = 0; skipped < 12; ++skipped)
        draws.Next();
    TimeInfo::Instance()->SetFrameCount(1);
    rain.Update(0.1f);
    EXPECT_EQ(rain.GetStreaks()[0].y, low[0].y);
    EXPECT_EQ(rain.GetStreaks()[2].y, low[2].y);
    // On odd frame 1 streaks 1 and 3 move, fall below the floor and spawn again in index order,
    // while 0 and 2 keep their place although they are below it too.
    for (size_t i : {size_t{1}, size_t{3}})
    {
        EXPECT_FLOAT_EQ(rain.GetStreaks()[i].x, (draws.Next() / 32768.0f - 1.0f) * 30.0f) << i;
        EXPECT_FLOAT_EQ(rain.GetStreaks()[i].y, draws.Next() / 65536.0f * 2.0f + 10.0f) << i;
        // The z draw is not compared but must be consumed, or streak 3 would be checked against
        // the wrong numbers.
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
        // From index 16 on, a drop's initial life is three times its actual life, so it starts
        // with only a third of its life left.
        EXPECT_FLOAT_EQ(drop.initialLife, i > 15 ? drop.life * 3.0f : drop.life) << i;
        EXPECT_GE(drop.width, 35.0f);
        EXPECT_LE(drop.width, 44.0f);
        // The height is the width plus a whole number from -4 to 3.
        EXPECT_LE(std::abs(drop.height - drop.width), 4.0f);
        EXPECT_FALSE(drop.u == 0.5f && drop.v == 0.5f) << "the fourth picture is never used";
    }
    const Rain::Sheet sheet0 = rain.GetSheet(0);
    const Rain::Sheet sheet2 = rain.GetSheet(2);
    EXPECT_EQ(sheet0.speedU, 0.0f) << "the first sheet never drifts sideways";
    EXPECT_LT(sheet0.speedV, -0.2f + 1e-6f);
    EXPECT_GE(sheet0.speedV, -0.4f);
    // The sideways speed range grows with the index: at most 0.15 x 2 x 2 = 0.6 for sheet 2 and
    // zero for sheet 0.
    EXPECT_LE(std::abs(sheet2.speedU), 0.6f);

    rain.SetIntensity(0.5f);
    rain.SetIntensityRate(2.0f);
    rain.Update(0.125f);
    // The clock runs at the default fog time speed of 2, so a step of 0.125 adds 0.25. The
    // intensity gains 2 x 0.125 and goes from 0.5 to 0.75.
    EXPECT_FLOAT_EQ(rain.GetRainClock(), 0.25f);
    EXPECT_FLOAT_EQ(rain.GetIntensity(), 0.75f);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ(rain.GetDrops()[i].life, before[i].life - 0.125f) << i;
    const Rain::Sheet moved = rain.GetSheet(2);
    // A sheet whose expiry has passed takes a new course, and its old speed then predicts nothing,
    // so the motion is checked only when the expiry lies beyond the new clock.
    if (sheet2.expiry > 0.25f)
    {
        // The offset moves by the speed held before this step, times the default move scale 3; the
        // acceleration is added to the speed for the next step.
        EXPECT_FLOAT_EQ(moved.u, 0.125f * 3.0f * sheet2.speedU);
        EXPECT_FLOAT_EQ(moved.v, 0.125f * 3.0f * sheet2.speedV);
        EXPECT_FLOAT_EQ(moved.speedU, sheet2.speedU + 0.125f * sheet2.accelerationU);
    }
    // 0.75 + 2 x 1 would be 2.75, and the next rate would take the intensity to -9. Both ends are
    // held to the range 0 to 1.
    rain.Update(1.0f);
    EXPECT_EQ(rain.GetIntensity(), 1.0f);
    rain.SetIntensityRate(-10.0f);
    rain.Update(1.0f);
    EXPECT_EQ(rain.GetIntensity(), 0.0f);

    // Past their life drops start again; past their expiry sheets change course.
    for (int i = 0; i < 10; ++i)
        rain.Update(0.5f);
    // The ten updates add up to 5 seconds, longer than the longest life of 4.5, so no drop started
    // at a higher intensity is left.
    for (const Rain::Drop& drop : rain.GetDrops())
    {
        EXPECT_GE(drop.life, 0.0f);
        EXPECT_EQ(drop.width, 0.0f) << "drops started while the rain is light stay invisible";
    }
    for (int k = 0; k < Rain::kMaxSheets; ++k)
    {
        // An update of 0.5 advances the clock by 1, so an expiry may trail the clock by less than
        // that one step.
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
    // The smallest unscaled width is 35, and the page's scale of 2 makes it 70.
    EXPECT_GE(rain.GetDrops()[0].width, 70.0f);
    // The sheet count of 5 was cut to 3 without an error; of the three counts, it is the particle
    // and drop counts whose excess is logged below.
    EXPECT_EQ(log.Errors(), 0);

    // One page and the counts it must leave behind, along with a part of the expected log message
    // when a count is out of range.
    struct Case
    {
        const char* page;
        int particles;
        int drops;
        const char* logged; // nullptr: a count in range, no error
    };
    // The cases run in order on one rain, and a key left out of a page keeps its earlier value.
    // The first case therefore still has the 3 drops loaded above, and the third sets 3 again
    // after the second raised the count to the maximum.
    const Case cases[] = {
        {"    \"Num particles\" 0\n", 0, 3, nullptr},
        {"    \"Num drops\" 1000\n    \"Num particles\" 1\n", 1, Rain::kMaxDrops, nullptr},
        {"    \"Num drops\" 3\n    \"Num particles\" 100000\n", Rain::kMaxParticles, 3, nullptr},
        {"    \"Num particles\" -5\n", 0, 3, "\"Num particles\" -5 is outside 0..100000"},
        {"    \"Num particles\" 2000000000\n", Rain::kMaxParticles, 3, "\"Num particles\" 2000000000"},
        {"    \"Num drops\" -1\n    \"Num particles\" 1\n", 1, 0, "\"Num drops\" -1 is outside 0..1000"},
        {"    \"Num drops\" 99999\n    \"Num particles\" 1\n", 1, Rain::kMaxDrops, "\"Num drops\" 99999"},
    };
    for (const Case& c : cases)
    {
        const int errors = log.Errors();
        LoadPage(rain, c.page);
        EXPECT_EQ(rain.GetParameters().numParticles, c.particles) << c.page;
        EXPECT_EQ(rain.GetStreaks().size(), static_cast<size_t>(c.particles)) << c.page;
        EXPECT_EQ(rain.GetDrops().size(), static_cast<size_t>(c.drops)) << c.page;
        // Exactly one error per bad count: reading already stores the bounded value, so the
        // restart that follows finds nothing more to report.
        EXPECT_EQ(log.Errors(), errors + (c.logged != nullptr ? 1 : 0)) << c.page;
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        }
    }
    LoadPage(rain, "    \"Num Sheets\" -2\n");
    EXPECT_EQ(rain.GetParameters().numSheets, 0);

    // Counts set on the parameters themselves are held to their range by the restart too.
    Rain::Parameters& p = rain.GetParameters();
    p.numParticles = -7;
    p.numDrops = Rain::kMaxDrops + 1;
    p.numSheets = 9;
    rain.Reset();
    EXPECT_TRUE(rain.GetStreaks().empty());
    EXPECT_EQ(rain.GetDrops().size(), static_cast<size_t>(Rain::kMaxDrops));
    // The restart writes the bounded count back into the parameters; p is a reference to them, so
    // it shows the corrected value.
    EXPECT_EQ(p.numSheets, Rain::kMaxSheets);
    EXPECT_TRUE(log.Contains("\"Num particles\" -7 is outside"));

    // Written and read back, every value survives.
    Rain written;
    written.GetParameters().fogFrequency = 4.5f;
    written.GetParameters().particleDirection = {1.0f, -2.0f, 0.5f};
    written.GetParameters().displayRainSphere = false;
    written.GetParameters().fogColor = Color(0.25f, 0.5f, 0.75f, 1.0f);
    written.GetParameters().numDrops = 7;
    const std::string page = SavePage(written);
    EXPECT_NE(page.find("[Rain] \"rain\""), std::string::npos) << page;
    EXPECT_EQ(std::count(page.begin(), page.end(), '{'), std::count(page.begin(), page.end(), '}'))
        << "the section is closed: " << page;
    Rain read;
    // The saved page already has its header and braces, so it is written as it stands instead of
    // going through LoadPage, which would wrap it a second time.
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
    // Saving the copy must give the same text again, which also covers the written keys that are
    // not compared one by one above.
    EXPECT_EQ(SavePage(read), page);
}

TEST_F(RainTest, EveryKeyOfAHandWrittenPageIsRead)
{
    Rain rain;
    // The keys are matched as spelled here, including their mixed upper and lower case. Values
    // such as 0.1 are compared exactly below, so the reader must yield the same float as the
    // literal.
    LoadPage(rain, "    \"Num particles\" 6\n"
                   "    \"Particle Direction\" 0.5 -3 0.25\n"
                   "    \"Particle Speed\" 4.5\n"
                   "    \"Particle Length\" 7.5\n"
                   "    \"rain area x\" 12\n"
                   "    \"rain area z\" 14\n"
                   "    \"start height\" 20\n"
                   "    \"start height random\" 3\n"
                   "    \"minimum height\" -8\n"
                   "    \"particle start color\" 0.1 0.2 0.3 0.4\n"
                   "    \"particle end color\" 0.5 0.6 0.7 0.8\n"
                   "    \"display rain sphere\" 0\n"
                   "    \"Fog frequency\" 6\n"
                   "    \"Fog time speed\" 1.5\n"
                   "    \"Fog position speed\" 0.75\n"
                   "    \"Fog color\" 0.9 0.8 0.7 0.6\n"
                   "    \"Num drops\" 9\n"
                   "    \"Drops scale\" 1.5\n"
                   "    \"Num Sheets\" 2\n"
                   "    \"Sheet Alpha\" 0.25\n"
                   "    \"Sheet Move Scale\" 5\n");
    const Rain::Parameters& p = rain.GetParameters();
    EXPECT_EQ(p.numParticles, 6);
    EXPECT_EQ(p.particleDirection.x, 0.5f);
    EXPECT_EQ(p.particleDirection.y, -3.0f);
    EXPECT_EQ(p.particleDirection.z, 0.25f);
    EXPECT_EQ(p.particleSpeed, 4.5f);
    EXPECT_EQ(p.particleLength, 7.5f);
    EXPECT_EQ(p.rainAreaX, 12.0f);
    EXPECT_EQ(p.rainAreaZ, 14.0f);
    EXPECT_EQ(p.startHeight, 20.0f);
    EXPECT_EQ(p.startHeightRandom, 3.0f);
    EXPECT_EQ(p.minimumHeight, -8.0f);
    EXPECT_EQ(p.startColor.r, 0.1f);
    EXPECT_EQ(p.startColor.a, 0.4f);
    EXPECT_EQ(p.endColor.g, 0.6f);
    EXPECT_EQ(p.endColor.a, 0.8f);
    EXPECT_FALSE(p.displayRainSphere);
    EXPECT_EQ(p.fogFrequency, 6.0f);
    EXPECT_EQ(p.fogTimeSpeed, 1.5f);
    EXPECT_EQ(p.fogPositionSpeed, 0.75f);
    EXPECT_EQ(p.fogColor.r, 0.9f);
    EXPECT_EQ(p.fogColor.a, 0.6f);
    EXPECT_EQ(p.numDrops, 9);
    EXPECT_EQ(p.dropsScale, 1.5f);
    EXPECT_EQ(p.numSheets, 2);
    EXPECT_EQ(p.sheetAlpha, 0.25f);
    EXPECT_EQ(p.sheetMoveScale, 5.0f);

    // The rain starts again from what was read: streaks in the new box.
    ASSERT_EQ(rain.GetStreaks().size(), 6u);
    for (const Vector3& streak : rain.GetStreaks())
    {
        EXPECT_LE(std::abs(streak.x), 12.0f);
        EXPECT_LE(std::abs(streak.z), 14.0f);
        EXPECT_GE(streak.y, 20.0f);
        // The start height 20 plus a random part of up to 3; the rain's position is still the
        // origin.
        EXPECT_LE(streak.y, 23.0f);
    }
    EXPECT_EQ(rain.GetDrops().size(), 9u);
}

TEST_F(RainTest, DropsSpawnOnTheScreenWithTheirLifeSizeAndPictureDrawnInTurn)
{
    Rain rain;
    Rain::Parameters& p = rain.GetParameters();
    p.numParticles = 0;
    p.numDrops = 40;
    p.dropsScale = 2.0f;
    // Seeded just before Reset, so the first draw from the shared generator belongs to drop 0. The
    // streaks could not disturb this sequence, as they have their own.
    RandomSeed(21);
    rain.Reset();

    // The same draws again, in the order a drop takes them.
    RandomSeed(21);
    std::set<std::pair<float, float>> pictures;
    // A drop takes seven draws: x, y, life, width, height, then the two picture offsets. A draw
    // added, left out or moved would shift the values of the drops after it.
    for (size_t i = 0; i < rain.GetDrops().size(); ++i)
    {
        const Rain::Drop& drop = rain.GetDrops()[i];
        EXPECT_EQ(drop.x, static_cast<float>(RandomInt(800))) << i;
        EXPECT_EQ(drop.y, static_cast<float>(RandomInt(800))) << i;
        const float life = RandomFloat01() * 4.0f + 0.5f;
        EXPECT_FLOAT_EQ(drop.life, life) << i;
        EXPECT_FLOAT_EQ(drop.initialLife, i > 15 ? life * 3.0f : life) << i;
        const int width = RandomInt(10) + 35;
        // The height is derived from the unscaled width, and the scale is applied last. Draws of 3
        // and 1 give width 38 and height 38 + 1 - 4 = 35, stored as 76 and 70.
        const int height = width + RandomInt(8) - 4;
        EXPECT_EQ(drop.width, static_cast<float>(width) * 2.0f) << i;
        EXPECT_EQ(drop.height, static_cast<float>(height) * 2.0f) << i;
        // Each offset is 0.5 for 17 of 32 draws; both at once fall back to the first picture.
        const bool u = RandomInt(32) <= 16;
        // Drawn even when u is already set, because the number of draws per drop must stay the
        // same.
        const bool v = RandomInt(32) <= 16;
        // With both offsets set, both become 0. The first picture so comes up for 15 x 15 + 17 x
        // 17 = 514 of 1024 pairs, about half, and the other two for 255 each.
        EXPECT_EQ(drop.u, u && !v ? 0.5f : 0.0f) << i;
        EXPECT_EQ(drop.v, v && !u ? 0.5f : 0.0f) << i;
        pictures.insert({drop.u, drop.v});
    }
    EXPECT_EQ(pictures.size(), 3u) << "the three pictures of the grid in use";

    // Drops show from an intensity of 0.8 up.
    for (const auto& [intensity, visible] : {std::pair{0.8f, true}, {0.79f, false}})
    {
        rain.SetIntensity(intensity);
        // Visibility is decided when a drop starts, by giving it a width or zero, so the new
        // intensity shows only once Reset has started the drops again.
        rain.Reset();
        for (const Rain::Drop& drop : rain.GetDrops())
            EXPECT_EQ(drop.width > 0.0f, visible) << intensity;
    }
}

TEST_F(RainTest, SheetsTakeTheirCourseFromTheDrawsAndStartAgainFromNoOffset)
{
    Rain rain;
    Rain::Parameters& p = rain.GetParameters();
    // Without streaks and drops, the sheets take the first draws after the seed.
    p.numParticles = 0;
    p.numDrops = 0;
    rain.Reset();
    // Moves the sheets away from 0 and the clock to 1 first; otherwise the checks for zero offsets
    // and for an expiry counted from the clock could pass without Reset doing anything.
    rain.Update(0.5f);
    ASSERT_FLOAT_EQ(rain.GetRainClock(), 1.0f);
    for (int k = 0; k < Rain::kMaxSheets; ++k)
        ASSERT_FALSE(rain.GetSheet(k).u == 0.0f && rain.GetSheet(k).v == 0.0f) << k;

    RandomSeed(5);
    rain.Reset();
    RandomSeed(5);
    // Five draws per sheet: both speeds, both accelerations, then the expiry. Sheet 0 also uses up
    // its sideways draw, though the factor 0 cancels it.
    for (int k = 0; k < Rain::kMaxSheets; ++k)
    {
        const Rain::Sheet& sheet = rain.GetSheet(k);
        EXPECT_EQ(sheet.u, 0.0f) << k;
        EXPECT_EQ(sheet.v, 0.0f) << k;
        EXPECT_FLOAT_EQ(sheet.speedU, (RandomFloat01() * 0.3f - 0.15f) * 2.0f * static_cast<float>(k)) << k;
        EXPECT_FLOAT_EQ(sheet.speedV, -(RandomFloat01() * 0.2f + 0.2f)) << k;
        EXPECT_FLOAT_EQ(sheet.accelerationU, RandomFloat01() * 0.3f - 0.15f) << k;
        EXPECT_FLOAT_EQ(sheet.accelerationV, RandomFloat01() * 0.3f - 0.15f) << k;
        // Reset leaves the clock at 1, so the expiry lies between 1 and 5.
        EXPECT_FLOAT_EQ(sheet.expiry, 1.0f + RandomFloat01() * 4.0f) << k << " from the rain clock";
    }

    // Only the first "Num Sheets" move.
    p.numSheets = 1;
    const Rain::Sheet still = rain.GetSheet(1);
    rain.Update(0.25f);
    EXPECT_NE(rain.GetSheet(0).v, 0.0f);
    EXPECT_EQ(rain.GetSheet(1).v, still.v);
    EXPECT_EQ(rain.GetSheet(1).speedV, still.speedV);
}

// The floor is measured from the rain's position, and a streak that reaches
// it exactly is not yet below it.
TEST_F(RainTest, StreaksStartAgainOnlyBelowTheFloorAboveThePosition)
{
    // A position and a floor relative to it, with whether the streak is expected back at its start
    // height after one move.
    struct Case
    {
        float positionY;
        float minimumHeight;
        bool startsAgain;
    };
    // A streak starts 10 above the position and one move takes it 5 down. At position 100 it
    // reaches 105: a floor of 95 leaves it there, a floor of 106 sends it back to 110. At position
    // 0 it lands exactly on the floor of 5 and stays; at -40 it reaches -35, below the floor of
    // -34.5.
    const Case cases[] = {{100.0f, -5.0f, false}, {100.0f, 6.0f, true}, {0.0f, 5.0f, false}, {-40.0f, 5.5f, true}};
    for (const Case& c : cases)
    {
        Rain rain;
        Rain::Parameters& p = rain.GetParameters();
        p.numParticles = 1;
        // Without the random part the start height is exactly 10, so the comparisons below can be
        // exact.
        p.startHeightRandom = 0.0f;
        p.particleSpeed = 5.0f;
        p.minimumHeight = c.minimumHeight;
        rain.SetPosition({0.0f, c.positionY, 0.0f});
        rain.Reset();
        ASSERT_EQ(rain.GetStreaks()[0].y, c.positionY + 10.0f);
        // Streak 0 moves on even frames.
        TimeInfo::Instance()->SetFrameCount(2);
        rain.Update(0.1f);
        EXPECT_EQ(rain.GetStreaks()[0].y, c.positionY + (c.startsAgain ? 10.0f : 5.0f))
            << c.positionY << " " << c.minimumHeight;
    }
}

TEST_F(RainTest, SheetOffsetsCarriedPastATurnComeBackByOne)
{
    Rain rain;
    Rain::Parameters& p = rain.GetParameters();
    p.numParticles = 0;
    p.numDrops = 0;
    p.fogTimeSpeed = 0.0f; // no sheet changes course on the way
    RandomSeed(5);
    rain.Reset();

    // Down one and a half turns: half a turn from 0.
    const Rain::Sheet first = rain.GetSheet(0);
    // The scale is chosen from the drawn speed so that one second moves the sheet by exactly -1.5,
    // which is brought back by one to -0.5.
    p.sheetMoveScale = 1.5f / -first.speedV;
    rain.Update(1.0f);
    EXPECT_NEAR(rain.GetSheet(0).v, -0.5f, 1e-5f);
    // The step used the old sideways speed of 0, so u has not moved, although the speed has since
    // taken on the acceleration.
    EXPECT_EQ(rain.GetSheet(0).u, 0.0f);
    EXPECT_FLOAT_EQ(rain.GetSheet(0).speedV, first.speedV + first.accelerationV);
    EXPECT_FLOAT_EQ(rain.GetSheet(0).speedU, first.accelerationU);

    // Sideways the other way round.
    rain.Reset();
    // Takes whichever of sheets 1 and 2 drifts in the positive direction; the assertion below
    // stops the test if the draws gave neither.
    const int k = rain.GetSheet(1).speedU > 0.0f ? 1 : 2;
    const Rain::Sheet sideways = rain.GetSheet(k);
    ASSERT_GT(sideways.speedU, 0.0f);
    p.sheetMoveScale = 1.5f / sideways.speedU;
    rain.Update(1.0f);
    EXPECT_NEAR(rain.GetSheet(k).u, 0.5f, 1e-5f);
}

// A drop near the end of its life fades and stretches in the front layer:
// with a sixth of its life left, f = 3 x 1/6 = 0.5.
TEST_F(RainTest, ADropFadesAndStretchesAsItsLifeRunsOut)
{
    Rain rain;
    Rain::Parameters& p = rain.GetParameters();
    p.numParticles = 0;
    p.numDrops = 1;
    // With no sheets, the drop's triangles are the first flat draws on record.
    p.numSheets = 0;
    rain.Reset();
    // A copy, because Update changes the life of the drop it came from.
    const Rain::Drop drop = rain.GetDrops()[0];
    ASSERT_GT(drop.width, 0.0f);
    // Drops are placed on a screen of 800 x 800 units, and 0.00125 is 1/800. One unit is thus 0.08
    // pixels across and 0.06 down, and a drop at 400, 400 lands at pixel 32, 24.
    const float sx = 64.0f * 0.00125f;
    const float sy = 48.0f * 0.00125f;

    struct Case
    {
        float spent; // of the drop's life
        float f;
    };
    // The time spent adds up over the cases. The first one spends none, so the second leaves
    // exactly a sixth of the life.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{5.0f / 6.0f, 0.5f}})
    {
        // Without this, flat[0] in the second case would still be the draw of the first.
        backend_->ClearRecord();
        rain.Update(drop.life * c.spent);
        camera_.BeginUpdate();
        rain.Render();
        camera_.EndUpdate();
        const std::vector<Draw> flat = Draws(Kind::Im2D);
        // The front layer's two triangles come first; the wobble of the layer
        // behind can shrink it away on so small a screen.
        ASSERT_GE(flat.size(), 2u);
        const std::vector<RwIm2DVertex>& front = flat[0].vertices2D;
        ASSERT_EQ(front.size(), 4u);
        EXPECT_EQ(front[0].emissiveColor, PackColour(Color(0.7f, 0.7f, 0.7f, 0.55f * c.f))) << c.f;
        EXPECT_NEAR(front[0].x, sx * drop.x, 1e-4f);
        EXPECT_NEAR(front[0].y, sy * drop.y, 1e-4f);
        // Corner 0 stays in place while the opposite corner moves. At f = 0.5 the drop loses 11
        // units of width and gains 100 of height, so 40 x 40 becomes 29 x 140.
        EXPECT_NEAR(front[2].x - front[0].x, sx * (drop.width - 22.0f * (1.0f - c.f)), 1e-3f) << c.f;
        EXPECT_NEAR(front[2].y - front[0].y, sy * (drop.height + 200.0f * (1.0f - c.f)), 1e-3f) << c.f;
    }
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
    // A streak is a line of two vertices, so 600 streaks need 1200: two full batches of 512, or
    // 256 streaks each, and the remaining 176.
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
    // The tail lies along the direction of fall from the head, 5 units lower with the default
    // length.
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
    // The mask removes the shimmering alpha and leaves red 84, green 92 and blue 103.
    EXPECT_EQ(sphere.vertices3D[0].color & 0xFFFFFFu, 0x545C67u);
    // Nothing may stay queued in the shared cache once Render returns.
    EXPECT_EQ(Immediate3DCache::Instance()->GetNumVertices(), 0);

    const std::vector<Draw> flat = Draws(Kind::Im2D);
    RwRaster* sheets = Rain::GetSheetsTexture()->GetRaster();
    RwRaster* drops = Rain::GetDropsTexture()->GetRaster();
    size_t sheetDraws = 0;
    size_t dropDraws = 0;
    // Both kinds are flat triangles, so the bound texture tells them apart.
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
    // Three sheets of two triangles each.
    EXPECT_EQ(sheetDraws, 6u);
    // Drops in the first layer (15) and the second (20), where not shrunk away.
    EXPECT_GT(dropDraws, 40u);
    // Two triangles per drop make at most 30 + 40 = 70 draws. Neither layer alone can exceed 40,
    // so the lower bound proves that both were drawn.
    EXPECT_LE(dropDraws, 70u);

    // Light rain: no sphere, and drops started now are invisible.
    backend_->ClearRecord();
    rain.SetIntensity(0.5f);
    // Drops already started would keep their width at the lower intensity, so they have to be
    // started again.
    rain.Reset();
    camera_.BeginUpdate();
    rain.Render();
    camera_.EndUpdate();
    EXPECT_EQ(Draws(Kind::Im3D).size(), 3u);
    for (const Draw& draw : Draws(Kind::Im2D))
        EXPECT_NE(draw.states.TextureRaster(), drops);
    // The head's alpha of 75 halves to 37.5 and is cut to 37.
    EXPECT_EQ(Draws(Kind::Im3D)[0].vertices3D[0].color >> 24, 37u) << "streak alpha scaled by the intensity";
}

TEST_F(RainTest, ColoursAndAFogClockBeyondAnyNumberStillDrawDefinedColours)
{
    // A fog clock speed near the float limit runs the clock to infinity
    // within two frames; the shimmer then is no number at all.
    Rain rain;
    LoadPage(rain, "    \"Num particles\" 4\n    \"Num drops\" 0\n    \"Fog time speed\" 3e38\n"
                   "    \"particle start color\" 1e30 0 0 1\n");
    // One second adds 3e38, which a float can still hold; the second addition passes its limit of
    // about 3.4e38 and gives infinity.
    rain.Update(1.0f);
    rain.Update(1.0f);
    ASSERT_TRUE(std::isinf(rain.GetRainClock()));
    camera_.BeginUpdate();
    rain.Render();
    camera_.EndUpdate();

    // In the streak colour checked below, the shifted red keeps 0xFFFF0000 in 32 bits; adding
    // alpha's 0xFF000000 wraps around to 0xFEFF0000.
    const std::vector<Draw> lines = Draws(Kind::Im3D);
    ASSERT_EQ(lines.size(), 2u) << "one batch of streaks and the sphere";
    // Red stops at the int limit and spills over green and alpha as any
    // channel past 1 does: 0x7FFFFFFF << 16 plus 255 << 24.
    EXPECT_EQ(lines[0].vertices3D[0].color, 0xFEFF0000u);
    const Draw& sphere = lines[1];
    // The sine of infinity is NaN, and converting NaN to an integer is undefined in C++, so it has
    // to be caught before the alpha is packed. The expected result is alpha 0 on all 72 vertices.
    ASSERT_EQ(sphere.vertices3D.size(), 72u);
    for (const RwIm3DVertex& vertex : sphere.vertices3D)
        EXPECT_EQ(vertex.color >> 24, 0u) << "a shimmer that is no number shows no fog";
}
